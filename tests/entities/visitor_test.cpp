// Visitors on a real data file: create, read and change one, the checks that
// refuse a write, the barred rules, at most one visitor row per employee, and
// the copy of an employee's name to the employee's visitor row. The same body
// runs on PostgreSQL from tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "entities/mdlGantroEntities.h"

#include <gtest/gtest.h>

using namespace mdlGantroEntities;
using mdlWyBaseRecords::AuditStamp;
using mdlWyBaseRecords::AuditStampMake;

namespace {

// The tests write visitors through the entity functions, then check the record returned, the
// caller's own record and the stored columns read by direct SQL. The three can differ: a missing
// employee is 0 in the record but Null in the table, and a row whose flag is 0 still reads as
// barred when it has a date. Records are built by newVisitor, stored by addVisitor and checked raw
// through column. A refused write is expected to come back with Failed set and the row count
// unchanged.
class VisitorTest : public EntityDbFixture {
protected:
    // The record the visitor editor passes for a new visitor of company 1.
    VisitorEntity newVisitor(const QString& name, qint32 companyId = 1)
    {
        VisitorEntity v = VisitorEntityInit();
        // Create refuses a record whose Valid is false, so a record straight from
        // VisitorEntityInit could not be stored.
        v.Valid = true;
        v.VisitorName = name;
        v.Company.ID = vb::Value(companyId);
        return v;
    }

    // An employeeId of 0 makes a plain visitor. A failed create is reported with EXPECT, as ASSERT
    // cannot be used in a function that returns a value, so the calling test carries on with
    // whatever key came back.
    qint32 addVisitor(const QString& name, qint32 employeeId = 0)
    {
        VisitorEntity v = newVisitor(name);
        v.EmployeeID = employeeId;
        // The flag follows the key because a flagged employee with key 0 is refused.
        v.IsEmployee = employeeId > 0;
        // A stamp given here is kept by Create and also becomes the Updated stamp. Later tests
        // rely on this when they look for desk1 in Created and in UpdatedBy.
        v.Created = deskStamp();
        const VisitorEntity made = VisitorEntityCreate(conn, v);
        EXPECT_FALSE(made.Failed);
        return made.VisitorID;
    }

    qint32 addEmployee(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID) VALUES ('%1', 1)").arg(name));
        // Takes the highest key as that of the row just inserted, which holds while keys rise and
        // nothing else adds employees in between.
        return count(QStringLiteral("SELECT MAX(EmployeeID) FROM Employees"));
    }

    qint32 visitorCount() { return count(QStringLiteral("SELECT COUNT(*) FROM Visitors")); }
    vb::Value column(const QString& name, qint32 visitorId)
    {
        // The name goes into the SELECT list as it stands, so a caller can pass an expression such
        // as a CAST as well as a plain column name.
        return scalar(QStringLiteral("SELECT %1 FROM Visitors WHERE VisitorID = %2").arg(name).arg(visitorId));
    }
};

// ---- Create, Get, Set ----------------------------------------------------------

