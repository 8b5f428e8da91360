// The filter and sort languages on a small table: every form the filter menu,
// the Filter For / Find dialog and the lists' own terms write, the type and
// case rules, and malformed texts.

#include "platform/ado/FilterExpression.h"
#include "platform/ado/MemoryRows.h"
#include "platform/ado/SortOrder.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace ado;
using vb::Value;

namespace {

// Without a time the value is midnight, the instant a date-only literal stands for: #5/Mar/2003#
// equals date(2003, 3, 5) but not the same day at 10:15.
Value date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return Value(vb::makeDate(y, m, d, hh, mm, ss));
}

// 30 December 1899 is day zero of the date serial, so just the fraction of a day is left: 9:00 is
// 0.375.
Value timeOnly(int hh, int mm, int ss = 0)
{
    return Value(vb::makeDate(1899, 12, 30, hh, mm, ss));
}

// Rows 0-4; row 3 holds Null everywhere.
MemoryRows sampleTable()
{
    MemoryRows t({{"Name", ColumnKind::Text},
                  {"Code", ColumnKind::Text},
                  {"Qty", ColumnKind::Number},
                  {"Price", ColumnKind::Number},
                  {"Active", ColumnKind::Boolean},
                  {"DateIn", ColumnKind::Date},
                  {"TimeIn", ColumnKind::Date},
                  {"Visitor Name", ColumnKind::Text},
                  {"Photo", ColumnKind::Other}});
    // Codes "0042" here and "42" in the next row are one number but two texts, which shows whether
    // a filter compares a Text column by value or as written. Price is a Currency here and a
    // Double in the other rows.
    t.addRow({Value("Smith"), Value("0042"), Value(42), Value(vb::Currency::fromDouble(12.34)),
              Value(true), date(2003, 3, 5), timeOnly(14, 30), Value("Ann Lee"), Value::null()});
    // Same day as row 0 but with a time, so equality with the bare date must leave this row out
    // while a range over the whole day takes it in.
    t.addRow({Value("smithers"), Value("42"), Value(12), Value(5.5), Value(false),
              date(2003, 3, 5, 10, 15), timeOnly(9, 0), Value("O'Hara"), Value::null()});
    // One second later than row 0's time, the smallest step that TimeIn>#14:30:00# has to tell
    // apart.
    t.addRow({Value("O'Hara"), Value("ABC"), Value(0), Value(0.0), Value(true), date(2003, 3, 6),
              timeOnly(14, 30, 1), Value("50% off"), Value::null()});
    // No cells are given, and the filters expect the missing ones to read as Null.
    t.addRow({});
    t.addRow({Value("Zebra"), Value("zeb"), Value(-1), Value(100.0), Value(false),
              date(2024, 1, 1), timeOnly(0, 0), Value("zed"), Value::null()});
    return t;
}

// Returns row numbers in ascending order, so expected lists must be written that way too. An error
// raised by compile passes through to the caller.
std::vector<qsizetype> matching(const MemoryRows& t, const QString& filter)
{
    // Compiling needs the table because column names and kinds decide the meaning: Code=42
    // compares text, Qty=42 a number. The compiled filter is then reused for each row.
    const FilterExpression f = FilterExpression::compile(filter, t);
    std::vector<qsizetype> out;
    for (qsizetype r = 0; r < t.rowCount(); ++r)
        if (f.matches(t, r))
            out.push_back(r);
    return out;
}

struct FilterCase {
    const char* filter;
    std::vector<qsizetype> rows;
};

} // namespace

