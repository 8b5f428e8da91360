/*
 * Pins the exact text that Format gives for dates and numbers under a British and a German region.
 * Most expectations are table rows that check() runs one at a time: it sets the region, turns the
 * row's flag into FormatOptions and compares the texts. The tests without a table set a region
 * themselves before they format, since separators, names and the reading of numeric text depend on
 * it. One test goes the other way too and feeds the formatted text back through CDate. Rows pass
 * no state to each other, so they can be added or reordered freely.
 */
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/Value.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

// The two regions differ where it matters here: 1234.5 is 1,234.50 in one and 1.234,50 in the
// other, and a date's slash becomes a dot in German.
const QLocale kEnglish(QStringLiteral("en_GB"));
const QLocale kGerman(QStringLiteral("de_DE"));

// One table row. The locale is held by reference, so it has to outlive the table; the file-level
// constants do. The flag comes last with a default, so that only the rows wanting English names
// spell it out.
struct Case {
    const QLocale& locale;
    Value value;
    const char* pattern;
    const char* text;
    bool english = false;
};

// Formats one row and compares. Pattern and expected text are decoded as UTF-8 because rows
// contain £, ä and €. A mismatch is reported with locale, value and pattern, and as it does not
// end the test, the rows after it still run.
void check(const Case& c)
{
    // Has to stand before the call to Format and live until the comparison is done; a local object
    // gives each row its own region.
    ScopedRegionalLocale region(c.locale);
    FormatOptions opt;
    opt.english = c.english;
    EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern), opt), QString::fromUtf8(c.text))
        << c.locale.name().toStdString() << " " << c.value.debugText().toStdString() << " \"" << c.pattern << "\""
        << (c.english ? " english" : "");
}

// A Tuesday afternoon with day and month below ten and different from each other: padding, swapped
// fields and the twelve-hour clock (14 to 02 PM) all show in the text.
const Date kMoment = makeDate(2024, 3, 5, 14, 10, 7);
// A morning with a one-digit hour and minute, in a year whose two-digit form starts with zero:
// YYMM has to give 0211, not 211.
const Date kMorning = makeDate(2002, 11, 9, 8, 5, 0);

} // namespace

