// Badges on a real data file: read, create and change through the entity
// frame, the name look-ups, the expiry setters, the description, and the
// badge housekeeping (expiry check, printed mark, use count). The same body
// runs on PostgreSQL from tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "tests/support/ShellTestSupport.h"

#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "entities/mdlGantroEntities.h"
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

using namespace mdlGantroEntities;
using mdlWyBaseRecords::AuditStamp;
using mdlWyBaseRecords::AuditStampMake;

namespace {

// Exercises the badge functions against a real database and checks their effect twice, in the
// record they return and in the row read back by plain SQL. Tests set the scene with addVisitor
// and addBadge, call the code under test on the shared connection conn, then query the tables
// through count and scalar. The expected times rest on the fixture's fixed "now" of 17 December
// 2026, 10:30, so literal stamps can be compared. The fixture's prompts records message boxes,
// which lets a test demand that a failure is shown or that nothing was. Refusals and races are set
// up after the rows they concern exist.
class BadgeTest : public EntityDbFixture {
protected:
    // A visitor row of company 1; returns its key.
    qint32 addVisitor(const QString& name, qint32 employeeId = 0, qint32 companyId = 1)
    {
        // An empty name and an employee number of 0 or less are stored as NULL. The first arg call
        // fills %1 and %2 in a single pass, and the second fills the marker that remains, %3. The
        // name goes between the quotes as given, so pass one without an apostrophe.
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID, CompanyID) VALUES (%1, %2, %3)")
                .arg(name.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(name),
                     employeeId > 0 ? QString::number(employeeId) : QStringLiteral("NULL"))
                .arg(companyId));
        // The highest key is that of the row just inserted, which holds while keys rise and no one
        // else adds visitors between the two statements.
        return count(QStringLiteral("SELECT MAX(VisitorID) FROM Visitors"));
    }

    // The least a record needs for Create to accept it: a visitor, a visit type and a site.
    // Created is left empty on purpose of the callers that want Create to stamp the operator;
    // addBadge fills it in.
    BadgeEntity newBadge(qint32 visitorId)
    {
        BadgeEntity b = BadgeEntityInit();
        b.Visitor.ID = vb::Value(visitorId);
        b.VisitType.ID = vb::Value(1);
        b.BadgeSite.ID = vb::Value(1);
        b.ValidFrom = at(2026, 12, 17);
        return b;
    }

    // A badge written as the dialogs write one; returns its number.
    qint32 addBadge(qint32 visitorId, const vb::Value& expiresAt = vb::Value::null(), bool toBeExpired = false,
                    bool expired = false)
    {
        BadgeEntity b = newBadge(visitorId);
        b.ExpiresAt = expiresAt;
        b.ToBeExpired = toBeExpired;
        b.IsExpired = expired;
        // With a creator given, Create keeps this stamp instead of the operator's. Rows made here
        // therefore carry "desk1", and later tests read that name as proof that a row was not
        // written again.
        b.Created = deskStamp();
        const BadgeEntity made = BadgeEntityCreate(conn, b);
        // This has to be EXPECT and not ASSERT: the ASSERT macros return without a value, which
        // does not compile in a function that returns the number.
        EXPECT_FALSE(made.Failed);
        return made.BadgeID;
    }

    // Counts the whole table, so tests that compare it with a fixed number rely on starting
    // without badges.
    qint32 badgeCount() { return count(QStringLiteral("SELECT COUNT(*) FROM Badges")); }
};

// ---- Get, Create, Set --------------------------------------------------------

TEST_P(BadgeTest, CreateStoresANewUnprintedUnusedBadgeStampedByTheOperator)
{
    const qint32 visitor = addVisitor(QStringLiteral("Ann Smith"));
    BadgeEntity b = newBadge(visitor);
    // Printed and a use count of 5 are set so that Create has something to ignore: the new badge
    // must come back unprinted with a count of 0, while the message and the expiry are taken over.
    b.BadgePrinted = true;
    b.UsageCount = 5;
    b.Messages = QStringLiteral("Escort at all times");
    b.ExpiresAt = vb::Value(at(2026, 12, 20, 17, 30));
    b.AlertOnOverStay = true;

    const BadgeEntity made = BadgeEntityCreate(conn, b);
    ASSERT_FALSE(made.Failed);
    ASSERT_TRUE(made.Valid);
    EXPECT_GE(made.BadgeID, 1);
    EXPECT_FALSE(made.BadgePrinted);
    EXPECT_EQ(made.UsageCount, 0);
    EXPECT_EQ(made.Visitor.Name, QStringLiteral("Ann Smith"));
    EXPECT_EQ(made.VisitType.Name, QStringLiteral("V"));
    EXPECT_EQ(made.VisitType.Text2, QStringLiteral("Visitor"));
    EXPECT_EQ(made.Messages, QStringLiteral("Escort at all times"));
    EXPECT_EQ(made.ValidFrom, at(2026, 12, 17));
    EXPECT_EQ(made.ExpiresAt, vb::Value(at(2026, 12, 20, 17, 30)));
    EXPECT_TRUE(made.AlertOnOverStay);
    // A record without a creator is stamped with the operator and now, both pairs alike.
    const AuditStamp now = operatorNow();
    EXPECT_EQ(made.Created.By, now.By);
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(made.Updated.By, now.By);
    EXPECT_EQ(made.Updated.At, made.Created.At);
    EXPECT_EQ(b.Created.By, now.By) << "the caller's record holds the stamp used";
    // Names the view does not carry come only by look-up.
    EXPECT_TRUE(made.Company.Name.isEmpty());
    // newBadge sets no company. The 1 is the company of the visitor's row, where addVisitor puts
    // it by default.
    EXPECT_EQ(made.Company.ID, vb::Value(1));
}

