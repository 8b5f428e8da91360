// The providers besides Jet: an ODBC data source (MSDASQL), a PostgreSQL
// server named by host and database (SQLOLEDB) and persisted rows
// (MSPersist). The connection string arrives parsed. PostgreSQL takes each
// part on its own. ODBC cannot: the driver manager hands the driver one
// "key=value;..." text, and a driver such as SQLite's splits it at ";"
// without reading braces, so a text that could end a value or start a key
// is refused instead of quoted.

#include "platform/ado/Connection.h"
#include "platform/vb/RuntimeError.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace ado {

namespace {

QString param(const std::map<QString, QString>& params, const char* key)
{
    auto it = params.find(QString::fromLatin1(key));
    return it == params.end() ? QString() : it->second;
}

bool isYes(const QString& value)
{
    const QString v = value.trimmed();
    return v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("sspi"), Qt::CaseInsensitive) == 0;
}

// A value in an ODBC connection string: between braces, a "}" doubled.
QString odbcBraced(const QString& value)
{
    QString inner = value;
    inner.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

// Texts the Qt ODBC driver reads into: it takes a name holding "DRIVER=" or
// "SERVER=" for a whole connection string and one holding ".dsn" for a file
// data source, wherever in the text they stand.
bool qodbcWouldMisread(const QString& value)
{
    return value.contains(QLatin1String("driver="), Qt::CaseInsensitive)
        || value.contains(QLatin1String("server="), Qt::CaseInsensitive)
        || value.contains(QLatin1String(".dsn"), Qt::CaseInsensitive);
}

} // namespace

bool Connection::openOtherProvider(const std::map<QString, QString>& params)
{
    const QString provider = param(params, "provider").trimmed();
    if (provider.compare(QLatin1String("MSDASQL"), Qt::CaseInsensitive) == 0) {
        engine_ = Engine::ODBC;
        openOdbc(params);
        return true;
    }
    if (provider.compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) == 0) {
        engine_ = Engine::PostgreSQL;
        openServer(params);
        return true;
    }
    if (provider.compare(QLatin1String("MSPersist"), Qt::CaseInsensitive) == 0) {
        // Nothing to reach: the rows come from files, one per statement.
        engine_ = Engine::Persist;
        return true;
    }
    return false;
}

void Connection::openOdbc(const std::map<QString, QString>& params)
{
    const QString dsn = param(params, "dsn");
    const QString user = param(params, "uid");
    const QString password = param(params, "pwd");
    const bool trusted = isYes(param(params, "trusted_connection"));

    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]{}(),;?*=!@\\\\]"));
    if (dsn.trimmed().isEmpty())
        fail(adErrProviderFailed, QStringLiteral("Data source name not given."));
    if (dsn.contains(forbidden) || qodbcWouldMisread(dsn))
        fail(adErrProviderFailed,
             QStringLiteral("The data source name holds a character or word a data source name may not hold."));
    // Braces protect a value only from a driver that reads them; a ";" or
    // "=" in a password reaches SQLite's driver as a key of its own
    // (";LoadExt=x.so;" loads a library, ";Database=..." opens another
    // file). The words the Qt driver reads into are refused as well.
    static const QRegularExpression keyCharacters(QStringLiteral("[;{}=]"));
    if (user.contains(keyCharacters) || password.contains(keyCharacters) || qodbcWouldMisread(user)
        || qodbcWouldMisread(password))
        fail(adErrProviderFailed,
             QStringLiteral("The user name or password of an ODBC data source may not hold \";\", \"{\", \"}\", "
                            "\"=\" or \".dsn\"."));

    // The Qt driver puts "DSN=" in front and passes the rest on as it is;
    // user and password travel braced inside it for the drivers that read
    // braces.
    QString rest = dsn;
    if (!user.isEmpty()) {
        rest += QStringLiteral(";UID=") + odbcBraced(user);
        if (!password.isEmpty())
            rest += QStringLiteral(";PWD=") + odbcBraced(password);
    }
    if (trusted)
        rest += QStringLiteral(";Trusted_Connection=yes");

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name_);
        fail(3706, QStringLiteral("Provider cannot be found. It may not be properly installed."));
    }
    db.setDatabaseName(rest);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;SQL_ATTR_LOGIN_TIMEOUT=10"));
    const bool ok = db.open();
    // The text holding the password is not needed again.
    db.setDatabaseName(dsn);
    if (!ok) {
        recordError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throwLast();
    }
}

void Connection::openServer(const std::map<QString, QString>& params)
{
    QString host = param(params, "server").trimmed();
    const QString database = param(params, "database");
    const QString user = param(params, "user id");
    const QString password = param(params, "password");
    const bool trusted = isYes(param(params, "trusted_connection"));
    QString application = param(params, "application name").trimmed();

    int port = 5432;
    const qsizetype comma = host.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        port = host.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            fail(adErrProviderFailed, QStringLiteral("The server's port is not a number from 1 to 65535."));
        host = host.left(comma).trimmed();
    }
    if (host.isEmpty() || database.isEmpty())
        fail(adErrProviderFailed, QStringLiteral("The server or the database is not given."));
    // The driver pastes its options unquoted: only a plain name goes there.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]{1,63}$"));
    if (!plainName.match(application).hasMatch())
        application = QStringLiteral("Gantro");

    // Host, database, user and password are each quoted by the driver.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(database);
    if (!user.isEmpty())
        db.setUserName(user);
    // Trusted: libpq's own authentication (its password file, a peer or
    // certificate login); no password is sent.
    if (!trusted && !user.isEmpty() && !password.isEmpty())
        db.setPassword(password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=") + application);
    // The same session as a descriptor's open: standard text literals and
    // the ISO date style.
    openPostgresSession(db);
}

} // namespace ado
