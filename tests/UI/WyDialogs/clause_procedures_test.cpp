// The clause procedures of the dialogs library: value literals in both
// clause styles, criterion reading, time literals, and the library's SQL
// dialect kept apart from the program's.

#include "UI/WyDialogs/WyFilters.h"
#include "UI/WyDialogs/mdlWyDialogsGlobals.h"
#include "UI/WyDialogs/mdlWyDialogsSQLUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "tests/UI/WyDialogs/WyDialogsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace mdlWyDialogsGlobals;
using vb::Value;

namespace {

// Has both a date and a time, so the tests can show that a date literal drops the 10:15 and that
// DateIsTimeOnly refuses such a value.
const Value kDateWithTime(vb::makeDate(2003, 3, 5, 10, 15, 0));
// 30 December 1899 is day zero of the VB date scale. The value is therefore a bare fraction of a
// day, and the literal code writes it as a time with no date.
const Value kTimeOnly(vb::makeDate(1899, 12, 30, 14, 30, 0));

// Sets UK English regional settings before a test body runs, because the clause code reads and
// writes text by the current locale. "5/3/2003" is 5 March only where the day comes first, and
// "1,234" is a number only where the comma groups digits. A test that needs another locale
// declares a second ScopedRegionalLocale in its body, which is destroyed before this member.
class ClauseProcedures : public ::testing::Test {
protected:
    vb::ScopedRegionalLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
};

// The second argument of SSValueToSQL is false here, so the value is taken as it stands, with no
// comparison operators stripped from it first.
TEST_F(ClauseProcedures, ValueLiteralsInBothStyles)
{
    // One value with the literal expected under the DAO style and under the ADO style.
    struct Case {
        const char* what;
        Value value;
        const char* dao;
        const char* ado;
    };
    // The two styles part only where a text has to be quoted. DAO encloses it in double quotes and
    // doubles those inside; ADO uses apostrophes and doubles those instead. So O'Hara becomes
    // "O'Hara" or 'O''Hara'. Numbers, Booleans, dates and times come out the same in both, and a
    // text that reads as a number is passed on character for character, which is how 0042 keeps
    // its zeros.
    const Case cases[] = {
        {"a number", Value(12), "12", "12"},
        {"a text of digits", Value("12"), "12", "12"},
        {"a text that reads as a number keeps its zeros", Value("0042"), "0042", "0042"},
        {"an exponent text is a number", Value("1e3"), "1e3", "1e3"},
        {"a fraction", Value(1.5), "1.5", "1.5"},
        {"a regional grouped text", Value("1,234"), "1,234", "1,234"},
        {"True", Value(true), "True", "True"},
        {"False", Value(false), "False", "False"},
        {"Empty", Value(), "", ""},
        {"an apostrophe", Value("O'Hara"), "\"O'Hara\"", "'O''Hara'"},
        {"double quotes", Value("say \"hi\""), "\"say \"\"hi\"\"\"", "'say \"hi\"'"},
        {"apostrophes already in pairs are doubled again", Value("It''s"), "\"It''s\"", "'It''''s'"},
        {"a date drops its time", kDateWithTime, "#5/Mar/2003#", "#5/Mar/2003#"},
        {"a time alone", kTimeOnly, "#14:30:00#", "#14:30:00#"},
        {"a text time", Value("12:30"), "#12:30:00#", "#12:30:00#"},
        {"a regional text date", Value("5/3/2003"), "#5/Mar/2003#", "#5/Mar/2003#"},
        {"a text with a blank", Value("Mary Smith"), "\"Mary Smith\"", "'Mary Smith'"},
        {"a hex text", Value("&H1F"), "&H1F", "&H1F"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; without it the two checks below would report the
        // same source line for any of the rows.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SSValueToSQL(c.value, false, enmWyFiltClause4DAO), QString::fromUtf8(c.dao));
        EXPECT_EQ(SSValueToSQL(c.value, false, enmWyFiltClause4ADO), QString::fromUtf8(c.ado));
    }
    // Every style other than 0 is the ADO one.
    EXPECT_EQ(SSValueToSQL(Value("O'Hara"), false, 7), QStringLiteral("'O''Hara'"));
}

TEST_F(ClauseProcedures, NumbersFollowTheRegionalSettings)
{
    // Takes over from the fixture's UK settings for this test. The number 1.5 is turned into text
    // with the decimal comma, while the text "1.234,5", numeric under German rules, goes through
    // unchanged with its grouping point.
    vb::ScopedRegionalLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SSValueToSQL(Value(1.5), false, enmWyFiltClause4DAO), QStringLiteral("1,5"));
    EXPECT_EQ(SSValueToSQL(Value(1.5), false, enmWyFiltClause4ADO), QStringLiteral("1,5"));
    EXPECT_EQ(SSValueToSQL(Value("1.234,5"), false, enmWyFiltClause4ADO), QStringLiteral("1.234,5"));
}

// A grouping blank reads as a number but would end a recordset Filter's
// number: the ADO style writes such a text quoted, which a number column
// still reads as its number.
TEST_F(ClauseProcedures, NumbersTheFilterCannotCarryAreQuotedInTheAdoStyle)
{
    const QLocale french(QLocale::French, QLocale::France);
    vb::ScopedRegionalLocale regional(french);
    // Asks QLocale for the separator instead of typing a blank, since the character used for
    // French grouping comes from Qt's locale data and need not be the ordinary space.
    const QString grouped = QStringLiteral("1") + french.groupSeparator() + QStringLiteral("234,5");
    // Guards the premise. If this text did not read as a number, the quotes expected below would
    // be those of plain text and would prove nothing about numbers.
    ASSERT_TRUE(vb::IsNumeric(Value(grouped)));
    EXPECT_EQ(SSValueToSQL(Value(grouped), false, enmWyFiltClause4DAO), grouped);
    EXPECT_EQ(SSValueToSQL(Value(grouped), false, enmWyFiltClause4ADO), QLatin1Char('\'') + grouped + QLatin1Char('\''));
    // A numeric value is written without grouping, so it holds no blank and needs no quotes even
    // in the ADO style.
    EXPECT_EQ(SSValueToSQL(Value(1234.5), false, enmWyFiltClause4ADO), QStringLiteral("1234,5"));
}

TEST_F(ClauseProcedures, OperatorStrippingLeavesTheBlank)
{
    // Stripping removes the characters <, > and = wherever they stand and leaves the rest alone,
    // so ">= 12" keeps its blank and "a<b>c=d" closes up to "abcd".
    EXPECT_EQ(SSStripOperators(Value(">= 12")), QStringLiteral(" 12"));
    // With true as second argument the operators go before the value is classified: " 12" still
    // counts as a number and stays bare, while "<>Smith" is first cut to Smith and then quoted.
    EXPECT_EQ(SSValueToSQL(Value(">= 12"), true, enmWyFiltClause4DAO), QStringLiteral(" 12"));
    EXPECT_EQ(SSValueToSQL(Value("<>Smith"), true, enmWyFiltClause4ADO), QStringLiteral("'Smith'"));
    EXPECT_EQ(SSStripOperators(Value("a<b>c=d")), QStringLiteral("abcd"));
}

TEST_F(ClauseProcedures, CriterionTextReading)
{
    struct Prefix {
        const char* text;
        const char* prefix;
    };
    // Blanks before and between the operator characters are skipped, so "> = 5" gives ">=" and " <
    // 5" gives "<". A text that starts with no operator, the empty one included, falls back to
    // "=".
    for (const Prefix& p : {Prefix{"> = 5", ">="}, Prefix{"<>abc", "<>"}, Prefix{"=<x", "=<"}, Prefix{"123", "="},
                            Prefix{"abc", "="}, Prefix{"", "="}, Prefix{" < 5", "<"}}) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(SSOperatorPrefix(Value(p.text)), QString::fromLatin1(p.prefix));
    }

