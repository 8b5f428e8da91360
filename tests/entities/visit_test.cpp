// Open visits and finished visits on a real data file: read, create, change
// and delete visits, book them out into history in every mode, and read the
// history back. A booking-out that fails half-way, or that another desk beat
// to it, must leave the visit, its badge and the history as they were. The
// same body runs on PostgreSQL from tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyBaseErrorReport.h"
#include "entities/mdlGantroEntities.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace mdlGantroEntities;
using mdlWyBaseRecords::AuditStamp;
using mdlWyBaseRecords::AuditStampMake;

namespace {

// Day values carry no time of day: the tests compare them with DateIn and DateOut, which are
// expected to hold the bare day.
vb::Value day(int y, int m, int d) { return vb::Value(at(y, m, d)); }
// TimeSerial puts the time on day zero of the VB calendar, 1899-12-30. That makes the result equal
// to a value read back from TimeIn or TimeOut, where a time on the visit's own day would not be.
vb::Value timeOfDay(int h, int mi, int s = 0) { return vb::Value(vb::TimeSerial(h, mi, s)); }

// The operator comes first here and the moment second, the other way round from AuditStampMake.
AuditStamp stampOf(const char* by, vb::Date when) { return AuditStampMake(vb::Value(when), vb::Value(QLatin1String(by))); }

// Fixture for the database tests below. Its helpers build the chain a visit hangs on, from visitor
// to badge to visit. Visitors, hosts and functions go in by plain SQL, badges and visits through
// the entity functions under test. The readers look at single columns with SQL, so a check on a
// stored row does not depend on the entity code reading it back properly.
class VisitTest : public EntityDbFixture {
protected:
    // The name goes into the SQL text as it stands, so it must not contain a single quote. The key
    // returned is the highest one in the table, which is the new row as long as no other
    // connection adds visitors at the same time. Company 1 is the default and reads back as "Our
    // Organisation".
    qint32 addVisitor(const QString& name, qint32 companyId = 1)
    {
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID) VALUES ('%1', %2)").arg(name).arg(companyId));
        return count(QStringLiteral("SELECT MAX(VisitorID) FROM Visitors"));
    }

    // A badge of the visitor, read back as the callers hold it.
    BadgeEntity addBadge(qint32 visitorId, const vb::Value& expiresAt = vb::Value::null(), bool toBeExpired = false)
    {
        // Starts from BadgeEntityInit so that fields not set here keep their initial values; the
        // type and site keys 1 are rows the fixture's data must already hold.
        BadgeEntity b = BadgeEntityInit();
        b.Visitor.ID = vb::Value(visitorId);
        b.VisitType.ID = vb::Value(1);
        b.BadgeSite.ID = vb::Value(1);
        b.ValidFrom = at(2026, 12, 17);
        b.ExpiresAt = expiresAt;
        b.ToBeExpired = toBeExpired;
        // "desk1" marks a badge nobody has touched since. Later checks tell who wrote the row last
        // from UpdatedBy: "desk1" for no change, the booking-out's own operator, or "Automatic"
        // for the expiry check.
        b.Created = stampOf("desk1", at(2026, 12, 17, 9));
        const BadgeEntity made = BadgeEntityCreate(conn, b);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so does not
        // compile in a function that returns one. A failed badge is therefore still handed to the
        // test.
        EXPECT_FALSE(made.Failed);
        return made;
    }

    // A host takes two rows: the name stands in Employees, and Hosts refers to it. The key
    // returned is the HostID, which is what a visit's Host.ID holds, not the EmployeeID.
    qint32 addHost(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID) VALUES ('%1', 1)").arg(name));
        // Reads the key of the employee just added; this has to happen before anything else
        // inserts into Employees.
        sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (%1)")
                .arg(count(QStringLiteral("SELECT MAX(EmployeeID) FROM Employees"))));
        return count(QStringLiteral("SELECT MAX(HostID) FROM Hosts"));
    }

    qint32 addFunction(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('%1')").arg(name));
        return count(QStringLiteral("SELECT MAX(FuncID) FROM Functions"));
    }

    // A new visit as the visit dialog fills one in before Create.
    VisitEntity newVisit(qint32 badgeId)
    {
        // Fills in just what Create insists on: Valid, a badge, a site, a day and a time in.
        // Created stays unset, so a test can see Create put in the operator and the current time
        // by itself.
        VisitEntity v = VisitEntityInit();
        v.Valid = true;
        v.BadgeID = badgeId;
        v.VisitSite.ID = vb::Value(1);
        v.DateIn = day(2026, 12, 17);
        v.TimeIn = timeOfDay(9, 15);
        return v;
    }

    // Stores a visit with a known creator and moment, "desk1" at 09:15, which differs from the
    // test clock's 10:30. A later check can so tell a kept stamp from a fresh one.
    VisitEntity addVisit(qint32 badgeId, const vb::Value& vehicle = vb::Value::null())
    {
        VisitEntity v = newVisit(badgeId);
        v.VehicleReg = vehicle;
        v.Created = stampOf("desk1", at(2026, 12, 17, 9, 15));
        const VisitEntity made = VisitEntityCreate(conn, v);
        EXPECT_FALSE(made.Failed);
        return made;
    }

    qint32 visitCount() { return count(QStringLiteral("SELECT COUNT(*) FROM Visits")); }
    qint32 historyCount() { return count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory")); }
    // Returns the stored number and not a bool: an expired badge holds -1, a valid one 0.
    // Comparing with 1 would never match.
    qint32 isExpired(qint32 badgeId)
    {
        return count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(badgeId));
    }
    // Reads the column past BadgeEntityGet, so the test sees what the row holds. The column name
    // is pasted into the SQL and must be a literal from the test.
    vb::Value badgeColumn(const char* column, qint32 badgeId)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Badges WHERE BadgeID = %2").arg(QLatin1String(column)).arg(badgeId));
    }
    vb::Value historyColumn(const char* column, qint32 historicId)
    {
        return scalar(QStringLiteral("SELECT %1 FROM VisitsHistory WHERE HistoricID = %2")
                          .arg(QLatin1String(column))
                          .arg(historicId));
    }

    // Takes the mode first, although BookoutInfo holds the admin flag first. The two are
    // independent: the flag ends up in AdminBookOut and the mode in BookoutMode, and nothing here
    // makes them agree.
    static BookoutInfo mode(qint32 m, bool admin = false) { return BookoutInfo{admin, m}; }
};

// ---- Create, Get, Set, Delete ---------------------------------------------------

