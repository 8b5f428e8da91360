// The booking dialog's logic on a real data file: who may change a booking,
// the badge a booking carries, the validation, and the save that writes badge
// and booking in one transaction - including saves that must fail whole and
// leave the entries for a retry, and a booking turned into a visit. The same
// body runs on PostgreSQL from pg/.

#include "tests/Gantro/visits/BookingAEFixture.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/visits/DialogEndOfWork.h"

#include <gtest/gtest.h>

#include <optional>

using namespace visits_test;

namespace {

// In the form boxes() gives: title, a bar, then the text. Tests compare the whole string, so it
// has to match the dialog's wording letter for letter.
const QString kSaveFailed =
    QStringLiteral("Data Save|Save failed - please try again or contact system adminstrator of the problem persists");

// Midnight of a day in December 2026. The tests' clock stands on the 17th, so day(17) is today,
// day(3) is past and day(24) is ahead.
vb::Date day(int d) { return vb::datePart(at(2026, 12, d)); }

// Adds one visitor of the company acme to the fixture. Tests that need a clean badge history make
// visitors of their own.
class BookingTest : public BookingAEFixture {
protected:
    void SetUp() override
    {
        BookingAEFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before addVisitor writes to the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        visitor = addVisitor(QStringLiteral("Ann Smith"), acme);
    }

    // The operator's login in the other letter case (an own booking stored by
    // another program or typed by hand).
    static vb::Value loginOtherCase()
    {
        // Swaps the case of each letter, so "Desk1" becomes "dESK1"; characters without case stay
        // as they are. A login without letters would come back unchanged and the test using it
        // would no longer show that case is ignored.
        const QString login = mdlWyBaseStringUtils::StrFromVar(operatorName());
        QString flipped;
        for (const QChar c : login)
            flipped += c.isUpper() ? c.toLower() : c.toUpper();
        return vb::Value(flipped);
    }

    // Reads one column straight from the table, past the dialog, so a test sees what is stored and
    // not what the dialog holds. The column name becomes part of the statement text, so pass a
    // plain column name.
    vb::Value stampOf(qint32 bookingId, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Bookings WHERE BookingID = %2").arg(QLatin1String(column)).arg(bookingId));
    }

    qint32 visitor = 0;
};

// ---- rights ------------------------------------------------------------------------------

TEST_P(BookingTest, RightsTable)
{
    // Whether a booking is the operator's own is decided from the login and CreatedBy, so without
    // a login the "own" rows below would mean nothing.
    ASSERT_FALSE(operatorName().isNull()) << "the tests need a readable login";
    const qint32 own = addBookingBy(visitor, 0, loginOtherCase());
    const qint32 others = addBookingBy(visitor, 0, vb::Value(QStringLiteral("desk1")));
    // Made with a creator first; the update below then clears it to give a booking that belongs to
    // nobody.
    const qint32 unknown = addBookingBy(visitor, 0, vb::Value(QStringLiteral("desk2")));
    sql(QStringLiteral("UPDATE Bookings SET CreatedBy = NULL WHERE BookingID = %1").arg(unknown));

    // The flags are given by position, so reordering the fields of BookingCommandRights changes
    // what these sets mean. ownOnly holds the second to fourth flag.
    const BookingCommandRights all{true, true, true, true, true, true, true};
    const BookingCommandRights ownOnly{false, true, true, true, false, false, false};
    const BookingCommandRights none{};
    struct Case {
        qint32 level;
        const char* which;
        vb::Value id;
        QString caption;
        bool readOnly;
        BookingCommandRights rights;
    };
    // At level 50 the operator may add bookings and edit his own, but only views those of others;
    // a booking without a creator counts as another's. At level 75 another's booking is opened for
    // editing too, with all rights.
    const Case cases[] = {
        {50, "new", vb::Value::null(), QStringLiteral("Add Booking"), false, ownOnly},
        {50, "own", vb::Value(own), QStringLiteral("Edit Booking"), false, ownOnly},
        {50, "another's", vb::Value(others), QStringLiteral("View Booking"), true, none},
        {50, "no creator", vb::Value(unknown), QStringLiteral("View Booking"), true, none},
        {75, "new", vb::Value::null(), QStringLiteral("Add Booking"), false, all},
        {75, "own", vb::Value(own), QStringLiteral("Edit Booking"), false, all},
        {75, "another's", vb::Value(others), QStringLiteral("Edit Booking"), false, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.which);
        // The level has to be in force before the dialog opens, because the caption, the lock and
        // the rights are checked right after opening.
        operatorLevel(c.level);
        BookingAELogic& d = openBooking(c.id);
        const RecordingBookingView& v = viewOf(d);
        EXPECT_EQ(d.BookingCaptionGet(), c.caption);
        EXPECT_EQ(v.caption, c.caption);
        EXPECT_EQ(d.ReadOnly(), c.readOnly);
        EXPECT_EQ(v.locked, c.readOnly);
        EXPECT_EQ(v.style, c.readOnly ? 1 : 0);
        EXPECT_EQ(v.rights, c.rights);
        // Multiple entry is offered only while adding, whatever the level; an existing booking has
        // no next one to start.
        EXPECT_EQ(v.multiEntryVisible, c.id.isNull());
    }
}

TEST_P(BookingTest, CloseOnAViewedBookingAsksChecksAndWritesNothing)
{
    operatorLevel(50);
    // Level 50 and another's booking together give the view-only dialog, as in the rights table.
    const qint32 others = addBookingBy(visitor, 0, vb::Value(QStringLiteral("desk1")));
    const QString updated = mdlWyBaseStringUtils::StrFromVar(stampOf(others, "UpdatedAt"));
    const qint32 badges = rows("Badges");
    BookingAELogic& d = openBooking(vb::Value(others));
    ASSERT_TRUE(d.ReadOnly());
    RecordingBookingView& v = viewOf(d);
    // Whatever the locked controls might hold, nothing is read back.
    v.values.Messages = QStringLiteral("typed anyway");
    v.values.BookedDate = vb::Value(day(20));
    d.WorkBooking.Host = GenericREFInit(); // would fail the validation
    d.VisitTypeChosen(vb::Value(2));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(d.WorkBooking.VisitType.ID), 1) << "a locked list changes nothing";

