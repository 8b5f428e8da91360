// Hosts on a real data file: create one for an employee, read it with the
// employee's details, the one-host-per-employee rule, and the look-ups of the
// employee behind a host or a visitor. The same body runs on PostgreSQL from
// tests/entities/pg/.

#include "tests/entities/EntityDbFixture.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "entities/mdlGantroEntities.h"

#include <gtest/gtest.h>

using namespace mdlGantroEntities;
using mdlWyBaseRecords::AuditStampMake;

namespace {

// Adds helpers that insert rows by plain SQL, past the entity procedures, so that a test can also
// set up rows those procedures would refuse. Each insert helper returns the key of its new row.
class HostTest : public EntityDbFixture {
protected:

    qint32 addEmployee(const QString& name, const QString& dept = QString(), const QString& ext = QString(),
                       qint32 homeSite = 1)
    {
        // An empty text is stored as NULL and not as '', which lets a test leave out department or
        // extension.
        auto text = [](const QString& t) { return t.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(t); };
        // The call with three texts fills %1 to %3 in one pass and leaves %4 for the site number.
        sql(QStringLiteral("INSERT INTO Employees (EmpName, Dept, TeleExt, HomeSiteID) VALUES (%1, %2, %3, %4)")
                .arg(text(name), text(dept), text(ext))
                .arg(homeSite));
        return lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees"));
    }
    // Without an employee id the column is NULL, which makes the visitor an outsider.
    qint32 addVisitor(const QString& name, qint32 employeeId = 0)
    {
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID, CompanyID) VALUES ('%1', %2, 1)")
                .arg(name, employeeId > 0 ? QString::number(employeeId) : QStringLiteral("NULL")));
        return lastKey(QStringLiteral("VisitorID"), QStringLiteral("Visitors"));
    }

    // The record the host list editor passes: valid, with the chosen employee.
    HostEntity hostFor(const vb::Value& employeeId)
    {
        // Only the flag and the employee's key are set. Valid must be true because the create
        // refuses a record without it; name, site, department and extension are read from the
        // employee.
        HostEntity h = HostEntityInit();
        h.Valid = true;
        h.Employee.ID = employeeId;
        return h;
    }

    qint32 hostCount() { return count(QStringLiteral("SELECT COUNT(*) FROM Hosts")); }
};

TEST_P(HostTest, CreateReturnsTheNewHostWithTheEmployeesDetails)
{
    // A site of its own, and not the helper's default of 1, so that the home site in the result
    // must really come from this employee.
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
    const qint32 site = lastKey(QStringLiteral("SiteID"), QStringLiteral("Sites"));
    const qint32 emp = addEmployee(QStringLiteral("Pat Host"), QStringLiteral("Finance"), QStringLiteral("2345"), site);
    HostEntity h = hostFor(vb::Value(emp));
    // A name set by the caller has no effect: the record returned carries the employee's name
    // instead.
    h.HostName = QStringLiteral("not stored");

    // The create works on the caller's record as well as returning a new one: the audit stamp it
    // chooses is written into h, as checked below.
    const HostEntity made = HostEntityCreate(conn, h);
    ASSERT_FALSE(made.Failed);
    ASSERT_TRUE(made.Valid);
    EXPECT_TRUE(made.Loaded);
    EXPECT_GE(made.HostID, 1);
    EXPECT_EQ(made.HostName, QStringLiteral("Pat Host"));
    EXPECT_EQ(made.Employee.ID, vb::Value(emp));
    EXPECT_EQ(made.Employee.Name, QStringLiteral("Pat Host"));
    EXPECT_EQ(made.HomeSite.ID, vb::Value(site));
    EXPECT_EQ(made.HomeSite.Name, QStringLiteral("North Gate"));
    EXPECT_EQ(made.Dept, QStringLiteral("Finance"));
    EXPECT_EQ(made.TeleExt, QStringLiteral("2345"));

    const vb::Value by = mdlGantroCommon::AuditStampNow().By;
    EXPECT_EQ(made.Created.By, by);
    // The moment is a fixed value, so this holds only while the clock used for stamps stands at
    // 10:30 on that day.
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17, 10, 30)));
    EXPECT_EQ(made.Updated.By, by);
    EXPECT_EQ(made.Updated.At, made.Created.At);
    EXPECT_EQ(h.Created.By, by) << "the caller's record holds the stamp used";
    EXPECT_EQ(h.Updated.By, by);
    EXPECT_EQ(hostCount(), 1);

    // Reads the row afresh, with names asked for, to show that the returned record matches what is
    // stored.
    const HostEntity read = HostEntityGet(conn, made.HostID, true);
    EXPECT_EQ(read.HostName, made.HostName);
    EXPECT_EQ(read.HomeSite.Name, made.HomeSite.Name);
}

