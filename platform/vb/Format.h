#pragma once
// The one converter of VB Format patterns to text.
//
// Date patterns: d dd ddd dddd ddddd (short date) dddddd (long date), w ww,
// m mm mmm mmmm (m and mm right after an hour or right before seconds mean
// minutes), n nn (minutes), q, y (day of year), yy yyyy, h hh, s ss, ttttt
// (long time), c (general date), AM/PM am/pm A/P a/p (12-hour clock in the
// pattern's case), AMPM (the regional texts), "/" and ":" (the regional date
// and time separators), quoted literals and backslash escapes, and the named
// formats "General Date", "Long Date", "Medium Date", "Short Date",
// "Long Time", "Medium Time", "Short Time". Letters are case-blind (YYMM is
// yymm). The time of day is rounded to the nearest second first.
//
// FormatOptions.english gives English month and day names and AM/PM, and "/"
// and ":" as they stand: what SQL and file literals need so that they read
// back whatever the region ("5/Mar/2024" under de_DE too).
//
// Number patterns: 0 # . , % E+ E- e+ e- and literal characters ("£#,##0.00"),
// with up to four ;-separated sections (positive;negative;zero;Null), and the
// named formats "General Number", "Currency", "Fixed", "Standard",
// "Percent", "Scientific", "Yes/No", "True/False", "On/Off". Digits are
// rounded in decimal, halves away from zero (a Double read to fifteen
// significant digits first, so 1.005 with "0.00" is "1.01"). The decimal
// point and thousands separator come from the regional settings unless
// FormatOptions.cLocale is true. A section holding no digit place shows its
// literal text alone ("pos";"neg" gives "neg" for -1). A scientific pattern
// gives the mantissa as many integer digits as it has integer places, "#" and
// "0" alike, so ".0000E+0" of 47.11 is ".4711E+2". Literals between digit
// places keep their place, with grouping too ("###, ###, ###" of 123456789 is
// "123, 456, 789").
//
// A pattern is a date pattern when it holds a date or time field and no
// digit place. A text that reads as neither a date nor a number comes back as
// it is. Null gives "" (or the fourth section of a number pattern); Empty
// formats as 0 for a number pattern and "" otherwise; an empty pattern gives
// CStr (Null giving "").

#include "platform/vb/Value.h"

#include <QString>

namespace vb {

struct FormatOptions {
    bool english = false; // English names and AM/PM, "/" and ":" as they stand
    bool cLocale = false; // "." "," "/" ":" as separators, whatever the region
};

QString Format(const Value& value, const QString& pattern = QString(), FormatOptions options = {});

} // namespace vb
