// The visit dialog's end of work on a real data file: validation messages,
// how OK, Apply, Cancel, Close and the close box end the dialog, and the save
// that writes badge and visit and deletes the booking in one transaction -
// including saves that must fail whole and leave the entries for a retry.
// The same body runs on PostgreSQL from pg/.

#include "tests/Gantro/visits/VisitAEFixture.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "platform/ado/TransactionThreads.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <optional>

using namespace visits_test;

namespace {

const QString kSaveFailed =
    QStringLiteral("Data Save|Save failed - please try again or contact system adminstrator of the problem persists");

class VisitSaveTest : public VisitAEFixture {
protected:
    void SetUp() override
    {
        VisitAEFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        visitor = addVisitor(QStringLiteral("Ann Smith"), acme);
    }

    // Cancel on "Data Changed" and No on "Print Badge?" unless a test says otherwise.
    void answerPrint(bool yes) { prompts.thenPress(yes ? ui::vbYes : ui::vbNo); }

    // Lifts a refusal so that a later one on the same table can be made again.
    void liftRefusal(const QString& table)
    {
        allowWrites(table);
        if (isPg())
            sql(QStringLiteral("DROP FUNCTION refuse_%1()").arg(table));
    }

    qint32 visitor = 0;
};

// ---- validation ------------------------------------------------------------------------

TEST_P(VisitSaveTest, ValidationMessageTable)
{
    const qint32 north = addSite(QStringLiteral("North Gate"));
    const qint32 barred = addVisitor(QStringLiteral("Bea Barred"), acme);
    sql(QStringLiteral("UPDATE Visitors SET IsBarred = -1, BarredBy = 'supervisor', BarredAt = '2026-11-02 08:00:00' "
                       "WHERE VisitorID = %1").arg(barred));
    const qint32 elsewhere = addVisitor(QStringLiteral("Eli Elsewhere"), acme);
    addVisit(addBadge(elsewhere, at(2026, 12, 17), at(2026, 12, 17)), north, at(2026, 12, 17, 8, 5));
    const qint32 empId = addEmployee(QStringLiteral("Emma Employee"), QStringLiteral("8"));
    const qint32 employeeVisitor = addVisitor(QStringLiteral("Emma Employee"), 1, empId);
    const qint32 employeeHost = addHost(QStringLiteral("Emma Employee"), empId);

    const QString shortDate = mdlGantroCommon::SystemDateFormat(true);
    const QString barredQuestion = QStringLiteral("Visitor 'Bea Barred' was barred by 'supervisor' on ")
        + vb::Format(vb::Value(at(2026, 11, 2, 8)), shortDate) + QStringLiteral(".\r\n\r\nDo you wish to continue with visit?");
    const QString expiryInvalid =
        QStringLiteral("Badge expiry date invalid - \r\n          Visit type says badge must expire on (or before) '")
        + vb::Format(vb::Value(at(2026, 12, 17, 23, 59, 59)), shortDate) + QStringLiteral("'\r\n");

    struct Case {
        const char* name;
        std::function<void(VisitAELogic&, RecordingView&)> change;
        std::optional<int> answer; // to the barred question
        bool valid;
        QStringList boxes;         // "title|text"
    };
    auto invalid = [](const QString& text) { return QStringList{QStringLiteral("Invalid Visit Record|") + text}; };
    const Case cases[] = {
        {"complete", [](VisitAELogic&, RecordingView&) {}, std::nullopt, true, {}},
        {"no company and no host: the chain stops at the company",
         [](VisitAELogic& d, RecordingView&) {
             d.WorkVisit.Company = GenericREFInit();
             d.WorkVisit.Host = GenericREFInit();
             d.WorkVisit.Function = GenericREFInit();
         },
         std::nullopt, false, invalid(QStringLiteral("Please select a Company\r\n"))},
        {"no company, and a badge too long: the expiry reason still follows",
         [](VisitAELogic& d, RecordingView& v) {
             d.WorkVisit.Company = GenericREFInit();
             v.values.ExpiresAt = vb::Value(at(2026, 12, 18));
         },
         std::nullopt, false, invalid(QStringLiteral("Please select a Company\r\n") + expiryInvalid)},
        {"no site", [](VisitAELogic& d, RecordingView&) { d.WorkVisit.VisitSite = GenericREFInit(); }, std::nullopt,
         false, invalid(QStringLiteral("Please select a Visit Site\r\n"))},
        {"no visitor", [](VisitAELogic& d, RecordingView&) { d.WorkVisit.Visitor = GenericREFInit(); }, std::nullopt,
         false, invalid(QStringLiteral("Please select a Visitor\r\n"))},
        {"neither host nor function",
         [](VisitAELogic& d, RecordingView&) {
             d.WorkVisit.Host = GenericREFInit();
             d.WorkVisit.Function = GenericREFInit();
         },
         std::nullopt, false, invalid(QStringLiteral("Must set either a host or a function.\r\n"))},
        {"a function alone will do", [](VisitAELogic& d, RecordingView&) { d.WorkVisit.Host = GenericREFInit(); },
         std::nullopt, true, {}},
        {"no visit type", [](VisitAELogic& d, RecordingView&) { d.WorkVisit.VisitType = GenericREFInit(); },
         std::nullopt, false, invalid(QStringLiteral("Please select a Visit Type\r\n"))},
        {"an employee visiting herself",
         [&](VisitAELogic& d, RecordingView&) {
             d.WorkVisit.Company.ID = vb::Value(1);
             d.WorkVisit.Visitor.ID = vb::Value(employeeVisitor);
             d.WorkVisit.Host.ID = vb::Value(employeeHost);
         },
         std::nullopt, false, invalid(QStringLiteral("Host and visitor cannot be the same person!\r\n"))},
        {"a barred visitor, answered No", [&](VisitAELogic& d, RecordingView&) { d.WorkVisit.Visitor.ID = vb::Value(barred); },
         ui::vbNo, false,
         QStringList{QStringLiteral("|") + barredQuestion,
                     QStringLiteral("Invalid Visit Record|Visitor is barred!\r\n")}},
        {"a barred visitor, answered Yes", [&](VisitAELogic& d, RecordingView&) { d.WorkVisit.Visitor.ID = vb::Value(barred); },
         ui::vbYes, true, QStringList{QStringLiteral("|") + barredQuestion}},
        {"a visitor without a row",
         [](VisitAELogic& d, RecordingView&) { d.WorkVisit.Visitor.ID = vb::Value(9999); }, std::nullopt, false,
         invalid(QStringLiteral("Cannot file visitor details!\r\n"))},
        {"signed in at another desk meanwhile",
         [&](VisitAELogic& d, RecordingView&) { d.WorkVisit.Visitor.ID = vb::Value(elsewhere); }, std::nullopt, false,
         invalid(QStringLiteral("Visitor is already logged as being in site 'North Gate' at 08:05 ")
                 + vb::Format(vb::Value(at(2026, 12, 17)), mdlGantroCommon::SystemDateFormat(false))
                 + QStringLiteral("\r\n"))},
        {"leave earlier than time in",
         [](VisitAELogic&, RecordingView& v) { v.values.ExpectedLeave = vb::Value(vb::TimeSerial(9, 0, 0)); },
         std::nullopt, false, invalid(QStringLiteral("Expected Leave time cannot be earlier than Time In\r\n"))},
        {"leave earlier than time in, on the next day",
         [](VisitAELogic&, RecordingView& v) {
             v.values.ExpectedLeave = vb::Value(vb::TimeSerial(9, 0, 0));
             v.values.NextDay = true;
         },
         std::nullopt, true, {}},
        {"an employee's leave past midnight",
         [&](VisitAELogic& d, RecordingView& v) {
             d.WorkVisit.Company.ID = vb::Value(1);
             d.WorkVisit.Visitor.ID = vb::Value(employeeVisitor);
             v.values.ExpectedLeave = vb::Value(at(2026, 12, 18, 4, 0, 0));
             v.values.NextDay = true;
         },
         std::nullopt, true, {}},
        {"a badge longer than its visit type allows",
         [](VisitAELogic&, RecordingView& v) { v.values.ExpiresAt = vb::Value(at(2026, 12, 18)); }, std::nullopt,
         false, invalid(expiryInvalid)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        VisitAELogic& d = newVisitFor(visitor);
        RecordingView& v = viewOf(d);
        v.values.TimeIn = vb::Value(vb::TimeSerial(10, 30, 0));
        c.change(d, v);
        if (c.answer)
            prompts.thenPress(*c.answer);
        d.VisitDataFromUI();
        EXPECT_EQ(d.VisitDataValidate(conn), c.valid);
        EXPECT_EQ(boxes(), c.boxes);
    }
    // The barred question is Yes/No with No as the default.
    VisitAELogic& d = newVisitFor(barred);
    prompts.clear();
    prompts.thenPress(ui::vbYes);
    d.VisitDataFromUI();
    d.VisitDataValidate(conn);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().buttons, (std::vector<int>{ui::vbYes, ui::vbNo}));
    EXPECT_EQ(prompts.last().defaultButton, ui::vbNo);
}

TEST_P(VisitSaveTest, EditingTheVisitThatIsOpenDoesNotCountAsSignedInElsewhere)
{
    const qint32 visit = addVisit(addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17)));
    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value(visit));
    d.WorkVisit.Function.ID = vb::Value(function);
    d.VisitDataFromUI();
    EXPECT_TRUE(d.VisitDataValidate(conn)) << boxes().join(QStringLiteral("\n")).toStdString();
}

