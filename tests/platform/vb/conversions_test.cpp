/*
 * Pins down how values turn into numbers, texts and dates under three regional settings, and which
 * error number a failed conversion gives. Most tests are tables: a row names a region, a value and
 * the expected result, and the loop sets that region through a ScopedRegionalLocale before it
 * converts. The region is shared state that the conversions read without being passed it, so the
 * scope object has to be alive during the call. Errors are caught by errorNumberOf and compared by
 * number. The round trip test ties the two directions together by reading back what CStr wrote.
 */
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vb;

namespace {

// The table rows below hold references to these locales, so they must outlive the tests and stay
// at namespace scope.
const QLocale kEnglish(QStringLiteral("en_GB"));
const QLocale kGerman(QStringLiteral("de_DE"));   // decimal comma, "." as date separator
const QLocale kAmerican(QStringLiteral("en_US")); // month before day, AM/PM

} // namespace

TEST(IsNumeric, ReadsTextsByTheRegionThenTheCLocaleForm)
{
    struct Case {
        const QLocale& locale;
        Value value;
        bool numeric;
    };
    // Being numeric follows the kind of value first and then its text. Empty passes but an empty
    // string does not, and True passes but the text "True" does not. "inf" and "nan" are refused,
    // as is "1e999", which is too large for a double.
    const Case cases[] = {
        {kEnglish, Value(), true}, // Empty passes
        {kEnglish, Value::null(), false},
        {kEnglish, Value::missing(), false},
        {kEnglish, Value(true), true},
        {kEnglish, Value(0), true},
        {kEnglish, Value(Currency::fromScaled(12345)), true},
        {kEnglish, Value(makeDate(2024, 3, 5)), false}, // a date held as a date is no number
        {kEnglish, Value::nothing(), false},
        {kEnglish, Value("12"), true},
        {kEnglish, Value(" -3.5 "), true},
        {kEnglish, Value("1e3"), true},
        {kEnglish, Value("+7"), true},
        {kEnglish, Value("1,234.5"), true},
        {kEnglish, Value("&H1F"), true},
        {kEnglish, Value(""), false},
        {kEnglish, Value("   "), false},
        {kEnglish, Value("abc"), false},
        {kEnglish, Value("12abc"), false},
        {kEnglish, Value("True"), false},
        {kEnglish, Value("Yes"), false},
        {kEnglish, Value("inf"), false},
        {kEnglish, Value("nan"), false},
        {kEnglish, Value("1e999"), false},
        {kEnglish, Value("05/03/2024"), false},
        {kGerman, Value("1,5"), true},     // regional decimal comma
        {kGerman, Value("1.234,5"), true}, // regional grouping
        {kGerman, Value("1.5"), true},     // the C-locale form where the regional reading fails
        {kGerman, Value(" -3,5 "), true},
        {kGerman, Value("abc"), false},
    };
    for (const auto& c : cases) {
        // Lives for one row, so the next row starts from the setting that was there before.
        ScopedRegionalLocale region(c.locale);
        EXPECT_EQ(IsNumeric(c.value), c.numeric) << c.locale.name().toStdString() << " " << c.value.debugText().toStdString();
    }
}

TEST(NumberConversions, RoundHalvesToEvenAndReadTextsRegionally)
{
    struct Case {
        const QLocale& locale;
        Value value;
        qint32 lng;
    };
    // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -3.5 gives -4. Texts are
    // first read by the region and then rounded the same way, so the German "1.234,6" is 1234.6
    // and gives 1235. The range is judged after rounding, so 2147483647.4 still fits. The lowest
    // value is written as -2147483647 - 1 because 2147483648 does not fit in an int.
    const Case cases[] = {
        {kEnglish, Value(2.5), 2},
        {kEnglish, Value(3.5), 4},
        {kEnglish, Value(-2.5), -2},
        {kEnglish, Value(0.5), 0},
        {kEnglish, Value(1.5), 2},
        {kEnglish, Value(2.4999), 2},
        {kEnglish, Value(-0.6), -1},
        {kEnglish, Value("2.5"), 2},
        {kEnglish, Value(" 12 "), 12},
        {kEnglish, Value("1e3"), 1000},
        {kEnglish, Value(Currency::fromScaled(25000)), 2},  // 2.5 as Currency
        {kEnglish, Value(Currency::fromScaled(-35000)), -4}, // -3.5 as Currency
        {kEnglish, Value(true), -1},
        {kEnglish, Value(), 0},
        {kEnglish, Value("True"), -1},
        {kEnglish, Value(2147483647.4), 2147483647},
        {kEnglish, Value(-2147483648.5), -2147483647 - 1}, // halves to the even -2147483648
        {kGerman, Value("2,5"), 2},
        {kGerman, Value("3,5"), 4},
        {kGerman, Value("1.234,6"), 1235},
    };
    for (const auto& c : cases) {
        ScopedRegionalLocale region(c.locale);
        EXPECT_EQ(CLng(c.value), c.lng) << c.locale.name().toStdString() << " " << c.value.debugText().toStdString();
    }
}

