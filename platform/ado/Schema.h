#pragma once
// Schema changes on an open connection, for the upgrade of older data files:
// a nullable date-time column added to a table, the select text of a saved
// view read, a view's text replaced, a view created. Each one works on both
// engines and goes through Connection::execute, so the table shapes the
// connection read before are forgotten and the next recordset sees the change.
//
// Names must be plain identifiers (a letter or "_", then letters, digits or
// "_"): anything else raises adErrInvalidArgument before a statement is sent.
// A view's select text is the engine's own or the program's; it is never
// outside input.
//
// Every failure raises vb::RuntimeError with the provider's error, as the
// connection's calls do.

#include <QString>

#include <optional>

namespace ado {

class Connection;

// ALTER TABLE table ADD COLUMN column with the schema's date-time type
// (DATETIME on SQLite, timestamp(0) on PostgreSQL), nullable.
void addDateTimeColumn(Connection& connection, const QString& table, const QString& column);

// The select text of a view as the engine keeps it, or nullopt when the
// database has no view of that name (names compared without case).
//   SQLite: the stored CREATE statement after its "CREATE VIEW name AS "
//           head, exactly as created (CR LF kept);
//   PostgreSQL: pg_get_viewdef (LF line breaks, FROM on an indented line,
//           ending in ";").
std::optional<QString> viewText(Connection& connection, const QString& view);

// Gives an existing view a new select text. SQLite drops and creates it in
// one transaction and reads the new view once inside it, so a text the
// engine refuses (a column it cannot resolve) leaves the old view as it was.
// PostgreSQL replaces it in place (CREATE OR REPLACE VIEW), which allows
// columns appended after the existing ones and refuses anything else.
void replaceView(Connection& connection, const QString& view, const QString& selectText);

// Creates a new view; on SQLite the new view is read once in the same
// transaction, so a view that cannot be read is not left behind.
void createView(Connection& connection, const QString& view, const QString& selectText);

// True for a plain identifier as above.
bool isPlainIdentifier(const QString& name);

} // namespace ado
