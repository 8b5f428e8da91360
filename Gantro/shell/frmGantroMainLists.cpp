// The four lists' loaders, their filter combos, the grids' captions and the
// cached number of sites. Each loader reads its list's view into a
// disconnected read-only recordset when the list is stale, with the
// operator's, the site's and the filter choice's conditions; keeps the
// grid's layout, right-click filter, sort and selected row across a reload;
// sets the grid's columns up after the first load of the run; and keeps the
// refresh cycle's state: a load restarts the five minutes and serves a
// pending good-scan refresh.
//
// A data file whose connection was lost (a server restart) is opened again
// before the list is read. A list that cannot be read (the data file not
// opened again, a statement that fails) hands nothing to the data control
// and is never shown as empty: the operator who asked for it gets a box
// naming the list and the cause, the refresh cycle the status bar's mark
// that the list is not current, and either writes its line in the error
// log. On a first load the list stays stale and the refresh time keeps its
// value, so the next load tries again. On a reload the rows read before stay
// on show, marked, and the load counts as done: the list is not asked for
// again until the next cycle (or the operator's next command), where it is
// read again once the server is back.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/common/GantroDataFailure.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/shell/GantroListStatements.h"
#include "base/ErrTrap.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

using namespace mdlGantroCommon;

namespace {

// The engine behind the main connection (SQLite when it cannot be told).
ado::Engine mainEngine()
{
    if (MainConnection.Connection)
        return MainConnection.Connection->engine();
    return ado::Engine::SQLite;
}

} // namespace

QString frmGantroMain::VISDataStatement(int page) const
{
    GantroLists::StatementArgs args;
    args.page = page;
    args.secLevel = CurrentUserSecurity.SecLevel;
    if (page == PageFuture && args.secLevel < GantroLists::kLevelAllBookings)
        args.login = CurrentOperatorId(false);
    args.viewAllSites = mnuSites.size() > 1 && mnuSites[1]->isChecked();
    args.siteId = CurrentSiteID;
    if (page >= 0 && page < PageCount && cboFilters[page])
        args.filterCode = vb::CLng(mdlWyVBControlsUtilsADO::VBComboItemDataGet(*cboFilters[page], vb::Value(0)));
    args.now = ui::Now();
    args.engine = mainEngine();
    return GantroLists::ListStatement(args);
}

void frmGantroMain::VISDataListLoad(int page, const QString& location)
{
    if (!mListStale[page])
        return;
    ErrTrap trap;
    auto step = [&](auto&& f) {
        if (!trap.step(f)) {
            trap.report(location);
            trap.clear();
        }
    };
    ui::DataControl* data = datVIS[page];
    ui::DataGrid* grid = tdbVIS[page];

    bool earlier = false;
    step([&] { earlier = mdlWyADOUtils::WyADORecordsetIsOpen(data->recordset(), false); });

    QString statement;
    step([&] { statement = VISDataStatement(page); });

    mdlWyTrueDBGrid7xOleDBUtils::GRIDFormat kept;
    if (earlier) {
        step([&] { grid->holdFields(); });
        step([&] {
            kept = mdlWyTrueDBGrid7xOleDBUtils::GRIDFormatGetBound(data, *grid,
                                                                   GantroLists::ListDefinition(page).keyField);
        });
    }

    // The load tells its own failure, once: the open's and the statement's
    // own boxes are not shown.
    const bool ready = !mReopenFailed && MainDBReady(MainConnection, OpenFailureReport::LogOnly);
    mdlWyADOUtils::RecordsetPtr rows;
    if (ready) {
        step([&] {
            rows = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection, statement,
                                                            mdlWyADOUtils::WyADOCursorClientKeyset, false);
        });
    }
    const bool read = mdlWyADOUtils::WyADORecordsetIsOpen(rows, false);
    mListReadFailed[page] = !read;
    if (read) {
        mListReadAt[page] = ui::Now();
        step([&] {
            rows->disconnect();
            data->setRecordset(rows);
        });
    } else {
        // Automatic loads (activation, restore) wait for the normal cycle, so
        // returning from the box does not bring the box back.
        mAutoLoadsHeld = true;
        mLoadFailedAt = ui::Now();
        mListFailedAt[page] = mLoadFailedAt;
        // The read just failed (or the open before it): the connection holds why.
        mListReadCause[page] = mdlWyADOUtils::WyADOFailureCause(MainConnection);
        ListReadFailureTell(page, location);
    }
    if (mUnloaded)
        return;
    StatusListMarkShow();

    bool shown = false;
    step([&] { shown = mdlWyADOUtils::WyADORecordsetIsOpen(data->recordset(), false); });
    if (!shown)
        return; // the list stays stale

    mLastRefreshAt = ui::Now();
    mScanRefreshPending = false;
    mListStale[page] = false;
    if (read)
        mAutoLoadsHeld = false;

    if (earlier) {
        step([&] { mdlWyTrueDBGrid7xOleDBUtils::GRIDFormatSetBound(data, *grid, kept); });
    } else {
        switch (page) {
        case PageCurrent: VISGridCurrentInit(); break;
        case PageFuture: VISGridFutureInit(); break;
        case PageHistory: VISGridHistoryInit(); break;
        case PageBadges: VISGridBadgesInit(); break;
        }
    }
    step([&] { GridCaptionUpdate(page); });
    if (read)
        emit listLoaded(page);
}

