// The lists' mouse handling and row menus: a right-click on a row's selector
// opens the list's row menu for that row, one in the data area the filter
// and sort menu for the cell. A menu choice is queued and run by the next
// tick of the pop-up timer, once the menu and every handler on the way to it
// have returned. Also here: selecting a list's row by its key, and booking a
// visit out.
//
// The right-click remembers the row's key (and the employee behind it), not
// its place in the list: the refresh timer keeps running while the menu is
// open, and a list read again numbers its rows afresh, so a remembered place
// could name another visitor's row by the time the command runs. Every
// command acts on the key and selects its row again by the key.

#include "Gantro/shell/frmGantroMain.h"
#include "Gantro/shell/mdlGantroMain.h"

#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/GantroLaunchers.h"
#include "UI/WyDialogs/WyFilters.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/mdlGantroEntities.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace mdlGantroCommon;
using mdlWyBaseNumberUtils::NumToBool;
using mdlWyBaseNumberUtils::NumToLong;

namespace {

// A field of the grid's row at a bookmark; Null when the list has no such
// column or no such row.
vb::Value rowValue(ui::DataGrid& grid, const QString& field, const vb::Value& bookmark)
{
    ui::DataGridColumn* column = grid.findColumn(field);
    return column ? column->cellValue(bookmark) : vb::Value::null();
}

} // namespace

void frmGantroMain::tdbVIS_MouseUp(int index, int button, int shift, double x, double y)
{
    if (index < 0 || index >= PageCount)
        return;
    mGridMouse[index] = mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfoMake(qint16(button), qint16(shift), float(x), float(y));
    if (button & 2) {
        mFilterListIndex = index;
        GridRightClick(index, x, y);
    }
}

void frmGantroMain::GridRightClick(int page, double x, double y)
{
    ui::DataGrid& grid = *tdbVIS[page];
    const int area = grid.pointAt(x, y);
    if (area == ui::DataGrid::AtRowSelector) {
        const long row = grid.rowContaining(y);
        if (row < 0)
            return;
        const vb::Value bookmark = grid.rowBookmark(row);
        if (bookmark.isEmpty() || bookmark.isNull())
            return;
        grid.setBookmark(bookmark);
        PopupRow remembered;
        remembered.key = rowValue(grid, PageKeyFieldName(page), bookmark);
        const bool isEmployee = NumToBool(rowValue(grid, QStringLiteral("IsEmployee"), bookmark));
        if (isEmployee)
            remembered.employeeId = rowValue(grid, QStringLiteral("EmployeeID"), bookmark);
        mPopupRow = remembered;

        const QList<QAction*>& items = PopupItems(page);
        if (page == PageBadges) {
            items[0]->setEnabled(isEmployee);
            items[3]->setEnabled(!NumToBool(rowValue(grid, QStringLiteral("ToBeExpired"), bookmark)));
        } else {
            items[1]->setEnabled(isEmployee);
        }
        // A choice is only queued; dismissing the menu keeps the row
        // remembered and queues nothing.
        if (QAction* chosen = ui::popupMenu(ui::PopupMenuRequest{mnuPopupHeader[page], std::nullopt})) {
            const int item = int(items.indexOf(chosen));
            if (item >= 0)
                PopupCommandQueue(page, item);
        }
        return;
    }
    if (area != ui::DataGrid::AtDataArea)
        return;

    vb::Value field = vb::Value::null();
    vb::Value value = vb::Value::null();
    long row = -1;
    int column = -1;
    if (grid.cellContaining(x, y, row, column)) {
        const vb::Value bookmark = grid.rowBookmark(row);
        if (!bookmark.isEmpty() && column != -1) {
            grid.setBookmark(bookmark);
            grid.setCurrentColumn(column);
            ui::DataGridColumn& cell = grid.column(column);
            field = vb::Value(cell.dataField());
            value = cell.value();
            if (!value.isNull() && vb::CStr(value).isEmpty())
                value = vb::Value::null();
        }
    }
    const QString fieldText = mdlWyBaseStringUtils::StrFromVar(field);
    if (fieldText.compare(QStringLiteral("SpecialNeeds"), Qt::CaseInsensitive) == 0 ||
        fieldText.compare(QStringLiteral("Messages"), Qt::CaseInsensitive) == 0) {
        field = vb::Value::null();
        value = vb::Value::null();
    }
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(datVIS[page]->recordset(), false))
        return;
    const bool allowed = CurrentUserSecurity.SecLevel >= kLevelEditor;
    mWyFilters->setPrintVisible(allowed);
    mWyFilters->setPrintEnabled(allowed);
    mWyFilters->ShowFilterMenu(field, value);
}

void frmGantroMain::GridSelectByID(int page, const vb::Value& id)
{
    if (page < 0 || page >= PageCount)
        return;
    const qint32 n = NumToLong(id);
    if (!mdlGantroEntities::GenericREFIsSet(vb::Value(n)))
        return;
    const auto rows = datVIS[page]->recordset();
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(rows, true))
        return;
    std::shared_ptr<ado::Recordset> clone = rows->clone(ado::adLockReadOnly);
    const QString criterion = mdlWyBaseSQLUtils::SQLNumber(vb::Value(n), vb::Value(PageKeyFieldName(page)), true);
    clone->moveFirst();
    clone->find(criterion, 0, ado::adSearchForward);
    if (!clone->eof())
        tdbVIS[page]->setBookmark(clone->bookmark());
    clone->close();
}

