#pragma once
// The scanning station's cost of a scan pair, from the line the reader sends
// to the ACK it gets back, on SQLite (station_scan_bench.cpp) and on
// PostgreSQL (station_scan_pg_bench.cpp).
//
// Figure (station scan pair / bare statements, BenchRatio.h):
//   station_scan(_pg)  a badge signed in and out again by two scans over a
//                      pseudo-terminal: the window's line cutting, checks,
//                      look-ups, writes, history and replies
//   reference          the statements the station's rules make the pair run,
//                      as bare prepared statements in the same transactions:
//                      the sign-in reads the badge, its open visit, its
//                      booking and its latest finished visit; then, in one
//                      transaction, takes the holder's row, asks "already
//                      signed in", takes the badge row, inserts the visit
//                      (returning its key) and counts the badge's use. The
//                      sign-out reads the badge, its open visit and that
//                      visit as the overstay check reads it; then, in one
//                      transaction, takes the badge row, inserts the history
//                      row and deletes the visit; then reads the holder's
//                      badges that are due to expire, as every book-out does.
//                      SQLite takes no row locks: its transactions begin
//                      IMMEDIATE, as the station's do.
// limit 1.5 on PostgreSQL: what the station adds to the work it must do (its
// line handling, recordsets, the settings the new visit's times come from,
// its history and replies) may cost at most half of that work again, where
// every statement is a round trip to the server. limit 2.5 on SQLite, where
// the bare statements cost so little that the station's own rules (the line,
// the yield, the overstay check, the history line and the notice) come to
// about as much again: a data layer of no cost would still read about 1.6.
//
// The statements each side sends per pair are counted once, outside the
// timed runs, and printed on stderr. So is the cost of a scan pair on a badge
// with 10,000 finished visits, whose latest one the sign-in looks up, and
// that of two lines the station refuses before reading any data.
//
// The PostgreSQL figure uses the throw-away cluster of scripts/pg-cluster
// (GANTRO_PG_HOST, _PORT, _USER, _PASSWORD, _DB): a database of its own is
// made for the run and dropped afterwards. Without a cluster the figure is
// printed as skipped, with the reason.

#include "BenchRatio.h"
#include "StatementCount.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "DI/WYLUtils/WylSettingsStore.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "GantroBC/frmGantroBC.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
    // The reader's side of the pseudo-terminal, watched while a reply is due.
    std::unique_ptr<QSocketNotifier> replies;
    QSqlDatabase bare;
    // A second badge, of another visitor, with a long history.
    qint32 longBadgeId = 0;
};

// The reference's statements, prepared once on the bare connection.
struct BareStatements {
    QSqlQuery begin, commit, badge, openVisit, booking, latest, lockVisitor, otherOpen, lockBadge, insertVisit,
        countUse, logoutCheck, insertHistory, deleteVisit, dueToExpire;
};

inline std::unique_ptr<BareStatements> bareStatements;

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
    // As the station's start makes it: no statement waits without end.
    ado::boundEveryStatement();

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
    // A visitor and a badge of theirs, valid from the day given, used so often.
    const auto visitorWithBadge = [&](const char* name, const char* validFrom, int uses) {
        exec(s.bare, QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID) VALUES ('%1', 1)").arg(QLatin1String(name)));
        exec(s.bare, QStringLiteral("INSERT INTO Badges (VisitorID, VTID, BadgeSiteID, ValidFrom, IsExpired, UsageCount, "
                                    "BadgePrinted, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES ((SELECT MAX(VisitorID) "
                                    "FROM Visitors), 1, 1, '%1 00:00:00', 0, %2, 0, '%1 09:00:00', 'desk1', "
                                    "'%1 09:00:00', 'desk1')")
                         .arg(QLatin1String(validFrom))
                         .arg(uses));
    };
    visitorWithBadge("Ann Example", "2026-12-01", 0);
    s.badgeId = 1;
    visitorWithBadge("Bea Longstay", "2016-01-04", 10000);
    s.longBadgeId = 2;
    // Ten thousand finished visits, one a working day or so since 2016.
    const QString days = pg ? QStringLiteral("SELECT n FROM generate_series(1, 10000) AS g(n)")
                            : QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 10000) "
                                             "SELECT n FROM g");
    const QString day = pg ? QStringLiteral("(TIMESTAMP '2016-01-04 00:00:00' + n * INTERVAL '7 hours')")
                           : QStringLiteral("datetime('2016-01-04 00:00:00', '+' || (n * 7) || ' hours')");
    exec(s.bare, QStringLiteral("INSERT INTO VisitsHistory (VisitID, BadgeID, DateIn, TimeIn, DateOut, TimeOut, AdminBookOut, "
                                "BookoutMode, VisitSiteID, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
                                "SELECT n, 2, %1, '1899-12-30 09:00:00', %1, '1899-12-30 17:00:00', 0, 'S', 1, %1, "
                                "'Barcode', %1, 'Barcode' FROM (%2) AS d")
                         .arg(day, days));

    char name[256] = {};
    if (::openpty(&s.master, &s.slaveFd, name, nullptr, nullptr) != 0)
        fail(QStringLiteral("no pseudo-terminal"));
    termios raw{};
    ::tcgetattr(s.slaveFd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(s.slaveFd, TCSANOW, &raw);
    ::fcntl(s.master, F_SETFL, ::fcntl(s.master, F_GETFL) | O_NONBLOCK);
    s.slave = QString::fromLocal8Bit(name);
    s.replies = std::make_unique<QSocketNotifier>(s.master, QSocketNotifier::Read);
    s.replies->setEnabled(false);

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
    bareStatements.reset();
    setup->replies.reset();
    setup->window.reset();
    if (setup->pg) {
        setup->bare.close();
        setup->bare = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench_bare"));
        adminExec(setup->server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(setup->pgDatabase));
    }
}

