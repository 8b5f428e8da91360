/*
 * Checks calendar dates, names and logical months against tables of known results. A logical year
 * begins in the month held by LogicalMonthOne, April unless it is set, and carries the number of
 * the calendar year in which it ends. Most tables therefore set that month on a new object before
 * they ask for anything. Members that work from the running year read the clock, so those tests
 * fix it first, and tests of names and typed dates fix the regional settings. Results are compared
 * as text in one fixed form.
 */
#include "DI/WYLUtils/DateUtils.h"
#include "DI/WYLUtils/WYLUtilities.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using vb::Date;
using vb::Value;

namespace {

Value dt(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0)
{
    return Value(vb::makeDate(y, m, d, hh, nn, ss));
}

// The pattern is fixed and shows seconds, so a result does not depend on the regional settings and
// 23:59:59 can be told from midnight.
QString text(Date d)
{
    return vb::toQDateTime(d).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A value that is no date falls back to its debug text. An unexpected Null then fails the
// comparison with something readable instead of being read as a date.
QString text(const Value& v)
{
    return v.isDate() ? text(v.dateValue()) : v.debugText();
}

// Builds the plain Qt time that the fixed clock takes, where dt above builds the Value that the
// members take.
QDateTime at(int y, int m, int d, int hh = 0, int nn = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, nn));
}

} // namespace

// ---- calendar dates -----------------------------------------------------------

TEST(DateUtils, StartAndEndOfMonthFollowTheCalendar)
{
    DateUtils du;
    struct Case {
        Value in;
        const char* som;
        const char* eom;
        int days;
    };
    // February gives 29 days in 2000 but 28 in 1900, since a century year is a leap year only when
    // 400 divides it. The inputs with a time of day show that it is dropped for the start and
    // replaced by the last second for the end, and the text entry shows that a date written as
    // text is accepted.
    const Case cases[] = {
        {dt(2000, 2, 1), "2000-02-01 00:00:00", "2000-02-29 23:59:59", 29},
        {dt(2000, 2, 29, 23, 59, 59), "2000-02-01 00:00:00", "2000-02-29 23:59:59", 29},
        {dt(1900, 2, 10), "1900-02-01 00:00:00", "1900-02-28 23:59:59", 28},
        {dt(2002, 3, 15, 14, 30), "2002-03-01 00:00:00", "2002-03-31 23:59:59", 31},
        {dt(2003, 12, 31, 12), "2003-12-01 00:00:00", "2003-12-31 23:59:59", 31},
        {dt(2024, 4, 30), "2024-04-01 00:00:00", "2024-04-30 23:59:59", 30},
        {Value("2002-03-15"), "2002-03-01 00:00:00", "2002-03-31 23:59:59", 31},
        // Before the day count's origin the time runs the other way in the serial.
        {dt(1899, 11, 5), "1899-11-01 00:00:00", "1899-11-30 23:59:59", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.in).toStdString());
        EXPECT_EQ(text(du.GetSOMofDate(c.in)), QString::fromLatin1(c.som));
        // The 1899 case catches plain addition. 30 November 1899 has day number -30, and before
        // day 0 the fraction counts away from zero, so 23:59:59 is about -30.99999. Adding the
        // time as a positive fraction gives about -29.00001, which reads as one second past
        // midnight on 1 December.
        EXPECT_EQ(text(du.GetEOMofDate(c.in)), QString::fromLatin1(c.eom));
        // The day count comes back as a Value, because it has to be able to be Null, and is
        // converted before it is compared.
        EXPECT_EQ(vb::CLng(du.GetDaysInMonth(c.in)), c.days);
    }
}

