/*
 * Converts loosely typed values to numbers, dates and text in the manner of Visual Basic, and
 * raises RuntimeError where a value does not fit. Numeric conversions go through numberOf and then
 * round and check their own range; CLng and CCur take some types directly to stay exact. Dates are
 * serials of days since 30 December 1899, built by makeDate or the parser and taken apart by
 * dateParts. Number and date texts follow regionalLocale, whose override is the one state shared
 * here; Val ignores it.
 */
#include "platform/vb/Conversions.h"

#include "platform/vb/Regional.h"
#include "platform/vb/RuntimeError.h"

#include <QMetaProperty>
#include <QObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace vb {

// ---- locale seam ---------------------------------------------------------

namespace {
struct LocaleSeam {
    bool overridden = false;
    QLocale locale;
};
LocaleSeam& seam()
{
    static LocaleSeam s;
    return s;
}
} // namespace

QLocale regionalLocale()
{
    return seam().overridden ? seam().locale : QLocale::system();
}

void setRegionalLocale(const QLocale& locale)
{
    seam().overridden = true;
    seam().locale = locale;
}

void resetRegionalLocale()
{
    seam().overridden = false;
}

// Both the flag and the locale are saved, so scopes nest: an inner one gives back the outer one's
// locale, and the outermost gives back the system's if nothing was set before. Scopes must end in
// reverse order.
ScopedRegionalLocale::ScopedRegionalLocale(const QLocale& locale)
    : hadOverride_(seam().overridden), previous_(seam().locale)
{
    setRegionalLocale(locale);
}

ScopedRegionalLocale::~ScopedRegionalLocale()
{
    seam().overridden = hadOverride_;
    seam().locale = previous_;
}

// ---- numbers -----------------------------------------------------------------

double roundHalfEven(double x)
{
    // 2.5 rounds to 3 here, but as an exact half it takes the other way: 2 * round(1.25) = 2. 3.5
    // gives 2 * round(1.75) = 4, and -2.5 gives -2.
    const double r = std::round(x);          // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5) // exactly half: pick the even neighbour
        return 2.0 * std::round(x / 2.0);
    return r;
}

namespace {

std::optional<double> parseHexOct(const QString& t)
{
    if (t.size() > 2 && t[0] == QLatin1Char('&')) {
        const QChar k = t[1].toUpper();
        bool ok = false;
        qint64 x = 0;
        if (k == QLatin1Char('H'))
            x = t.mid(2).toLongLong(&ok, 16);
        else if (k == QLatin1Char('O'))
            x = t.mid(2).toLongLong(&ok, 8);
        if (ok)
            return double(x);
    }
    return std::nullopt;
}

// A text read as a number: the regional reading first, then the C-locale form.
std::optional<double> parseNumberText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (auto h = parseHexOct(t))
        return h;
    bool ok = false;
    const QLocale loc = regionalLocale();
    // The order matters where both readings succeed: under a German locale "1.234" is 1234, while
    // "1.5", whose point cannot part thousands there, falls to the C form and gives 1.5.
    double d = loc.toDouble(t, &ok);
    if (ok && std::isfinite(d))
        return d;
    d = QLocale::c().toDouble(t, &ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

// The coercion behind CDbl, CInt, CCur and CBool, and behind CLng for the types it does not take
// itself. True is -1, Empty is 0, and Null has its own error so that callers can tell it from a
// type mismatch.
double numberOf(const Value& v)
{
    switch (v.type()) {
    case VarType::Empty:
        return 0.0;
    case VarType::Null:
        throw RuntimeError(errInvalidUseOfNull);
    case VarType::Boolean:
        return v.boolValue() ? -1.0 : 0.0;
    case VarType::Integer:
    case VarType::Long:
        return double(v.longValue());
    case VarType::Double:
        return v.doubleValue();
    case VarType::Currency:
        return v.currencyValue().toDouble();
    case VarType::Date:
        return v.dateValue().serial;
    case VarType::String: {
        if (auto d = parseNumberText(v.stringValue()))
            return *d;
        // Texts that read as dates are no numbers here: the platform's
        // numeric coercion reads numbers and the Boolean words only.
        const QString t = v.stringValue().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return -1.0;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return 0.0;
        throw RuntimeError(errTypeMismatch);
    }
    default:
        throw RuntimeError(errTypeMismatch);
    }
}

} // namespace

// Narrower than what CDbl accepts: a Date and the texts "True" and "False" convert to numbers but
// are not numeric here, and Null answers false instead of raising an error.
bool IsNumeric(const Value& v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
        return true;
    case VarType::String:
        return parseNumberText(v.stringValue()).has_value();
    default:
        return false;
    }
}