TEST_P(VisitSaveTest, AnEmployeesLeavePastMidnightIsStoredOnTheNextDay)
{
    const qint32 empId = addEmployee(QStringLiteral("Nick Night"), QStringLiteral("8"));
    const qint32 employeeVisitor = addVisitor(QStringLiteral("Nick Night"), 1, empId);
    // A stored employee badge: IsEmployee comes from the view, so the leave is
    // taken with its own day.
    const qint32 badge = addBadge(employeeVisitor, at(2026, 12, 17), at(2026, 12, 17), false, 3);
    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value::null());
    choose(d, employeeVisitor, 1);
    ASSERT_EQ(d.WorkBadge.BadgeID, badge);
    ASSERT_TRUE(d.WorkBadge.IsEmployee);
    RecordingView& v = viewOf(d);
    v.values.TimeIn = vb::Value(vb::TimeSerial(20, 0, 0));
    v.values.ExpectedLeave = vb::Value(at(2026, 12, 18, 4, 0, 0));
    v.values.NextDay = false; // the computed day counts, whatever the box says
    d.VisitDataFromUI();
    ASSERT_TRUE(d.VisitDataValidate(conn)) << boxes().join(QStringLiteral("\n")).toStdString();
    ASSERT_TRUE(d.VisitDataSave(conn));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AlertAt FROM Visits WHERE VisitID = %1").arg(d.WorkVisit.VisitID)),
              vb::Value(at(2026, 12, 18, 4, 0, 0)));
}