const QList<QAction*>& frmGantroMain::PopupItems(int page) const
{
    switch (page) {
    case PageCurrent:
        return mnuPopupCurrent;
    case PageFuture:
        return mnuPopupFuture;
    case PageHistory:
        return mnuPopupHistory;
    default:
        return mnuPopupBadge;
    }
}

void frmGantroMain::PopupCommandQueue(int menu, int item)
{
    mPopupMenuIndex = qint16(menu);
    mPopupItemIndex = qint16(item);
    tmrPopupMenu->start();
}

void frmGantroMain::tmrPopupMenu_Timer()
{
    ReentryGuard guard(PopupTickBusy);
    if (!guard.entered())
        return;
    tmrPopupMenu->stop();
    if (mPopupRow.key.isNull() || mPopupMenuIndex == -1 || mPopupItemIndex == -1)
        return;
    const PopupRow row = mPopupRow;
    const int menu = mPopupMenuIndex;
    const int item = mPopupItemIndex;
    mPopupMenuIndex = -1;
    mPopupItemIndex = -1;
    mPopupRow = PopupRow{};
    PopupCommandRun(row, menu, item);
}

void frmGantroMain::PopupEmployeeCommand(const PopupRow& row, int page)
{
    if (row.employeeId.isNull())
        return;
    if (mdlGantroEditors::LaunchEmployeeAE(row.employeeId, false, this))
        GridSelectByID(page, row.key);
}

void frmGantroMain::PopupCommandRun(const PopupRow& row, int menu, int item)
{
    if (row.key.isNull())
        return;
    // Every command reads or writes: a data file whose connection was lost
    // (a server restart) is opened again first; one that cannot be opened
    // has had its box, and the command does nothing.
    if (!MainDBReady(MainConnection))
        return;
    const qint32 key = NumToLong(row.key);
    auto print = [&](qint32 mode) {
        bool preview = IsShiftPressed();
        mdlGantroBadges::PrintBadge(MainConnection, key, mode, preview);
    };
    auto expire = [&](bool now) {
        const bool done = now ? mdlGantroEntities::BadgeEntitySetExpired(MainConnection, key, AuditStampNow())
                              : mdlGantroEntities::BadgeEntitySetToBeExpired(MainConnection, key, AuditStampNow());
        if (done)
            VISDataMarkStale(true);
    };

    switch (menu * 10 + item) {
    case PageCurrent * 10 + 0: {
        const vb::Value result = LaunchVisitForm(key, 1);
        if (vb::IsNumeric(result))
            GridSelectByID(PageCurrent, result);
        break;
    }
    case PageCurrent * 10 + 1:
        PopupEmployeeCommand(row, PageCurrent);
        break;
    case PageCurrent * 10 + 3:
        VisitBookout(MainConnection, key, false);
        break;
    case PageCurrent * 10 + 4:
        VisitBookout(MainConnection, key, true);
        break;
    case PageCurrent * 10 + 6:
        print(mdlGantroBadges::BadgeModeVisit);
        break;
    case PageFuture * 10 + 0: {
        const vb::Value result = LaunchBookingForm(row.key);
        if (vb::IsNumeric(result))
            GridSelectByID(PageFuture, result);
        break;
    }
    case PageFuture * 10 + 1:
        PopupEmployeeCommand(row, PageFuture);
        break;
    case PageFuture * 10 + 3:
        LaunchVisitForm(key, 2);
        break;
    case PageFuture * 10 + 5:
        if (ui::MsgBox(QStringLiteral("Cancel future booking"), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion,
                       QStringLiteral("Cancel Future Booking")) == ui::vbYes &&
            mdlGantroEntities::BookingEntityDelete(MainConnection, key))
            PageVISShow(SelectedTabKey(), true, true);
        break;
    case PageFuture * 10 + 7:
        print(mdlGantroBadges::BadgeModeBooking);
        tdbVIS[PageFuture]->view()->viewport()->update();
        break;
    case PageHistory * 10 + 0: {
        const vb::Value result = LaunchVisitForm(key, 6);
        if (vb::IsNumeric(result))
            GridSelectByID(PageHistory, result);
        break;
    }
    case PageHistory * 10 + 1:
        PopupEmployeeCommand(row, PageHistory);
        break;
    case PageBadges * 10 + 0:
        PopupEmployeeCommand(row, PageBadges);
        break;
    case PageBadges * 10 + 2:
        expire(true);
        break;
    case PageBadges * 10 + 3:
        expire(false);
        break;
    case PageBadges * 10 + 4:
        print(mdlGantroBadges::BadgeModeBadge);
        break;
    default:
        // Separators and unknown items.
        break;
    }
}

void frmGantroMain::VisitBookout(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitId, bool admin)
{
    if (mdlGantroMain::VisitBookout(connection, visitId, admin))
        VISDataMarkStale(true);
}

void frmGantroMain::CommandsConnect()
{
    for (int page = 0; page < PageCount; ++page)
        connect(tdbVIS[page], &ui::DataGrid::mouseUp, this,
                [this, page](int button, int shift, double x, double y) { tdbVIS_MouseUp(page, button, shift, x, y); });
    connect(tmrPopupMenu, &QTimer::timeout, this, &frmGantroMain::tmrPopupMenu_Timer);
    for (int index = 0; index < int(cmdAction.size()); ++index)
        connect(cmdAction[index], &QToolButton::clicked, this, [this, index] { cmdAction_Click(index); });
}
