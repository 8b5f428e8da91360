#pragma once
// A fresh data file holding the whole schema and the rows of a new
// installation, on SQLite or on PostgreSQL (see tests/support/DbFixture.h for
// how one body runs on both engines), opened as the programs open it: the
// recordset layer told the schema's names, the engine dialect set for the SQL
// literals, every box recorded instead of shown, the clock fixed.
//
//     class BookingTest : public EntityDbFixture {};
//     TEST_P(BookingTest, ...) { auto b = BookingEntityGet(conn, 1, false); ... }
//     GANTRO_DB_TEST_ENGINES(BookingTest);

#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// A moment as the clock and the date columns give it.
inline vb::Date at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return vb::makeDate(y, m, d, h, mi, s);
}

class EntityDbFixture : public DbFixture {
protected:
    // The fixed "now" of every test: Thursday 17 December 2026, 10:30:00.
    static QDateTime fixedNow() { return QDateTime(QDate(2026, 12, 17), QTime(10, 30, 0)); }

    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mdlGantroSchema::RegisterWithRecordsets();
        mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine);
        {
            auto setup = openConnection();
            QString error;
            ASSERT_TRUE(makeSchema(*setup, &error)) << error.toStdString();
        }
        conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                     isPg() ? vb::Value(password()) : vb::Value::missing());
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn)) << "the data file did not open";
    }

    void TearDown() override
    {
        mdlWyADOUtils::WyADOConnectionClose(conn, false);
        closeSetupConnection();
        DbFixture::TearDown();
    }

    // The schema the data file starts with: the current one. A fixture of an
    // older data file gives its own.
    virtual bool makeSchema(ado::Connection& connection, QString* error)
    {
        return mdlGantroSchema::CreateSchema(connection, error);
    }

    // PostgreSQL: makes the old backslash escapes in text literals the
    // database's default (as a role or an old server may have them) and opens
    // the test's connection again, so that it starts from that default.
    void reopenWithBackslashEscapesByDefault()
    {
        if (!isPg())
            return;
        mdlWyADOUtils::WyADOConnectionClose(conn, false);
        closeSetupConnection();
        ASSERT_TRUE(adminExec(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings TO off").arg(pgDatabaseName())));
        conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                     vb::Value(password()));
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn));
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT current_setting('standard_conforming_strings')"),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true));
        EXPECT_EQ(rs->value(0), vb::Value(QStringLiteral("on"))) << "the open pins the standard form";
    }

    // Another installation's data folder on the test's engine, made as a new
    // installation is: the data file with the schema and the rows it starts
    // with (on PostgreSQL a database of the test's own), and the picture
    // folder "Cache.PIC". The folder is made when missing. Fails the test
    // when it cannot be made.
    void makeOtherDataFolder(const QString& folder)
    {
        mdlGantroSchema::DataFileTarget target;
        if (isPg()) {
            target.engine = mdlGantroSchema::Engine::PostgreSQL;
            target.host = pgServer().host;
            target.port = pgServer().port;
            target.user = pgServer().user;
            target.password = vb::Value(password());
            target.database = createOtherPgDatabase();
            ASSERT_FALSE(target.database.isEmpty());
        }
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Cache.PIC")));
        QString error;
        ASSERT_TRUE(mdlGantroSchema::CreateDataFile(folder, target, &error)) << error.toStdString();
    }

    // An open connection on the data file of a folder, as the programs open it.
    mdlWyADOUtils::ADOConnectionInfo openDataFolder(const QString& folder)
    {
        return mdlWyADOUtils::WyADOConnectionOpenJet(QDir(folder).filePath(mdlGantroSchema::DataFileName()),
                                                     vb::Value::missing(), vb::Value::missing(),
                                                     isPg() ? vb::Value(password()) : vb::Value::missing());
    }

    // Runs work with conn standing for another connection (sql, scalar and
    // the fixtures' makers then write there); conn is put back afterwards.
    template <class F>
    void onConnection(mdlWyADOUtils::ADOConnectionInfo& other, F&& work)
    {
        std::swap(conn, other);
        work();
        std::swap(conn, other);
    }

    // Another desk (or the scanning station) expiring badges while this one
    // works through its list: the moment badge `first` is expired, the
    // badges `others` are expired too, stamped "station".
    void expireOthersWhenExpired(qint32 first, const QList<qint32>& others)
    {
        QStringList ids;
        for (qint32 id : others)
            ids << QString::number(id);
        const QString update = QStringLiteral("UPDATE Badges SET IsExpired = -1, UpdatedBy = 'station' WHERE BadgeID IN (%1);")
                                   .arg(ids.join(QLatin1Char(',')));
        if (isPg()) {
            sql(QStringLiteral("CREATE FUNCTION race_expiry() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %1 RETURN NULL; END $$")
                    .arg(update));
            sql(QStringLiteral("CREATE TRIGGER race_expiry AFTER UPDATE ON Badges FOR EACH ROW "
                               "WHEN (NEW.BadgeID = %1 AND NEW.IsExpired = -1 AND OLD.IsExpired = 0) EXECUTE FUNCTION race_expiry()")
                    .arg(first));
        } else {
            sql(QStringLiteral("CREATE TRIGGER race_expiry AFTER UPDATE ON Badges "
                               "WHEN NEW.BadgeID = %1 AND NEW.IsExpired = -1 AND OLD.IsExpired = 0 BEGIN %2 END")
                    .arg(first)
                    .arg(update));
        }
    }

    // Runs work on n threads at once, each with a connection of its own on
    // the data file (as n desks would); the threads start together.
    void atOnce(int n, const std::function<void(mdlWyADOUtils::ADOConnectionInfo&, int)>& work)
    {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                mdlWyADOUtils::ADOConnectionInfo c = mdlWyADOUtils::WyADOConnectionOpenJet(
                    dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
                ++ready;
                while (ready.load() < n)
                    std::this_thread::yield();
                if (mdlWyADOUtils::WyADOConnectionIsOpen(c))
                    work(c, i);
                mdlWyADOUtils::WyADOConnectionClose(c, false);
            });
        for (auto& t : threads)
            t.join();
    }

    // A statement on the test's connection (fails the test when it fails).
    void sql(const QString& statement)
    {
        try {
            conn.Connection->execute(statement);
        } catch (const std::exception& e) {
            ADD_FAILURE() << statement.toStdString() << ": " << e.what();
        }
    }

    // The first column of the first row; Empty when there is none.
    vb::Value scalar(const QString& statement)
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, statement, mdlWyADOUtils::WyADOCursorClientStatic, false);
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false)) {
            ADD_FAILURE() << "cannot open: " << statement.toStdString();
            return vb::Value();
        }
        if (rs->eof())
            return vb::Value();
        return rs->value(0);
    }
    qint32 count(const QString& statement) { return qint32(vb::CLng(scalar(statement))); }
    // The highest key of a table: the row just inserted.
    qint32 lastKey(const QString& key, const QString& table)
    {
        return count(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table));
    }

    // The stamp of the rows a test stores first: desk1, 1 December at 09:00.
    static mdlWyBaseRecords::AuditStamp deskStamp()
    {
        return mdlWyBaseRecords::AuditStampMake(vb::Value(at(2026, 12, 1, 9)), vb::Value(QStringLiteral("desk1")));
    }
    // The stamp the procedures make when given none: the operator, now.
    static mdlWyBaseRecords::AuditStamp operatorNow() { return mdlGantroCommon::AuditStampNow(); }
    static vb::Value operatorName() { return operatorNow().By; }

    // Makes the database refuse writes to table, on each of events ("INSERT",
    // "UPDATE"), for the rows where when holds (a condition on NEW; empty:
    // every row), as a failing disk or a broken constraint would.
    // allowWrites lifts it again.
    void refuseWrites(const QString& table, const QStringList& events, const QString& when = QString())
    {
        if (isPg()) {
            sql(QStringLiteral("CREATE FUNCTION refuse_%1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF %2 THEN RAISE EXCEPTION 'refused by trigger'; END IF; RETURN NEW; END $$")
                    .arg(table, when.isEmpty() ? QStringLiteral("TRUE") : when));
            sql(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION refuse_%2()")
                    .arg(events.join(QStringLiteral(" OR ")), table));
        } else {
            const QString condition = when.isEmpty() ? QString() : QStringLiteral("WHEN %1 ").arg(when);
            for (const QString& event : events)
                sql(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 %3BEGIN "
                                   "SELECT RAISE(ABORT, 'refused by trigger'); END")
                        .arg(table, event, condition));
        }
        refused_[table] = events;
    }
    void allowWrites(const QString& table)
    {
        if (isPg()) {
            sql(QStringLiteral("DROP TRIGGER refuse ON %1").arg(table));
        } else {
            for (const QString& event : refused_.value(table))
                sql(QStringLiteral("DROP TRIGGER refuse_%1_%2").arg(table, event));
        }
        refused_.remove(table);
    }

    // A plain driver connection to the test's data file or database, named
    // name and not opened yet: another desk's, for the tests that need one
    // beside the program's (usable from another thread).
    QSqlDatabase plainConnection(const QString& name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(isPg() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        if (isPg()) {
            db.setHostName(pgServer().host);
            db.setPort(pgServer().port);
            db.setUserName(pgServer().user);
            db.setPassword(pgServer().password);
            db.setDatabaseName(pgDatabaseName());
        } else {
            db.setDatabaseName(dataFile());
        }
        return db;
    }
    // Another desk's transaction holding the visitors' rows (SQLite: the
    // file's write lock until its end), on a plain connection named holder:
    // one of the program's own with a transaction open would count as a
    // transaction of this thread and hold back the boxes under test. idleMs
    // above 0: the server ends the transaction after holding them that long.
    void holdVisitorRows(const QString& holder, std::initializer_list<qint32> visitors, int idleMs = 0)
    {
        QSqlDatabase db = plainConnection(holder);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        if (isPg() && idleMs > 0) {
            ASSERT_TRUE(q.exec(QStringLiteral("SET idle_in_transaction_session_timeout = %1").arg(idleMs)));
        }
        ASSERT_TRUE(q.exec(isPg() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")));
        for (qint32 v : visitors)
            ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Visitors SET VisitorName = VisitorName WHERE VisitorID = %1").arg(v)))
                << q.lastError().text().toStdString();
    }
    void releaseHold(const QString& holder)
    {
        if (!QSqlDatabase::contains(holder))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(holder, false);
            QSqlQuery q(db);
            q.exec(QStringLiteral("ROLLBACK"));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(holder);
    }

    ui::PromptRecorder prompts;
    ui::ScopedFixedClock clock{fixedNow()};
    mdlWyADOUtils::ADOConnectionInfo conn;

private:
    QHash<QString, QStringList> refused_;
};
