/*
 * Runs the data layer on ADOConnectionInfo records: opening and closing connections, nested
 * transactions, recordsets, statements and single-row look-ups. Callers pass the record by
 * reference, and its depth, counters and time of last use follow the operations. Exceptions mostly
 * end here: caughtError turns them into a vb::RuntimeError, and failureBox logs it and shows it
 * with details captured at the failure. Boxes raised inside a transaction may be held back, so the
 * procedures that end one call ui::showHeldPrompts afterwards. WyADOTransaction pairs begin and
 * end for a scope and rolls back whatever was not committed.
 */
#include "base/mdlWyADOUtils.h"

#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/PromptHold.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <optional>

namespace mdlWyADOUtils {

using mdlWyBaseRecords::GenericREF;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// One counter for the whole module: WyADORecordsetGetAppendOnly resets it at its start, so read it
// through WyADOAppendOnlyLastAttempts before the next such call.
int lastAppendAttempts = 0;

bool given(const vb::Value& v)
{
    // Missing and Null both mean that the caller supplied nothing.
    return !v.isMissing() && !v.isNull();
}

vb::Value orNull(const vb::Value& v)
{
    // The connection record stores Null for an argument left out, so its fields can be passed back
    // as arguments when lostCommitOutcome opens a second connection.
    return v.isMissing() ? vb::Value::null() : v;
}

QString valueText(const vb::Value& v)
{
    try {
        // A value that has no text form, and so raises here, counts as empty text.
        return vb::CStr(v);
    } catch (const vb::RuntimeError&) {
        return QString();
    }
}

// "Transaction DDL" read as the callers read it; throws when it cannot be read.
bool transactionsSupported(const ADOConnectionInfo& connection)
{
    // The connection pointer is used unchecked, so callers test WyADOConnectionIsOpen first, and
    // make the call inside a try because the property may raise.
    return mdlWyBaseNumberUtils::NumToBool(connection.Connection->property(QStringLiteral("Transaction DDL")));
}

QString errorBoxText(long number, const QString& descLabel, const QString& description, bool offerDetails)
{
    QString text = QStringLiteral("Error '") + QString::number(number) + QLatin1Char('\'') + kCrLf + descLabel + kCrLf
        + description;
    // The hint asks for "Yes", so pass true only together with a Yes/No box style.
    if (offerDetails)
        text += kCrLf + kCrLf + QStringLiteral("[Press 'Yes' to view more details]");
    return text;
}

// The error a failing call raised, with the provider's first error when the
// connection recorded one for it.
vb::RuntimeError caughtError()
{
    try {
        // The bare throw raises the exception being handled again, so this works only inside a
        // catch block; elsewhere it would end the program. An exception that does not derive from
        // std::exception passes on to the caller.
        throw;
    } catch (const vb::RuntimeError& e) {
        return e;
    } catch (const std::exception& e) {
        return vb::RuntimeError(ado::adErrProviderFailed, QString::fromLocal8Bit(e.what()));
    }
}

void listErrors(const QString& title, const QString& list, int count, bool haveErrors)
{
    // An empty list with no errors shows no box at all; an empty list with errors shows "N/A".
    if (list.isEmpty() && !haveErrors)
        return;
    const QString text = QStringLiteral("Err.Count=<") + QString::number(count) + QLatin1Char('>') + kCrLf
        + QStringLiteral("Messages::") + kCrLf + (list.isEmpty() ? QStringLiteral("N/A") : list);
    ui::MsgBox(text, ui::vbInformation, title);
}

QString errorLines(const QList<ado::ProviderError>& errors)
{
    QString list;
    for (const ado::ProviderError& e : errors)
        list += QString::number(e.number) + QStringLiteral("::") + e.description + QStringLiteral(" (") + e.source
            + QLatin1Char(')') + kCrLf;
    return list;
}

// The data layer's error box. Inside a transaction it waits until the
// transaction has ended (ui::messageBoxThen); its "Yes" then lists the provider's
// errors as they stood at the failure, as it would have at once.
void providerErrorBox(const QString& title, const QString& text, int style, std::function<void()> details)
{
    ui::MessageBoxRequest request;
    request.text = text;
    request.style = style;
    request.title = title;
    // The answer may come long after this function has returned, so the callable must own what it
    // uses; references to the caller's locals would dangle.
    ui::messageBoxThen(request, [details = std::move(details)](int answer) {
        if (answer == ui::vbYes && details)
            details();
    });
}

// The box of a failed read or statement, with its line in the error log
// first: the box is the operator's word, the log the keeper's, and a desk
// whose server went away may be answered by nobody.
void failureBox(const QString& title, const vb::RuntimeError& error, const QString& text, int style,
                std::function<void()> details)
{
    // The final true makes this report silent, so the operator gets one box and not two. The box
    // title serves as the location in the log.
    mdlWyBaseErrorReport::ErrReport(error, title, vb::Value::missing(), vb::Value::missing(), true);
    providerErrorBox(title, text, style, std::move(details));
}

// The details of WyADODebugListErrors, taken now and listed later.
std::function<void()> connectionErrorDetails(const ADOConnectionInfo& connection)
{
    // The state is judged now, not when the operator answers: by then the connection may have been
    // opened again or its errors replaced.
    if (!WyADOConnectionIsOpen(connection)) {
        return [] {
            listErrors(QStringLiteral("@WyADODebugListErrors"), QStringLiteral("No ADO Connection!") + kCrLf, 1, false);
        };
    }
    QList<ado::ProviderError> errors;
    // If the errors cannot be read the list stays empty, and a "Yes" then shows nothing.
    try {
        errors = connection.Connection->errors();
    } catch (...) {
    }
    // The list is captured by value because the connection record may be gone when the callable
    // runs.
    return [errors] {
        listErrors(QStringLiteral("@WyADODebugListErrors"), errorLines(errors), int(errors.size()), !errors.isEmpty());
    };
}

const QString kNotOpenText = QStringLiteral("The data connection is not open.");

// The connection whose closed box was shown last: the reads that follow on
// the same dead connection write their line without a box of their own.
std::weak_ptr<ado::Connection>& toldClosed()
{
    // A weak pointer remembers the connection without keeping it alive. Once the connection is
    // destroyed, lock() gives null, so a new one at the same address is not taken for it.
    static std::weak_ptr<ado::Connection> connection;
    return connection;
}

// A recordset or statement asked of a connection that is not open: the
// failure is recorded on the connection, keeping the last error it holds
// (often why it was lost, or why it could not be opened again) in the
// description, and told with the data layer's box when asked to.
void closedConnectionFailure(ADOConnectionInfo& connection, const QString& title, bool showErrors)
{
    vb::RuntimeError e(ado::adErrObjectClosed, kNotOpenText, QStringLiteral("ADODB.Connection"));
    if (connection.Connection) {
        const QList<ado::ProviderError>& errors = connection.Connection->errors();
        // An error already recorded as closed is reused as it stands. Wrapping it again would nest
        // "last error:" texts a level deeper with each read on the dead connection.
        if (!errors.isEmpty() && errors.first().number == ado::adErrObjectClosed) {
            e.description = errors.first().description;
        } else {
            // The text is built before fail is called, since it quotes the error the connection
            // holds at this moment.
            if (!errors.isEmpty())
                e.description = QStringLiteral("The data connection is not open (last error: ")
                    + errors.first().description + QStringLiteral(").");
            // Whatever this raises is swallowed; the failure is told through e below.
            try {
                connection.Connection->fail(e.number, e.description);
            } catch (...) {
            }
        }
    }
    // A quiet call leaves its trace on the connection alone, where WyADOFailureCause can find it.
    if (!showErrors)
        return;
    // A record with no connection object never counts as told, so it gets a box each time.
    const bool told = connection.Connection && toldClosed().lock() == connection.Connection;
    if (told) {
        mdlWyBaseErrorReport::ErrReport(e, title, vb::Value::missing(), vb::Value::missing(), true);
        return;
    }
    if (connection.Connection)
        toldClosed() = connection.Connection;
    failureBox(title, e, errorBoxText(e.number, QStringLiteral("Desc:"), e.description, false),
               ui::vbCritical | ui::vbOKOnly, {});
}

QString recordsetBoxTitle(bool readOnly)
{
    return QStringLiteral("Get Record Set Via ADO") + QStringLiteral(" ( ")
        + (readOnly ? QStringLiteral("Read Only") : QStringLiteral("Read\\Write")) + QStringLiteral(")");
}

} // namespace

