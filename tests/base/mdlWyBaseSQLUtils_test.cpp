/*
 * Pins down the exact text the SQL builders produce for dates, Booleans, numbers, text, names and
 * wildcards, under each dialect and under the stored defaults. Most tests pass a table of closures
 * to one helper, which runs each and compares the string. The default dialects are state shared by
 * the whole module, so the fixture resets them around each test, and a test that relies on other
 * defaults sets them before it builds anything. The LIKE pattern tests pass their switches as
 * arguments and do without the fixture.
 */
#include "base/mdlWyBaseSQLUtils.h"
#include "platform/vb/Conversions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mdlWyBaseSQLUtils;
using vb::Value;

namespace {

// Stands for an argument that was not given. As a field name it leaves out the "Field=" part; as a
// value it is not the same as Null: SQLNumber writes "BadgeID=Null" for a missing value but
// "BadgeID Is Null" for Null.
const Value kMissing = Value::missing();
const Value kNull = Value::null();

// One moment in three shapes: whole, day only and time only. The time-only value sits on day zero,
// 30 December 1899, which is why that date appears in the expected literals.
Value dateTime() { return Value(vb::makeDate(2002, 11, 5, 9, 14, 31)); }
Value dateOnly() { return Value(vb::makeDate(2002, 11, 5)); }
Value timeOnly() { return Value(vb::TimeSerial(9, 14, 31)); }

// The call is kept as a closure, so it runs inside runTable under the defaults and region in force
// at that point, and a failure is reported next to its label.
struct LiteralCase {
    const char* what;
    std::function<QString()> build;
    QString expected;
};

// EXPECT lets the remaining rows run after a mismatch, so one run lists every row that differs.
void runTable(const std::vector<LiteralCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(c.build(), c.expected) << c.what;
}

class SQLLiterals : public ::testing::Test {
protected:
    // The defaults outlive the fixture object, so they are reset on both sides: before, so that a
    // test does not depend on what ran earlier, and after, so that its own settings do not reach
    // tests outside this fixture.
    void SetUp() override { SQLSetDefaultDialect(0, 0); }
    void TearDown() override { SQLSetDefaultDialect(0, 0); }
};

} // namespace