TEST_P(BadgeTest, CreateRefusesABadgeWithoutVisitorTypeOrSiteAndWritesNothing)
{
    const qint32 visitor = addVisitor(QStringLiteral("Ann"));
    // Each case spoils one reference of an otherwise complete record. The lambdas capture nothing,
    // which is what lets them convert to plain function pointers.
    struct Case {
        const char* missing;
        void (*clear)(BadgeEntity&);
    };
    // Null and 0 both count as a missing reference; the Set test below adds -1.
    const Case cases[] = {
        {"visitor", [](BadgeEntity& b) { b.Visitor.ID = vb::Value::null(); }},
        {"visit type", [](BadgeEntity& b) { b.VisitType.ID = vb::Value(0); }},
        {"site", [](BadgeEntity& b) { b.BadgeSite.ID = vb::Value(0); }},
    };
    for (const Case& c : cases) {
        // A fresh record for each round keeps the cases apart: exactly one reference is missing at
        // a time, so the refusal can be put down to that one.
        BadgeEntity b = newBadge(visitor);
        c.clear(b);
        const BadgeEntity made = BadgeEntityCreate(conn, b);
        EXPECT_TRUE(made.Failed) << c.missing;
        EXPECT_FALSE(made.Valid) << c.missing;
        EXPECT_EQ(made.BadgeID, 0) << c.missing;
    }
    EXPECT_EQ(badgeCount(), 0);
}

