#pragma once
// TimerUtils (WYLUtilities.TimerUtils): a millisecond timer with events and no
// window. StartTicks starts it; Tick carries a running count (the first Tick
// after a start carries 1); PauseTicks and ResumeTicks hold and release it
// without losing the count; StopTicks stops it and clears the count. Events
// are raised synchronously on the object's thread, and ticks arrive while
// that thread handles events. A Tick handler that lets events through gets no
// nested Tick of the same timer; the ticks that pass meanwhile are counted.
//
// Failures come back as results: False from StartTicks (interval below 1, a
// timer already running, no timer to be had; Started is raised all the
// same), -1 from the counts of an idle timer.
//
// Ending a TimerUtils stops its timer; its clients get no Stopped then, as
// the object is already going. A count that would pass 2,147,483,647 starts
// again at 1. Creating the 32,768th timer object on one thread raises error
// 6 (Overflow), and no object is made.

#include "DI/WYLUtils/WyUtilsExport.h"

#include <QObject>

class clsWyTimer;

class WYUTILS_EXPORT TimerUtils : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "IsActive")
    Q_PROPERTY(bool IsActive READ IsActive)
    Q_PROPERTY(qint32 TickInterval READ TickInterval)
    Q_PROPERTY(bool IsPaused READ IsPaused)

public:
    explicit TimerUtils(QObject* parent = nullptr);
    ~TimerUtils() override;

    bool IsActive() const;
    Q_INVOKABLE qint32 PauseTicks();
    Q_INVOKABLE qint32 ResumeTicks();
    Q_INVOKABLE bool StartTicks(qint32 inTickInterval = 1000);
    Q_INVOKABLE qint32 StopTicks();
    qint32 TickInterval() const;
    bool IsPaused() const;

signals:
    void Tick(qint32 outTickCount);
    void Started();
    void Stopped(qint32 outTickCount);
    void Paused(qint32 outTickCount);
    void Resumed(qint32 outTickCount);

private:
    clsWyTimer* mclsTimer;
};