    // Case does not matter, and both the "no value" and the "has a value" keywords count.
    for (const char* yes : {"NULL", "null", "@BLANK", "NOT NULL", "is not null", "@NOT BLANK", "@notblank"})
        EXPECT_TRUE(SSIsNullKeyword(Value(yes))) << yes;
    // The whole text has to match, so a blank at either end spoils it. The list is not symmetric:
    // "is not null" is a keyword but "IS NULL" is not.
    for (const char* no : {" NULL", "IS NULL", "NULL ", "", "nothing"})
        EXPECT_FALSE(SSIsNullKeyword(Value(no))) << no;

    // The result is the tail of a clause, with a leading blank so that it can follow a field name.
    // Style 1 compares with = or <>, the other form uses Is Null and Is Not Null.
    EXPECT_EQ(SSNullClause(Value("null"), 1), QStringLiteral(" = Null"));
    EXPECT_EQ(SSNullClause(Value("@blank"), 0), QStringLiteral(" Is Null"));
    EXPECT_EQ(SSNullClause(Value("IS NOT NULL"), 1), QStringLiteral(" <> Null"));
    EXPECT_EQ(SSNullClause(Value("@NOTBLANK"), 0), QStringLiteral(" Is Not Null"));
    // Only style 1 is ADO here.
    EXPECT_EQ(SSNullClause(Value("NULL"), 2), QStringLiteral(" Is Null"));
    // A text that is no keyword gives an empty string, not a clause.
    EXPECT_EQ(SSNullClause(Value("Smith"), 1), QString());
}

