// The data-access routines on a real data file: the record and its counters,
// nested transactions, the getters and their boxes, statements and the
// look-up. Runs on SQLite here and on PostgreSQL from pg/.

#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/PromptHold.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "platform/ado/TransactionThreads.h"
#include "tests/support/DbFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PgCuttingProxy.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <thread>

using namespace mdlWyADOUtils;
using mdlWyBaseRecords::GenericREF;

namespace {

// The title expected on the box of a failed open. It is matched whole, so the provider name in
// brackets is part of the check.
const QString kJetTitle = QStringLiteral("Open ADO Connection To JET[Microsoft.Jet.OLEDB.4.0]");

// Gives each test a data file with two companies, a recorder that answers boxes instead of showing
// them, and a clock that stands still. Tests open their own connections through openMain(), so
// several desks can be played on one file.
class WyADOUtilsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be looked for here. Without this the statements below would run with no database behind
        // them.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("CREATE TABLE Companies (CompanyID %1, CompanyName %2, CompTel %2, CreatedAt %3)")
                 .arg(autoKey(), text(), dateTime()));
        // The order matters: Acme gets key 1 and Brisk key 2, which the look-up and update tests
        // name directly, and the next row added gets 3. Acme's NULL telephone and Brisk's '0161'
        // are relied on as well.
        exec(QStringLiteral("INSERT INTO Companies (CompanyName, CompTel) VALUES ('Acme', NULL)"));
        exec(QStringLiteral("INSERT INTO Companies (CompanyName, CompTel) VALUES ('Brisk', '0161')"));
        closeSetupConnection();
    }

    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value. After a failed open the caller still gets the record, marked as a failed
    // test.
    ADOConnectionInfo openMain()
    {
        ADOConnectionInfo c = WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                     vb::Value(password()));
        EXPECT_TRUE(WyADOConnectionIsOpen(c));
        return c;
    }

    // Returns -1 when the read fails, so a failure cannot pass for an expected count of 0. It
    // reads with showErrors off and so adds no box to the recorder, but a successful call does
    // raise the record's RecordsetsOpened by one.
    long count(ADOConnectionInfo& c, const QString& where)
    {
        auto rs = WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT COUNT(*) AS N FROM Companies WHERE ") + where, 8, false);
        return WyADORecordsetIsOpen(rs, true) ? vb::CLng(rs->value(0)) : -1;
    }

    ui::PromptRecorder prompts;
    // Time moves only when a test advances it, so LastUsed can be compared exactly with ui::Now().
    // On this date clocks in the United Kingdom skip from 01:00 to 02:00, so 01:30 does not exist
    // there as local time. The append test stores that same wall time and expects it back
    // unchanged.
    ui::ScopedFixedClock clock{QDateTime(QDate(2026, 3, 29), QTime(1, 30, 0), Qt::UTC)};
};

TEST_P(WyADOUtilsTest, ProviderNamesTable)
{
    // The kinds are not consecutive: 0 to 3 and then 16. Kind 5 stands for a number with no
    // provider, for which both the long and the short name must be empty rather than an error.
    struct Case {
        qint32 kind;
        const char* longName;
        const char* shortName;
    } cases[] = {
        {0, "None", "N/A"},       {1, "Microsoft.Jet.OLEDB.4.0", "JET"}, {2, "MSDASQL", "ODBC"},
        {3, "SQLOLEDB", "SQLServer"}, {16, "MSPersist", "Persist"},      {5, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WyADOProviderName(c.kind, false), QString::fromLatin1(c.longName)) << c.kind;
        EXPECT_EQ(WyADOProviderName(c.kind, true), QString::fromLatin1(c.shortName)) << c.kind;
    }
}

TEST_P(WyADOUtilsTest, OpenFillsTheRecordAndMasksThePassword)
{
    // The empty record is the state that a close without keeping returns to: no connection object,
    // provider 0 and null parameters. LastUsed is not null but a date in the year 2000.
    const ADOConnectionInfo empty = WyADOConnectionEmpty();
    EXPECT_FALSE(empty.Connection);
    EXPECT_EQ(empty.ProviderKind, 0);
    EXPECT_TRUE(empty.MDBName.isNull() && empty.MDBPassword.isNull() && empty.UserID.isNull());
    EXPECT_EQ(vb::dateParts(empty.LastUsed).year, 2000);

    ADOConnectionInfo c = WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value(QStringLiteral("userpw")),
                                                 vb::Value(password()));
    ASSERT_TRUE(WyADOConnectionIsOpen(c));
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(c.ProviderKind, 1);
    // A password without a user id is not written; the database password is masked.
    EXPECT_EQ(c.ConnectionString, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dataFile()
                                      + QStringLiteral(";Jet OLEDB:Database Password=*****;"));
    EXPECT_EQ(c.MDBName, vb::Value(dataFile()));
    EXPECT_EQ(c.MDBPassword, vb::Value(password()));
    EXPECT_TRUE(c.UserID.isNull());
    // The user's password is kept in the record as given even though the connection string leaves
    // it out, so the string alone does not tell what was passed in.
    EXPECT_EQ(c.Password, vb::Value(QStringLiteral("userpw")));
    EXPECT_EQ(c.RecordsAffected + c.RecordsetsOpened + c.TransactionDepth, 0);
    EXPECT_EQ(c.LastUsed, ui::Now());

    // Closing and keeping the record keeps its parameters.
    clock.advance(60);
    // The clock has moved on by 60 seconds, so a LastUsed equal to Now() proves that closing
    // stamps the record again. With true the connection object, provider kind and string survive
    // the close, while the second call with false drops the object and the string.
    WyADOConnectionClose(c, true);
    EXPECT_FALSE(WyADOConnectionIsOpen(c));
    EXPECT_TRUE(c.Connection);
    EXPECT_EQ(c.ProviderKind, 1);
    EXPECT_FALSE(c.ConnectionString.isEmpty());
    EXPECT_EQ(c.LastUsed, ui::Now());
    WyADOConnectionClose(c, false);
    EXPECT_FALSE(c.Connection);
    EXPECT_TRUE(c.ConnectionString.isEmpty());
}