// ---- connection and transactions ---------------------------------------------

ADOConnectionInfo WyADOConnectionEmpty()
{
    return ADOConnectionInfo{};
}

ADOConnectionInfo WyADOConnectionOpenJet(const QString& path, const vb::Value& userId, const vb::Value& password,
                                         const vb::Value& dbPassword)
{
    return WyADOConnectionOpenJet(path, userId, password, dbPassword, true, nullptr);
}

ADOConnectionInfo WyADOConnectionOpenJet(const QString& path, const vb::Value& userId, const vb::Value& password,
                                         const vb::Value& dbPassword, bool showErrors, vb::RuntimeError* failure,
                                         bool readOnly)
{
    ADOConnectionInfo info = WyADOConnectionEmpty();
    // Created ahead of the try, so the record comes back with a connection object even when
    // opening failed, and the handler can read its errors. Test the result with
    // WyADOConnectionIsOpen, not for a null pointer.
    info.Connection = std::make_shared<ado::Connection>();
    try {
        // A value holding ";" is quoted: pasted as it is, it would cut the
        // string there, and a password's tail would escape the mask.
        const auto piece = [](const QString& value) { return ado::Connection::connectionStringValue(value); };
        QString cs = QStringLiteral("Provider=") + WyADOProviderName(WyADOProviderJet, false) + QLatin1Char(';');
        cs += QStringLiteral("Data Source=") + piece(path) + QLatin1Char(';');
        if (readOnly)
            cs += QStringLiteral("Mode=Read;");
        // A password is sent only along with a user ID; given without one it is left out of the
        // string.
        if (given(userId)) {
            cs += QStringLiteral("User ID=") + piece(valueText(userId)) + QLatin1Char(';');
            if (given(password))
                cs += QStringLiteral("Password=") + piece(valueText(password)) + QLatin1Char(';');
        }
        if (given(dbPassword))
            cs += QStringLiteral("Jet OLEDB:Database Password=") + piece(valueText(dbPassword)) + QLatin1Char(';');
        info.Connection->setCursorLocation(ado::adUseClient);
        info.Connection->open(cs, QString(), QString(), -1);

        // From here on the open has succeeded. After a failure the record holds nothing but its
        // closed connection object.
        info.ProviderKind = WyADOProviderJet;
        // The record may be shown or stored: the password stays masked.
        info.ConnectionString = ado::Connection::maskPasswords(cs);
        // The path is stored as given rather than in its quoted form, so that opening again from
        // the record quotes it once.
        info.MDBName = vb::Value(path);
        info.MDBPassword = orNull(dbPassword);
        info.UserID = orNull(userId);
        info.Password = orNull(password);
        info.NTSecurity = false;
        info.LastUsed = ui::Now();
    } catch (...) {
        const vb::RuntimeError e = caughtError();
        // The caller gets the error whether or not a box is shown.
        if (failure)
            *failure = e;
        const QList<ado::ProviderError> errors = info.Connection->errors();
        if (showErrors)
            WyADOErrorsShow(WyADOProviderJet, e.number, e.description, QStringLiteral("Open ADO Connection To JET"),
                            &errors);
    }
    return info;
}