TEST_P(VisitorTest, CreateStoresTheTrimmedVisitorAndReadsItBackWithItsCompany)
{
    sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Acme Ltd')"));
    // The key is looked up, not assumed, so the check on Company.ID compares with the key the
    // database gave.
    const qint32 acme = count(QStringLiteral("SELECT CompanyID FROM Companies WHERE CompanyName = 'Acme Ltd'"));
    // Blanks on both sides show that both ends are trimmed while the blank inside the name stays.
    VisitorEntity v = newVisitor(QStringLiteral("  Ann Smith "), acme);
    v.Address.Addr1 = QStringLiteral("1 High Street");
    v.Address.Addr2 = QStringLiteral("Upper Town");
    v.Address.Addr3 = QStringLiteral("Leeds");
    v.Address.County = QStringLiteral("West Yorkshire");
    v.Address.PostCode = QStringLiteral("LS1 1AA");
    v.Address.Country = QStringLiteral("UK");
    v.Contact.Tel = QStringLiteral("0113 496 0000");
    v.Contact.Fax = QStringLiteral("0113 496 0001");
    v.Contact.Mob = QStringLiteral("07700 900000");
    v.Contact.EMail = QStringLiteral("ann@example.com");
    v.Contact.WWW = QStringLiteral("www.example.com");
    v.SpecialNeeds = QStringLiteral("Wheelchair");

    const VisitorEntity made = VisitorEntityCreate(conn, v);
    ASSERT_FALSE(made.Failed);
    ASSERT_TRUE(made.Valid);
    EXPECT_TRUE(made.Loaded);
    EXPECT_GE(made.VisitorID, 1);
    // Create works on the caller's record as well: the name in v is trimmed in place, not just in
    // the record returned.
    EXPECT_EQ(v.VisitorName, QStringLiteral("Ann Smith"));
    EXPECT_EQ(made.VisitorName, QStringLiteral("Ann Smith"));
    EXPECT_EQ(made.Company.ID, vb::Value(acme));
    EXPECT_EQ(made.Company.Name, QStringLiteral("Acme Ltd"));
    EXPECT_EQ(made.Company.Text2, QStringLiteral("Acme Ltd"));
    EXPECT_EQ(made.Address.Addr1, v.Address.Addr1);
    EXPECT_EQ(made.Address.Addr2, v.Address.Addr2);
    EXPECT_EQ(made.Address.Addr3, v.Address.Addr3);
    EXPECT_EQ(made.Address.County, v.Address.County);
    EXPECT_EQ(made.Address.PostCode, v.Address.PostCode);
    EXPECT_EQ(made.Address.Country, v.Address.Country);
    EXPECT_EQ(made.Contact.Tel, v.Contact.Tel);
    EXPECT_EQ(made.Contact.Fax, v.Contact.Fax);
    EXPECT_EQ(made.Contact.Mob, v.Contact.Mob);
    EXPECT_EQ(made.Contact.EMail, v.Contact.EMail);
    EXPECT_TRUE(made.Contact.WWW.isEmpty()) << "a visitor has no web address";
    EXPECT_EQ(made.SpecialNeeds, QStringLiteral("Wheelchair"));
    EXPECT_EQ(made.EmployeeID, 0);
    EXPECT_FALSE(made.IsEmployee);
    EXPECT_TRUE(column(QStringLiteral("EmployeeID"), made.VisitorID).isNull()) << "no employee is stored as Null";
    EXPECT_FALSE(made.IsBarred);
    EXPECT_TRUE(made.Barred.At.isNull());
    EXPECT_TRUE(made.Barred.By.isNull());

    // v went in without a Created stamp, so Create fills in the operator and the current time,
    // which the test expects to be 10:30 on 17 December 2026. A new row starts with Updated equal
    // to Created.
    EXPECT_EQ(made.Created.By, operatorName());
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(made.Updated.By, made.Created.By);
    EXPECT_EQ(made.Updated.At, made.Created.At);
    EXPECT_EQ(v.Created.By, operatorName());
}

