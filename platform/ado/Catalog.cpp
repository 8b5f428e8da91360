/*
 * Keeps two process-wide tables keyed by lower-cased column name, which the declare functions fill
 * and the lookups read, all under one mutex.
 */
#include "platform/ado/Catalog.h"

#include <QHash>
#include <QMutex>

namespace ado {

namespace {
struct CatalogData {
    QMutex mutex;
    QHash<QString, QString> names;     // lower-cased -> canonical
    QHash<QString, DataType> computed; // lower-cased -> type
};
CatalogData& data()
{
    // Built on first use, so even a call during static initialisation finds it ready.
    static CatalogData d;
    return d;
}
}

void declareColumnNames(const QStringList& canonicalNames)
{
    QMutexLocker lock(&data().mutex);
    // Spellings that differ only in case share a key: the last one declared wins.
    for (const QString& n : canonicalNames)
        data().names.insert(n.toLower(), n);
}

void declareComputedColumnType(const QString& column, DataType type)
{
    QMutexLocker lock(&data().mutex);
    data().computed.insert(column.toLower(), type);
}

QString canonicalColumnName(const QString& name)
{
    QMutexLocker lock(&data().mutex);
    return data().names.value(name.toLower(), name);
}

DataType computedColumnType(const QString& name)
{
    QMutexLocker lock(&data().mutex);
    return data().computed.value(name.toLower(), DataType::Empty);
}

} // namespace ado