TEST_P(BadgeTest, GetWithNamesLooksUpCompanyAndSiteAndDropsDanglingReferences)
{
    sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Acme Ltd')"));
    // The database assigns the key, so it is read back by the name before the visitor can refer to
    // it.
    const qint32 acme = count(QStringLiteral("SELECT CompanyID FROM Companies WHERE CompanyName = 'Acme Ltd'"));
    const qint32 visitor = addVisitor(QStringLiteral("Bob"), 0, acme);
    const qint32 id = addBadge(visitor);

    const BadgeEntity plain = BadgeEntityGet(conn, id, false);
    ASSERT_TRUE(plain.Valid);
    // The key is present without look-ups, because it comes with the badge's row; only the name
    // needs the third argument to be true.
    EXPECT_EQ(plain.Company.ID, vb::Value(acme));
    EXPECT_TRUE(plain.Company.Name.isEmpty());
    EXPECT_TRUE(plain.BadgeSite.Name.isEmpty());

    const BadgeEntity named = BadgeEntityGet(conn, id, true);
    ASSERT_TRUE(named.Valid);
    EXPECT_EQ(named.Company.Name, QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(named.Company.Text2.isEmpty()) << "a look-up gives no second text";
    EXPECT_EQ(named.BadgeSite.Name, QStringLiteral("Main Site"));

    // A site that is gone: the number stays without names, and becomes the
    // empty reference with them.
    sql(QStringLiteral("UPDATE Badges SET BadgeSiteID = 77 WHERE BadgeID = %1").arg(id));
    // Without look-ups nothing checks the number, so 77 comes back as stored. The read with names
    // below is the one that finds no site behind it.
    EXPECT_EQ(BadgeEntityGet(conn, id, false).BadgeSite.ID, vb::Value(77));
    const BadgeEntity dangling = BadgeEntityGet(conn, id, true);
    EXPECT_TRUE(dangling.Valid);
    EXPECT_TRUE(dangling.BadgeSite.ID.isNull());
    EXPECT_TRUE(dangling.BadgeSite.Name.isEmpty());
}

TEST_P(BadgeTest, GetOfNoBadgeIsTheEmptyRecordAndANullValidFromReadsAs2000)
{
    // Zero, a negative number and an unused key all give an empty record with Failed false.
    // Callers can thus tell "no such badge" from a read that went wrong.
    for (qint32 id : {0, -3, 999}) {
        const BadgeEntity none = BadgeEntityGet(conn, id, true);
        EXPECT_FALSE(none.Valid) << id;
        EXPECT_FALSE(none.Loaded) << id;
        EXPECT_FALSE(none.Failed) << id;
    }
    // The visitor carries employee number 4, which the badge record must hand on as EmployeeID 4
    // with IsEmployee true.
    const qint32 visitor = addVisitor(QStringLiteral("Carol"), 4);
    const qint32 id = addBadge(visitor);
    // addBadge always stores a start date, so the Null has to be put there by plain SQL.
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = NULL WHERE BadgeID = %1").arg(id));
    const BadgeEntity b = BadgeEntityGet(conn, id, false);
    ASSERT_TRUE(b.Valid);
    EXPECT_TRUE(b.Loaded);
    EXPECT_EQ(b.ValidFrom, at(2000, 1, 1));
    EXPECT_EQ(b.EmployeeID, 4);
    EXPECT_TRUE(b.IsEmployee);
    EXPECT_TRUE(b.ExpiresAt.isNull());
    EXPECT_EQ(BadgeEntityDescribe(b), QStringLiteral("Carol - #") + vb::Format(vb::Value(id), QStringLiteral("000000")));
}

TEST_P(BadgeTest, SetWritesTheRecordAndItsStampAndReturnsTheRowAsReRead)
{
    const qint32 visitor = addVisitor(QStringLiteral("Dan"));
    const qint32 other = addVisitor(QStringLiteral("Eve"));
    const qint32 id = addBadge(visitor);
    BadgeEntity b = BadgeEntityGet(conn, id, true);
    // Only the key changes, and b still holds the name "Dan". That saved shows "Eve" proves that
    // the name was read anew and not copied from the caller's record.
    b.Visitor.ID = vb::Value(other);
    b.Messages = QString();
    b.BadgePrinted = true;
    b.ExpiresAt = vb::Value(at(2027, 1, 31, 18));
    b.ToBeExpired = true;
    // 11:00 and "jbloggs" differ from the fixture's 10:30 and its operator, so the checks can tell
    // a stamp that was used from one that Set made up itself.
    const AuditStamp given = AuditStampMake(vb::Value(at(2026, 12, 17, 11)), vb::Value(QStringLiteral("jbloggs")));

    const BadgeEntity saved = BadgeEntitySet(conn, b, given);
    ASSERT_FALSE(saved.Failed);
    ASSERT_TRUE(saved.Valid);
    EXPECT_EQ(saved.Visitor.Name, QStringLiteral("Eve"));
    EXPECT_TRUE(saved.BadgePrinted);
    EXPECT_TRUE(saved.ToBeExpired);
    EXPECT_EQ(saved.ExpiresAt, vb::Value(at(2027, 1, 31, 18)));
    // b was read with names, so an empty company name here also shows that the result is not just
    // b handed back.
    EXPECT_TRUE(saved.Company.Name.isEmpty()) << "the re-read is without names";
    EXPECT_EQ(saved.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_EQ(saved.Updated.At, vb::Value(at(2026, 12, 17, 11)));
    EXPECT_EQ(saved.Created.By, vb::Value(QStringLiteral("desk1"))) << "a Set never touches Created";
    // Set writes the stamp it used into the caller's record as well, so b.Updated matches the row
    // after a successful save.
    EXPECT_EQ(b.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Messages FROM Badges WHERE BadgeID = %1").arg(id)).isNull())
        << "an empty text is stored as Null";

    // A stamp without By: the operator and now.
    const BadgeEntity again = BadgeEntitySet(conn, b, AuditStamp{});
    ASSERT_FALSE(again.Failed);
    EXPECT_EQ(again.Updated.By, operatorNow().By);
    EXPECT_EQ(again.Updated.At, vb::Value(at(2026, 12, 17, 10, 30)));
    // The operator's stamp has replaced "jbloggs" from the first save in the caller's record too.
    EXPECT_EQ(b.Updated.By, operatorNow().By);
}

TEST_P(BadgeTest, SetRefusesAnInvalidOrIncompleteRecordAndLeavesTheCallersStamp)
{
    const qint32 id = addBadge(addVisitor(QStringLiteral("Fay")));
    // Covers both guards of Set: the record itself (Valid and the key) and the three references,
    // each with a different kind of empty value, namely 0, Null and -1.
    struct Case {
        const char* what;
        void (*spoil)(BadgeEntity&);
    };
    const Case cases[] = {
        {"not valid", [](BadgeEntity& b) { b.Valid = false; }},
        {"no key", [](BadgeEntity& b) { b.BadgeID = 0; }},
        {"no visitor", [](BadgeEntity& b) { b.Visitor.ID = vb::Value(0); }},
        {"no visit type", [](BadgeEntity& b) { b.VisitType.ID = vb::Value::null(); }},
        {"no site", [](BadgeEntity& b) { b.BadgeSite.ID = vb::Value(-1); }},
    };
    for (const Case& c : cases) {
        BadgeEntity b = BadgeEntityGet(conn, id, false);
        // Take the copy before the call. On success Set overwrites b.Updated, and the checks below
        // are there to show that a refusal does not.
        const AuditStamp before = b.Updated;
        // A change that must not arrive. addBadge stores no message, so the column still being
        // Null after the loop shows that none of the refused saves got through.
        b.Messages = QStringLiteral("changed");
        c.spoil(b);
        const BadgeEntity r = BadgeEntitySet(conn, b, AuditStamp{});
        EXPECT_TRUE(r.Failed) << c.what;
        EXPECT_FALSE(r.Valid) << c.what;
        EXPECT_EQ(b.Updated.By, before.By) << c.what;
        EXPECT_EQ(b.Updated.At, before.At) << c.what;
    }
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Messages FROM Badges WHERE BadgeID = %1").arg(id)).isNull());
}

TEST_P(BadgeTest, SetOfABadgeDeletedAtAnotherDeskFails)
{
    const qint32 id = addBadge(addVisitor(QStringLiteral("Gus")));
    BadgeEntity b = BadgeEntityGet(conn, id, false);
    sql(QStringLiteral("DELETE FROM Badges WHERE BadgeID = %1").arg(id));
    // Set must notice that its row is gone and report it. The count of 0 afterwards shows that it
    // does not quietly insert the badge again.
    const BadgeEntity r = BadgeEntitySet(conn, b, AuditStamp{});
    EXPECT_TRUE(r.Failed);
    EXPECT_EQ(badgeCount(), 0);
}

// ---- a write that fails half-way writes nothing -----------------------------------

TEST_P(BadgeTest, ACreateThatFailsAtOneColumnAddsNoRowAndARetryAddsExactlyOne)
{
    const qint32 visitor = addVisitor(QStringLiteral("Hal"));
    BadgeEntity b = newBadge(visitor);
    b.ExpiresAt = vb::Value(QStringLiteral("next week")); // no date: the column refuses it
    b.Messages = QStringLiteral("first try");
    const BadgeEntity r = BadgeEntityCreate(conn, b);
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ(badgeCount(), 0) << "the columns before the failing one were not saved";

    // The same record is used again with only the date put right. One row in total shows that the
    // failed attempt left nothing behind that the retry would add to.
    b.ExpiresAt = vb::Value(at(2026, 12, 24));
    const BadgeEntity retry = BadgeEntityCreate(conn, b);
    EXPECT_FALSE(retry.Failed);
    EXPECT_EQ(badgeCount(), 1);
}

TEST_P(BadgeTest, ASetThatFailsAtOneColumnChangesNothing)
{
    const qint32 id = addBadge(addVisitor(QStringLiteral("Ida")));
    BadgeEntity b = BadgeEntityGet(conn, id, false);
    b.Messages = QStringLiteral("should not land");
    b.ExpiresAt = vb::Value(QStringLiteral("never"));
    // The stamp "x" is there to be looked for: the row must still name "desk1", because the
    // message, the stamp and the refused expiry are saved together or not at all.
    const BadgeEntity r = BadgeEntitySet(conn, b, AuditStampMake(vb::Value(at(2026, 12, 17, 12)), vb::Value(QStringLiteral("x"))));
    EXPECT_TRUE(r.Failed);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Messages FROM Badges WHERE BadgeID = %1").arg(id)).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(id)),
              vb::Value(QStringLiteral("desk1")));
}

// A desk reads the badge when the operator chooses the visitor and writes it
// back at OK; uses counted in between (by another desk, by the station) stay
// counted, and a record's own count is never written.
TEST_P(BadgeTest, SetKeepsTheUsesCountedSinceTheBadgeWasRead)
{
    const qint32 id = addBadge(addVisitor(QStringLiteral("Una")));
    sql(QStringLiteral("UPDATE Badges SET UsageCount = 2 WHERE BadgeID = %1").arg(id));
    // Traced through: the record is read with 2 uses, one more is counted in the table, which
    // makes 3, and then the record is saved. Writing its own 2 back would lose that use.
    BadgeEntity readEarlier = BadgeEntityGet(conn, id, false);
    ASSERT_EQ(readEarlier.UsageCount, 2);
    sql(QStringLiteral("UPDATE Badges SET UsageCount = UsageCount + 1 WHERE BadgeID = %1").arg(id));

    readEarlier.Messages = QStringLiteral("Escort to the loading bay");
    const BadgeEntity saved = BadgeEntitySet(conn, readEarlier, AuditStamp{});
    ASSERT_FALSE(saved.Failed);
    EXPECT_EQ(saved.Messages, QStringLiteral("Escort to the loading bay"));
    EXPECT_EQ(saved.UsageCount, 3) << "the use counted after the read is kept";

    BadgeEntity wrong = saved;
    // A count changed in the record is no error, only without effect: the save succeeds and the
    // table stays at 3, not 40.
    wrong.UsageCount = 40;
    EXPECT_FALSE(BadgeEntitySet(conn, wrong, AuditStamp{}).Failed);
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(id)), 3);
}

