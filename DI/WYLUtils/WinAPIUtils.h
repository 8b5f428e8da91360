#pragma once
// WinAPIUtils (WYLUtilities.WinAPIUtils): the logged-on user, the machine, its
// folders and operating system, and a pause of the calling thread. It holds
// no state; each member asks afresh through the procedures of mdlWylWinAPI.
//
// The Linux answers to the Windows questions, decided once:
// - GetUserName: the effective user's account name from the password
//   database (never $USER); GetComputerName: the host name. Null when the
//   system gives none.
// - GetWindowsDirectory: "/etc" (the machine's configuration folder, the
//   role the Windows folder played for programs).
// - GetSystemDirectory: "/usr/lib" (the system's shared libraries).
// - GetTempPath: $TMPDIR when set, else "/tmp", ending in "/". Folders are
//   never cut at 255 characters.
// - GetOSType: wyWinAPIOSTypeNone, since this is none of the Windows kinds;
//   GetOSName then gives "Unknown (0)", and IsWin9X and IsWinNT are False.
// - Sleep(n > 0) blocks the thread for n milliseconds without handling
//   events; Sleep(0 or less) handles the events waiting for the thread.

#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QObject>
#include <QString>

class WYUTILS_EXPORT WinAPIUtils : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Version")
    Q_PROPERTY(vb::Value Version READ Version)

public:
    explicit WinAPIUtils(QObject* parent = nullptr);

    Q_INVOKABLE vb::Value Version(bool inDigitsOnly = false) const;
    Q_INVOKABLE vb::Value GetUserName() const;
    Q_INVOKABLE vb::Value GetComputerName() const;
    Q_INVOKABLE vb::Value GetWindowsDirectory() const;
    Q_INVOKABLE vb::Value GetSystemDirectory() const;
    Q_INVOKABLE vb::Value GetTempPath() const;
    Q_INVOKABLE void Sleep(qint32 inMilliseconds) const;
    Q_INVOKABLE WYLUtilities::WyWinAPIOSTypes GetOSType() const;
    Q_INVOKABLE QString GetOSName() const;
    Q_INVOKABLE bool IsWin9X() const;
    Q_INVOKABLE bool IsWinNT() const;
};
