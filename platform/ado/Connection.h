#pragma once
// Connection: our stand-in for the ADO Connection with the Jet 4.0 provider.
//
// A connection string in ADO's form ("Provider=Microsoft.Jet.OLEDB.4.0;Data
// Source=<file>;Jet OLEDB:Database Password=<pw>;") opens the data file, whose
// first bytes choose the engine:
//   - an SQLite 3 database (the embedded default): opened by a file: URI with
//     mode=rw (a missing file is never created; a file that is no database is
//     refused at open), WAL and a busy timeout when its folder is writable,
//     read-only when it is not;
//   - a short text descriptor naming a PostgreSQL server (several desks):
//         GANTRO-PGSQL
//         host=db.example.org
//         port=5432
//         database=gantro
//         user=gantro
//     ('#' starts a comment line; no password may appear in it). The
//     database password of the connection string is the role's password;
//     without one libpq's password file is used.
// The data file is never a link: it is read, and SQLite opens it and the
// files beside it (-journal, -wal, -shm), without following a link at its
// name, so a link planted in the shared data folder (dangling or not) is
// refused and nothing is read or written through it. The data folder's own
// path may hold links (the keeper's).
// "Mode=Read" (ADO's adModeRead, or 1) opens it for reading only: SQLite
// read-only, without the switch to WAL, and making, changing or removing
// nothing in the data folder (a file in WAL mode without its -wal file is
// read as it stands, one with its -wal and -shm through the -shm read as it
// is; a file SQLite could read only by making or changing a file beside it,
// in WAL mode without its -shm or with a rollback journal left half-way, is
// read from a private copy); PostgreSQL with read-only transactions.
//
// Nested transactions: level 1 is BEGIN (BEGIN IMMEDIATE on SQLite, so that
// a writer waits for the lock up front instead of failing half-way), deeper
// levels are SAVEPOINTs; committing a level releases its savepoint, rolling
// it back rolls back to it. On PostgreSQL every statement inside a
// transaction runs under a savepoint of its own, so one failing statement
// does not abort the rest of the transaction (Jet's behaviour). Commit or
// rollback with no transaction is a provider error on both engines. A commit
// that fails ends its transaction before it throws, whatever the reason: a
// PostgreSQL transaction that an unguarded statement aborted (25P02), a
// commit the engine refused (rolled back), a connection lost with the COMMIT
// sent (closed; the server ends or has ended it, commitAnswerLost() tells
// that case, and lostCommitMark() names it for transactionOutcome()).
// abortedCommit() tells every such case until the next beginTrans, and the
// rollback that follows has nothing to do. SQLite rolls a transaction back by
// itself after some errors (a full disk): a statement in between fails
// without running (it would be stored on its own), the rollback that follows
// succeeds without a statement, a commit fails, and abortedCommit() tells
// that case too.
//
// Transaction marks (PostgreSQL): what became of a commit whose answer was
// lost is learned from what the transaction itself wrote, never from its id
// on the server (a server that crashed before the transaction reached its
// log hands the same id to the next transaction that begins). The outermost
// BEGIN writes a row of the data layer's own table, ado_transaction_marks,
// holding a random 128-bit token, in the BEGIN's own round trip; the row
// commits or vanishes with the transaction's other writes. The rows of this
// connection's committed transactions, whose outcome it knows, are removed
// together, in the round trip of the BEGIN that finds marksRemovedTogether
// of them (a removal per transaction would cost each writer as much again
// as its mark); rows that connections left when they ended go at a later
// open, a day on. prepareTransactionMarks() makes the table. A
// connection opened read-only, or on a database without the table, writes
// no mark, and a commit of its whose answer is lost stays Unknown.
//
// A bounded transaction (beginTrans's bounded, for the writes of the desks
// and the scanning station) gives each of its statements a bound of its own
// on PostgreSQL: statement_timeout for that transaction only, of 1.5 times
// the lock bound (15 s), so that a lock held elsewhere is still told by its
// own error, and the statement watch gives it up a little later still when
// the server process serving it has stopped. Reads outside such a
// transaction have no bound while the server answers, unless a
// BoundedStatements object spans them (the checks of a save): they are
// then given up as that transaction's statements are, by the watch.
//
// On PostgreSQL the open pins standard_conforming_strings on (backslashes are
// ordinary characters in text literals, whatever the role's or database's
// default) and the ISO date style; a server refusing either is refused.
//
// Errors: every failing call throws vb::RuntimeError (number, description,
// source of the first provider error) and leaves the provider errors of that
// failure in errors() until the next failure or clearErrors().
//
// Besides Jet, the open knows three more providers (ConnectionProviders.cpp),
// each string parsed back into its parts and every part handed to the driver
// on its own, so no value can become a key:
//   - "MSDASQL": DSN, UID, PWD, Trusted_Connection; an ODBC data source by
//     name through the driver manager, read-only, never prompting. A source
//     name holding a character ODBC forbids in one ([ ] { } ( ) , ; ? * = !
//     @ \) is refused, and so is a value the Qt driver would take for a
//     whole connection string or a file data source ("DRIVER=", "SERVER=",
//     ".dsn" in any letter case): through "DRIVER=" the driver manager
//     loads any library by its path.
//   - "SQLOLEDB": Server ("host" or "host,port"), Database, User ID,
//     Password, Application Name, Trusted_Connection (no password sent:
//     libpq's own authentication); a PostgreSQL server, with the same session
//     settings as a descriptor's.
//   - "MSPersist": no server; Recordset::open reads a file of persisted rows.
// Statements that write (execute) are refused on ODBC and persisted data.
//
// The password is kept in memory only: connectionString() returns it masked,
// and no error text carries it.

