/*
 * Puts a clsWyTimer behind the class factory. Control calls and state queries go straight to that
 * child and return its results, while its five signals come back out as this object's own, so
 * counting and timing rules live in clsWyTimer.
 */
#include "DI/WYLUtils/TimerUtils.h"

#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/clsWyTimer.h"

WYL_REGISTER_CLASS(TimerUtils, WYLUtilities::CLSID_TimerUtils, WYLUtilities::IID__TimerUtils,
                   WYLUtilities::DIID___TimerUtils)

TimerUtils::TimerUtils(QObject* parent) : QObject(parent), mclsTimer(new clsWyTimer(this))
{
    connect(mclsTimer, &clsWyTimer::Tick, this, &TimerUtils::Tick);
    connect(mclsTimer, &clsWyTimer::Started, this, &TimerUtils::Started);
    connect(mclsTimer, &clsWyTimer::Stopped, this, &TimerUtils::Stopped);
    connect(mclsTimer, &clsWyTimer::Paused, this, &TimerUtils::Paused);
    connect(mclsTimer, &clsWyTimer::Resumed, this, &TimerUtils::Resumed);
}

TimerUtils::~TimerUtils()
{
    // Stop the timer now, while this object is whole, but tell no one: the
    // clients are letting go of it.
    mclsTimer->disconnect(this);
    // Left to QObject's destructor, the child would go after the TimerUtils part had ended.
    // Deleting it here also takes it off the parent's child list, so it is not deleted twice.
    delete mclsTimer;
}

bool TimerUtils::IsActive() const
{
    return mclsTimer->IsActive();
}

qint32 TimerUtils::PauseTicks()
{
    return mclsTimer->PauseTicks();
}

qint32 TimerUtils::ResumeTicks()
{
    return mclsTimer->ResumeTicks();
}

bool TimerUtils::StartTicks(qint32 inTickInterval)
{
    return mclsTimer->StartTicks(inTickInterval);
}

qint32 TimerUtils::StopTicks()
{
    return mclsTimer->StopTicks();
}

qint32 TimerUtils::TickInterval() const
{
    return mclsTimer->TickInterval();
}

bool TimerUtils::IsPaused() const
{
    return mclsTimer->IsPaused();
}
