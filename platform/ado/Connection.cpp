#include "platform/ado/Connection.h"
#include "platform/ado/TransactionThreads.h"

#include <QHash>
#include "platform/ado/Recordset.h"
#include "platform/vb/RuntimeError.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/socket.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>
#include <sys/stat.h>

namespace ado {

namespace {

const QString kJetProvider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
const QByteArray kPgMagic = QByteArrayLiteral("GANTRO-PGSQL");
const QByteArray kSqliteMagic = QByteArray("SQLite format 3\0", 16);
// How long a writer waits for another desk's or the scanning station's lock
// before its statement fails: SQLite's busy timeout and PostgreSQL's
// lock_timeout alike. The installation may set it in whole seconds (1 to 600)
// in $GANTRO_DB_LOCK_WAIT_SECONDS; 10 s otherwise.
int lockWaitMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("GANTRO_DB_LOCK_WAIT_SECONDS", &ok);
    return ok && seconds >= 1 && seconds <= 600 ? seconds * 1000 : 10000;
}

// How long a statement waits for its reply before the server is asked
// whether it still answers (StatementWatch): longer than a lock wait, so that
// a lock held elsewhere is told by its own error. The same bound is every
// statement's own in a bounded (writing) transaction.
int serverAnswerBoundMs(int lockWaitMs)
{
    return lockWaitMs * 3 / 2;
}

// How long the watch waits for the server's answer to its question, a new
// connection: 2 to 5 s (a third of the answer bound).
int serverQuestionSeconds(int answerBoundMs)
{
    return qBound(2, answerBoundMs / 3000, 5);
}

// A statement of a bounded transaction is given up this long after its own
// bound, by which the server has ended it itself when it still works: a
// server process frozen (or waiting on its storage) keeps it for ever.
constexpr int kBoundGraceMs = 2000;

// Set from a signal handler: the program is ending (giveUpEveryWait).
std::atomic<bool> gEveryWaitGivenUp{false};
// Every statement has its own bound (boundEveryStatement).
std::atomic<bool> gEveryStatementBounded{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The BoundedStatements objects living on this thread: the event-loop level
// each began at.
thread_local std::vector<int> tBoundedScopes;

int eventLoopLevel()
{
    QThread* thread = QThread::currentThread();
    return thread ? thread->loopLevel() : 0;
}

// A statement of this thread runs inside a BoundedStatements object's work:
// not in an event loop entered since (a box the work shows), where whatever
// else runs (a list a timer reads again) is no part of it.
bool insideBoundedWork()
{
    return !tBoundedScopes.empty() && tBoundedScopes.back() == eventLoopLevel();
}

const QString kStatementSavepoint = QStringLiteral("gantro_stmt");
// A transaction SQLite ended by itself, as its next statement or commit tells.
QString engineRolledBackText()
{
    return QStringLiteral("the transaction was rolled back by the engine after an earlier error");
}
constexpr long SQLITE_READONLY_CODE = 8;
constexpr long SQLITE_CANTOPEN_CODE = 14;

QString sourceName(Engine e)
{
    switch (e) {
    case Engine::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case Engine::ODBC:
        return QStringLiteral("ODBC");
    case Engine::Persist:
        return QStringLiteral("MSPersist");
    default:
        return QStringLiteral("SQLite");
    }
}

// PostgreSQL's own number for an SQLSTATE (its MAKE_SQLSTATE packing).
long sqlStateNumber(const QString& state)
{
    if (state.size() != 5)
        return adErrProviderFailed;
    long n = 0;
    for (int i = 0; i < 5; ++i)
        n |= long((state.at(i).toLatin1() - '0') & 0x3F) << (6 * i);
    return n;
}

QString savepointName(int level)
{
    return QStringLiteral("gantro_tx_%1").arg(level);
}

// The SQLite connection behind a prepared query, or null.
sqlite3* sqliteHandleOf(const QSqlQuery& query)
{
    sqlite3_stmt* stmt = sqliteStatementOf(query);
    return stmt ? sqlite3_db_handle(stmt) : nullptr;
}

// SQLite's unix VFS opens the data file, its -journal, -wal and -shm files
// without following a link at their names (O_NOFOLLOW), but before it opens
// the data file it resolves every link in the file's path, its own name
// included, and opens what the link points to. Every operator may write in
// the data folder and plant a link there: this VFS is SQLite's own but for
// that resolution, which stops at the data folder, so that a link at the
// file's name, planted before the open or swapped in at any moment, is refused
// by SQLite's own open (SQLITE_CANTOPEN) and nothing is read or written
// through it. Links in the folder's own path are the keeper's and followed.
// Its name, or null when it could not be registered.
const char* noFollowVfsName()
{
    static sqlite3_vfs vfs;
    static sqlite3_vfs* system = nullptr;
    static const char* registered = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        system = sqlite3_vfs_find(nullptr);
        if (!system)
            return;
        vfs = *system;
        vfs.pNext = nullptr;
        vfs.zName = "gantro-nofollow";
        vfs.xFullPathname = [](sqlite3_vfs*, const char* path, int size, char* out) -> int {
            const char* slash = std::strrchr(path, '/');
            const std::string folder = !slash ? std::string(".") : slash == path ? std::string("/")
                                                                                 : std::string(path, slash);
            const char* name = slash ? slash + 1 : path;
            const int rc = system->xFullPathname(system, folder.c_str(), size, out);
            if (rc != SQLITE_OK && rc != SQLITE_OK_SYMLINK)
                return rc;
            std::size_t length = std::strlen(out);
            if (length == 0 || out[length - 1] != '/')
                out[length++] = '/';
            if (length + std::strlen(name) + 1 > std::size_t(size))
                return SQLITE_CANTOPEN;
            std::strcpy(out + length, name);
            return SQLITE_OK;
        };
        if (sqlite3_vfs_register(&vfs, 0) == SQLITE_OK)
            registered = vfs.zName;
    });
    return registered;
}

