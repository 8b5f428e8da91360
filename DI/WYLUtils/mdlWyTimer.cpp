#include "DI/WYLUtils/mdlWyTimer.h"

#include "DI/WYLUtils/clsWyTimer.h"
#include "platform/vb/RuntimeError.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <limits>
#include <memory>
#include <vector>

namespace mdlWyTimer {

TickSource::~TickSource() = default;

namespace {

// One QTimer per running timer, owned by a per-thread host object.
class QTimerTickSource final : public TickSource {
public:
    qint32 setTimer(qint32 intervalMs) override
    {
        if (!host_)
            host_ = std::make_unique<QObject>();
        const qint32 id = nextId();
        auto* timer = new QTimer(host_.get());
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, [id] { TimerProc(id); });
        timers_.insert(id, timer);
        timer->start();
        return id;
    }

    void killTimer(qint32 timerId) override
    {
        QTimer* timer = timers_.take(timerId);
        if (!timer)
            return;
        timer->stop();
        timer->disconnect();
        // The stop may come from inside this timer's own timeout.
        timer->deleteLater();
    }

private:
    qint32 nextId()
    {
        do {
            lastId_ = lastId_ == std::numeric_limits<qint32>::max() ? 1 : lastId_ + 1;
        } while (timers_.contains(lastId_));
        return lastId_;
    }

    std::unique_ptr<QObject> host_;
    QHash<qint32, QPointer<QTimer>> timers_;
    qint32 lastId_ = 0;
};

struct ThreadTimers {
    std::vector<TimerRecord> records{TimerRecord()}; // index 0 unused: slots count from 1
    qint16 slotCount = 0;
    QTimerTickSource defaultSource;
    TickSource* source = nullptr;
};

ThreadTimers& thread()
{
    thread_local ThreadTimers t;
    return t;
}

} // namespace

void setTickSource(TickSource* source)
{
    thread().source = source;
}

TickSource* tickSource()
{
    ThreadTimers& t = thread();
    return t.source ? t.source : &t.defaultSource;
}

TimerRecord TimerRecordBlank()
{
    return TimerRecord();
}

TimerRecord& TimerSlot(qint16 index)
{
    return thread().records.at(std::size_t(index));
}

qint16 TimerSlotAllocate()
{
    ThreadTimers& t = thread();
    if (t.slotCount == std::numeric_limits<qint16>::max())
        throw vb::RuntimeError(vb::errOverflow);
    ++t.slotCount;
    if (std::size_t(t.slotCount) >= t.records.size())
        t.records.resize(std::size_t(t.slotCount) + 1);
    t.records[std::size_t(t.slotCount)] = TimerRecordBlank();
    return t.slotCount;
}

qint16 TimerSlotFind(qint32 timerId)
{
    if (timerId == 0)
        return 0;
    const ThreadTimers& t = thread();
    for (std::size_t i = 1; i <= std::size_t(t.slotCount); ++i)
        if (t.records[i].timerId == timerId)
            return qint16(i);
    return 0;
}

bool TimerSlotStart(qint16 index, qint32 interval)
{
    if (TimerSlot(index).timerId != 0 || interval < 1)
        return false;
    const qint32 id = tickSource()->setTimer(interval);
    if (id == 0)
        return false;
    TimerRecord& r = TimerSlot(index);
    r.timerId = id;
    r.interval = interval;
    r.tickCount = 0;
    return true;
}

qint32 TimerSlotStop(qint16 index)
{
    const TimerRecord r = TimerSlot(index);
    if (r.timerId == 0)
        return -1;
    tickSource()->killTimer(r.timerId);
    TimerSlot(index) = TimerRecordBlank();
    return r.tickCount;
}

void TimerProc(qint32 timerId)
{
    const qint16 slot = TimerSlotFind(timerId);
    if (slot == 0) {
        tickSource()->killTimer(timerId);
        return;
    }
    TimerRecord& r = TimerSlot(slot);
    if (r.paused)
        return;
    // A count that would pass the largest Long starts again at 1, as after a
    // new start, rather than turning negative.
    r.tickCount = r.tickCount == std::numeric_limits<qint32>::max() ? 1 : r.tickCount + 1;
    if (!r.owner || r.busy)
        return; // counted, not passed on: the owner is still handling a tick
    clsWyTimer* owner = r.owner;
    r.busy = true;
    owner->RaiseTick();
    // The handler may have stopped the timer or made new ones (the table can
    // have grown): reach the record afresh.
    TimerSlot(slot).busy = false;
}

} // namespace mdlWyTimer