TEST(DateUtils, ValuesThatAreNoDateGiveNullAndUnknownNames)
{
    DateUtils du;
    // The numbers matter here: 37000 could be read as a day number, but only real dates and texts
    // that read as dates are accepted.
    const Value notDates[] = {Value::null(), Value(), Value(37000), Value(37000.5), Value("not a date"),
                              Value(""), Value::missing()};
    for (const Value& v : notDates) {
        SCOPED_TRACE(v.debugText().toStdString());
        EXPECT_TRUE(du.GetSOMofDate(v).isNull());
        EXPECT_TRUE(du.GetEOMofDate(v).isNull());
        EXPECT_TRUE(du.GetDaysInMonth(v).isNull());
        // The two name members return text and so cannot answer Null. They give "Unknown", or
        // "UNK" when the short form is asked for.
        EXPECT_EQ(du.GetDayName(v), QStringLiteral("Unknown"));
        EXPECT_EQ(du.GetDayName(v, true), QStringLiteral("UNK"));
        EXPECT_EQ(du.GetMonthName(v), QStringLiteral("Unknown"));
        EXPECT_EQ(du.GetMonthName(v, true), QStringLiteral("UNK"));
        EXPECT_TRUE(du.GetLogicalMonthFromActualDate(v).isNull());
        EXPECT_TRUE(du.GetLogicalYearFromActualDate(v).isNull());
        EXPECT_TRUE(du.GetYearEndFromDate(v).isNull());
    }
}

TEST(DateUtils, GetValidDateReadsDatesAndGivesNullOtherwise)
{
    // The British settings make 15/03/2002 read with the day first, so the result does not depend
    // on the machine that runs the test.
    vb::ScopedRegionalLocale uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
    DateUtils du;
    EXPECT_EQ(text(du.GetValidDate(QStringLiteral("2002-03-15 14:30"))), QStringLiteral("2002-03-15 14:30:00"));
    EXPECT_EQ(text(du.GetValidDate(QStringLiteral("15/03/2002"))), QStringLiteral("2002-03-15 00:00:00"));
    // A day that the month does not have gives Null; it is not carried over into March.
    EXPECT_TRUE(du.GetValidDate(QStringLiteral("31/02/2002")).isNull());
    // Digits alone are refused as text too, just as the number 37000 is refused above.
    EXPECT_TRUE(du.GetValidDate(QStringLiteral("37000")).isNull());
    EXPECT_TRUE(du.GetValidDate(QString()).isNull());
    EXPECT_TRUE(du.GetValidDate(QStringLiteral("tomorrow")).isNull());
}

TEST(DateUtils, DayAndMonthNamesComeFromTheRegionalSettings)
{
    const Value friday = dt(2002, 3, 15, 14, 30);
    {
        // The settings hold until the end of this block, so the German ones below do not overlap
        // with them.
        vb::ScopedRegionalLocale uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
        DateUtils du;
        EXPECT_EQ(du.GetDayName(friday), QStringLiteral("Friday"));
        EXPECT_EQ(du.GetDayName(friday, true), QStringLiteral("Fri"));
        // A Sunday is checked as well as a Friday, because it sits at the end of the week where
        // day numbering schemes differ. An error in the first day of the week would show here.
        EXPECT_EQ(du.GetDayName(dt(2002, 3, 17)), QStringLiteral("Sunday"));
        EXPECT_EQ(du.GetMonthName(friday), QStringLiteral("March"));
        EXPECT_EQ(du.GetMonthName(friday, true), QStringLiteral("Mar"));
        EXPECT_EQ(du.GetMonthName(Value("2002-12-01")), QStringLiteral("December"));
    }
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        vb::ScopedRegionalLocale de(german);
        DateUtils du;
        EXPECT_EQ(du.GetDayName(friday), QStringLiteral("Freitag"));
        // The expected month names are taken from QLocale and not written out, since the short
        // forms may differ between versions of its locale data.
        EXPECT_EQ(du.GetMonthName(friday), german.monthName(3));
        EXPECT_EQ(du.GetMonthName(friday, true), german.monthName(3, QLocale::ShortFormat));
    }
}

// ---- logical months -----------------------------------------------------------