// What lies at a name (a link is itself, not followed): enough to see that
// the file there is the same and unchanged, or still not there.
struct FileMark {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileMark& o) const
    {
        return there == o.there && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileMark besideMark(const QString& path, const char* suffix)
{
    FileMark mark;
    struct stat st{};
    if (::lstat(QFile::encodeName(path + QLatin1String(suffix)).constData(), &st) != 0)
        return mark;
    mark.there = true;
    mark.device = st.st_dev;
    mark.inode = st.st_ino;
    mark.size = st.st_size;
    mark.modified = st.st_mtim;
    mark.changed = st.st_ctim;
    return mark;
}

// Copies the plain file at from (never through a link at its name) to a new
// file to, readable by its owner alone. why: what went wrong.
bool copyPlainFile(const QString& from, const QString& to, QString& why)
{
    int in;
    do {
        in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (in < 0 && errno == EINTR);
    if (in < 0) {
        why = errno == ELOOP ? QStringLiteral("'%1' is a symbolic link; it is not read.").arg(from)
                             : QStringLiteral("'%1' cannot be read: %2").arg(from, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st{};
    QFile source, target(to);
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        why = QStringLiteral("'%1' is not a plain file; it is not read.").arg(from);
    else if (!source.open(in, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
             || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly)
             || !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        ok = false;
        why = QStringLiteral("'%1' cannot be copied to read it: %2").arg(from, target.errorString());
    }
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            ok = false;
            why = QStringLiteral("'%1' cannot be read: %2").arg(from, source.errorString());
        } else if (target.write(chunk) != chunk.size()) {
            ok = false;
            why = QStringLiteral("'%1' cannot be copied to read it: %2").arg(from, target.errorString());
        }
    }
    source.close();
    ::close(in);
    if (ok && !target.flush()) {
        ok = false;
        why = QStringLiteral("'%1' cannot be copied to read it: %2").arg(from, target.errorString());
    }
    return ok;
}

// The first bytes of the data file, read without following a link at its
// name: what the open then opens is that same plain file, or the open is
// refused. Empty when the file is not there (the engine's open says so).
QByteArray dataFileHead(Connection& connection, const QString& path, qint64 size)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        struct stat st{};
        if (errno == ELOOP || (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode)))
            connection.fail(SQLITE_CANTOPEN,
                            QStringLiteral("The data file '%1' is a symbolic link; it is not opened.").arg(path));
        return QByteArray();
    }
    struct stat st{};
    QByteArray head;
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (plain) {
        QFile f;
        if (f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            head = f.read(size);
    }
    ::close(fd);
    if (!plain)
        connection.fail(SQLITE_CANTOPEN, QStringLiteral("The data file '%1' is not a plain file; it is not opened.").arg(path));
    return head;
}

PGconn* pgHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// The statements waiting on a PostgreSQL server, watched for a server that
// has stopped answering. The kernel of a machine whose server process is
// frozen (or a firewall that swallows packets without a word) keeps the
// socket looking healthy, and libpq would wait for the reply for ever; a
// statement that takes long is no sign of that by itself (a list of every
// finished visit may take minutes). So a statement still waiting after the
// bound makes the watch ask the server for a new connection, as a client
// would: a server that answers is left to finish, however long it takes
// (asked again after each further bound); one that does not answer within
// its connect timeout is given up: the statement's socket is shut, the
// statement fails, and the connection reads as lost. A statement of a bounded
// transaction (a write) is given up a little after its own bound without
// asking: the server would have ended it by then, unless the process serving
// it no longer runs, while the server itself still takes connections. Once
// the program is ending (giveUpEveryWait), every statement is given up at
// the next look.
class StatementWatch {
public:
    static StatementWatch& instance()
    {
        static StatementWatch* watch = new StatementWatch; // outlives every connection
        return *watch;
    }

    // hardBoundMs: the statement's own bound (0: none), after which it is
    // given up whether the server answers or not.
    quint64 begin(int fd, const QByteArray& host, int port, int boundMs, int hardBoundMs)
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!running_) {
            running_ = true;
            std::thread([this] { run(); }).detach();
        }
        const quint64 ticket = ++next_;
        const auto now = std::chrono::steady_clock::now();
        Entry entry{fd, host, port, boundMs, now, now + std::chrono::milliseconds(boundMs), {}, -1};
        if (hardBoundMs > 0)
            entry.giveUpAt = now + std::chrono::milliseconds(hardBoundMs + kBoundGraceMs);
        entries_.emplace(ticket, entry);
        return ticket;
    }
    // How long the statement had waited when the watch gave it up; -1 when
    // it did not.
    qint64 end(quint64 ticket)
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto it = entries_.find(ticket);
        if (it == entries_.end())
            return -1;
        const qint64 gaveUpAfterMs = it->second.gaveUpAfterMs;
        entries_.erase(it);
        return gaveUpAfterMs;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        int fd;
        QByteArray host;
        int port;
        int boundMs;
        Clock::time_point started;
        Clock::time_point probeAt;
        Clock::time_point giveUpAt; // its own bound and the grace; none when empty
        qint64 gaveUpAfterMs;       // -1 while it waits
    };

    void run()
    {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            std::vector<std::pair<quint64, Entry>> due;
            {
                std::lock_guard<std::mutex> hold(lock_);
                const auto now = Clock::now();
                const bool ending = gEveryWaitGivenUp.load();
                for (auto& [ticket, entry] : entries_) {
                    if (entry.gaveUpAfterMs >= 0)
                        continue;
                    if (ending || (entry.giveUpAt != Clock::time_point() && now >= entry.giveUpAt)) {
                        giveUp(entry, now);
                    } else if (now >= entry.probeAt) {
                        entry.probeAt = now + std::chrono::milliseconds(entry.boundMs);
                        due.emplace_back(ticket, entry);
                    }
                }
            }
            for (const auto& [ticket, entry] : due) {
                if (answers(entry))
                    continue;
                std::lock_guard<std::mutex> hold(lock_);
                const auto it = entries_.find(ticket);
                if (it != entries_.end() && it->second.gaveUpAfterMs < 0)
                    giveUp(it->second, Clock::now());
            }
        }
    }

    // Called with the lock held, while the statement still waits: its thread
    // is inside libpq, so the socket is still the statement's own.
    static void giveUp(Entry& entry, Clock::time_point now)
    {
        entry.gaveUpAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - entry.started).count();
        ::shutdown(entry.fd, SHUT_RDWR);
    }

    // Whether the server accepts a new connection within a short bound (a
    // refusal by its rules still counts as an answer).
    static bool answers(const Entry& entry)
    {
        const QByteArray port = QByteArray::number(entry.port);
        const QByteArray timeout = QByteArray::number(serverQuestionSeconds(entry.boundMs));
        const char* keys[] = {"host", "port", "connect_timeout", nullptr};
        const char* values[] = {entry.host.constData(), port.constData(), timeout.constData(), nullptr};
        return PQpingParams(keys, values, 0) != PQPING_NO_RESPONSE;
    }

    std::mutex lock_;
    bool running_ = false;
    quint64 next_ = 0;
    std::map<quint64, Entry> entries_;
};

} // namespace

int lockWaitBoundMs()
{
    return lockWaitMs();
}

void boundEveryStatement()
{
    gEveryStatementBounded.store(true);
}

BoundedStatements::BoundedStatements()
{
    tBoundedScopes.push_back(eventLoopLevel());
}

BoundedStatements::~BoundedStatements()
{
    tBoundedScopes.pop_back();
}

void giveUpEveryWait()
{
    gEveryWaitGivenUp.store(true);
}

bool everyWaitGivenUp()
{
    return gEveryWaitGivenUp.load();
}

// A statement's wait on the server, watched from its start to its end. A
// statement of a bounded transaction has the transaction's bound as its own.
class Connection::ServerWait {
public:
    explicit ServerWait(Connection& c) : connection_(c)
    {
        if (c.engine_ != Engine::PostgreSQL)
            return;
        PGconn* h = pgHandle(c.database());
        const int fd = h ? PQsocket(h) : -1;
        const bool bounded = (c.level_ > 0 && c.bounded_) || gEveryStatementBounded.load() || insideBoundedWork();
        const int own = bounded ? c.pgAnswerBoundMs_ : 0;
        if (fd >= 0)
            ticket_ = StatementWatch::instance().begin(fd, c.pgHost_, c.pgPort_, c.pgAnswerBoundMs_, own);
    }
    ~ServerWait() { finish(); }
    // True when the watch gave the server up.
    bool finish()
    {
        if (ticket_ == 0)
            return gaveUpAfterMs_ >= 0;
        gaveUpAfterMs_ = StatementWatch::instance().end(ticket_);
        ticket_ = 0;
        return gaveUpAfterMs_ >= 0;
    }
    // After a failure: when the watch gave the server up, the connection's
    // errors say so, with how long the statement had waited.
    void tell()
    {
        if (finish())
            connection_.recordServerGivenUp(gaveUpAfterMs_);
    }

private:
    Connection& connection_;
    quint64 ticket_ = 0;
    qint64 gaveUpAfterMs_ = -1;
};

