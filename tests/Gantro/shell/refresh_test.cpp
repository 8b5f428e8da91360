// The main window's refresh cycle with the clock set and the tick called
// directly: the good-scan notice, the five-minute refresh with its
// housekeeping, tab clicks, a minimised window, the badges page, stale
// flags, a list that cannot be read, and the timer's pause around a dialog.

#include "tests/Gantro/shell/MainWindowFixture.h"

#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/DataControl.h"
#include "tests/support/TestSupport.h"
#include "platform/ui/DataGrid.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace mdlGantroCommon;

namespace {

class RefreshTest : public MainWindowFixture {
protected:
    // A desk's day in a loaded window whose first activation has loaded the
    // current list at 10:30:00.
    void openDesk(int level = 75)
    {
        signIn(level);
        day = addDeskDay();
        loadWindow();
        window->Form_Activate();
        ASSERT_EQ(loads, std::vector<int>{0});
        ASSERT_TRUE(prompts.records().empty());
        loads.clear();
    }
    // The clock at 10:30:00 plus seconds, then one tick.
    void tickAt(int seconds)
    {
        clock.set(fixedNow().addSecs(seconds));
        window->AutoRefreshTick();
    }
    QString status() const { return window->StatusPanel(QStringLiteral("Messages"))->text(); }
    static QString autoRefreshedAt(int seconds)
    {
        return QStringLiteral("Auto-refreshed at ") +
               vb::Format(vb::Value(vb::makeDate(2026, 12, 17, 10, 30, seconds)), QStringLiteral("Long Time")) +
               QStringLiteral("...");
    }
    qint32 autoLogouts() { return count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE BookoutMode = 'L'")); }

    // The current list's view under another name, as a damaged data file
    // would have it; put back by restoreCurrentView.
    void renameCurrentView()
    {
        viewSql_ = vb::CStr(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = 'vwVisitsCurrent'")));
        ASSERT_FALSE(viewSql_.isEmpty());
        sql(QStringLiteral("DROP VIEW vwVisitsCurrent"));
        QString renamed = viewSql_;
        renamed.replace(QStringLiteral("vwVisitsCurrent"), QStringLiteral("vwVisitsCurrentOld"));
        sql(renamed);
    }
    void restoreCurrentView()
    {
        sql(QStringLiteral("DROP VIEW vwVisitsCurrentOld"));
        sql(viewSql_);
    }

    DeskDay day;

private:
    QString viewSql_;
};

} // namespace

TEST_P(RefreshTest, ANoticeRefreshesTheListThreeSecondsLater)
{
    openDesk();
    window->BCScanGood();
    EXPECT_EQ(status(), QStringLiteral("Received 'good scan' from barcode control, refresh pending..."));
    EXPECT_TRUE(window->mScanRefreshPending);
    for (bool stale : window->mListStale)
        EXPECT_TRUE(stale);
    // Nothing is read by the notice itself.
    EXPECT_TRUE(loads.empty());

    for (int s : {1, 2, 3})
        tickAt(s);
    EXPECT_TRUE(loads.empty());
    tickAt(4);
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_EQ(status(), autoRefreshedAt(4));
    EXPECT_FALSE(window->mScanRefreshPending);
    // The refresh ran the housekeeping: yesterday's visit is booked out.
    EXPECT_EQ(openVisits(), 1);
    EXPECT_EQ(autoLogouts(), 1);
    EXPECT_EQ(window->tdbVIS[0]->rowCount(), 1);

    // The status text goes ten seconds after it came.
    tickAt(14);
    EXPECT_EQ(status(), autoRefreshedAt(4));
    tickAt(15);
    EXPECT_EQ(status(), QString());
    EXPECT_FALSE(window->mStatusShowing);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_P(RefreshTest, TwoNoticesASecondApartGiveOneRefresh)
{
    openDesk();
    window->BCScanGood();
    tickAt(1);
    clock.set(fixedNow().addSecs(1));
    window->BCScanGood();
    for (int s = 2; s <= 4; ++s)
        tickAt(s);
    EXPECT_TRUE(loads.empty());
    tickAt(5);
    EXPECT_EQ(loads, std::vector<int>{0});
    for (int s = 6; s <= 12; ++s)
        tickAt(s);
    EXPECT_EQ(loads, std::vector<int>{0});
}

TEST_P(RefreshTest, FiveMinutesWithoutALoadBringOneRefreshThatBooksOut)
{
    openDesk();
    EXPECT_EQ(openVisits(), 2);
    for (int s : {60, 299, 300})
        tickAt(s);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(openVisits(), 2);
    tickAt(301);
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_EQ(status(), autoRefreshedAt(301));
    EXPECT_EQ(openVisits(), 1);
    EXPECT_EQ(autoLogouts(), 1);
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT UpdatedBy FROM VisitsHistory WHERE BookoutMode = 'L'"))),
              QStringLiteral("System"));
    for (int s = 302; s <= 310; ++s)
        tickAt(s);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_P(RefreshTest, ATabClickRestartsTheFiveMinutes)
{
    openDesk();
    clock.set(fixedNow().addSecs(200));
    clickTab(frmGantroMain::PageFuture);
    EXPECT_EQ(loads, std::vector<int>{1});
    tickAt(301);
    tickAt(500);
    EXPECT_EQ(loads, std::vector<int>{1});
    tickAt(501);
    EXPECT_EQ(loads, (std::vector<int>{1, 1}));
}

TEST_P(RefreshTest, TheTimerActsNeitherMinimisedNorBusy)
{
    openDesk();
    window->show();
    QCoreApplication::processEvents();
    window->BCScanGood();
    clock.set(fixedNow().addSecs(400));
    loads.clear();
    window->mBusy = true;
    window->tmrAutoRefresh_Timer();
    EXPECT_TRUE(loads.empty());
    window->mBusy = false;
    window->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    loads.clear();
    window->tmrAutoRefresh_Timer();
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(window->mScanRefreshPending);
    window->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // Restoring reloads the visible list, which also serves the notice.
    EXPECT_FALSE(loads.empty());
    EXPECT_FALSE(window->mScanRefreshPending);
    loads.clear();
    clock.set(fixedNow().addSecs(1000));
    window->tmrAutoRefresh_Timer();
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_TRUE(window->tmrAutoRefresh->isActive());
    EXPECT_EQ(window->tmrAutoRefresh->interval(), 1000);
}

TEST_P(RefreshTest, TheBadgesPageRefreshExpiresBadgesOtherPagesDoNot)
{
    openDesk();
    tickAt(301);
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_FALSE(badgeExpired(day.overdueBadge));

    clock.set(fixedNow().addSecs(302));
    clickTab(frmGantroMain::PageBadges);
    EXPECT_FALSE(badgeExpired(day.overdueBadge)); // a tab click runs no housekeeping
    tickAt(603);
    EXPECT_EQ(loads, (std::vector<int>{0, 3, 3}));
    EXPECT_TRUE(badgeExpired(day.overdueBadge));
}

TEST_P(RefreshTest, AListIsReadOnlyWhenStale)
{
    openDesk();
    window->VISDataLoad(0, false);
    EXPECT_TRUE(loads.empty());
    window->VISDataLoad(0, true);
    EXPECT_EQ(loads, std::vector<int>{0});
    window->VISDataMarkStale(false);
    EXPECT_EQ(loads, std::vector<int>{0});
    window->VISDataMarkStale(true); // the visible list loads now, the others at their show
    EXPECT_EQ(loads, (std::vector<int>{0, 0}));
    EXPECT_EQ(window->mListStale, (std::array<bool, 4>{false, true, true, true}));
}

TEST_P(RefreshTest, APageOutsideTheFourIsASubscriptErrorOnlyWithForce)
{
    openDesk();
    window->mListStale = {true, false, true, false};
    EXPECT_NO_THROW(window->VISDataLoad(4, false));
    try {
        window->VISDataLoad(4, true);
        ADD_FAILURE() << "no error raised";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, vb::errSubscriptOutOfRange);
    }
    EXPECT_THROW(window->VISDataLoad(-1, true), vb::RuntimeError);
    EXPECT_EQ(window->mListStale, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_TRUE(loads.empty());
}

// A list that nobody asked for at that moment (an activation, the refresh
// cycle, a notice) and that cannot be read brings no box: the status bar
// marks it, its line goes to the log, and it is tried once per cycle. The
// operator's own click asks at once and gets the list's box.
TEST_P(RefreshTest, AFailedFirstLoadStaysStaleAndIsTriedOncePerCycleWithoutABox)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logs.path()));
    const auto tries = [&] {
        return int(errorLogText(logs.path()).count(QStringLiteral("Title=VISDataCurrentLoad;")));
    };
    signIn(75);
    addDeskDay();
    renameCurrentView();
    loadWindow();
    const vb::Date startedAt = window->mLastRefreshAt;
    window->Form_Activate();
    EXPECT_EQ(tries(), 1);
    EXPECT_TRUE(prompts.records().empty()) << "nobody asked for it: no box";
    EXPECT_EQ(status(), QStringLiteral("Not current: the list could not be read"));
    EXPECT_TRUE(window->StatusPanel(QStringLiteral("Messages"))
                    ->toolTip()
                    .contains(QStringLiteral("vwVisitsCurrent"), Qt::CaseInsensitive))
        << "the cause is the panel's tip";
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(window->mListStale[0]);
    EXPECT_EQ(window->mLastRefreshAt, startedAt);
    EXPECT_FALSE(window->datVIS[0]->isOpen());

