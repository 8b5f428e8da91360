// The visit logout and alert check on a real data file with the clock set
// (Thursday 17 December 2026, 10:30), on SQLite here and on PostgreSQL from
// pg/: the alert and logout times of employees and other visitors under the
// two installation settings, a repeated check that writes nothing, the
// scopes, the booking-out, and the settings read once per run.

#include "tests/Gantro/common/ShellDbFixture.h"

#include "Gantro/common/GantroVisitLogouts.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ui/PromptHold.h"
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

using namespace mdlGantroCommon;
using namespace mdlGantroEntities;
using vb::Value;

namespace {

// Builds visits through the fixture's insert helpers, runs GantroVisitLogoutsCheck over them and
// then reads the rows back to see which times were written and which visits moved to
// VisitsHistory. Faults and rival desks are staged inside the database, with refused updates,
// triggers and replaced views, so the check itself runs unaltered. The prompt recorder shows
// whether a box was raised, and the fixture's clock decides what is already due. Settings once
// found are kept in memory, so a test that changes them in mid-run has to call
// SystemSettingsCachesReset before the new values count.
class VisitLogoutsTest : public ShellDbFixture {
protected:
    // Turns a time into text so that a missing time compares like any other: null becomes the word
    // Null, the same word moment() reads back as null. In this format nn stands for the minutes.
    static QString when(const Value& v)
    {
        return v.isNull() ? QStringLiteral("Null") : vb::Format(v, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    }
    // The counterpart of when(): the word Null gives a null value and other text goes through
    // CDate, so the case tables can hold plain strings for both.
    static Value moment(const char* text)
    {
        return QByteArray(text) == "Null" ? Value::null() : Value(vb::CDate(Value(QString::fromLatin1(text))));
    }
    // Reads through the view vwVisitsEntity, so it needs that view in place. Valid is false once
    // the visit has been booked out of the open visits.
    VisitEntity visit(qint32 id) { return VisitEntityGet(conn, id, false); }

    // A visit of a new employee (hours a day, personal logout hours) or,
    // without hours, of a visitor; signed in on dayIn at hh:mm.
    qint32 employeeVisit(const Value& hours, const Value& personal, const vb::Date& dayIn, int h, int m,
                         const Value& alertAt = Value::null(), const Value& logoutAt = Value::null())
    {
        // Each call makes its own employee, visitor and badge, so visits made this way share no
        // hours or personal logout setting.
        const qint32 employee = addEmployee(QStringLiteral("Staff"), 1, hours, personal);
        return addVisit(addBadge(addVisitor(QStringLiteral("Staff"), employee)), dayIn, h, m, alertAt, logoutAt);
    }
    qint32 visitorVisit(const vb::Date& dayIn, int h, int m, const Value& alertAt = Value::null(),
                        const Value& logoutAt = Value::null())
    {
        return addVisit(addBadge(addVisitor(QStringLiteral("Guest"))), dayIn, h, m, alertAt, logoutAt);
    }
};

// Runs the check once per table row, on a visit signed in at 09:00 on 17 December, and compares
// both times afterwards. Employee times are counted from the sign-in: 8 hours give 17:00, 15
// suspect minutes make the alert 17:15, and 2 logout hours make the logout 19:15. Visitor times
// start from the stored alert, which is left as it is: 12:00 with 2 hours and 15 minutes gives a
// logout at 14:15.
TEST_P(VisitLogoutsTest, AlertAndLogoutTimesFollowTheRules)
{
    enum Kind { Employee, Visitor };
    struct Case {
        const char* what;
        Value autoLogout;  // SystemAutoLogout; Null: no row
        Value suspect;     // SuspectStillIn; Null: no row
        Kind kind;
        Value hours;       // employee's hours a day
        Value personal;    // employee's own logout hours
        // The stored times are what the visit holds before the check, the other two what it must
        // hold afterwards. Giving a stored time and expecting Null shows that the check clears it,
        // as for an employee without hours.
        const char* storedAlert;
        const char* storedLogout;
        const char* alert;
        const char* logout;
    };
    const Value none = Value::null();
    // Off and unreadable differ for a visitor: with automatic logout missing, blank or -1 the
    // stored 15:00 stays, while the text soon clears it. Zero is not off either, since the logout
    // then equals the alert. Limits show in the results: 36 logout hours count as 24, and 900
    // suspect minutes as 600, so 09:00 plus 1 hour plus 10 hours is 20:00.
    const std::vector<Case> cases = {
        {"employee 8 hours, 15 minutes, 2 hours", Value("2"), Value("15"), Employee, Value("8"), none, "Null", "Null",
         "2026-12-17 17:15:00", "2026-12-17 19:15:00"},
        {"employee with a personal half hour", Value("2"), Value("15"), Employee, Value("8"), Value("0.5"), "Null", "Null",
         "2026-12-17 17:15:00", "2026-12-17 17:45:00"},
        {"employee of 30 hours counts 24", Value("2"), Value("15"), Employee, Value("30"), none, "Null", "Null",
         "2026-12-18 09:15:00", "2026-12-18 11:15:00"},
        {"employee without automatic logout", none, Value("15"), Employee, Value("8"), none, "Null", "2026-12-17 20:00:00",
         "2026-12-17 17:15:00", "Null"},
        {"employee without hours", Value("2"), Value("15"), Employee, none, none, "2026-12-17 17:00:00",
         "2026-12-17 18:00:00", "Null", "Null"},
        {"visitor without a leave time", Value("2"), Value("15"), Visitor, none, none, "Null", "Null", "Null",
         "2026-12-17 23:59:59"},
        {"visitor, automatic logout off", none, Value("15"), Visitor, none, none, "2026-12-17 12:00:00",
         "2026-12-17 15:00:00", "2026-12-17 12:00:00", "2026-12-17 15:00:00"},
        {"visitor, 1 hour, no suspect minutes", Value("1"), none, Visitor, none, none, "2026-12-17 12:00:00", "Null",
         "2026-12-17 12:00:00", "2026-12-17 13:00:00"},
        {"visitor, 2 hours and 15 minutes", Value("2"), Value("15"), Visitor, none, none, "2026-12-17 12:00:00", "Null",
         "2026-12-17 12:00:00", "2026-12-17 14:15:00"},
        {"automatic logout -1 is off", Value("-1"), none, Visitor, none, none, "2026-12-17 12:00:00",
         "2026-12-17 15:00:00", "2026-12-17 12:00:00", "2026-12-17 15:00:00"},
        {"automatic logout blank is off", Value(""), none, Visitor, none, none, "2026-12-17 12:00:00",
         "2026-12-17 15:00:00", "2026-12-17 12:00:00", "2026-12-17 15:00:00"},
        {"automatic logout 36 reads 24", Value("36"), none, Visitor, none, none, "2026-12-17 12:00:00", "Null",
         "2026-12-17 12:00:00", "2026-12-18 12:00:00"},
        {"automatic logout not a number", Value("soon"), none, Visitor, none, none, "2026-12-17 12:00:00",
         "2026-12-17 15:00:00", "2026-12-17 12:00:00", "Null"},
        {"suspect minutes 900 read 600", Value("0"), Value("900"), Employee, Value("1"), none, "Null", "Null",
         "2026-12-17 20:00:00", "2026-12-17 20:00:00"},
        {"suspect minutes -5 are off", Value("0"), Value("-5"), Employee, Value("1"), none, "Null", "Null",
         "2026-12-17 10:00:00", "2026-12-17 10:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check below covers all open visits, so those of the earlier cases are removed first.
        sql(QStringLiteral("DELETE FROM Visits"));
        // A null value here stands for having no row at all, which is a different case from a row
        // holding blank text.
        setSystemSetting(QStringLiteral("SystemAutoLogout"), c.autoLogout);
        setSystemSetting(QStringLiteral("SuspectStillIn"), c.suspect);
        // Without this the case would be worked out with settings found in an earlier one.
        SystemSettingsCachesReset();
        const qint32 id = c.kind == Employee
            ? employeeVisit(c.hours, c.personal, at(2026, 12, 17), 9, 0, moment(c.storedAlert), moment(c.storedLogout))
            : visitorVisit(at(2026, 12, 17), 9, 0, moment(c.storedAlert), moment(c.storedLogout));
        // Booking out stays off because some logout times are already past at 10:30, such as the
        // 10:00 of the last case. With it on, that visit would leave the open visits and could not
        // be read back.
        EXPECT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, false));
        const VisitEntity v = visit(id);
        ASSERT_TRUE(v.Valid);
        EXPECT_EQ(when(v.AlertAt), QLatin1String(c.alert));
        EXPECT_EQ(when(v.LogoutAt), QLatin1String(c.logout));
    }
    // Counted over the whole table, so settings that are out of range or not a number must not
    // raise a box either.
    EXPECT_EQ(prompts.count(), 0u);
}

// The times are written without touching the visit's Updated stamp, which must still name desk1
// and 1 December. The second half relies on a refused update making the check return false: a true
// result with updates refused means that none was tried.
TEST_P(VisitLogoutsTest, AWriteKeepsTheVisitsStampAndASecondCheckWritesNothing)
{
    setSystemSetting(QStringLiteral("SystemAutoLogout"), Value("2"));
    const qint32 a = employeeVisit(Value("8"), Value::null(), at(2026, 12, 17), 9, 0);
    const qint32 b = visitorVisit(at(2026, 12, 17), 9, 30);
    ASSERT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, false));
    for (qint32 id : {a, b}) {
        const VisitEntity v = visit(id);
        EXPECT_EQ(v.Updated.By, Value("desk1"));
        EXPECT_EQ(when(v.Updated.At), QStringLiteral("2026-12-01 09:00:00"));
    }
    // Any write now fails: a second check over the same visits makes none.
    refuseWrites(QStringLiteral("Visits"), {QStringLiteral("UPDATE")});
    // The clock moves in seconds, so this is one minute, to 10:31. The times depend on the sign-in
    // and not on the moment of the check, so they come out the same and need no write.
    clock.advance(60);
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, false));
    EXPECT_EQ(prompts.count(), 0u);
}

