// The client cursor's in-memory Filter and Sort against SQLite answering the
// same WHERE / ORDER BY over the same 100,000 rows in an in-memory table with
// the same case-blind collation. Both sides produce the list of row ids in
// order; the lists are checked equal before anything is timed.
//
// Figures (recordset time / SQLite time, BenchRatio.h):
//   client_cursor_filter   (a) a text LIKE, a date range and a Yes/No
//   client_cursor_sort     (b) a text and a date

#include "bench/BenchRatio.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;

// The list's 20 columns: 6 integers, 8 texts, 4 date-times, 2 Yes/No.
const char* const kCreate =
    "CREATE TABLE Visits ("
    " VisitID INTEGER PRIMARY KEY AUTOINCREMENT, CompanyID INTEGER, HostID INTEGER, SiteID INTEGER,"
    " FuncID INTEGER, BadgeID INTEGER,"
    " VisitorName TEXT COLLATE NOCASE, CompanyName TEXT COLLATE NOCASE, HostName TEXT COLLATE NOCASE,"
    " FunctionName TEXT COLLATE NOCASE, VehicleReg TEXT COLLATE NOCASE, SiteName TEXT COLLATE NOCASE,"
    " Messages TEXT COLLATE NOCASE, SpecialNeeds TEXT COLLATE NOCASE,"
    " DateIn DATETIME, TimeIn DATETIME, DateOut DATETIME, CreatedAt DATETIME,"
    " IsEmployee SMALLINT, BadgePrinted SMALLINT)";

// (a) a text LIKE, a date range and a Yes/No, in each language.
const QString kFilter = QStringLiteral(
    "(VisitorName LIKE '%son%') AND (DateIn >= #1/Jan/2024# AND DateIn < #1/Jul/2024#) AND (IsEmployee = True)");
const char* const kWhere =
    "SELECT VisitID FROM Visits WHERE VisitorName LIKE '%son%' AND DateIn >= '2024-01-01 00:00:00'"
    " AND DateIn < '2024-07-01 00:00:00' AND IsEmployee = -1";
// (b) a text and a date; equal keys keep the stored order on both sides.
const QString kSort = QStringLiteral("VisitorName, DateIn");
const char* const kOrderBy = "SELECT VisitID FROM Visits ORDER BY VisitorName COLLATE NOCASE, DateIn, VisitID";

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

std::string dateText(std::mt19937& rng, int fromYear, int years, bool withTime)
{
    std::uniform_int_distribution<int> day(0, years * 365 - 1), sec(0, 86399);
    const QDate d = QDate(fromYear, 1, 1).addDays(day(rng));
    const int s = withTime ? sec(rng) : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), s / 3600,
                  s / 60 % 60, s % 60);
    return buf;
}

