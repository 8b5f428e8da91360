// The ADO stand-in on a real engine: opening, nested transactions, typed
// snapshots, optimistic updates and appends. Runs on SQLite here and on
// PostgreSQL from pg/.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

using namespace ado;

namespace {

class AdoTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("CREATE TABLE Companies (CompanyID %1, CompanyName %2, CompTel %2, "
                            "Rating %3, Active %4, CreatedAt %5, Hours %6)")
                 .arg(autoKey(), text(), longInt(), yesNo(), dateTime(), number()));
        exec(QStringLiteral("CREATE TABLE EmployeeSecurity (EmployeeID INTEGER PRIMARY KEY, NTLogin %1, SecLevel %2)")
                 .arg(text(), longInt()));
        exec(QStringLiteral("INSERT INTO Companies (CompanyName, CompTel, Rating, Active, CreatedAt, Hours) "
                            "VALUES ('Acme', NULL, 5, -1, '2024-03-31 01:30:00', 7.5)"));
        exec(QStringLiteral("CREATE VIEW vwCompanies AS SELECT CompanyID, CompanyName, "
                            "CASE WHEN Rating > 3 THEN -1 ELSE 0 END AS IsGood FROM Companies"));
        conn = openConnection();
    }

    std::shared_ptr<Recordset> rs(const QString& sql, int lock = adLockOptimistic)
    {
        auto r = std::make_shared<Recordset>();
        r->open(sql, conn, adOpenKeyset, lock);
        return r;
    }

    long count(const QString& where = QStringLiteral("1 = 1"))
    {
        auto r = rs(QStringLiteral("SELECT COUNT(*) AS N FROM Companies WHERE ") + where, adLockReadOnly);
        return vb::CLng(r->value(0));
    }

    std::shared_ptr<Connection> conn;
};

TEST_P(AdoTest, MissingFileIsNotCreatedAndForeignFileIsRefusedAtOpen)
{
    Connection c;
    const QString missing = dataFolder() + QStringLiteral("/nothere/GantroDAT.MDB");
    EXPECT_THROW(c.open(jetConnectionString(missing)), vb::RuntimeError);
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(QFileInfo::exists(missing));
    ASSERT_FALSE(c.errors().isEmpty());

    const QString foreign = dataFolder() + QStringLiteral("/notes.MDB");
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Just some visitor notes, not a database at all.\n");
    f.close();
    try {
        c.open(jetConnectionString(foreign));
        FAIL() << "a text file opened as a database";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, 26);
        EXPECT_EQ(e.description, QStringLiteral("file is not a database"));
    }
    EXPECT_FALSE(c.isOpen());
}

TEST_P(AdoTest, ConnectionStringShownWithPasswordMasked)
{
    const QString shown = Connection::maskPasswords(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/GantroDAT.MDB;User ID=bob;Password=s3cret;"
                       "Jet OLEDB:Database Password=t0psecret;"));
    EXPECT_FALSE(shown.contains(QLatin1String("s3cret")));
    EXPECT_FALSE(shown.contains(QLatin1String("t0psecret")));
    EXPECT_TRUE(shown.contains(QLatin1String("Jet OLEDB:Database Password=*****")));
    Connection c;
    c.open(connectionString(QStringLiteral("pw-not-to-be-seen")).replace(QLatin1String("pw-not-to-be-seen"),
                                                                         password().isEmpty() ? QStringLiteral("x") : password()));
    EXPECT_TRUE(c.isOpen());
    if (isPg()) {
        EXPECT_FALSE(c.connectionString().contains(password()));
    }
    EXPECT_TRUE(c.connectionString().contains(QLatin1String("*****")));
}

// A value holding ";" (or quotes, or outer blanks) is written between double
// quotes: read back whole, and masked whole, so no part of a password is
// left in the string a record shows.
TEST(ConnectionString, QuotedValuesAreReadAndMaskedWhole)
{
    struct Case {
        QString value, written;
    } cases[] = {
        {"plain", "plain"},
        {"a;b", "\"a;b\""},
        {"say \"hi\";x", "\"say \"\"hi\"\";x\""},
        {"'quoted'", "\"'quoted'\""},
        {" padded ", "\" padded \""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(Connection::connectionStringValue(c.value), c.written);
        const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
            + Connection::connectionStringValue(QStringLiteral("/d;1/GantroDAT.MDB"))
            + QStringLiteral(";Jet OLEDB:Database Password=") + c.written + QStringLiteral(";User ID=bob;");
        const auto params = Connection::parseConnectionString(cs);
        EXPECT_EQ(params.at(QStringLiteral("jet oledb:database password")), c.value);
        EXPECT_EQ(params.at(QStringLiteral("data source")), QStringLiteral("/d;1/GantroDAT.MDB"));
        EXPECT_EQ(params.at(QStringLiteral("user id")), QStringLiteral("bob"));
        EXPECT_EQ(Connection::maskPasswords(cs), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/d;1/GantroDAT.MDB\";"
                                                                "Jet OLEDB:Database Password=*****;User ID=bob;"));
    }
    // Single quotes delimit as well, a doubled one standing for itself.
    EXPECT_EQ(Connection::parseConnectionString(QStringLiteral("Password='it''s;x' ; User ID=u"))
                  .at(QStringLiteral("password")),
              QStringLiteral("it's;x"));
}

