/*
 * Holds text helpers: conversion between UTF-16 units and single-byte codes, replacement, reversal
 * and splitting into an array. The two code conversions share one table, read directly in one
 * direction and through a hash built from it in the other. Replacement and reversal hand a Null
 * text back as Null, while the splitter returns Null when it finds no element.
 */
#include "DI/WYLUtils/mdlWylStringUtils.h"

#include "base/WyPathForm.h"
#include "platform/vb/Conversions.h"

#include <QHash>

namespace mdlWylStringUtils {

namespace {

// 0x80 to 0x9F of Windows-1252; the undefined slots keep their own number.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QHash<char16_t, int>& reverseHigh()
{
    // Built on the first call and kept for the process; the language runs this initialiser once
    // even when several threads arrive together.
    static const QHash<char16_t, int> table = [] {
        QHash<char16_t, int> t;
        for (int i = 0; i < 32; ++i)
            t.insert(kHighTable[i], 0x80 + i);
        return t;
    }();
    return table;
}

Qt::CaseSensitivity sensitivity(qint32 compare)
{
    return compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

} // namespace

// Units below 0x80 and from 0xA0 to 0xFF are their own code; the rest are looked up, and one
// without an entry becomes '?'. For every code from 0 to 255 this undoes ansiChar.
int ansiCode(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    const auto it = reverseHigh().constFind(u);
    return it == reverseHigh().constEnd() ? int('?') : *it;
}

QChar ansiChar(int code)
{
    // Only the low byte counts, so the table index stays within 0 to 31: 321 becomes 65, 'A'.
    code &= 0xFF;
    if (code >= 0x80 && code < 0xA0)
        return QChar(kHighTable[code - 0x80]);
    return QChar(char16_t(code));
}

vb::Value StrReplaceAll(const vb::Value& inString, const vb::Value& inSearch, const vb::Value& inReplace,
                        qint32 compare)
{
    if (inString.isNull() || inSearch.isNull() || inReplace.isNull())
        return inString;
    QString text = vb::CStr(inString);
    const QString search = vb::CStr(inSearch);
    const QString replacement = vb::CStr(inReplace);
    // An empty search would match at every position without end: nothing to
    // replace, the text comes back as it is.
    if (search.isEmpty())
        return vb::Value(text);
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = text.indexOf(search, from, sensitivity(compare));
        if (pos < 0)
            break;
        text = text.left(pos) + replacement + text.mid(pos + search.size());
        // Continues behind the inserted text, so a replacement that contains the search cannot
        // match itself forever: "a" to "aa" turns "aba" into "aabaa".
        from = pos + replacement.size();
    }
    return vb::Value(text);
}

vb::Value StrReverseText(const vb::Value& inString)
{
    if (inString.isNull())
        return inString;
    const QString text = vb::CStr(inString);
    QString out;
    out.reserve(text.size());
    // Whole characters, so a surrogate pair stays in its order.
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        // The i > 0 test guards the look at the unit before. A pair takes two units, hence the
        // second decrement; a lone surrogate is copied like any other unit.
        if (i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) {
            out += text.at(i - 1);
            out += text.at(i);
            --i;
        } else {
            out += text.at(i);
        }
    }
    return vb::Value(out);
}

// Walks the trimmed text once, always adding to the last element of the list. Quotes are dropped
// and make delimiters between them plain text; an unclosed quote runs to the end. A character from
// delimIncReturns opens an element and stays in it, so "a+b" with "+" gives "a" and "+b".
vb::Value StrSplitByDelims(const QString& text, const QString& delimiters, const QString& delimIncReturns)
{
    const QString source = WyPathForm::trimBlanks(text);
    if (source.isEmpty())
        return vb::Value::null();

    std::vector<QString> list(1);
    bool inQuotes = false;
    bool havePrevious = false;
    QChar previous;
    bool taken = false;
    const QChar space(QLatin1Char(' '));

    for (const QChar ch : source) {
        // Decides whether a delimiter opens a new element. With "," and space as delimiters, "a ,
        // b" gives two elements, because the comma follows a space and the last element is still
        // empty, but "a,,b" gives three, the middle one empty.
        const auto newElementDue = [&] {
            return !list.back().isEmpty() || (ch != space && havePrevious && previous != space);
        };
        if (ch == QLatin1Char('"')) {
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            list.back() += ch;
            taken = true;
        } else if (delimiters.contains(ch, Qt::CaseInsensitive)) {
            if (newElementDue()) {
                list.emplace_back();
                taken = true;
            }
        } else if (delimIncReturns.contains(ch, Qt::CaseInsensitive)) {
            if (newElementDue())
                list.emplace_back();
            list.back() += ch;
            taken = true;
        } else {
            list.back() += ch;
            taken = true;
        }
        previous = ch;
        havePrevious = true;
    }
    // The list starts with one empty element, so its size cannot show that nothing was found: text
    // of just "," or an empty pair of quotes ends here.
    if (!taken)
        return vb::Value::null();
    vb::Value result = vb::Value::array(1, qint32(list.size()));
    for (qint32 i = 0; i < qint32(list.size()); ++i)
        result.at(i + 1) = vb::Value(list[size_t(i)]);
    return result;
}

} // namespace mdlWylStringUtils
