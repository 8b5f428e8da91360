#pragma once
// A fresh data file for a data-layer test, on SQLite or on PostgreSQL, so the
// same test body runs on both engines.
//
// Write the body once as TEST_P(MyTest, ...) with `class MyTest : public
// DbFixture {}` and instantiate it with GANTRO_DB_TEST_ENGINES(MyTest). The
// body file runs on SQLite; a file in a tests/.../pg/ folder (labelled
// "postgresql") defines GANTRO_TEST_POSTGRESQL and includes the body file to
// run it on PostgreSQL:
//
//     #define GANTRO_TEST_POSTGRESQL 1
//     #include "tests/entities/badge_test.cpp"
//
// PostgreSQL comes from the environment scripts/pg-cluster writes
// (GANTRO_PG_HOST, _PORT, _USER, _PASSWORD, _DB). Without it the test is
// skipped on a developer's machine and fails in CI (CI=true). Each test gets
// a database of its own, so ctest -j runs them side by side.
//
// The data file is "GantroDAT.MDB" in a temporary data folder: an empty SQLite
// database, or the descriptor naming the test's PostgreSQL database. DDL
// helpers give the column types of each engine (text compared without case,
// AutoNumber keys, dates, Yes/No).

#include "platform/ado/Connection.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

enum class TestEngine { SQLite, PostgreSQL };