int TableInfo::indexOf(const QString& column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

// The connections with a transaction open, each with the thread that began
// it, for the question whether a thread holds a transaction open.
std::mutex& openTransactionsLock()
{
    static std::mutex m;
    return m;
}

std::unordered_map<const Connection*, std::thread::id>& openTransactions()
{
    static std::unordered_map<const Connection*, std::thread::id> map;
    return map;
}

// Called by Connection::setLevel, the one place a connection's nesting level
// changes.
void noteLevel(const Connection* c, int level)
{
    std::lock_guard<std::mutex> hold(openTransactionsLock());
    if (level > 0)
        openTransactions().try_emplace(c, std::this_thread::get_id());
    else
        openTransactions().erase(c);
}

} // namespace

bool transactionOpenOnThisThread()
{
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> hold(openTransactionsLock());
    for (const auto& [connection, thread] : openTransactions()) {
        if (thread == me)
            return true;
    }
    return false;
}

void Connection::setLevel(int level)
{
    level_ = level;
    noteLevel(this, level);
}

Connection::Connection()
{
    static QAtomicInteger<quint64> counter;
    name_ = QStringLiteral("gantro_ado_%1").arg(++counter);
}

Connection::~Connection()
{
    close();
    noteLevel(this, 0);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(name_, false);
}

QSqlQuery Connection::writingQuery() const
{
    QSqlQuery q(database());
    if (engine_ == Engine::SQLite)
        q.setForwardOnly(true);
    return q;
}

namespace {

// One "name=value" piece of a connection string, with where its value stands.
struct ConnectionPiece {
    QString key;           // lower-cased, trimmed
    QString value;         // unquoted
    qsizetype valueFrom;   // the value as written (quotes included) ...
    qsizetype valueTo;     // ... up to here, exclusive
};

// The pieces in order. A value in double or single quotes runs to its closing
// quote (a doubled quote standing for itself), whatever it holds; any other
// value runs to the next ";".
std::vector<ConnectionPiece> connectionPieces(const QString& s)
{
    std::vector<ConnectionPiece> pieces;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without "=": nothing to read.
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        ConnectionPiece p;
        p.key = s.mid(i, eq - i).trimmed().toLower();
        qsizetype v = eq + 1;
        while (v < n && s.at(v) == QLatin1Char(' '))
            ++v;
        p.valueFrom = v;
        qsizetype next;
        if (v < n && (s.at(v) == QLatin1Char('"') || s.at(v) == QLatin1Char('\''))) {
            const QChar quote = s.at(v);
            qsizetype j = v + 1;
            for (; j < n; ++j) {
                if (s.at(j) != quote)
                    p.value += s.at(j);
                else if (j + 1 < n && s.at(j + 1) == quote)
                    p.value += s.at(j++);
                else
                    break;
            }
            p.valueTo = qMin(j + 1, n);
            next = s.indexOf(QLatin1Char(';'), p.valueTo);
        } else {
            next = s.indexOf(QLatin1Char(';'), v);
            p.valueTo = next < 0 ? n : next;
            p.value = s.mid(v, p.valueTo - v).trimmed();
        }
        if (!p.key.isEmpty())
            pieces.push_back(p);
        i = next < 0 ? n : next + 1;
    }
    return pieces;
}

bool isPasswordKey(const QString& key)
{
    return key == QLatin1String("password") || key == QLatin1String("pwd")
        || key.endsWith(QLatin1String("database password"));
}

} // namespace

std::map<QString, QString> Connection::parseConnectionString(const QString& connectionString)
{
    std::map<QString, QString> out;
    for (const ConnectionPiece& p : connectionPieces(connectionString))
        out[p.key] = p.value;
    return out;
}

QString Connection::connectionStringValue(const QString& value)
{
    const bool quote = value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char('"'))
        || value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    if (!quote)
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString Connection::maskPasswords(const QString& connectionString)
{
    QString out = connectionString;
    const std::vector<ConnectionPiece> pieces = connectionPieces(connectionString);
    // From the end, so that the earlier positions still hold.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (isPasswordKey(it->key))
            out.replace(it->valueFrom, it->valueTo - it->valueFrom, QStringLiteral("*****"));
    return out;
}

namespace {

DataType classifyDeclared(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.isEmpty())
        return DataType::Empty;
    if (t.contains(QLatin1String("SMALLINT")) || t == QLatin1String("INT2") || t.contains(QLatin1String("BOOL"))
        || t.contains(QLatin1String("YESNO")))
        return DataType::Boolean;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")))
        return DataType::Text;
    if (t.contains(QLatin1String("INT")))
        return DataType::Long;
    if (t.contains(QLatin1String("MONEY")) || t.contains(QLatin1String("CURRENCY")))
        return DataType::Currency;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")))
        return DataType::Double;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return DataType::Date;
    return DataType::Empty;
}

} // namespace

DataType Connection::typeFromDeclared(const QString& declared)
{
    // Every column of every read asks this, and a schema declares only a
    // handful of type names: each thread remembers the ones it has seen.
    thread_local QHash<QString, DataType> known;
    const auto it = known.constFind(declared);
    if (it != known.constEnd())
        return it.value();
    const DataType type = classifyDeclared(declared);
    if (known.size() < 256)
        known.insert(declared, type);
    return type;
}

