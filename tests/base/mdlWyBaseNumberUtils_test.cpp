/*
 * Checks the lenient number conversions: text, Null and missing values count as zero or take a
 * default instead of raising, while numbers out of range do raise. Text is read by the regional
 * settings, so the tests that convert it install a region first. Most checks are tables of input
 * and expected result, and the overflow checks compare the number of the error raised.
 */
#include "base/mdlWyBaseNumberUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mdlWyBaseNumberUtils;
using vb::Value;

namespace {

// The two regions differ in the decimal sign, a point here and a comma in the German one. The
// tables below refer to these objects rather than copy them.
const QLocale kEnglish(QStringLiteral("en_GB"));
const QLocale kGerman(QStringLiteral("de_DE"));

} // namespace

TEST(NumIsNumber, AbsentValuesAreNoNumbers)
{
    vb::ScopedRegionalLocale region(kEnglish);
    struct Case {
        Value value;
        bool number;
    };
    // The type matters as well as the content: the Boolean true is a number but the text "True" is
    // not, and neither is a date. Blanks around a number and an exponent are accepted, but
    // trailing letters are not.
    const Case cases[] = {
        {Value(), false},
        {Value::null(), false},
        {Value::missing(), false},
        {Value(0), true},
        {Value(true), true},
        {Value(-3.5), true},
        {Value("12"), true},
        {Value(" -3.5 "), true},
        {Value("1e3"), true},
        {Value("abc"), false},
        {Value("12abc"), false},
        {Value(""), false},
        {Value("True"), false},
        {Value(vb::makeDate(2024, 3, 5)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumIsNumber(c.value), c.number) << c.value.debugText().toStdString();
}

TEST(NumToLongAndBool, RoundHalvesToEvenAndTreatNonNumbersAsZero)
{
    struct Case {
        const QLocale& locale;
        Value value;
        qint32 lng;
        bool flag;
    };
    // The flag follows the rounded whole number, not the raw value: 0.4 and 0.5 both round to 0
    // and give false, while 0.6 rounds to 1 and gives true. True converts to -1, as in Visual
    // Basic. The currency value is held in ten-thousandths, so 35000 is 3.5 and rounds to the even
    // 4.
    const Case cases[] = {
        {kEnglish, Value("12"), 12, true},
        {kEnglish, Value("12abc"), 0, false},
        {kEnglish, Value::null(), 0, false},
        {kEnglish, Value(), 0, false},
        {kEnglish, Value::missing(), 0, false},
        {kEnglish, Value(2.5), 2, true},
        {kEnglish, Value(3.5), 4, true},
        {kEnglish, Value(-2.5), -2, true},
        {kEnglish, Value(0.4), 0, false},
        {kEnglish, Value(0.5), 0, false}, // rounds to the even 0
        {kEnglish, Value(0.6), 1, true},
        {kEnglish, Value(-1), -1, true},
        {kEnglish, Value(true), -1, true},
        {kEnglish, Value(false), 0, false},
        {kEnglish, Value("True"), 0, false},
        {kEnglish, Value("Yes"), 0, false},
        {kEnglish, Value("2.5"), 2, true},
        {kEnglish, Value(vb::Currency::fromScaled(35000)), 4, true},
        {kGerman, Value("2,5"), 2, true},
        {kGerman, Value("3,5"), 4, true},
    };
    for (const auto& c : cases) {
        // The region changes with the row and must be in place before the text is converted: "2,5"
        // is two and a half only where the comma is the decimal sign.
        vb::ScopedRegionalLocale region(c.locale);
        EXPECT_EQ(NumToLong(c.value), c.lng) << c.locale.name().toStdString() << " " << c.value.debugText().toStdString();
        EXPECT_EQ(NumToBool(c.value), c.flag) << c.locale.name().toStdString() << " " << c.value.debugText().toStdString();
    }
}

TEST(NumToLongAndBool, OverflowReachesTheCaller)
{
    vb::ScopedRegionalLocale region(kEnglish);
    EXPECT_EQ(errorNumberOf([] { NumToLong(Value(3e9)); }), vb::errOverflow);
    // One more than the largest 32-bit value, 2147483647, which is itself accepted below.
    EXPECT_EQ(errorNumberOf([] { NumToLong(Value("2147483648")); }), vb::errOverflow);
    // Although -3e9 is plainly not zero, the yes/no conversion raises too, as it has the same
    // range as the whole number.
    EXPECT_EQ(errorNumberOf([] { NumToBool(Value(-3e9)); }), vb::errOverflow);
    EXPECT_EQ(NumToLong(Value(2147483647.0)), 2147483647);
    // A currency value is a 64-bit count of ten-thousandths and ends near 9.2e14, well below 1e16.
    EXPECT_EQ(errorNumberOf([] { NumToCurrency(Value(1e16)); }), vb::errOverflow);
}

TEST(NumToCurrency, FourDecimalsOrZero)
{
    vb::ScopedRegionalLocale region(kEnglish);
    EXPECT_EQ(NumToCurrency(Value("12.3456")).scaled, 123456);
    // 1.23456 is 12345.6 ten-thousandths, which rounds to 12346.
    EXPECT_EQ(NumToCurrency(Value(1.23456)).scaled, 12346);
    EXPECT_EQ(NumToCurrency(Value(-7)).scaled, -70000);
    EXPECT_EQ(NumToCurrency(Value::null()).scaled, 0);
    EXPECT_EQ(NumToCurrency(Value("abc")).scaled, 0);
    EXPECT_EQ(NumToCurrency(Value()).scaled, 0);
}

TEST(NumZeroToNull, ZeroBecomesNullOtherValuesStay)
{
    vb::ScopedRegionalLocale region(kEnglish);
    struct Case {
        Value value;
        Value result;
    };
    // The value is compared without rounding, so 0.4 stays although NumToLong would make it 0.
    // Empty, missing and non-numeric values come back unchanged instead of being treated as zero.
    const Case cases[] = {
        {Value(0), Value::null()},
        {Value(0.0), Value::null()},
        {Value("0"), Value::null()},
        {Value("0.0"), Value::null()},
        {Value(" 0 "), Value::null()},
        {Value(false), Value::null()},
        {Value(vb::Currency{}), Value::null()},
        {Value(0.4), Value(0.4)},
        {Value(7), Value(7)},
        {Value(), Value()},
        {Value::null(), Value::null()},
        {Value::missing(), Value::missing()},
        {Value(""), Value("")},
        {Value("abc"), Value("abc")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumZeroToNull(c.value), c.result) << c.value.debugText().toStdString();
}

TEST(NumOrDefault, UsesThePlatformTestSoEmptyStays)
{
    vb::ScopedRegionalLocale region(kEnglish);
    struct Case {
        Value value;
        Value result;
    };
    // Empty passes the platform's numeric test and is returned as it is, although NumIsNumber
    // rejects it. Accepted values keep their type, so "12" stays text.
    const Case cases[] = {
        {Value(), Value()},
        {Value::null(), Value(7)},
        {Value::missing(), Value(7)},
        {Value("abc"), Value(7)},
        {Value(""), Value(7)},
        {Value("12"), Value("12")},
        {Value(3.5), Value(3.5)},
        {Value(true), Value(true)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumOrDefault(c.value, Value(7)), c.result) << c.value.debugText().toStdString();
}

TEST(NumMMToTwips, RoundsToTheNearestTwipHalvesToEven)
{
    struct Case {
        double mm;
        qint32 twips;
    };
    // The results follow from 56.7 twips per millimetre: 5 mm gives 283.5, a half that goes to the
    // even 284, and 25.4 mm gives 1440.18, hence 1440. The exact 1440 / 25.4 would give 283.46 for
    // 5 mm and so 283.
    const Case cases[] = {
        {0, 0},
        {2.5, 142},  // 141.75
        {5, 284},    // 283.5 goes to the even 284
        {10, 567},
        {15, 850},   // 850.5 goes to the even 850
        {-5, -284},
        {25.4, 1440}, // one inch
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumMMToTwips(c.mm), c.twips) << c.mm;
    // About 5.67e10 twips, far beyond the 32-bit result, so the error is raised rather than a
    // wrapped number returned.
    EXPECT_EQ(errorNumberOf([] { NumMMToTwips(1e9); }), vb::errOverflow);
}