// The second argument asks for the time and the third for the delimiters. The third removes the #
// signs in Jet form, but the engine form keeps its quotes. Null skips both flags and gives "Is
// Null", with a leading blank when there is no field.
TEST_F(SQLLiterals, DateLiteralsInEveryDialect)
{
    // The engine form writes a time even for a bare day, as 00:00:00. A value with no day keeps
    // its time there even when the time is not asked for: 09:14:31 gives '1899-12-30 09:14:31',
    // where cutting it would leave just midnight of day zero.
    runTable({
        // Jet
        {"jet date, no time", [] { return SQLDate(dateTime(), false, true, "ValidFrom", 1); }, "ValidFrom=#5/Nov/2002#"},
        {"jet date with time", [] { return SQLDate(dateTime(), true, true, "ValidFrom", 1); }, "ValidFrom=#5/Nov/2002 09:14:31#"},
        {"jet without hashes", [] { return SQLDate(dateTime(), true, false, kMissing, 1); }, "5/Nov/2002 09:14:31"},
        {"jet date alone", [] { return SQLDate(dateOnly(), false, true, kMissing, 1); }, "#5/Nov/2002#"},
        {"jet time alone", [] { return SQLDate(timeOnly(), true, true, kMissing, 1); }, "#30/Dec/1899 09:14:31#"},
        {"jet text that reads as a date", [] { return SQLDate(Value("2002-11-05"), false, true, "ValidFrom", 1); }, "ValidFrom=#5/Nov/2002#"},
        {"jet field trimmed", [] { return SQLDateJet(dateOnly(), false, true, "  ValidFrom "); }, "ValidFrom=#5/Nov/2002#"},
        {"jet Null", [] { return SQLDate(kNull, true, true, "ValidFrom", 1); }, "ValidFrom Is Null"},
        {"jet Null without field", [] { return SQLDate(kNull, false, false, kMissing, 1); }, " Is Null"},
        // ODBC and SQL Server
        {"odbc timestamp", [] { return SQLDate(dateTime(), true, true, "ValidFrom", 2); }, "ValidFrom={ts '2002-11-05 09:14:31'}"},
        {"odbc date", [] { return SQLDate(dateTime(), false, true, "ValidFrom", 3); }, "ValidFrom={d '2002-11-05'}"},
        {"odbc time alone", [] { return SQLDateODBC(timeOnly(), true); }, "{ts '1899-12-30 09:14:31'}"},
        {"odbc Null ignores the flags", [] { return SQLDate(kNull, true, false, "ValidFrom", 2); }, "ValidFrom Is Null"},
        // our engines
        {"engine date alone at midnight", [] { return SQLDate(dateOnly(), false, true, "ValidFrom", SQLDialectEngine); }, "ValidFrom='2002-11-05 00:00:00'"},
        {"engine drops the time without withTime", [] { return SQLDate(dateTime(), false, true, "ValidFrom", SQLDialectEngine); }, "ValidFrom='2002-11-05 00:00:00'"},
        {"engine date with time", [] { return SQLDate(dateTime(), true, true, "ValidFrom", SQLDialectEngine); }, "ValidFrom='2002-11-05 09:14:31'"},
        {"engine date alone with time", [] { return SQLDate(dateOnly(), true, false, kMissing, SQLDialectEngine); }, "'2002-11-05 00:00:00'"},
        {"engine time alone", [] { return SQLDate(timeOnly(), true, true, "AlertTime", SQLDialectEngine); }, "AlertTime='1899-12-30 09:14:31'"},
        {"engine time alone keeps its time", [] { return SQLDate(timeOnly(), false, true, kMissing, SQLDialectEngine); }, "'1899-12-30 09:14:31'"},
        {"engine text date", [] { return SQLDateEngine(Value("5/Nov/2002 09:14:31"), true); }, "'2002-11-05 09:14:31'"},
        {"engine Null", [] { return SQLDate(kNull, true, true, "ValidFrom", SQLDialectEngine); }, "ValidFrom Is Null"},
        // other numbers: Jet forms
        {"dialect 16 gives Jet dates", [] { return SQLDate(dateTime(), false, true, "ValidFrom", 16); }, "ValidFrom=#5/Nov/2002#"},
        // unset defaults: Jet forms
        {"unset default gives Jet", [] { return SQLDate(dateTime(), true, true, "ValidFrom"); }, "ValidFrom=#5/Nov/2002 09:14:31#"},
    });
}

// True is 1 in dialects 2 and 3 and -1 in the others tested; false is 0 throughout. Without a
// field the result starts with a blank, so it can follow other text directly. Unlike the date,
// text and number builders, this one leaves the field name untrimmed.
TEST_F(SQLLiterals, BooleanLiteralsInEveryDialect)
{
    // The first default is Jet and the second is left at 0, so the rows without a dialect get -1
    // for true.
    SQLSetDefaultDialect(1, 0);
    runTable({
        {"jet true", [] { return SQLBool(Value(true), "BadgePrinted"); }, "BadgePrinted=-1"},
        {"odbc true", [] { return SQLBool(Value(true), "BadgePrinted", 2); }, "BadgePrinted=1"},
        {"sql server true", [] { return SQLBool(Value(-1), "BadgePrinted", 3); }, "BadgePrinted=1"},
        {"engine true", [] { return SQLBool(Value(true), "BadgePrinted", SQLDialectEngine); }, "BadgePrinted=-1"},
        {"dialect 16 true", [] { return SQLBool(Value(true), "BadgePrinted", 16); }, "BadgePrinted=-1"},
        {"false", [] { return SQLBool(Value(false), "BadgePrinted", 2); }, "BadgePrinted=0"},
        {"Null", [] { return SQLBool(kNull, "BadgePrinted", 2); }, "BadgePrinted Is Null"},
        {"no field true", [] { return SQLBool(Value(true)); }, " -1"},
        {"no field false", [] { return SQLBool(Value(0)); }, " 0"},
        {"no field Null", [] { return SQLBool(kNull); }, " Is Null"},
        {"field not trimmed", [] { return SQLBool(Value(true), " BadgePrinted "); }, " BadgePrinted =-1"},
        {"text Yes is false", [] { return SQLBool(Value("Yes"), "BadgePrinted"); }, "BadgePrinted=0"},
        {"0.6 rounds to true", [] { return SQLBool(Value(0.6), "BadgePrinted"); }, "BadgePrinted=-1"},
    });
    // A bare number has no way to express Null, so Null gives 0, the same as false. A caller that
    // must tell them apart needs SQLBool, which writes "Is Null".
    EXPECT_EQ(SQLBoolValue(Value(true)), -1);
    EXPECT_EQ(SQLBoolValue(Value(true), 2), 1);
    EXPECT_EQ(SQLBoolValue(Value(true), SQLDialectEngine), -1);
    EXPECT_EQ(SQLBoolValue(Value(false), 2), 0);
    EXPECT_EQ(SQLBoolValue(kNull), 0);
}