TEST_P(AdoTest, NestedTransactionsInnerCommitUndoneByOuterRollback)
{
    EXPECT_EQ(conn->beginTrans(), 1);
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Outer')"));
    EXPECT_EQ(conn->beginTrans(), 2);
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Inner')"));
    conn->commitTrans();
    EXPECT_EQ(conn->transactionLevel(), 1);
    EXPECT_EQ(count(QStringLiteral("CompanyName = 'inner'")), 1);
    conn->rollbackTrans();
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_EQ(count(QStringLiteral("CompanyName IN ('Outer', 'Inner')")), 0);

    // An inner rollback keeps the outer work.
    conn->beginTrans();
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Kept')"));
    conn->beginTrans();
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Dropped')"));
    conn->rollbackTrans();
    conn->commitTrans();
    EXPECT_EQ(count(QStringLiteral("CompanyName = 'Kept'")), 1);
    EXPECT_EQ(count(QStringLiteral("CompanyName = 'Dropped'")), 0);
}

// The description of a statement's columns is kept with the connection: a
// statement read again after another desk changed its table's columns is
// described again, its new column named and its dropped one gone.
TEST_P(AdoTest, AStatementReadAgainShowsTheColumnsAnotherDeskChanged)
{
    const QString sql = QStringLiteral("SELECT * FROM Companies WHERE CompanyID = 1");
    for (int lock : {adLockReadOnly, adLockOptimistic}) {
        SCOPED_TRACE(lock);
        auto first = rs(sql, lock);
        EXPECT_FALSE(first->hasField(QStringLiteral("Notes")));
        EXPECT_TRUE(first->hasField(QStringLiteral("Hours")));
        first->close();
        auto other = openConnection();
        other->execute(QStringLiteral("ALTER TABLE Companies ADD COLUMN Notes %1").arg(text()));
        other->execute(QStringLiteral("ALTER TABLE Companies DROP COLUMN Hours"));
        auto again = rs(sql, lock);
        EXPECT_TRUE(again->hasField(QStringLiteral("Notes")));
        EXPECT_FALSE(again->hasField(QStringLiteral("Hours")));
        EXPECT_EQ(vb::CStr(again->value(QStringLiteral("CompanyName"))), QStringLiteral("Acme"));
        again->close();
        other->execute(QStringLiteral("ALTER TABLE Companies DROP COLUMN Notes"));
        other->execute(QStringLiteral("ALTER TABLE Companies ADD COLUMN Hours %1").arg(number()));
    }
}

TEST_P(AdoTest, SchemaChangesInsideATransactionRollBack)
{
    EXPECT_EQ(conn->property(QStringLiteral("Transaction DDL")), vb::Value(8));
    conn->beginTrans();
    conn->execute(QStringLiteral("CREATE TABLE Scratch (ID INTEGER)"));
    conn->execute(QStringLiteral("ALTER TABLE Companies ADD COLUMN AlertAt %1").arg(dateTime()));
    conn->rollbackTrans();
    EXPECT_THROW(rs(QStringLiteral("SELECT * FROM Scratch")), vb::RuntimeError);
    EXPECT_FALSE(rs(QStringLiteral("SELECT * FROM Companies"))->hasField(QStringLiteral("AlertAt")));

    // A column added after the table was first read is written like the others.
    conn->execute(QStringLiteral("ALTER TABLE Companies ADD COLUMN LogoutAt %1").arg(dateTime()));
    auto r = rs(QStringLiteral("SELECT * FROM Companies WHERE CompanyID = 1"));
    EXPECT_TRUE(r->isFieldUpdatable(QStringLiteral("CompanyName")));
    EXPECT_TRUE(r->isFieldUpdatable(QStringLiteral("LogoutAt")));
    r->setValue(QStringLiteral("LogoutAt"), vb::Value(QStringLiteral("2026-03-29 18:00:00")));
    r->update();
    EXPECT_EQ(storedDateText(r->value(QStringLiteral("LogoutAt")).dateValue()), QStringLiteral("2026-03-29 18:00:00"));
}

