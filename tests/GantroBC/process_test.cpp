// The built program GantroBC as a process (tests/reliability/support):
// offscreen, with machine settings of its own that start scanning on COM2,
// a pseudo-terminal, at once. A badge is signed in and another signed out,
// each answered ACK; SIGTERM ends the program, which closes its port.

#include "tests/GantroBC/StationFixture.h"
#include "tests/reliability/support/StationProcess.h"

#include "platform/devices/SerialPort.h"

#include <gtest/gtest.h>

using vb::Value;

namespace {

class StationProcessTest : public StationFixture {};

TEST_P(StationProcessTest, SignsInAndOutAndEndsOnSigterm)
{
    const qint32 in = addBadge(addVisitor(QStringLiteral("Ivy In")));
    const qint32 out = addBadge(addVisitor(QStringLiteral("Oscar Out")));
    // The program runs on the real clock: badges valid from long ago.
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));
    // Signed in a minute ago: not yet due for the automatic logout.
    const QDateTime minuteAgo = QDateTime::currentDateTime().addSecs(-60);
    addVisit(out, vb::makeDate(minuteAgo.date().year(), minuteAgo.date().month(), minuteAgo.date().day()),
             minuteAgo.time().hour(), minuteAgo.time().minute());

    StationOptions options;
    options.dataFolder = dataFolder();
    if (isPg())
        options.databasePassword = password();
    StationProcess station(options);
    ASSERT_TRUE(station.start()) << station.error().toStdString();
    EXPECT_GT(station.pid(), 0);

    station.send(barcode(in) + "\r\n");
    EXPECT_EQ(station.nextReply(10000), StationReply::Ack) << station.garbage().toHex().toStdString();
    station.send(barcode(out) + "\r\n");
    EXPECT_EQ(station.nextReply(10000), StationReply::Ack) << station.garbage().toHex().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1 AND CreatedBy = 'Barcode'").arg(in)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(out)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE BadgeID = %1 AND BookoutMode = 'S'").arg(out)), 1);

    EXPECT_TRUE(station.stop()) << "the signal closed the window, not the program: exit status "
                                << station.exitStatus() << ", code " << station.exitCode();
    EXPECT_EQ(station.errorLogLines(), QStringList());

    // The port is free: another program can open it.
    devices::SerialPort again;
    EXPECT_TRUE(again.open(station.devicePath())) << again.errorText().toStdString();
}

// Three stations on one data file at once, each on its own line, each
// signing in a badge of its own.
TEST_P(StationProcessTest, SeveralStationsShareOneDataFile)
{
    QList<qint32> badges;
    for (int i = 0; i < 3; ++i)
        badges << addBadge(addVisitor(QStringLiteral("Visitor %1").arg(i)));
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));

    std::vector<std::unique_ptr<StationProcess>> stations;
    for (int i = 0; i < 3; ++i) {
        StationOptions options;
        options.dataFolder = dataFolder();
        if (isPg())
            options.databasePassword = password();
        stations.push_back(std::make_unique<StationProcess>(options));
        ASSERT_TRUE(stations.back()->start()) << stations.back()->error().toStdString();
    }
    EXPECT_NE(stations[0]->folder(), stations[1]->folder());
    for (int i = 0; i < 3; ++i)
        stations[size_t(i)]->send(barcode(badges[i]) + "\r\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stations[size_t(i)]->nextReply(15000), StationReply::Ack) << "station " << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badges[i])), 1);
        EXPECT_TRUE(stations[size_t(i)]->stop());
        EXPECT_EQ(stations[size_t(i)]->errorLogLines(), QStringList()) << "station " << i;
    }
}

} // namespace

GANTRO_DB_TEST_ENGINES(StationProcessTest);