double CDbl(const Value& v)
{
    return numberOf(v);
}

qint32 CLng(const Value& v)
{
    if (v.type() == VarType::Long || v.type() == VarType::Integer)
        return v.longValue();
    if (v.type() == VarType::Boolean)
        return v.boolValue() ? -1 : 0;
    if (v.type() == VarType::Currency) {
        // Exact decimal rounding of the fixed point value.
        const qint64 s = v.currencyValue().scaled;
        // Division cuts toward zero and the remainder keeps the sign, so q moves away from zero
        // past the half, and at the half only when it is odd: 2.5 stays 2, 3.5 becomes 4, -2.6
        // becomes -3.
        qint64 q = s / Currency::Scale;
        const qint64 r = s % Currency::Scale;
        if (r > Currency::Scale / 2 || (r == Currency::Scale / 2 && (q & 1)))
            ++q;
        else if (r < -Currency::Scale / 2 || (r == -Currency::Scale / 2 && (q & 1)))
            --q;
        if (q < std::numeric_limits<qint32>::min() || q > std::numeric_limits<qint32>::max())
            throw RuntimeError(errOverflow);
        return qint32(q);
    }
    const double r = roundHalfEven(numberOf(v));
    // The range is checked after rounding: 2147483647.4 fits, 2147483647.5 rounds to 2147483648
    // and overflows. Casting a double outside the range would be undefined behaviour.
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0)
        throw RuntimeError(errOverflow);
    return qint32(r);
}

qint16 CInt(const Value& v)
{
    const double r = roundHalfEven(numberOf(v));
    // Rounding to even decides at the edges: 32767.5 becomes 32768 and overflows, while -32768.5
    // becomes -32768 and fits.
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        throw RuntimeError(errOverflow);
    return qint16(r);
}

Currency CCur(const Value& v)
{
    if (v.type() == VarType::Currency)
        return v.currencyValue();
    if (v.type() == VarType::Long || v.type() == VarType::Integer)
        return Currency::fromScaled(qint64(v.longValue()) * Currency::Scale);
    return Currency::fromDouble(numberOf(v));
}

