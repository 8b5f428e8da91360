#include "Gantro/common/GantroPictureFolder.h"

namespace mdlGantroCommon {

QString PicCacheDir() { return {}; }
void PicCacheDirSet(const QString&) {}
void PicCacheDirReset() {}

} // namespace mdlGantroCommon
