#include "Gantro/common/GantroFunctions.h"

namespace mdlGantroCommon {

vb::Value FunctionADD(mdlWyADOUtils::ADOConnectionInfo&, bool& changed)
{
    changed = false;
    return vb::Value::null();
}
bool FunctionEDIT(mdlWyADOUtils::ADOConnectionInfo&, const vb::Value&) { return false; }

} // namespace mdlGantroCommon