TEST(FormatDates, PatternsTheSystemUses)
{
    // Some rows need working out. "q y w" gives quarter 1, day 31 + 29 + 5 = 65 of a leap year,
    // and weekday 3 counted from Sunday. The number 45356.5 is a count of days from 30 December
    // 1899, its half being noon. Half past midnight is 12:30 AM, not 0:30. Text that reads as a
    // date is formatted as one, other text comes back unchanged, and Null and Empty give an empty
    // text.
    const Case cases[] = {
        {kEnglish, Value(kMoment), "yyyy-mm-dd hh:nn:ss", "2024-03-05 14:10:07"},
        {kEnglish, Value(kMorning), "yyyy-mm-dd hh:nn:ss", "2002-11-09 08:05:00"},
        {kEnglish, Value(kMorning), "YYMM", "0211"},
        {kEnglish, Value(kMoment), "d/mmm/yyyy", "5/Mar/2024"},
        {kEnglish, Value(kMoment), "d/mmm/yyyy hh:nn:ss", "5/Mar/2024 14:10:07"},
        {kEnglish, Value(kMoment), "yyyy-mm-dd", "2024-03-05"},
        {kEnglish, Value(kMoment), "hh:nn", "14:10"},
        {kEnglish, Value(kMorning), "hh:nn", "08:05"},
        {kEnglish, Value(kMoment), "hh:nn:ss d/mmm/yyyy", "14:10:07 5/Mar/2024"},
        {kEnglish, Value(kMoment), "hh:nn d/mmm/yyyy", "14:10 5/Mar/2024"},
        {kEnglish, Value(kMoment), "dd/mm/yy", "05/03/24"},
        {kEnglish, Value(kMoment), "dd/mm/yyyy", "05/03/2024"},
        {kEnglish, Value(kMoment), "ddd", "Tue"},
        {kEnglish, Value(kMoment), "dddd", "Tuesday"},
        {kEnglish, Value(kMoment), "Short Date", "05/03/2024"},
        {kEnglish, Value(kMoment), "Short Time", "14:10"},
        {kEnglish, Value(kMoment), "Long Date", "Tuesday, 5 March 2024"},
        {kEnglish, Value(kMoment), "Long Time", "14:10:07"},
        {kEnglish, Value(kMoment), "Medium Time", "02:10 PM", true},
        {kEnglish, Value(kMorning), "Medium Time", "08:05 AM", true},
        {kEnglish, Value(kMoment), "General Date", "05/03/2024 14:10:07"},
        {kEnglish, Value(kMoment), "Medium Date", "05-Mar-24"},
        // "m" is the month, except right after an hour or right before seconds.
        {kEnglish, Value(kMoment), "hh:mm", "14:10"},
        {kEnglish, Value(kMoment), "mm:ss", "10:07"},
        {kEnglish, Value(kMoment), "m/d", "3/5"},
        {kEnglish, Value(kMoment), "h:nn AM/PM", "2:10 PM"},
        {kEnglish, Value(kMorning), "h:nn am/pm", "8:05 am"},
        {kEnglish, Value(kMoment), "hh A/P", "02 P"},
        {kEnglish, Value(makeDate(2024, 3, 5, 0, 30)), "h:nn AM/PM", "12:30 AM"},
        {kEnglish, Value(kMoment), "\"Day\" d \\of mmmm", "Day 5 of March"},
        {kEnglish, Value(kMoment), "q y w", "1 65 3"},
        // The German region: its separators and names, except for English literals.
        {kGerman, Value(kMoment), "dd/mm/yyyy", "05.03.2024"},
        {kGerman, Value(kMoment), "Short Date", "05.03.2024"},
        {kGerman, Value(kMoment), "mmmm", "März"},
        {kGerman, Value(kMoment), "d/mmm/yyyy", "5/Mar/2024", true},
        {kGerman, Value(kMoment), "d/mmm/yyyy hh:nn:ss", "5/Mar/2024 14:10:07", true},
        {kGerman, Value(kMoment), "yyyy-mm-dd hh:nn:ss", "2024-03-05 14:10:07"},
        {kGerman, Value(kMoment), "dddd", "Tuesday", true},
        // Values that are no Date.
        {kEnglish, Value("2024-03-05 14:10:07"), "d/mmm/yyyy", "5/Mar/2024"},
        {kEnglish, Value(45356.5), "yyyy-mm-dd hh:nn", "2024-03-05 12:00"},
        {kEnglish, Value("abc"), "yyyy-mm-dd", "abc"},
        {kEnglish, Value::null(), "yyyy-mm-dd", ""},
        {kEnglish, Value(), "yyyy-mm-dd", ""},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(FormatDates, TimesRoundToTheNearestSecond)
{
    ScopedRegionalLocale region(kEnglish);
    // A serial counts days, so seconds are divided by 86400. The time lies a hair before 14:05:09;
    // cutting off the fraction would show second 08.
    const Date d{makeDate(2024, 3, 5).serial + (14 * 3600 + 5 * 60 + 8.99999) / 86400.0};
    EXPECT_EQ(Format(Value(d), QStringLiteral("yyyy-mm-dd hh:nn:ss")), QStringLiteral("2024-03-05 14:05:09"));
    // Cutting to minutes is a pattern without seconds, never a rounding up.
    EXPECT_EQ(Format(Value(makeDate(2024, 3, 5, 14, 10, 59)), QStringLiteral("hh:nn")), QStringLiteral("14:10"));
}

// Text written with English month names has to be readable by CDate whatever the region, or a date
// written as a literal on a German machine would be lost or changed.
TEST(FormatDates, EnglishLiteralsReadBackInEveryRegion)
{
    for (const QLocale* locale : {&kEnglish, &kGerman}) {
        ScopedRegionalLocale region(*locale);
        FormatOptions english;
        english.english = true;
        // All twelve months, because only some names differ between the languages (May and Mai,
        // for instance). Day 28 exists in each of them, and two seconds before midnight a slip in
        // rounding would soon reach the next day.
        for (int month = 1; month <= 12; ++month) {
            const Date d = makeDate(2024, month, 28, 23, 59, 58);
            const QString text = Format(Value(d), QStringLiteral("d/mmm/yyyy hh:nn:ss"), english);
            // Compares the serials exactly, without a tolerance: the text must lead back to the
            // identical double.
            EXPECT_EQ(CDate(Value(text)).serial, d.serial) << locale->name().toStdString() << " " << text.toStdString();
        }
    }
}

TEST(FormatNumbers, PatternsTheSystemUses)
{
    // Worked rows: Currency is scaled by 10000, so 12345678 is 1234.5678 and shows as £1,234.57. A
    // percent sign multiplies first, 0.256 to 25.6 to 26%. A trailing comma divides by a thousand,
    // 1234567 to 1234.567 to 1,235. A negative that rounds to zero loses its sign, and
    // "######0.##" keeps its point even when no decimals follow. True counts as -1. In the German
    // rows "1,5" is read with a decimal comma.
    const Case cases[] = {
        {kEnglish, Value(42), "0", "42"},
        {kEnglish, Value(2.5), "0", "3"}, // halves away from zero, unlike CLng
        {kEnglish, Value(-2.5), "0", "-3"},
        {kEnglish, Value(1234), "#,##0", "1,234"},
        {kEnglish, Value(1234567), "#,##0", "1,234,567"},
        {kEnglish, Value(0), "#,##0", "0"},
        {kEnglish, Value(-1234), "#,##0", "-1,234"},
        {kEnglish, Value(7.25), "#0.0", "7.3"},
        {kEnglish, Value(0.125), "0.00", "0.13"},
        {kEnglish, Value(1.005), "0.00", "1.01"}, // read to fifteen digits first
        {kEnglish, Value(-0.001), "0.00", "0.00"},
        {kEnglish, Value(1234.5), "£#,##0.00", "£1,234.50"},
        {kEnglish, Value(-1234.5), "£#,##0.00", "-£1,234.50"},
        {kEnglish, Value(Currency::fromScaled(12345678)), "£#,##0.00", "£1,234.57"},
        {kEnglish, Value(12.5), "######0.##", "12.5"},
        {kEnglish, Value(12), "######0.##", "12."},
        {kEnglish, Value(4217), "000000", "004217"},
        {kEnglish, Value(12345678), "000000", "12345678"},
        {kEnglish, Value(7), "00", "07"},
        {kEnglish, Value(0.5), "#", "1"},
        {kEnglish, Value(0), "#", ""},
        {kEnglish, Value(0.256), "0%", "26%"},
        {kEnglish, Value(12345), "0.00E+00", "1.23E+04"},
        {kEnglish, Value(0.00012), "0.0E-00", "1.2E-04"},
        {kEnglish, Value(1234567), "#,##0,", "1,235"},
        {kEnglish, Value(-5), "0;(0)", "(5)"},
        {kEnglish, Value(0), "0;(0);\"none\"", "none"},
        {kEnglish, Value::null(), "0;(0);\"none\";\"null\"", "null"},
        {kEnglish, Value::null(), "0", ""},
        {kEnglish, Value(), "0", "0"},
        {kEnglish, Value(true), "0", "-1"},
        {kEnglish, Value("1234.5"), "#,##0.00", "1,234.50"},
        {kEnglish, Value("abc"), "0.00", "abc"},
        {kEnglish, Value(1234.5), "Standard", "1,234.50"},
        {kEnglish, Value(1234.5), "Fixed", "1234.50"},
        {kEnglish, Value(1234.5), "Currency", "£1,234.50"},
        {kEnglish, Value(0.5), "Percent", "50.00%"},
        {kEnglish, Value(0), "Yes/No", "No"},
        {kEnglish, Value(-1), "True/False", "True"},
        {kEnglish, Value(1234.5), "General Number", "1234.5"},
        {kGerman, Value(1234.5), "#,##0.00", "1.234,50"},
        {kGerman, Value(1234.5), "£#,##0.00", "£1.234,50"},
        {kGerman, Value(7.25), "#0.0", "7,3"},
        {kGerman, Value(1234567), "#,##0", "1.234.567"},
        {kGerman, Value("1,5"), "0.00", "1,50"},
        {kGerman, Value(1234.5), "Currency", "1.234,50\u00A0€"},
    };
    for (const auto& c : cases)
        check(c);
}

// Behaviour of the platform's Format beyond the system's own patterns.
TEST(FormatNumbers, SectionsScientificAndGroupingAsThePlatformDoes)
{
    // The exponent makes up for the places before the point: "##0.0E+0" has three, so 47.11
    // becomes 471.1E-1. With none, 0.99 rounds to a full 1.0, which no longer fits behind the
    // point and is carried to .1E+1. A lone section also serves negatives and puts the minus
    // before its literal; with two sections, zero takes the first.
    const Case cases[] = {
        // A section without a digit place shows its literal alone.
        {kEnglish, Value(1), "\"pos\";\"neg\"", "pos"},
        {kEnglish, Value(-1), "\"pos\";\"neg\"", "neg"},
        {kEnglish, Value(0), "\"pos\";\"neg\"", "pos"},
        {kEnglish, Value(0), "\"pos\";\"neg\";\"zero\"", "zero"},
        {kEnglish, Value(-2.5), "\"pos\"", "-pos"},
        {kEnglish, Value(7), "0;\"neg\"", "7"},
        {kEnglish, Value(-7), "0;\"neg\"", "neg"},
        // The mantissa has as many integer digits as the pattern has places.
        {kEnglish, Value(47.11), ".0000E+0", ".4711E+2"},
        {kEnglish, Value(47.11), "#.00E+0", "4.71E+1"},
        {kEnglish, Value(47.11), "##0.0E+0", "471.1E-1"},
        {kEnglish, Value(0.05), ".00E+0", ".50E-1"},
        {kEnglish, Value(0.99), ".0E+0", ".1E+1"},
        {kEnglish, Value(12345), "0.00E+00", "1.23E+04"},
        // Literals between digit places stay where they stand, grouped too.
        {kEnglish, Value(123456789), "###, ###, ###", "123, 456, 789"},
        {kGerman, Value(123456789), "###, ###, ###", "123. 456. 789"},
        {kEnglish, Value(123456), "##-##-##", "12-34-56"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(FormatNumbers, CLocaleSeparatorsOnRequest)
{
    // The German region is set on purpose, so that the expected commas, points and slashes can
    // only come from the option.
    ScopedRegionalLocale region(kGerman);
    FormatOptions c;
    c.cLocale = true;
    EXPECT_EQ(Format(Value(1234.5), QStringLiteral("#,##0.00"), c), QStringLiteral("1,234.50"));
    EXPECT_EQ(Format(Value(kMoment), QStringLiteral("dd/mm/yyyy"), c), QStringLiteral("05/03/2024"));
}

TEST(FormatNumbers, WithoutAPatternGivesTheTextConversion)
{
    ScopedRegionalLocale region(kGerman);
    EXPECT_EQ(Format(Value(1.5)), QStringLiteral("1,5"));
    EXPECT_EQ(Format(Value::null()), QString());
    // 30 December 1899 is day zero of the serial, so a date on it is a bare time and converts to
    // text without the day.
    EXPECT_EQ(Format(Value(makeDate(1899, 12, 30, 14, 10))), QStringLiteral("14:10:00"));
}
