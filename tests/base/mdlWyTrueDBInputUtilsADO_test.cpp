// The inputs' read-only rule and colours, values with Null, the number clamp
// and the standard set-ups.

#include "base/mdlWyTrueDBInputUtilsADO.h"

#include "platform/ui/Clock.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "tests/platform/ui/HostListFixture.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QTest>

using namespace mdlWyTrueDBInputUtilsADO;
using vb::Value;

namespace {

// OLE colours with the bytes in the order blue, green, red. Yellow marks a locked input and the
// window colour is the default for the others; green is just a colour the tests pass in.
constexpr quint32 kYellow = 0x00C0FFFFu;
constexpr quint32 kGreen = 0x00C0FFC0u;
constexpr quint32 kWindow = 0x80000005u;

// None passes no data control at all, while Closed passes one whose recordset has been closed.
enum class Source { None, Open, Closed };

class InputUtilsTest : public HostListFixture {};

} // namespace

// An input ends up locked if its own flag is set or if an open recordset says its field cannot be
// written. In this list Label and HostID are such fields and HostName is not. An input without a
// field name has nothing to look up and keeps its own flag.
TEST_P(InputUtilsTest, ReadOnlyAndColourFollowTheOwnFlagAndTheBoundField)
{
    struct Case {
        bool own;
        const char* field;
        Source source;
        bool locked;
    } cases[] = {
        // No data control, or a closed recordset: the input's own flag alone.
        {false, "", Source::None, false},         {true, "", Source::None, true},
        {false, "Label", Source::None, false},    {false, "Label", Source::Closed, false},
        {true, "Label", Source::Closed, true},    {false, "HostName", Source::Closed, false},
        // An open recordset: a field that cannot be written locks the input.
        {false, "HostName", Source::Open, false}, {true, "HostName", Source::Open, true},
        {false, "Label", Source::Open, true},     {false, "HostID", Source::Open, true},
        {true, "Label", Source::Open, true},      {false, "", Source::Open, false},
    };
    for (const Case& c : cases) {
        // Each case runs without and with a colour for unlocked inputs, to show that this argument
        // never changes the colour of a locked one.
        for (const Value& normal : {Value::missing(), Value(qint32(kGreen))}) {
            SCOPED_TRACE(testing::Message() << "own=" << c.own << " field=" << c.field << " source="
                                            << int(c.source) << " normal given=" << !normal.isMissing());
            // A fresh control for each pass, since the closed case leaves its recordset unusable
            // for the next.
            auto dc = hostControl();
            if (c.source == Source::Closed)
                dc->recordset()->close();
            ui::DateInput input;
            input.setReadOnly(c.own);
            input.setDataField(QString::fromUtf8(c.field));
            TDBInputControlCheckRO(c.source == Source::None ? nullptr : dc.get(), input, Value::missing(), normal);
            EXPECT_EQ(input.readOnly(), c.locked);
            // A locked input is yellow whatever was passed; an unlocked one takes the given green
            // or, without an argument, the window colour. So HostName on an open recordset with
            // its own flag off gives green or window.
            const quint32 expected = c.locked ? kYellow : (normal.isMissing() ? kWindow : kGreen);
            EXPECT_EQ(input.backColor(), expected);
        }
    }
}

// Null and text fall back to the default, and a number is taken by its 32 bits, whether signed or
// not. -2147483643 + 4294967296 = 2147483653, which is 0x80000005, and 2147483663 is 0x8000000F
// although it is too large for a Long.
TEST_P(InputUtilsTest, ColourArgumentsThatAreNoNumbersGiveTheDefaults)
{
    struct Case {
        Value colour;
        quint32 expected;
    } cases[] = {
        {Value::null(), kWindow},
        {Value("green"), kWindow},
        {Value(qint32(kGreen)), kGreen},
        {Value(-2147483643), 0x80000005u},   // &H80000005 as a Long
        {Value(2147483663.0), 0x8000000Fu},  // &H8000000F as its unsigned value
    };
    for (const Case& c : cases) {
        ui::NumberInput input;
        TDBInputControlCheckRO(nullptr, input, Value::missing(), c.colour);
        EXPECT_EQ(input.backColor(), c.expected) << c.colour.debugText().toStdString();
    }
    ui::NumberInput locked;
    locked.setReadOnly(true);
    // Only the colour for locked inputs is given here, so it has to replace the yellow.
    TDBInputControlCheckRO(nullptr, locked, Value(qint32(0x000000FF)), Value::missing());
    EXPECT_EQ(locked.backColor(), 0x000000FFu);
}

