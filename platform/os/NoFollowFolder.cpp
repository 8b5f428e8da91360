/*
 * Reaches a folder level by level through open descriptors and works on its entries relative to
 * the last one, so that a symbolic link below the base is refused and not followed. open() and
 * descend() set fd_, on which the other calls depend; while it is -1 they find nothing or fail
 * with EBADF. Names must be single entries, because the kernel would walk a path with slashes by
 * itself and follow links on the way. The calls that can fail with a reason keep an errno value in
 * error_.
 */
#include "platform/os/NoFollowFolder.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// Tries again when a signal interrupts the open. errno stays as the last try set it, so callers
// must read it before any other system call.
int retryOpenAt(int dirFd, const QByteArray& name, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::openat(dirFd, name.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A name is one entry of the folder: no separator, not "." or "..".
bool isPlainName(const QString& name)
{
    // A NUL is refused because the C string would end there, and the kernel would see a different,
    // shorter name.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The mode bits with the group-write bit of the folder (an open descriptor).
bool followGroupWrite(int fd, mode_t mode, int folderFd)
{
    struct stat folder{};
    if (::fstat(folderFd, &folder) != 0)
        return false;
    // Only the group-write bit changes: 0644 in a 0775 folder becomes 0664, and 0664 in a 0755
    // folder becomes 0644. The mode may carry file type bits; they are equal on both sides of the
    // comparison and masked off before fchmod.
    const mode_t wanted = (mode & ~mode_t(S_IWGRP)) | (folder.st_mode & S_IWGRP);
    return wanted == mode || ::fchmod(fd, wanted & 07777) == 0;
}

} // namespace

NoFollowFolder::~NoFollowFolder()
{
    close();
}

void NoFollowFolder::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Returns false so that callers can record and leave in one statement. replace(), read() and
// remove() do not reset error_ when they succeed, so it has a meaning only after a false answer.
bool NoFollowFolder::fail(int error)
{
    error_ = error;
    return false;
}

bool NoFollowFolder::open(const QString& base, const QStringList& levels, bool make, unsigned newFolderMode)
{
    close();
    error_ = 0;
    // The base is opened without O_NOFOLLOW, so it may itself be a link or lie behind one; only
    // the levels below it are guarded.
    const int fd = retryOpenAt(AT_FDCWD, QFile::encodeName(base), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    fd_ = fd;
    return descend(levels, make, newFolderMode);
}

bool NoFollowFolder::descend(const QStringList& levels, bool make, unsigned newFolderMode)
{
    if (fd_ < 0)
        return fail(EBADF);
    error_ = 0;
    int fd = fd_;
    // The descriptor moves to a local that each failure path closes. A failed descent therefore
    // leaves the object closed, and not at the folder it started from.
    fd_ = -1;
    for (const QString& level : levels) {
        if (!isPlainName(level)) {
            ::close(fd);
            return fail(EINVAL);
        }
        const QByteArray name = QFile::encodeName(level);
        bool made = false;
        if (make) {
            // Making first and accepting EEXIST leaves no gap between a check and the creation. A
            // file or link at the name gives EEXIST too and is refused by the open below. made is
            // set only for a folder created here, so the permissions of an existing one are left
            // alone.
            if (::mkdirat(fd, name.constData(), 0777) == 0) {
                made = true;
            } else if (errno != EEXIST) {
                // Saved first, because close may change errno.
                const int error = errno;
                ::close(fd);
                return fail(error);
            }
        }
        // A link, even to a folder, is refused here; the kernel says ENOTDIR
        // or ELOOP, and a link is always told as ELOOP.
        const int next = retryOpenAt(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            int error = errno;
            struct stat st{};
            if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                error = ELOOP;
            ::close(fd);
            return fail(error);
        }
        if (made && newFolderMode != 0) {
            // The umask cuts the mode given to mkdirat, so the wanted mode is set afterwards, on
            // the open descriptor and not by name.
            if (::fchmod(next, mode_t(newFolderMode) & 07777) != 0) {
                const int error = errno;
                ::close(next);
                ::close(fd);
                return fail(error);
            }
        } else if (made) {
            struct stat st{};
            if (::fstat(next, &st) == 0)
                followGroupWrite(next, st.st_mode, fd);
        }
        ::close(fd);
        fd = next;
    }
    fd_ = fd;
    return true;
}

NoFollowFolder::Entry NoFollowFolder::entry(const QString& name) const
{
    if (fd_ < 0 || !isPlainName(name))
        return Entry::None;
    struct stat st{};
    // The entry itself is examined, not what a link points to. A stat that fails for another
    // reason than absence also gives None.
    if (::fstatat(fd_, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Entry::None;
    if (S_ISLNK(st.st_mode))
        return Entry::Link;
    if (S_ISREG(st.st_mode))
        return Entry::File;
    if (S_ISDIR(st.st_mode))
        return Entry::Folder;
    return Entry::Other;
}

QStringList NoFollowFolder::entries() const
{
    QStringList names;
    if (fd_ < 0)
        return names;
    // The listing gets a descriptor of its own: closedir closes it.
    const int copy = retryOpenAt(fd_, QByteArrayLiteral("."), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return names;
    // The folder was opened anew and not duplicated, because a duplicate would share its read
    // position with fd_ and a second listing would start where the first ended.
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

QStringList NoFollowFolder::caseVariants(const QString& name) const
{
    QStringList found;
    for (const QString& entry : entries()) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The exact spelling goes first: asked for "Data" in a folder with "DATA" and "Data", the
        // answer is "Data", "DATA".
        if (entry == name)
            found.prepend(entry);
        else
            found.append(entry);
    }
    return found;
}

QString NoFollowFolder::folderName(const QString& name) const
{
    const QStringList variants = caseVariants(name);
    // A folder in any spelling wins over a file with the exact one. Without a folder the first
    // variant is returned, and with no variant the name as given, ready to be created.
    for (const QString& variant : variants)
        if (entry(variant) == Entry::Folder)
            return variant;
    return variants.isEmpty() ? name : variants.first();
}

// Writes the content to a temporary file in the same folder and renames it over the target, so a
// reader of the name finds the old content or the new, never a part. On a failure before the
// rename the target keeps its content.
bool NoFollowFolder::replace(const QString& name, const std::function<bool(QIODevice&)>& write,
                             unsigned newFileMode)
{
    if (fd_ < 0)
        return fail(EBADF);
    if (!isPlainName(name))
        return fail(EINVAL);
    const QByteArray target = QFile::encodeName(name);
    struct stat old{};
    bool exists = false;
    if (::fstatat(fd_, target.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(old.st_mode))
            return fail(ELOOP);
        if (!S_ISREG(old.st_mode))
            return fail(EISDIR);
        exists = true;
    } else if (errno != ENOENT) {
        return fail(errno);
    }

    // A hidden name of its own beside the target; never an existing entry.
    QByteArray temporary;
    int fd = -1;
    // O_EXCL turns a name already taken into EEXIST, which leads to another random name; any other
    // error ends the search at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = "." + target + "." + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".tmp";
        fd = retryOpenAt(fd_, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);

    int error = 0;
    // Cleared so that a callback that returns false without a failed system call is reported as
    // EIO and not with a leftover value.
    errno = 0;
    {
        QFile file;
        // The QFile must not close the descriptor: the mode, the sync and the close below still
        // need it after the QFile is gone.
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            error = EIO;
        else if (!write(file) || !file.flush())
            error = errno ? errno : EIO;
        // Catches a write error that the callback did not report itself.
        if (!error && file.error() != QFileDevice::NoError)
            error = EIO;
    }
    struct stat made{};
    if (!error && ::fstat(fd, &made) != 0)
        error = errno;
    if (!error) {
        // The new file keeps the old one's permissions; either way it takes
        // the folder's group-write bit, unless the caller gave a new file's
        // mode of its own (and then a replaced file keeps its mode exactly).
        if (newFileMode != 0) {
            // With newFileMode 0600 a new file gets 0600, while a replaced file that had 0644
            // keeps 0644.
            const mode_t mode = exists ? (old.st_mode & 07777) : (mode_t(newFileMode) & 07777);
            if (mode != (made.st_mode & 07777) && ::fchmod(fd, mode) != 0)
                error = errno ? errno : EPERM;
        } else {
            // Here a replaced file with 0640 becomes 0660 in a folder its group may write to.
            const mode_t mode = exists ? (old.st_mode & 07777) : (made.st_mode & 07777);
            if ((mode != (made.st_mode & 07777) && ::fchmod(fd, mode) != 0) || !followGroupWrite(fd, mode, fd_))
                error = errno ? errno : EPERM;
        }
    }
    // The data is forced to disk before the rename, so that a crash cannot leave the name on a
    // file whose content was never stored.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error) {
        // A link planted while the file was written is refused too: the
        // rename would only replace the link, but a link at a name is never
        // taken for the file.
        struct stat now{};
        if (::fstatat(fd_, target.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(now.st_mode))
            error = ELOOP;
        else if (::renameat(fd_, temporary.constData(), fd_, target.constData()) != 0)
            error = errno;
    }
    if (error) {
        ::unlinkat(fd_, temporary.constData(), 0);
        return fail(error);
    }
    return true;
}

bool NoFollowFolder::read(const QString& name, const std::function<bool(QIODevice&)>& read)
{
    if (fd_ < 0)
        return fail(EBADF);
    if (!isPlainName(name))
        return fail(EINVAL);
    const QByteArray source = QFile::encodeName(name);
    // Non-blocking, so that a pipe planted at the name cannot hold the desk;
    // it is refused below like anything else that is no plain file.
    const int fd = retryOpenAt(fd_, source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        struct stat st{};
        if (::fstatat(fd_, source.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            error = ELOOP;
        return fail(error);
    }
    struct stat st{};
    int error = 0;
    // The type is asked of the open descriptor, so the file checked is the file read, even if the
    // name changes meanwhile.
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    if (!error) {
        QFile file;
        // A false answer from the callback is told as EIO, whatever its cause.
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !read(file))
            error = EIO;
    }
    ::close(fd);
    return error ? fail(error) : true;
}

bool NoFollowFolder::remove(const QString& name)
{
    if (fd_ < 0)
        return fail(EBADF);
    if (!isPlainName(name))
        return fail(EINVAL);
    // A name that is already gone counts as removed. Without flags unlinkat removes a link itself
    // and not its target, and it refuses a folder.
    if (::unlinkat(fd_, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT)
        return true;
    return fail(errno);
}

} // namespace os
