// The "Security" page of the employee editor: the employee's rights as an
// operator (login, level, may change site), who may see and change them, the
// checks before they are written (a login belongs to one employee only; an
// operator is asked before changing their own login or lowering their own
// level) and the writing of the EmployeeSecurity row.
#include "Gantro/editors/frmGantroEmployeeAE.h"
#include "Gantro/editors/EditorHelpers.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/GantroAuditLabel.h"

#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "entities/EntityFrame.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QLabel>

namespace mdlGantroEditors {

using mdlGantroCommon::MainConnection;
namespace combos = mdlWyVBControlsUtilsADO;

namespace {

// One limit for two places: the typing limit of the login box and the refusal in NTLoginCheck, so
// a longer login that gets past the box is still turned down.
constexpr int kMaxLoginLength = 32;

// The levels offered, in this order.
struct Level {
    const char* name;
    qint16 level;
};
// Each level travels with its entry as item data, which is what SecurityDataFromUI reads back; the
// names are for display only.
const Level kLevels[3] = {{"Administrator", 90}, {"Standard", 75}, {"Restricted", 50}};

// The text is also a search key: SecurityLevelSelect looks for it before adding an entry, so the
// same level must always give the same text.
QString customLevelText(qint16 level)
{
    return QStringLiteral("Custom Value (") + QString::number(level) + QLatin1Char(')');
}

// The label ends at 1290 twips and the page's controls start at 1395. It is returned so that the
// caller can make the control its buddy.
QLabel* securityLabel(const QString& text, QWidget* page, int index, int top)
{
    auto* label = new QLabel(text, page);
    label->setObjectName(QStringLiteral("lblSecurity(%1)").arg(index));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(label, 0, top, 1290, 288);
    return label;
}

} // namespace

// ---- the login belongs to one employee ------------------------------------------------------

bool NTLoginCheck(mdlWyADOUtils::ADOConnectionInfo& connection, const vb::Value& employeeId, const vb::Value& login,
                  vb::Value& otherEmployeeId)
{
    // Cleared first, so a False with an ID means the login is taken, and a False with Null means
    // the check could not be completed or was refused.
    otherEmployeeId = vb::Value::null();
    // Declared outside the try so that the close after the handlers can still reach it.
    mdlWyADOUtils::RecordsetPtr rs;
    bool answer = false;
    try {
        const qint32 id = mdlWyBaseNumberUtils::NumToLong(employeeId);
        const QString name = mdlWyBaseStringUtils::StrFromVar(login).trimmed();
        // ID 0 passes, as a new employee has no ID yet. The length is measured after trimming.
        // Leaving here is early enough that no recordset has been opened.
        if (id < 0 || name.isEmpty() || name.size() > kMaxLoginLength ||
            !mdlWyADOUtils::WyADOConnectionIsOpen(connection))
            return false;
        // The login goes in as a quoted literal with its quotes doubled, all
        // the escaping a standard string literal needs on both engines; the
        // column compares without regard to case on both.
        const QString statement =
            QStringLiteral("SELECT EmployeeID, NTLogin\r\nFROM EmployeeSecurity\r\nWHERE (") +
            mdlGantroEntities::GenericREFWhereTerm(vb::Value(id), QStringLiteral("EmployeeID")) +
            QStringLiteral(" OR ") + mdlWyBaseSQLUtils::SQLText(vb::Value(name), vb::Value(QStringLiteral("NTLogIn"))) +
            QStringLiteral(")");
        // The OR also brings back the employee's own row, whatever login it holds, so the loop has
        // to test each row again. With ID 7 and login "anna", a row (7, "bob") is skipped, while
        // (9, "ANNA") sets otherEmployeeId to 9 and answers False.
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(connection, statement, mdlWyADOUtils::WyADOCursorClientStatic,
                                                      true);
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false)) {
            answer = false;
        } else {
            // The login counts as free until a row proves otherwise, so an empty result answers
            // True.
            answer = true;
            for (; !rs->eof(); rs->moveNext()) {
                const QString rowLogin = mdlWyBaseStringUtils::StrFromVar(rs->value(QStringLiteral("NTLogin")));
                const qint32 rowId = mdlWyBaseNumberUtils::NumToLong(rs->value(QStringLiteral("EmployeeID")));
                if (rowLogin.compare(name, Qt::CaseInsensitive) != 0 || rowId == id)
                    continue;
                otherEmployeeId = vb::Value(rowId);
                answer = false;
                break;
            }
        }
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("NTLoginCheck"));
        // Needed because an error while reading the rows comes after the answer was already set to
        // True.
        answer = false;
    } catch (const std::exception& e) {
        mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(5, QString::fromUtf8(e.what())), QStringLiteral("NTLoginCheck"));
        answer = false;
    }
    mdlWyADOUtils::WyADOObjectClose(rs);
    return answer;
}

// ---- the page -----------------------------------------------------------------------------

