/*
 * Checks the life of a TimerUtils object: start, tick, pause, resume, stop and destruction, with
 * the events and return values of each. Most tests replace the system's timers with a hand-driven
 * source, which must be installed before a timer starts because it hands out the ids. A tick then
 * goes from the test through mdlWyTimer::TimerProc, which finds the timer by its id, to the Tick
 * signal, where an event log writes it down. The last two tests do without that source: one fills
 * a thread's timer slots, the other runs on the real event loop.
 */
#include "DI/WYLUtils/TimerUtils.h"
#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/mdlWyTimer.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QMap>
#include <QMetaObject>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Timers that tick only when the test says so.
class ManualTicks : public mdlWyTimer::TickSource {
public:
    // Zero is the answer for a refused timer, so ids begin at 1. An id is not used twice, which
    // lets a test send a tick for a stopped timer without hitting a newer one.
    qint32 setTimer(qint32 intervalMs) override
    {
        if (refuse)
            return 0;
        ++lastId;
        running.insert(lastId, intervalMs);
        return lastId;
    }
    // The id leaves the running map but stays in the killed list, so a test can tell a timer that
    // was stopped from one that never existed.
    void killTimer(qint32 timerId) override
    {
        running.remove(timerId);
        killed.append(timerId);
    }
    // Does not look at whether the id is still running. That is deliberate use in the tests below,
    // which send late ticks for timers already stopped or deleted.
    void tick(qint32 timerId, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            mdlWyTimer::TimerProc(timerId);
    }

    bool refuse = false;
    qint32 lastId = 0;
    QMap<qint32, qint32> running; // id -> interval
    QList<qint32> killed;
};

// Every event a timer raises, in order, as "Tick 1", "Started", ...
class EventLog {
public:
    // Timer and log live in the same thread, so each slot runs before the raising call returns and
    // the list keeps the true order. Slots run in the order they were connected: a log made before
    // a test's own handler records the tick before that handler acts on it.
    explicit EventLog(TimerUtils& t)
    {
        QObject::connect(&t, &TimerUtils::Tick, &t, [this](qint32 n) { events << QStringLiteral("Tick %1").arg(n); });
        QObject::connect(&t, &TimerUtils::Started, &t, [this] { events << QStringLiteral("Started"); });
        QObject::connect(&t, &TimerUtils::Stopped, &t, [this](qint32 n) { events << QStringLiteral("Stopped %1").arg(n); });
        QObject::connect(&t, &TimerUtils::Paused, &t, [this](qint32 n) { events << QStringLiteral("Paused %1").arg(n); });
        QObject::connect(&t, &TimerUtils::Resumed, &t, [this](qint32 n) { events << QStringLiteral("Resumed %1").arg(n); });
    }
    // Empties the log as it reads it, so each comparison covers just the events since the last
    // one.
    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
};

class TimerUtilsTest : public ::testing::Test {
protected:
    // The source is a member of the fixture, so it outlives the timers declared in a test body,
    // and their destructors can still call killTimer on it.
    void SetUp() override { mdlWyTimer::setTickSource(&ticks); }
    void TearDown() override { mdlWyTimer::setTickSource(nullptr); }

    ManualTicks ticks;
};

QStringList list(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* s : items)
        l << QString::fromLatin1(s);
    return l;
}

} // namespace

// The two ticks before the pause count to 2, the three during it are lost, and the one after
// resuming is number 3. Resuming keeps the timer's id, since the same id ticks again.
TEST_F(TimerUtilsTest, EventsComeInTheOrderOfTheCallsAndTicks)
{
    TimerUtils t;
    EventLog log(t);
    ASSERT_TRUE(t.StartTicks(250));
    const qint32 id = ticks.lastId;
    ticks.tick(id, 2);
    EXPECT_EQ(t.PauseTicks(), 2);
    ticks.tick(id, 3);
    EXPECT_EQ(t.ResumeTicks(), 2);
    ticks.tick(id);
    EXPECT_EQ(t.StopTicks(), 3);
    EXPECT_EQ(log.take(), list({"Started", "Tick 1", "Tick 2", "Paused 2", "Resumed 2", "Tick 3", "Stopped 3"}));
}