bool CBool(const Value& v)
{
    if (v.type() == VarType::String) {
        const QString t = v.stringValue().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return numberOf(v) != 0.0;
}

// Reads as much of the start of the text as makes a number and ignores the rest: "12abc" gives 12,
// "abc" gives 0. Only the point is a decimal mark, whatever the region, so "1,5" gives 1.
double Val(const QString& text)
{
    // Blanks, tabs and line feeds are skipped anywhere, as the platform does.
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            t += c;
    if (t.size() > 1 && t[0] == QLatin1Char('&')) {
        const QChar k = t[1].toUpper();
        int base = k == QLatin1Char('H') ? 16 : k == QLatin1Char('O') ? 8 : 0;
        if (base) {
            qint64 x = 0;
            int i = 2;
            for (; i < t.size(); ++i) {
                const int dgt = QString(t[i]).toInt(nullptr, base);
                bool ok = false;
                QString(t[i]).toInt(&ok, base);
                // The first character that is no digit in this base ends the number: "&H1G" gives
                // 1, and so does "&O18".
                if (!ok)
                    break;
                x = x * base + dgt;
            }
            return double(x);
        }
    }
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return 0.0;
    QString num = m.captured(0);
    num.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    return QLocale::c().toDouble(num);
}

// ---- dates -----------------------------------------------------------------

namespace {
// Day 0 of the serials; 31 December 1899 is 1 and 29 December 1899 is -1.
const QDate kEpoch(1899, 12, 30);

qint64 daysFromEpoch(const QDate& d) { return kEpoch.daysTo(d); }
} // namespace

// The fraction is the time of day counted forward even before the epoch, so there it is
// subtracted: 29 December 1899 06:00 is day -1 and 0.25, giving -1.25, not -0.75. The parts must
// form a valid date, as Qt counts 0 days to an invalid one.
Date makeDate(int y, int m, int d, int hh, int nn, int ss)
{
    const qint64 day = daysFromEpoch(QDate(y, m, d));
    const double frac = double(hh * 3600 + nn * 60 + ss) / 86400.0;
    return Date{day >= 0 ? double(day) + frac : double(day) - frac};
}

// Month and day may lie outside their usual range and carry over: month 14 of 2003 is February
// 2004, month 0 the December before, and day 0 the last day of the previous month.
Date DateSerial(int year, int month, int day)
{
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    // Carry months into years, then days from the first of the month.
    int m0 = month - 1;
    // Integer division cuts toward zero, so months below 1 need their own formula: month 0 gives
    // m0 = -1 and takes (11 + 1) / 12 = 1 year off, month -12 gives m0 = -13 and takes off 2. This
    // must come before m0 is reduced on the next line.
    year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    const QDate first(year, m0 + 1, 1);
    if (!first.isValid() || year < 100 || year > 9999)
        throw RuntimeError(errInvalidProcedureCall);
    const QDate d = first.addDays(qint64(day) - 1);
    // Checked again because the day can carry the date out of the range: day 0 of January 100 lies
    // in year 99.
    if (d.year() < 100 || d.year() > 9999)
        throw RuntimeError(errInvalidProcedureCall);
    return Date{double(daysFromEpoch(d))};
}

Date TimeSerial(int hour, int minute, int second)
{
    const qint64 total = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const double serial = double(total) / 86400.0;
    if (serial >= 0)
        return Date{serial};
    // A negative time counts back from the epoch day with the fraction kept
    // positive, as the platform stores it.
    const double day = std::floor(serial);
    // -6 hours is -0.25: floor gives day -1 and the rest is 0.75, stored as -1.75, which reads as
    // 18:00 on 29 December 1899.
    const double frac = serial - day;
    return Date{day - frac};
}

// The inverse of makeDate: the whole part picks the day, and the size of the fraction, without its
// sign, the time. So -0.25 reads the same as 0.25, 06:00 on the epoch day.
DateParts dateParts(Date d)
{
    double day = std::trunc(d.serial);
    double frac = std::fabs(d.serial - day);
    qint64 secs = qint64(std::llround(frac * 86400.0));
    if (secs >= 86400) {
        secs -= 86400;
        day += d.serial < 0 ? -1 : 1;
    }
    const QDate date = kEpoch.addDays(qint64(day));
    DateParts p;
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.hour = int(secs / 3600);
    p.minute = int((secs / 60) % 60);
    p.second = int(secs % 60);
    return p;
}

int Year(Date d) { return dateParts(d).year; }
int Month(Date d) { return dateParts(d).month; }
int Day(Date d) { return dateParts(d).day; }
int Hour(Date d) { return dateParts(d).hour; }
int Minute(Date d) { return dateParts(d).minute; }
int Second(Date d) { return dateParts(d).second; }

int Weekday(Date d)
{
    const auto p = dateParts(d);
    // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0, so Sunday becomes 1 and
    // Saturday 7.
    return QDate(p.year, p.month, p.day).dayOfWeek() % 7 + 1;
}

QDateTime toQDateTime(Date d)
{
    const auto p = dateParts(d);
    // UTC has no clock changes, so a time of day that a local zone would skip is kept as it
    // stands.
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second), Qt::UTC);
}

QDate toQDate(Date d)
{
    const auto p = dateParts(d);
    return QDate(p.year, p.month, p.day);
}

QTime toQTime(Date d)
{
    const auto p = dateParts(d);
    return QTime(p.hour, p.minute, p.second);
}

Date fromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return Date{};
    const QTime t = dt.time();
    const QDate d = dt.date();
    return makeDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

