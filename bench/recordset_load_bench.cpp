// Loading 100,000 rows of 20 columns (6 integers, 8 texts, 4 date-times,
// 2 Yes/No) into a Recordset, against a bare forward-only QSqlQuery loop
// that reads the same rows into QVariants and converts the dates the same way
// (recordset_load, time).
//
// recordset_memory: the heap bytes the loaded recordset holds, over those of
// the same rows held as a QVector<QVariant> per row, as the driver hands them
// over (a plain Qt program's way). Counted with mallinfo2 around each load,
// after a first load of each has brought SQLite's page cache to its size.

#include "bench/BenchRatio.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <QVector>

#include <malloc.h>

#include <memory>

namespace {

// Compares a Recordset with plain Qt code in the time to load a table and in the heap the loaded
// rows keep. createData fills the file that both benchmarks and both memory functions then read
// through dataFile, which main sets first. The time ratio comes from the benchmark run; after it
// recordsetBytes and variantRowsBytes each take heapInUse() before and after a load. The two
// results are combined into one exit status.
constexpr int kRows = 100000;
QString dataFile;

void createData(const QString& file)
{
    const QString name = QStringLiteral("bench_setup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        QStringList cols;
        for (int i = 1; i <= 6; ++i)
            cols << QStringLiteral("L%1 INTEGER").arg(i);
        for (int i = 1; i <= 8; ++i)
            cols << QStringLiteral("T%1 TEXT COLLATE NOCASE").arg(i);
        for (int i = 1; i <= 4; ++i)
            cols << QStringLiteral("D%1 DATETIME").arg(i);
        for (int i = 1; i <= 2; ++i)
            cols << QStringLiteral("B%1 SMALLINT").arg(i);
        // With ID at position 0, the integers take positions 1 to 6, the texts 7 to 14, the dates
        // 15 to 18 and the Yes/No columns 19 and 20. BM_BareQueryLoop depends on this order.
        q.exec(QStringLiteral("CREATE TABLE Bench (ID INTEGER PRIMARY KEY AUTOINCREMENT, %1)").arg(cols.join(QStringLiteral(", "))));
        db.transaction();
        // NULL for ID lets SQLite assign the key. The repeated part adds one placeholder for each
        // of the twenty other columns and must match their number.
        q.prepare(QStringLiteral("INSERT INTO Bench VALUES (NULL%1)").arg(QStringLiteral(", ?").repeated(20)));
        for (int r = 0; r < kRows; ++r) {
            int c = 0;
            for (int i = 0; i < 6; ++i)
                q.bindValue(c++, r * 7 + i);
            for (int i = 0; i < 8; ++i)
                q.bindValue(c++, QStringLiteral("Visitor %1 text %2").arg(r).arg(i));
            // For r = 40 and i = 1 this gives 2020-05-13 16:41:07. The day stops at 28, so every
            // month can hold it.
            for (int i = 0; i < 4; ++i)
                q.bindValue(c++, QStringLiteral("20%1-%2-%3 %4:%5:07")
                                     .arg(10 + r % 15)
                                     .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                                     .arg(r % 24, 2, 10, QLatin1Char('0'))
                                     .arg((r + i) % 60, 2, 10, QLatin1Char('0')));
            for (int i = 0; i < 2; ++i)
                q.bindValue(c++, (r + i) % 2 ? -1 : 0);
            q.exec();
        }
        db.commit();
    }
    // Comes after the block so that no database or query object still uses the connection.
    QSqlDatabase::removeDatabase(name);
}

void BM_BareQueryLoop(benchmark::State& state)
{
    const QString name = QStringLiteral("bench_bare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFile);
        // Opened before the timed loop, as is the connection in BM_RecordsetLoad, so neither side
        // is charged for connecting.
        db.open();
        for (auto _ : state) {
            std::vector<std::vector<QVariant>> rows;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT * FROM Bench"));
            const int n = q.record().count();
            while (q.next()) {
                std::vector<QVariant> row;
                row.reserve(size_t(n));
                for (int i = 0; i < n; ++i) {
                    QVariant v = q.value(i);
                    // Positions of the four date columns, counted with ID as 0. No test for NULL
                    // is needed, since createData fills every date.
                    if (i >= 15 && i <= 18) {
                        vb::Date d;
                        ado::parseStoredDate(v.toString(), d);
                        v = QVariant(d.serial);
                    }
                    row.push_back(std::move(v));
                }
                rows.push_back(std::move(row));
            }
            q.finish();
            benchmark::DoNotOptimize(rows.data());
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void BM_RecordsetLoad(benchmark::State& state)
{
    auto conn = std::make_shared<ado::Connection>();
    conn->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(dataFile));
    for (auto _ : state) {
        // Created inside the loop, so its destruction is timed too, just as the bare loop frees
        // its rows in each iteration.
        ado::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM Bench"), conn, ado::adOpenStatic, ado::adLockReadOnly);
        if (rs.recordCount() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(&rs);
    }
}

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    // glibc takes large blocks straight from mmap and counts them in hblkhd, apart from uordblks.
    // Without the sum, big buffers would be missing from the figure.
    return m.uordblks + m.hblkhd;
}

// The heap bytes a recordset of the rows holds.
double recordsetBytes()
{
    auto conn = std::make_shared<ado::Connection>();
    conn->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(dataFile));
    double held = 0;
    // Only the second pass counts, as it overwrites held. The first pass's recordset is freed at
    // the end of its iteration, before the next starting value is taken.
    for (int pass = 0; pass < 2; ++pass) {
        const size_t before = heapInUse();
        auto rs = std::make_unique<ado::Recordset>();
        rs->open(QStringLiteral("SELECT * FROM Bench"), conn, ado::adOpenStatic, ado::adLockReadOnly);
        // Both values become double before the subtraction, because an unsigned difference would
        // wrap to a huge number if the heap had shrunk.
        held = double(heapInUse()) - double(before);
        benchmark::DoNotOptimize(rs.get());
    }
    return held;
}

// The heap bytes the same rows hold as a QVector<QVariant> each.
double variantRowsBytes()
{
    const QString name = QStringLiteral("bench_memory");
    double held = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFile);
        db.open();
        for (int pass = 0; pass < 2; ++pass) {
            const size_t before = heapInUse();
            auto rows = std::make_unique<QVector<QVector<QVariant>>>();
            {
                // The query gets a block of its own so that its buffers are released before the
                // heap is read, leaving the rows as what is measured.
                QSqlQuery q(db);
                q.setForwardOnly(true);
                q.exec(QStringLiteral("SELECT * FROM Bench"));
                const int n = q.record().count();
                while (q.next()) {
                    QVector<QVariant> row;
                    // Sized exactly once, so the plain rows are not charged for spare capacity
                    // left by growing.
                    row.reserve(n);
                    for (int i = 0; i < n; ++i)
                        row.append(q.value(i));
                    rows->append(std::move(row));
                }
            }
            held = double(heapInUse()) - double(before);
            benchmark::DoNotOptimize(rows.get());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return held;
}

// The repeat count appears in the names passed to runAndReport and must be changed there as well.
BENCHMARK(BM_BareQueryLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RecordsetLoad)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    dataFile = dir.filePath(QStringLiteral("GantroDAT.MDB"));
    createData(dataFile);
    int status = gantro_bench::runAndReport(
        argc, argv, {{"recordset_load", "BM_RecordsetLoad/repeats:5", "BM_BareQueryLoop/repeats:5", 1.25}});
    const double ours = recordsetBytes(), plain = variantRowsBytes();
    std::printf("recordset rows: %.1f MB, QVector<QVariant> rows: %.1f MB\n", ours / 1e6, plain / 1e6);
    // A ratio below 1 means the recordset holds less: 30 MB against 120 MB gives 0.25. If the
    // plain measurement is not positive there is nothing to divide by, and 99.0 is reported
    // instead.
    status |= gantro_bench::reportFigure("recordset_memory", plain > 0 ? ours / plain : 99.0, 1.0);
    return status;
}