// A refused update makes the check return false without a box of its own being needed to tell the
// caller. Once writes are allowed again, a plain repeat of the check fills in the times, so
// nothing has to be repaired in between.
TEST_P(VisitLogoutsTest, ARefusedWriteStopsTheCheckAfterThatRow)
{
    const qint32 first = visitorVisit(at(2026, 12, 17), 9, 0);
    const qint32 second = visitorVisit(at(2026, 12, 17), 9, 5);
    refuseWrites(QStringLiteral("Visits"), {QStringLiteral("UPDATE")});
    EXPECT_FALSE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, false));
    allowWrites(QStringLiteral("Visits"));
    EXPECT_EQ(when(visit(first).LogoutAt), QStringLiteral("Null"));
    EXPECT_EQ(when(visit(second).LogoutAt), QStringLiteral("Null")) << "later rows wait for the next check";
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, false));
    // A visitor with no alert time gets the last second of the sign-in day.
    EXPECT_EQ(when(visit(second).LogoutAt), QStringLiteral("2026-12-17 23:59:59"));
}

// A failed step of the check: the visit's update refused (logged, no box),
// the visit's view gone (the times are one keyed statement, never read
// again, so the write goes through), or the expiry of the badge refused
// inside the transaction of the visit's booking-out (a box raised there).
// Whatever is told is told outside any transaction: at every box the
// recorder reads the connection's transaction level and has another
// connection write the visit's badge row, which it does at once.
TEST_P(VisitLogoutsTest, AFailedStepIsToldOnlyOnceItsTransactionHasEnded)
{
    // A second connection to the same data stands in for another desk. Only a separate connection
    // can show whether the check's own one still holds locks while a box is up.
    mdlWyADOUtils::ADOConnectionInfo other = mdlWyADOUtils::WyADOConnectionOpenJet(
        dataFile(), Value::missing(), Value::missing(), isPg() ? Value(password()) : Value::missing());
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(other));
    // The box's responder runs in the middle of the check. If the check still held the badge row,
    // this connection would wait for a lock that cannot be released until the responder returns,
    // so after three seconds the update fails instead.
    if (isPg())
        other.Connection->execute(QStringLiteral("SET lock_timeout = '3s'"));
    enum class Fault { VisitUpdateRefused, VisitViewGone, BadgeExpiryRefused };
    const struct {
        const char* what;
        Fault fault;
        int dayIn;          // of December 2026: the 16th is overdue, booked out
        bool told;          // a box is shown
        bool result;
        const char* logout; // the visit's LogoutAt afterwards
    } cases[] = {
        {"the visit's update refused", Fault::VisitUpdateRefused, 17, false, false, "Null"},
        {"the visit's view gone", Fault::VisitViewGone, 17, false, true, "2026-12-17 23:59:59"},
        // The booking-out is undone whole: the visit stays, with the times
        // written before it.
        {"the badge's expiry refused in the booking-out", Fault::BadgeExpiryRefused, 16, true, false,
         "2026-12-16 23:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 v = visitorVisit(at(2026, 12, c.dayIn), 9, 0);
        // Read before the fault is set up, because visit() needs the view that one of the cases
        // takes away. The ID then serves both the badge fault and the responder's update.
        const qint32 badgeId = visit(v).BadgeID;
        QString viewDefinition;
        switch (c.fault) {
        case Fault::VisitUpdateRefused:
            refuseWrites(QStringLiteral("Visits"), {QStringLiteral("UPDATE")});
            break;
        case Fault::VisitViewGone:
            // PostgreSQL can rename the view and later name it back. SQLite has no such statement,
            // so the view's text is saved from sqlite_master before the drop and run again to
            // restore it.
            if (isPg()) {
                sql(QStringLiteral("ALTER VIEW vwVisitsEntity RENAME TO vwVisitsEntity_gone"));
            } else {
                viewDefinition =
                    vb::CStr(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'vwVisitsEntity'")));
                sql(QStringLiteral("DROP VIEW vwVisitsEntity"));
            }
            break;
        case Fault::BadgeExpiryRefused:
            // Marks the badge to expire, so that booking the visit out also has to change
            // IsExpired, the write refused next.
            sql(QStringLiteral("UPDATE Badges SET ToBeExpired = -1 WHERE BadgeID = %1").arg(badgeId));
            // The condition limits the refusal to updates that change IsExpired. The responder's
            // update of Messages on the same row must still pass, otherwise it would fail for a
            // reason that has nothing to do with transactions.
            refuseWrites(QStringLiteral("Badges"), {QStringLiteral("UPDATE")}, QStringLiteral("NEW.IsExpired <> OLD.IsExpired"));
            break;
        }
        // Boxes are counted per case, and the vectors below are compared with that count.
        prompts.clear();
        std::vector<int> levels;
        std::vector<bool> otherWrote;
        // Runs at every box while it is being shown and notes two things: how deep the check's
        // connection is in a transaction, and whether the other connection could write the badge
        // row. Returning nullopt gives no answer of its own to the box.
        prompts.setResponder([&](const ui::PromptRecord&) -> std::optional<ui::Answer> {
            levels.push_back(conn.Connection->transactionLevel());
            otherWrote.push_back(mdlWyADOUtils::WyADOExecuteSQL(
                other, QStringLiteral("UPDATE Badges SET Messages = 'while the box shows' WHERE BadgeID = ?"),
                {Value(badgeId)}, false));
            return std::nullopt;
        });

        // The badge fault is reached only through a booking-out. Its visit is from the 16th, so
        // the logout time of 23:59:59 that day has passed by 10:30 on the 17th.
        const bool bookOut = c.fault == Fault::BadgeExpiryRefused;
        EXPECT_EQ(GantroVisitLogoutsCheck(conn, v, LogoutScopeVisit, bookOut), c.result);
        // The responder refers to levels and otherWrote, which end with this pass of the loop, so
        // it must not stay set.
        prompts.setResponder({});
        // The fault is lifted before the visit is read below and before the next case starts.
        switch (c.fault) {
        case Fault::VisitUpdateRefused:
            allowWrites(QStringLiteral("Visits"));
            break;
        case Fault::VisitViewGone:
            if (isPg())
                sql(QStringLiteral("ALTER VIEW vwVisitsEntity_gone RENAME TO vwVisitsEntity"));
            else
                sql(viewDefinition);
            break;
        case Fault::BadgeExpiryRefused:
            allowWrites(QStringLiteral("Badges"));
            // The history row and the badge's expiry share one transaction, so refusing the second
            // must take back the first.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1").arg(v)), 0)
                << "the booking-out was not undone whole";
            break;
        }

        EXPECT_EQ(prompts.count() > 0, c.told);
        // Expects one zero for each box, so a case without boxes expects an empty list, and a box
        // that missed the responder would show as a difference in length.
        EXPECT_EQ(levels, std::vector<int>(prompts.count(), 0)) << "a box inside the transaction";
        EXPECT_EQ(otherWrote, std::vector<bool>(prompts.count(), true));
        // No box may be left waiting and no transaction left open, whichever step failed.
        EXPECT_EQ(ui::heldPromptCount(), 0u);
        EXPECT_EQ(conn.TransactionDepth, 0);
        EXPECT_EQ(when(visit(v).LogoutAt), QString::fromLatin1(c.logout));
    }
    mdlWyADOUtils::WyADOConnectionClose(other, false);
}

// Another desk books a visit out while the check works through the list: the
// check passes that visit over without a word and goes on with the rest.
TEST_P(VisitLogoutsTest, AVisitBookedOutElsewhereMeanwhileIsPassedOver)
{
    // All three are from the day before and so are due. The one in the middle disappears, which
    // leaves one visit before it and one after it to be booked out.
    const qint32 first = visitorVisit(at(2026, 12, 16), 9, 0);
    const qint32 gone = visitorVisit(at(2026, 12, 16), 9, 5);
    const qint32 last = visitorVisit(at(2026, 12, 16), 9, 10);
    // The moment the check writes the first visit's times, the second one
    // leaves the open visits (as a booking-out elsewhere takes it away).
    const QString remove = QStringLiteral("DELETE FROM Visits WHERE VisitID = %1;").arg(gone);
    // PostgreSQL needs a function for the trigger to call, while SQLite takes the statement in the
    // trigger's body. In both the condition on the first visit's ID keeps updates of other visits
    // from firing it.
    if (isPg()) {
        sql(QStringLiteral("CREATE FUNCTION gone_elsewhere() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %1 RETURN NULL; END $$")
                .arg(remove));
        sql(QStringLiteral("CREATE TRIGGER gone_elsewhere AFTER UPDATE ON Visits FOR EACH ROW WHEN (NEW.VisitID = %1) "
                           "EXECUTE FUNCTION gone_elsewhere()").arg(first));
    } else {
        sql(QStringLiteral("CREATE TRIGGER gone_elsewhere AFTER UPDATE ON Visits WHEN NEW.VisitID = %1 BEGIN %2 END")
                .arg(first)
                .arg(remove));
    }
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, true));
    EXPECT_FALSE(visit(first).Valid);
    EXPECT_FALSE(visit(last).Valid) << "the visits after the one gone are still booked out";
    // The two history rows are those of the first and the last visit. The visit that went away
    // gets none, because its booking-out belongs to the other desk.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE BookoutMode = 'L'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1").arg(gone)), 0);
    EXPECT_EQ(prompts.count(), 0u);
}

