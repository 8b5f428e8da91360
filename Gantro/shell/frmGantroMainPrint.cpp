// Printing a list through the grid's print preview, and the panic list: the
// current visitors of every site the operator may see, sorted by site and
// name, with the current list put back as it was afterwards.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroPrintFailure.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "base/ErrTrap.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/print/Printer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridColumn.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Format.h"

#include <QAction>
#include <QComboBox>

#include <cmath>
#include <vector>

using namespace mdlGantroCommon;
using namespace mdlWyTrueDBGrid7xOleDBUtils;

QString frmGantroMain::PrintTitle(int page, bool panic)
{
    if (page == PageCurrent && panic) {
        const vb::Value now(ui::Now());
        return QStringLiteral("Panic List Report - ") + vb::Format(now, QStringLiteral("Medium Time"))
               + QLatin1Char(' ') + vb::Format(now, QStringLiteral("Long Date"));
    }
    switch (page) {
    case PageCurrent: return QStringLiteral("Current Visitors Report");
    case PageFuture: return QStringLiteral("Future Bookings Report");
    case PageHistory: return QStringLiteral("History Report");
    case PageBadges: return QStringLiteral("Active Badges Report");
    default: return QString();
    }
}

namespace {

// The panic list leaves out the messages and special-needs columns; they
// come back as they were however the print ends (printed, cancelled, an
// error on the way).
class PanicColumnsHidden {
public:
    PanicColumnsHidden(ui::DataGrid& grid, bool hide) : grid_(grid)
    {
        if (!hide)
            return;
        for (const char* field : {"Messages", "SpecialNeeds"}) {
            ui::DataGridColumn* column = grid_.findColumn(QString::fromLatin1(field));
            if (!column || !column->visible())
                continue;
            column->setVisible(false);
            hidden_.push_back(QString::fromLatin1(field));
        }
    }
    ~PanicColumnsHidden()
    {
        for (const QString& field : hidden_)
            if (ui::DataGridColumn* column = grid_.findColumn(field))
                column->setVisible(true);
    }
    PanicColumnsHidden(const PanicColumnsHidden&) = delete;
    PanicColumnsHidden& operator=(const PanicColumnsHidden&) = delete;

private:
    ui::DataGrid& grid_;
    std::vector<QString> hidden_;
};

// When rows were read, as a report title tells it: the time, and the date
// too when it was not today.
QString ReadTimeText(const vb::Date& at)
{
    const vb::Value when(at);
    QString text = vb::Format(when, QStringLiteral("Medium Time"));
    if (std::floor(at.serial) != std::floor(vb::Date(ui::Now()).serial))
        text += QLatin1Char(' ') + vb::Format(when, QStringLiteral("Long Date"));
    return text;
}

} // namespace

