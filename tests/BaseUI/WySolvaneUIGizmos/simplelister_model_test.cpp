// The SimpleLister's list check and the text it builds, counted the way the
// lister counts (CR and LF one character each).

#include "BaseUI/WySolvaneUIGizmos/SimpleListerModel.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace WySolvaneUIGizmos10;

namespace {

// The lower bound is a parameter so that a pair can run 1 To 2 as well as 0 To 1. Both must count
// as a pair, because the list check looks for two elements and not for a first index of 0.
vb::Value pair(const vb::Value& header, const vb::Value& body, qint32 lower = 0)
{
    return vb::Value::arrayOf({header, body}, lower);
}

// Parses into a fresh list and hands it back by value. The check is an EXPECT because ASSERT needs
// a function that returns void, so a refusal is reported here and the caller goes on with whatever
// the list then holds.
SimpleListerData parsed(const vb::Value& value)
{
    SimpleListerData list;
    EXPECT_TRUE(SimpleListerParseData(value, list));
    return list;
}

} // namespace

TEST(SimpleListerModel, TwoItemsWithTheSmallGap)
{
    const SimpleListerData list = parsed(vb::Value::arrayOf({pair("A", "T"), pair("B", "")}));
    const SimpleListerText t = SimpleListerBuildText(list, wysSLGapSizeSmall);
    // Counted by character: A is 0, CR and LF are 1 and 2, T is 3, its line break 4 and 5, the gap
    // 6 and 7, so the second header starts at 8. The small gap follows the last item as well.
    EXPECT_EQ(t.text, "A\r\nT\r\n\r\nB\r\n{NO NOTE TEXT}\r\n\r\n");
    ASSERT_EQ(t.bold.size(), 2u);
    EXPECT_EQ(t.bold[0], (SimpleListerSpan{0, 1}));
    EXPECT_EQ(t.bold[1], (SimpleListerSpan{8, 1}));
}

TEST(SimpleListerModel, GapSizes)
{
    // Each gap step adds one CR LF after a body. With two-letter headers and bodies the second
    // header starts at 2+2+2+2 = 8 with no gap, at 10 with the small gap and at 12 with the large
    // one. Sizes outside the known three, here 5 and -1, build the same text as no gap.
    const SimpleListerData list = parsed(vb::Value::arrayOf({pair("H1", "b1"), pair("H2", "b2")}));
    struct Case {
        qint32 gap;
        const char* text;
        int secondHeader;
    };
    const Case cases[] = {
        {wysSLGapSizeNone, "H1\r\nb1\r\nH2\r\nb2\r\n", 8},
        {wysSLGapSizeSmall, "H1\r\nb1\r\n\r\nH2\r\nb2\r\n\r\n", 10},
        {wysSLGapSizeLarge, "H1\r\nb1\r\n\r\n\r\nH2\r\nb2\r\n\r\n\r\n", 12},
        {5, "H1\r\nb1\r\nH2\r\nb2\r\n", 8},
        {-1, "H1\r\nb1\r\nH2\r\nb2\r\n", 8},
    };
    for (const Case& c : cases) {
        const SimpleListerText t = SimpleListerBuildText(list, c.gap);
        EXPECT_EQ(t.text, QString::fromLatin1(c.text)) << c.gap;
        // This has to be an ASSERT, since the next line indexes the second span.
        ASSERT_EQ(t.bold.size(), 2u);
        EXPECT_EQ(t.bold[1], (SimpleListerSpan{c.secondHeader, 2})) << c.gap;
    }
}

TEST(SimpleListerModel, HeadersAndBodiesAreTrimmedOfBlanks)
{
    const SimpleListerData list = parsed(vb::Value::arrayOf({pair("  Visit notes  ", "  seen at desk  ")}));
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Items[0].Header, "Visit notes");
    EXPECT_EQ(list.Items[0].Body, "seen at desk");
    const SimpleListerText t = SimpleListerBuildText(list, wysSLGapSizeNone);
    EXPECT_EQ(t.text, "Visit notes\r\nseen at desk\r\n");
    ASSERT_EQ(t.bold.size(), 1u);
    // The span is measured on the trimmed header: "Visit notes" is 11 characters, not the 15 that
    // were passed in. A span taken before trimming would run on into the line break and the body.
    EXPECT_EQ(t.bold[0], (SimpleListerSpan{0, 11}));
    EXPECT_EQ(t.text.mid(t.bold[0].start, t.bold[0].length), "Visit notes");
}

