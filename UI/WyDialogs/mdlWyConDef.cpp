/*
 * Turns a host's package into a ConDef and back, and opens a connection from the result.
 * ConDefFromPackage reads the package leniently, WyADOConnectionOpenConDef chooses an opener by
 * Provider, and the openers defined here build a connection string and hand it to openWith, which
 * does the opening, the filling of the record and the error box. Missing and Null both mean "not
 * given" throughout. Unreadable input ends as a default value: 0, false, an empty text or an unset
 * definition.
 */
#include "UI/WyDialogs/mdlWyConDef.h"

#include "UI/WyDialogs/WyDialogs2x.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

using mdlWyADOUtils::ADOConnectionInfo;

namespace mdlWyConDef {

namespace {

// Only missing and Null count as not given. A zero-length text is a given value, so it is written
// to packages and connection strings.
bool given(const vb::Value& v)
{
    return !v.isMissing() && !v.isNull();
}

// The data-file opener is handed Null in place of a missing argument; other values pass unchanged.
vb::Value orNull(const vb::Value& v)
{
    return v.isMissing() ? vb::Value::null() : v;
}

QString piece(const QString& value)
{
    return ado::Connection::connectionStringValue(value);
}

// Call this only inside a catch block: the bare throw raises the current exception again, and with
// none active the program would terminate. A RuntimeError keeps its own number and description,
// while a standard exception gets adErrProviderFailed and its what() text.
vb::RuntimeError caughtError()
{
    try {
        throw;
    } catch (const vb::RuntimeError& e) {
        return e;
    } catch (const std::exception& e) {
        return vb::RuntimeError(ado::adErrProviderFailed, QString::fromLocal8Bit(e.what()));
    }
}

vb::Value pair(const QString& name, const vb::Value& value)
{
    // Name at index 0 and value at index 1, the order in which ConDefPairFromVar takes the lower
    // and upper element.
    return vb::Value::arrayOf({vb::Value(name), value}, 0);
}

vb::Value toPackage(const ConDef& d, bool withSecrets)
{
    // IsSet alone decides: an unset definition becomes Null even when some of its fields hold
    // values.
    if (!d.IsSet)
        return vb::Value::null();
    std::vector<vb::Value> pairs;
    pairs.push_back(pair(QStringLiteral("Provider"), vb::Value(d.Provider)));
    const auto add = [&](const char* name, const vb::Value& v) {
        // A field that is not given leaves no pair behind, so positions vary and a reader must go
        // by name. Provider and NTSecurity are plain values without a "not given" state and are
        // written each time.
        if (given(v))
            pairs.push_back(pair(QString::fromLatin1(name), v));
    };
    add("MDBName", d.MDBName);
    if (withSecrets)
        add("MDBPassword", d.MDBPassword);
    add("WorkspaceName", d.WorkspaceName);
    add("DSN", d.DSN);
    add("ServerName", d.ServerName);
    add("DatabaseName", d.DatabaseName);
    add("UserID", d.UserID);
    if (withSecrets)
        add("Password", d.Password);
    pairs.push_back(pair(QStringLiteral("NTSecurity"), vb::Value(d.NTSecurity)));
    // A definition holding just a Provider and an MDBName gives three pairs, Provider, MDBName and
    // NTSecurity, with bounds 1 to 3. ConDefFromPackage reads the same layout back.
    return vb::Value::arrayOf(pairs, 1);
}

// One opener of the family: creates the connection, opens it by the string,
// fills the record on success, shows the ADO error box on failure.
template <typename Fill>
ADOConnectionInfo openWith(qint32 kind, const QString& location, const QString& connectionString, bool clientCursor,
                           Fill fill)
{
    ADOConnectionInfo info = mdlWyADOUtils::WyADOConnectionEmpty();
    // Created ahead of the try block because the handler reads the provider's error list from this
    // object.
    info.Connection = std::make_shared<ado::Connection>();
    try {
        if (clientCursor)
            info.Connection->setCursorLocation(ado::adUseClient);
        // The user id and password arguments stay empty: where there are any, the connection
        // string already carries them.
        info.Connection->open(connectionString, QString(), QString(), -1);
        // The record is filled only once open has returned. After a failed open it keeps the empty
        // record's values, apart from the Connection object, which is present but not open.
        info.ProviderKind = kind;
        // The record may be shown or stored: the password stays masked.
        info.ConnectionString = ado::Connection::maskPasswords(connectionString);
        fill(info);
        info.LastUsed = ui::Now();
    } catch (...) {
        const vb::RuntimeError e = caughtError();
        // The list is held in a local because the error box takes a pointer to it.
        const QList<ado::ProviderError> errors = info.Connection->errors();
        mdlWyADOUtils::WyADOErrorsShow(kind, e.number, e.description, location, &errors);
    }
    return info;
}

} // namespace

ConDef ConDefInit()
{
    return ConDef{};
}

ConDefPair ConDefPairInit()
{
    return ConDefPair{};
}

// Answers 0 for whatever cannot be read as a Long, which as a Provider means no definition. The
// text "2" gives 2; "99999999999" is numeric but too large, so the conversion raises and the
// result is 0.
qint32 ConDefVarToLong(const vb::Value& value)
{
    try {
        if (!value.isNull() && !value.isMissing() && vb::IsNumeric(value))
            return vb::CLng(value);
    } catch (const vb::RuntimeError&) {
        // Overflow: not a Long.
    }
    return 0;
}

bool ConDefVarToBool(const vb::Value& value)
{
    // Any number other than 0 is true, so "-1" is true, while "yes" is not numeric and therefore
    // false.
    return ConDefVarToLong(value) != 0;
}

QString ConDefVarToText(const vb::Value& value)
{
    // Null, missing, arrays and objects are sorted out before the conversion; a conversion that
    // still raises gives the same empty text.
    if (value.isNull() || value.isMissing() || value.isArray() || value.isObject())
        return QString();
    try {
        return vb::CStr(value);
    } catch (const vb::RuntimeError&) {
        return QString();
    }
}

ConDefPair ConDefPairFromVar(const vb::Value& element)
{
    ConDefPair p = ConDefPairInit();
    if (!element.isArray() || element.dimensions() != 1)
        return p;
    // Compares the distance between the bounds, so 0 to 1 and 5 to 6 both pass as two elements.
    if (element.ubound() - element.lbound() != 1)
        return p;
    p.Name = ConDefVarToText(element.at(element.lbound())).trimmed();
    p.Value = element.at(element.ubound());
    // A pair needs both a name and a value to be set. ConDefFromPackage does not test this flag: a
    // malformed pair has an empty name that matches no field, and a Null value leaves its field at
    // the default.
    p.IsSet = !p.Name.isEmpty() && !p.Value.isNull() && !p.Value.isMissing();
    return p;
}

ConDef ConDefFromPackage(const vb::Value& package)
{
    ConDef d = ConDefInit();
    if (package.isMissing() || package.isNull())
        return d;
    if (package.isArray()) {
        if (package.dimensions() != 1)
            return d;
        // Each pair is matched by name, so their order is free. Unknown names are passed over, and
        // when a name comes twice the later pair wins. The pairs ("provider", "2") and ("dsn",
        // "Sales") give Provider 2 and DSN "Sales".
        for (qint32 i = package.lbound(); i <= package.ubound(); ++i) {
            const ConDefPair p = ConDefPairFromVar(package.at(i));
            const auto is = [&](const char* name) { return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
            if (is("Provider"))
                d.Provider = ConDefVarToLong(p.Value);
            else if (is("NTSecurity"))
                d.NTSecurity = ConDefVarToBool(p.Value);
            else if (is("MDBName"))
                d.MDBName = p.Value;
            else if (is("MDBPassword"))
                d.MDBPassword = p.Value;
            else if (is("WorkspaceName"))
                d.WorkspaceName = p.Value;
            else if (is("DSN"))
                d.DSN = p.Value;
            else if (is("ServerName"))
                d.ServerName = p.Value;
            else if (is("DatabaseName"))
                d.DatabaseName = p.Value;
            else if (is("UserID"))
                d.UserID = p.Value;
            else if (is("Password"))
                d.Password = p.Value;
        }
        // The provider number alone makes the definition set. Whether the fields that provider
        // needs are present is tested later, in WyADOConnectionOpenConDef.
        d.IsSet = d.Provider != 0;
        return d;
    }
    QString text = ConDefVarToText(package);
    if (text.isEmpty())
        return d;
    // Everything from the first semicolon on is cut off: "C:\data\a.mdb;x" leaves "C:\data\a.mdb".
    // A text that begins with a semicolon leaves nothing, and the definition stays unset.
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        text = text.left(semi).trimmed();
    if (!text.isEmpty()) {
        d.IsSet = true;
        d.Provider = mdlWyADOUtils::WyADOProviderJet;
        d.MDBName = vb::Value(text);
    }
    return d;
}

vb::Value ConDefToPackage(const ConDef& definition)
{
    return toPackage(definition, true);
}

vb::Value ConDefToPackageNoSecrets(const ConDef& definition)
{
    return toPackage(definition, false);
}

QString AppEXENameTrimmed()
{
    return WyDialogs2x::LibraryFileName().trimmed();
}

QString ODBCConnectionString(const QString& dsn, const vb::Value& userId, const vb::Value& password, bool ntSecurity)
{
    QString cs = QStringLiteral("Provider=") + mdlWyADOUtils::WyADOProviderName(mdlWyADOUtils::WyADOProviderODBC, false)
        + QLatin1Char(';');
    cs += QStringLiteral("DSN=") + piece(dsn) + QLatin1Char(';');
    // The password test sits inside the user id test, so a password without a user id is dropped.
    // Trusted_Connection is independent of both and can stand beside them.
    if (given(userId)) {
        cs += QStringLiteral("UID=") + piece(ConDefVarToText(userId)) + QLatin1Char(';');
        if (given(password))
            cs += QStringLiteral("PWD=") + piece(ConDefVarToText(password)) + QLatin1Char(';');
    }
    if (ntSecurity)
        cs += QStringLiteral("Trusted_Connection=yes;");
    return cs;
}

QString SQLServerConnectionString(const QString& server, const QString& database, const vb::Value& userId,
                                  const vb::Value& password, bool ntSecurity)
{
    // The credentials go under "User ID" and "Password" here, where the ODBC string uses "UID" and
    // "PWD"; the two builders cannot share that part as it stands.
    QString cs = QStringLiteral("Provider=")
        + mdlWyADOUtils::WyADOProviderName(mdlWyADOUtils::WyADOProviderSQLServer, false) + QLatin1Char(';');
    cs += QStringLiteral("Server=") + piece(server) + QLatin1Char(';');
    cs += QStringLiteral("Database=") + piece(database) + QLatin1Char(';');
    // Identifies the connection by this library's file name, not by the host program's.
    cs += QStringLiteral("Application Name=") + piece(AppEXENameTrimmed()) + QLatin1Char(';');
    if (given(userId)) {
        cs += QStringLiteral("User ID=") + piece(ConDefVarToText(userId)) + QLatin1Char(';');
        if (given(password))
            cs += QStringLiteral("Password=") + piece(ConDefVarToText(password)) + QLatin1Char(';');
    }
    if (ntSecurity)
        cs += QStringLiteral("Trusted_Connection=yes;");
    return cs;
}

ADOConnectionInfo WyADOConnectionOpenODBC(const QString& dsn, const vb::Value& userId, const vb::Value& password,
                                          bool ntSecurity)
{
    QString cs;
    // A failure while building the string ends in an empty record without an error box, since
    // openWith, which shows the box, has not been reached.
    try {
        cs = ODBCConnectionString(dsn, userId, password, ntSecurity);
    } catch (...) {
        return mdlWyADOUtils::WyADOConnectionEmpty();
    }
    // The lambda captures the parameters by reference, which holds because openWith calls it
    // before returning and does not keep it.
    return openWith(mdlWyADOUtils::WyADOProviderODBC, QStringLiteral("Open ADO Connection To ODBC"), cs, true,
                    [&](ADOConnectionInfo& info) {
                        info.DSN = vb::Value(dsn);
                        // Follows the rule of the string builder: the password is recorded only
                        // together with a user id, so the record shows the credentials that were
                        // used. A missing value is stored as Null.
                        info.UserID = given(userId) ? userId : vb::Value::null();
                        info.Password = given(userId) && given(password) ? password : vb::Value::null();
                        info.NTSecurity = ntSecurity;
                    });
}

ADOConnectionInfo WyADOConnectionOpenSQLServer(const QString& server, const QString& database,
                                               const vb::Value& userId, const vb::Value& password, bool ntSecurity)
{
    const QString cs = SQLServerConnectionString(server, database, userId, password, ntSecurity);
    return openWith(mdlWyADOUtils::WyADOProviderSQLServer, QStringLiteral("Open ADO Connection To SQLServer"), cs,
                    true, [&](ADOConnectionInfo& info) {
                        // Server and database are recorded as passed in, without the quoting they
                        // received in the connection string.
                        info.ServerName = vb::Value(server);
                        info.DatabaseName = vb::Value(database);
                        info.UserID = given(userId) ? userId : vb::Value::null();
                        info.Password = given(userId) && given(password) ? password : vb::Value::null();
                        info.NTSecurity = ntSecurity;
                    });
}

ADOConnectionInfo WyADOConnectionOpenPersist()
{
    const QString cs = QStringLiteral("Provider=")
        + mdlWyADOUtils::WyADOProviderName(mdlWyADOUtils::WyADOProviderPersist, false) + QLatin1Char(';');
    // The string names the provider and nothing else. With clientCursor false, openWith leaves the
    // cursor location as the new connection has it.
    return openWith(mdlWyADOUtils::WyADOProviderPersist, QStringLiteral("Open ADO Connection To Persistent Data"), cs,
                    false, [](ADOConnectionInfo& info) { info.NTSecurity = false; });
}

// Goes by Provider and does not look at IsSet. An unset definition from ConDefFromPackage has
// Provider 0, falls to the default branch and returns the empty record.
ADOConnectionInfo WyADOConnectionOpenConDef(const ConDef& definition)
{
    ADOConnectionInfo info = mdlWyADOUtils::WyADOConnectionEmpty();
    const auto text = [](const vb::Value& v) { return ConDefVarToText(v); };
    try {
        switch (definition.Provider) {
        case mdlWyADOUtils::WyADOProviderJet:
            // A missing required field ends in the empty record without an error box, because no
            // opener is called; the ODBC and SQL Server branches do the same.
            if (given(definition.MDBName))
                info = mdlWyADOUtils::WyADOConnectionOpenJet(text(definition.MDBName), orNull(definition.UserID),
                                                              orNull(definition.Password),
                                                              orNull(definition.MDBPassword));
            break;
        case mdlWyADOUtils::WyADOProviderODBC:
            if (given(definition.DSN))
                info = WyADOConnectionOpenODBC(text(definition.DSN), definition.UserID, definition.Password,
                                               definition.NTSecurity);
            break;
        case mdlWyADOUtils::WyADOProviderSQLServer:
            // Both server and database are required. User id and password go on as they are, since
            // the opener itself handles missing and Null.
            if (given(definition.ServerName) && given(definition.DatabaseName))
                info = WyADOConnectionOpenSQLServer(text(definition.ServerName), text(definition.DatabaseName),
                                                    definition.UserID, definition.Password, definition.NTSecurity);
            break;
        case mdlWyADOUtils::WyADOProviderPersist:
            info = WyADOConnectionOpenPersist();
            break;
        default:
            break;
        }
    } catch (...) {
        // Passed over: the record stays as it was.
    }
    return info;
}

} // namespace mdlWyConDef
