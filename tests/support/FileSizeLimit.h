#pragma once
// A disk that takes no more bytes, for this process's files alone: while the
// object lives no file of the process may grow past `bytes` (the soft file
// size limit), and SIGXFSZ is ignored, so a write past it fails (EFBIG, or a
// short write) instead of ending the process. lift() (or the end of the
// object) puts the limit and the signal's handling back.
//
//     FileSizeLimit full(4096);      // the data file's -wal emptied before
//     ... a commit that must grow the -wal fails on its write ...
//     full.lift();

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0 || ::sigaction(SIGXFSZ, &ignore, &savedAction_) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        struct rlimit limited = saved_;
        limited.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            ::sigaction(SIGXFSZ, &savedAction_, nullptr);
            return;
        }
        active_ = true;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Empty when the limit holds.
    QString error() const { return error_; }

    void lift()
    {
        if (!active_)
            return;
        active_ = false;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::sigaction(SIGXFSZ, &savedAction_, nullptr);
    }

private:
    struct rlimit saved_{};
    struct sigaction savedAction_{};
    QString error_;
    bool active_ = false;
};
