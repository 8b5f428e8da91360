#pragma once
// The text of a badge's barcode, printed on the badge and read back by the
// scanning station: "GTOB" + the badge ID as "000000" + "-" + the
// installation's number (CurrentSettings.InstallationSiteID) as "000000".

#include "platform/vb/Value.h"

#include <QString>

namespace mdlGantroCommon {

// "GTOB000123-000001" for badge 123 of installation 1.
QString RPTBadgeBarcodeText(const vb::Value& badgeId);

} // namespace mdlGantroCommon