TEST(NumberConversions, ErrorsReachTheCallerWithThePlatformNumbers)
{
    ScopedRegionalLocale region(kEnglish);
    EXPECT_EQ(errorNumberOf([] { CLng(Value(2147483647.5)); }), errOverflow); // rounds to 2^31
    EXPECT_EQ(errorNumberOf([] { CLng(Value(1e300)); }), errOverflow);
    // Currency is held in ten-thousandths, so this is 2147483647.5. It rounds to the even
    // 2147483648, one above the largest 32-bit value.
    EXPECT_EQ(errorNumberOf([] { CLng(Value(Currency::fromScaled(21474836475000LL))); }), errOverflow);
    // 32767.5 rounds to the even 32768 and is out of range, while -32768.5 below rounds to the
    // even -32768 and just fits.
    EXPECT_EQ(errorNumberOf([] { CInt(Value(32767.5)); }), errOverflow);
    EXPECT_EQ(CInt(Value(-32768.5)), -32768);
    // Scaled by 10000 this would be 1e19, more than the roughly 9.22e18 that a signed 64-bit
    // integer holds.
    EXPECT_EQ(errorNumberOf([] { CCur(Value(1e15)); }), errOverflow);
    EXPECT_EQ(errorNumberOf([] { CLng(Value("abc")); }), errTypeMismatch);
    // A text that reads as a date is still no number. It is not turned into a date serial on the
    // way.
    EXPECT_EQ(errorNumberOf([] { CDbl(Value("05/03/2024")); }), errTypeMismatch);
    EXPECT_EQ(errorNumberOf([] { CLng(Value::null()); }), errInvalidUseOfNull);
    EXPECT_EQ(errorNumberOf([] { CDbl(Value::arrayOf({Value(1)})); }), errTypeMismatch);
    // A number as a date: only serials of the years 100 to 9999 are dates.
    EXPECT_EQ(errorNumberOf([] { CDate(Value(1e10)); }), errOverflow);
    // Serial 2958465 is 31 December 9999, so this is the first day past the end. In the same way
    // -657435 below is the day before 1 January 100.
    EXPECT_EQ(errorNumberOf([] { CDate(Value(2958466.0)); }), errOverflow);
    EXPECT_EQ(errorNumberOf([] { CDate(Value(-657435.0)); }), errOverflow);
    // NaN compares false with both limits, so a range check that asks whether a value is too low
    // or too high would let it through.
    EXPECT_EQ(errorNumberOf([] { DateValue(Value(std::nan(""))); }), errOverflow);
    EXPECT_EQ(CDate(Value(2958465.5)).serial, makeDate(9999, 12, 31, 12).serial);
    // Below zero the fraction still counts forward from midnight: -657434.5 is day -657434 at
    // noon, not half a day earlier.
    EXPECT_EQ(CDate(Value(-657434.5)).serial, makeDate(100, 1, 1, 12).serial);
}

