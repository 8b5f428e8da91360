// The server process serving the built scanning station stops (SIGSTOP of
// that one process, as a storage stall would hold it) while the server
// itself still takes new connections, so asking it whether it answers tells
// nothing. Every statement of the station has a bound of its own: a scan is
// answered NAK within the bound and its grace, its cause in the history and
// the error log, nothing written; once the process runs again, the next scan
// is signed in. SIGTERM while a scan waits on the stopped process ends the
// station within a few seconds, long before the bound, the scan answered NAK
// first.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/GantroBC/StationFixture.h"
#include "tests/reliability/support/StationProcess.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

class FrozenBackendTest : public StationFixture {
protected:
    void TearDown() override
    {
        thaw();
        StationFixture::TearDown();
    }

    // The built station on the test's data file; lockWaitSeconds: its lock
    // bound (0: the installation's default of 10 s).
    StationOptions builtStation(int lockWaitSeconds) const
    {
        StationOptions options;
        options.dataFolder = dataFolder();
        options.databasePassword = password();
        if (lockWaitSeconds > 0)
            options.environment << QStringLiteral("GANTRO_DB_LOCK_WAIT_SECONDS=%1").arg(lockWaitSeconds);
        return options;
    }
    // A badge of a new visitor, valid on the real clock's day.
    qint32 badgeOf(const QString& name)
    {
        const qint32 badge = addBadge(addVisitor(name));
        sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00' WHERE BadgeID = %1").arg(badge));
        return badge;
    }
    // The server process of the built station's connection, once it has one.
    qint32 stationBackend()
    {
        for (int tries = 0; tries < 100; ++tries) {
            const qint32 pid = count(QStringLiteral("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity "
                                                    "WHERE application_name = 'GantroBC' AND datname = current_database()"));
            if (pid > 0)
                return pid;
            QThread::msleep(100);
        }
        return 0;
    }
    // Stops the process; it runs again at thaw(), or after 40 s whatever
    // happens (a wait without end fails the test instead of hanging it).
    void freeze(qint32 pid)
    {
        thaw();
        frozen_ = pid;
        thawed_ = false;
        ::kill(pid_t(pid), SIGSTOP);
        thawer_ = std::thread([this] {
            for (int i = 0; i < 400 && !thawed_.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            thawOnce();
        });
    }
    void thaw()
    {
        thawOnce();
        if (thawer_.joinable())
            thawer_.join();
    }
    void thawOnce()
    {
        if (!thawed_.exchange(true) && frozen_ > 0)
            ::kill(pid_t(frozen_), SIGCONT);
    }
    qint32 visitsOn(qint32 badge) { return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)); }

    qint32 frozen_ = 0;
    std::atomic<bool> thawed_{true};
    std::thread thawer_;
};

TEST_P(FrozenBackendTest, AScanWaitingOnAStoppedServerProcessIsAnsweredWithinItsBound)
{
    const qint32 first = badgeOf(QStringLiteral("Fay Frozen"));
    const qint32 later = badgeOf(QStringLiteral("Tom Thawed"));
    // The lock bound 2 s: each statement's own is 3 s, given up 2 s later.
    StationProcess station(builtStation(2));
    ASSERT_TRUE(station.start()) << station.error().toStdString();
    const qint32 backend = stationBackend();
    ASSERT_GT(backend, 0) << "the station's connection was not seen";

    freeze(backend);
    QElapsedTimer waited;
    waited.start();
    station.send(barcode(first) + "\r\n");
    EXPECT_EQ(station.nextReply(20000), StationReply::Nak) << station.garbage().toStdString();
    EXPECT_LT(waited.elapsed(), 3000 + 2000 + 4000) << "the scan waited past its bound";
    thaw();

    station.send(barcode(later) + "\r\n");
    EXPECT_EQ(station.nextReply(15000), StationReply::Ack) << "the next scan after the process ran again";
    EXPECT_EQ(visitsOn(first), 0);
    EXPECT_EQ(visitsOn(later), 1);
    EXPECT_TRUE(station.stop());

    EXPECT_TRUE(station.historyTexts().contains(QStringLiteral("Scanned but ignored (No data connection;)")))
        << station.historyTexts().join(QLatin1Char('\n')).toStdString();
    const QString log = station.errorLogLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QLatin1String("ProcessBarcode")) && log.contains(QLatin1String("did not answer within 5 seconds")))
        << "the cause in the error log: " << log.toStdString();
}

TEST_P(FrozenBackendTest, SigtermEndsTheStationWhileAScanWaitsOnAStoppedServerProcess)
{
    const qint32 badge = badgeOf(QStringLiteral("Sam Sigterm"));
    // The installation's bounds (a statement's own is 15 s).
    StationProcess station(builtStation(0));
    ASSERT_TRUE(station.start()) << station.error().toStdString();
    const qint32 backend = stationBackend();
    ASSERT_GT(backend, 0) << "the station's connection was not seen";

    freeze(backend);
    station.send(barcode(badge) + "\r\n");
    QThread::msleep(1000); // the scan waits on the stopped process
    QElapsedTimer ending;
    ending.start();
    EXPECT_TRUE(station.stop(20000)) << "exit status " << station.exitStatus() << ", code " << station.exitCode();
    EXPECT_LT(ending.elapsed(), 3000) << "SIGTERM waited for the statement";
    // The waiting scan was answered before the end.
    EXPECT_EQ(station.nextReply(1000), StationReply::Nak) << station.garbage().toStdString();
    EXPECT_TRUE(station.historyTexts().contains(QStringLiteral("Scanned but ignored (No data connection;)")))
        << station.historyTexts().join(QLatin1Char('\n')).toStdString();
    thaw();
    EXPECT_EQ(visitsOn(badge), 0);
}

} // namespace

GANTRO_DB_TEST_ENGINES(FrozenBackendTest);
