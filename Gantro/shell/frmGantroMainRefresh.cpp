// The main window's refresh cycle: stale lists, the one-second tick that
// clears the status text, reloads after five minutes without a load and
// serves the good-scan notice three seconds after it came, the refresh with
// housekeeping (automatic booking-out, badge expiry) and the status messages.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroLoggedBoxes.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "base/ErrTrap.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/PromptFilter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <cmath>

using namespace mdlGantroCommon;

namespace {

// A moment in whole seconds, so that "later than x + n seconds" compares
// exactly.
qint64 secondsOf(vb::Date d)
{
    return std::llround(d.serial * 86400.0);
}

vb::Date addSeconds(vb::Date d, qint64 seconds)
{
    return vb::Date{double(secondsOf(d) + seconds) / 86400.0};
}

// The hourglass for a scope, put back on every way out.
class HourglassCursor {
public:
    HourglassCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QGuiApplication::restoreOverrideCursor(); }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

} // namespace

void frmGantroMain::VISDataLoad(int page, bool force)
{
    if (page < 0 || page >= PageCount) {
        if (force)
            throw ErrTrap::platformError(vb::errSubscriptOutOfRange);
        return;
    }
    if (force)
        mListStale[page] = true;
    switch (page) {
    case PageCurrent:
        VISDataCurrentLoad();
        break;
    case PageFuture:
        VISDataFutureLoad();
        break;
    case PageHistory:
        VISDataHistoryLoad();
        break;
    case PageBadges:
        VISDataBadgesLoad();
        break;
    }
}

void frmGantroMain::VISDataMarkStale(bool reload)
{
    mListStale.fill(true);
    if (reload)
        PageVISShow(SelectedTabKey(), true, false);
}

void frmGantroMain::RefreshDataControl(const QString& tabKey, bool housekeeping, bool resetFilters)
{
    const QString location = QStringLiteral("RefreshDataControl");
    ErrTrap trap;
    auto step = [&](auto&& f) {
        if (!trap.step(f)) {
            trap.report(location);
            trap.clear();
        }
    };

    // A data file whose connection was lost (a server restart) is opened
    // again before anything is read; when that fails the housekeeping waits
    // for the next refresh, and the list's load tells the failure without
    // trying a second time.
    struct ReopenFailedScope {
        bool& flag;
        ~ReopenFailedScope() { flag = false; }
    } reopenScope{mReopenFailed};
    step([&] { mReopenFailed = !MainDBReady(MainConnection, OpenFailureReport::LogOnly); });

    if (housekeeping && !mReopenFailed) {
        {
            HourglassCursor hourglass;
            step([] { ui::DoEvents(); });
            if (mUnloaded) // closed while the message loop ran: nothing more to show
                return;
            step([] { GantroVisitLogoutsCheck(MainConnection, 0, LogoutScopeAll, true); });
            if (mUnloaded)
                return;
            step([&] {
                if (PageIndexFromKey(SelectedTabKey()) == PageBadges)
                    GantroBadgesExpiredCheck(MainConnection);
            });
        }
        step([] { ui::DoEvents(); });
        if (mUnloaded)
            return;
    }

    int page = -1;
    step([&] { page = PageIndexFromKey(tabKey); });
    if (page < 0)
        return;

    if (resetFilters && page < PageCount) {
        step([&] {
            const QString tag = cboFilters[page]->property("Tag").toString();
            if (!tag.isEmpty())
                mdlWyVBControlsUtilsADO::VBComboSyncEntry(*cboFilters[page], vb::Value(vb::Val(tag)));
        });
        step([&] {
            if (mdlWyADOUtils::WyADORecordsetIsOpen(datVIS[page]->recordset(), false))
                mdlWyTrueDBGrid7xOleDBUtils::GRIDFilterSortApply(datVIS[page], *tdbVIS[page], vb::Value(0),
                                                                 vb::Value::missing(), vb::Value(QString()));
        });
    }

    step([&] { PageVISShow(tabKey, true, true); });
}