bool WyADOConnectionIsOpen(const ADOConnectionInfo& connection)
{
    if (!connection.Connection)
        return false;
    try {
        // A state that cannot be read counts as not open, so the test can be used in clean-up
        // code.
        return connection.Connection->state() == ado::adStateOpen;
    } catch (...) {
        return false;
    }
}

void WyADOConnectionClose(ADOConnectionInfo& connection, bool keepRecord)
{
    try {
        WyADOObjectClose(connection.Connection);
    } catch (...) {
    }
    connection.LastUsed = ui::Now();
    // With keepRecord the path and the log-on values stay in the record; otherwise it is emptied.
    if (!keepRecord)
        connection = WyADOConnectionEmpty();
    // A transaction that closing ended no longer holds the boxes back.
    ui::showHeldPrompts();
}

namespace {
bool beginTransaction(ADOConnectionInfo& connection, vb::Value* level, vb::Value* supported, bool whole, bool bounded)
{
    // The result is false only when something raised. A closed connection or a provider without
    // transactions gives true with a Null level, so a caller that must know whether a transaction
    // began has to look at the level.
    bool result = true, begun = false, failed = false;
    vb::Value lvl = vb::Value::null();
    bool sup = false;
    if (WyADOConnectionIsOpen(connection)) {
        try {
            if (transactionsSupported(connection)) {
                // Set before the begin is tried: after a refused begin, supported is true while
                // the level is still Null.
                sup = true;
                lvl = vb::Value(connection.Connection->beginTrans(whole, bounded));
                begun = true;
            }
        } catch (...) {
            mdlWyBaseErrorReport::ErrReport(caughtError(), QStringLiteral("WyADOTransactionBeginTrans"));
            failed = true;
        }
    }
    if (failed) {
        result = false;
    } else if (begun) {
        // A negative depth is brought to 0 before counting, so -1 becomes 1 and not 0.
        if (connection.TransactionDepth < 0)
            connection.TransactionDepth = 0;
        connection.TransactionDepth += 1;
        connection.LastUsed = ui::Now();
    }
    // Both outputs are written on failure as well.
    if (level)
        *level = lvl;
    if (supported)
        *supported = vb::Value(sup);
    return result;
}

// The outcome of a commit whose answer was lost with the connection, asked
// on a connection of its own opened with the record's parameters (the
// record's own is opened again by the next operation, as after any loss).
// A server that cannot be reached yet is tried again for up to the lock
// bound.
ado::Connection::Outcome lostCommitOutcome(const ADOConnectionInfo& connection, const QString& mark)
{
    if (mark.isEmpty())
        return ado::Connection::Outcome::Unknown; // nothing of its own to find it by
    QElapsedTimer waited;
    waited.start();
    const int bound = ado::lockWaitBoundMs();
    for (;;) {
        // Opened without boxes, since the caller tells the outcome itself. The stored path and
        // log-on values are used; the masked connection string could not serve.
        ADOConnectionInfo side = WyADOConnectionOpenJet(valueText(connection.MDBName), connection.UserID,
                                                        connection.Password, connection.MDBPassword, false, nullptr);
        // The query gets what is left of the bound: with 10000 ms allowed and 4000 already spent
        // it may wait 6000, and never less than 0.
        if (WyADOConnectionIsOpen(side))
            return side.Connection->transactionOutcome(mark, qMax<qint64>(0, bound - waited.elapsed()));
        // Checked after the attempt, so one attempt is made even when the bound is 0.
        if (waited.elapsed() >= bound || ado::everyWaitGivenUp())
            return ado::Connection::Outcome::Unknown;
        // The calling thread is blocked during this pause between attempts.
        QThread::msleep(250);
    }
}
} // namespace