TEST_P(InputUtilsTest, AFailedCheckLeavesTheInputUnchanged)
{
    auto dc = hostControl();
    ui::DateInput input;
    input.setDataField(QStringLiteral("NoSuchField"));
    // A colour that is neither passed nor a default, so any write by the call would show.
    input.setBackColor(0x00123456u);
    TDBInputControlCheckRO(dc.get(), input, Value::missing(), Value(qint32(kGreen)));
    EXPECT_FALSE(input.readOnly());
    EXPECT_EQ(input.backColor(), 0x00123456u);
    // An overflowing colour fails its step too.
    TDBInputControlCheckRO(nullptr, input, Value(1e12), Value::missing());
    // 1e12 does not fit in 32 bits. The input is not locked, so this colour would not even be
    // used, but the failed conversion still stops the call before the default colour is set.
    EXPECT_EQ(input.backColor(), 0x00123456u);
}

// The last argument of TDBInputControlSetValue asks it to respect the read-only flag. With False a
// locked input is written or cleared all the same and stays locked. TDBInputControlGetValue
// returns its second argument in place of a Null value.
TEST_P(InputUtilsTest, NullOnAReadOnlyInputClearsItAndLeavesItReadOnly)
{
    ui::DateInput input;
    const Value day(vb::makeDate(2024, 3, 5));
    ASSERT_TRUE(TDBInputControlSetValue(input, day, false));
    input.setReadOnly(true);
    EXPECT_EQ(TDBInputControlGetValue(input, Value("none")), day);

    EXPECT_TRUE(TDBInputControlSetValue(input, Value::null(), false));
    EXPECT_TRUE(input.valueIsNull());
    EXPECT_TRUE(input.readOnly());
    EXPECT_EQ(TDBInputControlGetValue(input, Value("none")), Value("none"));
    EXPECT_TRUE(TDBInputControlGetValue(input, Value::null()).isNull());

    // Set although read-only (every caller passes False)...
    EXPECT_TRUE(TDBInputControlSetValue(input, day, false));
    EXPECT_EQ(input.value(), day);
    // ...and left alone when asked to respect it.
    EXPECT_FALSE(TDBInputControlSetValue(input, Value::null(), true));
    // The refused Null left the date in place, and the False above is how a caller learns of it.
    EXPECT_EQ(input.value(), day);
}

// Two kinds of refusal, a date before the minimum and text that is no date. Both answer False and
// keep the earlier value instead of clearing the input.
TEST_P(InputUtilsTest, ASetValueTheInputRefusesAnswersFalse)
{
    ui::DateInput input;
    input.setMinValue(Value(vb::makeDate(2024, 1, 1)));
    input.setValue(Value(vb::makeDate(2024, 2, 2)));
    EXPECT_FALSE(TDBInputControlSetValue(input, Value(vb::makeDate(2023, 1, 1)), false));
    EXPECT_FALSE(TDBInputControlSetValue(input, Value("no date"), false));
    EXPECT_EQ(input.value(), Value(vb::makeDate(2024, 2, 2)));
}

// True means the input now holds what was given, so a clamped value answers False although a
// number was stored: 30 becomes 24. Text has to be a number as a whole; 12abc clears the input and
// does not leave 12. Null clears it as well but answers True, since that is what was asked for.
TEST_P(InputUtilsTest, NumbersAreClampedToTheRangeAndReadAsValReadsThem)
{
    struct Case {
        Value value;
        Value shown; // Null: cleared
        bool asGiven;
    } cases[] = {
        {Value(12.5), Value(12.5), true},
        {Value(30), Value(24.0), false},
        {Value(-0.5), Value(0.0), false},
        {Value(24.0), Value(24.0), true},
        {Value("7.25"), Value(7.25), true},
        {Value("abc"), Value::null(), false},
        {Value("12abc"), Value::null(), false},
        {Value::null(), Value::null(), true},
        {Value(vb::makeDate(2024, 1, 1)), Value::null(), false},
    };
    for (const Case& c : cases) {
        ui::NumberInput input;
        input.setMinValue(Value(0.0));
        input.setMaxValue(Value(24.0));
        // Starts inside the range and at none of the expected results, so an input left untouched
        // would fail every case.
        input.setValue(Value(5.0));
        EXPECT_EQ(TDBInputNumberSetValue(input, c.value, false), c.asGiven) << c.value.debugText().toStdString();
        EXPECT_EQ(input.value(), c.shown) << c.value.debugText().toStdString();
    }
}

