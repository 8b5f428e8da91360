// The main window's list reload as the refresh cycle runs it: the list was
// loaded before, a row in the middle is selected and kept, the statement is
// read into a disconnected recordset, the grid re-bound with its kept layout
// and its first page drawn. Against the same statement through a bare
// forward-only QSqlQuery that reads every row into QVariants and converts
// the dates the same way.
//
// Figures (window reload / bare loop, BenchRatio.h):
//   lists_load_current       10,000 open visits, the current list, one site
//   lists_load_history_all   250,000 finished visits, "View All History",
//                            "View All Sites"

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/shell/frmGantroMain.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "bench/BenchRatio.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Times VISDataLoad and the painting of its grid against a plain SQL loop over the very statement
// the window builds. createData writes the file and sets dataFile, which Desk opens as the
// program's main connection and bareLoop opens again for itself. Both sides share the single
// window behind desk(), and as their repetitions are interleaved, each sets the site menu anew
// before it relies on it. main registers the schema and the dialect, creates the data and then the
// desk, and at the end drops the window before it closes the connection.
constexpr int kOpenVisits = 10000;
constexpr int kFinishedVisits = 250000;

QString dataFile;

[[noreturn]] void fail(const char* what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", what, why.toUtf8().constData());
    std::exit(1);
}

