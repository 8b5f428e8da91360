#pragma once
// Text procedures that only the utility library compiles: replace-all,
// reverse, the quote-aware splitter at delimiter characters, and the
// Windows-1252 code page the cipher and the settings texts are measured in.

#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QString>

namespace mdlWylStringUtils {

// Every occurrence of search replaced, left to right; the inserted text is
// never searched again. Null in any argument gives inString back as passed.
// compare: 0 exact, otherwise without regard to case.
vb::Value StrReplaceAll(const vb::Value& inString, const vb::Value& inSearch, const vb::Value& inReplace,
                        qint32 compare = 0);

// The characters in reverse order; Null stays Null.
vb::Value StrReverseText(const vb::Value& inString);

// Cuts the text (trimmed of spaces) at any character of delimiters (dropped)
// or of delimIncReturns (kept, leading its new element); double quotes group
// characters and are removed. An array of Strings (1 To n), or Null.
vb::Value StrSplitByDelims(const QString& text, const QString& delimiters, const QString& delimIncReturns);

// The pass-through the settings and file members use.
inline vb::Value WorkerSplitStr(const QString& text, const QString& delimiters, const QString& delimIncReturns)
{
    return StrSplitByDelims(text, delimiters, delimIncReturns);
}

// Windows-1252 ("ANSI" here): the code of a character, 0 to 255, '?' (63)
// for a character the code page lacks; and the character of a code. The five
// codes the code page leaves undefined map to the control characters of the
// same number, so every code round-trips.
WYUTILS_EXPORT int ansiCode(QChar ch);
WYUTILS_EXPORT QChar ansiChar(int code);

} // namespace mdlWylStringUtils