// German writes 2,5 with a comma. If the Double went through regional text, reading it back up to
// the comma would leave 2.
TEST_P(InputUtilsTest, NumbersAreReadWithAPointWhateverTheRegion)
{
    vb::ScopedRegionalLocale de(QLocale(QLocale::German, QLocale::Germany));
    ui::NumberInput input;
    EXPECT_TRUE(TDBInputNumberSetValue(input, Value(2.5), false));
    EXPECT_EQ(input.value(), Value(2.5)) << "a Double is not cut at the regional comma";
    EXPECT_TRUE(TDBInputNumberSetValue(input, Value("9.75"), false));
    EXPECT_EQ(input.value(), Value(9.75));
    // A regional text is read as Val reads it: up to the comma.
    EXPECT_TRUE(TDBInputNumberSetValue(input, Value("3,5"), false));
    // 3,5 counts as a number in this region, yet the reading stops at the comma. The call still
    // answers True, so the result does not reveal the lost half.
    EXPECT_EQ(input.value(), Value(3.0));
}

// When told to respect the flag, the number setter answers True even though it leaves the value at
// 4. TDBInputControlSetValue answers False in the same situation, so the two results cannot be
// read alike.
TEST_P(InputUtilsTest, NumberSetValueOnAReadOnlyInput)
{
    ui::NumberInput input;
    input.setValue(Value(4.0));
    input.setReadOnly(true);
    EXPECT_TRUE(TDBInputNumberSetValue(input, Value(6.0), false));
    EXPECT_EQ(input.value(), Value(6.0));
    EXPECT_TRUE(TDBInputNumberSetValue(input, Value::null(), false));
    EXPECT_TRUE(input.valueIsNull()) << "Null clears a read-only number input too";
    // Setting the value directly works on a read-only input too; the flag matters only where the
    // helper is asked to look at it.
    input.setValue(Value(4.0));
    EXPECT_TRUE(TDBInputNumberSetValue(input, Value(8.0), true));
    EXPECT_EQ(input.value(), Value(4.0));
}

TEST_P(InputUtilsTest, NumberSetUpDefaults)
{
    {
        ui::NumberInput n;
        // Formats unlike the standard ones, to tell apart a set-up that replaces them from one
        // that leaves them.
        n.setFormat(QStringLiteral("0.000"));
        n.setDisplayFormat(QStringLiteral("0.000"));
        // With no format given, the last argument decides: True brings the standard formats, clip
        // mode 1 and red negatives, False leaves the formats alone. A given format is used for
        // both editing and display. The two flags between switch the spin buttons and the
        // drop-down.
        TDBInputNumberCtlSetup(n, Value::missing(), false, false, true);
        EXPECT_EQ(n.format(), QStringLiteral("######0.##"));
        EXPECT_EQ(n.displayFormat(), QStringLiteral("£#,##0.00"));
        EXPECT_EQ(n.clipMode(), 1);
        EXPECT_EQ(n.negativeColor(), 255u);
        EXPECT_TRUE(n.highlightText());
        EXPECT_TRUE(n.errorBeep());
        EXPECT_TRUE(n.showContextMenu());
        EXPECT_EQ(n.btnPositioning(), 0);
        EXPECT_EQ(n.spinIncrement(), 1.0);
        EXPECT_TRUE(n.spinKeys());
        EXPECT_EQ(n.spinVisible(), 0);
        EXPECT_EQ(n.dropDownVisible(), 0);
        EXPECT_EQ(n.calculatorButtonStyle(), 0);
        EXPECT_EQ(n.keyClear(), QStringLiteral("{F12}"));
        // The separators in the shown text come from the region, so it is fixed before the value
        // is read back as text.
        vb::ScopedRegionalLocale en(QLocale(QLocale::English, QLocale::UnitedKingdom));
        n.setValue(Value(-1234.5));
        EXPECT_EQ(n.text(), QStringLiteral("-£1,234.50"));
        EXPECT_EQ(n.shownTextColour(), QColor(255, 0, 0));
    }
    {
        ui::NumberInput n;
        n.setFormat(QStringLiteral("0.000"));
        n.setDisplayFormat(QStringLiteral("0.000"));
        TDBInputNumberCtlSetup(n, Value::missing(), true, true, false);
        EXPECT_EQ(n.format(), QStringLiteral("0.000")) << "without a format and red the formats stay";
        EXPECT_EQ(n.displayFormat(), QStringLiteral("0.000"));
        EXPECT_EQ(n.clipMode(), 0);
        EXPECT_EQ(n.spinVisible(), 1);
        EXPECT_EQ(n.dropDownVisible(), 1);
    }
    {
        ui::NumberInput n;
        TDBInputNumberCtlSetup(n, Value("#0.0"), false, false, true);
        EXPECT_EQ(n.format(), QStringLiteral("#0.0"));
        EXPECT_EQ(n.displayFormat(), QStringLiteral("#0.0"));
        EXPECT_EQ(n.clipMode(), 0) << "a given format keeps the clip mode";
        EXPECT_EQ(n.negativeColor(), 255u);
    }
}