TEST(DateUtils, LogicalMonthOneIsAprilAndRefusesMonthsOutsideTheYear)
{
    DateUtils du;
    EXPECT_EQ(du.LogicalMonthOne(), 4);
    // 0 and 13 lie just outside the range 1 to 12, and -1 covers negative numbers.
    for (int bad : {0, 13, -1}) {
        SCOPED_TRACE(bad);
        try {
            du.setLogicalMonthOne(bad);
            ADD_FAILURE() << "no error raised";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number, 13);
            EXPECT_EQ(e.source, QStringLiteral("WYLUtils::Date"));
            EXPECT_EQ(e.description, QStringLiteral("'%1' is not a valid logical month.").arg(bad));
        }
        // A refused month must leave the old value in place, so the range has to be checked before
        // the assignment.
        EXPECT_EQ(du.LogicalMonthOne(), 4);
    }
    // 12 and 1 are the two ends of the range and must both be accepted.
    du.setLogicalMonthOne(12);
    EXPECT_EQ(du.LogicalMonthOne(), 12);
    du.setLogicalMonthOne(1);
    EXPECT_EQ(du.LogicalMonthOne(), 1);
}

TEST(DateUtils, EachObjectKeepsItsOwnLogicalMonthOne)
{
    // Two objects live side by side, so a start month kept in shared or static storage would show
    // up in b.
    DateUtils a;
    DateUtils b;
    a.setLogicalMonthOne(9);
    EXPECT_EQ(a.LogicalMonthOne(), 9);
    EXPECT_EQ(b.LogicalMonthOne(), 4);
}

TEST(DateUtils, MonthNumbersMapBetweenActualAndLogical)
{
    struct Case {
        int monthOne;
        int in;
        int actualFromLogical;
        int logicalFromActual;
    };
    // For logical to actual, the start month is month 1 and the count wraps after 12: in an April
    // year month 9 is 4 + 8 = 12 and month 10 is 13, so January. The other way, January is nine
    // months after April and so month 10. Numbers above 12 wrap first, 16 counting as 4. For 0 or
    // less the start month's number is taken as the input, so with April, logical 0 is read as
    // logical 4 and gives July.
    const Case cases[] = {
        // A year that begins in April.
        {4, 1, 4, 10}, {4, 9, 12, 6}, {4, 10, 1, 7}, {4, 12, 3, 9}, {4, 4, 7, 1}, {4, 3, 6, 12},
        {4, 13, 4, 10}, {4, 16, 7, 1}, {4, 24, 3, 9},
        {4, 0, 7, 1}, {4, -5, 7, 1}, // 0 or less stands for LogicalMonthOne
        // A year that begins in January: logical and actual months are equal.
        {1, 1, 1, 1}, {1, 6, 6, 6}, {1, 12, 12, 12}, {1, 13, 1, 1}, {1, 0, 1, 1},
        // A year that begins in December.
        {12, 1, 12, 2}, {12, 2, 1, 3}, {12, 12, 11, 1}, {12, 0, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "M1=" << c.monthOne << " n=" << c.in);
        DateUtils du;
        du.setLogicalMonthOne(c.monthOne);
        EXPECT_EQ(du.GetActualMonthFromLogical(c.in), c.actualFromLogical);
        EXPECT_EQ(du.GetLogicalMonthFromActual(c.in), c.logicalFromActual);
    }
}

TEST(DateUtils, ActualAndLogicalMonthsAreInverseForEveryStartMonth)
{
    DateUtils du;
    for (int m1 = 1; m1 <= 12; ++m1) {
        du.setLogicalMonthOne(m1);
        // Only 1 to 12 can make the round trip. A larger number is wrapped on the way and does not
        // come back: in an April year logical 13 gives April, which is logical month 1.
        for (int m = 1; m <= 12; ++m) {
            EXPECT_EQ(du.GetLogicalMonthFromActual(du.GetActualMonthFromLogical(m)), m) << m1 << "/" << m;
            EXPECT_EQ(du.GetActualMonthFromLogical(du.GetLogicalMonthFromActual(m)), m) << m1 << "/" << m;
        }
    }
}