// One line to the station and its reply back. The reply is waited for in
// the event loop, which also runs the station, so the wait ends as soon as
// the reply's bytes reach the reader's side, as a reader blocked on its line
// would see them.
inline QByteArray scanOnce(const QByteArray& line)
{
    Setup& s = *setup;
    const QByteArray out = line + "\r\n";
    if (::write(s.master, out.constData(), size_t(out.size())) != out.size())
        fail(QStringLiteral("write to the pseudo-terminal failed"));
    QByteArray reply;
    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection taken = QObject::connect(s.replies.get(), &QSocketNotifier::activated, &loop, [&] {
        char buffer[16];
        ssize_t n;
        while ((n = ::read(s.master, buffer, sizeof buffer)) > 0)
            reply.append(buffer, n);
        if (reply.size() >= 3)
            loop.quit();
    });
    giveUp.start(10000);
    s.replies->setEnabled(true);
    loop.exec();
    s.replies->setEnabled(false);
    QObject::disconnect(taken);
    return reply;
}

inline QByteArray barcodeOf(qint32 badgeId)
{
    return QStringLiteral("GTOB%1-000001").arg(badgeId, 6, 10, QLatin1Char('0')).toLatin1();
}

// A sign-in and sign-out of the badge at the station; false when either was
// not answered ACK.
inline bool stationPair(qint32 badgeId, const char** why = nullptr)
{
    const QByteArray line = barcodeOf(badgeId);
    const QByteArray ack("\x06\r\n", 3);
    // A pair never spans midnight: a visit still open then is booked out by
    // the day's end rule, and the next scan of its badge signs it in again.
    // The pairs of a long run go on at 08:00 of the next day.
    if (ui::currentDateTime().time() >= QTime(20, 0))
        setup->clock->set(QDateTime(ui::currentDateTime().date().addDays(1), QTime(8, 0)));
    setup->clock->advance(30);
    if (scanOnce(line) != ack) {
        if (why)
            *why = "the sign-in was not answered ACK";
        return false;
    }
    setup->clock->advance(30);
    if (scanOnce(line) != ack) {
        if (why)
            *why = "the sign-out was not answered ACK";
        return false;
    }
    return true;
}

// A scan pair of the badge, or the program ends naming `what`.
inline void pairOrFail(qint32 badgeId, const char* what)
{
    if (!stationPair(badgeId))
        fail(QStringLiteral("%1 was not answered ACK").arg(QLatin1String(what)));
}

inline void BM_StationScanPair(benchmark::State& state)
{
    for (auto _ : state) {
        const char* why = nullptr;
        if (!stationPair(setup->badgeId, &why)) {
            state.SkipWithError(why);
            break;
        }
    }
}

inline void prepareOrFail(QSqlQuery& q, const QString& sql)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(sql + QStringLiteral(": ") + q.lastError().text());
}

