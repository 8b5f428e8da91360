/*
 * Checks date helpers that work on loosely typed values: end of day, splitting and joining dates
 * and times, and turning decimal hours into a time of day. Most tests run a table of inputs
 * against expected values built by at and clockTime. Text is read by the regional settings and
 * today comes from the clock, so the tests fix a locale or a clock wherever the result depends on
 * one.
 */
#include "base/mdlWyBaseDateUtils.h"

#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace mdlWyBaseDateUtils;
using vb::Value;

namespace {
// With the time left out this is midnight, the form a value without a time part takes in the
// tables.
Value at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Value(vb::makeDate(y, mo, d, h, mi, s));
}
Value clockTime(int h, int m, int s)
{
    return Value(vb::TimeSerial(h, m, s));
}
} // namespace

TEST(DateUtils, EndOfDayAndEndOfTodayFromTheClock)
{
    EXPECT_EQ(Value(DateEndOfDay(vb::makeDate(2024, 3, 5, 14, 10).serial)), at(2024, 3, 5, 23, 59, 59));
    EXPECT_EQ(Value(DateEndOfDay(vb::makeDate(2024, 3, 5).serial)), at(2024, 3, 5, 23, 59, 59));
    // One second into the last day of the year: the result must stay on 31 December and not run
    // into the next year.
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 1)));
    EXPECT_EQ(Value(DateEndOfToday()), at(2024, 12, 31, 23, 59, 59));
}

TEST(DateUtils, DateAndTimeParts)
{
    vb::ScopedRegionalLocale region(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // An input that is no date comes back unchanged from all three functions. That includes the
    // number 12, which is not taken for a date serial.
    struct Case {
        const char* name;
        Value in;
        Value dateOnly;
        Value timeOnly;
        Value dropSeconds;
    } cases[] = {
        {"a date and time", at(2024, 3, 5, 14, 10, 59), at(2024, 3, 5), clockTime(14, 10, 59), at(2024, 3, 5, 14, 10)},
        {"midnight", at(2024, 3, 5), at(2024, 3, 5), clockTime(0, 0, 0), at(2024, 3, 5)},
        {"one second to midnight", at(2024, 3, 5, 23, 59, 59), at(2024, 3, 5), clockTime(23, 59, 59),
         at(2024, 3, 5, 23, 59)},
        {"a text that reads as a date", Value("2024-03-05 14:10:59"), at(2024, 3, 5), clockTime(14, 10, 59),
         at(2024, 3, 5, 14, 10)},
        {"Null", Value::null(), Value::null(), Value::null(), Value::null()},
        {"a text that is no date", Value("abc"), Value("abc"), Value("abc"), Value("abc")},
        {"Empty", Value(), Value(), Value(), Value()},
        {"a number", Value(12), Value(12), Value(12), Value(12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateOnly(c.in), c.dateOnly);
        EXPECT_EQ(TimeOnly(c.in), c.timeOnly);
        EXPECT_EQ(DateDropSeconds(c.in), c.dropSeconds);
    }
}

TEST(DateUtils, JoiningADateAndATime)
{
    // The British locale reads 05/03/2024 as 5 March; an American one would make it 3 May.
    vb::ScopedRegionalLocale region(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The two sides fail differently. An unusable time leaves the date at midnight, while an
    // unusable date makes the whole result Null, even with a good time.
    struct Case {
        const char* name;
        Value date;
        Value time;
        Value joined;
    } cases[] = {
        {"date and time", at(2024, 3, 5), clockTime(14, 10, 0), at(2024, 3, 5, 14, 10)},
        {"the date's own time is dropped", at(2024, 3, 5, 9, 30), at(2000, 1, 1, 14, 10), at(2024, 3, 5, 14, 10)},
        {"texts", Value("05/03/2024"), Value("14:10"), at(2024, 3, 5, 14, 10)},
        {"Null time", at(2024, 3, 5), Value::null(), at(2024, 3, 5)},
        {"invalid time", at(2024, 3, 5), Value("later"), at(2024, 3, 5)},
        {"Empty time", at(2024, 3, 5), Value(), at(2024, 3, 5)},
        {"Null date", Value::null(), clockTime(14, 10, 0), Value::null()},
        {"blank date", Value(""), clockTime(14, 10, 0), Value::null()},
        {"invalid date", Value("tomorrow"), clockTime(14, 10, 0), Value::null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateTimeJoin(c.date, c.time), c.joined);
    }
}

TEST(DateUtils, DecimalHoursAsATimeOfDay)
{
    vb::ScopedRegionalLocale region(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The sign is dropped, so -2.5 gives 2:30. Seconds are cut, not rounded: 0.999 * 3600 = 3596.4
    // gives 0:59:56. Hours past 24 carry into days, 25.5 / 24 = 1.0625. The scaled Currency 11000
    // stands for 1.1. A date is refused with Null, although it is held as a number too.
    struct Case {
        Value hours;
        Value time;
    } cases[] = {
        {1.75, clockTime(1, 45, 0)},
        {1.1, clockTime(1, 6, 0)},
        {-2.5, clockTime(2, 30, 0)},
        {0.999, clockTime(0, 59, 56)},
        // Binary arithmetic would give one second less for these.
        {0.02, clockTime(0, 1, 12)},
        {0.12, clockTime(0, 7, 12)},
        {Value("8"), clockTime(8, 0, 0)},
        {Value("1.1"), clockTime(1, 6, 0)},
        {Value(vb::Currency::fromScaled(11000)), clockTime(1, 6, 0)},
        {Value(qint16(3)), clockTime(3, 0, 0)},
        {0.0, clockTime(0, 0, 0)},
        {1.0 / 3600 - 1e-12, clockTime(0, 0, 0)}, // parts of seconds are cut
        {25.5, Value(vb::Date{1.0625})},          // past the first day
        {Value::null(), Value::null()},
        {Value("abc"), Value::null()},
        {Value(), Value::null()},
        {Value::missing(), Value::null()},
        {at(2024, 3, 5), Value::null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours.debugText().toStdString());
        EXPECT_EQ(TimeFromDecimalHours(c.hours), c.time);
    }
}

TEST(DateUtils, DecimalHoursReadInTheRegionalSettings)
{
    // German text has a decimal comma, so "1,1" means 1.1 hours: one hour and six minutes.
    vb::ScopedRegionalLocale region(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TimeFromDecimalHours(Value("1,1")), clockTime(1, 6, 0));
}

TEST(DateUtils, HoursBeyondTheLastDayADateHoldsOverflow)
{
    // 1e12 hours are over 41 thousand million days, far past the year 9999. FAIL is reached only
    // if the call returns without throwing.
    try {
        TimeFromDecimalHours(Value(1e12));
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, vb::errOverflow);
    }
}
