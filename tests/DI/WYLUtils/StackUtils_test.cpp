// The stack: order, events after each change, the growth and shrink rule of
// its array, and the refused push at its limit.

#include "DI/WYLUtils/StackUtils.h"
#include "DI/WYLUtils/mdlWylErrorReport.h"
#include "platform/vb/Conversions.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vb::Value;

namespace {

// One signal as the handler received it. The count is the number of entries left after the change,
// so the first push records 1 and the last pop records 0.
struct Event {
    QString kind;
    Value value;
    qint16 count;
};

// Records the stack's events in order, and what reaches the event log.
class StackFixture : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty stack and
    // empty records. Both handlers append to the same list, which keeps the order across pushes
    // and pops.
    void SetUp() override
    {
        QObject::connect(&stack, &StackUtils::Pushed, [this](const Value& v, qint16 n) {
            events.push_back({"Pushed", v, n});
        });
        QObject::connect(&stack, &StackUtils::Popped, [this](const Value& v, qint16 n) {
            events.push_back({"Popped", v, n});
        });
        mdlWylErrorReport::setEventLogSink(
            [this](const QString& title, const QString& text) { reports << title + "|" + text; });
    }
    // The sink captures this fixture, so it has to be replaced before the fixture is destroyed;
    // otherwise a later report would call into a dead object.
    void TearDown() override { mdlWylErrorReport::setEventLogSink({}); }

    StackUtils stack;
    std::vector<Event> events;
    QStringList reports;
};

} // namespace

TEST_F(StackFixture, PopsInReverseOrderWithOneEventPerChange)
{
    EXPECT_TRUE(stack.Push(Value("visitor")));
    EXPECT_TRUE(stack.Push(Value(5)));
    EXPECT_TRUE(stack.Push(Value(true)));
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(stack.Pop(), Value(true));
    EXPECT_EQ(stack.Pop(), Value(5));
    EXPECT_EQ(stack.Pop(), Value("visitor"));
    // An empty stack gives Empty, silently.
    EXPECT_TRUE(stack.Pop().isEmpty());
    EXPECT_EQ(stack.Count(), 0);

    const std::vector<std::tuple<QString, Value, qint16>> expected = {
        {"Pushed", Value("visitor"), 1}, {"Pushed", Value(5), 2}, {"Pushed", Value(true), 3},
        {"Popped", Value(true), 2},      {"Popped", Value(5), 1}, {"Popped", Value("visitor"), 0},
    };
    // Asserted rather than expected, because the loop below indexes events by the length of
    // expected.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, std::get<0>(expected[i]));
        EXPECT_EQ(events[i].value, std::get<1>(expected[i]));
        EXPECT_EQ(events[i].count, std::get<2>(expected[i]));
    }
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(StackFixture, EventsAreRaisedBeforeTheMemberReturns)
{
    // A count can't be -1, so this start value tells a handler that never ran from one that saw an
    // empty stack.
    qint16 seenInHandler = -1;
    QObject::connect(&stack, &StackUtils::Pushed, [&](const Value&, qint16) { seenInHandler = stack.Count(); });
    stack.Push(Value(1));
    EXPECT_EQ(seenInHandler, 1);
}

TEST_F(StackFixture, TheDialogsFlagComesBackAsItWasPushed)
{
    bool suspended = false;
    stack.Push(Value(suspended));
    // Changing the variable after the push must not reach the stored entry: the pops give True,
    // then the False pushed first.
    suspended = true;
    stack.Push(Value(suspended));
    suspended = true;
    suspended = vb::CBool(stack.Pop());
    EXPECT_TRUE(suspended);
    suspended = vb::CBool(stack.Pop());
    EXPECT_FALSE(suspended);
    // A pop too many converts to False.
    EXPECT_FALSE(vb::CBool(stack.Pop()));
}

TEST_F(StackFixture, ArrayGrowsByOneAndShrinksAfterTenUnusedSlots)
{
    // The bound equals the count while growing: 0 when empty, 20 after twenty pushes.
    EXPECT_EQ(stack.arrayUpperBound(), 0);
    for (int i = 1; i <= 20; ++i)
        stack.Push(Value(i));
    EXPECT_EQ(stack.arrayUpperBound(), 20);
    // Ten pops leave 10 entries under a bound of 20. Exactly ten unused slots are still tolerated.
    for (int i = 0; i < 10; ++i)
        stack.Pop();
    EXPECT_EQ(stack.Count(), 10);
    EXPECT_EQ(stack.arrayUpperBound(), 20);
    // The eleventh pop makes eleven slots unused, so the array is cut to the count, 9.
    EXPECT_EQ(stack.Pop(), Value(10));
    EXPECT_EQ(stack.Count(), 9);
    EXPECT_EQ(stack.arrayUpperBound(), 9);
    // Pushes after a cut grow it one slot at a time again.
    stack.Push(Value(99));
    EXPECT_EQ(stack.arrayUpperBound(), 10);
}

TEST_F(StackFixture, ClearDropsEverythingWithoutEvents)
{
    for (int i = 0; i < 5; ++i)
        stack.Push(Value(i));
    // Forgets the five Pushed events, so the checks below cover only Clear and the pop after it.
    events.clear();
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.arrayUpperBound(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(stack.Pop().isEmpty());
    EXPECT_TRUE(events.empty());
}

TEST_F(StackFixture, ObjectsAreSharedNotCopied)
{
    QObject badge;
    stack.Push(Value(&badge));
    const Value popped = stack.Pop();
    ASSERT_TRUE(popped.isObject());
    // Compares addresses: the popped value must refer to the very same object.
    EXPECT_EQ(popped.objectValue(), &badge);
}

TEST_F(StackFixture, PushBeyondTheLimitFailsQuietlyAndReportsToTheEventLog)
{
    // 32767 is the largest qint16, the type of the count, so one more entry could not be counted.
    for (int i = 1; i <= 32767; ++i)
        ASSERT_TRUE(stack.Push(Value(i)));
    events.clear();
    EXPECT_FALSE(stack.Push(Value("one too many")));
    EXPECT_EQ(stack.Count(), 32767);
    EXPECT_TRUE(events.empty());
    // Must hold before reports[0] is read.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("Push|Error Number=<6>\r\nDescription=<Overflow>"));
    // The library showed no window, and the top entry is untouched.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_EQ(stack.Pop(), Value(32767));
}

TEST(StackUtilsLifetime, DestroyingTheStackRaisesNoEvents)
{
    // Declared outside the inner block so that it outlives the stack, whose destructor runs at the
    // closing brace with two entries still held.
    int seen = 0;
    {
        StackUtils stack;
        QObject::connect(&stack, &StackUtils::Popped, [&] { ++seen; });
        stack.Push(Value(1));
        stack.Push(Value(2));
    }
    EXPECT_EQ(seen, 0);
}