QVariant Connection::bindValue(const vb::Value& v)
{
    switch (v.type()) {
    case vb::VarType::Boolean:
        return QVariant(v.boolValue() ? -1 : 0);
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return QVariant(v.longValue());
    case vb::VarType::Double:
        return QVariant(v.doubleValue());
    case vb::VarType::Currency:
        return QVariant(v.currencyValue().toDouble());
    case vb::VarType::Date:
        return QVariant(storedDateText(v.dateValue()));
    case vb::VarType::String:
        return QVariant(v.stringValue());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

void Connection::recordError(const QSqlError& error)
{
    aliveSeen_.invalidate();
    ProviderError e;
    e.source = sourceName(engine_);
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (engine_ == Engine::PostgreSQL) {
        e.sqlState = error.nativeErrorCode();
        if (e.sqlState.isEmpty() && text.contains(QLatin1String("password authentication failed")))
            e.sqlState = QStringLiteral("28P01");
        e.number = sqlStateNumber(e.sqlState);
        // libpq prefixes its severity; the box shows the message itself.
        for (const char* prefix : {"ERROR:", "FATAL:"})
            if (text.startsWith(QLatin1String(prefix)))
                text = text.mid(int(qstrlen(prefix))).trimmed();
    } else {
        e.sqlState = error.nativeErrorCode();
        bool ok = false;
        const long n = e.sqlState.toLong(&ok);
        e.number = ok ? n : adErrProviderFailed;
    }
    e.description = text;
    errors_ = {e};
}

void Connection::recordServerGivenUp(qint64 waitedMs)
{
    // The time it waited, not the bound: the question to the server, or the
    // grace after a statement's own bound, comes on top of that.
    const QString text = everyWaitGivenUp()
        ? QStringLiteral("The program is ending; the statement waiting for the database server was given up.")
        : QStringLiteral("The database server did not answer within %1 seconds; the connection was given up.")
              .arg(waitedMs / 1000);
    errors_ = {ProviderError{sqlStateNumber(QStringLiteral("08006")), text, sourceName(engine_), QStringLiteral("08006")}};
}

void Connection::throwLast()
{
    const ProviderError e = errors_.isEmpty() ? ProviderError{adErrProviderFailed, QStringLiteral("Unspecified error"),
                                                              sourceName(engine_), QString()}
                                              : errors_.first();
    throw vb::RuntimeError(e.number, e.description, e.source);
}

void Connection::fail(long number, const QString& description, const QString& sqlState)
{
    errors_ = {ProviderError{number, description, sourceName(engine_), sqlState}};
    throwLast();
}

bool Connection::execPlain(const QString& sql)
{
    // On SQLite the statements that begin and end transactions run at every
    // write: kept prepared, as every statement with values is, they are not
    // parsed again each time.
    ServerWait wait(*this);
    bool ok = true;
    QSqlQuery q;
    if (engine_ == Engine::SQLite && !sql.contains(QLatin1Char('*'))) {
        q = preparedQuery(sql, true, ok);
        ok = ok && q.exec();
    } else {
        q = QSqlQuery(database());
        ok = q.exec(sql);
    }
    if (!ok) {
        recordError(q.lastError());
        wait.tell();
        return false;
    }
    q.finish();
    return true;
}

void Connection::open(const QString& connectionString, const QString& userId, const QString& password, int)
{
    close();
    errors_.clear();
    mark_.clear();
    committedMarks_.clear();
    lostCommitMark_.clear();
    abortedCommit_ = commitAnswerLost_ = false;
    marksWritable_ = marks_ = false;
    const auto params = parseConnectionString(connectionString);
    auto get = [&](const char* key) {
        auto it = params.find(QString::fromLatin1(key));
        return it == params.end() ? QString() : it->second;
    };
    if (openOtherProvider(params)) {
        open_ = true;
        setLevel(0);
        forgetShapes();
        maskedConnectionString_ = maskPasswords(connectionString);
        return;
    }
    engine_ = Engine::SQLite;
    if (get("provider").compare(kJetProvider, Qt::CaseInsensitive) != 0)
        fail(3706, QStringLiteral("Provider cannot be found. It may not be properly installed."));
    const QString path = get("data source");
    if (path.isEmpty())
        fail(adErrProviderFailed, QStringLiteral("Could not find file ''."));

    // ADO's Mode: "Read" (adModeRead, 1) opens the data file for reading
    // only; nothing of it, and nothing beside it, is changed.
    const QString mode = get("mode").trimmed();
    const bool readOnly = mode.compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0 || mode == QLatin1String("1");
    const QByteArray head = dataFileHead(*this, path, 4096);
    if (head.startsWith(kPgMagic)) {
        engine_ = Engine::PostgreSQL;
        QString pw = get("jet oledb:database password");
        if (pw.isEmpty())
            pw = password;
        Q_UNUSED(userId);
        openPostgres(path, head, pw, readOnly);
    } else {
        engine_ = Engine::SQLite;
        letterCase_ = LetterCase::AsciiOnly;
        openSqlite(path, head, readOnly);
    }
    open_ = true;
    setLevel(0);
    forgetShapes();
    maskedConnectionString_ = maskPasswords(connectionString);
}

void Connection::connectSqlite(const QString& uri, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(uri);
    QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs());
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        recordError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throwLast();
    }
}

void Connection::refuseSqlite(long number, const QString& description)
{
    close();
    engine_ = Engine::SQLite;
    fail(number, description);
}

