/*
 * Answers who the operator is and what date pattern the system uses, and builds the audit stamp
 * from the clock and that same operator look-up.
 */
#include "Gantro/common/mdlGantroCommon.h"

#include "base/mdlWyBaseLocaleUtils.h"
#include "platform/os/Account.h"
#include "platform/ui/Clock.h"

namespace mdlGantroCommon {

vb::Value CurrentOperatorId(bool /*noPrompt*/)
{
    const QString login = os::userName();
    // An empty name becomes Null, not blank text, so AuditLabelCaption can leave out the "by"
    // part.
    if (login.isEmpty())
        return vb::Value::null();
    return vb::Value(login);
}

mdlWyBaseRecords::AuditStamp AuditStampNow()
{
    mdlWyBaseRecords::AuditStamp stamp;
    stamp.At = vb::Value(ui::Now());
    stamp.By = CurrentOperatorId();
    return stamp;
}

QString SystemDateFormat(bool shortFormat)
{
    using namespace mdlWyBaseLocaleUtils;
    const QString pattern = GetUserLocaleInfo(GetSystemDefaultLCID(), shortFormat ? LOCALE_SSHORTDATE : LOCALE_SLONGDATE);
    return pattern.isEmpty() ? QStringLiteral("dd/mm/yy") : pattern;
}

} // namespace mdlGantroCommon
