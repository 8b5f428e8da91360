// A PostgreSQL server that stops answering without closing anything (its
// processes stopped with SIGSTOP, on a cluster of the test's own): the
// machine's kernel keeps the sockets open, so only asking the server itself
// tells it from a long statement. The station's scan and the desk's save give
// it up within the bound and a margin, the scan NAK "No data connection;",
// the save with its failure box, nothing written; once the server runs again
// the next scan and the next save go through. The bound is shortened through
// $GANTRO_DB_LOCK_WAIT_SECONDS (2 s: a statement is given up after 3 s and an
// unanswered question to the server). The server is let go again after 25 s
// whatever happens, so without the bound the waits end then and succeed.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/Gantro/visits/VisitAEFixture.h"
#include "tests/support/OwnPgCluster.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroSettings.h"
#include "GantroBC/mdlGantroBCScan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace visits_test;

namespace {

constexpr int kGivenUpWithinMs = 3000 + 5000 + 5000; // the bound, the question's timeout, a margin

class FrozenServerTest : public VisitAEFixture {
protected:
    void SetUp() override
    {
        GANTRO_REQUIRE_PG_TEST_SERVER();
        saved_ = qgetenv("GANTRO_DB_LOCK_WAIT_SECONDS");
        qputenv("GANTRO_DB_LOCK_WAIT_SECONDS", "2");
        ASSERT_TRUE(cluster_.start()) << cluster_->error().toStdString();
        VisitAEFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        shell.usePasswordFile(password());
        ASSERT_TRUE(mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder())));
    }
    void TearDown() override
    {
        thaw();
        if (thawer_.joinable())
            thawer_.join();
        mdlWyADOUtils::WyADOConnectionClose(station_, false);
        mdlWyADOUtils::WyADOConnectionClose(desk_, false);
        VisitAEFixture::TearDown();
        cluster_.reset();
        if (saved_.isNull())
            qunsetenv("GANTRO_DB_LOCK_WAIT_SECONDS");
        else
            qputenv("GANTRO_DB_LOCK_WAIT_SECONDS", saved_);
    }

    // The cluster's postmaster and every process it started.
    std::vector<pid_t> serverProcesses() const { return cluster_->serverProcesses(); }
    void freeze()
    {
        frozen_ = serverProcesses();
        ASSERT_GT(frozen_.size(), 1u) << "the cluster's processes were not found";
        for (pid_t p : frozen_)
            ::kill(p, SIGSTOP);
        // Let go after a while whatever happens: an endless wait fails the
        // test instead of hanging it.
        thawer_ = std::thread([this] {
            for (int i = 0; i < 250 && !thawed_.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            thaw();
        });
    }
    void thaw()
    {
        if (thawed_.exchange(true))
            return;
        for (pid_t p : frozen_)
            ::kill(p, SIGCONT);
    }

    ADOConnectionInfo open()
    {
        ADOConnectionInfo c = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                                    vb::Value(password()));
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(c));
        return c;
    }
    qint32 visitsOf(qint32 visitor)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID "
                                    "WHERE B.VisitorID = %1").arg(visitor));
    }

    OwnPgClusterInUse cluster_;
    QByteArray saved_;
    std::vector<pid_t> frozen_;
    std::atomic<bool> thawed_{false};
    std::thread thawer_;
    ADOConnectionInfo station_, desk_;
};

TEST_P(FrozenServerTest, AServerThatStopsAnsweringIsGivenUpAndTheNextScanAndSaveGoThrough)
{
    const qint32 atGate = addVisitor(QStringLiteral("Gail Gate"), acme);
    const qint32 gateBadge = addBadge(atGate, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 atDesk = addVisitor(QStringLiteral("Dora Desk"), acme);
    station_ = open();
    desk_ = open();
    const BadgeEntity badge = BadgeEntityGet(station_, gateBadge, false);
    ASSERT_TRUE(badge.Valid);
    VisitAELogic& desk = newVisitFor(atDesk, &desk_);

    freeze();
    QString outcome;
    QElapsedTimer waited;
    waited.start();
    const QString error = mdlGantroBCMain::BadgeScanLogInOut(station_, badge, outcome);
    EXPECT_LT(waited.elapsed(), kGivenUpWithinMs) << "the station waited on the frozen server";
    EXPECT_TRUE(error.endsWith(QLatin1String("No data connection;"))) << error.toStdString();
    EXPECT_TRUE(outcome.isEmpty());

    prompts.clear();
    waited.restart();
    desk.VisitFormClose(true, true);
    EXPECT_LT(waited.elapsed(), kGivenUpWithinMs) << "the desk waited on the frozen server";
    EXPECT_EQ(viewOf(desk).hidden, 0) << "the entries stay";
    EXPECT_FALSE(boxTitles().isEmpty()) << "the desk said nothing";
    thaw();

    // Running again: the next scan and the same entries' save go through.
    const QString again = mdlGantroBCMain::BadgeScanLogInOut(station_, badge, outcome);
    EXPECT_TRUE(again.isEmpty()) << again.toStdString();
    EXPECT_EQ(outcome, QStringLiteral("Logged IN"));
    prompts.clear();
    prompts.thenPress(ui::vbNo);
    desk.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(desk).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    // The test's own connection was frozen too.
    mdlWyADOUtils::WyADOConnectionClose(conn, false);
    conn = open();
    EXPECT_EQ(visitsOf(atGate), 1);
    EXPECT_EQ(visitsOf(atDesk), 1);
}

} // namespace

GANTRO_DB_TEST_ENGINES(FrozenServerTest);