TEST_P(WyADOUtilsTest, ConnectionStringPiecesAsGiven)
{
    // The user id and its password go in only together; every password is
    // masked in the string the record holds.
    struct Case {
        // middle is the text expected between the data source and the database password. A user id
        // with no password still gives its own piece, but a password without an id gives none,
        // whether the id is missing or null.
        vb::Value user, userPassword;
        const char* middle;
    } cases[] = {
        {vb::Value::missing(), vb::Value::missing(), ""},
        {vb::Value(QStringLiteral("Admin")), vb::Value::missing(), "User ID=Admin;"},
        {vb::Value(QStringLiteral("Admin")), vb::Value(QStringLiteral("pw")), "User ID=Admin;Password=*****;"},
        // A ";" in a value is quoted, so no part of the password escapes the mask.
        {vb::Value(QStringLiteral("Ad;min")), vb::Value(QStringLiteral("p;w")), "User ID=\"Ad;min\";Password=*****;"},
        {vb::Value::null(), vb::Value(QStringLiteral("pw")), ""},
        {vb::Value::missing(), vb::Value(QStringLiteral("pw")), ""},
    };
    for (const Case& c : cases) {
        ADOConnectionInfo rec = WyADOConnectionOpenJet(dataFile(), c.user, c.userPassword, vb::Value(password()));
        ASSERT_TRUE(WyADOConnectionIsOpen(rec)) << c.middle;
        EXPECT_EQ(rec.ConnectionString, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dataFile()
                                            + QLatin1Char(';') + QString::fromLatin1(c.middle)
                                            + QStringLiteral("Jet OLEDB:Database Password=*****;"));
        // Missing and null user ids both end up as a null UserID in the record, so later code has
        // a single case to test for.
        EXPECT_TRUE(rec.UserID.isNull() == (c.user.isMissing() || c.user.isNull()));
    }
    // Without a database password the piece is left out.
    if (!isPg()) {
        ADOConnectionInfo rec = WyADOConnectionOpenJet(dataFile());
        EXPECT_EQ(rec.ConnectionString,
                  QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dataFile() + QLatin1Char(';'));
        EXPECT_TRUE(rec.MDBPassword.isNull());
    }
}

TEST_P(WyADOUtilsTest, OpenFailuresShowTheBoxAndLeaveARecordThatIsNotOpen)
{
    struct Case {
        const char* what;
        QString path;
        QString password;
    };
    // Neither the file nor its folder exists. The checks at the end of the test make sure that the
    // failed open created neither of them.
    const QString missing = dataFolder() + QStringLiteral("/elsewhere/GantroDAT.MDB");
    const QString foreign = dataFolder() + QStringLiteral("/readme.MDB");
    {
        // The inner block closes the file, and so writes it out, before it is opened as a
        // database. It is filled with 2048 bytes because SQLite takes an empty file for a new,
        // valid database, and the open would then succeed.
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
    }
    std::vector<Case> cases = {{"missing file", missing, password()}, {"not a database", foreign, password()}};
    // The wrong password is tried just on PostgreSQL, where the server checks it at the
    // connection.
    if (isPg())
        cases.push_back({"wrong password", dataFile(), QStringLiteral("not-the-password")});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        // The box defaults to No, so Yes has to be queued to reach the second box with the
        // provider's errors. Clearing first keeps the boxes of the case before out of the count.
        prompts.thenPress(ui::vbYes);
        const ADOConnectionInfo rec = WyADOConnectionOpenJet(c.path, vb::Value::missing(), vb::Value::missing(),
                                                             vb::Value(c.password));
        // A failed open leaves a half-filled record: the connection object is there, but the
        // string is empty and the provider kind is 0. Testing Connection alone therefore does not
        // tell whether the open worked; WyADOConnectionIsOpen does.
        EXPECT_FALSE(WyADOConnectionIsOpen(rec));
        EXPECT_TRUE(rec.Connection);
        EXPECT_TRUE(rec.ConnectionString.isEmpty());
        EXPECT_EQ(rec.ProviderKind, 0);
        ASSERT_EQ(prompts.count(), 2u);
        const ui::PromptRecord& box = prompts.records()[0];
        EXPECT_EQ(box.title, kJetTitle);
        EXPECT_EQ(box.icon, ui::MsgBoxIcon::Critical);
        EXPECT_EQ(box.buttons, (std::vector<int>{ui::vbYes, ui::vbNo}));
        EXPECT_EQ(box.defaultButton, ui::vbNo);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Error '")));
        EXPECT_TRUE(box.text.contains(QStringLiteral("'\r\nDesc:\r\n")));
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("\r\n\r\n[Press 'Yes' to view more details]")));
        // The test for an empty password is needed because every string contains the empty string,
        // so the check would otherwise fail where there is no password.
        EXPECT_FALSE(!c.password.isEmpty() && box.text.contains(c.password));
        const ui::PromptRecord& list = prompts.records()[1];
        EXPECT_EQ(list.title, QStringLiteral("@WyADODebugListErrorsFromErrors"));
        EXPECT_EQ(list.icon, ui::MsgBoxIcon::Information);
        EXPECT_TRUE(list.text.startsWith(QStringLiteral("Err.Count=<1>\r\nMessages::\r\n")));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(missing).absolutePath()));
}

// Transactions nest by a counter on the record, and the data must follow it: an inner commit is
// final only when the outer level commits too, and an inner rollback undoes its own part alone.
TEST_P(WyADOUtilsTest, NestedTransactionDepthAndTheirDataEffect)
{
    ADOConnectionInfo c = openMain();
    vb::Value level, supported;
    ASSERT_TRUE(WyADOTransactionBeginTrans(c, &level, &supported));
    EXPECT_EQ(level, vb::Value(1));
    EXPECT_EQ(supported, vb::Value(true));
    EXPECT_EQ(c.TransactionDepth, 1);
    EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Outer')"), false));
    ASSERT_TRUE(WyADOTransactionBeginTrans(c, &level));
    EXPECT_EQ(level, vb::Value(2));
    EXPECT_EQ(c.TransactionDepth, 2);
    EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Inner')"), false));
    // The inner commit takes the depth from 2 to 1 but stores nothing for good. The rollback that
    // follows takes it to 0 and removes both rows, so the count for 'Outer' and 'Inner' is 0.
    EXPECT_TRUE(WyADOTransactionCommitTrans(c));
    EXPECT_EQ(c.TransactionDepth, 1);
    EXPECT_TRUE(WyADOTransactionRollback(c));
    EXPECT_EQ(c.TransactionDepth, 0);
    EXPECT_EQ(count(c, QStringLiteral("CompanyName IN ('Outer', 'Inner')")), 0);
    EXPECT_EQ(prompts.count(), 0u);

    // A second desk sees the outer commit of an inner rollback's survivors only.
    ASSERT_TRUE(WyADOTransactionBeginTrans(c));
    WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Kept')"), false);
    ASSERT_TRUE(WyADOTransactionBeginTrans(c));
    WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Undone')"), false);
    EXPECT_TRUE(WyADOTransactionRollback(c));
    EXPECT_TRUE(WyADOTransactionCommitTrans(c));
    // The count is made on a second connection, which sees committed rows only. On c itself it
    // could not tell a stored row from one still pending.
    ADOConnectionInfo other = openMain();
    // The row was stored as 'Kept' and is looked for as 'kept'. The expected 1 shows that text
    // compares without regard to case on both engines, which the 'undone' check below also depends
    // on to mean anything.
    EXPECT_EQ(count(other, QStringLiteral("CompanyName = 'kept'")), 1);
    EXPECT_EQ(count(other, QStringLiteral("CompanyName = 'undone'")), 0);
}

