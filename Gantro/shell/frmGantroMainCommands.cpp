// The side bar's commands and the launchers of the main window's dialogs:
// the visit dialog, the booking dialog and the properties window, each shown
// modally over the window with the refresh timer paused, and the site
// chooser of the Sites menu. A launcher that saved something marks every
// list stale and reloads the visible one; the visit and booking launchers
// hand back the row the dialog ended on, for the caller to select.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/badges/mdlWyGTAppsCamUtils.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroGoodScanNotice.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/GantroLaunchers.h"
#include "Gantro/properties/frmGantroProperties.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "Gantro/visits/frmGantroBookingAE.h"
#include "Gantro/visits/frmGantroVisitAE.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QPointer>
#include <QToolButton>

#include <memory>

using namespace mdlGantroCommon;
using mdlWyBaseNumberUtils::NumToLong;

namespace {

// "Traps and goes on" under one location: each failing step is reported at
// once and the next one runs.
class ReportingTrap {
public:
    explicit ReportingTrap(QString location) : location_(std::move(location)) {}
    template <class F>
    bool step(F&& f)
    {
        if (trap_.step(std::forward<F>(f)))
            return true;
        trap_.report(location_);
        trap_.clear();
        return false;
    }

private:
    QString location_;
    ErrTrap trap_;
};

// A dialog deleted when the launcher returns, whatever happened.
template <class D>
struct OwnedDialog {
    QPointer<D> dialog;
    ~OwnedDialog() { delete dialog.data(); }
    D& operator*() const
    {
        if (!dialog)
            throw vb::RuntimeError(91);
        return *dialog;
    }
};

} // namespace

void frmGantroMain::cmdAction_Click(int index)
{
    ReentryGuard guard(SideBarBusy);
    if (!guard.entered())
        return;
    switch (index) {
    case 0:
        mdlWyGTAppsCamUtils::LaunchCameraConfig(this);
        break;
    case 1:
        BookIn();
        break;
    case 2:
        PanicListPrint();
        break;
    default:
        break;
    }
}

void frmGantroMain::BookIn()
{
    int page = -1;
    const QString key = SelectedTabKey();
    if (key.isEmpty())
        return;
    page = PageIndexFromKey(key);
    vb::Value result = vb::Value::null();
    if (page == PageCurrent)
        result = LaunchVisitForm(0, 1);
    else if (page == PageFuture)
        result = LaunchBookingForm(vb::Value::null());
    else
        return;
    if (vb::IsNumeric(result))
        GridSelectByID(page, result);
}

vb::Value frmGantroMain::LaunchVisitForm(qint32 id, qint16 mode)
{
    vb::Value result = vb::Value::null();
    if (CurrentUserSecurity.SecLevel < kLevelEditor)
        return result;
    // The dialog reads its lists and its record as it is made: a data file
    // whose connection was lost is opened again first; one that cannot be
    // opened has had its box, and no dialog opens on nothing.
    if (!MainDBReady(MainConnection))
        return result;
    AutoRefreshPause pause(*this);
    ReportingTrap trap(QStringLiteral("LaunchVisitForm"));
    OwnedDialog<GantroVisits::frmGantroVisitAE> form;
    const bool created = trap.step([&] { form.dialog = new GantroVisits::frmGantroVisitAE(this); });
    bool toShow = false;
    trap.step([&] {
        switch (mode) {
        case 1:
            (*form).setVisitID(id == 0 ? vb::Value::null() : vb::Value(id));
            toShow = true;
            break;
        case 2:
            if (id > 0) {
                (*form).setBookingID(vb::Value(id));
                toShow = true;
            }
            break;
        case 6:
            if (id > 0) {
                (*form).setHistoricID(vb::Value(id));
                toShow = true;
            }
            break;
        default:
            break;
        }
    });
    trap.step([&] {
        (*form).setDataChanged(false);
        (*form).setBadgePrinted(false);
    });
    // A record or list that could not be read has been told: the dialog
    // would show it empty, or as not there.
    trap.step([&] { toShow = toShow && !(*form).logic().LoadFailed() && !(*form).pickLists().readFailed(); });
    if (created && toShow)
        trap.step([&] { ui::modalDialog(ui::ModalDialogRequest{&*form}); });
    bool changed = false;
    trap.step([&] { changed = (*form).DataChanged(); });
    qint32 newId = 0;
    trap.step([&] {
        if (mode == 1 || mode == 2)
            newId = NumToLong((*form).VisitID());
        else if (mode == 6)
            newId = NumToLong((*form).HistoricID());
    });
    delete form.dialog.data();
    if (changed)
        trap.step([&] { VISDataMarkStale(true); });
    if (newId != 0)
        result = vb::Value(newId);
    return result;
}

