#pragma once
// The shell's common procedures, shared by the main program and the scanning
// station: who the operator is, the stamp of an operator's action, and the
// system's date format.

#include "base/mdlWyBaseRecords.h"
#include "platform/vb/Value.h"

#include <QString>

namespace mdlGantroCommon {

// The operator's login name: the account name of the effective user. The
// effective uid is asked at every call, so a change of account shows at once;
// the name of a uid is read from the password database once and kept for the
// run (an account renamed meanwhile shows its new name at the next start).
// Null when it cannot be read. There is no prompt either way: noPrompt is
// accepted for the callers that pass it.
vb::Value CurrentOperatorId(bool noPrompt = false);

// The stamp of an operator's action: At = now (read first), By =
// CurrentOperatorId.
mdlWyBaseRecords::AuditStamp AuditStampNow();

// The system locale's short (or long) date pattern as a Format pattern
// ("dd/mm/yyyy", "dd mmmm yyyy"); "dd/mm/yy" when the locale gives none.
QString SystemDateFormat(bool shortFormat);

} // namespace mdlGantroCommon