TEST(SimpleListerModel, EmptyBlankOrNullBodyShowsThePlaceholder)
{
    // Empty text, blanks only, Null and an unset value are four different inputs that must all end
    // in the same placeholder.
    for (const vb::Value& body : {vb::Value(""), vb::Value("   "), vb::Value::null(), vb::Value()}) {
        const SimpleListerData list = parsed(vb::Value::arrayOf({pair("H", body)}));
        EXPECT_EQ(SimpleListerBuildText(list, wysSLGapSizeNone).text, "H\r\n{NO NOTE TEXT}\r\n") << body.debugText().toStdString();
    }
}

TEST(SimpleListerModel, BodyEndingInALineFeedGetsNoExtraLineBreak)
{
    // The body already ends in LF, so no CR LF is added after it, yet the small gap still adds its
    // own. H is 0, its break 1 and 2, "line" 3 to 6, LF 7, the gap 8 and 9, which puts K at 10.
    const SimpleListerData lf = parsed(vb::Value::arrayOf({pair("H", "line\n"), pair("K", "x")}));
    const SimpleListerText t = SimpleListerBuildText(lf, wysSLGapSizeSmall);
    EXPECT_EQ(t.text, "H\r\nline\n\r\nK\r\nx\r\n\r\n");
    EXPECT_EQ(t.bold[1], (SimpleListerSpan{10, 1}));

    // Only a closing LF counts as a line end. A body that closes with a lone CR still gets the
    // full CR LF, so CR CR LF stands in the text.
    const SimpleListerData cr = parsed(vb::Value::arrayOf({pair("H", "line\r")}));
    EXPECT_EQ(SimpleListerBuildText(cr, wysSLGapSizeNone).text, "H\r\nline\r\r\n");
}

TEST(SimpleListerModel, ValuesThatAreNotArrays)
{
    // Null: a list that has data but no items.
    SimpleListerData list;
    ASSERT_TRUE(SimpleListerParseData(vb::Value::null(), list));
    EXPECT_TRUE(list.HasData);
    EXPECT_TRUE(list.Data.isNull());
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(SimpleListerBuildText(list, 1).text, "");

    // Any other value: accepted as no data at all.
    for (const vb::Value& v : {vb::Value("a single text"), vb::Value(42), vb::Value()}) {
        // The list starts with one item so that the change can be seen. Parsing a value that is no
        // array sets Count to 0 but leaves the old entry in Items, so Count, and not the size of
        // Items, says how many items are valid.
        SimpleListerData other = parsed(vb::Value::arrayOf({pair("H", "B")}));
        ASSERT_TRUE(SimpleListerParseData(v, other)) << v.debugText().toStdString();
        EXPECT_FALSE(other.HasData);
        EXPECT_EQ(other.Count, 0);
        EXPECT_EQ(other.Items.size(), 1u);
        EXPECT_EQ(SimpleListerBuildText(other, 1).text, "");
    }
}

TEST(SimpleListerModel, ArraysWithoutAValidItemAreRefusedAndChangeNothing)
{
    // None of these holds a two-element entry with a header that has text: entries of one or three
    // elements, plain texts, and pairs whose header is empty, blank or Null. One valid pair among
    // them would be enough for the array to be accepted.
    const vb::Value refused[] = {
        vb::Value::array(0, 0),
        vb::Value::arrayOf({vb::Value::arrayOf({"only one"})}),
        vb::Value::arrayOf({vb::Value::arrayOf({"one", "two", "three"})}),
        vb::Value::arrayOf({"a plain text", "another"}),
        vb::Value::arrayOf({pair("", "body"), pair("   ", "body"), pair(vb::Value::null(), "body")}),
    };
    for (const vb::Value& v : refused) {
        SimpleListerData list = parsed(vb::Value::arrayOf({pair("Kept", "as it was")}));
        EXPECT_FALSE(SimpleListerParseData(v, list)) << v.debugText().toStdString();
        EXPECT_EQ(list.Count, 1);
        EXPECT_EQ(list.Items[0].Header, "Kept");
    }
}

