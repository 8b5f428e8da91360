/*
 * Turns typed text, spin steps and the current time into a time of day and puts it on the day of
 * the value already held. The three ways of entry meet in withTime, which takes a fraction of a
 * day; they count in whole seconds first, so rounding errors do not build up. Values are compared
 * by those seconds alone, without their day.
 */
#include "platform/ui/TimeInput.h"

#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"

#include <QRegularExpression>

#include <cmath>

namespace ui {

namespace {
// The time of day of a date, in whole seconds.
qint64 secondsOfDay(vb::Date d)
{
    const vb::DateParts p = vb::dateParts(d);
    return qint64(p.hour) * 3600 + p.minute * 60 + p.second;
}
} // namespace

TimeInput::TimeInput(QWidget* parent) : NullableInput(parent)
{
    refreshText();
}

TimeInput::~TimeInput() = default;

bool TimeInput::coerce(const vb::Value& in, vb::Value& out) const
{
    return coerceDate(in, out);
}

int TimeInput::compareValues(const vb::Value& a, const vb::Value& b) const
{
    const qint64 sa = secondsOfDay(a.dateValue()), sb = secondsOfDay(b.dateValue());
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

QString TimeInput::defaultPattern() const
{
    return QStringLiteral("hh:nn:ss");
}

vb::Value TimeInput::withTime(double fraction) const
{
    vb::Date d{fraction};
    if (!value().isNull())
        d.serial = vb::datePart(value().dateValue()).serial + fraction;
    return vb::Value(d);
}

bool TimeInput::parseTimeText(const QString& text, bool complete, double& fraction)
{
    const QString lower = text.toLower();
    static const QRegularExpression allowed(QStringLiteral("^[0-9:.\\s]*(a|am|p|pm)?\\s*$"));
    if (!allowed.match(lower).hasMatch())
        return false;
    const bool pm = lower.contains(QLatin1Char('p'));
    const bool am = lower.contains(QLatin1Char('a'));
    QList<int> parts;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto it = digits.globalMatch(lower);
    QStringList groups;
    while (it.hasNext())
        groups << it.next().captured();
    // Three or four digits without a mark are hours and minutes, the last two being the minutes:
    // "930" gives 9 and 30, "1430" gives 14 and 30.
    if (groups.size() == 1 && (groups[0].size() == 3 || groups[0].size() == 4)) {
        const QString g = groups[0];
        parts << g.left(g.size() - 2).toInt() << g.right(2).toInt();
    } else if (groups.size() >= 1 && groups.size() <= 3) {
        for (const QString& g : groups) {
            if (g.size() > 2)
                return false;
            parts << g.toInt();
        }
        // While the operator is still typing, "1" may yet become "14:30", so a lone hour waits for
        // the finished entry.
        if (groups.size() == 1 && !complete)
            return false;
    } else {
        return false;
    }
    // value() gives 0 for a part not typed, so "14:30" has 0 seconds.
    int h = parts.value(0), m = parts.value(1), s = parts.value(2);
    if (pm || am) {
        if (h < 1 || h > 12)
            return false;
        // 2 pm becomes 14, 12 pm stays 12 and 12 am becomes 0.
        if (pm && h < 12)
            h += 12;
        if (am && h == 12)
            h = 0;
    }
    if (h > 23 || m > 59 || s > 59)
        return false;
    fraction = (h * 3600.0 + m * 60.0 + s) / 86400.0;
    return true;
}

bool TimeInput::parseText(const QString& text, bool complete, vb::Value& out) const
{
    double f = 0;
    if (!parseTimeText(text, complete, f))
        return false;
    out = withTime(f);
    return true;
}

vb::Value TimeInput::stepped(const vb::Value& current, int steps) const
{
    if (current.isNull())
        return nowValue(); // from empty the spin starts at the current time
    const qint64 step = qint64(std::max(1.0, std::round(spinIncrement()))) * 60 * steps;
    qint64 secs = secondsOfDay(current.dateValue());
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // remainder: one minute back from 00:00 is -60, then 86340, which is 23:59.
    secs = ((secs + step) % 86400 + 86400) % 86400;
    return withTime(double(secs) / 86400.0);
}

vb::Value TimeInput::nowValue() const
{
    return withTime(double(secondsOfDay(ui::Now())) / 86400.0);
}

} // namespace ui
