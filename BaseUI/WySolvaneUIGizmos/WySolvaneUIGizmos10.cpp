#include "BaseUI/WySolvaneUIGizmos/WySolvaneUIGizmos10.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"

namespace WySolvaneUIGizmos10 {

QString TypeLibraryName() { return QStringLiteral("WySolvaneUIGizmos10"); }
int TypeLibraryMajorVersion() { return 1; }
int TypeLibraryMinorVersion() { return 5; }
QString TypeLibraryVersion() { return QStringLiteral("%1.%2").arg(TypeLibraryMajorVersion()).arg(TypeLibraryMinorVersion()); }
QString TypeLibraryDescription() { return QStringLiteral("Wy Tolbrook UI Gizmos v1.x"); }
QUuid TypeLibraryId() { return QUuid(QStringLiteral("{cca6bdb1-d093-40d8-a7e9-409265b75c09}")); }

namespace {
template <class Control>
GizmoControl* createControl(QWidget* parent)
{
    return new Control(parent);
}
} // namespace

const std::vector<ControlClassInfo>& ControlClasses()
{
    static const std::vector<ControlClassInfo> classes = {
        {QStringLiteral("ActionStrip"), QStringLiteral("WySolvaneUIGizmos10.ActionStrip"),
         QStringLiteral("_ActionStrip"), QStringLiteral("__ActionStrip"),
         QUuid(QStringLiteral("{04287f13-3b79-41a8-8e81-426f7e2bb1fa}")),
         QUuid(QStringLiteral("{9f51e379-c01b-4458-90a1-e75e3d780f9b}")),
         QUuid(QStringLiteral("{244a87b0-9c0e-4600-aac5-7feadb81e113}")),
         30002, &createControl<ActionStrip>},
    };
    return classes;
}

const ControlClassInfo* FindControlClass(const QString& progId)
{
    for (const ControlClassInfo& info : ControlClasses())
        if (info.progId.compare(progId, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

GizmoControl* CreateControl(const QString& progId, QWidget* parent)
{
    const ControlClassInfo* info = FindControlClass(progId);
    return info && info->create ? info->create(parent) : nullptr;
}

} // namespace WySolvaneUIGizmos10
