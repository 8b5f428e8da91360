// The four list grids' columns: the list switches, the hidden key and
// reference fields, and for each shown field its caption, place, width and
// presentation. A set-up runs once per run, after its list's first load;
// reloads keep the layout the grid has.
//
// Every step stands alone: a field missing from the view gives one report
// (under the set-up's name) per step that names it, and the other columns
// are still set up.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <cmath>
#include <initializer_list>

using namespace mdlGantroCommon;
using namespace mdlWyTrueDBGrid7xOleDBUtils;

// Lays out the list grids from tables. Each init method describes its list as hidden field names
// and an ordered run of shown columns, and VISGridSetup applies both to that page's grid:
// grid-wide switches first, then the hidden fields, then the shown columns. Columns are looked up
// by field name, so the list's rows must be bound beforehand; VISDataListLoad does that and calls
// an init only when no recordset was open before the load. Widths are millimetres in the tables
// and twips in the grid.
void frmGantroMain::VISGridSetup(int page, const QString& location, std::initializer_list<const char*> hidden,
                                 const std::vector<ShownColumn>& shown)
{
    // The page number picks the grid here and the data control in the last step, so both belong to
    // the same list. It is not range-checked; the callers pass the page constants.
    ui::DataGrid& grid = *tdbVIS[page];
    ErrTrap trap;
    // One trap serves the whole set-up, so it is cleared after each report before the next step
    // uses it. The step runs at once, which is why the lambdas may capture loop variables by
    // reference.
    auto step = [&](auto&& f) {
        if (!trap.step(f)) {
            trap.report(location);
            trap.clear();
        }
    };

    // Read once for all date columns. If the read fails the text stays empty, and the date columns
    // are still set up with that empty format.
    QString dateFormat;
    step([&] { dateFormat = SystemDateFormat(true); });
    // The standard set-up comes before the single switches, so that these have the last word where
    // both touch the same setting.
    step([&] { GRIDSetupStandard(grid); });
    step([&] { grid.setMultiSelect(ui::DataGrid::MultiSelectNone); });
    step([&] { grid.setCellTips(ui::DataGrid::CellTipsFloating); });
    // The last column keeps its own width ("IsEmployee" the grid's default):
    // stretched over the rest of the row it would take half the list.
    step([&] { grid.setExtendRightColumn(false); });
    if (page != PageHistory) {
        // The history's rows keep the plain style and their height.
        step([&] { grid.setAllowRowSizing(true); });
        step([&] { grid.setFetchRowStyle(true); });
    }

    // A field named in neither list gets no column step of its own, so a field added to a view
    // needs an entry in one of the two lists.
    for (const char* field : hidden)
        step([&] { GRIDColumnHide(grid.column(QString::fromLatin1(field)), true, false); });

    int position = 0;
    for (const ShownColumn& shownColumn : shown) {
        const QString field = QString::fromLatin1(shownColumn.field);
        step([&] { grid.column(field).setCaption(shownColumn.caption); });
        step([&] { grid.column(field).setOrder(position); });
        // Counted outside the step, so a column that fails still uses up its place: if Messages
        // (1) is missing from the current list, SpecialNeeds is still given 2.
        ++position;
        // A heading is shown whole: the width step widens a column narrower
        // than its caption in the header's font (never narrows it; a column
        // of width 0 stays hidden).
        auto fitHeading = [&](ui::DataGridColumn& column) {
            // Measured from the table's caption, not the one the column holds, so the result does
            // not depend on the caption step having worked.
            const double need = HeadingWidthTwips(grid, shownColumn.caption);
            if (column.width() > 0 && column.width() < need)
                column.setWidth(need);
        };
        switch (shownColumn.kind) {
        case ShownColumn::Plain:
            step([&] {
                // The column is looked up again inside each step: a lookup that throws is then
                // caught by that step, where a reference fetched outside would let the error leave
                // the set-up.
                ui::DataGridColumn& column = grid.column(field);
                // There are 1440 twips to the inch, so 5 mm comes to about 283 twips. That is only
                // the starting width; the heading may raise it.
                column.setWidth(mdlWyBaseNumberUtils::NumMMToTwips(shownColumn.mm));
                fitHeading(column);
            });
            break;
        case ShownColumn::Date:
            step([&] {
                ui::DataGridColumn& column = grid.column(field);
                GRIDColumnAsDate(column, shownColumn.mm, dateFormat);
                GRIDColumnWidthAutoSetDate(column, *this);
                // The heading fit comes last, so that it judges the width the two calls before it
                // have left.
                fitHeading(column);
            });
            break;
        case ShownColumn::Time:
            step([&] {
                ui::DataGridColumn& column = grid.column(field);
                // In VB formats nn stands for minutes, as mm is the month: 14:05:30 shows as
                // 14:05.
                GRIDColumnAsTime(column, shownColumn.mm, QStringLiteral("hh:nn"));
                fitHeading(column);
            });
            break;
        case ShownColumn::Check:
            step([&] {
                ui::DataGridColumn& column = grid.column(field);
                // Here 0 mm means that no width is given, unlike a Plain column, which it would
                // hide. BadgePrinted passes 7 on the future list, while IsEmployee passes a
                // missing value.
                GRIDColumnAsCheckbox(column, shownColumn.mm > 0 ? vb::Value(double(shownColumn.mm)) : vb::Value::missing());
                fitHeading(column);
            });
            break;
        case ShownColumn::Site:
            // A one-site installation shows no site column.
            step([&] {
                ui::DataGridColumn& column = grid.column(field);
                // The width is decided here and the table's mm is not read for this kind. Only a
                // count of exactly 1 gives 0, which the heading fit then leaves alone. The count
                // may have to open the main connection first; if that throws, the column keeps its
                // width.
                const double mm = SitesCountCached() == 1 ? 0 : 15;
                column.setWidth(mdlWyBaseNumberUtils::NumMMToTwips(mm));
                fitHeading(column);
            });
            break;
        }
    }
    step([&] { GRIDCheckRODefault(datVIS[page], grid); });
}

