// The nullable date, time and number inputs: Null, the program's and the
// operator's changes, the keys, the range and the invalid-entry event.

#include "platform/ui/Clock.h"
#include "platform/ui/DateInput.h"
#include "platform/ui/NumberInput.h"
#include "platform/ui/TimeInput.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using vb::Value;

namespace {

// Builds the date values used for setting and comparing. The time parts default to midnight, so a
// bare date also checks that an input added no time of its own.
Value date(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return Value(vb::makeDate(y, m, d, h, n, s));
}

// A time alone is carried on 30 December 1899, day zero of the Visual Basic date scale, which
// leaves just the fraction of the day: 12:00 is 0.5. A time on any other date compares as
// different.
Value timeOnly(int h, int n, int s = 0)
{
    return Value(vb::makeDate(1899, 12, 30, h, n, s));
}


// A window holding an input and a second widget to move the focus to.
template <class Input>
struct Form {
    // The window is a member and the parent of both widgets, so it deletes them with the form;
    // input and other are plain pointers into it.
    QWidget window;
    Input* input;
    QLineEdit* other;
    Form()
    {
        auto* box = new QVBoxLayout(&window);
        input = new Input(&window);
        other = new QLineEdit(&window);
        box->addWidget(input);
        box->addWidget(other);
        window.show();
        // Keyboard focus works only in an active window, so the form waits for activation before a
        // test moves the focus. The check is an EXPECT because the fatal ASSERT macros cannot be
        // used in a constructor.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Focus goes to the inner line edit, where the keys are typed, as if the operator had tabbed
    // in; the pending events are then run so the input has reacted before the test goes on.
    void enter()
    {
        input->lineEdit()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Moving the focus to the second widget is what makes the input judge and commit its text, so
    // tests call this after type() and before they check the final value.
    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Selecting the old text first makes the typed keys replace it. The keys go in one by one, so
    // the input sees every half-typed state on the way.
    void type(const QString& text)
    {
        input->lineEdit()->selectAll();
        QTest::keyClicks(input->lineEdit(), text);
    }
};

} // namespace

TEST(NullableInput, StartsEmptyAndHoldsNullAfterClearing)
{
    ui::DateInput d;
    // A new input is Null, not zero or today, so a program can tell "nothing entered" from a real
    // value.
    EXPECT_TRUE(d.valueIsNull());
    EXPECT_TRUE(d.value().isNull());
    d.setValue(date(2024, 3, 5));
    EXPECT_FALSE(d.valueIsNull());
    d.setValue(Value::null());
    EXPECT_TRUE(d.valueIsNull());
    EXPECT_EQ(d.text(), QString());
    d.setValue(date(2024, 3, 5));
    // Clearing and assigning Null must end in the same state; a value is set again first so that
    // there is something to clear.
    d.clearControl();
    EXPECT_TRUE(d.valueIsNull());
}

TEST(NullableInput, ProgramAndOperatorChangesBothRaiseValueChangedOnlyOnAChange)
{
    Form<ui::NumberInput> f;
    std::vector<Value> seen;
    QObject::connect(f.input, &ui::NullableInput::valueChanged, [&](const Value& v) { seen.push_back(v); });
    f.input->setValue(Value(2.5));
    f.input->setValue(Value(2.5)); // the same value: no change
    // Typing needs the focus, and leaving completes the entry. The typed 7 must be announced once
    // in total, not once for the key and again on leaving.
    f.enter();
    f.type(QStringLiteral("7"));
    f.leave();
    f.input->setValue(Value::null());
    // This check is fatal because the lines below index into seen; with fewer than three entries
    // they would read past its end.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Value(2.5));
    EXPECT_EQ(seen[1], Value(7.0));
    EXPECT_TRUE(seen[2].isNull());
}

TEST(NullableInput, ReadOnlyStopsTheOperatorButNotTheProgram)
{
    // The clock is fixed to a day other than the value's. If the "now" key got through, the input
    // would hold 1 June instead of 5 March and the test would notice.
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 30)));
    Form<ui::DateInput> f;
    f.input->setKeyClear(QStringLiteral("{F12}"));
    f.input->setKeyNow(QStringLiteral("^{N}"));
    f.input->setSpinVisible(1);
    f.input->setValue(date(2024, 3, 5));
    f.input->setReadOnly(true);
    f.enter();
    EXPECT_TRUE(f.input->lineEdit()->hasFocus()) << "a read-only input still takes the focus";
    QTest::keyClick(f.input->lineEdit(), Qt::Key_F12);
    QTest::keyClick(f.input->lineEdit(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(f.input->lineEdit(), Qt::Key_Up);
    QTest::keyClicks(f.input->lineEdit(), QStringLiteral("01/01/2020"));
    // Spinning counts as the operator's action even when it is called from code, so read-only
    // stops it as well, whereas setValue and clearControl below go through.
    f.input->spinUp();
    EXPECT_EQ(f.input->value(), date(2024, 3, 5));

    f.input->setValue(date(2025, 1, 2));
    EXPECT_EQ(f.input->value(), date(2025, 1, 2));
    f.input->clearControl();
    EXPECT_TRUE(f.input->valueIsNull());
    // Setting and clearing from the program must not lift the read-only state as a side effect.
    EXPECT_TRUE(f.input->readOnly());
}

TEST(NullableInput, ClearAndNowKeysFollowTheirKeyTextsAndTheClock)
{
    // The 15 seconds are there to tell the inputs apart: the date input drops the time altogether,
    // while the time input must keep it to the second.
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 30, 15)));
    Form<ui::DateInput> f;
    f.input->setKeyClear(QStringLiteral("{F12}"));
    // In the key texts "^" stands for Ctrl, so this one is answered by Ctrl+N and "{F12}" by the
    // bare key.
    f.input->setKeyNow(QStringLiteral("^{N}"));
    f.enter();
    QTest::keyClick(f.input->lineEdit(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(f.input->value(), date(2024, 6, 1)) << "the date input's now is today";
    QTest::keyClick(f.input->lineEdit(), Qt::Key_F12);
    EXPECT_TRUE(f.input->valueIsNull());

    Form<ui::TimeInput> t;
    t.input->setKeyClear(QStringLiteral("{F12}"));
    t.input->setKeyNow(QStringLiteral("^{N}"));
    t.enter();
    QTest::keyClick(t.input->lineEdit(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(t.input->value(), timeOnly(9, 30, 15));
    QTest::keyClick(t.input->lineEdit(), Qt::Key_F12);
    EXPECT_TRUE(t.input->valueIsNull());

    // Without key texts the keys do nothing.
    Form<ui::DateInput> plain;
    plain.input->setValue(date(2024, 1, 1));
    plain.enter();
    QTest::keyClick(plain.input->lineEdit(), Qt::Key_F12);
    EXPECT_EQ(plain.input->value(), date(2024, 1, 1));
}

TEST(NullableInput, ProgramValuesOutsideTheRangeOrOfAnotherKindAreRefused)
{
    ui::DateInput d;
    d.setMinValue(date(2024, 1, 1));
    d.setMaxValue(date(2034, 1, 1));
    d.setValue(date(2024, 5, 5));
    // The program gets error 380 for a value one day too early, and the same error for text that
    // is no date; the value is refused, not moved to the nearest limit as spinning does.
    EXPECT_EQ(errorNumberOf([&] { d.setValue(date(2023, 12, 31)); }), 380);
    EXPECT_EQ(errorNumberOf([&] { d.setValue(Value("not a date")); }), 380);
    EXPECT_EQ(d.value(), date(2024, 5, 5)) << "a refused value leaves the input as it was";
    // The latest day admits any time of that day.
    d.setValue(date(2034, 1, 1, 23, 59, 59));
    // The maximum was set as midnight of 1 January 2034, so a plain comparison would refuse this
    // value. The upper limit is compared by day.
    EXPECT_EQ(d.value(), date(2034, 1, 1, 23, 59, 59));

    ui::NumberInput n;
    n.setMinValue(Value(0.0));
    n.setMaxValue(Value(24.0));
    EXPECT_EQ(errorNumberOf([&] { n.setValue(Value(24.1)); }), 380);
    EXPECT_EQ(errorNumberOf([&] { n.setValue(Value("abc")); }), 380);
    // Text that reads as a number is accepted and stored as the number 12, so value() gives back a
    // number and not the text.
    n.setValue(Value("12"));
    EXPECT_EQ(n.value(), Value(12.0));
}

TEST(NullableInput, InvalidEntryRaisesTheEventAndTheCancelFlagKeepsTheOperatorInTheInput)
{
    Form<ui::DateInput> f;
    f.input->setFormat(QStringLiteral("dd/mm/yyyy"));
    f.input->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    f.input->setMinValue(date(2024, 1, 1));
    f.input->setValue(date(2024, 5, 5));
    QStringList texts;
    // The handler captures this flag by reference, so changing it later switches the second half
    // of the test to the other answer without a new connection.
    bool cancel = true;
    int lost = 0;
    QObject::connect(f.input, &ui::NullableInput::invalidEntry, [&](const QString& t, bool* c) {
        texts << t;
        *c = cancel;
    });
    QObject::connect(f.input, &ui::NullableInput::lostFocus, [&] { ++lost; });

    f.enter();
    // A proper date, but one day before the minimum: the entry can be read and is refused for its
    // range alone.
    f.type(QStringLiteral("31/12/2023"));
    f.leave();
    // leave() has already run the events once; a second pass lets through what those events may
    // have posted, such as the return of the focus.
    QApplication::processEvents();
    ASSERT_EQ(texts, QStringList{QStringLiteral("31/12/2023")});
    EXPECT_TRUE(f.input->lineEdit()->hasFocus()) << "the cancel flag keeps the operator in the input";
    EXPECT_EQ(f.input->text(), QStringLiteral("31/12/2023"));
    // The text and the value part company here: the refused text stays on screen for correction
    // while value() still gives the last accepted date.
    EXPECT_EQ(f.input->value(), date(2024, 5, 5));
    // While the operator is held in the input, the focus does not count as lost, so a program's
    // lostFocus handler does not run on an entry still being corrected.
    EXPECT_EQ(lost, 0);

    cancel = false;
    // This date does not exist at all, unlike the first one, which was out of range; both kinds of
    // refusal raise the same event.
    f.type(QStringLiteral("30/02/2024"));
    f.leave();
    QApplication::processEvents();
    // Two refusals give two events: the return of the focus and the retyping must not report the
    // first text again.
    EXPECT_EQ(texts.size(), 2);
    EXPECT_FALSE(f.input->lineEdit()->hasFocus());
    EXPECT_EQ(f.input->text(), QStringLiteral("05/05/2024")) << "without the flag the last value shows again";
    EXPECT_EQ(lost, 1);
}

TEST(NullableInput, ARefusedEntryLeavesNoHalfTypedValueBehind)
{
    // "30" in a 0..24 input reads as 3 after its first key: the refused
    // entry must not leave that 3 as the input's value.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
        Form<ui::NumberInput> f;
        f.input->setMinValue(Value(0.0));
        f.input->setMaxValue(Value(24.0));
        // The starting 5 differs from both the half-typed 3 and the refused 30, so whichever value
        // is left at the end shows where it came from.
        f.input->setValue(Value(5.0));
        std::vector<Value> seen;
        QObject::connect(f.input, &ui::NullableInput::invalidEntry, [&](const QString&, bool* c) { *c = cancel; });
        QObject::connect(f.input, &ui::NullableInput::valueChanged, [&](const Value& v) { seen.push_back(v); });
        f.enter();
        f.type(QStringLiteral("30"));
        f.leave();
        QApplication::processEvents();
        EXPECT_EQ(f.input->value(), Value(5.0));
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // announced.
        ASSERT_FALSE(seen.empty());
        // Listeners were told of the 3 while it was being typed, so they must also be told of the
        // return to 5 or they would go on working with the 3.
        EXPECT_EQ(seen.back(), Value(5.0)) << "the value put back is announced";
        // The value is 5 in both cases; the flag decides just what the operator sees.
        if (cancel)
            EXPECT_EQ(f.input->text(), QStringLiteral("30")) << "the text stays to be corrected";
        else
            EXPECT_EQ(f.input->text(), QStringLiteral("5"));
    }
}

TEST(NullableInput, EnterOnAnEntryKeptForCorrectionDoesNotReachTheDefaultButton)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "kept for correction" : "not kept");
        QDialog dialog;
        auto* box = new QVBoxLayout(&dialog);
        auto* input = new ui::NumberInput(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // A dialog presses its default button when a Return key is not used up by the focused
        // widget, so the input must consume Return while it keeps an entry for correction.
        ok->setDefault(true);
        box->addWidget(input);
        box->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        input->setMaxValue(Value(24.0));
        input->setValue(Value(5.0));
        QObject::connect(input, &ui::NullableInput::invalidEntry, [&](const QString&, bool* c) { *c = cancel; });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        input->lineEdit()->setFocus(Qt::TabFocusReason);
        input->lineEdit()->selectAll();
        QTest::keyClicks(input->lineEdit(), QStringLiteral("30"));
        // Return commits the entry without the focus moving, so the refusal has to happen inside
        // the key handling, before the dialog can see the key.
        QTest::keyClick(input->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(input->value(), Value(5.0));
        if (cancel) {
            EXPECT_EQ(dialog.result(), int(QDialog::Rejected)) << "the operator stays to correct the entry";
            // Rejected is also the result of a dialog that has not finished, so the check above
            // cannot tell an open dialog from a dismissed one; this one can.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(input->text(), QStringLiteral("30"));
        } else {
            // The value is back at 5 before the button acts, so a dialog that reads its inputs on
            // accepting gets the last good value and not 30 or 3.
            EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << "the refused entry was put back; Enter goes on";
        }
    }
}

TEST(NullableInput, TheEditPatternShowsWhileFocusedAndTheDisplayPatternOtherwise)
{
    Form<ui::NumberInput> f;
    f.input->setFormat(QStringLiteral("######0.##"));
    f.input->setDisplayFormat(QStringLiteral("£#,##0.00"));
    // The regional settings are fixed before the value is formatted, because the grouping and
    // decimal signs in the expected texts follow them. They are restored when the object goes out
    // of scope.
    vb::ScopedRegionalLocale en(QLocale(QLocale::English, QLocale::UnitedKingdom));
    f.input->setValue(Value(1234.5));
    f.leave(); // the window gave the input the focus when it was shown
    EXPECT_EQ(f.input->text(), QStringLiteral("£1,234.50"));
    f.enter();
    // The same 1234.5 loses its currency sign, grouping and padded zero for editing, and the
    // pattern's optional decimals show just the digits that are there.
    EXPECT_EQ(f.input->text(), QStringLiteral("1234.5"));
    f.leave();
    EXPECT_EQ(f.input->text(), QStringLiteral("£1,234.50"));
    f.input->setValue(Value::null());
    // Null shows as no text at all, so it cannot be mistaken for a zero amount.
    EXPECT_EQ(f.input->text(), QString());
}

TEST(NullableInput, OperatorEntryOfADateKeepsTheTimeTheProgramGave)
{
    Form<ui::DateInput> f;
    f.input->setFormat(QStringLiteral("dd/mm/yyyy"));
    // The pattern does not show the time, so the operator cannot see that it is there; an edit of
    // the day must still carry it over.
    f.input->setValue(date(2024, 5, 5, 23, 59, 59));
    f.enter();
    f.type(QStringLiteral("07/05/2024"));
    f.leave();
    EXPECT_EQ(f.input->value(), date(2024, 5, 7, 23, 59, 59));

    Form<ui::TimeInput> t;
    t.input->setFormat(QStringLiteral("hh:nn"));
    t.input->setValue(date(2024, 5, 6, 4, 0)); // an expected leave on the next day
    EXPECT_EQ(t.input->text(), QStringLiteral("04:00"));
    t.enter();
    t.type(QStringLiteral("05:15"));
    t.leave();
    // The time input keeps the part it does not show in the same way: the day, 6 May, survives and
    // just the time changes from 04:00 to 05:15.
    EXPECT_EQ(t.input->value(), date(2024, 5, 6, 5, 15));
    // Clearing drops the hidden day too. Otherwise the next typed time would be put on 6 May
    // again.
    t.input->clearControl();
    t.enter();
    t.type(QStringLiteral("17:45"));
    t.leave();
    EXPECT_EQ(t.input->value(), timeOnly(17, 45)) << "a time typed into an empty input is a time alone";
}

TEST(DateInput, ReadsDatesInTheFieldOrderOfItsPattern)
{
    struct Case {
        const char* text;
        const char* pattern;
        // True for a finished entry and false while the operator is still typing. "5/3" is taken
        // as this year's 5 March when finished, but must wait while a year may still follow.
        bool complete;
        QDate expected; // invalid: refused
    } cases[] = {
        {"25/12/2024", "dd/mm/yyyy", true, QDate(2024, 12, 25)},
        {"5/3/24", "dd/mm/yyyy", true, QDate(2024, 3, 5)},
        {"5-3-99", "dd/mm/yyyy", true, QDate(1999, 3, 5)},
        {"12/25/2024", "mm/dd/yyyy", true, QDate(2024, 12, 25)},
        {"2024-12-25", "yyyy-mm-dd", true, QDate(2024, 12, 25)},
        {"25122024", "dd/mm/yyyy", true, QDate(2024, 12, 25)},
        {"251224", "dd/mm/yy", true, QDate(2024, 12, 25)},
        {"5/3", "dd/mm/yyyy", true, QDate(2024, 3, 5)},   // this year (refDate)
        {"31/02/2024", "dd/mm/yyyy", true, QDate()},
        {"13/13/2024", "dd/mm/yyyy", true, QDate()},
        {"5 Mar 2003", "dd/mm/yyyy", true, QDate(2003, 3, 5)},
        {"abc", "dd/mm/yyyy", true, QDate()},
        // Still being typed: a one- or three-digit year, or no year, waits.
        {"5/3/202", "dd/mm/yyyy", false, QDate()},
        {"5/3", "dd/mm/yyyy", false, QDate()},
        {"5/3/2025", "dd/mm/yyyy", false, QDate(2025, 3, 5)},
    };
    for (const Case& c : cases) {
        // The last argument stands for today and supplies a missing year, so the cases do not
        // depend on the day the test runs.
        QDate out;
        const bool ok = ui::DateInput::parseDateText(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern),
                                                     c.complete, out, QDate(2024, 6, 1));
        // An invalid QDate in the table means that the text must be refused, so a single field
        // serves for both outcomes.
        EXPECT_EQ(ok, c.expected.isValid()) << c.text << " / " << c.pattern;
        if (ok) {
            EXPECT_EQ(out, c.expected) << c.text;
        }
    }
    // A named pattern takes the regional order.
    vb::ScopedRegionalLocale us(QLocale(QLocale::English, QLocale::UnitedStates));
    QDate out;
    // Success alone shows that the month was read first: in day-first order 25 would be the month
    // and the text would be refused.
    ASSERT_TRUE(ui::DateInput::parseDateText(QStringLiteral("12/25/2024"), QStringLiteral("Short Date"), true, out,
                                             QDate(2024, 1, 1)));
    EXPECT_EQ(out, QDate(2024, 12, 25));
}