TEST_P(WyADOUtilsTest, CommitAfterAnUnguardedFailureIsAFailureNotASilentRollback)
{
    ADOConnectionInfo c = openMain();
    ASSERT_TRUE(WyADOTransactionBeginTrans(c));
    // This row is the evidence: it must be gone wherever the commit reports a failure and present
    // wherever the commit reports success.
    EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Doomed')"), false));
    {
        // A statement that bypasses the per-statement guard, as catalogue
        // queries do: on PostgreSQL it aborts the whole transaction.
        QSqlQuery q(c.Connection->database());
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT * FROM NoSuchTable")));
    }
    prompts.clear();
    const bool committed = WyADOTransactionCommitTrans(c);
    if (isPg()) {
        EXPECT_FALSE(committed) << "the server rolled the writes back";
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().title, QStringLiteral("WyADOTransactionCommitTrans"));
        // The caller's rollback after a failed commit finds nothing to undo and says nothing.
        EXPECT_TRUE(WyADOTransactionRollback(c));
        // Compare the rollback on a connection that never began a transaction, which returns false
        // with a box. After a failed commit it returns true silently, so a caller can use the same
        // clean-up path without a second message.
        EXPECT_EQ(prompts.count(), 1u);
        EXPECT_EQ(c.TransactionDepth, 0);
        // The record's depth and the connection's own level are kept separately, so both are
        // checked. If just one of them were reset, the next begin would nest inside a transaction
        // that no longer exists.
        EXPECT_EQ(c.Connection->transactionLevel(), 0);
        EXPECT_EQ(count(c, QStringLiteral("CompanyName = 'Doomed'")), 0);
    } else {
        // SQLite's failed statement leaves the transaction going, as Jet's does.
        EXPECT_TRUE(committed);
        EXPECT_EQ(count(c, QStringLiteral("CompanyName = 'Doomed'")), 1);
    }
    // The connection is usable: a new transaction commits.
    ASSERT_TRUE(WyADOTransactionBeginTrans(c));
    EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('After')"), false));
    EXPECT_TRUE(WyADOTransactionCommitTrans(c));
    EXPECT_EQ(c.TransactionDepth, 0);
    ADOConnectionInfo other = openMain();
    EXPECT_EQ(count(other, QStringLiteral("CompanyName = 'After'")), 1);
}

TEST_P(WyADOUtilsTest, CommitOrRollbackWithNoTransactionIsReportedAndDepthStaysZero)
{
    ADOConnectionInfo c = openMain();
    struct Case {
        // Both procedures share one signature, so a plain function pointer is enough to run them
        // through the same checks.
        bool (*call)(ADOConnectionInfo&);
        const char* location;
    } cases[] = {{WyADOTransactionCommitTrans, "WyADOTransactionCommitTrans"},
                 {WyADOTransactionRollback, "WyADOTransactionRollback"}};
    for (const Case& k : cases) {
        prompts.clear();
        // A call with nothing open must return false, show one box titled with the procedure's
        // name, and leave the depth at 0 rather than let it drop to -1. A negative depth would
        // upset the count of the next begin.
        EXPECT_FALSE(k.call(c)) << k.location;
        EXPECT_EQ(c.TransactionDepth, 0);
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().title, QString::fromLatin1(k.location));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Error Number=<")));
    }
}

TEST_P(WyADOUtilsTest, BeginTransOnAnEmptyRecordAndANegativeDepth)
{
    ADOConnectionInfo empty = WyADOConnectionEmpty();
    // Both outputs start with values the call must not leave behind, so the null level and the
    // false below are known to have been written by it.
    vb::Value level = vb::Value(99), supported = vb::Value(true);
    // Beginning on a record without a connection returns true although nothing was begun. A caller
    // that needs to know has to look at the supported output, or at the depth, which stays 0.
    EXPECT_TRUE(WyADOTransactionBeginTrans(empty, &level, &supported));
    EXPECT_TRUE(level.isNull());
    EXPECT_EQ(supported, vb::Value(false));
    EXPECT_EQ(empty.TransactionDepth, 0);

    ADOConnectionInfo c = openMain();
    // A depth below zero is treated as zero: the begin gives 1, where merely adding one to -3
    // would give -2.
    c.TransactionDepth = -3;
    EXPECT_TRUE(WyADOTransactionBeginTrans(c));
    EXPECT_EQ(c.TransactionDepth, 1);
    EXPECT_TRUE(WyADOTransactionRollback(c));
}

TEST_P(WyADOUtilsTest, GettersBoxesAndCounters)
{
    ADOConnectionInfo c = openMain();
    // A statement of blanks gives a null pointer with no box, and it is not counted: the next
    // successful read brings RecordsetsOpened to 1, not 2.
    EXPECT_EQ(WyADORecordsetGetReadOnly(c, QStringLiteral("   "), 2, true), nullptr);
    EXPECT_EQ(prompts.count(), 0u);

    auto rs = WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT * FROM Companies ORDER BY CompanyID"), 2, true);
    ASSERT_TRUE(WyADORecordsetIsOpen(rs, true));
    EXPECT_EQ(c.RecordsetsOpened, 1);
    EXPECT_FALSE(WyADORecordsetCanUpdate(rs));
    // Field names are matched without regard to case, so 'companyname' finds CompanyName. An
    // unknown or empty name answers false without raising an error.
    EXPECT_TRUE(WyADORecordsetHasField(rs, QStringLiteral("companyname")));
    EXPECT_FALSE(WyADORecordsetHasField(rs, QStringLiteral("Nope")));
    EXPECT_FALSE(WyADORecordsetHasField(rs, QString()));

    auto none = WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT * FROM Companies WHERE CompanyID = -1"), 8, true);
    // The second argument of WyADORecordsetIsOpen asks for a row as well. A select that matches
    // nothing is open but has no row, so it passes with false, fails with true, and still counts
    // as an opened recordset.
    EXPECT_TRUE(WyADORecordsetIsOpen(none, false));
    EXPECT_FALSE(WyADORecordsetIsOpen(none, true));
    EXPECT_EQ(c.RecordsetsOpened, 2);

    auto upd = WyADORecordsetGetUpdatable(c, QStringLiteral("SELECT * FROM Companies WHERE CompanyID = 1"), 2, true,
                                          ado::adLockOptimistic);
    ASSERT_TRUE(WyADORecordsetCanUpdate(upd));
    EXPECT_TRUE(WyADOFieldIsUpdatable(WyADOField(upd, QStringLiteral("CompanyName"))));
    // The key is generated by the database, so the field is not updatable even in a recordset that
    // is.
    EXPECT_FALSE(WyADOFieldIsUpdatable(WyADOField(upd, QStringLiteral("CompanyID"))));
    // Asking for a field that is not there neither throws nor shows a box. The result has to be
    // put through WyADOFieldIsValid before it is used.
    EXPECT_FALSE(WyADOFieldIsValid(WyADOField(upd, QStringLiteral("Missing"))));
    EXPECT_EQ(prompts.count(), 0u);

    struct Case {
        bool readOnly;
        const char* title;
    } cases[] = {{true, "Get Record Set Via ADO ( Read Only)"}, {false, "Get Record Set Via ADO ( Read\\Write)"}};
    for (const Case& k : cases) {
        prompts.clear();
        prompts.thenPress(ui::vbYes);
        // The counter is noted here because a failed read must leave it unchanged.
        const qint32 opened = c.RecordsetsOpened;
        auto bad = WyADORecordsetGet(c, QStringLiteral("SELECT * FROM NoSuchTable"), 2, k.readOnly, true,
                                     ado::adLockOptimistic);
        // A failed statement returns a recordset that exists but is not open, while a blank
        // statement returns null. Callers have to allow for both, which WyADORecordsetIsOpen does
        // for them.
        ASSERT_TRUE(bad);
        EXPECT_FALSE(WyADORecordsetIsOpen(bad, false));
        EXPECT_EQ(c.RecordsetsOpened, opened);
        ASSERT_EQ(prompts.count(), 2u);
        EXPECT_EQ(prompts.records()[0].title, QString::fromLatin1(k.title));
        EXPECT_EQ(prompts.records()[0].defaultButton, ui::vbNo);
        EXPECT_TRUE(prompts.records()[0].text.contains(QStringLiteral("'\r\nDesc:\r\n")));
        EXPECT_EQ(prompts.records()[1].title, QStringLiteral("@WyADODebugListErrors"));
        EXPECT_TRUE(prompts.records()[1].text.startsWith(QStringLiteral("Err.Count=<1>\r\nMessages::\r\n")));
        // The details end each error with the engine in brackets, so the source shown is the real
        // one and not the Jet provider named in the connection string.
        EXPECT_TRUE(prompts.records()[1].text.contains(isPg() ? QStringLiteral(" (PostgreSQL)\r\n") : QStringLiteral(" (SQLite)\r\n")));
    }
    // Without showErrors: no box.
    prompts.clear();
    WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT * FROM NoSuchTable"), 2, false);
    EXPECT_EQ(prompts.count(), 0u);
}

