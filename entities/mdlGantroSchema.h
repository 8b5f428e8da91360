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

#include "platform/vb/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace ado {
class Connection;
}

namespace mdlGantroSchema {

enum class Engine { SQLite, PostgreSQL };

// The kind of a column as the recordset should read it.
enum class ColumnKind { Long, Double, Text, YesNo, DateTime };

// CREATE TABLE, CREATE INDEX and CREATE VIEW statements, in order; on
// PostgreSQL the data layer's table of transaction marks last.
QStringList SchemaStatements(Engine engine);

// The rows of a new installation: company 1, site 1, the visit types and the
// installation settings (among them "InstallationSiteID", the installation's
// number printed in badge barcodes); on PostgreSQL followed by the statements
// that move the identity sequences past the keys written here.
QStringList SeedStatements(Engine engine, qint32 installationNumber = 1);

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

// One open visit per badge, held by the engine: a unique index on the open
// visits' badge numbers above 0 (rows without a badge never collide). New
// files get it; the start-up's upgrade adds it to an older file. The
// statement creates it only when it is missing.
QString OpenVisitPerBadgeIndexName();
QString OpenVisitPerBadgeIndexStatement();

// A badge's finished visits by badge and then by key: the latest of them (the
// largest key) is read from the index's end, however long the badge's
// history. It takes the place of the badge-only index of older files, which
// the start-up's upgrade drops once this one is there. The statement creates
// it only when it is missing.
QString HistoryBadgeIndexName();
QString HistoryBadgeIndexStatement();
QString OlderHistoryBadgeIndexName();

// Tells the recordset layer the canonical spelling of every table, view and
// column name and the types of the computed view columns. Everything that
// opens a data file calls it once at start-up, before the first recordset
// (both programs, the data-file tool and the data tests); calling it again
// does no harm.
void RegisterWithRecordsets();

// Creates the tables, indexes and views on an open, empty database and
// writes the rows of a new installation, in one transaction: all or nothing.
// False with the reason in *error when anything failed.
bool CreateSchema(ado::Connection& connection, QString* error = nullptr, qint32 installationNumber = 1);

// Where a new data file keeps its data.
struct DataFileTarget {
    Engine engine = Engine::SQLite;
    // PostgreSQL: the server and the (existing, empty) database the
    // descriptor names; the password is the role's and is never written
    // into the descriptor (Null: libpq's password file).
    QString host;
    int port = 5432;
    QString database;
    QString user;
    vb::Value password = vb::Value::null();
    // The installation's number (SystemSettings "InstallationSiteID"): every
    // desk and the scanning station of one installation read the same one;
    // 1 to 999999 (badge barcodes carry it in six digits).
    qint32 installationNumber = 1;
};

// The name of the data file in its folder.
QString DataFileName();

// Makes "GantroDAT.MDB" in folder: a new SQLite database holding the schema,
// or a descriptor naming the PostgreSQL database, which then receives the
// schema. Refuses to overwrite an existing file (and, on PostgreSQL, a
// database that already holds the tables). On failure nothing is left
// behind: the new file is removed and the database is left as it was.
bool CreateDataFile(const QString& folder, const DataFileTarget& target, QString* error = nullptr);

} // namespace mdlGantroSchema