// Null follows two rules here. A comparison on a Null cell is simply false, so NOT Active=True
// turns it round and takes in row 3; NOT LIKE and Not Between are comparisons themselves, so they
// leave row 3 out.
TEST(FilterExpression, EveryFormTheClausesWriteSelectsTheRightRows)
{
    const MemoryRows t = sampleTable();
    // Precedence example: Qty=0 OR Qty=12 AND Active=False gives rows 1 and 2, since row 2 passes
    // on Qty=0 alone although it is active. Grouped from the left it would give row 1 only. Number
    // example: &H2A is 42 and &o14 is 12, so they find rows 0 and 1 by Qty, while Code=&H2A finds
    // nothing because no code is spelt that way.
    const FilterCase cases[] = {
        // text: case-blind, quotes doubled, brackets
        {"Name='smith'", {0}},
        {"Name = 'SMITH'", {0}},
        {"[Name]='O''Hara'", {2}},
        {"[Visitor Name]='O''Hara'", {1}},
        {"name<>'Smith'", {1, 2, 4}}, // the Null row matches no comparison
        {"Name > 'S'", {0, 1, 4}},
        {"Name <= 'o''hara'", {2}},
        {"Name != 'zebra'", {0, 1, 2}},
        // LIKE with either wildcard, at either end or inside
        {"Name LIKE 'smi%'", {0, 1}},
        {"Name LIKE 'SMI*'", {0, 1}},
        {"Name LIKE '%ith%'", {0, 1}},
        {"Name LIKE '%A'", {2, 4}},
        {"Name LIKE 's%s'", {1}},
        {"Name LIKE 'smith'", {0}},
        {"Name LIKE '%'", {0, 1, 2, 4}},
        {"[Visitor Name] LIKE '50%'", {2}},
        {"Name NOT LIKE 'smi%'", {2, 4}},
        // numbers against text columns compare the token as written
        {"Code=0042", {0}},
        {"Code=42", {1}},
        // numbers against number columns compare values
        {"Qty=0042", {0}},
        {"Qty=42", {0}},
        {"Qty>-1", {0, 1, 2}},
        {"Qty>=-1", {0, 1, 2, 4}},
        {"Qty=1e1", {}},
        {"Qty=&H2A", {0}},
        {"Qty=&o14", {1}},
        {"Code=&H2A", {}},
        {"Qty='12'", {1}},
        {"Price=12.34", {0}},
        {"Price<5.5", {2}},
        {"Price>=.5", {0, 1, 4}},
        // Yes/No
        {"Active=True", {0, 2}},
        {"Active=false", {1, 4}},
        {"Active=-1", {0, 2}},
        {"Active=0", {1, 4}},
        // dates: date only, date and time, month first, ISO, ODBC
        {"DateIn=#5/Mar/2003#", {0}},
        {"DateIn=#5-Mar-2003#", {0}},
        {"DateIn=#3/5/2003#", {0}},
        {"DateIn=#2003-03-05#", {0}},
        {"DateIn={d '2003-03-05'}", {0}},
        {"DateIn=#5/Mar/2003 10:15:00#", {1}},
        {"DateIn={ts '2003-03-05 10:15:00'}", {1}},
        {"DateIn>=#5/Mar/2003 00:00:00# AND DateIn<=#5/Mar/2003 23:59:59#", {0, 1}},
        {"DateIn Between #5/Mar/2003# And #6/Mar/2003#", {0, 1, 2}},
        {"DateIn > #31/Dec/2023#", {4}},
        // time-only literals mean 30 December 1899 at that time
        {"TimeIn=#14:30:00#", {0}},
        {"TimeIn=#2:30:00 PM#", {0}},
        {"TimeIn>#14:30:00#", {2}},
        {"TimeIn={t '09:00:00'}", {1}},
        {"TimeIn=#00:00:00#", {4}},
        // Null tests in both spellings
        {"Name = Null", {3}},
        {"Name <> Null", {0, 1, 2, 4}},
        {"Name Is Null", {3}},
        {"Name IS NOT NULL", {0, 1, 2, 4}},
        {"Photo = Null", {0, 1, 2, 3, 4}},
        // AND binds tighter than OR; parentheses group
        {"(Active=True) AND (Qty>10)", {0}},
        {"Active=True OR Qty<0", {0, 2, 4}},
        {"Qty=0 OR Qty=12 AND Active=False", {1, 2}},
        {"(Qty=0 OR Qty=12) AND Active=True", {2}},
        {"((Name LIKE 's%')) and (DateIn < #6/Mar/2003#) and (Active = true)", {0}},
        {"NOT Active=True", {1, 3, 4}},
        {"Qty Between 0 And 12", {1, 2}},
        {"Qty Not Between 0 And 12", {0, 4}},
        // blank: no filter
        {"   ", {0, 1, 2, 3, 4}},
    };
    // The trace names the filter in a failure message, and EXPECT rather than ASSERT lets the
    // remaining cases run.
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(matching(t, QString::fromUtf8(c.filter)), c.rows);
    }
}