// Another desk books a visit out after the check has read it and before the
// check's own booking-out: the check's booking-out finds the row gone, undoes
// itself and passes the visit over, as one found gone before. Here the views
// the check reads keep showing a visit whose row has left the table.
TEST_P(VisitLogoutsTest, AVisitGoneBeforeItsBookingOutIsPassedOver)
{
    // Yesterday's visits with the logout time the check gives them: due, and
    // nothing to write first.
    const Value dayEnd(at(2026, 12, 16, 23, 59, 59));
    const qint32 gone = visitorVisit(at(2026, 12, 16), 9, 0, Value::null(), dayEnd);
    const qint32 last = visitorVisit(at(2026, 12, 16), 9, 10, Value::null(), dayEnd);
    // The copy has to be taken before the row is deleted, since it is what the rebuilt views go on
    // showing.
    sql(QStringLiteral("CREATE TABLE VisitsSeen AS SELECT * FROM Visits WHERE VisitID = %1").arg(gone));
    sql(QStringLiteral("DELETE FROM Visits WHERE VisitID = %1").arg(gone));
    const struct {
        const char* view;
        const char* table; // as the view's statement names it
    } views[] = {{"vwVisitsLogoutCheck", "Visits AS VTS"}, {"vwVisitsEntity", "Visits AS V"}};
    // Both views have to show the lost visit: the check finds its visits through the first and
    // reads a single visit through the second. If only one did, the visit would be passed over
    // earlier, before its booking-out.
    for (const auto& v : views) {
        QString select = mdlGantroSchema::ViewSelect(
            QString::fromLatin1(v.view), isPg() ? mdlGantroSchema::Engine::PostgreSQL : mdlGantroSchema::Engine::SQLite);
        const QString table = QString::fromLatin1(v.table);
        // Replacing text that is not there changes nothing and reports nothing, so a reworded view
        // stops the test here.
        ASSERT_TRUE(select.contains(table)) << select.toStdString();
        // Puts a union of the live table and the copy in the table's place and keeps the alias:
        // Visits AS V becomes the bracketed union followed by AS V, so the column references in
        // the rest of the statement still resolve.
        select.replace(table, QStringLiteral("(SELECT * FROM Visits UNION ALL SELECT * FROM VisitsSeen)")
                                  + table.mid(table.indexOf(QLatin1String(" AS "))));
        if (select.endsWith(QLatin1Char(';')))
            select.chop(1);
        sql(QStringLiteral("DROP VIEW %1").arg(QString::fromLatin1(v.view)));
        sql(QStringLiteral("CREATE VIEW %1 AS %2").arg(QString::fromLatin1(v.view), select));
    }
    // Proves the setup, since the row is gone from the table and can only come from the copy.
    ASSERT_TRUE(visit(gone).Valid) << "the views still show the visit";

    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, true));
    // No history row may remain for a visit whose open row was already gone, as the booking-out is
    // undone as a whole.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1").arg(gone)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1 AND BookoutMode = 'L'").arg(last)),
              1)
        << "the visits after the one gone are still booked out";
    EXPECT_EQ(prompts.count(), 0u);
}