TEST(TimeInput, ReadsTimesOfDay)
{
    struct Case {
        const char* text;
        // Unfinished typing is read more strictly: "9" means 09:00 once the entry is complete, but
        // before that it may be the start of "930" and is refused.
        bool complete;
        int seconds; // -1: refused
    } cases[] = {
        {"14:30", true, 14 * 3600 + 30 * 60},  {"14:30:15", true, 14 * 3600 + 30 * 60 + 15},
        {"1430", true, 14 * 3600 + 30 * 60},   {"930", true, 9 * 3600 + 30 * 60},
        {"2:30 pm", true, 14 * 3600 + 30 * 60}, {"12:05 am", true, 5 * 60},
        {"9", true, 9 * 3600},                 {"9", false, -1},
        {"24:00", true, -1},                   {"12:60", true, -1},
        {"noon", true, -1},                    {"13:00 pm", true, -1},
    };
    for (const Case& c : cases) {
        double f = 0;
        const bool ok = ui::TimeInput::parseTimeText(QString::fromUtf8(c.text), c.complete, f);
        EXPECT_EQ(ok, c.seconds >= 0) << c.text;
        if (ok) {
            // The parser gives a fraction of a day, which seldom has an exact binary form: 14:30
            // is 0.604166... Multiplying by 86400 and rounding gives whole seconds, here 52200.
            EXPECT_EQ(qRound(f * 86400), c.seconds) << c.text;
        }
    }
}

