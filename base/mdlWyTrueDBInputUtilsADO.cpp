/*
 * Gives the date, time and number inputs a common read-only rule, value handling and set-up. Steps
 * whose errors do not matter to the result go through quietStep, which reports and clears each one
 * before the next runs. Where the outcome decides what happens next, the procedures use the trap
 * directly and look at failed() themselves. The three set-up procedures share helpers for formats,
 * spinning and shortcut keys.
 */
#include "base/mdlWyTrueDBInputUtilsADO.h"

#include "base/ErrTrap.h"
#include "base/WyBoundFieldLock.h"
#include "base/WyOleColourArg.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "platform/vb/Conversions.h"

namespace mdlWyTrueDBInputUtilsADO {

namespace {
// Nothing shown, nothing logged.
void reportQuietly(ErrTrap& trap, const char* location)
{
    if (trap.failed())
        trap.report(QString::fromLatin1(location), vb::Value::missing(), vb::Value(true), true);
    // Without this the trap would still hold the old error when the next step is run and reported.
    trap.clear();
}

// Runs each step; an error is reported quietly and the next step runs.
template <class F>
void quietStep(ErrTrap& trap, const char* location, F&& f)
{
    if (!trap.step(std::forward<F>(f)))
        reportQuietly(trap, location);
}

// The number a value's text reads as, as Val reads it: a number kind is
// written with a point first, so the regional separator never cuts it short.
double valNumber(const vb::Value& value)
{
    // With a comma as the regional separator, 2.5 would turn into "2,5" and Val would stop at 2.
    // 17 significant digits are enough to bring any double back unchanged. A Boolean goes by its
    // text instead, and Val finds no digits in "True", giving 0.
    if (value.isNumberKind() && !value.isBoolean())
        return vb::Val(QString::number(vb::CDbl(value), 'g', 17));
    return vb::Val(vb::CStr(value));
}
} // namespace

// Gathers all the facts before touching the input, so a failed check leaves both lock and colour
// as they were.
void TDBInputControlCheckRO(ui::DataControl* dataControl, ui::NullableInput& input, const vb::Value& readOnlyColour,
                            const vb::Value& normalColour)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    quint32 readOnly = kReadOnlyColourDefault, normal = kNormalColourDefault;
    bool locked = false, fieldReadOnly = false;
    QString field;
    trap.step([&] {
        readOnly = WyOleColourArg::colourOrDefault(readOnlyColour, kReadOnlyColourDefault);
        normal = WyOleColourArg::colourOrDefault(normalColour, kNormalColourDefault);
    });
    trap.step([&] { locked = input.readOnly(); });
    trap.step([&] { field = input.dataField(); });
    trap.step([&] { fieldReadOnly = WyBoundFieldLock::fieldIsReadOnly(dataControl, field); });
    if (trap.failed()) {
        reportQuietly(trap, "TDBInputControlCheckRO");
        return;
    }
    // The input's own lock is kept, so repeated calls can add a lock but do not lift one.
    locked = locked || fieldReadOnly;
    input.setReadOnly(locked);
    input.setBackColor(locked ? readOnly : normal);
}

// The result starts as the default and is replaced once a value has been read, so a failing read
// gives the default too.
vb::Value TDBInputControlGetValue(ui::NullableInput& input, const vb::Value& defaultValue)
{
    ErrTrap trap;
    vb::Value result = defaultValue;
    quietStep(trap, "TDBInputControlGetValue", [&] {
        if (!input.valueIsNull())
            result = input.value();
    });
    return result;
}

// The steps keep their errors in the trap instead of clearing them, because the single failed()
// test at the end must see an error from any of them to return False.
bool TDBInputControlSetValue(ui::NullableInput& input, const vb::Value& value, bool respectReadOnly)
{
    ErrTrap trap;
    bool canSet = true;
    trap.step([&] {
        if (respectReadOnly && input.readOnly())
            canSet = false;
    });
    if (canSet) {
        if (value.isNull()) {
            // Clearing needs ReadOnly off for a moment. Putting it back is a step of its own, so
            // it runs even when the clearing failed and the input does not stay unlocked.
            bool wasReadOnly = false;
            trap.step([&] { wasReadOnly = input.readOnly(); });
            trap.step([&] { input.setReadOnly(false); });
            trap.step([&] { input.clearControl(); });
            trap.step([&] { input.setReadOnly(wasReadOnly); });
        } else {
            trap.step([&] { input.setValue(value); });
        }
    }
    if (trap.failed()) {
        reportQuietly(trap, "TDBInputControlSetValue");
        return false;
    }
    return canSet;
}

// Settles the value first and writes it second; v left Null means "clear". With limits 0 and 100,
// 150 is written as 100 and gives False, "abc" clears the input and gives False, and Null clears
// it and gives True.
bool TDBInputNumberSetValue(ui::NumberInput& input, const vb::Value& value, bool respectReadOnly)
{
    ErrTrap trap;
    bool asGiven = true;
    vb::Value v = vb::Value::null();
    quietStep(trap, "TDBInputNumberSetValue", [&] {
        if (mdlWyBaseNumberUtils::NumIsNumber(value)) {
            double n = valNumber(value);
            const vb::Value lo = input.minValue(), hi = input.maxValue();
            // A Null limit leaves that side open.
            if (!lo.isNull() && n < vb::CDbl(lo)) {
                n = vb::CDbl(lo);
                asGiven = false;
            } else if (!hi.isNull() && n > vb::CDbl(hi)) {
                n = vb::CDbl(hi);
                asGiven = false;
            }
            v = vb::Value(n);
        } else if (!value.isNull()) {
            asGiven = false;
        }
    });
    quietStep(trap, "TDBInputNumberSetValue", [&] {
        if (respectReadOnly && input.readOnly())
            return;
        if (v.isNull())
            input.clearControl();
        else
            input.setValue(v);
    });
    return asGiven;
}

