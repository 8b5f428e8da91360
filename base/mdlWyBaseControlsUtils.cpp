#include "base/mdlWyBaseControlsUtils.h"

#include "base/ErrTrap.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"

#include <QWidget>

namespace mdlWyBaseControlsUtils {

TwipsPos BottomRightPos(double innerWidth, double innerHeight, double controlWidth, double controlHeight)
{
    return TwipsPos{innerWidth - controlWidth, innerHeight - controlHeight};
}

TwipsPos BottomLeftPos(double innerHeight, double controlHeight)
{
    return TwipsPos{0, innerHeight - controlHeight};
}

namespace {

// Moves the control into a bottom corner of the container. The inner area is
// a form's client area or any other container's own size: for a QWidget both
// are its size(), the frame of a window lying outside it.
//
// A trapped error is logged without a box: these run from resize handlers,
// where a box would come up again at every change of size.
void reposition(QWidget* container, QWidget* control, bool right, const QString& location)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    trap.step([&] {
        if (!container || !control)
            throw vb::RuntimeError(vb::errObjectNotSet);
        const double innerWidth = ui::pixelsToTwipsX(container->width());
        const double innerHeight = ui::pixelsToTwipsY(container->height());
        const double height = ui::pixelsToTwipsY(control->height());
        const TwipsPos pos = right ? BottomRightPos(innerWidth, innerHeight, ui::pixelsToTwipsX(control->width()), height)
                                   : BottomLeftPos(innerHeight, height);
        control->move(ui::twipsToPixelsX(pos.Left), ui::twipsToPixelsY(pos.Top));
    });
    if (trap.failed())
        trap.report(location, vb::Value::missing(), vb::Value::missing(), true);
}

} // namespace

void RepositionControlBottomRight(QWidget* container, QWidget* control)
{
    reposition(container, control, true, QStringLiteral("RepositionControlBottomRight"));
}

void RepositionControlBottomLeft(QWidget* container, QWidget* control)
{
    reposition(container, control, false, QStringLiteral("RepositionControlBottomLeft"));
}

void FormRepositionBottomRight(QWidget* form, QWidget* control)
{
    RepositionControlBottomRight(form, control);
}

} // namespace mdlWyBaseControlsUtils
