#pragma once
// The date, time and number inputs' common behaviour: the read-only rule and
// its colours, getting and setting a value with Null, and the standard set-up
// of each kind of input.
//
// Every procedure traps its own run-time errors per step and hands them to
// ErrReport with both the box and the log line switched off, so nothing is
// shown or written; a failed set-up step leaves that setting as it was.

#include "base/WyOleColourArg.h"
#include "platform/ui/DateInput.h"
#include "platform/ui/NumberInput.h"
#include "platform/ui/TimeInput.h"
#include "platform/vb/Value.h"

#include <QString>

namespace ui {
class DataControl;
}

namespace mdlWyTrueDBInputUtilsADO {

// The read-only colour (RGB 255, 255, 192) and the normal one (the window
// background) when the caller gives none.
constexpr quint32 kReadOnlyColourDefault = WyOleColourArg::kReadOnlyDefault;
constexpr quint32 kNormalColourDefault = WyOleColourArg::kNormalDefault;

// Locks the input when its own ReadOnly is set or, with an open recordset in
// the data control (nullptr: none), when its DataField cannot be written;
// colours it with the read-only colour when locked, the normal one otherwise.
// Nothing changes when a check failed.
void TDBInputControlCheckRO(ui::DataControl* dataControl, ui::NullableInput& input,
                            const vb::Value& readOnlyColour = vb::Value::missing(),
                            const vb::Value& normalColour = vb::Value::missing());

// The input's value, or the default when it holds none.
vb::Value TDBInputControlGetValue(ui::NullableInput& input, const vb::Value& defaultValue);

// Sets the value (Null clears the input, lifting ReadOnly for that moment).
// With respectReadOnly a read-only input is left alone and False returned.
bool TDBInputControlSetValue(ui::NullableInput& input, const vb::Value& value, bool respectReadOnly);

// Sets a number within MinValue..MaxValue: a number (read from its text as Val
// reads it, with a point as the decimal separator) below or above the range
// is replaced by that limit; a value that is no number clears the input. True
// when the value was taken as given (Null counts as given).
bool TDBInputNumberSetValue(ui::NumberInput& input, const vb::Value& value, bool respectReadOnly);

// The standard number input. Without a format and with negativeRed the input
// edits in "######0.##" and shows "£#,##0.00".
void TDBInputNumberCtlSetup(ui::NumberInput& input, const vb::Value& format = vb::Value::missing(),
                            bool spinVisible = false, bool dropDownVisible = false, bool negativeRed = false);
// The standard date input: week titles "Su,Mo,Tu,We,Th,Fr,Sa", F12 clears,
// Ctrl+N puts today.
void TDBInputDateCtlSetup(ui::DateInput& input, const QString& format, bool spinVisible, bool dropDownVisible);
// The standard time input: F12 clears, Ctrl+N puts the current time.
void TDBInputTimeCtlSetup(ui::TimeInput& input, const QString& format, bool spinVisible);

} // namespace mdlWyTrueDBInputUtilsADO
