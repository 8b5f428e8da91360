#pragma once
// The scanning station's cost of a scan pair, from the line the reader sends
// to the ACK it gets back, on SQLite (station_scan_bench.cpp) and on
// PostgreSQL (station_scan_pg_bench.cpp).
//
// Figure (station scan pair / bare statements, BenchRatio.h):
//   station_scan(_pg)  a badge signed in and out again by two scans over a
//                      pseudo-terminal: the window's line cutting, checks,
//                      look-ups, writes, history and replies
//   reference          the same writes on the same data file as bare
//                      prepared statements, committed as the scan commits
//                      them: the visit and the use count in one transaction,
//                      the new visit's alert and logout times, then the
//                      history row and the visit's deletion in one transaction
// limit 2.0: the station may spend no more than the writes themselves again
// on everything else a scan does. On PostgreSQL each statement is a round
// trip to the server, so the figure counts the station's statements most.
//
// The PostgreSQL figure uses the throw-away cluster of scripts/pg-cluster
// (GANTRO_PG_HOST, _PORT, _USER, _PASSWORD, _DB): a database of its own is
// made for the run and dropped afterwards. Without a cluster the figure is
// printed as skipped, with the reason.

#include "BenchRatio.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "DI/WYLUtils/WylSettingsStore.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "GantroBC/frmGantroBC.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DoEvents.h"
#include "platform/vb/Conversions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace station_scan_bench {

// The PostgreSQL cluster the figure runs on, from the environment.
struct PgServer {
    QString host, user, password, adminDb;
    int port = 0;
    bool present() const { return !host.isEmpty() && port > 0 && !user.isEmpty() && !adminDb.isEmpty(); }
    static PgServer fromEnvironment()
    {
        PgServer s;
        s.host = qEnvironmentVariable("GANTRO_PG_HOST");
        s.port = qEnvironmentVariableIntValue("GANTRO_PG_PORT");
        s.user = qEnvironmentVariable("GANTRO_PG_USER");
        s.password = qEnvironmentVariable("GANTRO_PG_PASSWORD");
        s.adminDb = qEnvironmentVariable("GANTRO_PG_DB");
        return s;
    }
};

struct Setup {
    QTemporaryDir dir;
    QString dataFile;
    bool pg = false;
    PgServer server;
    QString pgDatabase;
    int master = -1;
    QString slave;
    int slaveFd = -1;
    qint32 badgeId = 0;
    std::unique_ptr<ui::ScopedFixedClock> clock;
    std::unique_ptr<mdlGantroBCMain::frmGantroBC> window;
    QSqlDatabase bare;
};

inline Setup* setup = nullptr;

[[noreturn]] inline void fail(const QString& why)
{
    std::fprintf(stderr, "station_scan_bench: %s\n", qPrintable(why));
    std::exit(2);
}

inline void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(sql + QStringLiteral(": ") + q.lastError().text());
}

inline void setMachine(const QString& key, const QString& value)
{
    RegistryUtils r;
    r.SetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key, value, 1);
}