void frmGantroEmployeeAE::buildSecurityPage(QWidget* page)
{
    // The controls are only created here. DATALoadSecLevels, UISetupSecurityPage and
    // SecurityLoadCTLsFromUDT use these pointers, so the page must be built before any of them
    // runs. The page is the Qt parent and owns the controls.
    txtLogin_ = new ui::TextBox(page);
    txtLogin_->setObjectName(QStringLiteral("txtSecurity(0)"));
    placeTwips(txtLogin_, 1395, 270, 3165, 288);
    EditorSetTypingLimit(*txtLogin_, kMaxLoginLength);
    securityLabel(QStringLiteral("NT Login: "), page, 0, 270)->setBuddy(txtLogin_);

    cboLevel_ = new ui::ComboBox(page);
    cboLevel_->setObjectName(QStringLiteral("cboSecurity(1)"));
    placeTwips(cboLevel_, 1395, 750, 2220, 315);
    securityLabel(QStringLiteral("Auth. Level: "), page, 1, 750)->setBuddy(cboLevel_);

    // The box carries no text of its own; its caption is a separate label, to line up with the two
    // above.
    chkChangeSite_ = new ui::CheckBox(QString(), page);
    chkChangeSite_->setObjectName(QStringLiteral("chkSecurity(2)"));
    placeTwips(chkChangeSite_, 1395, 1260, 240, 285);
    QLabel* changeSite = securityLabel(QStringLiteral("Can Change Site: "), page, 2, 1260);
    changeSite->setBuddy(chkChangeSite_);
    // The longest label of the page in the room the layout leaves it.
    QFont narrow = changeSite->font();
    narrow.setPointSizeF(7);
    changeSite->setFont(narrow);

    lblUpdated_[1] = new QLabel(page);
    lblUpdated_[1]->setObjectName(QStringLiteral("lblUpdated(1)"));
    lblUpdated_[1]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(lblUpdated_[1], 0, 0, 2625, 465);
    AuditLabelSet(*lblUpdated_[1], mdlWyBaseRecords::AuditStampInit());
}

void frmGantroEmployeeAE::DATALoadSecLevels()
{
    // This also drops any custom entry added by SecurityLevelSelect, so the employee's level has
    // to be selected again after a reload.
    cboLevel_->clear();
    for (const Level& l : kLevels)
        cboLevel_->addEntry(QString::fromLatin1(l.name), l.level);
    cboLevel_->setCurrentIndex(-1);
}

// Selects the level's entry; a level between 1 and 99 that none holds gets
// its custom entry; any other level leaves no entry chosen.
void frmGantroEmployeeAE::SecurityLevelSelect(qint16 level)
{
    combos::VBComboSyncEntry(*cboLevel_, vb::Value(qint32(level)));
    // Level 60, for example, matches none of the three entries: "Custom Value (60)" is reused if
    // an earlier call added it, otherwise it is added with 60 as its data. Level 0 stays
    // unselected.
    if (cboLevel_->currentIndex() < 0 && level >= 1 && level <= 99) {
        const QString custom = customLevelText(level);
        int index = cboLevel_->findText(custom);
        if (index < 0) {
            cboLevel_->addEntry(custom, level);
            // Relies on addEntry placing the new entry last, so the list must not be sorted.
            index = cboLevel_->count() - 1;
        }
        cboLevel_->setCurrentIndex(index);
    }
}

// Needs the employee ID and the operator's current rights to be in place. Level 90 gets the page
// unlocked on any record; level 75 gets it locked on their own record and loses the tab on
// another's.
void frmGantroEmployeeAE::UISetupSecurityPage()
{
    const qint16 level = mdlGantroCommon::CurrentUserSecurity.SecLevel;
    // Here the ID must be above 0, otherwise an operator with ID 0 would be taken for the owner of
    // a new employee's record. SecurityDataValidate asks without that condition.
    const bool own = isOwnRecord(true);
    if (own || level >= 90) {
        securityShown_ = true;
        securityLocked_ = level < 90;
        txtLogin_->setLocked(securityLocked_);
        cboLevel_->setLocked(securityLocked_);
        chkChangeSite_->setEnabled(!securityLocked_);
    } else {
        securityShown_ = false;
        securityLocked_ = true;
        txtLogin_->setLocked(true);
        cboLevel_->setLocked(true);
        chkChangeSite_->setEnabled(false);
        // Only the tab may go: the controls are used again just below and must outlive it.
        PageRemoveTab(1);
    }
    combos::ControlLockFromData(nullptr, *txtLogin_);
    combos::ControlLockFromData(nullptr, *cboLevel_);
}

// The level list must be filled first. With an empty list even level 75 would be entered as
// "Custom Value (75)".
void frmGantroEmployeeAE::SecurityLoadCTLsFromUDT()
{
    EditorLoadText(*txtLogin_, rights_.NTLogin);
    SecurityLevelSelect(rights_.SecLevel);
    chkChangeSite_->setChecked(rights_.CanChangeSite);
    AuditLabelSet(*lblUpdated_[1], rights_.Updated);
}

