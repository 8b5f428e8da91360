// The scanning station's cost of a scan pair, from the line the reader sends
// to the ACK it gets back.
//
// Figure (station scan pair / bare statements, BenchRatio.h):
//   station_scan  a badge signed in and out again by two scans over a
//                 pseudo-terminal: the window's line cutting, checks, look-ups,
//                 writes, history and replies
//   reference     the same writes on the same SQLite data file as bare
//                 statements, committed as the scan commits them: the visit
//                 and the use count in one transaction, the new visit's alert
//                 and logout times, then the history row and the visit's
//                 deletion in one transaction
// limit 2.0: the station may spend no more than the writes themselves again
// on everything else a scan does.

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

namespace {

struct Setup {
    QTemporaryDir dir;
    QString dataFile;
    int master = -1;
    QString slave;
    int slaveFd = -1;
    qint32 badgeId = 0;
    std::unique_ptr<ui::ScopedFixedClock> clock;
    std::unique_ptr<mdlGantroBCMain::frmGantroBC> window;
    QSqlDatabase bare;
};

Setup* setup = nullptr;

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "station_scan_bench: %s\n", qPrintable(why));
    std::exit(2);
}

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(sql + QStringLiteral(": ") + q.lastError().text());
}

void setMachine(const QString& key, const QString& value)
{
    RegistryUtils r;
    r.SetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key, value, 1);
}

void prepare()
{
    setup = new Setup;
    Setup& s = *setup;
    s.dataFile = s.dir.filePath(QStringLiteral("GantroDAT.MDB"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s.dir.path()));
    WylSettingsStore::setRootFolder(1, s.dir.filePath(QStringLiteral("machine")));
    WylSettingsStore::setRootFolder(0, s.dir.filePath(QStringLiteral("user")));
    mdlGantroSchema::RegisterWithRecordsets();
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine);

    s.bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_bare"));
    s.bare.setDatabaseName(s.dataFile);
    if (!s.bare.open())
        fail(s.bare.lastError().text());
    exec(s.bare, QStringLiteral("PRAGMA user_version = 1")); // a file the data layer knows as a database
    {
        ado::Connection c;
        c.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=;")
                   .arg(s.dataFile));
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

// One line to the station and its reply back.
QByteArray scanOnce(const QByteArray& line)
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

void BM_StationScanPair(benchmark::State& state)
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

void BM_BareStatementsPair(benchmark::State& state)
{
    QSqlDatabase& db = setup->bare;
    QSqlQuery insertVisit(db), countUse(db), times(db), insertHistory(db), deleteVisit(db);
    insertVisit.prepare(QStringLiteral(
        "INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
        "VALUES (?, '2026-12-17 00:00:00', '1899-12-30 08:00:30', 1, '2026-12-17 08:00:30', 'Barcode', "
        "'2026-12-17 08:00:30', 'Barcode')"));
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
        const QVariant visitId = insertVisit.lastInsertId();
        countUse.addBindValue(setup->badgeId);
        countUse.exec();
        if (!db.commit())
            state.SkipWithError("commit failed");
        times.addBindValue(visitId);
        times.exec();

        db.transaction();
        insertHistory.addBindValue(visitId);
        insertHistory.addBindValue(setup->badgeId);
        insertHistory.exec();
        deleteVisit.addBindValue(visitId);
        deleteVisit.exec();
        if (!db.commit())
            state.SkipWithError("commit failed");
    }
}

BENCHMARK(BM_StationScanPair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStatementsPair)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepare();
    const int status =
        gantro_bench::runAndReport(argc, argv, {{"station_scan", "BM_StationScanPair", "BM_BareStatementsPair", 2.0}});
    setup->window.reset();
    return status;
}
