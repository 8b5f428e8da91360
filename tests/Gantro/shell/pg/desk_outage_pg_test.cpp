// The desk on PostgreSQL while its server goes away and comes back, on a
// cluster of the test's own, the desk idle meanwhile: a quick restart, a stop
// and a later start, and a freeze (the server's processes stopped with
// SIGSTOP, let go after a bound). After each, the first thing done at the
// desk works: the refresh cycle reads the Current list again, the panic list
// prints the list as it is now, a visit's edit saves, a booking turns into a
// visit ("Convert to Visit..."), a visit books out. While the server is away
// the refresh cycle shows no box: the status bar says the list is not
// current, the rows read before stay on show, and the failure has its line
// in the error log with the engine's cause. Pictures of the main window after
// a restart, before and after its next refresh, and with the server stopped,
// go to build/test-output/shell.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/Gantro/shell/MainWindowFixture.h"
#include "tests/support/OwnPgCluster.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextFit.h"

#include "Gantro/common/GantroSettings.h"
#include "Gantro/visits/frmGantroVisitAE.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LockableControls.h"
#include "platform/vb/Conversions.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace mdlGantroCommon;

namespace {

enum class Outage { Restart, StopThenStart, Freeze };

const char* outageName(Outage o)
{
    switch (o) {
    case Outage::Restart: return "a quick restart";
    case Outage::StopThenStart: return "a stop and a later start";
    case Outage::Freeze: return "a freeze";
    }
    return "";
}

class DeskOutageTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        GANTRO_REQUIRE_PG_TEST_SERVER();
        // A statement the frozen server does not answer is given up after 3 s.
        lockWait_.emplace("GANTRO_DB_LOCK_WAIT_SECONDS", QByteArray("2"));
        ASSERT_TRUE(cluster_.start()) << cluster_->error().toStdString();
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        deskLogsAndKnowsItsDataFolder();
    }
    void TearDown() override
    {
        frozen_.reset();
        MainWindowFixture::TearDown();
        cluster_.reset();
        lockWait_.reset();
    }

    // Three visitors in the building and the rows the commands act on, the
    // desk open on the Current list, read at 10:30:00.
    void openDesk()
    {
        signIn(75);
        for (const char* name : {"Ann Inside", "Ben Inside", "Cas Inside"})
            addVisit(todaysBadge(addVisitor(QString::fromLatin1(name))), vb::makeDate(2026, 12, 17), 9, 0);
        loadWindow();
        window->show();
        settle();
        window->Form_Activate();
        settle();
        ASSERT_EQ(rowsShown(), 3);
        prompts.clear();
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void takeAway(Outage o)
    {
        switch (o) {
        case Outage::Restart:
            ASSERT_TRUE(cluster_->stopServer()) << cluster_->error().toStdString();
            ASSERT_TRUE(cluster_->startServer()) << cluster_->error().toStdString();
            break;
        case Outage::StopThenStart:
            ASSERT_TRUE(cluster_->stopServer()) << cluster_->error().toStdString();
            break;
        case Outage::Freeze:
            frozen_ = std::make_unique<FrozenPgServer>(*cluster_.operator->(), 30000);
            ASSERT_TRUE(frozen_->frozen());
            break;
        }
    }
    void giveBack(Outage o)
    {
        if (o == Outage::StopThenStart) {
            ASSERT_TRUE(cluster_->startServer()) << cluster_->error().toStdString();
        }
        frozen_.reset();
        // The test's own connection went with the server too.
        mdlWyADOUtils::WyADOConnectionClose(conn, false);
        conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                     vb::Value(password()));
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn));
    }

    // The refresh cycle's next run: the clock past its five minutes, one tick.
    void nextCycle()
    {
        seconds_ += frmGantroMain::kAutoRefreshSeconds + 1;
        clock.set(fixedNow().addSecs(seconds_));
        window->AutoRefreshTick();
        settle();
    }

    long rowsShown() const { return window->tdbVIS[frmGantroMain::PageCurrent]->rowCount(); }
    QString status() const { return window->StatusPanel(QStringLiteral("Messages"))->text(); }
    QStringList boxes() const
    {
        QStringList out;
        for (const auto& r : prompts.records())
            if (r.kind == ui::PromptKind::MessageBox && r.givenTitle != QLatin1String("Print Badge"))
                out << r.title + QStringLiteral(": ") + r.text;
        return out;
    }
    void photograph(const QString& name)
    {
        settle();
        const QString file = testOutputDir(QStringLiteral("shell")) + QLatin1Char('/') + name;
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }

    // Another desk signs a visitor in (on the test's own connection).
    qint32 signedInElsewhere(const QString& name)
    {
        return addVisit(todaysBadge(addVisitor(name)), vb::makeDate(2026, 12, 17), 10, 0);
    }
    qint32 openVisitsOfVisitorNamed(const QString& name)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID "
                                    "INNER JOIN Visitors AS P ON B.VisitorID = P.VisitorID WHERE P.VisitorName = '%1'")
                         .arg(name));
    }

    // While the server is away the refresh cycle comes due: no box, the
    // rows read before stay, the status bar says the list is not current,
    // and the failure is in the log with its cause.
    void expectRefreshWhileAwayMarksTheList(long rowsBefore)
    {
        const int linesBefore = int(deskLogLines(QStringLiteral("VISDataCurrentLoad")).size());
        nextCycle();
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rowsShown(), rowsBefore) << "the rows read before stay on show";
        EXPECT_TRUE(status().startsWith(QStringLiteral("Not current: list as read at "))) << status().toStdString();
        EXPECT_TRUE(window->StatusPanel(QStringLiteral("Messages"))
                        ->toolTip()
                        .startsWith(QStringLiteral("The Current list could not be read at ")));
        const QStringList lines = deskLogLines(QStringLiteral("VISDataCurrentLoad"));
        ASSERT_EQ(int(lines.size()), linesBefore + 1) << deskLogText().toStdString();
        EXPECT_FALSE(lines.last().contains(QStringLiteral(";Error=0;"))) << lines.last().toStdString();
        EXPECT_TRUE(lines.last().contains(QStringLiteral("The Current list could not be read."))) << lines.last().toStdString();
        // Ten seconds on, the mark stays where other texts go.
        seconds_ += frmGantroMain::kStatusClearSeconds + 2;
        clock.set(fixedNow().addSecs(seconds_));
        window->AutoRefreshTick();
        EXPECT_TRUE(status().startsWith(QStringLiteral("Not current: list as read at "))) << status().toStdString();
    }

    // The outage, and while the server is away the refresh cycle's mark.
    void outage(Outage o)
    {
        const long before = rowsShown();
        takeAway(o);
        if (HasFatalFailure())
            return;
        if (o != Outage::Restart)
            expectRefreshWhileAwayMarksTheList(before);
        giveBack(o);
        prompts.clear();
    }

    // ---- the first thing done after the outage ----------------------------------------

    // Another desk signed a visitor in while this one was cut off: the
    // cycle's list has her.
    void refreshReadsTheListAgain()
    {
        const long before = rowsShown();
        signedInElsewhere(QStringLiteral("Nia Newcomer"));
        nextCycle();
        EXPECT_EQ(rowsShown(), before + 1);
        EXPECT_EQ(rowsShown(), openVisits());
        EXPECT_TRUE(status().startsWith(QStringLiteral("Auto-refreshed at "))) << status().toStdString();
        EXPECT_FALSE(window->mListReadFailed[frmGantroMain::PageCurrent]);
    }
    void panicListPrintsTheListAsItIs()
    {
        print::PrintRecorder printer;
        printer.setOutputFolder(testCaseOutputDir(QStringLiteral("shell")));
        window->PanicListPrint();
        ASSERT_EQ(printer.records().size(), 1u) << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(printer.records()[0].settings.previewCaption.contains(QStringLiteral("list as read at")))
            << printer.records()[0].settings.previewCaption.toStdString();
        EXPECT_EQ(rowsShown(), openVisits());
    }
    void visitEditSaves(qint32 visitId, const QString& vehicle)
    {
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            auto& form = static_cast<GantroVisits::frmGantroVisitAE&>(d);
            form.txtVehicleReg()->setText(vehicle);
            form.OKClicked();
        }));
        prompts.thenPress(ui::vbNo); // "Print Badge?"
        window->PopupCommandRun(frmGantroMain::PopupRow{vb::Value(visitId), vb::Value::null()},
                                frmGantroMain::PageCurrent, 0);
        EXPECT_EQ(textOf(scalar(QStringLiteral("SELECT VehicleReg FROM Visits WHERE VisitID = %1").arg(visitId))),
                  vehicle);
    }
    void conversionSaves(qint32 bookingId, const QString& visitor)
    {
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            auto& form = static_cast<GantroVisits::frmGantroVisitAE&>(d);
            EXPECT_TRUE(form.logic().WorkVisit.Valid) << "the booking was read";
            form.OKClicked();
        }));
        prompts.thenPress(ui::vbNo); // "Print Badge?"
        window->PopupCommandRun(frmGantroMain::PopupRow{vb::Value(bookingId), vb::Value::null()},
                                frmGantroMain::PageFuture, 3);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(bookingId)), 0);
        EXPECT_EQ(openVisitsOfVisitorNamed(visitor), 1);
    }
    void bookOutWorks(qint32 visitId)
    {
        window->PopupCommandRun(frmGantroMain::PopupRow{vb::Value(visitId), vb::Value::null()},
                                frmGantroMain::PageCurrent, 3);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE VisitID = %1").arg(visitId)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1 AND BookoutMode = 'N'")
                            .arg(visitId)),
                  1);
        EXPECT_EQ(rowsShown(), openVisits()) << "the list reloads";
    }

    // Every step of the test after each kind of outage.
    void everyFirstStepWorksAfter(Outage o)
    {
        openDesk();
        ASSERT_FALSE(HasFatalFailure());
        const qint32 toEdit = signedInElsewhere(QStringLiteral("Eda Edited"));
        const qint32 toBookOut = signedInElsewhere(QStringLiteral("Otto Out"));
        const qint32 booking = addBooking(addVisitor(QStringLiteral("Bea Booked")), vb::makeDate(2026, 12, 17), 11);
        window->VISDataMarkStale(true);
        window->VISDataLoad(frmGantroMain::PageFuture, true);
        ASSERT_EQ(rowsShown(), 5);
        prompts.clear();

        const struct {
            const char* step;
            std::function<void()> run;
        } steps[] = {
            {"the refresh cycle", [&] { refreshReadsTheListAgain(); }},
            {"the panic list", [&] { panicListPrintsTheListAsItIs(); }},
            {"a visit's edit", [&] { visitEditSaves(toEdit, QStringLiteral("OUT 4GE")); }},
            {"Convert to Visit...", [&] { conversionSaves(booking, QStringLiteral("Bea Booked")); }},
            {"Bookout Normal", [&] { bookOutWorks(toBookOut); }},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string(outageName(o)) + ", then " + s.step);
            outage(o);
            ASSERT_FALSE(HasFatalFailure());
            s.run();
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('\n')).toStdString();
            prompts.clear();
        }
    }

    OwnPgClusterInUse cluster_;
    std::optional<ScopedEnvVar> lockWait_;
    std::unique_ptr<FrozenPgServer> frozen_;
    int seconds_ = 0;
};

