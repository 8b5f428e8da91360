#include "platform/ui/Clock.h"

#include "platform/vb/Conversions.h"

#include <limits>

namespace ui {

namespace {
std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime currentDateTime()
{
    // Whole seconds: every stamp the system writes is in whole seconds.
    if (source()) {
        QDateTime dt = source()();
        const QTime t = dt.time();
        if (t.msec() == 0)
            return dt;
        return QDateTime(dt.date(), QTime(t.hour(), t.minute(), t.second()), dt.timeSpec());
    }
    // Working out the local time costs a look at the time zone's rules: the
    // reading is made once a second (the zone is asked again each second, so
    // a change of clocks or zone shows within one).
    struct Reading {
        qint64 second = std::numeric_limits<qint64>::min();
        QDateTime local;
    };
    thread_local Reading last;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    if (second != last.second) {
        last.local = QDateTime::fromSecsSinceEpoch(second, Qt::LocalTime);
        last.second = second;
    }
    return last.local;
}

vb::Date Now()
{
    return vb::fromQDateTime(currentDateTime());
}

vb::Date Today()
{
    return vb::fromQDate(currentDateTime().date());
}

double Timer()
{
    const QDateTime dt = source() ? source()() : QDateTime::currentDateTime();
    return dt.time().msecsSinceStartOfDay() / 1000.0;
}

void setClock(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

ScopedFixedClock::ScopedFixedClock(const QDateTime& at) : at_(at)
{
    setClock([this] { return at_; });
}

ScopedFixedClock::~ScopedFixedClock()
{
    setClock({});
}

void ScopedFixedClock::set(const QDateTime& at)
{
    at_ = at;
}

void ScopedFixedClock::advance(qint64 seconds)
{
    at_ = at_.addSecs(seconds);
}

} // namespace ui