bool WyADOTransactionBeginTrans(ADOConnectionInfo& connection, vb::Value* level, vb::Value* supported, bool whole)
{
    // This form begins without the bound that WyADOTransaction asks for.
    return beginTransaction(connection, level, supported, whole, false);
}

namespace {
// commitResult, when given, receives what became of a commit.
bool endTransaction(ADOConnectionInfo& connection, bool commit, WyADOCommitResult* commitResult = nullptr)
{
    bool done = false, failed = false;
    // The early exits rely on this starting value; only a proven commit or an unknown outcome
    // changes it. It can differ from the return value: with no transaction open on a closed
    // connection, or no transaction support, the function returns true and this stays
    // NotCommitted.
    if (commitResult)
        *commitResult = WyADOCommitResult::NotCommitted;
    if (connection.Connection && connection.TransactionDepth > 0 && !WyADOConnectionIsOpen(connection)) {
        // The connection was lost with the transaction open, before its
        // COMMIT went out: the server has rolled it back. A commit stored
        // nothing and fails (logged; the caller tells its own failure), and
        // the transaction has ended either way.
        connection.LastUsed = ui::Now();
        // The connection's errors tell why, as a failed statement's would: a
        // step skipped on the closed connection left none.
        if (commit || connection.Connection->errors().isEmpty()) {
            try {
                connection.Connection->fail(ado::adErrObjectClosed,
                                            QStringLiteral("The data connection was lost; the transaction was rolled back."));
            } catch (...) {
            }
        }
        // One level per call: with a depth of 2 on a lost connection, the inner and the outer end
        // bring it to 1 and then to 0.
        connection.TransactionDepth -= 1;
        if (commit) {
            // Logged silently, so no box comes from here.
            mdlWyBaseErrorReport::ErrReport(
                vb::RuntimeError(ado::adErrObjectClosed,
                                 QStringLiteral("The data connection was lost; the transaction was rolled back."),
                                 QStringLiteral("ADODB.Connection")),
                QStringLiteral("WyADOTransactionCommitTrans"), vb::Value::missing(), vb::Value(false), true);
            return false;
        }
        return true;
    }
    if (WyADOConnectionIsOpen(connection)) {
        try {
            // Without transaction support nothing is sent, done stays false and the depth is left
            // alone.
            if (transactionsSupported(connection)) {
                // A commit that failed has ended its transaction: a rollback
                // that follows finds nothing left to undo.
                if (!commit && connection.Connection->transactionLevel() == 0
                    && connection.Connection->abortedCommit()) {
                    // The provider is at level 0, so the record's count is brought into line
                    // instead of being lowered by one.
                    connection.TransactionDepth = 0;
                    connection.LastUsed = ui::Now();
                    return true;
                }
                // Made whatever the depth says: with no transaction active
                // the provider's refusal is reported like any error.
                if (commit)
                    connection.Connection->commitTrans();
                else
                    connection.Connection->rollbackTrans();
                // Reached only when the call did not raise; the depth is lowered after the try on
                // the strength of it.
                done = true;
            }
        } catch (...) {
            // The error, the lost-answer flag and the mark are read first, before the steps below
            // open another connection and write reports.
            const vb::RuntimeError error = caughtError();
            const bool lost = commit && connection.Connection->commitAnswerLost();
            const QString mark = lost ? connection.Connection->lostCommitMark() : QString();
            // The depth is taken from the provider instead of being counted down, because the
            // failed commit may have closed more than one level.
            if (commit && connection.Connection->abortedCommit()) {
                // The failed commit has ended its transaction (closed with
                // the connection when its answer was lost).
                connection.TransactionDepth = connection.Connection->transactionLevel();
                connection.LastUsed = ui::Now();
            }
            if (lost) {
                // Sent, and its answer lost: it may have been carried out.
                // Nobody is told it failed before that is known, and nobody
                // that it was stored unless its own mark was found.
                const ado::Connection::Outcome outcome = lostCommitOutcome(connection, mark);
                // The commit raised and yet succeeded: the error goes to the log silently and the
                // caller is told true.
                if (outcome == ado::Connection::Outcome::Committed) {
                    mdlWyBaseErrorReport::ErrReport(
                        error, QStringLiteral("WyADOTransactionCommitTrans"),
                        vb::Value(QStringLiteral("The answer to the commit was lost with the connection; "
                                                 "the transaction was found committed")),
                        vb::Value(false), true);
                    if (commitResult)
                        *commitResult = WyADOCommitResult::Committed;
                    return true;
                }
                const QString found = outcome == ado::Connection::Outcome::RolledBack
                    ? QStringLiteral("the transaction was found rolled back")
                    : QStringLiteral("whether the transaction was stored could not be learned");
                // A transaction found rolled back keeps the NotCommitted set at the start; only
                // the undecided case needs a value of its own.
                if (commitResult && outcome == ado::Connection::Outcome::Unknown)
                    *commitResult = WyADOCommitResult::Unknown;
                mdlWyBaseErrorReport::ErrReport(
                    error, QStringLiteral("WyADOTransactionCommitTrans"),
                    vb::Value(QStringLiteral("The answer to the commit was lost with the connection; ") + found));
                return false;
            }
            mdlWyBaseErrorReport::ErrReport(error, commit ? QStringLiteral("WyADOTransactionCommitTrans")
                                                          : QStringLiteral("WyADOTransactionRollback"));
            failed = true;
        }
    }
    // Apart from the cases handled above, a failure leaves the depth unchanged, so the level still
    // counts as open and can be rolled back.
    if (failed)
        return false;
    if (done) {
        connection.TransactionDepth -= 1;
        // The provider is called whatever the depth says, so a success at depth 0 would otherwise
        // leave -1.
        if (connection.TransactionDepth < 0)
            connection.TransactionDepth = 0;
        connection.LastUsed = ui::Now();
        if (commitResult)
            *commitResult = WyADOCommitResult::Committed;
    }
    return true;
}
} // namespace