// Every box of a failed read or statement leaves its line in the error log,
// titled as the box: a desk's operator may dismiss it, the keeper still
// learns what failed.
TEST_P(WyADOUtilsTest, EachFailureBoxWritesItsErrorLogLine)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logs.path()));
    ADOConnectionInfo c = openMain();
    // The closures hold c and logs by reference, so both are declared before the table and outlive
    // it.
    struct Case {
        const char* title;
        std::function<void()> fail;
    } cases[] = {
        {"Get Record Set Via ADO ( Read Only)",
         [&] { WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT * FROM NoSuchTable"), 2, true); }},
        {"Get Record Set Via ADO ( Read\\Write)",
         [&] { WyADORecordsetGetUpdatable(c, QStringLiteral("SELECT * FROM NoSuchTable"), 2, true, ado::adLockOptimistic); }},
        {"Get Record Set Via ADO (Append Only)", [&] { WyADORecordsetGetAppendOnly(c, QStringLiteral("NoSuchTable"), true, true, 0); }},
        {"Execute SQL Via ADO", [&] { WyADOExecuteSQL(c, QStringLiteral("UPDATE NoSuchTable SET X = 1"), true); }},
    };
    for (const Case& k : cases) {
        prompts.clear();
        // No keeps the list of details from opening, so each failure shows exactly one box and the
        // counts of boxes and lines can be compared.
        prompts.thenPress(ui::vbNo);
        // Lines are counted before and after, since the log grows from case to case. Empty parts
        // are skipped because a line end at the end of the file would otherwise count as one more
        // line.
        const qsizetype before = errorLogText(logs.path()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
        k.fail();
        ASSERT_EQ(prompts.count(), 1u) << k.title;
        EXPECT_EQ(prompts.last().title, QString::fromLatin1(k.title));
        const QStringList lines = errorLogText(logs.path()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), before + 1) << k.title;
        EXPECT_TRUE(lines.last().contains(QString::fromLatin1(k.title))) << lines.last().toStdString();
        // The provider's own error, as the box showed it.
        EXPECT_TRUE(lines.last().contains(isPg() ? QLatin1String("Src=PostgreSQL;") : QLatin1String("Src=SQLite;")))
            << lines.last().toStdString();
        // An error number of 0 would mean that the line was written after the provider's error had
        // already been cleared.
        EXPECT_FALSE(lines.last().contains(QLatin1String("Error=0;"))) << lines.last().toStdString();
    }
    mdlWyBaseErrorReport::ErrReportResetForTesting();
}

TEST_P(WyADOUtilsTest, AppendOnlyReturnsStoredRowAndKeyAndRetriesFourTimes)
{
    ADOConnectionInfo c = openMain();
    // The recordset opens on the table without loading its rows, so it is open yet has no current
    // row until addNew(). The final 3 is the number of retries, and one attempt is enough when the
    // table exists.
    auto rs = WyADORecordsetGetAppendOnly(c, QStringLiteral("Companies"), true, true, 3);
    ASSERT_TRUE(WyADORecordsetIsOpen(rs, false));
    EXPECT_FALSE(WyADORecordsetIsOpen(rs, true)); // no rows of the table
    EXPECT_EQ(c.RecordsetsOpened, 1);
    EXPECT_EQ(WyADOAppendOnlyLastAttempts(), 1);
    rs->addNew();
    rs->setValue(QStringLiteral("CompanyName"), vb::Value(QStringLiteral("Cogs")));
    rs->setValue(QStringLiteral("CreatedAt"), vb::Value(vb::makeDate(2026, 3, 29, 1, 30, 0)));
    rs->update();
    // The generated key can be read straight after update() with no further query. It is 3 because
    // the fixture stored two rows before. The unset CompTel comes back as null in the same way.
    EXPECT_EQ(rs->value(QStringLiteral("CompanyID")), vb::Value(3));
    EXPECT_EQ(ado::storedDateText(rs->value(QStringLiteral("CreatedAt")).dateValue()), QStringLiteral("2026-03-29 01:30:00"));
    EXPECT_TRUE(rs->value(QStringLiteral("CompTel")).isNull());

    prompts.clear();
    auto bad = WyADORecordsetGetAppendOnly(c, QStringLiteral("NoSuchTable"), true, true, 3);
    EXPECT_FALSE(WyADORecordsetIsOpen(bad, false));
    // The first attempt plus the 3 retries make 4. The user sees one box for all of them, and the
    // opened counter stays at the 1 left by the successful call.
    EXPECT_EQ(WyADOAppendOnlyLastAttempts(), 4);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Get Record Set Via ADO (Append Only)"));
    // Unlike the other getters, this one offers OK alone, so its text must not invite the user to
    // press Yes for details.
    EXPECT_EQ(prompts.last().buttons, std::vector<int>{ui::vbOK});
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Error '")));
    EXPECT_FALSE(prompts.last().text.contains(QStringLiteral("Press 'Yes'")));
    EXPECT_EQ(c.RecordsetsOpened, 1);

    EXPECT_EQ(WyADORecordsetGetAppendOnly(c, QStringLiteral(" "), true, true, 3), nullptr);
}

TEST_P(WyADOUtilsTest, ExecuteSQLCountsRowsAndReportsFailures)
{
    ADOConnectionInfo c = openMain();
    EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("UPDATE Companies SET CompTel = '1'"), true));
    // Both rows of the fixture are touched, so the count is 2. The failed statement after it must
    // leave that 2 standing instead of resetting it.
    EXPECT_EQ(c.RecordsAffected, 2);
    prompts.thenPress(ui::vbNo);
    EXPECT_FALSE(WyADOExecuteSQL(c, QStringLiteral("UPDATE NoSuchTable SET X = 1"), true));
    EXPECT_EQ(c.RecordsAffected, 2);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Execute SQL Via ADO"));
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("'\r\nDesc:  [Misc.]\r\n")));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Critical);

    EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("  "), true));
    // A statement that never ran failed, and says so (an empty one is no statement).
    ADOConnectionInfo closed = WyADOConnectionEmpty();
    EXPECT_FALSE(WyADOExecuteSQL(closed, QStringLiteral("UPDATE Companies SET CompTel = '2'"), true));
    // The empty statement is recognised before the connection is looked at, so it succeeds even on
    // a closed one. The total of 2 boxes is one for NoSuchTable and one for the closed connection,
    // and none for the two empty statements.
    EXPECT_TRUE(WyADOExecuteSQL(closed, QString(), true));
    EXPECT_EQ(prompts.count(), 2u);
}

