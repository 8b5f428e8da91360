#pragma once
// The regional settings as the text conversions and Format read them, in one
// place so that CStr, Format and the date reader agree. Patterns are in the
// Format pattern language (d m y h n s, AMPM), digits are always Latin.

#include "platform/vb/Value.h"

#include <QString>

namespace vb {

// The short date with a four-digit year ("dd/mm/yyyy" for en_GB,
// "dd.mm.yyyy" for de_DE, "m/d/yyyy" for en_US).
QString regionalShortDatePattern();
// The long date ("dddd, d mmmm yyyy" for en_GB).
QString regionalLongDatePattern();
// The time with seconds ("hh:nn:ss" for en_GB, "h:nn:ss AMPM" for en_US).
QString regionalLongTimePattern();
// The separators that "/" and ":" stand for in a Format pattern.
QString regionalDateSeparator();
QString regionalTimeSeparator();

// The platform's general date text: the date alone when the time is 0, the
// time alone on 1899-12-30, otherwise the date, a blank and the time.
QString formatGeneralDate(Date d, bool english = false);

} // namespace vb
