#include "platform/ado/SortOrder.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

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

// Appends a text folded for comparison without case, as UTF-8, to a buffer
// shared by all rows: byte order of UTF-8 is code point order, so folded
// texts compare with memcmp, and one buffer means no allocation per row.
void appendFolded(std::string& buffer, QStringView s, bool asciiCase)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t u = s[i].unicode();
        if (u < 0x80) {
            if (u >= 'A' && u <= 'Z')
                u += 'a' - 'A';
            buffer.push_back(char(u));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(char16_t(u), s[i + 1].unicode());
            ++i;
        }
        if (!asciiCase)
            u = QChar::toCaseFolded(u);
        if (u < 0x800) {
            buffer.push_back(char(0xC0 | (u >> 6)));
        } else if (u < 0x10000) {
            buffer.push_back(char(0xE0 | (u >> 12)));
            buffer.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        } else {
            buffer.push_back(char(0xF0 | (u >> 18)));
            buffer.push_back(char(0x80 | ((u >> 12) & 0x3F)));
            buffer.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        }
        buffer.push_back(char(0x80 | (u & 0x3F)));
    }
}

// Rows keep their values in blocks of their own: asking for a value a few
// rows ahead overlaps the cache misses of a pass over many rows.
inline void prefetchAhead(const RowSource& rows, const std::vector<qsizetype>& ids, size_t i, int column)
{
    constexpr size_t ahead = 12;
    if (i + ahead < ids.size())
        __builtin_prefetch(&rows.value(ids[i + ahead], column));
}

// Ranks of one key's values over the rows: 0 for Null, then 1, 2, ... in
// ascending order, equal values sharing a rank. Returns the highest rank.
std::uint32_t rankText(const RowSource& rows, const std::vector<qsizetype>& ids, int column,
                       std::vector<std::uint32_t>& rank)
{
    const size_t n = ids.size();
    const bool asciiCase = rows.letterCase() == LetterCase::AsciiOnly;
    std::string buffer;
    std::vector<std::uint32_t> offset(n + 1, 0);
    std::vector<std::uint8_t> present(n, 0);
    for (size_t i = 0; i < n; ++i) {
        prefetchAhead(rows, ids, i, column);
        const vb::Value& v = rows.value(ids[i], column);
        if (v.isString()) {
            appendFolded(buffer, v.stringValue(), asciiCase);
            present[i] = 1;
        } else if (!v.isNull() && !v.isEmpty()) {
            try {
                appendFolded(buffer, vb::CStr(v), asciiCase);
            } catch (const vb::RuntimeError&) {
            }
            present[i] = 1;
        }
        offset[i + 1] = std::uint32_t(buffer.size());
    }
    const std::string_view all(buffer);
    auto text = [&](size_t i) { return all.substr(offset[i], offset[i + 1] - offset[i]); };

    // Lists repeat their texts (names, companies, hosts): sort each distinct
    // text once.
    std::unordered_map<std::string_view, std::uint32_t> distinctIndex;
    distinctIndex.reserve(n);
    std::vector<std::string_view> distinct;
    std::vector<std::uint32_t> which(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!present[i])
            continue;
        const auto [it, added] = distinctIndex.try_emplace(text(i), std::uint32_t(distinct.size()));
        if (added)
            distinct.push_back(text(i));
        which[i] = it->second;
    }
    std::vector<std::uint32_t> order(distinct.size());
    for (size_t d = 0; d < order.size(); ++d)
        order[d] = std::uint32_t(d);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return distinct[a] < distinct[b]; });
    std::vector<std::uint32_t> distinctRank(distinct.size());
    for (size_t p = 0; p < order.size(); ++p)
        distinctRank[order[p]] = std::uint32_t(p + 1);
    rank.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (present[i])
            rank[i] = distinctRank[which[i]];
    return std::uint32_t(distinct.size());
}

std::uint32_t rankNumber(const RowSource& rows, const std::vector<qsizetype>& ids, int column, ColumnKind kind,
                         std::vector<std::uint32_t>& rank)
{
    const size_t n = ids.size();
    std::vector<std::pair<double, std::uint32_t>> values;
    values.reserve(n);
    rank.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        prefetchAhead(rows, ids, i, column);
        double d = 0;
        if (numberKey(rows.value(ids[i], column), kind, d) && !std::isnan(d))
            values.emplace_back(d, std::uint32_t(i));
    }
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::uint32_t r = 0;
    for (size_t p = 0; p < values.size(); ++p) {
        if (p == 0 || values[p - 1].first < values[p].first)
            ++r;
        rank[values[p].second] = r;
    }
    return r;
}

int bitsFor(std::uint64_t maxValue)
{
    int bits = 1;
    while (bits < 64 && (maxValue >> bits) != 0)
        ++bits;
    return bits;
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

    // Every key becomes a rank per row; descending keys count down, so that
    // Nulls (rank 0 ascending) come last.
    std::vector<std::vector<std::uint32_t>> ranks(k);
    std::vector<std::uint32_t> top(k);
    for (size_t j = 0; j < k; ++j) {
        const Key& sk = keys_[j];
        top[j] = sk.kind == ColumnKind::Text ? rankText(rows, ids, sk.column, ranks[j])
                                             : rankNumber(rows, ids, sk.column, sk.kind, ranks[j]);
        if (sk.descending)
            for (std::uint32_t& r : ranks[j])
                r = top[j] - r;
    }

    // Equal keys keep the order the ids came in: the position is the last
    // key. When the ranks and the position fit in 64 bits, one packed number
    // per row is all the sort compares.
    int bits = bitsFor(n - 1);
    std::vector<int> keyBits(k);
    for (size_t j = 0; j < k; ++j) {
        keyBits[j] = bitsFor(top[j]);
        bits += keyBits[j];
    }
    std::vector<qsizetype> sorted(n);
    if (bits <= 64) {
        std::vector<std::uint64_t> packed(n);
        const int posBits = bitsFor(n - 1);
        for (size_t i = 0; i < n; ++i) {
            std::uint64_t v = 0;
            for (size_t j = 0; j < k; ++j)
                v = (v << keyBits[j]) | ranks[j][i];
            packed[i] = (v << posBits) | i;
        }
        std::sort(packed.begin(), packed.end());
        const std::uint64_t mask = posBits >= 64 ? ~0ULL : ((1ULL << posBits) - 1);
        for (size_t i = 0; i < n; ++i)
            sorted[i] = ids[size_t(packed[i] & mask)];
    } else {
        std::vector<std::uint32_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = std::uint32_t(i);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            for (size_t j = 0; j < k; ++j)
                if (ranks[j][a] != ranks[j][b])
                    return ranks[j][a] < ranks[j][b];
            return a < b;
        });
        for (size_t i = 0; i < n; ++i)
            sorted[i] = ids[order[i]];
    }
    ids.swap(sorted);
}

} // namespace ado