// Adds the header style's margin on both sides of the text and converts the pixels to twips, the
// unit of column widths. With a 60 pixel caption, a margin of 4 and 15 twips to the pixel, the
// result is 68 * 15 = 1020.
double frmGantroMain::HeadingWidthTwips(const ui::DataGrid& grid, const QString& caption)
{
    const QHeaderView* header = grid.view()->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Rounded up, so that a fraction of a twip never makes the column narrower than its heading.
    return std::ceil(ui::pixelsToTwipsX(header->fontMetrics().horizontalAdvance(caption) + 2 * margin));
}

void frmGantroMain::VISGridCurrentInit()
{
    using C = ShownColumn;
    // The caption follows the region setting as it stands when the set-up runs. The field is
    // VehicleReg either way, and the chosen text also sets the column's least width.
    const QString vehicle = CurrentSettings.Region == 2 ? QStringLiteral("Auto Lic. No") : QStringLiteral("Vehicle Reg");
    // The name passed is the one failures are reported under. The order of the rows is the order
    // on screen: VTIndicator gets place 0, DateIn 7 and IsEmployee 11.
    VISGridSetup(PageCurrent, QStringLiteral("VISGridCurrentInit"),
                 {"VisitID", "HostID", "FuncID", "EmployeeID", "CompanyID", "VisitSiteID", "AlertAt", "LogoutAt"},
                 {{"VTIndicator", QStringLiteral("VT"), 5, C::Plain},
                  {"Messages", QStringLiteral("Msgs"), 8, C::Plain},
                  {"SpecialNeeds", QStringLiteral("S.N."), 8, C::Plain},
                  {"VisitorName", QStringLiteral("Visitor Name"), 30, C::Plain},
                  {"CompanyName", QStringLiteral("Company"), 35, C::Plain},
                  {"HostName", QStringLiteral("Host"), 20, C::Plain},
                  {"FunctionName", QStringLiteral("Function"), 20, C::Plain},
                  {"DateIn", QStringLiteral("Date In"), 14, C::Date},
                  {"TimeIn", QStringLiteral("Time In"), 12, C::Time},
                  {"VisitSiteName", QStringLiteral("Site"), 15, C::Site},
                  {"VehicleReg", vehicle, 18, C::Plain},
                  {"IsEmployee", QStringLiteral("IsEmployee"), 0, C::Check}});
}

