#include "base/mdlWyBaseStringUtils.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

using vb::Value;

namespace mdlWyBaseStringUtils {

namespace {

Qt::CaseSensitivity sensitivity(qint32 compare)
{
    return compare == vbTextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// The platform's InStr: 1-based position of find in text at or after start,
// 0 when absent. An empty find is treated as found nowhere, so that the
// counting loops below always end.
qint32 inStr(qint32 start, const QString& text, const QString& find, qint32 compare)
{
    if (start < 1)
        throw vb::RuntimeError(vb::errInvalidProcedureCall);
    if (find.isEmpty() || start > text.size())
        return 0;
    const qsizetype at = text.indexOf(find, start - 1, sensitivity(compare));
    return at < 0 ? 0 : qint32(at + 1);
}

} // namespace

qint32 StrCount(const QString& text, const QString& find, qint32 compare)
{
    qint32 count = 0;
    qint32 start = 1;
    // Resuming one character after each match counts overlapping ones.
    for (qint32 pos = inStr(start, text, find, compare); pos != 0; pos = inStr(start, text, find, compare)) {
        ++count;
        start = pos + 1;
    }
    return count;
}

QString StrFromVar(const Value& value)
{
    if (value.isAbsent())
        return QString();
    return vb::CStr(value);
}

qint32 StrInstrNth(qint32 start, const QString& text, const QString& find, qint32 n, qint32 compare)
{
    qint32 i = 0;
    for (;;) {
        const qint32 pos = inStr(start, text, find, compare);
        ++i;
        if (pos == 0)
            return 0;
        if (i == n)
            return pos;
        start = pos + 1;
    }
}

bool StrIsBlank(const Value& value)
{
    if (value.isObject() || value.isNull())
        return true;
    return StrFromVar(value).isEmpty();
}

Value StrCutAtNul(const Value& value)
{
    if (value.isNull())
        return value;
    const QString text = StrFromVar(value);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul < 0)
        return value;
    return Value(text.left(nul));
}

Value VarNzDefault(const Value& value, const Value& defaultValue, bool blankIsNull)
{
    const bool absent = value.isNull() || (blankIsNull && StrFromVar(value).isEmpty());
    if (!absent)
        return value;
    if (defaultValue.isMissing() || defaultValue.isNull())
        return Value(QString());
    return defaultValue;
}

QString StrDoubleChar(const Value& value, const QString& ch)
{
    QString text = StrFromVar(value);
    if (text.isEmpty() || ch.isEmpty())
        return text;
    // Left to right without overlap, each match followed by one more copy:
    // the scan resumes after the inserted copy, so n occurrences become 2n.
    return text.replace(ch, ch + ch, Qt::CaseSensitive);
}

Value VarBlankToNull(const Value& value)
{
    if (!value.isNull() && StrFromVar(value).isEmpty())
        return Value::null();
    return value;
}

QString StrTrimTrailingCRLF(const QString& text)
{
    QString t = text;
    while (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    return t;
}

} // namespace mdlWyBaseStringUtils