void frmGantroMain::ControlPrintGrid(int page, bool panic)
{
    const QString location = QStringLiteral("ControlPrintGrid");
    ErrTrap trap;
    auto step = [&](auto&& f) {
        if (!trap.step(f)) {
            trap.report(location);
            trap.clear();
        }
    };
    if (page < 0 || page >= PageCount)
        return;
    // No automatic reload while the preview is open; back on at every exit.
    AutoRefreshPause pause(*this);
    ui::DataGrid& grid = *tdbVIS[page];

    {
        // A list that cannot be read is told below, in the print's own box.
        QuietListLoads quiet(*this);
        step([&] { VISDataLoad(page, true); });
    }
    QString title;
    step([&] { title = PrintTitle(page, panic); });

    // A list that could not be read again prints the rows last read, and
    // says when they were read and why they were not read again; a list
    // never read prints nothing.
    if (mListReadFailed[page]) {
        const bool kept = mdlWyADOUtils::WyADORecordsetIsOpen(datVIS[page]->recordset(), false)
                          && mListReadAt[page].serial != 0;
        const QString cause = mListReadCause[page].description;
        if (!kept) {
            ui::MsgBox(QStringLiteral("The list could not be read, so it cannot be printed.")
                           + (cause.isEmpty() ? QString() : QStringLiteral("\r\n") + cause),
                       ui::vbExclamation, title);
            return;
        }
        const QString readAt = ReadTimeText(mListReadAt[page]);
        ui::MsgBox(QStringLiteral("The list could not be read again.\r\n")
                       + (cause.isEmpty() ? QString() : cause + QStringLiteral("\r\n"))
                       + QStringLiteral("The list printed is the one read at ") + readAt + QStringLiteral("."),
                   ui::vbExclamation, title);
        title += QStringLiteral(" (list as read at ") + readAt + QLatin1Char(')');
    }

    PanicColumnsHidden panicColumns(grid, panic && page == PageCurrent);
    step([&] { GRIDSetupPrintInfo(grid, QStringLiteral("\\t") + title, true); });
    step([&] {
        const QString device = CurrentSettings.ReportsDeviceName;
        if (device.isEmpty() || device.compare(QStringLiteral("<Default>"), Qt::CaseInsensitive) == 0) {
            grid.setPrinterName(QString());
            return;
        }
        grid.setPrinterName(device);
        if (grid.printerName().compare(device, Qt::CaseInsensitive) != 0)
            ui::MsgBox(QStringLiteral("WARNING: Unable to use printer called '") + device + QStringLiteral("'.\r\n")
                           + QStringLiteral("Continuing, using the default printer!"),
                       ui::vbExclamation);
    });
    step([&] {
        grid.printInfo().previewCaption = QStringLiteral("PREVIEW - ") + title;
        grid.printInfo().previewInitZoom = 0; // the whole page
    });
    step([&] {
        if (grid.rowCount() == 0) {
            ui::MsgBox(QStringLiteral("Nothing to print!"), ui::vbInformation, title);
        } else if (!grid.printPreview()) {
            // The print asked for from the preview could not start.
            mdlGantroCommon::PrintFailureReport(print::printHandler().lastFailure(), QLatin1Char('\'') + title
                                                + QLatin1Char('\''), location);
        }
    });
}

void frmGantroMain::PanicListPrint()
{
    ReentryGuard once(PanicListBusy);
    if (!once.entered())
        return;
    // The combo and menu changes below raise no reload of their own, and no
    // refresh tick runs meanwhile.
    BusyScope busy(mBusy);

    ui::DataControl* data = datVIS[PageCurrent];
    ui::DataGrid& grid = *tdbVIS[PageCurrent];
    const bool allSitesWas = mnuSites.size() > 1 && mnuSites[1]->isChecked();
    const vb::Value filterCodeWas =
        mdlWyVBControlsUtilsADO::VBComboItemDataGet(*cboFilters[PageCurrent], vb::Value(0));

    // A list never read in this run (an operator without the Current page,
    // or one who never opened it) is read first, so that its rows can be
    // sorted by site and name like any other panic list.
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(data->recordset(), false)) {
        QuietListLoads quiet(*this); // the print tells a list that cannot be read
        ErrTrap trap;
        if (!trap.step([&] { VISDataLoad(PageCurrent, true); }))
            trap.report(QStringLiteral("PanicListPrint"));
    }
    const bool wasOpen = mdlWyADOUtils::WyADORecordsetIsOpen(data->recordset(), false);
    GRIDFormat position;
    if (wasOpen)
        position = GRIDFormatGetBound(data, grid, QStringLiteral("VisitID"));

    if (mnuSites.size() > 1)
        mnuSites[1]->setChecked(CurrentUserSecurity.CanChangeSite);
    mdlWyVBControlsUtilsADO::VBComboSyncEntry(*cboFilters[PageCurrent], vb::Value(0));
    if (wasOpen)
        GRIDFilterSortApply(data, grid, vb::Value(0), vb::Value::missing(), vb::Value(QStringLiteral("VisitSiteID, VisitorName")));

    // The alert times are made current on a data file that is open (opened
    // again after a server restart); otherwise the print tells why the list
    // is the one read before.
    if (MainDBReady(MainConnection, OpenFailureReport::LogOnly))
        GantroVisitLogoutsCheck(MainConnection, 0, 0, false);
    ControlPrintGrid(PageCurrent, true);

    mdlWyVBControlsUtilsADO::VBComboSyncEntry(*cboFilters[PageCurrent], filterCodeWas);
    if (mnuSites.size() > 1)
        mnuSites[1]->setChecked(allSitesWas);
    if (wasOpen) {
        GRIDFilterSortApply(data, grid, position.Filter, vb::Value::missing(), position.Sort);
        {
            QuietListLoads quiet(*this); // the print has told a list that cannot be read
            VISDataLoad(PageCurrent, true);
        }
        GRIDFormatSetBound(data, grid, position);
    }
}
