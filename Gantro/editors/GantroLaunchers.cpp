/*
 * Opens the editor dialogs and turns their outcome into a yes or no for the caller. Each launcher
 * resets its output value where its contract asks for that, then runs its body inside launch. The
 * body creates the dialog in a DialogHolder, sets the inputs, blocks in show until the dialog is
 * hidden, and reads the outputs while the dialog still exists. The ID is set last, because in
 * these editors that step loads the data.
 */
#include "Gantro/editors/GantroLaunchers.h"

#include "Gantro/editors/frmGantroCompAE.h"
#include "Gantro/editors/frmGantroEmployeeAE.h"
#include "Gantro/editors/frmGantroHostAE.h"
#include "Gantro/editors/frmGantroSiteChange.h"
#include "Gantro/editors/frmGantroSiteE.h"

#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "entities/EntityFrame.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/RuntimeError.h"

#include <QPointer>

#include <memory>

namespace mdlGantroEditors {

namespace {

// Runs a launcher's body; a run-time error is reported under the
// launcher's name and gives True, whatever the dialog reported.
template <typename F>
bool launch(const QString& location, F&& body)
{
    // A RuntimeError goes to the report as it is; another standard exception has only its text, so
    // it is wrapped as error 5 first.
    try {
        return body();
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, location);
    } catch (const std::exception& e) {
        mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(5, QString::fromUtf8(e.what())), location);
    }
    return true;
}

// The dialog is deleted when the launcher returns, also after an error.
template <typename D>
struct DialogHolder {
    // A QPointer turns null when Qt deletes the dialog early, for instance with its owner during
    // the modal loop; the destructor then deletes nothing.
    QPointer<D> dialog;
    explicit DialogHolder(QWidget* owner) : dialog(new D(owner)) {}
    ~DialogHolder() { delete dialog.data(); }
    D* operator->() const
    {
        // Error 91 ends up in launch, so a vanished dialog is reported rather than dereferenced.
        if (!dialog)
            throw vb::RuntimeError(91);
        return dialog.data();
    }
};

void show(QDialog* dialog)
{
    ui::modalDialog(ui::ModalDialogRequest{dialog});
}

} // namespace

bool LaunchCompanyEdit(const vb::Value& companyId, QWidget* owner, vb::Value* newCompanyId)
{
    // Reset outside launch, so an error still leaves Null here although the launcher answers True.
    if (newCompanyId)
        *newCompanyId = vb::Value::null();
    return launch(QStringLiteral("LaunchCompanyEdit"), [&] {
        DialogHolder<frmGantroCompAE> form(owner);
        form->setDataChanged(false);
        // The editor starts read-only and applies this flag while the ID is being set, so the flag
        // has to come first.
        form->setReadOnly(false);
        // Null or an ID not above 0 asks for a new company: the editor adds
        // exactly when its ID is Null.
        form->setCompanyID(mdlGantroEntities::GenericREFIsSet(companyId) ? companyId : vb::Value::null());
        show(form.dialog);
        const bool changed = form->DataChanged();
        const qint32 id = mdlWyBaseNumberUtils::NumToLong(form->CompanyID());
        if (changed && newCompanyId)
            *newCompanyId = vb::Value(id);
        return changed;
    });
}

bool LaunchSiteChanger(const vb::Value& siteId, QWidget* owner, qint32& selectedSiteId)
{
    // Cleared before anything can fail: a caller that gets True and 0 knows that no site was
    // chosen.
    selectedSiteId = 0;
    return launch(QStringLiteral("LaunchSiteChanger"), [&] {
        DialogHolder<frmGantroSiteChange> form(owner);
        form->setDataChanged(false);
        form->setSiteID(siteId);
        show(form.dialog);
        const bool changed = form->DataChanged();
        const qint32 chosen = mdlWyBaseNumberUtils::NumToLong(form->SelectedSiteID());
        if (changed && chosen > 0)
            selectedSiteId = chosen;
        return changed;
    });
}

bool LaunchSiteEdit(const vb::Value& siteId, QWidget* owner)
{
    return launch(QStringLiteral("LaunchSiteEdit"), [&] {
        DialogHolder<frmGantroSiteE> form(owner);
        form->setDataChanged(false);
        form->setReadOnly(false);
        form->setSiteID(siteId);
        show(form.dialog);
        return form->DataChanged();
    });
}

bool LaunchEmployeeAE(const vb::Value& employeeId, bool readOnly, QWidget* owner, vb::Value* newEmployeeId)
{
    return launch(QStringLiteral("LaunchEmployeeAE"), [&] {
        DialogHolder<frmGantroEmployeeAE> form(owner);
        form->setDataChanged(false);
        form->setReadOnly(readOnly);
        // Null or an ID not above 0 asks for a new employee: the editor adds
        // exactly when its ID is Null or empty.
        form->setEmployeeID(mdlGantroEntities::GenericREFIsSet(employeeId) ? employeeId : vb::Value::null());
        show(form.dialog);
        const bool changed = form->DataChanged();
        const qint32 id = mdlWyBaseNumberUtils::NumToLong(form->EmployeeID());
        // Filled just for a creation: called with Null and saved as 57 it gives 57, but called
        // with 57 it leaves the caller's variable alone.
        if (changed && !mdlGantroEntities::GenericREFIsSet(employeeId) && id > 0 && newEmployeeId)
            *newEmployeeId = vb::Value(id);
        return changed;
    });
}

bool LaunchHostEdit(const vb::Value& hostId, QWidget* owner, vb::Value* hostIdOut)
{
    if (hostIdOut)
        *hostIdOut = vb::Value::null();
    return launch(QStringLiteral("LaunchHostEdit"), [&] {
        DialogHolder<frmGantroHostAE> form(owner);
        form->setDataChanged(false);
        form->setReadOnly(false);
        form->setHostID(hostId);
        show(form.dialog);
        const bool changed = form->DataChanged();
        const qint32 id = mdlWyBaseNumberUtils::NumToLong(form->HostID());
        // Written even when nothing was saved; a Null that remains means an error stopped the
        // launcher before this point.
        if (hostIdOut)
            *hostIdOut = vb::Value(id);
        return changed;
    });
}

} // namespace mdlGantroEditors
