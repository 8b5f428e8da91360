/*
 * Runs FileUtils against the real file system: the tests build temporary folders, files and links,
 * call the methods and compare the returned vb::Value objects with paths worked out through Qt.
 * Several results depend on process-wide state, namely the current folder, the TMPDIR variable and
 * the source of mount points. Scope objects change that state and put it back when they are
 * destroyed, so their place among the other locals matters. Errors raised to the caller are turned
 * into plain numbers for comparison.
 */
#include "DI/WYLUtils/FileUtils.h"
#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/mdlWylFileUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using vb::Value;

namespace {

// Runs a scope in another current folder.
class ScopedCurrentDir {
public:
    // The old folder is read in the initialiser list, before the body changes it. Declare the
    // object after the QTemporaryDir it points to: locals are destroyed in reverse order, so the
    // process leaves the folder before it is deleted.
    explicit ScopedCurrentDir(const QString& dir) : previous_(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~ScopedCurrentDir() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// Replaces the list of mount points for one scope. The source is shared by the whole process, so
// two of these must not overlap: the first to end would drop the other's list as well.
class ScopedMountPoints {
public:
    explicit ScopedMountPoints(QStringList roots)
    {
        // The lambda holds its own copy of the list, because it is called long after the
        // constructor's argument is gone.
        mdlWylFileUtils::setMountPointSource([roots] { return roots; });
    }
    // An empty function brings back the system's own list, which the last part of the drives test
    // reads.
    ~ScopedMountPoints() { mdlWylFileUtils::setMountPointSource({}); }
};

// Gives the number of the vb::RuntimeError the call raises, or 0 when it returns normally.
// Exceptions of other types pass through and fail the test.
long errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::RuntimeError& e) {
        return e.number;
    }
    return 0;
}

} // namespace

TEST(FileUtils, SplitFileNameGivesDriveFolderNameAndExtension)
{
    struct Case {
        Value in;
        const char* drive;
        const char* folder;
        const char* name;
        const char* ext;
        // The expected return value: true as soon as one of the four parts is found, false for
        // empty text and for Null.
        bool any;
    };
    // The extension starts at the last dot, so "file.tar.gz" splits into "file.tar" and ".gz", and
    // ".profile" is all extension with no name. A share counts server and share name together as
    // the drive, and outer spaces are dropped before the split.
    const Case cases[] = {
        {Value("C:\\Data\\Pics\\000123.jpg"), "C:", "\\Data\\Pics\\", "000123", ".jpg", true},
        {Value("\\\\server\\share\\dir\\file.tar.gz"), "\\\\server\\share", "\\dir\\", "file.tar", ".gz", true},
        {Value("\\\\server\\share"), "\\\\server\\share", "", "", "", true},
        {Value("  D:report.txt  "), "D:", "", "report", ".txt", true},
        {Value(".profile"), "", "", "", ".profile", true},
        {Value("/home/desk/pics/000123.jpg"), "", "/home/desk/pics/", "000123", ".jpg", true},
        {Value("/var/log/"), "", "/var/log/", "", "", true},
        {Value("notes"), "", "", "notes", "", true},
        {Value(""), "", "", "", "", false},
        {Value::null(), "", "", "", "", false},
    };
    FileUtils fu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.debugText().toStdString());
        // Outputs that held something before are replaced.
        Value drv("x"), path("x"), name("x"), ext("x");
        EXPECT_EQ(fu.SplitFileName(c.in, drv, path, name, ext), c.any);
        EXPECT_EQ(drv, Value(c.drive));
        EXPECT_EQ(path, Value(c.folder));
        EXPECT_EQ(name, Value(c.name));
        EXPECT_EQ(ext, Value(c.ext));
    }
}

