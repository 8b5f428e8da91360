#pragma once
// Moving a list's data control to the first row that matches a criterion.

#include "platform/ui/DataControl.h"

#include <QString>

class QWidget;

namespace mdlWyDataControlUtilsADO {

// Moves the data control's recordset to its first row matching the criterion
// (EOF when none matches; nothing happens on an empty list), with the
// hourglass on the form meanwhile. True unless an error was trapped; no data
// control (nullptr) is one, reported in the error box.
bool DataControlSetFindFirst(QWidget* form, ui::DataControl* dataControl, const QString& criterion);

} // namespace mdlWyDataControlUtilsADO
