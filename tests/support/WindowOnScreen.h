#pragma once
// A top-level window as the screen shows it: its outer rectangle (title bar
// and borders included) and its inside. Under X11 both are asked of the X
// server (the outer one is the window manager's frame window), not of Qt,
// whose idea of the frame can be one read while the frame was being made;
// elsewhere they are the widget's own frame and geometry.

#include <QRect>

class QWidget;

struct WindowOnScreen {
    QRect outer;
    QRect inside;
    // Framed: a frame round the inside (a window manager's frame is made
    // 1 by 1 pixels and sized round the window a moment later).
    bool framed() const { return outer != inside && outer.contains(inside); }
};

WindowOnScreen windowOnScreen(const QWidget& window);