TEST_P(InputUtilsTest, DateAndTimeSetUpsGiveTheStandardInputs)
{
    // Today and now are put in by a key further down, so the clock has to be fixed for exact
    // results.
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(14, 5, 30)));
    QWidget window;
    // The window is the parent and deletes both inputs, so the test does not.
    auto* d = new ui::DateInput(&window);
    auto* t = new ui::TimeInput(&window);
    TDBInputDateCtlSetup(*d, QStringLiteral("dd/mm/yyyy"), true, true);
    TDBInputTimeCtlSetup(*t, QStringLiteral("hh:nn"), false);
    EXPECT_EQ(d->format(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(d->displayFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(d->calendarWeekTitles(), QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa"));
    EXPECT_EQ(d->keyClear(), QStringLiteral("{F12}"));
    EXPECT_EQ(d->keyNow(), QStringLiteral("^{N}"));
    EXPECT_EQ(d->cursorPosition(), 4);
    EXPECT_EQ(d->centuryMode(), 0);
    EXPECT_EQ(d->tabAction(), 0);
    EXPECT_EQ(d->spinVisible(), 1);
    EXPECT_EQ(d->dropDownVisible(), 1);
    EXPECT_EQ(t->format(), QStringLiteral("hh:nn"));
    EXPECT_EQ(t->cursorPosition(), 2);
    EXPECT_EQ(t->midnightMode(), 0);
    EXPECT_EQ(t->validateMode(), 0);
    EXPECT_EQ(t->spinVisible(), 0);
    EXPECT_EQ(t->keyNow(), QStringLiteral("^{N}"));

    // The keys work as set up: Ctrl+N puts today and now, F12 clears.
    window.show();
    d->lineEdit()->setFocus();
    // The key text ^{N} is SendKeys notation, where ^ stands for Ctrl; likewise {F12} names the
    // key pressed below.
    QTest::keyClick(d->lineEdit(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(d->value(), Value(vb::makeDate(2024, 6, 1)));
    EXPECT_EQ(d->text(), QStringLiteral("01/06/2024"));
    t->lineEdit()->setFocus();
    QTest::keyClick(t->lineEdit(), Qt::Key_N, Qt::ControlModifier);
    // A time alone carries 30 December 1899, day zero of a Visual Basic date. The 30 seconds stay
    // in the value though hh:nn shows only 14:05.
    EXPECT_EQ(t->value(), Value(vb::makeDate(1899, 12, 30, 14, 5, 30)));
    EXPECT_EQ(t->text(), QStringLiteral("14:05"));
    QTest::keyClick(t->lineEdit(), Qt::Key_F12);
    EXPECT_TRUE(t->valueIsNull());
}

// Without this instantiation none of the TEST_P bodies above would run.
GANTRO_DB_TEST_ENGINES(InputUtilsTest);
