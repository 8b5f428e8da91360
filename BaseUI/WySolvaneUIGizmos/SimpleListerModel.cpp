#include "BaseUI/WySolvaneUIGizmos/SimpleListerModel.h"

#include "platform/vb/Conversions.h"

namespace WySolvaneUIGizmos10 {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kNoNoteText = QStringLiteral("{NO NOTE TEXT}");

// Trims blanks (spaces) only, as the platform's Trim does: tabs and line
// breaks at the ends stay.
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}
} // namespace

QString SimpleListerVarToText(const vb::Value& element)
{
    // Null becomes empty text; an error from converting another value passes up to the caller.
    if (element.isNull())
        return QString();
    return vb::CStr(element);
}

SimpleListerItem SimpleListerParseItem(const vb::Value& element)
{
    SimpleListerItem item = SimpleListerNewItem();
    if (!element.isArray())
        return item;
    const qint32 lower = element.lbound(1);
    const qint32 upper = element.ubound(1);
    // Any lower bound will do, 0 to 1 or 1 to 2 alike. The sum is done in 64 bits because extreme
    // bounds would overflow 32.
    if (qint64(upper) - qint64(lower) + 1 != 2)
        return item;
    item.Header = trimBlanks(SimpleListerVarToText(element.at(lower)));
    item.Body = trimBlanks(SimpleListerVarToText(element.at(upper)));
    // The header alone decides: an empty body is valid and later shows as the placeholder text.
    item.Valid = !item.Header.isEmpty();
    return item;
}

bool SimpleListerParseData(const vb::Value& value, SimpleListerData& list)
{
    SimpleListerData parsed = SimpleListerNewData();
    if (value.isNull()) {
        parsed.HasData = true;
        parsed.Data = vb::Value::null();
    } else if (value.isArray()) {
        parsed.HasData = true;
        parsed.Data = value;
        std::vector<SimpleListerItem> items;
        const qint32 lower = value.lbound(1);
        const qint32 upper = value.ubound(1);
        // A 64-bit counter can step past an upper bound of 2147483647 and end the loop.
        for (qint64 i = lower; i <= upper; ++i) {
            SimpleListerItem item = SimpleListerParseItem(value.at(qint32(i)));
            if (item.Valid)
                items.push_back(std::move(item));
        }
        // An array without a valid pair is refused before list is assigned, so the caller's record
        // stays as it was. With some valid pairs, Data still holds the whole array while Count
        // covers the valid ones.
        if (items.empty())
            return false;
        parsed.Count = qint32(items.size());
        parsed.Items = std::move(items);
    }
    list = std::move(parsed);
    return true;
}

SimpleListerText SimpleListerBuildText(const SimpleListerData& list, qint32 gapSize)
{
    SimpleListerText out;
    if (!list.HasData || list.Count < 1)
        return out;
    QString gap;
    if (gapSize == wysSLGapSizeSmall)
        gap = kCrLf;
    else if (gapSize == wysSLGapSizeLarge)
        gap = kCrLf + kCrLf;
    for (qint32 i = 1; i <= list.Count && size_t(i) <= list.Items.size(); ++i) {
        const SimpleListerItem& item = list.Items[size_t(i - 1)];
        if (!item.Valid)
            continue;
        QString body;
        if (item.Body.isEmpty())
            body = kNoNoteText + kCrLf;
        else if (item.Body.endsWith(QLatin1Char('\n')))
            body = item.Body;
        else
            body = item.Body + kCrLf;
        body += gap;
        // The span is taken before the header is appended, when the text's length is the header's
        // start.
        out.bold.push_back({int(out.text.size()), int(item.Header.size())});
        out.text += item.Header + kCrLf;
        out.text += body;
    }
    return out;
}

SimpleListerDocumentText toDocumentText(const QString& builtText)
{
    SimpleListerDocumentText out;
    // One entry per character and one for the end, so a span's end can be looked up too: "A", CR,
    // LF, "B" gives 0, 1, 1, 2, 3.
    out.positions.reserve(size_t(builtText.size()) + 1);
    for (qsizetype i = 0; i < builtText.size(); ++i) {
        out.positions.push_back(int(out.text.size()));
        const QChar c = builtText.at(i);
        if (c == QLatin1Char('\r') && i + 1 < builtText.size() && builtText.at(i + 1) == QLatin1Char('\n')) {
            // Both characters of a CR LF land on the one line break.
            out.positions.push_back(int(out.text.size()));
            out.text += QLatin1Char('\n');
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out.text += QLatin1Char('\n');
        } else {
            out.text += c;
        }
    }
    out.positions.push_back(int(out.text.size()));
    return out;
}

} // namespace WySolvaneUIGizmos10