// Gives each scope the ID of its own kind (employee, visitor, badge or visit) and sees that only
// the matching visit gains times. The calls build on one another, so the list of changed visits
// grows by one with each.
TEST_P(VisitLogoutsTest, TheScopeChoosesTheVisits)
{
    const qint32 staff = addEmployee(QStringLiteral("Staff"), 1, Value("8"));
    const qint32 staffVisitor = addVisitor(QStringLiteral("Staff"), staff);
    const qint32 ofEmployee = addVisit(addBadge(staffVisitor), at(2026, 12, 17), 9, 0);
    const qint32 guest = addVisitor(QStringLiteral("Guest"));
    const qint32 ofVisitor = addVisit(addBadge(guest), at(2026, 12, 17), 9, 0);
    const qint32 badge = addBadge(addVisitor(QStringLiteral("Other")));
    const qint32 ofBadge = addVisit(badge, at(2026, 12, 17), 9, 0);
    // Lists the visits that hold either time, in the order they were made. Both are looked at
    // because an employee's visit can have an alert time and no logout time.
    auto changed = [&] {
        QList<qint32> ids;
        for (qint32 id : {ofEmployee, ofVisitor, ofBadge})
            if (!visit(id).LogoutAt.isNull() || !visit(id).AlertAt.isNull())
                ids << id;
        return ids;
    };
    EXPECT_FALSE(GantroVisitLogoutsCheck(conn, 1, 2, false)) << "no scope 2";
    EXPECT_FALSE(GantroVisitLogoutsCheck(conn, 1, -1, false));
    // An ID that matches no visit is a success with nothing done, unlike an unknown scope, which
    // returns false.
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeVisit, false)) << "no visit 0: nothing to check";
    EXPECT_TRUE(changed().isEmpty());
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, staff, LogoutScopeEmployee, false));
    EXPECT_EQ(changed(), QList<qint32>{ofEmployee});
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, guest, LogoutScopeVisitor, false));
    EXPECT_EQ(changed(), (QList<qint32>{ofEmployee, ofVisitor}));
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, badge, LogoutScopeBadge, false));
    EXPECT_EQ(changed(), (QList<qint32>{ofEmployee, ofVisitor, ofBadge}));
    // Clears only the logout times. The alert times stay, so changed() would still list visits
    // that have one, and the next lines look at LogoutAt directly.
    sql(QStringLiteral("UPDATE Visits SET LogoutAt = NULL"));
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, ofVisitor, LogoutScopeVisit, false));
    EXPECT_FALSE(visit(ofVisitor).LogoutAt.isNull());
    EXPECT_TRUE(visit(ofBadge).LogoutAt.isNull());
    EXPECT_EQ(prompts.count(), 0u);

    // An unknown scope reads nothing: not even a missing view is noticed.
    sql(QStringLiteral("DROP VIEW vwVisitsLogoutCheck"));
    // With the view gone, false without a box shows that the scope is refused before any query.
    // The same false for a valid scope further down comes with a box.
    EXPECT_FALSE(GantroVisitLogoutsCheck(conn, 1, 2, false));
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_FALSE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, false));
    EXPECT_GE(prompts.count(), 1u) << "a query that cannot open shows the data layer's box";
}