// Another desk prints the badge (its own connection) while this one holds
// the record read before: the save keeps the print. A record that says
// printed marks the badge printed.
TEST_P(BadgeTest, SetKeepsAPrintMadeElsewhereSinceTheBadgeWasRead)
{
    // A connection of its own, so the print reaches the database without passing through conn, as
    // it would from another desk. Only PostgreSQL is given a password.
    mdlWyADOUtils::ADOConnectionInfo other = mdlWyADOUtils::WyADOConnectionOpenJet(
        dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(other));
    // The result is an "or" of the two marks, so the three combinations with at least one of them
    // set must all end up printed. The first matters most: a record that says "not printed" must
    // not clear a print.
    const struct {
        const char* what;
        bool printedElsewhere;
        bool recordSays;
    } cases[] = {
        {"printed elsewhere after the read", true, false},
        {"the caller marks it printed", false, true},
        {"printed elsewhere, the caller marks it too", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new badge for every case, since a printed badge would make the next case pass without
        // proving anything; the ASSERT after the read checks the starting point.
        const qint32 id = addBadge(addVisitor(QStringLiteral("Pat")));
        BadgeEntity readEarlier = BadgeEntityGet(conn, id, false);
        ASSERT_FALSE(readEarlier.BadgePrinted);
        if (c.printedElsewhere)
            ASSERT_TRUE(mdlWyADOUtils::WyADOExecuteSQL(
                other, QStringLiteral("UPDATE Badges SET BadgePrinted = -1 WHERE BadgeID = %1").arg(id), false));
        // The changed message shows that the save really wrote the row, so the kept print is not
        // simply the result of nothing having happened.
        readEarlier.Messages = QStringLiteral("Escort to the loading bay");
        readEarlier.BadgePrinted = c.recordSays;
        const BadgeEntity saved = BadgeEntitySet(conn, readEarlier, AuditStamp{});
        ASSERT_FALSE(saved.Failed);
        EXPECT_EQ(saved.Messages, QStringLiteral("Escort to the loading bay"));
        EXPECT_TRUE(saved.BadgePrinted);
        // True is stored as -1 in these tables, not 1, so raw SQL has to compare with -1.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Badges WHERE BadgeID = %1 AND BadgePrinted = -1").arg(id)), 1);
    }
    mdlWyADOUtils::WyADOConnectionClose(other, false);
}

TEST_P(BadgeTest, AWriteTheDatabaseRefusesReportsFailureAndLeavesNoRow)
{
    // From here on the database itself turns down inserts and updates of badges whose message is
    // "refuse". The badge added next has no message and so passes.
    refuseWrites(QStringLiteral("Badges"), {"INSERT", "UPDATE"}, QStringLiteral("NEW.Messages = 'refuse'"));
    const qint32 visitor = addVisitor(QStringLiteral("Jo"));
    const qint32 id = addBadge(visitor);

    BadgeEntity b = newBadge(visitor);
    b.Messages = QStringLiteral("refuse");
    const BadgeEntity created = BadgeEntityCreate(conn, b);
    EXPECT_TRUE(created.Failed);
    EXPECT_EQ(badgeCount(), 1);

    BadgeEntity existing = BadgeEntityGet(conn, id, false);
    existing.Messages = QStringLiteral("refuse");
    existing.UsageCount = 9;
    const BadgeEntity set = BadgeEntitySet(conn, existing, AuditStamp{});
    EXPECT_TRUE(set.Failed);
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(id)), 0);

    // Inside a caller's transaction the failure leaves the transaction usable:
    // the caller rolls back (or goes on) as it decides.
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionBeginTrans(conn));
    // PostgreSQL blocks a transaction after a failed statement until it is rolled back, at least
    // to a savepoint. The second create can only succeed if the first one cleaned up its own
    // failure.
    EXPECT_TRUE(BadgeEntityCreate(conn, b).Failed);
    BadgeEntity fine = newBadge(visitor);
    EXPECT_FALSE(BadgeEntityCreate(conn, fine).Failed);
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionCommitTrans(conn));
    // The badge from addBadge plus the one created in the transaction make 2; the two refused
    // creates add nothing.
    EXPECT_EQ(badgeCount(), 2);
}

