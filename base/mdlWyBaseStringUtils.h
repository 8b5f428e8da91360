#pragma once
// Text helpers over loosely typed values: each turns a value that may be
// Null, Empty, missing, a number, a date or a text into a plain text or flag
// by one fixed rule, so that callers never test for Null themselves.
// Pure functions: no state, any thread.

#include "platform/vb/Value.h"

#include <QString>

namespace mdlWyBaseStringUtils {

// Compare modes of the text searches.
enum : qint32 {
    vbBinaryCompare = 0, // exact
    vbTextCompare = 1,   // without regard to case
};

// Occurrences of find in text, overlapping ones included ("aa" occurs twice
// in "aaa"). An empty find occurs nowhere.
qint32 StrCount(const QString& text, const QString& find, qint32 compare = vbBinaryCompare);

// The empty text for missing, Null and Empty; otherwise the value's text
// conversion (CStr). An object without a default value raises.
QString StrFromVar(const vb::Value& value);

// 1-based position of the n-th occurrence of find in text, searching from
// start with the overlapping rule of StrCount; 0 when there are fewer or n
// is 0 or less. A start below 1 raises error 5, as the platform's search does.
qint32 StrInstrNth(qint32 start, const QString& text, const QString& find, qint32 n,
                   qint32 compare = vbBinaryCompare);

// True for Null, for an object reference (Nothing included), and for a value
// whose text is empty (Empty, missing, ""); a blank space and 0 are not blank.
bool StrIsBlank(const vb::Value& value);

// The value up to (not including) its first NUL character, as text; Null
// stays Null, and a value without NUL comes back unchanged, kind and all.
vb::Value StrCutAtNul(const vb::Value& value);

// The value, or a replacement when it is Null (or, with blankIsNull, when
// its text is empty): the default, or the empty text when the default is
// missing or Null.
vb::Value VarNzDefault(const vb::Value& value, const vb::Value& defaultValue = vb::Value::missing(),
                       bool blankIsNull = false);

// The value's text with every occurrence of ch doubled (exact comparison):
// with ch a single quote, the text is ready for a quoted SQL literal.
QString StrDoubleChar(const vb::Value& value, const QString& ch);

// Null when the value is not Null and its text is empty; otherwise the value.
vb::Value VarBlankToNull(const vb::Value& value);

// The text without any trailing CR LF pairs; a lone CR or LF stays.
QString StrTrimTrailingCRLF(const QString& text);

} // namespace mdlWyBaseStringUtils