// Writes the same pseudo-random rows into a database file.
void fill(sqlite3* db)
{
    static const char* const first[] = {"Ann", "bob", "Carla", "DAVE", "Eve", "frank", "Grace", "Hal",
                                        "Ida", "joe", "Kim", "Lou", "Mia", "Ned", "Ola", "Pat"};
    static const char* const last[] = {"Johnson", "smith", "HUDSON", "Brown", "Mason", "Lee", "Wilson",
                                       "Taylor", "Sonnet", "Evans", "Carlson", "Wood", "Jackson", "Hill"};
    std::mt19937 rng(20240304);
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    exec(db, kCreate);
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO Visits (CompanyID, HostID, SiteID, FuncID, BadgeID, VisitorName, CompanyName,"
                             " HostName, FunctionName, VehicleReg, SiteName, Messages, SpecialNeeds, DateIn, TimeIn,"
                             " DateOut, CreatedAt, IsEmployee, BadgePrinted)"
                             " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &st, nullptr),
          db, "prepare insert");
    for (int i = 0; i < kRows; ++i) {
        int c = 1;
        for (int k = 0; k < 5; ++k)
            sqlite3_bind_int(st, c++, pick(rng) % 5000);
        const int n = pick(rng);
        std::string name = std::string(first[n % 16]) + " " + last[(n / 16) % 14];
        if (n % 97 == 0)
            sqlite3_bind_null(st, c++); // a few visitors without a name
        else
            sqlite3_bind_text(st, c++, name.c_str(), -1, SQLITE_TRANSIENT);
        for (int k = 0; k < 7; ++k) {
            const std::string t = "Text " + std::to_string(pick(rng) % 1000) + " of column " + std::to_string(k);
            sqlite3_bind_text(st, c++, t.c_str(), -1, SQLITE_TRANSIENT);
        }
        const std::string dateIn = dateText(rng, 2022, 3, false);
        const std::string timeIn = "1899-12-30 " + dateText(rng, 2000, 1, true).substr(11);
        const std::string dateOut = dateText(rng, 2022, 3, true);
        const std::string created = dateText(rng, 2022, 3, true);
        for (const std::string* d : {&dateIn, &timeIn, &dateOut, &created})
            sqlite3_bind_text(st, c++, d->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, c++, pick(rng) % 3 == 0 ? -1 : 0);
        sqlite3_bind_int(st, c++, pick(rng) % 2 == 0 ? -1 : 0);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
}

struct Fixture {
    QTemporaryDir dir;
    sqlite3* memory = nullptr;
    std::shared_ptr<ado::Connection> connection;
    std::shared_ptr<ado::Recordset> list;

    Fixture()
    {
        const QByteArray file = dir.filePath(QStringLiteral("GantroDAT.MDB")).toUtf8();
        sqlite3* disk = nullptr;
        check(sqlite3_open(file.constData(), &disk), disk, "open file");
        fill(disk);
        sqlite3_close(disk);

        // SQLite's side: the same rows in an in-memory table of the same shape.
        check(sqlite3_open(":memory:", &memory), memory, "open memory");
        exec(memory, kCreate);
        const std::string attach = "ATTACH DATABASE '" + file.toStdString() + "' AS f";
        exec(memory, attach.c_str());
        exec(memory, "INSERT INTO main.Visits SELECT * FROM f.Visits");
        exec(memory, "DETACH DATABASE f");

        // Our side: the list as the main window holds it, read and disconnected.
        connection = std::make_shared<ado::Connection>();
        connection->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(QString::fromUtf8(file)));
        list = std::make_shared<ado::Recordset>();
        list->open(QStringLiteral("SELECT * FROM Visits ORDER BY VisitID"), connection, ado::adOpenKeyset,
                   ado::adLockReadOnly);
        list->disconnect();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::vector<int> sqliteIds(const char* sql)
{
    sqlite3* db = fixture().memory;
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    std::vector<int> ids;
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    return ids;
}

// The row ids as the list shows them: its bookmarks, walked as the grid
// walks them. The list was read in VisitID order, so its row ids are SQLite's
// rowids (checked against SQLite's answer before timing).
std::vector<int> listIds(ado::Recordset& r)
{
    std::vector<int> ids;
    ids.reserve(size_t(r.recordCount()));
    for (r.moveFirst(); !r.eof(); r.moveNext())
        ids.push_back(int(r.bookmark().doubleValue()));
    return ids;
}

std::vector<int> recordsetFilterIds()
{
    ado::Recordset& r = *fixture().list;
    if (!r.sort().isEmpty())
        r.setSort(QString());
    r.setFilter(vb::Value(kFilter));
    return listIds(r);
}

std::vector<int> recordsetSortIds()
{
    ado::Recordset& r = *fixture().list;
    if (!r.filter().identical(vb::Value(0)))
        r.setFilter(vb::Value(0));
    r.setSort(kSort);
    return listIds(r);
}

void verify(const char* what, const std::vector<int>& ours, const std::vector<int>& theirs)
{
    if (ours != theirs || ours.empty()) {
        std::fprintf(stderr, "%s: the recordset gives %zu ids, SQLite %zu, and they differ\n", what, ours.size(),
                     theirs.size());
        std::exit(1);
    }
}

void BM_Filter_Recordset(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsetFilterIds());
}
void BM_Filter_SQLite(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sqliteIds(kWhere));
}
void BM_Sort_Recordset(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsetSortIds());
}
void BM_Sort_SQLite(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sqliteIds(kOrderBy));
}

BENCHMARK(BM_Filter_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_SQLite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    verify("filter", recordsetFilterIds(), sqliteIds(kWhere));
    verify("sort", recordsetSortIds(), sqliteIds(kOrderBy));
    return gantro_bench::runAndReport(argc, argv,
                                      {{"client_cursor_filter", "BM_Filter_Recordset", "BM_Filter_SQLite", 1.0},
                                       {"client_cursor_sort", "BM_Sort_Recordset", "BM_Sort_SQLite", 1.0}});
}
