#pragma once
// Grid and data-control procedures of the dialogs library that serve any
// grid or data control of it.

#include "UI/WyDialogs/WyDialogsExport.h"

#include <QString>

class QWidget;

namespace ui {
class DataControl;
class DataGrid;
} // namespace ui

namespace mdlWyDialogsGridUtils {

// Locks every column of the grid. A column that refuses is reported silently
// (location "GRIDColumnLockAll") and the others are still locked.
WYDIALOGS2X_EXPORT void GRIDColumnLockAll(ui::DataGrid& grid);

// Prints the grid through its print settings, or shows the print preview
// from which the operator prints. A failure is reported in a warning box
// (location "GRIDPrint").
WYDIALOGS2X_EXPORT void GRIDPrint(ui::DataGrid& grid, bool preview);

// Sets the sort of the data control's recordset ("F1, F2 DESC"; "" clears),
// with the hourglass on the form meanwhile. True when there is no recordset
// or the sort was set; a failure is reported in a warning box (location
// "DataControlSetSort") and gives False, the rows as they were.
WYDIALOGS2X_EXPORT bool DataControlSetSort(QWidget* form, ui::DataControl* dataControl, const QString& sort);

// Adds a term to the data control's recordset filter: the current filter,
// " AND " and the term, or the term alone when there is no filter; an empty
// term removes the filter. True when there is no recordset or the filter was
// set; a failure (a term the filter syntax refuses) is reported in a warning
// box (location "DataControlSetFilter") and gives False, the rows as they
// were.
WYDIALOGS2X_EXPORT bool DataControlSetFilter(QWidget* form, ui::DataControl* dataControl, const QString& filter);

} // namespace mdlWyDialogsGridUtils
