#pragma once
// The form controls library as a whole: its type library name, version and
// description, and the table of its controls by program identifier with a
// factory. The programs link the library and create the controls directly;
// the table is for hosts that hold a control's program identifier as text.

#include "BaseUI/WySolvaneUIGizmos/WySolvaneUIGizmos10Export.h"

#include <QString>
#include <QUuid>

#include <vector>

class QWidget;

namespace WySolvaneUIGizmos10 {

class GizmoControl;

WYSOLVANEUIGIZMOS10_EXPORT QString TypeLibraryName();        // "WySolvaneUIGizmos10"
WYSOLVANEUIGIZMOS10_EXPORT int TypeLibraryMajorVersion();    // 1
WYSOLVANEUIGIZMOS10_EXPORT int TypeLibraryMinorVersion();    // 5
WYSOLVANEUIGIZMOS10_EXPORT QString TypeLibraryVersion();     // "1.5"
WYSOLVANEUIGIZMOS10_EXPORT QString TypeLibraryDescription(); // "Wy Tolbrook UI Gizmos v1.x"
// The type library's identity, kept from release to release.
WYSOLVANEUIGIZMOS10_EXPORT QUuid TypeLibraryId();

struct ControlClassInfo {
    QString className;        // "ActionStrip"
    QString progId;           // "WySolvaneUIGizmos10.ActionStrip"
    QString defaultInterface; // "_ActionStrip"
    QString eventInterface;   // "__ActionStrip"
    QUuid classId;            // fixed identities, kept from release to release
    QUuid defaultInterfaceId;
    QUuid eventInterfaceId;
    int toolboxResource = 0;  // the toolbox picture's resource number
    GizmoControl* (*create)(QWidget* parent) = nullptr;
};

// The library's controls in the order of the type library.
WYSOLVANEUIGIZMOS10_EXPORT const std::vector<ControlClassInfo>& ControlClasses();
// The entry of a program identifier (matched without regard to case), or null.
WYSOLVANEUIGIZMOS10_EXPORT const ControlClassInfo* FindControlClass(const QString& progId);
// A new control of the program identifier, owned by parent; null for an
// identifier the library does not hold.
WYSOLVANEUIGIZMOS10_EXPORT GizmoControl* CreateControl(const QString& progId, QWidget* parent = nullptr);

} // namespace WySolvaneUIGizmos10