// Each locale object lives in its own block, so the German one is gone before the British one is
// made.
TEST(FilterExpression, NumbersWrittenInTheRegionalFormReadBack)
{
    const MemoryRows t = sampleTable();
    {
        vb::ScopedRegionalLocale de(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(matching(t, "Price=12,34"), std::vector<qsizetype>{0});
        EXPECT_EQ(matching(t, "Price=12.34"), std::vector<qsizetype>{0}); // the C form still reads
        EXPECT_EQ(matching(t, "Qty=1.000"), std::vector<qsizetype>{});    // 1000 in German
        // The German month name is read under the German locale, and the next line shows that the
        // English one still is.
        EXPECT_EQ(matching(t, QStringLiteral("DateIn=#5/M\u00e4r/2003#")), std::vector<qsizetype>{0});
        EXPECT_EQ(matching(t, "DateIn=#5/Mar/2003#"), std::vector<qsizetype>{0});
    }
    {
        vb::ScopedRegionalLocale gb(QLocale(QLocale::English, QLocale::UnitedKingdom));
        EXPECT_EQ(matching(t, "Price=12.34"), std::vector<qsizetype>{0});
        EXPECT_EQ(matching(t, "Qty=0,042"), std::vector<qsizetype>{0}); // grouping: 42
        // A quoted date reads as the desk reads dates; a #date# month first.
        EXPECT_EQ(matching(t, "DateIn='05/03/2003'"), std::vector<qsizetype>{0});
        // 03 is the month here although the British locale puts the day first, so this is the same
        // 5 March as the quoted text above.
        EXPECT_EQ(matching(t, "DateIn=#03/05/2003#"), std::vector<qsizetype>{0});
        // The time in the quoted text counts, which moves the match from row 0 at midnight to row
        // 1 at 10:15.
        EXPECT_EQ(matching(t, "DateIn='2003-03-05 10:15:00'"), std::vector<qsizetype>{1});
    }
}

// Errors come from compile, before a row is looked at. 3001 means the text or a literal does not
// fit; 3265 means the text names a column the table lacks.
TEST(FilterExpression, MalformedTextsRaiseTheProviderErrorAndNeverMatchEverything)
{
    const MemoryRows t = sampleTable();
    // Some entries are sound grammar with an unfit value: #25:00:00# has no such hour, &H1FFFFFFFF
    // needs more than 32 bits, and Photo accepts a Null test but neither a text comparison nor
    // LIKE. Null in turn is refused with < and LIKE.
    const char* malformed[] = {
        "Name=", "Name", "='x'", "Name='abc", "Name=abc", "(Name='x'", "Name='x')",
        "Name='x' AND", "AND Name='x'", "Name='x' Name='y'", "Name < Null", "Name LIKE Null",
        "Qty='abc'", "Qty=12abc", "Name=='x'", "[Name='x'", "[]='x'", "Qty Between 1",
        "Qty Between 1 Or 2", "Name IS 'x'", "Name Is Not 'x'", "DateIn='nonsense'",
        "DateIn=#32/Jan/2003#", "DateIn=#5/Mar/2003", "DateIn=#25:00:00#", "DateIn=##",
        "DateIn={d '2003-13-01'}", "DateIn={x '2003-01-01'}", "DateIn={d '2003-01-01'",
        "Active='maybe'", "Photo='x'", "Photo LIKE 'x%'", "Name=\"x\"", "Name='x' OR",
        "()", "Name='x' ; DROP TABLE Visits", "Qty=1,2,3,4.5.6", "Name=#5/Mar/2003# extra",
        "Qty=&H", "Qty=&HZZ", "Qty=&X12", "Qty=&H1FFFFFFFF",
    };
    for (const char* m : malformed) {
        SCOPED_TRACE(m);
        EXPECT_EQ(errorNumberOf([&] { FilterExpression::compile(QString::fromUtf8(m), t); }), 3001);
    }
    EXPECT_EQ(errorNumberOf([&] { FilterExpression::compile(u"Nope=1", t); }), 3265);
    // A bracketed name must be the whole column name; the first word of Visitor Name is not
    // enough.
    EXPECT_EQ(errorNumberOf([&] { FilterExpression::compile(u"[Visitor]='x'", t); }), 3265);

    // Nesting deeper than any clause writes is refused, not recursed into.
    const QString deep = QString(200, QLatin1Char('(')) + "Qty=1" + QString(200, QLatin1Char(')'));
    // The parentheses balance and Qty=1 is valid, so depth alone causes the error.
    EXPECT_EQ(errorNumberOf([&] { FilterExpression::compile(deep, t); }), 3001);
    QString nots;
    for (int i = 0; i < 200; ++i)
        nots += "NOT ";
    // Each NOT takes the next as its operand, so a run of them nests just as parentheses do.
    EXPECT_EQ(errorNumberOf([&] { FilterExpression::compile(nots + "Qty=1", t); }), 3001);

    // Long flat chains are fine: they do not nest.
    QString chain = "Qty=1";
    for (int i = 0; i < 5000; ++i)
        chain += " OR Qty=1";
    // Qty holds 42, 12, 0, Null and -1, so none of the 5001 terms is true and none can settle the
    // OR early.
    EXPECT_EQ(matching(t, chain), std::vector<qsizetype>{});
}

// Callers can see the description and source as well as the number, so all three are compared
// exactly.
TEST(FilterExpression, ErrorsCarryTheProviderDescription)
{
    const MemoryRows t = sampleTable();
    try {
        FilterExpression::compile(u"Name=", t);
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, 3001);
        EXPECT_EQ(e.description,
                  "Arguments are of the wrong type, are out of acceptable range, or are in "
                  "conflict with one another.");
        EXPECT_EQ(e.source, "ADODB.Recordset");
    }
}

