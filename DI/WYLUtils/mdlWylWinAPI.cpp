/*
 * Answers questions about the user, the machine and the kind of operating system, and offers a
 * sleep that can handle events instead. The kind is found in steps: WinAPIGetOSType lets the
 * stored version query fill a record, OSTypeFromVersion turns that record into a kind, and the
 * name and the two family tests start from the kind. The stored query is the one piece of state
 * kept here, and setVersionQuery replaces it.
 */
#include "DI/WYLUtils/mdlWylWinAPI.h"

#include "DI/WYLUtils/WYLUtilities.h"
#include "base/mdlWyBaseFileUtils.h"
#include "platform/os/Account.h"

#include <QCoreApplication>
#include <QThread>

using vb::Value;
using namespace WYLUtilities;

namespace mdlWylWinAPI {

namespace {

VersionQuery& versionQuery()
{
    // A default-constructed std::function is empty, so until a query is set WinAPIGetOSType skips
    // the call and judges a record with platform 0.
    static VersionQuery query;
    return query;
}

Value textOrNull(const QString& text)
{
    return text.isEmpty() ? Value::null() : Value(text);
}

} // namespace

void setVersionQuery(VersionQuery query)
{
    versionQuery() = std::move(query);
}

Value WorkerGetUserName()
{
    return textOrNull(os::userName());
}

Value WorkerGetComputerName()
{
    return textOrNull(os::computerName());
}

Value WorkerGetWindowsDirectory()
{
    return Value(QStringLiteral("/etc"));
}

Value WorkerGetSystemDirectory()
{
    return Value(QStringLiteral("/usr/lib"));
}

Value WinAPIGetTempPath()
{
    return textOrNull(mdlWyBaseFileUtils::FileGetTempPath());
}

void WinAPISleep(qint32 milliseconds)
{
    // A positive time blocks the calling thread without handling its events; zero or less does not
    // sleep but handles the pending Qt events.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    else
        QCoreApplication::processEvents();
}

qint32 OSTypeFromVersion(const OSVersionInfo& info)
{
    // Platform 1 is told apart by the minor version alone: 10 gives Win98, 90 gives Win9x.
    // Platform 2 goes by the major version alone: 5.1 is still NT2000, and 6 gives NTx.
    switch (info.platformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
        if (info.minorVersion == 0)
            return wyWinAPIOSTypeWin95;
        if (info.minorVersion == 10)
            return wyWinAPIOSTypeWin98;
        return wyWinAPIOSTypeWin9x;
    case VER_PLATFORM_WIN32_NT:
        switch (info.majorVersion) {
        case 3:
            return wyWinAPIOSTypeWinNT351;
        case 4:
            return wyWinAPIOSTypeWinNT4;
        case 5:
            return wyWinAPIOSTypeWinNT2000;
        default:
            return wyWinAPIOSTypeWinNTx;
        }
    default:
        return wyWinAPIOSTypeNone;
    }
}

QString OSNameOf(qint32 osType)
{
    switch (osType) {
    case wyWinAPIOSTypeWin95:
        return QStringLiteral("Windows 95");
    case wyWinAPIOSTypeWin98:
        return QStringLiteral("Windows 98");
    case wyWinAPIOSTypeWin9x:
        return QStringLiteral("Windows 9x (post-Win98)");
    case wyWinAPIOSTypeWinNT351:
        return QStringLiteral("Windows NT 3.51");
    case wyWinAPIOSTypeWinNT4:
        return QStringLiteral("Windows NT 4.0");
    case wyWinAPIOSTypeWinNT2000:
        return QStringLiteral("Windows 2000");
    case wyWinAPIOSTypeWinNTx:
        return QStringLiteral("Windows NT (post-Win2000)");
    default:
        return QStringLiteral("Unknown (%1)").arg(osType);
    }
}

qint32 WinAPIGetOSType()
{
    // Asked afresh at every call; whatever goes wrong leaves the kind None.
    try {
        OSVersionInfo info;
        info.csdVersion = QString(128, QLatin1Char(' '));
        if (const VersionQuery& query = versionQuery())
            query(info); // its own success is not looked at: a blank record is None
        return OSTypeFromVersion(info);
    } catch (...) {
        return wyWinAPIOSTypeNone;
    }
}

QString WinAPIGetOSName()
{
    return OSNameOf(WinAPIGetOSType());
}

bool WinAPIIsWin9X()
{
    // One reading serves all three comparisons. Kind None fails this test and WinAPIIsWinNT alike,
    // so false here does not mean NT.
    const qint32 t = WinAPIGetOSType();
    return t == wyWinAPIOSTypeWin95 || t == wyWinAPIOSTypeWin98 || t == wyWinAPIOSTypeWin9x;
}

bool WinAPIIsWinNT()
{
    const qint32 t = WinAPIGetOSType();
    return t == wyWinAPIOSTypeWinNT351 || t == wyWinAPIOSTypeWinNT4 || t == wyWinAPIOSTypeWinNT2000
        || t == wyWinAPIOSTypeWinNTx;
}

} // namespace mdlWylWinAPI