// The first check writes both logout times and moves nothing, although yesterday's has passed. The
// second, with booking-out on, moves yesterday's visit to the history and leaves today's, whose
// time is 23:59:59 this evening.
TEST_P(VisitLogoutsTest, OnlyACheckWithBookOutBooksOutWhatHasPassed)
{
    const qint32 yesterday = visitorVisit(at(2026, 12, 16), 8, 0);
    const qint32 today = visitorVisit(at(2026, 12, 17), 8, 0);
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, false));
    EXPECT_TRUE(visit(yesterday).Valid) << "still open without book-out";
    EXPECT_EQ(when(visit(yesterday).LogoutAt), QStringLiteral("2026-12-16 23:59:59"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory")), 0);

    // Five minutes on, to 10:35, so that the stamps in the history can be told from the time of
    // the first check.
    clock.advance(5 * 60);
    EXPECT_TRUE(GantroVisitLogoutsCheck(conn, 0, LogoutScopeAll, true));
    EXPECT_FALSE(visit(yesterday).Valid);
    EXPECT_TRUE(visit(today).Valid);
    // Stops the test unless there is exactly one row, because the values below are read from the
    // first row of a query without a filter.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory")), 1);
    auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
        conn, QStringLiteral("SELECT VisitID, BookoutMode, AdminBookOut, DateOut, TimeOut, CreatedBy, CreatedAt FROM VisitsHistory"),
        mdlWyADOUtils::WyADOCursorClientStatic, false);
    ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true));
    EXPECT_EQ(vb::CLng(rs->value(QStringLiteral("VisitID"))), yesterday);
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("BookoutMode"))), QStringLiteral("L"));
    // -1 is how a true value is stored here, in the Visual Basic manner.
    EXPECT_EQ(vb::CLng(rs->value(QStringLiteral("AdminBookOut"))), -1);
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("CreatedBy"))), QStringLiteral("System"));
    EXPECT_EQ(when(rs->value(QStringLiteral("CreatedAt"))), QStringLiteral("2026-12-17 10:35:00"));
    // The visit leaves at the moment of the booking-out, 10:35 on the 17th, and not at its logout
    // time of 23:59:59 on the 16th.
    EXPECT_EQ(vb::Format(rs->value(QStringLiteral("DateOut")), QStringLiteral("yyyy-mm-dd")), QStringLiteral("2026-12-17"));
    EXPECT_EQ(vb::Format(rs->value(QStringLiteral("TimeOut")), QStringLiteral("hh:nn:ss")), QStringLiteral("10:35:00"));
    EXPECT_EQ(prompts.count(), 0u);
}

