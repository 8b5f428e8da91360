/*
 * Turns a filter text such as "[Due] < #3/5/2003# AND Name LIKE 'A*'" into a small tree and tests
 * rows against it. Lexer cuts the text into tokens and Parser builds terms and nodes without
 * knowing any column. compile then binds the terms to the columns of a RowSource, converts each
 * literal once to its column's kind and puts the cheaper operands of AND and OR first. matches
 * walks that tree for a row, comparing dates as whole seconds since 1899-12-30. A blank text gives
 * no program, and such a filter lets each row through.
 */
#include "platform/ado/FilterExpression.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ado {

namespace {

// Parentheses and NOTs nest at most this deep: deeper texts are refused
// rather than risking the stack on what an operator typed.
constexpr int kMaxDepth = 64;

} // namespace

// ---- the compiled form --------------------------------------------------------

namespace {

// Eq to Ge are decided by opHolds from a three-way comparison; the others have their own paths in
// evalTerm. An operator added here also needs its case in compile, whose default branch converts a
// single literal.
enum class Op : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge, Like, IsNull, IsNotNull, Between };

// A literal as written, before it meets a column.
struct Literal {
    // Each kind but Null also fills text, because a text column and LIKE work on the literal as
    // written.
    enum Kind : std::uint8_t { Text, Number, DateTime, Boolean, Null } kind = Null;
    QString text;         // the text as written (number and date tokens too)
    double number = 0;    // Number, Boolean (-1/0)
    qint64 seconds = 0;   // DateTime: seconds since 1899-12-30
};

// A LIKE pattern split at its wildcards: the pieces must appear in order; the
// first is anchored at the start unless the pattern starts with a wildcard,
// the last at the end unless it ends with one.
struct LikePattern {
    // "a*b%c" gives a, b and c. Empty pieces are not stored, so "a**b" gives just a and b.
    std::vector<QString> pieces;
    bool anchoredStart = true;
    bool anchoredEnd = true;
    // Filled in by compile, since makePattern sees the text alone and not the RowSource that knows
    // the letter-case rule.
    bool asciiCase = false; // fold A to Z only
};

// ---- letter case ---------------------------------------------------------------