// For Null the third argument picks the form. "=Null" is what an assignment in an UPDATE needs; as
// a condition it matches no row, and there "Is Null" is the form that finds Nulls. Empty text is
// not Null and gives ''.
TEST_F(SQLLiterals, TextLiteralsDoubleQuotesAndNullForms)
{
    // Each quote is doubled without looking at its neighbours, so a''b becomes 'a''''b' and reads
    // back as exactly the text given. The fourth argument switches this off, and the caller must
    // then have doubled the quotes already, or the first single one would end the literal early.
    runTable({
        {"one quote doubled", [] { return SQLText(Value("O'Brien & Sons"), "CompanyName"); }, "CompanyName='O''Brien & Sons'"},
        {"two quotes become four", [] { return SQLText(Value("a''b")); }, "'a''''b'"},
        {"raw taken unchanged", [] { return SQLText(Value("O''Brien"), "CompanyName", false, true); }, "CompanyName='O''Brien'"},
        {"field trimmed", [] { return SQLText(Value("Acme"), "  CompanyName  "); }, "CompanyName='Acme'"},
        {"empty text", [] { return SQLText(Value(""), "CompanyName"); }, "CompanyName=''"},
        {"Null with equals", [] { return SQLText(kNull, "VarName", true); }, "VarName=Null"},
        {"Null with Is", [] { return SQLText(kNull, "VarName", false); }, "VarName Is Null"},
        {"Null, no field, equals", [] { return SQLText(kNull, kMissing, true); }, "=Null"},
        {"Null, no field", [] { return SQLText(kNull); }, " Is Null"},
        {"injection stays inside the literal", [] { return SQLText(Value("x' OR '1'='1"), "CompanyName"); }, "CompanyName='x'' OR ''1''=''1'"},
    });
}

// The value is converted to a number and that number is written out, so the text in the statement
// is not the caller's own: " 42 " gives 42 and True gives -1. Only a real Null gives "Is Null";
// Empty, missing, empty text and dates give "=Null" even when the third argument is left out.
TEST_F(SQLLiterals, NumberLiteralsAreCheckedNumbers)
{
    // Currency is held scaled by 10,000, so fromScaled(-12345) stands for -1.2345 and all four
    // decimals must survive.
    runTable({
        {"bare number", [] { return SQLNumber(Value(12)); }, "12"},
        {"key passed as text", [] { return SQLNumber(Value("12"), "BadgeID"); }, "BadgeID=12"},
        {"text with blanks", [] { return SQLNumber(Value(" 42 "), "BadgeID"); }, "BadgeID=42"},
        {"field trimmed", [] { return SQLNumber(Value(7), " BadgeID "); }, "BadgeID=7"},
        {"double", [] { return SQLNumber(Value(2.25)); }, "2.25"},
        {"negative", [] { return SQLNumber(Value(-3.5)); }, "-3.5"},
        {"currency", [] { return SQLNumber(Value(vb::Currency::fromScaled(-12345))); }, "-1.2345"},
        {"boolean", [] { return SQLNumber(Value(true)); }, "-1"},
        {"Null, no field", [] { return SQLNumber(kNull); }, " Is Null"},
        {"Null with equals", [] { return SQLNumber(kNull, "SiteID", true); }, "SiteID=Null"},
        {"Null with Is", [] { return SQLNumber(kNull, "SiteID"); }, "SiteID Is Null"},
        // Values that are not numbers cannot reach the statement as written:
        // they become Null, which matches no row.
        {"statement text", [] { return SQLNumber(Value("12; DELETE FROM Badges"), "BadgeID"); }, "BadgeID=Null"},
        {"always-true condition", [] { return SQLNumber(Value("1 OR 1=1"), "BadgeID"); }, "BadgeID=Null"},
        {"word", [] { return SQLNumber(Value("abc")); }, "Null"},
        {"Empty", [] { return SQLNumber(Value(), "BadgeID"); }, "BadgeID=Null"},
        {"missing", [] { return SQLNumber(kMissing, "BadgeID"); }, "BadgeID=Null"},
        {"a date is no number", [] { return SQLNumber(dateOnly(), "BadgeID"); }, "BadgeID=Null"},
        {"empty text", [] { return SQLNumber(Value(""), "BadgeID"); }, "BadgeID=Null"},
    });
}

