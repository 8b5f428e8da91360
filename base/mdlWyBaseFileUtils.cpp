/*
 * Makes folders, creates temporary files, deletes files and splits paths, turning failed system
 * calls into the platform's error numbers. FileCreateDirectory and the internal createDirectory
 * call each other, moving up the path one parent at a time with SplitFileName, and each level
 * catches and reports its own failure. Both erase functions pass their error code through
 * reportErase, which lets only one kind of failure be heard. They also share one replaceable
 * remove call, which ScopedFileRemove swaps in and puts back.
 */
#include "base/mdlWyBaseFileUtils.h"

#include "base/ErrTrap.h"
#include "base/WyPathForm.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/os/NoFollowFolder.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mdlWyBaseFileUtils {

using mdlWyBaseStringUtils::StrCount;
using mdlWyBaseStringUtils::StrInstrNth;
using mdlWyBaseStringUtils::vbBinaryCompare;

namespace {

const QString kBackslash = QStringLiteral("\\");

// Holds the one replacement remove call for the whole program. While it is empty, the real removal
// is used.
FileRemoveFunction& removeSeam()
{
    static FileRemoveFunction f;
    return f;
}

int removeFile(const QString& path)
{
    if (removeSeam())
        return removeSeam()(path);
    const QByteArray native = QFile::encodeName(path);
    return ::unlink(native.constData()) == 0 ? 0 : errno;
}

// A network share root with its closing backslash ("\\server\share\"): the
// trailing backslash belongs to it.
bool isShareRoot(const QString& p)
{
    // Counting backslashes is enough: "\\srv\share\" has four, "\\srv\share" has three and
    // "\\srv\share\dir\" has five.
    return p.startsWith(QStringLiteral("\\\\")) && StrCount(p, kBackslash, vbBinaryCompare) == 4;
}

// An entry of that name, whatever it is (a dangling link included).
bool entryExists(const QString& p, bool* isDirectory)
{
    struct stat st{};
    const QByteArray native = QFile::encodeName(p);
    if (::lstat(native.constData(), &st) != 0)
        return false;
    // lstat sees the link itself, so a dangling link still counts as an entry. stat follows it, so
    // a link to a folder passes as a folder.
    if (S_ISLNK(st.st_mode)) {
        struct stat target{};
        *isDirectory = ::stat(native.constData(), &target) == 0 && S_ISDIR(target.st_mode);
    } else {
        *isDirectory = S_ISDIR(st.st_mode);
    }
    return true;
}

bool createDirectory(const QString& path)
{
    QString p = WyPathForm::trimBlanks(path);
    if (WyPathForm::endsWithSeparator(p) && !isShareRoot(p) && p != QLatin1String("/"))
        p.chop(1);
    if (p.isEmpty())
        p = QStringLiteral("/"); // the current drive: here the root
    if (WyPathForm::isWindowsForm(p))
        throw ErrTrap::platformError(vb::errPathNotFound);

    bool isDirectory = false;
    if (entryExists(p, &isDirectory)) {
        if (isDirectory)
            return true;
        throw ErrTrap::platformError(vb::errPathFileAccess);
    }

    // For "/a/b/c" the folder part is "/a/b/", which goes through FileCreateDirectory and loses
    // its closing slash there, and so on up to the first folder that exists, at the latest "/". A
    // bare "Logs" has no folder part and is made directly in the current folder.
    QString drive, folder;
    SplitFileName(vb::Value(p), &drive, &folder);
    // A parent that cannot be made was reported at its own level.
    if (!folder.isEmpty() && !FileCreateDirectory(drive + folder))
        return false;

    const QByteArray native = QFile::encodeName(p);
    if (::mkdir(native.constData(), 0777) == 0)
        return true;
    // Kept at once, because the lstat inside entryExists may overwrite errno before the switch
    // reads it.
    const int error = errno;
    // Made meanwhile by another program: the folder exists, which is all
    // the caller asked for.
    if (error == EEXIST && entryExists(p, &isDirectory) && isDirectory)
        return true;
    switch (error) {
    case ENOENT:
    case ENOTDIR: throw ErrTrap::platformError(vb::errPathNotFound);
    case ENOSPC:
    case EDQUOT: throw ErrTrap::platformError(vb::errDiskFull);
    default: throw ErrTrap::platformError(vb::errPathFileAccess);
    }
}

} // namespace

bool FileCreateDirectory(const QString& path)
{
    try {
        return createDirectory(path);
    } catch (const std::exception&) {
        mdlWyBaseErrorReport::ErrReport(ErrTrap::currentError(), QStringLiteral("Create Directory"),
                                        vb::Value(QStringLiteral("Param=<") + path + QLatin1Char('>')));
        return false;
    }
}

QString FileAddBackslash(const QString& path)
{
    return WyPathForm::addSeparator(path);
}

QString FileGetTempPath()
{
    const QString temp = QDir::tempPath();
    // addSeparator would turn an empty path into "/", so the empty answer has to leave before it;
    // FileGetTempFileName then gives up instead of writing to the root.
    if (temp.isEmpty())
        return QString();
    return WyPathForm::addSeparator(temp);
}