    // The first argument asks for the dialog to be hidden, the second for a save without a
    // question: (true, true) is OK, (false, true) is Apply and (true, false) is Cancel. On a
    // viewed booking Cancel asks nothing, although the view holds changed values.
    d.BookedDataClose(true, false);
    EXPECT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(v.hidden, 1);
    EXPECT_FALSE(d.DataChanged());
    EXPECT_EQ(rows("Badges"), badges);
    EXPECT_EQ(mdlWyBaseStringUtils::StrFromVar(stampOf(others, "UpdatedAt")), updated);
    // Called directly, past the close flow, to show that the save itself refuses a viewed booking
    // and does not rely on its caller.
    EXPECT_FALSE(d.BookedDataSave(conn)) << "a viewed booking is never written";
}

TEST_P(BookingTest, BookedDateRangeFollowsTheClockAndAStoredBookingsEarlierDay)
{
    BookingAELogic& fresh = openBooking(vb::Value::null());
    EXPECT_EQ(fresh.BookedDateEarliest().serial, day(17).serial);
    // The latest day is today plus 120 days: from 17 December 2026 that is 16 April 2027. A serial
    // counts days, so plain addition works.
    EXPECT_EQ(fresh.BookedDateLatest().serial, day(17).serial + 120);
    const qint32 past = addBookingBy(visitor, 0, operatorName(), day(3));
    BookingAELogic& old = openBooking(vb::Value(past));
    // The earliest day is the earlier of today and the stored booked day. A booking of the 3rd
    // opens the range at the 3rd, so its own date stays valid; one of the 24th leaves it at today,
    // the 17th.
    EXPECT_EQ(old.BookedDateEarliest().serial, day(3).serial);
    const qint32 ahead = addBookingBy(visitor, 0, operatorName(), day(24));
    EXPECT_EQ(openBooking(vb::Value(ahead)).BookedDateEarliest().serial, day(17).serial);
}

// ---- the booking badge ---------------------------------------------------------------------

