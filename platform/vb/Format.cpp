/*
 * Turns a value into text by a pattern, for dates as well as numbers. Format tries the named
 * formats first, then lets isDatePattern choose between the date path and the number path. On the
 * date path a pattern is cut into tokens, kept in a per-thread table, and rendered from the parts
 * of the date, with regional patterns rendered as patterns inside patterns. On the number path the
 * value becomes a string of decimal digits, the pattern is split at its semicolons, and one
 * section is filled with the rounded digits. Separators, names and currency symbols are read from
 * regionalLocale() at rendering time unless the options ask for fixed ones.
 */
#include "platform/vb/Format.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Regional.h"
#include "platform/vb/RuntimeError.h"

#include <QHash>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace vb {

// ---- regional patterns -------------------------------------------------------

namespace {

// A Qt date/time pattern (QLocale's) turned into the Format pattern language.
// Qt's "M" is the month and "m" the minute; Format reads "m" by its
// neighbours, so minutes become "n" to stay unambiguous.
QString fromQtPattern(const QString& qt)
{
    // Walks the pattern one character at a time, so runs keep their length: "dd.MM.yyyy" becomes
    // "dd.mm.yyyy" and "h:mm AP" becomes "h:nn AMPM".
    QString out;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        if (c == QLatin1Char('\'')) { // quoted literal, '' is a quote
            const qsizetype end = qt.indexOf(QLatin1Char('\''), i + 1);
            if (end == i + 1) {
                out += QStringLiteral("\\'");
                i = end;
                continue;
            }
            // A literal without a closing quote runs to the end of the pattern; i then stands at
            // the size and the loop ends.
            const QString lit = qt.mid(i + 1, (end < 0 ? qt.size() : end) - i - 1);
            out += QLatin1Char('"') + lit + QLatin1Char('"');
            i = end < 0 ? qt.size() : end;
            continue;
        }
        switch (c.unicode()) {
        case 'M': out += QLatin1Char('m'); break;
        case 'm': out += QLatin1Char('n'); break;
        case 'H': out += QLatin1Char('h'); break;
        case 'd': case 'y': case 'h': case 's': out += c; break;
        // The P of "AP" is consumed here, otherwise the next round would put it out as an escaped
        // letter after the AM/PM text.
        case 'A': case 'a':
            if (i + 1 < qt.size() && (qt[i + 1] == QLatin1Char('P') || qt[i + 1] == QLatin1Char('p')))
                ++i;
            out += QStringLiteral("AMPM");
            break;
        // The blanks before the zone go too, so that "HH:mm:ss t" ends as "hh:nn:ss" without a
        // trailing blank.
        case 't': // time zone: the platform's texts have none
            while (!out.isEmpty() && out.back() == QLatin1Char(' '))
                out.chop(1);
            break;
        case 'z': // milliseconds: not shown
            break;
        default:
            // Other letters, double quotes and backslashes mean something to the Format language
            // or might, so they are escaped to stay literal. "/" and ":" pass unescaped and are
            // rendered later as the date and time separators.
            if (c.isLetter() || c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

// Gives the first character outside single quotes that is no letter, digit or blank. "dd.MM.yyyy"
// gives ".", and a pattern such as "d MMM yyyy", which has none, gives the fallback. It expects
// Qt's own pattern, since the quotes it tracks are Qt's single ones.
QString firstSeparator(const QString& qtPattern, const QString& fallback)
{
    bool quoted = false;
    for (QChar c : qtPattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetterOrNumber() && !c.isSpace())
            return QString(c);
    }
    return fallback;
}

} // namespace

QString regionalShortDatePattern()
{
    QString f = fromQtPattern(regionalLocale().dateFormat(QLocale::ShortFormat));
    // The short date shows four-digit years, so that dates read back whole.
    QString out;
    // A run of y of whatever length is replaced as a whole: "m/d/yy" becomes "m/d/yyyy", and a run
    // of four stays as it is.
    for (qsizetype i = 0; i < f.size();) {
        if (f[i] == QLatin1Char('y')) {
            qsizetype j = i;
            while (j < f.size() && f[j] == QLatin1Char('y'))
                ++j;
            out += QStringLiteral("yyyy");
            i = j;
        } else {
            out += f[i++];
        }
    }
    return out;
}

QString regionalLongDatePattern()
{
    return fromQtPattern(regionalLocale().dateFormat(QLocale::LongFormat));
}

QString regionalLongTimePattern()
{
    // Built on the short time form, because the seconds are added below when it has none: "h:nn
    // AMPM" becomes "h:nn:ss AMPM".
    QString f = fromQtPattern(regionalLocale().timeFormat(QLocale::ShortFormat));
    if (!f.contains(QLatin1Char('s'))) {
        // The short time lacks seconds: add them after the minutes.
        const qsizetype at = f.lastIndexOf(QLatin1Char('n'));
        // The inserted ":" is a separator token, not a fixed colon. Where the region writes
        // "hh.nn", it is rendered as "." and the result reads "hh.nn.ss", unless the options ask
        // for literal separators.
        if (at >= 0)
            f.insert(at + 1, QStringLiteral(":ss"));
    }
    return f;
}

QString regionalDateSeparator()
{
    // Asks for Qt's raw pattern and not the converted one, as firstSeparator skips text in single
    // quotes.
    return firstSeparator(regionalLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
}

QString regionalTimeSeparator()
{
    return firstSeparator(regionalLocale().timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
}

// ---- date patterns ---------------------------------------------------------------

namespace {

// The first three kinds are not fields: the search that tells minutes from months passes over
// them. Everything after them, AM/PM included, stops that search, so a new kind must be sorted
// into the right group in isField.
enum class DT {
    Literal, DateSep, TimeSep,
    Day, Day2, DayAbbr, DayName, ShortDate, LongDate, GeneralDate, LongTime,
    Weekday, WeekOfYear, Month, Month2, MonthAbbr, MonthName, Quarter, DayOfYear, Year2, Year4,
    Hour, Hour2, Minute, Minute2, Second, Second2,
    AmPm,       // AM/PM in the pattern's case
    AP,         // A/P in the pattern's case
    AmPmLocale, // AMPM: the regional texts
};

// The constructor is implicit and has defaults so that tokens can be pushed as {DT::Day}. The text
// is filled for literals alone, and the case flag matters to AmPm and AP alone.
struct DateToken {
    DateToken(DT k = DT::Literal, QString t = QString(), bool l = false) : kind(k), text(std::move(t)), lower(l) {}
    DT kind;
    QString text; // literal text
    bool lower;   // AM/PM and A/P in lower case
};

// Counts equal letters from i on without regard to case, so "Mmm" is a run of three. The index
// must lie inside the pattern.
qsizetype runLength(const QString& p, qsizetype i)
{
    const QChar c = p[i].toLower();
    qsizetype j = i;
    while (j < p.size() && p[j].toLower() == c)
        ++j;
    return j - i;
}

// Works in two passes. The first cuts the pattern into tokens, reading every m as a month; the
// second turns months into minutes by their neighbours, which needs the whole token list.
// "hh:mm:ss" first gives an hour, a month and seconds, and ends as hour, minutes and seconds.
std::vector<DateToken> tokenizeDate(const QString& p)
{
    std::vector<DateToken> toks;
    // Neighbouring literal characters join into one token, so a word of plain letters does not
    // become a token per letter.
    auto literal = [&](const QString& t) {
        if (!toks.empty() && toks.back().kind == DT::Literal)
            toks.back().text += t;
        else
            toks.push_back({DT::Literal, t});
    };
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            literal(p.mid(i + 1, (end < 0 ? p.size() : end) - i - 1));
            i = end < 0 ? p.size() : end + 1;
            continue;
        }
        // The character after the backslash is taken as it is, even a quote or a field letter. A
        // backslash at the very end adds nothing, and stepping past the size ends the loop.
        if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size())
                literal(QString(p[i + 1]));
            i += 2;
            continue;
        }
        if (c == QLatin1Char('/')) {
            toks.push_back({DT::DateSep});
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            toks.push_back({DT::TimeSep});
            ++i;
            continue;
        }
        // The case of the first letter decides the case of the output: "am/pm" prints "pm",
        // "AM/PM" prints "PM". An "a" that starts none of the three forms is plain text.
        if (lc == QLatin1Char('a')) {
            const QString rest = p.mid(i);
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                toks.push_back({DT::AmPm, QString(), c.isLower()});
                i += 5;
            } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                toks.push_back({DT::AP, QString(), c.isLower()});
                i += 3;
            } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                toks.push_back({DT::AmPmLocale});
                i += 4;
            } else {
                literal(QString(c));
                ++i;
            }
            continue;
        }
        // From here on the length of the run picks the field; the cases that leave by break have
        // the whole run consumed at the bottom of the loop.
        const qsizetype n = runLength(p, i);
        switch (lc.unicode()) {
        // Takes one letter and skips the run step below, so "cc" prints the general date twice.
        case 'c':
            toks.push_back({DT::GeneralDate});
            i += 1;
            continue;
        case 'd': {
            static const DT kinds[] = {DT::Day, DT::Day2, DT::DayAbbr, DT::DayName, DT::ShortDate, DT::LongDate};
            // Runs longer than the table fall on its last entry: six or more d give the long date.
            // The whole run is still consumed, so no d is left over.
            toks.push_back({kinds[std::min<qsizetype>(n, 6) - 1]});
            break;
        }
        case 'w':
            toks.push_back({n == 1 ? DT::Weekday : DT::WeekOfYear});
            break;
        case 'm': {
            static const DT kinds[] = {DT::Month, DT::Month2, DT::MonthAbbr, DT::MonthName};
            toks.push_back({kinds[std::min<qsizetype>(n, 4) - 1]});
            break;
        }
        case 'q':
            // Each q stands for itself: "qq" prints the quarter twice.
            for (qsizetype k = 0; k < n; ++k)
                toks.push_back({DT::Quarter});
            break;
        case 'y':
            // One y is the day of the year, two the short year, four or more the full year. Three
            // are read as "yy" followed by "y", so 5 January 2003 prints "035".
            if (n == 1)
                toks.push_back({DT::DayOfYear});
            else if (n == 3) {
                toks.push_back({DT::Year2});
                toks.push_back({DT::DayOfYear});
            } else
                toks.push_back({n == 2 ? DT::Year2 : DT::Year4});
            break;
        case 'h':
            toks.push_back({n == 1 ? DT::Hour : DT::Hour2});
            break;
        case 'n':
            toks.push_back({n == 1 ? DT::Minute : DT::Minute2});
            break;
        case 's':
            toks.push_back({n == 1 ? DT::Second : DT::Second2});
            break;
        case 't':
            // Just a run of exactly five is the long time; other lengths are text.
            if (n == 5) {
                toks.push_back({DT::LongTime});
                break;
            }
            literal(p.mid(i, n));
            break;
        default:
            // Takes a single character, not the run, and goes around the i += n below. Taking the
            // run there would swallow repeated characters such as the second dash of "--".
            literal(QString(c));
            i += 1;
            continue;
        }
        i += n;
    }
    // "m" and "mm" mean minutes right after an hour or right before seconds.
    auto isField = [](DT k) { return k != DT::Literal && k != DT::DateSep && k != DT::TimeSep; };
    // In "dd/mm hh:mm" the first mm has a day before it and an hour after it, so it stays a month;
    // the second has an hour before it and becomes minutes. Three or four m are month names and
    // are not touched.
    for (size_t k = 0; k < toks.size(); ++k) {
        if (toks[k].kind != DT::Month && toks[k].kind != DT::Month2)
            continue;
        bool minute = false;
        // Looks at the nearest field to the left and no further, passing over literals and
        // separators.
        for (size_t b = k; b-- > 0;)
            if (isField(toks[b].kind)) {
                minute = toks[b].kind == DT::Hour || toks[b].kind == DT::Hour2;
                break;
            }
        // Searched when the left side did not settle it, as in "mm:ss", where no hour stands
        // before the minutes.
        for (size_t a = k + 1; !minute && a < toks.size(); ++a)
            if (isField(toks[a].kind)) {
                minute = toks[a].kind == DT::Second || toks[a].kind == DT::Second2;
                break;
            }
        if (minute)
            toks[k].kind = toks[k].kind == DT::Month ? DT::Minute : DT::Minute2;
    }
    return toks;
}

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Declared ahead because the two renderers call each other: a short date, long date or long time
// token is itself a pattern to render.
QString renderDate(Date d, const QString& pattern, FormatOptions opt);