TEST_F(TimerUtilsTest, StartWithoutIntervalTicksEverySecond)
{
    TimerUtils t;
    EXPECT_FALSE(t.IsActive());
    ASSERT_TRUE(t.StartTicks());
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(t.TickInterval(), 1000);
    EXPECT_FALSE(t.IsPaused());
    ASSERT_EQ(ticks.running.size(), 1);
    EXPECT_EQ(ticks.running.first(), 1000);
}

TEST_F(TimerUtilsTest, AnIdleTimerAnswersMinusOneAndOnlyStopRaisesAnEvent)
{
    TimerUtils t;
    EventLog log(t);
    EXPECT_EQ(t.TickInterval(), -1);
    EXPECT_FALSE(t.IsPaused());
    EXPECT_EQ(t.PauseTicks(), -1);
    EXPECT_EQ(t.ResumeTicks(), -1);
    EXPECT_EQ(t.StopTicks(), -1);
    EXPECT_EQ(log.take(), list({"Stopped -1"}));
    EXPECT_TRUE(ticks.killed.isEmpty());
}

// Started is raised even when the start fails, so a listener cannot take it as proof of a running
// timer; the return value or IsActive tells.
TEST_F(TimerUtilsTest, RefusedStartsReturnFalseAndStillRaiseStarted)
{
    TimerUtils t;
    EventLog log(t);
    EXPECT_FALSE(t.StartTicks(0));
    EXPECT_FALSE(t.StartTicks(-5));
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(ticks.running.isEmpty());
    EXPECT_EQ(log.take(), list({"Started", "Started"}));

    ticks.refuse = true;
    EXPECT_FALSE(t.StartTicks(100));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(log.take(), list({"Started"}));

    ticks.refuse = false;
    ASSERT_TRUE(t.StartTicks(100));
    EXPECT_FALSE(t.StartTicks(40)); // a running timer is not restarted
    EXPECT_EQ(t.TickInterval(), 100);
    EXPECT_EQ(ticks.running.size(), 1);
    // One Started is from the start that worked, the other from the refused second start, which
    // left the interval at 100.
    EXPECT_EQ(log.take(), list({"Started", "Started"}));
}

// A paused timer is still active: it keeps its id and its count of 4. The ten ticks during the
// pause are dropped, not saved up, so the next number is 5.
TEST_F(TimerUtilsTest, APausedTimerCountsNothingAndResumesWhereItStopped)
{
    TimerUtils t;
    EventLog log(t);
    ASSERT_TRUE(t.StartTicks(10));
    const qint32 id = ticks.lastId;
    ticks.tick(id, 4);
    EXPECT_EQ(t.PauseTicks(), 4);
    EXPECT_TRUE(t.IsPaused());
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(t.PauseTicks(), 4); // pausing again raises Paused again
    ticks.tick(id, 10);
    EXPECT_EQ(t.ResumeTicks(), 4);
    EXPECT_FALSE(t.IsPaused());
    ticks.tick(id);
    EXPECT_EQ(log.take(), list({"Started", "Tick 1", "Tick 2", "Tick 3", "Tick 4", "Paused 4", "Paused 4",
                                "Resumed 4", "Tick 5"}));
}

// Stopping while paused must clear the pause along with the count. Otherwise the next run would
// start paused and drop its ticks.
TEST_F(TimerUtilsTest, StopClearsTheCountAndARestartBeginsAtOne)
{
    TimerUtils t;
    EventLog log(t);
    ASSERT_TRUE(t.StartTicks(10));
    const qint32 first = ticks.lastId;
    ticks.tick(first, 5);
    t.PauseTicks();
    EXPECT_EQ(t.StopTicks(), 5);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPaused());
    EXPECT_TRUE(ticks.killed.contains(first));
    log.take();

    ticks.tick(first); // a late tick of the stopped timer reaches no one
    ASSERT_TRUE(t.StartTicks(20));
    EXPECT_FALSE(t.IsPaused());
    ticks.tick(ticks.lastId, 2);
    EXPECT_EQ(log.take(), list({"Started", "Tick 1", "Tick 2"}));
}