// ---- how the dialog ends ------------------------------------------------------------------

TEST_P(VisitSaveTest, CloseFlowTable)
{
    enum Button { OK, Apply, Cancel, Close, CloseBox };
    enum class Then { Stays, Hidden, Reloaded };
    struct Case {
        const char* name;
        Button button;
        bool changed;
        int answer;      // to "Data Changed" (0: no question expected)
        bool valid;
        bool saveFails;
        QStringList titles; // the boxes' given titles, in order
        int visitsWritten;
        Then then;
    };
    const QString dc = QStringLiteral("Data Changed"), inv = QStringLiteral("Invalid Visit Record"),
                  pb = QStringLiteral("Print Badge"), ds = QStringLiteral("Data Save");
    const Case cases[] = {
        {"OK, nothing changed", OK, false, 0, true, false, {}, 0, Then::Hidden},
        {"Cancel, nothing changed", Cancel, false, 0, true, false, {}, 0, Then::Hidden},
        {"Close, nothing changed", Close, false, 0, true, false, {}, 0, Then::Hidden},
        {"close box, nothing changed", CloseBox, false, 0, true, false, {}, 0, Then::Hidden},
        {"OK saves without asking", OK, true, 0, true, false, {pb}, 1, Then::Hidden},
        {"OK, invalid: stays", OK, true, 0, false, false, {inv}, 0, Then::Stays},
        {"OK, the save fails: stays", OK, true, 0, true, true, {ds}, 0, Then::Stays},
        {"Apply saves and reloads", Apply, true, 0, true, false, {pb}, 1, Then::Reloaded},
        {"Apply, nothing changed: reloads", Apply, false, 0, true, false, {}, 0, Then::Reloaded},
        {"Apply, invalid: stays", Apply, true, 0, false, false, {inv}, 0, Then::Stays},
        {"Cancel, Yes: saves", Cancel, true, ui::vbYes, true, false, {dc, pb}, 1, Then::Hidden},
        {"Cancel, No: closes unsaved", Cancel, true, ui::vbNo, true, false, {dc}, 0, Then::Hidden},
        {"Cancel, Cancel: stays", Cancel, true, ui::vbCancel, true, false, {dc}, 0, Then::Stays},
        {"Cancel, Yes, invalid: stays", Cancel, true, ui::vbYes, false, false, {dc, inv}, 0, Then::Stays},
        {"Cancel, Yes, the save fails: stays", Cancel, true, ui::vbYes, true, true, {dc, ds}, 0, Then::Stays},
        {"Close, Yes: saves", Close, true, ui::vbYes, true, false, {dc, pb}, 1, Then::Hidden},
        {"Close, No: closes unsaved", Close, true, ui::vbNo, true, false, {dc}, 0, Then::Hidden},
        {"close box, Cancel: stays", CloseBox, true, ui::vbCancel, true, false, {dc}, 0, Then::Stays},
        {"close box, Yes: saves", CloseBox, true, ui::vbYes, true, false, {dc, pb}, 1, Then::Hidden},
        {"close box, No: closes unsaved", CloseBox, true, ui::vbNo, false, false, {dc}, 0, Then::Hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        const qint32 who = addVisitor(QStringLiteral("Guest %1").arg(rows("Visitors")), acme);
        VisitAELogic& d = dialog();
        d.setVisitID(vb::Value::null());
        RecordingView& v = viewOf(d);
        if (c.changed) {
            choose(d, who);
            if (!c.valid) {
                d.WorkVisit.Host = GenericREFInit();
                d.WorkVisit.Function = GenericREFInit();
            }
        }
        if (c.saveFails)
            refuseWrites(QStringLiteral("Visits"), {QStringLiteral("INSERT")});
        if (c.answer)
            prompts.thenPress(c.answer);
        prompts.thenPress(ui::vbNo); // "Print Badge?"
        const qint32 visitsBefore = rows("Visits"), badgesBefore = rows("Badges");
        const int refreshesBefore = v.refreshed;
        const bool closeAfter = c.button != Apply;
        const bool noPrompt = c.button == OK || c.button == Apply;
        d.VisitFormClose(closeAfter, noPrompt);
        if (c.saveFails)
            liftRefusal(QStringLiteral("Visits"));
        EXPECT_EQ(boxTitles(), c.titles);
        EXPECT_EQ(rows("Visits") - visitsBefore, c.visitsWritten);
        EXPECT_EQ(rows("Badges") - badgesBefore, c.visitsWritten) << "a new badge goes with each new visit";
        EXPECT_EQ(v.hidden, c.then == Then::Hidden ? 1 : 0);
        EXPECT_EQ(v.refreshed > refreshesBefore, c.then == Then::Reloaded);
        EXPECT_EQ(d.DataChanged(), c.visitsWritten > 0);
        if (c.then == Then::Stays && c.changed) {
            // The entries stay for another try.
            EXPECT_EQ(NumToLongOf(d.WorkVisit.Visitor.ID), who);
            EXPECT_EQ(d.WorkVisit.VisitID, 0);
            EXPECT_EQ(d.WorkBadge.BadgeID, 0);
        }
        if (c.visitsWritten > 0 && closeAfter) {
            EXPECT_EQ(d.VisitID(), vb::Value(d.WorkVisit.VisitID));
            EXPECT_EQ(d.LoadedVisit.VisitID, d.WorkVisit.VisitID);
            EXPECT_FALSE(d.VisitDataIsDirty());
        }
    }
}

TEST_P(VisitSaveTest, PrintBadgeYesPrintsTheSavedVisitAndMarksTheBadgePrinted)
{
    VisitAELogic& d = newVisitFor(visitor);
    RecordingView& v = viewOf(d);
    answerPrint(true);
    d.VisitFormClose(true, true);
    ASSERT_EQ(v.printed.size(), 1u);
    EXPECT_EQ(v.printed.front(), d.WorkVisit.VisitID);
    EXPECT_TRUE(d.BadgePrinted());

    VisitAELogic& d2 = newVisitFor(addVisitor(QStringLiteral("Bob Jones"), acme));
    viewOf(d2).printAnswer = false;
    answerPrint(true);
    d2.VisitFormClose(true, true);
    EXPECT_FALSE(d2.BadgePrinted()) << "a print that did not happen is not reported";
}

TEST_P(VisitSaveTest, TheSaveRunsTheLogoutCheckOnTheSavedVisit)
{
    VisitAELogic& d = newVisitFor(visitor);
    answerPrint(false);
    d.VisitFormClose(true, true);
    ASSERT_GT(d.WorkVisit.VisitID, 0);
    // A visitor without an expected leave time is booked out at the end of the day.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LogoutAt FROM Visits WHERE VisitID = %1").arg(d.WorkVisit.VisitID)),
              vb::Value(at(2026, 12, 17, 23, 59, 59)));
}

