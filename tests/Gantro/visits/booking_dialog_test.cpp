// The booking dialog's window on a real data file: the edit right as the
// window shows it, the ways out, a booking made through the window and then
// turned into a visit, the visitor editor reached from a booking, and the
// pictures for review. The same body runs on PostgreSQL from pg/.

#include "tests/Gantro/visits/VisitWindowFixture.h"

#include "Gantro/visits/frmGantroBookingAE.h"
#include "tests/Gantro/editors/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>

using namespace visits_test;
using GantroVisits::frmGantroBookingAE;

namespace {

class BookingDialogTest : public VisitWindowFixture {
protected:
    void SetUp() override
    {
        VisitWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ann = addVisitor(QStringLiteral("Ann Smith"), acme);
    }
    void TearDown() override
    {
        // These windows are not in the base fixture's list, so they are destroyed here, before the
        // base class resets MainConnection.
        bookingWindows.clear();
        VisitWindowFixture::TearDown();
    }

    // A window set up as the launcher sets it up (not shown).
    frmGantroBookingAE& bookingWindow(const vb::Value& id)
    {
        bookingWindows.push_back(std::make_unique<frmGantroBookingAE>());
        frmGantroBookingAE& w = *bookingWindows.back();
        // The id comes before the flags, so the window starts as unchanged whatever loading the
        // booking did to DataChanged.
        w.setBookingID(id);
        w.setDataChanged(false);
        w.setReadOnly(false);
        w.setBadgePrinted(false);
        return w;
    }
    // The login in by is stored as the booking's creator, and below level 75 that decides between
    // editing and viewing. No badge is set, so these bookings add no row to Badges themselves.
    qint32 addBookingBy(qint32 visitorId, const vb::Value& by, qint32 siteId = 1)
    {
        BookingEntity b = BookingEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        b.Company.ID = vb::Value(acme);
        b.BookedDate = vb::Value(vb::datePart(at(2026, 12, 18)));
        // Only the clock time is kept, so the 17 Dec written here does not clash with the booked
        // date of 18 Dec.
        b.BookedTime = vb::Value(vb::timePart(at(2026, 12, 17, 14, 30)));
        b.BookedSite.ID = vb::Value(siteId);
        b.Host.ID = vb::Value(host);
        b.VisitType.ID = vb::Value(1);
        b.Created = mdlWyBaseRecords::AuditStampMake(vb::Value(at(2026, 12, 1, 9)), by);
        const BookingEntity made = BookingEntityCreate(conn, b);
        EXPECT_FALSE(made.Failed);
        return made.BookingID;
    }
    // Guards CDate, since an input can hold Null or Empty instead of a date.
    static bool isDateValue(const vb::Value& v) { return !v.isNull() && !v.isEmpty() && vb::IsDate(v); }
    // Changes only the case of the login, so a booking stored under it shows that ownership is
    // matched without regard to case.
    static vb::Value loginUpperCase() { return vb::Value(mdlWyBaseStringUtils::StrFromVar(operatorName()).toUpper()); }

