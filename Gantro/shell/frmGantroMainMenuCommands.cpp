// The commands behind the menu bar and their shortcut keys, the clicks on
// the filter combos, the double-click on a list, and the filter menu's
// events, which act on the list the filter menu was opened over.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/common/GantroGlobals.h"
#include "UI/WyDialogs/WyFilters.h"
#include "base/mdlWyDataControlUtilsADO.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridColumn.h"
#include "platform/vb/Conversions.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>

using namespace mdlGantroCommon;
using namespace mdlWyTrueDBGrid7xOleDBUtils;

void frmGantroMain::MenuCommandsConnect()
{
    auto bind = [this](QAction* action, const QKeySequence& key, auto&& command) {
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        connect(action, &QAction::triggered, this, std::forward<decltype(command)>(command));
    };
    bind(mnuFile[0], QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { mnuFile_Click(0); });
    bind(mnuTools[0], QKeySequence(Qt::Key_F2), [this] { mnuTools_Click(0); });
    bind(mnuTools[4], QKeySequence(Qt::Key_F5), [this] { mnuTools_Click(4); });
    bind(mnuTools[5], QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] { mnuTools_Click(5); });
    bind(mnuSites[0], QKeySequence(Qt::Key_F6), [this] { mnuSites_Click(0); });
    bind(mnuSites[1], QKeySequence(Qt::CTRL | Qt::Key_F6), [this] { mnuSites_Click(1); });
    bind(mnuReports[0], QKeySequence(Qt::CTRL | Qt::Key_P), [this] { mnuReports_Click(0); });
    for (int i : {2, 3, 4})
        bind(mnuReports[i], QKeySequence(), [this, i] { mnuReports_Click(i); });
    bind(mnuHelp[0], QKeySequence(Qt::Key_F1), [this] { mnuHelp_Click(0); });
    bind(mnuHelp[2], QKeySequence(Qt::SHIFT | Qt::Key_F1), [this] { mnuHelp_Click(2); });

    for (int page = 0; page < PageCount; ++page) {
        connect(cboFilters[page], &QComboBox::activated, this, [this, page](int) { cboFilters_Click(page); });
        connect(tdbVIS[page], &ui::DataGrid::dblClick, this, [this, page] { tdbVIS_DblClick(page); });
    }
}

void frmGantroMain::FilterEventsConnect()
{
    if (!mWyFilters)
        return;
    WyFilters* f = mWyFilters.get();
    connect(f, &WyFilters::FilterBySelection, this, [this](const vb::Value& c) { mWyFilters_FilterBySelection(c); });
    connect(f, &WyFilters::FilterExcludingSelection, this, [this](const vb::Value& c) { mWyFilters_FilterBySelection(c); });
    connect(f, &WyFilters::FilterFor, this, [this](const vb::Value& c) { mWyFilters_FilterBySelection(c); });
    connect(f, &WyFilters::Find, this, [this](const vb::Value& c) { mWyFilters_Find(c); });
    connect(f, &WyFilters::RemoveFilterSort, this, [this] { mWyFilters_RemoveFilterSort(); });
    connect(f, &WyFilters::SortAscending, this, [this](const vb::Value& c) { mWyFilters_Sort(c); });
    connect(f, &WyFilters::SortDescending, this, [this](const vb::Value& c) { mWyFilters_Sort(c); });
    connect(f, &WyFilters::PrintClicked, this, [this] { mWyFilters_PrintClicked(); });
}

void frmGantroMain::mnuFile_Click(int index)
{
    if (index == 0)
        close(); // the main window's unload ends the run
}

void frmGantroMain::mnuTools_Click(int index)
{
    switch (index) {
    case 0: LaunchProperties(MainConnection); break;
    case 4: RefreshDataControl(SelectedTabKey(), true, false); break;
    case 5: RefreshDataControl(SelectedTabKey(), true, true); break;
    default: break;
    }
}

void frmGantroMain::mnuSites_Click(int index)
{
    if (index == 0) {
        SiteChange();
    } else if (index == 1) {
        // The item is checkable: the click has toggled its mark already.
        VISDataMarkStale(true);
    }
}

