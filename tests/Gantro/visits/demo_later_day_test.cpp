// The demo folder of the run command on a later day than it was made, as the
// README invites its reuse: a visitor of the demo's day comes back and is
// signed in at the desk (the visit dialog's OK) and at the scanning station,
// and the demo's employee signs in and out at the station on his own badge.
// The demo maker runs as the run command runs it, on the real clock; the
// desk and the station then run on a clock of the test's own, days later.

#include "tests/Gantro/visits/VisitAEFixture.h"

#include "GantroBC/mdlGantroBCScan.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace visits_test;

namespace {

class DemoLaterDayTest : public VisitAEFixture {};

TEST_P(DemoLaterDayTest, AReturningVisitorIsSignedInAtTheDeskAndAtTheStationOnALaterDay)
{
    const QString folder = dataFolder() + QStringLiteral("/demo");
    QProcess maker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), dataFolder() + QStringLiteral("/settings"));
    maker.setProcessEnvironment(env);
    maker.setProcessChannelMode(QProcess::MergedChannels);
    maker.start(QStringLiteral(GANTRO_MAKE_DEMO), {folder});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0) << maker.readAll().toStdString();
    const QDate later = QDate::currentDate().addDays(3);
    clock.set(QDateTime(later, QTime(10, 0)));
    const vb::Date laterDay = vb::makeDate(later.year(), later.month(), later.day());

    ADOConnectionInfo demo = openDataFolder(folder);
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(demo));
    qint32 chloe = 0, corvel = 0, helen = 0, demoBadge = 0;
    onConnection(demo, [&] {
        chloe = count(QStringLiteral("SELECT VisitorID FROM Visitors WHERE VisitorName = 'Chloe Carter'"));
        corvel = count(QStringLiteral("SELECT CompanyID FROM Visitors WHERE VisitorID = %1").arg(chloe));
        helen = count(QStringLiteral("SELECT H.HostID FROM Hosts H INNER JOIN Employees E ON E.EmployeeID = H.EmployeeID "
                                     "WHERE E.EmpName = 'Helen Hart'"));
        demoBadge = count(QStringLiteral("SELECT MAX(BadgeID) FROM Badges WHERE VisitorID = %1").arg(chloe));
    });
    ASSERT_GT(chloe, 0);
    ASSERT_GT(helen, 0);
    ASSERT_GT(demoBadge, 0);

    // At the desk: her company, her name, her host; OK, and No to the badge print.
    VisitAELogic& desk = dialog(&demo);
    desk.setVisitID(vb::Value::null());
    choose(desk, chloe, corvel);
    desk.WorkVisit.Host.ID = vb::Value(helen);
    desk.WorkVisit.Function = GenericREFInit();
    prompts.thenPress(ui::vbNo);
    desk.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Print Badge")}) << boxes().join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(desk.WorkVisit.VisitID, 0) << "the visit was not saved";
    const qint32 badge = desk.WorkVisit.BadgeID;
    EXPECT_NE(badge, demoBadge) << "the demo's day's badge is not used again";
    const BadgeEntity issued = BadgeEntityGet(demo, badge, false);
    EXPECT_EQ(issued.ValidFrom, laterDay);
    EXPECT_EQ(issued.ExpiresAt, vb::Value(mdlWyBaseDateUtils::DateEndOfDay(laterDay.serial)));
    EXPECT_TRUE(BadgeEntityGet(demo, demoBadge, false).IsExpired);

    // At the station: the demo's day's badge is refused as any visitor's
    // badge of an earlier day is; she leaves and comes back on the badge the
    // desk gave her.
    QString outcome;
    EXPECT_EQ(mdlGantroBCMain::BadgeScanLogInOut(demo, BadgeEntityGet(demo, demoBadge, false), outcome),
              QStringLiteral("Expired;"));
    clock.advance(3600);
    outcome.clear();
    EXPECT_EQ(mdlGantroBCMain::BadgeScanLogInOut(demo, BadgeEntityGet(demo, badge, false), outcome), QString());
    EXPECT_EQ(outcome, QStringLiteral("Logged OUT"));
    clock.advance(3600);
    outcome.clear();
    EXPECT_EQ(mdlGantroBCMain::BadgeScanLogInOut(demo, BadgeEntityGet(demo, badge, false), outcome), QString());
    EXPECT_EQ(outcome, QStringLiteral("Logged IN"));
    onConnection(demo, [&] {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)), 1);
    });

    // The employee's own badge of the demo lasts for years: the station signs
    // him in and, later, out on it.
    qint32 employeeBadge = 0;
    onConnection(demo, [&] {
        employeeBadge = count(QStringLiteral("SELECT B.BadgeID FROM Badges B INNER JOIN Visitors V ON V.VisitorID = B.VisitorID "
                                             "WHERE V.EmployeeID > 0"));
    });
    ASSERT_GT(employeeBadge, 0);
    for (const char* expected : {"Logged IN", "Logged OUT"}) {
        clock.advance(3600);
        outcome.clear();
        EXPECT_EQ(mdlGantroBCMain::BadgeScanLogInOut(demo, BadgeEntityGet(demo, employeeBadge, false), outcome), QString());
        EXPECT_EQ(outcome, QLatin1String(expected));
    }
    mdlWyADOUtils::WyADOConnectionClose(demo, false);
}

} // namespace

GANTRO_DB_TEST_ENGINES(DemoLaterDayTest);