// ---- what a save writes ------------------------------------------------------------------

TEST_P(VisitSaveTest, ANewBadgeIsCountedOnceAndAReSaveCountsNone)
{
    VisitAELogic& d = newVisitFor(visitor);
    answerPrint(false);
    d.VisitFormClose(true, true);
    const qint32 visit = d.WorkVisit.VisitID, badge = d.WorkVisit.BadgeID;
    ASSERT_GT(visit, 0);
    EXPECT_EQ(usage(badge), 1);
    EXPECT_EQ(rows("Badges"), 1);

    VisitAELogic& again = dialog();
    again.setVisitID(vb::Value(visit));
    viewOf(again).values.VehicleReg = QStringLiteral("AB12 CDE");
    answerPrint(false);
    again.VisitFormClose(true, true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT VehicleReg FROM Visits WHERE VisitID = %1").arg(visit)),
              vb::Value(QStringLiteral("AB12 CDE")));
    EXPECT_EQ(usage(badge), 1);
    EXPECT_EQ(rows("Badges"), 1);
    EXPECT_EQ(rows("Visits"), 1);
}

// The badge's use is counted inside the save: a count the database refuses
// fails the whole save, and the retry counts the use exactly once.
TEST_P(VisitSaveTest, ARefusedUseCountSavesNothingAndTheRetryCountsOnce)
{
    VisitAELogic& d = newVisitFor(visitor);
    refuseWrites(QStringLiteral("Badges"), {QStringLiteral("UPDATE")}, QStringLiteral("NEW.UsageCount <> OLD.UsageCount"));
    d.VisitFormClose(true, true);
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_EQ(boxes().last(), kSaveFailed);
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("Badges"), 0) << "no badge is left behind by the failed save";
    EXPECT_EQ(d.WorkBadge.BadgeID, 0);
    EXPECT_EQ(viewOf(d).hidden, 0);
    EXPECT_FALSE(d.DataChanged());

    liftRefusal(QStringLiteral("Badges"));
    prompts.clear();
    answerPrint(false);
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Print Badge")});
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(rows("Badges"), 1);
    ASSERT_GT(d.WorkVisit.BadgeID, 0);
    EXPECT_EQ(usage(d.WorkVisit.BadgeID), 1);
    EXPECT_EQ(viewOf(d).hidden, 1);
}

TEST_P(VisitSaveTest, ABookingBecomesAVisitWithItsBadgeAndTheBookingGoes)
{
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 booking = addBooking(visitor, badge);
    VisitAELogic& d = dialog();
    d.setBookingID(vb::Value(booking));
    RecordingView& v = viewOf(d);
    EXPECT_FALSE(v.multiEntryVisible);
    EXPECT_TRUE(d.FromBooking);
    EXPECT_EQ(d.WorkBadge.BadgeID, badge);
    EXPECT_EQ(d.WorkVisit.DateIn, vb::Value(at(2026, 12, 17)));
    EXPECT_TRUE(d.VisitDataIsDirty()) << "a booking always counts as changed";
    prompts.thenPress(ui::vbYes); // "Data changed, do you wish to save?"
    answerPrint(false);
    d.VisitFormClose(true, false);
    EXPECT_EQ(boxTitles(), (QStringList{QStringLiteral("Data Changed"), QStringLiteral("Print Badge")}));
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(rows("Badges"), 1);
    EXPECT_EQ(d.WorkVisit.BadgeID, badge);
    EXPECT_EQ(usage(badge), 1) << "the visit is a new use of the booking's badge, as at the scanning station";
    EXPECT_FALSE(d.FromBooking);
    EXPECT_EQ(v.hidden, 1);
}

