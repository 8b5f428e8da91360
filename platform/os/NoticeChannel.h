#pragma once
// Notices between two programs of the same user on the same machine: our
// stand-in for a registered window message sent to a top-level window found
// by its caption.
//
// The receiving window opens a local socket named from its caption, the
// notice's name and the user's uid; a sender that knows the caption and the
// notice connects, writes the notice's name and a line end, and waits (at
// most a couple of seconds, so a hung receiver never holds it) for the answer
// "0". The socket lives in $XDG_RUNTIME_DIR, else in a folder of the user's
// own under the temporary folder (made with mode 0700 and checked to be a
// real folder owned by the user and closed to everyone else), and is itself
// made for the user only. Both ends also ask the kernel who the peer is
// (SO_PEERCRED) and talk only to their own user: another account can neither
// make a window refresh nor pose as one.
//
// Wire form: the sender writes "<notice name>\n" ("\r\n" is accepted too);
// the receiver answers "0" to each well-formed notice and drops any other
// text unanswered by closing the connection.

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace os {

// ---- notice numbers --------------------------------------------------------
// The number of a notice by its name, as the platform registered window
// messages: the same name always gives the same number within a process,
// different names different numbers (from 0xC000 up). The number is only
// this process's handle on the name; the wire carries the name.
qint32 registerNotice(const QString& name);
// The name registered under a number; empty when none was.
QString registeredNoticeName(qint32 number);

// ---- where the channel lives -----------------------------------------------
// The private folder for this user's channels: $XDG_RUNTIME_DIR when it is an
// absolute path to a folder of the user's own closed to others, else
// <temporary folder>/wy-notices-<uid>, made (mode 0700) when create is set.
// Empty when no such folder can be found or made safely (a folder of another
// owner, a symbolic link, one that others may enter).
QString noticeFolder(bool create);
// The socket's path for a window caption and a notice name; empty when there
// is no private folder (see noticeFolder) or the path would be too long for a
// local socket. A caption differing by one character gives another path.
QString noticeSocketPath(const QString& windowTitle, const QString& noticeName, bool createFolder = false);

// ---- the sender --------------------------------------------------------------
// The longest a sender waits for the answer, in milliseconds.
constexpr int kNoticeAnswerTimeoutMs = 2000;

// Sends one notice to the window of this user whose caption is windowTitle.
// True when the receiver answered "0" in time. False at once when no such
// window listens (no socket, or a socket nobody serves any more); False after
// timeoutMs when the receiver does not answer; False when the peer is another
// user. Never shows anything and never retries.
bool sendNotice(const QString& windowTitle, const QString& noticeName, int timeoutMs = kNoticeAnswerTimeoutMs);

// ---- the receiver ------------------------------------------------------------
// Listens for one notice on behalf of a window. Notices arrive through the
// event loop of the thread that owns the receiver, so they are served inside
// modal loops (a dialog, a message box) as well.
class NoticeReceiver : public QObject {
    Q_OBJECT
public:
    enum class State {
        Closed,        // not listening
        Listening,     // notices arrive as received()
        AlreadyServed, // another live receiver of this user has the name: left alone
        Unavailable,   // no private folder, or the socket could not be made
    };

    explicit NoticeReceiver(QObject* parent = nullptr);
    ~NoticeReceiver() override;
    NoticeReceiver(const NoticeReceiver&) = delete;
    NoticeReceiver& operator=(const NoticeReceiver&) = delete;

    // Starts listening for noticeName sent to the window captioned
    // windowTitle (closing any earlier channel first). A socket left behind by
    // a run that crashed is removed; one that a live receiver still answers
    // is left alone (AlreadyServed).
    State open(const QString& windowTitle, const QString& noticeName);
    // Stops listening and removes the socket (only one this receiver made).
    void close();

    State state() const { return state_; }
    bool isListening() const { return state_ == State::Listening; }
    QString socketPath() const { return path_; }
    // Why the last open did not listen (empty when it did).
    QString errorText() const { return error_; }

signals:
    // One well-formed notice arrived; the sender gets its "0" once the
    // receivers of this signal have returned.
    void received();

private:
    void acceptPending();
    void serve(QLocalSocket* socket);

    QPointer<QLocalServer> server_;
    State state_ = State::Closed;
    QString path_;
    QString notice_;
    QString error_;
};

// The uid of the process at the other end of a connected local socket;
// -1 when the kernel cannot say.
long long localPeerUid(qintptr socketDescriptor);

} // namespace os