#include "platform/ado/RowSource.h"
#include "platform/ado/Types.h"
#include "platform/vb/Value.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
class QSqlDatabase;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;
class QSqlError;
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace ado {

// ODBC: a data source read through the driver manager (read-only); Persist:
// no engine at all, a statement names a file of persisted rows.
enum class Engine { None, SQLite, PostgreSQL, ODBC, Persist };

// What a table of the database looks like, as the recordsets need it for
// writing: its columns in order, their declared kinds, its key and whether
// that key is an AutoNumber.
struct RecordShape; // Recordset.h

struct TableColumn {
    QString name;       // as the engine reports it
    DataType type = DataType::Empty;
    bool primaryKey = false;
    bool autoNumber = false;
    int number = 0;     // PostgreSQL: its attribute number, which keeps a gap where a column was dropped
};
struct TableInfo {
    QString name;       // as the engine knows it
    std::vector<TableColumn> columns;
    bool exists = false;
    unsigned oid = 0;   // PostgreSQL: the table's oid
    int indexOf(const QString& column) const; // without regard to case; -1 when absent
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // ADO's CursorLocation (client side is what the system uses; kept only
    // so the callers' settings read back).
    void setCursorLocation(int location) { cursorLocation_ = location; }
    int cursorLocation() const { return cursorLocation_; }

    // Opens by an ADO connection string; throws vb::RuntimeError on failure
    // (the connection stays closed, errors() holds the provider's errors).
    void open(const QString& connectionString, const QString& userId = QString(),
              const QString& password = QString(), int options = -1);
    void close();
    // adStateOpen or adStateClosed. On PostgreSQL a connection the server
    // dropped reads as closed (the driver alone keeps saying open).
    int state();
    bool isOpen() { return state() == adStateOpen; }

    Engine engine() const { return engine_; }
    // How the engine compares text without regard to case, so that the
    // recordsets' Filter, Find and Sort find what SQL finds: SQLite's NOCASE
    // and LIKE fold A to Z only; PostgreSQL's citext folds by the database's
    // character type, every letter under a UTF-8 locale, A to Z only under
    // the C locale (asked of the server at open).
    LetterCase letterCase() const { return letterCase_; }
    // The connection string with every password masked.
    QString connectionString() const { return maskedConnectionString_; }
    // "Transaction DDL" and the other provider properties callers read.
    // Unknown names throw adErrItemNotFound.
    vb::Value property(const QString& name) const;

    // Nested transactions; beginTrans returns the new nesting level. A
    // transaction begun whole (at level 1; ignored deeper) is one whose
    // every failure ends in its rollback: on PostgreSQL its statements run
    // without a savepoint each (two round trips fewer a statement), so a
    // failing one aborts the transaction there and then, and its commit fails.
    // Its nested levels keep their own savepoints. bounded (at level 1): each
    // statement has a bound of its own (above). On PostgreSQL the outermost
    // BEGIN also writes the transaction's mark (above) in the same round trip.
    int beginTrans(bool whole = false, bool bounded = false);
    void commitTrans();
    void rollbackTrans();
    int transactionLevel() const { return level_; }
    // The last commitTrans failed and its transaction has ended (it throws
    // only after ending it).
    bool abortedCommit() const { return abortedCommit_; }
    // The last outermost commitTrans failed because the connection was lost
    // with the COMMIT sent: no answer came, so it may have been carried out.
    // Kept until the next beginTrans or open.
    bool commitAnswerLost() const { return commitAnswerLost_; }
    // In that case the transaction's mark (its token as text); empty
    // otherwise, and when the transaction wrote none.
    QString lostCommitMark() const { return lostCommitMark_; }
    // Asked on this (open, PostgreSQL) connection outside a transaction:
    // whether the transaction of that mark committed. Its row is looked for
    // by writing the same token in a transaction of the lookup's own, rolled
    // back afterwards: a row committed leaves nothing to write (Committed);
    // a transaction still running (its server process has not yet seen its
    // client gone) holds the token, and the write waits for it to end, for
    // up to waitMs; a transaction rolled back, or lost with a server that
    // crashed, left no row, and the write goes through (RolledBack). Unknown
    // when the wait ran out, the question failed, without a mark, or on
    // SQLite (whose commits are never left without an answer).
    enum class Outcome { Committed, RolledBack, Unknown };
    Outcome transactionOutcome(const QString& mark, int waitMs);
    // PostgreSQL: makes the table of transaction marks when the database
    // lacks it, and from then on this connection's transactions write their
    // marks; nothing on another engine, on a connection opened read-only, or
    // when the table is there already. Outside a transaction. Throws on
    // failure. The schema upgrade calls it.
    void prepareTransactionMarks();
    // How many committed transactions' marks a connection removes together.
    static constexpr qsizetype marksRemovedTogether = 64;
    // The statement that makes that table when it is missing (PostgreSQL),
    // for a new database's schema.
    static QString transactionMarksTableStatement();

    // Runs a statement that returns no rows, with positional '?' parameters;
    // returns the number of rows it affected.
    long execute(const QString& sql, const std::vector<vb::Value>& params = {});

    const QList<ProviderError>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }

    // ---- for the recordsets --------------------------------------------
    // Runs a query (prepared, with '?' parameters bound as the engine should
    // store them) under the statement savepoint on PostgreSQL. On failure
    // records the provider errors and throws. On SQLite, and on PostgreSQL for
    // a statement with values and without "*", `query` becomes the
    // connection's own prepared statement for that text (parsing it is most
    // of the cost of a small statement, and on a server two round trips): the
    // caller finishes it when done, as with any query, so the next run of the
    // same text can reuse it.
    void runQuery(QSqlQuery& query, const QString& sql, const std::vector<vb::Value>& params = {});
    // The table's shape, read once per connection; exists=false for a view
    // or an unknown name.
    const TableInfo& tableInfo(const QString& table);
    QSqlDatabase database() const;
    // A query for a statement that writes and reads back at most one row: on
    // SQLite the driver then keeps one row's values, not a cache sized for a
    // long result.
    QSqlQuery writingQuery() const;
    // SQLite: the field descriptions last made for a statement (see
    // Recordset::describe), kept until the schema may have changed; null
    // when there are none.
    std::shared_ptr<const RecordShape> recordShape(const QString& key) const;
    void keepRecordShape(const QString& key, std::shared_ptr<const RecordShape> shape);
    // SQLite: the schema version read in the transaction running on db,
    // which holds until it ends; -1 when none was read or none is running.
    int transactionCookie(sqlite3* db) const;
    // Records a failure that happened outside runQuery and throws it.
    [[noreturn]] void fail(long number, const QString& description, const QString& sqlState = QString());
    // A value bound for a column: Null as a typed null, Booleans as -1/0,
    // dates as zone-free text in whole seconds (never a QDateTime: QSQLITE
    // would write ISO with a 'T' and milliseconds, QPSQL would convert to UTC).
    static QVariant bindValue(const vb::Value& value);

    // Replaces every password in a connection string by "*****".
    static QString maskPasswords(const QString& connectionString);
    // The names of the parameters of an ADO connection string, lower-cased,
    // with their values (the last one wins). A value may stand between double
    // or single quotes (the quote doubled inside), so that it can hold ";".
    static std::map<QString, QString> parseConnectionString(const QString& connectionString);
    // A value as a connection string writes it: as it is, or between double
    // quotes (inner ones doubled) when it holds ";", begins with a quote or
    // has blanks at either end, which would otherwise cut or change it.
    static QString connectionStringValue(const QString& value);
    // The kind of a declared column type ("INTEGER", "timestamp(0) without
    // time zone", "citext", ...): see Recordset.h.
    static DataType typeFromDeclared(const QString& declared);

private:
    // head: the file's first bytes, read without following a link.
    void openSqlite(const QString& path, const QByteArray& head, bool readOnly);
    void openSqliteForReading(const QString& path, const QByteArray& head, bool walMode, const QString& base,
                              const QString& uriVfs);
    void openSqlitePrivateCopy(const QString& path, const QString& uriVfs);
    // Opens the QSQLITE handle on a file: URI; throws the driver's error.
    void connectSqlite(const QString& uri, bool readOnly);
    // Drops whatever was opened and throws.
    [[noreturn]] void refuseSqlite(long number, const QString& description);
    void openPostgres(const QString& path, const QByteArray& descriptor, const QString& password, bool readOnly);
    // ConnectionProviders.cpp: false when the provider is none of MSDASQL,
    // SQLOLEDB and MSPersist (the Jet open goes on); throws on failure.
    bool openOtherProvider(const std::map<QString, QString>& params);
    void openOdbc(const std::map<QString, QString>& params);
    void openServer(const std::map<QString, QString>& params);
    // Opens a prepared QPSQL handle and pins the session settings every
    // PostgreSQL connection relies on (in the start-up options, so the
    // driver sees them, and again after the open), then checks that bound
    // text keeps its backslashes; on any failure the handle is dropped and
    // the driver's error is thrown.
    void openPostgresSession(QSqlDatabase& db);
    void recordError(const QSqlError& error);
    // The error of a statement whose server stopped answering (ServerWait),
    // with how long it had waited.
    void recordServerGivenUp(qint64 waitedMs);
    // PostgreSQL: the outermost BEGIN, with the transaction's bound and its
    // mark, in one round trip; false (errors recorded, nothing left open) on
    // failure.
    bool beginPostgres(bool bounded);
    // A failed outermost COMMIT: the transaction ended, errors_ kept.
    void endFailedCommit();
    class ServerWait;
    friend class ServerWait;
    QByteArray pgHost_; // where the watch asks whether the server still answers
    int pgPort_ = 0;
    int pgAnswerBoundMs_ = 15000; // read with the lock bound when the session opens
    [[noreturn]] void throwLast();
    bool execPlain(const QString& sql);
    void noTransactionError();
    bool pgConnectionAlive();
    // When state() last found the PostgreSQL connection alive by asking its
    // socket: a check that soon after again (the several an operation makes
    // before its statement) is answered from it. A connection lost in
    // between fails its next statement, which asks the socket itself.
    QElapsedTimer aliveSeen_;
    // SQLite: the engine has ended the transaction this connection still
    // counts as open.
    bool sqliteRolledBackByEngine() const;
    // The same, and then the levels are dropped.
    bool sqliteTransactionEnded();
    // The prepared statement kept for a text, or a fresh one.
    QSqlQuery preparedQuery(const QString& sql, bool forwardOnly, bool& prepared);
    void forgetStatements();
    // SQLite: makes this connection see the schema as the file has it now
    // and answers its version (-1 when it could not be read).
    int schemaCookie();
    // Table shapes and record shapes: after a schema change or a rollback
    // that may have undone one.
    void forgetShapes();

    // The nesting level changes here and nowhere else: the record of which
    // thread holds a transaction (transactionOpenOnThisThread) follows it
    // whichever way a transaction ends, the engine's own rollback included.
    void setLevel(int level);

    QString name_;  // the QSqlDatabase connection name, unique per object
    // SQLite, read for reading only: the private folder holding the copy that
    // is read (openSqlitePrivateCopy), removed at close; empty otherwise.
    QString privateCopy_;
    Engine engine_ = Engine::None;
    bool open_ = false;
    int cursorLocation_ = 2;
    int level_ = 0; // set through setLevel only
    bool whole_ = false; // the transaction at level 1 was begun whole
    bool bounded_ = false; // ... with a bound on each statement (PostgreSQL)
    bool abortedCommit_ = false;
    bool commitAnswerLost_ = false;
    // PostgreSQL transaction marks: whether this connection writes them
    // (opened for writing, the table there), the running transaction's, the
    // committed transactions' still stored (removed together by a BEGIN once
    // there are marksRemovedTogether of them) and the one of a commit whose
    // answer was lost.
    bool marksWritable_ = false;
    bool marks_ = false;
    QString mark_;
    QStringList committedMarks_;
    qsizetype marksRemoving_ = 0; // how many of them the running transaction removes
    QString lostCommitMark_;
    // The mark of a new transaction: 128 random bits as 32 hex digits.
    static QString newMark();
    // The removal of marks left more than a day ago (at an open).
    void removeOldMarks();
    LetterCase letterCase_ = LetterCase::AsciiOnly;
    QString maskedConnectionString_;
    QList<ProviderError> errors_;
    std::map<QString, TableInfo> tables_;
    // Prepared statements by text: every bound statement on SQLite, those
    // without "*" on PostgreSQL; [1] the forward-only ones, [0] the others.
    struct KeptStatement {
        QSqlQuery query;
        // The schema version it was prepared on when it holds "*" (0 for the
        // others, whose columns cannot change).
        int cookie = 0;
        KeptStatement() = default;
        // A copy shares the one prepared statement: that sharing is the
        // point of keeping it (Connection.cpp).
        KeptStatement(const QSqlQuery& prepared, int schemaCookie);
        KeptStatement(const KeptStatement& other);
        KeptStatement& operator=(const KeptStatement& other);
    };
    QHash<QString, KeptStatement> statements_[2];
    int txnCookie_ = -1;
    QHash<QString, std::shared_ptr<const RecordShape>> shapes_;
};