TEST_P(BookingTest, BadgeTable)
{
    // Each case gets a fresh visitor, runs setUp for that visitor, and then makes a booking for
    // the 17th. The returned number is the badge the booking must carry.
    struct Case {
        const char* name;
        qint32 level;
        // Badges of the visitor before the booking is made; gives the badge expected (0: a new one).
        std::function<qint32(qint32)> setUp;
    };
    // A badge is reused only if it belongs to the visitor, is valid from exactly the booked day,
    // has not expired, and the operator has level 75. Each case expecting 0 breaks just one of
    // these, so a failure points to the condition that went wrong.
    const Case cases[] = {
        {"an unexpired badge valid from the booked day is reused", 75,
         [this](qint32 who) { return addBadge(who, day(17), day(19)); }},
        {"of two such badges the lower-numbered", 75,
         [this](qint32 who) {
             // Both badges start on the booked day and differ only in their last day, so the
             // choice goes by number and not by the longer validity.
             const qint32 first = addBadge(who, day(17), day(17));
             addBadge(who, day(17), day(18));
             return first;
         }},
        {"a badge valid from another day is not reused", 75,
         [this](qint32 who) {
             // This badge covers the 17th, being valid from the 16th to the 20th, yet it is not
             // taken: the first day has to match, not the span.
             addBadge(who, day(16), day(20));
             return 0;
         }},
        {"an expired badge of the day is not reused", 75,
         [this](qint32 who) {
             addBadge(who, day(17), day(17), true);
             return 0;
         }},
        {"another visitor's badge of the day is not reused", 75,
         [this](qint32) {
             addBadge(addVisitor(QStringLiteral("Other"), acme), day(17), day(17));
             return 0;
         }},
        {"below level 75 nothing is searched", 50,
         [this](qint32 who) {
             addBadge(who, day(17), day(17));
             return 0;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        operatorLevel(c.level);
        // A new visitor for each case keeps the badges of earlier cases out of the search.
        const qint32 who = addVisitor(QStringLiteral("Visitor %1").arg(++n), acme);
        const qint32 expected = c.setUp(who);
        BookingAELogic& d = newBookingFor(who);
        // The booking and the badge record each hold the number and have to agree, with 0 in both
        // while the badge is not yet stored.
        EXPECT_EQ(d.WorkBooking.BadgeID, expected);
        EXPECT_EQ(d.WorkBadge.BadgeID, expected);
        if (expected > 0) {
            EXPECT_TRUE(d.WorkBadge.Loaded);
        } else if (c.level >= 75) {
            // Prepared for the booked day only.
            EXPECT_TRUE(d.WorkBadge.Valid);
            EXPECT_EQ(d.WorkBadge.ValidFrom.serial, day(17).serial);
            EXPECT_EQ(vb::CDate(d.WorkBadge.ExpiresAt).serial, at(2026, 12, 17, 23, 59, 59).serial);
            EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(d.WorkBadge.Visitor.ID), who);
            EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(d.WorkBadge.BadgeSite.ID), 1);
        } else {
            // Nothing prepared: the empty badge, made only at the save.
            EXPECT_FALSE(d.WorkBadge.Valid);
            EXPECT_TRUE(d.WorkBadge.ExpiresAt.isNull());
        }
    }
}