// The ticks are sent by id, so a mix-up between timers would show as a wrong number in one of the
// three logs. Stopping one must leave the others counting: the first goes on with 4.
TEST_F(TimerUtilsTest, EachTimerKeepsItsOwnIntervalAndCount)
{
    TimerUtils a, b, c;
    EventLog la(a), lb(b), lc(c);
    ASSERT_TRUE(a.StartTicks(10));
    const qint32 ia = ticks.lastId;
    ASSERT_TRUE(b.StartTicks(20));
    const qint32 ib = ticks.lastId;
    ASSERT_TRUE(c.StartTicks(30));
    const qint32 ic = ticks.lastId;
    ticks.tick(ia, 3);
    ticks.tick(ib, 1);
    ticks.tick(ic, 2);
    EXPECT_EQ(a.TickInterval(), 10);
    EXPECT_EQ(b.TickInterval(), 20);
    EXPECT_EQ(c.TickInterval(), 30);
    EXPECT_EQ(la.take(), list({"Started", "Tick 1", "Tick 2", "Tick 3"}));
    EXPECT_EQ(lb.take(), list({"Started", "Tick 1"}));
    EXPECT_EQ(lc.take(), list({"Started", "Tick 1", "Tick 2"}));
    EXPECT_EQ(b.StopTicks(), 1);
    ticks.tick(ia);
    EXPECT_EQ(la.take(), list({"Tick 4"}));
    EXPECT_EQ(c.StopTicks(), 2);
}

// A tick that arrives during the timer's own handler is counted but not raised. The handler for
// tick 1 sends two more, which take the count to 3 unseen, so the next event is number 4.
TEST_F(TimerUtilsTest, ATickHandlerGetsNoNestedTickAndTheCountSkipsAhead)
{
    TimerUtils t;
    EventLog log(t);
    ASSERT_TRUE(t.StartTicks(10));
    const qint32 id = ticks.lastId;
    QObject::connect(&t, &TimerUtils::Tick, &t, [&](qint32 n) {
        if (n == 1)
            ticks.tick(id, 2); // ticks of the same timer while this handler lets events through
    });
    ticks.tick(id);
    ticks.tick(id);
    EXPECT_EQ(log.take(), list({"Started", "Tick 1", "Tick 4"}));
}

// The guard against nested ticks belongs to one timer. If it were shared, a slow handler of one
// timer would silence the others.
TEST_F(TimerUtilsTest, TicksOfOtherTimersStillComeDuringAHandler)
{
    TimerUtils a, b;
    EventLog lb(b);
    ASSERT_TRUE(a.StartTicks(10));
    const qint32 ia = ticks.lastId;
    ASSERT_TRUE(b.StartTicks(10));
    const qint32 ib = ticks.lastId;
    QObject::connect(&a, &TimerUtils::Tick, &a, [&](qint32) { ticks.tick(ib); });
    ticks.tick(ia);
    EXPECT_EQ(lb.take(), list({"Started", "Tick 1"}));
}

TEST_F(TimerUtilsTest, AHandlerMayStopOrEndItsOwnTimer)
{
    {
        TimerUtils t;
        EventLog log(t);
        ASSERT_TRUE(t.StartTicks(10));
        const qint32 id = ticks.lastId;
        // The handler stops the timer on the second of three ticks, so the third carries an id
        // that no longer belongs to a timer and raises nothing.
        QObject::connect(&t, &TimerUtils::Tick, &t, [&](qint32 n) {
            if (n == 2)
                t.StopTicks();
        });
        ticks.tick(id, 3);
        EXPECT_EQ(log.take(), list({"Started", "Tick 1", "Tick 2", "Stopped 2"}));
        EXPECT_FALSE(t.IsActive());
        // Started again from the handler's side: the new run is not busy.
        ASSERT_TRUE(t.StartTicks(10));
        ticks.tick(ticks.lastId);
        EXPECT_EQ(log.take(), list({"Started", "Tick 1"}));
        t.StopTicks();
    }
    {
        // Allocated by hand because the handler deletes the timer while its Tick signal is being
        // raised. The code that raises Tick must therefore not touch the object afterwards. The
        // destructor has to kill the id at the source, or it would go on ticking for an object
        // that is gone.
        auto* t = new TimerUtils;
        ASSERT_TRUE(t->StartTicks(10));
        const qint32 id = ticks.lastId;
        QObject::connect(t, &TimerUtils::Tick, t, [t](qint32) { delete t; });
        ticks.tick(id);
        EXPECT_TRUE(ticks.killed.contains(id));
        EXPECT_FALSE(ticks.running.contains(id));
        ticks.tick(id); // nothing left to reach
    }
}