TEST_P(VisitSaveTest, ABookingWhoseVisitCannotBeWrittenStays)
{
    const qint32 booking = addBooking(visitor, addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17)));
    VisitAELogic& d = dialog();
    d.setBookingID(vb::Value(booking));
    refuseWrites(QStringLiteral("Visits"), {QStringLiteral("INSERT")});
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxes(), QStringList{kSaveFailed});
    EXPECT_EQ(rows("Bookings"), 1);
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_TRUE(d.FromBooking);
}

TEST_P(VisitSaveTest, TheReplacedBadgeWarning)
{
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 visit = addVisit(badge);
    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value(visit));
    const BadgeEntity old = d.LoadedBadge;
    // Another desk marks the badge to be expired; the operator chooses the
    // visitor again, the check expires it and a new badge is prepared.
    sql(QStringLiteral("UPDATE Badges SET ToBeExpired = -1 WHERE BadgeID = %1").arg(badge));
    d.VisitorSelected(visitor);
    ASSERT_EQ(d.WorkBadge.BadgeID, 0);
    answerPrint(false);
    d.VisitFormClose(true, true);
    const qint32 fresh = d.WorkVisit.BadgeID;
    ASSERT_GT(fresh, badge);
    EXPECT_EQ(boxes(), (QStringList{QStringLiteral("|WARNING:\r\nBadge '") + BadgeEntityDescribe(old)
                                        + QStringLiteral("' has been expired and can no longer be used.\r\n"
                                                         "A new badge has been created, and NEEDS TO BE ISSUED to the visitor."),
                                    QStringLiteral("Print Badge|Print Badge?")}));
    EXPECT_EQ(prompts.records().front().icon, ui::MsgBoxIcon::Information);
    EXPECT_EQ(usage(fresh), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT BadgeID FROM Visits WHERE VisitID = %1").arg(visit)), fresh);
}

TEST_P(VisitSaveTest, MultipleEntryApplyKeepsThePartyAndLeavesVisitIDNull)
{
    const qint32 north = addSite(QStringLiteral("North Gate"));
    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value::null());
    RecordingView& v = viewOf(d);
    v.multiEntryChecked = true;
    choose(d, visitor);
    d.WorkVisit.VisitSite.ID = vb::Value(north);
    d.WorkVisit.VisitType.ID = vb::Value(2);
    v.values.VehicleReg = QStringLiteral("XY99");
    answerPrint(false);
    d.VisitFormClose(false, true);
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_TRUE(d.VisitID().isNull());
    EXPECT_TRUE(v.multiEntryVisible);
    // The next visitor of the party starts with everything but the person.
    EXPECT_EQ(NumToLongOf(d.WorkVisit.Company.ID), acme);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.Host.ID), host);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.Function.ID), function);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.VisitType.ID), 2);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.VisitSite.ID), north);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.Visitor.ID), 0);
    EXPECT_TRUE(d.WorkVisit.VehicleReg.isNull());
    EXPECT_EQ(d.WorkVisit.VisitID, 0);
    EXPECT_FALSE(d.VisitDataIsDirty());

    // The second of the party; OK with the box ticked also leaves VisitID Null.
    choose(d, addVisitor(QStringLiteral("Bob Jones"), acme));
    d.WorkVisit.VisitType.ID = vb::Value(2);
    answerPrint(false);
    d.VisitFormClose(true, true);
    EXPECT_EQ(rows("Visits"), 2);
    EXPECT_TRUE(d.VisitID().isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE VisitSiteID = %1").arg(north)), 2);
}

// ---- rows that are gone --------------------------------------------------------------------

TEST_P(VisitSaveTest, AVisitWhoseRowIsGoneIsShownEmptyAndWritesNothing)
{
    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value(4242));
    EXPECT_FALSE(d.WorkVisit.Valid);
    EXPECT_EQ(viewOf(d).caption, QStringLiteral("Edit Visit"));
    // Whatever is entered, the visit is not written half: here the entity
    // layer refuses the visit and the badge written before it is rolled back.
    choose(d, visitor);
    d.WorkVisit.VisitSite.ID = vb::Value(1);
    prompts.thenPress(ui::vbNo);
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxes(), QStringList{kSaveFailed});
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("Badges"), 0) << "the badge written before the refused visit is rolled back";
    EXPECT_EQ(conn.TransactionDepth, 0);
}

TEST_P(VisitSaveTest, ABookingWhoseRowIsGoneWarnsAndWritesNothing)
{
    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value::null());
    d.setBookingID(vb::Value(4242));
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("|WARNING:\r\nCannot find booking!")});
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    EXPECT_FALSE(viewOf(d).multiEntryVisible);
    EXPECT_FALSE(d.WorkVisit.Valid);
    EXPECT_TRUE(d.WorkVisit.DateIn.isNull());
    EXPECT_FALSE(d.FromBooking);
    // Nobody touched it: OK hides the dialog and writes nothing.
    prompts.clear();
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxes(), QStringList{});
    EXPECT_EQ(viewOf(d).hidden, 1);

    // Filled in all the same: validation asks for the site the booking would
    // have given, then the entity layer refuses the empty visit.
    VisitAELogic& d2 = dialog();
    d2.setBookingID(vb::Value(4242));
    prompts.clear();
    choose(d2, visitor);
    d2.VisitFormClose(true, true);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Invalid Visit Record|Please select a Visit Site\r\n")});
    prompts.clear();
    d2.WorkVisit.VisitSite.ID = vb::Value(1);
    d2.VisitFormClose(true, true);
    EXPECT_EQ(boxes(), QStringList{kSaveFailed});
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("Badges"), 0);
    EXPECT_EQ(viewOf(d2).hidden, 0);
}