TEST(NumberConversions, CurrencyAndDoubleKeepTheirDecimals)
{
    {
        ScopedRegionalLocale region(kEnglish);
        EXPECT_EQ(CCur(Value("12.3456")).scaled, 123456);
        // 1.23456 times 10000 is 12345.6, which rounds to 12346, so digits past the fourth decimal
        // are rounded and not cut off.
        EXPECT_EQ(CCur(Value(1.23456)).scaled, 12346);
        EXPECT_EQ(CCur(Value(2.5)).scaled, 25000);
        EXPECT_EQ(CCur(Value(-7)).scaled, -70000);
        EXPECT_DOUBLE_EQ(CDbl(Value("1,234.5")), 1234.5);
        EXPECT_DOUBLE_EQ(CDbl(Value(Currency::fromScaled(12345))), 1.2345);
        // Day zero is 30 December 1899, which makes 1 January 1900 day 2. Noon adds the half.
        EXPECT_DOUBLE_EQ(CDbl(Value(makeDate(1900, 1, 1, 12))), 2.5);
    }
    {
        ScopedRegionalLocale region(kGerman);
        EXPECT_EQ(CCur(Value("12,3456")).scaled, 123456);
        EXPECT_DOUBLE_EQ(CDbl(Value("1,5")), 1.5);
    }
}

TEST(TextConversion, NumbersBooleansAndDatesByTheRegion)
{
    // A date alone, a date with a time, and a time on day zero. CStr leaves out the part that is
    // zero, so these give three different shapes of text.
    const Date day = makeDate(2024, 3, 5);
    const Date moment = makeDate(2024, 3, 5, 14, 10, 0);
    const Date time = makeDate(1899, 12, 30, 14, 10, 0);
    struct Case {
        const QLocale& locale;
        Value value;
        const char* text;
    };
    // Decimal mark and date layout follow the region, but True and False stay English in the
    // German rows too. 0.1 + 0.2 is slightly more than 0.3 as a double, and fifteen digits hide
    // the difference. Date{0} has neither a date nor a time part and is written as midnight.
    const Case cases[] = {
        {kEnglish, Value(), ""},
        {kEnglish, Value(0), "0"},
        {kEnglish, Value(-7), "-7"},
        {kEnglish, Value(1234.5), "1234.5"},
        {kEnglish, Value(0.1 + 0.2), "0.3"}, // fifteen significant digits
        {kEnglish, Value(1e20), "1E+20"},
        {kEnglish, Value(Currency::fromScaled(12500)), "1.25"},
        {kEnglish, Value(Currency::fromScaled(-10000)), "-1"},
        {kEnglish, Value(true), "True"},
        {kEnglish, Value(false), "False"},
        {kEnglish, Value(day), "05/03/2024"},
        {kEnglish, Value(moment), "05/03/2024 14:10:00"},
        {kEnglish, Value(time), "14:10:00"},
        {kEnglish, Value(Date{0}), "00:00:00"},
        {kEnglish, Value("text"), "text"},
        {kGerman, Value(1234.5), "1234,5"},
        {kGerman, Value(Currency::fromScaled(12500)), "1,25"},
        {kGerman, Value(day), "05.03.2024"},
        {kGerman, Value(moment), "05.03.2024 14:10:00"},
        {kGerman, Value(time), "14:10:00"},
        {kGerman, Value(true), "True"},
        {kAmerican, Value(day), "3/5/2024"},
        {kAmerican, Value(time), "2:10:00 PM"},
    };
    for (const auto& c : cases) {
        ScopedRegionalLocale region(c.locale);
        EXPECT_EQ(CStr(c.value), QString::fromUtf8(c.text)) << c.locale.name().toStdString() << " " << c.value.debugText().toStdString();
    }
    // Null and Nothing both fail, but with different error numbers. Empty is no error and gives an
    // empty text.
    EXPECT_EQ(errorNumberOf([] { CStr(Value::null()); }), errInvalidUseOfNull);
    EXPECT_EQ(errorNumberOf([] { CStr(Value::nothing()); }), errObjectNotSet);
}

namespace {
// A control whose default value is its text, as a text box's is.
class TextControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "text")
    Q_PROPERTY(QString text MEMBER text_)
public:
    // The property reads this member directly. Q_OBJECT in a .cpp file is also why
    // conversions_test.moc is included at the end of the file.
    QString text_ = QStringLiteral("Reception");
};
} // namespace

