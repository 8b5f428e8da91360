/*
 * Holds the mouse pointer, icon, font and enabled handling that placed controls share. The two
 * pointer setters store their value and meet in applyMousePointer, which picks the Qt cursor from
 * both. The read and write methods move the four common settings between the widget and a
 * PropertyBag, and are there for derived classes to call from their own ReadProperties and
 * WriteProperties.
 */
#include "BaseUI/WySolvaneUIGizmos/GizmoControl.h"

#include <QApplication>
#include <QCursor>

namespace WySolvaneUIGizmos10 {

GizmoControl::GizmoControl(QWidget* parent)
    : QWidget(parent)
{
}

void GizmoControl::setMouseIcon(const QPixmap& icon)
{
    mouseIcon_ = icon;
    // Needed when the pointer is already vbCustom; with any other pointer the icon is merely kept
    // for later.
    applyMousePointer();
}

void GizmoControl::setMousePointer(qint16 pointer)
{
    mousePointer_ = pointer;
    applyMousePointer();
}

// An unset cursor makes the widget show its parent's, which is what vbDefault, unknown values and
// vbCustom without an icon come to.
void GizmoControl::applyMousePointer()
{
    switch (mousePointer_) {
    case vbArrow: case vbIconPointer: setCursor(Qt::ArrowCursor); break;
    case vbCrosshair: setCursor(Qt::CrossCursor); break;
    case vbIbeam: setCursor(Qt::IBeamCursor); break;
    case vbSizePointer: case vbSizeAll: setCursor(Qt::SizeAllCursor); break;
    case vbSizeNESW: setCursor(Qt::SizeBDiagCursor); break;
    case vbSizeNS: setCursor(Qt::SizeVerCursor); break;
    case vbSizeNWSE: setCursor(Qt::SizeFDiagCursor); break;
    case vbSizeWE: setCursor(Qt::SizeHorCursor); break;
    case vbUpArrow: setCursor(Qt::UpArrowCursor); break;
    case vbHourglass: setCursor(Qt::WaitCursor); break;
    case vbNoDrop: setCursor(Qt::ForbiddenCursor); break;
    case vbArrowHourglass: setCursor(Qt::BusyCursor); break;
    case vbArrowQuestion: setCursor(Qt::WhatsThisCursor); break;
    case vbCustom:
        if (!mouseIcon_.isNull())
            setCursor(QCursor(mouseIcon_));
        else
            unsetCursor();
        break;
    default: unsetCursor(); break;
    }
}

// A control without a parent falls back on the application font.
QFont GizmoControl::ambientFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void GizmoControl::readCommonProperties(const PropertyBag& bag)
{
    setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    const QVariant font = bag.ReadProperty(QStringLiteral("Font"));
    // A missing font inherits the host's, as the ambient font would.
    setFont(font.canConvert<QFont>() && font.isValid() ? font.value<QFont>() : QFont());
    // A value that holds no pixmap gives a null one, which clears the icon. Icon and pointer may
    // be set in either order, as each setter applies both.
    setMouseIcon(bag.ReadProperty(QStringLiteral("MouseIcon")).value<QPixmap>());
    setMousePointer(qint16(bag.ReadProperty(QStringLiteral("MousePointer"), 0).toInt()));
}

void GizmoControl::writeCommonProperties(PropertyBag& bag) const
{
    // isEnabled would also be false under a disabled host, and storing that would leave the
    // control disabled after loading.
    bag.WriteProperty(QStringLiteral("Enabled"), ownEnabled(), true);
    // A font equal to the ambient one is not stored, so the control goes on inheriting after a
    // reload.
    bag.WriteProperty(QStringLiteral("Font"), font(), ambientFont());
    bag.WriteProperty(QStringLiteral("MouseIcon"), mouseIcon_, QPixmap());
    bag.WriteProperty(QStringLiteral("MousePointer"), mousePointer_, qint16(0));
}

} // namespace WySolvaneUIGizmos10