    // Returning to the window: no second try.
    window->Form_Activate();
    EXPECT_EQ(tries(), 1);
    // Past the five minutes the tick tries once, then waits for the next cycle.
    for (int s = 301; s <= 310; ++s)
        tickAt(s);
    EXPECT_EQ(tries(), 2);
    EXPECT_TRUE(window->mListStale[0]);
    EXPECT_EQ(window->mLastRefreshAt, startedAt);
    EXPECT_EQ(status(), QStringLiteral("Not current: the list could not be read")) << "the mark outlives ten seconds";
    for (int s = 311; s <= 600; s += 7)
        tickAt(s);
    EXPECT_EQ(tries(), 2);
    tickAt(611);
    EXPECT_EQ(tries(), 3);

    // A notice asks once more.
    clock.set(fixedNow().addSecs(620));
    window->BCScanGood();
    for (int s = 621; s <= 630; ++s)
        tickAt(s);
    EXPECT_EQ(tries(), 4);
    EXPECT_TRUE(prompts.records().empty());

    // The operator's click asks at once, and is told in a box naming the list.
    clock.set(fixedNow().addSecs(635));
    clickTab(frmGantroMain::PageFuture);
    clickTab(frmGantroMain::PageCurrent);
    EXPECT_EQ(tries(), 5);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("The Current list could not be read.\r\n")))
        << prompts.last().text.toStdString();

    // With the view back a click loads the list, lifts the wait and the mark.
    restoreCurrentView();
    loads.clear();
    clock.set(fixedNow().addSecs(640));
    clickTab(frmGantroMain::PageFuture);
    clickTab(frmGantroMain::PageCurrent);
    EXPECT_EQ(loads, (std::vector<int>{1, 0}));
    EXPECT_FALSE(window->mAutoLoadsHeld);
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
    window->Form_Activate();
    EXPECT_EQ(loads, (std::vector<int>{1, 0, 0}));
    mdlWyBaseErrorReport::ErrReportResetForTesting();
}