    qint32 ann = 0;
    std::vector<std::unique_ptr<frmGantroBookingAE>> bookingWindows;
};

// Opens a new, an own and another's booking at levels 50 and 75, then closes a view-only booking
// that had text put into it.
TEST_P(BookingDialogTest, RightsAsTheWindowShowsThem)
{
    const qint32 own = addBookingBy(ann, loginUpperCase());
    const qint32 others = addBookingBy(ann, vb::Value(QStringLiteral("desk1")));
    // Ann's picture is in the store: Clear (which erases it at once) is
    // offered only where the booking may be changed.
    {
        // Both stored bookings are Ann's, so they open with this picture, while a new booking has
        // no visitor and shows none.
        ui::PictureBox box;
        box.setPicture(devices::TestPatternCamera::pattern(QSize(160, 120), 0, 1));
        ASSERT_TRUE(mdlGTAppsPictureUtils::GantliteVisitorPictureSave(ann, &box));
    }
    struct Case {
        qint32 level;
        const char* which;
        // Null opens a new booking; the picture, the multi-entry box and the Clear button are
        // expected according to this as well as to the lock.
        vb::Value id;
        QString caption;
        bool locked;
        // cmdAdd(0), cmdEdit(0), cmdAdd(1), cmdEdit(1), cmdEdit(2), cmdAdd(4), cmdEdit(4)
        std::array<bool, 7> buttons;
    };
    // Level 75 opens everything. At level 50 a new or own booking enables only cmdEdit(0),
    // cmdAdd(1) and cmdEdit(1), while another's is locked. Its empty braces set all seven flags to
    // false, so no button may be enabled.
    const Case cases[] = {
        {50, "new", vb::Value::null(), QStringLiteral("Add Booking"), false, {false, true, true, true, false, false, false}},
        {50, "own", vb::Value(own), QStringLiteral("Edit Booking"), false, {false, true, true, true, false, false, false}},
        {50, "another's", vb::Value(others), QStringLiteral("View Booking"), true, {}},
        {75, "new", vb::Value::null(), QStringLiteral("Add Booking"), false, {true, true, true, true, true, true, true}},
        {75, "own", vb::Value(own), QStringLiteral("Edit Booking"), false, {true, true, true, true, true, true, true}},
        {75, "another's", vb::Value(others), QStringLiteral("Edit Booking"), false, {true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.which);
        // Set before the window is built, so the rights it shows are those of this case.
        operatorLevel(c.level);
        frmGantroBookingAE& w = bookingWindow(c.id);
        VisitPickLists& l = w.pickLists();
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(w.strip()->Style(), c.locked ? 1 : 0);
        // Runs over lists 1 to 5; list 0 is not part of this check.
        for (int i = 1; i < 6; ++i)
            EXPECT_EQ(l.tcbVisit(i)->locked(), c.locked) << "list " << i;
        EXPECT_EQ(w.tdtTime(0)->readOnly(), c.locked);
        EXPECT_EQ(w.ttmTime0()->readOnly(), c.locked);
        EXPECT_EQ(w.txtMessages()->locked(), c.locked);
        EXPECT_EQ(w.tdtTime(2)->readOnly(), c.locked);
        // Read-only in every case, whatever the edit right.
        EXPECT_TRUE(w.tdtTime(1)->readOnly());
        const std::array<bool, 7> enabled{l.cmdAdd(0)->isEnabled(), l.cmdEdit(0)->isEnabled(), l.cmdAdd(1)->isEnabled(),
                                          l.cmdEdit(1)->isEnabled(), l.cmdEdit(2)->isEnabled(), l.cmdAdd(4)->isEnabled(),
                                          l.cmdEdit(4)->isEnabled()};
        EXPECT_EQ(enabled, c.buttons);
        EXPECT_EQ(w.chkMultiEntry()->isVisibleTo(&w), c.id.isNull());
        EXPECT_EQ(w.imgSnapshot()->hasPicture(), !c.id.isNull());
        // Needs both a stored booking and the edit right: at level 50 Ann's picture is shown on
        // another's booking, but the button stays disabled.
        EXPECT_EQ(w.cmdSnapshot()->isEnabled(), !c.id.isNull() && !c.locked);
    }

    // Close on the viewed booking: no question, nothing written, the dialog hidden.
    operatorLevel(50);
    // Read before the window opens and compared after Close, so a write to the booking would show
    // as a changed stamp.
    const QString updated = vb::CStr(scalar(QStringLiteral("SELECT UpdatedAt FROM Bookings WHERE BookingID = %1").arg(others)));
    // The loop ended at level 75, where this booking can be edited; at the level 50 set above it
    // opens for viewing only.
    frmGantroBookingAE& view = bookingWindow(vb::Value(others));
    view.show();
    // Setting the text from code gets past a lock that stops typing. Close must still ask nothing
    // and save nothing.
    view.txtMessages()->setPlainText(QStringLiteral("typed anyway"));
    emit view.strip()->CloseClicked();
    EXPECT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(view.DataChanged());
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT UpdatedAt FROM Bookings WHERE BookingID = %1").arg(others))), updated);
    // The bookings were stored without a badge, so any row here would have been made by a window.
    EXPECT_EQ(rows("Badges"), 0);
}

// Tries two ways out of a changed booking, Escape and the close box, and answers the save question
// differently each time.
TEST_P(BookingDialogTest, EscapeOnAChangedBookingAsksFirst)
{
    frmGantroBookingAE& w = bookingWindow(vb::Value::null());
    w.show();
    quickSearch(w, QStringLiteral("ac*"));
    doubleClickCompany(w, QStringLiteral("Acme Ltd"));
    list(w, VisitPickLists::Visitors)->setBoundText(QString::number(ann));
    // Confirms that the choice in the list reached the logic; without a real change there would be
    // no question to test.
    ASSERT_EQ(w.logic().VisitorIDGet(), ann);
    // Answers are queued before the step that raises the box. Cancel must keep the window open
    // with its changes, and No below must close it without saving.
    prompts.thenPress(ui::vbCancel);
    w.reject(); // Escape
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Data Changed|Data changed, do you wish to save?")});
    EXPECT_TRUE(w.isVisible());
    prompts.thenPress(ui::vbNo);
    pressCloseBox(w);
    // The recorder keeps earlier boxes, so the second question is expected next to the first.
    EXPECT_EQ(boxes(), (QStringList{QStringLiteral("Data Changed|Data changed, do you wish to save?"),
                                    QStringLiteral("Data Changed|Data changed, do you wish to save?")}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rows("Bookings"), 0);
}

// Follows one booking from the launcher to a signed-in visit, checking the rows and the badge's
// usage count after each half.
TEST_P(BookingDialogTest, ABookingMadeThroughTheWindowBecomesAVisit)
{
    QStringList seen;
    // Queued first, because LaunchBookingForm opens the dialog itself and this function fills it
    // in at that point. The cast relies on the booking window being the dialog that opens.
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        auto& w = static_cast<frmGantroBookingAE&>(d);
        // Texts are collected while the window is open and compared after the launcher has
        // returned.
        seen << w.windowTitle();
        quickSearch(w, QStringLiteral("ac*"));
        doubleClickCompany(w, QStringLiteral("Acme Ltd"));
        seen << w.pickLists().companyNameBox()->text();
        list(w, VisitPickLists::Visitors)->setBoundText(QString::number(ann));
        seen << w.lblBadgeMessage()->text();
        list(w, VisitPickLists::Hosts)->setBoundText(QString::number(host));
        list(w, VisitPickLists::VisitTypes)->setBoundText(QStringLiteral("1"));
        // Typed in the program's own short date format, as the operator would enter it.
        typeInto(*w.tdtTime(0), vb::Format(vb::Value(at(2026, 12, 17)), mdlGantroCommon::SystemDateFormat(true)));
        // Sent by hand because typeInto commits the text without moving the focus away. Afterwards
        // tdtTime(1) is expected to show the booked day, 2026-12-17.
        emit w.tdtTime(0)->lostFocus();
        seen << vb::Format(w.tdtTime(1)->value(), QStringLiteral("yyyy-mm-dd"));
        typeInto(*w.ttmTime0(), QStringLiteral("15:45"));
        // New is pressed before OK on purpose: the counts below expect the two together to leave
        // one booking and one badge, used once.
        w.NewClicked();
        savePicture(w, QStringLiteral("booking-add-") + engineName());
        w.OKClicked();
    }));