// The reads as the station makes them: its select lists, every row's values
// taken.
inline void prepareBareStatements()
{
    QSqlDatabase& db = setup->bare;
    const bool pg = setup->pg;
    bareStatements = std::make_unique<BareStatements>();
    BareStatements& b = *bareStatements;
    for (QSqlQuery* q : {&b.begin, &b.commit, &b.badge, &b.openVisit, &b.booking, &b.latest, &b.lockVisitor, &b.otherOpen,
                         &b.lockBadge, &b.insertVisit, &b.countUse, &b.logoutCheck, &b.insertHistory, &b.deleteVisit,
                         &b.dueToExpire})
        *q = QSqlQuery(db);
    // PostgreSQL prepares no BEGIN: the driver sends it as the station's does.
    if (!pg) {
        prepareOrFail(b.begin, QStringLiteral("BEGIN IMMEDIATE"));
        prepareOrFail(b.commit, QStringLiteral("COMMIT"));
    }
    prepareOrFail(b.badge, QStringLiteral(
        "SELECT BadgeID, VisitorID, VisitorName, EmployeeID, CompanyID, VTID, VTIndicator, VTName, BadgePrinted, "
        "ValidFrom, IsExpired, ExpiresAt, ToBeExpired, UsageCount, Messages, BadgeSiteID, AlertOnOverStay, CreatedAt, "
        "CreatedBy, UpdatedAt, UpdatedBy FROM vwBadgeEntity WHERE (BadgeID=?)"));
    prepareOrFail(b.openVisit, QStringLiteral(
        "SELECT VisitID, BadgeID, VisitorID, VisitorName, VehicleReg, DateIn, TimeIn, HostID, FuncID, VTID, "
        "VTIndicator, VTName, CompanyID, VisitSiteID, AlertAt, LogoutAt, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy "
        "FROM vwVisitsEntity WHERE (BadgeID=?) ORDER BY VisitID"));
    prepareOrFail(b.booking, QStringLiteral(
        "SELECT BookingID, BadgeID, VisitorID, VisitorName, BookedDate, BookedTime, HostID, FuncID, VTID, VTIndicator, "
        "VTName, CompanyID, BookedSiteID, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy FROM vwBookingsEntity "
        "WHERE (BadgeID=?)"));
    prepareOrFail(b.latest, QStringLiteral(
        "SELECT HistoricID, VisitID, BadgeID, VisitorID, VisitorName, VehicleReg, DateIn, TimeIn, DateOut, TimeOut, "
        "AdminBookOut, BookoutMode, HostID, FuncID, CompanyID, VTID, VTIndicator, VTName, VisitSiteID, CreatedAt, "
        "CreatedBy, UpdatedAt, UpdatedBy FROM vwHistoricEntity "
        "WHERE (HistoricID = (SELECT MAX(HistoricID) FROM VisitsHistory WHERE BadgeID=?))"));
    if (pg)
        prepareOrFail(b.lockVisitor, QStringLiteral("SELECT VisitorID FROM Visitors WHERE VisitorID = ? FOR UPDATE"));
    prepareOrFail(b.otherOpen, QStringLiteral(
        "SELECT V.VisitID FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID "
        "WHERE (B.VisitorID = ? AND V.VisitID <> ?) ORDER BY V.VisitID"));
    if (pg)
        prepareOrFail(b.lockBadge, QStringLiteral("SELECT BadgeID FROM Badges WHERE BadgeID = ? FOR UPDATE"));
    prepareOrFail(b.insertVisit, QStringLiteral(
        "INSERT INTO Visits (BadgeID, DateIn, TimeIn, AlertAt, LogoutAt, VisitSiteID, HostID, FuncID, VehicleReg, "
        "CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING VisitID"));
    prepareOrFail(b.countUse, QStringLiteral("UPDATE Badges SET UsageCount = UsageCount+1 WHERE (BadgeID=?)"));
    prepareOrFail(b.logoutCheck, QStringLiteral(
        "SELECT VisitID, BadgeID, VisitorID, EmployeeID, DateIn, TimeIn, AlertAt, LogoutAt, HrsInBldPerDay, "
        "EmpAutoLogout FROM vwVisitsLogoutCheck WHERE (BadgeID=?) ORDER BY VisitID"));
    prepareOrFail(b.insertHistory, QStringLiteral(
        "INSERT INTO VisitsHistory (VisitID, BadgeID, DateIn, TimeIn, DateOut, TimeOut, AdminBookOut, BookoutMode, "
        "VisitSiteID, HostID, FuncID, VehicleReg, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING HistoricID"));
    prepareOrFail(b.deleteVisit, QStringLiteral("DELETE FROM Visits WHERE (VisitID=?)"));
    prepareOrFail(b.dueToExpire, QStringLiteral(
        "SELECT BadgeID FROM Badges WHERE (IsExpired=0 AND (ExpiresAt < ? OR ToBeExpired=-1) AND VisitorID=?) "
        "ORDER BY BadgeID"));
}