vb::Value FileGetTempFileName(const vb::Value& prefix, bool inTempDir)
{
    if (prefix.isNull())
        throw ErrTrap::platformError(vb::errInvalidUseOfNull);
    const QString head = prefix.isAbsent() ? QString() : vb::CStr(prefix).left(3);
    // Tested after the cut to three characters, so "abc/d" is accepted as "abc" while "a/b" is
    // refused.
    if (head.contains(QLatin1Char('/')) || head.contains(QChar(0)))
        return vb::Value(QString());
    const QString folder = inTempDir ? FileGetTempPath()
                                     : WyPathForm::addSeparator(QDir::currentPath());
    if (folder.isEmpty())
        return vb::Value(QString());

    // Numbers 1 to FFFF from a random start, so two programs starting at once
    // do not walk the same names; each try creates the file or fails, never
    // looks first.
    constexpr quint32 kNumbers = 0xFFFF;
    const quint32 start = QRandomGenerator::global()->bounded(kNumbers);
    for (quint32 i = 0; i < kNumbers; ++i) {
        // Wraps within 1 to 65535: from start 65534 the first try is 65535 ("FFFF") and the next
        // is 1. Each number comes up once before the loop gives up.
        const quint32 unique = (start + i) % kNumbers + 1;
        const QString name = folder + head + QString::number(unique, 16).toUpper() + QStringLiteral(".tmp");
        const QByteArray native = QFile::encodeName(name);
        int fd;
        do {
            fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::close(fd);
            return vb::Value(name);
        }
        // Only a name clash is worth another number; an error such as a missing or read-only
        // folder would meet every further try as well.
        if (errno != EEXIST)
            break;
    }
    return vb::Value(QString());
}

long FileErrorFromErrno(int error)
{
    switch (error) {
    case 0: return 0;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY: return vb::errPermissionDenied;
    case ENOENT: return vb::errFileNotFound;
    case ENOTDIR: return vb::errPathNotFound;
    case EEXIST: return vb::errFileAlreadyExists;
    case ENOSPC:
    case EDQUOT: return vb::errDiskFull;
    case ENAMETOOLONG: return vb::errBadFileNameOrNumber;
    default: return vb::errPathFileAccess;
    }
}

namespace {

void reportErase(int error, const QString& path)
{
    // Success arrives here too: 0 maps to 0, which is not "Permission denied", so it returns
    // without a report.
    if (FileErrorFromErrno(error) != vb::errPermissionDenied)
        return;
    mdlWyBaseErrorReport::ErrReport(ErrTrap::platformError(vb::errPermissionDenied), QStringLiteral("Erase A File"),
                                    vb::Value(QStringLiteral("File=<") + path + QLatin1Char('>')));
}

} // namespace

void FileErase(const QString& path)
{
    reportErase(removeFile(path), path);
}

void FileEraseIn(os::NoFollowFolder& folder, const QString& name, const QString& path)
{
    int error = 0;
    // The replacement is given the full path, since it knows nothing of the open folder; the real
    // removal uses only the name within that folder.
    if (removeSeam())
        error = removeSeam()(path);
    else if (!folder.remove(name))
        error = folder.error();
    reportErase(error, path);
}

bool SplitFileName(const vb::Value& path, QString* drive, QString* folder, QString* name, QString* ext)
{
    QString d, f, n, e;
    QString s = path.isNull() ? QString() : WyPathForm::trimBlanks(vb::CStr(path));
    const bool windowsForm = WyPathForm::isWindowsForm(s);
    if (windowsForm) {
        if (const qsizetype colon = s.indexOf(QLatin1Char(':'), 0, Qt::CaseInsensitive); colon >= 0) {
            d = s.left(colon + 1);
            s = s.mid(colon + 1);
        } else if (s.startsWith(QStringLiteral("\\\\"))) {
            if (StrCount(s, kBackslash, vbBinaryCompare) >= 4) {
                // For "\\srv\share\dir\f.txt" the fourth backslash is character 12, counted from
                // 1, so the drive is the 11 characters "\\srv\share" and the rest starts with the
                // backslash, "\dir\f.txt". With fewer than four backslashes the whole text is the
                // drive.
                const qint32 fourth = StrInstrNth(1, s, kBackslash, 4, vbBinaryCompare);
                d = s.left(fourth - 1);
                s = s.mid(fourth - 1);
            } else {
                d = s;
                s.clear();
            }
        }
    }
    const QChar separator = windowsForm ? QLatin1Char('\\') : QLatin1Char('/');
    if (const qsizetype last = s.lastIndexOf(separator); last >= 0) {
        f = s.left(last + 1);
        s = s.mid(last + 1);
    }
    // The folder is already cut off, so a dot in a folder name cannot be taken for the extension.
    // "a.b.txt" gives "a.b" and ".txt", and ".profile" gives an empty name and ".profile".
    if (const qsizetype point = s.lastIndexOf(QLatin1Char('.')); point >= 0) {
        n = s.left(point);
        e = s.mid(point);
    } else {
        n = s;
    }
    if (drive)
        *drive = d;
    if (folder)
        *folder = f;
    if (name)
        *name = n;
    if (ext)
        *ext = e;
    // The four parts joined in order are the trimmed path again, so this is False only for a Null
    // or blank path.
    return !(d + f + n + e).isEmpty();
}

// Keeps the call it replaces, so scopes may nest, provided they end in the reverse order of their
// making.
ScopedFileRemove::ScopedFileRemove(FileRemoveFunction remove) : previous_(std::move(removeSeam()))
{
    removeSeam() = std::move(remove);
}

ScopedFileRemove::~ScopedFileRemove()
{
    removeSeam() = std::move(previous_);
}

} // namespace mdlWyBaseFileUtils