vb::Value frmGantroMain::LaunchBookingForm(const vb::Value& id)
{
    vb::Value result = vb::Value::null();
    // No rights test here: the booking dialog itself decides what the
    // operator may change. As for the visit dialog, the data file first.
    if (!MainDBReady(MainConnection))
        return result;
    AutoRefreshPause pause(*this);
    ReportingTrap trap(QStringLiteral("LaunchBookingForm"));
    OwnedDialog<GantroVisits::frmGantroBookingAE> form;
    const bool created = trap.step([&] { form.dialog = new GantroVisits::frmGantroBookingAE(this); });
    trap.step([&] {
        (*form).setBookingID(id);
        (*form).setDataChanged(false);
        (*form).setReadOnly(false);
        (*form).setBadgePrinted(false);
    });
    bool toShow = created;
    trap.step([&] { toShow = toShow && !(*form).logic().LoadFailed() && !(*form).pickLists().readFailed(); });
    if (toShow)
        trap.step([&] { ui::modalDialog(ui::ModalDialogRequest{&*form}); });
    bool changed = false;
    trap.step([&] { changed = (*form).DataChanged(); });
    qint32 newId = 0;
    trap.step([&] { newId = NumToLong((*form).BookingID()); });
    delete form.dialog.data();
    if (changed)
        trap.step([&] { VISDataMarkStale(true); });
    if (newId != 0)
        result = vb::Value(newId);
    return result;
}

vb::Value frmGantroMain::LaunchProperties(mdlWyADOUtils::ADOConnectionInfo& connection)
{
    AutoRefreshPause pause(*this);
    bool changed = false;
    bool moved = false;
    {
        auto form = std::make_unique<mdlGantroProperties::frmGantroProperties>(this);
        // A new data folder is tried from the window itself, so that the
        // editors it opens afterwards work on the new file; the desk moves
        // only when the operator is accepted there.
        form->setDataFolderChanger([&connection](const QString& folder, const QString& boxTail) {
            return mdlGantroMain::DATAFolderChange(connection, folder, boxTail);
        });
        form->Form_Load();
        form->setDataChanged(false);
        ui::modalDialog(ui::ModalDialogRequest{form.get()});
        changed = form->DataChanged();
        moved = form->DataFolderMoved();
    }
    if (changed) {
        // The installation number is that of the file the desk is on now.
        CurrentSettings = SettingsLoad(connection);
        // On another data file the operator was established there when the
        // desk moved, with that file's boxes; on the same file the rights
        // are read again in case they changed meanwhile.
        if (!moved)
            GantvoLoadUserDetails(MainConnection, CurrentOperatorId(), false, false);
        PicCacheDirSet(CurrentSettings.DataPath);
        UISetupRights();
        mSitesCount = 0;
        // Another data file's sites are other sites: its view starts on the
        // operator's own site.
        UISetupSitesMenu(moved);
        if (moved) {
            UISetupAllPages(true);
            UISetupSideBarImage();
        }
        setWindowTitle(AppTitle());
    }
    if (moved)
        VISDataMarkStale(true);
    return vb::Value::null();
}

void frmGantroMain::SiteChange()
{
    qint32 selected = 0;
    if (!mdlGantroEditors::LaunchSiteChanger(vb::Value(CurrentSiteID), this, selected))
        return;
    CurrentSiteID = selected > 0 ? selected : 1;
    VISDataMarkStale(true);
}
