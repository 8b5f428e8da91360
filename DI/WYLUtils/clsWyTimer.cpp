/*
 * Puts a signal-emitting object in front of one record of the thread's timer table. The slot index
 * is taken at construction and kept, while running state, interval, pause flag and count stay in
 * the record and are looked up on each call. Ticks come back from the table through RaiseTick.
 */
#include "DI/WYLUtils/clsWyTimer.h"

#include "DI/WYLUtils/mdlWyTimer.h"

using mdlWyTimer::TimerSlot;

clsWyTimer::clsWyTimer(QObject* parent) : QObject(parent), slot_(mdlWyTimer::TimerSlotAllocate()) {}

clsWyTimer::~clsWyTimer()
{
    StopTicks();
}

bool clsWyTimer::IsActive() const
{
    return TimerSlot(slot_).timerId != 0;
}

qint32 clsWyTimer::TickInterval() const
{
    // A blank record still holds a default interval, so only the active check tells a stopped
    // timer apart.
    return IsActive() ? TimerSlot(slot_).interval : -1;
}

bool clsWyTimer::IsPaused() const
{
    return IsActive() && TimerSlot(slot_).paused;
}

bool clsWyTimer::StartTicks(qint32 inTickInterval)
{
    const bool started = mdlWyTimer::TimerSlotStart(slot_, inTickInterval);
    if (started)
        TimerSlot(slot_).owner = this;
    emit Started();
    return started;
}

qint32 clsWyTimer::StopTicks()
{
    const qint32 count = mdlWyTimer::TimerSlotStop(slot_);
    emit Stopped(count);
    return count;
}

qint32 clsWyTimer::PauseTicks()
{
    if (!IsActive())
        return -1;
    TimerSlot(slot_).paused = true;
    // Copied before the signal, because a connected slot may stop the timer and blank the record.
    const qint32 count = TimerSlot(slot_).tickCount;
    emit Paused(count);
    return count;
}

qint32 clsWyTimer::ResumeTicks()
{
    if (!IsActive())
        return -1;
    TimerSlot(slot_).paused = false;
    const qint32 count = TimerSlot(slot_).tickCount;
    emit Resumed(count);
    return count;
}

void clsWyTimer::RaiseTick()
{
    const mdlWyTimer::TimerRecord& r = TimerSlot(slot_);
    if (!r.paused)
        emit Tick(r.tickCount);
}
