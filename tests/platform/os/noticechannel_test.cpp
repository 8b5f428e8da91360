/*
 * Runs notice receivers and senders against each other over real local sockets. The sender is
 * mostly a child process started by runPeer, whose event loop lets the receiver in this process
 * answer meanwhile; sendNotice is called directly only where nobody listens. The fixture points
 * XDG_RUNTIME_DIR at a private folder before each of its tests, and the socket paths asked for
 * afterwards depend on it. Results are judged by the peer's exit code and output, the count of
 * received signals and the socket file on disk.
 */
#include "platform/os/NoticeChannel.h"

#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Title and notice together give the socket path, so sender and receiver must agree on both to the
// letter.
const QString kTitle = QStringLiteral("Front Desk Window");
const QString kNotice = QStringLiteral("WY_TEST_NOTICE");

struct PeerResult {
    // -1 stands for a peer that crashed or had to be killed; its own exit codes run from 0 to 4.
    int exitCode = -1;
    QByteArray output;
    // Includes the time the child needs to start.
    qint64 elapsedMs = 0;
};

// Runs the peer program while this thread's event loop keeps serving (the
// receiver answers from it, as a window does).
PeerResult runPeer(const QStringList& args)
{
    QProcess peer;
    QEventLoop loop;
    QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
    // finished is not emitted when a program can't be started, so without this the loop would run
    // on until the 20 s timer.
    QObject::connect(&peer, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    peer.start(QStringLiteral(NOTICE_PEER), args);
    loop.exec();
    PeerResult r;
    r.elapsedMs = clock.elapsed();
    // Still running means that the timer ended the loop. The child is killed and waited for, so no
    // running process is left when the QProcess goes out of scope.
    if (peer.state() != QProcess::NotRunning) {
        peer.kill();
        peer.waitForFinished();
        ADD_FAILURE() << "the peer did not finish";
        return r;
    }
    // The exit code means nothing after a crash, so -1 is kept for that.
    r.exitCode = peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    r.output = peer.readAllStandardOutput();
    return r;
}

// Exit code 0 means that the notice was answered, 1 that it was not. No timeout is passed, so the
// peer waits for the default kNoticeAnswerTimeoutMs.
PeerResult sendFromChild(const QString& title = kTitle, const QString& notice = kNotice)
{
    return runPeer({QStringLiteral("send"), title, notice});
}

// Each test gets a runtime folder of its own, so tests running side by side
// never meet each other's sockets.
class NoticeChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        // The channel passes over a runtime folder that others may enter, so the mode is set here
        // and not left to the default.
        ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 0700), 0);
        env_.emplace("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    QTemporaryDir runtime_;
    // Optional because the value is known only once SetUp has the folder. Declared after runtime_,
    // it is destroyed before the folder is removed.
    std::optional<ScopedEnvVar> env_;
};

} // namespace

TEST(NoticeNumbers, OneNumberPerNameForTheRun)
{
    const qint32 a = os::registerNotice(QStringLiteral("WY_NUMBERS_A"));
    const qint32 b = os::registerNotice(QStringLiteral("WY_NUMBERS_B"));
    EXPECT_GE(a, 0xC000);
    EXPECT_NE(a, b);
    EXPECT_EQ(os::registerNotice(QStringLiteral("WY_NUMBERS_A")), a);
    EXPECT_EQ(os::registeredNoticeName(a), QStringLiteral("WY_NUMBERS_A"));
    // 12345 lies below 0xC000 (49152), the least value expected of a registered number, so it has
    // no name.
    EXPECT_EQ(os::registeredNoticeName(12345), QString());
}

TEST_F(NoticeChannel, EachNoticeIsReceivedOnceAndAnswered)
{
    os::NoticeReceiver receiver;
    ASSERT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Listening) << receiver.errorText().toStdString();
    EXPECT_TRUE(receiver.socketPath().startsWith(runtime_.path() + QLatin1Char('/')));
    int received = 0;
    // The signal arrives while runPeer's loop turns, so the count can be checked as soon as
    // sendFromChild returns.
    QObject::connect(&receiver, &os::NoticeReceiver::received, [&] { ++received; });

    EXPECT_EQ(sendFromChild().exitCode, 0);
    EXPECT_EQ(received, 1);
    // A second notice through the same receiver shows that it goes on listening after serving a
    // connection.
    EXPECT_EQ(sendFromChild().exitCode, 0);
    EXPECT_EQ(received, 2);
}

