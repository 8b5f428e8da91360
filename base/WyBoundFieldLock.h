#pragma once
// The data side of the lock-and-colour procedures of the inputs, the
// drop-down lists and the standard controls: whether the recordset held by a
// data control forbids writing the field a control is bound to.

#include "base/mdlWyADOUtils.h"
#include "platform/ado/Types.h"
#include "platform/ui/DataControl.h"
#include "platform/vb/RuntimeError.h"

#include <QString>

namespace WyBoundFieldLock {

// False without a data control (nullptr), without a field or without an open
// recordset: the control is then judged by its own switch alone. With
// wholeRecordset, a recordset that cannot be updated at all forbids every
// field. A field the recordset lacks raises, as reading it would.
inline bool fieldIsReadOnly(ui::DataControl* dataControl, const QString& field, bool wholeRecordset = false)
{
    if (!dataControl || field.isEmpty())
        return false;
    const auto rs = dataControl->recordset();
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false))
        return false;
    if (wholeRecordset && !mdlWyADOUtils::WyADORecordsetCanUpdate(rs))
        return true;
    const ado::FieldInfo* f = mdlWyADOUtils::WyADOField(rs, field);
    if (!f)
        throw vb::RuntimeError(ado::adErrItemNotFound,
                               QStringLiteral("Item cannot be found in the collection corresponding to the "
                                              "requested name or ordinal."));
    return !mdlWyADOUtils::WyADOFieldIsUpdatable(f);
}

} // namespace WyBoundFieldLock
