#pragma once
// The machine and user questions behind WinAPIUtils, one procedure per
// member. WinAPIUtils.h says what each Windows question means here.
//
// The operating-system kind is worked out from a version record by the
// Windows rules; there is no such record here, so the default query answers
// with none (kind None). Tests replace the query to show the rules.

#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QString>

#include <functional>

namespace mdlWylWinAPI {

// The fields of the Windows version record that the rules read.
struct OSVersionInfo {
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 buildNumber = 0;
    quint32 platformId = 0; // 1: the Windows 95 family, 2: the NT family
    QString csdVersion;     // service-pack text
};
inline constexpr quint32 VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr quint32 VER_PLATFORM_WIN32_NT = 2;

// Fills the record; false when the system has no answer. The default answers
// false and leaves the record blank (platform 0). An empty function restores it.
using VersionQuery = std::function<bool(OSVersionInfo&)>;
WYUTILS_EXPORT void setVersionQuery(VersionQuery query);

vb::Value WorkerGetUserName();
vb::Value WorkerGetComputerName();
vb::Value WorkerGetWindowsDirectory();
vb::Value WorkerGetSystemDirectory();

vb::Value WinAPIGetTempPath();
void WinAPISleep(qint32 milliseconds);
qint32 WinAPIGetOSType();
QString WinAPIGetOSName();
bool WinAPIIsWin9X();
bool WinAPIIsWinNT();

// The kind of a version record and the name of a kind, as the rules give them.
qint32 OSTypeFromVersion(const OSVersionInfo& info);
QString OSNameOf(qint32 osType);

} // namespace mdlWylWinAPI
