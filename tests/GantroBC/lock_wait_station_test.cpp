// A lock held by another desk past the lock bound, met by the station's scan
// over its line (SQLite: the file's write lock; PostgreSQL: the holder's row,
// from pg/): NAK within the bound and a margin, the engine's cause in the
// history as one line (PostgreSQL's message carries its context on a line of
// its own) and in the error log, nothing written; once the lock is gone the
// next scan is signed in. The bound is shortened to 2 s here
// ($GANTRO_DB_LOCK_WAIT_SECONDS).

#include "tests/GantroBC/StationFixture.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class StationLockWaitTest : public StationLogFixture {
protected:
    void TearDown() override
    {
        releaseHold(kHolder);
        StationLogFixture::TearDown();
    }

    // Set before the fixture opens the data file, and put back after.
    ScopedEnvVar lockWait_{"GANTRO_DB_LOCK_WAIT_SECONDS", QByteArray("2")};
    const QString kHolder = QStringLiteral("station_lock_holder");
};

TEST_P(StationLockWaitTest, ALockHeldPastTheBoundIsNamedInOneHistoryLineAndTheLogAndTheNextScanSignsIn)
{
    const qint32 visitor = addVisitor(QStringLiteral("Lee Locked"));
    const qint32 badge = addBadge(visitor);
    scanning();
    holdVisitorRows(kHolder, {visitor});

    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(scan(barcode(badge)), nakReply());
    EXPECT_LT(waited.elapsed(), 2000 + 5000) << "the scan waited on the lock";
    const QString cause = isPg() ? QStringLiteral("canceling statement due to lock timeout") : QStringLiteral("database is locked");
    const QStringList lines = newLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QLatin1String("Scanned but ignored (")) && lines[0].contains(QLatin1String("Failed to create visit;"))
                && lines[0].contains(cause))
        << lines[0].toStdString();
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QLatin1String("ProcessBarcode")) && log.contains(cause)) << "the log line: " << log.toStdString();
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(station().connection().TransactionDepth, 0);
    EXPECT_EQ(visitsOn(badge), 0);

    releaseHold(kHolder);
    clock.advance(60);
    EXPECT_EQ(scan(barcode(badge)), ackReply());
    EXPECT_EQ(visitsOn(badge), 1);
}

} // namespace

GANTRO_DB_TEST_ENGINES(StationLockWaitTest);