TEST(DateUtils, YearEndAndLogicalYearOfADate)
{
    struct Case {
        int monthOne;
        Value date;
        const char* yearEnd;
        int logicalYear;
        int logicalMonth;
    };
    // The rows sit on both sides of the turn of the year. In an April year the last second of 31
    // March 2002 still belongs to 2002, and midnight on 1 April already belongs to 2003, whose end
    // is a year away. With January as the start, the logical year and month equal the calendar's.
    const Case cases[] = {
        {4, dt(2002, 2, 15), "2002-03-31 23:59:59", 2002, 11},
        {4, dt(2002, 3, 31, 23, 59, 59), "2002-03-31 23:59:59", 2002, 12},
        {4, dt(2002, 4, 1), "2003-03-31 23:59:59", 2003, 1},
        {4, dt(2002, 12, 31, 18), "2003-03-31 23:59:59", 2003, 9},
        {4, Value("2002-04-01"), "2003-03-31 23:59:59", 2003, 1},
        {1, dt(2002, 1, 1), "2002-12-31 23:59:59", 2002, 1},
        {1, dt(2002, 7, 4, 12), "2002-12-31 23:59:59", 2002, 7},
        {1, dt(2002, 12, 31, 23, 59, 59), "2002-12-31 23:59:59", 2002, 12},
        {12, dt(2002, 11, 30), "2002-11-30 23:59:59", 2002, 12},
        {12, dt(2002, 12, 1), "2003-11-30 23:59:59", 2003, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "M1=" << c.monthOne << " " << text(c.date).toStdString());
        DateUtils du;
        du.setLogicalMonthOne(c.monthOne);
        EXPECT_EQ(text(du.GetYearEndFromDate(c.date)), QString::fromLatin1(c.yearEnd));
        EXPECT_EQ(du.GetLogicalYearFromActualDate(c.date), Value(c.logicalYear));
        EXPECT_EQ(du.GetLogicalMonthFromActualDate(c.date), Value(c.logicalMonth));
    }
}

