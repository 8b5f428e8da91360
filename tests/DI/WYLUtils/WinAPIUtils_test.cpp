/*
 * Checks what the Windows system calls answer on Linux: the kind and name of the operating system,
 * user and computer names, folders, and sleeping. The version question goes through a replaceable
 * query, so the tests feed in records of many Windows versions and then look at what WinAPIUtils
 * makes of them. That query is shared by the whole process and must be cleared after each use,
 * which a scope object does. The other answers are compared with the account, the environment and
 * the event loop of the running process.
 */
#include "DI/WYLUtils/WinAPIUtils.h"
#include "DI/WYLUtils/mdlWylWinAPI.h"
#include "platform/os/Account.h"
#include "platform/vb/Conversions.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

using mdlWylWinAPI::OSVersionInfo;
using vb::Value;
using namespace WYLUtilities;

namespace {

// Answers the version question with a fixed record (or a failure) for a scope.
class ScopedVersion {
public:
    // Without a record the query returns false and leaves the output untouched, as a failed system
    // call would.
    explicit ScopedVersion(std::optional<OSVersionInfo> info)
    {
        mdlWylWinAPI::setVersionQuery([info](OSVersionInfo& out) {
            if (!info)
                return false;
            out = *info;
            return true;
        });
    }
    explicit ScopedVersion(mdlWylWinAPI::VersionQuery query) { mdlWylWinAPI::setVersionQuery(std::move(query)); }
    // Clears the query for the next test. Copying is forbidden because the copy's destructor would
    // clear it while the first object is still in use.
    ~ScopedVersion() { mdlWylWinAPI::setVersionQuery({}); }
    ScopedVersion(const ScopedVersion&) = delete;
    ScopedVersion& operator=(const ScopedVersion&) = delete;
};

OSVersionInfo version(quint32 platform, quint32 major, quint32 minor)
{
    OSVersionInfo info;
    info.platformId = platform;
    info.majorVersion = major;
    info.minorVersion = minor;
    return info;
}

} // namespace

// The platform number decides first: version 4.0 is Windows 95 on platform 1 and NT 4.0 on
// platform 2, while platforms 0 and 3 are none of the kinds. Then the version numbers choose. On
// platform 2, 5.0 and 5.1 both count as Windows 2000, and 6.0 and 10.0 fall into the kind for
// later systems.
TEST(WinAPIUtils, OperatingSystemKindAndNameFollowTheVersionRecord)
{
    struct Case {
        const char* what;
        quint32 platform, major, minor;
        WyWinAPIOSTypes type;
        const char* name;
        bool win9x, winNT;
    };
    const Case cases[] = {
        {"Windows 95", 1, 4, 0, wyWinAPIOSTypeWin95, "Windows 95", true, false},
        {"Windows 98", 1, 4, 10, wyWinAPIOSTypeWin98, "Windows 98", true, false},
        {"Windows Me", 1, 4, 90, wyWinAPIOSTypeWin9x, "Windows 9x (post-Win98)", true, false},
        {"NT 3.51", 2, 3, 51, wyWinAPIOSTypeWinNT351, "Windows NT 3.51", false, true},
        {"NT 4.0", 2, 4, 0, wyWinAPIOSTypeWinNT4, "Windows NT 4.0", false, true},
        {"Windows 2000", 2, 5, 0, wyWinAPIOSTypeWinNT2000, "Windows 2000", false, true},
        {"Windows XP", 2, 5, 1, wyWinAPIOSTypeWinNT2000, "Windows 2000", false, true},
        {"Vista", 2, 6, 0, wyWinAPIOSTypeWinNTx, "Windows NT (post-Win2000)", false, true},
        {"Windows 10", 2, 10, 0, wyWinAPIOSTypeWinNTx, "Windows NT (post-Win2000)", false, true},
        {"Win32s", 0, 3, 11, wyWinAPIOSTypeNone, "Unknown (0)", false, false},
        {"CE", 3, 4, 0, wyWinAPIOSTypeNone, "Unknown (0)", false, false},
    };
    WinAPIUtils w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedVersion v(version(c.platform, c.major, c.minor));
        EXPECT_EQ(w.GetOSType(), c.type);
        EXPECT_EQ(w.GetOSName(), QString::fromLatin1(c.name));
        EXPECT_EQ(w.IsWin9X(), c.win9x);
        EXPECT_EQ(w.IsWinNT(), c.winNT);
    }
}

TEST(WinAPIUtils, NoVersionAnswerIsNoneAndFailuresArePassedOver)
{
    WinAPIUtils w;
    {
        ScopedVersion failing(std::optional<OSVersionInfo>{});
        EXPECT_EQ(w.GetOSType(), wyWinAPIOSTypeNone);
        EXPECT_EQ(w.GetOSName(), QStringLiteral("Unknown (0)"));
        EXPECT_FALSE(w.IsWin9X());
        EXPECT_FALSE(w.IsWinNT());
    }
    {
        // An exception from the query must not reach the caller. It gives the same answer as a
        // query that returns false.
        ScopedVersion throwing(mdlWylWinAPI::VersionQuery([](OSVersionInfo&) -> bool {
            throw std::runtime_error("no version");
        }));
        EXPECT_EQ(w.GetOSType(), wyWinAPIOSTypeNone);
        EXPECT_EQ(w.GetOSName(), QStringLiteral("Unknown (0)"));
    }
}

