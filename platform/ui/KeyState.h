#pragma once
// The key-state seam: whether a modifier key is held down now. In the
// programs it asks the window system (QGuiApplication::queryKeyboardModifiers);
// tests set the state they need.

#include <QtCore/qnamespace.h>

#include <functional>
#include <optional>

namespace ui {

// The modifier keys held down now; nullopt when the key state cannot be read
// (no GUI application).
std::optional<Qt::KeyboardModifiers> keyboardModifiers();

// Replaces the source (tests). An empty function puts the window system back.
void setKeyStateSource(std::function<std::optional<Qt::KeyboardModifiers>()> source);

// Holds a key state for a scope.
class ScopedKeyState {
public:
    explicit ScopedKeyState(std::optional<Qt::KeyboardModifiers> state);
    ~ScopedKeyState();
    ScopedKeyState(const ScopedKeyState&) = delete;
    ScopedKeyState& operator=(const ScopedKeyState&) = delete;
    void set(std::optional<Qt::KeyboardModifiers> state) { state_ = state; }

private:
    std::optional<Qt::KeyboardModifiers> state_;
};

} // namespace ui