// ---- saves that fail whole ---------------------------------------------------------------------

// A booking whose deletion is refused must not stay beside the visit made of
// it: the save fails, and the same OK succeeds once the refusal is lifted.
TEST_P(VisitSaveTest, ARefusedBookingDeletionFailsTheWholeSave)
{
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 booking = addBooking(visitor, badge);
    VisitAELogic& d = dialog();
    d.setBookingID(vb::Value(booking));
    viewOf(d).values.Messages = QStringLiteral("Meet at reception");
    refuseWrites(QStringLiteral("Bookings"), {QStringLiteral("DELETE")});
    const vb::Value messagesBefore = scalar(QStringLiteral("SELECT Messages FROM Badges WHERE BadgeID = %1").arg(badge));
    d.VisitFormClose(true, true);
    // The data layer names the refusal; then the dialog says the save failed.
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_EQ(boxes().last(), kSaveFailed);
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("Bookings"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Messages FROM Badges WHERE BadgeID = %1").arg(badge)), messagesBefore);
    EXPECT_EQ(viewOf(d).hidden, 0);
    EXPECT_TRUE(d.FromBooking);
    EXPECT_EQ(d.WorkVisit.VisitID, 0);
    EXPECT_FALSE(d.DataChanged());

    allowWrites(QStringLiteral("Bookings"));
    prompts.clear();
    answerPrint(false);
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Print Badge")});
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Messages FROM Badges WHERE BadgeID = %1").arg(badge)),
              vb::Value(QStringLiteral("Meet at reception")));
    EXPECT_EQ(viewOf(d).hidden, 1);
}

// After a rolled-back save the records hold nothing the rollback removed: the
// retry creates its badge again instead of writing over the number the
// rollback gave back, which another desk may have been given meanwhile.
TEST_P(VisitSaveTest, ARetryAfterARollbackNeverWritesOverAnotherDesksBadge)
{
    ADOConnectionInfo desk2 = mdlWyADOUtils::WyADOConnectionOpenJet(
        dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(desk2));

    VisitAELogic& d = newVisitFor(visitor);
    refuseWrites(QStringLiteral("Visits"), {QStringLiteral("INSERT")});
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxes(), QStringList{kSaveFailed});
    EXPECT_EQ(rows("Badges"), 0);
    EXPECT_EQ(d.WorkBadge.BadgeID, 0);
    EXPECT_EQ(d.WorkVisit.BadgeID, 0);
    allowWrites(QStringLiteral("Visits"));

    // The other desk makes a badge for its own visitor.
    const qint32 otherVisitor = addVisitor(QStringLiteral("Other Desk Guest"), acme);
    const qint32 otherBadge = addBadge(otherVisitor, at(2026, 12, 17), at(2026, 12, 17), false, 1, &desk2);
    ASSERT_GT(otherBadge, 0);
    if (!isPg()) {
        EXPECT_EQ(otherBadge, 1) << "SQLite hands the number the rollback gave back to the next badge of any desk";
    }

    prompts.clear();
    answerPrint(false);
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Print Badge")});
    EXPECT_EQ(rows("Badges"), 2);
    EXPECT_NE(d.WorkVisit.BadgeID, otherBadge);
    EXPECT_EQ(count(QStringLiteral("SELECT VisitorID FROM Badges WHERE BadgeID = %1").arg(otherBadge)), otherVisitor);
    EXPECT_EQ(count(QStringLiteral("SELECT VisitorID FROM Badges WHERE BadgeID = %1").arg(d.WorkVisit.BadgeID)), visitor);
    EXPECT_EQ(usage(otherBadge), 0);
    EXPECT_EQ(usage(d.WorkVisit.BadgeID), 1);
    mdlWyADOUtils::WyADOConnectionClose(desk2, false);
}