TEST_P(BookingTest, ANewBadgeWithoutADayFollowsTheBookedDateTypedAndIsStoredForThatDayOnly)
{
    BookingAELogic& d = openBooking(vb::Value::null());
    // No booked date has been typed yet, so the badge prepared for the visitor keeps the initial
    // ValidFrom and has no expiry.
    choose(d, visitor);
    EXPECT_EQ(d.WorkBadge.ValidFrom.serial, BadgeEntityInit().ValidFrom.serial);
    EXPECT_TRUE(d.WorkBadge.ExpiresAt.isNull());
    RecordingBookingView& v = viewOf(d);
    typeBookedDate(d, vb::Value(day(19)));
    // Typing the booked date moves the badge's first day in the view at once, before anything is
    // read back or saved.
    EXPECT_EQ(vb::CDate(v.values.ValidFrom).serial, day(19).serial);

    d.BookedDataClose(true, true);
    ASSERT_EQ(v.hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    // Read back from the database by the number the save left in the booking, so the checks cover
    // the stored row and not the dialog's record.
    const BadgeEntity stored = BadgeEntityGet(conn, d.WorkBooking.BadgeID, false);
    ASSERT_TRUE(stored.Valid);
    EXPECT_EQ(stored.ValidFrom.serial, day(19).serial);
    EXPECT_EQ(vb::CDate(stored.ExpiresAt).serial, at(2026, 12, 19, 23, 59, 59).serial);
    // Saving a booking with a new badge counts as that badge's first use.
    EXPECT_EQ(usage(stored.BadgeID), 1);
}

TEST_P(BookingTest, AStoredBadgeKeepsItsDayAndItsExpiryNeverEndsBeforeTheBookedDay)
{
    // The badge ends on the 17th, so moving the booking to the 20th below leaves it too short by
    // three days.
    const qint32 badge = addBadge(visitor, day(17), day(17));
    const qint32 booking = addBookingBy(visitor, badge, operatorName(), day(17));
    // A stored badge still valid is kept without any search, even with a
    // lower-numbered candidate of another visitor around.
    BookingAELogic& d = openBooking(vb::Value(booking));
    ASSERT_EQ(d.WorkBadge.BadgeID, badge);
    RecordingBookingView& v = viewOf(d);
    // The value is set in the view and the lost-focus handler is called by hand. The badge's first
    // day is then checked twice: in the view, and again in the record after BookedDataFromUI has
    // copied the view's values.
    v.values.BookedDate = vb::Value(day(20));
    d.tdtTimeLostFocus(0); // a stored badge keeps its own day
    EXPECT_EQ(vb::CDate(v.values.ValidFrom).serial, day(17).serial);
    d.BookedDataFromUI();
    EXPECT_EQ(d.WorkBadge.ValidFrom.serial, day(17).serial);
    EXPECT_EQ(vb::CDate(d.WorkBadge.ExpiresAt).serial, at(2026, 12, 20, 23, 59, 59).serial)
        << "an expiry earlier than the booked day moves to its end";

    // Typed earlier than the booked day: the end of the booked day.
    v.values.ExpiresAt = vb::Value(day(18));
    // The 18th is before the booked 20th, so the typed value is not kept: the expiry becomes the
    // 20th at 23:59:59.
    d.BookedDataFromUI();
    EXPECT_EQ(vb::CDate(d.WorkBadge.ExpiresAt).serial, at(2026, 12, 20, 23, 59, 59).serial);
    // Left empty: today, so again the booked day.
    v.values.ExpiresAt = vb::Value::null();
    d.BookedDataFromUI();
    EXPECT_EQ(vb::CDate(d.WorkBadge.ExpiresAt).serial, at(2026, 12, 20, 23, 59, 59).serial);
}

// The expiry has two separate limits with different messages: one set by the visit type, and one
// at about ten years that applies even to a type allowing long validity.
TEST_P(BookingTest, ExpiryChecksOfTheBadge)
{
    const QString shortDate = mdlGantroCommon::SystemDateFormat(true);
    // Builds the expected box with the program's own date format, so the test does not depend on
    // the date settings of the machine it runs on.
    auto invalid = [&](vb::Date last) {
        return QStringLiteral("Invalid Visit Record|Badge expiry date invalid - \r\n          Visit type says badge must "
                              "expire on (or before) '")
            + vb::Format(vb::Value(last), shortDate) + QStringLiteral("'\r\n");
    };
    struct Case {
        const char* name;
        qint32 vtid;
        vb::Value expires; // typed into "Badge Expires at"
        QString box;       // empty: valid
    };
    // With the booking on the 17th, type 1 allows an expiry up to the 17th at 23:59:59, so the
    // 24th is refused and the message names that limit. Type 3 takes 16 December 2036, while 17
    // December 2036 gives the "too high" message.
    const Case cases[] = {
        {"a one-day type ending on the booked day", 1, vb::Value(day(17)), QString()},
        {"a one-day type a week later", 1, vb::Value(day(24)), invalid(at(2026, 12, 17, 23, 59, 59))},
        {"the employee type up to ten years less a day", 3, vb::Value(at(2036, 12, 16)), QString()},
        {"the last day offered: ten years on", 3, vb::Value(at(2036, 12, 17)),
         QStringLiteral("Invalid Visit Record|Badge expiry date (too high)\r\n")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        const qint32 who = addVisitor(QStringLiteral("Visitor %1").arg(++n), acme);
        BookingAELogic& d = newBookingFor(who);
        d.VisitTypeChosen(vb::Value(c.vtid));
        // The type chosen for the booking has to reach the badge as well, since the expiry limit
        // tested here depends on it.
        ASSERT_EQ(mdlWyBaseNumberUtils::NumToLong(d.WorkBadge.VisitType.ID), c.vtid);
        viewOf(d).values.ExpiresAt = c.expires;
        // Validation works on the records, so the typed expiry has to be copied out of the view
        // first; without this call the check would see the old value.
        d.BookedDataFromUI();
        EXPECT_EQ(d.BookedDataValidate(conn), c.box.isEmpty());
        EXPECT_EQ(boxes(), c.box.isEmpty() ? QStringList{} : QStringList{c.box});
    }
}

TEST_P(BookingTest, BelowLevel75TheBadgeIsMadeAtTheSaveFromTheDialogsValues)
{
    operatorLevel(50);
    addBadge(visitor, day(17), day(17)); // would be reused at level 75
    // A site other than the default 1, so that the check on the made badge shows the site was
    // taken from the booking.
    const qint32 north = addSite(QStringLiteral("North Gate"));
    const qint32 badges = rows("Badges");
    BookingAELogic& d = openBooking(vb::Value::null());
    RecordingBookingView& v = viewOf(d);
    typeBookedDate(d, vb::Value(day(18)));
    choose(d, visitor, 2);
    // Choosing the visitor empties the badge again; the operator passes
    // through the booked date once more.
    EXPECT_EQ(vb::CDate(v.values.ValidFrom).serial, BadgeEntityInit().ValidFrom.serial);
    typeBookedDate(d, vb::Value(day(18)));
    d.WorkBooking.BookedSite.ID = vb::Value(north);
    // Still no badge: none was searched for and none is stored, though the visitor has one for the
    // 17th.
    EXPECT_EQ(d.WorkBadge.BadgeID, 0);
    v.values.Messages = QStringLiteral("  Meet at reception  \r\n");
    // Typed as a plain day; the stored badge ends on the 20th at 23:59:59, so the last day counts
    // in full.
    v.values.ExpiresAt = vb::Value(day(20));

    d.BookedDataClose(true, true);
    ASSERT_EQ(v.hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    // Exactly one more badge, so the save made a new one and did not take up the one added above.
    EXPECT_EQ(rows("Badges"), badges + 1);
    const BadgeEntity made = BadgeEntityGet(conn, d.WorkBooking.BadgeID, false);
    ASSERT_TRUE(made.Valid);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(made.Visitor.ID), visitor);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(made.VisitType.ID), 2);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(made.BadgeSite.ID), north);
    EXPECT_EQ(made.Messages, QStringLiteral("  Meet at reception  \r\n")) << "messages are stored untrimmed";
    EXPECT_EQ(made.ValidFrom.serial, day(18).serial);
    EXPECT_EQ(vb::CDate(made.ExpiresAt).serial, at(2026, 12, 20, 23, 59, 59).serial);
    EXPECT_EQ(usage(made.BadgeID), 1);
}

