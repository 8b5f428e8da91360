#pragma once
// GizmoControl: what the library's three controls share as placed controls —
// the four settings of the control as a whole that each keeps in its host's
// form ("Enabled", "Font", "MouseIcon", "MousePointer"), the notification that
// a property changed, and the own enabled state.

#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "BaseUI/WySolvaneUIGizmos/WySolvaneUIGizmos10Export.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

namespace WySolvaneUIGizmos10 {

class WYSOLVANEUIGIZMOS10_EXPORT GizmoControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(qint16 MousePointer READ MousePointer WRITE setMousePointer)

public:
    // Mouse pointer values a host can store (99 shows MouseIcon).
    enum MousePointerConstants : qint16 {
        vbDefault = 0, vbArrow = 1, vbCrosshair = 2, vbIbeam = 3, vbIconPointer = 4, vbSizePointer = 5,
        vbSizeNESW = 6, vbSizeNS = 7, vbSizeNWSE = 8, vbSizeWE = 9, vbUpArrow = 10, vbHourglass = 11,
        vbNoDrop = 12, vbArrowHourglass = 13, vbArrowQuestion = 14, vbSizeAll = 15, vbCustom = 99,
    };

    explicit GizmoControl(QWidget* parent = nullptr);

    QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap& icon);
    qint16 MousePointer() const { return mousePointer_; }
    void setMousePointer(qint16 pointer);

    // The control's own enabled state, not the one it inherits from its host.
    bool ownEnabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

    // The host's ambient font: the font the control inherits from its parent.
    QFont ambientFont() const;

    // The host form's stored settings: read when the form loads, written
    // when it is saved.
    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) const = 0;

signals:
    // The container's notification that a property changed, by its name.
    void propertyChanged(const QString& name);

protected:
    // The four settings of the control as a whole, in their stored order.
    void readCommonProperties(const PropertyBag& bag);
    void writeCommonProperties(PropertyBag& bag) const;

private:
    void applyMousePointer();

    QPixmap mouseIcon_;
    qint16 mousePointer_ = vbDefault;
};

} // namespace WySolvaneUIGizmos10
