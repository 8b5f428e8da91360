#include "Gantro/common/GantroSettings.h"

namespace mdlGantroCommon {

AppSettings SettingsLoad(mdlWyADOUtils::ADOConnectionInfo&) { return {}; }
bool SettingsSave(const vb::Value&, const vb::Value&, const vb::Value&, const vb::Value&, const vb::Value&,
                  const vb::Value&, const vb::Value&, const vb::Value&)
{
    return false;
}
qint32 SettingsBadgeFormatGet() { return 0; }
QString SettingsBadgeRPXFileGet() { return {}; }
qint32 SettingsRegionGet() { return 0; }
QString SettingsDataPathGet() { return {}; }
qint16 SettingsAdjustGet(const QString&) { return 0; }
qint32 InstallationSiteIDGet(mdlWyADOUtils::ADOConnectionInfo&) { return 0; }
QString RPXFilePath(const QString&) { return {}; }

} // namespace mdlGantroCommon