TEST_P(AdoTest, FailingStatementInsideTransactionLeavesTheRestUsable)
{
    conn->beginTrans();
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Before')"));
    EXPECT_THROW(conn->execute(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")), vb::RuntimeError);
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('After')"));
    conn->commitTrans();
    EXPECT_EQ(count(QStringLiteral("CompanyName IN ('Before', 'After')")), 2);
}

// A transaction begun whole is rolled back at its first failure by its
// caller, and its nested level still undoes a failure on its own: what the
// outer level wrote is committed, what failed inside is gone.
TEST_P(AdoTest, AWholeTransactionRollsBackWholeAndItsNestedLevelAlone)
{
    EXPECT_EQ(conn->beginTrans(true), 1);
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Outer')"));
    EXPECT_EQ(conn->beginTrans(true), 2);
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Inner')"));
    EXPECT_THROW(conn->execute(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")), vb::RuntimeError);
    conn->rollbackTrans();
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('After')"));
    conn->commitTrans();
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_EQ(count(QStringLiteral("CompanyName IN ('Outer', 'After')")), 2);
    EXPECT_EQ(count(QStringLiteral("CompanyName = 'Inner'")), 0);

    conn->beginTrans(true);
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Whole')"));
    EXPECT_THROW(conn->execute(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")), vb::RuntimeError);
    conn->rollbackTrans();
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_EQ(count(QStringLiteral("CompanyName = 'Whole'")), 0);

    // The next transaction is an ordinary one again: a failing statement
    // leaves the rest usable.
    conn->beginTrans();
    EXPECT_THROW(conn->execute(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")), vb::RuntimeError);
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Usable')"));
    conn->commitTrans();
    EXPECT_EQ(count(QStringLiteral("CompanyName = 'Usable'")), 1);
}

// The desks' and the station's writes run in bounded transactions: on
// PostgreSQL each statement of one has a bound of its own (1.5 times the
// lock bound), for that transaction only. A commit the server refuses (a
// check it defers to the commit) ends its transaction before it throws:
// nothing stored, nothing left open, the next transaction begins.
TEST_P(AdoTest, ABoundedTransactionBoundsItsStatementsAndARefusedCommitEndsIt)
{
    if (conn->engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite statements wait only for a lock, which the busy timeout bounds";
    const auto statementBound = [&] {
        auto r = rs(QStringLiteral("SHOW statement_timeout"), adLockReadOnly);
        return vb::CStr(r->value(0));
    };
    conn->beginTrans(true, true);
    EXPECT_EQ(statementBound(), QStringLiteral("%1s").arg(lockWaitBoundMs() * 3 / 2000));
    conn->commitTrans();
    EXPECT_EQ(statementBound(), QStringLiteral("0"));
    conn->beginTrans();
    EXPECT_EQ(statementBound(), QStringLiteral("0")) << "a transaction not bounded";
    conn->rollbackTrans();

    exec(QStringLiteral("CREATE TABLE Pairs (PairID INTEGER PRIMARY KEY, "
                        "Other INTEGER REFERENCES Pairs DEFERRABLE INITIALLY DEFERRED)"));
    conn->beginTrans(false, true);
    conn->execute(QStringLiteral("INSERT INTO Pairs (PairID, Other) VALUES (1, 2)"));
    EXPECT_THROW(conn->commitTrans(), vb::RuntimeError);
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_TRUE(conn->abortedCommit());
    EXPECT_FALSE(conn->commitAnswerLost()) << "the server answered";
    EXPECT_TRUE(conn->lostCommitMark().isEmpty());
    EXPECT_NO_THROW(conn->rollbackTrans()) << "nothing left to roll back";
    EXPECT_EQ(conn->beginTrans(), 1);
    conn->execute(QStringLiteral("INSERT INTO Pairs (PairID, Other) VALUES (3, 3)"));
    conn->commitTrans();
    auto r = rs(QStringLiteral("SELECT COUNT(*) FROM Pairs"), adLockReadOnly);
    EXPECT_EQ(vb::CLng(r->value(0)), 1);
}

// PostgreSQL: each transaction writes a mark of its own in its BEGIN's round
// trip, once the database has the table for them, and removes the last one
// its connection committed; a connection opened for reading writes none. A
// mark is looked up by what the transaction stored: committed, rolled back,
// or still running (waited for up to the bound, then not known). Nothing of
// a lookup stays, and marks left more than a day ago go at an open.
TEST_P(AdoTest, ATransactionsMarkIsStoredWithItAndTellsItsOutcome)
{
    if (conn->engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "an SQLite commit is never left without its answer";
    const auto marks = [&](Connection& on) {
        QSqlQuery q(on.database());
        on.runQuery(q, QStringLiteral("SELECT replace(token::text, '-', '') FROM ado_transaction_marks ORDER BY made, token"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // The running transaction's own mark, as it sees it.
    const auto ownMark = [&](Connection& on, const QStringList& before) {
        for (const QString& m : marks(on))
            if (!before.contains(m))
                return m;
        return QString();
    };

    // A database without the table: nothing is marked, nothing looked up.
    conn->beginTrans(false, true);
    conn->execute(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Unmarked')"));
    conn->commitTrans();
    EXPECT_EQ(conn->transactionOutcome(QStringLiteral("00112233445566778899aabbccddeeff"), 100),
              Connection::Outcome::Unknown);

    conn->prepareTransactionMarks();
    EXPECT_NO_THROW(conn->prepareTransactionMarks()) << "a second time does nothing";
    EXPECT_TRUE(marks(*conn).isEmpty());
    auto other = openConnection(); // opened with the table there
    QStringList committed;
    for (Connection* c : {conn.get(), other.get(), conn.get()}) {
        c->beginTrans(true, true);
        const QString mark = ownMark(*c, committed);
        EXPECT_EQ(mark.size(), 32) << "128 bits as hex";
        c->commitTrans();
        committed << mark;
    }
    const auto sorted = [](QStringList l) {
        std::sort(l.begin(), l.end());
        return l;
    };
    EXPECT_EQ(sorted(marks(*conn)), sorted(committed)) << "committed marks stay until enough have gathered";

    // Rolled back: its mark is gone with it, and the ones before stay.
    conn->beginTrans();
    const QString rolledBack = ownMark(*conn, committed);
    conn->rollbackTrans();
    EXPECT_EQ(marks(*conn).size(), 3);

    struct Case {
        const char* name;
        QString mark;
        Connection::Outcome outcome;
    } cases[] = {
        {"committed", committed[2], Connection::Outcome::Committed},
        {"committed on another connection", committed[1], Connection::Outcome::Committed},
        {"rolled back", rolledBack, Connection::Outcome::RolledBack},
        {"never written (a transaction lost with a server that crashed)",
         QStringLiteral("0123456789abcdef0123456789abcdef"), Connection::Outcome::RolledBack},
        {"not a mark", QStringLiteral("1 OR 1=1"), Connection::Outcome::Unknown},
        {"no mark", QString(), Connection::Outcome::Unknown},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(other->transactionOutcome(k.mark, 1000), k.outcome);
    }
    EXPECT_EQ(marks(*conn).size(), 3) << "no lookup left a row";

    // A connection's committed marks go together, in the round trip of the
    // BEGIN that finds enough of them; a rollback of that transaction keeps
    // them for the next.
    QStringList mine{committed[0], committed[2]};
    while (mine.size() < Connection::marksRemovedTogether) {
        conn->beginTrans(true, true);
        mine << ownMark(*conn, marks(*other));
        conn->commitTrans();
    }
    EXPECT_EQ(marks(*conn).size(), mine.size() + 1);
    for (const bool commitIt : {false, true}) {
        SCOPED_TRACE(commitIt ? "the removing transaction committed" : "the removing transaction rolled back");
        const QStringList before = marks(*conn);
        conn->beginTrans(true, true);
        const QString removing = ownMark(*conn, before);
        EXPECT_EQ(marks(*conn), QStringList{committed[1]} + QStringList{removing})
            << "its own mark and the other connection's are all it leaves";
        if (commitIt)
            conn->commitTrans();
        else
            conn->rollbackTrans();
        EXPECT_EQ(sorted(marks(*other)), commitIt ? sorted({committed[1], removing}) : sorted(before));
    }
    conn->beginTrans(true, true);
    EXPECT_EQ(marks(*conn).size(), 3) << "the last one's mark is no longer counted as to remove";
    conn->commitTrans();
    committed = marks(*conn);

    // Still running: waited for until it ends, or until the bound.
    conn->beginTrans(true, true);
    const QString running = ownMark(*conn, committed);
    EXPECT_EQ(other->transactionOutcome(running, 200), Connection::Outcome::Unknown);
    for (const bool commitIt : {true, false}) {
        SCOPED_TRACE(commitIt ? "ends in a commit" : "ends in a rollback");
        if (!commitIt) {
            conn->beginTrans(true, true);
        }
        const QString mark = commitIt ? running : ownMark(*conn, marks(*other));
        ASSERT_EQ(mark.size(), 32);
        Connection::Outcome outcome = Connection::Outcome::Unknown;
        QElapsedTimer waited;
        std::promise<void> asked;
        std::thread asking([&] {
            Connection lookup; // made and used on this thread
            lookup.open(connectionString());
            waited.start();
            asked.set_value();
            outcome = lookup.transactionOutcome(mark, 10000);
        });
        // The transaction ends a while after the lookup began, however long
        // the lookup's connection took to open.
        asked.get_future().wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (commitIt)
            conn->commitTrans();
        else
            conn->rollbackTrans();
        asking.join();
        EXPECT_EQ(outcome, commitIt ? Connection::Outcome::Committed : Connection::Outcome::RolledBack);
        EXPECT_GE(waited.elapsed(), 200) << "it waited for the transaction to end";
    }

    // Opened for reading: its transactions write no mark.
    Connection reader;
    reader.open(connectionString() + QStringLiteral("Mode=Read;"));
    const QStringList before = marks(*conn);
    reader.beginTrans();
    EXPECT_EQ(marks(reader), before);
    reader.commitTrans();
    EXPECT_EQ(marks(*conn), before);

    // Marks left more than a day ago go at the next open; younger ones stay.
    exec(QStringLiteral("INSERT INTO ado_transaction_marks (token, made) VALUES "
                        "('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', now() - interval '25 hours'), "
                        "('bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', now() - interval '23 hours')"));
    openConnection();
    const QStringList after = marks(*conn);
    EXPECT_FALSE(after.contains(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")));
    EXPECT_TRUE(after.contains(QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb")));
}

TEST_P(AdoTest, CommitOrRollbackWithoutTransactionIsAProviderError)
{
    EXPECT_THROW(conn->commitTrans(), vb::RuntimeError);
    ASSERT_EQ(conn->errors().size(), 1);
    EXPECT_FALSE(conn->errors().first().description.isEmpty());
    EXPECT_THROW(conn->rollbackTrans(), vb::RuntimeError);
    EXPECT_EQ(conn->transactionLevel(), 0);
}

TEST_P(AdoTest, SnapshotTypesFollowDeclaredColumnsAndDatesAreZoneFree)
{
    // 01:30 on the last Sunday of March does not exist in London: a driver
    // converting through local time would move it.
    auto r = rs(QStringLiteral("SELECT * FROM Companies"));
    ASSERT_FALSE(r->eof());
    EXPECT_EQ(r->value(QStringLiteral("companyname")), vb::Value(QStringLiteral("Acme")));
    EXPECT_EQ(r->field(r->fieldIndex(QStringLiteral("CompanyName"))).name.toLower(), QStringLiteral("companyname"));
    EXPECT_TRUE(r->value(QStringLiteral("CompTel")).isNull());
    EXPECT_EQ(r->value(QStringLiteral("Rating")), vb::Value(5));
    EXPECT_EQ(r->value(QStringLiteral("Active")), vb::Value(true));
    EXPECT_EQ(r->value(QStringLiteral("Hours")), vb::Value(7.5));
    const vb::Value at = r->value(QStringLiteral("CreatedAt"));
    ASSERT_TRUE(at.isDate());
    EXPECT_EQ(storedDateText(at.dateValue()), QStringLiteral("2024-03-31 01:30:00"));

    // Written back and re-read: the same wall-clock text.
    r->setValue(QStringLiteral("CreatedAt"), vb::Value(vb::makeDate(2024, 10, 27, 1, 30, 15)));
    r->update();
    auto check = rs(isPg() ? QStringLiteral("SELECT to_char(CreatedAt, 'YYYY-MM-DD HH24:MI:SS') AS T FROM Companies")
                           : QStringLiteral("SELECT CreatedAt || '' AS T FROM Companies"),
                    adLockReadOnly);
    EXPECT_EQ(vb::CStr(check->value(0)), QStringLiteral("2024-10-27 01:30:15"));
    // The row as the engine returned it after the write, and a summer date
    // read back: no zone offset creeps in either way.
    EXPECT_EQ(storedDateText(r->value(QStringLiteral("CreatedAt")).dateValue()), QStringLiteral("2024-10-27 01:30:15"));
    exec(QStringLiteral("UPDATE Companies SET CreatedAt = '2027-03-31 00:00:00'"));
    auto summer = rs(QStringLiteral("SELECT CreatedAt FROM Companies"), adLockReadOnly);
    EXPECT_EQ(storedDateText(summer->value(0).dateValue()), QStringLiteral("2027-03-31 00:00:00"));
}

TEST_P(AdoTest, CanonicalNamesAndComputedColumnTypesFromTheSchema)
{
    declareColumnNames({QStringLiteral("CompanyID"), QStringLiteral("CompanyName"), QStringLiteral("IsGood")});
    declareComputedColumnType(QStringLiteral("IsGood"), DataType::Boolean);
    auto r = rs(QStringLiteral("SELECT * FROM vwCompanies"));
    EXPECT_EQ(r->field(0).name, QStringLiteral("CompanyID"));
    EXPECT_EQ(r->field(2).name, QStringLiteral("IsGood"));
    EXPECT_EQ(r->value(QStringLiteral("ISGOOD")), vb::Value(true));
    // A view is not the one table a statement reads: nothing is updatable.
    EXPECT_FALSE(r->isFieldUpdatable(QStringLiteral("CompanyName")));
    EXPECT_FALSE(r->supports(adUpdate));
}

TEST_P(AdoTest, UpdatabilityOfPlainComputedAndAutoNumberColumns)
{
    auto r = rs(QStringLiteral("SELECT CompanyID, CompanyName, Rating + 1 AS Next FROM Companies"));
    EXPECT_FALSE(r->isFieldUpdatable(QStringLiteral("CompanyID")));
    EXPECT_TRUE(r->isFieldUpdatable(QStringLiteral("CompanyName")));
    EXPECT_FALSE(r->isFieldUpdatable(QStringLiteral("Next")));
    EXPECT_THROW(r->setValue(QStringLiteral("CompanyID"), vb::Value(9)), vb::RuntimeError);

    // A key that is not AutoNumber is written like any column.
    auto sec = std::make_shared<Recordset>();
    sec->openAppendOnly(QStringLiteral("EmployeeSecurity"), conn);
    EXPECT_TRUE(sec->isFieldUpdatable(QStringLiteral("EmployeeID")));
    sec->addNew();
    sec->setValue(QStringLiteral("EmployeeID"), vb::Value(42));
    sec->setValue(QStringLiteral("NTLogin"), vb::Value(QStringLiteral("jdoe")));
    sec->update();
    EXPECT_EQ(sec->value(QStringLiteral("EmployeeID")), vb::Value(42));
}

// A statement run again is not described again while its columns stay the
// same; what it may write follows each open's lock type, and a column another
// desk adds in between is read (and written) at once.
TEST_P(AdoTest, ARepeatedStatementFollowsItsLockTypeAndColumnsAddedElsewhere)
{
    const QString sql = QStringLiteral("SELECT * FROM Companies WHERE CompanyID = ?");
    auto open = [&](int lock) {
        auto r = std::make_shared<Recordset>();
        r->open(sql, {vb::Value(1)}, conn, adOpenKeyset, lock);
        return r;
    };
    EXPECT_FALSE(open(adLockReadOnly)->isFieldUpdatable(QStringLiteral("CompanyName")));
    EXPECT_TRUE(open(adLockOptimistic)->isFieldUpdatable(QStringLiteral("CompanyName")));
    EXPECT_FALSE(open(adLockReadOnly)->isFieldUpdatable(QStringLiteral("CompanyName")));

    auto other = openConnection();
    other->execute(QStringLiteral("ALTER TABLE Companies ADD CompFax %1").arg(text()));
    other->execute(QStringLiteral("UPDATE Companies SET CompFax = '0999' WHERE CompanyID = 1"));

    auto r = open(adLockOptimistic);
    ASSERT_TRUE(r->hasField(QStringLiteral("CompFax")));
    EXPECT_EQ(r->value(QStringLiteral("CompFax")), vb::Value(QStringLiteral("0999")));
    r->setValue(QStringLiteral("CompFax"), vb::Value(QStringLiteral("0111")));
    r->update();
    EXPECT_EQ(count(QStringLiteral("CompFax = '0111'")), 1);

    // A view made again elsewhere with one column more.
    auto view = rs(QStringLiteral("SELECT * FROM vwCompanies"), adLockReadOnly);
    EXPECT_FALSE(view->hasField(QStringLiteral("CompFax")));
    other->execute(QStringLiteral("DROP VIEW vwCompanies"));
    other->execute(QStringLiteral("CREATE VIEW vwCompanies AS SELECT CompanyID, CompanyName, CompFax, "
                                  "CASE WHEN Rating > 3 THEN -1 ELSE 0 END AS IsGood FROM Companies"));
    view = rs(QStringLiteral("SELECT * FROM vwCompanies"), adLockReadOnly);
    ASSERT_TRUE(view->hasField(QStringLiteral("CompFax")));
    EXPECT_EQ(view->value(QStringLiteral("CompFax")), vb::Value(QStringLiteral("0111")));
    EXPECT_EQ(vb::CLng(view->value(QStringLiteral("IsGood"))), -1);

    // Inside a transaction the schema is read once; the next transaction
    // reads it again and sees what another desk added in between.
    for (const QString& column : {QStringLiteral("CompWWW"), QStringLiteral("CompMob")}) {
        conn->beginTrans();
        auto before = rs(QStringLiteral("SELECT * FROM Companies"), adLockReadOnly);
        EXPECT_FALSE(before->hasField(column));
        conn->commitTrans();
        other->execute(QStringLiteral("ALTER TABLE Companies ADD %1 %2").arg(column, text()));
        conn->beginTrans();
        auto after = rs(QStringLiteral("SELECT * FROM Companies"), adLockReadOnly);
        EXPECT_TRUE(after->hasField(column)) << column.toStdString();
        EXPECT_TRUE(rs(QStringLiteral("SELECT * FROM Companies"), adLockReadOnly)->hasField(column));
        conn->commitTrans();
    }
}

TEST_P(AdoTest, AppendOnlyLoadsNoRowsAndReturnsTheStoredRowAndKey)
{
    exec(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Second')"));
    auto r = std::make_shared<Recordset>();
    r->openAppendOnly(QStringLiteral("Companies"), conn);
    EXPECT_TRUE(r->bof() && r->eof());
    r->addNew();
    r->setValue(QStringLiteral("CompanyName"), vb::Value(QStringLiteral("Third")));
    r->setValue(QStringLiteral("Active"), vb::Value(false));
    r->setValue(QStringLiteral("CreatedAt"), vb::Value(QStringLiteral("2025-01-02 03:04:05")));
    r->update();
    EXPECT_EQ(r->value(QStringLiteral("CompanyID")), vb::Value(3));
    EXPECT_EQ(r->value(QStringLiteral("Active")), vb::Value(false));
    EXPECT_TRUE(r->value(QStringLiteral("Rating")).isNull());
    EXPECT_EQ(storedDateText(r->value(QStringLiteral("CreatedAt")).dateValue()), QStringLiteral("2025-01-02 03:04:05"));
    EXPECT_EQ(r->recordCount(), 1);
}

TEST_P(AdoTest, ATableNameAloneOpensTheWholeTableAndOnlyAPlainNameAppends)
{
    // A plain name, bracketed or not, between blanks: the whole table.
    for (const char* source : {"Companies", "  [Companies]  ", "\tCompanies\r\n", "[Companies", "companies]"}) {
        auto r = rs(QString::fromLatin1(source));
        EXPECT_EQ(r->recordCount(), 1) << source;
        EXPECT_TRUE(r->hasField(QStringLiteral("CompTel"))) << source;
        EXPECT_TRUE(r->field(r->fieldIndex(QStringLiteral("CompTel"))).updatable) << source;
    }
    // Anything else is no table name for an append.
    for (const char* source : {"", "   ", "[]", "1Companies", "Companies x", "Companies;", "[[Companies]]",
                               "Compa\u00f1ias", "Companies WHERE 1 = 1"}) {
        Recordset r;
        try {
            r.openAppendOnly(QString::fromUtf8(source), conn);
            ADD_FAILURE() << "accepted: " << source;
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number, long(adErrInvalidArgument)) << source;
        }
    }
}

TEST_P(AdoTest, SecondDeskUpdatingTheSameRowFails)
{
    auto conn2 = openConnection();
    auto desk1 = rs(QStringLiteral("SELECT * FROM Companies WHERE CompanyID = 1"));
    auto desk2 = std::make_shared<Recordset>();
    desk2->open(QStringLiteral("SELECT * FROM Companies WHERE CompanyID = 1"), conn2, adOpenKeyset, adLockOptimistic);

    desk1->setValue(QStringLiteral("CompanyName"), vb::Value(QStringLiteral("Acme Ltd")));
    desk1->update();
    desk2->setValue(QStringLiteral("CompanyName"), vb::Value(QStringLiteral("Acme plc")));
    try {
        desk2->update();
        FAIL() << "the second desk overwrote the first";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, long(adErrRowNotFound));
    }
    EXPECT_EQ(count(QStringLiteral("CompanyName = 'Acme Ltd'")), 1);
    // A desk changing another column of the row still succeeds.
    desk2->cancelUpdate();
    desk2->setValue(QStringLiteral("CompTel"), vb::Value(QStringLiteral("0123")));
    desk2->update();
    EXPECT_EQ(desk2->value(QStringLiteral("CompanyName")), vb::Value(QStringLiteral("Acme Ltd")));
}

TEST_P(AdoTest, UpdateOfARowHoldingNullsAndOriginalValue)
{
    auto r = rs(QStringLiteral("SELECT * FROM Companies WHERE CompanyID = 1"));
    EXPECT_TRUE(r->value(QStringLiteral("CompTel")).isNull());
    r->setValue(QStringLiteral("CompTel"), vb::Value(QStringLiteral("555")));
    EXPECT_TRUE(r->originalValue(QStringLiteral("CompTel")).isNull());
    EXPECT_EQ(r->value(QStringLiteral("CompTel")), vb::Value(QStringLiteral("555")));
    r->update();
    EXPECT_EQ(r->originalValue(QStringLiteral("CompTel")), vb::Value(QStringLiteral("555")));

    // A change of case alone is a change, though the column ignores case.
    r->setValue(QStringLiteral("CompanyName"), vb::Value(QStringLiteral("ACME")));
    r->update();
    auto check = rs(QStringLiteral("SELECT CompanyName FROM Companies WHERE CompanyID = 1"), adLockReadOnly);
    EXPECT_EQ(check->value(0), vb::Value(QStringLiteral("ACME")));

    // Back to Null.
    r->setValue(QStringLiteral("CompTel"), vb::Value::null());
    r->update();
    EXPECT_EQ(count(QStringLiteral("CompTel IS NULL")), 1);
}

// A column dropped from a table by its administrator leaves a gap in the
// engine's column numbers: every field must still write its own column.
TEST_P(AdoTest, FieldsWriteTheirOwnColumnsAfterAColumnWasDropped)
{
    exec(QStringLiteral("CREATE TABLE Notes (NoteID %1, Retired %2, Body %2, Footer %2)").arg(autoKey(), text()));
    exec(QStringLiteral("INSERT INTO Notes (Retired, Body, Footer) VALUES ('r', 'body', 'footer')"));
    exec(QStringLiteral("ALTER TABLE Notes DROP COLUMN Retired"));
    auto r = rs(QStringLiteral("SELECT * FROM Notes"));
    ASSERT_FALSE(r->eof());
    r->setValue(QStringLiteral("Body"), vb::Value(QStringLiteral("new body")));
    r->update();
    auto check = rs(QStringLiteral("SELECT Body, Footer FROM Notes"), adLockReadOnly);
    EXPECT_EQ(check->value(QStringLiteral("Body")), vb::Value(QStringLiteral("new body")));
    EXPECT_EQ(check->value(QStringLiteral("Footer")), vb::Value(QStringLiteral("footer")));
}

TEST_P(AdoTest, StatementsCountAffectedRowsAndBindParameters)
{
    exec(QStringLiteral("INSERT INTO Companies (CompanyName, Rating) VALUES ('B', 1)"));
    EXPECT_EQ(conn->execute(QStringLiteral("UPDATE Companies SET Rating = 9")), 2);
    EXPECT_EQ(conn->execute(QStringLiteral("UPDATE Companies SET CompTel = ? WHERE CompanyName = ?"),
                            {vb::Value(QStringLiteral("O'Brien; DROP TABLE Companies")), vb::Value(QStringLiteral("b"))}),
              1);
    EXPECT_EQ(count(QStringLiteral("CompTel = 'O''Brien; DROP TABLE Companies'")), 1);
}

TEST_P(AdoTest, FieldLookupIgnoresCaseAndUnknownNamesRaise)
{
    auto r = rs(QStringLiteral("SELECT * FROM Companies"));
    EXPECT_TRUE(r->hasField(QStringLiteral("COMPANYNAME")));
    EXPECT_FALSE(r->hasField(QStringLiteral("Nope")));
    try {
        r->value(QStringLiteral("Nope"));
        FAIL();
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, long(adErrItemNotFound));
    }
    r->moveNext();
    EXPECT_TRUE(r->eof());
    EXPECT_THROW(r->value(0), vb::RuntimeError);
}

TEST_P(AdoTest, FieldLookupMatchesNamesByTheirLowerCaseForms)
{
    // Names out of plain ASCII are matched as their lower-case forms are,
    // whichever way the lookup is made.
    auto r = rs(QString::fromUtf8(
        "SELECT CompanyName AS \"Ärger\", CompanyID AS \"k\", CompanyID AS \"Grüße\" FROM Companies"));
    const struct {
        QString name;
        int index;
    } cases[] = {
        {QStringLiteral("companyname"), -1},
        {QString::fromUtf8("Ärger"), 0},
        {QString::fromUtf8("ÄRGER"), 0},
        {QString::fromUtf8("ärger"), 0},
        {QStringLiteral("Arger"), -1},
        {QStringLiteral("K"), 1},
        {QString(QChar(0x212A)), 1}, // the Kelvin sign, whose lower case is "k"
        {QString::fromUtf8("GRÜSSE"), -1},
        {QString::fromUtf8("GRÜßE"), 2},
        {QStringLiteral("k "), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r->fieldIndex(c.name), c.index) << qPrintable(c.name);
}

GANTRO_DB_TEST_ENGINES(AdoTest);

} // namespace