QString renderDateTokens(Date d, const std::vector<DateToken>& toks, FormatOptions opt)
{
    // dateParts has already rounded to the second and carried, so the date and the time used below
    // belong together; reading them separately from the serial could disagree near midnight.
    const DateParts p = dateParts(d);
    const QDate date(p.year, p.month, p.day);
    // The English option takes month and day names from the C locale. The cLocale option does not
    // touch names; in this function it fixes the separators.
    const QLocale names = opt.english ? QLocale::c() : regionalLocale();
    bool twelve = false;
    // One AM/PM token anywhere switches all hours of the pattern to the twelve-hour clock, even
    // those standing before it. That is why the tokens are scanned once before rendering.
    for (const auto& t : toks)
        twelve |= t.kind == DT::AmPm || t.kind == DT::AP || t.kind == DT::AmPmLocale;
    const bool literalSeps = opt.english || opt.cLocale;
    const bool pm = p.hour >= 12;
    // Hours 0 and 12 both show as 12 on the twelve-hour clock, and 13 shows as 1.
    const int hour = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;

    QString out;
    for (const auto& t : toks) {
        switch (t.kind) {
        case DT::Literal: out += t.text; break;
        case DT::DateSep: out += literalSeps ? QStringLiteral("/") : regionalDateSeparator(); break;
        case DT::TimeSep: out += literalSeps ? QStringLiteral(":") : regionalTimeSeparator(); break;
        case DT::Day: out += QString::number(p.day); break;
        case DT::Day2: out += two(p.day); break;
        case DT::DayAbbr: out += names.dayName(date.dayOfWeek(), QLocale::ShortFormat); break;
        case DT::DayName: out += names.dayName(date.dayOfWeek(), QLocale::LongFormat); break;
        case DT::ShortDate: out += renderDate(d, regionalShortDatePattern(), opt); break;
        case DT::LongDate: out += renderDate(d, regionalLongDatePattern(), opt); break;
        case DT::GeneralDate: out += formatGeneralDate(d, opt.english); break;
        case DT::LongTime: out += renderDate(d, regionalLongTimePattern(), opt); break;
        // Qt counts Monday as 1 and Sunday as 7. The remainder makes Sunday 0, and adding 1 gives
        // Sunday 1, Monday 2 and Saturday 7.
        case DT::Weekday: out += QString::number(date.dayOfWeek() % 7 + 1); break;
        case DT::WeekOfYear: {
            // Weeks start on Sunday; week 1 holds 1 January.
            const int jan1 = QDate(p.year, 1, 1).dayOfWeek() % 7; // 0 = Sunday
            // The weekday of 1 January fills up the first, partial week. In 2003 that day is a
            // Wednesday, so jan1 is 3: Saturday 4 January gives (3 + 3) / 7 + 1 = 1, and Sunday 5
            // January gives (4 + 3) / 7 + 1 = 2.
            out += QString::number((date.dayOfYear() - 1 + jan1) / 7 + 1);
            break;
        }
        case DT::Month: out += QString::number(p.month); break;
        case DT::Month2: out += two(p.month); break;
        case DT::MonthAbbr: out += names.monthName(p.month, QLocale::ShortFormat); break;
        case DT::MonthName: out += names.monthName(p.month, QLocale::LongFormat); break;
        // Whole-number division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3
        // + 1 = 2.
        case DT::Quarter: out += QString::number((p.month - 1) / 3 + 1); break;
        case DT::DayOfYear: out += QString::number(date.dayOfYear()); break;
        case DT::Year2: out += two(p.year % 100); break;
        case DT::Year4: out += QStringLiteral("%1").arg(p.year, 4, 10, QLatin1Char('0')); break;
        case DT::Hour: out += QString::number(hour); break;
        case DT::Hour2: out += two(hour); break;
        case DT::Minute: out += QString::number(p.minute); break;
        case DT::Minute2: out += two(p.minute); break;
        case DT::Second: out += QString::number(p.second); break;
        case DT::Second2: out += two(p.second); break;
        case DT::AmPm: {
            const QString s = pm ? QStringLiteral("PM") : QStringLiteral("AM");
            out += t.lower ? s.toLower() : s;
            break;
        }
        case DT::AP: {
            const QString s = pm ? QStringLiteral("P") : QStringLiteral("A");
            out += t.lower ? s.toLower() : s;
            break;
        }
        case DT::AmPmLocale:
            if (opt.english)
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            else
                out += pm ? regionalLocale().pmText() : regionalLocale().amText();
            break;
        }
    }
    return out;
}

