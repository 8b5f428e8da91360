/*
 * Tells the operator of failed reads and saves, each with the errors that came after a mark: a
 * failed read is given its mark by the caller, a failed save uses mCloseMark, so CloseMarkTake
 * must run before the save's work.
 */
#include "Gantro/visits/DialogLogicBase.h"

#include "Gantro/common/GantroDataFailure.h"
#include "Gantro/visits/DialogEndOfWork.h"

namespace GantroVisits {

DialogLogicBase::DialogLogicBase(mdlWyADOUtils::ADOConnectionInfo& connection)
    : mConnection(connection), mEventStack(std::make_unique<StackUtils>())
{
    WorkBadge = mdlGantroEntities::BadgeEntityInit();
}

DialogLogicBase::~DialogLogicBase() = default;

void DialogLogicBase::RecordUnreadShow(const QString& what, const QString& location, quint64 mark)
{
    // Set before the box, so the flag stands even if showing it raises.
    mLoadFailed = true;
    mdlGantroCommon::DataFailureBox(mConnection, mark, location,
                                    QStringLiteral("WARNING:\r\nUnable to read the ") + what + QStringLiteral("!"));
}

void DialogLogicBase::CloseMarkTake()
{
    mCloseMark = mdlGantroCommon::DataFailureMark(mConnection);
}

void DialogLogicBase::SaveFailedTell() const
{
    SaveFailedShow(mConnection, mCloseMark);
}

} // namespace GantroVisits
