// Another desk holding the visitor's row (on SQLite: the file's write lock)
// past the lock bound: the scanning station's sign-in and the desk's save
// each fail within the bound and a margin instead of waiting on it, with the
// engine's own reason kept for the history and the log, and nothing written;
// once the lock is gone the next scan and the next save go through. The bound
// is shortened to 2 s here ($GANTRO_DB_LOCK_WAIT_SECONDS); the holder gives
// its lock up by itself after 9 s, so without a bound the waits would end
// then and succeed. The same body runs on PostgreSQL from pg/.

#include "tests/Gantro/visits/VisitAEFixture.h"

#include "GantroBC/mdlGantroBCScan.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace visits_test;

namespace {

constexpr int kBoundMs = 2000;
// Time for everything but the wait itself: the sign-in's reads and writes.
constexpr int kMarginMs = 5000;

class LockWaitTest : public VisitAEFixture {
protected:
    void SetUp() override
    {
        saved_ = qgetenv("GANTRO_DB_LOCK_WAIT_SECONDS");
        qputenv("GANTRO_DB_LOCK_WAIT_SECONDS", QByteArray::number(kBoundMs / 1000));
        VisitAEFixture::SetUp();
    }
    void TearDown() override
    {
        releaseHold(kHolder);
        mdlWyADOUtils::WyADOConnectionClose(station_, false);
        mdlWyADOUtils::WyADOConnectionClose(desk_, false);
        VisitAEFixture::TearDown();
        if (saved_.isNull())
            qunsetenv("GANTRO_DB_LOCK_WAIT_SECONDS");
        else
            qputenv("GANTRO_DB_LOCK_WAIT_SECONDS", saved_);
    }

    ADOConnectionInfo open()
    {
        ADOConnectionInfo c = mdlWyADOUtils::WyADOConnectionOpenJet(
            dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(c));
        return c;
    }
    // Another desk's transaction holding the visitors' rows, ended by the
    // server after 9 s of holding them (SQLite: the write lock until the end).
    void holdVisitors(std::initializer_list<qint32> visitors) { holdVisitorRows(kHolder, visitors, 9000); }
    void release() { releaseHold(kHolder); }

    qint32 visitsOn(qint32 badge) { return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)); }
    qint32 bookingsOf(const Booked& b)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(b.booking));
    }
    // The engine's word for a lock held too long, as the station's history
    // and log take it from the connection.
    bool lockTimeoutReported(const ADOConnectionInfo& c) const
    {
        if (!c.Connection || c.Connection->errors().isEmpty())
            return false;
        const ado::ProviderError& e = c.Connection->errors().first();
        return isPg() ? e.sqlState == QLatin1String("55P03") : (e.number & 0xFF) == 5;
    }

    QByteArray saved_;
    const QString kHolder = QStringLiteral("lock_wait_holder");
    ADOConnectionInfo station_, desk_;
};

TEST_P(LockWaitTest, ALockHeldPastTheBoundFailsTheScanAndTheSaveInTimeAndBothGoThroughAfter)
{
    const Booked atGate = booked(QStringLiteral("Gail Gate"));
    const Booked atDesk = booked(QStringLiteral("Dora Desk"));
    station_ = open();
    desk_ = open();
    VisitAELogic& desk = dialog(&desk_);
    desk.setBookingID(vb::Value(atDesk.booking));
    desk.VisitDataFromUI();
    holdVisitors({atGate.visitor, atDesk.visitor});

    QString outcome;
    QElapsedTimer waited;
    waited.start();
    const QString error = mdlGantroBCMain::BadgeScanLogInOut(station_, BadgeEntityGet(station_, atGate.badge, false), outcome);
    EXPECT_LT(waited.elapsed(), kBoundMs + kMarginMs) << "the station waited on the lock";
    EXPECT_TRUE(error.endsWith(QLatin1String("Failed to create visit;"))) << error.toStdString();
    EXPECT_TRUE(outcome.isEmpty());
    EXPECT_TRUE(lockTimeoutReported(station_)) << "the reason is kept for the history and the log";
    EXPECT_EQ(station_.TransactionDepth, 0);

    prompts.clear();
    waited.restart();
    desk.VisitFormClose(true, true);
    EXPECT_LT(waited.elapsed(), kBoundMs + kMarginMs) << "the desk waited on the lock";
    ASSERT_FALSE(boxTitles().isEmpty());
    EXPECT_EQ(boxTitles().last(), QStringLiteral("Data Save")) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(viewOf(desk).hidden, 0) << "the entries stay";
    EXPECT_EQ(desk_.TransactionDepth, 0);

    for (const Booked& b : {atGate, atDesk}) {
        EXPECT_EQ(visitsOn(b.badge), 0) << "nothing written";
        EXPECT_EQ(usage(b.badge), 0);
        EXPECT_EQ(bookingsOf(b), 1);
    }

    // The lock gone, the next scan and the same entries' save go through.
    release();
    const QString again = mdlGantroBCMain::BadgeScanLogInOut(station_, BadgeEntityGet(station_, atGate.badge, false), outcome);
    EXPECT_TRUE(again.isEmpty()) << again.toStdString();
    EXPECT_EQ(outcome, QStringLiteral("Logged IN from a BOOKING"));
    prompts.clear();
    prompts.thenPress(ui::vbNo);
    desk.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(desk).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    for (const Booked& b : {atGate, atDesk}) {
        EXPECT_EQ(visitsOn(b.badge), 1);
        EXPECT_EQ(usage(b.badge), 1);
        EXPECT_EQ(bookingsOf(b), 0);
    }
}

} // namespace

GANTRO_DB_TEST_ENGINES(LockWaitTest);
