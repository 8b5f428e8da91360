#include "platform/os/NoticeChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace os {

namespace {

// ---- notice numbers ----------------------------------------------------------

struct NoticeTable {
    QMutex mutex;
    QHash<QString, qint32> byName;
    QHash<qint32, QString> byNumber;
    qint32 next = 0xC000;
};

NoticeTable& noticeTable()
{
    static NoticeTable table;
    return table;
}

// ---- the private folder ----------------------------------------------------------

// A real folder (not a link to one), owned by the effective user, that no
// one else may read, enter or write.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Letters, digits, "_" and "." as they are, anything else as "_", cut short:
// the readable part of a socket's name (the hash tells captions apart).
QString readablePart(const QString& text)
{
    QString out;
    for (const QChar c : text.left(24)) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                           c == QLatin1Char('.');
        out += plain ? c : QLatin1Char('_');
    }
    return out;
}

// The longest path a local socket address holds (sun_path less its NUL).
constexpr int kMaxSocketPath = int(sizeof(sockaddr_un::sun_path)) - 1;

// Longest line a receiver waits for; anything longer is not a notice.
constexpr int kMaxNoticeLine = 256;
// A peer that connects and says nothing is dropped after this long.
constexpr int kIdleConnectionMs = 5000;
// How long a new receiver waits to learn whether an existing socket is served.
constexpr int kProbeTimeoutMs = 500;

// The socket's name in the folder. A station sends a notice at every good
// scan, always for the same caption and notice: the last name made is kept.
QString socketName(const QString& windowTitle, const QString& noticeName, uid_t uid)
{
    struct Made {
        QString title, notice, name;
        uid_t uid;
    };
    static QMutex lock;
    static std::optional<Made> last;
    {
        QMutexLocker guard(&lock);
        if (last && last->uid == uid && last->title == windowTitle && last->notice == noticeName)
            return last->name;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(windowTitle.toUtf8());
    hash.addData(QByteArray(1, '\0'));
    hash.addData(noticeName.toUtf8());
    const QString digest = QString::fromLatin1(hash.result().toHex().left(16));
    const QString name = readablePart(windowTitle) + QLatin1Char('-') + readablePart(noticeName) +
                         QLatin1Char('-') + digest + QLatin1Char('-') + QString::number(uid);
    QMutexLocker guard(&lock);
    last = Made{windowTitle, noticeName, name, uid};
    return name;
}

} // namespace

qint32 registerNotice(const QString& name)
{
    NoticeTable& table = noticeTable();
    QMutexLocker lock(&table.mutex);
    auto it = table.byName.constFind(name);
    if (it != table.byName.constEnd())
        return it.value();
    const qint32 number = table.next++;
    table.byName.insert(name, number);
    table.byNumber.insert(number, name);
    return number;
}

QString registeredNoticeName(qint32 number)
{
    NoticeTable& table = noticeTable();
    QMutexLocker lock(&table.mutex);
    return table.byNumber.value(number);
}

QString noticeFolder(bool create)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);

    QString base = QDir::tempPath();
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString folder = base + QStringLiteral("/wy-notices-") + QString::number(geteuid());
    const QByteArray encoded = QFile::encodeName(folder);
    if (create && mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(encoded) ? folder : QString();
}

QString noticeSocketPath(const QString& windowTitle, const QString& noticeName, bool createFolder)
{
    const QString folder = noticeFolder(createFolder);
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + socketName(windowTitle, noticeName, geteuid());
    if (QFile::encodeName(path).size() > kMaxSocketPath)
        return QString();
    return path;
}

long long localPeerUid(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return -1;
    ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return -1;
    return static_cast<long long>(cred.uid);
}

// ---- the sender ------------------------------------------------------------------

bool sendNotice(const QString& windowTitle, const QString& noticeName, int timeoutMs)
{
    const QString path = noticeSocketPath(windowTitle, noticeName);
    if (path.isEmpty() || noticeName.isEmpty() || !QFile::exists(path))
        return false;
    const QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);

    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::ReadWrite);
    if (socket.state() != QLocalSocket::ConnectedState &&
        !socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    if (localPeerUid(socket.socketDescriptor()) != static_cast<long long>(geteuid())) {
        socket.abort();
        return false;
    }

    socket.write(noticeName.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (answer.isEmpty()) {
        if (socket.bytesAvailable() == 0) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0 || socket.state() != QLocalSocket::ConnectedState)
                break;
            if (!socket.waitForReadyRead(int(left)))
                break;
        }
        answer += socket.readAll();
    }
    socket.abort();
    return answer.startsWith('0');
}

// ---- the receiver ------------------------------------------------------------------

NoticeReceiver::NoticeReceiver(QObject* parent) : QObject(parent) {}

NoticeReceiver::~NoticeReceiver()
{
    close();
}

NoticeReceiver::State NoticeReceiver::open(const QString& windowTitle, const QString& noticeName)
{
    close();
    error_.clear();
    notice_ = noticeName;
    path_ = noticeSocketPath(windowTitle, noticeName, true);
    if (path_.isEmpty() || noticeName.isEmpty()) {
        error_ = noticeName.isEmpty() ? QStringLiteral("no notice name")
                                      : QStringLiteral("no private folder for the notice socket");
        state_ = State::Unavailable;
        return state_;
    }

    // A socket already there is either served by a live window of this user
    // (leave it: that window keeps its notices) or left by a run that ended
    // without closing it (remove it).
    if (QFile::exists(path_)) {
        QLocalSocket probe;
        probe.connectToServer(path_, QIODevice::ReadWrite);
        const bool live = probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(kProbeTimeoutMs);
        if (live) {
            probe.abort();
            error_ = QStringLiteral("another window already receives these notices");
            path_.clear();
            state_ = State::AlreadyServed;
            return state_;
        }
        QLocalServer::removeServer(path_);
    }

    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        error_ = server_->errorString();
        delete server_;
        path_.clear();
        state_ = State::Unavailable;
        return state_;
    }
    connect(server_, &QLocalServer::newConnection, this, &NoticeReceiver::acceptPending);
    state_ = State::Listening;
    return state_;
}

void NoticeReceiver::close()
{
    if (server_) {
        QLocalServer* server = server_;
        server_ = nullptr;
        server->close(); // removes the socket it made
        delete server;
        if (!path_.isEmpty())
            QLocalServer::removeServer(path_);
    }
    // Connections still open are cut: a closed channel answers nothing.
    for (QLocalSocket* socket : findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
        socket->deleteLater();
    }
    path_.clear();
    state_ = State::Closed;
}

void NoticeReceiver::acceptPending()
{
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (!socket)
            break;
        // The socket lives in a folder only this user can enter; the kernel's
        // word on the peer makes sure of it.
        if (localPeerUid(socket->socketDescriptor()) != static_cast<long long>(geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        serve(socket);
    }
}

void NoticeReceiver::serve(QLocalSocket* socket)
{
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(kIdleConnectionMs);
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

    auto buffer = std::make_shared<QByteArray>();
    const QByteArray expected = notice_.toUtf8();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, expected, idle] {
        QPointer<QLocalSocket> guard(socket);
        *buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0) {
                if (buffer->size() > kMaxNoticeLine)
                    socket->abort();
                return;
            }
            QByteArray line = buffer->left(end);
            buffer->remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line != expected) {
                socket->abort(); // not a notice: dropped unanswered
                return;
            }
            idle->start(kIdleConnectionMs);
            emit received();
            if (!guard || guard->state() != QLocalSocket::ConnectedState)
                return;
            guard->write("0");
            guard->flush();
        }
    });
}

} // namespace os