// A recordset or statement asked of a connection that is not open (its
// server went away, its data file could not be opened again) returns
// nothing, and the caller learns that it failed: with showErrors the data
// layer's box and its line in the log, the cause kept on the connection
// either way. One box per dead connection: the reads after it (the rest of a
// dialog's lists) only write their line.
TEST_P(WyADOUtilsTest, AReadOnAClosedConnectionIsToldAsAFailure)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logs.path()));
    const QString select = QStringLiteral("SELECT * FROM Companies");
    struct Case {
        const char* title;
        // The differing results are reduced to one bool: a pointer other than null for the
        // getters, and the return value itself for the statement. Each case can then be expected
        // to give false.
        std::function<bool(ADOConnectionInfo&, bool)> read; // true when something came back
    } cases[] = {
        {"Get Record Set Via ADO ( Read Only)",
         [&](ADOConnectionInfo& c, bool show) { return WyADORecordsetGetReadOnly(c, select, 2, show) != nullptr; }},
        {"Get Record Set Via ADO ( Read Only)",
         [&](ADOConnectionInfo& c, bool show) {
             // This is the overload that takes parameters. It has its own way in, so it gets its
             // own case although its box has the same title.
             return WyADORecordsetGetReadOnly(c, select + QStringLiteral(" WHERE CompanyID = ?"), {vb::Value(1)}, 8,
                                              show) != nullptr;
         }},
        {"Get Record Set Via ADO ( Read\\Write)",
         [&](ADOConnectionInfo& c, bool show) {
             return WyADORecordsetGetUpdatable(c, select, 2, show, ado::adLockOptimistic) != nullptr;
         }},
        {"Get Record Set Via ADO (Append Only)",
         [&](ADOConnectionInfo& c, bool show) {
             return WyADORecordsetGetAppendOnly(c, QStringLiteral("Companies"), show, true, 0) != nullptr;
         }},
        {"Execute SQL Via ADO",
         [&](ADOConnectionInfo& c, bool show) {
             return WyADOExecuteSQL(c, QStringLiteral("UPDATE Companies SET CompTel = '3'"), show);
         }},
    };
    // Reads the log again on each call, so the comparisons below see what has just been written.
    auto lines = [&] { return errorLogText(logs.path()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        // Each case needs a new connection because the box is shown once for each dead one. With a
        // shared connection the later cases would find their box already used up.
        ADOConnectionInfo c = openMain();
        // true keeps the connection object on the record, and with it a place for the cause that
        // WyADOFailureCause reads.
        WyADOConnectionClose(c, true);
        ASSERT_FALSE(WyADOConnectionIsOpen(c));

        // Not asked to show: nothing shown or written, the cause kept.
        prompts.clear();
        qsizetype before = lines().size();
        EXPECT_FALSE(k.read(c, false));
        EXPECT_EQ(prompts.count(), 0u);
        EXPECT_EQ(lines().size(), before);
        // The silent read records the cause too, yet it does not use up the one box: the read
        // after it, which asks to show, still gets it.
        EXPECT_EQ(WyADOFailureCause(c).number, ado::adErrObjectClosed);
        EXPECT_EQ(WyADOFailureCause(c).description, QStringLiteral("The data connection is not open."));

        // Asked to show: the box and its line.
        EXPECT_FALSE(k.read(c, true));
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().title, QString::fromLatin1(k.title));
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Error '3704'"))) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("The data connection is not open.")));
        ASSERT_EQ(lines().size(), before + 1);
        // 3704 is ADO's number for an operation on a closed object, the same value as
        // adErrObjectClosed above.
        EXPECT_TRUE(lines().last().contains(QStringLiteral(";Error=3704;"))) << lines().last().toStdString();
        EXPECT_TRUE(lines().last().contains(QString::fromLatin1(k.title))) << lines().last().toStdString();

        // The same dead connection again: its line, no second box.
        EXPECT_FALSE(k.read(c, true));
        EXPECT_EQ(prompts.count(), 1u);
        // Two lines from three reads: the silent one wrote nothing, and each of the two that asked
        // to show wrote one, although just the first of them showed a box.
        EXPECT_EQ(lines().size(), before + 2);
    }

    // A connection that failed before it was lost keeps that failure in the
    // cause: what the keeper needs to know why.
    ADOConnectionInfo c = openMain();
    // The failure is provoked with showErrors off, which shows that it is recorded on the
    // connection whether or not a box appears. Its text is then expected in brackets after the new
    // one, as in 'The data connection is not open (last error: ...).'
    WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT * FROM NoSuchTable"), 2, false);
    const QString first = WyADOFailureCause(c).description;
    ASSERT_FALSE(first.isEmpty());
    WyADOConnectionClose(c, true);
    prompts.clear();
    EXPECT_EQ(WyADORecordsetGetReadOnly(c, select, 2, true), nullptr);
    EXPECT_EQ(WyADOFailureCause(c).number, ado::adErrObjectClosed);
    EXPECT_EQ(WyADOFailureCause(c).description,
              QStringLiteral("The data connection is not open (last error: ") + first + QStringLiteral(")."));
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_TRUE(prompts.last().text.contains(first));

    // An open connection that recorded nothing has no cause to give.
    ADOConnectionInfo fresh = openMain();
    EXPECT_EQ(WyADOFailureCause(fresh).number, 0);
    mdlWyBaseErrorReport::ErrReportResetForTesting();
}

