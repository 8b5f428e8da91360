#pragma once
// Number helpers over loosely typed values: Null, Empty, missing and texts
// that are no number become 0, False or the value itself by one fixed rule.
// Overflow is not trapped: it reaches the caller as vb::RuntimeError 6.
// Pure functions: no state, any thread.

#include "platform/vb/Value.h"

namespace mdlWyBaseNumberUtils {

// True when the value is not Empty, Null or missing and IsNumeric accepts it.
bool NumIsNumber(const vb::Value& value);

// CLng of the value (halves to even; a numeric text read first) when
// NumIsNumber, else 0. Outside the 32-bit range: RuntimeError 6.
qint32 NumToLong(const vb::Value& value);

// True when NumIsNumber and the rounded Long is not 0: 0.4 is False, 0.6
// True, and the texts "True" and "Yes" are False (they are no numbers).
bool NumToBool(const vb::Value& value);

// CCur of the value when NumIsNumber, else 0. Out of range: RuntimeError 6.
vb::Currency NumToCurrency(const vb::Value& value);

// Null when NumIsNumber and the value equals 0 (texts "0" and "0.0" too);
// otherwise the value unchanged. Writers store a 0 key as Null with it.
vb::Value NumZeroToNull(const vb::Value& value);

// The value when IsNumeric accepts it (Empty included), else the default.
vb::Value NumOrDefault(const vb::Value& value, const vb::Value& defaultValue);

// Millimetres to twips (56.7 to the millimetre), rounded to a Long with
// halves to even: 5 mm is 284, 2.5 mm is 142.
qint32 NumMMToTwips(double mm);

} // namespace mdlWyBaseNumberUtils
