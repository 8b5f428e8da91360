#pragma once
// The platform's key codes and key texts, as the forms' key handlers speak
// them: KeyDown handlers receive the virtual-key code (Esc 27, Delete 46,
// Backspace 8, F12 123, ...) and a shift mask (1 Shift, 2 Ctrl, 4 Alt), and
// the inputs take their clear and now keys as key texts ("{F12}", "^{N}").

#include <QKeySequence>
#include <QString>

class QKeyEvent;

namespace ui {

enum VbKeyCode : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKeyF1 = 112,
    vbKeyF12 = 123,
};

enum VbShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// The virtual-key code of a Qt key (letters as capitals 65-90, digits 48-57,
// F1-F24 112-135); 0 for a key the platform has no code for.
int vbKeyCodeFromQt(int qtKey);
// The Qt key of a virtual-key code (0 when none).
int qtKeyFromVbKeyCode(int keyCode);
// The shift mask of an event's modifiers.
int vbShiftFromModifiers(Qt::KeyboardModifiers modifiers);

// A key text in the platform's notation to a key combination: "^" Ctrl,
// "+" Shift, "%" Alt, then one key: a character or a name in braces ("{F12}",
// "{N}", "{DEL}", "{ESC}", "{ENTER}", "{INSERT}", "{HOME}", "{END}").
// An empty or unreadable text gives an empty combination (no key).
QKeySequence keySequenceFromKeysText(const QString& keys);
// True when the event is the key combination (an empty one matches nothing).
bool keyEventMatches(const QKeyEvent* event, const QKeySequence& sequence);

} // namespace ui
