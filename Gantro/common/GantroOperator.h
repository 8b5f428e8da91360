#pragma once
// The operator at a desk and the operator's rights. The operator is the
// account running the program (CurrentOperatorId); there is no password. The
// rights are the EmployeeSecurity row whose NTLogin is that account name.
//
// The login rule accepts, promotes or refuses the operator:
//   A  nobody has a login row yet: accepted as an administrator (level 90,
//      may change site), in memory only, with warning A
//   B  found below 90 while no login row reaches 90: promoted to 90 and
//      CanChangeSite for this run only, with warning B
//   C  not found while login rows exist: refused (always a box)
//   otherwise the row as read.
// A read that failed grants nothing: with the connection closed, or the scan
// of all rows failed while the login was not found, none of A, B or C
// applies; the result is refused and carries Failed. A login found below 90
// while the scan failed keeps its own level (no promotion). A login the scan
// sees but the look-up did not find tells that the look-up failed.
//
// Also here: the number of sites and the state of the Shift key.

#include "base/mdlWyADOUtils.h"
#include "entities/EmpSecurityEntity.h"
#include "platform/vb/Value.h"

#include <QString>

namespace mdlGantroCommon {

// ---- the rule as a pure function -------------------------------------------
// What the rule read.
struct LoginRuleFacts {
    bool ConnectionOpen = false;                  // the data file was open
    mdlGantroEntities::EmpSecurityEntity Row;     // EmpSecurityEntityGetByLogin (Loaded: found)
    bool ScanRan = false;                         // the scan of all rows ran (not for an administrator)
    bool ScanFailed = false;                      // EmpSecurityEntityGetAll marked Failed
    qint32 LoginRows = 0;                         // rows read with a non-empty NTLogin
    bool AdministratorExists = false;             // one of them at 90 or above
    bool LoginInScan = false;                     // a login row holds the login (any case)
};

enum class LoginRuleCase {
    Accepted,      // the row as read
    BootstrapA,    // no login rows: administrator in memory
    PromotedB,     // no administrator: the row promoted to 90 in memory
    RefusedC,      // login unknown while login rows exist
    ReadFailed,    // nothing could be decided: refused, Failed
};

struct LoginRuleOutcome {
    LoginRuleCase Case = LoginRuleCase::ReadFailed;
    mdlGantroEntities::EmpSecurityEntity Security; // the result as CurrentUserSecurity takes it
};

// Decides the case from what was read; login is the operator's login (Null
// reads as ""). Shows nothing.
LoginRuleOutcome LoginRuleDecide(const LoginRuleFacts& facts, const vb::Value& login);

// The box texts (the program title quoted inside).
QString LoginWarningAText();
QString LoginWarningBText();
QString LoginRefusalCText(const QString& login);
// A folder (the data file's, ending in "/") names the data whose rights could
// not be read; without one the text names the program.
QString LoginReadFailedText(const QString& folder = QString());

// ---- the procedures ------------------------------------------------------------
// The login rule on the data, without a box: reads the row and, unless it is
// an administrator, scans every row, then decides (LoginRuleDecide). What a
// desk tries before it moves to another data file. A run-time error is
// reported under "EmpSecurityEntityGetCONTROL".
LoginRuleOutcome LoginRuleRead(mdlWyADOUtils::ADOConnectionInfo& connection, const vb::Value& login);
// The same, with the boxes of its reads (a table that cannot be read, a file
// that holds no rights: the data layer's provider errors) written to the
// error log, their text included, instead of shown, for callers whose own
// box tells a failed read.
LoginRuleOutcome LoginRuleReadLogged(mdlWyADOUtils::ADOConnectionInfo& connection, const vb::Value& login);

// The login rule on the data: reads the row and, unless it is an
// administrator, scans every row; then decides (LoginRuleDecide) and shows
// the case's exclamation box (program title): A and B only with showWarnings,
// C always, the read failure only with showWarnings (and then that box
// alone, naming the data file's folder: the reads' own boxes go to the error
// log, LoginRuleReadLogged). The result has Valid
// True when the operator is accepted and Failed True when the reading failed.
// A run-time error is reported under "EmpSecurityEntityGetCONTROL".
mdlGantroEntities::EmpSecurityEntity EmpSecurityEntityGetCONTROL(mdlWyADOUtils::ADOConnectionInfo& connection,
                                                                 const vb::Value& login, bool showWarnings);

// Whether the refusal (C) and read-failure boxes of EmpSecurityEntityGetCONTROL
// write their own line in the error log, with the cause (location
// "EmpSecurityEntityGetCONTROL"). The main program switches it on at start;
// the scanning station logs every box of its start-up itself. Off until set.
void LoginBoxesLoggedSet(bool logged);

// Establishes or re-checks the operator into CurrentUserSecurity,
// CurrentUserEmployee and CurrentSiteID. With skipIfEstablished and an
// operator already accepted: nothing. A failed read at a re-check (an
// operator accepted earlier) keeps the rights and employee held; a refusal
// of an operator accepted earlier in the run calls EndRun. A site chosen
// earlier survives; an unset site becomes the employee's home site, else 1.
// Callers: MainDBOpen (login CurrentOperatorId(), True, True); the site
// chooser, the employee editor and the properties window's return
// (CurrentOperatorId(), False, False).
void GantvoLoadUserDetails(mdlWyADOUtils::ADOConnectionInfo& connection, const vb::Value& login, bool showWarnings,
                           bool skipIfEstablished);

// Forgets the operator of the data file the desk leaves: CurrentUserSecurity
// and CurrentUserEmployee back to their empty records (not accepted),
// CurrentSiteID unset. The next MainDBOpen then runs the login rule with its
// boxes on the data file it opens, as at start-up, and the site is taken
// from the operator's home site there (a site ID of another file names
// another site, or none).
void OperatorForget();

// The number of sites, at least 1 (also when the count cannot be read).
qint32 SitesGetCount(mdlWyADOUtils::ADOConnectionInfo& connection);

// A Shift key is held down now (through the key-state seam, ui/KeyState.h);
// False when the key state cannot be read.
bool IsShiftPressed();

} // namespace mdlGantroCommon
