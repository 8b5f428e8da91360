#pragma once
// Where a window opens: centred on its owner (the dialogs and editors) or on
// the screen (the program's own top windows), kept on the screen. The place
// is set each time the window is shown, before it appears, so a window
// manager receives it as the program's own position; without a window
// manager the same arithmetic places it.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

enum class WindowStart {
    CentreOwner,  // centred on the owner's window (the screen when it has none)
    CentreScreen, // centred on the screen's work area
};

// The top-left corner of a window frame of outer size `outer` centred on
// `on`, moved inside `area` where it would leave it (the top-left corner
// wins when the window is larger than the area).
QPoint centredTopLeft(const QSize& outer, const QRect& on, const QRect& area);

// The window's frame thickness: its own once the window system has told it,
// else the owner's (or another shown window's) as the best guess before the
// first show.
QMargins windowFrameMargins(const QWidget& window);

// Moves the top-level window to where `where` puts it now.
void placeWindow(QWidget& window, WindowStart where);

// Places the window each time it is shown (not when it is restored from
// the task bar).
void setWindowStart(QWidget& window, WindowStart where);

} // namespace ui
