#pragma once
// The data file's schema: 13 tables and the saved views the system reads, as
// DDL for both engines, and the rows a new installation cannot run without.
//
// Types follow the stored forms of the data-access layer: Yes/No is SMALLINT
// holding -1/0; Date, Time and Date-time columns are declared DATE, TIME and
// DATETIME on SQLite (text 'YYYY-MM-DD HH:MM:SS') and timestamp(0) on
// PostgreSQL; texts compare and sort without regard to case (COLLATE NOCASE on
// SQLite — ASCII letters only — and citext on PostgreSQL); AutoNumber keys
// are never given back once a row committed (AUTOINCREMENT; identity).
// No foreign keys are enforced: stored rows may point at rows that are gone.
//
// Every view's select list comes first and its FROM clause starts on a new
// line, so that the upgrade of older files can add columns to it.

#include <QHash>
#include <QString>
#include <QStringList>

namespace mdlGantroSchema {

enum class Engine { SQLite, PostgreSQL };

// The kind of a column as the recordset should read it.
enum class ColumnKind { Long, Double, Text, YesNo, DateTime };

// CREATE TABLE, CREATE INDEX and CREATE VIEW statements, in order.
QStringList SchemaStatements(Engine engine);

// The rows of a new installation: company 1, site 1, the visit types and the
// installation settings; on PostgreSQL followed by the statements that move
// the identity sequences past the keys written here.
QStringList SeedStatements(Engine engine);

// The names of the tables and of the saved views.
QStringList TableNames();
QStringList ViewNames();

// The select text of a view as the engines store it (select list, CR LF,
// FROM ...), for both engines alike apart from the text casts.
QString ViewSelect(const QString& viewName, Engine engine);

// Every column name of every table and view in its canonical spelling
// (PostgreSQL folds unquoted names to lower case; callers show the names).
const QHash<QString, QString>& CanonicalNames(); // lower-case name -> canonical

// The kinds of the computed view columns, which carry no declared type on
// SQLite: "view.column" in lower case -> kind.
const QHash<QString, ColumnKind>& ComputedColumnKinds();

// The fixed statement that creates vwVisitsLogoutCheck in an older file.
QString VisitsLogoutCheckSelect();

} // namespace mdlGantroSchema