// ---- expiry setters ------------------------------------------------------------------

TEST_P(BadgeTest, ExpirySettersMarkOnceAndLeaveAMarkedBadgeUntouched)
{
    // Both setters share one signature and one set of rules, so the same body runs for each, and
    // the column name picks the field to look at.
    struct Setter {
        const char* column;
        bool (*set)(mdlWyADOUtils::ADOConnectionInfo&, qint32, const AuditStamp&);
    };
    const Setter setters[] = {{"IsExpired", BadgeEntitySetExpired}, {"ToBeExpired", BadgeEntitySetToBeExpired}};
    const qint32 visitor = addVisitor(QStringLiteral("Kim"));
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.column);
        const qint32 id = addBadge(visitor);
        const AuditStamp first = AuditStampMake(vb::Value(at(2026, 12, 17, 9)), vb::Value(QStringLiteral("first")));
        EXPECT_TRUE(s.set(conn, id, first));
        EXPECT_EQ(count(QStringLiteral("SELECT %1 FROM Badges WHERE BadgeID = %2").arg(QLatin1String(s.column)).arg(id)), -1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(id)), vb::Value(QStringLiteral("first")));

        // Already marked: True, and the stamp stays.
        EXPECT_TRUE(s.set(conn, id, AuditStamp{}));
        EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(id)), vb::Value(QStringLiteral("first")));
        EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedAt FROM Badges WHERE BadgeID = %1").arg(id)), vb::Value(at(2026, 12, 17, 9)));

        // No badge number, or no such badge: False.
        EXPECT_FALSE(s.set(conn, 0, AuditStamp{}));
        EXPECT_FALSE(s.set(conn, 4242, AuditStamp{}));
    }
    EXPECT_EQ(prompts.count(), 0u) << "nothing went wrong, so no box";
}

TEST_P(BadgeTest, ExpiringAVisitorsBadgesStampsEachOpenOneAlike)
{
    const qint32 visitor = addVisitor(QStringLiteral("Lee"));
    const qint32 other = addVisitor(QStringLiteral("Max"));
    const qint32 a = addBadge(visitor);
    const qint32 b = addBadge(visitor);
    // Already expired before the call. Its "desk1" stamp must survive, because the setter passes
    // over badges that are no longer open.
    const qint32 done = addBadge(visitor, vb::Value::null(), false, true);
    const qint32 theirs = addBadge(other);

    // An empty stamp is settled as the operator and now, and both open badges must get that same
    // pair.
    EXPECT_TRUE(BadgeEntitySetExpiredByVisitor(conn, vb::Value(visitor), AuditStamp{}));
    const vb::Value by = operatorNow().By;
    for (qint32 id : {a, b}) {
        EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(id)), -1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(id)), by);
        EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedAt FROM Badges WHERE BadgeID = %1").arg(id)),
                  vb::Value(at(2026, 12, 17, 10, 30)));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(done)),
              vb::Value(QStringLiteral("desk1")));
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(theirs)), 0);

    // Nothing left to expire still counts as done; no visitor does not.
    EXPECT_TRUE(BadgeEntitySetExpiredByVisitor(conn, vb::Value(visitor), AuditStamp{}));
    EXPECT_FALSE(BadgeEntitySetExpiredByVisitor(conn, vb::Value::null(), AuditStamp{}));
}

TEST_P(BadgeTest, AnExpirySetterThatIsRefusedReportsItAndReturnsFalse)
{
    const qint32 id = addBadge(addVisitor(QStringLiteral("Ned")));
    // The condition looks only at writes that set the expired mark, so the failure comes from the
    // setter's own update and not from the set-up.
    refuseWrites(QStringLiteral("Badges"), {"INSERT", "UPDATE"}, QStringLiteral("NEW.IsExpired = -1"));
    EXPECT_FALSE(BadgeEntitySetExpired(conn, id, AuditStamp{}));
    ASSERT_GE(prompts.count(), 1u);
    // The box carries the name of the function that failed as its title, which is how the tests
    // tell who reported.
    EXPECT_EQ(prompts.last().title, QStringLiteral("BadgeEntitySetExpired"));
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(id)), 0);
}

// ---- desks racing on badges ------------------------------------------------------------

