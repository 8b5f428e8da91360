/*
 * Puts a message handler in Qt's chain that passes each message on, then ends the process at the
 * first warning or worse that finds the display connection failed.
 */
#include "platform/ui/LostDisplay.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

void (*lossAction)() = nullptr;
QtMessageHandler previousHandler = nullptr;
std::atomic<bool> ending{false};

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    // The exchange comes last, so only a confirmed loss sets the flag, and a message written by
    // lossAction itself returns here.
    if (type == QtDebugMsg || type == QtInfoMsg || !DisplayConnectionLost() || ending.exchange(true))
        return;
    if (lossAction)
        lossAction();
    // _Exit() does not flush the C streams.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

bool DisplayConnectionLost()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && xcb_connection_has_error(c) != 0;
}

void EndOnLostDisplay(void (*atLoss)())
{
    lossAction = atLoss;
    // Installing twice would make the handler its own predecessor and recurse endlessly.
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(messageHandler);
}

} // namespace ui