// A value that is no date goes the way of SQLNumber: a number is written as it stands, and other
// text becomes Null as a whole instead of being escaped. The engine form differs, because it turns
// a number into the date it counts to.
TEST_F(SQLLiterals, NonDatesInDateBuildersAreNumbersOrNull)
{
    // Noon makes the day count end in .5, so the engine row shows that the fraction comes back as
    // 12:00:00 and is not lost. A count of 1e10 lies beyond year 9999, has no such literal and
    // becomes Null.
    const double serial = vb::makeDate(2002, 11, 5, 12, 0, 0).serial;
    runTable({
        {"jet number as day count", [] { return SQLDate(Value(37565), false, true, "ValidFrom", 1); }, "ValidFrom=37565"},
        {"odbc number", [] { return SQLDate(Value(37565), false, true, "ValidFrom", 2); }, "ValidFrom=37565"},
        {"jet statement text", [] { return SQLDate(Value("1/1/2000# OR 1=1 OR #1/1/2000"), false, true, "ValidFrom", 1); }, "ValidFrom=Null"},
        {"odbc word", [] { return SQLDate(Value("yesterday"), false, true, "ValidFrom", 3); }, "ValidFrom=Null"},
        {"engine word", [] { return SQLDate(Value("x' OR 'a'='a"), true, true, "ValidFrom", SQLDialectEngine); }, "ValidFrom=Null"},
        {"engine Empty", [] { return SQLDate(Value(), true, true, kMissing, SQLDialectEngine); }, "Null"},
        {"engine day count as its date", [serial] { return SQLDate(Value(serial), true, true, "ValidFrom", SQLDialectEngine); }, "ValidFrom='2002-11-05 12:00:00'"},
        {"engine day count past 9999", [] { return SQLDate(Value(1e10), true, true, "ValidFrom", SQLDialectEngine); }, "ValidFrom=Null"},
    });
}

TEST_F(SQLLiterals, NumbersAndDatesIgnoreADecimalCommaRegion)
{
    // A comma inside a number would split it in two within a statement, as "1,5" reads like two
    // list items, so the builders must not write numbers in the regional form. The object is named
    // because a temporary would be destroyed at the end of this statement.
    vb::ScopedRegionalLocale german(QLocale(QLocale::German, QLocale::Germany));
    // Stops the test if the region did not take effect, since the rows below would then pass
    // without proving anything.
    ASSERT_EQ(vb::CStr(Value(1.5)), "1,5"); // the region really writes a comma
    // Numeric text is accepted in both forms: "1,5" is read as 1.5, and "2.75" keeps its value
    // although the dot groups thousands in this region. The output has no grouping either:
    // 12345000 scaled by 10,000 is written as 1234.5.
    runTable({
        {"double", [] { return SQLNumber(Value(1.5), "Amount"); }, "Amount=1.5"},
        {"regional numeric text", [] { return SQLNumber(Value("1,5"), "Amount"); }, "Amount=1.5"},
        {"C-locale numeric text", [] { return SQLNumber(Value("2.75")); }, "2.75"},
        {"currency", [] { return SQLNumber(Value(vb::Currency::fromScaled(12345000))); }, "1234.5"},
        {"large double", [] { return SQLNumber(Value(1e20)); }, "1e+20"},
        {"small double", [] { return SQLNumber(Value(0.001)); }, "0.001"},
        {"jet date keeps English month", [] { return SQLDate(dateTime(), true, true, kMissing, 1); }, "#5/Nov/2002 09:14:31#"},
        {"engine date", [] { return SQLDate(dateTime(), true, true, kMissing, SQLDialectEngine); }, "'2002-11-05 09:14:31'"},
        {"number in a date builder", [] { return SQLDate(Value(0.5), false, true, kMissing, 1); }, "0.5"},
        {"double in a text literal", [] { return SQLText(Value(1.5)); }, "'1.5'"},
        {"date in a text literal", [] { return SQLText(dateTime()); }, "'2002-11-05 09:14:31'"},
    });
}

