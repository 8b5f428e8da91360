#include "Gantro/common/GantroVisitLogouts.h"

namespace mdlGantroCommon {

vb::Value SystemAutoLogoutGet(mdlWyADOUtils::ADOConnectionInfo&) { return vb::Value::null(); }
vb::Value SuspectStillInGet(mdlWyADOUtils::ADOConnectionInfo&) { return vb::Value::null(); }
bool GantroVisitLogoutsCheck(mdlWyADOUtils::ADOConnectionInfo&, qint32, qint32, bool) { return false; }
void SystemSettingsCachesReset() {}

} // namespace mdlGantroCommon