TEST_P(BadgeTest, ABadgeExpiredElsewhereMeanwhileIsNothingToDoForEitherExpiry)
{
    struct Case {
        const char* what;
        bool check; // the expiry check; else the visitor's setter
    };
    for (const Case& c : {Case{"expiry check", true}, Case{"visitor badges", false}}) {
        SCOPED_TRACE(c.what);
        const qint32 visitor = addVisitor(QString::fromLatin1(c.what).left(8));
        const qint32 a = addBadge(visitor, vb::Value::null(), true);
        const qint32 b = addBadge(visitor, vb::Value::null(), true);
        const qint32 d = addBadge(visitor, vb::Value::null(), true);
        // Stands in for another desk at a fixed moment: as soon as badge a is written as expired,
        // b and d become expired too, stamped "station". The loop over the visitor's badges then
        // meets two that are already done.
        expireOthersWhenExpired(a, {b, d});
        // The braces can be left out although the else follows a gtest macro: the macros are built
        // so that a following else belongs to the outer if.
        if (c.check)
            EXPECT_EQ(mdlGantroCommon::GantroBadgesExpiredCheck(conn, vb::Value(visitor)), 1)
                << "only what this check expired is counted";
        else
            EXPECT_TRUE(BadgeEntitySetExpiredByVisitor(conn, vb::Value(visitor), AuditStamp{}));
        for (qint32 id : {a, b, d})
            EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(id)), -1);
        for (qint32 id : {b, d})
            EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(id)),
                      vb::Value(QStringLiteral("station")))
                << "the other desk's stamp stays";
        EXPECT_EQ(prompts.count(), 0u);
        // The next case sets up its own race under the same name, so this one has to go first.
        // PostgreSQL wants the table named in the statement and keeps the trigger's function as a
        // separate object, dropped after the trigger that uses it.
        sql(QStringLiteral("DROP TRIGGER race_expiry") + (isPg() ? QStringLiteral(" ON Badges") : QString()));
        if (isPg())
            sql(QStringLiteral("DROP FUNCTION race_expiry()"));
    }
}

TEST_P(BadgeTest, TheSingleSetterFindsABadgeExpiredElsewhereDone)
{
    const qint32 visitor = addVisitor(QStringLiteral("Una"));
    const qint32 a = addBadge(visitor);
    const qint32 b = addBadge(visitor);
    expireOthersWhenExpired(a, {b});
    EXPECT_TRUE(BadgeEntitySetExpired(conn, a, AuditStamp{}));
    // Badge b was expired by the race while a was being written. For the caller that is success,
    // since the badge is in the wanted state, and the other desk's stamp stays.
    EXPECT_TRUE(BadgeEntitySetExpired(conn, b, AuditStamp{}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(b)), vb::Value(QStringLiteral("station")));
    EXPECT_FALSE(BadgeEntitySetExpired(conn, 99999, AuditStamp{})) << "no such badge";
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(BadgeTest, ExpiringAVisitorsBadgesPassesOverARefusedOneAndReportsItOnce)
{
    const qint32 visitor = addVisitor(QStringLiteral("Vic"));
    const qint32 a = addBadge(visitor);
    const qint32 refused = addBadge(visitor);
    const qint32 d = addBadge(visitor);
    // Only updates of the middle badge are refused, so there is one badge before it and one after
    // it to show whether the work goes on.
    refuseWrites(QStringLiteral("Badges"), {"UPDATE"}, QStringLiteral("NEW.BadgeID = %1").arg(refused));
    // One refusal makes the whole answer False even though the other two badges were expired; the
    // caller learns that something is left, not which badge.
    EXPECT_FALSE(BadgeEntitySetExpiredByVisitor(conn, vb::Value(visitor), AuditStamp{}));
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(a)), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(refused)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(d)), -1)
        << "a barred visitor's later badge is not left usable";
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("BadgeEntitySetExpiredByVisitor"));
}

TEST_P(BadgeTest, DesksExpiringOneVisitorsBadgesAtOnceExpireEachOnceWithoutABox)
{
    const qint32 visitor = addVisitor(QStringLiteral("Wes"));
    QList<qint32> ids;
    // All of them are flagged as to be expired, so the expiry check and the two setters compete
    // for the same 24 rows.
    for (int i = 0; i < 24; ++i)
        ids << addBadge(visitor, vb::Value::null(), true);
    // The desks run at the same time and share these two counters, hence atomics.
    std::atomic<int> failures{0}, expired{0};
    atOnce(3, [&](mdlWyADOUtils::ADOConnectionInfo& c, int desk) {
        // Desk 0 runs the expiry check, desks 1 and 2 the visitor's setter under their own names,
        // each on the connection handed to it.
        if (desk == 0) {
            expired += mdlGantroCommon::GantroBadgesExpiredCheck(c, vb::Value(visitor));
        } else if (!BadgeEntitySetExpiredByVisitor(c, vb::Value(visitor), AuditStampMake(vb::Value(at(2026, 12, 17, 10, 0)),
                                                                                           vb::Value(QStringLiteral("desk%1").arg(desk))))) {
            ++failures;
        }
    });
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Badges WHERE VisitorID = %1 AND IsExpired = -1").arg(visitor)), 24);
    // How many rows the check wins depends on timing, so only the upper limit can be tested. More
    // than 24 would mean that a badge was counted without having been expired by the check.
    EXPECT_LE(expired.load(), 24);
    EXPECT_EQ(prompts.count(), 0u);
}

// ---- description -----------------------------------------------------------------------

#ifndef GANTRO_TEST_POSTGRESQL
TEST(BadgeDescribe, NamesTheBadgeByHolderAndDateOrNumber)
{
    // Needs no database, only a record built in memory. The steps build on each other: each one
    // adds a field and the description becomes more specific.
    BadgeEntity b = BadgeEntityInit();
    // A record that is not Valid has no description of its own, whatever else it holds.
    EXPECT_EQ(BadgeEntityDescribe(b), QStringLiteral("Unknown"));
    b.Valid = true;
    b.BadgeID = 42;
    EXPECT_EQ(BadgeEntityDescribe(b), QStringLiteral("#000042"));
    // The blanks around the name are there to show that it is trimmed before the number is joined
    // on.
    b.Visitor.Name = QStringLiteral("  Ann Smith ");
    EXPECT_EQ(BadgeEntityDescribe(b), QStringLiteral("Ann Smith - #000042"));
    // Until now the start date was the one from BadgeEntityInit, which counts as none. A real date
    // takes the place of the number in the text.
    b.ValidFrom = at(2024, 3, 5);
    EXPECT_EQ(BadgeEntityDescribe(b),
              QStringLiteral("Ann Smith - ") + vb::Format(vb::Value(b.ValidFrom), mdlGantroCommon::SystemDateFormat(true)));
}
#endif

