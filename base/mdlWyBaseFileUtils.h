#pragma once
// Folders, temporary files, deleting a file and splitting a path.
//
// Paths come in two forms (base/WyPathForm.h). Windows-form paths — with
// backslashes, drives such as "C:" and network names such as "\\server\share"
// — are split and closed by the rules they always had. Linux paths use "/" as
// the separator and have no drive: "/" is the root in place of one. Choices
// made for Linux:
//   - FileAddBackslash("") is "/" (a lone backslash named the root of the
//     current drive; "/" is the root here), and a bare relative name such as
//     "Logs" gets "/" ("Logs/"), since it is handed to the file system here.
//   - FileCreateDirectory of an empty path stands for "the current drive",
//     which here is the root "/": it exists, so the answer is True.
//   - FileCreateDirectory of a Windows-form path (a drive, a network share,
//     backslashes) cannot reach a real folder here: it is refused as "Path not
//     found" (76), the error Windows gives for a drive that is not there, and
//     nothing is made under the current folder.
//   - FileCreateDirectory of a path that names an existing file answers False
//     with "Path/File access error" (75): the caller asked for a folder and
//     would fail later writing into a file.

#include "platform/vb/Value.h"

#include <QString>

#include <functional>

namespace os {
class NoFollowFolder;
}

namespace mdlWyBaseFileUtils {

// The folder exists or was made, with every missing parent. Failures are
// reported ("Create Directory", doing "Param=<path>") and give False.
bool FileCreateDirectory(const QString& path);
// The trimmed path ending in a separator ("\" for a Windows-form path, "/"
// otherwise; see above for the empty path and bare names).
QString FileAddBackslash(const QString& path);
// A new empty file, made atomically (O_CREAT|O_EXCL, mode 0600, another name
// on a clash) in the temporary folder (inTempDir) or the current folder, named
// from the first three characters of the prefix, a hexadecimal number and
// ".tmp". The full name, or "" when no file could be made (or the prefix holds
// a "/" or NUL, which would put the file in another folder). A Null prefix
// raises 94 to the caller.
vb::Value FileGetTempFileName(const vb::Value& prefix, bool inTempDir);
// The temporary folder ($TMPDIR, else /tmp) ending in "/".
QString FileGetTempPath();
// Deletes a file, ignoring every failure but "Permission denied" (70), which
// is reported ("Erase A File", doing "File=<path>"). A missing file is no error.
void FileErase(const QString& path);
// The same for the entry of that name in a folder opened without following
// links (a link there is removed itself, never what it points to); path
// names the entry in the report and for the remove call of tests.
void FileEraseIn(os::NoFollowFolder& folder, const QString& name, const QString& path);
// Splits a path into drive, folder, name and extension (each optional);
// True when any part is not empty. A Null path gives four empty parts.
bool SplitFileName(const vb::Value& path, QString* drive = nullptr, QString* folder = nullptr,
                   QString* name = nullptr, QString* ext = nullptr);

// The platform's error number for a failed file call's errno: permission
// refused, read-only or busy files are 70 "Permission denied".
long FileErrorFromErrno(int error);

// The call that removes a file (tests): returns 0 or the errno of the failure.
using FileRemoveFunction = std::function<int(const QString& path)>;
// Replaces the remove call for a scope.
class ScopedFileRemove {
public:
    explicit ScopedFileRemove(FileRemoveFunction remove);
    ~ScopedFileRemove();
    ScopedFileRemove(const ScopedFileRemove&) = delete;
    ScopedFileRemove& operator=(const ScopedFileRemove&) = delete;

private:
    FileRemoveFunction previous_;
};

} // namespace mdlWyBaseFileUtils
