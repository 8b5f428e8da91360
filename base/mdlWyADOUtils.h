#pragma once
// Data access: the connection record with its nested transactions, the
// recordset getters, statements and the one-row look-up. Every read and write
// of the database goes through these routines; they never raise to their
// callers (a caller tests the returned record, recordset or flag) and show the
// provider's errors in a box only when asked to.
//
// The connection record is a value passed by reference; the routines keep its
// counters (TransactionDepth, RecordsAffected, RecordsetsOpened) and LastUsed.
// ConnectionString holds the string the connection was opened with, with its
// password masked; MDBPassword keeps the database password in memory only.

#include "base/mdlWyBaseRecords.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace mdlWyADOUtils {

using RecordsetPtr = std::shared_ptr<ado::Recordset>;
using ConnectionPtr = std::shared_ptr<ado::Connection>;

// Provider kinds.
enum : qint32 {
    WyADOProviderNone = 0,
    WyADOProviderJet = 1,
    WyADOProviderODBC = 2,
    WyADOProviderSQLServer = 3,
    WyADOProviderPersist = 16,
};

// Cursor kinds of the getters.
enum : qint32 {
    WyADOCursorClientKeyset = 2,
    WyADOCursorClientStatic = 4,
    WyADOCursorServerForwardOnly = 8,
};

struct ADOConnectionInfo {
    ConnectionPtr Connection;
    qint32 ProviderKind = 0;
    QString ConnectionString;
    vb::Value MDBName = vb::Value::null();
    vb::Value MDBPassword = vb::Value::null();
    vb::Value DSN = vb::Value::null();
    vb::Value ServerName = vb::Value::null();
    vb::Value DatabaseName = vb::Value::null();
    vb::Value UserID = vb::Value::null();
    vb::Value Password = vb::Value::null();
    bool NTSecurity = false;
    qint32 RecordsAffected = 0;
    qint32 RecordsetsOpened = 0;
    qint32 TransactionDepth = 0;
    vb::Date LastUsed = vb::Date{36526.0}; // 2000-01-01 00:00:00
};

// ---- connection and transactions ---------------------------------------------
ADOConnectionInfo WyADOConnectionEmpty();
ADOConnectionInfo WyADOConnectionOpenJet(const QString& path, const vb::Value& userId = vb::Value::missing(),
                                         const vb::Value& password = vb::Value::missing(),
                                         const vb::Value& dbPassword = vb::Value::missing());
// The same open, its failure handed back instead of (showErrors False) or as
// well as (True) shown in the box: failure, when given, receives the error.
// readOnly opens the file for reading only ("Mode=Read"): nothing of it, nor
// beside it, is changed.
ADOConnectionInfo WyADOConnectionOpenJet(const QString& path, const vb::Value& userId, const vb::Value& password,
                                         const vb::Value& dbPassword, bool showErrors, vb::RuntimeError* failure,
                                         bool readOnly = false);
bool WyADOConnectionIsOpen(const ADOConnectionInfo& connection);
void WyADOConnectionClose(ADOConnectionInfo& connection, bool keepRecord);
// level and supported are the optional out values (nullptr: not asked for).
// whole: the caller rolls the transaction back at its first failure, so its
// statements need no savepoint each (ado::Connection::beginTrans).
bool WyADOTransactionBeginTrans(ADOConnectionInfo& connection, vb::Value* level = nullptr,
                                vb::Value* supported = nullptr, bool whole = false);
// A commit that fails ends its transaction all the same (the rollback that
// may follow has nothing left to do). One whose answer was lost with the
// connection is looked up (its mark, on a connection of its own) before
// anyone is told: True when it was found committed, with a line in the log.
bool WyADOTransactionCommitTrans(ADOConnectionInfo& connection);
bool WyADOTransactionRollback(ADOConnectionInfo& connection);

// What became of a commit: committed, not (nothing of it stored), or not
// known (its answer lost and the server could not tell within the lock
// bound, its process still holding it).
enum class WyADOCommitResult { Committed, NotCommitted, Unknown };

// A transaction as a scoped object, the form every writer uses: begun at
// construction, and ended whatever way the scope is left. commit() commits;
// when the scope is left without it (a failed step, an early return, an
// exception) the transaction is rolled back. However the commit or the
// rollback goes (refused, the connection lost), the record's depth is back
// where it was before the begin afterwards, so the next operation can open
// the data file again. Its statements have a bound of their own (a bounded
// transaction: ado::Connection::beginTrans). whole: the writer gives up at
// its first failure, so its statements need no savepoint each.
class WyADOTransaction {
public:
    explicit WyADOTransaction(ADOConnectionInfo& connection, bool whole = false);
    ~WyADOTransaction();
    WyADOTransaction(const WyADOTransaction&) = delete;
    WyADOTransaction& operator=(const WyADOTransaction&) = delete;