// ---- name look-ups ------------------------------------------------------------------------

TEST_P(BadgeTest, NameLookUpsGiveKeyAndNameWithoutSecondText)
{
    sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID) VALUES ('Pat Host', 1)"));
    const qint32 emp = count(QStringLiteral("SELECT MAX(EmployeeID) FROM Employees"));
    // A host row points to an employee and is given no name here, so the look-up has to fetch "Pat
    // Host" from the employee.
    sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (%1)").arg(emp));
    const qint32 host = count(QStringLiteral("SELECT MAX(HostID) FROM Hosts"));
    sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('Meeting')"));
    const qint32 func = count(QStringLiteral("SELECT MAX(FuncID) FROM Functions"));

    struct Case {
        const char* what;
        GenericREF (*get)(mdlWyADOUtils::ADOConnectionInfo&, const vb::Value&);
        qint32 id;
        const char* name;
    };
    const Case cases[] = {
        {"company", CompanyREFGet, 1, "Our Organisation"},
        {"site", SiteREFGet, 1, "Main Site"},
        {"host", HostREFGet, host, "Pat Host"},
        {"function", FunctionREFGet, func, "Meeting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GenericREF found = c.get(conn, vb::Value(c.id));
        EXPECT_EQ(vb::CLng(found.ID), c.id);
        EXPECT_EQ(found.Name, QLatin1String(c.name));
        EXPECT_TRUE(found.Text2.isEmpty());
        // An unknown key comes back as the empty reference, not as 9999 without a name. This is
        // the same rule that empties a dangling site when a badge is read with names.
        const GenericREF missing = c.get(conn, vb::Value(9999));
        EXPECT_TRUE(missing.ID.isNull());
        EXPECT_TRUE(missing.Name.isEmpty());
        const GenericREF none = c.get(conn, vb::Value::null());
        EXPECT_TRUE(none.ID.isNull());
    }
    // A Null ID is answered without a query: even a closed connection gives no box.
    mdlWyADOUtils::ADOConnectionInfo closed;
    EXPECT_TRUE(CompanyREFGet(closed, vb::Value::null()).ID.isNull());
    EXPECT_EQ(prompts.count(), 0u);
}

// ---- badge housekeeping -------------------------------------------------------------------

TEST_P(BadgeTest, ExpiryCheckExpiresWhatIsPastOrFlaggedAndStampsItAutomatic)
{
    const qint32 visitor = addVisitor(QStringLiteral("Olga"));
    const qint32 other = addVisitor(QStringLiteral("Paul"));
    // The last two flags differ only for badges of other visitors: the first run is limited to one
    // visitor, the later ones are not. The key comes last with a default, so the rows below can
    // leave it out.
    struct Case {
        const char* what;
        qint32 visitor;
        vb::Value expiresAt;
        bool toBeExpired;
        bool expired;          // already expired before the check
        bool expiredByCheck;   // expired by the check for all visitors
        bool expiredForVisitor; // expired by the check for `visitor` only
        qint32 id = 0;
    };
    // The border is the start of today, not the present moment. At 10:30 on 17 December a badge
    // that ran out at 00:01 the same day is kept, while 23:59 the day before is expired. The flag
    // expires a badge whatever its date, and no date without the flag never does.
    std::vector<Case> cases = {
        {"yesterday 23:59", visitor, vb::Value(at(2026, 12, 16, 23, 59)), false, false, true, true},
        {"today 00:00", visitor, vb::Value(at(2026, 12, 17)), false, false, false, false},
        {"today 00:01", visitor, vb::Value(at(2026, 12, 17, 0, 1)), false, false, false, false},
        {"future", visitor, vb::Value(at(2027, 1, 1)), false, false, false, false},
        {"to be expired, future", visitor, vb::Value(at(2027, 1, 1)), true, false, true, true},
        {"to be expired, no date", visitor, vb::Value::null(), true, false, true, true},
        {"no date, not flagged", visitor, vb::Value::null(), false, false, false, false},
        {"already expired", visitor, vb::Value(at(2026, 1, 1)), false, true, false, false},
        {"another visitor's, past", other, vb::Value(at(2026, 12, 1)), false, false, true, false},
    };
    // The loop takes the cases by reference, not const, because the new key has to stay in the
    // case for the checks after each run.
    for (Case& c : cases)
        c.id = addBadge(c.visitor, c.expiresAt, c.toBeExpired, c.expired);

    // Three of this visitor's badges qualify: yesterday's, and the two flagged ones. The one
    // already expired is not counted again, and the other visitor's is left for the next run,
    // which finds just that 1.
    EXPECT_EQ(mdlGantroCommon::GantroBadgesExpiredCheck(conn, vb::Value(visitor)), 3);
    for (const Case& c : cases)
        EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(c.id)),
                  (c.expired || c.expiredForVisitor) ? -1 : 0)
            << c.what;
    EXPECT_EQ(mdlGantroCommon::GantroBadgesExpiredCheck(conn, vb::Value(0)), 1) << "visitor 0 checks everyone";
    EXPECT_EQ(mdlGantroCommon::GantroBadgesExpiredCheck(conn), 0) << "a second check finds nothing";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool expired = c.expired || c.expiredByCheck;
        EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(c.id)), expired ? -1 : 0);
        if (c.expiredByCheck) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(c.id)),
                      vb::Value(QStringLiteral("Automatic")));
            EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedAt FROM Badges WHERE BadgeID = %1").arg(c.id)),
                      vb::Value(at(2026, 12, 17, 10, 30)));
        } else {
            // Covers both the badges that stay valid and the one expired beforehand: a row the
            // check does not expire keeps its old stamp.
            EXPECT_EQ(scalar(QStringLiteral("SELECT UpdatedBy FROM Badges WHERE BadgeID = %1").arg(c.id)),
                      vb::Value(QStringLiteral("desk1")));
        }
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(BadgeTest, ExpiryCheckPassesOverARefusedRowAndCountsOnlyWhatItWrote)
{
    const qint32 visitor = addVisitor(QStringLiteral("Quin"));
    const qint32 first = addBadge(visitor, vb::Value::null(), true);
    const qint32 refused = addBadge(visitor, vb::Value::null(), true);
    const qint32 third = addBadge(visitor, vb::Value::null(), true);
    // Refuses only the write that would expire the middle badge. Three badges are flagged and one
    // is refused, so the check must answer 2.
    refuseWrites(QStringLiteral("Badges"), {"INSERT", "UPDATE"},
                 QStringLiteral("NEW.BadgeID = %1 AND NEW.IsExpired = -1").arg(refused));

    EXPECT_EQ(mdlGantroCommon::GantroBadgesExpiredCheck(conn), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(first)), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(refused)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(third)), -1)
        << "the badges after the refused one are still expired";
    ASSERT_EQ(prompts.count(), 1u) << "the failure is reported once";
    EXPECT_EQ(prompts.records().back().title, QStringLiteral("GantroBadgesExpiredCheck"));
}

