/*
 * Apart from Version, which takes its text from the library's versionText, each method hands its
 * call straight to a procedure of mdlWylWinAPI and gives back the answer, so a change of behaviour
 * belongs there. The methods share no state and need no order of calls.
 */
#include "DI/WYLUtils/WinAPIUtils.h"

#include "DI/WYLUtils/mdlWylWinAPI.h"

using vb::Value;

WYL_REGISTER_CLASS(WinAPIUtils, WYLUtilities::CLSID_WinAPIUtils, WYLUtilities::IID__WinAPIUtils, "")

WinAPIUtils::WinAPIUtils(QObject* parent) : QObject(parent) {}

Value WinAPIUtils::Version(bool inDigitsOnly) const
{
    return Value(WYLUtilities::versionText(QStringLiteral("WinAPIUtils"), inDigitsOnly));
}

Value WinAPIUtils::GetUserName() const
{
    return mdlWylWinAPI::WorkerGetUserName();
}

Value WinAPIUtils::GetComputerName() const
{
    return mdlWylWinAPI::WorkerGetComputerName();
}

Value WinAPIUtils::GetWindowsDirectory() const
{
    return mdlWylWinAPI::WorkerGetWindowsDirectory();
}

Value WinAPIUtils::GetSystemDirectory() const
{
    return mdlWylWinAPI::WorkerGetSystemDirectory();
}

Value WinAPIUtils::GetTempPath() const
{
    return mdlWylWinAPI::WinAPIGetTempPath();
}

void WinAPIUtils::Sleep(qint32 inMilliseconds) const
{
    mdlWylWinAPI::WinAPISleep(inMilliseconds);
}

WYLUtilities::WyWinAPIOSTypes WinAPIUtils::GetOSType() const
{
    // The cast checks no range, so the numbers the procedure returns must agree with those of the
    // enumeration.
    return static_cast<WYLUtilities::WyWinAPIOSTypes>(mdlWylWinAPI::WinAPIGetOSType());
}

QString WinAPIUtils::GetOSName() const
{
    return mdlWylWinAPI::WinAPIGetOSName();
}

bool WinAPIUtils::IsWin9X() const
{
    return mdlWylWinAPI::WinAPIIsWin9X();
}

bool WinAPIUtils::IsWinNT() const
{
    return mdlWylWinAPI::WinAPIIsWinNT();
}
