/*
 * Serves hosts that know a control only by its program identifier. A fixed table pairs each
 * identifier with its class and interface identities and a factory; a lookup scans the table, and
 * creation calls the factory of the entry found. The table is built on first use and never
 * changed, so a pointer to an entry stays good until the program's static objects are destroyed.
 */
#include "BaseUI/WySolvaneUIGizmos/WySolvaneUIGizmos10.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "BaseUI/WySolvaneUIGizmos/SimpleLister.h"

namespace WySolvaneUIGizmos10 {

QString TypeLibraryName() { return QStringLiteral("WySolvaneUIGizmos10"); }
int TypeLibraryMajorVersion() { return 1; }
int TypeLibraryMinorVersion() { return 5; }
QString TypeLibraryVersion() { return QStringLiteral("%1.%2").arg(TypeLibraryMajorVersion()).arg(TypeLibraryMinorVersion()); }
QString TypeLibraryDescription() { return QStringLiteral("Wy Tolbrook UI Gizmos v1.x"); }
QUuid TypeLibraryId() { return QUuid(QStringLiteral("{cca6bdb1-d093-40d8-a7e9-409265b75c09}")); }

namespace {
// Gives every control's constructor the one signature that the create field can point to. With a
// null parent nothing else owns the new control, so the caller must delete it.
template <class Control>
GizmoControl* createControl(QWidget* parent)
{
    return new Control(parent);
}
} // namespace

const std::vector<ControlClassInfo>& ControlClasses()
{
    // The values follow the field order of ControlClassInfo. The three QUuids are the class, the
    // default interface and the event interface; swapping two of them would still compile.
    static const std::vector<ControlClassInfo> classes = {
        {QStringLiteral("ActionStrip"), QStringLiteral("WySolvaneUIGizmos10.ActionStrip"),
         QStringLiteral("_ActionStrip"), QStringLiteral("__ActionStrip"),
         QUuid(QStringLiteral("{04287f13-3b79-41a8-8e81-426f7e2bb1fa}")),
         QUuid(QStringLiteral("{9f51e379-c01b-4458-90a1-e75e3d780f9b}")),
         QUuid(QStringLiteral("{244a87b0-9c0e-4600-aac5-7feadb81e113}")),
         30002, &createControl<ActionStrip>},
        {QStringLiteral("QuickSearchUI"), QStringLiteral("WySolvaneUIGizmos10.QuickSearchUI"),
         QStringLiteral("_QuickSearchUI"), QStringLiteral("__QuickSearchUI"),
         QUuid(QStringLiteral("{a5455863-88bb-4f7a-bdf1-c2c0993f81c8}")),
         QUuid(QStringLiteral("{d20e22fa-ac1a-4b68-9610-05cdd7c7332c}")),
         QUuid(QStringLiteral("{79e330e3-b372-40fa-ae3e-8647a01663f0}")),
         30001, &createControl<QuickSearchUI>},
        {QStringLiteral("SimpleLister"), QStringLiteral("WySolvaneUIGizmos10.SimpleLister"),
         QStringLiteral("_SimpleLister"), QStringLiteral("__SimpleLister"),
         QUuid(QStringLiteral("{f5f15cbf-b8a7-4820-b433-70fb4a32901e}")),
         QUuid(QStringLiteral("{0d7bdeca-17d8-4693-bbbb-f6016e361c69}")),
         QUuid(QStringLiteral("{1794438f-1e07-48d5-8145-11e59535915a}")),
         30000, &createControl<SimpleLister>},
    };
    return classes;
}

const ControlClassInfo* FindControlClass(const QString& progId)
{
    // The first match wins, so identifiers must differ by more than case.
    for (const ControlClassInfo& info : ControlClasses())
        if (info.progId.compare(progId, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

GizmoControl* CreateControl(const QString& progId, QWidget* parent)
{
    const ControlClassInfo* info = FindControlClass(progId);
    // An entry without a factory gives null, just like an unknown identifier.
    return info && info->create ? info->create(parent) : nullptr;
}

} // namespace WySolvaneUIGizmos10