// Inside a transaction the data layer's box waits for the transaction's end:
// the failing call answers at once (the box's default), the box shows after
// the rollback with the same title and text, and its "Yes" still lists the
// provider's errors of the failure. A commit shows what waited as well, and
// a box of another thread is not held by this thread's transaction.
TEST_P(WyADOUtilsTest, ABoxInsideATransactionShowsOnceItHasEnded)
{
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        ADOConnectionInfo c = openMain();
        prompts.clear();
        // Notes how deep the transaction is at the moment each box appears. Returning nullopt
        // leaves the answer to the presses queued below.
        std::vector<int> levels;
        prompts.setResponder([&](const ui::PromptRecord&) -> std::optional<ui::Answer> {
            levels.push_back(c.Connection->transactionLevel());
            return std::nullopt;
        });
        // The order follows the boxes: OK goes to the other thread's, Yes to the held statement
        // box, which then opens the details. The held read box finds no press left, so it opens no
        // second list.
        prompts.thenPress(ui::vbOK).thenPress(ui::vbYes); // the other thread's box, then the held one
        ASSERT_TRUE(WyADOTransactionBeginTrans(c));
        ASSERT_TRUE(WyADOTransactionBeginTrans(c)); // nested: still inside at the inner end
        // The call cannot wait for an answer while the transaction is open, so it returns false at
        // once and its box is put aside. On PostgreSQL too the transaction stays usable after the
        // failure, as the successful commit below requires.
        EXPECT_FALSE(WyADOExecuteSQL(c, QStringLiteral("UPDATE NoSuchTable SET X = 1"), true));
        EXPECT_FALSE(WyADORecordsetIsOpen(WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT * FROM NoSuchTable"), 8, true), false));
        // join() ends the thread before the count is taken, so the recorder is never used by two
        // threads at once.
        std::thread([] { ui::MsgBox(QStringLiteral("from another thread")); }).join();
        EXPECT_EQ(prompts.count(), 1u) << "only the other thread's box";
        EXPECT_EQ(ui::heldPromptCount(), 2u);
        // The inner end brings the depth from 2 to 1. Both boxes must stay held, because showing
        // one now would keep the outer transaction, and its locks, open while a user reads.
        EXPECT_TRUE(commit ? WyADOTransactionCommitTrans(c) : WyADOTransactionRollback(c));
        EXPECT_EQ(prompts.count(), 1u) << "the outer level is still open";
        EXPECT_TRUE(commit ? WyADOTransactionCommitTrans(c) : WyADOTransactionRollback(c));
        // Four in all: the other thread's box, the statement's, its list of details, and the
        // read's.
        ASSERT_EQ(prompts.count(), 4u);
        EXPECT_EQ(prompts.records()[1].title, QStringLiteral("Execute SQL Via ADO"));
        EXPECT_TRUE(prompts.records()[1].text.contains(QStringLiteral("'\r\nDesc:  [Misc.]\r\n")));
        EXPECT_EQ(prompts.records()[2].title, QStringLiteral("@WyADODebugListErrors")) << "Yes lists the details";
        // By now the connection has run a commit or rollback successfully. The list must still
        // hold the errors of the failure, so they have to be kept with the held box and not read
        // from the connection when it shows.
        EXPECT_NE(prompts.records()[2].text, QStringLiteral("Err.Count=<0>\r\nMessages::\r\nN/A"));
        EXPECT_TRUE(prompts.records()[3].title.startsWith(QStringLiteral("Get Record Set Via ADO")));
        // The other thread's box showed while this thread's transaction was open.
        EXPECT_EQ(levels, (std::vector<int>{2, 0, 0, 0}));
        EXPECT_EQ(ui::heldPromptCount(), 0u);
        // The responder refers to c and levels, which belong to this pass of the loop, while the
        // recorder lives on in the fixture. It is removed before they go out of scope.
        prompts.setResponder({});
        WyADOConnectionClose(c, false);
    }
}

// However a transaction ends, nothing keeps a record of it afterwards: no
// transaction is counted on the thread, the depth is 0, the box kept while it
// was open is shown, and so is the next box. The ways it ends: a commit, a
// rollback, a commit refused (SQLite: busy behind another desk's read;
// PostgreSQL: a check deferred to the commit), a commit SQLite rolls back
// itself on a write error (the process may not grow the -wal file), a
// statement whose write error makes SQLite roll the whole transaction back
// (its cache too small to hold the statement's pages), a failed statement
// aborting a whole PostgreSQL transaction, the connection lost inside the
// transaction and as its COMMIT goes out, and the close. Where the engine
// ended the transaction early, a statement that follows is not stored on
// its own.
TEST_P(WyADOUtilsTest, EveryWayATransactionEndsLeavesNoTransactionOnTheThreadAndTheBoxesShow)
{
    // Limits the wait for a lock to one second, so the commit that meets a reader is refused
    // quickly instead of holding up the test.
    const ScopedEnvVar lockWait("GANTRO_DB_LOCK_WAIT_SECONDS", QByteArray("1"));
    QTemporaryDir proxied;
    ASSERT_TRUE(proxied.isValid());
    std::unique_ptr<PgCuttingProxy> proxy;
    if (isPg()) {
        proxy = std::make_unique<PgCuttingProxy>(pgServer().host, pgServer().port);
        ASSERT_TRUE(proxy->start()) << proxy->error().toStdString();
        proxy->holdBeforeCut(5);
        // Writes a second data file for the cases marked viaProxy. They open it instead of the
        // normal one, so their traffic passes through the proxy that can cut it.
        ASSERT_TRUE(proxy->writeDataFile(proxied.filePath(QStringLiteral("GantroDAT.MDB")), pgDatabaseName(), pgServer().user));
    }
    // Shows no box on failure, so a failing insert does not mix with the boxes being checked. The
    // name goes into the statement between quotes and must not contain one itself.
    const auto insert = [](ADOConnectionInfo& c, const QString& name) {
        return WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('%1')").arg(name), false);
    };
    const auto commit = [](ADOConnectionInfo& c) { return WyADOTransactionCommitTrans(c); };
    // The commit must grow the -wal file, emptied before the transaction
    // began, past the one page it may.
    const auto commitOnAFullDisk = [](ADOConnectionInfo& c) {
        // The limit lasts to the end of the function, and the commit is evaluated before it is
        // lifted. With pages of 4096 bytes even one page is too much: the -wal file adds a 32-byte
        // header and 24 bytes for the frame, which makes 4152.
        FileSizeLimit full(4096);
        EXPECT_TRUE(full.error().isEmpty()) << full.error().toStdString();
        return WyADOTransactionCommitTrans(c);
    };
    const auto statementOnAFullDisk = [&](ADOConnectionInfo& c) {
        // Two pages of cache force SQLite to write to the -wal file in the middle of the
        // statement. With a larger cache the pages could wait in memory, and the error would come
        // at the commit instead.
        EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("PRAGMA cache_size = 2"), false));
        {
            FileSizeLimit full(4096);
            // 300 rows of 1500 random bytes, doubled to 3000 characters each by hex(), make about
            // 900,000 bytes, far more than both the cache and the file limit can take.
            EXPECT_FALSE(WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Companies (CompanyName) "
                                                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                                           "SELECT hex(randomblob(1500)) FROM n"),
                                         false));
        }
        // SQLite has already rolled back and would now store a single statement on its own. The
        // data layer has to refuse it, and the count of 'Alone' at the end of the loop confirms
        // that nothing was written.
        EXPECT_FALSE(insert(c, QStringLiteral("Alone"))) << "the transaction has ended";
        return WyADOTransactionCommitTrans(c);
    };
    const auto commitBehindARead = [&](ADOConnectionInfo& c) {
        const QString name = QStringLiteral("busy_reader");
        // The result is declared outside the block because the query and the database handle must
        // be destroyed before removeDatabase(), which otherwise finds the connection still in use.
        bool result;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(dataFile());
            EXPECT_TRUE(other.open());
            QSqlQuery read(other);
            EXPECT_TRUE(read.exec(QStringLiteral("BEGIN")));
            // BEGIN alone takes no lock in SQLite; fetching the first row does. In the DELETE
            // journal mode set for this case, that read lock keeps the other connection from
            // committing until the ROLLBACK below.
            EXPECT_TRUE(read.exec(QStringLiteral("SELECT COUNT(*) FROM Companies")) && read.next());
            result = WyADOTransactionCommitTrans(c);
            read.exec(QStringLiteral("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    };
    const auto commitRefusedByACheck = [&](ADOConnectionInfo& c) {
        // Row 1 refers to a row 2 that does not exist. The reference is checked at the commit, so
        // the insert succeeds and the COMMIT is what fails.
        EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("INSERT INTO Pairs (PairID, Other) VALUES (1, 2)"), false));
        return WyADOTransactionCommitTrans(c);
    };
    const auto abortedByAStatement = [](ADOConnectionInfo& c) {
        // This case begins its transaction whole, so the one failure spoils everything and the
        // commit must report false. In a transaction begun the normal way the same failure leaves
        // the commit possible, as the test of held boxes shows.
        EXPECT_FALSE(WyADOExecuteSQL(c, QStringLiteral("UPDATE NoSuchTable SET X = 1"), false));
        return WyADOTransactionCommitTrans(c);
    };
    const auto lostInside = [&](ADOConnectionInfo& c) {
        const int before = proxy->cuts();
        // The cut depends on the proxy recognising this text in what is sent. If statements came
        // to be sent in another form nothing would be cut, and the check that cuts() rose by one
        // would show it.
        proxy->cutAfter("INSERT INTO companies (companyname) VALUES ('other')");
        insert(c, QStringLiteral("Other"));
        EXPECT_EQ(proxy->cuts(), before + 1);
        return WyADOTransactionCommitTrans(c);
    };
    const auto lostAtTheCommit = [&](ADOConnectionInfo& c) {
        const int before = proxy->cuts();
        // The connection goes before the COMMIT is passed on, so the case expects a false result
        // and no stored row.
        proxy->cutBefore("COMMIT");
        const bool result = WyADOTransactionCommitTrans(c);
        EXPECT_EQ(proxy->cuts(), before + 1);
        return result;
    };
    // Closing has no result, so true is returned to fit the table. It also drops the connection
    // object, which is why the loop tests c.Connection before asking for its level.
    const auto closeIt = [](ADOConnectionInfo& c) {
        WyADOConnectionClose(c, false);
        return true;
    };

    enum Engines { Both, SQLiteOnly, PgOnly };
    // Entries that stop early take the defaults of the last three members: a normal transaction, a
    // direct connection and no preparation.
    struct Case {
        const char* name;
        Engines engines;
        std::function<bool(ADOConnectionInfo&)> end;
        bool result;         // what the call that ends it returns
        bool stored;         // the transaction's row was stored
        bool whole = false;  // begun whole
        bool viaProxy = false;
        std::function<void(ADOConnectionInfo&)> before = {}; // before it begins
    };
    const auto emptyWal = [](ADOConnectionInfo& c) {
        EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), false));
    };
    const Case cases[] = {
        {"commit", Both, commit, true, true},
        {"rollback", Both, [](ADOConnectionInfo& c) { return WyADOTransactionRollback(c); }, true, false},
        {"commit refused while busy", SQLiteOnly, commitBehindARead, false, false, false, false,
         [](ADOConnectionInfo& c) { EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("PRAGMA journal_mode = DELETE"), false)); }},
        {"commit the engine rolled back on a write error", SQLiteOnly, commitOnAFullDisk, false, false, false, false, emptyWal},
        {"statement whose write error made the engine roll back", SQLiteOnly, statementOnAFullDisk, false, false, false,
         false, emptyWal},
        {"commit refused by a deferred check", PgOnly, commitRefusedByACheck, false, false, false, false,
         [](ADOConnectionInfo& c) {
             // The table refers to itself, so one row is enough to break the rule. DEFERRABLE
             // INITIALLY DEFERRED moves the check from the statement to the commit.
             EXPECT_TRUE(WyADOExecuteSQL(c, QStringLiteral("CREATE TABLE IF NOT EXISTS Pairs (PairID INTEGER PRIMARY KEY, "
                                                           "Other INTEGER REFERENCES Pairs DEFERRABLE INITIALLY DEFERRED)"),
                                         false));
         }},
        {"statement whose failure aborted the whole transaction", PgOnly, abortedByAStatement, false, false, true},
        {"connection lost inside the transaction", PgOnly, lostInside, false, false, false, true},
        {"connection lost as the COMMIT went out", PgOnly, lostAtTheCommit, false, false, false, true},
        {"close", Both, closeIt, true, false},
    };
    for (const Case& k : cases) {
        if ((k.engines == SQLiteOnly && isPg()) || (k.engines == PgOnly && !isPg()))
            continue;
        SCOPED_TRACE(k.name);
        // The case's own name, cut to 40 characters, is stored as the company name and looked for
        // afterwards. The cases share one data file, so two names must not agree in their first 40
        // characters, or one case would count another's row.
        const QString mark = QString::fromLatin1(k.name).left(40);
        ADOConnectionInfo c = k.viaProxy
            ? WyADOConnectionOpenJet(proxied.filePath(QStringLiteral("GantroDAT.MDB")), vb::Value::missing(),
                                     vb::Value::missing(), vb::Value(password()))
            : openMain();
        ASSERT_TRUE(WyADOConnectionIsOpen(c));
        // The preparation has to come before the begin: SQLite does not change its journal mode or
        // run a checkpoint inside a transaction.
        if (k.before)
            k.before(c);
        prompts.clear();
        ASSERT_TRUE(WyADOTransactionBeginTrans(c, nullptr, nullptr, k.whole));
        ASSERT_TRUE(insert(c, mark));
        // This box has nothing to do with the data layer, yet it is held too, since it is shown on
        // the thread that has the transaction open. It must come out however the transaction ends.
        ui::MsgBox(QStringLiteral("kept while the transaction is open"));
        EXPECT_EQ(prompts.count(), 0u);
        ASSERT_TRUE(ado::transactionOpenOnThisThread());

        EXPECT_EQ(k.end(c), k.result);

        EXPECT_FALSE(ado::transactionOpenOnThisThread());
        EXPECT_EQ(c.TransactionDepth, 0);
        // The close case has no connection object left to ask.
        if (c.Connection)
            EXPECT_EQ(c.Connection->transactionLevel(), 0);
        EXPECT_EQ(ui::heldPromptCount(), 0u);
        // A count left over on the thread would hold this box as well, and it would be missing
        // from the end of the list.
        ui::MsgBox(QStringLiteral("the next box"));
        QStringList shown;
        for (const ui::PromptRecord& r : prompts.records())
            shown << r.text;
        // The position of the kept box is not fixed, because a failed commit may show a box of its
        // own. It is enough that it appears and that the next box is the last.
        EXPECT_TRUE(shown.contains(QStringLiteral("kept while the transaction is open"))) << shown.join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), QStringLiteral("the next box"));
        WyADOConnectionClose(c, false);

        ADOConnectionInfo other = openMain();
        // A new connection is used because c may be lost or closed by now, and because it shows
        // what was really stored.
        EXPECT_EQ(count(other, QStringLiteral("CompanyName = '%1'").arg(mark)), k.stored ? 1 : 0);
        EXPECT_EQ(count(other, QStringLiteral("CompanyName = 'Alone'")), 0);
        WyADOConnectionClose(other, false);
    }
    prompts.clear();
}

