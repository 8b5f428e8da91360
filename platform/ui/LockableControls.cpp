/*
 * Text, combo and check boxes that can be coloured or locked from the program. Text boxes lock
 * through Qt's read-only state, while the combo box keeps its own flag and tests it in each input
 * handler and before opening its list.
 */
#include "platform/ui/LockableControls.h"

#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"

#include <QKeyEvent>

namespace ui {

namespace {
void paintBase(QWidget* w, quint32 ole)
{
    QPalette p = w->palette();
    const QColor c = oleColor(ole);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
}
} // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::setBackColor(quint32 ole)
{
    backColor_ = ole;
    paintBase(this, ole);
}

MultiLineTextBox::MultiLineTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void MultiLineTextBox::setLocked(bool on)
{
    // Comes first because setReadOnly resets the interaction flags, which would undo the keyboard
    // selection granted next.
    setReadOnly(on);
    // A read-only text edit still lets its text be selected by keyboard.
    setTextInteractionFlags(on ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                               : Qt::TextEditorInteraction);
}

void MultiLineTextBox::setBackColor(quint32 ole)
{
    backColor_ = ole;
    paintBase(this, ole);
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {}

void ComboBox::setLocked(bool on)
{
    locked_ = on;
    if (isEditable() && lineEdit())
        lineEdit()->setReadOnly(on);
    // showPopup only stops later openings; a list already open must be closed here.
    if (on)
        hidePopup();
}

void ComboBox::setBackColor(quint32 ole)
{
    backColor_ = ole;
    paintBase(this, ole);
}

void ComboBox::addEntry(const QString& text, qint32 itemData)
{
    addItem(text, QVariant(itemData));
}

qint32 ComboBox::itemDataAt(int index) const
{
    return comboItemData(*this, index);
}

void ComboBox::showPopup()
{
    if (!locked_)
        QComboBox::showPopup();
}

void ComboBox::keyPressEvent(QKeyEvent* event)
{
    // Kept apart from code so that a key swallowed by a handler (code set to 0) differs from one
    // with no code, which raises no signal and goes on to Qt.
    const int original = vbKeyCodeFromQt(event->key());
    int code = original;
    if (code)
        emit keyDown(code, vbShiftFromModifiers(event->modifiers()));
    // Tested after the signal, so handlers still hear Escape and the keys of a locked box.
    if ((original && code == 0) || event->key() == Qt::Key_Escape || locked_) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ComboBox::mousePressEvent(QMouseEvent* event)
{
    if (locked_) {
        // The base handler is skipped, so focus is given by hand.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent* event)
{
    if (locked_) {
        // Ignoring the event lets a scrolling parent take the wheel.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

qint32 comboItemData(const QComboBox& combo, int index)
{
    if (index < 0 || index >= combo.count())
        return 0;
    bool ok = false;
    const qint32 v = combo.itemData(index).toInt(&ok);
    return ok ? v : 0;
}

bool ownEnabled(const QWidget& widget)
{
    // isEnabled() would also be false under a disabled parent; this attribute records only the
    // widget's own setting.
    return !widget.testAttribute(Qt::WA_ForceDisabled);
}

} // namespace ui