bool WyADOTransactionCommitTrans(ADOConnectionInfo& connection)
{
    const bool result = endTransaction(connection, true);
    // What went wrong inside the transaction is told now that it has ended
    // (a failed commit has ended it too).
    ui::showHeldPrompts();
    return result;
}

bool WyADOTransactionRollback(ADOConnectionInfo& connection)
{
    const bool result = endTransaction(connection, false);
    // Boxes held back during the transaction can appear now that it has ended.
    ui::showHeldPrompts();
    return result;
}

// ---- the scoped transaction -------------------------------------------------------

WyADOTransaction::WyADOTransaction(ADOConnectionInfo& connection, bool whole)
    : connection_(connection), outer_(qMax(0, connection.TransactionDepth))
{
    // Success alone does not prove a begin, because beginTransaction also returns true when there
    // was nothing to begin. A level must have come back and the depth must have passed outer_:
    // begun inside one open level, outer_ is 1 and the depth becomes 2. Otherwise begun_ stays
    // false, and commit and rollback do nothing.
    vb::Value level = vb::Value::null();
    begun_ = beginTransaction(connection_, &level, nullptr, whole, true) && !level.isNull()
        && connection_.TransactionDepth > outer_;
    if (begun_)
        level_ = mdlWyBaseNumberUtils::NumToLong(level);
}

WyADOTransaction::~WyADOTransaction()
{
    // Left without a commit (a failed step, an early return, an exception):
    // nothing of it is stored.
    if (begun_ && !ended_) {
        // An exception leaving a destructor would end the program, above all while another one is
        // unwinding the stack.
        try {
            rollback();
        } catch (...) {
        }
    }
}

bool WyADOTransaction::commit()
{
    // A repeated call touches nothing and gives the outcome kept from the first.
    if (!begun_ || ended_)
        return result_ == WyADOCommitResult::Committed;
    // Set before the work, so that an exception on the way does not make the destructor end the
    // transaction a second time.
    ended_ = true;
    // The outcome is judged by result_ and not by the return value, which is also true when
    // nothing was committed.
    endTransaction(connection_, true, &result_);
    // A failed commit has ended its transaction; one that has not (a nested
    // level's) is rolled back.
    if (result_ != WyADOCommitResult::Committed && connection_.TransactionDepth > outer_)
        endTransaction(connection_, false);
    endLeftOpen();
    ui::showHeldPrompts();
    return result_ == WyADOCommitResult::Committed;
}

void WyADOTransaction::rollback()
{
    if (!begun_ || ended_)
        return;
    // As in commit, marked before the work so that the destructor leaves it alone.
    ended_ = true;
    endTransaction(connection_, false);
    endLeftOpen();
    ui::showHeldPrompts();
}

void WyADOTransaction::endLeftOpen()
{
    // The usual case: the commit or rollback has already brought the depth back to where this
    // scope found it.
    if (connection_.TransactionDepth <= outer_)
        return;
    // Still open after its rollback (one the engine refused): the last
    // resort ends it on the server with the connection, which the next
    // operation opens again. A nested level leaves that to its outer one.
    if (outer_ == 0) {
        // A failure to close is ignored; the depth is put back in either case.
        try {
            if (connection_.Connection && connection_.Connection->transactionLevel() > 0)
                connection_.Connection->close();
        } catch (...) {
        }
    }
    // The surrounding code gets back the depth it had: with outer_ at 1, a level left at 2 returns
    // to 1.
    connection_.TransactionDepth = outer_;
}

QString WyADOProviderName(qint32 kind, bool shortName)
{
    // The long names are OLE DB provider names, and WyADOConnectionOpenJet writes one into its
    // connection string, so changing that text changes what is opened. The short names are labels.
    switch (kind) {
    case WyADOProviderNone:
        return shortName ? QStringLiteral("N/A") : QStringLiteral("None");
    case WyADOProviderJet:
        return shortName ? QStringLiteral("JET") : QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    case WyADOProviderODBC:
        return shortName ? QStringLiteral("ODBC") : QStringLiteral("MSDASQL");
    case WyADOProviderSQLServer:
        return shortName ? QStringLiteral("SQLServer") : QStringLiteral("SQLOLEDB");
    case WyADOProviderPersist:
        return shortName ? QStringLiteral("Persist") : QStringLiteral("MSPersist");
    default:
        // An unknown kind gives empty text, not an error.
        return QString();
    }
}

