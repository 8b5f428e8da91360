#pragma once
// Date arithmetic shared by the date classes of the library.

#include "platform/vb/Conversions.h"

// One second before a date: the last moment of the day, month or year that
// ends there. Done on the calendar, not on the serial, because a serial
// before 1899-12-30 keeps its time as a positive fraction away from the day.
inline vb::Date wyDateMinusOneSecond(vb::Date d)
{
    return vb::fromQDateTime(vb::toQDateTime(d).addSecs(-1));
}