TEST_P(BookingTest, BelowLevel75ACarriedOverDayMustBeEnteredOnceBeforeTheBadgePasses)
{
    operatorLevel(50);
    const qint32 second = addVisitor(QStringLiteral("Bob Second"), acme);
    // The first booking is for the 19th and saved with Apply and multiple entry, so the next one
    // starts with that date already filled in.
    BookingAELogic& d = newBookingFor(visitor, vb::Value(day(19)));
    RecordingBookingView& v = viewOf(d);
    v.multiEntryChecked = true;
    d.BookedDataClose(false, true); // Apply
    ASSERT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(d.BookingID().isNull());
    ASSERT_EQ(vb::CDate(d.WorkBooking.BookedDate).serial, day(19).serial);

    // The next visitor picked without entering the booked-date input.
    d.VisitorSelected(second);
    // The date was carried over, not typed, so nothing has passed it on to the badge, which still
    // has its initial first day.
    EXPECT_EQ(d.WorkBadge.ValidFrom.serial, BadgeEntityInit().ValidFrom.serial);
    d.BookedDataClose(true, true);
    EXPECT_EQ(v.hidden, 0);
    // The one-day visit type counts from the badge's first day, 1 January 2000, and so allows an
    // expiry only up to 23:59:59 of that day. An expiry for the booked 19th is far beyond it, so
    // the save is refused and the dialog stays open.
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_TRUE(prompts.records()[0].text.startsWith(QStringLiteral("Badge expiry date invalid - ")));
    EXPECT_TRUE(prompts.records()[0].text.contains(vb::Format(vb::Value(at(2000, 1, 1, 23, 59, 59)),
                                                              mdlGantroCommon::SystemDateFormat(true))));

    // Entering the same date again gives the badge its first day, the 19th, and the unchanged rest
    // of the booking then passes.
    typeBookedDate(d, vb::Value(day(19)));
    d.BookedDataClose(true, true);
    EXPECT_EQ(v.hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    // The booking saved by Apply and the one saved after the date was entered; the refused attempt
    // added none.
    EXPECT_EQ(rows("Bookings"), 2);
}

// ---- validation ------------------------------------------------------------------------

TEST_P(BookingTest, ValidationStopsAtTheFirstMissingField)
{
    struct Case {
        const char* name;
        std::function<void(BookingAELogic&, RecordingBookingView&)> change;
        QString text;
    };
    // Each case takes one requirement away from a complete booking and expects a single box with
    // that one message. Host and function go together because either of them is enough.
    const Case cases[] = {
        {"no company", [](BookingAELogic& d, RecordingBookingView&) { d.WorkBooking.Company = GenericREFInit(); },
         QStringLiteral("Please select a Company\r\n")},
        {"no site", [](BookingAELogic& d, RecordingBookingView&) { d.WorkBooking.BookedSite = GenericREFInit(); },
         QStringLiteral("Please select a Visit Site\r\n")},
        {"neither host nor function",
         [](BookingAELogic& d, RecordingBookingView&) {
             d.WorkBooking.Host = GenericREFInit();
             d.WorkBooking.Function = GenericREFInit();
         },
         QStringLiteral("Must set either a host or a function.\r\n")},
        {"no visit type", [](BookingAELogic& d, RecordingBookingView&) { d.WorkBooking.VisitType = GenericREFInit(); },
         QStringLiteral("Please select a Visit Type\r\n")},
        {"no date", [](BookingAELogic&, RecordingBookingView& v) { v.values.BookedDate = vb::Value::null(); },
         QStringLiteral("Please select a Booked Date\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        BookingAELogic& d = newBookingFor(visitor);
        c.change(d, viewOf(d));
        // Needed for the date case, which changes the view. The other cases change the record
        // directly, and their messages show that this call does not fill those fields again.
        d.BookedDataFromUI();
        EXPECT_FALSE(d.BookedDataValidate(conn));
        EXPECT_EQ(boxes(), QStringList{QStringLiteral("Invalid Visit Record|") + c.text});
    }
}

TEST_P(BookingTest, ABarredVisitorIsAskedAboutOnce)
{
    // -1 is how VB stores True. Name and date appear in the question, so they are fixed here to
    // make the expected text exact.
    sql(QStringLiteral("UPDATE Visitors SET IsBarred = -1, BarredBy = 'supervisor', BarredAt = '2026-11-02 08:00:00' "
                       "WHERE VisitorID = %1").arg(visitor));
    const QString question = QStringLiteral("Visitor 'Ann Smith' was barred by 'supervisor' on ")
        + vb::Format(vb::Value(at(2026, 11, 2, 8)), mdlGantroCommon::SystemDateFormat(true))
        + QStringLiteral(".\r\n\r\nDo you wish to continue with visit?");

    BookingAELogic& refused = newBookingFor(visitor);
    // The answer is queued before the close because the question is asked and answered inside that
    // call.
    prompts.thenPress(ui::vbNo);
    refused.BookedDataClose(true, true);
    // The question has no title, so its entry begins with the bar. Answering No turns the bar into
    // a validation failure with a box of its own, before any badge or booking is written.
    QStringList expected{QLatin1Char('|') + question, QStringLiteral("Invalid Visit Record|Visitor is barred!\r\n")};
    EXPECT_EQ(boxes(), expected);
    EXPECT_EQ(viewOf(refused).hidden, 0);
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(rows("Badges"), 0);

    prompts.clear();
    BookingAELogic& accepted = newBookingFor(visitor);
    prompts.thenPress(ui::vbYes);
    accepted.BookedDataClose(true, true);
    EXPECT_EQ(boxes(), QStringList{QLatin1Char('|') + question}) << "asked once, not again inside the save";
    EXPECT_EQ(viewOf(accepted).hidden, 1);
    EXPECT_EQ(rows("Bookings"), 1);
    EXPECT_EQ(rows("Badges"), 1);
    // DataChanged becomes true only after a save has gone through; cancelled, failed and untouched
    // dialogs leave it false.
    EXPECT_TRUE(accepted.DataChanged());
}

// ---- the close flow and the save -----------------------------------------------------------

TEST_P(BookingTest, OKOnAnUntouchedNewBookingAsksAndWritesNothing)
{
    BookingAELogic& d = openBooking(vb::Value::null());
    ASSERT_EQ(d.WorkBadge.BadgeID, 0);
    // The booking has no visitor yet, but no validation box appears: OK with nothing changed just
    // hides the dialog.
    d.BookedDataClose(true, true);
    EXPECT_TRUE(prompts.records().empty());
    EXPECT_EQ(viewOf(d).hidden, 1);
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(rows("Badges"), 0);
    EXPECT_FALSE(d.DataChanged());
}

TEST_P(BookingTest, CancelAfterChoosingAVisitorAsks)
{
    struct Case {
        int answer;
        int hidden;
        qint32 bookings;
    };
    // No drops the changes and hides the dialog, Cancel keeps it open with nothing written, and
    // Yes saves and hides it.
    for (const Case c : {Case{ui::vbNo, 1, 0}, Case{ui::vbCancel, 0, 0}, Case{ui::vbYes, 1, 1}}) {
        SCOPED_TRACE(c.answer);
        // The bookings are cleared for each answer so that the expected count is 0 or 1 on its
        // own, whatever the case before left.
        sql(QStringLiteral("DELETE FROM Bookings"));
        prompts.clear();
        BookingAELogic& d = newBookingFor(visitor);
        prompts.thenPress(c.answer);
        d.BookedDataClose(true, false);
        EXPECT_EQ(boxes(), QStringList{QStringLiteral("Data Changed|Data changed, do you wish to save?")});
        EXPECT_EQ(viewOf(d).hidden, c.hidden);
        EXPECT_EQ(rows("Bookings"), c.bookings);
    }
}

TEST_P(BookingTest, ARefusedBookingLeavesNoBadgeAndTheRetrySaves)
{
    const qint32 badges = rows("Badges");
    BookingAELogic& d = newBookingFor(visitor);
    // Only inserts into Bookings fail. The badge is written first and succeeds, so this shows
    // whether both writes share one transaction.
    refuseWrites(QStringLiteral("Bookings"), {QStringLiteral("INSERT")});
    d.BookedDataClose(true, true);
    EXPECT_EQ(boxes(), QStringList{kSaveFailed});
    EXPECT_EQ(viewOf(d).hidden, 0);
    EXPECT_EQ(rows("Badges"), badges) << "the badge made first is rolled back with the booking";
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_FALSE(d.DataChanged());
    EXPECT_TRUE(d.BookingID().isNull());
    // If the records kept the number of the rolled-back badge, the retry would save a booking
    // pointing at a badge that does not exist. With 0 in both, the retry makes a new one.
    EXPECT_EQ(d.WorkBadge.BadgeID, 0) << "the records stay as they were";
    EXPECT_EQ(d.WorkBooking.BadgeID, 0);

    allowWrites(QStringLiteral("Bookings"));
    prompts.clear();
    d.BookedDataClose(true, true);
    EXPECT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(viewOf(d).hidden, 1);
    EXPECT_EQ(rows("Bookings"), 1);
    EXPECT_EQ(rows("Badges"), badges + 1);
    // After a successful save the dialog's own number and the one in the booking record are the
    // same; after the failed one above the first was still null.
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(d.BookingID()), d.WorkBooking.BookingID);
    EXPECT_EQ(usage(d.WorkBooking.BadgeID), 1);
}

TEST_P(BookingTest, ABookingDeletedMeanwhileFailsAndWritesNothing)
{
    const qint32 booking = addBookingBy(visitor, 0, operatorName());
    BookingAELogic& d = openBooking(vb::Value(booking));
    // Deleted behind the open dialog, so the save has no row left to update. It has to fail and
    // not insert the booking again.
    sql(QStringLiteral("DELETE FROM Bookings WHERE BookingID = %1").arg(booking));
    // Counted just before the save, so the comparison shows only what the save would have left
    // behind.
    const qint32 badges = rows("Badges");
    // A change is needed to get as far as the save; an untouched booking would simply be closed.
    viewOf(d).values.BookedTime = vb::Value(vb::timePart(at(2026, 12, 17, 16, 0)));
    d.BookedDataClose(true, true);
    EXPECT_EQ(boxes(), QStringList{kSaveFailed});
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(rows("Badges"), badges);

    // Opened after the deletion: an empty booking the save refuses.
    prompts.clear();
    BookingAELogic& gone = openBooking(vb::Value(booking));
    EXPECT_FALSE(gone.WorkBooking.Valid);
    // Site, visitor and date are filled in so that validation passes and the refusal comes from
    // the save. The expected box is therefore the save failure and not "Invalid Visit Record".
    gone.WorkBooking.BookedSite.ID = vb::Value(1);
    choose(gone, visitor);
    typeBookedDate(gone, vb::Value(day(17)));
    gone.BookedDataClose(true, true);
    EXPECT_EQ(boxes(), QStringList{kSaveFailed});
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(rows("Badges"), badges);
}

TEST_P(BookingTest, UseCountsAndRewritingABookingWhoseBadgeChanged)
{
    BookingAELogic& d = newBookingFor(visitor);
    d.BookedDataClose(false, true); // Apply: reloads the saved booking
    ASSERT_EQ(rows("Bookings"), 1) << boxes().join(QLatin1Char('\n')).toStdString();
    const qint32 booking = d.WorkBooking.BookingID;
    const qint32 badge = d.WorkBooking.BadgeID;
    EXPECT_EQ(usage(badge), 1);
    // Without multiple entry, Apply stays on the booking just saved, and the dialog turns from
    // adding to editing.
    EXPECT_EQ(d.BookingCaptionGet(), QStringLiteral("Edit Booking"));

    // Unchanged: nothing to save.
    d.BookedDataClose(false, true);
    EXPECT_EQ(usage(badge), 1);

    // Only the badge's messages change: the badge and the booking are written
    // again, the booking with a new stamp; the same badge counts no use.
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(11, 45)));
    viewOf(d).values.Messages = QStringLiteral("Parking bay 4");
    d.BookedDataClose(true, true);
    EXPECT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(BadgeEntityGet(conn, badge, false).Messages, QStringLiteral("Parking bay 4"));
    EXPECT_EQ(vb::CDate(stampOf(booking, "UpdatedAt")).serial, at(2026, 12, 17, 11, 45).serial);
    // The use is counted when a booking takes up a badge, not at every write, so it stays at 1
    // after three closes.
    EXPECT_EQ(usage(badge), 1);
}