namespace {

// Rows 1, 3 and 5 hold one name in three spellings, a tie without case, but differ in date, so
// later sort terms can separate them. The rows give no Blob cell; that column serves as one that
// cannot be sorted by.
MemoryRows sortTable()
{
    MemoryRows t({{"Name", ColumnKind::Text}, {"When", ColumnKind::Date}, {"Qty", ColumnKind::Number},
                  {"Blob", ColumnKind::Other}});
    t.addRow({Value("beta"), date(2024, 1, 2), Value(3)});
    t.addRow({Value("Alpha"), date(2024, 1, 1), Value(1)});
    t.addRow({Value::null(), Value::null(), Value::null()});
    t.addRow({Value("alpha"), date(2023, 12, 31), Value(1)});
    t.addRow({Value("Gamma"), date(2024, 1, 1), Value(2)});
    // It must sort after the Null and before 31 December 2023: a negative serial is still a value,
    // not a missing one.
    t.addRow({Value("ALPHA"), date(1899, 12, 29, 6, 0), Value(2)}); // a serial below zero
    return t;
}

// The ids start in table order because ties keep the order they arrive in. apply rearranges the
// ids only; the table stays as it is.
std::vector<qsizetype> sorted(const MemoryRows& t, const QString& sort)
{
    std::vector<qsizetype> ids;
    for (qsizetype r = 0; r < t.rowCount(); ++r)
        ids.push_back(r);
    SortOrder::compile(sort, t).apply(t, ids);
    return ids;
}

// Here the rows are in sorted order, first to last, unlike the ascending lists of FilterCase.
struct SortCase {
    const char* sort;
    std::vector<qsizetype> rows;
};

} // namespace

// Traced: Qty DESC, Name puts row 0 (3) first, then the 2s by name, ALPHA (5) before Gamma (4),
// then the 1s, rows 1 and 3, whose names tie and so keep table order, and the Null row last. DESC
// moves Nulls to the end but does not reverse ties, and it applies to its own term alone.
TEST(SortOrder, SortsStablyWithNullsFirstAndTextWithoutCase)
{
    const MemoryRows t = sortTable();
    const SortCase cases[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {"Name", {2, 1, 3, 5, 0, 4}},
        {"name ASC", {2, 1, 3, 5, 0, 4}},
        {"[Name] DESC", {4, 0, 1, 3, 5, 2}},
        {"When", {2, 5, 3, 1, 4, 0}},
        {"Qty DESC, Name", {0, 5, 4, 1, 3, 2}},
        {"Name, When DESC", {2, 1, 3, 5, 0, 4}},
        {"When, [Name] DESC", {2, 5, 3, 4, 1, 0}},
        {" Qty , Name desc ", {2, 1, 3, 4, 5, 0}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.sort);
        EXPECT_EQ(sorted(t, QString::fromUtf8(c.sort)), c.rows);
    }
}

TEST(SortOrder, MalformedOrUnknownNamesRaise)
{
    const MemoryRows t = sortTable();
    // Empty terms, unpaired brackets and a word other than a direction after a bracketed name are
    // malformed. Blob is a known column, but its kind has no order, so it raises the same number.
    for (const char* m : {"Name,", ",Name", "Name,,Qty", "[Name", "[Name] UP", "Na]me", "Blob"}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(errorNumberOf([&] { SortOrder::compile(QString::fromUtf8(m), t); }), 3001);
    }
    // These parse as names and then fail the lookup. Without brackets, Name DESCENDING is taken
    // whole as a column name, and the blank inside [Qty ] counts, whereas blanks around a bare Qty
    // are dropped.
    for (const char* m : {"Nope", "Name DESCENDING", "[Qty ]"}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(errorNumberOf([&] { SortOrder::compile(QString::fromUtf8(m), t); }), 3265);
    }
}
