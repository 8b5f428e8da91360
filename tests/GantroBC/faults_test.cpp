// The station when the data file cannot take a write: the disk full (an
// SQLite page limit on the station's own connection) and the write lock held
// by another connection past the busy timeout. Each scan is answered NAK
// within the busy timeout, its history line names the cause, nothing is
// written, no box is shown and SQLite's own rollback is not tried a second
// time; once the cause is gone the next scan is signed in, without a
// restart. The held lock is tried on the built station over its line too.
// SQLite's faults: they run on SQLite only.

#include "tests/support/TestSupport.h"
#include "tests/GantroBC/StationFixture.h"
#include "tests/reliability/support/StationProcess.h"

#include "base/mdlWyBaseErrorReport.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class StationFaultsTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(logs_.isValid());
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("GantroBC")), vb::Value(true), vb::Value(logs_.path()));
    }
    void TearDown() override
    {
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        StationFixture::TearDown();
    }
    QString errorLog() const { return errorLogText(logs_.path()); }
    qint32 visitsOn(qint32 badge)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge));
    }
    // Sets a statement on the station's own connection.
    void onStation(const QString& statement)
    {
        try {
            station().connection().Connection->execute(statement);
        } catch (const std::exception& e) {
            ADD_FAILURE() << statement.toStdString() << ": " << e.what();
        }
    }

    QTemporaryDir logs_;
};

TEST_P(StationFaultsTest, AFullDiskIsRefusedNamedAndScanningGoesOn)
{
    const qint32 first = addBadge(addVisitor(QStringLiteral("Fay Full")));
    const qint32 later = addBadge(addVisitor(QStringLiteral("Roy Room")));
    scanning();
    // The file may not grow by a page, and the visits' pages are full to
    // within a few bytes: the next visit needs a page it cannot have.
    const qint32 pages = count(QStringLiteral("SELECT page_count FROM pragma_page_count()"));
    onStation(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    {
        ado::Connection& c = *station().connection().Connection;
        for (int length = 2048; length >= 2;) {
            try {
                c.execute(QStringLiteral("INSERT INTO Visits (VehicleReg) VALUES ('%1')").arg(QString(length, QLatin1Char('x'))));
            } catch (const std::exception&) {
                length /= 2;
            }
        }
    }

    EXPECT_EQ(scan(barcode(first)), nakReply());
    const QStringList texts = newTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QLatin1String("Scanned but ignored (Failed to create visit;"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QLatin1String("full"))) << "the cause is named: " << texts[0].toStdString();
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_FALSE(errorLog().contains(QLatin1String("no transaction is active"))) << errorLog().toStdString();
    EXPECT_EQ(station().connection().TransactionDepth, 0);
    EXPECT_EQ(visitsOn(first), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(first)), 0);

    // Room again: the next scan is signed in.
    onStation(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    clock.advance(60);
    EXPECT_EQ(scan(barcode(later)), ackReply());
    EXPECT_EQ(visitsOn(later), 1);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(StationFaultsTest, AWriteLockHeldElsewhereIsRefusedAfterTheBusyTimeoutAndScanningGoesOn)
{
    const qint32 first = addBadge(addVisitor(QStringLiteral("Lee Locked")));
    const qint32 later = addBadge(addVisitor(QStringLiteral("Una Unlocked")));
    scanning();
    auto holder = openConnection();
    holder->beginTrans(); // BEGIN IMMEDIATE: the write lock until the end

    QElapsedTimer waited;
    waited.start();
    scanning();
    beepsBefore = beeps;
    linesBefore = window->historyLines().size();
    pty.send(barcode(first) + "\r\n");
    EXPECT_EQ(pty.receive(3, 30000), nakReply());
    EXPECT_LT(waited.elapsed(), 20000) << "one busy timeout, not one per step";
    const QStringList texts = newTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QLatin1String("locked"))) << "the cause is named: " << texts[0].toStdString();
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_FALSE(errorLog().contains(QLatin1String("no transaction is active")));
    holder->rollbackTrans();

    EXPECT_EQ(visitsOn(first), 0);
    clock.advance(60);
    EXPECT_EQ(scan(barcode(later)), ackReply());
    EXPECT_EQ(visitsOn(later), 1);
    EXPECT_EQ(prompts.count(), 0u);
}

// The same held lock under the built station: its scan is answered (a box
// would leave the reader without a reply) and the next one signed in.
TEST_P(StationFaultsTest, TheBuiltStationAnswersThroughAHeldLock)
{
    const qint32 first = addBadge(addVisitor(QStringLiteral("Lee Locked")));
    const qint32 later = addBadge(addVisitor(QStringLiteral("Una Unlocked")));
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));
    StationOptions options;
    options.dataFolder = dataFolder();
    StationProcess built(options);
    ASSERT_TRUE(built.start()) << built.error().toStdString();

    auto holder = openConnection();
    holder->beginTrans();
    built.send(barcode(first) + "\r\n");
    EXPECT_EQ(built.nextReply(25000), StationReply::Nak) << built.garbage().toStdString();
    holder->rollbackTrans();
    EXPECT_EQ(visitsOn(first), 0);

    built.send(barcode(later) + "\r\n");
    EXPECT_EQ(built.nextReply(15000), StationReply::Ack);
    EXPECT_EQ(visitsOn(later), 1);
    EXPECT_FALSE(built.errorLogLines().join(QLatin1Char('\n')).contains(QLatin1String("no transaction is active")));
    EXPECT_TRUE(built.stop());
}

} // namespace

GANTRO_DB_TEST_ENGINES(StationFaultsTest);