QString renderDate(Date d, const QString& pattern, FormatOptions opt)
{
    // The same few patterns come back at every stamp and history line: each
    // is taken apart once. Held by a shared pointer, a pattern's tokens
    // outlive a clearing of the table by a pattern nested in them.
    thread_local QHash<QString, std::shared_ptr<const std::vector<DateToken>>> kept;
    // The pattern text alone is the key, since tokens depend on neither the options nor the
    // region. Separators and names are looked up while rendering, so a changed regional locale
    // needs no clearing here.
    std::shared_ptr<const std::vector<DateToken>> toks = kept.value(pattern);
    if (!toks) {
        // Patterns come from callers and could be without number; emptying the table at 32 entries
        // bounds it, at the price of taking the patterns in use apart again.
        if (kept.size() >= 32)
            kept.clear();
        toks = std::make_shared<const std::vector<DateToken>>(tokenizeDate(pattern));
        kept.insert(pattern, toks);
    }
    return renderDateTokens(d, *toks, opt);
}

// Named formats are compared without regard to case.
bool isNamed(const QString& pattern, const char* name)
{
    return pattern.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QString formatGeneralDate(Date d, bool english)
{
    // The tests work on the rounded parts, so a serial a fraction of a second after midnight
    // counts as having no time.
    const DateParts p = dateParts(d);
    const bool noTime = p.hour == 0 && p.minute == 0 && p.second == 0;
    const bool noDate = p.year == 1899 && p.month == 12 && p.day == 30;
    FormatOptions opt;
    opt.english = english;
    // Tested before noTime: serial 0 is both without date and without time, and shows as
    // midnight's time rather than as 1899-12-30.
    if (noDate)
        return renderDate(d, regionalLongTimePattern(), opt);
    if (noTime)
        return renderDate(d, regionalShortDatePattern(), opt);
    return renderDate(d, regionalShortDatePattern() + QStringLiteral(" ") + regionalLongTimePattern(), opt);
}

// ---- number patterns -----------------------------------------------------------

namespace {

// A decimal number as digits: value = 0.digits × 10^exp, no leading or
// trailing zeros in digits; zero has no digits. Working in decimal digits
// makes rounding exact (0.125 to two places is 0.13, as the platform shows).
struct Decimal {
    // 123.45 is held as digits "12345" with exp 3, and 0.05 as digits "5" with exp -1. A zero has
    // no sign, which normalise() sees to.
    bool negative = false;
    QString digits;
    int exp = 0;

    bool isZero() const { return digits.isEmpty(); }

    // Leading zeros lower exp, trailing ones do not: "00120" with exp 5 becomes "12" with exp 3,
    // still 120. Dropping the sign of a zero keeps a small negative that rounds away from showing
    // as "-0.00".
    void normalise()
    {
        qsizetype lead = 0;
        while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
            ++lead;
        digits.remove(0, lead);
        exp -= int(lead);
        while (!digits.isEmpty() && digits.back() == QLatin1Char('0'))
            digits.chop(1);
        if (digits.isEmpty()) {
            exp = 0;
            negative = false;
        }
    }

    // Keeps `keep` leading digits, rounding half away from zero.
    void roundDigits(int keep)
    {
        // With no more digits than are kept there is nothing to round off.
        if (keep >= digits.size())
            return;
        // A negative count means the first digit lies at least one place below the last one kept,
        // so the value is under a tenth of that place and rounds to zero. A count of 0 goes on
        // below: 0.06 to one place still becomes 0.1.
        if (keep < 0) {
            digits.clear();
            normalise();
            return;
        }
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int k = keep - 1;
            // Carries leftwards through the nines. 9.996 to two places keeps "999", which turns
            // into "000"; the loop runs out, a 1 goes in front and exp rises from 1 to 2, giving
            // 10.
            for (; k >= 0; --k) {
                if (digits[k] == QLatin1Char('9')) {
                    digits[k] = QLatin1Char('0');
                } else {
                    digits[k] = QChar(digits[k].unicode() + 1);
                    break;
                }
            }
            if (k < 0) {
                digits.prepend(QLatin1Char('1'));
                ++exp;
            }
        }
        // Carrying leaves zeros at the end, and rounding down may leave no digits at all; both are
        // brought back to the normal form.
        normalise();
    }

    // Rounds to `places` decimals.
    void roundPlaces(int places) { roundDigits(exp + places); }

    // The digit at power 10^-(i+1) after the point for i >= 0, or 10^(-i-1)
    // counted from the point: digitAt(p) gives the digit of 10^p.
    QChar digitAt(int power) const
    {
        // For 123.45 with exp 3, power 2 is index 0 ("1"), power 0 index 2 ("3") and power -1
        // index 3 ("4"). Places outside the stored digits read as 0, so callers can ask for
        // padding without a check.
        const int idx = exp - 1 - power;
        return idx >= 0 && idx < digits.size() ? digits[idx] : QLatin1Char('0');
    }
};

Decimal decimalOfDouble(double x)
{
    Decimal d;
    // Zero, infinities and NaN all come back as the plain zero.
    if (x == 0.0 || !std::isfinite(x))
        return d;
    // Fifteen significant digits, as the platform converts a Double to text.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    const QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    d.negative = x < 0;
    d.digits = s.left(e).remove(QLatin1Char('.'));
    // The exponent of printf counts from after the first digit, while exp counts from before it,
    // hence the 1 added. 1234.5 prints as "1.23450000000000e+03" and becomes "12345" with exp 4.
    d.exp = s.mid(e + 1).toInt() + 1;
    d.normalise();
    return d;
}

// Gives v divided by 10 to the power of scale without floating point, so a Currency keeps digits
// beyond the fifteen of a Double: 15000 at scale 4 is "15" with exp 1, that is 1.5. The sign is
// removed from the text and not by negating, which would overflow for the smallest qint64.
Decimal decimalOfInteger(qint64 v, int scale)
{
    Decimal d;
    d.negative = v < 0;
    d.digits = QString::number(v).remove(QLatin1Char('-'));
    d.exp = int(d.digits.size()) - scale;
    d.normalise();
    return d;
}

// The number a value formats as, or nothing when it is no number.
std::optional<Decimal> decimalOf(const Value& v)
{
    // Empty counts as zero and True as -1. Null ends in the default, so callers that treat it
    // differently test for it first.
    switch (v.type()) {
    case VarType::Empty: return Decimal{};
    case VarType::Boolean: return decimalOfInteger(v.boolValue() ? -1 : 0, 0);
    case VarType::Integer:
    case VarType::Long: return decimalOfInteger(v.longValue(), 0);
    case VarType::Currency: return decimalOfInteger(v.currencyValue().scaled, 4);
    case VarType::Double: return decimalOfDouble(v.doubleValue());
    case VarType::Date: return decimalOfDouble(v.dateValue().serial);
    case VarType::String:
        // Asked first because CDbl raises an error for a text that is no number, where the formats
        // want to show the text instead.
        if (IsNumeric(v))
            return decimalOfDouble(CDbl(v));
        return std::nullopt;
    default: return std::nullopt;
    }
}

enum class NT { Literal, Zero, Hash, Point, Comma, Percent, Exp };

// For an exponent, expPlus tells "E+" from "E-": with it a plus sign is printed before exponents
// that are not negative.
struct NumToken {
    NumToken(NT k, QString t = QString(), bool plus = false) : kind(k), text(std::move(t)), expPlus(plus) {}
    NT kind;
    QString text; // literal text, or the exponent letter
    bool expPlus;
};

std::vector<NumToken> tokenizeNumber(const QString& p)
{
    std::vector<NumToken> toks;
    auto literal = [&](const QString& t) {
        if (!toks.empty() && toks.back().kind == NT::Literal)
            toks.back().text += t;
        else
            toks.push_back({NT::Literal, t});
    };
    // Each branch leaves i on the last character it used, since the loop itself steps on.
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            literal(p.mid(i + 1, (end < 0 ? p.size() : end) - i - 1));
            i = end < 0 ? p.size() : end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size())
                literal(QString(p[++i]));
        } else if (c == QLatin1Char('0')) {
            toks.push_back({NT::Zero});
        } else if (c == QLatin1Char('#')) {
            toks.push_back({NT::Hash});
        } else if (c == QLatin1Char('.')) {
            toks.push_back({NT::Point});
        } else if (c == QLatin1Char(',')) {
            toks.push_back({NT::Comma});
        } else if (c == QLatin1Char('%')) {
            toks.push_back({NT::Percent});
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < p.size()
                   && (p[i + 1] == QLatin1Char('+') || p[i + 1] == QLatin1Char('-'))) {
            // An E is an exponent just when a sign follows; otherwise it falls through to the
            // literals. The sign is consumed with it.
            toks.push_back({NT::Exp, QString(c), p[i + 1] == QLatin1Char('+')});
            ++i;
        } else {
            literal(QString(c));
        }
    }
    return toks;
}

