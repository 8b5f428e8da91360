/*
 * Exercises path splitting, folder creation, temporary files and erasing. The string-only checks
 * walk through tables, while those that touch the disk use a fixture with a fresh temporary folder
 * and a recorder for message boxes. A failure is judged by the return value, by the recorded box
 * whose text carries the error number, or by what is left on disk. Process-wide state, such as the
 * current folder, the error report settings and TMPDIR, is set per test, because the code under
 * test reads it.
 */
#include "base/mdlWyBaseFileUtils.h"

#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mdlWyBaseFileUtils;
using vb::Value;

namespace {

const QString CRLF = QStringLiteral("\r\n");

class FileUtilsTest : public ::testing::Test {
protected:
    // The error report settings are shared by the whole process, so they are cleared before and
    // after each test. Otherwise the log folder and program name set in one test would reach the
    // next.
    void SetUp() override
    {
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        ASSERT_TRUE(dir.isValid());
        savedCurrent = QDir::currentPath();
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time the destructor of dir removes it.
    void TearDown() override
    {
        QDir::setCurrent(savedCurrent);
        mdlWyBaseErrorReport::ErrReportResetForTesting();
    }
    QString path(const QString& rel) const { return dir.path() + "/" + rel; }
    // An ASSERT inside a helper returns from the helper only, so a failed open marks the test as
    // failed but does not stop it. WriteOnly empties a file that already exists.
    static void touch(const QString& file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }

    QTemporaryDir dir;
    QString savedCurrent;
    ui::PromptRecorder prompts;
};

} // namespace

TEST(SplitFileName, WindowsFormAndLinuxPaths)
{
    // The last field is the expected return value, true when at least one part is not empty. A
    // leading slash selects the Linux form, where a backslash or colon is an ordinary character:
    // "/home/desk/a\b.txt" gives the name "a\b". The extension starts at the last dot of the file
    // name, so "file.tar.gz" gives ".gz", ".hidden" is all extension, and the dot in
    // "/srv/pics.d/readme" does not count.
    struct Case {
        Value path;
        QString drive, folder, name, ext;
        bool any;
    } cases[] = {
        {"C:\\Data\\Pics\\000123.jpg", "C:", "\\Data\\Pics\\", "000123", ".jpg", true},
        {"\\\\server\\share\\dir\\file.tar.gz", "\\\\server\\share", "\\dir\\", "file.tar", ".gz", true},
        {"\\\\server\\share", "\\\\server\\share", "", "", "", true},
        {"\\\\server", "\\\\server", "", "", "", true},
        {"  C:\\layout.rpx  ", "C:", "\\", "layout", ".rpx", true},
        {"C:file.txt", "C:", "", "file", ".txt", true},
        {"Data\\Pics\\", "", "Data\\Pics\\", "", "", true},
        {".hidden", "", "", "", ".hidden", true},
        {"layout.rpx", "", "", "layout", ".rpx", true},
        {"README", "", "", "README", "", true},
        {"/srv/gantro/data/GantroDAT.MDB", "", "/srv/gantro/data/", "GantroDAT", ".MDB", true},
        {"/srv/gan:tro/x.jpg", "", "/srv/gan:tro/", "x", ".jpg", true},
        {"/home/desk/a\\b.txt", "", "/home/desk/", "a\\b", ".txt", true},
        {"pics/a.b.c", "", "pics/", "a.b", ".c", true},
        {"/x", "", "/", "x", "", true},
        {"/", "", "/", "", "", true},
        {"/srv/pics.d/readme", "", "/srv/pics.d/", "readme", "", true},
        {"", "", "", "", "", false},
        {"   ", "", "", "", "", false},
        {Value::null(), "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.debugText().toStdString());
        // Starting from "x" exposes a part that was never written. Even when the result is false,
        // all four parts must have been set to the empty text.
        QString drive = "x", folder = "x", name = "x", ext = "x";
        EXPECT_EQ(SplitFileName(c.path, &drive, &folder, &name, &ext), c.any);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(ext, c.ext);
    }
    // Parts not asked for are skipped.
    QString ext;
    EXPECT_TRUE(SplitFileName(Value("C:\\a\\b.jpg"), nullptr, nullptr, nullptr, &ext));
    EXPECT_EQ(ext, ".jpg");
}

TEST(FileAddBackslash, ClosesAPathWithTheSeparatorOfItsForm)
{
    // A drive, a share or a backslash inside the path calls for a backslash, and everything else
    // gets a slash. So "Data\Pics" ends in a backslash but the bare "Logs" in a slash. Outer
    // blanks are dropped first, which makes "   " the same as the empty path.
    struct Case {
        QString in, out;
    } cases[] = {
        {"C:\\Data", "C:\\Data\\"},
        {"C:\\Data\\", "C:\\Data\\"},
        {"  C:\\Data  ", "C:\\Data\\"},
        {"C:", "C:\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"Data\\Pics", "Data\\Pics\\"},
        {"/srv/gantro/data", "/srv/gantro/data/"},
        {"/srv/gantro/data/", "/srv/gantro/data/"},
        {"/", "/"},
        {"pics/cache", "pics/cache/"},
        {"Logs", "Logs/"},
        {"", "/"},
        {"   ", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(FileAddBackslash(c.in), c.out);
    }
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryMissingLevel)
{
    const QString deep = path("a/b/c/");
    EXPECT_TRUE(FileCreateDirectory(deep));
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    // Existing: True, nothing changes, nothing is shown.
    EXPECT_TRUE(FileCreateDirectory(path("a/b")));
    EXPECT_TRUE(FileCreateDirectory("  " + path("a/b/c") + "  "));
    // The empty path is the current drive: here the root, which exists.
    EXPECT_TRUE(FileCreateDirectory(""));
    EXPECT_TRUE(FileCreateDirectory("/"));
    // Relative to the current folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(FileCreateDirectory("rel/sub"));
    EXPECT_TRUE(QFileInfo(path("rel/sub")).isDir());
    // The recorder lives for the whole test, so this one count covers every call above.
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_F(FileUtilsTest, CreateDirectoryReportsWhatItCannotMake)
{
    // The fixed date decides the log's name: March 2024 gives the "Err-2403.log" expected further
    // down.
    ui::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 10, 0)));
    mdlWyBaseErrorReport::ErrReportSetup("Gantro", true, dir.path());
    // With the test folder as current folder, a drive or share path wrongly taken for a relative
    // name would leave an entry that the listing below would show.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // An empty reportedPath means that the path as passed in is the one reported. For
    // "plain.txt/below" the parent level fails first, so the box names "plain.txt/" with its
    // closing slash.
    struct Case {
        QString path;
        long number;
        QString reportedPath; // the level that failed reports itself
    } cases[] = {
        // A drive or a share cannot be reached here: nothing is made under the
        // current folder.
        {"C:\\Data\\Pics\\", vb::errPathNotFound, ""},
        {"\\\\server\\share\\", vb::errPathNotFound, ""},
        {"Data\\Pics", vb::errPathNotFound, ""},
        // A file is in the way.
        {path("plain.txt"), vb::errPathFileAccess, ""},
        {path("plain.txt/below"), vb::errPathFileAccess, path("plain.txt/")},
    };
    touch(path("plain.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        prompts.clear();
        EXPECT_FALSE(FileCreateDirectory(c.path));
        // Exactly one box per call: once a level has reported its failure, the levels below it
        // must stay silent. The assertion also stops the test before last() is used without a box.
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().title, "Create Directory");
        const QString reported = c.reportedPath.isEmpty() ? c.path : c.reportedPath;
        EXPECT_TRUE(prompts.last().text.startsWith("Param=<" + reported + ">" + CRLF + "Error Number=<"
                                                   + QString::number(c.number) + ">"))
            << prompts.last().text.toStdString();
    }
    // QDir sorts by name unless told otherwise, so the log comes before plain.txt and made.first()
    // below is the log. The exact list also proves that no folder was made by the failed calls.
    const QStringList made = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(made, QStringList({QStringLiteral("Err-2403.log"), QStringLiteral("plain.txt")}));
    // Each failure is logged with its doing text.
    QFile log(path(made.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(";Title=\"Create Directory\";Param=<C:\\Data\\Pics\\>;"));
}

TEST_F(FileUtilsTest, TempFilesAreNewEmptyPrivateFiles)
{
    ScopedEnvVar tmp("TMPDIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(FileGetTempPath(), dir.path() + "/");

    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        // Only three characters of the prefix are used, so "GTOpic" becomes "GTO" followed
        // directly by the number. The files stay in place, and each later call has to avoid them.
        const Value made = FileGetTempFileName("GTOpic", true);
        ASSERT_TRUE(made.isString());
        const QString name = made.stringValue();
        const QFileInfo info(name);
        EXPECT_EQ(info.absolutePath(), dir.path());
        EXPECT_TRUE(info.fileName().startsWith("GTO")) << name.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(".tmp"));
        // Seven characters are not part of the number: three of prefix and four of ".tmp".
        // "GTO1A2B.tmp" has 11 characters, which leaves the 4 of "1A2B".
        const QString hex = info.fileName().mid(3, info.fileName().size() - 7);
        bool ok = false;
        EXPECT_GT(hex.toUInt(&ok, 16), 0u);
        // toUInt also returns 0 for unreadable text, so ok is needed to tell a bad number from a
        // real one. A leftover "pic" from the prefix would fail here too.
        EXPECT_TRUE(ok && hex == hex.toUpper()) << hex.toStdString();
        EXPECT_EQ(info.size(), 0);
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        // The mask removes the file type bits. What remains must be read and write for the owner
        // and nothing for anyone else.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        names.insert(name);
    }
    // A set drops duplicates, so 50 entries mean that all 50 names differ.
    EXPECT_EQ(names.size(), 50);

    // The current folder when not asked for the temporary one; an empty
    // prefix gives the number alone.
    ASSERT_TRUE(QDir::setCurrent(path("")));
    ASSERT_TRUE(QDir().mkpath(path("cur")));
    ASSERT_TRUE(QDir::setCurrent(path("cur")));
    // TMPDIR still names the parent folder here, so a call that ignored the false argument would
    // put the file there and fail the next check.
    const QString here = FileGetTempFileName("", false).stringValue();
    EXPECT_EQ(QFileInfo(here).absolutePath(), path("cur"));
    EXPECT_TRUE(QFileInfo(here).fileName().endsWith(".tmp"));
}

TEST_F(FileUtilsTest, TempFileNamesNeverReuseAnExistingFile)
{
    ScopedEnvVar tmp("TMPDIR", QFile::encodeName(dir.path()));
    // Take every name the prefix can have but one.
    for (uint n = 1; n <= 0xFFFF; ++n) {
        // The number runs from 1 to FFFF, which allows 65535 names per prefix. Leaving out a
        // single one makes the only possible answer known in advance.
        if (n == 0xBEEF)
            continue;
        const QByteArray name = QFile::encodeName(path("ab" + QString::number(n, 16).toUpper() + ".tmp"));
        // O_EXCL makes the open fail if the name already exists, so each file is certain to be a
        // new one.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // The single byte is a marker: a file that was reopened and emptied by the search would
        // later show size 0 instead of 1.
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    // This call creates the file and so uses up the last free name. The next call depends on that
    // to find every name taken.
    EXPECT_EQ(FileGetTempFileName("ab", true), Value(path("abBEEF.tmp")));
    // All taken: no name, and no file was emptied on the way.
    EXPECT_EQ(FileGetTempFileName("ab", true), Value(QString()));
    EXPECT_EQ(QFileInfo(path("ab1.tmp")).size(), 1);
    EXPECT_EQ(QFileInfo(path("abFFFF.tmp")).size(), 1);
}

TEST_F(FileUtilsTest, TempFilePrefixesThatLeaveTheFolderOrAreNullAreRefused)
{
    // The temporary folder is placed one level down so that a "../" prefix would drop its file
    // into the test folder, where the listing below would find it.
    ScopedEnvVar tmp("TMPDIR", QFile::encodeName(path("inner")));
    ASSERT_TRUE(QDir().mkpath(path("inner")));
    EXPECT_EQ(FileGetTempFileName("../", true), Value(QString()));
    EXPECT_EQ(FileGetTempFileName("a/b", true), Value(QString()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    try {
        // Null raises an error, unlike the prefixes above, which are refused with an empty string.
        FileGetTempFileName(Value::null(), true);
        FAIL() << "a Null prefix must raise";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, vb::errInvalidUseOfNull);
    }
}

TEST_F(FileUtilsTest, EraseDeletesAndIgnoresAMissingFile)
{
    touch(path("old.jpg"));
    FileErase(path("old.jpg"));
    EXPECT_FALSE(QFileInfo::exists(path("old.jpg")));
    // The file is already gone, so this second call covers the missing file: no box may appear.
    FileErase(path("old.jpg"));
    FileErase("C:\\Data\\none.jpg");
    EXPECT_EQ(prompts.count(), 0u);
}

TEST(FileErrorFromErrno, PermissionRefusalsArePermissionDenied)
{
    // The numbers are the Visual Basic run-time errors: 53 file not found, 61 disk full, 70
    // permission denied, 75 path/file access error, 76 path not found. EISDIR and EIO both give
    // 75, and 0 stays 0 because nothing failed.
    struct Case {
        int error;
        long number;
    } cases[] = {
        {EACCES, 70}, {EPERM, 70}, {EROFS, 70}, {EBUSY, 70}, {ETXTBSY, 70},
        {ENOENT, 53}, {ENOTDIR, 76}, {ENOSPC, 61}, {EISDIR, 75}, {EIO, 75}, {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(FileErrorFromErrno(c.error), c.number);
    }
}

TEST_F(FileUtilsTest, EraseReportsOnlyPermissionDenied)
{
    struct Case {
        int error;
        bool reported;
    } cases[] = {
        {EACCES, true}, {EPERM, true}, {EROFS, true}, {EBUSY, true},
        {ENOENT, false}, {EISDIR, false}, {EIO, false}, {ENOTDIR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        prompts.clear();
        QString asked;
        // Stands in for the real removal and returns the errno it should appear to fail with, so
        // the path need not exist. The lambda holds references to asked and c, and therefore must
        // not outlive this pass of the loop.
        ScopedFileRemove seam([&](const QString& p) {
            asked = p;
            return c.error;
        });
        FileErase("/srv/gantro/pics/000123.jpg");
        EXPECT_EQ(asked, "/srv/gantro/pics/000123.jpg");
        ASSERT_EQ(prompts.count(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(prompts.last().title, "Erase A File");
            EXPECT_EQ(prompts.last().text, "File=</srv/gantro/pics/000123.jpg>" + CRLF + "Error Number=<70>" + CRLF
                                               + "Description=<Permission denied>" + CRLF + "Location=<"
                                               + mdlWyBaseErrorReport::ErrProgramName() + ">");
        }
    }
}

namespace {
// Tries to erase a file the current user may not delete; 0 when the refusal
// was reported as error 70 and the file is still there.
int eraseRefused(const QString& file)
{
    // A recorder of its own starts at zero, so the count belongs to this one call. The result is a
    // small number rather than an assertion because it also serves as the exit code of a child
    // process.
    ui::PromptRecorder prompts;
    FileErase(file);
    if (prompts.count() != 1)
        return 1;
    if (prompts.last().title != "Erase A File" || !prompts.last().text.contains("Error Number=<70>"))
        return 2;
    return QFileInfo::exists(file) ? 0 : 3;
}
} // namespace

TEST_F(FileUtilsTest, EraseRefusedByTheFileSystemIsReported)
{
    // A folder others may read but not change, holding a file.
    const QString locked = path("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    touch(locked + "/badge.rpx");
    // QTemporaryDir creates its folder for the owner alone. Without this, the unprivileged child
    // could not even reach the file, and the final existence check would fail.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // Deleting a file needs write permission on its folder, not on the file. A normal user
    // therefore loses it with 0555, while under root 0755 is enough, since the folder belongs to
    // root and the child is someone else.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), geteuid() == 0 ? 0755 : 0555), 0);

    if (geteuid() != 0) {
        EXPECT_EQ(eraseRefused(locked + "/badge.rpx"), 0);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        // Write permission was given back just above, because the fixture could not otherwise
        // remove the folder's contents.
        return;
    }
    // Root deletes whatever the permissions say: the refusal is made by a
    // child process that gives up root for the unprivileged "nobody" (65534).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: groups and group id must go first, because after setuid the process
        // no longer has the right to change them.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        if (geteuid() == 0)
            _exit(11);
        // _exit skips destructors and exit handlers, so the child neither deletes the shared
        // temporary folder nor runs the rest of the test program.
        _exit(eraseRefused(locked + "/badge.rpx"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no valid exit code, so this must hold before the status is
    // read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not reported, 2: wrong box, 3: deleted, 10/11: could not drop root";
    EXPECT_TRUE(QFileInfo::exists(locked + "/badge.rpx"));
}