TEST(WinAPIUtils, ThisSystemIsNoneOfTheWindowsKinds)
{
    WinAPIUtils w;
    EXPECT_EQ(w.GetOSType(), wyWinAPIOSTypeNone);
    EXPECT_EQ(w.GetOSName(), QStringLiteral("Unknown (0)"));
    EXPECT_FALSE(w.IsWin9X());
    EXPECT_FALSE(w.IsWinNT());
}

// The query shares the record with the test, so changing the record changes the next answer
// without installing a new query. A result cached from the first call would still say Windows 95.
TEST(WinAPIUtils, EveryCallAsksAfresh)
{
    WinAPIUtils w;
    auto info = std::make_shared<OSVersionInfo>(version(1, 4, 0));
    ScopedVersion v(mdlWylWinAPI::VersionQuery([info](OSVersionInfo& out) {
        out = *info;
        return true;
    }));
    EXPECT_EQ(w.GetOSType(), wyWinAPIOSTypeWin95);
    *info = version(2, 4, 0);
    EXPECT_EQ(w.GetOSType(), wyWinAPIOSTypeWinNT4);
    EXPECT_TRUE(w.IsWinNT());
}

TEST(WinAPIUtils, UserAndComputerNamesAreTheAccountAndHostNames)
{
    WinAPIUtils w;
    // An empty name would make the comparisons below prove little, so the test stops here without
    // one.
    ASSERT_FALSE(os::userName().isEmpty());
    EXPECT_EQ(w.GetUserName(), Value(os::userName()));
    // $USER is the caller's to set and is not what names the user.
    const QByteArray other("someone-else");
    ScopedEnvVar user("USER", other);
    EXPECT_EQ(w.GetUserName(), Value(os::userName()));
    // A missing host name is reported as null, not as an empty text.
    EXPECT_EQ(w.GetComputerName(), os::computerName().isEmpty() ? Value::null() : Value(os::computerName()));
}

// GetTempPath follows TMPDIR, adds a closing slash, and gives "/tmp/" when the variable is unset.
// The folder of 300 letters is not created, so the path is returned without having to exist.
TEST(WinAPIUtils, FoldersAreTheUsualLinuxOnes)
{
    WinAPIUtils w;
    EXPECT_EQ(w.GetWindowsDirectory(), Value("/etc"));
    EXPECT_EQ(w.GetSystemDirectory(), Value("/usr/lib"));
    EXPECT_TRUE(QFileInfo(vb::CStr(w.GetWindowsDirectory())).isDir());
    EXPECT_TRUE(QFileInfo(vb::CStr(w.GetSystemDirectory())).isDir());

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    {
        ScopedEnvVar env("TMPDIR", tmp.path().toUtf8());
        EXPECT_EQ(w.GetTempPath(), Value(tmp.path() + QLatin1Char('/')));
    }
    {
        ScopedEnvVar env("TMPDIR", std::nullopt);
        EXPECT_EQ(w.GetTempPath(), Value("/tmp/"));
    }
    {
        // A folder longer than the Windows buffer comes back whole.
        const QString deep = tmp.path() + QLatin1Char('/') + QString(300, QLatin1Char('d'));
        ScopedEnvVar env("TMPDIR", deep.toUtf8());
        EXPECT_EQ(w.GetTempPath(), Value(deep + QLatin1Char('/')));
    }
}

// The queued call is handled only when events are processed. Sleep(50) just blocks, so the flag
// stays false; Sleep(0) processes events and sets it. A negative time acts like zero. The lambda
// refers to a local variable, so the event has to be handled before the test returns, as both
// short sleeps see to.
TEST(WinAPIUtils, SleepOfZeroHandlesWaitingEventsAndAPauseDoesNot)
{
    WinAPIUtils w;
    bool handled = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { handled = true; }, Qt::QueuedConnection);

    QElapsedTimer clock;
    clock.start();
    w.Sleep(50);
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_FALSE(handled);

    w.Sleep(0);
    EXPECT_TRUE(handled);

    handled = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { handled = true; }, Qt::QueuedConnection);
    w.Sleep(-5);
    EXPECT_TRUE(handled);
}

// An object turned into text gives its full version text, so the class name and number are part of
// what late-bound callers see. Version(true) leaves out the class name.
TEST(WinAPIUtils, VersionTextAndLateBoundCreation)
{
    WinAPIUtils w;
    EXPECT_EQ(w.Version(), Value("WYLUtilities::WinAPIUtils-v2.1.5"));
    EXPECT_EQ(w.Version(true), Value("v2.1.5"));

    std::unique_ptr<QObject> obj(CreateObject(QStringLiteral("WYLUtilities.WinAPIUtils")));
    ASSERT_TRUE(obj);
    EXPECT_EQ(vb::CStr(Value(obj.get())), QStringLiteral("WYLUtilities::WinAPIUtils-v2.1.5"));
    QString name;
    ASSERT_TRUE(QMetaObject::invokeMethod(obj.get(), "GetOSName", Q_RETURN_ARG(QString, name)));
    EXPECT_EQ(name, QStringLiteral("Unknown (0)"));
}
