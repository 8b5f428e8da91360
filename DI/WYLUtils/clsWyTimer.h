#pragma once
// One timer: owns one record of the thread's timer table (mdlWyTimer) for its
// whole life and raises the timer's events, synchronously, on its thread.
// Private to the library; TimerUtils passes its members on to one of these.

#include <QObject>

class clsWyTimer : public QObject {
    Q_OBJECT

public:
    // Takes a slot of the table; throws vb::RuntimeError 6 when the thread
    // has used up its slots.
    explicit clsWyTimer(QObject* parent = nullptr);
    // Stops a running timer (raising Stopped).
    ~clsWyTimer() override;

    bool IsActive() const;
    qint32 TickInterval() const;
    qint32 PauseTicks();
    qint32 ResumeTicks();
    bool IsPaused() const;
    bool StartTicks(qint32 inTickInterval = 1000);
    qint32 StopTicks();

    // Called by the table's callback for each tick passed on.
    void RaiseTick();

signals:
    void Tick(qint32 outTickCount);
    void Started();
    void Stopped(qint32 outTickCount);
    void Paused(qint32 outTickCount);
    void Resumed(qint32 outTickCount);

private:
    qint16 slot_ = 0;
};
