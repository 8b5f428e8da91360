// The network between a desk or the scanning station and the PostgreSQL
// server cut in the middle of a sign-in, at each statement of its
// transaction: the whole sign-in fails (the station's NAK names the lost
// connection, the desk shows its save-failure box), nothing of it is stored
// (the booking kept, the badge's use not counted, no visit), and the next
// scan or save opens the data file again and goes through. A proxy between
// the programs and the server makes the cut (tests/support/PgCuttingProxy.h).

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/Gantro/visits/VisitAEFixture.h"
#include "tests/support/PgCuttingProxy.h"
#include "tests/support/TestSupport.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroSettings.h"
#include "GantroBC/mdlGantroBCScan.h"
#include "base/mdlWyBaseErrorReport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace visits_test;

namespace {

// Where the cut falls: after the statement holding this text has had its
// reply. The statements of a sign-in, in the order both writers run them.
const char* const kCutPoints[] = {
    "FROM Visitors WHERE VisitorID = $1 FOR UPDATE", // the holder's row lock, first in the transaction
    "UsageCount = UsageCount+1",                   // the badge's use counted
    "INSERT INTO \"visits\"",                       // the visit written
    "DELETE FROM Bookings",                         // the booking removed, the commit next
};

class CutConnectionTest : public VisitAEFixture {
protected:
    void SetUp() override
    {
        VisitAEFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        proxy_ = std::make_unique<PgCuttingProxy>(pgServer().host, pgServer().port);
        ASSERT_TRUE(proxy_->start()) << proxy_->error().toStdString();
        ASSERT_TRUE(folder_.isValid() && logs_.isValid());
        // The data file as the desks and the station know it: through the proxy.
        QFile f(QDir(folder_.path()).filePath(QStringLiteral("GantroDAT.MDB")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("GANTRO-PGSQL\nhost=127.0.0.1\nport=%1\ndatabase=%2\nuser=%3\n")
                    .arg(proxy_->port())
                    .arg(pgDatabaseName(), pgServer().user)
                    .toUtf8());
        f.close();
        shell.usePasswordFile(password());
        ASSERT_TRUE(mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(folder_.path())));
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logs_.path()));
    }
    void TearDown() override
    {
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        mdlWyADOUtils::WyADOConnectionClose(viaProxy_, false);
        VisitAEFixture::TearDown();
        proxy_.reset();
    }

    // A connection through the proxy, opened as the programs open the data
    // file (and as they open it again after a loss).
    ADOConnectionInfo& viaProxy()
    {
        mdlGantroCommon::MainDBOpen(viaProxy_);
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(viaProxy_));
        return viaProxy_;
    }

    // Nothing of a sign-in is stored: the booking (if any) still there, the
    // use not counted, no visit on the badge.
    void expectUntouched(const Booked& b, const char* cut)
    {
        if (b.booking > 0)
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(b.booking)), 1) << cut;
        EXPECT_EQ(usage(b.badge), 0) << cut;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(b.badge)), 0) << cut;
    }
    void expectSignedIn(const Booked& b, const char* cut)
    {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(b.booking)), 0) << cut;
        EXPECT_EQ(usage(b.badge), 1) << cut;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(b.badge)), 1) << cut;
    }
    QString scan(qint32 badge, QString& outcome)
    {
        ADOConnectionInfo& station = viaProxy();
        return mdlGantroBCMain::BadgeScanLogInOut(station, BadgeEntityGet(station, badge, false), outcome);
    }

    std::unique_ptr<PgCuttingProxy> proxy_;
    QTemporaryDir folder_;
    QTemporaryDir logs_;
    ADOConnectionInfo viaProxy_;
};

