#pragma once
// The client-cursor state of one Recordset: its Filter and Sort. Only
// RecordsetClientCursor.cpp reads or writes it.

#include "platform/vb/Value.h"

#include <QString>

namespace ado {

struct ClientCursorState {
    vb::Value filter = vb::Value(0); // 0 = none, as ADO reads it back
    QString sort;
};

} // namespace ado