// ---- provider errors ---------------------------------------------------------

void WyADOErrorsShow(qint32 kind, long number, const QString& description, const QString& action,
                     const QList<ado::ProviderError>* errors)
{
    try {
        const QString title = action + QLatin1Char('[') + WyADOProviderName(kind, false) + QLatin1Char(']');
        // The list is copied because the box may be answered after the caller's list is gone. The
        // optional keeps "no list" apart from "an empty list": the first shows "No ADO Errors!",
        // the second shows nothing.
        std::optional<QList<ado::ProviderError>> kept;
        if (errors)
            kept = *errors;
        providerErrorBox(title, errorBoxText(number, QStringLiteral("Desc:"), description, true),
                         ui::vbCritical | ui::vbYesNo | ui::vbDefaultButton2,
                         [kept] { WyADODebugListErrorsFromErrors(kept ? &*kept : nullptr); });
    } catch (...) {
    }
}

void WyADODebugListErrors(const ADOConnectionInfo& connection)
{
    try {
        // Shows its list at once, unlike connectionErrorDetails, which captures the same content
        // for a later "Yes".
        if (!WyADOConnectionIsOpen(connection)) {
            listErrors(QStringLiteral("@WyADODebugListErrors"), QStringLiteral("No ADO Connection!") + kCrLf, 1, false);
            return;
        }
        const QList<ado::ProviderError> errors = connection.Connection->errors();
        listErrors(QStringLiteral("@WyADODebugListErrors"), errorLines(errors), int(errors.size()), !errors.isEmpty());
    } catch (...) {
    }
}

vb::RuntimeError WyADOFailureCause(const ADOConnectionInfo& connection)
{
    // The first recorded error takes precedence over the closed state, since it often says why the
    // connection closed. Number 0 at the end means that no cause is known.
    if (connection.Connection && !connection.Connection->errors().isEmpty()) {
        const ado::ProviderError& e = connection.Connection->errors().first();
        return vb::RuntimeError(e.number, e.description, e.source);
    }
    if (!WyADOConnectionIsOpen(connection))
        return vb::RuntimeError(ado::adErrObjectClosed, kNotOpenText, QStringLiteral("ADODB.Connection"));
    return vb::RuntimeError(0, QString(), QString());
}

void WyADODebugListErrorsFromErrors(const QList<ado::ProviderError>* errors)
{
    try {
        if (!errors) {
            listErrors(QStringLiteral("@WyADODebugListErrorsFromErrors"), QStringLiteral("No ADO Errors!") + kCrLf, 1,
                       false);
            return;
        }
        listErrors(QStringLiteral("@WyADODebugListErrorsFromErrors"), errorLines(*errors), int(errors->size()),
                   !errors->isEmpty());
    } catch (...) {
    }
}

// ---- recordsets ------------------------------------------------------------

bool WyADORecordsetIsOpen(const RecordsetPtr& recordset, bool requireRows)
{
    if (!recordset)
        return false;
    try {
        if (recordset->state() != ado::adStateOpen)
            return false;
        // BOF and EOF together mean that there are no rows; either one alone is just a position
        // before the first row or after the last.
        if (requireRows && recordset->bof() && recordset->eof())
            return false;
        return true;
    } catch (...) {
        return false;
    }
}

bool WyADORecordsetCanUpdate(const RecordsetPtr& recordset)
{
    // The open test comes first and covers a null pointer. An exception from supports is not
    // caught here and reaches the caller.
    return WyADORecordsetIsOpen(recordset, false) && recordset->supports(ado::adUpdate);
}

namespace {

RecordsetPtr recordsetGet(ADOConnectionInfo& connection, const QString& statement,
                          const std::vector<vb::Value>& values, qint32 cursorKind, bool readOnly, bool showErrors,
                          qint32 lockType)
{
    // An empty statement gives null without a report, and so does a closed connection after its
    // own. A failed open returns a recordset that is not open, so callers need
    // WyADORecordsetIsOpen and not a null test.
    if (statement.trimmed().isEmpty())
        return nullptr;
    if (!WyADOConnectionIsOpen(connection)) {
        closedConnectionFailure(connection, recordsetBoxTitle(readOnly), showErrors);
        return nullptr;
    }
    auto rs = std::make_shared<ado::Recordset>();
    try {
        // These values stand for every cursor kind other than the two client ones tested below.
        int location = ado::adUseServer, type = ado::adOpenForwardOnly;
        if (cursorKind == WyADOCursorClientKeyset) {
            location = ado::adUseClient;
            type = ado::adOpenKeyset;
        } else if (cursorKind == WyADOCursorClientStatic) {
            location = ado::adUseClient;
            type = ado::adOpenStatic;
        }
        // Read-only overrides whatever lock type the caller passed.
        const int lock = readOnly ? ado::adLockReadOnly : lockType;
        rs->setCursorLocation(location);
        rs->open(statement, values, connection.Connection, type, lock, -1);
        // Counted only when the call left a recordset open.
        if (WyADORecordsetIsOpen(rs, false)) {
            connection.RecordsetsOpened += 1;
            connection.LastUsed = ui::Now();
        }
    } catch (...) {
        // The exception ends here. With showErrors off nothing is logged either, because
        // failureBox is what writes the line; the caller sees just a recordset that is not open.
        const vb::RuntimeError e = caughtError();
        if (showErrors) {
            failureBox(recordsetBoxTitle(readOnly), e, errorBoxText(e.number, QStringLiteral("Desc:"), e.description, true),
                             ui::vbCritical | ui::vbYesNo | ui::vbDefaultButton2,
                             connectionErrorDetails(connection));
        }
    }
    return rs;
}

} // namespace

