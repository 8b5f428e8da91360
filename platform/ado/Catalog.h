#pragma once
// What the schema tells every recordset, process-wide: the canonical spelling
// of column names (PostgreSQL folds unquoted names to lower case, yet names
// show in badge layouts and the filter menu as the schema writes them) and
// the types of computed view columns that carry no declared type (SQLite
// gives none for an expression). The schema declares both once at start-up;
// recordsets opened afterwards use them.

#include "platform/ado/Types.h"

#include <QString>
#include <QStringList>

namespace ado {

void declareColumnNames(const QStringList& canonicalNames);
void declareComputedColumnType(const QString& column, DataType type);
// The canonical spelling of a column name, or the name as given when the
// schema did not declare it.
QString canonicalColumnName(const QString& name);
// The declared type of a computed column, or DataType::Empty.
DataType computedColumnType(const QString& name);

} // namespace ado