    // Starts at a value that is no booking's key, so the comparison below proves that the launcher
    // filled it in.
    qint32 selected = -1;
    EXPECT_TRUE(GantroVisits::LaunchBookingForm(vb::Value::null(), nullptr, &selected));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Add Booking"), QStringLiteral("Acme Ltd"), QStringLiteral("  New Badge  "),
                                 QStringLiteral("2026-12-17")}));
    EXPECT_EQ(prompts.unscriptedCount(), 0u) << boxes().join(QLatin1Char('\n')).toStdString();
    // Fatal, because the queries that follow have no WHERE clause and rely on there being a single
    // row in each table.
    ASSERT_EQ(rows("Bookings"), 1);
    ASSERT_EQ(rows("Badges"), 1);
    const qint32 booking = count(QStringLiteral("SELECT BookingID FROM Bookings"));
    const qint32 badge = count(QStringLiteral("SELECT BadgeID FROM Badges"));
    EXPECT_EQ(selected, booking);
    EXPECT_EQ(count(QStringLiteral("SELECT BadgeID FROM Bookings")), badge);
    EXPECT_EQ(usage(badge), 1) << "the new badge is counted once";
    const BookingEntity stored = BookingEntityGet(conn, booking, false);
    // In this format "nn" stands for minutes.
    EXPECT_EQ(vb::Format(stored.BookedTime, QStringLiteral("hh:nn")), QStringLiteral("15:45"));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(stored.Host.ID), host);

    // Signed in from the booking in the visit dialog.
    prompts.clear();
    prompts.thenPress(ui::vbNo); // "Print Badge?"
    // Built here and not through window(), which would set a visit id; this one starts from the
    // booking id. It is destroyed when the test body ends, before TearDown resets the connection.
    auto visit = std::make_unique<frmGantroVisitAE>();
    visit->setDataChanged(false);
    visit->setBadgePrinted(false);
    visit->setBookingID(vb::Value(booking));
    visit->show();
    // Nothing is typed first: what the visit needs has to come from the booking.
    visit->OKClicked();
    EXPECT_FALSE(visit->isVisible()) << boxes().join(QLatin1Char('\n')).toStdString();
    // Signing in uses the booking up: its row is gone, and the visit carries the same badge, whose
    // count goes from 1 to 2.
    EXPECT_EQ(rows("Bookings"), 0);
    ASSERT_EQ(rows("Visits"), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT BadgeID FROM Visits")), badge);
    EXPECT_EQ(usage(badge), 2) << "the booking and the visit made of it are each a use";
}

