#include "Gantro/common/GantroOperator.h"

namespace mdlGantroCommon {

LoginRuleOutcome LoginRuleDecide(const LoginRuleFacts&, const vb::Value&) { return {}; }
QString LoginWarningAText() { return {}; }
QString LoginWarningBText() { return {}; }
QString LoginRefusalCText(const QString&) { return {}; }
QString LoginReadFailedText() { return {}; }
mdlGantroEntities::EmpSecurityEntity EmpSecurityEntityGetCONTROL(mdlWyADOUtils::ADOConnectionInfo&, const vb::Value&,
                                                                 bool)
{
    return {};
}
void GantvoLoadUserDetails(mdlWyADOUtils::ADOConnectionInfo&, const vb::Value&, bool, bool) {}
qint32 SitesGetCount(mdlWyADOUtils::ADOConnectionInfo&) { return 1; }
bool IsShiftPressed() { return false; }

} // namespace mdlGantroCommon