TEST_P(VisitTest, CreateStoresTheVisitAndReadsItBackWithTheBadgesVisitorAndType)
{
    // A company other than the default 1, so that finding its key on the visit proves it came from
    // the visitor and not from a default.
    sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Acme Ltd')"));
    const qint32 acme = count(QStringLiteral("SELECT CompanyID FROM Companies WHERE CompanyName = 'Acme Ltd'"));
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Ann Smith"), acme));
    const qint32 host = addHost(QStringLiteral("Pat Host"));
    const qint32 func = addFunction(QStringLiteral("Meeting"));

    // No Created stamp is set on purpose; the stamp checks further down depend on it.
    VisitEntity v = newVisit(badge.BadgeID);
    v.Host.ID = vb::Value(host);
    v.Function.ID = vb::Value(func);
    v.VehicleReg = vb::Value(QStringLiteral("AB12 CDE"));
    v.AlertAt = vb::Value(at(2026, 12, 17, 17));
    // Create takes the record by reference and writes the stamp it used into it, while the return
    // value is the row read back. The test looks at both.
    const VisitEntity made = VisitEntityCreate(conn, v);
    ASSERT_FALSE(made.Failed);
    ASSERT_TRUE(made.Valid);
    EXPECT_TRUE(made.Loaded);
    EXPECT_GE(made.VisitID, 1);
    EXPECT_EQ(made.BadgeID, badge.BadgeID);
    // Nothing set a visitor name on the record passed in. It is found by way of BadgeID, as are
    // the visit type and the company key.
    EXPECT_EQ(made.Visitor.Name, QStringLiteral("Ann Smith"));
    EXPECT_EQ(made.Visitor.ID, badge.Visitor.ID);
    EXPECT_EQ(made.VisitType.Name, QStringLiteral("V"));
    EXPECT_EQ(made.VisitType.Text2, QStringLiteral("Visitor"));
    EXPECT_EQ(made.Company.ID, vb::Value(acme));
    EXPECT_TRUE(made.Company.Name.isEmpty()) << "names the view does not carry come only by look-up";
    EXPECT_EQ(made.VehicleReg, vb::Value(QStringLiteral("AB12 CDE")));
    EXPECT_EQ(made.DateIn, day(2026, 12, 17));
    EXPECT_EQ(made.TimeIn, timeOfDay(9, 15));
    EXPECT_EQ(made.AlertAt, vb::Value(at(2026, 12, 17, 17)));
    EXPECT_TRUE(made.LogoutAt.isNull());
    EXPECT_EQ(made.Host.ID, vb::Value(host));
    EXPECT_EQ(made.Function.ID, vb::Value(func));
    EXPECT_EQ(made.VisitSite.ID, vb::Value(1));
    // Without a creator: the operator and now, in both stamps alike.
    const vb::Value me = mdlGantroCommon::AuditStampNow().By;
    EXPECT_EQ(made.Created.By, me);
    // The test clock stands at 10:30 on 17 December 2026, so "now" can be compared exactly.
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(made.Updated.By, me);
    EXPECT_EQ(made.Updated.At, made.Created.At);
    EXPECT_EQ(v.Created.By, me) << "the caller's record holds the stamp used";
    // The time column holds a time of day only.
    const vb::Value storedTime = scalar(QStringLiteral("SELECT TimeIn FROM Visits WHERE VisitID = %1").arg(made.VisitID));
    // A bare time lies on 1899-12-30. Had the day of the visit slipped into the column, the year
    // would read 2026.
    EXPECT_EQ(vb::dateParts(vb::CDate(storedTime)).year, 1899);

    // The last argument asks for the look-ups of company, site, host and function names, which the
    // row returned by Create came without.
    const VisitEntity named = VisitEntityGet(conn, made.VisitID, true);
    ASSERT_TRUE(named.Valid);
    EXPECT_EQ(named.Company.Name, QStringLiteral("Acme Ltd"));
    EXPECT_EQ(named.VisitSite.Name, QStringLiteral("Main Site"));
    EXPECT_EQ(named.Host.Name, QStringLiteral("Pat Host"));
    EXPECT_EQ(named.Function.Name, QStringLiteral("Meeting"));
    EXPECT_TRUE(named.Host.Text2.isEmpty());
}

// Refusals come from Create's own checks before the database is reached: the result is Failed and
// not Valid, no row appears, no box is shown and the caller's record stays unstamped.
TEST_P(VisitTest, CreateRefusesAnIncompleteVisitAndWritesNothing)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Bob")));
    struct Case {
        const char* what;
        void (*spoil)(VisitEntity&);
    };
    // Null, Empty and missing are three different states of a vb::Value. Each is tried for the day
    // and the time, since a check for Null alone would let the other two through.
    const Case cases[] = {
        {"not valid", [](VisitEntity& v) { v.Valid = false; }},
        {"no badge", [](VisitEntity& v) { v.BadgeID = 0; }},
        {"no site", [](VisitEntity& v) { v.VisitSite.ID = vb::Value::null(); }},
        {"no day in", [](VisitEntity& v) { v.DateIn = vb::Value::null(); }},
        {"no time in", [](VisitEntity& v) { v.TimeIn = vb::Value::null(); }},
        {"an Empty day in", [](VisitEntity& v) { v.DateIn = vb::Value(); }},
        {"an Empty time in", [](VisitEntity& v) { v.TimeIn = vb::Value(); }},
        {"a missing day in", [](VisitEntity& v) { v.DateIn = vb::Value::missing(); }},
        {"a missing time in", [](VisitEntity& v) { v.TimeIn = vb::Value::missing(); }},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that the one fault set by spoil is the sole reason for
        // the refusal.
        VisitEntity v = newVisit(badge.BadgeID);
        c.spoil(v);
        const VisitEntity r = VisitEntityCreate(conn, v);
        EXPECT_TRUE(r.Failed) << c.what;
        EXPECT_FALSE(r.Valid) << c.what;
        EXPECT_TRUE(v.Created.By.isNull()) << c.what << ": a refused record is not stamped";
    }
    // Counted once after the loop: 0 rows means that not one of the nine cases wrote anything.
    EXPECT_EQ(visitCount(), 0);
    EXPECT_EQ(prompts.count(), 0u);
}

// The counterpart of the refusals above: this record passes Create's checks and fails in the
// database. Such a failure must leave one line in the error log and show no box.
TEST_P(VisitTest, ACreateTheDatabaseRefusesAddsNoRowAndIsLoggedWithoutABox)
{
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    mdlWyBaseErrorReport::ErrReportResetForTesting();
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logDir.path()));
    // Needs a name: an unnamed temporary would end at the semicolon, and the setting has to hold
    // until the test is over.
    mdlWyBaseErrorReport::ScopedInIDE delivered{false};
    // Resets the reporter in a destructor so that it also happens when an ASSERT leaves the test
    // early. Being declared last of the three, it runs first, before the setting above ends and
    // before the temporary log directory is removed.
    struct ResetReporter {
        ~ResetReporter() { mdlWyBaseErrorReport::ErrReportResetForTesting(); }
    } reset;

    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Cat")));
    VisitEntity v = newVisit(badge.BadgeID);
    v.LogoutAt = vb::Value(QStringLiteral("after lunch")); // no date: the column refuses it
    EXPECT_TRUE(VisitEntityCreate(conn, v).Failed);
    EXPECT_EQ(visitCount(), 0);
    EXPECT_EQ(prompts.count(), 0u);
    // The log's file name is derived from the day, so the test asks for it with the day of the
    // test clock.
    QFile log(mdlWyBaseErrorReport::ErrLogFileName(logDir.path(), at(2026, 12, 17)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    // Each entry ends in CR LF, so one such pair means the error was logged once and not again by
    // a caller further up.
    EXPECT_EQ(lines.count(QStringLiteral("\r\n")), 1) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("VisitEntityCreate"))) << lines.toStdString();
    // With the bad column cleared the same record is accepted, which shows that nothing else stood
    // in its way.
    v.LogoutAt = vb::Value::null();
    EXPECT_FALSE(VisitEntityCreate(conn, v).Failed);
    EXPECT_EQ(visitCount(), 1);
}