TEST_F(SQLLiterals, WildcardsFollowTheDialect)
{
    // An exclamation mark has a meaning only inside brackets, so on its own it does not make a
    // text a wildcard pattern.
    EXPECT_FALSE(SQLHasWildcards("Acme"));
    EXPECT_FALSE(SQLHasWildcards("Hello!"));
    for (const char* t : {"Ac*", "A?c", "No#1", "[AB]x"})
        EXPECT_TRUE(SQLHasWildcards(t)) << t;

    SQLSetDefaultDialect(1, 0); // the main program's defaults
    // * becomes %, ? and # both become _, and "[!" becomes "[^". The digit-only meaning of # is
    // lost on the way, because _ accepts any character. Dialect 16 is converted here although it
    // gets the Jet forms for dates and Booleans, so the Jet fallback must not be carried over to
    // wildcards.
    runTable({
        {"jet keeps *", [] { return SQLConvertWildcards("Ac*"); }, "Ac*"},
        {"odbc *", [] { return SQLConvertWildcards("Ac*", 2); }, "Ac%"},
        {"odbc bracket list", [] { return SQLConvertWildcards("[!a-c]*", 2); }, "[^a-c]%"},
        {"odbc ? and #", [] { return SQLConvertWildcards("?#", 3); }, "__"},
        {"only ! is never changed", [] { return SQLConvertWildcards("Hello!", 2); }, "Hello!"},
        {"engine", [] { return SQLConvertWildcards("A?c*", SQLDialectEngine); }, "A_c%"},
        {"engine keeps a literal !", [] { return SQLConvertWildcards("Wow!*", SQLDialectEngine); }, "Wow!%"},
        {"dialect 16 converts", [] { return SQLConvertWildcards("Ac*", 16); }, "Ac%"},
    });
    SQLSetDefaultDialect(0, 0);
    EXPECT_EQ(SQLConvertWildcards("Ac*"), "Ac*"); // an unset default means Jet
    // Wildcards read the second default, and only the first is named here, so the % below shows
    // that the engine dialect reaches them too.
    SQLSetDefaultDialect(SQLDialectEngine);
    EXPECT_EQ(SQLConvertWildcards("Ac*"), "Ac%");
}

TEST_F(SQLLiterals, DefaultsResolveDatesAndBooleansApart)
{
    // An explicit dialect wins. Otherwise useSecond picks the second default, or the first when
    // the second is 0, and keepZero decides whether a remaining 0 is returned as it is or as 1.
    // With defaults 2 and 1, useSecond changes the answer from 2 to 1.
    struct Case {
        long d1, d2, dialect;
        bool keepZero, useSecond;
        long expected;
    } cases[] = {
        {0, 0, 0, false, true, 1}, // unset wildcards default: Jet
        {0, 0, 0, true, false, 0}, // unset date default stays 0 (Jet forms)
        {2, 1, 0, true, false, 2},
        {2, 1, 0, true, true, 1},
        {2, 0, 0, true, true, 2},  // second follows the first when 0
        {1, 0, 3, true, false, 3}, // an explicit dialect wins
    };
    for (const auto& c : cases) {
        // Set again for each row, because the resolver reads the stored defaults and the previous
        // row has left its own there.
        SQLSetDefaultDialect(c.d1, c.d2);
        EXPECT_EQ(SQLResolveDialect(c.dialect, c.keepZero, c.useSecond), c.expected)
            << c.d1 << "," << c.d2 << " dialect " << c.dialect;
    }

    // If Booleans read the first default, true would come out as 1 below, and Ac* would become
    // Ac%.
    SQLSetDefaultDialect(2, 1); // ODBC dates, Jet Booleans and wildcards
    EXPECT_EQ(SQLDate(dateOnly(), false, true, "ValidFrom"), "ValidFrom={d '2002-11-05'}");
    EXPECT_EQ(SQLBool(Value(true), "BadgePrinted"), "BadgePrinted=-1");
    EXPECT_EQ(SQLConvertWildcards("Ac*"), "Ac*");

    // The engine shares -1 for true with Jet and the % wildcard with ODBC, while its date form is
    // its own, so neither 1 nor 2 could take its place as the default.
    SQLSetDefaultDialect(SQLDialectEngine); // what both programs set after the open
    EXPECT_EQ(SQLDate(dateOnly(), false, true, "ValidFrom"), "ValidFrom='2002-11-05 00:00:00'");
    EXPECT_EQ(SQLBool(Value(true), "BadgePrinted"), "BadgePrinted=-1");
    EXPECT_EQ(SQLConvertWildcards("Ac*"), "Ac%");
}