TEST_P(HostTest, AGivenCreatorIsKeptAndWithoutADateIsStampedTodayAtMidnight)
{
    HostEntity h = hostFor(vb::Value(addEmployee(QStringLiteral("Ann"))));
    // A stamp with a creator but no date, the half-filled case between no stamp at all and a
    // complete one.
    h.Created = AuditStampMake(vb::Value::missing(), vb::Value(QStringLiteral("jbloggs")));
    const HostEntity made = HostEntityCreate(conn, h);
    ASSERT_FALSE(made.Failed);
    EXPECT_EQ(made.Created.By, vb::Value(QStringLiteral("jbloggs")));
    // The missing date is filled with the day alone, at midnight, whereas a stamp made wholly by
    // the create carries the time 10:30 as well.
    EXPECT_EQ(made.Created.At, vb::Value(at(2026, 12, 17)));
    // The given creator also counts as the one who last updated the new row.
    EXPECT_EQ(made.Updated.By, vb::Value(QStringLiteral("jbloggs")));
    // An employee without department or extension reads with empty texts.
    EXPECT_TRUE(made.Dept.isEmpty());
    EXPECT_TRUE(made.TeleExt.isEmpty());
}

TEST_P(HostTest, CreateRefusesAHostWithoutEmployeeOrNotValidAndWritesNothing)
{
    const qint32 emp = addEmployee(QStringLiteral("Bob"));
    struct Case {
        const char* what;
        HostEntity host;
    };
    // The employee is a real one here, so only the Valid flag can cause the refusal.
    HostEntity invalid = hostFor(vb::Value(emp));
    invalid.Valid = false;
    Case cases[] = {
        {"employee 0", hostFor(vb::Value(0))},
        {"employee Null", hostFor(vb::Value::null())},
        {"employee negative", hostFor(vb::Value(-4))},
        {"not valid", invalid},
    };
    for (Case& c : cases) {
        const HostEntity r = HostEntityCreate(conn, c.host);
        EXPECT_TRUE(r.Failed) << c.what;
        EXPECT_FALSE(r.Valid) << c.what;
        EXPECT_EQ(r.HostID, 0) << c.what;
        // The refusal comes before the stamping, so the caller's record keeps its empty creator.
        EXPECT_TRUE(c.host.Created.By.isNull()) << c.what;
    }
    EXPECT_EQ(hostCount(), 0);
    // A refused record is reported through Failed alone; the user sees no box.
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(HostTest, ASecondHostForTheSameEmployeeFailsAndLeavesTheFirstAlone)
{
    const qint32 emp = addEmployee(QStringLiteral("Cat"));
    HostEntity first = hostFor(vb::Value(emp));
    const HostEntity made = HostEntityCreate(conn, first);
    ASSERT_FALSE(made.Failed);

    // A fresh record, because the first one already holds the stamp of its own create.
    HostEntity second = hostFor(vb::Value(emp));
    const HostEntity r = HostEntityCreate(conn, second);
    EXPECT_TRUE(r.Failed);
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ(hostCount(), 1);
    // The row found still has the first host's key, so it was neither replaced nor written again.
    EXPECT_EQ(count(QStringLiteral("SELECT HostID FROM Hosts WHERE EmployeeID = %1").arg(emp)), made.HostID);

    // Inside a caller's transaction the refusal leaves the transaction usable.
    const qint32 other = addEmployee(QStringLiteral("Dan"));
    // On PostgreSQL a failed statement normally blocks the rest of its transaction. That Dan's
    // host can still be created and committed after the refusal for Cat shows that the failure was
    // kept away from the caller's transaction.
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionBeginTrans(conn));
    HostEntity again = hostFor(vb::Value(emp));
    EXPECT_TRUE(HostEntityCreate(conn, again).Failed);
    HostEntity fine = hostFor(vb::Value(other));
    EXPECT_FALSE(HostEntityCreate(conn, fine).Failed);
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionCommitTrans(conn));
    // Cat's host from before and Dan's from the transaction.
    EXPECT_EQ(hostCount(), 2);
}