// Runs the statement with the values bound and takes every value of every
// row; false when the engine refused it. The first row's first value in
// `first`.
inline bool run(QSqlQuery& q, std::initializer_list<QVariant> values, QVariant* first = nullptr)
{
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return false;
    const int n = q.record().count();
    bool firstRow = true;
    while (q.next()) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            if (firstRow && i == 0 && first)
                *first = v;
            benchmark::DoNotOptimize(v);
        }
        firstRow = false;
    }
    q.finish();
    return true;
}

// One pair of the reference; the reason when a step was refused.
inline QString barePair()
{
    BareStatements& b = *bareStatements;
    const bool pg = setup->pg;
    const qint32 badge = setup->badgeId, visitor = 1;
    const QVariant null;
    const QString day = QStringLiteral("2026-12-17 00:00:00");
    auto begin = [&] { return pg ? setup->bare.transaction() : run(b.begin, {}); };
    auto commit = [&] { return pg ? setup->bare.commit() : run(b.commit, {}); };
    auto refused = [&](QSqlQuery& q, const char* what) {
        const QString why = QString::fromLatin1(what) + QStringLiteral(": ") + q.lastError().text()
            + QStringLiteral(" ") + setup->bare.lastError().text();
        if (!setup->bare.rollback())
            QSqlQuery(QStringLiteral("ROLLBACK"), setup->bare);
        return why;
    };

    // Sign-in.
    if (!run(b.badge, {badge}) || !run(b.openVisit, {badge}) || !run(b.booking, {badge}) || !run(b.latest, {badge}))
        return QStringLiteral("a sign-in read failed: ") + setup->bare.lastError().text();
    if (!begin())
        return refused(b.begin, "begin");
    if (pg && !run(b.lockVisitor, {visitor}))
        return refused(b.lockVisitor, "the holder's row");
    if (!run(b.otherOpen, {visitor, 0}))
        return refused(b.otherOpen, "already signed in");
    if (pg && !run(b.lockBadge, {badge}))
        return refused(b.lockBadge, "the badge row");
    QVariant visitId;
    if (!run(b.insertVisit, {badge, day, QStringLiteral("1899-12-30 08:00:30"), null,
                             QStringLiteral("2026-12-17 23:59:59"), 1, null, null, null,
                             QStringLiteral("2026-12-17 08:00:30"), QStringLiteral("Barcode"),
                             QStringLiteral("2026-12-17 08:00:30"), QStringLiteral("Barcode")},
             &visitId))
        return refused(b.insertVisit, "the visit");
    if (!run(b.countUse, {badge}))
        return refused(b.countUse, "the use count");
    if (!commit())
        return refused(b.commit, "commit");

    // Sign-out.
    if (!run(b.badge, {badge}) || !run(b.openVisit, {badge}) || !run(b.logoutCheck, {badge}))
        return QStringLiteral("a sign-out read failed: ") + setup->bare.lastError().text();
    if (!begin())
        return refused(b.begin, "begin");
    if (pg && !run(b.lockBadge, {badge}))
        return refused(b.lockBadge, "the badge row");
    if (!run(b.insertHistory, {visitId, badge, day, QStringLiteral("1899-12-30 08:00:30"), day,
                               QStringLiteral("1899-12-30 08:01:00"), 0, QStringLiteral("S"), 1, null, null, null,
                               QStringLiteral("2026-12-17 08:01:00"), QStringLiteral("Barcode"),
                               QStringLiteral("2026-12-17 08:01:00"), QStringLiteral("Barcode")}))
        return refused(b.insertHistory, "the history row");
    if (!run(b.deleteVisit, {visitId}))
        return refused(b.deleteVisit, "the visit's deletion");
    if (!commit())
        return refused(b.commit, "commit");
    if (!run(b.dueToExpire, {day, visitor}))
        return QStringLiteral("the badges due to expire could not be read: ") + b.dueToExpire.lastError().text();
    return QString();
}

inline void BM_BareStatementsPair(benchmark::State& state)
{
    for (auto _ : state) {
        const QString why = barePair();
        if (!why.isEmpty()) {
            state.SkipWithError(why.toStdString().c_str()); // copied by the library
            break;
        }
    }
}

// What each side sends per pair, counted on a pair run after a first one
// (which fills the station's caches of table shapes).
inline void countStatements(const char* name)
{
    pairOrFail(setup->badgeId, "the first scan pair");
    const QString bareWhy = barePair();
    if (!bareWhy.isEmpty())
        fail(bareWhy);
    gantro_bench::StatementCounter station(
        [](const QString& connection) { return connection != QLatin1String("bench_bare"); });
    pairOrFail(setup->badgeId, "the counted scan pair");
    gantro_bench::printTally(name, "station", station.stop());
    gantro_bench::StatementCounter bare(
        [](const QString& connection) { return connection == QLatin1String("bench_bare"); });
    const QString why = barePair();
    if (!why.isEmpty())
        fail(why);
    gantro_bench::printTally(name, "reference", bare.stop());
}