TEST_F(SQLLiterals, QualifiedNames)
{
    // The name comes first in the call, and the qualifiers follow from the outermost inwards:
    // "dbo" and " Sites. " give dbo.Sites.Name. Blanks are trimmed, a dot already present is not
    // doubled, and an empty or Null qualifier disappears together with its dot.
    EXPECT_EQ(SQLQualify("AlertAt", "Visits", ""), "Visits.AlertAt");
    EXPECT_EQ(SQLQualify("AlertAt", "Visits."), "Visits.AlertAt");
    EXPECT_EQ(SQLQualify(" AlertAt ", " Visits "), "Visits.AlertAt");
    EXPECT_EQ(SQLQualify("AlertAt"), "AlertAt");
    EXPECT_EQ(SQLQualify("AlertAt", kNull), "AlertAt");
    EXPECT_EQ(SQLQualify("Name", "dbo", " Sites. "), "dbo.Sites.Name");
}

// The bound LIKE pattern: what each typed character becomes, under both
// switches. "\" is the escape character of every pattern.
TEST(SQLLikePatternTest, TypedTextToPattern)
{
    // LIKE with an escape character has no direct form for "[!c]", so the pattern gets _ in that
    // place and excluded gets the same pattern with c filled in. "[!a][!b]*" gives "__%" with
    // "a_%" and "_b%": "xy1" fits the first and neither of the others, while "ay1" is ruled out by
    // "a_%". An excluded wildcard is escaped, so "*[!%]" excludes "%\%". Backslashes are doubled
    // in the source: "100\\%%" is six characters, a literal percent sign followed by a wildcard.
    struct Case {
        QString typed;
        bool ansi;
        bool brackets;
        QString pattern;
        QStringList excluded;
    } cases[] = {
        // The quick-search form: * ? # are wildcards, everything else matches itself.
        {"a*", false, false, "a%", {}},
        {"?cme*", false, false, "_cme%", {}},
        {"#1", false, false, "_1", {}},
        {"100%*", false, false, "100\\%%", {}},
        {"a_b*", false, false, "a\\_b%", {}},
        {"a\\b*", false, false, "a\\\\b%", {}},
        {"o'b*", false, false, "o'b%", {}},
        {"[!a]*", false, false, "[!a]%", {}},
        {"[*]", false, false, "[%]", {}},
        // The criterion form: % and _ are wildcards too, brackets of one character.
        {"Lon*", true, true, "Lon%", {}},
        {"O'Br%", true, true, "O'Br%", {}},
        {"a_b", true, true, "a_b", {}},
        {"100%*", true, true, "100%%", {}},
        {"a\\b*", true, true, "a\\\\b%", {}},
        {"[a][*][b]*", true, true, "a*b%", {}},
        {"[%]", true, true, "\\%", {}},
        {"[_]x", true, true, "\\_x", {}},
        {"[\\]", true, true, "\\\\", {}},
        {"[]]", true, true, "]", {}},
        {"[!]", true, true, "!", {}},
        // A "]" right after "[!" is the character excluded: the wizards'
        // "Does Not Begin With" and "Does Not End With" of "]".
        {"[!]]*", true, true, "_%", {"]%"}},
        {"*[!]]", true, true, "%_", {"%]"}},
        {"[!]][!a]", true, true, "__", {"]_", "_a"}},
        {"[!]]]", true, true, "_]", {"]]"}},
        // ... and the wizards' brackets of "!" and "]" side by side.
        {"[!][]]*", true, true, "!]%", {}},
        {"[]][!]*", true, true, "]!%", {}},
        {"[!][!!]", true, true, "!_", {"!!"}},
        // A list that opens with "]" keeps it, wildcards and all, as text.
        {"[]*]?", true, true, "[]*]_", {}},
        {"[!]*]", true, true, "!%]", {}},
        {"[]", true, true, "[]", {}},
        {"[!a][!b]*", true, true, "__%", {"a_%", "_b%"}},
        {"*[!x][!y]", true, true, "%__", {"%x_", "%_y"}},
        {"*[!%]", true, true, "%_", {"%\\%"}},
        {"[a-c]*", true, true, "[a-c]%", {}},
        {"[*x]?", true, true, "[*x]_", {}},
        {"[ab", true, true, "[ab", {}},
        {"a]", true, true, "a]", {}},
        {"", true, true, "", {}},
    };
    for (const Case& c : cases) {
        // Both switches are on or off together in the table. Off, a typed % or _ is escaped and
        // brackets are kept as lists; on, they act as wildcards and a bracket around one character
        // turns into that character.
        const SQLLikePatternBound p = SQLLikePattern(c.typed, c.ansi, c.brackets);
        EXPECT_EQ(p.pattern, c.pattern) << c.typed.toStdString() << " ansi=" << c.ansi << " brackets=" << c.brackets;
        EXPECT_EQ(p.excluded, c.excluded) << c.typed.toStdString();
    }
    // A LIKE that uses these patterns has to declare this same character as its escape, otherwise
    // "\%" would not stand for a plain percent sign.
    EXPECT_EQ(SQLLikeEscape, QLatin1Char('\\'));
}