TEST_F(TimerUtilsTest, EndingARunningTimerStopsItWithoutAnEvent)
{
    // Declared outside the block to outlive the timer. The log is destroyed before the timer, so
    // it could not record a Stopped raised by the timer's destructor.
    QStringList events;
    qint32 id = 0;
    {
        TimerUtils t;
        EventLog log(t);
        ASSERT_TRUE(t.StartTicks(10));
        id = ticks.lastId;
        ticks.tick(id);
        QObject::connect(&t, &TimerUtils::Stopped, [&](qint32 n) { events << QStringLiteral("Stopped %1").arg(n); });
    }
    EXPECT_TRUE(ticks.killed.contains(id));
    EXPECT_TRUE(ticks.running.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

// The id comes straight from the source, so no TimerUtils owns it. TimerProc kills such an id,
// which keeps an orphan from ticking on.
TEST_F(TimerUtilsTest, ATickOfAnUnknownTimerStopsThatTimer)
{
    const qint32 stray = ticks.setTimer(10);
    ticks.tick(stray);
    EXPECT_TRUE(ticks.killed.contains(stray));
    EXPECT_TRUE(ticks.running.isEmpty());
}

// Late-bound callers reach the members by name through Qt's meta-object, so renaming a property or
// the invokable StartTicks breaks them without a compile error.
TEST_F(TimerUtilsTest, TheClassIsCreatableByNameAndHasNoVersion)
{
    std::unique_ptr<QObject> obj(WYLUtilities::CreateObject(QStringLiteral("WYLUtilities.TimerUtils")));
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->metaObject()->indexOfMethod("Version(bool)"), -1);
    EXPECT_EQ(obj->metaObject()->indexOfProperty("Version"), -1);
    EXPECT_EQ(obj->property("IsActive"), QVariant(false));
    bool started = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(obj.get(), "StartTicks", Q_RETURN_ARG(bool, started), Q_ARG(qint32, 50)));
    EXPECT_TRUE(started);
    EXPECT_EQ(obj->property("TickInterval"), QVariant(qint32(50)));
    EXPECT_EQ(obj->property("IsActive"), QVariant(true));
}

TEST(TimerUtilsThread, The32768thTimerOfAThreadFailsWithOverflow)
{
    // Slots are never handed back and are counted per thread: use a thread of
    // its own so the other tests keep theirs.
    long error = 0;
    int made = 0;
    // The exception is caught inside the thread, because one leaving the thread function would end
    // the program. The vector keeps the 32767 timers alive, and made shows that the failure came
    // at the next one and not earlier.
    std::thread worker([&] {
        std::vector<std::unique_ptr<TimerUtils>> timers;
        timers.reserve(32767);
        for (int i = 0; i < 32767; ++i)
            timers.push_back(std::make_unique<TimerUtils>());
        made = int(timers.size());
        try {
            TimerUtils one_too_many;
        } catch (const vb::RuntimeError& e) {
            error = e.number;
        }
    });
    worker.join();
    EXPECT_EQ(made, 32767);
    EXPECT_EQ(error, vb::errOverflow);
}

// Needs the real tick source and a running event loop, which QSignalSpy::wait provides. The 2000
// ms are a limit for slow machines, not an expected time.
TEST(TimerUtilsReal, TicksArriveFromTheEventLoopAtTheInterval)
{
    TimerUtils t;
    QSignalSpy tickSpy(&t, &TimerUtils::Tick);
    QSignalSpy pausedSpy(&t, &TimerUtils::Paused);
    ASSERT_TRUE(t.StartTicks(10));
    while (tickSpy.size() < 3)
        ASSERT_TRUE(tickSpy.wait(2000));
    EXPECT_EQ(tickSpy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(tickSpy.at(1).at(0).toInt(), 2);
    EXPECT_EQ(tickSpy.at(2).at(0).toInt(), 3);

    // More than three ticks may have come by now, so the later checks are relative to this count.
    // The spy is cleared while paused, which makes its first entry the first tick after resuming.
    const qint32 count = t.PauseTicks();
    EXPECT_GE(count, 3);
    tickSpy.clear();
    ASSERT_TRUE(t.ResumeTicks() == count);
    ASSERT_TRUE(tickSpy.wait(2000));
    EXPECT_EQ(tickSpy.at(0).at(0).toInt(), count + 1);
    EXPECT_GE(t.StopTicks(), count + 1);
    EXPECT_EQ(pausedSpy.size(), 1);
}