// A statement on the cluster's admin database (the run's own database made
// and dropped).
inline bool adminExec(const PgServer& server, const QString& sql, QString* error = nullptr)
{
    const QString name = QStringLiteral("station_scan_bench_admin");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(server.adminDb);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
            q.finish();
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline void prepare(bool pg)
{
    setup = new Setup;
    Setup& s = *setup;
    s.pg = pg;
    s.dataFile = s.dir.filePath(QStringLiteral("GantroDAT.MDB"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s.dir.path()));
    WylSettingsStore::setRootFolder(1, s.dir.filePath(QStringLiteral("machine")));
    WylSettingsStore::setRootFolder(0, s.dir.filePath(QStringLiteral("user")));
    mdlGantroSchema::RegisterWithRecordsets();
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine);

    QString password;
    if (pg) {
        s.server = PgServer::fromEnvironment();
        password = s.server.password;
        s.pgDatabase = QStringLiteral("station_scan_bench_%1").arg(QCoreApplication::applicationPid());
        QString error;
        adminExec(s.server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(s.pgDatabase));
        if (!adminExec(s.server, QStringLiteral("CREATE DATABASE %1").arg(s.pgDatabase), &error))
            fail(error);
        QFile f(s.dataFile);
        if (!f.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write the data file's descriptor"));
        f.write(QStringLiteral("GANTRO-PGSQL\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\n")
                    .arg(s.server.host)
                    .arg(s.server.port)
                    .arg(s.pgDatabase, s.server.user)
                    .toUtf8());
        f.close();
        // The station reads the installation's password from its file.
        const QString passwordFile = s.dir.filePath(QStringLiteral("database-password"));
        QFile pw(passwordFile);
        if (!pw.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write the password file"));
        pw.write(password.toUtf8() + '\n');
        pw.close();
        pw.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("GANTRO_DB_PASSWORD_FILE", QFile::encodeName(passwordFile));

        s.bare = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_bare"));
        s.bare.setHostName(s.server.host);
        s.bare.setPort(s.server.port);
        s.bare.setUserName(s.server.user);
        s.bare.setPassword(password);
        s.bare.setDatabaseName(s.pgDatabase);
    } else {
        s.bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_bare"));
        s.bare.setDatabaseName(s.dataFile);
    }
    if (!s.bare.open())
        fail(s.bare.lastError().text());
    if (!pg)
        exec(s.bare, QStringLiteral("PRAGMA user_version = 1")); // a file the data layer knows as a database
    {
        ado::Connection c;
        c.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                   .arg(s.dataFile, password));
        QString error;
        if (!mdlGantroSchema::CreateSchema(c, &error))
            fail(error);
    }
    const QString login = vb::CStr(mdlGantroCommon::CurrentOperatorId());
    exec(s.bare, QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID) VALUES ('Bench', 1)"));
    exec(s.bare, QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel) "
                                "VALUES (1, '%1', 0, 90)")
                     .arg(QString(login).replace(QLatin1Char('\''), QStringLiteral("''"))));
    exec(s.bare, QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID) VALUES ('Ann Example', 1)"));
    exec(s.bare, QStringLiteral("INSERT INTO Badges (VisitorID, VTID, BadgeSiteID, ValidFrom, IsExpired, UsageCount, "
                                "BadgePrinted, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (1, 1, 1, "
                                "'2026-12-01 00:00:00', 0, 0, 0, '2026-12-01 09:00:00', 'desk1', "
                                "'2026-12-01 09:00:00', 'desk1')"));
    s.badgeId = 1;

    char name[256] = {};
    if (::openpty(&s.master, &s.slaveFd, name, nullptr, nullptr) != 0)
        fail(QStringLiteral("no pseudo-terminal"));
    termios raw{};
    ::tcgetattr(s.slaveFd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(s.slaveFd, TCSANOW, &raw);
    ::fcntl(s.master, F_SETFL, ::fcntl(s.master, F_GETFL) | O_NONBLOCK);
    s.slave = QString::fromLocal8Bit(name);

    mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(s.dir.path()));
    setMachine(QStringLiteral("COMPort"), QStringLiteral("2"));
    setMachine(QStringLiteral("COM2"), s.slave);
    s.clock = std::make_unique<ui::ScopedFixedClock>(QDateTime(QDate(2026, 12, 17), QTime(8, 0)));
    mdlGantroBCMain::StationSignals quiet;
    quiet.beep = [] {};
    quiet.flash = [](QWidget*, bool) {};
    mdlGantroBCMain::setStationSignals(quiet);
    s.window = std::make_unique<mdlGantroBCMain::frmGantroBC>();
    s.window->Form_Activate();
    if (!s.window->StartScanning())
        fail(QStringLiteral("scanning did not start"));
}

inline void finish()
{
    setup->window.reset();
    if (setup->pg) {
        setup->bare.close();
        setup->bare = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench_bare"));
        adminExec(setup->server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(setup->pgDatabase));
    }
}

// One line to the station and its reply back.
inline QByteArray scanOnce(const QByteArray& line)
{
    Setup& s = *setup;
    const QByteArray out = line + "\r\n";
    if (::write(s.master, out.constData(), size_t(out.size())) != out.size())
        fail(QStringLiteral("write to the pseudo-terminal failed"));
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (reply.size() < 3 && t.elapsed() < 10000) {
        ui::DoEvents();
        char buffer[16];
        const ssize_t n = ::read(s.master, buffer, sizeof buffer);
        if (n > 0)
            reply.append(buffer, n);
        else
            QThread::usleep(50);
    }
    return reply;
}

inline void BM_StationScanPair(benchmark::State& state)
{
    const QByteArray line = QByteArray("GTOB000001-000001");
    for (auto _ : state) {
        setup->clock->advance(30);
        if (scanOnce(line) != QByteArray("\x06\r\n", 3))
            state.SkipWithError("the sign-in was not answered ACK");
        setup->clock->advance(30);
        if (scanOnce(line) != QByteArray("\x06\r\n", 3))
            state.SkipWithError("the sign-out was not answered ACK");
    }
}