RecordsetPtr WyADORecordsetGet(ADOConnectionInfo& connection, const QString& statement, qint32 cursorKind,
                               bool readOnly, bool showErrors, qint32 lockType)
{
    return recordsetGet(connection, statement, {}, cursorKind, readOnly, showErrors, lockType);
}

RecordsetPtr WyADORecordsetGetReadOnly(ADOConnectionInfo& connection, const QString& statement, qint32 cursorKind,
                                       bool showErrors)
{
    return WyADORecordsetGet(connection, statement, cursorKind, true, showErrors, ado::adLockReadOnly);
}

RecordsetPtr WyADORecordsetGetReadOnly(ADOConnectionInfo& connection, const QString& statement,
                                       const std::vector<vb::Value>& values, qint32 cursorKind, bool showErrors)
{
    // The lock argument has no effect here, since read-only already decides it.
    return recordsetGet(connection, statement, values, cursorKind, true, showErrors, ado::adLockReadOnly);
}

RecordsetPtr WyADORecordsetGetUpdatable(ADOConnectionInfo& connection, const QString& statement, qint32 cursorKind,
                                        bool showErrors, qint32 lockType)
{
    return WyADORecordsetGet(connection, statement, cursorKind, false, showErrors, lockType);
}

RecordsetPtr WyADORecordsetGetUpdatable(ADOConnectionInfo& connection, const QString& statement,
                                        const std::vector<vb::Value>& values, qint32 cursorKind, bool showErrors,
                                        qint32 lockType)
{
    return recordsetGet(connection, statement, values, cursorKind, false, showErrors, lockType);
}

RecordsetPtr WyADORecordsetGetAppendOnly(ADOConnectionInfo& connection, const QString& source, bool showErrors,
                                         bool keyset, quint8 maxRetries)
{
    // Reset ahead of the early returns, so a call that never tried reports 0 attempts.
    lastAppendAttempts = 0;
    if (source.trimmed().isEmpty())
        return nullptr;
    if (!WyADOConnectionIsOpen(connection)) {
        closedConnectionFailure(connection, QStringLiteral("Get Record Set Via ADO (Append Only)"), showErrors);
        return nullptr;
    }
    auto rs = std::make_shared<ado::Recordset>();
    // Keeps the error of the latest attempt that raised; earlier ones are overwritten.
    vb::RuntimeError last;
    int attempts = 0;
    // maxRetries counts the attempts after the first: 0 tries once and 3 tries up to four times.
    // There is no pause in between, and the same recordset object is used throughout.
    for (;;) {
        ++attempts;
        lastAppendAttempts = attempts;
        try {
            rs->setCursorLocation(ado::adUseServer);
            rs->openAppendOnly(source, connection.Connection, keyset ? ado::adOpenKeyset : ado::adOpenForwardOnly);
            if (WyADORecordsetIsOpen(rs, false)) {
                connection.RecordsetsOpened += 1;
                connection.LastUsed = ui::Now();
                return rs;
            }
        } catch (...) {
            last = caughtError();
        }
        // Another desk may hold the table for a moment: try again at once.
        if (attempts > int(maxRetries))
            break;
    }
    // Earlier failed attempts leave no trace in the log; one report covers the whole series.
    if (showErrors)
        failureBox(QStringLiteral("Get Record Set Via ADO (Append Only)"), last,
                         errorBoxText(last.number, QStringLiteral("Desc:"), last.description, false),
                         ui::vbCritical | ui::vbOKOnly, {});
    // The recordset returned here is not open, and with showErrors off that is the caller's only
    // sign of failure.
    return rs;
}

const ado::FieldInfo* WyADOField(const RecordsetPtr& recordset, const QString& name)
{
    if (!recordset || name.isEmpty())
        return nullptr;
    try {
        // A negative index means that the name was not found. The pointer refers to the
        // recordset's own field, so it must not outlive the recordset.
        const int i = recordset->fieldIndex(name);
        return i < 0 ? nullptr : &recordset->field(i);
    } catch (...) {
        return nullptr;
    }
}

bool WyADOFieldIsValid(const ado::FieldInfo* field)
{
    return field != nullptr;
}

bool WyADORecordsetHasField(const RecordsetPtr& recordset, const QString& name)
{
    return WyADOFieldIsValid(WyADOField(recordset, name));
}

bool WyADOFieldIsUpdatable(const ado::FieldInfo* field)
{
    // Either flag is enough: a field whose updatability is not known counts as updatable. A null
    // field gives false before its attributes are read.
    return WyADOFieldIsValid(field) && (field->attributes() & (ado::adFldUnknownUpdatable | ado::adFldUpdatable)) != 0;
}

