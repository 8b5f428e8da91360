#pragma once
// The folder question: the operator types the folder of the data (at
// start-up when the data file is not where the machine settings say, and in
// the properties window).
//
// A folder is accepted when it is an absolute path, beginning with "/" (a
// mounted network share is one). A relative path, a bare word, a drive path
// ("c:\data") or a network name ("\\server\share") names no folder here: the
// operator is told "Illegal entry!" and asked again with the rejected text.
// Nothing else is tested; the folder need not exist.

#include <QString>

namespace mdlGantroCommon {

// Asks with an input box titled "Folder Entry" showing prompt and, at first,
// defaultText. Returns the accepted answer trimmed of blanks, or "" when the
// operator cancelled or gave an empty answer.
QString FolderEntryPrompt(const QString& prompt, const QString& defaultText);

// The rule alone: the trimmed answer begins with "/".
bool FolderEntryIsAccepted(const QString& trimmedAnswer);

} // namespace mdlGantroCommon
