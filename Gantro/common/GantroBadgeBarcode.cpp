#include "Gantro/common/GantroBadgeBarcode.h"

namespace mdlGantroCommon {

QString RPTBadgeBarcodeText(const vb::Value&) { return {}; }

} // namespace mdlGantroCommon