TEST_P(VisitorTest, GetOfNoVisitorIsTheEmptyRecord)
{
    // With one row in the table, a lookup that ignored the key would return Bob instead of the
    // empty record.
    addVisitor(QStringLiteral("Bob"));
    for (qint32 id : {0, -1, 999}) {
        const VisitorEntity none = VisitorEntityGet(conn, id, true);
        EXPECT_FALSE(none.Valid) << id;
        EXPECT_FALSE(none.Loaded) << id;
        // A missing row is not an error for Get: Valid is false but Failed stays false. Callers
        // must test Valid to know whether they have a visitor.
        EXPECT_FALSE(none.Failed) << id;
        EXPECT_TRUE(none.VisitorName.isEmpty()) << id;
        EXPECT_TRUE(none.Company.ID.isNull()) << id;
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(VisitorTest, SetWritesTheRecordAndItsStampAndReturnsTheRowAsReRead)
{
    const qint32 id = addVisitor(QStringLiteral("Cat"));
    VisitorEntity v = VisitorEntityGet(conn, id, false);
    ASSERT_TRUE(v.Valid);
    v.VisitorName = QStringLiteral(" Cat Brown ");
    v.Address.PostCode = QStringLiteral("M1 1AA");
    v.SpecialNeeds = QString();
    // Not flagged as an employee, but the key is stored and makes one.
    v.EmployeeID = 7;
    // Both the name and the time (11:00, not 10:30) differ from the defaults, so a Set that
    // ignored the given stamp would show.
    const AuditStamp given = AuditStampMake(vb::Value(at(2026, 12, 17, 11)), vb::Value(QStringLiteral("jbloggs")));

    const VisitorEntity saved = VisitorEntitySet(conn, v, given);
    ASSERT_FALSE(saved.Failed);
    ASSERT_TRUE(saved.Valid);
    EXPECT_EQ(saved.VisitorName, QStringLiteral("Cat Brown"));
    EXPECT_EQ(v.VisitorName, QStringLiteral("Cat Brown"));
    EXPECT_EQ(saved.Address.PostCode, QStringLiteral("M1 1AA"));
    EXPECT_EQ(saved.EmployeeID, 7);
    EXPECT_TRUE(saved.IsEmployee);
    EXPECT_TRUE(column(QStringLiteral("SpecialNeeds"), id).isNull()) << "an empty text is stored as Null";
    EXPECT_EQ(saved.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    EXPECT_EQ(saved.Updated.At, vb::Value(at(2026, 12, 17, 11)));
    EXPECT_EQ(saved.Created.By, vb::Value(QStringLiteral("desk1"))) << "a Set never touches Created";
    EXPECT_EQ(v.Updated.By, vb::Value(QStringLiteral("jbloggs")));

    // v still holds the jbloggs stamp from the first Set, yet the row gets the operator and 10:30.
    // The stamp written comes from the argument, and an empty one means operator and now, never
    // the old value in v.
    const VisitorEntity again = VisitorEntitySet(conn, v, AuditStamp{});
    ASSERT_FALSE(again.Failed);
    EXPECT_EQ(again.Updated.By, operatorName());
    EXPECT_EQ(again.Updated.At, vb::Value(at(2026, 12, 17, 10, 30)));
}

// ---- refusals --------------------------------------------------------------------

TEST_P(VisitorTest, NameCompanyAndEmployeeRulesRefuseTheWriteAndWriteNothing)
{
    const qint32 id = addVisitor(QStringLiteral("Dan"));
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain pointer, so one change can be applied
        // both to a new record and to a stored one.
        void (*change)(VisitorEntity&);
        bool accepted;
    };
    // The first case is the control: a name of 200 letters must be accepted, which shows that the
    // loop can tell a stored record from a refused one.
    const Case cases[] = {
        {"a long name", [](VisitorEntity& v) { v.VisitorName = QString(200, QLatin1Char('x')); }, true},
        {"blanks only", [](VisitorEntity& v) { v.VisitorName = QStringLiteral("   "); }, false},
        {"no company", [](VisitorEntity& v) { v.Company.ID = vb::Value::null(); }, false},
        {"company 0", [](VisitorEntity& v) { v.Company.ID = vb::Value(0); }, false},
        {"employee flag without key", [](VisitorEntity& v) { v.IsEmployee = true; v.EmployeeID = 0; }, false},
        {"not valid", [](VisitorEntity& v) { v.Valid = false; }, false},
    };
    for (const Case& c : cases) {
        // Counted afresh on each pass, since the accepted case adds a row that the later cases
        // must not mistake for their own.
        const qint32 before = visitorCount();
        VisitorEntity fresh = newVisitor(QStringLiteral("New Visitor"));
        c.change(fresh);
        const VisitorEntity made = VisitorEntityCreate(conn, fresh);
        EXPECT_EQ(made.Failed, !c.accepted) << c.what;
        EXPECT_EQ(made.Valid, c.accepted) << c.what;
        EXPECT_EQ(visitorCount(), before + (c.accepted ? 1 : 0)) << c.what;

        VisitorEntity v = VisitorEntityGet(conn, id, false);
        // Read from the row because the accepted first case has renamed Dan to 200 letters x, and
        // that is the name later refusals must leave in place.
        const QString nameBefore = v.VisitorName;
        const AuditStamp updatedBefore = v.Updated;
        c.change(v);
        const VisitorEntity saved = VisitorEntitySet(conn, v, AuditStamp{});
        EXPECT_EQ(saved.Failed, !c.accepted) << c.what;
        if (!c.accepted) {
            // A refused Set returns a record without a key, so a caller must not replace its own
            // record with the result before testing Failed.
            EXPECT_EQ(saved.VisitorID, 0) << c.what;
            EXPECT_EQ(v.Updated.By, updatedBefore.By) << c.what;
            EXPECT_EQ(VisitorEntityGet(conn, id, false).VisitorName, nameBefore) << c.what;
        }
    }
    VisitorEntity v = VisitorEntityGet(conn, id, false);
    v.VisitorID = 0;
    EXPECT_TRUE(VisitorEntitySet(conn, v, AuditStamp{}).Failed) << "a Set needs the key";
    EXPECT_EQ(prompts.count(), 0u) << "refusals are silent";
}

TEST_P(VisitorTest, AtMostOneVisitorRowPerEmployee)
{
    const qint32 emp = addEmployee(QStringLiteral("Eve"));
    const qint32 first = addVisitor(QStringLiteral("Eve"), emp);
    ASSERT_GE(first, 1);
    // Fay has no employee, which lets the test try the second way to a duplicate: changing an
    // existing row with Set.
    const qint32 outsider = addVisitor(QStringLiteral("Fay"));
    const qint32 before = visitorCount();

    VisitorEntity second = newVisitor(QStringLiteral("Eve Again"));
    // Flag and key agree here, so the refusal can come only from the employee already having a
    // row.
    second.IsEmployee = true;
    second.EmployeeID = emp;
    const VisitorEntity made = VisitorEntityCreate(conn, second);
    EXPECT_TRUE(made.Failed);
    EXPECT_FALSE(made.Valid);
    EXPECT_EQ(visitorCount(), before) << "no second row";

    // Making another visitor that employee is refused as a whole.
    VisitorEntity fay = VisitorEntityGet(conn, outsider, false);
    fay.EmployeeID = emp;
    // The name is changed along with the key so that a partial write would be seen: neither may
    // reach the row.
    fay.VisitorName = QStringLiteral("Fay Changed");
    EXPECT_TRUE(VisitorEntitySet(conn, fay, AuditStamp{}).Failed);
    const VisitorEntity stored = VisitorEntityGet(conn, outsider, false);
    EXPECT_EQ(stored.VisitorName, QStringLiteral("Fay"));
    EXPECT_EQ(stored.EmployeeID, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visitors WHERE EmployeeID = %1").arg(emp)), 1);

    // Inside a caller's transaction the refusal leaves the transaction usable.
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionBeginTrans(conn));
    // A copy is used because Create can change the record it is given.
    VisitorEntity inside = second;
    EXPECT_TRUE(VisitorEntityCreate(conn, inside).Failed);
    VisitorEntity fine = newVisitor(QStringLiteral("Gil"));
    // PostgreSQL rejects further statements in a transaction after one has failed, until it is
    // rolled back. This create would therefore fail if the refusal before it had left a failed
    // statement behind.
    EXPECT_FALSE(VisitorEntityCreate(conn, fine).Failed);
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionCommitTrans(conn));
    // Only Gil is added: before counted Eve and Fay, so 2 becomes 3.
    EXPECT_EQ(visitorCount(), before + 1);
}

TEST_P(VisitorTest, SetOfAVisitorDeletedAtAnotherDeskWritesNothing)
{
    const qint32 id = addVisitor(QStringLiteral("Hal"));
    // Read while the row still exists, so v is valid and has a key, and the Set can fail only
    // because the row has gone.
    VisitorEntity v = VisitorEntityGet(conn, id, false);
    sql(QStringLiteral("DELETE FROM Visitors WHERE VisitorID = %1").arg(id));
    const VisitorEntity saved = VisitorEntitySet(conn, v, AuditStamp{});
    // Unlike Get, Set treats a missing row as a failure, and the count of 0 below shows that it
    // does not insert the row again.
    EXPECT_TRUE(saved.Failed);
    EXPECT_FALSE(saved.Valid);
    EXPECT_EQ(visitorCount(), 0);
}

// ---- barred ------------------------------------------------------------------------

TEST_P(VisitorTest, ABarredVisitorAlwaysGetsADateAndABarredDateBarsWhateverTheFlag)
{
    const vb::Value given(at(2026, 11, 5, 14, 15));
    // isBarred and barred go in, the stored values are what the columns must hold, and readsBarred
    // is the flag after reading. That one is separate because flag 0 with a date is stored as 0
    // but reads as true.
    struct Case {
        const char* what;
        bool isBarred;
        AuditStamp barred;
        vb::Value storedFlag, storedAt, storedBy;
        bool readsBarred;
    };
    const vb::Value now(at(2026, 12, 17, 10, 30));
    // With the flag set, a stamp without a date is replaced whole, so the name sec1 is lost.
    // Without the flag nothing is filled in, and sec1 is stored beside a Null date.
    const Case cases[] = {
        {"barred without a stamp: the operator and now", true, AuditStamp{}, vb::Value(-1), now, operatorName(), true},
        {"barred with a stamp: kept", true, AuditStampMake(given, vb::Value(QStringLiteral("sec1"))), vb::Value(-1),
         given, vb::Value(QStringLiteral("sec1")), true},
        {"barred with a name but no date: the operator and now", true,
         AuditStampMake(vb::Value::null(), vb::Value(QStringLiteral("sec1"))), vb::Value(-1), now, operatorName(), true},
        {"not barred, no stamp", false, AuditStamp{}, vb::Value(0), vb::Value::null(), vb::Value::null(), false},
        {"not barred, a dated stamp: stored and read as barred", false,
         AuditStampMake(given, vb::Value(QStringLiteral("sec1"))), vb::Value(0), given,
         vb::Value(QStringLiteral("sec1")), true},
        {"not barred, a name only: not barred", false, AuditStampMake(vb::Value::null(), vb::Value(QStringLiteral("sec1"))),
         vb::Value(0), vb::Value::null(), vb::Value(QStringLiteral("sec1")), false},
    };
    // The Set half of each case reuses this one row. Flag and stamp are both overwritten each
    // time, so no case depends on the one before it.
    const qint32 id = addVisitor(QStringLiteral("Ivy"));
    for (const Case& c : cases) {
        for (bool creating : {true, false}) {
            VisitorEntity v = creating ? newVisitor(QStringLiteral("New Ivy")) : VisitorEntityGet(conn, id, false);
            v.IsBarred = c.isBarred;
            v.Barred = c.barred;
            const VisitorEntity saved = creating ? VisitorEntityCreate(conn, v) : VisitorEntitySet(conn, v, AuditStamp{});
            ASSERT_FALSE(saved.Failed) << c.what;
            const char* how = creating ? " (create)" : " (set)";
            // The cast yields an integer that can be compared with -1 and 0 whatever type the flag
            // column itself reads as.
            EXPECT_EQ(column(QStringLiteral("CAST(IsBarred AS INTEGER)"), saved.VisitorID), c.storedFlag) << c.what << how;
            EXPECT_EQ(column(QStringLiteral("BarredAt"), saved.VisitorID), c.storedAt) << c.what << how;
            EXPECT_EQ(column(QStringLiteral("BarredBy"), saved.VisitorID), c.storedBy) << c.what << how;
            EXPECT_EQ(saved.IsBarred, c.readsBarred) << c.what << how;
            EXPECT_EQ(saved.Barred.At, c.storedAt) << c.what << how;
            EXPECT_EQ(v.Barred.At, c.storedAt) << c.what << how << ": the caller's record holds the stamp written";
        }
    }

    // Rows written by other programs.
    struct Row {
        const char* what;
        const char* isBarred;
        const char* barredAt;
        bool readsBarred;
    };
    // A row reads as barred if its flag is set or it has a date, and a Null flag counts as not
    // set. Get must cope with a flag without a date, although Create and Set fill one in.
    const Row rows[] = {
        {"flag false, a date", "0", "'2026-10-01 08:00:00'", true},
        {"flag true, no date", "-1", "NULL", true},
        {"flag Null, no date", "NULL", "NULL", false},
        {"flag false, no date", "0", "NULL", false},
    };
    for (const Row& r : rows) {
        sql(QStringLiteral("UPDATE Visitors SET IsBarred = %1, BarredAt = %2, BarredBy = NULL WHERE VisitorID = %3")
                .arg(QLatin1String(r.isBarred), QLatin1String(r.barredAt))
                .arg(id));
        const VisitorEntity read = VisitorEntityGet(conn, id, false);
        EXPECT_EQ(read.IsBarred, r.readsBarred) << r.what;
    }
}

// ---- the employee's name -----------------------------------------------------------

TEST_P(VisitorTest, TheEmployeesNameIsCopiedLetterForLetterToItsOneVisitorRow)
{
    const qint32 emp = addEmployee(QStringLiteral("jo king"));
    const qint32 id = addVisitor(QStringLiteral("jo king"), emp);
    EmployeeEntity e = EmployeeEntityGet(conn, emp, false);
    ASSERT_TRUE(e.Valid);

    struct Case {
        const char* name;
    };
    // The second and third names differ from the one before only in case. A comparison that
    // ignored case would see no change and leave the old spelling in the visitor row.
    const Case cases[] = {{"jo king"}, {"Jo King"}, {"JO KING"}, {"Joanne King"}};
    for (const Case& c : cases) {
        e.EmpName = QString::fromLatin1(c.name);
        // The new name exists only in e and is not saved to Employees, so it is the record passed
        // in that is copied.
        EXPECT_TRUE(VisitorSetFromEmployee(conn, e)) << c.name;
        EXPECT_EQ(column(QStringLiteral("VisitorName"), id), vb::Value(QString::fromLatin1(c.name))) << c.name;
        EXPECT_EQ(column(QStringLiteral("UpdatedBy"), id), vb::Value(QStringLiteral("desk1")))
            << c.name << ": the stamps are not touched";
    }

    // Nothing to do: an employee without a visitor row, and a record that is
    // not valid (no query at all: the closed connection would fail it).
    const qint32 loner = addEmployee(QStringLiteral("Kim"));
    EmployeeEntity kim = EmployeeEntityGet(conn, loner, false);
    const qint32 before = visitorCount();
    EXPECT_TRUE(VisitorSetFromEmployee(conn, kim));
    // An employee without a visitor row does not get one: the call succeeds and adds nothing.
    EXPECT_EQ(visitorCount(), before);
    mdlWyADOUtils::ADOConnectionInfo closed;
    EmployeeEntity invalid = kim;
    invalid.Valid = false;
    // True on a connection that was never opened shows that Valid is tested before any query is
    // made.
    EXPECT_TRUE(VisitorSetFromEmployee(closed, invalid));
    EXPECT_EQ(prompts.count(), 0u);

    // Rows that cannot be opened: False.
    EXPECT_FALSE(VisitorSetFromEmployee(closed, kim));
}

} // namespace

// Parameterised googletest bodies run only once their suite is instantiated, so this line must
// stay for the tests above to run at all.
GANTRO_DB_TEST_ENGINES(VisitorTest);
