/*
 * Keeps three things in step: the stored value, the text in the line edit, and whether that text
 * is an entry not yet taken (textDirty_). Program calls and data binding come in through
 * setValue() or clearControl(), typing through onTextEdited() and later commitText(), special keys
 * and spin buttons through operatorSet(). All of these end in store(), the one place that
 * announces a change, and refreshText() then renders the value. The focus events caught in
 * eventFilter() switch editing_, which selects the edit or the display pattern. Derived classes
 * supply the parsing, comparing and stepping.
 */
#include "platform/ui/NullableInput.h"

#include "platform/ui/DataControl.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr long kInvalidPropertyValue = 380;

[[noreturn]] void raiseInvalidPropertyValue()
{
    throw vb::RuntimeError(kInvalidPropertyValue, QStringLiteral("Invalid property value"));
}

// The button takes no focus, so a click on it does not pull the focus out of the text and end the
// entry through onFocusOut(). It stays hidden until layoutButtons() shows it.
QToolButton* makeButton(QWidget* parent, Qt::ArrowType arrow)
{
    auto* b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setFixedWidth(16);
    // As high as the text box beside them: the input keeps a text box's height.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    b->hide();
    return b;
}
} // namespace

NullableInput::NullableInput(QWidget* parent) : QWidget(parent)
{
    edit_ = new QLineEdit(this);
    edit_->setFrame(true);
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);

    dropButton_ = makeButton(this, Qt::DownArrow);
    spinUp_ = makeButton(this, Qt::UpArrow);
    spinDown_ = makeButton(this, Qt::DownArrow);
    spinUp_->setAutoRepeat(true);
    spinDown_->setAutoRepeat(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* spinBox = new QVBoxLayout;
    spinBox->setContentsMargins(0, 0, 0, 0);
    spinBox->setSpacing(0);
    spinBox->addWidget(spinUp_);
    spinBox->addWidget(spinDown_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_, 1);
    row->addWidget(dropButton_);
    row->addLayout(spinBox);

    connect(edit_, &QLineEdit::textEdited, this, &NullableInput::onTextEdited);
    connect(spinUp_, &QToolButton::clicked, this, &NullableInput::spinUp);
    connect(spinDown_, &QToolButton::clicked, this, &NullableInput::spinDown);
    connect(dropButton_, &QToolButton::clicked, this, &NullableInput::showDropDown);
    // Inside this constructor the virtual textColour() is still the base version; a derived class
    // with its own colour rule must refresh once it is built.
    applyColours();
}

NullableInput::~NullableInput() = default;

// ---- value -------------------------------------------------------------------

void NullableInput::setValue(const vb::Value& value)
{
    if (value.isNull() || value.isEmpty()) {
        clearControl();
        return;
    }
    vb::Value v;
    // Both checks run before anything is touched, so a refusal keeps the value, the text and even
    // a half-typed entry.
    if (!coerce(value, v) || !inRange(v))
        raiseInvalidPropertyValue();
    textDirty_ = false;
    store(v);
    refreshText();
}

void NullableInput::clearControl()
{
    textDirty_ = false;
    store(vb::Value::null());
    refreshText();
}

void NullableInput::setMinValue(const vb::Value& v)
{
    // Null or Empty lifts the limit. The value already held is not measured against a new limit;
    // only later entries are.
    vb::Value c = vb::Value::null();
    if (!v.isNull() && !v.isEmpty() && !coerce(v, c))
        raiseInvalidPropertyValue();
    min_ = c;
    rangeChanged();
}

void NullableInput::setMaxValue(const vb::Value& v)
{
    vb::Value c = vb::Value::null();
    if (!v.isNull() && !v.isEmpty() && !coerce(v, c))
        raiseInvalidPropertyValue();
    max_ = c;
    rangeChanged();
}

