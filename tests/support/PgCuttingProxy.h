#pragma once
// A TCP proxy between the programs under test and a PostgreSQL server that
// cuts a connection between two statements: the network failing in the
// middle of a transaction, at a point the test chooses.
//
//     PgCuttingProxy proxy("127.0.0.1", serverPort);
//     ASSERT_TRUE(proxy.start()) << proxy.error();
//     // point the data file's descriptor at 127.0.0.1:proxy.port()
//     proxy.cutAfter("INSERT INTO \"visits\"");
//     ... the next connection to run such a statement gets its reply, and
//     ... then the connection is gone: both ends are closed.
//     EXPECT_EQ(proxy.cuts(), 1);
//
// The proxy reads the client's side of the protocol (not the server's, which
// it passes on as it comes): a simple query carries its text, or names with
// SQL's EXECUTE a statement whose text an earlier PREPARE carried (the Qt
// driver's way); an extended one names a statement whose text its Parse
// carried. Either may have been prepared long before on the same connection
// (the programs keep statements prepared). A statement "runs" at its Query
// (not a PREPARE) or its Bind, and is done when the server's ReadyForQuery
// after its Query, or after the Sync that closes the Bind's batch, has gone
// back to the client: the cut falls right then, before the client's next
// statement, as when a server drops a connection between two statements. The
// client finds its connection closed; the server sees its client vanish and
// rolls the transaction back.
//
// Two more kinds of cut fall at a statement itself, on the first connection
// that runs one holding `text` (only from a program of that application_name,
// when given; when `after` is given, only in a transaction that has run a
// statement holding `after`: a connection that ran it outside a transaction,
// or ends that transaction otherwise, leaves the cut to the next):
//
//     proxy.cutBefore("COMMIT", "UPDATE \"bookings\"");
//         the statement never reaches the server: the connection is cut as
//         the client sends it (the server rolls the transaction back);
//     proxy.dropReply("COMMIT", "", "GantroBC");
//         the statement reaches the server and is carried out, and its reply
//         is swallowed: the connection is cut when the reply has ended.
//
// Either way the client has sent the statement and hears nothing back.
//
// holdBeforeCut(ms) makes a cut after a statement hold the reply that many
// milliseconds before it goes, and the reply then arrives together with the
// connection's end (one segment), as a server that drops a connection while
// the client waits does: the client's next look at the connection finds it
// gone, however soon it looks.
//
// Encryption requests are answered "no" by the proxy itself, so the stream
// stays readable; a cancel request goes through as it is.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class PgCuttingProxy {
public:
    PgCuttingProxy(QString serverHost, int serverPort) : host_(std::move(serverHost)), serverPort_(serverPort) {}
    ~PgCuttingProxy() { stop(); }
    PgCuttingProxy(const PgCuttingProxy&) = delete;
    PgCuttingProxy& operator=(const PgCuttingProxy&) = delete;

    // Listens on 127.0.0.1 at a port of the system's choosing.
    bool start()
    {
        if (::pipe2(stopPipe_, O_CLOEXEC) != 0)
            return fail("pipe");
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_ < 0)
            return fail("socket");
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0
            || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return fail("bind/listen");
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
        return true;
    }
    int port() const { return port_; }
    QString error() const { return error_; }

    // Writes the data file (its descriptor) naming the database through
    // this proxy; false when it could not be written.
    bool writeDataFile(const QString& path, const QString& database, const QString& user) const
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const QByteArray text = QStringLiteral("GANTRO-PGSQL\nhost=127.0.0.1\nport=%1\ndatabase=%2\nuser=%3\n")
                                    .arg(port_)
                                    .arg(database, user)
                                    .toUtf8();
        return f.write(text) == text.size();
    }

    // Arms one cut: the first connection that runs a statement whose text
    // holds `text` (ASCII letters compared without case) is cut before its
    // next message. Arming again adds one more cut.
    // With more > 0 the cut falls that many statements later on the same
    // connection (a writer that guards each statement with a savepoint
    // releases it next). With after, only a statement in a transaction that
    // has run one holding after counts (as for cutBefore below).
    void cutAfter(const QByteArray& text, int more = 0, const QByteArray& after = {})
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (after.isEmpty())
            armed_.push_back({text.toLower(), more, Kind::After, {}, {}});
        else
            armed_.push_back({after.toLower(), more, Kind::After, text.toLower(), {}});
    }
    void cutBefore(const QByteArray& text, const QByteArray& after = {}, const QByteArray& program = {})
    {
        arm(Kind::Before, text, after, program);
    }
    void dropReply(const QByteArray& text, const QByteArray& after = {}, const QByteArray& program = {})
    {
        arm(Kind::DropReply, text, after, program);
    }
    void holdBeforeCut(int ms) { holdMs_.store(ms); }
    // The cuts armed and not yet made.
    int armed() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return int(armed_.size());
    }
    int cuts() const { return cuts_.load(); }
    // When each cut fell (milliseconds since 1970), in order.
    std::vector<qint64> cutTimes() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return cutTimes_;
    }

    void stop()
    {
        if (stopPipe_[1] >= 0) {
            const char c = 'x';
            (void)!::write(stopPipe_[1], &c, 1);
        }
        if (acceptor_.joinable())
            acceptor_.join();
        std::vector<std::thread> links;
        {
            std::lock_guard<std::mutex> hold(lock_);
            links.swap(links_);
        }
        for (std::thread& t : links)
            t.join();
        for (int* fd : {&listen_, &stopPipe_[0], &stopPipe_[1]}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

private:
    enum class Kind { After, Before, DropReply };
    struct Armed {
        QByteArray claim; // the statement that claims a connection (lower case)
        int more;         // After: statements after the claimed one
        Kind kind;
        QByteArray at;    // Before, DropReply: the statement the cut falls at
        QByteArray program;
    };

    void arm(Kind kind, const QByteArray& text, const QByteArray& after, const QByteArray& program)
    {
        std::lock_guard<std::mutex> hold(lock_);
        armed_.push_back({(after.isEmpty() ? text : after).toLower(), 0, kind, text.toLower(), program});
    }

    bool fail(const char* what)
    {
        error_ = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    int connectServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(serverPort_));
        const QByteArray host = host_ == QLatin1String("localhost") ? QByteArray("127.0.0.1") : host_.toLatin1();
        if (::inet_pton(AF_INET, host.constData(), &a.sin_addr) != 1
            || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }

    void acceptLoop()
    {
        for (;;) {
            pollfd p[2] = {{listen_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (p[1].revents)
                return;
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = connectServer();
            if (server < 0) {
                ::close(client);
                continue;
            }
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard<std::mutex> hold(lock_);
            links_.emplace_back([this, client, server] { link(client, server); });
        }
    }

    static bool sendAll(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    static quint32 be32(const char* p)
    {
        quint32 v;
        std::memcpy(&v, p, 4);
        return ntohl(v);
    }

    // The zero-ended text at `from` in a message body, and where it ends.
    static QByteArray cstring(const QByteArray& body, qsizetype& from)
    {
        const qsizetype end = body.indexOf('\0', from);
        if (end < 0) {
            from = body.size();
            return body.mid(from);
        }
        const QByteArray s = body.mid(from, end - from);
        from = end + 1;
        return s;
    }

    // The armed cut that claims a statement of this text on a connection of
    // that program, taken off the list; none when no armed cut claims it.
    std::optional<Armed> claim(const QByteArray& text, const QByteArray& program)
    {
        const QByteArray lower = text.toLower();
        if (qEnvironmentVariableIsSet("PGCUT_DEBUG"))
            qInfo("proxy [%s]: %s", program.constData(), text.constData());
        std::lock_guard<std::mutex> hold(lock_);
        for (auto it = armed_.begin(); it != armed_.end(); ++it) {
            if (lower.contains(it->claim) && (it->program.isEmpty() || it->program == program)) {
                const Armed a = *it;
                armed_.erase(it);
                return a;
            }
        }
        return std::nullopt;
    }

    // The network gone: the client sees its end closed at once (its next
    // look at the socket finds it so), the server when the link closes. The
    // last bytes for the client, when given, go out with the end.
    void cut(int client, const char* last = nullptr, size_t size = 0)
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            cutTimes_.push_back(QDateTime::currentMSecsSinceEpoch());
        }
        cuts_.fetch_add(1);
        if (size > 0) {
            // Held in the kernel until the shutdown sends them with the end.
            const int on = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
            sendAll(client, last, size);
        }
        ::shutdown(client, SHUT_RDWR);
    }

    // The value of a startup message's parameter, or empty.
    static QByteArray startupParameter(const QByteArray& message, const char* key)
    {
        qsizetype at = 8;
        while (at < message.size()) {
            const QByteArray name = cstring(message, at);
            if (name.isEmpty())
                break;
            const QByteArray value = cstring(message, at);
            if (name == key)
                return value;
        }
        return {};
    }

    // One client's connection: client and server sockets, until either
    // closes, the proxy stops or the cut falls.
    void link(int client, int server)
    {
        QByteArray pending;              // client bytes not yet forwarded
        QByteArray fromServer;           // server bytes short of a whole message
        bool started = false;            // past the startup message
        bool passThrough = false;        // a cancel request: no protocol to read
        std::map<QByteArray, QByteArray> statements; // prepared name -> text
        QByteArray program;              // the client's application_name
        bool inBatch = false;            // a Bind waits for its Sync
        int toGo = -1;                   // statements to end before the cut (-1: none claimed)
        bool cutNext = false;            // the claimed statement has been sent whole
        std::optional<Armed> mine;       // a cut at a statement, claimed by this connection
        bool swallow = false;            // the reply of the statement it fell at is not passed on
        char buf[16384];
        for (bool open = true; open;) {
            pollfd p[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (::poll(p, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (p[2].revents)
                break;
            if (p[1].revents) {
                const ssize_t n = ::recv(server, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                if (passThrough) {
                    if (!sendAll(client, buf, size_t(n)))
                        break;
                    continue;
                }
                // Whole messages only, so that the cut can fall right after
                // the claimed statement's ReadyForQuery has gone out.
                fromServer.append(buf, n);
                bool cutNow = false;
                qsizetype whole = 0;
                while (fromServer.size() - whole >= 5) {
                    const quint32 len = be32(fromServer.constData() + whole + 1);
                    if (fromServer.size() - whole < qsizetype(len) + 1)
                        break;
                    const char type = fromServer.at(whole);
                    // ReadyForQuery's status: 'I' outside a transaction.
                    const char status = type == 'Z' && len >= 5 ? fromServer.at(whole + 5) : 0;
                    whole += qsizetype(len) + 1;
                    if (type == 'Z' && (cutNext || swallow)) {
                        cutNow = true;
                        break;
                    }
                    if (status == 'I' && mine) {
                        // Not (or no longer) inside the transaction that
                        // claimed the cut: the next one may take it.
                        std::lock_guard<std::mutex> hold(lock_);
                        armed_.insert(armed_.begin(), *mine);
                        mine.reset();
                    }
                }
                if (cutNow && swallow) {
                    // The reply ends here, and never reaches the client.
                    cut(client);
                    break;
                }
                if (cutNow) {
                    if (const int ms = holdMs_.load(); ms > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                    cut(client, fromServer.constData(), size_t(whole));
                    break;
                }
                if (swallow) {
                    fromServer.remove(0, whole);
                    continue;
                }
                if (whole > 0 && !sendAll(client, fromServer.constData(), size_t(whole)))
                    break;
                fromServer.remove(0, whole);
            }
            if (!p[0].revents)
                continue;
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            if (passThrough) {
                if (!sendAll(server, buf, size_t(n)))
                    break;
                continue;
            }
            pending.append(buf, n);
            for (;;) {
                if (cutNext && !pending.isEmpty()) {
                    // The client spoke before the reply's end was seen
                    // (it cannot, but the stream is the client's to shape).
                    cut(client);
                    open = false;
                    break;
                }
                if (!started) {
                    if (pending.size() < 8)
                        break;
                    const quint32 len = be32(pending.constData());
                    if (len < 8 || pending.size() < qsizetype(len))
                        break;
                    const quint32 code = be32(pending.constData() + 4);
                    if (code == 80877103u || code == 80877104u) {
                        // SSL or GSS encryption asked for: not here.
                        pending.remove(0, len);
                        if (!sendAll(client, "N", 1)) {
                            open = false;
                            break;
                        }
                        continue;
                    }
                    started = true;
                    passThrough = code == 80877102u;
                    program = startupParameter(pending.left(len), "application_name");
                    if (!sendAll(server, pending.constData(), len)) {
                        open = false;
                        break;
                    }
                    pending.remove(0, len);
                    if (passThrough) {
                        if (!pending.isEmpty() && !sendAll(server, pending.constData(), size_t(pending.size())))
                            open = false;
                        pending.clear();
                        break;
                    }
                    continue;
                }
                if (pending.size() < 5)
                    break;
                const quint32 len = be32(pending.constData() + 1);
                if (len < 4 || pending.size() < qsizetype(len) + 1)
                    break;
                const char type = pending.at(0);
                const QByteArray body = pending.mid(5, len - 4);
                bool ended = false; // a statement ends with this message
                bool dropHere = false; // cut before this message reaches the server
                // A statement runs: it may claim an armed cut, or be the one
                // a claimed cut falls at.
                const auto fall = [&] {
                    if (mine->kind == Kind::Before)
                        dropHere = true;
                    else if (mine->kind == Kind::DropReply)
                        swallow = true;
                    else
                        toGo = mine->more;
                    if (mine->kind == Kind::After)
                        mine.reset();
                };
                const auto take = [&](const QByteArray& text) {
                    if (mine && !swallow && text.toLower().contains(mine->at)) {
                        fall();
                        return;
                    }
                    if (toGo >= 0 || mine)
                        return;
                    if (std::optional<Armed> a = claim(text, program)) {
                        if (a->kind == Kind::After && a->at.isEmpty()) {
                            toGo = a->more;
                        } else {
                            mine = a;
                            if (text.toLower().contains(mine->at))
                                fall();
                        }
                    }
                };
                if (type == 'Q') {
                    qsizetype at = 0;
                    const QByteArray text = cstring(body, at);
                    const QByteArray head = text.left(16).toUpper();
                    if (head.startsWith("PREPARE ")) {
                        // SQL's own PREPARE name AS text: nothing runs yet.
                        const qsizetype as = text.indexOf(" AS ");
                        if (as > 8)
                            statements[text.mid(8, as - 8).trimmed()] = text.mid(as + 4);
                    } else if (head.startsWith("EXECUTE ")) {
                        qsizetype end = 8;
                        while (end < text.size() && text.at(end) != '(' && text.at(end) != ' ' && text.at(end) != ';')
                            ++end;
                        const auto it = statements.find(text.mid(8, end - 8));
                        if (it != statements.end())
                            take(it->second);
                        ended = true;
                    } else {
                        take(text);
                        ended = true;
                    }
                } else if (type == 'P') {
                    qsizetype at = 0;
                    const QByteArray name = cstring(body, at);
                    statements[name] = cstring(body, at);
                } else if (type == 'B') {
                    qsizetype at = 0;
                    cstring(body, at); // the portal
                    const QByteArray name = cstring(body, at);
                    const auto it = statements.find(name);
                    if (it != statements.end())
                        take(it->second);
                    inBatch = true;
                } else if (type == 'S' && inBatch) {
                    inBatch = false;
                    ended = true;
                }
                if (dropHere) {
                    // Sent by the client, and never to arrive.
                    cut(client);
                    open = false;
                    break;
                }
                if (!sendAll(server, pending.constData(), size_t(len) + 1)) {
                    open = false;
                    break;
                }
                pending.remove(0, qsizetype(len) + 1);
                if (ended && toGo >= 0) {
                    if (toGo == 0)
                        cutNext = true;
                    --toGo;
                }
                if (type == 'X')
                    break;
            }
        }
        ::close(client);
        ::close(server);
    }

    QString host_;
    int serverPort_ = 0;
    int port_ = 0;
    int listen_ = -1;
    int stopPipe_[2] = {-1, -1};
    QString error_;
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::vector<std::thread> links_;
    std::vector<Armed> armed_;
    std::vector<qint64> cutTimes_;
    std::atomic<int> cuts_{0};
    std::atomic<int> holdMs_{0};
};