TEST_P(BookingDialogTest, BelowLevel75TheVisitorEditorFromAnOwnBookingCannotBar)
{
    operatorLevel(50);
    const qint32 own = addBookingBy(ann, operatorName());
    frmGantroBookingAE& w = bookingWindow(vb::Value(own));
    ASSERT_EQ(w.windowTitle(), QStringLiteral("Edit Booking"));
    // Empty means the check box was not found, false means it was found disabled, so a renamed
    // control cannot pass for a disabled one.
    std::optional<bool> barredEnabled;
    QString editorTitle;
    // Queued before the click, because the click opens the editor at once. The function only reads
    // the title and the check box.
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        editorTitle = d.windowTitle();
        if (auto* barred = d.findChild<QCheckBox*>(QStringLiteral("chkBarred(13)")))
            barredEnabled = barred->isEnabled();
    }));
    // Enabled at level 50 on an own booking, as the rights table above expects.
    w.pickLists().cmdEdit(1)->click();
    EXPECT_TRUE(editorTitle.startsWith(QStringLiteral("Edit Visitor"))) << editorTitle.toStdString();
    // Fatal, since the next line reads the optional's value.
    ASSERT_TRUE(barredEnabled.has_value());
    EXPECT_FALSE(*barredEnabled);
}

TEST_P(BookingDialogTest, TheBookedDateRunsFromTodayTo120DaysAheadAndShowsAStoredPastDay)
{
    const QString shortDate = mdlGantroCommon::SystemDateFormat(true);
    // Gives the day the input holds after typing, or 0 when it holds no date, which matches none
    // of the days tried.
    auto typed = [&](frmGantroBookingAE& w, vb::Date day) {
        typeInto(*w.tdtTime(0), vb::Format(vb::Value(day), shortDate));
        const vb::Value v = w.tdtTime(0)->value();
        return isDateValue(v) ? vb::datePart(vb::CDate(v)).serial : 0.0;
    };
    struct Case {
        const char* name;
        vb::Date day;
        bool taken;
    };
    // Both ends of the range and the first day beyond each. Counted from 17 Dec 2026, 120 days
    // ahead is 16 April 2027 and is taken; 17 April is refused.
    const Case cases[] = {
        {"today", vb::datePart(at(2026, 12, 17)), true},
        {"120 days ahead", vb::Date{vb::datePart(at(2026, 12, 17)).serial + 120}, true},
        {"121 days ahead", vb::Date{vb::datePart(at(2026, 12, 17)).serial + 121}, false},
        {"yesterday", vb::datePart(at(2026, 12, 16)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so a day accepted earlier cannot be mistaken for this one.
        frmGantroBookingAE& w = bookingWindow(vb::Value::null());
        w.show();
        // A refused day may leave the input empty or holding another date; either way it differs
        // from the typed day and counts as not taken.
        EXPECT_EQ(typed(w, c.day) == c.day.serial, c.taken);
    }

    // A stored booking of a past day still shows its day.
    BookingEntity b = BookingEntityInit();
    b.Valid = true;
    b.Visitor.ID = vb::Value(ann);
    // Two weeks before the day used as today, so the input would refuse it if typed. The booking
    // is stored directly for that reason, and opening it must still show 3 Dec.
    b.BookedDate = vb::Value(vb::datePart(at(2026, 12, 3)));
    b.BookedSite.ID = vb::Value(1);
    b.Host.ID = vb::Value(host);
    b.VisitType.ID = vb::Value(1);
    const qint32 past = BookingEntityCreate(conn, b).BookingID;
    frmGantroBookingAE& old = bookingWindow(vb::Value(past));
    // Fatal, so that CDate below is not given an empty input.
    ASSERT_TRUE(isDateValue(old.tdtTime(0)->value()));
    EXPECT_EQ(vb::CDate(old.tdtTime(0)->value()).serial, vb::datePart(at(2026, 12, 3)).serial);
}

TEST_P(BookingDialogTest, PicturesForReview)
{
    // A second site, so that one booking belongs elsewhere than the current site, which the
    // fixture sets to 1.
    const qint32 north = addSite(QStringLiteral("North Gate"));
    const qint32 own = addBookingBy(ann, operatorName());
    const qint32 others = addBookingBy(ann, vb::Value(QStringLiteral("desk1")), north);

    frmGantroBookingAE& add = bookingWindow(vb::Value::null());
    EXPECT_FALSE(add.ExtraDetailsShown());
    // The engine is part of the file name, so a run on the other database keeps its own picture.
    savePicture(add, QStringLiteral("booking-new-") + engineName());

    frmGantroBookingAE& edit = bookingWindow(vb::Value(own));
    savePicture(edit, QStringLiteral("booking-edit-") + engineName());

    // Lowered only after the first two windows are loaded. The third then opens another operator's
    // booking for viewing, with New disabled.
    operatorLevel(50);
    frmGantroBookingAE& view = bookingWindow(vb::Value(others));
    EXPECT_TRUE(view.ExtraDetailsShown()) << "a booking for another site opens wide";
    EXPECT_FALSE(view.strip()->NewEnabled());
    savePicture(view, QStringLiteral("booking-view-wide-") + engineName());
}

GANTRO_DB_TEST_ENGINES(BookingDialogTest);

} // namespace