TEST_F(ClauseProcedures, BetweenRanges)
{
    // Both words are needed and "Between" has to come first, in any case. "x And y Between 1" has
    // both words but in the wrong order.
    EXPECT_TRUE(SSIsBetween(Value("between 1 AND 10")));
    EXPECT_FALSE(SSIsBetween(Value("1 And 10")));
    EXPECT_FALSE(SSIsBetween(Value("x And y Between 1")));

    // Each bound is turned into a literal by itself: numbers stay bare, texts get the DAO double
    // quotes and regional dates become #d/Mmm/yyyy#. The two keywords are rewritten in one
    // spelling, so a typed "and" comes out as "And".
    EXPECT_EQ(SSBetweenClause(Value("Between 1 And 10")), QStringLiteral("Between 1 And 10"));
    EXPECT_EQ(SSBetweenClause(Value("Between a And c")), QStringLiteral("Between \"a\" And \"c\""));
    EXPECT_EQ(SSBetweenClause(Value("Between 1/3/2003 And 5/3/2003")),
              QStringLiteral("Between #1/Mar/2003# And #5/Mar/2003#"));
    // An empty upper bound, or a text without the keywords, yields an empty string instead of half
    // a clause.
    EXPECT_EQ(SSBetweenClause(Value("Between 1 And ")), QString());
    EXPECT_EQ(SSBetweenClause(Value("10 to 20")), QString());
    // " And " starting inside "Between " leaves no lower bound.
    EXPECT_EQ(SSBetweenClause(Value("Between And 5")), QString());
    // Text before "Between " is ignored.
    EXPECT_EQ(SSBetweenClause(Value(">= Between 2 and 3")), QStringLiteral("Between 2 And 3"));
}

