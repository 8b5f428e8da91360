#pragma once
// A pseudo-terminal pair standing in for a serial barcode reader: the
// station opens the slave's path as its port, the test writes barcodes into
// the master and reads the station's replies from it. The station may be
// the window in the test's own process (the event loop runs while the test
// waits) or the built program in a process of its own.

#include "platform/ui/DoEvents.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PtyPair {
public:
    PtyPair()
    {
        int master = -1, slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        master_ = master;
        slave_ = slave; // kept open so the line stays up between opens
        path_ = QString::fromLocal8Bit(name);
    }
    ~PtyPair()
    {
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool valid() const { return master_ >= 0; }
    QString slavePath() const { return path_; }

    // Writes every byte; while the line is full (the station is not reading)
    // the event loop runs. False when the line failed, or when it stayed full
    // for timeoutMs (a station that stopped reading).
    bool send(const QByteArray& bytes, int timeoutMs = 30000)
    {
        qsizetype done = 0;
        QElapsedTimer stalled;
        stalled.start();
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                stalled.restart();
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else if (stalled.elapsed() > timeoutMs) {
                return false;
            } else {
                // The replies come back on the same line: keep taking them so
                // the station is never blocked writing one.
                ui::DoEvents();
                readAvailable();
                QThread::usleep(200);
            }
        }
        return true;
    }

    // Lets the event loop run until at least count bytes came back from
    // the station (or timeoutMs passed); everything read so far.
    QByteArray receive(qsizetype count, int timeoutMs = 5000)
    {
        waitFor(count, timeoutMs);
        QByteArray out = pending_;
        pending_.clear();
        return out;
    }

    // Lets the event loop run until at least count bytes are waiting (or
    // timeoutMs passed); whether they are. Nothing is taken.
    bool waitFor(qsizetype count, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        readAvailable();
        while (pending_.size() < count && t.elapsed() < timeoutMs) {
            ui::DoEvents();
            readAvailable();
            if (pending_.size() < count)
                QThread::usleep(500);
        }
        return pending_.size() >= count;
    }

    // What arrives within ms, all of it.
    QByteArray drain(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            ui::DoEvents();
            readAvailable();
            QThread::usleep(500);
        }
        QByteArray out = pending_;
        pending_.clear();
        return out;
    }

    // The bytes read from the station and not yet taken.
    const QByteArray& pending() const { return pending_; }
    // Takes the first count bytes of pending().
    QByteArray take(qsizetype count)
    {
        QByteArray out = pending_.left(count);
        pending_.remove(0, out.size());
        return out;
    }

    // Reads what the station has written so far, without waiting.
    void readAvailable()
    {
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending_.append(buffer, n);
        }
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    QByteArray pending_;
};

// The station's replies.
inline const QByteArray& ackReply()
{
    static const QByteArray r("\x06\r\n", 3);
    return r;
}
inline const QByteArray& nakReply()
{
    static const QByteArray r("\x15\r\n", 3);
    return r;
}