TEST_P(DeskOutageTest, AfterAQuickRestartTheFirstStepWorks)
{
    everyFirstStepWorksAfter(Outage::Restart);
}

TEST_P(DeskOutageTest, AfterAStopAndALaterStartTheFirstStepWorks)
{
    everyFirstStepWorksAfter(Outage::StopThenStart);
}

TEST_P(DeskOutageTest, AfterAFreezeTheFirstStepWorks)
{
    everyFirstStepWorksAfter(Outage::Freeze);
}

// The pictures: the main window after a restart, before its next refresh
// (the rows read before it, among them no visitor signed in meanwhile) and
// after it (read again, with the new visitor); and with the server stopped
// at a refresh (the rows kept, the status bar's mark).
TEST_P(DeskOutageTest, TheMainWindowAfterARestartBeforeAndAfterItsNextRefresh)
{
    openDesk();
    ASSERT_FALSE(HasFatalFailure());
    takeAway(Outage::Restart);
    giveBack(Outage::Restart);
    signedInElsewhere(QStringLiteral("Nia Newcomer"));
    photograph(QStringLiteral("desk-restart-before-refresh.png"));
    EXPECT_EQ(rowsShown(), 3);

    nextCycle();
    photograph(QStringLiteral("desk-restart-after-refresh.png"));
    EXPECT_EQ(rowsShown(), 4);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Auto-refreshed at "))) << status().toStdString();

    ASSERT_TRUE(cluster_->stopServer());
    nextCycle();
    photograph(QStringLiteral("desk-server-stopped-not-current.png"));
    EXPECT_EQ(rowsShown(), 4);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Not current: list as read at "))) << status().toStdString();
    for (const QString& problem : textFitProblems(*window))
        EXPECT_FALSE(problem.contains(status())) << "the mark is cut: " << problem.toStdString();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(cluster_->startServer());
}

} // namespace

GANTRO_DB_TEST_ENGINES(DeskOutageTest);