TEST(FileUtils, LongAndShortFormsOfAnExistingPathAreItsCanonicalForm)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The temporary folder may itself be reached through a link, so expected paths are built on
    // its resolved form; otherwise equal folders could compare as different texts.
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    const QString longDir = root + QStringLiteral("/Visitor Pictures 2024");
    ASSERT_TRUE(QDir().mkpath(longDir));
    QFile file(longDir + QStringLiteral("/badge-layout.rpx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(longDir, root + QStringLiteral("/pics")));
    // Two folders of 200 characters each, since common Linux file systems allow at most 255 bytes
    // in one name. Together they make a path of more than 400 characters.
    const QString deep = root + QLatin1Char('/') + QString(200, QLatin1Char('a')) + QLatin1Char('/')
                         + QString(200, QLatin1Char('b'));
    ASSERT_TRUE(QDir().mkpath(deep));

    // The relative inputs below, such as "pics/badge-layout.rpx", are resolved against this
    // folder.
    ScopedCurrentDir cwd(root);
    struct Case {
        QString in;
        Value expected;
    };
    // An existing path comes back absolute, with links and dot segments resolved and no slash at
    // the end. A path that names nothing here gives Null, and so does empty text.
    const Case cases[] = {
        {longDir, Value(longDir)},
        {longDir + QLatin1Char('/'), Value(longDir)},
        {longDir + QStringLiteral("/badge-layout.rpx"), Value(longDir + QStringLiteral("/badge-layout.rpx"))},
        {QStringLiteral("Visitor Pictures 2024/./../Visitor Pictures 2024"), Value(longDir)},
        {QStringLiteral("pics/badge-layout.rpx"), Value(longDir + QStringLiteral("/badge-layout.rpx"))},
        {deep, Value(deep)}, // longer than the Windows buffer: whole
        {root + QStringLiteral("/no such folder"), Value::null()},
        {QStringLiteral("missing.txt"), Value::null()},
        {QStringLiteral("C:\\PROGRA~1"), Value::null()},
        {QStringLiteral("C:\\Program Files\\Gantro"), Value::null()},
        {QStringLiteral("\\\\server\\share\\dir"), Value::null()},
        {QString(), Value::null()},
    };
    FileUtils fu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(fu.GetLongPathName(Value(c.in)), c.expected);
        EXPECT_EQ(fu.GetShortPathName(Value(c.in)), c.expected);
    }
    // The short form of a long name gives the long name back.
    EXPECT_EQ(fu.GetLongPathName(fu.GetShortPathName(Value(longDir))), Value(longDir));
}

TEST(FileUtils, APathThatIsNoTextRaisesToTheCaller)
{
    FileUtils fu;
    EXPECT_EQ(errorNumberOf([&] { fu.GetLongPathName(Value::null()); }), vb::errInvalidUseOfNull);
    EXPECT_EQ(errorNumberOf([&] { fu.GetShortPathName(Value::null()); }), vb::errInvalidUseOfNull);
    EXPECT_EQ(errorNumberOf([&] { fu.GetLongPathName(Value::array(1, 2)); }), vb::errTypeMismatch);
}

TEST(FileUtils, TempFileNamesAreNewEmptyFilesInTheChosenFolder)
{
    QTemporaryDir current, temp;
    ASSERT_TRUE(current.isValid() && temp.isValid());
    const QString currentDir = QFileInfo(current.path()).canonicalFilePath();
    ScopedCurrentDir cwd(currentDir);
    // Qt takes the temporary folder from TMPDIR on Unix, so this must be in place before the call
    // that passes true.
    ScopedEnvVar tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    FileUtils fu;

    const QString plain = vb::CStr(fu.GetTempFileName());
    ASSERT_FALSE(plain.isEmpty());
    const QFileInfo plainInfo(plain);
    EXPECT_EQ(plainInfo.absolutePath(), currentDir);
    EXPECT_TRUE(plainInfo.fileName().startsWith(QStringLiteral("WYL")));
    EXPECT_TRUE(plainInfo.fileName().endsWith(QStringLiteral(".tmp")));
    EXPECT_TRUE(plainInfo.isFile());
    EXPECT_EQ(plainInfo.size(), 0);
    // Neither the group nor others may read the new file, and others may not write it.
    EXPECT_EQ(plainInfo.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);

    // A missing argument counts as one left out, so the prefix is again "WYL".
    const QString second = vb::CStr(fu.GetTempFileName(Value::missing()));
    EXPECT_NE(second, plain);
    EXPECT_TRUE(QFileInfo(second).fileName().startsWith(QStringLiteral("WYL")));

    // The second argument moves the file from the current folder to the temporary one. Only the
    // first three letters of the prefix are checked.
    const QString inTemp = vb::CStr(fu.GetTempFileName(Value("Badge"), true));
    ASSERT_FALSE(inTemp.isEmpty());
    EXPECT_EQ(QFileInfo(inTemp).absolutePath(), QFileInfo(temp.path()).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(inTemp).fileName().startsWith(QStringLiteral("Bad")));
    EXPECT_TRUE(QFileInfo(inTemp).isFile());

    EXPECT_EQ(errorNumberOf([&] { fu.GetTempFileName(Value::null()); }), vb::errInvalidUseOfNull);
    // A prefix that would put the file in another folder makes no file.
    EXPECT_EQ(fu.GetTempFileName(Value("../x")), Value(""));
}

