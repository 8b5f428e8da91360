#pragma once
// Helpers for the editor tests: the platform's close box, as the window
// system delivers it.

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// A spontaneous close event, delivered straight to the window's event handler
// (QCoreApplication::sendEvent would clear the spontaneous mark); when the
// window accepts it, it hides, as the window system then hides it.
inline void pressCloseBox(QWidget& window)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    static_cast<QObject&>(window).event(&event);
    if (event.isAccepted())
        window.hide();
}
