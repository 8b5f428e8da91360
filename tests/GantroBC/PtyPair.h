#pragma once
// A pseudo-terminal pair standing in for a serial barcode reader: the
// station opens the slave's path as its port, the test writes barcodes into
// the master and reads the station's replies from it.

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

    void send(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (errno != EAGAIN && errno != EINTR)
                return;
            else
                ui::DoEvents();
        }
    }

    // Lets the event loop run until at least count bytes came back from
    // the station (or timeoutMs passed); everything read so far.
    QByteArray receive(qsizetype count, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (pending_.size() < count && t.elapsed() < timeoutMs) {
            ui::DoEvents();
            readAvailable();
            if (pending_.size() < count)
                QThread::usleep(500);
        }
        QByteArray out = pending_;
        pending_.clear();
        return out;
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

private:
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
