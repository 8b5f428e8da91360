// A desk and the scanning station on one badge at once: the desk turns the
// visitor's booking into a visit while her badge is scanned at the gate. The
// desk's checks pass before the station signs her in; the station's visit
// stands, the desk's save fails whole and says so, and one open visit is
// left, counted once, with the booking used once. The same body runs on
// PostgreSQL from pg/.

#include "tests/Gantro/visits/VisitAEFixture.h"

#include "GantroBC/mdlGantroBCScan.h"

#include <gtest/gtest.h>

using namespace visits_test;

namespace {

class StationRaceTest : public VisitAEFixture {
protected:
    // The station's own connection, as the program on the gate's machine has.
    ADOConnectionInfo openStation()
    {
        ADOConnectionInfo c = mdlWyADOUtils::WyADOConnectionOpenJet(
            dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(c));
        return c;
    }
};

TEST_P(StationRaceTest, ABookingTurnedIntoAVisitWhileItsBadgeIsScannedLeavesOneOpenVisit)
{
    const qint32 visitor = addVisitor(QStringLiteral("Gail Gate"), acme);
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    addBooking(visitor, badge);
    ADOConnectionInfo station = openStation();

    VisitAELogic& desk = dialog();
    desk.setBookingID(vb::Value(count(QStringLiteral("SELECT BookingID FROM Bookings"))));
    desk.VisitDataFromUI();
    ASSERT_TRUE(desk.VisitDataValidate(conn)) << boxes().join(QLatin1Char('\n')).toStdString();

    // The scan lands between the desk's checks and its save.
    QString outcome;
    const QString error = mdlGantroBCMain::BadgeScanLogInOut(station, BadgeEntityGet(station, badge, false), outcome);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(outcome, QStringLiteral("Logged IN from a BOOKING"));

    EXPECT_FALSE(desk.VisitDataSave(conn));
    EXPECT_EQ(conn.TransactionDepth, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE CreatedBy = 'Barcode'")), 1);
    EXPECT_EQ(rows("Bookings"), 0);
    EXPECT_EQ(usage(badge), 1) << "the station's sign-in, counted once";
    EXPECT_EQ(desk.WorkVisit.VisitID, 0) << "the desk keeps its entries, holding nothing the rollback removed";

    // Through the dialog's end of work the operator is told why: the checks
    // now see the visitor in, and nothing more is written.
    prompts.clear();
    desk.VisitFormClose(true, true);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Invalid Visit Record")});
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(viewOf(desk).hidden, 0);
    mdlWyADOUtils::WyADOConnectionClose(station, false);
}

} // namespace

GANTRO_DB_TEST_ENGINES(StationRaceTest);