void frmGantroMain::AutoRefreshStart()
{
    const vb::Date now = ui::Now();
    mLastRefreshAt = now;
    mScanRefreshPending = false;
    mScanRefreshDueAt = now;
    mStatusShownAt = now;
    mStatusShowing = true;
    tmrAutoRefresh->setInterval(kAutoRefreshIntervalMs);
    if (mAutoRefreshSuspends == 0 && !mUnloaded)
        tmrAutoRefresh->start();
}

void frmGantroMain::tmrAutoRefresh_Timer()
{
    StatusDateShow();
    if (WindowStateCode() == 1 || mBusy)
        return;
    AutoRefreshTick();
}

void frmGantroMain::AutoRefreshTick()
{
    ReentryGuard guard(RefreshTickBusy);
    if (!guard.entered())
        return;
    const vb::Date now = ui::Now();
    const qint64 nowSeconds = secondsOf(now);

    if (mStatusShowing && nowSeconds > secondsOf(mStatusShownAt) + kStatusClearSeconds) {
        if (QLabel* messages = StatusPanel(QStringLiteral("Messages")))
            messages->clear();
        mStatusShowing = false;
        // A list that is not current keeps saying so.
        StatusListMarkShow();
    }

    const bool periodic = nowSeconds > secondsOf(mLastRefreshAt) + kAutoRefreshSeconds && AutoLoadAllowed();
    const bool scan = mScanRefreshPending && nowSeconds > secondsOf(mScanRefreshDueAt);
    if (periodic || scan) {
        // This try serves the notice whether or not the list loads: a list
        // that cannot be read is not asked for again every second.
        mScanRefreshPending = false;
        StatusMessageShow(QStringLiteral("Auto-refreshed at ") + vb::Format(vb::Value(now), QStringLiteral("Long Time")) +
                          QStringLiteral("..."));
        // A list that cannot be read replaces the text with its mark.
        QuietListLoads quiet(*this);
        RefreshDataControl(SelectedTabKey(), true, false);
    }
}

bool frmGantroMain::AutoLoadAllowed() const
{
    return !mAutoLoadsHeld || secondsOf(ui::Now()) > secondsOf(mLoadFailedAt) + kAutoRefreshSeconds;
}

void frmGantroMain::StatusMessageShow(const QString& text)
{
    if (text.isEmpty())
        return;
    if (QLabel* messages = StatusPanel(QStringLiteral("Messages"))) {
        messages->setText(text);
        messages->setToolTip(QString());
    }
    mStatusMarked = false;
    mStatusShownAt = ui::Now();
    mStatusShowing = true;
}

vb::Value frmGantroMain::BCScanGood()
{
    VISDataMarkStale(false);
    StatusMessageShow(QStringLiteral("Received 'good scan' from barcode control, refresh pending..."));
    mScanRefreshPending = true;
    mScanRefreshDueAt = addSeconds(ui::Now(), kScanRefreshDelaySeconds);
    return vb::Value();
}

void frmGantroMain::AutoRefreshSuspend()
{
    ++mAutoRefreshSuspends;
    tmrAutoRefresh->stop();
}

void frmGantroMain::AutoRefreshResume()
{
    if (mAutoRefreshSuspends > 0)
        --mAutoRefreshSuspends;
    if (mAutoRefreshSuspends == 0 && mLoaded && !mUnloaded)
        tmrAutoRefresh->start(kAutoRefreshIntervalMs);
}

QuietListLoads::QuietListLoads(frmGantroMain& window)
    : window_(&window), boxWas_(window.mLoadFailureBox), filter_(std::make_unique<ui::PromptFilter>(mdlGantroCommon::BoxHasItsLogLine))
{
    window.mLoadFailureBox = false;
}

QuietListLoads::~QuietListLoads()
{
    filter_.reset();
    if (window_)
        window_->mLoadFailureBox = boxWas_;
}

void frmGantroMain::tabVIS_Click()
{
    if (mBusy)
        return;
    RefreshDataControl(SelectedTabKey(), false, false);
}
