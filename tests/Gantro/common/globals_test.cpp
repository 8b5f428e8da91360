// The run-wide state and the small services around it: the document names,
// the end of a run, the picture and log folders, the barcode text and the
// Shift key.

#include "tests/support/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "platform/ui/KeyState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace mdlGantroCommon;
using vb::Value;

TEST(Globals, InitSetsTheDocumentNamesAndTheResetClearsEveryVariable)
{
    ScopedShellState shell;
    GlobalsInit();
    EXPECT_EQ(HelpDocumentName, QStringLiteral("GantroHelp.pdf"));
    EXPECT_EQ(LicenceDocumentName, QStringLiteral("licence.txt"));

    CurrentSiteID = 4;
    CurrentSettings.Loaded = true;
    CurrentUserSecurity.Valid = true;
    CurrentUserSecurity.SecLevel = 90;
    CurrentUserEmployee.EmpName = QStringLiteral("Ann");
    PicCacheDirSet(QStringLiteral("/srv/data"));
    GlobalsResetForTests();
    EXPECT_EQ(CurrentSiteID, 0);
    EXPECT_FALSE(CurrentSettings.Loaded);
    EXPECT_FALSE(CurrentUserSecurity.Valid);
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 0);
    EXPECT_TRUE(CurrentUserEmployee.EmpName.isEmpty());
    EXPECT_TRUE(HelpDocumentName.isEmpty());
    EXPECT_FALSE(mdlWyADOUtils::WyADOConnectionIsOpen(MainConnection));
    EXPECT_EQ(PicCacheDir(), ProgramFolder() + QStringLiteral("Cache.PIC/"));
}

TEST(EndRun, TestsReplaceItAndTheRealOneQuitsEveryEventLoopWithStatusOne)
{
    {
        ScopedShellState shell;
        EndRun();
        EXPECT_EQ(shell.endRunCalls, 1);
    }
    // The real one, inside a nested loop as a modal box runs one: both the
    // inner and the outer loop return, the outer one with status 1.
    int innerStatus = -1;
    QTimer::singleShot(0, [&] {
        QEventLoop inner;
        QTimer::singleShot(0, [] { EndRun(); });
        innerStatus = inner.exec();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    const int outerStatus = QCoreApplication::exec();
    EXPECT_EQ(outerStatus, 1);
    EXPECT_EQ(innerStatus, 1);

    // With no event loop running the process itself ends, with status 1.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EndRun();
        _exit(0); // not reached when EndRun ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(PictureFolder, DefaultsToTheProgramFolderAndTakesABaseWithOrWithoutItsSlash)
{
    ScopedShellState shell;
    EXPECT_EQ(PicCacheDir(), ProgramFolder() + QStringLiteral("Cache.PIC/"));
    PicCacheDirSet(QStringLiteral("/srv/data"));
    EXPECT_EQ(PicCacheDir(), QStringLiteral("/srv/data/Cache.PIC/"));
    PicCacheDirSet(QStringLiteral("/srv/data/"));
    EXPECT_EQ(PicCacheDir(), QStringLiteral("/srv/data/Cache.PIC/"));
}

TEST(LogFolder, IsTheProgramFolderWhenWritableElseTheStateFolder)
{
    ScopedShellState shell;
    EXPECT_TRUE(ProgramFolder().endsWith(QLatin1Char('/')));
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    if (geteuid() != 0) {
        // The test programs' folder is the build's, and writable.
        EXPECT_EQ(GantroLogFolder(), ProgramFolder());
        return;
    }
    // As root every folder can be written: the fallback is shown by dropping
    // to an account that cannot write the build folder.
    const QString state = shell.scratch() + QStringLiteral("/state");
    ASSERT_EQ(::chmod(QFile::encodeName(shell.scratch()).constData(), 0777), 0);
    ScopedEnvVar xdg("XDG_STATE_HOME", state.toUtf8());
    EXPECT_EQ(GantroLogFolder(), ProgramFolder()) << "root can write the program folder";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const QString folder = GantroLogFolder();
        const bool ok = folder == state + QStringLiteral("/gantro/") && QFileInfo(folder).isDir();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the state folder is made and used (3: could not change account)";
}

TEST(BadgeBarcode, IsGTOBTheBadgeAndTheInstallationInSixDigitsEach)
{
    ScopedShellState shell;
    struct Case {
        Value badge;
        qint32 installation;
        const char* expected;
    };
    const Case cases[] = {
        {Value(123), 1, "GTOB000123-000001"},
        {Value(7), 0, "GTOB000007-000000"},
        {Value(999999), 42, "GTOB999999-000042"},
        {Value(1234567), 3, "GTOB1234567-000003"},
    };
    for (const Case& c : cases) {
        CurrentSettings.InstallationSiteID = c.installation;
        EXPECT_EQ(RPTBadgeBarcodeText(c.badge), QLatin1String(c.expected));
    }
}

TEST(IsShiftPressed, ReadsTheKeyStateSeam)
{
    {
        ui::ScopedKeyState keys(Qt::ShiftModifier);
        EXPECT_TRUE(IsShiftPressed());
        keys.set(Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_TRUE(IsShiftPressed());
        keys.set(Qt::ControlModifier);
        EXPECT_FALSE(IsShiftPressed());
        keys.set(std::nullopt);
        EXPECT_FALSE(IsShiftPressed()) << "a key state that cannot be read is no Shift";
    }
    // Back on the window system: the offscreen test platform holds no key.
    EXPECT_FALSE(IsShiftPressed());
}