TEST_F(NoticeChannel, TheSocketIsForTheUserOnly)
{
    os::NoticeReceiver receiver;
    ASSERT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Listening);
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(receiver.socketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // 077 covers the bits of group and others; what the owner may do is left open.
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(NoticeChannel, NoReceiverAnswersFalseAtOnce)
{
    const PeerResult r = sendFromChild();
    EXPECT_EQ(r.exitCode, 1);
    // This direct call can't block its own receiver, as there is none; elsewhere the sender must
    // be a child so that this thread stays free to answer.
    EXPECT_FALSE(os::sendNotice(kTitle, kNotice));
}

TEST_F(NoticeChannel, ACaptionOneCharacterOffReceivesNothing)
{
    os::NoticeReceiver receiver;
    // The last letter differs (v for w), and further down the notice ends in F for E. Either
    // difference alone must keep the sender from being answered.
    ASSERT_EQ(receiver.open(QStringLiteral("Front Desk Windov"), kNotice), os::NoticeReceiver::State::Listening);
    int received = 0;
    QObject::connect(&receiver, &os::NoticeReceiver::received, [&] { ++received; });
    EXPECT_EQ(sendFromChild().exitCode, 1);
    EXPECT_EQ(sendFromChild(kTitle, QStringLiteral("WY_TEST_NOTICF")).exitCode, 1);
    EXPECT_EQ(received, 0);
}

TEST_F(NoticeChannel, OtherTextIsDroppedUnanswered)
{
    os::NoticeReceiver receiver;
    ASSERT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Listening);
    int received = 0;
    QObject::connect(&receiver, &os::NoticeReceiver::received, [&] { ++received; });

    // The answer holds one "0" for each notice taken, so two good lines give "00". A "\r" before
    // the line end is accepted, but other letter case or a trailing space is not. An unknown line
    // also spoils what follows it: HELLO before the notice gives 0, HELLO after it leaves the 1
    // already counted.
    const struct {
        const char* text;
        int notices;
        const char* answer;
    } cases[] = {
        {"WY_TEST_NOTICE\n", 1, "0"},
        {"WY_TEST_NOTICE\r\n", 1, "0"},
        {"WY_TEST_NOTICE\nWY_TEST_NOTICE\n", 2, "00"},
        {"wy_test_notice\n", 0, ""},
        {"WY_TEST_NOTICE \n", 0, ""},
        {"HELLO\nWY_TEST_NOTICE\n", 0, ""},
        {"WY_TEST_NOTICE\nHELLO\n", 1, "0"},
    };
    for (const auto& c : cases) {
        received = 0;
        const PeerResult r = runPeer({QStringLiteral("raw"), receiver.socketPath(), QString::fromLatin1(c.text)});
        EXPECT_EQ(r.exitCode, 0) << c.text;
        EXPECT_EQ(received, c.notices) << c.text;
        EXPECT_EQ(r.output, QByteArray(c.answer)) << c.text;
    }
    // A line that never ends is not waited for without limit.
    received = 0;
    // 300 characters without a line end: neither a notice nor an answer may come of them.
    const PeerResult r = runPeer({QStringLiteral("raw"), receiver.socketPath(), QString(300, QLatin1Char('x'))});
    EXPECT_EQ(received, 0);
    EXPECT_EQ(r.output, QByteArray());
    // The receiver still serves after all that.
    EXPECT_EQ(sendFromChild().exitCode, 0);
    EXPECT_EQ(received, 1);
}

TEST_F(NoticeChannel, CloseRemovesTheSocket)
{
    QString path;
    {
        os::NoticeReceiver receiver;
        ASSERT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Listening);
        path = receiver.socketPath();
        EXPECT_TRUE(QFile::exists(path));
        // close() removes the socket file at once, not first in the destructor, and the same
        // object can be opened again afterwards.
        receiver.close();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(receiver.state(), os::NoticeReceiver::State::Closed);
        EXPECT_EQ(sendFromChild().exitCode, 1);
        ASSERT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Listening);
    }
    // Destroying an open receiver closes it too.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(NoticeChannel, NoticesArriveWhileAModalDialogIsOpen)
{
    os::NoticeReceiver receiver;
    ASSERT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Listening);
    QDialog dialog;
    int received = 0;
    bool dialogOpen = false;
    QObject::connect(&receiver, &os::NoticeReceiver::received, [&] {
        ++received;
        // Read before accept(), which hides the dialog.
        dialogOpen = dialog.isVisible();
        dialog.accept();
    });
    // runPeer is not used here because its own loop would do the serving; the loop under test is
    // the one inside dialog.exec().
    QProcess peer;
    // The zero timer fires once the dialog's loop is running, so the child starts with the dialog
    // already open.
    QTimer::singleShot(0, [&] { peer.start(QStringLiteral(NOTICE_PEER), {QStringLiteral("send"), kTitle, kNotice}); });
    QTimer::singleShot(15000, &dialog, &QDialog::reject); // never hang the suite
    // Accepted can only come from the received handler; the 15 s timer would give Rejected.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The child may have ended already, and waitForFinished returns false for a process that is
    // not running, hence the look at its state first.
    ASSERT_TRUE(peer.state() == QProcess::NotRunning || peer.waitForFinished(15000));
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_EQ(received, 1);
    EXPECT_TRUE(dialogOpen);
}

