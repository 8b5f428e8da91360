#pragma once
// A message box written to the error log instead of being shown: what an
// unattended program (the scanning station while it scans) and a step whose
// own boxes would only come before a clearer one (a data folder tried
// before the desk moves to it) do with the boxes of the procedures they
// call, through ui::UnattendedPrompts.

#include "platform/ui/Prompt.h"

#include <QString>

namespace mdlGantroCommon {

// Writes the box's title and text (its lines joined) to the error log with
// source as the error's source.
void BoxTextToErrorLog(const ui::MessageBoxRequest& box, const QString& source);
// The boxes of the error reporter ("Error Number=<...>" in their text) and
// of the data layer ("Error '<number>'" first): each has written a line of
// its own already (its number, not its text).
bool BoxHasItsLogLine(const ui::MessageBoxRequest& box);
// BoxTextToErrorLog, except for the boxes that have their line already.
void BoxToErrorLog(const ui::MessageBoxRequest& box, const QString& source);

} // namespace mdlGantroCommon
