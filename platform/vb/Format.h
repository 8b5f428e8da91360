#pragma once
// The one converter of VB Format patterns to text.
//
// Date patterns: d dd ddd dddd, m mm mmm mmmm (m after h or before s means
// minutes), n nn (minutes), yy yyyy, y (day of year), h hh, s ss, AM/PM,
// am/pm, A/P, a/p, AMPM, quoted literals and backslash escapes, and the named
// formats "General Date", "Long Date", "Medium Date", "Short Date",
// "Long Time", "Medium Time", "Short Time". Patterns are case-blind for the
// letters (YYMM is yymm). Month and day names come in English when english is
// true (what SQL and file literals need, so that they read back), otherwise
// from the regional settings.
//
// Number patterns: 0 # . , % E+ E- and literal characters ("£#,##0.00"),
// with up to three ;-separated sections (positive;negative;zero), and the
// named formats "General Number", "Currency", "Fixed", "Standard",
// "Percent", "Scientific", "Yes/No", "True/False", "On/Off". Separators come
// from the regional settings unless cLocale is true.
//
// Null gives "" (or the fourth section of a number pattern); Empty formats
// as 0 for a number pattern and "" otherwise; an empty pattern gives CStr.

#include "platform/vb/Value.h"

#include <QString>

namespace vb {

struct FormatOptions {
    bool english = false; // month/day names and AM/PM in English
    bool cLocale = false; // "." and "," as separators, whatever the region
};

QString Format(const Value& value, const QString& pattern = QString(), FormatOptions options = {});

} // namespace vb