    // False when it could not be begun (the begin's failure reported, or the
    // connection not open): nothing to write in, nothing to end.
    bool begun() const { return begun_; }
    qint32 level() const { return level_; }
    // True only when committed (a commit whose answer was lost included,
    // once found committed).
    bool commit();
    WyADOCommitResult result() const { return result_; }
    void rollback();

private:
    void endLeftOpen();

    ADOConnectionInfo& connection_;
    qint32 outer_; // the depth before the begin
    bool begun_ = false;
    bool ended_ = false;
    qint32 level_ = 0;
    WyADOCommitResult result_ = WyADOCommitResult::NotCommitted;
};
QString WyADOProviderName(qint32 kind, bool shortName);

// ---- provider errors ---------------------------------------------------------
// errors: the connection's Errors collection, or nullptr for none.
void WyADOErrorsShow(qint32 kind, long number, const QString& description, const QString& action,
                     const QList<ado::ProviderError>* errors);
void WyADODebugListErrors(const ADOConnectionInfo& connection);
void WyADODebugListErrorsFromErrors(const QList<ado::ProviderError>* errors);
// Why the connection's last operation failed, as the engine said it: the
// first provider error of its last failure (number, description and the
// engine as source). A connection that is not open and recorded nothing
// gives error 3704 "The data connection is not open."; an open one that
// recorded nothing gives number 0 and an empty description.
vb::RuntimeError WyADOFailureCause(const ADOConnectionInfo& connection);

// ---- recordsets ------------------------------------------------------------
// A recordset or statement asked of a connection that is not open (the
// server went away, the data file could not be opened) returns nothing, as
// a failure: the cause is recorded on the connection (WyADOFailureCause)
// and, with showErrors, told in the data layer's box with its line in the
// error log. One box per lost connection: the reads after it on the same
// dead connection (the rest of a dialog's lists) only write their line.
bool WyADORecordsetIsOpen(const RecordsetPtr& recordset, bool requireRows);
bool WyADORecordsetCanUpdate(const RecordsetPtr& recordset);
RecordsetPtr WyADORecordsetGet(ADOConnectionInfo& connection, const QString& statement, qint32 cursorKind,
                               bool readOnly, bool showErrors, qint32 lockType);
RecordsetPtr WyADORecordsetGetReadOnly(ADOConnectionInfo& connection, const QString& statement,
                                       qint32 cursorKind, bool showErrors);
// A read with values: each positional "?" of the statement gets the value of
// its place in values, bound as the engine stores it (texts as texts, dates
// as their stored text, Booleans -1/0), never pasted into the statement, so
// a value can only ever be compared, not change the statement. Same
// results, box and counters as the read above.
RecordsetPtr WyADORecordsetGetReadOnly(ADOConnectionInfo& connection, const QString& statement,
                                       const std::vector<vb::Value>& values, qint32 cursorKind, bool showErrors);
RecordsetPtr WyADORecordsetGetUpdatable(ADOConnectionInfo& connection, const QString& statement,
                                        qint32 cursorKind, bool showErrors, qint32 lockType);
// The same with values bound to the statement's "?" places.
RecordsetPtr WyADORecordsetGetUpdatable(ADOConnectionInfo& connection, const QString& statement,
                                        const std::vector<vb::Value>& values, qint32 cursorKind, bool showErrors,
                                        qint32 lockType);
RecordsetPtr WyADORecordsetGetAppendOnly(ADOConnectionInfo& connection, const QString& source, bool showErrors,
                                         bool keyset, quint8 maxRetries);

// A field of a recordset, as the field tests take it: nullptr is "none".
const ado::FieldInfo* WyADOField(const RecordsetPtr& recordset, const QString& name);
bool WyADOFieldIsValid(const ado::FieldInfo* field);
bool WyADORecordsetHasField(const RecordsetPtr& recordset, const QString& name);
bool WyADOFieldIsUpdatable(const ado::FieldInfo* field);

void WyADOObjectClose(const RecordsetPtr& recordset);
void WyADOObjectClose(const ConnectionPtr& connection);

// ---- statements and the look-up ------------------------------------------------
bool WyADOExecuteSQL(ADOConnectionInfo& connection, const QString& statement, bool showErrors);
// The same with values bound to the statement's positional "?" places, as
// the read with values binds them.
bool WyADOExecuteSQL(ADOConnectionInfo& connection, const QString& statement, const std::vector<vb::Value>& values,
                     bool showErrors);
mdlWyBaseRecords::GenericREF WyADOLookupEntryGet(ADOConnectionInfo& connection, const vb::Value& key,
                                                 const QString& table, const mdlWyBaseRecords::GenericREF& columns,
                                                 bool numericKey);
// The look-up's statement (empty when no statement would be run).
QString WyADOLookupEntrySQL(const vb::Value& key, const QString& table, const mdlWyBaseRecords::GenericREF& columns,
                            bool numericKey);

// Tests: how many attempts the last append-only open made.
int WyADOAppendOnlyLastAttempts();

} // namespace mdlWyADOUtils
