/*
 * Zero-fills the badge ID and the installation number with one shared pattern and joins them, so
 * both halves of the barcode keep the same layout.
 */
#include "Gantro/common/GantroBadgeBarcode.h"

#include "Gantro/common/GantroGlobals.h"
#include "platform/vb/Format.h"

namespace mdlGantroCommon {

QString RPTBadgeBarcodeText(const vb::Value& badgeId)
{
    const QString pattern = QStringLiteral("000000");
    return QStringLiteral("GTOB") + vb::Format(badgeId, pattern) + QStringLiteral("-")
        + vb::Format(vb::Value(CurrentSettings.InstallationSiteID), pattern);
}

} // namespace mdlGantroCommon
