// The demo folder of the run command at the desk and at the station, as the
// README invites its use on the demo's day and its reuse later: the demo's
// employee and a visitor of the demo's day who comes back are signed in at
// the desk (the visit dialog's OK), on the demo's day and on later days; a
// returning visitor is signed in and out at the station too, and the
// employee signs in and out at the station on his own badge. The demo maker
// runs as the run command runs it, on the real clock; the desk and the
// station then run on a clock of the test's own.

#include "tests/Gantro/visits/VisitAEFixture.h"

#include "GantroBC/mdlGantroBCScan.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace visits_test;

namespace {

class DemoLaterDayTest : public VisitAEFixture {
protected:
    // A new demo folder, made by the demo maker as the run command makes it.
    void makeDemo(const QString& folder)
    {
        QProcess maker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), dataFolder() + QStringLiteral("/settings"));
        maker.setProcessEnvironment(env);
        maker.setProcessChannelMode(QProcess::MergedChannels);
        maker.start(QStringLiteral(GANTRO_MAKE_DEMO), {folder});
        ASSERT_TRUE(maker.waitForFinished(60000));
        ASSERT_EQ(maker.exitCode(), 0) << maker.readAll().toStdString();
    }
};

TEST_P(DemoLaterDayTest, AReturningVisitorIsSignedInAtTheDeskAndAtTheStationOnALaterDay)
{
    const QString folder = dataFolder() + QStringLiteral("/demo");
    ASSERT_NO_FATAL_FAILURE(makeDemo(folder));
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

// At the desk, on the demo's day and on later ones: the employee Tom Reid
// wears his own badge of the demo, and Chloe Carter, who came and went on
// the demo's day, wears her badge of that day while it lasts and a new badge
// of the day after it. Each signs in with nothing but "Print Badge?" asked.
TEST_P(DemoLaterDayTest, TheEmployeeAndAReturningVisitorSignInAtTheDeskOnTheDemosDayAndLater)
{
    struct Case {
        const char* name;
        int daysLater;
    };
    const Case cases[] = {{"the demo's day", 0}, {"three days later", 3}, {"five years later", 5 * 365}};
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dataFolder() + QStringLiteral("/demo%1").arg(++made);
        ASSERT_NO_FATAL_FAILURE(makeDemo(folder));
        ADOConnectionInfo demo = openDataFolder(folder);
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(demo));

        // The demo's day is the day of its open visit (signed in an hour
        // before it was made, at the earliest at midnight).
        vb::Value openDay;
        onConnection(demo, [&] { openDay = scalar(QStringLiteral("SELECT DateIn FROM Visits")); });
        ASSERT_TRUE(vb::IsDate(openDay));
        const vb::DateParts p = vb::dateParts(vb::CDate(openDay));
        const QDate demoDay(p.year, p.month, p.day);
        const QDateTime now = QDateTime::currentDateTime();
        clock.set(c.daysLater == 0 ? (now.date() == demoDay ? now : QDateTime(demoDay, QTime(23, 59)))
                                   : QDateTime(demoDay.addDays(c.daysLater), QTime(10, 0)));
        const QDate today = ui::currentDateTime().date();
        const vb::Date todayDate = vb::makeDate(today.year(), today.month(), today.day());

        struct Person {
            const char* name;
            qint32 visitor = 0, company = 0, badge = 0;
        };
        Person people[] = {{"Tom Reid"}, {"Chloe Carter"}};
        qint32 helen = 0;
        onConnection(demo, [&] {
            for (Person& who : people) {
                who.visitor = count(QStringLiteral("SELECT VisitorID FROM Visitors WHERE VisitorName = '%1'").arg(QLatin1String(who.name)));
                who.company = count(QStringLiteral("SELECT CompanyID FROM Visitors WHERE VisitorID = %1").arg(who.visitor));
                who.badge = count(QStringLiteral("SELECT MAX(BadgeID) FROM Badges WHERE VisitorID = %1").arg(who.visitor));
            }
            helen = count(QStringLiteral("SELECT H.HostID FROM Hosts H INNER JOIN Employees E ON E.EmployeeID = H.EmployeeID "
                                         "WHERE E.EmpName = 'Helen Hart'"));
        });
        ASSERT_EQ(people[0].company, 1) << "the demo's employee is one of the organisation's own";
        ASSERT_GT(helen, 0);

        for (const Person& who : people) {
            SCOPED_TRACE(who.name);
            ASSERT_GT(who.badge, 0);
            const BadgeEntity demoBadge = BadgeEntityGet(demo, who.badge, false);
            const bool lastsToday = !demoBadge.IsExpired && vb::CDate(demoBadge.ExpiresAt).serial >= todayDate.serial;
            if (who.company == 1) {
                EXPECT_TRUE(lastsToday) << "the employee's badge of the demo lasts for years";
            }

            prompts.clear();
            VisitAELogic& desk = dialog(&demo);
            desk.setVisitID(vb::Value::null());
            choose(desk, who.visitor, who.company);
            desk.WorkVisit.Host.ID = vb::Value(helen);
            desk.WorkVisit.Function = GenericREFInit();
            prompts.thenPress(ui::vbNo);
            desk.VisitFormClose(true, true);
            EXPECT_EQ(boxes(), QStringList{QStringLiteral("Print Badge|Print Badge?")});
            ASSERT_GT(desk.WorkVisit.VisitID, 0) << "the visit was not saved";

            const qint32 worn = desk.WorkVisit.BadgeID;
            if (lastsToday) {
                EXPECT_EQ(worn, who.badge) << "the badge of the demo is worn while it lasts";
            } else {
                EXPECT_NE(worn, who.badge);
                const BadgeEntity issued = BadgeEntityGet(demo, worn, false);
                EXPECT_EQ(issued.ValidFrom, todayDate);
                EXPECT_EQ(issued.ExpiresAt, vb::Value(mdlWyBaseDateUtils::DateEndOfDay(todayDate.serial)));
            }
            onConnection(demo, [&] {
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits V INNER JOIN Badges B ON B.BadgeID = V.BadgeID "
                                               "WHERE B.VisitorID = %1")
                                    .arg(who.visitor)),
                          1);
            });
        }
        mdlWyADOUtils::WyADOConnectionClose(demo, false);
    }
}

} // namespace

GANTRO_DB_TEST_ENGINES(DemoLaterDayTest);