TEST(SimpleListerModel, MixedArrayKeepsTheValidPairsInOrderAndTheWholeArray)
{
    // Only the second and fifth entries are usable pairs. The outer array has six elements from
    // lower bound 3, so its bounds are 3 To 8.
    const vb::Value mixed = vb::Value::arrayOf({
        "plain",
        pair("First", "one"),
        vb::Value::arrayOf({"x", "y", "z"}),
        pair("  ", "no header"),
        pair("Second", vb::Value::null(), 1), // bounds 1 To 2
        vb::Value(7),
    }, 3);
    const SimpleListerData list = parsed(mixed);
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.Items[0].Header, "First");
    EXPECT_EQ(list.Items[1].Header, "Second");
    // A Null body is stored as empty text. The placeholder is put in only when the text is built,
    // so the parsed list does not contain it.
    EXPECT_EQ(list.Items[1].Body, "");
    // Data keeps the array as it was given, with its bounds and the entries that were passed over,
    // so its element count may differ from Count.
    EXPECT_EQ(list.Data, mixed);
    EXPECT_EQ(list.Data.lbound(), 3);
    EXPECT_EQ(list.Data.ubound(), 8);
}

TEST(SimpleListerModel, NumbersAndDatesBecomeText)
{
    const SimpleListerData list = parsed(vb::Value::arrayOf({pair(12, 3.5)}));
    EXPECT_EQ(list.Items[0].Header, "12");
    EXPECT_EQ(list.Items[0].Body, "3.5");
}

TEST(SimpleListerModel, ElementsThatCannotBecomeTextRaiseAndChangeNothing)
{
    QObject object;
    // The outer entry is a proper pair, but its header is itself an array and has no text form.
    // That raises an error, whereas an entry of the wrong shape is merely passed over.
    const vb::Value nested = vb::Value::arrayOf({pair(vb::Value::arrayOf({"a", "b"}), "body")});
    const vb::Value withObject = vb::Value::arrayOf({pair("H", vb::Value(&object))});
    for (const vb::Value& v : {nested, withObject}) {
        SimpleListerData list = parsed(vb::Value::arrayOf({pair("Kept", "")}));
        EXPECT_THROW(SimpleListerParseData(v, list), vb::RuntimeError);
        // The kept header shows that the conversion fails before anything is written to the
        // caller's list.
        EXPECT_EQ(list.Items[0].Header, "Kept");
    }
    SimpleListerData list;
    // EXPECT_THROW checks only the type of the exception, so the error is caught by hand once more
    // to look at its number.
    try {
        SimpleListerParseData(nested, list);
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, vb::errTypeMismatch);
    }
}

TEST(SimpleListerModel, DocumentTextMapsEveryBuiltPosition)
{
    // A CR LF pair becomes one line break, while an LF followed by CR counts as two. The position
    // table has one entry for each built character plus one for the end, so a span that ends at
    // the end of the text can be mapped too.
    const SimpleListerDocumentText d = toDocumentText("A\r\nT\n\rB");
    EXPECT_EQ(d.text, "A\nT\n\nB");
    // A, CR, LF, T, LF, CR, B and the end.
    const std::vector<int> expected = {0, 1, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(d.positions, expected);

    const SimpleListerText t = SimpleListerBuildText(parsed(vb::Value::arrayOf({pair("A", "T"), pair("B", "")})), 1);
    const SimpleListerDocumentText doc = toDocumentText(t.text);
    EXPECT_EQ(doc.text, "A\nT\n\nB\n{NO NOTE TEXT}\n\n");
    // The second header starts at 8 in the built text but at 5 in the document text, since three
    // CR LF pairs before it shrank by one each. Used unmapped, 8 would point into the placeholder.
    EXPECT_EQ(doc.text.mid(doc.positions[size_t(t.bold[1].start)], t.bold[1].length), "B");
}
