/*
 * Translates between Qt keys, the virtual-key codes that key handlers see, and key texts such as
 * "^{N}". Two mappings turn a key into a code and back, giving 0 where they hold no counterpart,
 * and the modifier mask is built separately. Key texts are parsed into a one-key combination,
 * which the event test then compares with a key press. No state is kept between calls.
 */
#include "platform/ui/KeyCodes.h"

#include <QKeyEvent>

namespace ui {

// Letters, digits and function keys run in the same order on both sides, so the offset from the
// first key of the range is enough: F12 is 112 + 11 = 123. The other keys go through the switch,
// where Tab and Backtab share 9, and Return and Enter share 13.
int vbKeyCodeFromQt(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vbKeyF1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    default: return 0;
    }
}

// Not a full inverse of vbKeyCodeFromQt: 9 comes back as Tab and 13 as Return, never as Backtab or
// Enter, and 16, 17 and 18 give 0.
int qtKeyFromVbKeyCode(int code)
{
    if (code >= 65 && code <= 90)
        return Qt::Key_A + (code - 65);
    if (code >= 48 && code <= 57)
        return Qt::Key_0 + (code - 48);
    if (code >= vbKeyF1 && code <= vbKeyF1 + 23)
        return Qt::Key_F1 + (code - vbKeyF1);
    switch (code) {
    case vbKeyBack: return Qt::Key_Backspace;
    case vbKeyTab: return Qt::Key_Tab;
    case vbKeyReturn: return Qt::Key_Return;
    case vbKeyEscape: return Qt::Key_Escape;
    case vbKeySpace: return Qt::Key_Space;
    case vbKeyPageUp: return Qt::Key_PageUp;
    case vbKeyPageDown: return Qt::Key_PageDown;
    case vbKeyEnd: return Qt::Key_End;
    case vbKeyHome: return Qt::Key_Home;
    case vbKeyLeft: return Qt::Key_Left;
    case vbKeyUp: return Qt::Key_Up;
    case vbKeyRight: return Qt::Key_Right;
    case vbKeyDown: return Qt::Key_Down;
    case vbKeyInsert: return Qt::Key_Insert;
    case vbKeyDelete: return Qt::Key_Delete;
    default: return 0;
    }
}

int vbShiftFromModifiers(Qt::KeyboardModifiers m)
{
    int shift = 0;
    if (m & Qt::ShiftModifier)
        shift |= vbShiftMask;
    if (m & Qt::ControlModifier)
        shift |= vbCtrlMask;
    if (m & Qt::AltModifier)
        shift |= vbAltMask;
    return shift;
}

QKeySequence keySequenceFromKeysText(const QString& keys)
{
    Qt::KeyboardModifiers mods;
    int i = 0;
    // Prefixes may come in any order; the first other character ends them, so "^+{F5}" leaves i at
    // 2 with Ctrl and Shift set.
    for (; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == QLatin1Char('^'))
            mods |= Qt::ControlModifier;
        else if (c == QLatin1Char('+'))
            mods |= Qt::ShiftModifier;
        else if (c == QLatin1Char('%'))
            mods |= Qt::AltModifier;
        else
            break;
    }
    QString name = keys.mid(i);
    // The size test leaves a bare "{}" as it is; it then matches no name and gives the empty
    // combination.
    if (name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}')) && name.size() > 2)
        name = name.mid(1, name.size() - 2);
    // Capitals make "{n}" and "{N}" the same key, and let a letter's character code serve as its
    // Qt key below.
    name = name.toUpper();
    if (name.isEmpty())
        return {};
    int key = 0;
    if (name.size() == 1) {
        const QChar c = name.at(0);
        if (c.isLetterOrNumber() && c.unicode() < 128)
            key = c.unicode(); // Qt::Key_A.. and Qt::Key_0.. are the ASCII codes
    } else if (name.startsWith(QLatin1Char('F')) && name.mid(1).toInt() >= 1 && name.mid(1).toInt() <= 24) {
        // A lone "F" was already taken as a letter above; "F12" gives Key_F1 + 11.
        key = Qt::Key_F1 + name.mid(1).toInt() - 1;
    } else {
        static const struct {
            const char* name;
            int key;
        } names[] = {{"DEL", Qt::Key_Delete},       {"DELETE", Qt::Key_Delete}, {"ESC", Qt::Key_Escape},
                     {"ESCAPE", Qt::Key_Escape},    {"ENTER", Qt::Key_Return},  {"INSERT", Qt::Key_Insert},
                     {"INS", Qt::Key_Insert},       {"HOME", Qt::Key_Home},     {"END", Qt::Key_End},
                     {"BACKSPACE", Qt::Key_Backspace}, {"BS", Qt::Key_Backspace}, {"TAB", Qt::Key_Tab},
                     {"UP", Qt::Key_Up},            {"DOWN", Qt::Key_Down},     {"LEFT", Qt::Key_Left},
                     {"RIGHT", Qt::Key_Right},      {"PGUP", Qt::Key_PageUp},   {"PGDN", Qt::Key_PageDown}};
        for (const auto& n : names)
            if (name == QLatin1String(n.name))
                key = n.key;
    }
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

bool keyEventMatches(const QKeyEvent* event, const QKeySequence& sequence)
{
    if (!event || sequence.isEmpty())
        return false;
    const QKeyCombination want = sequence[0];
    // The keypad flag is left out, so a number pad key can match too.
    const Qt::KeyboardModifiers relevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    int key = event->key();
    // "{ENTER}" parses to Return, so the Enter key is folded into it before comparing.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    return key == int(want.key()) && (event->modifiers() & relevant) == (want.keyboardModifiers() & relevant);
}

} // namespace ui
