#include "platform/ado/SortOrder.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace ado {

namespace {

// One "name [ASC|DESC]" item of the list, without its comma.
SortOrder::Key parseItem(QStringView item, const RowSource& columns)
{
    item = item.trimmed();
    if (item.isEmpty())
        raiseArgumentsError();
    QString name;
    QStringView rest;
    if (item.front() == QLatin1Char('[')) {
        const qsizetype close = item.indexOf(QLatin1Char(']'));
        if (close < 0)
            raiseArgumentsError();
        name = item.mid(1, close - 1).toString();
        rest = item.mid(close + 1).trimmed();
    } else {
        // A plain name; the last word is the direction when it is ASC or
        // DESC, so "Visitor Name DESC" still names the column Visitor Name.
        const qsizetype blank = item.lastIndexOf(QLatin1Char(' '));
        const QStringView last = blank < 0 ? item : item.mid(blank + 1);
        if (blank >= 0
            && (last.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0
                || last.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)) {
            name = item.left(blank).trimmed().toString();
            rest = last;
        } else {
            name = item.toString();
        }
        if (name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('[')))
            raiseArgumentsError();
    }
    if (name.trimmed().isEmpty())
        raiseArgumentsError();
    SortOrder::Key key;
    if (!rest.isEmpty()) {
        if (rest.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
            key.descending = true;
        else if (rest.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
            raiseArgumentsError();
    }
    key.column = columns.columnIndex(name);
    if (key.column < 0)
        raiseItemNotFound();
    key.kind = columns.columnKind(key.column);
    if (key.kind == ColumnKind::Other)
        raiseArgumentsError();
    return key;
}

// Seconds since 1899-12-30 of a date serial (serials before that day keep the
// time as a positive fraction, so the day and the time are taken apart).
double serialOrder(double serial)
{
    const double day = std::trunc(serial);
    return day * 86400.0 + std::round(std::fabs(serial - day) * 86400.0);
}

bool numberKey(const vb::Value& v, ColumnKind kind, double& out)
{
    switch (v.type()) {
    case vb::VarType::Boolean: out = v.boolValue() ? -1.0 : 0.0; return true;
    case vb::VarType::Integer:
    case vb::VarType::Long: out = double(v.longValue()); return true;
    case vb::VarType::Double: out = v.doubleValue(); return true;
    case vb::VarType::Currency: out = v.currencyValue().toDouble(); return true;
    case vb::VarType::Date:
        out = kind == ColumnKind::Date ? serialOrder(v.dateValue().serial) : v.dateValue().serial;
        return true;
    case vb::VarType::String: {
        bool ok = false;
        out = QLocale::c().toDouble(v.stringValue().trimmed(), &ok);
        return ok;
    }
    default:
        return false;
    }
}

// Folds a text for comparison without case into a shared buffer: one buffer
// for all rows, so a sort of many rows does not allocate per row.
void appendFolded(std::u16string& buffer, QStringView s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        buffer.push_back(c.isSurrogate() ? u : char16_t(QChar::toCaseFolded(u)));
    }
}

} // namespace

SortOrder SortOrder::compile(QStringView text, const RowSource& columns)
{
    SortOrder out;
    if (text.trimmed().isEmpty())
        return out;
    qsizetype start = 0;
    bool inBracket = false;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size()) {
            const QChar c = text[i];
            if (c == QLatin1Char('['))
                inBracket = true;
            else if (c == QLatin1Char(']'))
                inBracket = false;
            if (inBracket || c != QLatin1Char(','))
                continue;
        } else if (inBracket) {
            raiseArgumentsError();
        }
        out.keys_.push_back(parseItem(text.mid(start, i - start), columns));
        start = i + 1;
    }
    return out;
}

void SortOrder::apply(const RowSource& rows, std::vector<qsizetype>& ids) const
{
    if (keys_.empty() || ids.size() < 2)
        return;
    const size_t n = ids.size();
    const size_t k = keys_.size();

    // Every key becomes a number per row (a text its rank among the folded
    // texts), so the final stable sort compares numbers only.
    std::vector<double> key(n * k);
    std::vector<std::uint8_t> isNull(n * k);
    for (size_t j = 0; j < k; ++j) {
        const Key& sk = keys_[j];
        if (sk.kind == ColumnKind::Text) {
            std::u16string buffer;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> spans(n); // offset, length
            std::vector<std::uint32_t> present;
            present.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                const vb::Value& v = rows.value(ids[i], sk.column);
                if (v.isNull() || v.isEmpty()) {
                    isNull[i * k + j] = 1;
                    continue;
                }
                const size_t off = buffer.size();
                if (v.isString()) {
                    appendFolded(buffer, v.stringValue());
                } else {
                    try {
                        appendFolded(buffer, vb::CStr(v));
                    } catch (const vb::RuntimeError&) {
                    }
                }
                spans[i] = {std::uint32_t(off), std::uint32_t(buffer.size() - off)};
                present.push_back(std::uint32_t(i));
            }
            const std::u16string_view all(buffer);
            auto view = [&](std::uint32_t i) { return all.substr(spans[i].first, spans[i].second); };
            std::sort(present.begin(), present.end(),
                      [&](std::uint32_t a, std::uint32_t b) { return view(a) < view(b); });
            double rank = 0;
            for (size_t p = 0; p < present.size(); ++p) {
                if (p > 0 && view(present[p - 1]) != view(present[p]))
                    rank += 1;
                key[present[p] * k + j] = rank;
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                const vb::Value& v = rows.value(ids[i], sk.column);
                double d = 0;
                if (!numberKey(v, sk.kind, d))
                    isNull[i * k + j] = 1;
                else
                    key[i * k + j] = d;
            }
        }
    }

    std::vector<std::uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = std::uint32_t(i);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (size_t j = 0; j < k; ++j) {
            const bool an = isNull[a * k + j], bn = isNull[b * k + j];
            int c;
            if (an || bn)
                c = an == bn ? 0 : (an ? -1 : 1);
            else {
                const double x = key[a * k + j], y = key[b * k + j];
                c = x < y ? -1 : (y < x ? 1 : 0);
            }
            if (c != 0)
                return keys_[j].descending ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<qsizetype> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = ids[order[i]];
    ids.swap(sorted);
}

} // namespace ado
