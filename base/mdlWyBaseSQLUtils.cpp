#include "base/mdlWyBaseSQLUtils.h"

#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace mdlWyBaseSQLUtils {

using mdlWyBaseStringUtils::StrFromVar;

namespace {

// The two defaults; 0 until a program sets them.
long gDefaultDialect1 = 0;
long gDefaultDialect2 = 0;

const QString kIsNull = QStringLiteral(" Is Null");

bool isOdbc(long dialect)
{
    return dialect == SQLDialectODBC || dialect == SQLDialectSQLServer;
}

// The field of a term: its text, trimmed, with "=" after it when not empty.
QString termPrefix(const vb::Value& field)
{
    const QString f = StrFromVar(field).trimmed();
    return f.isEmpty() ? f : f + QLatin1Char('=');
}

// "A date": a date value, or a text that reads as one.
std::optional<vb::Date> dateOf(const vb::Value& value)
{
    if (value.isDate())
        return value.dateValue();
    if (value.isString() && vb::IsDate(value)) {
        try {
            return vb::CDate(value);
        } catch (const vb::RuntimeError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString isoDate(const vb::DateParts& p)
{
    return QStringLiteral("%1-%2-%3").arg(p.year, 4, 10, QLatin1Char('0')).arg(twoDigits(p.month), twoDigits(p.day));
}

QString isoTime(const vb::DateParts& p)
{
    return twoDigits(p.hour) + QLatin1Char(':') + twoDigits(p.minute) + QLatin1Char(':') + twoDigits(p.second);
}

// The pattern d/mmm/yyyy with English month names: Jet reads those back on
// every machine, whatever its regional month names are.
QString jetDate(const vb::DateParts& p)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1/%2/%3").arg(p.day).arg(QLatin1String(months[p.month - 1])).arg(p.year, 4, 10, QLatin1Char('0'));
}

bool isZeroDate(const vb::DateParts& p)
{
    return p.year == 1899 && p.month == 12 && p.day == 30;
}

QString doubleText(double d)
{
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QLocale::c().toString(d, 'g', QLocale::FloatingPointShortest);
}

// A number as SQL reads it: C-locale digits, "." as the decimal point,
// Booleans as -1/0. Numeric texts ("12", " 1e3 ", and in a decimal-comma
// region "1,5") are read as the platform reads them and written again here,
// so the regional form never reaches the statement. Anything else (Empty,
// dates, words, "12; DROP ...") has no number form.
std::optional<QString> numberLiteral(const vb::Value& value)
{
    if (!mdlWyBaseNumberUtils::NumIsNumber(value))
        return std::nullopt;
    switch (value.type()) {
    case vb::VarType::Boolean:
        return value.boolValue() ? QStringLiteral("-1") : QStringLiteral("0");
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return QString::number(value.longValue());
    case vb::VarType::Currency: {
        const qint64 s = value.currencyValue().scaled;
        const quint64 a = s < 0 ? quint64(-(s + 1)) + 1 : quint64(s);
        QString text = QString::number(a / quint64(vb::Currency::Scale));
        QString frac = QStringLiteral("%1").arg(a % quint64(vb::Currency::Scale), 4, 10, QLatin1Char('0'));
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        if (!frac.isEmpty())
            text += QLatin1Char('.') + frac;
        return s < 0 ? QLatin1Char('-') + text : text;
    }
    default:
        break;
    }
    try {
        const double d = vb::CDbl(value);
        if (!std::isfinite(d))
            return std::nullopt;
        return doubleText(d);
    } catch (const vb::RuntimeError&) {
        return std::nullopt;
    }
}

// What a value that is neither Null nor a date becomes in a date builder: a
// number (Jet reads it as a day count) in the C locale, else Null.
QString nonDateLiteral(const vb::Value& value)
{
    return numberLiteral(value).value_or(QStringLiteral("Null"));
}

} // namespace

void SQLSetDefaultDialect(long dialect1, long dialect2)
{
    gDefaultDialect1 = dialect1;
    gDefaultDialect2 = dialect2 != 0 ? dialect2 : dialect1;
}

long SQLResolveDialect(long dialect, bool keepZero, bool useSecond)
{
    if (dialect != 0)
        return dialect;
    const long d = useSecond ? gDefaultDialect2 : gDefaultDialect1;
    if (d == 0 && !keepZero)
        return SQLDialectJet;
    return d;
}

bool SQLHasWildcards(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('[') || c == QLatin1Char('#') || c == QLatin1Char('?') || c == QLatin1Char('*'))
            return true;
    }
    return false;
}