TEST(DateUtils, CutoffDateIsTheStartOfTheRunningLogicalYear)
{
    struct Case {
        int monthOne;
        QDateTime now;
        const char* cutoff;
    };
    // Until the start month is reached, the running year is the one that began in the previous
    // calendar year: on 15 March 2002 an April year began on 1 April 2001. The first day of the
    // start month, even at midnight, already belongs to the new year.
    const Case cases[] = {
        {4, at(2002, 3, 15), "2001-04-01 00:00:00"},
        {4, at(2002, 3, 31, 23, 59), "2001-04-01 00:00:00"},
        {4, at(2002, 4, 1), "2002-04-01 00:00:00"},
        {4, at(2002, 4, 1, 8), "2002-04-01 00:00:00"},
        {4, at(2002, 12, 31, 23, 59), "2002-04-01 00:00:00"},
        {1, at(2002, 1, 1), "2002-01-01 00:00:00"},
        {1, at(2002, 12, 31), "2002-01-01 00:00:00"},
        {12, at(2002, 11, 30), "2001-12-01 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "M1=" << c.monthOne << " now " << c.now.toString().toStdString());
        // The clock is fixed before the object is made and for the whole pass, since GetCutoffDate
        // takes no date and works from the current time.
        ui::ScopedFixedClock clock(c.now);
        DateUtils du;
        du.setLogicalMonthOne(c.monthOne);
        EXPECT_EQ(text(du.GetCutoffDate()), QString::fromLatin1(c.cutoff));
    }
}

TEST(DateUtils, LogicalMonthsOfTheRunningYearFallInTheirCalendarYear)
{
    struct Case {
        int monthOne;
        int month;
        int actualYear;
        const char* first;
        const char* last;
    };
    // The running logical year begins on 1 April 2002 (M1 4) or on 1 January
    // 2002 (M1 1): the clock stands at 10 May 2002.
    const Case cases[] = {
        {4, 1, 2002, "2002-04-01 00:00:00", "2002-04-30 00:00:00"},
        {4, 9, 2002, "2002-12-01 00:00:00", "2002-12-31 00:00:00"},
        {4, 10, 2003, "2003-01-01 00:00:00", "2003-01-31 00:00:00"},
        {4, 11, 2003, "2003-02-01 00:00:00", "2003-02-28 00:00:00"},
        {4, 12, 2003, "2003-03-01 00:00:00", "2003-03-31 00:00:00"},
        {4, 13, 2003, "2003-04-01 00:00:00", "2003-04-30 00:00:00"},
        {4, 22, 2004, "2004-01-01 00:00:00", "2004-01-31 00:00:00"},
        {4, 0, 2002, "2002-07-01 00:00:00", "2002-07-31 00:00:00"},
        {1, 1, 2002, "2002-01-01 00:00:00", "2002-01-31 00:00:00"},
        {1, 2, 2002, "2002-02-01 00:00:00", "2002-02-28 00:00:00"},
        {1, 12, 2002, "2002-12-01 00:00:00", "2002-12-31 00:00:00"},
        {1, 13, 2003, "2003-01-01 00:00:00", "2003-01-31 00:00:00"},
        {1, 0, 2002, "2002-01-01 00:00:00", "2002-01-31 00:00:00"},
    };
    // With April 2002 as month 1, month 10 is nine months on, in January 2003, and month 22 is a
    // full year after that. Month 0 is read as 4, the start month's number, and so means July
    // 2002; in a January year it is read as 1 and means January.
    ui::ScopedFixedClock clock(at(2002, 5, 10, 9, 15));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "M1=" << c.monthOne << " m=" << c.month);
        DateUtils du;
        du.setLogicalMonthOne(c.monthOne);
        EXPECT_EQ(du.GetActualYearFromLogicalMonth(c.month), c.actualYear);
        EXPECT_EQ(text(du.GetActualDateFromLogicalMonth(c.month)), QString::fromLatin1(c.first));
        // For a logical month, the start of the month and the actual date are the same day, so
        // both are held to one expected value.
        EXPECT_EQ(text(du.GetSOMfromLogical(c.month)), QString::fromLatin1(c.first));
        // The end of a logical month is its last day at midnight. GetEOMofDate gives 23:59:59
        // instead, so the two are not interchangeable as the upper end of a range.
        EXPECT_EQ(text(du.GetEOMfromLogical(c.month)), QString::fromLatin1(c.last));
    }
}

TEST(DateUtils, LogicalMonthMembersMoveOnWhenANewLogicalYearBegins)
{
    // This is the last minute of the year that began in April 2002.
    ui::ScopedFixedClock clock(at(2003, 3, 31, 23, 59));
    DateUtils du;
    EXPECT_EQ(du.GetActualYearFromLogicalMonth(1), 2002);
    EXPECT_EQ(text(du.GetSOMfromLogical(1)), QStringLiteral("2002-04-01 00:00:00"));
    // The clock moves one minute while the object stays the same. The running year must therefore
    // be worked out at each call and not kept from the first one.
    clock.set(at(2003, 4, 1));
    EXPECT_EQ(du.GetActualYearFromLogicalMonth(1), 2003);
    EXPECT_EQ(text(du.GetSOMfromLogical(1)), QStringLiteral("2003-04-01 00:00:00"));
    // Month 11 of the year begun in April 2003 is February 2004, a leap year, so the month ends on
    // the 29th.
    EXPECT_EQ(text(du.GetEOMfromLogical(11)), QStringLiteral("2004-02-29 00:00:00"));
}

