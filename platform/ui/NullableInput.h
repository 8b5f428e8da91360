#pragma once
// NullableInput: what the date, time and number inputs share — our stand-in
// for the common part of the True DBInput controls. An input holds a value or
// none (Null); the operator types it in the edit pattern (Format), and it is
// shown in the display pattern (DisplayFormat) while the input has no focus.
// Both patterns are VB Format patterns, rendered by vb::Format.
//
// Who may change what:
//   - ReadOnly governs the operator only: typing, the clear and now keys, the
//     spin buttons and keys, and the drop-down. The program's setValue() and
//     clearControl() work whatever ReadOnly says. A read-only input still
//     takes the focus, so its text can be selected and copied.
//   - setValue() refuses (RuntimeError 380, "Invalid property value") a value
//     of the wrong kind or outside MinValue..MaxValue, and leaves the input as
//     it was; Null and Empty clear it.
//
// The operator's entry: a text that reads as a value within the range is
// taken as it is typed. When the operator leaves the input (or presses
// Enter) with a text that does not read or is out of range, invalidEntry is
// raised with a cancel flag: set it to keep the operator in the input with
// the text to correct; left False, the input shows its last value again.
// Either way the value is the one from before the typing began; Enter on an
// entry kept for correction does not reach the dialog's default button. A blank
// text clears the input.
//
// valueChanged fires for every change of the value, by the operator or by the
// program alike; lostFocus when the focus has left the input (after the entry
// was taken or refused).
//
// Vendor members by name: ReadOnly, DataField, BackColor, Value, ValueIsNull,
// ClearControl, MinValue, MaxValue, Format, DisplayFormat, HighlightText,
// ClipMode, ErrorBeep, TabAction, ShowContextMenu, CursorPosition,
// BtnPositioning, NegativeColor (number input), and the sub-objects Spin
// (Increment, SpinKeys, Position, Visible -> spinIncrement, spinKeys,
// spinPosition, spinVisible), DropDown (Position, Visible -> dropDownPosition,
// dropDownVisible), Key (Clear, Now -> keyClear, keyNow). The date input adds
// CenturyMode and Calendar.WeekTitles, the time input MidnightMode and
// ValidateMode, the number input Calculator.ButtonStyle.
//
// ClipMode, TabAction, BtnPositioning, Spin.Position, DropDown.Position,
// CenturyMode, MidnightMode, ValidateMode and Calculator.ButtonStyle are kept
// as set; nothing here depends on them. CursorPosition 0 puts the caret at
// the start and 4 at the end when the input takes the focus, HighlightText
// selects the whole text then, ErrorBeep beeps on a refused entry and
// ShowContextMenu offers the text box's menu.

#include "platform/vb/Value.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ui {

class DataControl;

class NullableInput : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(quint32 backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QString format READ format WRITE setFormat)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(bool highlightText READ highlightText WRITE setHighlightText)
    Q_PROPERTY(int clipMode READ clipMode WRITE setClipMode)
    Q_PROPERTY(bool errorBeep READ errorBeep WRITE setErrorBeep)
    Q_PROPERTY(int tabAction READ tabAction WRITE setTabAction)
    Q_PROPERTY(bool showContextMenu READ showContextMenu WRITE setShowContextMenu)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition)
    Q_PROPERTY(int btnPositioning READ btnPositioning WRITE setBtnPositioning)
    Q_PROPERTY(double spinIncrement READ spinIncrement WRITE setSpinIncrement)
    Q_PROPERTY(bool spinKeys READ spinKeys WRITE setSpinKeys)
    Q_PROPERTY(int spinPosition READ spinPosition WRITE setSpinPosition)
    Q_PROPERTY(int spinVisible READ spinVisible WRITE setSpinVisible)
    Q_PROPERTY(int dropDownPosition READ dropDownPosition WRITE setDropDownPosition)
    Q_PROPERTY(int dropDownVisible READ dropDownVisible WRITE setDropDownVisible)
    Q_PROPERTY(QString keyClear READ keyClear WRITE setKeyClear)
    Q_PROPERTY(QString keyNow READ keyNow WRITE setKeyNow)
    Q_PROPERTY(QString text READ text)

