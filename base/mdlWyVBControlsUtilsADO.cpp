/*
 * Carries the read-only state of bound data over to standard Qt controls, and translates between a
 * combo box's entries and their numeric item data. Text and combo boxes are reached by property
 * name, check boxes through their enabled state. The two functions that change a control work out
 * the result in trapped steps first and apply it last.
 */
#include "base/mdlWyVBControlsUtilsADO.h"

#include "base/ErrTrap.h"
#include "base/WyBoundFieldLock.h"
#include "base/WyOleColourArg.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/LockableControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVariant>

namespace mdlWyVBControlsUtilsADO {

namespace {
using WyOleColourArg::kNormalDefault;
using WyOleColourArg::kReadOnlyDefault;

// A member the control must have, read through the property system; a
// control without it raises 438 as a late-bound call would.
QVariant member(const QWidget& control, const char* name)
{
    const QVariant v = control.property(name);
    if (!v.isValid())
        throw vb::RuntimeError(vb::errNoSuchMember);
    return v;
}
} // namespace

void ControlLockFromData(ui::DataControl* dataControl, QWidget& control, const vb::Value& readOnlyColour,
                         const vb::Value& normalColour)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    auto* check = qobject_cast<QCheckBox*>(&control);
    quint32 readOnly = kReadOnlyDefault, normal = kNormalDefault;
    bool locked = false, dataReadOnly = false;
    QString field;
    trap.step([&] {
        readOnly = WyOleColourArg::colourOrDefault(readOnlyColour, kReadOnlyDefault);
        normal = WyOleColourArg::colourOrDefault(normalColour, kNormalDefault);
    });
    trap.step([&] {
        if (check) {
            locked = !ui::ownEnabled(*check);
        } else {
            locked = member(control, "locked").toBool();
            // Read only to prove that the property exists: setProperty with an undeclared name
            // would quietly add a dynamic property instead of failing.
            member(control, "backColor");
        }
    });
    trap.step([&] {
        // A plain check box has no DataField of ours: it is bound to nothing.
        const QVariant f = control.property("dataField");
        if (!f.isValid() && !check)
            throw vb::RuntimeError(vb::errNoSuchMember);
        field = f.toString();
    });
    // A recordset that cannot be updated at all locks the control whatever
    // its field.
    trap.step([&] { dataReadOnly = WyBoundFieldLock::fieldIsReadOnly(dataControl, field, true); });
    if (trap.failed())
        return;
    // A control that is already locked, or a check box already disabled, stays so even when the
    // field can be written.
    locked = locked || dataReadOnly;
    if (check) {
        check->setEnabled(!locked);
        return;
    }
    control.setProperty("locked", locked);
    control.setProperty("backColor", QVariant::fromValue<quint32>(locked ? readOnly : normal));
}

vb::Value VBComboItemDataGet(const QComboBox& combo, const vb::Value& defaultValue)
{
    if (combo.currentIndex() != -1)
        return vb::Value(ui::comboItemData(combo, combo.currentIndex()));
    return defaultValue;
}

bool VBComboSyncEntry(QComboBox& combo, const vb::Value& id)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    // Qt's index for no entry; it remains for an id that is not a number, an empty combo box or an
    // id without a match.
    int index = -1;
    trap.step([&] {
        if (mdlWyBaseNumberUtils::NumIsNumber(id) && combo.count() > 0) {
            const qint32 n = mdlWyBaseNumberUtils::NumToLong(id);
            for (int i = 0; i < combo.count(); ++i) {
                // The first match wins: with item data 5, 7, 7 the id 7 chooses index 1.
                if (ui::comboItemData(combo, i) == n) {
                    index = i;
                    break;
                }
            }
        }
    });
    // Kept apart from the search, so that an error there skips this step and the old choice
    // stands. A changed index emits Qt's signals, so connected slots run inside the step.
    trap.step([&] { combo.setCurrentIndex(index); });
    if (trap.failed()) {
        trap.report(QStringLiteral("VBComboSyncEntry"));
        return false;
    }
    return true;
}

} // namespace mdlWyVBControlsUtilsADO
