// The built scanning station on PostgreSQL while its server goes away under
// it, on a cluster of the test's own: stopped, the station answers each scan
// NAK ("No data connection;" in its history, a line in its error log), writes nothing and
// shows no box (it goes on answering); started again, the next scan is
// signed in without a restart of the station. A quick restart loses no scan
// at all: the first scan after it reopens the data file and is signed in.
// On a display of its own, the station's window activated again and again
// while the server is away (or from the start) shows no box and tells each
// loss once.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/GantroBC/StationFixture.h"
#include "tests/reliability/support/StationProcess.h"
#include "tests/support/OwnPgCluster.h"
#include "tests/support/PrivateDisplay.h"

#include <QElapsedTimer>
#include <QThread>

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
        // A test that stopped at a failure with the server stopped: the
        // fixture's database is removed on a running one.
        if (cluster_.started() && cluster_->serverProcesses().empty())
            cluster_->startServer();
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

    // The built station on the display, its boxes logged to its output.
    StationOptions onDisplay(const PrivateDisplay& display) const
    {
        StationOptions options;
        options.dataFolder = dataFolder();
        options.databasePassword = password();
        options.environment = {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display.name(),
                               QStringLiteral("QT_LOGGING_RULES=gantro.boxes.info=true")};
        return options;
    }
    // The boxes the station has shown: its log of boxes, "title | text" each.
    static QStringList boxesShown(const StationProcess& station)
    {
        return station.output().split(QLatin1Char('\n')).filter(QStringLiteral("gantro.boxes"));
    }
    // Waits (up to 20 s) until the history holds the line times times.
    static bool waitForHistory(const StationProcess& station, const QString& text, qsizetype times)
    {
        QElapsedTimer waited;
        waited.start();
        while (station.historyTexts().count(text) < times && waited.elapsed() < 20000)
            QThread::msleep(50);
        return station.historyTexts().count(text) == times;
    }

    const QString kCaption = QStringLiteral("Barcode Control - Gantrel Brisko");
    const QString kFailed = QStringLiteral("Failed to connected to data!");
    const QString kAgain = QStringLiteral("Connected to data again");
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

// The built station on a display of its own, its boxes logged
// ("gantro.boxes"), while its server is stopped: the window made active
// again and again (as answering a box would make it) and badges scanned
// meanwhile. No box; the loss told once in the history ("Failed to
// connected to data!") and once in the error log, with the cause; every scan
// answered NAK; the first scan after the server is back signed in. Stopped
// again, that is a new loss, told again, and an activation alone finds the
// server back.
TEST_P(ServerRestartTest, ALostServerIsToldOncePerLossWithoutABoxHoweverOftenTheWindowIsActivated)
{
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no Xvfb or xdotool here";
    QList<qint32> badges;
    for (int i = 0; i < 9; ++i)
        badges << addBadge(addVisitor(QStringLiteral("Visitor %1").arg(i)));
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));

    StationProcess station(onDisplay(display));
    ASSERT_TRUE(station.start()) << station.error().toStdString();
    const QString window = display.waitForWindow(kCaption, 30000);
    ASSERT_FALSE(window.isEmpty()) << station.output().toStdString();
    station.send(barcode(badges[0]) + "\r\n");
    ASSERT_EQ(station.nextReply(15000), StationReply::Ack);

    QList<qint32> refused, signedIn{badges[0]};
    int next = 1;
    for (int loss = 1; loss <= 2; ++loss) {
        SCOPED_TRACE(loss);
        ASSERT_TRUE(cluster_->stopServer()) << cluster_->error().toStdString();
        for (int i = 0; i < 3; ++i) {
            for (int a = 0; a < 4; ++a)
                display.activateAgain(window);
            refused << badges[next++];
            station.send(barcode(refused.last()) + "\r\n");
            EXPECT_EQ(station.nextReply(20000), StationReply::Nak) << station.garbage().toStdString();
        }
        for (int a = 0; a < 4; ++a)
            display.activateAgain(window);
        ASSERT_TRUE(cluster_->startServer()) << cluster_->error().toStdString();
        if (loss == 2) {
            display.activateAgain(window);
            EXPECT_TRUE(waitForHistory(station, kAgain, 2)) << station.historyTexts().join(QLatin1Char('\n')).toStdString();
        }
        signedIn << badges[next++];
        station.send(barcode(signedIn.last()) + "\r\n");
        EXPECT_EQ(station.nextReply(15000), StationReply::Ack) << "the first scan after the server is back";
    }

    const QStringList history = station.historyTexts();
    EXPECT_EQ(history.count(kFailed), 2) << history.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(history.count(kAgain), 2) << history.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(history.count(QStringLiteral("Scanned but ignored (No data connection;)")), refused.size())
        << history.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxesShown(station), QStringList());
    const QStringList opens = station.errorLogLines().filter(QStringLiteral(";Title=MainDBOpen;"));
    EXPECT_EQ(opens.size(), 2) << opens.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : opens)
        EXPECT_TRUE(line.contains(QLatin1String("Src=PostgreSQL;"))) << "the cause: " << line.toStdString();

    reconnect();
    for (qint32 b : refused)
        EXPECT_EQ(visitsOn(b), 0) << "badge " << b;
    for (qint32 b : signedIn)
        EXPECT_EQ(visitsOn(b), 1) << "badge " << b;
    EXPECT_TRUE(station.stop());
}

// The same from the start: the server stopped before the station starts.
// Its first activation and the ones after it show no box and tell the loss
// once; once the server is back the next activation opens the data file and
// loads the settings, and scanning started then signs a badge in.
TEST_P(ServerRestartTest, AStationStartedWithoutItsServerShowsNoBoxAndWorksOnceTheServerIsBack)
{
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no Xvfb or xdotool here";
    const qint32 badge = addBadge(addVisitor(QStringLiteral("Sam Start")));
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));
    ASSERT_TRUE(cluster_->stopServer()) << cluster_->error().toStdString();

    StationOptions options = onDisplay(display);
    options.startTimeoutMs = 2000;
    StationProcess station(options);
    EXPECT_FALSE(station.start()) << "no scanning without the data";
    const QString window = display.waitForWindow(kCaption, 30000);
    ASSERT_FALSE(window.isEmpty()) << station.output().toStdString();
    ASSERT_TRUE(waitForHistory(station, kFailed, 1)) << station.output().toStdString();
    for (int a = 0; a < 10; ++a)
        display.activateAgain(window);
    QThread::msleep(500);
    EXPECT_EQ(station.historyTexts().count(kFailed), 1) << station.historyTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxesShown(station), QStringList());
    EXPECT_EQ(station.errorLogLines().filter(QStringLiteral(";Title=MainDBOpen;")).size(), 1)
        << station.errorLogLines().join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(cluster_->startServer()) << cluster_->error().toStdString();
    display.activateAgain(window);
    ASSERT_TRUE(waitForHistory(station, kAgain, 1)) << station.historyTexts().join(QLatin1Char('\n')).toStdString();
    display.press(window, QStringLiteral("alt+s"));
    ASSERT_TRUE(waitForHistory(station, QStringLiteral("Scanning started on COM2:"), 1))
        << station.historyTexts().join(QLatin1Char('\n')).toStdString();
    station.send(barcode(badge) + "\r\n");
    EXPECT_EQ(station.nextReply(15000), StationReply::Ack) << "the installation number was loaded";
    EXPECT_EQ(boxesShown(station), QStringList());
    reconnect();
    EXPECT_EQ(visitsOn(badge), 1);
    EXPECT_TRUE(station.stop());
}

} // namespace

GANTRO_DB_TEST_ENGINES(ServerRestartTest);
