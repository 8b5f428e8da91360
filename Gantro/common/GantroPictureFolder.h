#pragma once
// The picture folder: the one piece of state of the picture store, shared by
// the picture procedures, badge printing and the main window's side-bar logo.
// Start-up sets it to the program's folder, then, once the settings are read,
// to the data folder; the properties window sets it after a change of the
// data folder.

#include <QString>

namespace mdlGantroCommon {

// The picture folder, ending in "/": the last base given to PicCacheDirSet +
// "Cache.PIC/"; before any, ProgramFolder() + "Cache.PIC/" (worked out at the
// first request and kept).
QString PicCacheDir();
// picture folder := base with a trailing "/" + "Cache.PIC/" (a base with or
// without its trailing "/" gives the same folder).
void PicCacheDirSet(const QString& baseFolder);
// Back to "not set" (tests; part of GlobalsResetForTests).
void PicCacheDirReset();

} // namespace mdlGantroCommon
