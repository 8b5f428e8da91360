#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

// The window's frame thickness as the window system tells it, or none
// while it cannot be believed: a window manager reparents a window into a
// frame of 1 by 1 pixels and sizes that frame a moment later, and read in
// between, the "frame" is smaller than the window inside it. Taken as it
// came, such a frame puts the window's corner where its centre belongs.
QMargins knownFrame(const QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return {};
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
    // The frame's top-left corner goes there. A window already made but not
    // yet framed takes a move as the place of its inside (the window manager
    // then puts the title bar above it), so it is moved by the frame's guess.
    const bool unframed = window.testAttribute(Qt::WA_WState_Created) && knownFrame(&window).isNull();
    window.move(unframed ? topLeft + QPoint(frame.left(), frame.top()) : topLeft);
}

void setWindowStart(QWidget& window, WindowStart where)
{
    window.installEventFilter(new StartPlacer(window, where));
}

} // namespace ui