TEST(DateUtils, LogicalMonthOfANamedLogicalYear)
{
    struct Case {
        int monthOne;
        int month;
        int year;
        const char* first;
    };
    // For a start month after January, month 1 lies in the calendar year before the one named, and
    // the months from January on lie in the named year itself. In a January year nothing is
    // shifted. Month 13 is the first month of the following logical year.
    const Case cases[] = {
        // Logical year 2003 of an April year runs from April 2002 to March 2003.
        {4, 1, 2003, "2002-04-01 00:00:00"},
        {4, 9, 2003, "2002-12-01 00:00:00"},
        {4, 10, 2003, "2003-01-01 00:00:00"},
        {4, 12, 2003, "2003-03-01 00:00:00"},
        {4, 13, 2003, "2003-04-01 00:00:00"},
        {4, 0, 2003, "2002-07-01 00:00:00"},
        // Logical year 2003 of a January year is the calendar year 2003.
        {1, 1, 2003, "2003-01-01 00:00:00"},
        {1, 12, 2003, "2003-12-01 00:00:00"},
        {1, 13, 2003, "2004-01-01 00:00:00"},
        // A December year: logical year 2003 runs from December 2002.
        {12, 1, 2003, "2002-12-01 00:00:00"},
        {12, 2, 2003, "2003-01-01 00:00:00"},
        {12, 12, 2003, "2003-11-01 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "M1=" << c.monthOne << " m=" << c.month << " y=" << c.year);
        DateUtils du;
        du.setLogicalMonthOne(c.monthOne);
        const Date first = du.GetActualDateFromLogicals(c.month, c.year);
        EXPECT_EQ(text(first), QString::fromLatin1(c.first));
        // The month found lies in the logical year asked for (or the next
        // ones, for numbers above 12).
        if (c.month >= 1 && c.month <= 12) {
            // This runs the calculation backwards as a second check. It is limited to 1 to 12,
            // because month 13 of logical 2003 is April 2003 and already belongs to logical year
            // 2004.
            EXPECT_EQ(du.GetLogicalYearFromActualDate(Value(first)), Value(c.year));
        }
    }
}

TEST(DateUtils, YearsOutsideTheDateRangeRaiseToTheCaller)
{
    DateUtils du;
    // Logical year 10000 of an April year begins in April 9999 and ends in 10000.
    EXPECT_EQ(text(du.GetActualDateFromLogicals(1, 10000)), QStringLiteral("9999-04-01 00:00:00"));
    // Month 10 of that year would be January 10000, past the last year a date can hold. The error
    // has to reach the caller and not turn into Null.
    EXPECT_THROW(du.GetActualDateFromLogicals(10, 10000), vb::RuntimeError);
    // The lower end fails in the same way: logical year 3 would begin in April of year 2, and
    // dates of this type start at year 100.
    EXPECT_THROW(du.GetActualDateFromLogicals(1, 3), vb::RuntimeError);
    // The date itself is valid, but its logical year ends on 31 March 10000.
    EXPECT_THROW(du.GetYearEndFromDate(dt(9999, 6, 1)), vb::RuntimeError);
}

// ---- the object as the library offers it ----------------------------------------

TEST(DateUtils, VersionTextAndLateBoundCreation)
{
    DateUtils du;
    EXPECT_EQ(du.Version(), Value("WYLUtilities::DateUtils-v2.1.5"));
    EXPECT_EQ(du.Version(true), Value("v2.1.5"));
    EXPECT_EQ(du.Version(false), du.Version());

    // From here on the object is made by its library name and used only through QObject, as a
    // caller without the class declaration would use it.
    std::unique_ptr<QObject> obj(WYLUtilities::CreateObject(QStringLiteral("WYLUtilities.DateUtils")));
    ASSERT_TRUE(obj);
    // Turning the object itself into text gives its version text, so that is what stands for it
    // where a plain value is expected.
    EXPECT_EQ(vb::CStr(Value(obj.get())), QStringLiteral("WYLUtilities::DateUtils-v2.1.5"));
    ASSERT_TRUE(obj->setProperty("LogicalMonthOne", 7));
    qint32 actual = 0;
    // The call goes by name, so the method must stay known to Qt's meta-object system and its
    // return and argument types must match qint32. With July as the start month, logical month 1
    // is 7.
    ASSERT_TRUE(QMetaObject::invokeMethod(obj.get(), "GetActualMonthFromLogical", Q_RETURN_ARG(qint32, actual),
                                          Q_ARG(qint32, 1)));
    EXPECT_EQ(actual, 7);
}