QString frmGantroMain::ListNotCurrentText(int page) const
{
    if (page < 0 || page >= PageCount || !mListReadFailed[page])
        return QString();
    // Short enough for the panel: the tab shown says which list it is.
    if (mdlWyADOUtils::WyADORecordsetIsOpen(datVIS[page]->recordset(), false) && mListReadAt[page].serial != 0)
        return QStringLiteral("Not current: list as read at ")
            + vb::Format(vb::Value(mListReadAt[page]), QStringLiteral("Long Time"));
    return QStringLiteral("Not current: the list could not be read");
}

QString frmGantroMain::ListNotCurrentTip(int page) const
{
    if (page < 0 || page >= PageCount || !mListReadFailed[page])
        return QString();
    QString tip = QStringLiteral("The ") + PageCaption(page) + QStringLiteral(" list could not be read at ")
        + vb::Format(vb::Value(mListFailedAt[page]), QStringLiteral("Long Time")) + QLatin1Char('.');
    if (!mListReadCause[page].description.isEmpty())
        tip += QLatin1Char('\n') + mListReadCause[page].description;
    return tip;
}

QString frmGantroMain::ListReadFailedText(int page) const
{
    QString text = QStringLiteral("The ") + PageCaption(page) + QStringLiteral(" list could not be read.");
    const vb::RuntimeError& cause = mListReadCause[page];
    if (!cause.description.isEmpty())
        text += QStringLiteral("\r\n") + cause.description;
    if (mdlWyADOUtils::WyADORecordsetIsOpen(datVIS[page]->recordset(), false) && mListReadAt[page].serial != 0)
        text += QStringLiteral("\r\n\r\nThe list shown is the one read at ")
            + vb::Format(vb::Value(mListReadAt[page]), QStringLiteral("Long Time")) + QLatin1Char('.');
    return text;
}

void frmGantroMain::ListReadFailureTell(int page, const QString& location)
{
    // The line names the list; the cause follows it there.
    DataFailureLog(mListReadCause[page], location,
                   QStringLiteral("The ") + PageCaption(page) + QStringLiteral(" list could not be read."));
    if (mLoadFailureBox)
        ui::MsgBox(ListReadFailedText(page), ui::vbExclamation | ui::vbOKOnly);
}

void frmGantroMain::StatusListMarkShow()
{
    QLabel* messages = StatusPanel(QStringLiteral("Messages"));
    if (!messages)
        return;
    const int page = PageIndexFromKey(SelectedTabKey());
    const QString mark = ListNotCurrentText(page);
    if (!mark.isEmpty()) {
        messages->setText(mark);
        messages->setToolTip(ListNotCurrentTip(page));
        mStatusMarked = true;
    } else if (mStatusMarked) {
        messages->clear();
        messages->setToolTip(QString());
        mStatusMarked = false;
    }
}

void frmGantroMain::VISDataCurrentLoad()
{
    VISDataListLoad(PageCurrent, QStringLiteral("VISDataCurrentLoad"));
}

void frmGantroMain::VISDataFutureLoad()
{
    VISDataListLoad(PageFuture, QStringLiteral("VISDataFutureLoad"));
}

void frmGantroMain::VISDataHistoryLoad()
{
    VISDataListLoad(PageHistory, QStringLiteral("VISDataHistoryLoad"));
}

void frmGantroMain::VISDataBadgesLoad()
{
    VISDataListLoad(PageBadges, QStringLiteral("VISDataBadgesLoad"));
}

void frmGantroMain::UISetupFilterCombos()
{
    for (int page : {PageBadges, PageCurrent, PageFuture, PageHistory}) {
        QComboBox* combo = cboFilters[page];
        const GantroLists::ListDef& list = GantroLists::ListDefinition(page);
        combo->clear();
        int selected = -1;
        for (const GantroLists::FilterEntry& entry : list.filters) {
            combo->addItem(entry.text, QVariant(entry.code));
            if (entry.code == list.defaultCode)
                selected = combo->count() - 1;
        }
        combo->setCurrentIndex(selected);
        combo->setProperty("Tag", QString::number(
                                      vb::CLng(mdlWyVBControlsUtilsADO::VBComboItemDataGet(*combo, vb::Value(0)))));
    }
}

void frmGantroMain::GridCaptionUpdate(int page)
{
    if (page < 0 || page >= PageCount)
        throw ErrTrap::platformError(vb::errSubscriptOutOfRange);
    QString text = cboFilters[page]->currentText().trimmed();
    auto append = [&text](const QString& part) {
        if (!text.trimmed().isEmpty())
            text += QStringLiteral(", ");
        text += part;
    };
    if (mnuSites.size() > 1 && mnuSites[1]->isChecked()) {
        if (!text.trimmed().isEmpty())
            text = QStringLiteral(", ") + text;
        text = QStringLiteral("All Sites") + text;
    }
    const mdlWyADOUtils::RecordsetPtr rs = datVIS[page]->recordset();
    if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, false)) {
        const vb::Value filter = rs->filter();
        const bool noFilter = filter.isEmpty() || filter.isNull() ||
                              (mdlWyBaseNumberUtils::NumIsNumber(filter) && vb::CDbl(filter) == 0) ||
                              (filter.isString() && vb::CStr(filter).isEmpty());
        if (!noFilter)
            append(QStringLiteral("Filtered"));
        if (!rs->sort().isEmpty())
            append(QStringLiteral("Sorted"));
    }
    tdbVIS[page]->setCaption(text);
}

qint32 frmGantroMain::SitesCountCached()
{
    if (mSitesCount == 0) {
        MainDBOpen(MainConnection, false);
        mSitesCount = SitesGetCount(MainConnection);
    }
    return mSitesCount;
}
