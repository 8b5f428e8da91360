#include "DI/WYLUtils/WYLUtilities.h"

#include <QMap>
#include <QMutex>

#ifndef WYUTILS_VERSION_MAJOR
#error "the library's version comes from its CMakeLists.txt"
#endif

namespace WYLUtilities {

LibraryVersion libraryVersion()
{
    // Compiled into this library from the same numbers that name its file
    // (libWyUtils20.so.2.1.5), so a rebuilt library reports its own version.
    return LibraryVersion{WYUTILS_VERSION_MAJOR, WYUTILS_VERSION_MINOR, WYUTILS_VERSION_PATCH};
}

QString versionText(const QString& className, bool digitsOnly)
{
    const LibraryVersion v = libraryVersion();
    QString text;
    if (!digitsOnly)
        text = QStringLiteral("WYLUtilities::") + className + QLatin1Char('-');
    text += QStringLiteral("v%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
    return text;
}

namespace {

// Function-local so that registrations from any file's static initialiser
// find the table built, whatever order the linker put the files in.
struct Table {
    QMutex mutex;
    QMap<QString, ClassRegistration> byProgId; // key: lower-case program identifier
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

bool registerClass(const ClassRegistration& registration)
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    const QString key = registration.progId.toLower();
    if (key.isEmpty() || t.byProgId.contains(key) || !registration.create)
        return false;
    t.byProgId.insert(key, registration);
    return true;
}

QList<ClassRegistration> registeredClasses()
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    return t.byProgId.values();
}

QObject* CreateObject(const QString& progId, QObject* parent)
{
    std::function<QObject*(QObject*)> create;
    {
        Table& t = table();
        QMutexLocker lock(&t.mutex);
        const auto it = t.byProgId.constFind(progId.trimmed().toLower());
        if (it == t.byProgId.constEnd())
            return nullptr;
        create = it->create;
    }
    return create(parent);
}

QObject* CreateObject(const QUuid& classId, QObject* parent)
{
    const QString progId = ProgIdFromClassId(classId);
    return progId.isEmpty() ? nullptr : CreateObject(progId, parent);
}

QString ProgIdFromClassId(const QUuid& classId)
{
    if (classId.isNull())
        return QString();
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    for (const ClassRegistration& r : std::as_const(t.byProgId))
        if (r.classId == classId)
            return r.progId;
    return QString();
}

} // namespace WYLUtilities