void frmGantroMain::mnuReports_Click(int index)
{
    switch (index) {
    case 0: PanicListPrint(); break;
    case 2: ControlPrintGrid(PageCurrent, false); break;
    case 3: ControlPrintGrid(PageFuture, false); break;
    case 4: ControlPrintGrid(PageHistory, false); break;
    default: break;
    }
}

void frmGantroMain::mnuHelp_Click(int index)
{
    if (index == 0)
        HelpDocumentShow();
    else if (index == 2)
        AboutShow();
}

void frmGantroMain::cboFilters_Click(int index)
{
    if (mBusy)
        return;
    VISDataLoad(index, true);
}

void frmGantroMain::tdbVIS_DblClick(int index)
{
    if (index < 0 || index >= PageCount)
        return;
    ReentryGuard guard(DblClickBusy);
    if (!guard.entered())
        return;
    ui::DataGrid& grid = *tdbVIS[index];
    const GRIDMouseInfo& mouse = mGridMouse[index];
    const qint32 area = mouse.Valid && (mouse.Button & 1) ? GRIDPointAtMouse(grid, mouse) : 0;
    if (area == ui::DataGrid::AtRowSize) {
        grid.setRowHeight(0);
        grid.setRowHeight(grid.rowHeight() * 2);
        return;
    }
    if (area != ui::DataGrid::AtRowSelector && area != ui::DataGrid::AtDataArea)
        return;
    vb::Value result = vb::Value::null();
    switch (index) {
    case PageCurrent: {
        const vb::Value id = grid.column(QStringLiteral("VisitID")).value();
        if (!id.isNull())
            result = LaunchVisitForm(vb::CLng(id), 1);
        break;
    }
    case PageHistory: {
        const vb::Value id = grid.column(QStringLiteral("HistoricID")).value();
        if (!id.isNull())
            result = LaunchVisitForm(vb::CLng(id), 6);
        break;
    }
    case PageFuture: {
        const vb::Value id = grid.column(QStringLiteral("BookingID")).value();
        if (!id.isNull())
            result = LaunchBookingForm(id);
        break;
    }
    default: break;
    }
    if (vb::IsNumeric(result))
        GridSelectByID(index, result);
}

void frmGantroMain::mWyFilters_FilterBySelection(const vb::Value& clause)
{
    const int page = mFilterListIndex;
    if (page < 0 || page >= PageCount || clause.isNull())
        return;
    GRIDFilterSortApply(datVIS[page], *tdbVIS[page], vb::Value::missing(),
                        vb::Value(QStringLiteral("(") + vb::CStr(clause) + QStringLiteral(")")));
    GridCaptionUpdate(page);
}

void frmGantroMain::mWyFilters_Find(const vb::Value& clause)
{
    const int page = mFilterListIndex;
    if (page < 0 || page >= PageCount || clause.isNull())
        return;
    mdlWyDataControlUtilsADO::DataControlSetFindFirst(this, datVIS[page], vb::CStr(clause));
}

void frmGantroMain::mWyFilters_RemoveFilterSort()
{
    const int page = mFilterListIndex;
    if (page < 0 || page >= PageCount)
        return;
    GRIDFilterSortApply(datVIS[page], *tdbVIS[page], vb::Value(0), vb::Value::missing(), vb::Value(QString()));
    GridCaptionUpdate(page);
}

void frmGantroMain::mWyFilters_Sort(const vb::Value& clause)
{
    const int page = mFilterListIndex;
    if (page < 0 || page >= PageCount || clause.isNull())
        return;
    GRIDFilterSortApply(datVIS[page], *tdbVIS[page], vb::Value::missing(), vb::Value::missing(), clause);
    GridCaptionUpdate(page);
}

void frmGantroMain::mWyFilters_PrintClicked()
{
    const int page = mFilterListIndex;
    if (page < 0 || page >= PageCount)
        return;
    ControlPrintGrid(page, false);
}