TEST(NumberInput, ReadsTheRegionalFormAndPassesOverSignsAndSeparators)
{
    double v = 0;
    {
        // The inner block ends the British settings before the German ones begin, so the two
        // scoped objects do not overlap.
        vb::ScopedRegionalLocale en(QLocale(QLocale::English, QLocale::UnitedKingdom));
        ASSERT_TRUE(ui::NumberInput::parseNumberText(QStringLiteral("£1,234.50"), v));
        EXPECT_DOUBLE_EQ(v, 1234.5);
        ASSERT_TRUE(ui::NumberInput::parseNumberText(QStringLiteral("-7.25"), v));
        EXPECT_DOUBLE_EQ(v, -7.25);
        // Trailing letters refuse the whole text; the parser does not settle for the 12 in front.
        EXPECT_FALSE(ui::NumberInput::parseNumberText(QStringLiteral("12abc"), v));
    }
    vb::ScopedRegionalLocale de(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(ui::NumberInput::parseNumberText(QStringLiteral("1.234,5"), v));
    // In German use the point groups and the comma marks the decimals, so "1.234,5" must give the
    // same 1234.5 as the British text above.
    EXPECT_DOUBLE_EQ(v, 1234.5);
}

TEST(NullableInput, SpinButtonsAndKeysStepWithinTheRange)
{
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    Form<ui::NumberInput> f;
    f.input->setSpinVisible(1);
    f.input->setMinValue(Value(0.0));
    f.input->setMaxValue(Value(2.0));
    f.input->setSpinIncrement(1.5);
    EXPECT_TRUE(f.input->spinUpButton()->isVisible());
    f.input->spinUp();
    EXPECT_EQ(f.input->value(), Value(1.5)) << "from empty the spin starts at 0";
    f.input->spinUp();
    // A full step would give 1.5 + 1.5 = 3. Spinning stops at the limit, where setValue would
    // raise an error.
    EXPECT_EQ(f.input->value(), Value(2.0)) << "held at the maximum";
    f.enter();
    QTest::keyClick(f.input->lineEdit(), Qt::Key_Down);
    // The step counts from the limit that was reached: 2 - 1.5 = 0.5.
    EXPECT_EQ(f.input->value(), Value(0.5));
    f.input->setSpinKeys(false);
    QTest::keyClick(f.input->lineEdit(), Qt::Key_Down);
    // With the keys still active, another step would end below the minimum and be held at 0, so an
    // unchanged 0.5 shows that the key was ignored.
    EXPECT_EQ(f.input->value(), Value(0.5));

    Form<ui::DateInput> d;
    d.input->setMaxValue(date(2024, 6, 2));
    d.input->spinUp();
    // The first step from empty puts in today itself and does not add a day, unlike the number
    // input, which goes straight from 0 to its first step.
    EXPECT_EQ(d.input->value(), date(2024, 6, 1)) << "from empty the date spin starts today";
    d.input->spinUp();
    d.input->spinUp();
    // Two more steps would reach 3 June, but the maximum holds the date at the 2nd.
    EXPECT_EQ(d.input->value(), date(2024, 6, 2));

    Form<ui::TimeInput> t;
    t.input->spinDown();
    EXPECT_EQ(t.input->value(), timeOnly(8, 0)) << "from empty the time spin starts at the current time";
    t.input->setValue(timeOnly(23, 59));
    t.input->spinUp();
    // One minute past 23:59 is 00:00 on the same day zero; the wrap must not carry over into the
    // date.
    EXPECT_EQ(t.input->value(), timeOnly(0, 0)) << "the time wraps at midnight";
}

TEST(DateInput, CalendarShowsTheWeekTitlesAndPicksADayWithinTheRange)
{
    Form<ui::DateInput> f;
    f.input->setCalendarWeekTitles(QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa"));
    f.input->setDropDownVisible(1);
    f.input->setMinValue(date(2024, 6, 1));
    f.input->setMaxValue(date(2024, 6, 30));
    // Noon is included so that picking a day can be seen to change the date and leave the time
    // alone.
    f.input->setValue(date(2024, 6, 10, 12, 0));
    EXPECT_TRUE(f.input->dropDownButton()->isVisible());
    f.input->dropDownButton()->click();
    // The calendar is used through this pointer below, so the test has to stop if opening the
    // drop-down did not create it.
    ASSERT_NE(f.input->calendar(), nullptr);
    EXPECT_TRUE(f.input->calendarPopup()->isVisible());
    EXPECT_EQ(f.input->calendarTitleTexts(), QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa").split(','));
    // The first day of the week has to agree with the first title, "Su", or the titles would stand
    // over the wrong columns.
    EXPECT_EQ(f.input->calendar()->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(f.input->calendar()->maximumDate(), QDate(2024, 6, 30));
    EXPECT_EQ(f.input->calendar()->selectedDate(), QDate(2024, 6, 10));
    f.input->pickDate(QDate(2024, 6, 20));
    EXPECT_FALSE(f.input->calendarPopup()->isVisible());
    EXPECT_EQ(f.input->value(), date(2024, 6, 20, 12, 0));
    f.input->pickDate(QDate(2024, 7, 20));
    // A day outside the range is passed over silently, without the error a program gets from
    // setValue, and the former date and time stay.
    EXPECT_EQ(f.input->value(), date(2024, 6, 20, 12, 0)) << "a day out of range is not taken";
}

TEST(NumberInput, NegativeValuesShowInTheNegativeColour)
{
    ui::NumberInput n;
    n.setNegativeColor(255);
    n.setValue(Value(-3.0));
    // The colour is an OLE number with red in its lowest byte, so 255 is pure red and not blue.
    EXPECT_EQ(n.shownTextColour(), QColor(255, 0, 0));
    EXPECT_EQ(n.lineEdit()->palette().color(QPalette::Text), QColor(255, 0, 0));
    n.setValue(Value(3.0));
    // The colour depends on the present value, so it has to be worked out again on each change and
    // given up once the value is no longer negative.
    EXPECT_NE(n.shownTextColour(), QColor(255, 0, 0));
}

TEST(NullableInput, BackColourTakesOleValuesAndSystemColours)
{
    ui::DateInput d;
    EXPECT_EQ(d.backColor(), ui::kOleWindowBackground);
    d.setBackColor(ui::kOleReadOnlyYellow);
    EXPECT_EQ(d.lineEdit()->palette().color(QPalette::Base), QColor(255, 255, 192));
    d.setBackColor(ui::kOleEditableGreen);
    EXPECT_EQ(d.lineEdit()->palette().color(QPalette::Base), QColor(192, 255, 192));
    d.setBackColor(ui::kOleWindowBackground);
    // The window background is a system colour, not a fixed one, so the expected value is taken
    // from the application's palette. This also shows that the green set before it does not
    // linger.
    EXPECT_EQ(d.lineEdit()->palette().color(QPalette::Base), QGuiApplication::palette().color(QPalette::Base));
}
