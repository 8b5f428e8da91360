// A desk's visit and booking dialogs on PostgreSQL while the server goes
// away, on a cluster of the test's own: with the server stopped, OK shows the
// open's failure box and keeps the entries; once the server is back, and
// after a quick restart, the save reopens the data file and goes through, no
// "Cannot file visitor details!" in between. Every failure box the desk
// showed has its line in the error log.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/support/TestSupport.h"
#include "tests/Gantro/visits/BookingAEFixture.h"
#include "tests/support/OwnPgCluster.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroSettings.h"
#include "base/mdlWyBaseErrorReport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace visits_test;

namespace {

class DeskRestartTest : public BookingAEFixture {
protected:
    void SetUp() override
    {
        GANTRO_REQUIRE_PG_TEST_SERVER();
        ASSERT_TRUE(cluster_.start()) << cluster_->error().toStdString();
        BookingAEFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(logs_.isValid());
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logs_.path()));
        shell.usePasswordFile(password());
        // The desk's stored data folder: a lost connection is opened again from there.
        ASSERT_TRUE(mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder())));
    }
    void TearDown() override
    {
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        BookingAEFixture::TearDown();
        cluster_.reset();
    }
    QString errorLog() const { return errorLogText(logs_.path()); }
    qint32 openVisitsOf(qint32 visitor)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID "
                                    "WHERE B.VisitorID = %1").arg(visitor));
    }
    // A new visit for the visitor, OK pressed ("Print Badge?" answered No).
    VisitAELogic& okOn(qint32 visitor)
    {
        // The launcher makes sure the data file is open, as before every dialog.
        mdlGantroCommon::MainDBOpen(conn);
        VisitAELogic& d = newVisitFor(visitor);
        prompts.clear();
        prompts.thenPress(ui::vbNo);
        d.VisitFormClose(true, true);
        return d;
    }

    // Each box the desk showed for a failure, whatever its kind, has a line
    // of its title in the error log; the questions asked of the operator are
    // no failures.
    void expectEveryFailureBoxLogged()
    {
        const QString log = errorLog();
        for (const QString& title : shown_) {
            if (title == QLatin1String("Print Badge"))
                continue;
            // The open's box is logged under the open itself.
            const QString logged = title.startsWith(QLatin1String("Open ADO Connection To JET")) ? QStringLiteral("MainDBOpen") : title;
            EXPECT_TRUE(log.contains(logged)) << title.toStdString() << "\n" << log.toStdString();
        }
    }
    void keepBoxes() { shown_ << boxTitles(); }

    OwnPgClusterInUse cluster_;
    QTemporaryDir logs_;
    QStringList shown_;
};

TEST_P(DeskRestartTest, TheSaveReopensTheDataFileAfterTheServerCameBack)
{
    const qint32 before = addVisitor(QStringLiteral("Bea Before"), acme);
    const qint32 during = addVisitor(QStringLiteral("Dan During"), acme);
    const qint32 after = addVisitor(QStringLiteral("Amy After"), acme);
    ASSERT_EQ(viewOf(okOn(before)).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();

    // The server is down while the operator fills in the next visit.
    VisitAELogic& d = newVisitFor(during);
    ASSERT_TRUE(cluster_->stopServer()) << cluster_->error().toStdString();
    prompts.clear();
    d.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(d).hidden, 0) << "the entries stay";
    ASSERT_EQ(prompts.count(), 1u) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.last().givenTitle.startsWith(QLatin1String("Open ADO Connection To JET")))
        << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errorLog().contains(QLatin1String("MainDBOpen"))) << errorLog().toStdString();
    keepBoxes();

    // Back: OK again saves the same entries.
    ASSERT_TRUE(cluster_->startServer());
    prompts.clear();
    prompts.thenPress(ui::vbNo);
    d.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(d).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(boxes().join(QLatin1Char('\n')).contains(QLatin1String("Cannot file visitor details!")));

    // A quick restart between two saves is not noticed at all.
    ASSERT_TRUE(cluster_->stopServer());
    ASSERT_TRUE(cluster_->startServer());
    VisitAELogic& last = okOn(after);
    EXPECT_EQ(viewOf(last).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Print Badge")});

    for (qint32 v : {before, during, after})
        EXPECT_EQ(openVisitsOf(v), 1) << "visitor " << v;
    expectEveryFailureBoxLogged();
}

TEST_P(DeskRestartTest, TheBookingSaveReopensTheDataFileAfterTheServerCameBack)
{
    const qint32 during = addVisitor(QStringLiteral("Dan During"), acme);
    const qint32 after = addVisitor(QStringLiteral("Amy After"), acme);
    mdlGantroCommon::MainDBOpen(conn);

    // The server is down while the operator fills in the booking.
    BookingAELogic& d = newBookingFor(during);
    ASSERT_TRUE(cluster_->stopServer()) << cluster_->error().toStdString();
    prompts.clear();
    d.BookedDataClose(true, true);
    EXPECT_EQ(viewOf(d).hidden, 0) << "the entries stay";
    ASSERT_FALSE(boxTitles().isEmpty());
    EXPECT_TRUE(boxTitles().first().startsWith(QLatin1String("Open ADO Connection To JET")))
        << boxes().join(QLatin1Char('\n')).toStdString();
    keepBoxes();

    // Back: OK again saves the same entries.
    ASSERT_TRUE(cluster_->startServer());
    prompts.clear();
    d.BookedDataClose(true, true);
    EXPECT_EQ(viewOf(d).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(boxes().join(QLatin1Char('\n')).contains(QLatin1String("Cannot file visitor details!")));
    keepBoxes();

    // A quick restart between two saves is not noticed at all.
    ASSERT_TRUE(cluster_->stopServer());
    ASSERT_TRUE(cluster_->startServer());
    mdlGantroCommon::MainDBOpen(conn);
    prompts.clear();
    BookingAELogic& last = newBookingFor(after);
    last.BookedDataClose(true, true);
    EXPECT_EQ(viewOf(last).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxTitles().isEmpty()) << boxes().join(QLatin1Char('\n')).toStdString();
    keepBoxes();

    for (qint32 v : {during, after})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE VisitorID = %1").arg(v)), 1) << "visitor " << v;
    expectEveryFailureBoxLogged();
}

} // namespace

GANTRO_DB_TEST_ENGINES(DeskRestartTest);
