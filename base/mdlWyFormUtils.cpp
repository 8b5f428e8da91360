/*
 * Resizes a form about its own centre and keeps it on the screen. One function does the arithmetic
 * in twips on plain rectangles; the other reads the widget and its screen in pixels, converts,
 * asks the first for the target and applies it in pixels again. Errors on the way, a null form
 * among them, are trapped.
 */
#include "base/mdlWyFormUtils.h"

#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace mdlWyFormUtils {

// On a screen 15000 wide, a form at 10000 that is 4000 wide has its centre at 12000. At 8000 wide
// it would run from 8000 to 16000, so it is pushed back to 7000.
TwipsRect FormResizeMaintainCentreRect(const TwipsRect& form, double newWidth, double newHeight,
                                       double screenWidth, double screenHeight)
{
    const double centreX = form.Left + form.Width / 2;
    const double centreY = form.Top + form.Height / 2;
    double left = centreX - newWidth / 2;
    double top = centreY - newHeight / 2;
    if (left + newWidth >= screenWidth)
        left = screenWidth - newWidth;
    if (top + newHeight >= screenHeight)
        top = screenHeight - newHeight;
    // Comes after the pushes from the right and bottom: a width of 20000 on a 15000 screen gives
    // -5000 there and 0 here.
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    return TwipsRect{left, top, newWidth, newHeight};
}

bool FormResizeMaintainCentre(QWidget* form, double newWidth, double newHeight)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    bool done = false;
    trap.step([&] {
        if (!form)
            throw vb::RuntimeError(vb::errObjectNotSet);
        // Not an error: done stays False, so the caller gets False without a box.
        if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            throw vb::RuntimeError(vb::errObjectNotSet);
        // Positions count from the screen's top-left corner, as the screen
        // size does; a child widget counts from its parent's.
        const QRect screenRect = screen->geometry();
        const QPoint origin = form->isWindow() ? screenRect.topLeft() : QPoint(0, 0);
        const QRect outer = form->isWindow() ? form->frameGeometry() : form->geometry();
        const TwipsRect current{ui::pixelsToTwipsX(outer.x() - origin.x()), ui::pixelsToTwipsY(outer.y() - origin.y()),
                                ui::pixelsToTwipsX(outer.width()), ui::pixelsToTwipsY(outer.height())};
        const TwipsRect target = FormResizeMaintainCentreRect(current, newWidth, newHeight,
                                                              ui::pixelsToTwipsX(screenRect.width()),
                                                              ui::pixelsToTwipsY(screenRect.height()));
        // The sizes are outer sizes, the frame included; Qt sizes the client.
        const int frameW = outer.width() - form->width();
        const int frameH = outer.height() - form->height();
        // move() places a window by its frame but resize() takes the client size, so the frame
        // comes off the size alone, down to 0 at the least.
        form->move(origin.x() + ui::twipsToPixelsX(target.Left), origin.y() + ui::twipsToPixelsY(target.Top));
        form->resize(std::max(0, ui::twipsToPixelsX(target.Width) - frameW),
                     std::max(0, ui::twipsToPixelsY(target.Height) - frameH));
        done = true;
    });
    if (trap.failed()) {
        // In the box only, without a log line.
        trap.report(QStringLiteral("FormResizeMaintainCentre"), vb::Value::missing(), vb::Value(true), false);
        return false;
    }
    return done;
}

} // namespace mdlWyFormUtils
