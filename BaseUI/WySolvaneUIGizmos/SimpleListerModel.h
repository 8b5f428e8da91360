#pragma once
// The list a SimpleLister shows, apart from its view: the host's list checked
// into items, and the text built from them with the spans of the headers that
// show bold and underlined. Positions in the built text count every
// character as it is built, each CR and each LF as one; toDocumentText maps
// them onto a text document, where a line break is one character.

#include "BaseUI/WySolvaneUIGizmos/WySolvaneUIGizmos10Export.h"
#include "platform/vb/Value.h"

#include <QString>

#include <vector>

namespace WySolvaneUIGizmos10 {

// GapSize values: the extra line breaks after each item's body.
enum WYSSimpleListerGapSizeConstants : qint32 {
    wysSLGapSizeNone = 0,
    wysSLGapSizeSmall = 1,
    wysSLGapSizeLarge = 2,
    wysSLGapSizeStandard = 1,
};

struct SimpleListerItem {
    bool Valid = false;
    QString Header; // trimmed of blanks; never empty in a valid item
    QString Body;   // trimmed of blanks; may be empty
};

struct SimpleListerData {
    bool HasData = false;                // a Null or an array was accepted
    vb::Value Data = vb::Value::null();  // the value accepted, kept whole
    qint32 Count = 0;                    // valid items
    // The valid items in the host's order: item i (from 1) is Items[i - 1].
    // Holds at least one element, a new item when the list is empty.
    std::vector<SimpleListerItem> Items = {SimpleListerItem()};
};

inline SimpleListerItem SimpleListerNewItem() { return SimpleListerItem(); }
inline SimpleListerData SimpleListerNewData() { return SimpleListerData(); }

// The text of an element: empty for Null, else the element as text (an
// object or an array raises the conversion's error).
WYSOLVANEUIGIZMOS10_EXPORT QString SimpleListerVarToText(const vb::Value& element);

// An element that is an array of exactly two gives an item: its first
// element the header, its last the body, both trimmed of blanks; the item is
// valid when the header is not empty. Anything else gives an invalid item.
WYSOLVANEUIGIZMOS10_EXPORT SimpleListerItem SimpleListerParseItem(const vb::Value& element);

// Checks a value handed to ListData into list. Null is accepted as an empty
// list that has data; an array is accepted when at least one of its elements
// is a valid item (all elements are kept in Data); any other value is
// accepted as no data at all. Returns false, leaving list untouched, for an
// array without a valid item. Raises the conversion's error for an element
// that cannot become text.
WYSOLVANEUIGIZMOS10_EXPORT bool SimpleListerParseData(const vb::Value& value, SimpleListerData& list);

// A stretch of the built text, from start (counted from 0) for length characters.
struct SimpleListerSpan {
    int start = 0;
    int length = 0;
    friend bool operator==(const SimpleListerSpan&, const SimpleListerSpan&) = default;
};

struct SimpleListerText {
    QString text;                         // with CR LF line breaks
    std::vector<SimpleListerSpan> bold;   // the headers, bold and underlined
};

// The text of the list: each header on a line of its own, the body below it
// ("{NO NOTE TEXT}" for an empty one) and the gap of GapSize empty lines after
// every item, the last included. Empty when the list has no data or no items.
WYSOLVANEUIGIZMOS10_EXPORT SimpleListerText SimpleListerBuildText(const SimpleListerData& list, qint32 gapSize);

// The built text as a text document holds it: CR LF, a lone CR and a lone LF
// each become one line break ('\n'); positions[i] is where position i of the
// built text lands (positions has one entry more than the text).
struct SimpleListerDocumentText {
    QString text;
    std::vector<int> positions;
};
WYSOLVANEUIGIZMOS10_EXPORT SimpleListerDocumentText toDocumentText(const QString& builtText);

} // namespace WySolvaneUIGizmos10
