// Text functions and the two cipher types.

#include "DI/WYLUtils/StringUtils.h"
#include "DI/WYLUtils/WylSettingsStore.h"
#include "DI/WYLUtils/mdlWylStringUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

using vb::Value;

namespace {

// An expected text may hold control characters and zeros, where a plain literal would end at its
// first zero: {0, 0} gives a string of length 2.
QString codes(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s += QChar(u);
    return s;
}

// The cipher key setting lives in the machine settings: a temporary root.
class StringUtilsTest : public ::testing::Test {
protected:
    // Both hives get a root in the temporary folder before a test touches the key setting, so the
    // settings of the machine running the tests are neither read nor changed.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WylSettingsStore::setRootFolder(1, dir.filePath("machine"));
        WylSettingsStore::setRootFolder(0, dir.filePath("user"));
    }
    void TearDown() override
    {
        WylSettingsStore::setRootFolder(1, QString());
        WylSettingsStore::setRootFolder(0, QString());
    }

    QTemporaryDir dir;
    StringUtils str;
};

// Makes a SplitStr result comparable as a whole. A value that is no array gives an empty vector,
// so null has to be checked before calling this.
std::vector<QString> elements(const Value& v)
{
    std::vector<QString> out;
    if (!v.isArray())
        return out;
    EXPECT_EQ(v.lbound(), 1);
    for (qint32 i = v.lbound(); i <= v.ubound(); ++i)
        out.push_back(v.at(i).stringValue());
    return out;
}

} // namespace