inline char16_t foldAscii(char16_t c)
{
    // Letters beyond Z pass unchanged, so É and é stay different under this rule.
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Compares without regard to case by the engine's rule.
int compareText(QStringView a, QStringView b, bool asciiCase)
{
    if (!asciiCase)
        return a.compare(b, Qt::CaseInsensitive);
    // The order is that of the folded UTF-16 units. When one text begins the other, the shorter
    // sorts first: "ab" comes before "ABC".
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldAscii(a[i].unicode()), y = foldAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool sameText(QStringView a, QStringView b, bool asciiCase)
{
    // A difference in length decides at once, without folding a character.
    return a.size() == b.size() && compareText(a, b, asciiCase) == 0;
}

qsizetype indexOfText(QStringView s, QStringView piece, qsizetype from, bool asciiCase)
{
    if (!asciiCase)
        return s.indexOf(piece, from, Qt::CaseInsensitive);
    // The bound keeps each slice at the full length of the piece; a piece longer than the text
    // skips the loop and gives -1.
    for (qsizetype i = from; i + piece.size() <= s.size(); ++i)
        if (sameText(s.mid(i, piece.size()), piece, true))
            return i;
    return -1;
}

} // namespace

struct FilterExpression::Program {
    // One test on one column. Which of number, seconds, text or pattern is filled depends on kind
    // and op; the fields ending in 2 hold the upper bound of BETWEEN.
    struct Term {
        // An index into the RowSource given to compile, so rows tested later must come from a
        // source with the same column order.
        int column = -1;
        ColumnKind kind = ColumnKind::Text;
        Op op = Op::Eq;
        // Set for NOT LIKE and NOT BETWEEN. A NOT in front of a whole term becomes a Not node
        // instead.
        bool negated = false;
        // The literal(s) converted to the column's kind.
        double number = 0, number2 = 0;
        qint64 seconds = 0, seconds2 = 0;
        QString text, text2;
        LikePattern pattern;
        bool asciiCase = false; // texts compare by SQLite's rule: A to Z only
    };
    // Links are indexes into the vectors below, not pointers, so they stay good while the vectors
    // grow.
    struct Node {
        enum Kind : std::uint8_t { And, Or, Not, Leaf } kind = Leaf;
        int term = -1;                // Leaf
        std::vector<int> children;    // And, Or: two or more; Not: one
    };
    std::vector<Term> terms;
    // Children stand before their parents, because the parser adds a node after its operands. The
    // cost pass in compile depends on this order.
    std::vector<Node> nodes;
    int root = -1;
    std::vector<int> columns; // the columns the terms read, cheapest first

    bool eval(const RowSource& rows, qsizetype row, int node) const;
    bool evalTerm(const RowSource& rows, qsizetype row, const Term& t) const;
};

namespace {

// ---- dates -------------------------------------------------------------------

// Seconds since 1899-12-30 00:00 of a date serial. Serials before that day keep
// the time as a positive fraction away from the day (-1.25 is 29 December
// 06:00), so the day and the fraction are taken apart first.
qint64 serialSeconds(double serial)
{
    // -1.25 gives day -1 and fraction 0.25, so -86400 + 21600 = -64800. Rounding to whole seconds
    // removes the binary error of the fraction, so a stored 14:30 equals a literal 14:30.
    const double day = std::trunc(serial);
    const double frac = std::fabs(serial - day);
    return qint64(day) * 86400 + qint64(std::llround(frac * 86400.0));
}

qint64 partsSeconds(int y, int m, int d, int hh, int mm, int ss)
{
    // daysTo is negative before the base day and the time is added on top, which agrees with
    // serialSeconds: 29 December 1899 06:00 is -86400 + 21600 here too.
    const qint64 days = QDate(1899, 12, 30).daysTo(QDate(y, m, d));
    return days * 86400 + hh * 3600 + mm * 60 + ss;
}

int monthFromName(QStringView name)
{
    // The English names are tried first, so "mar" is March whatever the regional settings are.
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char* const full[] = {"january", "february", "march", "april", "may", "june",
                                       "july", "august", "september", "october", "november",
                                       "december"};
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(full[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    // The desk's own month names, should a clause have been written with them.
    const QLocale loc = vb::regionalLocale();
    for (int i = 1; i <= 12; ++i) {
        if (name.compare(loc.monthName(i, QLocale::ShortFormat), Qt::CaseInsensitive) == 0
            || name.compare(loc.monthName(i, QLocale::LongFormat), Qt::CaseInsensitive) == 0
            || name.compare(loc.standaloneMonthName(i, QLocale::ShortFormat), Qt::CaseInsensitive) == 0)
            return i;
    }
    // 0 is no month, so QDate::isValid in parseDatePart turns the date down.
    return 0;
}

int twoDigitYear(int y, qsizetype digits)
{
    // 29 becomes 2029 and 30 becomes 1930. The count of digits decides, not the value: "0029"
    // stays 29, and parseDatePart refuses it as below 100.
    if (digits <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// A time of day: h:mm[:ss] with an optional AM or PM.
std::optional<int> parseTime(QStringView s)
{
    s = s.trimmed();
    int ampm = 0;
    // The mark is cut off before the split at ":", or it would stay in the last group and fail the
    // digit test.
    if (s.endsWith(QLatin1String("am"), Qt::CaseInsensitive)) {
        ampm = 1;
        s = s.chopped(2).trimmed();
    } else if (s.endsWith(QLatin1String("pm"), Qt::CaseInsensitive)) {
        ampm = 2;
        s = s.chopped(2).trimmed();
    }
    const auto parts = s.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    // Seconds that are left out stay 0.
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView p = parts[i];
        if (p.isEmpty() || p.size() > 2)
            return std::nullopt;
        // isDigit also accepts the digits of other scripts; the test against 127 narrows it to 0
        // to 9.
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
        v[i] = p.toInt();
    }
    int h = v[0];
    if (ampm) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // 12 wraps to 0 first: 12:30 AM is 0:30 (1800 seconds) and 12:30 PM stays 12:30 (45000
        // seconds).
        h = (h % 12) + (ampm == 2 ? 12 : 0);
    }
    if (h > 23 || v[1] > 59 || v[2] > 59)
        return std::nullopt;
    return h * 3600 + v[1] * 60 + v[2];
}

bool allDigits(QStringView s)
{
    // With four digits at most, toInt on an accepted group cannot overflow.
    if (s.isEmpty() || s.size() > 4)
        return false;
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// A date: d/mmm/yyyy (also with '-' or blanks), m/d/yyyy (month first, as Jet
// reads its literals), yyyy-mm-dd or yyyy/mm/dd.
std::optional<qint64> parseDatePart(QStringView s)
{
    QList<QStringView> parts;
    qsizetype start = -1;
    // The loop goes one step past the end so that the last group is closed like the others. A run
    // of separators counts as one, so "Mar 5, 2003" gives three groups.
    for (qsizetype i = 0; i <= s.size(); ++i) {
        const bool sep = i == s.size() || s[i] == QLatin1Char('/') || s[i] == QLatin1Char('-')
            || s[i] == QLatin1Char(' ') || s[i] == QLatin1Char(',');
        if (sep) {
            if (start >= 0)
                parts.append(s.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (parts.size() != 3)
        return std::nullopt;
    // The order of the tests matters. Four digits in front settle the year-first form, then a name
    // in second or first place settles the forms with a month name, and only all-digit groups are
    // left for month first. "2003-03-05", "5 Mar 2003", "Mar 5 2003" and "3/5/2003" all give 5
    // March 2003.
    int y = 0, m = 0, d = 0;
    if (allDigits(parts[0]) && parts[0].size() == 4) { // yyyy-mm-dd
        if (!allDigits(parts[1]) || !allDigits(parts[2]))
            return std::nullopt;
        y = parts[0].toInt();
        m = parts[1].toInt();
        d = parts[2].toInt();
    } else if (allDigits(parts[0]) && !allDigits(parts[1])) { // d mmm yyyy
        if (!allDigits(parts[2]))
            return std::nullopt;
        d = parts[0].toInt();
        m = monthFromName(parts[1]);
        y = twoDigitYear(parts[2].toInt(), parts[2].size());
    } else if (!allDigits(parts[0])) { // mmm d yyyy
        if (!allDigits(parts[1]) || !allDigits(parts[2]))
            return std::nullopt;
        m = monthFromName(parts[0]);
        d = parts[1].toInt();
        y = twoDigitYear(parts[2].toInt(), parts[2].size());
    } else { // m/d/yyyy
        if (!allDigits(parts[1]) || !allDigits(parts[2]))
            return std::nullopt;
        // Month and day are not swapped to rescue a date: 25/12/2003 has month 25 and is refused
        // below.
        m = parts[0].toInt();
        d = parts[1].toInt();
        y = twoDigitYear(parts[2].toInt(), parts[2].size());
    }
    // isValid catches what the digits alone do not show, such as 2/30/2003, so partsSeconds gets a
    // real day.
    if (y < 100 || y > 9999 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return partsSeconds(y, m, d, 0, 0, 0);
}

// The inside of #...#: a date, a time, or a date and a time.
std::optional<qint64> parseJetDate(QStringView s)
{
    s = s.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // A time starts at the last blank-separated group holding a colon.
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return parseDatePart(s);
    qsizetype timeStart = s.lastIndexOf(QLatin1Char(' '), colon);
    // No blank before the colon means a time alone. It counts from day 0, so "2:30 PM" is 52200
    // seconds, as is a Date value that holds just that time.
    if (timeStart < 0) {
        const auto t = parseTime(s);
        if (!t)
            return std::nullopt;
        return qint64(*t);
    }
    // In "3/5/2003 2:30 PM" the search ran backwards from the colon, so the split falls at the
    // blank before 2:30 and not at the one before PM.
    const auto date = parseDatePart(s.left(timeStart).trimmed());
    const auto time = parseTime(s.mid(timeStart + 1));
    if (!date || !time)
        return std::nullopt;
    return *date + *time;
}

// ---- tokens -------------------------------------------------------------------

enum class Tok : std::uint8_t {
    // Name comes from brackets and Word from bare text. Keywords are looked for among Words only,
    // so [Null] or [And] can still name a field.
    End, Name, Word, Text, Number, Date, OdbcDate, LParen, RParen, Op,
};

struct Token {
    Tok kind = Tok::End;
    QString text;       // Name: the name; Word: the word; Text: unquoted; Number: as written
    Op op = Op::Eq;     // Op
    qint64 seconds = 0; // Date, OdbcDate
    QString raw;        // Date: the inside of the #s
};

// Characters such as "-", "." and "*" belong to a name, so "unit-price" is one word. The
// characters listed below end a word, which is why "id=5" needs no blanks.
bool isNameChar(QChar c)
{
    if (c.isSpace())
        return false;
    switch (c.unicode()) {
    case '(': case ')': case '=': case '<': case '>': case '!': case '\'': case '"':
    case '#': case '[': case ']': case '{': case '}': case ',': case ';':
        return false;
    default:
        return true;
    }
}

class Lexer {
public:
    // The text is viewed, not copied, so it must outlive the lexer and any Parser that holds one.
    explicit Lexer(QStringView s) : s_(s) {}

    Token next()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        Token t;
        // At the end of the text the default token goes back, whose kind is End; further calls
        // return it again.
        if (pos_ >= s_.size())
            return t;
        const QChar c = s_[pos_];
        switch (c.unicode()) {
        case '(': ++pos_; t.kind = Tok::LParen; return t;
        case ')': ++pos_; t.kind = Tok::RParen; return t;
        case '=': ++pos_; t.kind = Tok::Op; t.op = Op::Eq; return t;
        case '!':
            if (peek(1) == QLatin1Char('=')) {
                pos_ += 2;
                t.kind = Tok::Op;
                t.op = Op::Ne;
                return t;
            }
            // The code counts on raiseArgumentsError not returning; otherwise a lone "!" would run
            // on into the case for "<".
            raiseArgumentsError();
        case '<':
            ++pos_;
            t.kind = Tok::Op;
            if (peek(0) == QLatin1Char('>')) { ++pos_; t.op = Op::Ne; }
            else if (peek(0) == QLatin1Char('=')) { ++pos_; t.op = Op::Le; }
            else t.op = Op::Lt;
            return t;
        case '>':
            ++pos_;
            t.kind = Tok::Op;
            if (peek(0) == QLatin1Char('=')) { ++pos_; t.op = Op::Ge; }
            else t.op = Op::Gt;
            return t;
        case '\'': t.kind = Tok::Text; t.text = quoted(); return t;
        case '[': {
            // The name runs to the first "]", with no way to escape one, and keeps its blanks.
            // Fields with blanks in them or named like a keyword must be written this way.
            const qsizetype end = s_.indexOf(QLatin1Char(']'), pos_ + 1);
            if (end < 0)
                raiseArgumentsError();
            t.kind = Tok::Name;
            t.text = s_.mid(pos_ + 1, end - pos_ - 1).toString();
            pos_ = end + 1;
            if (t.text.trimmed().isEmpty())
                raiseArgumentsError();
            return t;
        }
        case '#': {
            const qsizetype end = s_.indexOf(QLatin1Char('#'), pos_ + 1);
            if (end < 0)
                raiseArgumentsError();
            t.raw = s_.mid(pos_ + 1, end - pos_ - 1).toString();
            // The date is read here already, so #2/30/2003# fails as a syntax error before any
            // column is known.
            const auto secs = parseJetDate(t.raw);
            if (!secs)
                raiseArgumentsError();
            t.kind = Tok::Date;
            t.seconds = *secs;
            t.text = s_.mid(pos_, end + 1 - pos_).toString();
            pos_ = end + 1;
            return t;
        }
        case '{': return odbcEscape();
        case '&': {
            // &H1F and &O17: the platform reads these as numbers, so a clause
            // may carry one.
            const QChar base = peek(1);
            const bool hex = base == QLatin1Char('H') || base == QLatin1Char('h');
            const bool oct = base == QLatin1Char('O') || base == QLatin1Char('o');
            if (!hex && !oct)
                raiseArgumentsError();
            const qsizetype start = pos_;
            pos_ += 2;
            while (pos_ < s_.size()
                   && (hex ? isHexDigit(s_[pos_]) : (s_[pos_].unicode() >= '0' && s_[pos_].unicode() <= '7')))
                ++pos_;
            // At least one digit must follow the prefix and no name character may follow the
            // digits: "&O18" stops at the 8 and is refused.
            if (pos_ == start + 2 || (pos_ < s_.size() && isNameChar(s_[pos_])))
                raiseArgumentsError();
            t.kind = Tok::Number;
            t.text = s_.mid(start, pos_ - start).toString();
            return t;
        }
        default:
            break;
        }
        // This test must come before the one for words, because digits, signs and the point are
        // name characters too and "-5" would be read as a word. A field whose name starts with a
        // digit therefore needs brackets.
        if (startsNumber()) {
            const qsizetype start = pos_;
            if (c == QLatin1Char('+') || c == QLatin1Char('-'))
                ++pos_;
            while (pos_ < s_.size()) {
                const QChar d = s_[pos_];
                // Points and commas are taken in any number and order; whether the result is a
                // number is left to readNumber, which knows the regional form.
                if ((d.unicode() >= '0' && d.unicode() <= '9') || d == QLatin1Char('.')
                    || d == QLatin1Char(',')) {
                    ++pos_;
                } else if ((d == QLatin1Char('e') || d == QLatin1Char('E')) && exponentFollows()) {
                    ++pos_;
                    if (s_[pos_] == QLatin1Char('+') || s_[pos_] == QLatin1Char('-'))
                        ++pos_;
                } else {
                    break;
                }
            }
            // A number runs into letters ("12abc"): not a value this language has.
            if (pos_ < s_.size() && isNameChar(s_[pos_]) && !isOperatorStart(s_[pos_]))
                raiseArgumentsError();
            t.kind = Tok::Number;
            t.text = s_.mid(start, pos_ - start).toString();
            return t;
        }
        // What can still fail here is a double quote, "]", "}", ";" or a comma with no digit
        // behind it. Text literals take single quotes.
        if (!isNameChar(c))
            raiseArgumentsError();
        const qsizetype start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_]))
            ++pos_;
        t.kind = Tok::Word;
        t.text = s_.mid(start, pos_ - start).toString();
        return t;
    }

private:
    QChar peek(qsizetype ahead) const
    {
        // Past the end this gives the null character, which equals none of those the callers test
        // for, so they need no length check.
        return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : QChar();
    }
    static bool isHexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    }
    // A sign right after a number starts the next token: "5-3" becomes 5 and -3, and the parser
    // refuses the second as left-over text.
    static bool isOperatorStart(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('+'); }

    bool startsNumber() const
    {
        auto digit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
        QChar c = peek(0);
        qsizetype i = 0;
        if (c == QLatin1Char('+') || c == QLatin1Char('-'))
            c = peek(++i);
        if (digit(c))
            return true;
        // ".5" and ",5" start a number, the second for desks with a decimal comma. A point without
        // a digit behind it starts a word.
        return (c == QLatin1Char('.') || c == QLatin1Char(',')) && digit(peek(i + 1));
    }

    bool exponentFollows() const
    {
        // Called with pos_ on the "e". In "5e" no digit follows, so the "e" is left standing and
        // next() refuses the text.
        QChar c = peek(1);
        if (c == QLatin1Char('+') || c == QLatin1Char('-'))
            c = peek(2);
        return c.unicode() >= '0' && c.unicode() <= '9';
    }

    QString quoted()
    {
        // Expects pos_ on the opening quote and leaves it behind the closing one. A doubled quote
        // stands for one: 'O''Brien' gives O'Brien.
        QString out;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size())
                raiseArgumentsError(); // unterminated
            const QChar c = s_[pos_++];
            if (c == QLatin1Char('\'')) {
                if (peek(0) == QLatin1Char('\'')) {
                    out += c;
                    ++pos_;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    // {d 'yyyy-mm-dd'}, {t 'hh:mm:ss'}, {ts 'yyyy-mm-dd hh:mm:ss'}
    Token odbcEscape()
    {
        const qsizetype open = pos_;
        ++pos_;
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        const qsizetype kw = pos_;
        while (pos_ < s_.size() && s_[pos_].isLetter())
            ++pos_;
        const QStringView word = s_.mid(kw, pos_ - kw);
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        if (peek(0) != QLatin1Char('\''))
            raiseArgumentsError();
        const QString inside = quoted();
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        if (peek(0) != QLatin1Char('}'))
            raiseArgumentsError();
        ++pos_;
        std::optional<qint64> secs;
        if (word.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0) {
            // A time inside {d ...} leaves secs empty, which ends in the refusal below, as an
            // unknown keyword does.
            if (!inside.contains(QLatin1Char(':')))
                secs = parseDatePart(inside);
        } else if (word.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0) {
            if (auto t = parseTime(inside))
                secs = *t;
        } else if (word.compare(QLatin1String("ts"), Qt::CaseInsensitive) == 0) {
            // The blank is required, so {ts '2003-03-05'} without a time is refused although
            // parseJetDate alone would take it.
            if (inside.contains(QLatin1Char(' ')))
                secs = parseJetDate(inside);
        }
        if (!secs)
            raiseArgumentsError();
        Token t;
        // The token has the same kind as a #...# literal, so the parser needs no case of its own
        // for escapes.
        t.kind = Tok::Date;
        t.seconds = *secs;
        t.raw = inside;
        t.text = s_.mid(open, pos_ - open).toString();
        return t;
    }

    QStringView s_;
    qsizetype pos_ = 0;
};

bool isWord(const Token& t, const char* w)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

bool isReserved(const Token& t)
{
    for (const char* w : {"AND", "OR", "NOT", "LIKE", "IS", "BETWEEN", "NULL", "TRUE", "FALSE"})
        if (isWord(t, w))
            return true;
    return false;
}

// ---- syntax ---------------------------------------------------------------------

struct ParsedTerm {
    QString field;
    Op op = Op::Eq;
    bool negated = false;
    Literal value, value2;
};

struct ParsedNode {
    FilterExpression::Program::Node::Kind kind;
    int term = -1;
    std::vector<int> children;
};

class Parser {
public:
    // Reads the first token at once, so a bad text can raise from the constructor already. From
    // here on cur_ is the token not yet used up.
    explicit Parser(QStringView s) : lex_(s) { advance(); }

    void parse()
    {
        root = parseOr(0);
        // Text left over after a whole expression is an error, such as an unmatched ")" or a
        // second term with no AND or OR before it.
        if (cur_.kind != Tok::End)
            raiseArgumentsError();
    }

    std::vector<ParsedTerm> terms;
    std::vector<ParsedNode> nodes;
    int root = -1;

private:
    void advance() { cur_ = lex_.next(); }

    int add(ParsedNode n)
    {
        nodes.push_back(std::move(n));
        return int(nodes.size()) - 1;
    }

    // Terms of one level joined by its word ("OR" over AND terms, "AND" over
    // unary terms); a single term stands alone.
    int parseJoined(int depth, const char* word, FilterExpression::Program::Node::Kind kind, int (Parser::*term)(int))
    {
        // A lone operand is returned as it is, without a node around it. A chain becomes one flat
        // node, so "a OR b OR c" style texts have three children and a long chain adds nothing to
        // the recursion depth.
        int first = (this->*term)(depth);
        if (!isWord(cur_, word))
            return first;
        ParsedNode n{kind, -1, {first}};
        while (isWord(cur_, word)) {
            advance();
            n.children.push_back((this->*term)(depth));
        }
        return add(std::move(n));
    }

    // OR is built from ANDs and AND from unary terms, so NOT binds tightest and OR loosest. In "a
    // = 1 OR b = 2 AND c = 3" the leaves are nodes 0, 1 and 2, the AND over 1 and 2 is node 3, and
    // the OR over 0 and 3 is node 4, the root.
    int parseOr(int depth) { return parseJoined(depth, "OR", FilterExpression::Program::Node::Or, &Parser::parseAnd); }
    int parseAnd(int depth) { return parseJoined(depth, "AND", FilterExpression::Program::Node::And, &Parser::parseUnary); }

    int parseUnary(int depth)
    {
        // NOT and "(" both pass through here one level deeper, so this one test bounds the
        // recursion of the parser. It bounds that of eval too, since the tree's depth follows the
        // nesting of the text.
        if (depth >= kMaxDepth)
            raiseArgumentsError();
        if (isWord(cur_, "NOT")) {
            advance();
            const int inner = parseUnary(depth + 1);
            return add(ParsedNode{FilterExpression::Program::Node::Not, -1, {inner}});
        }
        if (cur_.kind == Tok::LParen) {
            advance();
            // Parentheses leave no node of their own; the grouping shows in the shape of the tree.
            const int inner = parseOr(depth + 1);
            if (cur_.kind != Tok::RParen)
                raiseArgumentsError();
            advance();
            return inner;
        }
        return parseTerm();
    }

    int parseTerm()
    {
        ParsedTerm t;
        // A bracketed name is taken whatever it says, while a bare word must not be a keyword.
        if (cur_.kind == Tok::Name) {
            t.field = cur_.text;
        } else if (cur_.kind == Tok::Word && !isReserved(cur_)) {
            t.field = cur_.text;
        } else {
            raiseArgumentsError();
        }
        advance();

        if (cur_.kind == Tok::Op) {
            t.op = cur_.op;
            advance();
            t.value = parseValue();
            if (t.value.kind == Literal::Null) {
                // "= Null" and "<> Null" are the filter language's Null tests.
                if (t.op == Op::Eq)
                    t.op = Op::IsNull;
                else if (t.op == Op::Ne)
                    t.op = Op::IsNotNull;
                else
                    raiseArgumentsError();
            }
        } else if (isWord(cur_, "IS")) {
            advance();
            bool negate = false;
            if (isWord(cur_, "NOT")) {
                negate = true;
                advance();
            }
            if (!isWord(cur_, "NULL"))
                raiseArgumentsError();
            advance();
            t.op = negate ? Op::IsNotNull : Op::IsNull;
        } else {
            if (isWord(cur_, "NOT")) {
                // This NOT stays on the term because evalTerm answers false for a Null cell before
                // it looks at negated. A NOT in front of the field makes a Not node, which turns
                // that false into true.
                t.negated = true;
                advance();
            }
            if (isWord(cur_, "LIKE")) {
                advance();
                t.op = Op::Like;
                t.value = parseValue();
                if (t.value.kind == Literal::Null)
                    raiseArgumentsError();
            } else if (isWord(cur_, "BETWEEN")) {
                advance();
                t.op = Op::Between;
                t.value = parseValue();
                // This AND belongs to BETWEEN and is used up here, so in "x BETWEEN 1 AND 5 AND y
                // = 2" parseAnd sees just the second one.
                if (!isWord(cur_, "AND"))
                    raiseArgumentsError();
                advance();
                t.value2 = parseValue();
                if (t.value.kind == Literal::Null || t.value2.kind == Literal::Null)
                    raiseArgumentsError();
            } else {
                raiseArgumentsError();
            }
        }
        terms.push_back(std::move(t));
        return add(ParsedNode{FilterExpression::Program::Node::Leaf, int(terms.size()) - 1, {}});
    }

    Literal parseValue()
    {
        Literal v;
        switch (cur_.kind) {
        case Tok::Text:
            v.kind = Literal::Text;
            v.text = cur_.text;
            break;
        case Tok::Number: {
            v.kind = Literal::Number;
            // The digits are kept as typed beside the value: on a text column, Code = 007 compares
            // with "007" and not with "7".
            v.text = cur_.text;
            const auto d = readNumber(v.text);
            if (!d)
                raiseArgumentsError();
            v.number = *d;
            break;
        }
        case Tok::Date:
            v.kind = Literal::DateTime;
            v.seconds = cur_.seconds;
            // Without the # signs or the escape's braces, as this is what a text column or LIKE is
            // compared with.
            v.text = cur_.raw.trimmed();
            break;
        case Tok::Word:
            if (isWord(cur_, "TRUE")) {
                v.kind = Literal::Boolean;
                // -1 is the platform's True as a number, and numberOf gives a true cell the same
                // value.
                v.number = -1;
                v.text = QStringLiteral("True");
            } else if (isWord(cur_, "FALSE")) {
                v.kind = Literal::Boolean;
                v.number = 0;
                v.text = QStringLiteral("False");
            } else if (isWord(cur_, "NULL")) {
                v.kind = Literal::Null;
            } else {
                raiseArgumentsError();
            }
            break;
        default:
            raiseArgumentsError();
        }
        advance();
        return v;
    }

    // Numbers as the clauses write them: the regional form first (so a
    // decimal comma written on such a desk reads back), then the C form.
    static std::optional<double> readNumber(const QString& text)
    {
        bool ok = false;
        if (text.startsWith(QLatin1Char('&'))) {
            // mid(2) drops "&H" or "&O". &HFFFF reads as 65535, while &H100000000 is past 32 bits
            // and refused.
            const qlonglong v = text.mid(2).toLongLong(&ok, text[1].toLower() == QLatin1Char('h') ? 16 : 8);
            // Up to 32 bits, as the platform reads them (&HFFFF is -1 as an
            // Integer, but the value's own width is unknown here).
            if (!ok || v > 0xFFFFFFFFLL)
                return std::nullopt;
            return double(v);
        }
        // A number too large for a double, such as 1e999, fails here and in the C form below and
        // ends as an error.
        double d = vb::regionalLocale().toDouble(text, &ok);
        if (ok && std::isfinite(d))
            return d;
        d = QLocale::c().toDouble(text, &ok);
        if (ok && std::isfinite(d))
            return d;
        return std::nullopt;
    }

    Lexer lex_;
    Token cur_;
};

// ---- binding ----------------------------------------------------------------------

LikePattern makePattern(const QString& text)
{
    LikePattern p;
    QString piece;
    bool sawWildcard = false;
    // For "*ab%cd" the wildcard at 0 clears anchoredStart, ab is stored at the "%" and cd after
    // the loop, and anchoredEnd stays true because the last character is no wildcard. "?" and "_"
    // are ordinary characters here.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%') || c == QLatin1Char('*')) {
            if (!sawWildcard && i == 0)
                p.anchoredStart = false;
            sawWildcard = true;
            if (!piece.isEmpty())
                p.pieces.push_back(piece);
            piece.clear();
            if (i == text.size() - 1)
                p.anchoredEnd = false;
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        p.pieces.push_back(piece);
    if (p.pieces.empty()) {
        // Only wildcards, or nothing: an empty pattern matches the empty text.
        if (sawWildcard) {
            // A pattern of wildcards alone has no pieces, just like an empty one; likeMatches
            // tells the two apart by anchoredStart.
            p.anchoredStart = p.anchoredEnd = false;
        }
    }
    return p;
}

bool likeMatches(const LikePattern& p, QStringView s)
{
    if (p.pieces.empty())
        return !p.anchoredStart ? true : s.isEmpty();
    // pos is the first character no earlier piece has used, and endLimit below is where the
    // closing piece begins. The middle pieces must fit between the two.
    qsizetype pos = 0;
    qsizetype first = 0;
    qsizetype last = qsizetype(p.pieces.size());
    if (p.anchoredStart) {
        const QString& a = p.pieces.front();
        if (s.size() < a.size() || !sameText(s.left(a.size()), a, p.asciiCase))
            return false;
        pos = a.size();
        first = 1;
        // A single piece anchored at both ends is a pattern without wildcards, so nothing may
        // follow it.
        if (p.pieces.size() == 1 && p.anchoredEnd)
            return s.size() == a.size();
    }
    qsizetype endLimit = s.size();
    if (p.anchoredEnd && last > first) {
        const QString& z = p.pieces.back();
        // The closing piece may not overlap the opening one: for "ab*ba" the text "aba" gives 3 -
        // 2 = 1, which is below pos 2, and fails.
        if (s.size() - z.size() < pos || !sameText(s.right(z.size()), z, p.asciiCase))
            return false;
        endLimit = s.size() - z.size();
        --last;
    }
    for (qsizetype i = first; i < last; ++i) {
        const QString& piece = p.pieces[size_t(i)];
        // Taking the leftmost place is enough, as it leaves the most room for the pieces that
        // follow; no other place has to be tried.
        const qsizetype at = indexOfText(s.left(endLimit), piece, pos, p.asciiCase);
        if (at < 0)
            return false;
        pos = at + piece.size();
    }
    return true;
}

using Term = FilterExpression::Program::Term;

// Converts a literal for a column; false when the column cannot take it.
bool convertLiteral(const Literal& lit, ColumnKind kind, double& number, qint64& seconds,
                    QString& text)
{
    // Writes just the output that belongs to the column's kind: text, number or seconds. The
    // caller raises when this returns false.
    switch (kind) {
    case ColumnKind::Text:
        text = lit.text;
        return true;
    case ColumnKind::Number:
    case ColumnKind::Boolean:
        switch (lit.kind) {
        case Literal::Number:
        case Literal::Boolean:
            number = lit.number;
            return true;
        case Literal::DateTime:
            // Seconds go back to a day serial: 108000 seconds, 31 December 1899 06:00, become
            // 1.25.
            number = double(lit.seconds) / 86400.0;
            return true;
        case Literal::Text: {
            const vb::Value v(lit.text);
            // The two words are tested before IsNumeric so that a quoted 'True' finds the -1 of a
            // true cell.
            if (lit.text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                number = -1;
                return true;
            }
            if (lit.text.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                number = 0;
                return true;
            }
            // A blank text is refused here and does not count as 0.
            if (!vb::IsNumeric(v) || lit.text.trimmed().isEmpty())
                return false;
            number = vb::CDbl(v);
            return true;
        }
        case Literal::Null:
            return false;
        }
        return false;
    case ColumnKind::Date:
        switch (lit.kind) {
        case Literal::DateTime:
            seconds = lit.seconds;
            return true;
        case Literal::Number:
            // 31 December 9999 is serial 2958465, so a larger bound is not needed. It also keeps
            // the cast to qint64 in serialSeconds within range.
            if (std::fabs(lit.number) > 3e6)
                return false;
            seconds = serialSeconds(lit.number);
            return true;
        case Literal::Text: {
            // A quoted date is read as the desk reads dates (05/03/2003 is
            // 5 March on a British desk); only #...# literals are month first.
            const vb::Value v(lit.text);
            if (vb::IsDate(v)) {
                try {
                    seconds = serialSeconds(vb::CDate(v).serial);
                    return true;
                } catch (const vb::RuntimeError&) {
                }
            }
            // Reached when the regional reading finds no date or CDate throws. The text then gets
            // a second reading by the rules of a #...# literal.
            if (auto s = parseJetDate(lit.text)) {
                seconds = *s;
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    case ColumnKind::Other:
        // No literal fits such a column, so the Null tests are all a filter can ask of it; compile
        // refuses LIKE there as well.
        return false;
    }
    return false;
}

// ---- evaluation helpers --------------------------------------------------------

bool numberOf(const vb::Value& v, double& out)
{
    switch (v.type()) {
    case vb::VarType::Boolean: out = v.boolValue() ? -1.0 : 0.0; return true;
    case vb::VarType::Integer:
    case vb::VarType::Long: out = double(v.longValue()); return true;
    case vb::VarType::Double: out = v.doubleValue(); return true;
    case vb::VarType::Currency: out = v.currencyValue().toDouble(); return true;
    case vb::VarType::Date: out = v.dateValue().serial; return true;
    case vb::VarType::String: {
        bool ok = false;
        // A number stored as text is read in the C form, not by the regional settings that
        // readNumber tries first for a literal.
        out = QLocale::c().toDouble(v.stringValue().trimmed(), &ok);
        return ok;
    }
    default: return false;
    }
}

bool secondsOf(const vb::Value& v, qint64& out)
{
    if (v.isDate()) {
        out = serialSeconds(v.dateValue().serial);
        return true;
    }
    if (v.isString()) {
        // A text cell is read by the rules of a #...# literal, so a date with slashes is month
        // first here, whatever the desk's settings.
        if (auto s = parseJetDate(v.stringValue())) {
            out = *s;
            return true;
        }
        // Dates stored as zone-free text ('YYYY-MM-DD HH:MM:SS').
        return false;
    }
    double d = 0;
    // The comparison is also false for NaN, so serialSeconds gets a finite serial.
    if (numberOf(v, d) && std::fabs(d) < 3e6) {
        out = serialSeconds(d);
        return true;
    }
    return false;
}

template <typename T>
int cmp3(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool opHolds(Op op, int c)
{
    // Only the sign of c counts, cell against literal, since QStringView::compare may return
    // values other than -1 and 1.
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    default: return false;
    }
}

} // namespace

bool FilterExpression::Program::evalTerm(const RowSource& rows, qsizetype row, const Term& t) const
{
    const vb::Value& v = rows.value(row, t.column);
    const bool absent = v.isNull() || v.isEmpty();
    if (t.op == Op::IsNull)
        return absent;
    if (t.op == Op::IsNotNull)
        return !absent;
    // A Null or Empty cell fails each comparison, "<>" and the negated forms included.
    if (absent)
        return false;

    bool result = false;
    switch (t.kind) {
    case ColumnKind::Text: {
        // Declared outside the branch because s is a view into it until the comparison is done.
        QString converted;
        QStringView s;
        if (v.isString()) {
            s = v.stringValue();
        } else {
            try {
                converted = vb::CStr(v);
            } catch (const vb::RuntimeError&) {
                // Leaves before the negation at the end, so a cell that cannot be converted fails
                // NOT LIKE as well.
                return false;
            }
            s = converted;
        }
        if (t.op == Op::Like) {
            result = likeMatches(t.pattern, s);
        } else if (t.op == Op::Between) {
            // Both bounds belong to the range. With the bounds the wrong way round, no cell lies
            // between them.
            result = compareText(s, t.text, t.asciiCase) >= 0 && compareText(s, t.text2, t.asciiCase) <= 0;
        } else {
            result = opHolds(t.op, compareText(s, t.text, t.asciiCase));
        }
        break;
    }
    case ColumnKind::Number:
    case ColumnKind::Boolean: {
        double d = 0;
        if (t.op == Op::Like) {
            try {
                // The pattern is matched against the text CStr makes of the number, not against
                // the way it was stored.
                result = likeMatches(t.pattern, vb::CStr(v));
            } catch (const vb::RuntimeError&) {
                return false;
            }
            break;
        }
        if (!numberOf(v, d))
            return false;
        if (t.op == Op::Between)
            result = d >= t.number && d <= t.number2;
        else
            result = opHolds(t.op, cmp3(d, t.number));
        break;
    }
    case ColumnKind::Date: {
        if (t.op == Op::Like) {
            try {
                result = likeMatches(t.pattern, vb::CStr(v));
            } catch (const vb::RuntimeError&) {
                return false;
            }
            break;
        }
        qint64 s = 0;
        // A literal without a time means midnight: a cell of 3/5/2003 2:30 PM is not = #3/5/2003#,
        // but it is > that.
        if (!secondsOf(v, s))
            return false;
        if (t.op == Op::Between)
            result = s >= t.seconds && s <= t.seconds2;
        else
            result = opHolds(t.op, cmp3(s, t.seconds));
        break;
    }
    case ColumnKind::Other:
        return false;
    }
    return t.negated ? !result : result;
}

bool FilterExpression::Program::eval(const RowSource& rows, qsizetype row, int node) const
{
    const Node& n = nodes[size_t(node)];
    switch (n.kind) {
    case Node::Leaf:
        return evalTerm(rows, row, terms[size_t(n.term)]);
    case Node::Not:
        return !eval(rows, row, n.children.front());
    case Node::And:
        // Stops at the first child that is false, as OR stops at the first that is true, so the
        // cheap children that compile puts in front save the costly ones.
        for (int c : n.children)
            if (!eval(rows, row, c))
                return false;
        return true;
    case Node::Or:
        for (int c : n.children)
            if (eval(rows, row, c))
                return true;
        return false;
    }
    return false;
}

// ---- FilterExpression ---------------------------------------------------------------

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
// Copies share one compiled Program, which nothing here changes once compile has finished.
FilterExpression::FilterExpression(const FilterExpression&) = default;
FilterExpression& FilterExpression::operator=(const FilterExpression&) = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

void FilterExpression::checkSyntax(QStringView text)
{
    if (text.trimmed().isEmpty())
        return;
    // Field names and the fit of a literal to its column are not checked here, as no columns are
    // known; compile does that.
    Parser p(text);
    p.parse();
}

FilterExpression FilterExpression::compile(QStringView text, const RowSource& columns)
{
    FilterExpression out;
    if (text.trimmed().isEmpty())
        return out;
    Parser p(text);
    p.parse();

    auto prog = std::make_shared<Program>();
    prog->terms.reserve(p.terms.size());
    // Terms and nodes are copied in the parser's order, so the indexes between them stay right. An
    // unknown field raises here, before a program exists.
    for (const ParsedTerm& pt : p.terms) {
        Term t;
        t.column = columns.columnIndex(pt.field);
        if (t.column < 0)
            raiseItemNotFound();
        // The kind is settled once for the whole column; cells of another type are converted row
        // by row in evalTerm.
        t.kind = columns.columnKind(t.column);
        t.asciiCase = columns.letterCase() == LetterCase::AsciiOnly;
        t.op = pt.op;
        t.negated = pt.negated;
        switch (pt.op) {
        case Op::IsNull:
        case Op::IsNotNull:
            break;
        case Op::Like:
            // A pattern reads the literal as it was written, on any column.
            if (t.kind == ColumnKind::Other)
                raiseArgumentsError();
            t.pattern = makePattern(pt.value.text);
            t.pattern.asciiCase = t.asciiCase;
            break;
        case Op::Between:
            if (!convertLiteral(pt.value, t.kind, t.number, t.seconds, t.text)
                || !convertLiteral(pt.value2, t.kind, t.number2, t.seconds2, t.text2))
                raiseArgumentsError();
            break;
        default:
            if (!convertLiteral(pt.value, t.kind, t.number, t.seconds, t.text))
                raiseArgumentsError();
            break;
        }
        prog->terms.push_back(std::move(t));
    }
    prog->nodes.reserve(p.nodes.size());
    for (ParsedNode& pn : p.nodes) {
        Program::Node n;
        n.kind = pn.kind;
        n.term = pn.term;
        n.children = std::move(pn.children);
        prog->nodes.push_back(std::move(n));
    }
    prog->root = p.root;
    // Within AND and OR the order of the operands does not change the
    // result (evaluation cannot fail), so the cheap tests go first and the
    // pattern matches run only for rows the others let through.
    std::vector<int> cost(prog->nodes.size(), 0);
    for (size_t i = 0; i < prog->nodes.size(); ++i) { // children come before parents
        Program::Node& n = prog->nodes[i];
        if (n.kind == Program::Node::Leaf) {
            const Term& t = prog->terms[size_t(n.term)];
            if (t.op == Op::IsNull || t.op == Op::IsNotNull)
                cost[i] = 1;
            else if (t.op == Op::Like)
                cost[i] = 12;
            else
                cost[i] = t.kind == ColumnKind::Text ? 6 : 2;
        } else {
            // For "Name LIKE '*a*' AND Id = 3" with a text Name and a numeric Id the costs are 12
            // and 2, the AND node costs 15, and Id is tested first.
            int c = 0;
            for (int child : n.children)
                c += cost[size_t(child)];
            cost[i] = c + 1;
            // A stable sort keeps operands of equal cost in the order written. Only the child
            // lists change, so node indexes and the root stay as they are.
            std::stable_sort(n.children.begin(), n.children.end(),
                             [&](int a, int b) { return cost[size_t(a)] < cost[size_t(b)]; });
        }
    }
    // The columns in the order evaluation first reaches them.
    std::vector<int> stack{prog->root};
    while (!stack.empty()) {
        const Program::Node& n = prog->nodes[size_t(stack.back())];
        stack.pop_back();
        if (n.kind == Program::Node::Leaf) {
            const int c = prog->terms[size_t(n.term)].column;
            // A column tested by several terms is listed once, at its first place.
            if (std::find(prog->columns.begin(), prog->columns.end(), c) == prog->columns.end())
                prog->columns.push_back(c);
        } else {
            // Pushed in reverse so that the first child is popped first. This must run after the
            // sort above, or the list would follow the written order and not that of evaluation.
            for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
                stack.push_back(*it);
        }
    }
    out.program_ = std::move(prog);
    return out;
}

bool FilterExpression::isEmpty() const
{
    return !program_;
}

void FilterExpression::prefetch(const RowSource& rows, qsizetype row) const
{
    // A hint to the processor for up to three columns that evaluation reaches first; no result
    // depends on it. The row must exist, since rows.value is called for it.
    if (!program_)
        return;
    // The value's address needs no read of the value itself.
    const size_t n = std::min<size_t>(program_->columns.size(), 3);
    for (size_t i = 0; i < n; ++i)
        __builtin_prefetch(&rows.value(row, program_->columns[i]));
}

bool FilterExpression::matches(const RowSource& rows, qsizetype row) const
{
    if (!program_)
        return true;
    return program_->eval(rows, row, program_->root);
}

} // namespace ado