Date fromQDate(const QDate& d)
{
    return d.isValid() ? makeDate(d.year(), d.month(), d.day()) : Date{};
}

Date fromQTime(const QTime& t)
{
    return t.isValid() ? Date{double(t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0} : Date{};
}

Date datePart(Date d)
{
    const auto p = dateParts(d);
    return makeDate(p.year, p.month, p.day);
}

Date timePart(Date d)
{
    const auto p = dateParts(d);
    return Date{double(p.hour * 3600 + p.minute * 60 + p.second) / 86400.0};
}

namespace {

// Returns 1 to 12, or 0 for no month. English names count in every region, whole or as their first
// three letters: "mar" and "march" give 3, "marc" matches neither.
int monthFromName(const QString& word)
{
    static const char* const names[] = {"january", "february", "march", "april", "may", "june", "july",
                                        "august", "september", "october", "november", "december"};
    const QString w = word.toLower();
    if (w.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        const QString n = QLatin1String(names[i]);
        if (n == w || (w.size() == 3 && n.startsWith(w)))
            return i + 1;
    }
    // Regional month names too.
    const QLocale loc = regionalLocale();
    for (int i = 1; i <= 12; ++i)
        if (loc.monthName(i, QLocale::LongFormat).compare(word, Qt::CaseInsensitive) == 0
            || loc.monthName(i, QLocale::ShortFormat).compare(word, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// Order of day, month and year in the regional short date: "DMY", "MDY" or "YMD".
QString regionalDateOrder()
{
    const QString f = regionalLocale().dateFormat(QLocale::ShortFormat).toLower();
    const auto d = f.indexOf(QLatin1Char('d'));
    const auto m = f.indexOf(QLatin1Char('m'));
    const auto y = f.indexOf(QLatin1Char('y'));
    if (y >= 0 && y < m && y < d)
        return QStringLiteral("YMD");
    if (m >= 0 && m < d)
        return QStringLiteral("MDY");
    return QStringLiteral("DMY");
}

// Only years written with one or two digits are moved: 29 gives 2029, 30 gives 1930, while "0029"
// stays 29 and the caller refuses it.
int fullYear(int y, int digits)
{
    if (digits <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// Reads a date, a time, or both. Returns nullopt when the text is neither.
std::optional<Date> parseDateText(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;

    // Time part: h:nn[:ss] with an optional AM/PM.
    static const QRegularExpression timeRe(
        QStringLiteral("(?:^|[\\sT])(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?\\s*$"));
    int hh = 0, nn = 0, ss = 0;
    bool hasTime = false;
    auto tm = timeRe.match(t);
    if (tm.hasMatch()) {
        hh = tm.captured(1).toInt();
        nn = tm.captured(2).toInt();
        ss = tm.captured(3).isEmpty() ? 0 : tm.captured(3).toInt();
        const QString ap = tm.captured(4).toUpper();
        if (!ap.isEmpty()) {
            // With AM or PM the hour runs from 1 to 12: 12 AM becomes 0, 12 PM stays 12, and
            // "14:30 PM" is refused.
            if (hh < 1 || hh > 12)
                return std::nullopt;
            if (ap == QLatin1String("PM") && hh != 12)
                hh += 12;
            if (ap == QLatin1String("AM") && hh == 12)
                hh = 0;
        }
        if (hh > 23 || nn > 59 || ss > 59)
            return std::nullopt;
        hasTime = true;
        // The match begins at the blank or "T" before the hour, so the cut takes that mark off
        // with the time.
        t = t.left(tm.capturedStart(0)).trimmed();
        if (t.endsWith(QLatin1Char('T')))
            t.chop(1);
    }
    const double timeFrac = double(hh * 3600 + nn * 60 + ss) / 86400.0;
    if (t.isEmpty())
        return hasTime ? std::optional<Date>(Date{timeFrac}) : std::nullopt;

    // Date part: numbers and at most one month name, separated by "/", "-",
    // the regional date separator, "," or blanks. Any other mark is no
    // separator: under en-US "02.01.1970" is no date.
    static const QRegularExpression tokRe(QStringLiteral("(\\d+|[A-Za-z\\x{00C0}-\\x{024F}]+)"));
    const QString regionalSep = regionalDateSeparator();
    auto isSeparators = [&regionalSep](QStringView between) {
        for (const QChar c : between)
            if (!c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char('-') && c != QLatin1Char(',')
                && !regionalSep.contains(c))
                return false;
        return true;
    };
    QList<QString> toks;
    qsizetype pos = 0;
    auto it = tokRe.globalMatch(t);
    while (it.hasNext()) {
        const auto m = it.next();
        // The gap before each token is checked, and an empty gap passes, so "5Mar2003" reads as
        // three tokens.
        if (!isSeparators(QStringView(t).mid(pos, m.capturedStart() - pos)))
            return std::nullopt;
        toks << m.captured(0);
        pos = m.capturedEnd();
    }
    if (!isSeparators(QStringView(t).mid(pos)) || toks.size() < 2 || toks.size() > 3)
        return std::nullopt;

    int y = -1, mo = -1, d = -1, yDigits = 4;
    int nameAt = -1;
    for (int i = 0; i < toks.size(); ++i)
        if (!toks[i][0].isDigit()) {
            if (nameAt >= 0)
                return std::nullopt;
            nameAt = i;
        }
    QList<int> nums;
    QList<int> digits;
    for (int i = 0; i < toks.size(); ++i)
        if (i != nameAt) {
            // A number too long for an int becomes 0, which no day, month or year accepts, so such
            // a text is refused at the end.
            nums << toks[i].toInt();
            digits << int(toks[i].size());
        }
    const QDate today = QDate::currentDate();
    if (nameAt >= 0) {
        mo = monthFromName(toks[nameAt]);
        if (mo == 0)
            return std::nullopt;
        if (nums.size() == 1) { // "Mar 2003" or "5 Mar": a 3-4 digit number is a year
            if (digits[0] >= 3) {
                y = nums[0];
                d = 1;
            } else {
                d = nums[0];
                // yDigits keeps its 4, so this year is not moved. "29 Feb" is a date only when
                // this year is a leap year.
                y = today.year();
            }
        } else if (digits[0] >= 3) { // 2003 Mar 5
            y = nums[0];
            d = nums[1];
            yDigits = digits[0];
        } else {
            d = nums[0];
            y = nums[1];
            yDigits = digits[1];
        }
    } else if (toks.size() == 3) {
        if (digits[0] >= 3) { // ISO order
            y = nums[0];
            mo = nums[1];
            d = nums[2];
            yDigits = digits[0];
        } else {
            // 3/4/2003 is 4 March under MDY and 3 April under DMY. 25/12/2003 under MDY first
            // gives month 25 and is swapped below to 25 December.
            const QString order = regionalDateOrder();
            if (order == QLatin1String("MDY")) {
                mo = nums[0];
                d = nums[1];
            } else if (order == QLatin1String("YMD")) {
                y = nums[0];
                mo = nums[1];
                d = nums[2];
                yDigits = digits[0];
            } else {
                d = nums[0];
                mo = nums[1];
            }
            if (order != QLatin1String("YMD")) {
                y = nums[2];
                yDigits = digits[2];
            }
            // The platform swaps day and month when the month cannot be one.
            if (mo > 12 && d <= 12)
                std::swap(mo, d);
        }
    } else { // two numbers: day and month of this year in regional order
        const QString order = regionalDateOrder();
        // YMD shares the other branch, because without its year it too has the month first.
        if (order == QLatin1String("DMY")) {
            d = nums[0];
            mo = nums[1];
        } else {
            mo = nums[0];
            d = nums[1];
        }
        y = today.year();
    }
    y = fullYear(y, yDigits);
    const QDate date(y, mo, d);
    if (!date.isValid() || y < 100 || y > 9999)
        return std::nullopt;
    const qint64 day = daysFromEpoch(date);
    return Date{day >= 0 ? double(day) + timeFrac : double(day) - timeFrac};
}

} // namespace

// Stricter than CDate: numbers and Empty convert there but are no dates here.
bool IsDate(const Value& v)
{
    if (v.type() == VarType::Date)
        return true;
    if (v.type() == VarType::String)
        return parseDateText(v.stringValue()).has_value();
    return false;
}

Date CDate(const Value& v)
{
    switch (v.type()) {
    case VarType::Date:
        return v.dateValue();
    case VarType::Null:
        throw RuntimeError(errInvalidUseOfNull);
    case VarType::String: {
        // Only texts that pass IsDate convert: a numeric text is no date.
        if (auto d = parseDateText(v.stringValue()))
            return *d;
        throw RuntimeError(errTypeMismatch);
    }
    case VarType::Empty:
        return Date{0};
    default:
        if (v.isNumberKind()) {
            // Serials of 1 January 100 to 31 December 9999 only: beyond them
            // the parts of the date cannot be told, and the platform refuses.
            const double serial = numberOf(v);
            // Written as a negated test so that NaN, which fails both comparisons, is refused too.
            // The lower bound leaves room for the time of the first day: -657434.75 is 18:00 on 1
            // January 100.
            if (!(serial > -657435.0 && serial < 2958466.0))
                throw RuntimeError(errOverflow);
            return Date{serial};
        }
        throw RuntimeError(errTypeMismatch);
    }
}

Date DateValue(const Value& v)
{
    return datePart(CDate(v));
}

Date TimeValue(const Value& v)
{
    return timePart(CDate(v));
}

// ---- text ----------------------------------------------------------------------

namespace {

QString numberText(double d)
{
    // Catches -0.0 as well, which would otherwise show its sign.
    if (d == 0.0)
        return QStringLiteral("0");
    // 15 significant digits hide the noise of binary fractions, so 0.1 + 0.2 shows as 0.3. From
    // 1e15 on the text takes an exponent, "1E+15".
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    const QChar point = regionalLocale().decimalPoint().at(0);
    if (point != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), point);
    return s;
}

// Currency shows its exact decimals, without trailing zeros.
QString currencyText(Currency c)
{
    const qint64 s = c.scaled;
    // The smallest qint64 has no positive counterpart, so 1 is added before the sign is turned and
    // put back in unsigned arithmetic.
    const quint64 a = s < 0 ? quint64(-(s + 1)) + 1 : quint64(s);
    QString t = QString::number(a / quint64(Currency::Scale));
    // Padded to four places before the zeros are cut, or a remainder of 500 would read as five
    // tenths: "0500" becomes "05".
    QString frac = QStringLiteral("%1").arg(a % quint64(Currency::Scale), 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        t += regionalLocale().decimalPoint() + frac;
    return s < 0 ? QLatin1Char('-') + t : t;
}

} // namespace

QString CStr(const Value& v)
{
    switch (v.type()) {
    case VarType::Empty:
        return QString();
    case VarType::Null:
        throw RuntimeError(errInvalidUseOfNull);
    case VarType::Error:
        return QStringLiteral("Error 448");
    case VarType::Boolean:
        return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
    case VarType::Long:
        return QString::number(v.longValue());
    case VarType::Double:
        return numberText(v.doubleValue());
    case VarType::Currency:
        return currencyText(v.currencyValue());
    case VarType::Date:
        return formatGeneralDate(v.dateValue());
    case VarType::String:
        return v.stringValue();
    case VarType::Object: {
        QObject* o = v.objectValue();
        if (!o)
            throw RuntimeError(errObjectNotSet);
        const QMetaObject* mo = o->metaObject();
        // An object's text is that of the property its class info names under "DefaultProperty".
        // The value goes through CStr again, so its own type sets the form and the errors.
        const int ci = mo->indexOfClassInfo("DefaultProperty");
        if (ci >= 0) {
            const char* name = mo->classInfo(ci).value();
            const QVariant pv = o->property(name);
            if (pv.isValid())
                return CStr(Value::fromQVariant(pv));
        }
        throw RuntimeError(errNoSuchMember);
    }
    case VarType::Array:
        throw RuntimeError(errTypeMismatch);
    }
    return QString();
}

} // namespace vb
