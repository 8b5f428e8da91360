// The built program GantroBC as a process (tests/reliability/support):
// offscreen, with machine settings of its own that start scanning on COM2,
// a pseudo-terminal, at once. A badge is signed in and another signed out,
// each answered ACK; SIGTERM ends the program, which closes its port.

#include "tests/GantroBC/StationFixture.h"
#include "tests/reliability/support/StationProcess.h"
#include "tests/support/PrivateDisplay.h"

#include "Gantro/common/GantroOperator.h"
#include "platform/devices/SerialPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/types.h>

#include <gtest/gtest.h>

using vb::Value;

namespace {

class StationProcessTest : public StationFixture {
protected:
    // The built station on the test's data folder (and its password on
    // PostgreSQL).
    StationOptions builtStation() const
    {
        StationOptions options;
        options.dataFolder = dataFolder();
        if (isPg())
            options.databasePassword = password();
        return options;
    }
};

// The built station run by an account the login rule refuses: the refusal
// box once, at the first open of the data file, and its line in the error
// log; closed, the station ends (status 1, as the desk), without ever
// holding its port.
TEST_P(StationProcessTest, ARefusedAccountGetsItsBoxOnceAndTheStationEnds)
{
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no Xvfb or xdotool here";
    sql(QStringLiteral("DELETE FROM EmployeeSecurity"));
    addOperator(Value(QStringLiteral("someone.else")), 90);

    StationOptions options = builtStation();
    options.startTimeoutMs = 3000;
    options.environment = {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display.name()};
    StationProcess station(options);
    EXPECT_FALSE(station.start()) << "a refused account must not start scanning";

    // The refusal box carries the program's title; the window its own caption.
    QStringList boxes;
    QElapsedTimer waited;
    waited.start();
    while (boxes.isEmpty() && station.running() && waited.elapsed() < 30000) {
        QThread::msleep(200);
        boxes = display.windows(QStringLiteral("GantroBC"));
    }
    ASSERT_EQ(boxes.size(), 1) << station.output().toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(display.windows(QStringLiteral("GantroBC")).size(), 1) << "one box, no second";
    EXPECT_TRUE(station.running()) << "the box waits for its answer";
    display.close(boxes.first());

    ASSERT_TRUE(station.waitForEnd(15000)) << "the station did not end after its refusal box";
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 1);
    const QStringList log = station.errorLogLines();
    EXPECT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QLatin1String("is not known to")))
        << log.join(QLatin1Char('\n')).toStdString();
    devices::SerialPort port;
    EXPECT_TRUE(port.open(station.devicePath())) << "the port was left free";
}

// The same refusal with nobody to answer it (offscreen, as an unattended
// station runs): the box is raised once, not again inside itself as the
// window is activated meanwhile, the error log tells the keeper while it
// waits, and SIGTERM ends the station at once, box and all.
TEST_P(StationProcessTest, ARefusedAccountIsLoggedOnceAndSigtermEndsTheStationWhileItsBoxWaits)
{
    sql(QStringLiteral("DELETE FROM EmployeeSecurity"));
    addOperator(Value(QStringLiteral("someone.else")), 90);

    StationOptions options = builtStation();
    options.startTimeoutMs = 3000;
    StationProcess station(options);
    EXPECT_FALSE(station.start()) << "a refused account must not start scanning";

    QElapsedTimer waited;
    waited.start();
    while (station.errorLogLines().isEmpty() && station.running() && waited.elapsed() < 30000)
        QThread::msleep(100);
    // Time for a second activation to raise a second box, had it one.
    QThread::msleep(1500);
    const QStringList log = station.errorLogLines();
    ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.first().contains(QLatin1String("is not known to"))) << log.first().toStdString();
    ASSERT_TRUE(station.running()) << "the box waits for its answer";

    QElapsedTimer ending;
    ending.start();
    ::kill(pid_t(station.pid()), SIGTERM);
    ASSERT_TRUE(station.waitForEnd(5000)) << "SIGTERM did not end the station while its box waits";
    EXPECT_LT(ending.elapsed(), 5000);
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit) << "ended by the signal itself, not by the program";
    devices::SerialPort port;
    EXPECT_TRUE(port.open(station.devicePath())) << "the port was left free";
}

TEST_P(StationProcessTest, SignsInAndOutAndEndsOnSigterm)
{
    const qint32 in = addBadge(addVisitor(QStringLiteral("Ivy In")));
    const qint32 out = addBadge(addVisitor(QStringLiteral("Oscar Out")));
    // The program runs on the real clock: badges valid from long ago.
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));
    // Signed in a minute ago (at midnight in the day's first minute): not
    // yet due for the automatic logout, which yesterday's visits are.
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime minuteAgo = now.addSecs(-60);
    if (minuteAgo.date() != now.date())
        minuteAgo = QDateTime(now.date(), QTime(0, 0));
    addVisit(out, vb::makeDate(minuteAgo.date().year(), minuteAgo.date().month(), minuteAgo.date().day()),
             minuteAgo.time().hour(), minuteAgo.time().minute());

    StationOptions options = builtStation();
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
    // The history, echoed to the output (a line follows its reply, so it is
    // read once the program has ended): both scans as the window shows them.
    const QStringList history = station.historyTexts();
    EXPECT_EQ(history.filter(QRegularExpression(QStringLiteral("^Badge '.* - .*' \\(Logged (IN|OUT)\\)$"))).size(), 2)
        << history.join(QLatin1Char('\n')).toStdString();

    // The port is free: another program can open it.
    devices::SerialPort again;
    EXPECT_TRUE(again.open(station.devicePath())) << again.errorText().toStdString();
}

// The display under a scanning station goes away (its desktop session ends,
// the X server dies): the station ends with status 1, not by a crash signal,
// the loss in its error log, the scan it answered before kept, its port free.
TEST_P(StationProcessTest, AStationWhoseDisplayGoesAwayEndsWithoutACrash)
{
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no Xvfb or xdotool here";
    const qint32 badge = addBadge(addVisitor(QStringLiteral("Ivy In")));
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));

    StationOptions options = builtStation();
    options.environment = {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display.name()};
    StationProcess station(options);
    ASSERT_TRUE(station.start()) << station.error().toStdString();
    ASSERT_FALSE(display.waitForWindow(QStringLiteral("Barcode Control - Gantrel Brisko"), 30000).isEmpty())
        << station.output().toStdString();
    station.send(barcode(badge) + "\r\n");
    ASSERT_EQ(station.nextReply(10000), StationReply::Ack) << station.output().toStdString();

    display.stop();
    ASSERT_TRUE(station.waitForEnd(15000)) << "the station runs on without its display";
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << station.output().toStdString();
    EXPECT_EQ(station.exitCode(), 1);
    const QStringList log = station.errorLogLines();
    ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.first().contains(QLatin1String("GantroBC;"))) << log.first().toStdString();
    EXPECT_TRUE(log.first().contains(QLatin1String("The display went away"))) << log.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)), 1);
    devices::SerialPort port;
    EXPECT_TRUE(port.open(station.devicePath())) << "the port was left free";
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
        stations.push_back(std::make_unique<StationProcess>(builtStation()));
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
