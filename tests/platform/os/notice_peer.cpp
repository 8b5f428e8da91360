// The other end of the notice tests, run as a child process so that the
// receiver under test serves it through its own event loop, as a window serves
// the scanning station.
//
//   notice_peer send <title> <notice> [timeoutMs]
//       sends one notice with os::sendNotice; exit 0 when it was answered, 1 not
//   notice_peer raw <socket path> <text> [uid]
//       (as that uid when given) connects, writes the text as it is and prints
//       what comes back within 2 s; exit 0 when connected, 2 when not

#include "platform/os/NoticeChannel.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("send")) {
        const int timeout = args.size() >= 5 ? args[4].toInt() : os::kNoticeAnswerTimeoutMs;
        return os::sendNotice(args[2], args[3], timeout) ? 0 : 1;
    }
    if (args.size() >= 4 && args[1] == QLatin1String("raw")) {
        if (args.size() >= 5) {
            const uid_t uid = uid_t(args[4].toUInt());
            if (setgid(uid) != 0 || setuid(uid) != 0)
                return 3;
        }
        QLocalSocket socket;
        socket.connectToServer(args[2]);
        if (!socket.waitForConnected(2000))
            return 2;
        socket.write(args[3].toUtf8());
        socket.waitForBytesWritten(2000);
        QByteArray answer;
        while (socket.waitForReadyRead(2000))
            answer += socket.readAll();
        answer += socket.readAll();
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: notice_peer send|raw ...\n");
    return 4;
}