TEST_P(BookingTest, ApplyWithMultipleEntryStartsTheNextBookingFromTheLast)
{
    // Booked for the 21st and not for today, so a carried-over date cannot be mistaken for a
    // default.
    BookingAELogic& d = newBookingFor(visitor, vb::Value(day(21)));
    RecordingBookingView& v = viewOf(d);
    v.values.BookedTime = vb::Value(vb::timePart(at(2026, 12, 17, 9, 30)));
    v.multiEntryChecked = true;
    d.BookedDataClose(false, true);
    ASSERT_EQ(rows("Bookings"), 1) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(d.BookingID().isNull());
    EXPECT_EQ(d.BookingCaptionGet(), QStringLiteral("Add Booking"));
    EXPECT_TRUE(v.multiEntryVisible);
    // Taken after the close, so it refers to the next booking and no longer to the saved one. The
    // number and the visitor are cleared; company, host, function, visit type, site, date and time
    // are kept.
    const BookingEntity& next = d.WorkBooking;
    EXPECT_EQ(next.BookingID, 0);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(next.Visitor.ID), 0);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(next.Company.ID), acme);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(next.Host.ID), host);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(next.Function.ID), function);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(next.VisitType.ID), 1);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(next.BookedSite.ID), 1);
    EXPECT_EQ(vb::CDate(next.BookedDate).serial, day(21).serial);
    // Compared as text in hours and minutes (nn stands for minutes in VB formats), since a time is
    // stored as a fraction of a day.
    EXPECT_EQ(vb::Format(next.BookedTime, QStringLiteral("hh:nn")), QStringLiteral("09:30"));
}