namespace {
// The edit settings the date and time inputs share, from ClipMode to
// CursorPosition.
void dateTimeEditing(ErrTrap& trap, const char* here, ui::NullableInput& input, const QString& format,
                     int cursorPosition)
{
    // The same format serves for editing and for display, so the text does not change shape when
    // the input gets the focus.
    quietStep(trap, here, [&] { input.setClipMode(0); });
    quietStep(trap, here, [&] { input.setFormat(format); });
    quietStep(trap, here, [&] { input.setDisplayFormat(format); });
    quietStep(trap, here, [&] { input.setErrorBeep(true); });
    quietStep(trap, here, [&] { input.setTabAction(0); });
    quietStep(trap, here, [&] { input.setShowContextMenu(true); });
    quietStep(trap, here, [&] { input.setCursorPosition(cursorPosition); });
}

// F12 clears the input and Ctrl+N puts the current date or time.
void clearAndNowKeys(ErrTrap& trap, const char* here, ui::NullableInput& input)
{
    // In this key notation the braces enclose a key's name and the caret stands for Ctrl.
    quietStep(trap, here, [&] { input.setKeyClear(QStringLiteral("{F12}")); });
    quietStep(trap, here, [&] { input.setKeyNow(QStringLiteral("^{N}")); });
}

// The spin buttons and keys, one step at a time.
void spinSettings(ErrTrap& trap, const char* here, ui::NullableInput& input, bool spinVisible)
{
    quietStep(trap, here, [&] { input.setSpinIncrement(1); });
    quietStep(trap, here, [&] { input.setSpinKeys(true); });
    quietStep(trap, here, [&] { input.setSpinPosition(0); });
    quietStep(trap, here, [&] { input.setSpinVisible(spinVisible ? 1 : 0); });
}
} // namespace

// The order matters at the end: the negativeRed block must follow the general settings, since it
// replaces the clip mode set near the top. A given format wins over the built-in money format;
// negativeRed then adds the colour alone.
void TDBInputNumberCtlSetup(ui::NumberInput& input, const vb::Value& format, bool spinVisible, bool dropDownVisible,
                            bool negativeRed)
{
    const char* here = "TDBInputNumberCtlSetup";
    const bool hasFormat = !format.isMissing();
    ErrTrap trap;
    quietStep(trap, here, [&] { input.setHighlightText(true); });
    quietStep(trap, here, [&] { input.setClipMode(0); });
    // Without a format both settings stay as the input has them, unless the negativeRed block
    // fills them in.
    if (hasFormat) {
        quietStep(trap, here, [&] { input.setFormat(vb::CStr(format)); });
        quietStep(trap, here, [&] { input.setDisplayFormat(vb::CStr(format)); });
    }
    quietStep(trap, here, [&] { input.setErrorBeep(true); });
    quietStep(trap, here, [&] { input.setShowContextMenu(true); });
    quietStep(trap, here, [&] { input.setBtnPositioning(0); });
    spinSettings(trap, here, input, spinVisible);
    quietStep(trap, here, [&] { input.setDropDownPosition(0); });
    quietStep(trap, here, [&] { input.setDropDownVisible(dropDownVisible ? 1 : 0); });
    quietStep(trap, here, [&] { input.setCalculatorButtonStyle(0); });
    quietStep(trap, here, [&] { input.setKeyClear(QStringLiteral("{F12}")); });
    if (negativeRed) {
        // OLE colours keep red in the lowest byte, so 255 is pure red.
        quietStep(trap, here, [&] { input.setNegativeColor(255); });
        if (!hasFormat) {
            quietStep(trap, here, [&] { input.setClipMode(1); });
            // Editing and display differ here: 1234.5 is shown as £1,234.50 but typed without the
            // pound sign and the thousands separator.
            quietStep(trap, here, [&] { input.setFormat(QStringLiteral("######0.##")); });
            quietStep(trap, here, [&] { input.setDisplayFormat(QStringLiteral("£#,##0.00")); });
        }
    }
}

// Everything but the format and the two visibility flags is fixed, so all date inputs set up here
// behave alike. A setting the input rejects is passed over and the rest still apply.
void TDBInputDateCtlSetup(ui::DateInput& input, const QString& format, bool spinVisible, bool dropDownVisible)
{
    const char* here = "TDBInputDateCtlSetup";
    ErrTrap trap;
    quietStep(trap, here, [&] { input.setCenturyMode(0); });
    dateTimeEditing(trap, here, input, format, 4);
    quietStep(trap, here, [&] { input.setBtnPositioning(0); });
    spinSettings(trap, here, input, spinVisible);
    quietStep(trap, here, [&] { input.setDropDownPosition(0); });
    quietStep(trap, here, [&] { input.setDropDownVisible(dropDownVisible ? 1 : 0); });
    quietStep(trap, here, [&] { input.setCalendarWeekTitles(QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa")); });
    clearAndNowKeys(trap, here, input);
}

// Shares the editing, spin and key helpers with the date input, but has no drop-down to set up and
// passes its own cursor position.
void TDBInputTimeCtlSetup(ui::TimeInput& input, const QString& format, bool spinVisible)
{
    const char* here = "TDBInputTimeCtlSetup";
    ErrTrap trap;
    dateTimeEditing(trap, here, input, format, 2);
    quietStep(trap, here, [&] { input.setMidnightMode(0); });
    quietStep(trap, here, [&] { input.setValidateMode(0); });
    spinSettings(trap, here, input, spinVisible);
    clearAndNowKeys(trap, here, input);
}

} // namespace mdlWyTrueDBInputUtilsADO
