#pragma once
// Badge housekeeping that both programs run outside the entity records: the
// expiry check, the printed mark and the use count. None of them raises to
// its caller; a trapped error is reported with a box and a log line under the
// procedure's own name.

#include "base/mdlWyADOUtils.h"
#include "platform/vb/Value.h"

namespace mdlGantroCommon {

// Marks expired every unexpired badge whose ExpiresAt lies before today at
// midnight or that is flagged ToBeExpired; only the visitor's badges when a
// visitor ID of 1 or more is given. Each is stamped "Automatic" with the time
// the check started. Returns how many this check expired: a badge another
// desk or the scanning station expired in the meantime is skipped without a
// word and not counted; a badge that cannot be saved is passed over (not
// counted), the others are still expired, and the error is reported once at
// the end; a query that cannot be opened gives 0.
qint32 GantroBadgesExpiredCheck(mdlWyADOUtils::ADOConnectionInfo& connection,
                                const vb::Value& visitorId = vb::Value::missing());

// Sets BadgePrinted on a badge not yet marked; True when the statement ran
// (whether or not a row changed), False when the connection is not open and
// cannot be opened (MainDBOpen) or the statement failed.
bool GantroBadgeSetPrinted(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 badgeId);

// Adds one to the badge's UsageCount in one statement, so uses counted at
// the same time by several desks are all kept. True when the statement ran.
bool GantroBadgeIncrementUsage(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 badgeId);

} // namespace mdlGantroCommon