// A date passes unchanged, a text must first satisfy IsDate, and a number goes straight to CDate.
// A conversion that throws counts as a refusal, so callers need only test the result.
bool NullableInput::coerceDate(const vb::Value& in, vb::Value& out)
{
    try {
        if (in.isDate()) {
            out = in;
            return true;
        }
        if (in.isString() && !vb::IsDate(in))
            return false;
        if (!in.isString() && !in.isNumberKind())
            return false;
        out = vb::Value(vb::CDate(in));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Both limits are inclusive and a Null limit leaves that side open: with a minimum of 1 and no
// maximum, 0 fails while 1 and 5000 pass. Null is in range, since an empty input is allowed.
bool NullableInput::inRange(const vb::Value& v) const
{
    if (v.isNull())
        return true;
    if (!min_.isNull() && compareValues(v, min_) < 0)
        return false;
    if (!max_.isNull() && compareValues(v, max_) > 0)
        return false;
    return true;
}

QString NullableInput::text() const
{
    return edit_->text();
}

void NullableInput::store(const vb::Value& v)
{
    // An identical value stops here, so showing the same row again or retyping the same number
    // raises no valueChanged.
    if (value_.identical(v))
        return;
    value_ = v;
    emit valueChanged(value_);
}

// ---- binding -------------------------------------------------------------------

void NullableInput::setDataField(const QString& f)
{
    dataField_ = f;
    if (dataSource_)
        showBoundValue();
}

DataControl* NullableInput::dataSource() const
{
    return dataSource_.data();
}

void NullableInput::setDataSource(DataControl* source)
{
    // The old source is let go first; otherwise its moves would still refill the input after a
    // rebind. Unbinding leaves the last value on show.
    disconnect(sourceMoved_);
    disconnect(sourceRows_);
    dataSource_ = source;
    if (!source)
        return;
    sourceMoved_ = connect(source, &DataControl::moveComplete, this, &NullableInput::showBoundValue);
    sourceRows_ = connect(source, &DataControl::rowsChanged, this, &NullableInput::showBoundValue);
    showBoundValue();
}

void NullableInput::showBoundValue()
{
    if (!dataSource_ || dataField_.isEmpty())
        return;
    try {
        setValue(dataSource_->currentValue(dataField_));
    } catch (const std::exception&) {
        // A failed read and a value that setValue() refuses end alike, in an empty input, and no
        // exception escapes into the signal that called this.
        clearControl();
    }
}

// ---- look and lock -------------------------------------------------------------

void NullableInput::setReadOnly(bool on)
{
    if (readOnly_ == on)
        return;
    readOnly_ = on;
    edit_->setReadOnly(on);
    spinUp_->setEnabled(!on);
    spinDown_->setEnabled(!on);
    dropButton_->setEnabled(!on);
    emit readOnlyChanged(on);
}

void NullableInput::setBackColor(quint32 ole)
{
    backColor_ = ole;
    applyColours();
}

QColor NullableInput::textColour() const
{
    return oleColor(0x80000008u);
}

void NullableInput::applyColours()
{
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, oleColor(backColor_));
    p.setColor(QPalette::Text, textColour());
    edit_->setPalette(p);
}

void NullableInput::setShowContextMenu(bool on)
{
    showContextMenu_ = on;
    edit_->setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void NullableInput::setFormat(const QString& f)
{
    format_ = f;
    // A pattern changed in the middle of an entry must not overwrite what is being typed; the new
    // pattern applies at the next refresh.
    if (!textDirty_)
        refreshText();
}

void NullableInput::setDisplayFormat(const QString& f)
{
    displayFormat_ = f;
    if (!textDirty_)
        refreshText();
}

void NullableInput::setSpinVisible(int v)
{
    spinVisible_ = v;
    layoutButtons();
}

void NullableInput::setDropDownVisible(int v)
{
    dropDownVisible_ = v;
    layoutButtons();
}

void NullableInput::setKeyClear(const QString& keys)
{
    keyClear_ = keys;
    // The text is kept for the getter and translated once here, so handleKey() compares ready-made
    // sequences.
    clearSeq_ = keySequenceFromKeysText(keys);
}

void NullableInput::setKeyNow(const QString& keys)
{
    keyNow_ = keys;
    nowSeq_ = keySequenceFromKeysText(keys);
}

void NullableInput::layoutButtons()
{
    spinUp_->setVisible(spinVisible_ != 0);
    spinDown_->setVisible(spinVisible_ != 0);
    dropButton_->setVisible(dropDownVisible_ != 0);
}

QSize NullableInput::sizeHint() const
{
    QSize s = edit_->sizeHint();
    // The two spin buttons stand one above the other, so they add the width of one.
    if (spinVisible_)
        s.rwidth() += spinUp_->width();
    if (dropDownVisible_)
        s.rwidth() += dropButton_->width();
    return s;
}

// ---- text ----------------------------------------------------------------------

QString NullableInput::formatted(const vb::Value& v, bool forEdit) const
{
    if (v.isNull())
        return QString();
    QString pattern = forEdit ? format_ : displayFormat_;
    // Each pattern stands in for the other before the default is used: with only Format set, the
    // input looks the same with and without focus.
    if (pattern.isEmpty())
        pattern = forEdit ? displayFormat_ : format_;
    if (pattern.isEmpty())
        pattern = defaultPattern();
    return vb::Format(v, pattern);
}

void NullableInput::refreshText()
{
    const QString t = formatted(value_, editing_);
    // Setting equal text would still move the caret and drop the selection. setText() does not
    // raise textEdited, so a refresh never counts as typing.
    if (edit_->text() != t)
        edit_->setText(t);
    applyColours();
}

void NullableInput::onTextEdited(const QString& text)
{
    // Only the first keystroke of an entry records the value to return to. With 12 held and a
    // maximum of 20, typing "30" stores 3 at the first digit and ignores the second; commitText()
    // then refuses 30 and puts back 12, not 3.
    if (!textDirty_)
        editStart_ = value_;
    textDirty_ = true;
    if (text.trimmed().isEmpty()) {
        store(vb::Value::null());
        return;
    }
    vb::Value v;
    if (parseText(text.trimmed(), false, v) && inRange(v))
        store(v);
}

bool NullableInput::commitText()
{
    bool cancelled = false;
    if (!textDirty_)
        return true;
    const QString t = edit_->text().trimmed();
    vb::Value v = vb::Value::null();
    if (t.isEmpty() || (parseText(t, true, v) && inRange(v))) {
        textDirty_ = false;
        store(v);
        refreshText();
        return true;
    }
    // The text read as a value while it was typed ("3" of "30"): a refused
    // entry takes none of it.
    store(editStart_);
    if (errorBeep_)
        QApplication::beep();
    // The slot writes through a pointer to a local variable, so it must be connected directly; a
    // queued call would come too late. The refused text is still in the line edit at this point.
    emit invalidEntry(edit_->text(), &cancelled);
    // textDirty_ stays set here. Callers read it to tell an entry kept for correction from one
    // that was replaced, and editStart_ survives further typing.
    if (cancelled)
        return false;
    textDirty_ = false;
    refreshText();
    return false;
}

bool NullableInput::operatorSet(const vb::Value& v)
{
    if (readOnly_)
        return false;
    if (!v.isNull() && !inRange(v))
        return false;
    textDirty_ = false;
    store(v);
    refreshText();
    // refreshText() may have replaced the text and lost the selection, so it is made again for the
    // next keystroke to overwrite.
    if (editing_ && highlightText_)
        edit_->selectAll();
    return true;
}

// ---- the operator's actions ------------------------------------------------------

void NullableInput::spinUp()
{
    if (readOnly_)
        return;
    // The typed text is settled first, so the step starts from what the operator sees.
    if (textDirty_)
        commitText();
    vb::Value v = stepped(value_, +1);
    // Clamping lets a step that overshoots land on the limit, where operatorSet() would refuse it:
    // 9.5 plus 1 with a maximum of 10 gives 10. The second test lifts a start from Null up to the
    // minimum.
    if (!max_.isNull() && compareValues(v, max_) > 0)
        v = max_;
    if (!min_.isNull() && compareValues(v, min_) < 0)
        v = min_;
    operatorSet(v);
}

void NullableInput::spinDown()
{
    if (readOnly_)
        return;
    if (textDirty_)
        commitText();
    vb::Value v = stepped(value_, -1);
    if (!min_.isNull() && compareValues(v, min_) < 0)
        v = min_;
    if (!max_.isNull() && compareValues(v, max_) > 0)
        v = max_;
    operatorSet(v);
}

void NullableInput::operatorClear()
{
    operatorSet(vb::Value::null());
}

void NullableInput::operatorNow()
{
    operatorSet(nowValue());
}

void NullableInput::showDropDown() {}

// ---- events ----------------------------------------------------------------------

bool NullableInput::handleKey(QKeyEvent* e)
{
    // True means the key is used up and never reaches the line edit. The clear and now keys are
    // tested first, so they win over the spin and drop-down keys. They are used up in a read-only
    // input too, though operatorSet() then changes nothing.
    if (keyEventMatches(e, clearSeq_)) {
        operatorClear();
        return true;
    }
    if (keyEventMatches(e, nowSeq_)) {
        operatorNow();
        return true;
    }
    // Alt is excluded so that Alt+Down falls through to the drop-down test below.
    const bool plain = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (spinKeys_ && plain && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        e->key() == Qt::Key_Up ? spinUp() : spinDown();
        return true;
    }
    if (dropDownVisible_ && (e->key() == Qt::Key_F4 || ((e->modifiers() & Qt::AltModifier) && e->key() == Qt::Key_Down))) {
        showDropDown();
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Taken here; the key goes on to the dialog's default button, unless
        // the entry was refused and kept for the operator to correct.
        if (!commitText() && textDirty_)
            return true;
        return false;
    }
    return false;
}

void NullableInput::onFocusOut()
{
    // A slot called during commitText() may open a message box and cause another focus change; the
    // flag keeps that from committing the same entry twice.
    if (inFocusOut_)
        return;
    inFocusOut_ = true;
    bool accepted = true;
    if (textDirty_)
        accepted = commitText();
    if (!accepted && textDirty_) {
        // Refused with the cancel flag set: the operator stays to correct it.
        QTimer::singleShot(0, edit_, [this] { edit_->setFocus(Qt::OtherFocusReason); });
        inFocusOut_ = false;
        return;
    }
    // An entry refused without the cancel flag also arrives here, its old value already restored.
    // editing_ must be off before the refresh, or the edit pattern would stay on show.
    editing_ = false;
    refreshText();
    inFocusOut_ = false;
    emit lostFocus();
}

bool NullableInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        switch (event->type()) {
        case QEvent::FocusIn: {
            editing_ = true;
            if (!textDirty_)
                refreshText();
            // Selecting waits for the event loop, because the mouse press that brings the focus
            // would otherwise place the caret afterwards and undo the selection.
            if (highlightText_)
                QTimer::singleShot(0, edit_, [this] { edit_->selectAll(); });
            else if (cursorPosition_ == 4)
                edit_->end(false);
            else if (cursorPosition_ == 0)
                edit_->home(false);
            break;
        }
        case QEvent::FocusOut: {
            auto* fe = static_cast<QFocusEvent*>(event);
            // A popup such as the text box's own menu takes the focus only for a while, so the
            // entry goes on.
            if (fe->reason() != Qt::PopupFocusReason)
                onFocusOut();
            break;
        }
        case QEvent::KeyPress:
            if (handleKey(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
