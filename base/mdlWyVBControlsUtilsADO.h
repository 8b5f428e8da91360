#pragma once
// The standard controls' lock from data, and the item data of a standard
// combo box.

#include "platform/vb/Value.h"

class QComboBox;
class QWidget;

namespace ui {
class DataControl;
}

namespace mdlWyVBControlsUtilsADO {

// Locks and colours a text box or combo box (its "locked" and "backColor"
// properties) or locks a check box (Enabled := not locked, no colour). With a
// DataField and an open recordset in the data control, the control counts as
// read-only when the recordset cannot be updated at all, or else when its
// field cannot be written. Reports nothing: an error ends it without
// changing the control.
void ControlLockFromData(ui::DataControl* dataControl, QWidget& control,
                         const vb::Value& readOnlyColour = vb::Value::missing(),
                         const vb::Value& normalColour = vb::Value::missing());

// The ItemData (a Long) of the chosen entry, or the default when none is
// chosen. Traps nothing.
vb::Value VBComboItemDataGet(const QComboBox& combo, const vb::Value& defaultValue);

// Chooses the first entry whose ItemData equals the id (a number); any other
// id, or an id no entry holds, leaves no entry chosen. True, or False after
// an error (shown in the error box), the choice then left as it was.
bool VBComboSyncEntry(QComboBox& combo, const vb::Value& id);

} // namespace mdlWyVBControlsUtilsADO