void frmGantroMain::VISGridFutureInit()
{
    using C = ShownColumn;
    // BookedDate and BookedTime are separate fields, each with its own presentation; CreatedAt is
    // shown with the date presentation only.
    VISGridSetup(PageFuture, QStringLiteral("VISGridFutureInit"),
                 {"BookingID", "BadgeID", "HostID", "FuncID", "EmployeeID", "CompanyID", "BookedSiteID"},
                 {{"VTIndicator", QStringLiteral("VT"), 5, C::Plain},
                  {"Messages", QStringLiteral("Msgs"), 8, C::Plain},
                  {"SpecialNeeds", QStringLiteral("S.N.Needs"), 8, C::Plain},
                  {"VisitorName", QStringLiteral("Visitor Name"), 30, C::Plain},
                  {"CompanyName", QStringLiteral("Company"), 35, C::Plain},
                  {"HostName", QStringLiteral("Host"), 20, C::Plain},
                  {"FunctionName", QStringLiteral("Function"), 20, C::Plain},
                  {"BookedDate", QStringLiteral("Date"), 14, C::Date},
                  {"BookedTime", QStringLiteral("Time"), 12, C::Time},
                  {"BookedSiteName", QStringLiteral("Site"), 15, C::Site},
                  {"CreatedAt", QStringLiteral("Created"), 14, C::Date},
                  {"BadgePrinted", QStringLiteral("PPB"), 7, C::Check},
                  {"IsEmployee", QStringLiteral("IsEmployee"), 0, C::Check}});
}

void frmGantroMain::VISGridHistoryInit()
{
    using C = ShownColumn;
    // PageHistory is the page for which VISGridSetup leaves out row sizing and row styles. The
    // site comes second here, so the places differ from those of the current list.
    VISGridSetup(PageHistory, QStringLiteral("VISGridHistoryInit"),
                 {"HistoricID", "HostID", "FuncID", "EmployeeID", "CompanyID", "VisitSiteID"},
                 {{"VTIndicator", QStringLiteral("VT"), 5, C::Plain},
                  {"VisitSiteName", QStringLiteral("Site"), 15, C::Site},
                  {"VisitorName", QStringLiteral("Visitor Name"), 30, C::Plain},
                  {"CompanyName", QStringLiteral("Company"), 35, C::Plain},
                  {"HostName", QStringLiteral("Host"), 30, C::Plain},
                  {"FunctionName", QStringLiteral("Function"), 20, C::Plain},
                  {"DateIn", QStringLiteral("Date In"), 14, C::Date},
                  {"TimeIn", QStringLiteral("Time In"), 12, C::Time},
                  {"DateOut", QStringLiteral("Date Out"), 14, C::Date},
                  {"TimeOut", QStringLiteral("Time Out"), 13, C::Time},
                  {"BookoutMode", QStringLiteral("BM"), 6, C::Plain},
                  {"IsEmployee", QStringLiteral("IsEmployee"), 0, C::Check}});
}

void frmGantroMain::VISGridBadgesInit()
{
    using C = ShownColumn;
    // BadgePrinted has 0 here and so gets no width of its own, unlike on the future list. Both
    // validity fields use the date presentation.
    VISGridSetup(PageBadges, QStringLiteral("VISGridBadgesInit"),
                 {"BadgeID", "VisitorID", "VTID", "BadgeSiteID", "CompanyID", "EmployeeID", "AlertOnOverStay"},
                 {{"VTIndicator", QStringLiteral("VT"), 5, C::Plain},
                  {"BadgeSiteName", QStringLiteral("Site"), 15, C::Site},
                  {"Messages", QStringLiteral("Msgs"), 8, C::Plain},
                  {"SpecialNeeds", QStringLiteral("S.N."), 8, C::Plain},
                  {"VisitorName", QStringLiteral("Visitor Name"), 30, C::Plain},
                  {"CompanyName", QStringLiteral("Company"), 35, C::Plain},
                  {"ValidFrom", QStringLiteral("Valid From"), 14, C::Date},
                  {"ExpiresAt", QStringLiteral("Expires At"), 16, C::Date},
                  {"ToBeExpired", QStringLiteral("T.B.E."), 10, C::Check},
                  {"BadgePrinted", QStringLiteral("BadgePrinted"), 0, C::Check},
                  {"IsEmployee", QStringLiteral("IsEmployee"), 0, C::Check}});
}
