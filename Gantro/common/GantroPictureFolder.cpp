/*
 * Keeps one process-wide folder text behind three calls: a read fills it from the program folder
 * while it is empty, a set overwrites it, and a reset empties it for the next read.
 */
#include "Gantro/common/GantroPictureFolder.h"

#include "Gantro/common/GantroGlobals.h"
#include "base/mdlWyBaseFileUtils.h"

namespace mdlGantroCommon {

namespace {
QString& pictureFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString PicCacheDir()
{
    if (pictureFolder().isEmpty())
        pictureFolder() = ProgramFolder() + QStringLiteral("Cache.PIC/");
    return pictureFolder();
}

void PicCacheDirSet(const QString& baseFolder)
{
    pictureFolder() = mdlWyBaseFileUtils::FileAddBackslash(baseFolder) + QStringLiteral("Cache.PIC/");
}

void PicCacheDirReset()
{
    pictureFolder().clear();
}

} // namespace mdlGantroCommon