TEST(TextConversion, AnObjectGivesItsDefaultValue)
{
    TextControl control;
    // The class info names "text" as the default property, and CStr reads that property from the
    // object.
    EXPECT_EQ(CStr(Value(&control)), QStringLiteral("Reception"));
    QObject plain;
    // A plain QObject names no default property, so there is no value to convert.
    EXPECT_EQ(errorNumberOf([&] { CStr(Value(&plain)); }), errNoSuchMember);
}

TEST(Dates, TextsOfTheRegionAndIsoFormsReadAsDates)
{
    struct Case {
        const QLocale& locale;
        const char* text;
        bool isDate;
        // Read for rows with isDate set; the other rows leave it at its default.
        Date date; // when isDate
    };
    // The region settles the order of day and month: "05/03/2024" is 5 March in the English rows,
    // and "03/05/2024" is the same day in the American one. Year-first texts read alike in the
    // English and German rows. A time alone lands on day zero. "31/02/2024" is refused and not
    // carried into March, and a bare "12" is no date.
    const Case cases[] = {
        {kEnglish, "05/03/2024", true, makeDate(2024, 3, 5)},
        {kEnglish, "5/3/24", true, makeDate(2024, 3, 5)},
        {kEnglish, "2024-03-05", true, makeDate(2024, 3, 5)},
        {kEnglish, "2024-03-05 14:10:59", true, makeDate(2024, 3, 5, 14, 10, 59)},
        {kEnglish, "2024-03-05T14:10:59", true, makeDate(2024, 3, 5, 14, 10, 59)},
        {kEnglish, "5/Mar/2024", true, makeDate(2024, 3, 5)},
        {kEnglish, "5/Mar/2024 14:10:00", true, makeDate(2024, 3, 5, 14, 10)},
        {kEnglish, "14:10", true, makeDate(1899, 12, 30, 14, 10)},
        {kEnglish, "2:10 PM", true, makeDate(1899, 12, 30, 14, 10)},
        {kEnglish, "12:00 AM", true, Date{0}},
        {kEnglish, "31/02/2024", false, {}},
        {kEnglish, "25:00", false, {}},
        {kEnglish, "abc", false, {}},
        {kEnglish, "", false, {}},
        {kEnglish, "12", false, {}},
        {kGerman, "05.03.2024", true, makeDate(2024, 3, 5)},
        {kGerman, "05.03.2024 14:10:00", true, makeDate(2024, 3, 5, 14, 10)},
        {kGerman, "5/Mar/2024", true, makeDate(2024, 3, 5)}, // the English literal reads back anywhere
        {kGerman, "2024-03-05", true, makeDate(2024, 3, 5)},
        {kAmerican, "03/05/2024", true, makeDate(2024, 3, 5)},
        // Only "/", "-", the region's own date separator, "," and blanks part a date.
        {kAmerican, "02.01.1970", false, {}},
        {kEnglish, "02.01.1970", false, {}},
        {kGerman, "02.01.1970", true, makeDate(1970, 1, 2)},
        {kAmerican, "02-01-1970", true, makeDate(1970, 2, 1)},
        {kAmerican, "March 5, 2024", true, makeDate(2024, 3, 5)},
        {kEnglish, "5 Mar 2024", true, makeDate(2024, 3, 5)},
        {kEnglish, "05;03;2024", false, {}},
        // Fractions of a second make no date.
        {kEnglish, "2024-03-05 14:10:59.5", false, {}},
        {kEnglish, "14:10:59.250", false, {}},
    };
    for (const auto& c : cases) {
        ScopedRegionalLocale region(c.locale);
        const Value v(QString::fromUtf8(c.text));
        EXPECT_EQ(IsDate(v), c.isDate) << c.locale.name().toStdString() << " " << c.text;
        if (c.isDate)
            EXPECT_EQ(CDate(v).serial, c.date.serial) << c.locale.name().toStdString() << " " << c.text;
        else
            EXPECT_NE(errorNumberOf([&] { DateValue(v); }), 0) << c.text;
    }
    EXPECT_TRUE(IsDate(Value(makeDate(2024, 3, 5))));
    // IsDate refuses a plain number, although CDate accepts one as a serial within the allowed
    // years.
    EXPECT_FALSE(IsDate(Value(45000)));
    EXPECT_FALSE(IsDate(Value::null()));
}