TEST_P(BadgeTest, ExpiryCheckGivesZeroWhenItsQueryCannotOpen)
{
    addBadge(addVisitor(QStringLiteral("Ray")), vb::Value::null(), true);
    // Never opened, so the query has nothing to run on. The answer 0 is the same as for "nothing
    // to expire"; only a box can tell the two apart.
    mdlWyADOUtils::ADOConnectionInfo closed;
    EXPECT_EQ(mdlGantroCommon::GantroBadgesExpiredCheck(closed), 0);
    // PostgreSQL refuses to drop a table that other objects, such as views, still depend on unless
    // CASCADE is given.
    sql(isPg() ? QStringLiteral("DROP TABLE Badges CASCADE") : QStringLiteral("DROP TABLE Badges"));
    EXPECT_EQ(mdlGantroCommon::GantroBadgesExpiredCheck(conn), 0);
    EXPECT_GE(prompts.count(), 1u) << "the data layer shows the provider's error";
}

TEST_P(BadgeTest, PrintedMarkIsSetOnceAndTheUseCountRisesByOne)
{
    // Both open the data file first (MainDBOpen), which establishes the
    // operator once per run: here one was accepted earlier.
    ScopedShellState shell;
    mdlGantroCommon::CurrentUserSecurity.Valid = true;
    const qint32 id = addBadge(addVisitor(QStringLiteral("Sam")));
    EXPECT_TRUE(mdlGantroCommon::GantroBadgeSetPrinted(conn, id));
    EXPECT_EQ(count(QStringLiteral("SELECT BadgePrinted FROM Badges WHERE BadgeID = %1").arg(id)), -1);
    EXPECT_TRUE(mdlGantroCommon::GantroBadgeSetPrinted(conn, id)) << "a second mark changes no row and is no failure";
    EXPECT_EQ(count(QStringLiteral("SELECT BadgePrinted FROM Badges WHERE BadgeID = %1").arg(id)), -1);

    // Starting from 3 instead of 0 shows that the call adds to the stored count: 3 becomes 4,
    // where a plain "set to 1" would be caught.
    sql(QStringLiteral("UPDATE Badges SET UsageCount = 3 WHERE BadgeID = %1").arg(id));
    EXPECT_TRUE(mdlGantroCommon::GantroBadgeIncrementUsage(conn, id));
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(id)), 4);
    EXPECT_TRUE(mdlGantroCommon::GantroBadgeIncrementUsage(conn, 9999)) << "no such badge: the statement still ran";
    EXPECT_EQ(prompts.count(), 0u);

    // A closed connection is opened from the stored data folder; where there
    // is no data file nothing is written.
    mdlWyADOUtils::ADOConnectionInfo closed;
    // No data folder has been stored yet, so there is nothing to open and both calls answer False.
    // The use count must not move, which the total of 5 at the end confirms.
    EXPECT_FALSE(mdlGantroCommon::GantroBadgeSetPrinted(closed, id));
    EXPECT_FALSE(mdlGantroCommon::GantroBadgeIncrementUsage(closed, id));
    // Now the settings point to the folder of the test's data file, and the same closed connection
    // can be opened by the next call.
    ASSERT_TRUE(mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder())));
    shell.usePasswordFile(password());
    EXPECT_TRUE(mdlGantroCommon::GantroBadgeIncrementUsage(closed, id));
    // The connection is passed by reference and stays open after the call, so it is up to the
    // caller to close it, as the last line does.
    EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(closed));
    // 4 from before plus this one use; the refused attempt on the closed connection counted
    // nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(id)), 5);
    mdlWyADOUtils::WyADOConnectionClose(closed, false);
}

} // namespace

// Tests written with TEST_P run only once their suite is instantiated with parameters, so without
// this line none of the BadgeTest bodies above would run.
GANTRO_DB_TEST_ENGINES(BadgeTest);