TEST(FileUtils, CurrentPathIsTheProcessCurrentFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    FileUtils fu;
    EXPECT_EQ(fu.GetCurrentPath(), Value(QDir::currentPath()));
    ScopedCurrentDir cwd(tmp.path());
    // The system reports the current folder with links resolved, hence the canonical path on the
    // expected side.
    EXPECT_EQ(fu.GetCurrentPath(), Value(QFileInfo(tmp.path()).canonicalFilePath()));
}

TEST(FileUtils, DrivesAreTheMountPointsInTheSystemsOrder)
{
    FileUtils fu;
    {
        // Quotes and spaces in a mount point must come through unchanged, and the array counts
        // from 1.
        ScopedMountPoints mounts({QStringLiteral("/"), QStringLiteral("/boot"), QStringLiteral("/media/desk/\"Spare\" disk")});
        const Value drives = fu.GetAvailableDrives();
        ASSERT_TRUE(drives.isArray());
        EXPECT_EQ(drives.lbound(), 1);
        EXPECT_EQ(drives.ubound(), 3);
        EXPECT_EQ(drives.at(1), Value("/"));
        EXPECT_EQ(drives.at(2), Value("/boot"));
        EXPECT_EQ(drives.at(3), Value("/media/desk/\"Spare\" disk"));
    }
    {
        // No mount points give Null, not an array without elements.
        ScopedMountPoints none({});
        EXPECT_TRUE(fu.GetAvailableDrives().isNull());
    }
    const Value real = fu.GetAvailableDrives();
    ASSERT_TRUE(real.isArray());
    EXPECT_EQ(real.lbound(), 1);
    bool hasRoot = false;
    for (qint32 i = real.lbound(); i <= real.ubound(); ++i) {
        ASSERT_TRUE(real.at(i).isString());
        EXPECT_TRUE(QFileInfo(real.at(i).stringValue()).isDir()) << real.at(i).stringValue().toStdString();
        hasRoot = hasRoot || real.at(i).stringValue() == QStringLiteral("/");
    }
    EXPECT_TRUE(hasRoot);
}

TEST(FileUtils, VersionTextAndLateBoundCreation)
{
    FileUtils fu;
    EXPECT_EQ(fu.Version(), Value("WYLUtilities::FileUtils-v2.1.5"));
    EXPECT_EQ(fu.Version(true), Value("v2.1.5"));

    // No parent is passed, so the pointer returned belongs to the caller.
    std::unique_ptr<QObject> obj(WYLUtilities::CreateObject(QStringLiteral("WYLUtilities.FileUtils")));
    ASSERT_TRUE(obj);
    EXPECT_EQ(vb::CStr(Value(obj.get())), QStringLiteral("WYLUtilities::FileUtils-v2.1.5"));
    Value current;
    ASSERT_TRUE(QMetaObject::invokeMethod(obj.get(), "GetCurrentPath", Q_RETURN_ARG(vb::Value, current)));
    EXPECT_EQ(current, Value(QDir::currentPath()));
}