TEST_P(RefreshTest, AFailedReloadKeepsTheRowsShownAndCountsAsLoaded)
{
    openDesk();
    clock.set(fixedNow().addSecs(30));
    renameCurrentView();
    window->VISDataLoad(0, true);
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_TRUE(loads.empty()) << "nothing new was read";
    // The rows read before stay, marked, and the list is not asked for again
    // until the next cycle.
    EXPECT_FALSE(window->mListStale[0]);
    EXPECT_EQ(window->mLastRefreshAt, vb::fromQDateTime(fixedNow().addSecs(30)));
    EXPECT_EQ(window->tdbVIS[0]->rowCount(), 2);
    const QString mark = QStringLiteral("Not current: list as read at ")
        + vb::Format(vb::Value(vb::makeDate(2026, 12, 17, 10, 30, 0)), QStringLiteral("Long Time"));
    EXPECT_EQ(status(), mark);
    for (int s = 31; s <= 300; s += 9)
        tickAt(s);
    window->Form_Activate();
    EXPECT_EQ(prompts.count(), 1u);
    // The next cycle tries again, without a box; the rows and the mark stay.
    tickAt(331);
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_EQ(window->tdbVIS[0]->rowCount(), 2);
    EXPECT_EQ(status(), mark);
    // Once the list reads again at the next cycle the mark goes.
    restoreCurrentView();
    tickAt(662);
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_EQ(status(), QStringLiteral("Auto-refreshed at ")
                            + vb::Format(vb::Value(vb::makeDate(2026, 12, 17, 10, 41, 2)), QStringLiteral("Long Time"))
                            + QStringLiteral("..."));
}

