/*
 * Runs tables of inputs through the string and value helpers of mdlWyBaseStringUtils and compares
 * the results: searching, converting to text, handling Null and blank values, and cutting or
 * doubling characters. Positions count from 1, and 0 means not found. The tests share no changing
 * state; the regional setting, which affects how numbers and dates become text, is set for each
 * row that depends on it.
 */
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace mdlWyBaseStringUtils;
using vb::Value;

namespace {
const QLocale kEnglish(QStringLiteral("en_GB"));
const QLocale kGerman(QStringLiteral("de_DE"));
} // namespace

// After a hit the search moves on by one character, not by the length of the text found, so "aaaa"
// holds "aa" at 1, 2 and 3. An empty search text counts as 0.
TEST(StrCount, CountsOverlappingOccurrences)
{
    struct Case {
        const char* text;
        const char* find;
        qint32 compare;
        qint32 count;
    };
    const Case cases[] = {
        {"aaa", "aa", vbBinaryCompare, 2},
        {"aaaa", "aa", vbBinaryCompare, 3},
        {"C:\\Data\\Pics", "\\", vbBinaryCompare, 2},
        {"", "\\", vbBinaryCompare, 0},
        {"abc", "", vbBinaryCompare, 0},
        {"abc", "abcd", vbBinaryCompare, 0},
        {"AbAB", "ab", vbBinaryCompare, 0},
        {"AbAB", "ab", vbTextCompare, 2},
        {"a.b.c", ".", vbBinaryCompare, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrCount(QString::fromUtf8(c.text), QString::fromUtf8(c.find), c.compare), c.count)
            << c.text << " / " << c.find << " / " << c.compare;
}

TEST(StrInstrNth, FindsTheNthOccurrenceFromStart)
{
    // n is counted from start, but pos is counted from the beginning of the text: from 3, the
    // first dot of "a.b.c" is at 4. An n below 1, too few hits or a start past the end all give 0.
    struct Case {
        qint32 start;
        const char* text;
        const char* find;
        qint32 n;
        qint32 compare;
        qint32 pos;
    };
    const Case cases[] = {
        {1, "a.b.c", ".", 1, vbBinaryCompare, 2},
        {1, "a.b.c", ".", 2, vbBinaryCompare, 4},
        {1, "a.b.c", ".", 3, vbBinaryCompare, 0},
        {3, "a.b.c", ".", 1, vbBinaryCompare, 4},
        {1, "a.b.c", ".", 0, vbBinaryCompare, 0},
        {1, "a.b.c", ".", -1, vbBinaryCompare, 0},
        {1, "aaa", "aa", 2, vbBinaryCompare, 2}, // overlapping, as StrCount
        {1, "xAxa", "a", 1, vbTextCompare, 2},
        {1, "xAxa", "a", 1, vbBinaryCompare, 4},
        {1, "", ".", 1, vbBinaryCompare, 0},
        {9, "a.b.c", ".", 1, vbBinaryCompare, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrInstrNth(c.start, QString::fromUtf8(c.text), QString::fromUtf8(c.find), c.n, c.compare), c.pos)
            << c.start << " " << c.text << " / " << c.find << " n=" << c.n;
}

TEST(StrInstrNth, TheCountFindsTheLastOccurrence)
{
    // Feeding the count in as n works only while both functions treat overlaps alike. The path has
    // five backslashes and two dots, and lastIndexOf counts from 0, hence the + 1 in the
    // comparison.
    const QString path = QStringLiteral("\\\\server\\share\\dir\\file.tar.gz");
    for (const QString& find : {QStringLiteral("\\"), QStringLiteral(".")}) {
        const qint32 n = StrCount(path, find, vbBinaryCompare);
        EXPECT_EQ(StrInstrNth(1, path, find, n, vbBinaryCompare), qint32(path.lastIndexOf(find) + 1)) << find.toStdString();
    }
}

TEST(StrInstrNth, AStartBelowOneRaisesInvalidProcedureCall)
{
    // The error number matters here, so the exception is caught and inspected; FAIL covers the
    // case where nothing is thrown. A start past the end is answered with 0, but one below 1 is an
    // error.
    try {
        StrInstrNth(0, QStringLiteral("a.b"), QStringLiteral("."), 1, vbBinaryCompare);
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, vb::errInvalidProcedureCall);
    }
}

TEST(StrFromVar, AbsentValuesAreEmptyTextOthersTheirTextConversion)
{
    struct Case {
        // Held by reference, so the locale must outlive the table; both locales used are constants
        // at namespace scope.
        const QLocale& locale;
        Value value;
        const char* text;
    };
    // A date prints only the parts it has: on day zero, 30 December 1899, just the time, and at
    // midnight just the day. Both parts appear when both are set, in the order and with the
    // separators of the region.
    const Case cases[] = {
        {kEnglish, Value::missing(), ""},
        {kEnglish, Value::null(), ""},
        {kEnglish, Value(), ""},
        {kEnglish, Value(0), "0"},
        {kEnglish, Value(-1.5), "-1.5"},
        {kEnglish, Value(true), "True"},
        {kEnglish, Value(false), "False"},
        {kEnglish, Value(" x "), " x "},
        {kEnglish, Value(vb::makeDate(1899, 12, 30, 14, 10)), "14:10:00"},
        {kEnglish, Value(vb::makeDate(2024, 3, 5)), "05/03/2024"},
        {kGerman, Value(-1.5), "-1,5"},
        {kGerman, Value(vb::makeDate(2024, 3, 5, 14, 10)), "05.03.2024 14:10:00"},
    };
    for (const auto& c : cases) {
        // Created inside the loop, so it is destroyed before the next row sets its own region.
        vb::ScopedRegionalLocale region(c.locale);
        EXPECT_EQ(StrFromVar(c.value), QString::fromUtf8(c.text)) << c.value.debugText().toStdString();
    }
}

TEST(StrFromVar, AnObjectWithoutDefaultValueRaises)
{
    // Null becomes empty text, but an object with nothing to convert raises an error, so callers
    // cannot rely on StrFromVar for every kind of value.
    QObject plain;
    EXPECT_THROW(StrFromVar(Value(&plain)), vb::RuntimeError);
}

TEST(StrIsBlank, NullObjectsAndEmptyTextsAreBlank)
{
    QObject object;
    struct Case {
        Value value;
        bool blank;
    };
    // Objects count as blank even when they exist, so a blank answer does not mean that StrFromVar
    // will accept the value. Nothing is trimmed, and 0 and false are real values: neither they nor
    // a single space are blank.
    const Case cases[] = {
        {Value::null(), true},
        {Value(), true},
        {Value::missing(), true},
        {Value(""), true},
        {Value(&object), true},
        {Value::nothing(), true},
        {Value(" "), false},
        {Value(0), false},
        {Value(false), false},
        {Value("x"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrIsBlank(c.value), c.blank) << c.value.debugText().toStdString();
}

TEST(StrCutAtNul, CutsAtTheFirstNulAndKeepsOtherValues)
{
    // Holds two NULs, so the result shows that the cut is made at the first one. A NUL in front
    // leaves empty text, not Null.
    const QString withNul = QStringLiteral("PC01") + QChar(0) + QStringLiteral("junk") + QChar(0);
    EXPECT_EQ(StrCutAtNul(Value(withNul)), Value("PC01"));
    EXPECT_EQ(StrCutAtNul(Value(QString(QChar(0)) + QStringLiteral("x"))), Value(""));
    EXPECT_EQ(StrCutAtNul(Value::null()), Value::null());
    EXPECT_EQ(StrCutAtNul(Value("plain")), Value("plain"));
    EXPECT_EQ(StrCutAtNul(Value(42)), Value(42)); // kind unchanged
    EXPECT_EQ(StrCutAtNul(Value()), Value());
}

TEST(VarNzDefault, ReplacesNullAndOptionallyBlanks)
{
    struct Case {
        Value value;
        Value def;
        bool blankIsNull;
        Value result;
    };
    // Null is replaced in any case; the switch extends this to Empty, missing and "". If the
    // default is itself missing or Null, the result is "", so Null does not come back out. A space
    // and 0 are kept even with the switch on.
    const Case cases[] = {
        {Value::null(), Value::missing(), false, Value("")},
        {Value::null(), Value::null(), false, Value("")},
        {Value::null(), Value(5), false, Value(5)},
        {Value(), Value(5), false, Value()},
        {Value(), Value(5), true, Value(5)},
        {Value::missing(), Value(5), false, Value::missing()},
        {Value::missing(), Value(5), true, Value(5)},
        {Value(""), Value(5), false, Value("")},
        {Value(""), Value(5), true, Value(5)},
        {Value(""), Value::missing(), true, Value("")},
        {Value(" "), Value(5), true, Value(" ")},
        {Value(0), Value(5), true, Value(0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarNzDefault(c.value, c.def, c.blankIsNull), c.result)
            << c.value.debugText().toStdString() << " default " << c.def.debugText().toStdString() << " " << c.blankIsNull;
    EXPECT_EQ(VarNzDefault(Value::null()), Value(""));
}

TEST(StrDoubleChar, DoublesEveryOccurrence)
{
    struct Case {
        Value value;
        const char* ch;
        const char* text;
    };
    // The text is gone through once and the added characters are not doubled again: three quotes
    // become six. The search text may be longer than one character, as "abab" with "ab" shows, and
    // an empty one leaves the text as it was. Null gives "".
    const Case cases[] = {
        {Value("O'Neil"), "'", "O''Neil"},
        {Value("'''"), "'", "''''''"},
        {Value("a''b"), "'", "a''''b"},
        {Value("'"), "'", "''"},
        {Value("no quote"), "'", "no quote"},
        {Value::null(), "'", ""},
        {Value(), "'", ""},
        {Value(12), "'", "12"},
        {Value("x\"y"), "\"", "x\"\"y"},
        {Value("abab"), "ab", "abababab"},
        {Value("text"), "", "text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrDoubleChar(c.value, QString::fromUtf8(c.ch)), QString::fromUtf8(c.text)) << c.value.debugText().toStdString();
}

TEST(VarBlankToNull, EmptyTextsBecomeNull)
{
    struct Case {
        Value value;
        Value result;
    };
    // Goes the opposite way to VarNzDefault: empty text, Empty and missing all end as Null. A
    // zero, false or single space is kept, so a real answer is not turned into an absent one.
    const Case cases[] = {
        {Value(""), Value::null()},
        {Value(), Value::null()},
        {Value::missing(), Value::null()},
        {Value::null(), Value::null()},
        {Value(0), Value(0)},
        {Value(" "), Value(" ")},
        {Value("x"), Value("x")},
        {Value(false), Value(false)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarBlankToNull(c.value), c.result) << c.value.debugText().toStdString();
}

TEST(StrTrimTrailingCRLF, RemovesOnlyTrailingPairs)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // Whole pairs of CR and LF are taken off until the end is no longer one. "line\n\r\n"
    // therefore loses its pair but keeps the lone \n, the reversed order \n\r stays, and a text
    // that is just one pair becomes empty.
    const Case cases[] = {
        {"line\r\n\r\n", "line"},
        {"line\r\n", "line"},
        {"a\r\nb", "a\r\nb"},
        {"line\n\r", "line\n\r"},
        {"line\r", "line\r"},
        {"line\n", "line\n"},
        {"line\n\r\n", "line\n"},
        {"\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrTrimTrailingCRLF(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
}