TEST_F(NoticeChannel, AStaleSocketOfACrashedRunIsReplaced)
{
    const QString path = os::noticeSocketPath(kTitle, kNotice, true);
    ASSERT_FALSE(path.isEmpty());
    // A socket file nobody serves any more, as a crashed run leaves it.
    {
        // A bare socket is used because closing a QLocalServer removes its file, while closing
        // this descriptor leaves the file behind.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        // The structure is zeroed, so a path shorter than sun_path ends in a null byte without
        // copying one.
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(path));
    // The file exists but nobody listens on it, so the sender must fail just as if there were no
    // file.
    EXPECT_EQ(sendFromChild().exitCode, 1);

    os::NoticeReceiver receiver;
    // open() has to find out that the old file is dead and take its place; the mere presence of a
    // file must not count as AlreadyServed.
    ASSERT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Listening) << receiver.errorText().toStdString();
    int received = 0;
    QObject::connect(&receiver, &os::NoticeReceiver::received, [&] { ++received; });
    EXPECT_EQ(sendFromChild().exitCode, 0);
    EXPECT_EQ(received, 1);
}

TEST_F(NoticeChannel, ASecondReceiverLeavesALiveOneAlone)
{
    os::NoticeReceiver first;
    ASSERT_EQ(first.open(kTitle, kNotice), os::NoticeReceiver::State::Listening);
    int firstCount = 0;
    QObject::connect(&first, &os::NoticeReceiver::received, [&] { ++firstCount; });
    {
        os::NoticeReceiver second;
        EXPECT_EQ(second.open(kTitle, kNotice), os::NoticeReceiver::State::AlreadyServed);
        EXPECT_EQ(firstCount, 0); // the probe is no notice
    }
    // The second receiver is destroyed by now, and as it never owned the socket it must not have
    // removed the file.
    EXPECT_TRUE(QFile::exists(first.socketPath()));
    EXPECT_EQ(sendFromChild().exitCode, 0);
    // While the child ran, the first receiver's loop could also deal with any connection left by
    // the probe, so a count of 1 shows that the probe was not counted later either.
    EXPECT_EQ(firstCount, 1);
}

TEST_F(NoticeChannel, AHungReceiverCostsTheSenderAtMostTheLimit)
{
    // A server that accepts and never answers, as a main program stuck in a
    // long job would.
    const QString path = os::noticeSocketPath(kTitle, kNotice, true);
    // The system completes connections to a listening socket by itself, so the sender gets through
    // and then waits for an answer. Exit code 1 alone could also mean that it never connected; the
    // elapsed time tells the two apart.
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(path));
    const PeerResult r = sendFromChild();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_GE(r.elapsedMs, os::kNoticeAnswerTimeoutMs - 100); // it did wait for the answer
}

TEST_F(NoticeChannel, AnotherUserIsRefusedEvenWhenTheSocketIsReachable)
{
    // The peer changes to the other uid with setgid and setuid, which needs root.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);

    os::NoticeReceiver receiver;
    ASSERT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Listening);
    int received = 0;
    QObject::connect(&receiver, &os::NoticeReceiver::received, [&] { ++received; });
    // Open the folder and the socket to everyone, as a careless setting
    // would: the kernel's word on the peer still keeps the other user out.
    ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 0711), 0);
    // Connecting needs write permission on the socket and search permission on its folder; 0777
    // and 0711 grant both, so that refusing is left to the receiver.
    ASSERT_EQ(chmod(QFile::encodeName(receiver.socketPath()).constData(), 0777), 0);
    // The same line from the receiver's own user is answered with "0", so the empty output comes
    // from the uid and not from the text.
    const PeerResult r = runPeer({QStringLiteral("raw"), receiver.socketPath(), kNotice + QLatin1Char('\n'),
                                  QString::number(nobody->pw_uid)});
    EXPECT_EQ(r.exitCode, 0) << "the other user could not even connect; the test proves nothing";
    EXPECT_EQ(r.output, QByteArray());
    EXPECT_EQ(received, 0);
}

TEST_F(NoticeChannel, AFolderOthersMayEnterIsNotUsed)
{
    // The runtime folder open to others is passed over for the temporary
    // folder; a temporary folder of the wrong kind leaves no channel at all.
    ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 0755), 0);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Set only after tmp exists, since QTemporaryDir takes its place from TMPDIR too; the folder
    // elsewhere further down is therefore made inside tmp.
    ScopedEnvVar tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
    const QString mine = tmp.path() + QStringLiteral("/wy-notices-") + QString::number(geteuid());
    EXPECT_EQ(os::noticeFolder(true), mine);
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(mine).constData(), &st), 0);
    // A folder made by the channel itself is closed to others from the start.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(chmod(QFile::encodeName(mine).constData(), 0755), 0);
    // An existing folder with the wrong mode is refused, not put right, and the empty name makes
    // both open() and sendNotice fail.
    EXPECT_EQ(os::noticeFolder(true), QString());
    os::NoticeReceiver receiver;
    EXPECT_EQ(receiver.open(kTitle, kNotice), os::NoticeReceiver::State::Unavailable);
    EXPECT_FALSE(os::sendNotice(kTitle, kNotice));

    // A link in its place is not followed either.
    ASSERT_TRUE(QDir(mine).removeRecursively());
    QTemporaryDir elsewhere;
    // The target has the right owner and mode, so the link itself is what must be refused.
    ASSERT_EQ(chmod(QFile::encodeName(elsewhere.path()).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(elsewhere.path(), mine));
    EXPECT_EQ(os::noticeFolder(true), QString());
}