TEST_P(HostTest, GetOfNoHostIsTheEmptyRecordWithOrWithoutNames)
{
    // One host exists, so an empty answer below cannot come from an empty table.
    HostEntity h = hostFor(vb::Value(addEmployee(QStringLiteral("Eve"))));
    HostEntityCreate(conn, h);
    // 0 and -1 are keys that are not set, 999 is a proper key without a row. None of them is an
    // error, so Failed stays false and the caller must look at Valid or Loaded.
    for (qint32 id : {0, -1, 999}) {
        for (bool names : {false, true}) {
            const HostEntity none = HostEntityGet(conn, id, names);
            EXPECT_FALSE(none.Valid) << id;
            EXPECT_FALSE(none.Loaded) << id;
            EXPECT_FALSE(none.Failed) << id;
            EXPECT_TRUE(none.HostName.isEmpty()) << id;
            EXPECT_TRUE(none.Employee.ID.isNull()) << id;
        }
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(HostTest, TheEmployeeBehindAHostOrAVisitor)
{
    // Host and visitor belong to two different employees, so a look-up that went to the wrong row
    // would give the wrong key.
    const qint32 hostEmp = addEmployee(QStringLiteral("Fay"));
    const qint32 visitingEmp = addEmployee(QStringLiteral("Gil"));
    HostEntity h = hostFor(vb::Value(hostEmp));
    const qint32 host = HostEntityCreate(conn, h).HostID;
    ASSERT_GE(host, 1);
    const qint32 employeeVisitor = addVisitor(QStringLiteral("Gil"), visitingEmp);
    const qint32 outsider = addVisitor(QStringLiteral("Hank"));
    // Inserted by SQL because the create refuses a host without an employee.
    sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (NULL)"));
    const qint32 hostWithoutEmployee = lastKey(QStringLiteral("HostID"), QStringLiteral("Hosts"));

    struct Case {
        const char* what;
        // Both look-ups have the same signature, so one table can drive them through a function
        // pointer.
        qint32 (*lookUp)(mdlWyADOUtils::ADOConnectionInfo&, qint32);
        qint32 id;
        qint32 employee;
    };
    // Whatever the reason for a miss, the answer is 0: a key not set, a row that is not there, or
    // a row whose employee is NULL.
    const Case cases[] = {
        {"a host", EmployeeIDfromHostID, host, hostEmp},
        {"host 0", EmployeeIDfromHostID, 0, 0},
        {"host negative", EmployeeIDfromHostID, -7, 0},
        {"no such host", EmployeeIDfromHostID, 999, 0},
        {"a host row without employee", EmployeeIDfromHostID, hostWithoutEmployee, 0},
        {"an employee's visitor row", EmployeeIDfromVisitorID, employeeVisitor, visitingEmp},
        {"a visitor who is no employee", EmployeeIDfromVisitorID, outsider, 0},
        {"visitor 0", EmployeeIDfromVisitorID, 0, 0},
        {"no such visitor", EmployeeIDfromVisitorID, 999, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookUp(conn, c.id), c.employee) << c.what;
    EXPECT_EQ(prompts.count(), 0u);

    // The dialogs' rule: a visitor who is the host's own employee.
    EXPECT_NE(EmployeeIDfromVisitorID(conn, employeeVisitor), EmployeeIDfromHostID(conn, host));
    // Fay now has a visitor row too, so both look-ups lead to hostEmp and the ids agree. Two
    // misses would agree as well, both being 0, so equal ids mean the same person only when they
    // are above 0.
    const qint32 hostAsVisitor = addVisitor(QStringLiteral("Fay"), hostEmp);
    EXPECT_EQ(EmployeeIDfromVisitorID(conn, hostAsVisitor), EmployeeIDfromHostID(conn, host));
}

TEST_P(HostTest, ALookUpThatCannotOpenGivesZeroAndShowsOnlyTheProvidersError)
{
    HostEntity h = hostFor(vb::Value(addEmployee(QStringLiteral("Ivy"))));
    const qint32 host = HostEntityCreate(conn, h).HostID;
    // A connection that was never opened; the look-ups must return 0 on it and not throw.
    mdlWyADOUtils::ADOConnectionInfo closed;
    EXPECT_EQ(EmployeeIDfromHostID(closed, host), 0);
    EXPECT_EQ(EmployeeIDfromVisitorID(closed, 1), 0);
    // The views depend on Hosts, so PostgreSQL drops the table only with CASCADE, a word SQLite's
    // DROP TABLE does not accept.
    sql(isPg() ? QStringLiteral("DROP TABLE Hosts CASCADE") : QStringLiteral("DROP TABLE Hosts"));
    // Taken after the calls on the closed connection, so that only boxes from the look-up on the
    // dropped table are counted.
    const std::size_t before = prompts.count();
    EXPECT_EQ(EmployeeIDfromHostID(conn, host), 0);
    ASSERT_GT(prompts.count(), before) << "the getter shows the provider's error";
    // A box titled with the look-up's own name would mean that an error had reached its own
    // handler.
    for (const auto& r : prompts.records())
        EXPECT_NE(r.title, QStringLiteral("EmployeeIDfromHostID")) << "no error was trapped";
}

} // namespace

// Gives the parameterised tests above their engines; without an instantiation none of them would
// run.
GANTRO_DB_TEST_ENGINES(HostTest);