TEST(Dates, TextConversionReadsBackThroughDateValueAndTimeValue)
{
    // Covers a date alone, the last second of a year, a time alone, the first second of day zero
    // and a plain midnight, since CStr writes these in different shapes.
    const Date moments[] = {
        makeDate(2024, 3, 5),
        makeDate(2024, 12, 31, 23, 59, 59),
        makeDate(1899, 12, 30, 14, 10, 0),
        makeDate(1899, 12, 30, 0, 0, 1),
        makeDate(2001, 1, 1, 0, 0, 0),
    };
    for (const QLocale* locale : {&kEnglish, &kGerman, &kAmerican}) {
        ScopedRegionalLocale region(*locale);
        for (Date d : moments) {
            const Value text(CStr(Value(d)));
            // Compared as exact doubles, so text and back must land on the very same serial.
            // Writing and reading happen under the same region; another one could swap day and
            // month.
            EXPECT_EQ(CDate(text).serial, d.serial) << locale->name().toStdString() << " " << text.stringValue().toStdString();
            // DateValue drops the time and TimeValue drops the day, so the two together cover the
            // whole serial.
            EXPECT_EQ(DateValue(text).serial, datePart(d).serial) << text.stringValue().toStdString();
            EXPECT_EQ(TimeValue(text).serial, timePart(d).serial) << text.stringValue().toStdString();
        }
    }
    ScopedRegionalLocale region(kEnglish);
    EXPECT_EQ(TimeValue(Value("14:10:00")).serial, makeDate(1899, 12, 30, 14, 10).serial);
    // A text with a time alone has no date part, which gives day zero and not an error.
    EXPECT_EQ(DateValue(Value("14:10:00")).serial, 0.0);
}

TEST(Dates, PartsRoundTheFractionToTheNearestSecond)
{
    // A day has 86400 seconds, so the fraction here stands for 14:05:08.99999. Cutting it off
    // would show second 8; rounding gives 9.
    const Date justBefore{makeDate(2024, 3, 5).serial + (14 * 3600 + 5 * 60 + 8.99999) / 86400.0};
    const DateParts p = dateParts(justBefore);
    EXPECT_EQ(p.hour, 14);
    EXPECT_EQ(p.minute, 5);
    EXPECT_EQ(p.second, 9);
    // Half a second before midnight carries into the next day.
    const DateParts q = dateParts(Date{makeDate(2024, 3, 5).serial + (86400 - 0.4) / 86400.0});
    // The time is 86399.6 seconds, which rounds to a full 86400. That has to move the date on to
    // the 6th, or the hour would read 24.
    EXPECT_EQ(q.day, 6);
    EXPECT_EQ(q.hour, 0);
    EXPECT_EQ(Weekday(makeDate(2024, 3, 5)), 3); // a Tuesday, Sunday being 1
    // Parts out of range carry over: month 13 of 2024 is January 2025. Day 0 of March is the last
    // day of February, the 29th in a leap year.
    EXPECT_EQ(DateSerial(2024, 13, 1).serial, makeDate(2025, 1, 1).serial);
    EXPECT_EQ(DateSerial(2024, 3, 0).serial, makeDate(2024, 2, 29).serial);
}

TEST(Val, ReadsTheLeadingNumberWithAPoint)
{
    // The German region is set on purpose: Val ignores it and takes only a point as the decimal
    // mark, so "1,5" below stops at the comma and gives 1.
    ScopedRegionalLocale region(kGerman);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("12abc")), 12.0);
    // Blanks are skipped even between digits, so "1 2.5" reads as 12.5 before the "x" ends the
    // number.
    EXPECT_DOUBLE_EQ(Val(QStringLiteral(" 1 2.5x")), 12.5);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("1,5")), 1.0);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("abc")), 0.0);
    // The "&H" prefix marks hexadecimal: 1 times 16 plus 15 is 31.
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("&H1F")), 31.0);
}

#include "conversions_test.moc"
