#pragma once
// The clock seam: every "now" and "today" in the system reads this, so that
// stamps, comparisons and dated file names can be tested with a set time.

#include "platform/vb/Value.h"

#include <QDateTime>

#include <functional>

namespace ui {

// The current local wall-clock time, in whole seconds.
QDateTime currentDateTime();
// Now as a VB Date (date and time) and Today (date only).
vb::Date Now();
vb::Date Today();
// The seconds since midnight, as the platform's Timer gives them (with the
// milliseconds as the fraction).
double Timer();

// Replace the clock (tests). An empty function restores the system clock.
void setClock(std::function<QDateTime()> source);

// Fixes the clock at a time for a scope; advance() moves it on.
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(const QDateTime& at);
    ~ScopedFixedClock();
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;
    void set(const QDateTime& at);
    void advance(qint64 seconds);

private:
    QDateTime at_;
};

} // namespace ui
