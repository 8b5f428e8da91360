#pragma once
// The thread's timer table: one record per timer object for the life of the
// thread, and the one callback through which every tick arrives.
//
// The "system timers" are those of a tick source. The default source runs a
// QTimer per running timer on the calling thread, so ticks arrive only while
// the thread's event loop runs (or it handles events). Tests install a source
// of their own that delivers ticks on demand by calling TimerProc.
//
// Everything here is per thread, as the objects are: a timer object is used
// on the thread that created it. Nothing takes a lock.

#include "DI/WYLUtils/WyUtilsExport.h"

#include <QtGlobal>

class clsWyTimer;

namespace mdlWyTimer {

// Starts and stops repeating timers on the calling thread.
class WYUTILS_EXPORT TickSource {
public:
    virtual ~TickSource();
    // A new running timer that calls TimerProc with its id at every interval;
    // 0 when the source refuses. Ids are never 0 and unique among running timers.
    virtual qint32 setTimer(qint32 intervalMs) = 0;
    virtual void killTimer(qint32 timerId) = 0;
};

// The calling thread's source. nullptr restores the QTimer source. Set it
// before any timer of the thread starts: a running timer is stopped through
// the source current at its stop.
WYUTILS_EXPORT void setTickSource(TickSource* source);
WYUTILS_EXPORT TickSource* tickSource();

// The callback of every timer of the thread: counts the tick on its record
// and hands it to the record's owner.
WYUTILS_EXPORT void TimerProc(qint32 timerId);

struct TimerRecord {
    qint32 timerId = 0;     // 0 when not running
    qint32 interval = 1000; // milliseconds
    qint32 tickCount = 0;
    bool paused = false;
    bool busy = false;      // the owner is handling a tick
    clsWyTimer* owner = nullptr;
};

// A slot's record is reached by its index on each use: the table may grow
// while a tick is being handled, so no reference to a record is kept.
TimerRecord& TimerSlot(qint16 index);
// The index of a new blank record. Slots are never handed back; the count is
// a 16-bit number, so the 32,768th timer of a thread fails with error 6
// (Overflow).
qint16 TimerSlotAllocate();
TimerRecord TimerRecordBlank();
// The slot whose running timer has that id; 0 when none.
qint16 TimerSlotFind(qint32 timerId);
// Starts the record's timer; false when it runs already, the interval is
// below 1 or the source refuses.
bool TimerSlotStart(qint16 index, qint32 interval);
// Stops the record's timer and blanks the record; its tick count, or -1 when
// it was not running.
qint32 TimerSlotStop(qint16 index);

} // namespace mdlWyTimer