TEST_P(WyADOUtilsTest, LookupStatementResultAndNullKey)
{
    GenericREF cols;
    cols.ID = vb::Value(QStringLiteral("CompanyID"));
    cols.Name = QStringLiteral("CompanyName");
    // The last argument marks the key as a number, so 12 stands without quotes. With no third
    // column named, Field3 is still selected as an empty text, which keeps the shape of the result
    // the same.
    EXPECT_EQ(WyADOLookupEntrySQL(vb::Value(12), QStringLiteral("Companies"), cols, true),
              QStringLiteral("SELECT CompanyID AS Field1, CompanyName AS Field2, '' AS Field3\r\nFROM Companies\r\n"
                             "WHERE (CompanyID=12);"));

    ADOConnectionInfo c = openMain();
    const GenericREF brisk = WyADOLookupEntryGet(c, vb::Value(2), QStringLiteral("Companies"), cols, true);
    EXPECT_EQ(brisk.ID, vb::Value(2));
    EXPECT_EQ(brisk.Name, QStringLiteral("Brisk"));
    EXPECT_EQ(brisk.Text2, QString());
    EXPECT_EQ(c.RecordsetsOpened, 1);

    cols.Text2 = QStringLiteral("CompTel");
    // The columns trade places here: the search runs on CompanyName with a text key, and the key
    // column comes back as the name. 'brisk' finds the row stored as 'Brisk', so this look-up
    // ignores case as well.
    const GenericREF byName = WyADOLookupEntryGet(c, vb::Value(QStringLiteral("brisk")), QStringLiteral("Companies"),
                                                  GenericREF{vb::Value(QStringLiteral("CompanyName")), QStringLiteral("CompanyID"),
                                                             QStringLiteral("CompTel")},
                                                  false);
    EXPECT_EQ(byName.Text2, QStringLiteral("0161"));

    const GenericREF nothing = WyADOLookupEntryGet(c, vb::Value(99), QStringLiteral("Companies"), cols, true);
    // A key that matches no row gives a record with a null ID and empty texts, with no box. The
    // null key below gives the same null ID.
    EXPECT_TRUE(nothing.ID.isNull());
    EXPECT_TRUE(nothing.Name.isEmpty() && nothing.Text2.isEmpty());

    const qint32 opened = c.RecordsetsOpened;
    const GenericREF nullKey = WyADOLookupEntryGet(c, vb::Value::null(), QStringLiteral("Companies"), cols, true);
    EXPECT_TRUE(nullKey.ID.isNull());
    // The unchanged counter shows that a null key is answered without running a statement at all.
    EXPECT_EQ(c.RecordsetsOpened, opened);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(WyADOUtilsTest, ErrorListBoxes)
{
    // Without a connection the list still shows a box, counted as 1 and holding a fixed message.
    // That differs from an open connection with no errors, for which no box appears.
    WyADODebugListErrors(WyADOConnectionEmpty());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("@WyADODebugListErrors"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Err.Count=<1>\r\nMessages::\r\nNo ADO Connection!\r\n"));

    WyADODebugListErrorsFromErrors(nullptr);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Err.Count=<1>\r\nMessages::\r\nNo ADO Errors!\r\n"));

    // An open connection with no errors: nothing to show.
    ADOConnectionInfo c = openMain();
    prompts.clear();
    WyADODebugListErrors(c);
    const QList<ado::ProviderError> none;
    WyADODebugListErrorsFromErrors(&none);
    EXPECT_EQ(prompts.count(), 0u);

    // Each error becomes one line of number, two colons, description and source in brackets, so
    // the first gives '5::database is locked (SQLite)'.
    const QList<ado::ProviderError> two = {{5, QStringLiteral("database is locked"), QStringLiteral("SQLite"), {}},
                                           {19, QStringLiteral("UNIQUE constraint failed"), QStringLiteral("SQLite"), {}}};
    WyADODebugListErrorsFromErrors(&two);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Err.Count=<2>\r\nMessages::\r\n5::database is locked (SQLite)\r\n"
                                                  "19::UNIQUE constraint failed (SQLite)\r\n"));
}