inline std::string testEngineName(const ::testing::TestParamInfo<TestEngine>& info)
{
    return info.param == TestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

#ifdef GANTRO_TEST_POSTGRESQL
#define GANTRO_DB_TEST_ENGINES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engine, suite, ::testing::Values(TestEngine::PostgreSQL), testEngineName)
#else
#define GANTRO_DB_TEST_ENGINES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engine, suite, ::testing::Values(TestEngine::SQLite), testEngineName)
#endif

struct PgTestServer {
    QString host, user, password, adminDb;
    int port = 0;
    bool present = false;

    static PgTestServer fromEnvironment()
    {
        PgTestServer s;
        s.host = qEnvironmentVariable("GANTRO_PG_HOST");
        s.port = qEnvironmentVariableIntValue("GANTRO_PG_PORT");
        s.user = qEnvironmentVariable("GANTRO_PG_USER");
        s.password = qEnvironmentVariable("GANTRO_PG_PASSWORD");
        s.adminDb = qEnvironmentVariable("GANTRO_PG_DB");
        s.present = !s.host.isEmpty() && s.port > 0 && !s.user.isEmpty() && !s.adminDb.isEmpty();
        return s;
    }
};

// A session on the cluster's admin database, made and used in one thread.
class PgAdminSession {
public:
    explicit PgAdminSession(const PgTestServer& server)
        : name_(QStringLiteral("admin_session_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(server.adminDb);
        if (!db.open())
            error_ = db.lastError().text();
    }
    ~PgAdminSession()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    PgAdminSession(const PgAdminSession&) = delete;
    PgAdminSession& operator=(const PgAdminSession&) = delete;

    // The first value of the statement's first row; empty without one, and
    // on failure (error() says why).
    QString value(const QString& sql)
    {
        if (!error_.isEmpty())
            return QString();
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.exec(sql)) {
            error_ = sql + QStringLiteral(": ") + q.lastError().text();
            return QString();
        }
        return q.next() ? q.value(0).toString() : QString();
    }
    QString error() const { return error_; }

private:
    QString name_;
    QString error_;
};

// In a SetUp: without the test cluster's variables a PostgreSQL test fails in
// CI, where the cluster must be there, and is skipped on a developer's machine.
#define GANTRO_REQUIRE_PG_TEST_SERVER()                                                                     \
    do {                                                                                                    \
        if (!PgTestServer::fromEnvironment().present) {                                                     \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                        \
                FAIL() << "PostgreSQL tests need GANTRO_PG_HOST/PORT/USER/PASSWORD/DB (scripts/pg-cluster) in CI"; \
            GTEST_SKIP() << "no PostgreSQL test server (run scripts/pg-cluster start)";                      \
        }                                                                                                   \
    } while (false)

class DbFixture : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        dataFile_ = dir_.filePath(QStringLiteral("GantroDAT.MDB"));
        if (GetParam() == TestEngine::SQLite) {
            createSqliteFile(dataFile_);
            return;
        }
        pg_ = PgTestServer::fromEnvironment();
        GANTRO_REQUIRE_PG_TEST_SERVER();
        static QAtomicInteger<int> counter;
        pgDatabase_ = QStringLiteral("gt_%1_%2_%3")
                          .arg(QCoreApplication::applicationPid())
                          .arg(++counter)
                          .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        ASSERT_TRUE(adminExec(QStringLiteral("CREATE DATABASE %1").arg(pgDatabase_)));
        writeDescriptor(dataFile_, pgDatabase_);
    }

    void TearDown() override
    {
        for (const QString& other : otherPgDatabases_)
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(other));
        if (!pgDatabase_.isEmpty())
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase_));
    }

    // PostgreSQL: one more empty database of the test's own (dropped at the
    // end, with the test's); its name, or "" when it could not be made.
    QString createOtherPgDatabase()
    {
        static QAtomicInteger<int> counter;
        const QString name = QStringLiteral("gt_%1_o%2_%3")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++counter)
                                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        if (!adminExec(QStringLiteral("CREATE DATABASE %1").arg(name)))
            return QString();
        otherPgDatabases_ << name;
        return name;
    }

    bool isPg() const { return GetParam() == TestEngine::PostgreSQL; }
    QString dataFolder() const { return dir_.path(); }
    QString dataFile() const { return dataFile_; }
    // The database password of the installation (the role's on PostgreSQL).
    QString password() const { return isPg() ? pg_.password : QString(); }
    const PgTestServer& pgServer() const { return pg_; }
    QString pgDatabaseName() const { return pgDatabase_; }

    QString connectionString(const QString& pw) const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
            .arg(dataFile_, pw);
    }
    QString connectionString() const { return connectionString(password()); }

    // An open connection on the data file (fails the test when it cannot).
    std::shared_ptr<ado::Connection> openConnection()
    {
        auto c = std::make_shared<ado::Connection>();
        try {
            c->open(connectionString());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "open failed: " << e.what();
        }
        return c;
    }

    // Runs DDL/DML on a connection of its own; fails the test on an error.
    void exec(const QString& sql)
    {
        if (!setup_)
            setup_ = openConnection();
        try {
            setup_->execute(sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "setup statement failed: " << e.what() << "\n" << sql.toStdString();
        }
    }
    void closeSetupConnection() { setup_.reset(); }

    // Column types of each engine.
    QString autoKey() const
    {
        return isPg() ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                      : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    QString text() const { return isPg() ? QStringLiteral("CITEXT") : QStringLiteral("TEXT COLLATE NOCASE"); }
    QString dateTime() const { return isPg() ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("DATETIME"); }
    QString yesNo() const { return QStringLiteral("SMALLINT"); }
    QString longInt() const { return QStringLiteral("INTEGER"); }
    QString number() const { return isPg() ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL"); }

public:
    // The connection string that opens a data file without a password.
    static QString jetConnectionString(const QString& file)
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file);
    }

    // An empty SQLite 3 database file (not zero bytes: a real header).
    static void createSqliteFile(const QString& path)
    {
        const QString name = QStringLiteral("dbfixture_create_") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = 1")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

protected:
    void writeDescriptor(const QString& path, const QString& database) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("GANTRO-PGSQL\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\n")
                    .arg(pg_.host)
                    .arg(pg_.port)
                    .arg(database, pg_.user)
                    .toUtf8());
    }

    // A statement on the server's admin database (CREATE/DROP DATABASE).
    bool adminExec(const QString& sql) const
    {
        PgAdminSession admin(pg_);
        admin.value(sql);
        if (!admin.error().isEmpty())
            ADD_FAILURE() << "admin session: " << admin.error().toStdString();
        return admin.error().isEmpty();
    }

private:
    QTemporaryDir dir_;
    QString dataFile_;
    PgTestServer pg_;
    QString pgDatabase_;
    QStringList otherPgDatabases_;
    std::shared_ptr<ado::Connection> setup_;
};