bool isDigitToken(NT k) { return k == NT::Zero || k == NT::Hash; }

QString groupDigits(const QString& digits, const QString& sep)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Places the separator where the digits still to come are a multiple of three: "1234567"
        // gets one before the 2 and one before the 5. The text must hold integer digits alone.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

QString formatSection(Decimal value, const QString& section, bool showSign, FormatOptions opt)
{
    // Works in order: find the parts of the section, count its places, shift and round the value,
    // build the digit texts, then lay them out among the literals. The sign is added here just
    // when showSign is set, which formatNumber does for the first section.
    std::vector<NumToken> toks = tokenizeNumber(section);
    const QLocale loc = opt.cLocale ? QLocale::c() : regionalLocale();
    const QString point = opt.cLocale ? QStringLiteral(".") : loc.decimalPoint();
    const QString group = opt.cLocale ? QStringLiteral(",") : loc.groupSeparator();

    // Where the integer part, the fraction and the exponent lie.
    size_t pointAt = toks.size(), expAt = toks.size();
    // An index equal to the token count means there is none. The first exponent and the first
    // point count, and a point after the exponent is not the decimal point.
    for (size_t k = 0; k < toks.size(); ++k) {
        if (toks[k].kind == NT::Exp && expAt == toks.size())
            expAt = k;
        if (toks[k].kind == NT::Point && pointAt == toks.size() && k < expAt)
            pointAt = k;
    }
    const size_t intEnd = pointAt < expAt ? pointAt : expAt;

    // A comma between integer digits groups thousands; commas right after the
    // last integer digit divide by a thousand each.
    int firstDigit = -1, lastDigit = -1;
    for (size_t k = 0; k < intEnd; ++k)
        if (isDigitToken(toks[k].kind)) {
            if (firstDigit < 0)
                firstDigit = int(k);
            lastDigit = int(k);
        }
    bool grouping = false;
    int scaleCommas = 0;
    for (size_t k = 0; k < intEnd; ++k) {
        if (toks[k].kind != NT::Comma)
            continue;
        // "#,##0" has its comma between digit places and groups. In "0,," both commas follow the
        // last digit place, so 1234567 is divided by a million and shows as "1". A comma before
        // the first digit place has no effect.
        if (firstDigit >= 0 && int(k) > firstDigit && int(k) < lastDigit)
            grouping = true;
        else if (lastDigit >= 0 && int(k) > lastDigit)
            ++scaleCommas;
    }

    int percents = 0, fracDigits = 0, fracZeros = 0, intZeros = 0, intPlaces = 0;
    for (size_t k = 0; k < toks.size(); ++k) {
        if (toks[k].kind == NT::Percent)
            ++percents;
        if (!isDigitToken(toks[k].kind))
            continue;
        if (k < intEnd) {
            ++intPlaces;
            if (toks[k].kind == NT::Zero || intZeros > 0)
                ++intZeros; // from the first 0 on, every place shows
        } else if (k > pointAt && k < expAt) {
            ++fracDigits;
            // Ends up as the position of the last 0 in the fraction, so places before it show even
            // when written as "#": "0.#0" always shows two decimals.
            if (toks[k].kind == NT::Zero)
                fracZeros = fracDigits;
        }
    }

    // A section without a single digit place is a text of its own: the
    // pattern "pos";"neg" shows the word, not the number.
    bool anyDigit = false;
    for (const NumToken& t : toks)
        anyDigit |= isDigitToken(t.kind);
    // The number itself is left out, but a negative one still gets its minus sign when the first
    // section is used: -5 with the lone pattern "loss" in quotes shows "-loss".
    if (!anyDigit) {
        QString literal;
        if (showSign && value.negative && !value.isZero())
            literal += QLatin1Char('-');
        for (const NumToken& t : toks) {
            if (t.kind == NT::Literal)
                literal += t.text;
            else if (t.kind == NT::Percent)
                literal += QLatin1Char('%');
            else if (t.kind == NT::Point)
                literal += point;
        }
        return literal;
    }

    // Shifting the exponent scales without rounding errors: 0.256 with "0.0%" goes from exp 0 to 2
    // and shows "25.6%". It must happen before rounding, as the decimals apply to the scaled
    // number.
    value.exp += 2 * percents - 3 * scaleCommas;
    if (value.isZero())
        value.exp = 0;

    int exponent = 0;
    const bool scientific = expAt < toks.size();
    if (scientific && !value.isZero()) {
        // Every integer digit place, "#" as well as "0", takes a digit of
        // the mantissa; with none the mantissa is below 1.
        const int lead = intPlaces;
        // Chosen so that value = mantissa × 10^exponent. 12345 with "0.00E+00" has exp 5 and one
        // integer place, so the exponent is 4 and the mantissa 1.2345, shown as "1.23E+04".
        exponent = value.exp - lead;
        value.exp = lead;
        value.roundPlaces(fracDigits);
        // 9.996 with "0.00E+00" rounds to 10.00, one digit too many; the mantissa goes back to
        // 1.00 and the exponent up to 1.
        if (value.exp > lead) { // rounding carried into a new digit
            ++exponent;
            value.exp = lead;
        }
    } else {
        value.roundPlaces(fracDigits);
    }

    QString intText;
    // A value below 1 yields no integer digits, so "#.##" shows 0.5 as ".5". The zeros of the
    // pattern then pad on the left: 42 with "0000" is "0042".
    for (int power = std::max(value.exp, 0) - 1; power >= 0; --power)
        intText += value.digitAt(power);
    if (intText.size() < intZeros)
        intText = QString(intZeros - intText.size(), QLatin1Char('0')) + intText;
    QString fracText;
    for (int i = 0; i < fracDigits; ++i)
        fracText += value.digitAt(-1 - i);
    // Trailing zeros go until the places a 0 demands are reached: 1.5 with "0.0##" starts as "500"
    // and is cut to "5".
    while (fracText.size() > fracZeros && fracText.endsWith(QLatin1Char('0')))
        fracText.chop(1);

    QString out;
    // Read after rounding, which clears the sign of a value that became zero: -0.001 with "0.00"
    // shows "0.00".
    if (showSign && value.negative)
        out += QLatin1Char('-');

    // Integer part: literals between digit places keep their place, digits
    // fill the places from the right, and extra digits go to the first place.
    bool interleaved = false;
    // A literal between the first and the last digit place, as in "000-0000", means the digits
    // cannot be put out as one block.
    for (int k = firstDigit + 1; firstDigit >= 0 && k < lastDigit; ++k)
        interleaved |= toks[size_t(k)].kind == NT::Literal;
    if (grouping && !interleaved)
        intText = groupDigits(intText, group);
    if (interleaved) {
        // With grouping too, the separator follows each third digit from the
        // right, and the literals stay where they stand: "###, ###, ###" of
        // 123456789 is "123, 456, 789".
        std::vector<QString> places(intEnd);
        qsizetype left = intText.size();
        int placed = 0;
        // Takes the rightmost digit not yet used, so left must be above 0. The separator is
        // attached behind the digit because the places fill from right to left.
        auto nextDigit = [&] {
            QString d(intText[--left]);
            if (grouping && placed > 0 && placed % 3 == 0)
                d += group;
            ++placed;
            return d;
        };
        // 5551234 with "000-0000" fills 4, 3, 2, 1 behind the dash and 5, 5, 5 before it. When the
        // digits run out, "#" places stay empty but literals remain: 1234 with "###-####" is
        // "-1234".
        for (int k = lastDigit; k >= firstDigit; --k) {
            const auto& t = toks[size_t(k)];
            if (t.kind == NT::Literal)
                places[size_t(k)] = t.text;
            else if (isDigitToken(t.kind) && left > 0)
                places[size_t(k)] = nextDigit();
        }
        QString extra;
        // Digits beyond the places go before the first one: 1234 with "0-0" is "123-4".
        while (left > 0)
            extra.prepend(nextDigit());
        if (!extra.isEmpty())
            places[size_t(firstDigit)] = extra + places[size_t(firstDigit)];
        for (size_t k = 0; k < intEnd; ++k) {
            if (int(k) >= firstDigit && int(k) <= lastDigit)
                out += places[k];
            else if (toks[k].kind == NT::Literal)
                out += toks[k].text;
            else if (toks[k].kind == NT::Percent)
                out += QLatin1Char('%');
        }
    } else {
        for (size_t k = 0; k < intEnd; ++k) {
            // The whole integer text goes to the first digit place; the remaining digit places and
            // the commas print nothing.
            if (int(k) == firstDigit)
                out += intText;
            else if (toks[k].kind == NT::Literal)
                out += toks[k].text;
            else if (toks[k].kind == NT::Percent)
                out += QLatin1Char('%');
        }
        // Without a place before the point the integer digits still show: 12.5 with ".00" is
        // "12.50".
        if (firstDigit < 0)
            out += intText;
    }

    // Fraction and exponent.
    int fracIndex = 0;
    for (size_t k = intEnd; k < toks.size(); ++k) {
        const auto& t = toks[k];
        switch (t.kind) {
        case NT::Literal: out += t.text; break;
        case NT::Percent: out += QLatin1Char('%'); break;
        case NT::Comma: break;
        case NT::Point:
            // The point shows even when all decimals were dropped, so 3 with "0.##" is "3.".
            // Further points in the section print nothing.
            if (k == pointAt)
                out += point;
            break;
        case NT::Zero:
        case NT::Hash:
            if (k < expAt) {
                // Places whose zeros were cut off print nothing, but the literals around them keep
                // their position.
                if (fracIndex < fracText.size())
                    out += fracText[fracIndex];
                ++fracIndex;
            }
            break;
        case NT::Exp: {
            int expZeros = 0;
            // The zeros right after the exponent set its least width: an exponent of 4 is "04"
            // with two zeros and "4" with one. "#" places add no width.
            for (size_t a = k + 1; a < toks.size() && isDigitToken(toks[a].kind); ++a)
                if (toks[a].kind == NT::Zero)
                    ++expZeros;
            out += t.text;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.expPlus)
                out += QLatin1Char('+');
            QString e = QString::number(std::abs(exponent));
            if (e.size() < expZeros)
                e = QString(expZeros - e.size(), QLatin1Char('0')) + e;
            out += e;
            // The exponent's own digit places are used up.
            while (k + 1 < toks.size() && isDigitToken(toks[k + 1].kind))
                ++k;
            break;
        }
        }
    }
    return out;
}