// Two desks turn one booking into a visit at once: both pass the checks
// before either has saved. The engine holds one open visit per badge, so the
// second save fails whole, says so, and leaves the first desk's visit alone.
TEST_P(VisitSaveTest, TwoDesksSigningOneBadgeInLeaveOneOpenVisit)
{
    ADOConnectionInfo desk2 = mdlWyADOUtils::WyADOConnectionOpenJet(
        dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(desk2));
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 booking = addBooking(visitor, badge);

    VisitAELogic& first = dialog();
    first.setBookingID(vb::Value(booking));
    VisitAELogic& second = dialog(&desk2);
    second.setBookingID(vb::Value(booking));
    first.VisitDataFromUI();
    second.VisitDataFromUI();
    ASSERT_TRUE(first.VisitDataValidate(conn));
    ASSERT_TRUE(second.VisitDataValidate(desk2));
    EXPECT_EQ(prompts.count(), 0u);

    ASSERT_TRUE(first.VisitDataSave(conn));
    EXPECT_FALSE(second.VisitDataSave(desk2));
    EXPECT_EQ(desk2.TransactionDepth, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT VisitID FROM Visits WHERE BadgeID = %1").arg(badge)), first.WorkVisit.VisitID);
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(usage(badge), 1) << "counted once, by the save that landed";
    EXPECT_EQ(second.WorkVisit.VisitID, 0) << "the losing desk keeps its entries, holding nothing the rollback removed";
    EXPECT_TRUE(second.FromBooking);

    // Through the dialog's own end of work the operator is told why: the
    // checks now see the first desk's visit, and nothing more is written.
    prompts.clear();
    second.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Invalid Visit Record")});
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(viewOf(second).hidden, 0);
    mdlWyADOUtils::WyADOConnectionClose(desk2, false);
}

// Two desks open one booking; the first signs the visitor in and she leaves
// again before the second presses OK. The badge has no open visit by then, so
// only the booking tells that it was used: the second save fails whole, and
// the booking is never turned into a second visit.
TEST_P(VisitSaveTest, ABookingTurnedIntoAVisitElsewhereIsNotTurnedIntoASecond)
{
    ADOConnectionInfo desk2 = mdlWyADOUtils::WyADOConnectionOpenJet(
        dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(desk2));
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 booking = addBooking(visitor, badge);

    VisitAELogic& first = dialog();
    first.setBookingID(vb::Value(booking));
    VisitAELogic& second = dialog(&desk2);
    second.setBookingID(vb::Value(booking));
    answerPrint(false);
    first.VisitFormClose(true, true);
    ASSERT_EQ(rows("Visits"), 1) << boxes().join(QLatin1Char('\n')).toStdString();
    const VisitEntity made = VisitEntityGet(conn, first.WorkVisit.VisitID, false);
    BookoutInfo out;
    out.BookoutMode = BookoutModeNormal;
    ASSERT_FALSE(VisitEntityBookout(conn, made, BadgeEntityGet(conn, badge, false), out, deskStamp()).Failed);

    prompts.clear();
    second.VisitFormClose(true, true);
    EXPECT_EQ(boxes(), QStringList{kSaveFailed});
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("VisitsHistory"), 1) << "the visit made of the booking, once";
    EXPECT_EQ(usage(badge), 1);
    EXPECT_EQ(desk2.TransactionDepth, 0);
    EXPECT_EQ(viewOf(second).hidden, 0);
    mdlWyADOUtils::WyADOConnectionClose(desk2, false);
}

// Visits without a badge number never collide with each other.
TEST_P(VisitSaveTest, TheOneOpenVisitRuleLeavesRowsWithoutABadgeAlone)
{
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    addVisit(badge);
    sql(QStringLiteral("UPDATE Visits SET BadgeID = 0"));
    addVisit(badge);
    sql(QStringLiteral("UPDATE Visits SET BadgeID = 0"));
    EXPECT_EQ(rows("Visits"), 2);
}

// A check the database defers to the commit refuses it: the save fails and
// is rolled back, and nothing of it is kept in the records.
TEST_P(VisitSaveTest, ACommitThatFailsIsAFailedSave)
{
    if (isPg()) {
        sql(QStringLiteral("CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "RAISE EXCEPTION 'refused at commit'; END $$"));
        sql(QStringLiteral("CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER INSERT ON Visits "
                           "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()"));
    } else {
        sql(QStringLiteral("PRAGMA foreign_keys = ON"));
        sql(QStringLiteral("CREATE TABLE GuardParent (ID INTEGER PRIMARY KEY)"));
        sql(QStringLiteral("CREATE TABLE GuardChild (ParentID INTEGER REFERENCES GuardParent(ID) "
                           "DEFERRABLE INITIALLY DEFERRED)"));
        sql(QStringLiteral("CREATE TRIGGER refuse_at_commit AFTER INSERT ON Visits BEGIN "
                           "INSERT INTO GuardChild (ParentID) VALUES (999); END"));
    }
    VisitAELogic& d = newVisitFor(visitor);
    d.VisitFormClose(true, true);
    // The commit itself was refused (its error is reported), then the save failed.
    EXPECT_EQ(boxTitles(), (QStringList{QStringLiteral("WyADOTransactionCommitTrans"), QStringLiteral("Data Save")}))
        << boxes().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(boxes().last(), kSaveFailed);
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("Badges"), 0);
    EXPECT_EQ(conn.TransactionDepth, 0);
    EXPECT_EQ(d.WorkVisit.VisitID, 0);
    EXPECT_EQ(d.WorkBadge.BadgeID, 0);
    EXPECT_EQ(viewOf(d).hidden, 0);

    if (isPg())
        sql(QStringLiteral("DROP TRIGGER refuse_at_commit ON Visits"));
    else
        sql(QStringLiteral("DROP TRIGGER refuse_at_commit"));
    prompts.clear();
    answerPrint(false);
    d.VisitFormClose(true, true);
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(rows("Badges"), 1);
    EXPECT_EQ(viewOf(d).hidden, 1);
}

// The data file's disk full as the save commits (this process may not grow
// the -wal file past a page): SQLite rolls the save back itself. The desk
// says so ("Save failed ..."), a Cancel asks its question where the
// operator sees it (Yes tries again and is told again), and once the disk
// takes the write, OK stores the visit.
TEST_P(VisitSaveTest, ASaveWhoseCommitCannotBeWrittenIsToldAndTheNextOKStores)
{
    if (isPg())
        GTEST_SKIP() << "PostgreSQL's data is written by its server";
    const QString dataChanged = QStringLiteral("Data Changed|Data changed, do you wish to save?");
    VisitAELogic& d = newVisitFor(visitor);
    sql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    FileSizeLimit full(4096);
    ASSERT_TRUE(full.error().isEmpty()) << full.error().toStdString();

    d.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), (QStringList{QStringLiteral("WyADOTransactionCommitTrans"), QStringLiteral("Data Save")}))
        << boxes().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(boxes().value(boxes().size() - 1), kSaveFailed);
    EXPECT_FALSE(ado::transactionOpenOnThisThread());
    EXPECT_EQ(conn.TransactionDepth, 0);
    EXPECT_EQ(viewOf(d).hidden, 0);

    // Still full: Cancel asks, Yes tries again and is told again.
    prompts.clear();
    prompts.thenPress(ui::vbYes);
    d.VisitFormClose(true, false);
    EXPECT_EQ(boxes().value(0), dataChanged);
    EXPECT_EQ(boxes().value(boxes().size() - 1), kSaveFailed);
    EXPECT_EQ(viewOf(d).hidden, 0);

    // Room again: Cancel asks (and Cancel stays), OK stores.
    full.lift();
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("Badges"), 0);
    prompts.clear();
    prompts.thenPress(ui::vbCancel);
    d.VisitFormClose(true, false);
    EXPECT_EQ(boxes(), QStringList{dataChanged});
    EXPECT_EQ(viewOf(d).hidden, 0);
    prompts.clear();
    answerPrint(false);
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Print Badge")}) << boxes().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(viewOf(d).hidden, 1);
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(rows("Badges"), 1);
}