TEST_P(RefreshTest, ClosingTheWindowUnderAnErrorBoxLeavesItWhole)
{
    openDesk();
    window->show();
    QCoreApplication::processEvents();
    renameCurrentView();
    prompts.setResponder([&](const ui::PromptRecord&) -> std::optional<ui::Answer> {
        window->close();
        return std::nullopt;
    });
    window->RefreshDataControl(window->SelectedTabKey(), true, false);
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_TRUE(window->isFormUnloaded());
    EXPECT_FALSE(window->tmrAutoRefresh->isActive());
    EXPECT_EQ(window->tdbVIS[0]->rowCount(), 2); // the rows shown before stay
    QCoreApplication::processEvents();
}

TEST_P(RefreshTest, ATickDuringTheRefreshKeepsOut)
{
    openDesk();
    // Every tick that arrives while the refresh is still at work (its
    // housekeeping and any box serve the timer) finds the tick running.
    int nestedTicks = 0;
    QObject::connect(window.get(), &frmGantroMain::listLoaded, window.get(), [&] {
        for (int s = 302; s <= 305; ++s) {
            tickAt(s);
            ++nestedTicks;
        }
    });
    tickAt(301);
    EXPECT_EQ(nestedTicks, 4);
    EXPECT_EQ(loads, std::vector<int>{0}) << "one refresh";
    EXPECT_TRUE(prompts.records().empty());
}

TEST_P(RefreshTest, TheTimerPausesForADialogAndRunsAgainOnEveryExit)
{
    openDesk();
    ASSERT_TRUE(window->tmrAutoRefresh->isActive());
    {
        AutoRefreshPause outer(*window);
        EXPECT_FALSE(window->tmrAutoRefresh->isActive());
        {
            AutoRefreshPause inner(*window);
            EXPECT_FALSE(window->tmrAutoRefresh->isActive());
        }
        EXPECT_FALSE(window->tmrAutoRefresh->isActive()); // the outer dialog is still open
    }
    EXPECT_TRUE(window->tmrAutoRefresh->isActive());
    try {
        AutoRefreshPause pause(*window);
        throw std::runtime_error("a launcher failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(window->tmrAutoRefresh->isActive());

    // A pause that ends after the window unloaded leaves the timer off.
    {
        AutoRefreshPause pause(*window);
        window->close();
    }
    EXPECT_FALSE(window->tmrAutoRefresh->isActive());
}

TEST_P(RefreshTest, TheTimerKeepsRunningUnderTheAboutBox)
{
    openDesk();
    bool active = false;
    prompts.setResponder([&](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
        if (r.kind != ui::PromptKind::ModalDialog)
            return std::nullopt;
        active = window->tmrAutoRefresh->isActive();
        // Five minutes pass while the box is open.
        tickAt(301);
        return std::nullopt;
    });
    window->mnuHelp[2]->trigger();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].kind, ui::PromptKind::ModalDialog);
    EXPECT_TRUE(active);
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_EQ(status(), autoRefreshedAt(301));
    EXPECT_TRUE(window->tmrAutoRefresh->isActive());
}

TEST_P(RefreshTest, AnEmptyStatusTextChangesNothing)
{
    openDesk();
    clock.set(fixedNow().addSecs(20));
    window->AutoRefreshTick();
    EXPECT_FALSE(window->mStatusShowing);
    window->StatusMessageShow(QString());
    EXPECT_FALSE(window->mStatusShowing);
    EXPECT_EQ(status(), QString());
}

GANTRO_DB_TEST_ENGINES(RefreshTest);