// Not finding a visit is no failure: Valid and Loaded are false, but so is Failed. Callers have to
// check Valid, since Failed alone does not tell them that there is no visit.
TEST_P(VisitTest, GetOfNoVisitIsTheEmptyVisitAndNamesOfMissingReferencesAreEmpty)
{
    // The table is still empty here, so 999 stands for a key without a row, 0 and -1 for keys that
    // can never be one.
    for (qint32 id : {0, -1, 999}) {
        const VisitEntity none = VisitEntityGet(conn, id, true);
        EXPECT_FALSE(none.Valid) << id;
        EXPECT_FALSE(none.Loaded) << id;
        EXPECT_FALSE(none.Failed) << id;
        EXPECT_TRUE(none.Visitor.ID.isNull()) << id;
    }
    const VisitEntity made = addVisit(addBadge(addVisitor(QStringLiteral("Dee"))).BadgeID);
    const VisitEntity plain = VisitEntityGet(conn, made.VisitID, false);
    ASSERT_TRUE(plain.Valid);
    EXPECT_TRUE(plain.Host.ID.isNull());
    EXPECT_TRUE(plain.VehicleReg.isNull());
    EXPECT_EQ(plain.VisitSite.ID, vb::Value(1));
    EXPECT_TRUE(plain.VisitSite.Name.isEmpty());
    // The visitor's name is there even without the look-ups, unlike the site's name just above.
    EXPECT_EQ(plain.Visitor.Name, QStringLiteral("Dee"));

    const VisitEntity named = VisitEntityGet(conn, made.VisitID, true);
    ASSERT_TRUE(named.Valid);
    EXPECT_TRUE(named.Host.ID.isNull());
    EXPECT_TRUE(named.Host.Name.isEmpty());
    EXPECT_TRUE(named.Function.ID.isNull());
    EXPECT_EQ(named.VisitSite.Name, QStringLiteral("Main Site"));
    EXPECT_EQ(named.Company.Name, QStringLiteral("Our Organisation"));

    // A row with Null keys and times reads as 0 and Null.
    sql(QStringLiteral("UPDATE Visits SET BadgeID = NULL, DateIn = NULL, TimeIn = NULL WHERE VisitID = %1").arg(made.VisitID));
    // The badge key is a plain integer and cannot hold Null, so a Null column becomes 0, while day
    // and time stay Null. With no badge to follow there is no visitor either, yet the visit still
    // counts as Valid.
    const VisitEntity bare = VisitEntityGet(conn, made.VisitID, false);
    ASSERT_TRUE(bare.Valid);
    EXPECT_EQ(bare.BadgeID, 0);
    EXPECT_TRUE(bare.DateIn.isNull());
    EXPECT_TRUE(bare.TimeIn.isNull());
    EXPECT_TRUE(bare.Visitor.ID.isNull());
}

TEST_P(VisitTest, AVisitorsOpenVisitIsFoundThroughTheBadge)
{
    const qint32 ann = addVisitor(QStringLiteral("Ann"));
    const qint32 bob = addVisitor(QStringLiteral("Bob"));
    // Bob has a badge but no open visit, so looking him up must come back empty although the badge
    // is found.
    addBadge(bob);
    const VisitEntity visit = addVisit(addBadge(ann).BadgeID);

    const VisitEntity found = VisitEntityGetByVisitorID(conn, ann, true);
    ASSERT_TRUE(found.Valid);
    EXPECT_EQ(found.VisitID, visit.VisitID);
    EXPECT_EQ(found.VisitSite.Name, QStringLiteral("Main Site")) << "names as asked";
    // Three ways to find nothing: a visitor without an open visit, no key, and a key without a
    // visitor.
    for (qint32 id : {bob, 0, 777}) {
        const VisitEntity none = VisitEntityGetByVisitorID(conn, id, false);
        EXPECT_FALSE(none.Valid) << id;
        EXPECT_EQ(none.VisitID, 0) << id;
    }
}

TEST_P(VisitTest, SetWritesTheVisitAndTheStampButNeverTheCreatedColumns)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Eve")));
    const BadgeEntity other = addBadge(addVisitor(QStringLiteral("Fay")));
    VisitEntity v = addVisit(badge.BadgeID, vb::Value(QStringLiteral("OLD 1")));
    // Moves the visit to another visitor's badge. The visitor fields in v still say Eve; Set must
    // go by BadgeID and read Fay back.
    v.BadgeID = other.BadgeID;
    v.VehicleReg = vb::Value(QString());
    v.AlertAt = vb::Value(at(2026, 12, 17, 16));
    v.LogoutAt = vb::Value(at(2026, 12, 17, 22));
    v.TimeIn = timeOfDay(9, 20);
    // A key of 0 means no function and is stored as Null, so that the column never refers to a
    // function 0.
    v.Function.ID = vb::Value(0);

    const VisitEntity saved = VisitEntitySet(conn, v, stampOf("jbloggs", at(2026, 12, 17, 11)));
    ASSERT_FALSE(saved.Failed);
    ASSERT_TRUE(saved.Valid);
    EXPECT_EQ(saved.BadgeID, other.BadgeID);
    EXPECT_EQ(saved.Visitor.Name, QStringLiteral("Fay")) << "the visitor follows the badge";
    EXPECT_TRUE(saved.VehicleReg.isNull()) << "an empty text is stored as Null";
    EXPECT_EQ(saved.AlertAt, vb::Value(at(2026, 12, 17, 16)));
    EXPECT_EQ(saved.LogoutAt, vb::Value(at(2026, 12, 17, 22)));
    EXPECT_EQ(saved.TimeIn, timeOfDay(9, 20));
    EXPECT_TRUE(saved.Function.ID.isNull());
    EXPECT_EQ(saved.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_EQ(saved.Updated.At, vb::Value(at(2026, 12, 17, 11)));
    EXPECT_EQ(saved.Created.By, vb::Value(QStringLiteral("desk1")));
    EXPECT_EQ(saved.Created.At, vb::Value(at(2026, 12, 17, 9, 15)));
    EXPECT_EQ(v.Updated.By, vb::Value(QStringLiteral("jbloggs")));

    // An empty stamp is replaced by the operator and the current time. The clock stands at 10:30,
    // so this second save carries an earlier moment than the 11:00 of the first; Set does not
    // compare the two.
    const VisitEntity again = VisitEntitySet(conn, v, AuditStamp{});
    ASSERT_FALSE(again.Failed);
    EXPECT_EQ(again.Updated.By, mdlGantroCommon::AuditStampNow().By);
    EXPECT_EQ(again.Updated.At, vb::Value(at(2026, 12, 17, 10, 30)));
}

// Set keeps the same rules as Create and also needs the visit's own key. A visit that has vanished
// meanwhile is a failure here, because the changes have nowhere to go.
TEST_P(VisitTest, SetRefusesAnIncompleteVisitAndFailsForAVisitBookedOutElsewhere)
{
    const VisitEntity made = addVisit(addBadge(addVisitor(QStringLiteral("Gus"))).BadgeID);
    struct Case {
        const char* what;
        void (*spoil)(VisitEntity&);
    };
    // The keys are spoiled with 0, -2 and so on because any key below 1 counts as no key, not just
    // Null.
    const Case cases[] = {
        {"not valid", [](VisitEntity& v) { v.Valid = false; }},
        {"no key", [](VisitEntity& v) { v.VisitID = 0; }},
        {"no badge", [](VisitEntity& v) { v.BadgeID = -2; }},
        {"no site", [](VisitEntity& v) { v.VisitSite.ID = vb::Value(0); }},
        {"no day in", [](VisitEntity& v) { v.DateIn = vb::Value::null(); }},
        {"no time in", [](VisitEntity& v) { v.TimeIn = vb::Value::null(); }},
        {"an Empty day in", [](VisitEntity& v) { v.DateIn = vb::Value(); }},
        {"an Empty time in", [](VisitEntity& v) { v.TimeIn = vb::Value(); }},
        {"a missing day in", [](VisitEntity& v) { v.DateIn = vb::Value::missing(); }},
        {"a missing time in", [](VisitEntity& v) { v.TimeIn = vb::Value::missing(); }},
    };
    for (const Case& c : cases) {
        // Read again for each case, as the spoiled record of the case before is of no use.
        VisitEntity v = VisitEntityGet(conn, made.VisitID, false);
        // The changed registration is the witness: had one refused save reached the table, the
        // column would no longer be Null after the loop.
        v.VehicleReg = vb::Value(QStringLiteral("CHANGED"));
        c.spoil(v);
        const VisitEntity r = VisitEntitySet(conn, v, stampOf("x", at(2026, 12, 17, 12)));
        EXPECT_TRUE(r.Failed) << c.what;
        EXPECT_FALSE(r.Valid) << c.what;
        EXPECT_EQ(v.Updated.By, vb::Value(QStringLiteral("desk1"))) << c.what;
    }
    EXPECT_TRUE(scalar(QStringLiteral("SELECT VehicleReg FROM Visits WHERE VisitID = %1").arg(made.VisitID)).isNull());

    VisitEntity gone = VisitEntityGet(conn, made.VisitID, false);
    // Removing the row behind the entity code's back stands for another desk having booked the
    // visit out while this one still holds its record.
    sql(QStringLiteral("DELETE FROM Visits WHERE VisitID = %1").arg(made.VisitID));
    const VisitEntity r = VisitEntitySet(conn, gone, AuditStamp{});
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ(visitCount(), 0);
}