// Days count from 2025-01-01, so stamp(700, 17 * 3600) is 2026-12-02 17:00:00. seconds must stay
// below 86,400, since QTime::addSecs wraps at midnight without moving the date on.
QString stamp(int day, int seconds)
{
    return QDateTime(QDate(2025, 1, 1).addDays(day), QTime(0, 0).addSecs(seconds)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QString dateOnly(int day) { return stamp(day, 0); }
QString timeOnly(int seconds)
{
    // A time without a day is stored on the zero day of OLE dates: timeOnly(8 * 3600 + 1) gives
    // 1899-12-30 08:00:01.
    return QStringLiteral("1899-12-30 ") + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

// A data file of a new installation with its rows written in bulk.
void createData(const QString& folder)
{
    QString error;
    mdlGantroSchema::DataFileTarget target;
    // The inserts below create no tables and rely on the ones this call leaves in the file.
    if (!mdlGantroSchema::CreateDataFile(folder, target, &error))
        fail("create", error);
    dataFile = folder + QLatin1Char('/') + mdlGantroSchema::DataFileName();
    const QString name = QStringLiteral("bench_fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFile);
        if (!db.open())
            fail("open", db.lastError().text());
        QSqlQuery q(db);
        // Stops the run at the first statement that fails and prints its text, so a schema change
        // that breaks the fill shows up here and not as a wrong row count later.
        auto exec = [&](const QString& statement) {
            if (!q.exec(statement))
                fail("fill", q.lastError().text() + QStringLiteral(": ") + statement);
        };
        // All the rows go into one transaction, as a commit for each of the more than 250,000
        // inserts would dominate the start-up.
        db.transaction();
        // Only site 2 is added. Employees, badges and open visits refer to site 1, which therefore
        // has to come with the new data file.
        exec(QStringLiteral("INSERT INTO Sites (SiteID, SiteName) VALUES (2, 'North Gate')"));
        // arg() replaces every %1 in the text, so one number fills both the key and the name. The
        // loops for employees, hosts and companies use the same trick.
        for (int i = 1; i <= 12; ++i)
            exec(QStringLiteral("INSERT INTO Functions (FuncID, FunctionName) VALUES (%1, 'Function %1')").arg(i));
        for (int i = 1; i <= 200; ++i) {
            exec(QStringLiteral("INSERT INTO Employees (EmployeeID, EmpName, HomeSiteID) VALUES (%1, 'Host %1', 1)").arg(i));
            exec(QStringLiteral("INSERT INTO Hosts (HostID, EmployeeID) VALUES (%1, %1)").arg(i));
        }
        // Company keys run from 2 to 301 and leave 1 alone. The visitors' 2 + i % 300 covers the
        // same range, so each visitor's company exists.
        for (int i = 1; i <= 300; ++i)
            exec(QStringLiteral("INSERT INTO Companies (CompanyID, CompanyName) VALUES (%1, 'Company %1 Ltd')").arg(i + 1));
        q.prepare(QStringLiteral("INSERT INTO Visitors (VisitorID, VisitorName, CompanyID, EmployeeID, SpecialNeeds) "
                                 "VALUES (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kOpenVisits; ++i) {
            // Values are bound by position: the calls must follow the column list of the prepared
            // statement, and after exec() the next addBindValue starts again at the first
            // placeholder.
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Visitor %1").arg(i));
            q.addBindValue(2 + i % 300);
            // Every ninth visitor is an employee until the 200 employees are used up: visitor 1800
            // gets employee 200, while 1809 would need 201 and gets NULL.
            q.addBindValue(i % 9 == 0 && i / 9 <= 200 ? QVariant(i / 9) : QVariant()); // an employee is one visitor
            q.addBindValue(i % 13 == 0 ? QVariant(QStringLiteral("Wheelchair")) : QVariant());
            if (!q.exec())
                fail("visitors", q.lastError().text());
        }
        q.prepare(QStringLiteral("INSERT INTO Badges (BadgeID, VisitorID, VTID, BadgePrinted, ValidFrom, IsExpired, "
                                 "ExpiresAt, ToBeExpired, Messages, BadgeSiteID, AlertOnOverStay) "
                                 "VALUES (?, ?, 1, -1, ?, 0, NULL, 0, ?, 1, 0)"));
        // Badge i belongs to visitor i, and further down visit i uses badge i, so each of the
        // 10,000 visitors has one badge and one open visit.
        for (int i = 1; i <= kOpenVisits; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.addBindValue(dateOnly(i % 700));
            q.addBindValue(i % 17 == 0 ? QVariant(QStringLiteral("Call reception")) : QVariant());
            if (!q.exec())
                fail("badges", q.lastError().text());
        }
        q.prepare(QStringLiteral("INSERT INTO Visits (VisitID, BadgeID, DateIn, TimeIn, AlertAt, LogoutAt, VisitSiteID, "
                                 "HostID, FuncID, VehicleReg) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"));
        for (int i = 1; i <= kOpenVisits; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.addBindValue(dateOnly(700));
            q.addBindValue(timeOnly(8 * 3600 + i % 30000));
            // Alerts fall between 17:00:00 and 17:59:59 on 2026-12-02 and the logout at 23:00 that
            // day. Both lie after the clock main fixes, 2026-12-01 10:30.
            q.addBindValue(stamp(700, 17 * 3600 + i % 3600));
            q.addBindValue(stamp(700, 23 * 3600));
            q.addBindValue(1 + i % 200);
            q.addBindValue(1 + i % 12);
            q.addBindValue(QStringLiteral("AB%1 XYZ").arg(i % 100, 2, 10, QLatin1Char('0')));
            if (!q.exec())
                fail("visits", q.lastError().text());
        }
        q.prepare(QStringLiteral("INSERT INTO VisitsHistory (HistoricID, VisitID, BadgeID, DateIn, TimeIn, DateOut, "
                                 "TimeOut, AdminBookOut, BookoutMode, VisitSiteID, HostID, FuncID, VehicleReg) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, NULL)"));
        const char* modes[] = {"N", "A", "S", "L"};
        for (int i = 1; i <= kFinishedVisits; ++i) {
            // Finished visits fall on days 0 to 699, before day 700, on which the open visits came
            // in.
            const int day = i % 700;
            q.addBindValue(i);
            // Numbered from 10,001 on, so that no finished visit shares its VisitID with an open
            // one.
            q.addBindValue(kOpenVisits + i);
            // The badges are used again in turn, which gives each of them 25 finished visits.
            q.addBindValue(1 + i % kOpenVisits);
            q.addBindValue(dateOnly(day));
            q.addBindValue(timeOnly(8 * 3600 + i % 20000));
            q.addBindValue(dateOnly(day));
            // Visitors leave between 15:00:00 and 17:46:39 and came in no later than 13:33:19, so
            // the way out follows the way in on the same day.
            q.addBindValue(timeOnly(15 * 3600 + i % 10000));
            q.addBindValue(QString::fromLatin1(modes[i % 4]));
            // Odd rows go to site 2 and even ones to site 1. The full 250,000 therefore appear
            // only when the list covers all sites.
            q.addBindValue(1 + i % 2);
            q.addBindValue(1 + i % 200);
            q.addBindValue(1 + i % 12);
            if (!q.exec())
                fail("history", q.lastError().text());
        }
        db.commit();
    }
    // Has to follow the inner block: db and q must be gone before Qt removes the connection they
    // use.
    QSqlDatabase::removeDatabase(name);
}

// The main window with its lists loaded once, the operator an administrator
// at site 1, a row in the middle of the page's list selected.
struct Desk {
    // Held by pointer so that main can destroy the window while this static object lives on.
    std::unique_ptr<frmGantroMain> window;

    Desk()
    {
        using namespace mdlGantroCommon;
        // The connection, user level, site and settings are shared program state and are in place
        // before the window is constructed, so that nothing it reads from them is still unset.
        MainConnection = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile);
        if (!mdlWyADOUtils::WyADOConnectionIsOpen(MainConnection))
            fail("connect", dataFile);
        CurrentUserSecurity.SecLevel = 90;
        CurrentSiteID = 1;
        CurrentSettings.Region = 1;
        window = std::make_unique<frmGantroMain>();
        // Agrees with the two sites in the data file and is set before the filter combos are
        // filled.
        window->mSitesCount = 2;
        window->UISetupFilterCombos();
        window->resize(1100, 650);
        for (int page : {frmGantroMain::PageCurrent, frmGantroMain::PageHistory}) {
            // A fixed size keeps the number of painted rows, and with it the cost of each grab(),
            // the same from run to run.
            window->tdbVIS[page]->resize(1000, 500);
            window->tdbVIS[page]->setVisible(true);
        }
        // History: every finished visit of every site.
        window->mnuSites[1]->setChecked(true);
        mdlWyVBControlsUtilsADO::VBComboSyncEntry(*window->cboFilters[frmGantroMain::PageHistory], vb::Value(0));
        // Leaves the menu at one site again. This is only a starting state, as loadOnce and
        // bareLoop set it from their own argument.
        window->mnuSites[1]->setChecked(false);
    }

    // Brings the window into the state a refresh finds: the list loaded and its middle row
    // current, row 5,000 of the open visits or 125,000 of the history. A wrong count ends the run,
    // because the timings would then cover other rows than the bare loop reads.
    void loadOnce(int page, bool allSites, long expected)
    {
        window->mnuSites[1]->setChecked(allSites);
        window->VISDataLoad(page, true);
        ui::DataGrid* grid = window->tdbVIS[page];
        if (grid->rowCount() != expected)
            fail("rows", QString::number(grid->rowCount()));
        grid->setBookmark(grid->rowBookmark(expected / 2));
    }
};

Desk& desk()
{
    // main calls this once before the benchmarks start, so building the window is not part of any
    // timing.
    static Desk d;
    return d;
}

void reload(benchmark::State& state, int page, bool allSites, long expected)
{
    Desk& d = desk();
    // Runs before the timed loop, so each measured load replaces a list that is already there and
    // has a selected row to keep.
    d.loadOnce(page, allSites, expected);
    ui::DataGrid* grid = d.window->tdbVIS[page];
    const vb::Value key = grid->bookmark();
    for (auto _ : state) {
        d.window->VISDataLoad(page, true);
        // Drawing is part of the figure: grab() makes the grid lay out and paint the page it would
        // show.
        const QPixmap firstPage = grid->grab();
        benchmark::DoNotOptimize(firstPage.cacheKey());
    }
    // Checked once after the loop, outside the measured time. A page still marked stale counts as
    // a failure even if the number of rows is right.
    if (grid->rowCount() != expected || d.window->mListStale[page])
        state.SkipWithError("the list was not read");
}

void bareLoop(benchmark::State& state, int page, bool allSites, long expected)
{
    Desk& d = desk();
    // The menu is set before the statement is asked for, in the same way as loadOnce sets it
    // before loading, so that both sides read the same sites.
    d.window->mnuSites[1]->setChecked(allSites);
    // Taken from the window, so a change to the list's SQL reaches both sides at once. Building
    // the text is not timed here.
    const QString statement = d.window->VISDataStatement(page);
    // Dates are recognised by column name and not by position, so one set serves the statements of
    // both pages.
    static const QSet<QString> dates{QStringLiteral("DateIn"),  QStringLiteral("TimeIn"),   QStringLiteral("DateOut"),
                                     QStringLiteral("TimeOut"), QStringLiteral("AlertAt"),  QStringLiteral("LogoutAt")};
    const QString name = QStringLiteral("bench_bare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFile);
        db.open();
        long rows = 0;
        for (auto _ : state) {
            // Lives inside the iteration, so freeing the rows is timed along with reading them.
            std::vector<std::vector<QVariant>> list;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(statement))
                fail("bare", q.lastError().text());
            const QSqlRecord record = q.record();
            const int n = record.count();
            std::vector<bool> isDate(static_cast<size_t>(n), false);
            // Names are looked up once for each query. The row loop then tests only a flag for
            // each value.
            for (int i = 0; i < n; ++i)
                isDate[size_t(i)] = dates.contains(record.fieldName(i));
            while (q.next()) {
                std::vector<QVariant> row;
                row.reserve(size_t(n));
                for (int i = 0; i < n; ++i) {
                    QVariant v = q.value(i);
                    // A NULL date stays NULL; other dates are parsed from their text and kept as a
                    // serial number.
                    if (isDate[size_t(i)] && !v.isNull()) {
                        vb::Date date;
                        ado::parseStoredDate(v.toString(), date);
                        v = QVariant(date.serial);
                    }
                    row.push_back(std::move(v));
                }
                list.push_back(std::move(row));
            }
            rows = long(list.size());
            benchmark::DoNotOptimize(list.data());
        }
        if (rows != expected)
            state.SkipWithError("wrong row count");
    }
    QSqlDatabase::removeDatabase(name);
}

// One site is enough to find all 10,000 open visits, as they are all at site 1, the desk's current
// site.
void BM_CurrentReload(benchmark::State& s) { reload(s, frmGantroMain::PageCurrent, false, kOpenVisits); }
void BM_CurrentBare(benchmark::State& s) { bareLoop(s, frmGantroMain::PageCurrent, false, kOpenVisits); }
// All sites must be on here, or only the half of the history at one site would come back and the
// count would not match.
void BM_HistoryAllReload(benchmark::State& s) { reload(s, frmGantroMain::PageHistory, true, kFinishedVisits); }
void BM_HistoryAllBare(benchmark::State& s) { bareLoop(s, frmGantroMain::PageHistory, true, kFinishedVisits); }

// Repetitions(9) becomes part of the reported name, as /repeats:9. The names in main contain it,
// so both have to change together.
BENCHMARK(BM_CurrentBare)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_CurrentReload)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_HistoryAllBare)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_HistoryAllReload)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 1), QTime(10, 30)));
    mdlGantroSchema::RegisterWithRecordsets();
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine, 0);
    QTemporaryDir dir;
    createData(dir.path());
    // Needs the data file, so it comes after createData.
    desk();
    // The two sides' repetitions take turns, so a busy machine slows both
    // alike rather than whichever ran while it was busy.
    std::vector<char*> args(argv, argv + argc);
    // A writable array, since the argument list holds char pointers and not literals. args keeps
    // only its address, so it has to live as long as args does.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    int count = int(args.size());
    const int status = gantro_bench::runAndReport(
        count, args.data(),
        {{"lists_load_current", "BM_CurrentReload/repeats:9", "BM_CurrentBare/repeats:9", 1.5},
         {"lists_load_history_all", "BM_HistoryAllReload/repeats:3", "BM_HistoryAllBare/repeats:3", 1.5}});
    // The desk itself is static and would destroy its window only after main returns, when the
    // QApplication is gone. Resetting it here also frees the window before its connection is
    // closed.
    desk().window.reset();
    mdlWyADOUtils::WyADOConnectionClose(mdlGantroCommon::MainConnection, false);
    return status;
}
