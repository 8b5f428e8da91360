#include "tests/support/WindowOnScreen.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

template <typename T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> XReply<T> xReply(T* r) { return XReply<T>(r, &std::free); }

} // namespace

WindowOnScreen windowOnScreen(const QWidget& window)
{
    // Other platforms (offscreen among them) may offer an X11 interface of
    // their own without the windows being X windows.
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    auto* x11 = onX11 ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window.internalWinId())
        return {window.frameGeometry(), window.geometry()};
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    auto tree = xReply(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    auto geometry = xReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!tree || !geometry)
        return {};
    const xcb_window_t root = tree->root;
    auto at = xReply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
    if (!at)
        return {};
    WindowOnScreen s;
    s.inside = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    // The outer window is the window's ancestor just below the root: the
    // frame a window manager put it in, or the window itself without one.
    xcb_window_t top = id;
    for (xcb_window_t parent = tree->parent; parent != root && parent != XCB_WINDOW_NONE;) {
        top = parent;
        tree = xReply(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree)
            return {};
        parent = tree->parent;
    }
    auto frame = xReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
    if (!frame)
        return {};
    // A window's place is its border's outer corner; its size leaves the
    // border out.
    const int border = frame->border_width;
    s.outer = QRect(frame->x, frame->y, frame->width + 2 * border, frame->height + 2 * border);
    return s;
}