QString SQLConvertWildcards(const QString& text, long dialect)
{
    const long d = SQLResolveDialect(dialect, false, true);
    if (d == SQLDialectJet || !SQLHasWildcards(text))
        return text;
    // The engines' LIKE has no bracket lists, so there is no negation to
    // convert: a "!" stays the character it is.
    const bool negation = d != SQLDialectEngine;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '*':
            out += QLatin1Char('%');
            break;
        case '?':
        case '#':
            out += QLatin1Char('_');
            break;
        case '!':
            out += negation ? QLatin1Char('^') : c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

// One place of a LIKE pattern: a character matched as itself, a wildcard, or
// one character other than a given one.
struct LikePiece {
    enum Kind { Plain, AnyRun, AnyOne, NotChar } kind = Plain;
    QChar c;
};

void appendPlain(QString& out, QChar c)
{
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == SQLLikeEscape)
        out += SQLLikeEscape;
    out += c;
}

// The pattern with each place written out; the NotChar place at `keep`
// (an index into the pieces) gets its character, every other one "_".
QString renderLike(const std::vector<LikePiece>& pieces, qsizetype keep)
{
    QString out;
    for (qsizetype i = 0; i < qsizetype(pieces.size()); ++i) {
        const LikePiece& p = pieces[size_t(i)];
        switch (p.kind) {
        case LikePiece::Plain: appendPlain(out, p.c); break;
        case LikePiece::AnyRun: out += QLatin1Char('%'); break;
        case LikePiece::AnyOne: out += QLatin1Char('_'); break;
        case LikePiece::NotChar:
            if (i == keep)
                appendPlain(out, p.c);
            else
                out += QLatin1Char('_');
            break;
        }
    }
    return out;
}

} // namespace

SQLLikePatternBound SQLLikePattern(const QString& text, bool ansiWildcards, bool oneCharBrackets)
{
    std::vector<LikePiece> pieces;
    pieces.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (oneCharBrackets && c == QLatin1Char('[')) {
            // "[!c]" before "[c]": in "[!]]" the "]" right after "[!" is the
            // character excluded, not the end of a bracket holding "!".
            if (i + 3 < n && text.at(i + 1) == QLatin1Char('!') && text.at(i + 3) == QLatin1Char(']')) {
                pieces.push_back({LikePiece::NotChar, text.at(i + 2)});
                i += 3;
                continue;
            }
            if (i + 2 < n && text.at(i + 2) == QLatin1Char(']')) {
                pieces.push_back({LikePiece::Plain, text.at(i + 1)});
                i += 2;
                continue;
            }
            // Any other bracket (a list, a range): the engines have no
            // bracket lists, so its text up to the closing "]" is matched as
            // it is written. A "]" right after "[" or "[!" belongs to the
            // list; an unclosed "[" is a plain character.
            qsizetype from = i + 1;
            if (from < n && text.at(from) == QLatin1Char('!'))
                ++from;
            if (from < n && text.at(from) == QLatin1Char(']'))
                ++from;
            const qsizetype close = text.indexOf(QLatin1Char(']'), from);
            const qsizetype last = close < 0 ? i : close;
            for (qsizetype j = i; j <= last; ++j)
                pieces.push_back({LikePiece::Plain, text.at(j)});
            i = last;
            continue;
        }
        switch (c.unicode()) {
        case '*': pieces.push_back({LikePiece::AnyRun, c}); break;
        case '?':
        case '#': pieces.push_back({LikePiece::AnyOne, c}); break;
        case '%': pieces.push_back({ansiWildcards ? LikePiece::AnyRun : LikePiece::Plain, c}); break;
        case '_': pieces.push_back({ansiWildcards ? LikePiece::AnyOne : LikePiece::Plain, c}); break;
        default: pieces.push_back({LikePiece::Plain, c}); break;
        }
    }
    SQLLikePatternBound result;
    result.pattern = renderLike(pieces, -1);
    // Each excluded character costs a pattern as long as the whole text:
    // past the limit none is built and the caller refuses the text.
    const auto notChars = std::count_if(pieces.begin(), pieces.end(),
                                        [](const LikePiece& p) { return p.kind == LikePiece::NotChar; });
    if (notChars > SQLLikeMaxExcluded) {
        result.excludedOverLimit = true;
        return result;
    }
    for (qsizetype i = 0; i < qsizetype(pieces.size()); ++i)
        if (pieces[size_t(i)].kind == LikePiece::NotChar)
            result.excluded << renderLike(pieces, i);
    return result;
}

QString SQLDate(const vb::Value& value, bool withTime, bool hashes, const vb::Value& field, long dialect)
{
    const long d = SQLResolveDialect(dialect, true, false);
    if (isOdbc(d))
        return SQLDateODBC(value, withTime, field);
    if (d == SQLDialectEngine)
        return SQLDateEngine(value, withTime, field);
    return SQLDateJet(value, withTime, hashes, field);
}

