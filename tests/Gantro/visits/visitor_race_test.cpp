// One visitor signed in at two places at once: two desks whose checks both
// passed before either saved, each making the visitor a new badge; and a
// desk's sign-in landing between the scanning station's checks and its
// write. The visitor's row orders the saves; the later one finds her in and
// is refused with the desk's "already signed in" text (the station: NAK),
// leaving one open visit. The same body runs on PostgreSQL from pg/.

#include "tests/Gantro/visits/VisitAEFixture.h"

#include "GantroBC/mdlGantroBCScan.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

using namespace visits_test;

namespace {

class VisitorRaceTest : public VisitAEFixture {
protected:
    ADOConnectionInfo open()
    {
        ADOConnectionInfo c = mdlWyADOUtils::WyADOConnectionOpenJet(
            dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(c));
        return c;
    }
    qint32 openVisitsOf(qint32 visitor)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID "
                                    "WHERE B.VisitorID = %1").arg(visitor));
    }
};

TEST_P(VisitorRaceTest, TwoDesksSigningOneVisitorInAtOnceLeaveOneVisit)
{
    const qint32 visitor = addVisitor(QStringLiteral("Dora Double"), acme);
    // Each desk prepares a new badge for her and passes its checks: neither
    // has saved yet.
    std::vector<ADOConnectionInfo> setup{open(), open()};
    VisitAELogic* desks[2] = {&newVisitFor(visitor, &setup[0]), &newVisitFor(visitor, &setup[1])};
    for (VisitAELogic* d : desks) {
        d->VisitDataFromUI();
        ASSERT_EQ(d->WorkBadge.BadgeID, 0) << "a new badge each";
        ASSERT_TRUE(d->VisitDataValidate(conn)) << boxes().join(QLatin1Char('\n')).toStdString();
    }

    // Both press OK at the same moment, each on its own connection (a
    // connection belongs to the thread that opened it).
    std::latch ready(2);
    bool saved[2] = {false, false};
    std::atomic<int> opened{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            ADOConnectionInfo mine = open();
            if (mdlWyADOUtils::WyADOConnectionIsOpen(mine))
                ++opened;
            ready.arrive_and_wait();
            saved[i] = desks[i]->VisitDataSave(mine);
            mdlWyADOUtils::WyADOConnectionClose(mine, false);
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        ASSERT_TRUE(t->wait(60000));
    ASSERT_EQ(opened.load(), 2);

    EXPECT_EQ(int(saved[0]) + int(saved[1]), 1) << "exactly one desk's save stands";
    EXPECT_EQ(openVisitsOf(visitor), 1);
    EXPECT_EQ(rows("Badges"), 1) << "the refused desk's new badge was rolled back with its visit";
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(UsageCount) FROM Badges")), 1);

    VisitAELogic& loser = *desks[saved[0] ? 1 : 0];
    EXPECT_TRUE(loser.SaveRefusal().startsWith(QStringLiteral("Visitor is already logged as being in site '")))
        << loser.SaveRefusal().toStdString();
    EXPECT_EQ(loser.WorkVisit.VisitID, 0) << "the refused desk keeps its entries";
    EXPECT_EQ(loser.WorkBadge.BadgeID, 0);

    // That desk's operator is told why, in the checks' own words.
    prompts.clear();
    loser.SaveFailureShow();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].givenTitle, QStringLiteral("Invalid Visit Record"));
    EXPECT_EQ(prompts.records()[0].text, loser.SaveRefusal());
    for (auto& c : setup)
        mdlWyADOUtils::WyADOConnectionClose(c, false);
}

TEST_P(VisitorRaceTest, AStationSignInFindsTheVisitorSignedInAtADeskMeanwhile)
{
    const qint32 visitor = addVisitor(QStringLiteral("Stan Scan"), acme);
    const qint32 oldBadge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 20));
    ADOConnectionInfo station = open();
    // The station has read the badge and found no open visit on it ...
    const BadgeEntity scanned = BadgeEntityGet(station, oldBadge, false);
    ASSERT_TRUE(scanned.Valid);

    // ... when a desk signs her in on a badge of its own.
    VisitAELogic& desk = newVisitFor(visitor);
    desk.WorkBadge = BadgeEntityInit();
    desk.WorkBadge.Valid = true;
    desk.WorkBadge.Visitor.ID = vb::Value(visitor);
    desk.WorkBadge.VisitType.ID = vb::Value(1);
    desk.WorkBadge.BadgeSite.ID = vb::Value(1);
    desk.WorkBadge.ValidFrom = at(2026, 12, 17);
    desk.WorkVisit.BadgeID = 0;
    ASSERT_TRUE(desk.VisitDataSave(conn)) << boxes().join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(desk.WorkVisit.BadgeID, oldBadge);

    QString outcome;
    const QString error = mdlGantroBCMain::BadgeScanLogInOut(station, scanned, outcome);
    EXPECT_EQ(error, QStringLiteral("Failed to create visit;"));
    EXPECT_TRUE(outcome.isEmpty());
    EXPECT_EQ(openVisitsOf(visitor), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE CreatedBy = 'Barcode'")), 0);
    EXPECT_EQ(usage(oldBadge), 0) << "nothing of the refused sign-in is left";
    EXPECT_EQ(station.TransactionDepth, 0);
    mdlWyADOUtils::WyADOConnectionClose(station, false);
}

} // namespace

GANTRO_DB_TEST_ENGINES(VisitorRaceTest);
