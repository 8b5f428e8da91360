#pragma once
// The fields of the current row, by name, as the foundation's record helpers
// read and write them (audit stamps, address and contact lines). The
// client-cursor Recordset implements it; tests may use a plain map.

#include "platform/vb/Value.h"

#include <QString>

namespace ado {

class RowFields {
public:
    virtual ~RowFields() = default;
    // True when the row has a field of that name (names compare without case).
    virtual bool hasField(const QString& name) const = 0;
    // The field's current value; throws vb::RuntimeError 3265 ("Item cannot be
    // found in the collection corresponding to the requested name or
    // ordinal.") for an unknown name.
    virtual vb::Value fieldValue(const QString& name) const = 0;
    // Sets the field's value in the pending row; throws vb::RuntimeError for
    // an unknown name, a field that cannot be updated, or a value the field
    // cannot hold.
    virtual void setFieldValue(const QString& name, const vb::Value& value) = 0;
};

} // namespace ado
