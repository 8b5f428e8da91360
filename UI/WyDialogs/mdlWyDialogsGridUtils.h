#pragma once
// Grid procedures of the dialogs library that serve any grid of it.

#include "UI/WyDialogs/WyDialogsExport.h"

namespace ui {
class DataGrid;
}

namespace mdlWyDialogsGridUtils {

// Locks every column of the grid. A column that refuses is reported silently
// (location "GRIDColumnLockAll") and the others are still locked.
WYDIALOGS2X_EXPORT void GRIDColumnLockAll(ui::DataGrid& grid);

} // namespace mdlWyDialogsGridUtils