// A reference transaction that did not commit: the run stops with the
// engine's reasons, so a failure says what went wrong.
inline void skipWithReasons(benchmark::State& state, const QSqlDatabase& db, std::initializer_list<const QSqlQuery*> steps)
{
    QString why = QStringLiteral("commit failed: ") + db.lastError().text();
    for (const QSqlQuery* q : steps)
        if (q->lastError().isValid())
            why += QStringLiteral("; ") + q->lastError().text();
    state.SkipWithError(why.toStdString().c_str()); // copied by the library
}

inline void BM_BareStatementsPair(benchmark::State& state)
{
    QSqlDatabase& db = setup->bare;
    const bool pg = setup->pg;
    QSqlQuery insertVisit(db), countUse(db), times(db), insertHistory(db), deleteVisit(db);
    // PostgreSQL gives the new key back by RETURNING (it keeps no last
    // insert id); SQLite's statement is the reference as it always was.
    insertVisit.prepare(QStringLiteral(
        "INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
        "VALUES (?, '2026-12-17 00:00:00', '1899-12-30 08:00:30', 1, '2026-12-17 08:00:30', 'Barcode', "
        "'2026-12-17 08:00:30', 'Barcode')") + (pg ? QStringLiteral(" RETURNING VisitID") : QString()));
    countUse.prepare(QStringLiteral("UPDATE Badges SET UsageCount = UsageCount + 1 WHERE BadgeID = ?"));
    times.prepare(QStringLiteral("UPDATE Visits SET AlertAt = '2026-12-17 18:00:00', LogoutAt = NULL WHERE VisitID = ?"));
    insertHistory.prepare(QStringLiteral(
        "INSERT INTO VisitsHistory (VisitID, BadgeID, DateIn, TimeIn, DateOut, TimeOut, AdminBookOut, BookoutMode, "
        "VisitSiteID, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (?, ?, '2026-12-17 00:00:00', "
        "'1899-12-30 08:00:30', '2026-12-17 00:00:00', '1899-12-30 08:01:00', 0, 'S', 1, '2026-12-17 08:01:00', "
        "'Barcode', '2026-12-17 08:01:00', 'Barcode')"));
    deleteVisit.prepare(QStringLiteral("DELETE FROM Visits WHERE VisitID = ?"));
    for (auto _ : state) {
        db.transaction();
        insertVisit.addBindValue(setup->badgeId);
        insertVisit.exec();
        QVariant visitId;
        if (pg) {
            if (insertVisit.next())
                visitId = insertVisit.value(0);
        } else {
            visitId = insertVisit.lastInsertId();
        }
        countUse.addBindValue(setup->badgeId);
        countUse.exec();
        if (!db.commit())
            skipWithReasons(state, db, {&insertVisit, &countUse});
        times.addBindValue(visitId);
        times.exec();

        db.transaction();
        insertHistory.addBindValue(visitId);
        insertHistory.addBindValue(setup->badgeId);
        insertHistory.exec();
        deleteVisit.addBindValue(visitId);
        deleteVisit.exec();
        if (!db.commit())
            skipWithReasons(state, db, {&insertHistory, &deleteVisit});
    }
}

// The program's main: the pair and its reference side by side, the figure
// printed as `name`.
inline int run(int argc, char** argv, bool pg, const char* name)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (pg && !PgServer::fromEnvironment().present()) {
        QString reason = qEnvironmentVariable("GANTRO_BENCH_PG_UNAVAILABLE");
        if (reason.isEmpty())
            reason = QStringLiteral("no PostgreSQL cluster (GANTRO_PG_HOST, GANTRO_PG_PORT, GANTRO_PG_USER and "
                                    "GANTRO_PG_DB are not set; scripts/pg-cluster start)");
        std::printf("BENCH %s skipped: %s\n", name, qPrintable(reason));
        std::fflush(stdout);
        return 0;
    }
    prepare(pg);
    benchmark::RegisterBenchmark("BM_StationScanPair", BM_StationScanPair)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareStatementsPair", BM_BareStatementsPair)->Unit(benchmark::kMillisecond);
    const int status = gantro_bench::runAndReport(argc, argv, {{name, "BM_StationScanPair", "BM_BareStatementsPair", 2.0}});
    finish();
    return status;
}

} // namespace station_scan_bench
