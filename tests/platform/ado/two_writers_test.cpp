// The main program and the scanning station write one SQLite data file at the
// same time: no write may be lost and no "database is locked" may reach the
// user while the other holds the lock for less than the busy timeout.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/DbFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ado;

namespace {

constexpr int kRounds = 300;

// One desk's writing: a counter raised inside a transaction (read, then
// written back through an optimistic update), a log row in the same
// transaction, and a log row on its own.
void writeRounds(const QString& file, const QString& who)
{
    auto conn = std::make_shared<Connection>();
    conn->open(DbFixture::jetConnectionString(file));
    for (int i = 0; i < kRounds; ++i) {
        conn->beginTrans();
        Recordset counter;
        counter.open(QStringLiteral("SELECT * FROM Counter WHERE ID = 1"), conn, adOpenKeyset, adLockOptimistic);
        counter.setValue(QStringLiteral("N"), vb::Value(vb::CLng(counter.value(QStringLiteral("N"))) + 1));
        counter.update();
        conn->execute(QStringLiteral("INSERT INTO Log (Who, Kind) VALUES (?, 'tx')"), {vb::Value(who)});
        conn->commitTrans();

        conn->execute(QStringLiteral("INSERT INTO Log (Who, Kind) VALUES (?, 'single')"), {vb::Value(who)});
        Recordset reader;
        reader.open(QStringLiteral("SELECT COUNT(*) AS C FROM Log"), conn, adOpenStatic, adLockReadOnly);
    }
}

TEST(TwoWriters, ChildWrites)
{
    const QString file = qEnvironmentVariable("GANTRO_TWO_WRITERS_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as a child of TwoWriters.NoLostWriteAndNoLockedError";
    try {
        writeRounds(file, qEnvironmentVariable("GANTRO_TWO_WRITERS_WHO"));
    } catch (const vb::RuntimeError& e) {
        FAIL() << "writer failed: " << e.what();
    }
}

TEST(TwoWriters, NoLostWriteAndNoLockedError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("GantroDAT.MDB"));
    DbFixture::createSqliteFile(file);
    {
        Connection setup;
        setup.open(DbFixture::jetConnectionString(file));
        setup.execute(QStringLiteral("CREATE TABLE Counter (ID INTEGER PRIMARY KEY, N INTEGER)"));
        setup.execute(QStringLiteral("INSERT INTO Counter (ID, N) VALUES (1, 0)"));
        setup.execute(QStringLiteral("CREATE TABLE Log (LogID INTEGER PRIMARY KEY AUTOINCREMENT, Who TEXT, Kind TEXT)"));
    }

    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* who : {"Desk", "Station"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GANTRO_TWO_WRITERS_FILE"), file);
        env.insert(QStringLiteral("GANTRO_TWO_WRITERS_WHO"), QString::fromLatin1(who));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TwoWriters.ChildWrites")});
        ASSERT_TRUE(p->waitForStarted());
        children.push_back(std::move(p));
    }
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }

    auto conn = std::make_shared<Connection>();
    conn->open(DbFixture::jetConnectionString(file));
    Recordset r;
    r.open(QStringLiteral("SELECT (SELECT N FROM Counter WHERE ID = 1) AS N, "
                          "(SELECT COUNT(*) FROM Log WHERE Who = 'Desk') AS D, "
                          "(SELECT COUNT(*) FROM Log WHERE Who = 'Station') AS S"),
           conn);
    EXPECT_EQ(vb::CLng(r.value(QStringLiteral("N"))), 2 * kRounds);
    EXPECT_EQ(vb::CLng(r.value(QStringLiteral("D"))), 2 * kRounds);
    EXPECT_EQ(vb::CLng(r.value(QStringLiteral("S"))), 2 * kRounds);
}

} // namespace
