#pragma once
// Which form a path is written in, so the path helpers keep the rules they
// were made for on Windows-form paths (backslashes, drives such as "C:",
// network names such as "\\server\share") and still work on the Linux paths
// the programs hand them ("/" as the separator and "/" as the root in place of
// a drive).
//
// A path is in Windows form when it does not begin with "/" and either holds
// a backslash or begins with a drive letter and a colon. Every other path —
// absolute or relative Linux paths, a bare name, the empty text — is in Linux
// form, since that is what the file system here understands.

#include <QString>

namespace WyPathForm {

bool isWindowsForm(const QString& path);
// "\" for a Windows-form path, "/" for every other.
QChar separatorFor(const QString& path);
// Ends in "\" or "/" (both close a folder on Windows; "/" on Linux).
bool endsWithSeparator(const QString& path);
// The platform's Trim: blanks (spaces) off both ends, nothing else.
QString trimBlanks(const QString& text);
// The path trimmed and ending in a separator of its own form. An empty path
// gives "/": on Windows a lone backslash names the root of the current drive,
// and "/" is the root here. A bare relative name gets "/".
QString addSeparator(const QString& path);

} // namespace WyPathForm
