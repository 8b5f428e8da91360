#pragma once
// Connection definitions of the record search: the package a host hands to
// SuperSearch::DBConnect (and reads back from it), the parsed record ConDef,
// and the openers of the provider kinds the library knows.
//
// A package is one of:
//   - an array of pairs, each an array of exactly two elements (name, value)
//     whatever its bounds; names (any letter case) are the field names of
//     ConDef; "Provider" and "NTSecurity" are numbers (a numeric text counts);
//   - a text: a data file's full path, optionally followed by ";" and
//     anything (ignored), standing for kind 1;
//   - Null, missing or empty: no definition.
// The library's own packages are arrays of pairs with bounds 1 to n, or Null.
//
// Provider kinds and what each opens here:
//   1  the foundation's data-file opener (an SQLite file or a PostgreSQL
//      descriptor);
//   2  "MSDASQL": an ODBC data source through the driver manager, read-only;
//   3  "SQLOLEDB": a PostgreSQL server ("host" or "host,port", database);
//   16 "MSPersist": no server; a statement is the path of a file in ADO's
//      XML persistence format.
// Every connection string is built with each value quoted as the string's
// grammar needs (ado::Connection::connectionStringValue), so no value can add
// a key. The ODBC driver gets its user id and password in a text it may split
// without reading quotes, so for kind 2 those holding ";", "{", "}" or "="
// are refused at the open, with the opener's box. The openers show the foundation's ADO error box on failure and
// return a record that is not open; they never raise.

#include "UI/WyDialogs/WyDialogsExport.h"
#include "base/mdlWyADOUtils.h"
#include "platform/vb/Value.h"

#include <QString>

struct ConDef {
    bool IsSet = false;
    qint32 Provider = 0;
    vb::Value MDBName = vb::Value::null();
    vb::Value DSN = vb::Value::null();
    vb::Value ServerName = vb::Value::null();
    vb::Value DatabaseName = vb::Value::null();
    vb::Value UserID = vb::Value::null();
    vb::Value Password = vb::Value::null();
    vb::Value MDBPassword = vb::Value::null();
    bool NTSecurity = false;
    vb::Value WorkspaceName = vb::Value::null();
};

struct ConDefPair {
    bool IsSet = false;
    QString Name;
    vb::Value Value = vb::Value::null();
};

namespace mdlWyConDef {

WYDIALOGS2X_EXPORT ConDef ConDefInit();
WYDIALOGS2X_EXPORT ConDefPair ConDefPairInit();
// Never fails: an unreadable package is an unset definition.
WYDIALOGS2X_EXPORT ConDef ConDefFromPackage(const vb::Value& package);
// Null for an unset definition; else pairs 1 to n: "Provider", the given ones
// of "MDBName", "MDBPassword", "WorkspaceName", "DSN", "ServerName",
// "DatabaseName", "UserID", "Password", then "NTSecurity".
WYDIALOGS2X_EXPORT vb::Value ConDefToPackage(const ConDef& definition);
// The same, without "Password" and "MDBPassword": what the search object
// lets a host read back, so that a secret is never handed out again.
WYDIALOGS2X_EXPORT vb::Value ConDefToPackageNoSecrets(const ConDef& definition);
WYDIALOGS2X_EXPORT ConDefPair ConDefPairFromVar(const vb::Value& element);
WYDIALOGS2X_EXPORT qint32 ConDefVarToLong(const vb::Value& value);
WYDIALOGS2X_EXPORT bool ConDefVarToBool(const vb::Value& value);
WYDIALOGS2X_EXPORT QString ConDefVarToText(const vb::Value& value);

// The library's file name without folder, "lib" and extension: "WyDialogs2x".
WYDIALOGS2X_EXPORT QString AppEXENameTrimmed();

// The connection strings the openers build (values quoted; a password only
// with a user id). Exposed for the tests and for hosts that log them masked.
WYDIALOGS2X_EXPORT QString ODBCConnectionString(const QString& dsn, const vb::Value& userId,
                                                const vb::Value& password, bool ntSecurity);
WYDIALOGS2X_EXPORT QString SQLServerConnectionString(const QString& server, const QString& database,
                                                     const vb::Value& userId, const vb::Value& password,
                                                     bool ntSecurity);

WYDIALOGS2X_EXPORT mdlWyADOUtils::ADOConnectionInfo WyADOConnectionOpenConDef(const ConDef& definition);
WYDIALOGS2X_EXPORT mdlWyADOUtils::ADOConnectionInfo WyADOConnectionOpenODBC(const QString& dsn,
                                                                          const vb::Value& userId,
                                                                          const vb::Value& password,
                                                                          bool ntSecurity);
WYDIALOGS2X_EXPORT mdlWyADOUtils::ADOConnectionInfo WyADOConnectionOpenSQLServer(const QString& server,
                                                                               const QString& database,
                                                                               const vb::Value& userId,
                                                                               const vb::Value& password,
                                                                               bool ntSecurity);
WYDIALOGS2X_EXPORT mdlWyADOUtils::ADOConnectionInfo WyADOConnectionOpenPersist();

} // namespace mdlWyConDef