void Connection::openSqlite(const QString& path, const QByteArray& head, bool readOnly)
{
    const QFileInfo info(path);
    const bool writable =
        !readOnly && info.exists() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
    const char* vfs = noFollowVfsName();
    if (!vfs)
        fail(SQLITE_CANTOPEN, QStringLiteral("The data file '%1' cannot be opened without following links.").arg(path));
    const QString base = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    const QString uriVfs = QStringLiteral("&vfs=") + QString::fromLatin1(vfs);
    const bool walMode = head.size() > 19 && head.at(18) == 2 && head.at(19) == 2;
    if (readOnly) {
        openSqliteForReading(path, head, walMode, base, uriVfs);
        return;
    }

    connectSqlite(base + (writable ? QStringLiteral("?mode=rw") : QStringLiteral("?mode=ro")) + uriVfs, !writable);
    // SQLite itself would only notice a foreign file at the first query, and
    // takes an empty file for an empty database.
    if (head.left(16) != kSqliteMagic)
        refuseSqlite(26, QStringLiteral("file is not a database"));
    if (!execPlain(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const ProviderError e = errors_.value(0);
        const long primary = e.number & 0xFF;
        if (writable || (primary != SQLITE_CANTOPEN_CODE && primary != SQLITE_READONLY_CODE))
            refuseSqlite(e.number, e.description);
        // A WAL database in a folder this user may only read: without its
        // -shm file SQLite cannot share it, but it can read it as it stands.
        close();
        engine_ = Engine::SQLite;
        connectSqlite(base + QStringLiteral("?mode=ro&immutable=1") + uriVfs, true);
        if (!execPlain(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const ProviderError again = errors_.value(0);
            refuseSqlite(again.number, again.description);
        }
    }
    // Readers never block the writer and the writer never blocks readers;
    // it needs the -wal and -shm files beside the database, so only where
    // the folder can be written.
    if (writable)
        execPlain(QStringLiteral("PRAGMA journal_mode=WAL"));
}

// Read for reading only, the file is read where it lies whenever SQLite can
// do so without making, changing or removing anything in its folder:
//   - a file in rollback-journal mode, read-only;
//   - a file in WAL mode without its -wal file, as it stands (immutable):
//     it holds every change committed, and a reader would make the -wal;
//   - a file in WAL mode with its -wal and -shm files, through the -shm
//     opened for reading only (readonly_shm): shared with the desks working
//     on the file, or, when none is, the -wal read into the reader's memory.
// What SQLite cannot read so (a file in WAL mode whose -shm is not there,
// which a reader would make; a rollback journal left by a writer that
// stopped half-way, which a reader would play back) is read from a private
// copy of the file and its journals.
void Connection::openSqliteForReading(const QString& path, const QByteArray& head, bool walMode, const QString& base,
                                      const QString& uriVfs)
{
    if (head.left(16) != kSqliteMagic)
        refuseSqlite(26, QStringLiteral("file is not a database"));
    const bool hasWal = besideMark(path, "-wal").there;
    const bool hasShm = besideMark(path, "-shm").there;
    QString where;
    if (!walMode)
        where = QStringLiteral("?mode=ro");
    else if (!hasWal)
        where = QStringLiteral("?mode=ro&immutable=1");
    else if (hasShm)
        where = QStringLiteral("?mode=ro&readonly_shm=1");
    if (!where.isEmpty()) {
        connectSqlite(base + where + uriVfs, true);
        if (execPlain(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return;
        const ProviderError e = errors_.value(0);
        const long primary = e.number & 0xFF;
        if (primary != SQLITE_CANTOPEN_CODE && primary != SQLITE_READONLY_CODE)
            refuseSqlite(e.number, e.description);
        close();
        engine_ = Engine::SQLite;
    }
    openSqlitePrivateCopy(path, uriVfs);
}

void Connection::openSqlitePrivateCopy(const QString& path, const QString& uriVfs)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gantro-read-XXXXXX"));
    if (!dir.isValid())
        refuseSqlite(SQLITE_CANTOPEN, QStringLiteral("The data file '%1' cannot be read: no private folder to read it in (%2).")
                                          .arg(path, dir.errorString()));
    dir.setAutoRemove(false); // close() removes it, once the engine has let it go
    privateCopy_ = dir.path();
    const QString copy = privateCopy_ + QLatin1Char('/') + QFileInfo(path).fileName();
    // The engine reads the file with its journals; its -shm is never copied
    // (the copy's own is made from the -wal). A desk that begins or ends work
    // on the file meanwhile changes one of them: the copy is made again.
    const char* const suffixes[] = {"", "-wal", "-journal", "-shm"};
    bool steady = false;
    for (int attempt = 0; attempt < 3 && !steady; ++attempt) {
        std::vector<FileMark> before;
        for (const char* s : suffixes)
            before.push_back(besideMark(path, s));
        for (std::size_t i = 0; i + 1 < std::size(suffixes); ++i) {
            const QString to = copy + QLatin1String(suffixes[i]);
            QFile::remove(to);
            QString why;
            if ((i == 0 || before[i].there) && !copyPlainFile(path + QLatin1String(suffixes[i]), to, why))
                refuseSqlite(SQLITE_CANTOPEN, why);
        }
        std::vector<FileMark> after;
        for (const char* s : suffixes)
            after.push_back(besideMark(path, s));
        steady = before == after;
    }
    if (!steady)
        refuseSqlite(5, QStringLiteral("The data file '%1' kept changing while it was read.").arg(path));
    // Opened to write so that the engine can finish the copy's journals in
    // the private folder; the connection itself writes nothing.
    connectSqlite(QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw") + uriVfs, false);
    if (!execPlain(QStringLiteral("PRAGMA query_only=1")) || !execPlain(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const ProviderError e = errors_.value(0);
        refuseSqlite(e.number, e.description);
    }
}

void Connection::openPostgres(const QString& path, const QByteArray& descriptor, const QString& password,
                              bool readOnly)
{
    QString host = QStringLiteral("localhost"), database, user;
    int port = 5432;
    const QList<QByteArray> lines = descriptor.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        bool ok = true;
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value.toInt(&ok);
        else if (key == QLatin1String("database") || key == QLatin1String("dbname"))
            database = value;
        else if (key == QLatin1String("user"))
            user = value;
        else
            ok = false;
        if (!ok || eq < 0)
            fail(adErrProviderFailed,
                 QStringLiteral("Unrecognized database format '%1'.").arg(path));
    }
    if (database.isEmpty() || user.isEmpty())
        fail(adErrProviderFailed, QStringLiteral("Unrecognized database format '%1'.").arg(path));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    if (!password.isEmpty())
        db.setPassword(password);
    // The open waits for the server no longer than a writer waits for a lock.
    // The program's name tells the server's keeper which desk or station a
    // session is.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]{1,63}$"));
    QString program = QCoreApplication::applicationName();
    if (!plainName.match(program).hasMatch())
        program = QStringLiteral("Gantro");
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=%2").arg(qMax(2, lockWaitMs() / 1000)).arg(program));
    openPostgresSession(db);
    // Opened for reading only: every transaction of the session only reads.
    if (readOnly && !execPlain(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))) {
        const QList<ProviderError> failure = errors_;
        db = QSqlDatabase();
        close();
        errors_ = failure;
        throwLast();
    }
    // citext compares through lower(), whose reach the database's character
    // type decides: "Ø" against "ø" tells which rule the lists must follow.
    // Asked in the same round trip: whether the database has the table of
    // transaction marks.
    letterCase_ = LetterCase::AsciiOnly;
    marksWritable_ = !readOnly;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT lower(chr(216)) = chr(248), to_regclass('ado_transaction_marks') IS NOT NULL"))
        && q.next()) {
        if (q.value(0).toBool())
            letterCase_ = LetterCase::Unicode;
        marks_ = marksWritable_ && q.value(1).toBool();
    }
    q.finish();
    if (marks_)
        removeOldMarks();
}

void Connection::openPostgresSession(QSqlDatabase& db)
{
    // Qt's driver asks the server at connect time whether a backslash
    // escapes in a text literal and, when it does, doubles every backslash
    // in the values it binds from then on. A role or database whose default
    // is the old escaping would have "a\b" written as "a\\b" and searched
    // for as that once the session is switched over, so the settings travel
    // with the connection itself and hold before the driver looks.
    // A lock held by another desk ends the wait after the same bound as
    // SQLite's busy timeout (55P03), and a server or network that stops
    // answering is noticed by the kernel: keepalive probes on an idle socket
    // (a statement waiting for its reply is one) and a bound on data sent and
    // never acknowledged. Neither cuts a long read of a server that answers.
    const int lockWait = lockWaitMs();
    const QString options = db.connectOptions();
    db.setConnectOptions(options + (options.isEmpty() ? QString() : QStringLiteral(";"))
                         + QStringLiteral("keepalives=1;keepalives_idle=%1;keepalives_interval=%2;keepalives_count=3;"
                                          "tcp_user_timeout=%3;")
                               .arg(qMax(1, lockWait / 2000))
                               .arg(qMax(1, lockWait / 4000))
                               .arg(lockWait * 2)
                         + QStringLiteral("options='-c standard_conforming_strings=on -c DateStyle=ISO,YMD "
                                          "-c lock_timeout=%1'")
                               .arg(lockWait));
    if (!db.open()) {
        recordError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throwLast();
    }
    // The password is not needed again; keep it out of the driver's memory.
    db.setPassword(QString());
    pgHost_ = db.hostName().toUtf8();
    pgPort_ = db.port() > 0 ? db.port() : 5432;
    pgAnswerBoundMs_ = serverAnswerBoundMs(lockWait);
    execPlain(QStringLiteral("SET client_min_messages TO error"));
    // Text literals are written with their quotes doubled and nothing else,
    // which is safe only while backslashes are ordinary characters in them;
    // a role or database may default to the old escaping, so pin it. Dates
    // are read from the server's text: pin their form too. A server that
    // refuses either is not one this program can use safely.
    for (const QString& set : {QStringLiteral("SET standard_conforming_strings TO on"),
                               QStringLiteral("SET DateStyle TO ISO, YMD")}) {
        if (!execPlain(set)) {
            const QList<ProviderError> failure = errors_;
            db = QSqlDatabase();
            close();
            errors_ = failure;
            throwLast();
        }
    }
    // And the driver agrees: a backslash and an apostrophe bound as a value
    // come back as they went.
    const QString probe = QStringLiteral("\\'");
    bool same = false;
    {
        QSqlQuery q(db);
        if (q.prepare(QStringLiteral("SELECT CAST(? AS text)"))) {
            q.addBindValue(probe);
            same = q.exec() && q.next() && q.value(0).toString() == probe;
        }
    }
    if (!same) {
        db = QSqlDatabase(); // the handle goes with the connection
        close();
        fail(adErrProviderFailed,
             QStringLiteral("The server changes a backslash in bound text (standard_conforming_strings); "
                            "the connection is refused."));
    }
}

void Connection::close()
{
    aliveSeen_.invalidate();
    forgetStatements(); // they hold the driver's connection
    if (QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    if (!privateCopy_.isEmpty()) {
        QDir(privateCopy_).removeRecursively();
        privateCopy_.clear();
    }
    open_ = false;
    setLevel(0);
    forgetShapes();
}

bool Connection::pgConnectionAlive()
{
    PGconn* c = pgHandle(database());
    if (!c || PQstatus(c) != CONNECTION_OK)
        return false;
    pollfd p{PQsocket(c), POLLIN | POLLRDHUP, 0};
    if (p.fd < 0)
        return false;
    // Nothing is expected between statements: a readable socket is the
    // server's goodbye (its "terminating connection" message, then the end
    // of the stream) or a notice; reading it tells which. A server that
    // stopped or restarted has closed its end, which the poll reports even
    // while its last message is still unread.
    for (int round = 0; round < 8 && ::poll(&p, 1, 0) > 0; ++round) {
        if (p.revents & (POLLERR | POLLNVAL | POLLHUP | POLLRDHUP))
            return false;
        if (!PQconsumeInput(c) || PQstatus(c) != CONNECTION_OK)
            return false;
    }
    return true;
}

int Connection::state()
{
    if (!open_)
        return adStateClosed;
    if (engine_ == Engine::Persist)
        return adStateOpen;
    if (engine_ == Engine::PostgreSQL) {
        constexpr qint64 kAliveForNs = 1'000'000;
        if (aliveSeen_.isValid() && aliveSeen_.nsecsElapsed() < kAliveForNs)
            return adStateOpen;
        if (!pgConnectionAlive()) {
            close();
            return adStateClosed;
        }
        aliveSeen_.start();
        return adStateOpen;
    }
    return database().isOpen() ? adStateOpen : adStateClosed;
}

vb::Value Connection::property(const QString& name) const
{
    // Transaction DDL: DBPROPVAL_TC_ALL (8), statements of any kind inside a
    // transaction; both engines run DDL transactionally.
    if (name.compare(QLatin1String("Transaction DDL"), Qt::CaseInsensitive) == 0)
        return vb::Value(8);
    if (name.compare(QLatin1String("DBMS Name"), Qt::CaseInsensitive) == 0)
        return vb::Value(sourceName(engine_));
    throw vb::RuntimeError(adErrItemNotFound,
                           QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
                           QStringLiteral("ADODB.Properties"));
}

void Connection::noTransactionError()
{
    if (engine_ == Engine::PostgreSQL)
        // PostgreSQL only warns (25P01) and carries on; callers must learn
        // that their commit or rollback had nothing to act on.
        fail(sqlStateNumber(QStringLiteral("25P01")), QStringLiteral("there is no transaction in progress"),
             QStringLiteral("25P01"));
}

static void requireOpenConnection(Connection& c, bool open)
{
    Q_UNUSED(c);
    if (!open)
        throw vb::RuntimeError(adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                               QStringLiteral("ADODB.Connection"));
}

int Connection::beginTrans(bool whole, bool bounded)
{
    requireOpenConnection(*this, open_);
    abortedCommit_ = commitAnswerLost_ = false;
    if (level_ == 0) {
        whole_ = whole;
        bounded_ = bounded && engine_ == Engine::PostgreSQL;
        mark_.clear();
        lostCommitMark_.clear();
        if (engine_ == Engine::PostgreSQL) {
            if (!beginPostgres(bounded_))
                throwLast();
        } else if (!execPlain(engine_ == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) {
            throwLast();
        }
        txnCookie_ = -1;
    } else if (!execPlain(QStringLiteral("SAVEPOINT ") + savepointName(level_ + 1))) {
        throwLast();
    }
    setLevel(level_ + 1);
    return level_;
}

bool Connection::beginPostgres(bool bounded)
{
    // The transaction's mark: a commit whose answer is lost is looked up by
    // it from another connection (transactionOutcome). Written in the BEGIN's
    // own round trip, with the removal of the committed transactions' marks
    // when enough have gathered, it costs a writer no round trip more. The
    // marks are tokens of our own, never outside input.
    marksRemoving_ = 0;
    QString sql = QStringLiteral("BEGIN");
    if (bounded)
        sql += QStringLiteral("; SET LOCAL statement_timeout = %1").arg(pgAnswerBoundMs_);
    const QString mark = marks_ ? newMark() : QString();
    if (!mark.isEmpty()) {
        marksRemoving_ = committedMarks_.size() >= marksRemovedTogether ? committedMarks_.size() : 0;
        if (marksRemoving_ > 0)
            sql += QStringLiteral("; DELETE FROM ado_transaction_marks WHERE token IN ('%1')")
                       .arg(committedMarks_.join(QStringLiteral("', '")));
        sql += QStringLiteral("; INSERT INTO ado_transaction_marks (token) VALUES ('%1') RETURNING true").arg(mark);
    }
    bool ok;
    QSqlError error;
    {
        ServerWait wait(*this);
        QSqlQuery q(database()); // not forward-only: every statement's result at once
        ok = q.exec(sql);
        bool marked = false;
        while (ok && q.nextResult()) {
            if (q.isSelect() && q.next())
                marked = q.value(0).toBool();
        }
        error = q.lastError();
        ok = ok && !error.isValid() && (mark.isEmpty() || marked);
        if (ok)
            mark_ = mark;
        q.finish();
        if (!ok) {
            recordError(error);
            if (errors_.value(0).description.isEmpty())
                errors_ = {ProviderError{adErrProviderFailed, QStringLiteral("The transaction could not be begun."),
                                         sourceName(engine_), QString()}};
            wait.tell();
        }
    }
    if (ok)
        return true;
    // A BEGIN that went through while a later part failed leaves a
    // transaction nobody will finish.
    const QList<ProviderError> failure = errors_;
    PGconn* c = pgHandle(database());
    if (c && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) != PQTRANS_IDLE)
        execPlain(QStringLiteral("ROLLBACK"));
    errors_ = failure;
    mark_.clear();
    return false;
}

bool Connection::sqliteRolledBackByEngine() const
{
    if (engine_ != Engine::SQLite || level_ == 0)
        return false;
    const QSqlDatabase db = database();
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    return handle && sqlite3_get_autocommit(handle);
}

bool Connection::sqliteTransactionEnded()
{
    if (!sqliteRolledBackByEngine())
        return false;
    // SQLite rolled the whole transaction back on its own (a full disk, an
    // I/O error): every level is gone, and a ROLLBACK would only be refused.
    setLevel(0);
    txnCookie_ = -1;
    abortedCommit_ = true;
    forgetShapes();
    forgetStatements();
    return true;
}

void Connection::commitTrans()
{
    requireOpenConnection(*this, open_);
    if (sqliteTransactionEnded())
        fail(SQLITE_ABORT, engineRolledBackText());
    if (level_ == 0) {
        noTransactionError();
        // SQLite refuses on its own, with its own words.
        if (!execPlain(QStringLiteral("COMMIT")))
            throwLast();
        return;
    }
    if (level_ == 1 && engine_ == Engine::PostgreSQL) {
        // A COMMIT of a transaction a failed statement aborted is answered
        // with a rollback that the driver reports as success: the writes
        // would be gone without a word. Ask the server first and fail it.
        PGconn* c = pgHandle(database());
        if (c && PQtransactionStatus(c) == PQTRANS_INERROR) {
            execPlain(QStringLiteral("ROLLBACK"));
            setLevel(0);
            abortedCommit_ = true;
            forgetShapes();
            fail(sqlStateNumber(QStringLiteral("25P02")),
                 QStringLiteral("current transaction is aborted, the transaction was rolled back"),
                 QStringLiteral("25P02"));
        }
    }
    const QString sql = level_ == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + savepointName(level_);
    if (!execPlain(sql)) {
        if (level_ == 1)
            endFailedCommit();
        throwLast();
    }
    setLevel(level_ - 1);
    if (level_ == 0) {
        txnCookie_ = -1;
        // Its outcome is known: its mark goes with a later transaction. The
        // marks it removed are gone with its commit (kept, they would be
        // removed again after a rollback).
        if (!mark_.isEmpty()) {
            committedMarks_.remove(0, qMin(marksRemoving_, committedMarks_.size()));
            committedMarks_ << mark_;
        }
        marksRemoving_ = 0;
        mark_.clear();
    }
}

void Connection::endFailedCommit()
{
    // However the commit failed, its transaction ends here: a connection left
    // inside a transaction nobody will finish would hold its locks and refuse
    // to be opened again.
    const QList<ProviderError> failure = errors_;
    abortedCommit_ = true;
    if (engine_ == Engine::PostgreSQL && !pgConnectionAlive()) {
        // The COMMIT went out and no answer came back: the server may have
        // carried it out. Closed, the connection ends it on the server if it
        // has not; the mark tells later which it was.
        commitAnswerLost_ = true;
        lostCommitMark_ = mark_;
        close();
    } else if (!sqliteTransactionEnded()) {
        // PostgreSQL has ended a transaction whose commit it refused (the
        // ROLLBACK only warns); SQLite keeps one whose commit was refused
        // (busy) open.
        execPlain(QStringLiteral("ROLLBACK"));
        setLevel(0);
        txnCookie_ = -1;
        forgetShapes();
        forgetStatements();
    }
    errors_ = failure;
}

void Connection::rollbackTrans()
{
    requireOpenConnection(*this, open_);
    if (sqliteTransactionEnded())
        return;
    // A failed commit has ended its transaction already.
    if (level_ == 0 && abortedCommit_)
        return;
    if (level_ == 0) {
        noTransactionError();
        if (!execPlain(QStringLiteral("ROLLBACK")))
            throwLast();
        return;
    }
    if (level_ == 1) {
        if (!execPlain(QStringLiteral("ROLLBACK")))
            throwLast();
    } else {
        if (!execPlain(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(level_))
            || !execPlain(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(level_)))
            throwLast();
    }
    setLevel(level_ - 1);
    forgetShapes(); // a schema change may have been undone
    forgetStatements();
}

void Connection::runQuery(QSqlQuery& query, const QString& sql, const std::vector<vb::Value>& params)
{
    requireOpenConnection(*this, open_);
    // A transaction SQLite rolled back on its own (an earlier statement's
    // write error) is over: a statement now would be stored by itself. The
    // transaction's owner ends it as after any failure.
    if (sqliteRolledBackByEngine())
        fail(SQLITE_ABORT, engineRolledBackText());
    const bool guard = engine_ == Engine::PostgreSQL && level_ > 0 && !(whole_ && level_ == 1);
    if (guard && !execPlain(QStringLiteral("SAVEPOINT ") + kStatementSavepoint))
        throwLast();
    // On PostgreSQL a statement with values is kept prepared, as every
    // statement is on SQLite: one prepared afresh costs the server a parse
    // and the desk two more round trips (the prepare and the deallocation).
    // A "*" would fix its columns at the first prepare, which another desk
    // adding a column breaks: those are prepared each time.
    const bool kept = engine_ == Engine::SQLite
        || (engine_ == Engine::PostgreSQL && !params.empty() && !sql.contains(QLatin1Char('*')));
    bool ok;
    ServerWait wait(*this);
    if (kept) {
        ok = true;
        query = preparedQuery(sql, query.isForwardOnly(), ok);
        if (ok) {
            for (size_t i = 0; i < params.size(); ++i)
                query.bindValue(int(i), bindValue(params[i]));
            ok = query.exec();
        }
    } else if (params.empty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (size_t i = 0; i < params.size(); ++i)
                query.bindValue(int(i), bindValue(params[i]));
            ok = query.exec();
        }
    }
    wait.finish();
    if (!ok) {
        recordError(query.lastError());
        wait.tell();
        const QList<ProviderError> failure = errors_;
        query.finish();
        const bool lost = engine_ == Engine::PostgreSQL && !pgConnectionAlive();
        if (guard && !lost) {
            execPlain(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kStatementSavepoint);
            execPlain(QStringLiteral("RELEASE SAVEPOINT ") + kStatementSavepoint);
        }
        errors_ = failure;
        if (lost) {
            open_ = false;
            setLevel(0);
        }
        throwLast();
    }
    if (guard && !execPlain(QStringLiteral("RELEASE SAVEPOINT ") + kStatementSavepoint))
        throwLast();
}

long Connection::execute(const QString& sql, const std::vector<vb::Value>& params)
{
    // A schema change (the upgrade adds columns at connect time) makes the
    // shapes read so far stale.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (engine_ == Engine::ODBC || engine_ == Engine::Persist)
        fail(adErrFeatureNotAvailable, QStringLiteral("The connection is read-only: statements that write are refused."));
    const bool schemaChange = ddl.match(sql).hasMatch();
    if (schemaChange) {
        forgetShapes();
        forgetStatements();
    }
    QSqlQuery q = writingQuery();
    runQuery(q, sql, params);
    const long affected = q.numRowsAffected();
    q.finish();
    if (schemaChange) {
        q = QSqlQuery();
        forgetStatements();
    }
    return affected < 0 ? 0 : affected;
}

QSqlQuery Connection::preparedQuery(const QString& sql, bool forwardOnly, bool& prepared)
{
    // A "*" stands for the columns of the schema as this connection last
    // read it. When another desk has added a column since, SQLite prepares
    // the statement again at its first step, with more columns than the
    // driver's row buffer was sized for at exec (which it does not survive).
    // So before such a statement runs, the schema is brought up to date, and
    // a kept one is used only while the schema is the one it was prepared on.
    // Inside a transaction the version read once holds to its end: the
    // transaction reads one snapshot of the file.
    const bool star = sql.contains(QLatin1Char('*'));
    QHash<QString, KeptStatement>& kept = statements_[forwardOnly ? 1 : 0];
    auto it = kept.find(sql);
    int cookie = 0;
    if (star) {
        cookie = it != kept.end() ? transactionCookie(sqliteHandleOf(it->query)) : -1;
        if (cookie < 0) {
            cookie = schemaCookie();
            if (level_ > 0)
                txnCookie_ = cookie;
            // Reading the version keeps a statement of its own, which may
            // have grown or emptied the store.
            it = kept.find(sql);
        }
    }
    // An active one is still being read by someone (or was left unfinished
    // by a failure): it is replaced, never reset under its reader.
    if (it != kept.end() && !it->query.isActive() && it->cookie == cookie) {
        prepared = true;
        // A copy shares the one prepared statement with the store: that
        // sharing is the point of keeping it.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return it->query;
        QT_WARNING_POP
    }
    QSqlQuery query(database());
    query.setForwardOnly(forwardOnly);
    prepared = query.prepare(sql);
    if (!prepared || cookie < 0)
        return query;
    if (it == kept.end() && statements_[0].size() + statements_[1].size() >= 64)
        forgetStatements(); // a bound on statements built from changing texts
    kept.insert(sql, KeptStatement(query, cookie));
    return query;
}

// Qt warns that a query is not meant to be copied: a copy shares the result,
// which is what the store wants (the statement stays prepared while the
// caller runs it).
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
Connection::KeptStatement::KeptStatement(const QSqlQuery& prepared, int schemaCookie)
    : query(prepared), cookie(schemaCookie)
{
}

Connection::KeptStatement::KeptStatement(const KeptStatement& other) : query(other.query), cookie(other.cookie) {}

Connection::KeptStatement& Connection::KeptStatement::operator=(const KeptStatement& other)
{
    query = other.query;
    cookie = other.cookie;
    return *this;
}
QT_WARNING_POP

QString sqliteNoFollowUri(const QString& path)
{
    const char* vfs = noFollowVfsName();
    if (!vfs)
        return QString();
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
        + QStringLiteral("?mode=rw&vfs=") + QString::fromLatin1(vfs);
}

sqlite3_stmt* sqliteStatementOf(const QSqlQuery& query)
{
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        return *static_cast<sqlite3_stmt* const*>(h.constData());
    return nullptr;
}

int Connection::transactionCookie(sqlite3* db) const
{
    // SQLite may have ended the transaction itself (a full disk, say).
    return level_ > 0 && db && !sqlite3_get_autocommit(db) ? txnCookie_ : -1;
}

int Connection::schemaCookie()
{
    // Reading the schema table checks the file's schema cookie and reloads
    // this connection's copy of the schema when it is stale; the cookie is
    // read after that.
    bool prepared = false;
    QSqlQuery q = preparedQuery(
        QStringLiteral("SELECT schema_version, (SELECT count(1) FROM sqlite_master WHERE 0) FROM pragma_schema_version()"),
        true, prepared);
    const FinishOnExit finishing(q);
    if (prepared && q.exec() && q.next())
        return q.value(0).toInt();
    return -1;
}

void Connection::forgetStatements()
{
    statements_[0].clear();
    statements_[1].clear();
    txnCookie_ = -1;
}

void Connection::forgetShapes()
{
    tables_.clear();
    shapes_.clear();
}

std::shared_ptr<const RecordShape> Connection::recordShape(const QString& key) const
{
    return shapes_.value(key);
}

void Connection::keepRecordShape(const QString& key, std::shared_ptr<const RecordShape> shape)
{
    if (!shapes_.contains(key) && shapes_.size() >= 64)
        shapes_.clear(); // a bound on shapes of statements built from changing texts
    shapes_.insert(key, std::move(shape));
}

const TableInfo& Connection::tableInfo(const QString& table)
{
    const QString key = table.toLower();
    auto it = tables_.find(key);
    if (it != tables_.end())
        return it->second;
    TableInfo info;
    QSqlQuery q(database());
    if (engine_ == Engine::SQLite) {
        q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        q.addBindValue(table);
        QString createSql;
        if (q.exec() && q.next()) {
            info.name = q.value(0).toString();
            createSql = q.value(1).toString();
            info.exists = true;
        }
        q.finish();
        if (info.exists) {
            QSqlQuery c(database());
            QString quoted = info.name;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            if (c.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted))) {
                while (c.next()) {
                    TableColumn col;
                    col.name = c.value(1).toString();
                    const QString decl = c.value(2).toString();
                    col.type = typeFromDeclared(decl);
                    col.primaryKey = c.value(5).toInt() > 0;
                    col.autoNumber = col.primaryKey && decl.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0
                        && createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
                    info.columns.push_back(col);
                }
            }
            c.finish();
        }
    } else if (engine_ == Engine::PostgreSQL) {
        q.prepare(QStringLiteral(
            "SELECT c.oid::int8, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind IN ('r', 'p') AND lower(c.relname) = lower(?) "
            "AND n.nspname = ANY (current_schemas(false)) ORDER BY array_position(current_schemas(false), n.nspname) LIMIT 1"));
        q.addBindValue(table);
        if (q.exec() && q.next()) {
            info.oid = unsigned(q.value(0).toLongLong());
            info.name = q.value(1).toString();
            info.exists = true;
        }
        q.finish();
        if (info.exists) {
            QSqlQuery c(database());
            c.prepare(QStringLiteral(
                "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
                "(a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%') AS auto, "
                "coalesce(a.attnum = ANY (SELECT unnest(i.indkey) FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary), false) AS pk, "
                "a.attnum "
                "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                "WHERE a.attrelid = ?::int8::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
            c.addBindValue(qlonglong(info.oid));
            if (c.exec()) {
                while (c.next()) {
                    TableColumn col;
                    col.name = c.value(0).toString();
                    col.type = typeFromDeclared(c.value(1).toString());
                    col.autoNumber = c.value(2).toBool();
                    col.primaryKey = c.value(3).toBool();
                    col.number = c.value(4).toInt();
                    info.columns.push_back(col);
                }
            }
            c.finish();
        }
    }
    return tables_.emplace(key, std::move(info)).first->second;
}

QString installationDatabasePasswordPath()
{
    const QString env = qEnvironmentVariable("GANTRO_DB_PASSWORD_FILE");
    return env.isEmpty() ? QStringLiteral("/etc/gantro/database-password") : env;
}

vb::Value installationDatabasePassword()
{
    const QString path = installationDatabasePasswordPath();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return vb::Value::null();
    if (st.st_mode & (S_IROTH | S_IWOTH))
        throw vb::RuntimeError(vb::errPermissionDenied,
                               QStringLiteral("Permission denied: %1 must not be readable by others").arg(path),
                               QStringLiteral("Gantro"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vb::RuntimeError(vb::errPermissionDenied, QStringLiteral("Permission denied"), QStringLiteral("Gantro"));
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return vb::Value(QString::fromUtf8(line));
}

} // namespace ado