// Splits a pattern at the semicolons outside quotes and escapes.
QStringList sectionsOf(const QString& pattern)
{
    // Quotes and backslashes stay in the sections, because tokenizeNumber reads them again. There
    // is at least one section, even for an empty pattern, so callers may use the first without a
    // check.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // Copies the escaped character along with its backslash, so that an escaped semicolon does
        // not split and an escaped quote does not open a literal.
        if (!quoted && c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

QString formatNumber(const Value& value, const QString& pattern, FormatOptions opt)
{
    // The sections stand for positive, negative, zero and Null, in that order. An empty or absent
    // negative or zero section falls back to the first.
    const QStringList sections = sectionsOf(pattern);
    if (value.isNull())
        return sections.size() >= 4 ? formatSection(Decimal{}, sections[3], false, opt) : QString();
    const auto dec = decimalOf(value);
    if (!dec)
        return CStr(value); // a text that is no number shows as it is
    // Tests the value before rounding: 0.001 is not zero here and uses the first section, even if
    // that shows it as "0.00".
    if (dec->isZero() && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(*dec, sections[2], false, opt);
    if (dec->negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        // The section brings its own sign, so the number goes in without one: -5 with
        // "0.00;(0.00)" is "(5.00)".
        Decimal positive = *dec;
        positive.negative = false;
        return formatSection(positive, sections[1], false, opt);
    }
    return formatSection(*dec, sections[0], true, opt);
}

// A pattern is a date pattern when it holds a date or time field and no
// digit place, outside quotes and escapes.
bool isDatePattern(const QString& pattern)
{
    bool dateField = false, digitPlace = false, quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        const QChar lc = c.toLower();
        // The letters here must agree with the fields tokenizeDate knows; t and a count just as
        // part of a complete form, being plain text otherwise.
        if (QStringLiteral("dmyhnswqc").contains(lc)
            || (lc == QLatin1Char('t') && pattern.mid(i, 5).compare(QLatin1String("ttttt"), Qt::CaseInsensitive) == 0)
            || (lc == QLatin1Char('a') && (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0
                                           || pattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0
                                           || pattern.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0)))
            dateField = true;
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            digitPlace = true;
    }
    // A digit place outweighs date letters: "0 days" without quotes is a number pattern, although
    // d, y and s are field letters.
    return dateField && !digitPlace;
}

QString formatDatePattern(const Value& value, const QString& pattern, FormatOptions opt)
{
    Date d;
    switch (value.type()) {
    case VarType::Null:
    case VarType::Empty:
        return QString();
    case VarType::Date:
        d = value.dateValue();
        break;
    case VarType::String:
        // The date reading goes first. A text that is a plain number is then taken as a serial:
        // "36526" is 1 January 2000.
        if (IsDate(value))
            d = CDate(value);
        else if (IsNumeric(value))
            d = Date{CDbl(value)};
        else
            return value.stringValue(); // a text that is no date shows as it is
        break;
    default:
        if (!value.isNumberKind())
            return CStr(value);
        d = Date{CDbl(value)};
    }
    return renderDate(d, pattern, opt);
}

QString yesNo(const Value& value, const char* yes, const char* no)
{
    if (value.isNull())
        return QString();
    // Empty counts as zero and gives the "no" word; other values that read as a number, negative
    // ones included, give the "yes" word unless they are zero.
    const auto dec = decimalOf(value);
    if (!dec)
        return CStr(value);
    return QLatin1String(dec->isZero() ? no : yes);
}

} // namespace

// The names must be compared before the pattern is examined: "Fixed" holds a d and "Currency" a c,
// so isDatePattern would take both for date patterns. A name matches just as the whole pattern, in
// whatever case.
QString Format(const Value& value, const QString& pattern, FormatOptions options)
{
    if (pattern.isEmpty())
        return value.isNull() ? QString() : CStr(value);

    // Named date and time formats.
    if (isNamed(pattern, "General Date"))
        return formatDatePattern(value, QStringLiteral("c"), options);
    if (isNamed(pattern, "Long Date"))
        return formatDatePattern(value, QStringLiteral("dddddd"), options);
    // The dashes are literals, so they stay dashes in every region, while "/" would become the
    // regional separator.
    if (isNamed(pattern, "Medium Date"))
        return formatDatePattern(value, QStringLiteral("dd-mmm-yy"), options);
    if (isNamed(pattern, "Short Date"))
        return formatDatePattern(value, QStringLiteral("ddddd"), options);
    if (isNamed(pattern, "Long Time"))
        return formatDatePattern(value, QStringLiteral("ttttt"), options);
    if (isNamed(pattern, "Medium Time"))
        return formatDatePattern(value, QStringLiteral("hh:nn AMPM"), options);
    if (isNamed(pattern, "Short Time"))
        return formatDatePattern(value, QStringLiteral("hh:nn"), options);

    // Named number formats.
    if (isNamed(pattern, "General Number")) {
        if (value.isNull() || value.isEmpty())
            return QString();
        // decimalOf serves as the test here, so that CDbl is not called on a text it would reject.
        return decimalOf(value) ? CStr(Value(CDbl(value))) : CStr(value);
    }
    if (isNamed(pattern, "Currency")) {
        // The symbol goes where the region puts it ("£1.50", "1,50 €").
        const QLocale loc = options.cLocale ? QLocale::c() : regionalLocale();
        const QString symbol = loc.currencySymbol();
        const QString sample = loc.toCurrencyString(1.0);
        // A formatted 1.0 shows where the symbol belongs. In "1,00 €" the symbol stands after the
        // digit 1, so it trails, and the blank before it is carried over. In "£1.00" it is found
        // at 0 and leads.
        const qsizetype at = symbol.isEmpty() ? -1 : sample.indexOf(symbol);
        const bool spaced = at > 0 && sample.at(at - 1).isSpace();
        // Quoted so that the symbol stays text: the point of a symbol such as "kr." would
        // otherwise be read as the decimal point.
        const QString quoted = QLatin1Char('"') + (spaced ? sample.at(at - 1) + symbol : symbol) + QLatin1Char('"');
        const bool trailing = at > 0 && sample.left(at).contains(QLatin1Char('1'));
        return formatNumber(value, trailing ? QStringLiteral("#,##0.00") + quoted : quoted + QStringLiteral("#,##0.00"), options);
    }
    if (isNamed(pattern, "Fixed"))
        return formatNumber(value, QStringLiteral("0.00"), options);
    if (isNamed(pattern, "Standard"))
        return formatNumber(value, QStringLiteral("#,##0.00"), options);
    // The percent sign in the pattern does the multiplying in formatSection: 0.256 shows "25.60%".
    if (isNamed(pattern, "Percent"))
        return formatNumber(value, QStringLiteral("0.00%"), options);
    if (isNamed(pattern, "Scientific"))
        return formatNumber(value, QStringLiteral("0.00E+00"), options);
    if (isNamed(pattern, "Yes/No"))
        return yesNo(value, "Yes", "No");
    if (isNamed(pattern, "True/False"))
        return yesNo(value, "True", "False");
    if (isNamed(pattern, "On/Off"))
        return yesNo(value, "On", "Off");

    if (isDatePattern(pattern))
        return formatDatePattern(value, pattern, options);
    return formatNumber(value, pattern, options);
}

} // namespace vb