TEST_P(VisitSaveTest, ATransactionThatCannotBeginFailsTheSaveAndKeepsTheEntries)
{
    VisitAELogic& d = newVisitFor(visitor);
    d.VisitDataFromUI();
    ADOConnectionInfo closed = mdlWyADOUtils::WyADOConnectionEmpty();
    EXPECT_FALSE(d.VisitDataSave(closed));
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("Badges"), 0);
    EXPECT_EQ(d.WorkBadge.BadgeID, 0);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.Visitor.ID), visitor);
    EXPECT_FALSE(d.DataChanged());
    EXPECT_TRUE(d.VisitDataIsDirty());
}

TEST_P(VisitSaveTest, AStoredSnapshotIsWrittenOnlyBySaving)
{
    VisitAELogic& d = newVisitFor(visitor);
    d.SnapshotPending = true; // the operator pressed "<< Store <<"
    prompts.thenPress(ui::vbNo); // Cancel: "Data changed, do you wish to save?" No
    d.VisitFormClose(true, false);
    EXPECT_TRUE(viewOf(d).stored.empty());

    VisitAELogic& d2 = newVisitFor(visitor);
    d2.SnapshotPending = true;
    answerPrint(false);
    d2.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(d2).stored, std::vector<qint32>{visitor});
    EXPECT_FALSE(d2.SnapshotPending);
}

TEST_P(VisitSaveTest, AFinishedVisitIsOnlyLookedAt)
{
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const VisitEntity open = VisitEntityGet(conn, addVisit(badge), false);
    const HistoricEntity h = VisitEntityBookout(conn, open, BadgeEntityGet(conn, badge, false),
                                                BookoutInfo{false, BookoutModeNormal}, deskStamp());
    ASSERT_FALSE(h.Failed);
    sql(QStringLiteral("DELETE FROM Badges")); // even a finished visit whose badge is gone
    VisitAELogic& d = dialog();
    d.setHistoricID(vb::Value(h.HistoricID));
    RecordingView& v = viewOf(d);
    v.values.VehicleReg = QStringLiteral("CHANGED");
    d.VisitFormClose(true, false);
    EXPECT_EQ(boxes(), QStringList{});
    EXPECT_EQ(v.hidden, 1);
    EXPECT_TRUE(d.VisitDataSave(conn));
    EXPECT_FALSE(d.DataChanged());
    EXPECT_EQ(rows("Badges"), 0);
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(rows("VisitsHistory"), 1);
    EXPECT_TRUE(d.VisitDataValidate(conn));
}

// An error after the commit is reported, but cannot undo the save: the
// operator is not told it failed, and the print offer still follows.
TEST_P(VisitSaveTest, AnErrorAfterTheCommitIsReportedAndTheSaveStands)
{
    VisitAELogic& d = newVisitFor(visitor);
    RecordingView& v = viewOf(d);
    d.SnapshotPending = true;
    v.raiseIn << QStringLiteral("SnapshotStore");
    answerPrint(false);
    d.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), (QStringList{QStringLiteral("VisitDataSave"), QStringLiteral("Print Badge")}));
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_TRUE(d.DataChanged());
    EXPECT_EQ(v.hidden, 1);
    EXPECT_EQ(usage(d.WorkVisit.BadgeID), 1);
    EXPECT_EQ(d.VisitID(), vb::Value(d.WorkVisit.VisitID));
}

// A loader traps each step: the error is reported under its name, the rest
// of the loading still runs and the guard is released.
TEST_P(VisitSaveTest, ALoadingErrorIsReportedUnderTheLoadersNameAndLoadingGoesOn)
{
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 visit = addVisit(badge);
    VisitAELogic& d = dialog();
    viewOf(d).raiseIn << QStringLiteral("SnapshotLoadVisitor");
    d.setVisitID(vb::Value(visit));
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("VisitDataLoad")});
    EXPECT_EQ(d.WorkBadge.BadgeID, badge);
    EXPECT_EQ(viewOf(d).style, 0);
    EXPECT_GE(viewOf(d).refreshed, 1);
    EXPECT_FALSE(d.SuspendEvents);
    EXPECT_EQ(viewOf(d).caption, QStringLiteral("Edit Visit"));
}

GANTRO_DB_TEST_ENGINES(VisitSaveTest);

} // namespace
