#include "platform/ui/Clock.h"

#include "platform/vb/Conversions.h"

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
    QDateTime dt = source() ? source()() : QDateTime::currentDateTime();
    // Whole seconds: every stamp the system writes is in whole seconds.
    const QTime t = dt.time();
    return QDateTime(dt.date(), QTime(t.hour(), t.minute(), t.second()), dt.timeSpec());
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
