#include "platform/ado/Schema.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Types.h"
#include "platform/vb/RuntimeError.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <exception>

namespace ado {

namespace {

void requirePlain(const QString& name)
{
    if (!isPlainIdentifier(name))
        throw vb::RuntimeError(adErrInvalidArgument,
                               QStringLiteral("'%1' is not a plain name of a table, view or column.").arg(name),
                               QStringLiteral("ADOX.Catalog"));
}

// Runs body inside a transaction of its own level: committed when it
// returns, rolled back (and the error passed on) when it raises.
template <class F>
void inTransaction(Connection& connection, F&& body)
{
    Transaction transaction(connection);
    body();
    transaction.commit();
}

// Reads the view once: SQLite resolves a view's names only when it is used.
void readOnce(Connection& connection, const QString& view)
{
    QSqlQuery q(connection.database());
    connection.runQuery(q, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(view));
    q.finish();
}

} // namespace

bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

void addDateTimeColumn(Connection& connection, const QString& table, const QString& column)
{
    requirePlain(table);
    requirePlain(column);
    const QString type = connection.engine() == Engine::PostgreSQL ? QStringLiteral("timestamp(0)")
                                                                   : QStringLiteral("DATETIME");
    connection.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
}

std::optional<QString> viewText(Connection& connection, const QString& view)
{
    requirePlain(view);
    QSqlQuery q(connection.database());
    if (connection.engine() == Engine::PostgreSQL) {
        connection.runQuery(q,
                            QStringLiteral("SELECT pg_get_viewdef(c.oid) FROM pg_class c JOIN pg_namespace n ON "
                                           "n.oid = c.relnamespace WHERE c.relkind = 'v' AND n.nspname = "
                                           "current_schema() AND lower(c.relname) = lower(?)"),
                            {vb::Value(view)});
        std::optional<QString> text;
        if (q.next())
            text = q.value(0).toString();
        q.finish();
        return text;
    }
    connection.runQuery(q, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"),
                        {vb::Value(view)});
    std::optional<QString> text;
    if (q.next())
        text = q.value(0).toString();
    q.finish();
    if (!text)
        return text;
    // The stored statement as it was given, from CREATE on: its head ends at
    // the first AS after the view's name.
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+(?:TEMP\\s+|TEMPORARY\\s+)?VIEW\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?"
                       "(?:\"[^\"]*\"|\\[[^\\]]*\\]|`[^`]*`|[^\\s(]+)\\s+AS\\s"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(*text);
    if (!m.hasMatch())
        throw vb::RuntimeError(adErrProviderFailed,
                               QStringLiteral("The definition of the view '%1' cannot be read.").arg(view),
                               QStringLiteral("ADOX.Catalog"));
    // "AS" is followed by one blank in the form the program writes; any other
    // white space after it belongs to the text.
    return text->mid(m.capturedEnd());
}

void replaceView(Connection& connection, const QString& view, const QString& selectText)
{
    requirePlain(view);
    if (connection.engine() == Engine::PostgreSQL) {
        connection.execute(QStringLiteral("CREATE OR REPLACE VIEW %1 AS %2").arg(view, selectText));
        return;
    }
    inTransaction(connection, [&] {
        connection.execute(QStringLiteral("DROP VIEW %1").arg(view));
        connection.execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(view, selectText));
        readOnce(connection, view);
    });
}

void createView(Connection& connection, const QString& view, const QString& selectText)
{
    requirePlain(view);
    if (connection.engine() == Engine::PostgreSQL) {
        connection.execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(view, selectText));
        return;
    }
    inTransaction(connection, [&] {
        connection.execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(view, selectText));
        readOnce(connection, view);
    });
}

} // namespace ado