// Delete asks whether the visit is gone afterwards, not who removed it. A missing row therefore
// gives true, and RecordsAffected is what tells the two apart: 1 for a row deleted now, 0 for one
// already gone. Keys below 1 are refused with false.
TEST_P(VisitTest, DeleteRemovesTheRowAndCountsAMissingRowAsDeleted)
{
    const VisitEntity made = addVisit(addBadge(addVisitor(QStringLiteral("Hal"))).BadgeID);
    EXPECT_FALSE(VisitEntityDelete(conn, 0));
    EXPECT_FALSE(VisitEntityDelete(conn, -5));
    EXPECT_EQ(visitCount(), 1);
    EXPECT_TRUE(VisitEntityDelete(conn, made.VisitID));
    EXPECT_EQ(conn.RecordsAffected, 1);
    EXPECT_EQ(visitCount(), 0);
    EXPECT_TRUE(VisitEntityDelete(conn, made.VisitID)) << "a visit already gone";
    EXPECT_EQ(conn.RecordsAffected, 0);
    EXPECT_EQ(prompts.count(), 0u);
}

// ---- booking-out ------------------------------------------------------------------

TEST_P(VisitTest, BookoutInEachModeWritesTheHistoryRowAndRemovesTheVisit)
{
    const qint32 host = addHost(QStringLiteral("Pat Host"));
    const qint32 func = addFunction(QStringLiteral("Delivery"));
    struct Case {
        qint32 mode;
        bool admin;
        const char* letter; // stored; nullptr for Null
    };
    // Mode 5 has no letter. It is booked out all the same, with Null in BookoutMode, and reads
    // back as mode 0. Mode 0 itself is refused, as the test of bad input shows.
    const Case cases[] = {
        {BookoutModeNormal, false, "N"},
        {BookoutModeAdmin, true, "A"},
        {BookoutModeScanned, false, "S"},
        {BookoutModeAutoLogout, true, "L"},
        {5, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const qint32 visitor = addVisitor(QStringLiteral("Visitor %1").arg(c.mode));
        const BadgeEntity badge = addBadge(visitor);
        VisitEntity v = newVisit(badge.BadgeID);
        v.Host.ID = vb::Value(host);
        v.Function.ID = vb::Value(func);
        v.VehicleReg = vb::Value(QStringLiteral("VAN %1").arg(c.mode));
        v.AlertAt = vb::Value(at(2026, 12, 17, 12));
        v.Created = stampOf("desk1", at(2026, 12, 17, 9, 15));
        const VisitEntity visit = VisitEntityCreate(conn, v);
        ASSERT_FALSE(visit.Failed);

        // The moment is far from the clock's 10:30 and has seconds, so the checks show that
        // DateOut and TimeOut are split from this stamp, down to 14:05:09, and not taken from the
        // clock.
        const AuditStamp out = stampOf("jbloggs", at(2026, 12, 17, 14, 5, 9));
        const HistoricEntity h = VisitEntityBookout(conn, visit, badge, mode(c.mode, c.admin), out);
        ASSERT_FALSE(h.Failed);
        ASSERT_TRUE(h.Valid);
        // Depth 0 means the booking-out closed the transaction it opened; a higher number would
        // leave later work on this connection uncommitted.
        EXPECT_EQ(conn.TransactionDepth, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE VisitID = %1").arg(visit.VisitID)), 0);

        // The row as stored, column by column.
        const qint32 id = h.HistoricID;
        EXPECT_EQ(historyColumn("VisitID", id), vb::Value(visit.VisitID));
        EXPECT_EQ(historyColumn("BadgeID", id), vb::Value(badge.BadgeID));
        EXPECT_EQ(historyColumn("DateIn", id), day(2026, 12, 17));
        EXPECT_EQ(historyColumn("TimeIn", id), timeOfDay(9, 15));
        EXPECT_EQ(historyColumn("DateOut", id), day(2026, 12, 17)) << "the day, without time";
        EXPECT_EQ(historyColumn("TimeOut", id), timeOfDay(14, 5, 9)) << "the time, without date";
        EXPECT_EQ(historyColumn("AdminBookOut", id), vb::Value(c.admin));
        if (c.letter) {
            EXPECT_EQ(historyColumn("BookoutMode", id), vb::Value(QLatin1String(c.letter)));
        } else {
            EXPECT_TRUE(historyColumn("BookoutMode", id).isNull());
        }
        EXPECT_EQ(historyColumn("VisitSiteID", id), vb::Value(1));
        EXPECT_EQ(historyColumn("HostID", id), vb::Value(host));
        EXPECT_EQ(historyColumn("FuncID", id), vb::Value(func));
        EXPECT_EQ(historyColumn("VehicleReg", id), vb::Value(QStringLiteral("VAN %1").arg(c.mode)));
        // A history row has stamps of its own. Both carry the booking-out's operator and moment;
        // the visit's "desk1" at 09:15 is not carried over.
        for (const char* column : {"CreatedBy", "UpdatedBy"})
            EXPECT_EQ(historyColumn(column, id), vb::Value(QStringLiteral("jbloggs"))) << column;
        for (const char* column : {"CreatedAt", "UpdatedAt"})
            EXPECT_EQ(historyColumn(column, id), vb::Value(at(2026, 12, 17, 14, 5, 9))) << column;

        // The record returned is the row read back through the view.
        EXPECT_EQ(h.VisitID, visit.VisitID);
        EXPECT_EQ(h.Visitor.ID, vb::Value(visitor));
        EXPECT_EQ(h.Visitor.Name, QStringLiteral("Visitor %1").arg(c.mode));
        EXPECT_EQ(h.VisitType.Name, QStringLiteral("V"));
        EXPECT_EQ(h.AdminBookOut, c.admin);
        // The mode is worked out from the stored letter on reading. "A" gives 2 again, while the
        // Null left by mode 5 gives 0 and an empty letter.
        EXPECT_EQ(h.BookoutMode, c.letter ? c.mode : 0);
        EXPECT_EQ(h.BookoutModeLetter, c.letter ? QLatin1String(c.letter) : QLatin1String(""));
        EXPECT_EQ(h.DateOut, day(2026, 12, 17));
        EXPECT_EQ(h.TimeOut, timeOfDay(14, 5, 9));
        EXPECT_EQ(h.Created.By, h.Updated.By);
        EXPECT_EQ(isExpired(badge.BadgeID), 0) << "a badge not due stays valid";
    }
    EXPECT_EQ(historyCount(), 5);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(VisitTest, BookoutWithAStampWithoutOperatorUsesTheOperatorAndNow)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Ivy")));
    const VisitEntity visit = addVisit(badge.BadgeID);
    // The stamp is completed before the day and time out are taken from it, so the 10:30 of the
    // clock appears in all of them.
    const HistoricEntity h = VisitEntityBookout(conn, visit, badge, mode(BookoutModeNormal), AuditStamp{});
    ASSERT_FALSE(h.Failed);
    EXPECT_EQ(h.Created.By, mdlGantroCommon::AuditStampNow().By);
    EXPECT_EQ(h.Created.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(h.DateOut, day(2026, 12, 17));
    EXPECT_EQ(h.TimeOut, timeOfDay(10, 30));
}

// Even a refused booking-out checks the visitor's badges for expiry. The test watches this through
// a second badge of the same visitor that is marked to be expired.
TEST_P(VisitTest, BookoutRefusesBadInputBeforeAnyTransactionYetStillRunsTheExpiryCheck)
{
    struct Case {
        const char* what;
        void (*spoil)(VisitEntity&, BadgeEntity&, BookoutInfo&);
    };
    // In "badge without key" both records get 0, so that they still agree and the missing key is
    // the one reason left. "Another badge" does the opposite: both keys are possible, but they
    // differ.
    const Case cases[] = {
        {"visit not valid", [](VisitEntity& v, BadgeEntity&, BookoutInfo&) { v.Valid = false; }},
        {"visit without key", [](VisitEntity& v, BadgeEntity&, BookoutInfo&) { v.VisitID = 0; }},
        {"badge not valid", [](VisitEntity&, BadgeEntity& b, BookoutInfo&) { b.Valid = false; }},
        {"badge without key", [](VisitEntity& v, BadgeEntity& b, BookoutInfo&) { b.BadgeID = 0; v.BadgeID = 0; }},
        {"another badge", [](VisitEntity&, BadgeEntity& b, BookoutInfo&) { b.BadgeID += 1000; }},
        {"mode 0", [](VisitEntity&, BadgeEntity&, BookoutInfo& o) { o.BookoutMode = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 visitor = addVisitor(QString::fromLatin1(c.what));
        BadgeEntity badge = addBadge(visitor);
        // Kept before spoil runs, because some cases change badge.BadgeID and the row could no
        // longer be found by it.
        const qint32 worn = badge.BadgeID;
        // Another of the visitor's badges, marked to be expired at the next check.
        const BadgeEntity marked = addBadge(visitor, vb::Value::null(), true);
        VisitEntity visit = addVisit(badge.BadgeID);
        BookoutInfo out = mode(BookoutModeNormal);
        c.spoil(visit, badge, out);
        // Visits refused in earlier cases stay in the table, so the counts are compared with those
        // taken just before, not with 0.
        const qint32 historyBefore = historyCount();
        const qint32 visitsBefore = visitCount();

        const HistoricEntity h = VisitEntityBookout(conn, visit, badge, out, AuditStamp{});
        EXPECT_TRUE(h.Failed);
        EXPECT_FALSE(h.Valid);
        EXPECT_EQ(historyCount(), historyBefore);
        EXPECT_EQ(visitCount(), visitsBefore);
        EXPECT_EQ(conn.TransactionDepth, 0);
        EXPECT_EQ(isExpired(marked.BadgeID), -1) << "the visitor's expiry check ran";
        // "Automatic" is the expiry check's own signature. It shows that the check expired this
        // badge and not the booking-out.
        EXPECT_EQ(badgeColumn("UpdatedBy", marked.BadgeID), vb::Value(QStringLiteral("Automatic")));
        EXPECT_EQ(isExpired(worn), 0);
    }
    // A visit without a visitor: no check is run for anyone.
    const BadgeEntity marked = addBadge(addVisitor(QStringLiteral("Nobody")), vb::Value::null(), true);
    // The check goes by the visitor in the visit record. This one has none, so the marked badge
    // stays valid although the badge record passed along does name its visitor.
    VisitEntity anonymous = VisitEntityInit();
    EXPECT_TRUE(VisitEntityBookout(conn, anonymous, marked, mode(BookoutModeNormal), AuditStamp{}).Failed);
    EXPECT_EQ(isExpired(marked.BadgeID), 0);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(VisitTest, BookoutExpiresTheBadgeWhenItIsDueInTheSameTransaction)
{
    struct Case {
        const char* what;
        vb::Value expiresAt;
        bool toBeExpired;
        bool expired;
    };
    // The mark wins whatever the date says, so a marked badge valid until 2027 still expires.
    // Without the mark the badge is due once its moment is reached: 10:30:00 on a clock showing
    // 10:30:00 is due, 10:30:01 is not.
    const Case cases[] = {
        {"marked to be expired, no date", vb::Value::null(), true, true},
        {"marked to be expired, later", vb::Value(at(2027, 1, 1)), true, true},
        {"expires this very moment", vb::Value(at(2026, 12, 17, 10, 30)), false, true},
        {"expired an hour ago", vb::Value(at(2026, 12, 17, 9, 30)), false, true},
        {"expires in a second", vb::Value(at(2026, 12, 17, 10, 30, 1)), false, false},
        {"no expiry", vb::Value::null(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BadgeEntity badge = addBadge(addVisitor(QString::fromLatin1(c.what)), c.expiresAt, c.toBeExpired);
        const VisitEntity visit = addVisit(badge.BadgeID);
        // One second before the clock. The badge that expires at 10:30:00 is expired even so,
        // which shows that the due date is held against the clock and that the stamp serves just
        // for signing.
        const AuditStamp out = stampOf("jbloggs", at(2026, 12, 17, 10, 29, 59));
        const HistoricEntity h = VisitEntityBookout(conn, visit, badge, mode(BookoutModeAdmin, true), out);
        ASSERT_FALSE(h.Failed);
        EXPECT_EQ(isExpired(badge.BadgeID), c.expired ? -1 : 0);
        if (c.expired) {
            // Expired by the booking-out, with its stamp; the visitor's check
            // afterwards finds nothing left to do.
            EXPECT_EQ(badgeColumn("UpdatedBy", badge.BadgeID), vb::Value(QStringLiteral("jbloggs")));
            EXPECT_EQ(badgeColumn("UpdatedAt", badge.BadgeID), vb::Value(at(2026, 12, 17, 10, 29, 59)));
        } else {
            // Still the stamp from addBadge: neither the booking-out nor the expiry check
            // afterwards wrote the row.
            EXPECT_EQ(badgeColumn("UpdatedBy", badge.BadgeID), vb::Value(QStringLiteral("desk1")));
        }
    }
}

TEST_P(VisitTest, BookingOutRacingAnExpiryCheckAtAnotherDeskLosesNothing)
{
    const qint32 visitor = addVisitor(QStringLiteral("Racer"));
    std::vector<std::pair<VisitEntity, BadgeEntity>> visits;
    // All twelve badges belong to one visitor and are marked, so every booking-out at desk 0 and
    // every check at desk 1 is after the same badge rows.
    for (int i = 0; i < 12; ++i) {
        const BadgeEntity b = addBadge(visitor, vb::Value::null(), true);
        visits.emplace_back(addVisit(b.BadgeID), b);
    }
    // Counted by one thread and read by another, hence atomic.
    std::atomic<int> failed{0};
    // Each desk gets a connection of its own in c. Using conn in here would put both desks into
    // one transaction and there would be no race.
    atOnce(2, [&](mdlWyADOUtils::ADOConnectionInfo& c, int desk) {
        if (desk == 0) {
            for (const auto& [v, b] : visits)
                if (VisitEntityBookout(c, v, b, mode(BookoutModeAdmin, true), stampOf("desk0", at(2026, 12, 17, 10))).Failed)
                    ++failed;
        } else {
            for (int i = 0; i < 12; ++i)
                mdlGantroCommon::GantroBadgesExpiredCheck(c, vb::Value(visitor));
        }
    });
    EXPECT_EQ(failed.load(), 0) << "no booking-out was rolled back";
    EXPECT_EQ(visitCount(), 0);
    EXPECT_EQ(historyCount(), 12);
    // Which desk expired a given badge is left to chance; what counts is that all twelve are
    // expired in the end.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Badges WHERE VisitorID = %1 AND IsExpired = -1").arg(visitor)), 12);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(VisitTest, ABookoutThatFailsHalfWayLeavesVisitBadgeAndHistoryAsTheyWere)
{
    const qint32 visitor = addVisitor(QStringLiteral("Jo"));
    // Marked, so that the booking-out has to write the badge; otherwise the refusal set up below
    // would never be met.
    const BadgeEntity badge = addBadge(visitor, vb::Value::null(), true);
    const VisitEntity visit = addVisit(badge.BadgeID, vb::Value(QStringLiteral("KEEP 1")));
    // Refuses just the update that expires a badge. By then the history row is written and the
    // visit deleted, so both have to be rolled back.
    refuseWrites(QStringLiteral("Badges"), {"UPDATE"}, QStringLiteral("NEW.IsExpired = -1"));

    const HistoricEntity h = VisitEntityBookout(conn, visit, badge, mode(BookoutModeNormal), AuditStamp{});
    EXPECT_TRUE(h.Failed);
    // Do not take a filled record for a success: after a failure Failed is what counts, and the
    // history row described here no longer exists.
    EXPECT_EQ(h.VisitID, visit.VisitID) << "the record holds the history row that was rolled back";
    EXPECT_EQ(conn.TransactionDepth, 0);
    EXPECT_EQ(historyCount(), 0);
    const VisitEntity still = VisitEntityGet(conn, visit.VisitID, false);
    ASSERT_TRUE(still.Valid) << "the visit is still open";
    EXPECT_EQ(still.VehicleReg, vb::Value(QStringLiteral("KEEP 1")));
    EXPECT_EQ(still.Updated.By, visit.Updated.By);
    EXPECT_EQ(isExpired(badge.BadgeID), 0);
    EXPECT_EQ(badgeColumn("UpdatedBy", badge.BadgeID), vb::Value(QStringLiteral("desk1")));
    // The badge update shows its box; the booking-out itself reports silently.
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.records().front().title, QStringLiteral("BadgeEntitySetExpired"));

    // Once the badge can be written again, the same booking-out goes through.
    allowWrites(QStringLiteral("Badges"));
    // The records from before the failure still serve, because the rollback left the rows they
    // describe unchanged.
    const HistoricEntity retry = VisitEntityBookout(conn, visit, badge, mode(BookoutModeNormal), AuditStamp{});
    EXPECT_FALSE(retry.Failed);
    EXPECT_EQ(historyCount(), 1);
    EXPECT_EQ(visitCount(), 0);
    EXPECT_EQ(isExpired(badge.BadgeID), -1);
}

TEST_P(VisitTest, ABookoutWhoseCommitFailsReportsFailureAndLeavesTheConnectionOutOfTransaction)
{
    // A check the database makes only at commit time: PostgreSQL's deferred
    // constraint triggers; SQLite has nothing that fails a COMMIT on demand.
    if (!isPg())
        GTEST_SKIP() << "needs a check deferred to commit";
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Rex")));
    const VisitEntity visit = addVisit(badge.BadgeID);
    sql(QStringLiteral("CREATE FUNCTION refuse_history() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "RAISE EXCEPTION 'refused at commit'; END $$"));
    // INITIALLY DEFERRED puts the trigger off to the COMMIT. The insert, the delete and the badge
    // step go through first, and the exception then meets the commit itself.
    sql(QStringLiteral("CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON VisitsHistory DEFERRABLE INITIALLY DEFERRED "
                       "FOR EACH ROW EXECUTE FUNCTION refuse_history()"));

    const HistoricEntity h = VisitEntityBookout(conn, visit, badge, mode(BookoutModeNormal), AuditStamp{});
    EXPECT_TRUE(h.Failed);
    EXPECT_EQ(conn.TransactionDepth, 0);
    EXPECT_EQ(historyCount(), 0);
    EXPECT_EQ(visitCount(), 1);

    // The next booking-out is a transaction of its own again and commits.
    sql(QStringLiteral("DROP TRIGGER refuse ON VisitsHistory"));
    EXPECT_FALSE(VisitEntityBookout(conn, visit, badge, mode(BookoutModeNormal), AuditStamp{}).Failed);
    // A second connection is needed here: conn would also see rows it has not committed yet, so
    // its own count would prove nothing.
    auto desk2 = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                       vb::Value(password()));
    auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(desk2, QStringLiteral("SELECT COUNT(*) FROM VisitsHistory"),
                                                       mdlWyADOUtils::WyADOCursorClientStatic, false);
    ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true));
    EXPECT_EQ(vb::CLng(rs->value(0)), 1) << "seen from another desk: committed";
    mdlWyADOUtils::WyADOObjectClose(rs);
    mdlWyADOUtils::WyADOConnectionClose(desk2, false);
}

TEST_P(VisitTest, ABookoutWhoseStampHasNoMomentWritesNothing)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Kit")));
    const VisitEntity visit = addVisit(badge.BadgeID);
    // With an operator given, the stamp is used as it is and not replaced by the current time, as
    // an empty one would be. There is then no moment to take DateOut and TimeOut from, so the
    // booking-out fails.
    AuditStamp noMoment;
    noMoment.By = vb::Value(QStringLiteral("jbloggs"));
    EXPECT_TRUE(VisitEntityBookout(conn, visit, badge, mode(BookoutModeNormal), noMoment).Failed);
    EXPECT_EQ(historyCount(), 0);
    EXPECT_EQ(visitCount(), 1);
    EXPECT_EQ(conn.TransactionDepth, 0);
}

TEST_P(VisitTest, TwoDesksBookingOutTheSameVisitLeaveExactlyOneHistoryRow)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Lou")));
    const VisitEntity visit = addVisit(badge.BadgeID);
    // The password is passed for PostgreSQL alone; for SQLite the argument is left missing.
    auto desk2 = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                       isPg() ? vb::Value(password()) : vb::Value::missing());
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(desk2));

    // Both desks have the visit on screen before either books it out.
    const VisitEntity seenAt1 = VisitEntityGet(conn, visit.VisitID, false);
    const VisitEntity seenAt2 = VisitEntityGet(desk2, visit.VisitID, false);
    const BadgeEntity badgeAt2 = BadgeEntityGet(desk2, badge.BadgeID, false);
    ASSERT_TRUE(seenAt2.Valid);

    const HistoricEntity first = VisitEntityBookout(conn, seenAt1, badge, mode(BookoutModeNormal),
                                                    stampOf("desk1", at(2026, 12, 17, 10, 30)));
    // Desk 2 works from a record read before desk 1 finished. It looks valid, so the refusal
    // cannot come from checking the record but has to come from the row no longer being there.
    const HistoricEntity second = VisitEntityBookout(desk2, seenAt2, badgeAt2, mode(BookoutModeScanned),
                                                     stampOf("Barcode", at(2026, 12, 17, 10, 30, 2)));
    EXPECT_FALSE(first.Failed);
    EXPECT_TRUE(second.Failed);
    EXPECT_EQ(desk2.TransactionDepth, 0);
    EXPECT_EQ(historyCount(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1").arg(visit.VisitID)), 1);
    // "N" is desk 1's letter. An "S" would mean that the scanned booking-out had replaced the
    // first one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT BookoutMode FROM VisitsHistory")), vb::Value(QStringLiteral("N")));
    EXPECT_EQ(visitCount(), 0);

    // The second desk's connection is still usable afterwards.
    const VisitEntity next = [&] {
        // Create needs a record it can write the stamp into, so v is a variable inside the lambda
        // while the result can stay const.
        VisitEntity v = newVisit(badge.BadgeID);
        return VisitEntityCreate(desk2, v);
    }();
    EXPECT_FALSE(next.Failed);
    mdlWyADOUtils::WyADOConnectionClose(desk2, false);
}

TEST_P(VisitTest, ADeskBookingOutWhileAnotherIsMidwayWaitsForItAndThenUndoesItsOwn)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Mo")));
    const VisitEntity visit = addVisit(badge.BadgeID);

    // Desk 1 is in the middle of its booking-out: the history row written and
    // the visit deleted, not yet committed.
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionBeginTrans(conn));
    // Runs inside the transaction begun by the test, so its own ending does not commit yet. Its
    // changes stay locked until the commit further down.
    ASSERT_FALSE(VisitEntityBookout(conn, visit, badge, mode(BookoutModeNormal), stampOf("desk1", at(2026, 12, 17, 10, 30)))
                     .Failed);

    // Desk 2, a program of its own with its own connection, books the same
    // visit out at that moment.
    std::atomic<bool> finished{false};
    // These three are written by the thread and read after join(), which orders the accesses;
    // finished is read while the thread runs and so has to be atomic. The -1 shows a booking-out
    // that was never reached.
    HistoricEntity second;
    qint32 depthAfter = -1;
    bool opened = false;
    // File name and password are fetched before the thread starts, so that it does not call into
    // the fixture.
    const QString file = dataFile();
    const vb::Value pw = isPg() ? vb::Value(password()) : vb::Value::missing();
    std::thread desk2([&] {
        auto c = mdlWyADOUtils::WyADOConnectionOpenJet(file, vb::Value::missing(), vb::Value::missing(), pw);
        opened = mdlWyADOUtils::WyADOConnectionIsOpen(c);
        if (opened) {
            second = VisitEntityBookout(c, visit, badge, mode(BookoutModeScanned),
                                        stampOf("Barcode", at(2026, 12, 17, 10, 30, 1)));
            depthAfter = c.TransactionDepth;
        }
        mdlWyADOUtils::WyADOConnectionClose(c, false);
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Has to be read before the commit. After it desk 2 is free to finish, and the flag would no
    // longer say whether it had waited.
    const bool waited = !finished;
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionCommitTrans(conn));
    desk2.join();

    ASSERT_TRUE(opened);
    EXPECT_TRUE(waited) << "desk 2 waits for desk 1's booking-out to end";
    // Once desk 1 commits, desk 2 finds the visit gone and rolls back, so its history row with "S"
    // must not appear.
    EXPECT_TRUE(second.Failed);
    EXPECT_EQ(depthAfter, 0);
    EXPECT_EQ(historyCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BookoutMode FROM VisitsHistory")), vb::Value(QStringLiteral("N")));
    EXPECT_EQ(visitCount(), 0);
    EXPECT_EQ(prompts.count(), 0u);
}

// A desk saving a visit writes its badge row, then the visit's; a booking-out
// of that visit deletes the visit and then expires the badge. Taken in those
// two orders the rows deadlock on PostgreSQL. Both take the badge row first,
// so the booking-out waits for the desk and then goes on.
TEST_P(VisitTest, ABookoutMeetingADeskSaveOfItsVisitWaitsInsteadOfDeadlocking)
{
    if (!isPg())
        GTEST_SKIP() << "SQLite locks the whole file for a writer";
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Quin")), vb::Value::null(), true);
    const VisitEntity visit = addVisit(badge.BadgeID);
    ASSERT_TRUE(badge.ToBeExpired) << "the booking-out writes the badge row too";

    // The desk is midway through its save: the badge row locked and written.
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionBeginTrans(conn));
    // The badge row is locked before anything else, the order a booking-out follows too. If one
    // side took the visit first, each could hold the row the other is waiting for.
    BadgeEntityLockRow(conn, badge.BadgeID);
    BadgeEntity edited = BadgeEntityGet(conn, badge.BadgeID, false);
    edited.Messages = QStringLiteral("Meet at reception");
    ASSERT_FALSE(BadgeEntitySet(conn, edited, stampOf("desk1", at(2026, 12, 17, 10, 30))).Failed);

    // The scanning station books the visit out at that moment.
    HistoricEntity second;
    // Preset to failed, so that a station which never got to book out cannot pass for a success
    // below.
    second.Failed = true;
    bool opened = false;
    const QString file = dataFile();
    const vb::Value pw(password());
    std::thread station([&] {
        auto c = mdlWyADOUtils::WyADOConnectionOpenJet(file, vb::Value::missing(), vb::Value::missing(), pw);
        opened = mdlWyADOUtils::WyADOConnectionIsOpen(c);
        if (opened)
            second = VisitEntityBookout(c, visit, badge, mode(BookoutModeScanned),
                                        stampOf("Barcode", at(2026, 12, 17, 10, 30, 1)));
        mdlWyADOUtils::WyADOConnectionClose(c, false);
    });
    // Time for the booking-out to reach its first lock; nothing is asserted
    // about time, and the outcome below is the same either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The desk's second write: the visit row.
    VisitEntity changed = VisitEntityGet(conn, visit.VisitID, false);
    // Works because the station is held up at the badge row and has not deleted the visit. The
    // visit row is therefore free for the desk to write.
    changed.VehicleReg = vb::Value(QStringLiteral("AB12 CDE"));
    const VisitEntity saved = VisitEntitySet(conn, changed, stampOf("desk1", at(2026, 12, 17, 10, 30)));
    const bool committed = mdlWyADOUtils::WyADOTransactionCommitTrans(conn);
    station.join();

    ASSERT_TRUE(opened);
    EXPECT_FALSE(saved.Failed) << "the desk's save was not chosen as a deadlock victim";
    EXPECT_TRUE(committed);
    EXPECT_FALSE(second.Failed) << "the booking-out went on once the desk's save ended";
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(visitCount(), 0);
    EXPECT_EQ(historyCount(), 1);
    const BadgeEntity after = BadgeEntityGet(conn, badge.BadgeID, false);
    EXPECT_TRUE(after.IsExpired);
    // The station's badge record was read before this message was written. That the message
    // survives shows that expiring the badge does not write the whole stale record back.
    EXPECT_EQ(after.Messages, QStringLiteral("Meet at reception"));
}

// ---- history ----------------------------------------------------------------------

TEST_P(VisitTest, AllFinishedVisitsOfABadgeComeOldestFirstAndNoneGivesOneEmptyRecord)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Meg")));
    const BadgeEntity unused = addBadge(addVisitor(QStringLiteral("Ned")));
    const qint32 host = addHost(QStringLiteral("Pat Host"));

    // A badge without history gives one empty record and not an empty vector, so back() always has
    // an element. Callers must look at Valid, as a size of 1 can mean none.
    const std::vector<HistoricEntity> none = HistoricEntityGetAllByBadge(conn, unused.BadgeID, false);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none.back().Valid);
    EXPECT_FALSE(none.back().Loaded);
    EXPECT_EQ(none.back().HistoricID, 0);

    std::vector<qint32> visits;
    for (int i = 0; i < 3; ++i) {
        VisitEntity v = newVisit(badge.BadgeID);
        v.Host.ID = vb::Value(host);
        const VisitEntity made = VisitEntityCreate(conn, v);
        visits.push_back(made.VisitID);
        // The visits end at 11:00, 12:00 and 13:00, in the order they were made. The last record
        // must therefore show 13:00.
        ASSERT_FALSE(VisitEntityBookout(conn, made, badge, mode(BookoutModeNormal),
                                        stampOf("desk1", at(2026, 12, 17, 11 + i)))
                         .Failed);
    }
    const std::vector<HistoricEntity> all = HistoricEntityGetAllByBadge(conn, badge.BadgeID, true);
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(all[i].Valid);
        EXPECT_TRUE(all[i].Loaded);
        EXPECT_EQ(all[i].VisitID, visits[i]);
        EXPECT_EQ(all[i].Host.Name, QStringLiteral("Pat Host"));
        EXPECT_EQ(all[i].VisitSite.Name, QStringLiteral("Main Site"));
        if (i > 0) {
            // HistoricID grows strictly, so the order is that of booking-out and no row comes
            // twice.
            EXPECT_GT(all[i].HistoricID, all[i - 1].HistoricID);
        }
    }
    EXPECT_EQ(all.back().TimeOut, timeOfDay(13, 0)) << "the latest is last";
    EXPECT_TRUE(HistoricEntityGetAllByBadge(conn, badge.BadgeID, false).back().Host.Name.isEmpty());
}

TEST_P(VisitTest, GetOfAFinishedVisitReadsTheStoredLetterAndItsMode)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Oz")));
    struct Case {
        const char* stored; // nullptr: Null
        const char* letter;
        qint32 mode;
    };
    // The letter is returned just as stored, while the mode is worked out from it without regard
    // to case: "l" stays "l" but gives 4. An unknown "X" is kept as a letter and gives mode 0.
    const Case cases[] = {{"S", "S", 3}, {"l", "l", 4}, {nullptr, "", 0}, {"X", "X", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        // Plain SQL, because a booking-out would never store "l" or "X". Times are written on
        // 1899-12-30 and true as -1, the forms the entity code expects in these columns.
        sql(QStringLiteral("INSERT INTO VisitsHistory (VisitID, BadgeID, DateIn, TimeIn, DateOut, TimeOut, AdminBookOut, "
                           "BookoutMode, VisitSiteID, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (7, %1, "
                           "'2026-12-16 00:00:00', '1899-12-30 09:00:00', '2026-12-16 00:00:00', '1899-12-30 17:00:00', "
                           "-1, %2, 1, '2026-12-16 17:00:00', 'System', '2026-12-16 17:00:00', 'System')")
                .arg(badge.BadgeID)
                .arg(c.stored ? QStringLiteral("'%1'").arg(QLatin1String(c.stored)) : QStringLiteral("NULL")));
        const qint32 id = count(QStringLiteral("SELECT MAX(HistoricID) FROM VisitsHistory"));
        const HistoricEntity h = HistoricEntityGet(conn, id, true);
        ASSERT_TRUE(h.Valid);
        EXPECT_EQ(h.BookoutModeLetter, QLatin1String(c.letter));
        EXPECT_EQ(h.BookoutMode, c.mode);
        EXPECT_TRUE(h.AdminBookOut);
        EXPECT_EQ(h.DateOut, day(2026, 12, 16));
        EXPECT_EQ(h.TimeOut, timeOfDay(17, 0));
        EXPECT_EQ(h.Updated.By, vb::Value(QStringLiteral("System")));
        EXPECT_EQ(h.Company.Name, QStringLiteral("Our Organisation"));
        EXPECT_TRUE(h.Host.ID.isNull());
    }
    for (qint32 id : {0, 999}) {
        const HistoricEntity none = HistoricEntityGet(conn, id, true);
        EXPECT_FALSE(none.Valid);
        EXPECT_FALSE(none.Loaded);
        EXPECT_FALSE(none.Failed);
    }
}

TEST_P(VisitTest, HistoryRowOfAVisitWithoutVehicleHostOrFunctionHoldsNulls)
{
    const BadgeEntity badge = addBadge(addVisitor(QStringLiteral("Pip")));
    const VisitEntity visit = addVisit(badge.BadgeID);
    // Called by itself this writes the history row and leaves the visit alone. The same visit can
    // therefore be used again below, which a full booking-out would not allow.
    const HistoricEntity h = HistoricEntityCreate(conn, visit, mode(BookoutModeScanned), stampOf("Barcode", at(2026, 12, 17, 14, 5, 9)));
    ASSERT_FALSE(h.Failed);
    for (const char* column : {"VehicleReg", "HostID", "FuncID"})
        EXPECT_TRUE(historyColumn(column, h.HistoricID).isNull()) << column;

    // A moment a fraction of a second before midnight is booked out at
    // midnight of the next day, never at midnight of the day before.
    const vb::Date beforeMidnight{at(2026, 12, 17, 23, 59, 59).serial + 0.7 / 86400.0};
    // The serial counts days, so 0.7 / 86400 adds 0.7 seconds. 23:59:59.7 rounds to 24:00:00, and
    // the day must move with it: 18 December at 00:00. Splitting first and rounding afterwards
    // would give 17 December at 00:00, almost a day too early.
    const HistoricEntity late = HistoricEntityCreate(conn, visit, mode(BookoutModeScanned),
                                                     AuditStampMake(vb::Value(beforeMidnight), vb::Value(QStringLiteral("Barcode"))));
    ASSERT_FALSE(late.Failed);
    EXPECT_EQ(late.DateOut, day(2026, 12, 18));
    EXPECT_EQ(late.TimeOut, timeOfDay(0, 0));

    // Mode 0, or an incomplete visit, writes nothing.
    EXPECT_TRUE(HistoricEntityCreate(conn, visit, mode(0), AuditStamp{}).Failed);
    VisitEntity noSite = visit;
    noSite.VisitSite.ID = vb::Value::null();
    EXPECT_TRUE(HistoricEntityCreate(conn, noSite, mode(BookoutModeNormal), AuditStamp{}).Failed);
    // An Empty or missing arrival is no arrival: no history row that could
    // never be read back as a visit.
    for (const vb::Value& absent : {vb::Value(), vb::Value::missing(), vb::Value::null()}) {
        // Day and time are spoiled in separate copies, so each has to be refused on its own
        // account.
        VisitEntity noDay = visit;
        noDay.DateIn = absent;
        EXPECT_TRUE(HistoricEntityCreate(conn, noDay, mode(BookoutModeNormal), AuditStamp{}).Failed);
        VisitEntity noTime = visit;
        noTime.TimeIn = absent;
        EXPECT_TRUE(HistoricEntityCreate(conn, noTime, mode(BookoutModeNormal), AuditStamp{}).Failed);
    }
    // The two rows are the ones written at 14:05:09 and at midnight; none of the refused calls
    // added a third.
    EXPECT_EQ(historyCount(), 2);
}

// ---- mode letters ---------------------------------------------------------------------

#ifndef GANTRO_TEST_POSTGRESQL
TEST(BookoutMode, LettersAndNamesOfEachModeAndBack)
{
    // Needs no database, so it is built with the SQLite tests alone and does not run a second time
    // in the PostgreSQL build.
    struct Case {
        qint32 mode;
        const char* letter;
        const char* name;
    };
    // Modes outside 1 to 4 have no letter but do have a name, "Unknown". An empty letter is what
    // leads to the Null stored for mode 5.
    const Case cases[] = {{1, "N", "Normal"}, {2, "A", "Admin"},   {3, "S", "Scanned"},
                          {4, "L", "Auto-Logout"}, {0, "", "Unknown"}, {5, "", "Unknown"}};
    for (const Case& c : cases) {
        EXPECT_EQ(BookoutModeText(c.mode, true), QLatin1String(c.letter)) << c.mode;
        EXPECT_EQ(BookoutModeText(c.mode, false), QLatin1String(c.name)) << c.mode;
    }
    struct Code {
        vb::Value code;
        qint32 mode;
    };
    // Spaces around the letter and its case do not matter, so " l " gives 4. The whole text has to
    // match: "NA" gives 0 and is not read as "N". Null, Empty and empty text give 0 as well.
    const Code codes[] = {
        {vb::Value(QStringLiteral("N")), 1}, {vb::Value(QStringLiteral("a")), 2},  {vb::Value(QStringLiteral(" S")), 3},
        {vb::Value(QStringLiteral(" l ")), 4}, {vb::Value(QStringLiteral("X")), 0}, {vb::Value(QString()), 0},
        {vb::Value::null(), 0},                {vb::Value(), 0},                    {vb::Value(QStringLiteral("NA")), 0},
    };
    // Null is swapped for a printable text in the message, since CStr cannot turn Null into a
    // string.
    for (const Code& c : codes)
        EXPECT_EQ(BookoutModeFromCode(c.code), c.mode) << vb::CStr(c.code.isNull() ? vb::Value(QStringLiteral("<null>")) : c.code).toStdString();
}
#endif

} // namespace

// TEST_P only describes the tests; without this line to supply the engines as parameters none of
// them would run.
GANTRO_DB_TEST_ENGINES(VisitTest);
