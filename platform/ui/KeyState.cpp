/*
 * Answers which modifier keys are down from one shared, replaceable source, or from the window
 * system while that source is empty.
 */
#include "platform/ui/KeyState.h"

#include <QGuiApplication>

namespace ui {

namespace {
std::function<std::optional<Qt::KeyboardModifiers>()>& source()
{
    static std::function<std::optional<Qt::KeyboardModifiers>()> s;
    return s;
}
} // namespace

std::optional<Qt::KeyboardModifiers> keyboardModifiers()
{
    if (source())
        return source()();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    return QGuiApplication::queryKeyboardModifiers();
}

void setKeyStateSource(std::function<std::optional<Qt::KeyboardModifiers>()> s)
{
    source() = std::move(s);
}

ScopedKeyState::ScopedKeyState(std::optional<Qt::KeyboardModifiers> state) : state_(state)
{
    setKeyStateSource([this] { return state_; });
}

ScopedKeyState::~ScopedKeyState()
{
    // The installed function reads state_ through this object, so it has to go before the object
    // does.
    setKeyStateSource({});
}

} // namespace ui
