#pragma once
// Date and time arithmetic on loosely typed values. Dates are the platform's
// serials (days since 1899-12-30, the time as the fraction); "today" and "now"
// come from the clock seam. A value "is a date" when IsDate accepts it.
// Routines given a value that is no date return it unchanged; a text that
// passes the date test but cannot be converted raises to the caller.

#include "platform/vb/Value.h"

namespace mdlWyBaseDateUtils {

// Today at 23:59:59.
vb::Date DateEndOfToday();
// That day at 23:59:59.
vb::Date DateEndOfDay(double date);
// The date part of a date value (a Date at midnight); any other value unchanged.
vb::Value DateOnly(const vb::Value& value);
// The time part of a date value (a Date on 1899-12-30); any other value unchanged.
vb::Value TimeOnly(const vb::Value& value);
// The date-time with its seconds cut (not rounded); any other value unchanged.
vb::Value DateDropSeconds(const vb::Value& value);
// A date and a time joined: Null when the date is blank or no date; the date
// alone when the time is Null or no date.
vb::Value DateTimeJoin(const vb::Value& date, const vb::Value& time);
// A number of hours with a fraction as a time of day, in decimal arithmetic
// (1.1 is 01:06:00, not 01:05:59); the sign is dropped, parts of seconds cut,
// 24 hours or more run past the first day. Null when the value is no number.
vb::Value TimeFromDecimalHours(const vb::Value& hours);

} // namespace mdlWyBaseDateUtils