// A setting that was found is kept until the caches are reset, while a missing row is not
// remembered. So 15 stays in force after the row changes to 30, but 1.5 is picked up as soon as
// its row exists.
TEST_P(VisitLogoutsTest, TheSettingsAreReadOncePerRunUnlessTheRowWasMissing)
{
    setSystemSetting(QStringLiteral("SuspectStillIn"), Value("15"));
    setSystemSetting(QStringLiteral("SystemAutoLogout"), Value::null());
    EXPECT_EQ(SuspectStillInGet(conn), Value(15.0));
    EXPECT_TRUE(SystemAutoLogoutGet(conn).isNull());

    setSystemSetting(QStringLiteral("SuspectStillIn"), Value("30"));
    setSystemSetting(QStringLiteral("SystemAutoLogout"), Value("1.5"));
    EXPECT_EQ(SuspectStillInGet(conn), Value(15.0)) << "fixed by the first look-up that found it";
    EXPECT_EQ(SystemAutoLogoutGet(conn), Value(1.5)) << "missing until now: looked up again";

    // Drops the kept 15, so the next look-up reads the 30 that has been in the table since the
    // change.
    SystemSettingsCachesReset();
    EXPECT_EQ(SuspectStillInGet(conn), Value(30.0));

    // A failing look-up reports nothing and counts as off.
    SystemSettingsCachesReset();
    // A connection that was never opened makes the look-up fail. The reset just before matters:
    // with 30 still kept, the value would be answered without using the connection.
    mdlWyADOUtils::ADOConnectionInfo closed;
    EXPECT_TRUE(SuspectStillInGet(closed).isNull());
    EXPECT_EQ(prompts.count(), 0u);
}

} // namespace

// TEST_P only defines the tests above; googletest runs them for the parameters given by an
// instantiation, here the database engines that isPg() tells apart.
GANTRO_DB_TEST_ENGINES(VisitLogoutsTest);