// Type 1 ignores the key and letter case: "abc" and "ABC" both give "IKI". Type 2 XORs each
// character code with the key's, starting the key again when it runs out: "H" (0x48) with "O"
// (0x4F) gives 0x07. A second XOR with the same key restores the text, which is why only type 2
// cases are decrypted as well.
TEST_F(StringUtilsTest, CipherKnownTexts)
{
    const QString defaultKey = QStringLiteral("OrbitalGlassworksAnchor");
    struct Case {
        qint32 type;
        QString text;
        Value key;
        QString expected;
    };
    // A text equal to its key becomes zeros and must keep its length. "Ä" with "D" is 0xC4 XOR
    // 0x44 = 0x80, which comes out as the character U+20AC, not U+0080.
    const Case cases[] = {
        {1, "abc", Value::null(), "IKI"},
        {1, "ABC", Value("ignored"), "IKI"},
        {1, "Hello, World", Value::null(), "@LFGC!.X_C^W"},
        {1, "Gantro 2.1", Value::null(), "OHD_^B.=> "},
        {2, "Hello", Value(defaultKey), codes({0x07, 0x17, 0x0E, 0x05, 0x1B})},
        {2, "Reception desk 1", Value(defaultKey),
         codes({0x1D, 0x17, 0x01, 0x0C, 0x04, 0x15, 0x05, '(', 0x02, 'A', 0x17, 0x16, 0x04, 0x04, 'R', 'Z'})},
        // Codes are those of Windows-1252: é is 0xE9, Ä 0xC4, and 0x80 is €.
        {2, QString::fromUtf8("Café"), Value("K"), codes({0x08, '*', '-', 0xA2})},
        {2, QString::fromUtf8("Ä"), Value("D"), codes({0x20AC})},
        {2, "OO", Value("OO"), codes({0, 0})},
        {2, "9600,N,8,1", Value("key"), "RSI[I7G]UZ"},
        {2, "", Value("key"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Value encrypted = str.EncryptText(Value(c.text), c.key, c.type);
        EXPECT_EQ(encrypted, Value(c.expected));
        if (c.type == 2) {
            EXPECT_EQ(str.DecryptText(encrypted, c.key, 2), Value(c.text));
        }
    }
}

// Null, an empty Value and an empty string all count as no key. The setting is read at each call:
// the same object uses "SiteKey" as soon as it is set.
TEST_F(StringUtilsTest, TypeTwoWithoutAKeyUsesTheKeySetting)
{
    const Value text("Visitor badge 0042");
    const Value withKey = str.EncryptText(text, Value("OrbitalGlassworksAnchor"), 2);
    EXPECT_EQ(StringUtils::defaultCipherKey(), "OrbitalGlassworksAnchor");
    EXPECT_EQ(str.EncryptText(text, Value::null(), 2), withKey);
    EXPECT_EQ(str.EncryptText(text, Value(), 2), withKey);
    EXPECT_EQ(str.EncryptText(text, Value(""), 2), withKey);

    ASSERT_TRUE(StringUtils::setDefaultCipherKey("SiteKey"));
    EXPECT_EQ(str.EncryptText(text, Value::null(), 2), str.EncryptText(text, Value("SiteKey"), 2));
    EXPECT_NE(str.EncryptText(text, Value::null(), 2), withKey);
    // An empty setting cannot cipher: the setting's default stands in.
    ASSERT_TRUE(StringUtils::setDefaultCipherKey(""));
    EXPECT_EQ(str.EncryptText(text, Value::null(), 2), withKey);
}

// An unknown type, or null text under type 2, gives null, whereas type 1 throws for null text.
// Callers have to allow for both.
TEST_F(StringUtilsTest, CipherFailureValuesAndErrors)
{
    EXPECT_TRUE(str.EncryptText(Value("abc"), Value("k"), 3).isNull());
    EXPECT_TRUE(str.DecryptText(Value("abc"), Value("k"), 3).isNull());
    EXPECT_TRUE(str.EncryptText(Value::null(), Value("k"), 2).isNull());
    EXPECT_TRUE(str.DecryptText(Value::null(), Value("k"), 2).isNull());
    // Type 1 cannot be undone: decryption gives the text back as it is.
    EXPECT_EQ(str.DecryptText(Value("IKI"), Value::null(), 1), Value("IKI"));

    const auto errorOf = [&](const Value& text) {
        try {
            str.EncryptText(text, Value::null(), 1);
        } catch (const vb::RuntimeError& e) {
            return e.number;
        }
        return 0L;
    };
    // These are Visual Basic's numbers: 94 is invalid use of null, 5 an invalid call, 6 an
    // overflow. 32768 is one more than a signed 16-bit integer holds, and there the overflow comes
    // in place of error 5.
    EXPECT_EQ(errorOf(Value::null()), 94);
    EXPECT_EQ(errorOf(Value(QString(StringUtils::kType1MaxLength, QLatin1Char('a')))), 0);
    EXPECT_EQ(errorOf(Value(QString(StringUtils::kType1MaxLength + 1, QLatin1Char('a')))), 5);
    EXPECT_EQ(errorOf(Value(QString(32768, QLatin1Char('a')))), 6);
}

// A type 2 result can contain any code from 0 to 255, so two codes sharing one character would
// make some encrypted texts impossible to decrypt.
TEST(WylAnsiCodePage, EveryCodeRoundTrips)
{
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(mdlWylStringUtils::ansiCode(mdlWylStringUtils::ansiChar(code)), code) << code;
    EXPECT_EQ(mdlWylStringUtils::ansiCode(QChar(0x20AC)), 0x80);
    EXPECT_EQ(mdlWylStringUtils::ansiCode(QChar(0x0410)), '?'); // Cyrillic А is not in the code page
}

// Replaced text is not searched again, so "a" to "aa" turns "aaa" into six letters and ends. Null
// text gives null, but a null or empty search, or a null replacement, leaves the text alone; an
// empty replacement deletes the matches.
TEST_F(StringUtilsTest, ReplaceStr)
{
    struct Case {
        Value text, search, replacement;
        qint32 compare;
        Value expected;
    };
    const Case cases[] = {
        {Value("aaa"), Value("a"), Value("aa"), 0, Value("aaaaaa")},
        {Value("Hello"), Value("L"), Value("x"), 1, Value("Hexxo")},
        {Value("Hello"), Value("L"), Value("x"), 0, Value("Hello")},
        {Value("Hello"), Value::null(), Value("x"), 0, Value("Hello")},
        {Value("Hello"), Value("l"), Value::null(), 0, Value("Hello")},
        {Value::null(), Value("l"), Value("x"), 0, Value::null()},
        {Value(123), Value(2), Value("-"), 0, Value("1-3")},
        {Value("Hello"), Value(""), Value("x"), 0, Value("Hello")},
        {Value("a,b,c"), Value(","), Value(""), 0, Value("abc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.debugText().toStdString() + " / " + c.search.debugText().toStdString());
        EXPECT_EQ(str.ReplaceStr(c.text, c.search, c.replacement, c.compare), c.expected);
    }
}

// The fourth argument of InstrEX picks which match to find, and matches may overlap: "aa" lies in
// "aaaa" at 1, 2 and 3, so the fourth gives 0 and CountStr gives 3.
TEST_F(StringUtilsTest, ReverseInstrAndCount)
{
    EXPECT_EQ(str.ReverseStr(Value(123)), Value("321"));
    EXPECT_TRUE(str.ReverseStr(Value::null()).isNull());
    EXPECT_EQ(str.ReverseStr(Value("")), Value(""));
    // The emoji is a surrogate pair of two UTF-16 units. Reversing unit by unit would swap them
    // and leave invalid text.
    EXPECT_EQ(str.ReverseStr(Value(QString::fromUtf8("ab😀c"))), Value(QString::fromUtf8("c😀ba")));

    EXPECT_EQ(str.InstrEX(1, "aaaa", "aa", 2), 2);
    EXPECT_EQ(str.InstrEX(1, "aaaa", "aa", 3), 3);
    EXPECT_EQ(str.InstrEX(1, "aaaa", "aa", 4), 0);
    EXPECT_EQ(str.InstrEX(1, "abc", "x", 1), 0);
    EXPECT_EQ(str.InstrEX(1, "aXbx", "x", 2, 1), 4);
    EXPECT_EQ(str.InstrEX(1, "aXbx", "x", 2, 0), 0);
    EXPECT_EQ(str.CountStr("aaaa", "aa"), 3);
    EXPECT_EQ(str.CountStr("aXbx", "x", 1), 2);
}

// A run of spaces splits once, but two commas enclose an empty element. A comma or stop at the end
// adds an empty last element, while ",a" gives "a" alone. Quotes are dropped and shield the
// delimiters between them, an unclosed one up to the end of the text. A kept character starts a
// new element and stays at its head: "x+y" gives "x" and "+y".
TEST_F(StringUtilsTest, SplitStrCases)
{
    struct Case {
        QString text;
        QString delimiters;
        QString kept;
        bool isNull;
        std::vector<QString> expected;
    };
    const QString dflt = QStringLiteral(" ,.");
    const Case cases[] = {
        {"the cat,sat.", dflt, "", false, {"the", "cat", "sat", ""}},
        {"a, b", dflt, "", false, {"a", "b"}},
        {"a,,b", dflt, "", false, {"a", "", "b"}},
        {"a  b", dflt, "", false, {"a", "b"}},
        {"\"a b\",c", dflt, "", false, {"a b", "c"}},
        {"   ", dflt, "", true, {}},
        {",", dflt, "", true, {}},
        {",,", dflt, "", false, {"", ""}},
        {",a", dflt, "", false, {"a"}},
        {"x+y", dflt, "+", false, {"x", "+y"}},
        {"+y", dflt, "+", false, {"+y"}},
        {"aXbxc", "x", "", false, {"a", "b", "c"}},         // delimiters found without regard to case
        {"a+b", "+", "+", false, {"a", "b"}},               // a character in both sets is a delimiter
        {"line1\r\nline2", dflt, "", false, {"line1\r\nline2"}}, // line breaks have no meaning of their own
        {"\"odd, quote", dflt, "", false, {"odd, quote"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Value v = str.SplitStr(c.text, c.delimiters, c.kept);
        if (c.isNull) {
            EXPECT_TRUE(v.isNull());
            continue;
        }
        ASSERT_TRUE(v.isArray());
        EXPECT_EQ(elements(v), c.expected);
    }
    // The default delimiters are space, comma and full stop.
    EXPECT_EQ(elements(str.SplitStr("a.b c")), (std::vector<QString>{"a", "b", "c"}));
}
