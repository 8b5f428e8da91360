#pragma once
// Who runs the program and on which machine: our stand-in for the Windows
// user-name and computer-name calls.

#include <QString>

namespace os {

// The account name of the effective user, from the password database
// (getpwuid(geteuid())). Never $USER or $LOGNAME, which anyone can set.
// Empty when the account has no entry.
QString userName();

// The machine's host name (gethostname), empty when it cannot be read.
QString computerName();

} // namespace os