void WyADOObjectClose(const RecordsetPtr& recordset)
{
    // Null and already closed recordsets are passed over and errors are swallowed, so clean-up
    // code can call this without tests of its own.
    try {
        if (recordset && recordset->state() != ado::adStateClosed)
            recordset->close();
    } catch (...) {
    }
}

void WyADOObjectClose(const ConnectionPtr& connection)
{
    // Closes the connection object alone; WyADOConnectionClose also looks after the record and the
    // boxes held back.
    try {
        if (connection && connection->state() != ado::adStateClosed)
            connection->close();
    } catch (...) {
    }
}

// ---- statements and the look-up ------------------------------------------------

bool WyADOExecuteSQL(ADOConnectionInfo& connection, const QString& statement, bool showErrors)
{
    return WyADOExecuteSQL(connection, statement, {}, showErrors);
}

bool WyADOExecuteSQL(ADOConnectionInfo& connection, const QString& statement, const std::vector<vb::Value>& values,
                     bool showErrors)
{
    // An empty statement counts as success, since there was nothing to run.
    if (statement.trimmed().isEmpty())
        return true;
    // A statement that never ran did not succeed.
    if (!WyADOConnectionIsOpen(connection)) {
        closedConnectionFailure(connection, QStringLiteral("Execute SQL Via ADO"), showErrors);
        return false;
    }
    try {
        const long affected = connection.Connection->execute(statement, values);
        // Written only on success, so after a failure it still holds the count of an earlier
        // statement.
        connection.RecordsAffected = qint32(affected);
        connection.LastUsed = ui::Now();
        return true;
    } catch (...) {
        const vb::RuntimeError e = caughtError();
        if (showErrors) {
            failureBox(QStringLiteral("Execute SQL Via ADO"), e,
                             errorBoxText(e.number, QStringLiteral("Desc:  [Misc.]"), e.description, true),
                             ui::vbCritical | ui::vbYesNo | ui::vbDefaultButton2,
                             connectionErrorDetails(connection));
        }
        return false;
    }
}

QString WyADOLookupEntrySQL(const vb::Value& key, const QString& table, const GenericREF& columns, bool numericKey)
{
    const QString keyColumn = mdlWyBaseStringUtils::StrFromVar(columns.ID);
    // Empty text tells WyADOLookupEntryGet that there is nothing to look up.
    if (key.isNull() || table.isEmpty() || keyColumn.isEmpty())
        return QString();
    // The table and column names go in as given, so they must already be valid in SQL; only the
    // key is turned into a literal. With key column C and no other columns this gives SELECT C AS
    // Field1, '' AS Field2, '' AS Field3.
    QString sql = QStringLiteral("SELECT ") + keyColumn + QStringLiteral(" AS Field1");
    // A column left out still yields its alias, because WyADOLookupEntryGet reads Field1 to Field3
    // by name.
    sql += columns.Name.isEmpty() ? QStringLiteral(", '' AS Field2") : QStringLiteral(", ") + columns.Name + QStringLiteral(" AS Field2");
    sql += columns.Text2.isEmpty() ? QStringLiteral(", '' AS Field3") : QStringLiteral(", ") + columns.Text2 + QStringLiteral(" AS Field3");
    const QString term = numericKey ? mdlWyBaseSQLUtils::SQLNumber(key, vb::Value(keyColumn))
                                    : mdlWyBaseSQLUtils::SQLText(key, vb::Value(keyColumn));
    sql += kCrLf + QStringLiteral("FROM ") + table + kCrLf + QStringLiteral("WHERE (") + term + QStringLiteral(");");
    return sql;
}

GenericREF WyADOLookupEntryGet(ADOConnectionInfo& connection, const vb::Value& key, const QString& table,
                               const GenericREF& columns, bool numericKey)
{
    // This initial entry is what the caller gets for an empty key, a missing row or an error.
    GenericREF result = mdlWyBaseRecords::GenericREFInit();
    RecordsetPtr rs;
    try {
        const QString sql = WyADOLookupEntrySQL(key, table, columns, numericKey);
        if (sql.isEmpty())
            return result;
        // Opened quietly: a statement that fails leaves a recordset that is not open and the
        // initial entry is returned. The handler below covers what raises while the statement is
        // built or the fields are read.
        rs = WyADORecordsetGetReadOnly(connection, sql, WyADOCursorServerForwardOnly, false);
        // At least one row is required before reading; if several match, the one the recordset
        // opens on is taken.
        if (WyADORecordsetIsOpen(rs, true))
            result = mdlWyBaseRecords::GenericREFMake(rs->value(QStringLiteral("Field1")), rs->value(QStringLiteral("Field2")),
                                                      rs->value(QStringLiteral("Field3")));
    } catch (...) {
        mdlWyBaseErrorReport::ErrReport(caughtError(), QStringLiteral("WyADOLookupEntryGet"));
    }
    // Runs after success and after a trapped error alike, and accepts the null left when opening
    // was never reached.
    WyADOObjectClose(rs);
    return result;
}

int WyADOAppendOnlyLastAttempts()
{
    return lastAppendAttempts;
}

} // namespace mdlWyADOUtils
