// The built program GantroBC as a process: offscreen, with a machine
// settings root of the test's own that starts scanning on COM2, a
// pseudo-terminal, at once. A badge is signed in and another signed out,
// each answered ACK; SIGTERM ends the program, which closes its port.

#include "tests/GantroBC/StationFixture.h"

#include "platform/devices/SerialPort.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using vb::Value;

namespace {

class StationProcessTest : public StationFixture {
protected:
    // Whether the process holds the device open (one of its descriptors links to it).
    static bool holds(qint64 pid, const QString& device)
    {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == device)
                return true;
        return false;
    }
};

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
    setMachine(QStringLiteral("OpenOnStart"), QStringLiteral("Yes"));
    QTemporaryDir user;

    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), shell.machineRoot());
    env.insert(QStringLiteral("WYNDLE_USER_SETTINGS"), user.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), user.path());
    station.setProcessEnvironment(env);
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.start(QStringLiteral(GANTROBC_PROGRAM), {});
    ASSERT_TRUE(station.waitForStarted(10000));

    QElapsedTimer waited;
    waited.start();
    while (!holds(station.processId(), pty.slavePath()) && waited.elapsed() < 20000
           && station.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(holds(station.processId(), pty.slavePath())) << "the station did not open its port";

    pty.send(barcode(in) + "\r\n");
    EXPECT_EQ(pty.receive(3, 10000), ackReply());
    pty.send(barcode(out) + "\r\n");
    EXPECT_EQ(pty.receive(3, 10000), ackReply());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1 AND CreatedBy = 'Barcode'").arg(in)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(out)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE BadgeID = %1 AND BookoutMode = 'S'").arg(out)), 1);

    ::kill(pid_t(station.processId()), SIGTERM);
    ASSERT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit) << "the signal closed the window, not the program";
    EXPECT_EQ(station.exitCode(), 0);

    // The port is free: another program can open it.
    devices::SerialPort again;
    EXPECT_TRUE(again.open(pty.slavePath())) << again.errorText().toStdString();
}

} // namespace

GANTRO_DB_TEST_ENGINES(StationProcessTest);
