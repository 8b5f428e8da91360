#pragma once
// The library's own file procedures behind FileUtils: long and short path
// forms, the current folder and the list of "drives". FileUtils.h says what
// each means here.

#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QStringList>

#include <functional>

namespace mdlWylFileUtils {

// Null for a path that does not exist (or an empty one); otherwise the
// path's canonical form: absolute, without "." and "..", links resolved.
vb::Value FileGetLongName(const QString& path);
vb::Value FileGetShortName(const QString& path);
// The process's current folder, or Null.
vb::Value FileGetCurrentDir();
// The mount points as an array of Strings (1 To n) in the order the system
// lists them, or Null when there are none.
vb::Value FileGetDrives();

// Where the mount points come from: the mounted file systems that hold files
// (QStorageInfo::mountedVolumes()), in the system's order. Tests replace it;
// an empty function restores it.
using MountPointSource = std::function<QStringList()>;
WYUTILS_EXPORT void setMountPointSource(MountPointSource source);

} // namespace mdlWylFileUtils