TEST_F(ClauseProcedures, SmallHelpers)
{
    // Blanks go from the two ends only; the one inside "a b" stays.
    EXPECT_EQ(SSTrimOrEmpty(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(SSTrimOrEmpty(QStringLiteral("   ")), QString());
    // Valid positions run from 0 to 7. The answer is a Value holding a Boolean, hence the
    // comparison with Value(true) and not a plain EXPECT_TRUE.
    EXPECT_EQ(SSPositionIsValid(7), Value(true));
    EXPECT_EQ(SSPositionIsValid(0), Value(true));
    EXPECT_EQ(SSPositionIsValid(8), Value(false));
    EXPECT_EQ(SSPositionIsValid(-1), Value(false));
    // Codes 0 to 3 have a name; the next one up gives an empty string.
    EXPECT_EQ(SSEntryTypeName(0), QStringLiteral("Text.General"));
    EXPECT_EQ(SSEntryTypeName(1), QStringLiteral("Text.Numeric"));
    EXPECT_EQ(SSEntryTypeName(2), QStringLiteral("Text.Date"));
    EXPECT_EQ(SSEntryTypeName(3), QStringLiteral("Combo"));
    EXPECT_EQ(SSEntryTypeName(4), QString());
    // The ANSI wildcards are _, % and the bracket. The Jet ones, * and ?, do not count, as the
    // last check shows.
    EXPECT_TRUE(mdlWyBaseSQLUtils::SQLHasANSIWildcards(QStringLiteral("a_b")));
    EXPECT_TRUE(mdlWyBaseSQLUtils::SQLHasANSIWildcards(QStringLiteral("50%")));
    EXPECT_TRUE(mdlWyBaseSQLUtils::SQLHasANSIWildcards(QStringLiteral("[a]")));
    EXPECT_FALSE(mdlWyBaseSQLUtils::SQLHasANSIWildcards(QStringLiteral("a*b?")));
}

TEST_F(ClauseProcedures, TimeLiteralsByDialect)
{
    using namespace mdlWyBaseSQLUtils;
    EXPECT_EQ(SQLTime(kTimeOnly), QStringLiteral("#14:30:00#"));
    // The second argument switches the delimiters: false leaves the bare time.
    EXPECT_EQ(SQLTime(kTimeOnly, false), QStringLiteral("14:30:00"));
    // The field name is trimmed and joined to the literal with "=", so " TimeIn " gives
    // TimeIn=#14:30:00#.
    EXPECT_EQ(SQLTime(kTimeOnly, true, Value(" TimeIn ")), QStringLiteral("TimeIn=#14:30:00#"));
    // ODBC and SQL Server share the {t '...'} escape, while dialect 16 gives the Jet form with
    // hash marks.
    EXPECT_EQ(SQLTime(kTimeOnly, true, Value::missing(), SQLDialectODBC), QStringLiteral("{t '14:30:00'}"));
    EXPECT_EQ(SQLTime(kTimeOnly, true, Value("T"), SQLDialectSQLServer), QStringLiteral("T={t '14:30:00'}"));
    EXPECT_EQ(SQLTime(kTimeOnly, true, Value::missing(), 16), QStringLiteral("#14:30:00#"));
    // A date and time gives its time; hours run 00 to 23.
    EXPECT_EQ(SQLTimeJet(Value(vb::makeDate(2003, 3, 5, 23, 5, 9))), QStringLiteral("#23:05:09#"));
    // A text time is read first and then written in full, so "7:05" gains its leading zero and its
    // seconds.
    EXPECT_EQ(SQLTimeJet(Value("7:05")), QStringLiteral("#07:05:00#"));
    // Null takes " Is Null" in place of "=" and a literal. Without a field name the leading blank
    // stays, ready for a name to be put before it.
    EXPECT_EQ(SQLTimeJet(Value::null(), true, Value("TimeIn")), QStringLiteral("TimeIn Is Null"));
    EXPECT_EQ(SQLTimeODBC(Value::null()), QStringLiteral(" Is Null"));
    // A value that is neither null nor a time is written as it stands, after the field name and
    // "=" if a name was given.
    EXPECT_EQ(SQLTimeJet(Value("soon"), true, Value("TimeIn")), QStringLiteral("TimeIn=soon"));
    EXPECT_EQ(SQLTimeODBC(Value(12)), QStringLiteral("12"));
}

TEST_F(ClauseProcedures, TimeOnlyTest)
{
    using mdlWyBaseDateUtils::DateIsTimeOnly;
    // What decides is a date part of zero, in a real date or in a text that reads as one. The type
    // counts as well: 0.5 would be noon on the date scale, but as a plain number it is refused.
    EXPECT_TRUE(DateIsTimeOnly(Value("12:30")));
    EXPECT_TRUE(DateIsTimeOnly(kTimeOnly));
    EXPECT_TRUE(DateIsTimeOnly(Value(vb::makeDate(1899, 12, 30)))); // midnight of the zero date
    EXPECT_FALSE(DateIsTimeOnly(Value(0.5)));                       // a number is no date
    EXPECT_FALSE(DateIsTimeOnly(kDateWithTime));
    EXPECT_FALSE(DateIsTimeOnly(Value::null()));
    EXPECT_FALSE(DateIsTimeOnly(Value("Smith")));
}

TEST_F(ClauseProcedures, DialogSizesKeepThePlace)
{
    QWidget form;
    // A place away from the origin, so that a size call which also moved the form would be
    // noticed.
    form.setGeometry(40, 50, 100, 80);
    const QPoint place = form.pos();
    DialogFormSizeSet(&form, 1);
    EXPECT_EQ(form.pos(), place);
    // The sizes are held in twips and converted separately for width and height, so the
    // expectation goes through the same conversion and does not depend on the screen's resolution.
    EXPECT_EQ(form.size(), QSize(ui::twipsToPixelsX(8450), ui::twipsToPixelsY(6450)));
    DialogFormSizeSet(&form, 0);
    EXPECT_EQ(form.size(), QSize(ui::twipsToPixelsX(11550), ui::twipsToPixelsY(7350)));
    // Codes 2 and 3 share one size, 5633 by 4300 twips.
    DialogFormSizeSet(&form, 2);
    EXPECT_EQ(form.size(), QSize(ui::twipsToPixelsX(5633), ui::twipsToPixelsY(4300)));
    DialogFormSizeSet(&form, 3);
    EXPECT_EQ(form.size(), QSize(ui::twipsToPixelsX(5633), ui::twipsToPixelsY(4300)));
    DialogFormSizeSet(nullptr, 0); // no form: nothing happens
}

// A program sets our engines' dialect in its copy of the foundation; the
// library's copy keeps the Jet forms, so its clauses still carry #dates#
// that a recordset's Filter reads.
TEST_F(ClauseProcedures, TheProgramsDialectDoesNotReachTheLibrary)
{
    using namespace mdlWyBaseSQLUtils;
    // The default dialect is shared state that outlasts this test, so it has to be put back before
    // another test builds a literal.
    SQLSetDefaultDialect(SQLDialectEngine);
    // A failed ASSERT leaves the test function at once; the destructor still resets the dialect to
    // 0, which a plain call at the end would not.
    struct Restore {
        ~Restore() { mdlWyBaseSQLUtils::SQLSetDefaultDialect(0); }
    } restore;
    // Shows that the switch took effect in the program's copy. Without this the checks below would
    // pass even if the setting had done nothing.
    ASSERT_EQ(SQLDate(kDateWithTime), QStringLiteral("'2003-03-05 00:00:00'")) << "the program's own copy";

    EXPECT_EQ(SSValueToSQL(kDateWithTime, false, enmWyFiltClause4ADO), QStringLiteral("#5/Mar/2003#"));
    EXPECT_EQ(SSValueToSQL(kTimeOnly, false, enmWyFiltClause4ADO), QStringLiteral("#14:30:00#"));
    // This call runs in the program's copy, where the engine dialect is now set: unlike the date
    // above, the time keeps its hash marks.
    EXPECT_EQ(SQLTime(kTimeOnly), QStringLiteral("#14:30:00#"));

    // Goes the whole way from the menu choice to the clause that is announced. The event recorder
    // is attached before the choice is made, so that it sees the result.
    WyFilters filters;
    filters.setClauseStyle(enmWyFiltClause4ADO);
    FilterEvents events(filters);
    ui::PromptRecorder prompts;
    chooseFromMenu(filters, prompts, Value("DateIn"), kDateWithTime, QStringLiteral("Filter By Selection"));
    // A day is matched as a half-open range: a stored 5 March 10:15 falls inside, while midnight
    // of 6 March is already outside.
    EXPECT_EQ(events.only().clause, Value("(DateIn>=#5/Mar/2003# AND DateIn<#6/Mar/2003#)"));
}

} // namespace