TEST_P(WyADOUtilsTest, TwoDesksUpdatingOneRowTheSecondFails)
{
    ADOConnectionInfo desk1 = openMain();
    ADOConnectionInfo desk2 = openMain();
    const QString sql = QStringLiteral("SELECT * FROM Companies WHERE CompanyID = 1");
    // Both desks read the row before either writes, so both hold CompTel as null. After the first
    // update desk 2's copy is out of date, and its own update no longer finds the row as it was
    // read.
    auto a = WyADORecordsetGetUpdatable(desk1, sql, 2, true, ado::adLockOptimistic);
    auto b = WyADORecordsetGetUpdatable(desk2, sql, 2, true, ado::adLockOptimistic);
    ASSERT_TRUE(WyADORecordsetIsOpen(a, true) && WyADORecordsetIsOpen(b, true));
    a->setValue(QStringLiteral("CompTel"), vb::Value(QStringLiteral("111")));
    a->update();
    b->setValue(QStringLiteral("CompTel"), vb::Value(QStringLiteral("222")));
    // The recordset's update() reports by throwing, unlike the procedures above, which return
    // false. Code that updates a recordset therefore has to catch it.
    EXPECT_THROW(b->update(), vb::RuntimeError);
    EXPECT_EQ(count(desk1, QStringLiteral("CompTel = '111'")), 1);
    // The failure is the connection's last error, for the error list.
    prompts.clear();
    WyADODebugListErrors(desk2);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Row cannot be located for updating")));
}

#ifdef GANTRO_TEST_POSTGRESQL
// The server ends the session (a restart, an administrator): the driver still
// says open, the record must not.
TEST_P(WyADOUtilsTest, DroppedPostgreSQLConnectionIsNoticed)
{
    ADOConnectionInfo c = openMain();
    auto pid = WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT pg_backend_pid() AS P"), 8, false);
    ASSERT_TRUE(WyADORecordsetIsOpen(pid, true));
    // The number of this connection's own server process, read through the connection itself so
    // that the right session is ended.
    const qint32 backend = vb::CLng(pid->value(0));
    // The order has to come from a second connection, since c is the one being cut off.
    ADOConnectionInfo admin = openMain();
    ASSERT_TRUE(WyADOExecuteSQL(admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend), false));
    QElapsedTimer t;
    t.start();
    // The news of the ended session arrives a little later, so the state is asked for every 20 ms
    // for up to 5 seconds. The check after the loop decides the test, whether it ended by success
    // or by time.
    while (WyADOConnectionIsOpen(c) && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(WyADOConnectionIsOpen(c));
    // The shell's next open reconnects.
    WyADOConnectionClose(c, false);
    c = openMain();
    EXPECT_TRUE(WyADOConnectionIsOpen(c));
}
#endif

// The TEST_P bodies above run only once their suite is instantiated with parameters, so this line
// has to stay with the class.
GANTRO_DB_TEST_ENGINES(WyADOUtilsTest);

} // namespace
