#include "Gantro/visits/DialogLogicBase.h"

namespace GantroVisits {

DialogLogicBase::DialogLogicBase(mdlWyADOUtils::ADOConnectionInfo& connection)
    : mConnection(connection), mEventStack(std::make_unique<StackUtils>())
{
    WorkBadge = mdlGantroEntities::BadgeEntityInit();
}

DialogLogicBase::~DialogLogicBase() = default;

} // namespace GantroVisits
