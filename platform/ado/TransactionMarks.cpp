// The marks PostgreSQL transactions write, by which a commit whose answer was
// lost is looked up (Connection.h, "Transaction marks"). The BEGIN that
// writes a mark is Connection::beginPostgres.

#include "platform/ado/Connection.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>

#include <exception>

namespace ado {

QString Connection::transactionMarksTableStatement()
{
    // A table like any other, written to the server's log: a mark must come
    // back after a crash exactly when its transaction does.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ado_transaction_marks ("
                          "token uuid PRIMARY KEY, made timestamptz NOT NULL DEFAULT now())");
}

QString Connection::newMark()
{
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    QString text;
    for (quint32 part : bits)
        text += QStringLiteral("%1").arg(part, 8, 16, QLatin1Char('0'));
    return text;
}

void Connection::removeOldMarks()
{
    // Rows a connection left when it ended, long past any lookup (which
    // follows its commit within the lock bound). Rows another connection is
    // removing are skipped, never waited for. Housekeeping: a failure here
    // is no failure of the open.
    const QList<ProviderError> kept = errors_;
    execPlain(QStringLiteral("DELETE FROM ado_transaction_marks WHERE token IN (SELECT token FROM ado_transaction_marks "
                             "WHERE made < now() - interval '1 day' FOR UPDATE SKIP LOCKED)"));
    errors_ = kept;
}

void Connection::prepareTransactionMarks()
{
    if (!open_)
        fail(adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    if (engine_ != Engine::PostgreSQL || !marksWritable_ || marks_)
        return;
    if (!execPlain(transactionMarksTableStatement())) {
        // Another desk may have made it at the same moment.
        const QList<ProviderError> failure = errors_;
        bool present = false;
        try {
            QSqlQuery q(database());
            q.setForwardOnly(true);
            runQuery(q, QStringLiteral("SELECT to_regclass('ado_transaction_marks') IS NOT NULL"));
            const FinishOnExit finishing(q);
            present = q.next() && q.value(0).toBool();
        } catch (const std::exception&) {
        }
        errors_ = failure;
        if (!present)
            throwLast();
    }
    // Made inside a transaction, it is there only once that commits.
    if (level_ == 0)
        marks_ = true;
}

Connection::Outcome Connection::transactionOutcome(const QString& mark, int waitMs)
{
    static const QRegularExpression token(QStringLiteral("^[0-9a-f]{32}$"));
    if (engine_ != Engine::PostgreSQL || !open_ || level_ != 0 || !token.match(mark).hasMatch())
        return Outcome::Unknown;
    // The same token written again, in a transaction of the lookup's own that
    // is rolled back whatever it found: nothing of the lookup stays. A
    // transaction still running holds the token's key until it ends, so the
    // write waits for its end, for up to the bound (a lock_timeout of 0
    // would be none at all).
    Outcome outcome = Outcome::Unknown;
    if (!execPlain(QStringLiteral("BEGIN")))
        return outcome;
    if (execPlain(QStringLiteral("SET LOCAL lock_timeout = %1").arg(qMax(1, waitMs)))) {
        try {
            QSqlQuery q(database());
            q.setForwardOnly(true);
            runQuery(q, QStringLiteral("INSERT INTO ado_transaction_marks (token) VALUES ('%1') "
                                       "ON CONFLICT (token) DO NOTHING RETURNING true")
                            .arg(mark));
            const FinishOnExit finishing(q);
            outcome = q.next() ? Outcome::RolledBack : Outcome::Committed;
        } catch (const std::exception&) {
            // The wait ran out, or the question failed: not known.
        }
    }
    if (open_)
        execPlain(QStringLiteral("ROLLBACK"));
    return outcome;
}

} // namespace ado
