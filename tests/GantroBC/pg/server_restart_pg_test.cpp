// The built scanning station on PostgreSQL while its server goes away under
// it, on a cluster of the test's own: stopped, the station answers each scan
// NAK ("No data connection;" in its history, a line in its error log), writes nothing and
// shows no box (it goes on answering); started again, the next scan is
// signed in without a restart of the station. A quick restart loses no scan
// at all: the first scan after it reopens the data file and is signed in.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/GantroBC/StationFixture.h"
#include "tests/reliability/support/StationProcess.h"
#include "tests/support/OwnPgCluster.h"

#include <gtest/gtest.h>

namespace {

class ServerRestartTest : public StationFixture {
protected:
    void SetUp() override
    {
        GANTRO_REQUIRE_PG_TEST_SERVER();
        ASSERT_TRUE(cluster_.start()) << cluster_->error().toStdString();
        StationFixture::SetUp();
    }
    void TearDown() override
    {
        StationFixture::TearDown();
        cluster_.reset();
    }

    // The test's own connection after the server came back.
    void reconnect()
    {
        mdlWyADOUtils::WyADOConnectionClose(conn, false);
        conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                     vb::Value(password()));
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn));
    }
    qint32 visitsOn(qint32 badge)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge));
    }

    OwnPgClusterInUse cluster_;
};

TEST_P(ServerRestartTest, TheStationAnswersThroughAServerStopAndGoesOnWhenItIsBack)
{
    QList<qint32> badges;
    for (int i = 0; i < 5; ++i)
        badges << addBadge(addVisitor(QStringLiteral("Visitor %1").arg(i)));
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));

    StationOptions options;
    options.dataFolder = dataFolder();
    options.databasePassword = password();
    StationProcess station(options);
    ASSERT_TRUE(station.start()) << station.error().toStdString();
    station.send(barcode(badges[0]) + "\r\n");
    ASSERT_EQ(station.nextReply(15000), StationReply::Ack);

    // The server stops: each scan is answered, refused, within the open's timeout.
    ASSERT_TRUE(cluster_->stopServer()) << cluster_->error().toStdString();
    for (qint32 badge : {badges[1], badges[2]}) {
        station.send(barcode(badge) + "\r\n");
        EXPECT_EQ(station.nextReply(20000), StationReply::Nak) << "badge " << badge << ": "
                                                                << station.garbage().toStdString();
    }
    QStringList log = station.errorLogLines();
    EXPECT_GE(log.size(), 2) << "one line per refused scan at least";
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QLatin1String("MainDBOpen"))) << log.join(QLatin1Char('\n')).toStdString();

    // Back again: the next scan is signed in, no restart of the station.
    ASSERT_TRUE(cluster_->startServer()) << cluster_->error().toStdString();
    station.send(barcode(badges[3]) + "\r\n");
    EXPECT_EQ(station.nextReply(15000), StationReply::Ack);

    // A quick restart between two scans costs no visitor a refusal.
    ASSERT_TRUE(cluster_->stopServer());
    ASSERT_TRUE(cluster_->startServer());
    station.send(barcode(badges[4]) + "\r\n");
    EXPECT_EQ(station.nextReply(15000), StationReply::Ack) << "the first scan after a restart";

    // The refusals say why: a lost server, not a badge nobody knows.
    const QStringList history = station.historyTexts();
    EXPECT_EQ(history.filter(QStringLiteral("Scanned but ignored (No data connection;)")).size(), 2)
        << history.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(history.filter(QStringLiteral("unknown badge")).isEmpty()) << history.join(QLatin1Char('\n')).toStdString();

    reconnect();
    EXPECT_EQ(visitsOn(badges[0]), 1);
    EXPECT_EQ(visitsOn(badges[1]), 0) << "nothing written on a NAK";
    EXPECT_EQ(visitsOn(badges[2]), 0);
    EXPECT_EQ(visitsOn(badges[3]), 1);
    EXPECT_EQ(visitsOn(badges[4]), 1);
    EXPECT_TRUE(station.running());
    EXPECT_TRUE(station.stop());
}

} // namespace

GANTRO_DB_TEST_ENGINES(ServerRestartTest);
