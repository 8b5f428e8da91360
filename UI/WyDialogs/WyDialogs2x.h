#pragma once
// The dialogs library as a whole: its type library name, version and
// description, and the table of its creatable classes by program identifier,
// each with its interfaces (members in the order of their slots, with their
// help texts) and a factory. The programs link the library and create the
// classes directly; the table is for hosts that hold a program identifier
// as text.

#include "UI/WyDialogs/WyDialogsExport.h"

#include <QString>
#include <QUuid>

#include <vector>

class QObject;

namespace WyDialogs2x {

WYDIALOGS2X_EXPORT QString TypeLibraryName();        // "WyDialogs"
WYDIALOGS2X_EXPORT QString LibraryFileName();        // "WyDialogs2x"
WYDIALOGS2X_EXPORT int TypeLibraryMajorVersion();
WYDIALOGS2X_EXPORT int TypeLibraryMinorVersion();
WYDIALOGS2X_EXPORT QString TypeLibraryVersion();     // "major.minor"
// The library file's own version, major.minor.build.revision (2.5.0.8).
WYDIALOGS2X_EXPORT int FileVersionMajor();
WYDIALOGS2X_EXPORT int FileVersionMinor();
WYDIALOGS2X_EXPORT int FileVersionBuild();
WYDIALOGS2X_EXPORT int FileVersionRevision();
WYDIALOGS2X_EXPORT QString FileVersion();
WYDIALOGS2X_EXPORT QString TypeLibraryDescription();
// The type library's identity, kept from release to release.
WYDIALOGS2X_EXPORT QUuid TypeLibraryId();
// The identity of the enum enumWyFiltClauseStyles.
WYDIALOGS2X_EXPORT QUuid ClauseStylesEnumId();

struct MemberInfo {
    QString name;
    QString kind;     // "get", "let", "get, let", "method", "event"
    QString helpText; // empty when the type library gives none
};

struct ClassInfo {
    QString className;        // "WyFilters"
    QString progId;           // "WyDialogs.WyFilters"; empty for a class a host cannot create
    QString defaultInterface; // "_WyFilters"
    QString eventInterface;   // "__WyFilters"
    // Enums the class's type library entry declares with it, in order.
    std::vector<QString> enums;
    QUuid classId;            // fixed identities, kept from release to release
    QUuid defaultInterfaceId;
    QUuid eventInterfaceId;
    std::vector<MemberInfo> members; // the default interface, in slot order
    std::vector<MemberInfo> events;  // the event interface, in order
    QObject* (*create)() = nullptr;  // a new object, owned by the caller; null when not creatable
    // False for the classes a host only reaches through another object (the
    // search criteria): no program identifier, no factory.
    bool creatable = true;
};

// The classes in the order of the type library, creatable or not.
WYDIALOGS2X_EXPORT const std::vector<ClassInfo>& Classes();
// The entry of a program identifier (matched without regard to case), or
// null; classes that are not creatable have none.
WYDIALOGS2X_EXPORT const ClassInfo* FindClass(const QString& progId);
// A new object of the program identifier, owned by the caller; null for an
// identifier the library does not hold.
// The entry of a class by its name ("SSCriteria"), or null.
WYDIALOGS2X_EXPORT const ClassInfo* FindClassByName(const QString& className);
WYDIALOGS2X_EXPORT QObject* CreateObject(const QString& progId);

} // namespace WyDialogs2x