// Every "[!c]" costs a pattern as long as the text: up to the limit each
// gets its own, past it none is built and the caller is told.
TEST(SQLLikePatternTest, ExcludedCharactersUpToTheLimit)
{
    // The tail "[!]]" is itself an excluded character, so the limit plus this tail is one too
    // many. In the last row the division rounds down to 8191 groups of four characters each.
    struct Case {
        int terms;
        QString tail;
        bool over;
    } cases[] = {
        {1, "*", false},
        {SQLLikeMaxExcluded, "*", false},
        {SQLLikeMaxExcluded + 1, "*", true},
        {SQLLikeMaxExcluded, "[!]]", true},
        // A criterion box filled to the brim.
        {32767 / 4, QString(), true},
    };
    for (const Case& c : cases) {
        QString typed;
        for (int i = 0; i < c.terms; ++i)
            typed += QStringLiteral("[!a]");
        typed += c.tail;
        const SQLLikePatternBound p = SQLLikePattern(typed, true, true);
        SCOPED_TRACE(c.terms);
        EXPECT_EQ(p.excludedOverLimit, c.over);
        // The main pattern is complete even past the limit: one _ for each excluded character, one
        // more for the "[!]]" tail, and % for "*". Three terms and "*" give "___%".
        EXPECT_EQ(p.pattern, QString(c.terms + (c.tail == QLatin1String("[!]]") ? 1 : 0), QLatin1Char('_'))
                                 + (c.tail == QLatin1String("*") ? QStringLiteral("%") : QString()));
        // Past the limit the list is empty, not cut short. It then looks like that of a text with
        // no exclusions, so a caller has to read excludedOverLimit before relying on it.
        if (c.over) {
            EXPECT_TRUE(p.excluded.isEmpty());
        } else {
            // The size is asserted because last() must not be called on an empty list. The rows
            // that get here end in "*", so the last entry has a _ for each earlier term and then
            // "a%"; with a single term it is just "a%".
            ASSERT_EQ(p.excluded.size(), c.terms);
            EXPECT_EQ(p.excluded.last(), QString(c.terms - 1, QLatin1Char('_')) + QStringLiteral("a%"));
        }
    }
}