public:
    ~NullableInput() override;

    // ---- value ---------------------------------------------------------------
    vb::Value value() const { return value_; }        // Null when empty
    void setValue(const vb::Value& value);            // see above
    bool valueIsNull() const { return value_.isNull(); }
    void clearControl();                              // empties the input
    vb::Value minValue() const { return min_; }
    vb::Value maxValue() const { return max_; }
    void setMinValue(const vb::Value& v);             // RuntimeError 380 for a wrong kind
    void setMaxValue(const vb::Value& v);
    // Whether a value of the input's kind lies within MinValue..MaxValue.
    virtual bool inRange(const vb::Value& v) const;
    // The text the input shows now (the edit pattern while focused).
    QString text() const;

    // ---- look and lock -------------------------------------------------------
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    QString dataField() const { return dataField_; }
    void setDataField(const QString& f);
    // Binds the input to a data control: it then shows DataField of the
    // current row and follows every move, Filter, Sort and replacement of
    // the recordset (Null at BOF/EOF, and for a value the input refuses).
    // The binding only shows: the forms read the operator's entry themselves.
    // nullptr unbinds.
    DataControl* dataSource() const;
    void setDataSource(DataControl* source);
    // OLE colour (BGR or a system colour index); window background by default.
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 ole);

    // ---- patterns and settings -------------------------------------------------
    QString format() const { return format_; }
    void setFormat(const QString& f);
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& f);
    bool highlightText() const { return highlightText_; }
    void setHighlightText(bool on) { highlightText_ = on; }
    int clipMode() const { return clipMode_; }
    void setClipMode(int m) { clipMode_ = m; }
    bool errorBeep() const { return errorBeep_; }
    void setErrorBeep(bool on) { errorBeep_ = on; }
    int tabAction() const { return tabAction_; }
    void setTabAction(int a) { tabAction_ = a; }
    bool showContextMenu() const { return showContextMenu_; }
    void setShowContextMenu(bool on);
    // The caret's place when the input takes the focus: 0 the start, 4 the
    // end of the text; other values keep Qt's own placement.
    int cursorPosition() const { return cursorPosition_; }
    void setCursorPosition(int p) { cursorPosition_ = p; }
    int btnPositioning() const { return btnPositioning_; }
    void setBtnPositioning(int p) { btnPositioning_ = p; }

    double spinIncrement() const { return spinIncrement_; }
    void setSpinIncrement(double v) { spinIncrement_ = v; }
    bool spinKeys() const { return spinKeys_; }
    void setSpinKeys(bool on) { spinKeys_ = on; }
    int spinPosition() const { return spinPosition_; }
    void setSpinPosition(int p) { spinPosition_ = p; }
    int spinVisible() const { return spinVisible_; }
    void setSpinVisible(int v);
    int dropDownPosition() const { return dropDownPosition_; }
    void setDropDownPosition(int p) { dropDownPosition_ = p; }
    int dropDownVisible() const { return dropDownVisible_; }
    void setDropDownVisible(int v);
    // Key texts: "{F12}" empties, "^{N}" puts now (see KeyCodes.h).
    QString keyClear() const { return keyClear_; }
    void setKeyClear(const QString& keys);
    QString keyNow() const { return keyNow_; }
    void setKeyNow(const QString& keys);

    // ---- the operator's actions (no effect while read-only) ------------------------
    void spinUp();
    void spinDown();
    void operatorClear();
    void operatorNow();
    virtual void showDropDown();
    // Takes the typed text as the operator's entry, as leaving the input does;
    // false when it was refused (invalidEntry raised).
    bool commitText();

    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* spinUpButton() const { return spinUp_; }
    QToolButton* spinDownButton() const { return spinDown_; }
    QToolButton* dropDownButton() const { return dropButton_; }

    QSize sizeHint() const override;

signals:
    void valueChanged(const vb::Value& value);
    // The operator's entry does not read or is out of range; set *cancel to
    // keep the operator in the input.
    void invalidEntry(const QString& text, bool* cancel);
    void lostFocus();
    void readOnlyChanged(bool readOnly);

protected:
    explicit NullableInput(QWidget* parent);

    // ---- what each kind decides ----------------------------------------------
    // A program's value in the input's kind; false for a value it cannot take.
    virtual bool coerce(const vb::Value& in, vb::Value& out) const = 0;
    // The date and time inputs' rule: a date, a number, or a text that reads
    // as a date.
    static bool coerceDate(const vb::Value& in, vb::Value& out);
    // The operator's text, read in the edit pattern; the value replaces what
    // the input shows and keeps the rest of the current value (a date input
    // keeps the time of day, a time input the day). complete=false asks for
    // a text still being typed: it reads only when it is unambiguous.
    virtual bool parseText(const QString& text, bool complete, vb::Value& out) const = 0;
    // The value moved by steps spin increments (from Null: a starting value).
    virtual vb::Value stepped(const vb::Value& current, int steps) const = 0;
    // What the now key puts in.
    virtual vb::Value nowValue() const = 0;
    // The pattern used when Format or DisplayFormat is empty.
    virtual QString defaultPattern() const = 0;
    // Compares two values of the kind (-1, 0, 1).
    virtual int compareValues(const vb::Value& a, const vb::Value& b) const = 0;
    // The colour of the shown text (the number input shows negatives red).
    virtual QColor textColour() const;
    virtual void rangeChanged() {}

    QString formatted(const vb::Value& v, bool forEdit) const;
    void refreshText();
    // The operator's change: taken unless read-only; false when refused.
    bool operatorSet(const vb::Value& v);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void store(const vb::Value& v);
    void applyColours();
    void layoutButtons();
    void onTextEdited(const QString& text);
    void onFocusOut();
    bool handleKey(QKeyEvent* event);

    void showBoundValue();

    QPointer<DataControl> dataSource_;
    QMetaObject::Connection sourceMoved_;
    QMetaObject::Connection sourceRows_;
    QLineEdit* edit_ = nullptr;
    QToolButton* spinUp_ = nullptr;
    QToolButton* spinDown_ = nullptr;
    QToolButton* dropButton_ = nullptr;

    vb::Value value_ = vb::Value::null();
    vb::Value editStart_ = vb::Value::null(); // the value when the typing began
    vb::Value min_ = vb::Value::null();
    vb::Value max_ = vb::Value::null();
    bool readOnly_ = false;
    QString dataField_;
    quint32 backColor_ = 0x80000005u;
    QString format_;
    QString displayFormat_;
    bool highlightText_ = false;
    int clipMode_ = 0;
    bool errorBeep_ = false;
    int tabAction_ = 0;
    bool showContextMenu_ = true;
    int cursorPosition_ = 0;
    int btnPositioning_ = 0;
    double spinIncrement_ = 1;
    bool spinKeys_ = true;
    int spinPosition_ = 0;
    int spinVisible_ = 0;
    int dropDownPosition_ = 0;
    int dropDownVisible_ = 0;
    QString keyClear_;
    QString keyNow_;
    QKeySequence clearSeq_;
    QKeySequence nowSeq_;
    bool editing_ = false;
    bool textDirty_ = false;
    bool inFocusOut_ = false;
};

} // namespace ui
