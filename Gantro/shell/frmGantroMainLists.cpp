// The four lists' loaders and the cached number of sites. Each loader reads
// its list's view into a disconnected read-only recordset when the list is
// stale, keeps the grid's layout, filter, sort and row across a reload, and
// keeps the refresh cycle's state: a load that succeeds restarts the five
// minutes and serves a pending good-scan refresh; a load that fails leaves
// the list stale and the rows shown before in place.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "base/ErrTrap.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"

using namespace mdlGantroCommon;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString listStatement(const QString& select, const QString& from, const QString& order)
{
    return select + kCrLf + from + kCrLf + order;
}

} // namespace

void frmGantroMain::VISDataListLoad(int page, const QString& statement, const QString& location)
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
    mdlWyTrueDBGrid7xOleDBUtils::GRIDFormat kept;
    if (earlier) {
        step([&] {
            grid->holdFields();
            kept = mdlWyTrueDBGrid7xOleDBUtils::GRIDFormatGetBound(data, *grid, PageKeyFieldName(page));
        });
    }

    mdlWyADOUtils::RecordsetPtr rows;
    step([&] {
        rows = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection, statement,
                                                        mdlWyADOUtils::WyADOCursorClientKeyset, true);
    });
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(rows, false)) {
        // The statement could not run (its box has been shown): the list
        // stays stale, the rows read before stay on show, the refresh time
        // keeps its value, and automatic loads wait for the normal cycle.
        mAutoLoadsHeld = true;
        mLoadFailedAt = ui::Now();
        return;
    }
    step([&] {
        rows->disconnect();
        data->setRecordset(rows);
    });

    mLastRefreshAt = ui::Now();
    mScanRefreshPending = false;
    mListStale[page] = false;
    mAutoLoadsHeld = false;

    if (earlier)
        step([&] { mdlWyTrueDBGrid7xOleDBUtils::GRIDFormatSetBound(data, *grid, kept); });
    emit listLoaded(page);
}

void frmGantroMain::VISDataCurrentLoad()
{
    VISDataListLoad(PageCurrent,
                    listStatement(QStringLiteral("SELECT VisitID, VTIndicator, VisitorName, CompanyID, CompanyName, VehicleReg"
                                                 ", HostID, HostName, FuncID, FunctionName"
                                                 ", DateIn, TimeIn, IsEmployee, EmployeeID, Messages, SpecialNeeds"
                                                 ", VisitSiteID, VisitSiteName, AlertAt, LogoutAt"),
                                  QStringLiteral("FROM vwVisitsCurrent"), QStringLiteral("ORDER BY VisitID;")),
                    QStringLiteral("VISDataCurrentLoad"));
}

void frmGantroMain::VISDataFutureLoad()
{
    VISDataListLoad(PageFuture,
                    listStatement(QStringLiteral("SELECT BookingID, BadgeID, VTIndicator, VisitorName, CompanyID, CompanyName, "
                                                 "HostID, HostName"
                                                 ", BookedDate, BookedTime, CreatedAt, BadgePrinted, IsEmployee, EmployeeID"
                                                 ", Messages, SpecialNeeds, BookedSiteID, BookedSiteName, FuncID, FunctionName"),
                                  QStringLiteral("FROM vwVisitsFuture"),
                                  QStringLiteral("ORDER BY BookedDate ASC, BookedTime ASC;")),
                    QStringLiteral("VISDataFutureLoad"));
}

void frmGantroMain::VISDataHistoryLoad()
{
    VISDataListLoad(PageHistory,
                    listStatement(QStringLiteral("SELECT HistoricID, VTIndicator, VisitorName, CompanyID, CompanyName"
                                                 ", HostID, HostName, FuncID, FunctionName"
                                                 ", DateIn, TimeIn, DateOut, TimeOut, BookoutMode, IsEmployee, EmployeeID"
                                                 ", VisitSiteID, VisitSiteName"),
                                  QStringLiteral("FROM vwVisitsHistory"),
                                  QStringLiteral("ORDER BY DateIn DESC, TimeIn DESC;")),
                    QStringLiteral("VISDataHistoryLoad"));
}

void frmGantroMain::VISDataBadgesLoad()
{
    VISDataListLoad(PageBadges,
                    listStatement(QStringLiteral("SELECT BadgeID, VisitorID, VisitorName, IsEmployee, EmployeeID, VTID, VTIndicator"
                                                 ", CompanyID, CompanyName, BadgePrinted, BadgeSiteID, BadgeSiteName, AlertOnOverStay"
                                                 ", Messages, SpecialNeeds, ValidFrom, ToBeExpired, ExpiresAt"),
                                  QStringLiteral("FROM vwVisitsBadges"), QStringLiteral("ORDER BY BadgeID;")),
                    QStringLiteral("VISDataBadgesLoad"));
}

qint32 frmGantroMain::SitesCountCached()
{
    if (mSitesCount == 0) {
        MainDBOpen(MainConnection, false);
        mSitesCount = SitesGetCount(MainConnection);
    }
    return mSitesCount;
}