// Two steps run `times` times each, taking turns, so that a machine busy for
// a while slows both alike; the mean of each in nanoseconds.
template <typename First, typename Second>
std::pair<double, double> timeInTurns(int times, First first, Second second)
{
    QElapsedTimer t;
    qint64 firstNs = 0, secondNs = 0;
    for (int i = 0; i < times; ++i) {
        t.start();
        first();
        firstNs += t.nsecsElapsed();
        t.start();
        second();
        secondNs += t.nsecsElapsed();
    }
    return {double(firstNs) / times, double(secondNs) / times};
}

// A scan pair on the badge with 10,000 finished visits against one on the
// benchmark's badge, taking turns; and the latest finished visit of each
// read alone, bare.
inline void longHistoryFigure(const char* name)
{
    const auto [longPair, shortPair] = timeInTurns(
        gantro_bench::smokeRun() ? 3 : 50,
        [] { pairOrFail(setup->longBadgeId, "a scan pair of the badge with 10,000 finished visits"); },
        [] { pairOrFail(setup->badgeId, "a scan pair"); });
    const auto [longRead, shortRead] = timeInTurns(
        gantro_bench::smokeRun() ? 10 : 1000, [] { run(bareStatements->latest, {setup->longBadgeId}); },
        [] { run(bareStatements->latest, {setup->badgeId}); });
    std::fprintf(stderr,
                 "%s: a badge with 10,000 finished visits: %.3f ms per scan pair against %.3f ms for a badge with "
                 "few (x%.2f); its latest finished visit read alone %.1f us against %.1f us\n",
                 name, longPair / 1e6, shortPair / 1e6, shortPair > 0 ? longPair / shortPair : 0.0, longRead / 1e3,
                 shortRead / 1e3);
}

// What the line alone costs: two lines the station refuses before it reads
// any data (it answers NAK and writes the history line) against a scan pair,
// taking turns. No work on the data can make a pair cheaper than that.
inline void lineHandlingFigure(const char* name)
{
    const auto [refused, pair] = timeInTurns(
        gantro_bench::smokeRun() ? 3 : 300,
        [] {
            for (const char* line : {"GTOX", "GTOY"}) {
                setup->clock->advance(30);
                if (scanOnce(line) != QByteArray("\x15\r\n", 3))
                    fail(QStringLiteral("an illegal line was not answered NAK"));
            }
        },
        [] { pairOrFail(setup->badgeId, "a scan pair"); });
    std::fprintf(stderr, "%s: two lines refused before any data is read: %.3f ms against %.3f ms for a scan pair\n", name,
                 refused / 1e6, pair / 1e6);
}

// Empty when every visit the station's pairs made was booked out by the
// pair's own scan and none is left open: otherwise the figure timed other
// work than a sign-in and a sign-out (a visit booked out by the day's end
// rule, say, and the next scan signing its holder in again).
inline QString pairsBookedOutByTheirScans()
{
    QSqlQuery q(setup->bare);
    if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM VisitsHistory WHERE "
                               "BookoutMode <> 'S'), (SELECT COUNT(*) FROM Visits)"))
        || !q.next())
        return QStringLiteral("the visits could not be checked: ") + q.lastError().text();
    const int otherwise = q.value(0).toInt(), open = q.value(1).toInt();
    if (otherwise > 0 || open > 0)
        return QStringLiteral("visits booked out otherwise than by their pair's scan: %1; visits left open: %2")
            .arg(otherwise)
            .arg(open);
    return QString();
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
    prepareBareStatements();
    countStatements(name);
    longHistoryFigure(name);
    lineHandlingFigure(name);
    benchmark::RegisterBenchmark("BM_StationScanPair", BM_StationScanPair)->Unit(benchmark::kMillisecond)->Repetitions(9);
    benchmark::RegisterBenchmark("BM_BareStatementsPair", BM_BareStatementsPair)->Unit(benchmark::kMillisecond)->Repetitions(9);
    // The two sides' repetitions take turns, so a busy machine slows both
    // alike rather than whichever ran while it was busy.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    int count = int(args.size());
    const double limit = pg ? 1.5 : 2.5;
    int status = gantro_bench::runAndReport(
        count, args.data(), {{name, "BM_StationScanPair/repeats:9", "BM_BareStatementsPair/repeats:9", limit}});
    if (const QString why = pairsBookedOutByTheirScans(); !why.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(why));
        status = 1;
    }
    finish();
    return status;
}

} // namespace station_scan_bench