QString SQLDateJet(const vb::Value& value, bool withTime, bool hashes, const vb::Value& field)
{
    if (value.isNull())
        return StrFromVar(field).trimmed() + kIsNull;
    const QString prefix = termPrefix(field);
    if (const auto date = dateOf(value)) {
        const vb::DateParts p = vb::dateParts(*date);
        QString text = jetDate(p);
        if (withTime)
            text += QLatin1Char(' ') + isoTime(p);
        if (hashes)
            text = QLatin1Char('#') + text + QLatin1Char('#');
        return prefix + text;
    }
    return prefix + nonDateLiteral(value);
}

QString SQLDateODBC(const vb::Value& value, bool withTime, const vb::Value& field)
{
    if (value.isNull())
        return StrFromVar(field).trimmed() + kIsNull;
    const QString prefix = termPrefix(field);
    if (const auto date = dateOf(value)) {
        const vb::DateParts p = vb::dateParts(*date);
        if (withTime)
            return prefix + QStringLiteral("{ts '") + isoDate(p) + QLatin1Char(' ') + isoTime(p) + QStringLiteral("'}");
        return prefix + QStringLiteral("{d '") + isoDate(p) + QStringLiteral("'}");
    }
    return prefix + nonDateLiteral(value);
}

QString SQLDateEngine(const vb::Value& value, bool withTime, const vb::Value& field)
{
    if (value.isNull())
        return StrFromVar(field).trimmed() + kIsNull;
    const QString prefix = termPrefix(field);
    std::optional<vb::Date> date = dateOf(value);
    // Jet reads a bare number in a date comparison as a day count; the engines
    // compare text, so the count is written as the date it stands for.
    if (!date && value.isNumberKind() && !value.isBoolean()) {
        try {
            date = vb::CDate(value);
        } catch (const vb::RuntimeError&) {
        }
    }
    if (date) {
        vb::DateParts p = vb::dateParts(*date);
        if (!withTime && !isZeroDate(p))
            p.hour = p.minute = p.second = 0;
        return prefix + QLatin1Char('\'') + isoDate(p) + QLatin1Char(' ') + isoTime(p) + QLatin1Char('\'');
    }
    return prefix + QStringLiteral("Null");
}

QString SQLBool(const vb::Value& value, const vb::Value& field, long dialect)
{
    const QString trueText = isOdbc(SQLResolveDialect(dialect, true, true)) ? QStringLiteral("1") : QStringLiteral("-1");
    const bool hasField = !field.isMissing();
    const QString fieldText = hasField ? StrFromVar(field) : QString();
    if (value.isNull())
        return fieldText + kIsNull;
    return fieldText + (hasField ? QLatin1Char('=') : QLatin1Char(' '))
        + (mdlWyBaseNumberUtils::NumToBool(value) ? trueText : QStringLiteral("0"));
}

int SQLBoolValue(const vb::Value& value, long dialect)
{
    if (value.isNull() || !mdlWyBaseNumberUtils::NumToBool(value))
        return 0;
    return isOdbc(SQLResolveDialect(dialect, true, true)) ? 1 : -1;
}

QString SQLText(const vb::Value& value, const vb::Value& field, bool useEqualsForNull, bool raw)
{
    const QString f = StrFromVar(field).trimmed();
    if (value.isNull())
        return f + (useEqualsForNull ? QStringLiteral("=") : QStringLiteral(" Is ")) + QStringLiteral("Null");
    QString text;
    if (value.type() == vb::VarType::Double || value.type() == vb::VarType::Currency)
        text = numberLiteral(value).value_or(StrFromVar(value)); // the C locale, as every literal
    else if (value.isDate()) {
        const vb::DateParts p = vb::dateParts(value.dateValue());
        text = isoDate(p) + QLatin1Char(' ') + isoTime(p);
    } else
        text = StrFromVar(value);
    if (!raw)
        text = mdlWyBaseStringUtils::StrDoubleChar(text, QStringLiteral("'"));
    return termPrefix(field) + QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString SQLNumber(const vb::Value& value, const vb::Value& field, bool useEqualsForNull)
{
    const QString f = StrFromVar(field).trimmed();
    if (value.isNull())
        return f + (useEqualsForNull ? QStringLiteral("=") : QStringLiteral(" Is ")) + QStringLiteral("Null");
    return termPrefix(field) + numberLiteral(value).value_or(QStringLiteral("Null"));
}

QString SQLQualify(const QString& name, const vb::Value& table, const QString& middle)
{
    QString qualifier = table.isMissing() ? QString() : StrFromVar(table).trimmed();
    if (!qualifier.isEmpty() && !qualifier.endsWith(QLatin1Char('.')))
        qualifier += QLatin1Char('.');
    return qualifier + middle.trimmed() + name.trimmed();
}

} // namespace mdlWyBaseSQLUtils
