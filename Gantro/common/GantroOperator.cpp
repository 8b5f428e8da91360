/*
 * Decides who may work at the desk and keeps the answer in the run-wide operator variables.
 * Control runs from GantvoLoadUserDetails through EmpSecurityEntityGetCONTROL, which shows or logs
 * the boxes, to LoginRuleRead, which gathers facts from the database, and on to LoginRuleDecide,
 * which turns those facts into a case and a security record without touching data or globals.
 * Errors on the way are collected in an ErrTrap and reported after the steps. The site count and
 * the Shift test at the end stand apart from this path.
 */
#include "Gantro/common/GantroOperator.h"

#include "Gantro/common/GantroDataFailure.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroLoggedBoxes.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/EmployeeEntity.h"
#include "entities/EntityFrame.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/PromptHold.h"

namespace mdlGantroCommon {

using namespace mdlWyADOUtils;
using mdlGantroEntities::CRLF;
using mdlGantroEntities::EmpSecurityEntity;

namespace {

// Both the threshold that makes a row an administrator and the level that cases A and B grant.
constexpr qint16 kAdministratorLevel = 90;

bool& loginBoxesLogged()
{
    static bool logged = false;
    return logged;
}

QString loginText(const vb::Value& login)
{
    // A login that cannot be turned into text reads as "" instead of raising; LoginRuleRead then
    // skips the comparison with the scanned rows.
    try {
        return mdlWyBaseStringUtils::StrFromVar(login);
    } catch (const std::exception&) {
        return QString();
    }
}

// Whether two logins are the same as the look-up compares them: letters A to
// Z without regard to case (the narrowest of the two engines' rules, so the
// scan never claims a match the look-up could not make).
bool sameLogin(const QString& a, const QString& b)
{
    // The equal length lets the loop index both texts with one counter.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a[i], y = b[i];
        if (x == y)
            continue;
        // Only pairs of ASCII letters are folded: "ANNA" equals "anna", while "É" and "é" count as
        // different.
        const bool asciiLetters = x.unicode() < 128 && y.unicode() < 128 && x.isLetter() && y.isLetter();
        if (!asciiLetters || x.toLower() != y.toLower())
            return false;
    }
    return true;
}

// The folder of the connection's data file, ending in "/"; "" when it has none.
QString dataFolderOf(const ADOConnectionInfo& connection)
{
    if (!connection.MDBName.isString())
        return QString();
    const QString file = connection.MDBName.stringValue();
    // For "/data/x.mdb" the last slash is at 5, so the first 6 characters, "/data/", are kept.
    // Without a slash lastIndexOf gives -1 and the result is "".
    return file.left(file.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// ---- the rule ----------------------------------------------------------------------

LoginRuleOutcome LoginRuleDecide(const LoginRuleFacts& facts, const vb::Value& login)
{
    LoginRuleOutcome out;
    // The record shared by RefusedC and ReadFailed; the latter also sets Failed, by which
    // GantvoLoadUserDetails tells "refused" from "could not be read".
    EmpSecurityEntity refused = mdlGantroEntities::EmpSecurityEntityInit();
    refused.Valid = false;

    auto readFailed = [&] {
        out.Case = LoginRuleCase::ReadFailed;
        out.Security = refused;
        out.Security.Failed = true;
        return out;
    };
    // Overwrites the whole outcome with the row, so anything that differs from the row has to be
    // set after this call, as the promotion below does.
    auto asRead = [&] {
        out.Case = LoginRuleCase::Accepted;
        out.Security = facts.Row;
        out.Security.Valid = true;
        out.Security.Failed = false;
        return out;
    };

    if (!facts.ConnectionOpen)
        return readFailed();
    const bool found = facts.Row.Loaded;
    // Tested before the scan facts are looked at, because LoginRuleRead runs no scan for an
    // administrator.
    if (found && facts.Row.SecLevel >= kAdministratorLevel)
        return asRead();

    // Below here the answer rests on the scan of every row: a scan that did
    // not run or failed cannot tell an empty table from an unreadable one.
    const bool scanSound = facts.ScanRan && !facts.ScanFailed;
    if (!found) {
        // The look-up found nothing, yet the scan holds the login: the
        // look-up failed, and nothing can be concluded from it.
        if (!scanSound || facts.LoginInScan)
            return readFailed();
        // Reached only with a sound scan. Zero login rows means nobody could be let in by a row,
        // so the operator gets level 90 in memory; nothing is written to the database.
        if (facts.LoginRows == 0) {
            out.Case = LoginRuleCase::BootstrapA;
            out.Security = mdlGantroEntities::EmpSecurityEntityInit();
            out.Security.Valid = true;
            out.Security.NTLogin = loginText(login);
            out.Security.SecLevel = kAdministratorLevel;
            out.Security.CanChangeSite = true;
            return out;
        }
        out.Case = LoginRuleCase::RefusedC;
        out.Security = refused;
        return out;
    }
    // Found below 90: promoted only when the scan showed for certain that no
    // administrator exists.
    if (scanSound && !facts.AdministratorExists) {
        // asRead sets the case to Accepted and copies the row's level, so the case, level and site
        // right are replaced afterwards. A row at 50 leaves here at 90, with its other fields as
        // read.
        asRead();
        out.Case = LoginRuleCase::PromotedB;
        out.Security.SecLevel = kAdministratorLevel;
        out.Security.CanChangeSite = true;
        return out;
    }
    // Either an administrator exists or the scan was not sound; in both cases a row at 50 stays at
    // 50.
    return asRead();
}

QString LoginWarningAText()
{
    return QStringLiteral("There are no employees setup with login rights to '") + ui::programTitle()
        + QStringLiteral("'.") + CRLF() + CRLF() + QStringLiteral("Whilst there are none, all attempts to login will be allowed")
        + QStringLiteral(", and be given administrative rights.");
}

QString LoginWarningBText()
{
    return QStringLiteral("There are no users setup with administrative rights to '") + ui::programTitle()
        + QStringLiteral("'.") + CRLF() + CRLF()
        + QStringLiteral("While this situation remains, all valid logins be given administrative rights.");
}

QString LoginRefusalCText(const QString& login)
{
    return QStringLiteral("Login ID '") + login + QStringLiteral("' is not known to '") + ui::programTitle()
        + QStringLiteral("'") + CRLF() + CRLF()
        + QStringLiteral("If you require access, you need an existing user with adminstrative rights to allow you access!")
        + CRLF() + CRLF() + QStringLiteral("This program will now close!");
}

QString LoginReadFailedText(const QString& folder)
{
    if (!folder.isEmpty())
        return QStringLiteral("Unable to read the login rights of the data in '") + folder + QStringLiteral("'.");
    return QStringLiteral("Unable to read the login rights of '") + ui::programTitle() + QStringLiteral("'.");
}

LoginRuleOutcome LoginRuleRead(ADOConnectionInfo& connection, const vb::Value& login)
{
    LoginRuleFacts facts;
    ErrTrap trap;
    facts.ConnectionOpen = WyADOConnectionIsOpen(connection);
    const QString loginName = loginText(login);
    if (facts.ConnectionOpen) {
        // After a failed look-up the row is emptied, so it counts as not found and the scan still
        // runs; ScanFailed is then set below, which makes LoginRuleDecide answer ReadFailed rather
        // than A or C.
        bool lookedUp = trap.step([&] { facts.Row = mdlGantroEntities::EmpSecurityEntityGetByLogin(connection, login); });
        if (!lookedUp)
            facts.Row = mdlGantroEntities::EmpSecurityEntityInit();
        const bool administrator = facts.Row.Loaded && facts.Row.SecLevel >= kAdministratorLevel;
        if (!administrator) {
            facts.ScanRan = true;
            const bool scanned = trap.step([&] {
                const QList<EmpSecurityEntity> all = mdlGantroEntities::EmpSecurityEntityGetAll(connection);
                // An empty list counts as a failed scan, so case A needs a list whose first entry
                // is not marked Failed, even when none of its entries holds a login.
                facts.ScanFailed = all.isEmpty() || all.first().Failed;
                for (const EmpSecurityEntity& row : all) {
                    // Rows without a login cannot be used to log in, so a row at level 90 with an
                    // empty NTLogin does not count as an administrator and does not prevent case A
                    // or B.
                    if (!row.Loaded || row.NTLogin.isEmpty())
                        continue;
                    ++facts.LoginRows;
                    if (row.SecLevel >= kAdministratorLevel)
                        facts.AdministratorExists = true;
                    if (!loginName.isEmpty() && sameLogin(row.NTLogin, loginName))
                        facts.LoginInScan = true;
                }
            });
            // A scan that broke off midway may have counted some rows already; the mark keeps
            // those partial facts from being taken for the whole table.
            if (!scanned || !lookedUp)
                facts.ScanFailed = true;
        }
    }
    if (trap.failed())
        trap.report(QStringLiteral("EmpSecurityEntityGetCONTROL"));
    return LoginRuleDecide(facts, login);
}

LoginRuleOutcome LoginRuleReadLogged(ADOConnectionInfo& connection, const vb::Value& login)
{
    // Must stay in scope during the read, since the boxes are diverted only while this object
    // lives. It uses BoxTextToErrorLog, not BoxToErrorLog, so that boxes with a log line of their
    // own still leave their text.
    ui::UnattendedPrompts logged(
        [](const ui::MessageBoxRequest& box) { BoxTextToErrorLog(box, ui::programTitle()); });
    return LoginRuleRead(connection, login);
}

EmpSecurityEntity EmpSecurityEntityGetCONTROL(ADOConnectionInfo& connection, const vb::Value& login, bool showWarnings)
{
    // Taken before the reads, because the ReadFailed case hands it to DataFailureLog together with
    // the connection.
    const quint64 mark = DataFailureMark(connection);
    // Where a failed read is told by the rule's own box, the reads' boxes
    // would only come before it, raw: they go to the log.
    const LoginRuleOutcome outcome = showWarnings ? LoginRuleReadLogged(connection, login) : LoginRuleRead(connection, login);
    const QString loginName = loginText(login);
    const QString title = ui::programTitle();
    // The switch only tells the operator and the log about the case; the record returned was
    // settled by LoginRuleDecide.
    switch (outcome.Case) {
    case LoginRuleCase::BootstrapA:
        if (showWarnings)
            ui::MsgBox(LoginWarningAText(), ui::vbExclamation, title);
        break;
    case LoginRuleCase::PromotedB:
        if (showWarnings)
            ui::MsgBox(LoginWarningBText(), ui::vbExclamation, title);
        break;
    case LoginRuleCase::RefusedC:
        // The keeper learns from the log who was turned away, and that the
        // rights were read (no engine failed): the login has no row.
        if (loginBoxesLogged())
            DataFailureLog(vb::RuntimeError(vb::errPermissionDenied,
                                            QStringLiteral("No EmployeeSecurity row has the NTLogin '") + loginName
                                                + QStringLiteral("'"),
                                            title),
                           QStringLiteral("EmpSecurityEntityGetCONTROL"), LoginRefusalCText(loginName));
        ui::MsgBox(LoginRefusalCText(loginName), ui::vbExclamation, title);
        break;
    case LoginRuleCase::ReadFailed:
        // Logged without regard to showWarnings, so a silent re-check that fails still leaves its
        // line.
        if (loginBoxesLogged())
            DataFailureLog(connection, mark, QStringLiteral("EmpSecurityEntityGetCONTROL"),
                           LoginReadFailedText(dataFolderOf(connection)));
        if (showWarnings)
            ui::MsgBox(LoginReadFailedText(dataFolderOf(connection)), ui::vbExclamation, title);
        break;
    case LoginRuleCase::Accepted:
        break;
    }
    return outcome.Security;
}

void LoginBoxesLoggedSet(bool logged)
{
    loginBoxesLogged() = logged;
}

void GantvoLoadUserDetails(ADOConnectionInfo& connection, const vb::Value& login, bool showWarnings,
                           bool skipIfEstablished)
{
    ErrTrap trap;
    if (skipIfEstablished && CurrentUserSecurity.Valid)
        return;
    // Has to be read before CurrentUserSecurity is overwritten; both the keeping of held rights
    // and the end of the run depend on it.
    const bool acceptedBefore = CurrentUserSecurity.Valid;
    EmpSecurityEntity result = mdlGantroEntities::EmpSecurityEntityInit();
    // Starts as a failed read: if the step below raises, the result counts as unreadable and not
    // as a refusal, so the run is not ended by mistake.
    result.Failed = true;
    trap.step([&] { result = EmpSecurityEntityGetCONTROL(connection, login, showWarnings); });

    // A re-check that could not read the rights changes nothing: the operator
    // keeps what was held, neither more nor less.
    const bool keepHeld = result.Failed && acceptedBefore;
    // With level 50 held, a failed re-check leaves 50 in force. At a first login nothing is held,
    // so the failed, not accepted record is stored.
    if (!keepHeld) {
        CurrentUserSecurity = result;
        if (CurrentUserSecurity.Loaded) {
            trap.step([&] {
                CurrentUserEmployee =
                    mdlGantroEntities::EmployeeEntityGet(connection, CurrentUserSecurity.EmployeeID, false);
            });
            // Only an unset site is filled in, so a site the operator chose earlier outlasts a
            // re-check.
            if (CurrentSiteID <= 0)
                trap.step([&] { CurrentSiteID = mdlWyBaseNumberUtils::NumToLong(CurrentUserEmployee.HomeSite.ID); });
        } else if (CurrentUserSecurity.Valid) {
            // Accepted without a row, as in case A: there is no employee to read, so a record is
            // made up whose name shows the login, such as "Login 'anna'".
            trap.step([&] {
                mdlGantroEntities::EmployeeEntity employee = mdlGantroEntities::EmployeeEntityInit();
                employee.Valid = true;
                employee.EmpName = QStringLiteral("Login '") + loginText(login) + QStringLiteral("'");
                CurrentUserEmployee = employee;
            });
        } else if (acceptedBefore && !result.Failed) {
            // An operator accepted earlier is now refused: the refusal box
            // said the program closes, and so it does.
            EndRun();
        }
    }
    // Reached on every path but the early return, also after EndRun, which returns to its caller
    // when an event loop is running or a replaced handler returns.
    if (CurrentSiteID <= 0)
        CurrentSiteID = 1;
    if (trap.failed())
        trap.report(QStringLiteral("GantvoLoadUserDetails"));
}

void OperatorForget()
{
    // With Valid gone, the next GantvoLoadUserDetails sees no operator accepted before, so a
    // refusal on the next data file does not call EndRun.
    CurrentUserSecurity = mdlGantroEntities::EmpSecurityEntityInit();
    CurrentUserEmployee = mdlGantroEntities::EmployeeEntityInit();
    CurrentSiteID = 0;
}

qint32 SitesGetCount(ADOConnectionInfo& connection)
{
    qint32 count = 0;
    bool counted = false;
    RecordsetPtr rs;
    ErrTrap trap(ErrTrap::StopAtFirst);
    trap.step([&] {
        rs = WyADORecordsetGetReadOnly(connection,
                                       QStringLiteral("SELECT COUNT(*) AS CountOfSites") + CRLF() + QStringLiteral("FROM Sites"),
                                       WyADOCursorServerForwardOnly, true);
    });
    if (!trap.failed() && WyADORecordsetIsOpen(rs, false)) {
        counted = true;
        trap.step([&] {
            // A result without rows leaves the count at 0, which the last line turns into 1.
            while (!rs->eof()) {
                count += mdlWyBaseNumberUtils::NumToLong(rs->value(QStringLiteral("CountOfSites")));
                rs->moveNext();
            }
        });
    }
    // Closed before the error check, so that a failure while reading does not leave the recordset
    // open.
    WyADOObjectClose(rs);
    if (trap.failed()) {
        trap.report(QStringLiteral("SitesGetCount"));
        return 1;
    }
    return counted && count >= 1 ? count : 1;
}

bool IsShiftPressed()
{
    const std::optional<Qt::KeyboardModifiers> state = ui::keyboardModifiers();
    // Other modifiers do not matter: Ctrl+Shift counts as Shift too.
    return state && state->testFlag(Qt::ShiftModifier);
}

} // namespace mdlGantroCommon