// ---- from booking to visit -------------------------------------------------------------------

TEST_P(BookingTest, ABookingForTodayBecomesAVisitWithItsBadge)
{
    // Booked for the 17th, the clock's today, and saved with a new badge, which gives the first of
    // the two uses counted at the end.
    BookingAELogic& b = newBookingFor(visitor);
    b.BookedDataClose(true, true);
    ASSERT_EQ(viewOf(b).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    const qint32 booking = mdlWyBaseNumberUtils::NumToLong(b.BookingID());
    const qint32 badge = b.WorkBooking.BadgeID;
    ASSERT_GT(booking, 0);
    EXPECT_EQ(usage(badge), 1);

    VisitAELogic& v = dialog();
    // Giving the visit dialog a booking's number makes it start from that booking; FromBooking has
    // to be set before the close for the rest of the test to mean anything.
    v.setBookingID(vb::Value(booking));
    ASSERT_TRUE(v.FromBooking);
    prompts.thenPress(ui::vbNo); // "Print Badge?"
    v.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(v).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    // The booking is used up: saving the visit removes its row, and the visit carries on with the
    // same badge instead of a new one.
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(rows("Visits"), 1);
    // Reads the badge number itself, not a number of rows; this works because the line above has
    // shown that there is exactly one visit.
    EXPECT_EQ(count(QStringLiteral("SELECT BadgeID FROM Visits")), badge);
    EXPECT_EQ(usage(badge), 2) << "the booking and the visit made of it are each a use";
}

// Tests written with TEST_P run only when the suite is instantiated with parameters, so a new test
// in this class needs no entry of its own here.
GANTRO_DB_TEST_ENGINES(BookingTest);

} // namespace