TEST_P(CutConnectionTest, TheStationsSignInFailsWholeAndTheNextScanSignsIn)
{
    int cuts = 0;
    for (const char* cut : kCutPoints) {
        const Booked b = booked(QStringLiteral("Visitor cut after %1").arg(QLatin1String(cut)));
        proxy_->cutAfter(cut);
        QString outcome;
        const QString error = scan(b.badge, outcome);
        ASSERT_EQ(proxy_->cuts(), ++cuts) << "the cut after " << cut << " never fell";
        EXPECT_TRUE(error.endsWith(QLatin1String("No data connection;"))) << cut << ": " << error.toStdString();
        EXPECT_TRUE(outcome.isEmpty()) << cut;
        EXPECT_EQ(viaProxy_.TransactionDepth, 0) << cut;
        expectUntouched(b, cut);

        // The next scan of the same badge opens the data file again.
        const QString again = scan(b.badge, outcome);
        EXPECT_TRUE(again.isEmpty()) << cut << ": " << again.toStdString();
        EXPECT_EQ(outcome, QStringLiteral("Logged IN from a BOOKING")) << cut;
        expectSignedIn(b, cut);
    }
    EXPECT_EQ(proxy_->armed(), 0);
}

TEST_P(CutConnectionTest, TheDesksSaveFailsWholeWithItsBoxAndTheNextSaveStores)
{
    // A visit made of a booking, and one of a visitor who walks in with the
    // badge she has (her badge row locked, not rewritten, and then counted).
    const char* const walkInCuts[] = {"FROM Badges WHERE BadgeID = $1 FOR UPDATE", "UsageCount = UsageCount+1",
                                      "INSERT INTO \"visits\""};
    struct Case {
        const char* cut;
        bool fromBooking;
    };
    std::vector<Case> cases;
    for (const char* cut : kCutPoints)
        cases.push_back({cut, true});
    // The booking's badge is written again in the save (its row locked
    // first): the next statement counts its use.
    cases.push_back({"UPDATE \"badges\"", true});
    for (const char* cut : walkInCuts)
        cases.push_back({cut, false});
    int cuts = 0;
    for (const Case& k : cases) {
        const char* cut = k.cut;
        Booked b = booked(QStringLiteral("Visitor cut after %1 %2").arg(QLatin1String(cut)).arg(k.fromBooking));
        VisitAELogic* dialogShown = nullptr;
        if (k.fromBooking) {
            dialogShown = &dialog(&viaProxy());
            dialogShown->setBookingID(vb::Value(b.booking));
        } else {
            sql(QStringLiteral("DELETE FROM Bookings WHERE BookingID = %1").arg(b.booking));
            dialogShown = &newVisitFor(b.visitor, &viaProxy());
            b.booking = 0;
        }
        VisitAELogic& desk = *dialogShown;
        desk.VisitDataFromUI();
        ASSERT_EQ(desk.WorkVisit.BadgeID, b.badge) << cut;
        // The desk guards each statement with a savepoint: the cut falls
        // after its release, between two statements of the transaction.
        proxy_->cutAfter(cut, 1);
        prompts.clear();
        desk.VisitFormClose(true, true);
        ASSERT_EQ(proxy_->cuts(), ++cuts) << "the cut after " << cut << " never fell";
        // The failed statement's own box (held until the rollback), then the save's.
        ASSERT_FALSE(boxTitles().isEmpty()) << cut;
        EXPECT_EQ(boxTitles().last(), QStringLiteral("Data Save")) << cut << ": "
                                                                  << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_LE(boxTitles().size(), 2) << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(viewOf(desk).hidden, 0) << "the entries stay";
        EXPECT_EQ(viaProxy_.TransactionDepth, 0) << cut;
        expectUntouched(b, cut);

        // OK again: the data file is opened again and the same entries stored.
        prompts.clear();
        prompts.thenPress(ui::vbNo);
        desk.VisitFormClose(true, true);
        EXPECT_EQ(viewOf(desk).hidden, 1) << cut << ": " << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Print Badge")}) << cut;
        expectSignedIn(b, cut);
    }
    // Each refused save left its line.
    EXPECT_EQ(errorLogText(logs_.path()).count(QLatin1String("Data Save")), int(cases.size()))
        << errorLogText(logs_.path()).toStdString();
}

} // namespace

GANTRO_DB_TEST_ENGINES(CutConnectionTest);