// Overwrites just the three editable fields; the employee ID, the Loaded flag and the stamps stay
// as read, and SecurityDataSave depends on them.
void frmGantroEmployeeAE::SecurityDataFromUI()
{
    rights_.NTLogin = txtLogin_->text();
    rights_.SecLevel = qint16(vb::CLng(combos::VBComboItemDataGet(*cboLevel_, vb::Value(0))));
    rights_.CanChangeSite = chkChangeSite_->isChecked();
    // Valid is only ever raised here; a page left blank keeps the flag it had.
    if (!rights_.NTLogin.isEmpty() || rights_.SecLevel > 0 || rights_.CanChangeSite)
        rights_.Valid = true;
}

// Compares the two records, not the controls, so SecurityDataFromUI must have run for typed
// changes to count.
bool frmGantroEmployeeAE::SecurityDataIsDirty()
{
    return EditorTextsDiffer(rights_.NTLogin, loadedRights_.NTLogin) || rights_.SecLevel != loadedRights_.SecLevel ||
           rights_.CanChangeSite != loadedRights_.CanChangeSite;
}

bool frmGantroEmployeeAE::SecurityDataValidate()
{
    const QString eol = QStringLiteral("\r\n");
    const QString login = rights_.NTLogin;
    // Without a login the employee is no operator, so a missing level is accepted too.
    if (login.isEmpty())
        return true;
    // The operator's own record: the IDs equal, none needing to be above 0
    // (an operator accepted without an employee of their own has ID 0, as
    // a new employee has).
    const bool own = isOwnRecord(false);
    QString problem;

    vb::Value other;
    if (!NTLoginCheck(MainConnection, vb::Value(rights_.EmployeeID), vb::Value(login), other)) {
        // This general wording stays when the check gave no ID or the other employee's row could
        // not be read.
        QString name = QStringLiteral("another employee");
        if (mdlGantroEntities::GenericREFIsSet(other)) {
            const mdlGantroEntities::EmployeeEntity e = mdlGantroEntities::EmployeeEntityGet(
                MainConnection, mdlWyBaseNumberUtils::NumToLong(other), false);
            if (e.Valid)
                name = QLatin1Char('\'') + e.EmpName + QLatin1Char('\'');
        }
        problem = QStringLiteral("NT Login '") + login + QStringLiteral("' already used by ") + name +
                  QStringLiteral(".") + eol;
    }
    // Each check from here on runs only while no problem is found, so the operator sees one
    // message at a time and is not questioned about a login already refused. A refusal puts the
    // old login back in both the record and the box, so that they stay in step.
    if (problem.isEmpty() && own && EditorTextsDiffer(login, loadedRights_.NTLogin)) {
        const int answer = ui::MsgBox(QStringLiteral("Are you sure you wish to change your own NT login?"),
                                      ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        if (answer != ui::vbYes) {
            problem = QStringLiteral("Cannot change your own NT Login") + eol;
            rights_.NTLogin = loadedRights_.NTLogin;
            EditorLoadText(*txtLogin_, loadedRights_.NTLogin);
        }
    }
    // Accepts 1 to 99, the range for which SecurityLevelSelect makes custom entries; the two must
    // change together.
    if (problem.isEmpty() && (rights_.SecLevel <= 0 || rights_.SecLevel >= 100))
        problem = QStringLiteral("Invalid authorisation level") + eol;
    // Going from 90 to 75 asks, going up does not. As with the login, a refusal restores record
    // and list together.
    if (problem.isEmpty() && own && rights_.SecLevel < loadedRights_.SecLevel) {
        const int answer = ui::MsgBox(QStringLiteral("Are you sure you wish to lower your own authorisation level"),
                                      ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        if (answer != ui::vbYes) {
            problem = QStringLiteral("Cannot lower your own authorisation level") + eol;
            rights_.SecLevel = loadedRights_.SecLevel;
            SecurityLevelSelect(loadedRights_.SecLevel);
        }
    }
    if (problem.isEmpty())
        return true;
    ui::MsgBox(ValidationBoxText(problem), ui::vbExclamation, QStringLiteral("Add/Edit Employee (Security)"));
    return false;
}

// For a new employee the Employees row must be written first, since the ID for the new rights row
// is taken from employee_.
bool frmGantroEmployeeAE::SecurityDataSave()
{
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    mdlGantroEntities::EmpSecurityEntity result;
    // Loaded tells whether a rights row exists: if so it is updated with a fresh stamp, otherwise
    // one is created.
    if (rights_.Loaded) {
        result = mdlGantroEntities::EmpSecurityEntitySet(MainConnection, rights_, mdlGantroCommon::AuditStampNow());
    } else {
        rights_.EmployeeID = employee_.EmployeeID;
        rights_.Created = mdlGantroCommon::AuditStampNow();
        result = mdlGantroEntities::EmpSecurityEntityCreate(MainConnection, rights_);
    }
    // On failure loadedRights_ is left alone, so the edits still count as unsaved and a further OK
    // can try again.
    if (!result.Valid || result.Failed)
        return false;
    dataChanged_ = true;
    // Both copies take the stored row, so SecurityDataIsDirty finds no difference and later edits
    // are measured against what was written.
    rights_ = result;
    loadedRights_ = result;
    return true;
}

} // namespace mdlGantroEditors