// A transaction as a scoped object: begun at construction, rolled back when
// its scope is left without commit() (an exception included). A commit that
// throws has ended its transaction (commitTrans), or, at a nested level, the
// scope rolls it back.
class Transaction {
public:
    explicit Transaction(Connection& connection, bool whole = false)
        : connection_(connection), level_(connection.beginTrans(whole))
    {
    }
    ~Transaction()
    {
        if (committed_)
            return;
        try {
            if (connection_.transactionLevel() >= level_)
                connection_.rollbackTrans();
        } catch (...) {
            // the first error is the one to report
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit()
    {
        connection_.commitTrans();
        committed_ = true;
    }

private:
    Connection& connection_;
    int level_;
    bool committed_ = false;
};

// Finishes a query however its scope ends: a statement the connection keeps
// for reuse must not stay open after a failure, holding the engine's read
// snapshot (and its tables locked against schema changes).
class FinishOnExit {
public:
    explicit FinishOnExit(QSqlQuery& query) : query_(query) {}
    ~FinishOnExit() { query_.finish(); }
    FinishOnExit(const FinishOnExit&) = delete;
    FinishOnExit& operator=(const FinishOnExit&) = delete;

private:
    QSqlQuery& query_;
};

// The database password: an installation setting both programs read from
// one file, which must not be readable by others (mode 0600 or 0640). Its
// place is $GANTRO_DB_PASSWORD_FILE, else /etc/gantro/database-password.
// Returns Null when there is no such file; throws vb::RuntimeError 70
// (Permission denied) when the file is readable by others.
// The SQLite statement behind a query, or null on another engine.
sqlite3_stmt* sqliteStatementOf(const QSqlQuery& query);

// The lock bound in milliseconds: how long a writer waits for another's lock
// (SQLite's busy timeout, PostgreSQL's lock_timeout); 10 s, or
// $GANTRO_DB_LOCK_WAIT_SECONDS (1 to 600).
int lockWaitBoundMs();

// Every statement of this program waiting on a PostgreSQL server is given up
// after the bound of a bounded transaction's statements and its grace, reads
// included, whether the server still takes connections or not: for a program
// nobody watches, which must answer every request (the scanning station).
// Its writes are bounded on the server too, as everyone's are.
void boundEveryStatement();

// While an object of this class lives, every statement the calling thread
// sends to a PostgreSQL server has the bound of a bounded transaction's
// statements: it is given up a little after that bound, whether the server
// still takes connections or not. It spans the work of one save, the reads
// that check it before its transaction and follow its commit included, so a
// save never waits without end on a server process that stopped; the long
// reads an operator asks for (the lists) stay outside, those that run in an
// event loop entered meanwhile (while the work shows a box) included.
// Objects nest.
class BoundedStatements {
public:
    BoundedStatements();
    ~BoundedStatements();
    BoundedStatements(const BoundedStatements&) = delete;
    BoundedStatements& operator=(const BoundedStatements&) = delete;
};

// The program is ending: every statement waiting on a PostgreSQL server, now
// or later, is given up within a quarter of a second, as one whose server
// stopped answering is (its connection reads as lost). Safe to call from a
// signal handler; there is no going back.
void giveUpEveryWait();
bool everyWaitGivenUp();

vb::Value installationDatabasePassword();
QString installationDatabasePasswordPath();

// The file: URI by which SQLite opens an existing SQLite file read-write
// without following a link at its name, as the data file is opened (given
// to QSQLITE with QSQLITE_OPEN_URI); empty when SQLite cannot do that here.
QString sqliteNoFollowUri(const QString& path);

} // namespace ado
