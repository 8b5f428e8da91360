#pragma once
// The employee editor: adds, edits or shows one employee of the organisation
// on two tab pages, "Details" (name, department, extensions, class, finish
// date, home site, daily hours and automatic logout) and "Security" (the
// employee's rights as an operator: login, level, whether they may change
// the site). Opened through LaunchEmployeeAE; it writes the Employees row and
// the EmployeeSecurity row one after another through the entity layer, and
// never unloads itself: it hides and the launcher reads it and deletes it.
//
// Who may change what: below level 75 the details are read-only whatever the
// caller asked. The Security page is shown to an administrator (level 90 or
// more), who may change anyone's rights, also in a dialog opened read-only;
// any other operator sees only their own rights, locked, and no Security tab
// on anyone else's record.
//
// The rows are written without a transaction: when the employee row was
// created and the rights row then failed, the dialog already holds the new
// employee as loaded, so a second OK writes only the rights row.
//
// The operator is re-read when the dialog opens, so a change of rights made
// since start-up counts from here on (and a login taken away ends the run).

#include "Gantro/editors/EditorCloseSequence.h"
#include "base/mdlWyADOUtils.h"
#include "entities/EmpSecurityEntity.h"
#include "entities/EmployeeEntity.h"
#include "platform/vb/Value.h"

#include <array>

class QLabel;
class QTabWidget;
class QWidget;

namespace ui {
class CheckBox;
class ComboBox;
class DataControl;
class DateInput;
class DropDownList;
class NumberInput;
class TextBox;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlGantroEditors {

// True when no other employee's rights row holds the login (trimmed,
// compared without regard to case); otherEmployeeId := Null, then the other
// employee's ID when one was found. Fails closed: a negative ID, a blank
// login or one longer than 32 characters, a closed connection, a query that
// cannot be opened or a trapped error (reported under "NTLoginCheck") all
// answer False.
bool NTLoginCheck(mdlWyADOUtils::ADOConnectionInfo& connection, const vb::Value& employeeId, const vb::Value& login,
                  vb::Value& otherEmployeeId);

class frmGantroEmployeeAE : public EditorDialog, public EditorCloseSteps {
    Q_OBJECT
public:
    // Creates the window and runs its load handler: opens the data file,
    // re-reads the operator, then builds the pages and their lists.
    explicit frmGantroEmployeeAE(QWidget* parent = nullptr);
    ~frmGantroEmployeeAE() override;

    // Stores the ID unchanged (Null: a new employee), then reads the employee
    // and its rights, decides the Security page and fills the controls.
    vb::Value EmployeeID() const { return employeeId_; }
    void setEmployeeID(const vb::Value& id);
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool on) { dataChanged_ = on; }
    // The stored flag for an operator of level 75 or more; True below.
    bool ReadOnly() const;
    void setReadOnly(bool on);

    void OKClicked();
    void CancelClicked();
    // The close: True when the dialog may close (hide: and has hidden).
    bool EmployeeFormClose(bool hide, bool ask);

    // "View Employee - " + name, "Add Employee" or "Edit Employee - " + name.
    static QString EmployeeCaptionGet(bool readOnly, const vb::Value& employeeId, const QString& name);
    // The tab pages' keys: "Details-0", "Security-1"; the index of a key (-1
    // without a "-").
    static QString PageKeyFromIndex(int index);
    static int PageIndexFromKey(const QString& key);

    // The state of the Security page: shown at all, and locked.
    bool securityPageShown() const { return securityShown_; }
    bool securityPageLocked() const { return securityLocked_; }

    // The records, for the launcher and tests.
    const mdlGantroEntities::EmployeeEntity& workingEmployee() const { return employee_; }
    const mdlGantroEntities::EmployeeEntity& loadedEmployee() const { return loadedEmployee_; }
    const mdlGantroEntities::EmpSecurityEntity& workingRights() const { return rights_; }
    const mdlGantroEntities::EmpSecurityEntity& loadedRights() const { return loadedRights_; }

    QTabWidget* tabs() const { return tabEmployee_; }

    // EditorCloseSteps
    bool editorDataIsDirty() override;
    bool editorDataValidate() override;
    bool editorDataSave() override;
    QString editorCaption() const override;
    void editorHide() override;

protected:
    void closeBoxRequested() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- window and Details page ----
    void buildWindow();
    void buildDetailsPage(QWidget* page);
    void UISetupForm();
    void UISetupTabStrip();
    void UISetupPages();
    void UISetupControls();
    void UISetupReadOnly();
    void DATALoadSites();
    void DATALoadEmpClasses();
    void PageShow(const QString& key, bool update);
    void PageRemoveTab(int index);
    void EmployeeDataLoad();
    void EmployeeLoadCTLsFromUDT();
    void EmployeeDataFromUI();
    bool EmployeeDataIsDirty();
    bool EmployeeDataValidate();
    bool EmployeeDataCreate();
    bool EmployeeDataUpdate();
    void classKeyDown(int& keyCode, int shift);
    void siteItemChange();
    void repositionStrip();
    bool isOwnRecord(bool needPositiveId) const;

    // ---- Security page (its own source file) ----
    void buildSecurityPage(QWidget* page);
    void DATALoadSecLevels();
    void SecurityLevelSelect(qint16 level);
    void UISetupSecurityPage();
    void SecurityLoadCTLsFromUDT();
    void SecurityDataFromUI();
    bool SecurityDataIsDirty();
    bool SecurityDataValidate();
    bool SecurityDataSave();

    vb::Value employeeId_ = vb::Value::null();
    bool readOnly_ = true;
    bool dataChanged_ = false;
    bool loading_ = false;
    bool securityShown_ = true;
    bool securityLocked_ = true;
    bool employeeChanged_ = false;
    bool rightsChanged_ = false;
    mdlGantroEntities::EmployeeEntity employee_;
    mdlGantroEntities::EmployeeEntity loadedEmployee_;
    mdlGantroEntities::EmpSecurityEntity rights_;
    mdlGantroEntities::EmpSecurityEntity loadedRights_;

    QTabWidget* tabEmployee_ = nullptr;
    std::array<QWidget*, 2> fmePages_{};
    std::array<ui::TextBox*, 7> txtDetails_{};   // 0 to 6
    std::array<QLabel*, 12> lblDetails_{};       // the label of each control 0 to 11
    ui::ComboBox* cboClass_ = nullptr;           // cboDetails(7)
    ui::DateInput* tdbDate_ = nullptr;           // tdbDate(8)
    ui::DataControl* datSite_ = nullptr;
    ui::DropDownList* tdbSite_ = nullptr;        // tdbSite(9)
    ui::NumberInput* tdbHours_ = nullptr;        // tdbGTNum(10)
    ui::NumberInput* tdbAutoLogout_ = nullptr;   // tdbGTNum(11)
    std::array<QLabel*, 2> lblUpdated_{};
    ui::TextBox* txtLogin_ = nullptr;            // txtSecurity(0)
    ui::ComboBox* cboLevel_ = nullptr;           // cboSecurity(1)
    ui::CheckBox* chkChangeSite_ = nullptr;      // chkSecurity(2)
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
};

} // namespace mdlGantroEditors
