#pragma once
// FileUtils (WYLUtilities.FileUtils): file-name and folder services.
//
// - SplitFileName splits a path into drive, folder, name and extension, by
//   the foundation's rules: Windows-form paths ("C:\Data\x.jpg",
//   "\\server\share\dir\f.txt") as Windows splits them, with a network name's
//   server and share as the drive; Linux paths with "/" as the separator and
//   no drive. It sets all four outputs and is True when any part is not empty.
// - GetLongPathName and GetShortPathName: Linux has no short (8.3) names, so
//   both give an existing path's canonical form (absolute, links resolved)
//   and Null for a path that does not exist. A Windows-form path names
//   nothing here and so gives Null. No answer is cut at 255 characters.
//   A Null path raises error 94 (Invalid use of Null) to the caller.
// - GetTempFileName makes a new empty file (mode 0600, never one that
//   exists) named from the first three characters of the prefix ("WYL"
//   unless given), a hexadecimal number and ".tmp", in the current folder or,
//   with inUseTmpDir, in $TMPDIR (else /tmp); its full name, or "" when none
//   could be made. A Null prefix raises error 94.
// - GetCurrentPath: the process's current folder.
// - GetAvailableDrives: the drives here are the mount points of the mounted
//   file systems that hold files, as the system lists them (a String array
//   1 To n), or Null.

#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QObject>

class WYUTILS_EXPORT FileUtils : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Version")
    Q_PROPERTY(vb::Value Version READ Version)

public:
    explicit FileUtils(QObject* parent = nullptr);

    Q_INVOKABLE vb::Value Version(bool inDigitsOnly = false) const;
    Q_INVOKABLE bool SplitFileName(const vb::Value& inFile, vb::Value& outDrv, vb::Value& outPath,
                                   vb::Value& outName, vb::Value& outExt) const;
    Q_INVOKABLE vb::Value GetLongPathName(const vb::Value& inSFN) const;
    Q_INVOKABLE vb::Value GetShortPathName(const vb::Value& inLFN) const;
    Q_INVOKABLE vb::Value GetTempFileName(const vb::Value& inPrefix = vb::Value("WYL"),
                                          bool inUseTmpDir = false) const;
    Q_INVOKABLE vb::Value GetCurrentPath() const;
    Q_INVOKABLE vb::Value GetAvailableDrives() const;
};
