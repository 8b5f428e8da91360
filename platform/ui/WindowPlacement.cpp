#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace ui {

namespace {

// The atom naming the property in which a window manager states the frame
// it draws round a window (left, right, top, bottom), as the window manager
// itself keeps it.
xcb_atom_t frameExtentsAtom(xcb_connection_t* c)
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        static const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (r) {
            atom = r->atom;
            std::free(r);
        }
    }
    return atom;
}

std::optional<QMargins> x11FrameExtents(const QWidget& w)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !w.testAttribute(Qt::WA_WState_Created) || !w.internalWinId())
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    if (!c)
        return std::nullopt;
    const xcb_atom_t atom = frameExtentsAtom(c);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(w.internalWinId());
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (!r)
        return std::nullopt;
    std::optional<QMargins> m;
    if (r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(r);
    return m;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The window's frame thickness, or none while it is not known. Under X11 it
// is what the window manager states for the frame it draws, never Qt's own
// reading of it: a window manager reparents a window into a frame of 1 by 1
// pixels and sizes that frame a moment later, and Qt, reading the frame in
// between, keeps a "frame" smaller than the window until something else
// makes it read again. Taken as it came, such a frame puts the window's
// corner where its centre belongs. Without a window manager there is no
// frame. Elsewhere the window system's own frame is believed once it is
// round the window.
QMargins knownFrame(const QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return {};
    if (onX11())
        return x11FrameExtents(*w).value_or(QMargins());
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    if (!outer.contains(inner))
        return {};
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

bool isEmpty(const QMargins& m) { return m.isNull(); }

const QWidget* ownerWindow(const QWidget& window)
{
    const QWidget* parent = window.parentWidget();
    return parent ? parent->window() : nullptr;
}

// Places the window at each show. A window manager frames the window a
// moment later, the guess of the frame made before may have been wrong (the
// window system tells the frame sometimes before the window appears,
// sometimes after), and some windows settle their size only once shown: the
// window is placed again as soon as its frame is known, however long the
// window manager takes, and for a short while after that every move or
// resize places it again (a window already in its place does not move).
class StartPlacer : public QObject {
public:
    StartPlacer(QWidget& window, WindowStart where) : QObject(&window), where_(where)
    {
        framing_.setInterval(50);
        connect(&framing_, &QTimer::timeout, this, [this, &window] { framingTick(window); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (!event->spontaneous()) {
                placeWindow(*window, where_);
                checking_ = true;
                waited_ = 0;
                framing_.start();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            correct(*window);
            break;
        case QEvent::Hide:
            checking_ = false;
            framing_.stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Until the frame is known: then placed again, and moves and resizes
    // watched for a while longer. Without a window manager no frame comes.
    void framingTick(QWidget& window)
    {
        waited_ += framing_.interval();
        if (knownFrame(&window).isNull()) {
            if (waited_ >= kFrameWaitMs) {
                framing_.stop();
                checking_ = false;
            }
            return;
        }
        framing_.stop();
        correct(window);
        QTimer::singleShot(kWatchAfterFrameMs, this, [this] { checking_ = false; });
    }

    void correct(QWidget& window)
    {
        if (!checking_ || correcting_ || !window.isVisible() || window.size().isEmpty()
            || knownFrame(&window).isNull())
            return;
        correcting_ = true;
        placeWindow(window, where_);
        correcting_ = false;
    }

    static constexpr int kFrameWaitMs = 10000;
    static constexpr int kWatchAfterFrameMs = 1500;

    WindowStart where_;
    QTimer framing_;
    int waited_ = 0;
    bool checking_ = false;
    bool correcting_ = false;
};

} // namespace

QPoint centredTopLeft(const QSize& outer, const QRect& on, const QRect& area)
{
    const QPoint centre = on.center();
    int x = centre.x() - (outer.width() - 1) / 2;
    int y = centre.y() - (outer.height() - 1) / 2;
    x = std::max(area.left(), std::min(x, area.left() + area.width() - outer.width()));
    y = std::max(area.top(), std::min(y, area.top() + area.height() - outer.height()));
    return {x, y};
}

QMargins windowFrameMargins(const QWidget& window)
{
    QMargins m = knownFrame(&window);
    if (!isEmpty(m))
        return m;
    m = knownFrame(ownerWindow(window));
    if (!isEmpty(m))
        return m;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &window)
            continue;
        m = knownFrame(w);
        if (!isEmpty(m))
            return m;
    }
    return {};
}

void placeWindow(QWidget& window, WindowStart where)
{
    if (!window.isWindow() || (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QWidget* owner = where == WindowStart::CentreOwner ? ownerWindow(window) : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen* screen = owner ? owner->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = windowFrameMargins(window);
    const QSize outer = window.size().grownBy(frame);
    // The owner's outer rectangle: its own frame once it can be believed.
    const QRect on = owner ? owner->geometry().marginsAdded(knownFrame(owner)) : area;
    const QPoint topLeft = centredTopLeft(outer, on, area);
    // The frame's top-left corner goes there. A window not yet made takes a
    // move as the place of its frame. A made one is given the place of its
    // inside, from the frame as known here: QWidget::move would subtract its
    // own idea of the frame, which may be one read while the window manager
    // was still sizing it (and for a window not yet framed is none at all).
    if (!window.testAttribute(Qt::WA_WState_Created)) {
        window.move(topLeft);
        return;
    }
    const QPoint inside = topLeft + QPoint(frame.left(), frame.top());
    window.move(inside + (window.pos() - window.geometry().topLeft()));
}

void setWindowStart(QWidget& window, WindowStart where)
{
    window.installEventFilter(new StartPlacer(window, where));
}

} // namespace ui
