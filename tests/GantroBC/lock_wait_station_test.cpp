// A lock held by another desk past the lock bound, met by the station's scan
// over its line (SQLite: the file's write lock; PostgreSQL: the holder's row,
// from pg/): NAK within the bound and a margin, the engine's cause in the
// history as one line (PostgreSQL's message carries its context on a line of
// its own) and in the error log, nothing written; once the lock is gone the
// next scan is signed in. The bound is shortened to 2 s here
// ($GANTRO_DB_LOCK_WAIT_SECONDS).

#include "tests/GantroBC/StationFixture.h"
#include "tests/support/TestSupport.h"

#include "base/mdlWyBaseErrorReport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class StationLockWaitTest : public StationFixture {
protected:
    void SetUp() override
    {
        saved_ = qgetenv("GANTRO_DB_LOCK_WAIT_SECONDS");
        qputenv("GANTRO_DB_LOCK_WAIT_SECONDS", "2");
        StationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(logs_.isValid());
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("GantroBC")), vb::Value(true), vb::Value(logs_.path()));
    }
    void TearDown() override
    {
        releaseHold(kHolder);
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        StationFixture::TearDown();
        if (saved_.isNull())
            qunsetenv("GANTRO_DB_LOCK_WAIT_SECONDS");
        else
            qputenv("GANTRO_DB_LOCK_WAIT_SECONDS", saved_);
    }

    qint32 visitsOn(qint32 badge) { return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)); }

    QByteArray saved_;
    QTemporaryDir logs_;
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
    const QString log = errorLogText(logs_.path());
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
