#pragma once
// The visitor editor: adds, edits or shows one visitor of one company (name,
// address, contact details, special needs, and whether the visitor is
// barred). The visit and booking dialogs open it for a company they chose:
// they set DataChanged and ReadOnly False, then CompanyID, then VisitorID
// (which builds the window and loads the visitor), show it modally, read
// DataChanged and VisitorID after it has hidden itself, and delete it.
//
// Visitors of company 1 are the organisation's own employees: a new one is
// chosen from the employees that are not yet a visitor, and its name follows
// the employee's. The employee button opens the employee editor through the
// installed employee launcher.
//
// Barring a visitor expires all of the visitor's badges: the visitor's row
// and the badges are written in one transaction, so a visitor is never saved
// barred while the badges still work (a failure leaves both as they were and
// the next OK tries both again). Only operators of level 75 and above may
// change the Barred box.

#include "Gantro/editors/EditorCloseSequence.h"
#include "entities/VisitorEntity.h"
#include "platform/vb/Value.h"

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {
class DataControl;
class DropDownList;
class MultiLineTextBox;
class TextBox;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlGantroEditors {

// Opens the employee editor: the employee's ID (Null for a new employee),
// read-only or not, the owner window, and for a new employee the out value
// that receives its ID. True when the employee was saved.
using EmployeeEditorLauncher =
    std::function<bool(const vb::Value& employeeId, bool readOnly, QWidget* owner, vb::Value* newEmployeeId)>;
// The launcher the visitor editor's employee button uses: the employee
// editor (LaunchEmployeeAE) unless another was installed; empty: the button
// opens nothing and changes nothing. Returns the previous one.
EmployeeEditorLauncher setEmployeeEditorLauncher(EmployeeEditorLauncher launcher);

class frmGantroVisitorAE : public EditorDialog, public EditorCloseSteps {
    Q_OBJECT
public:
    // Creates the window and runs its load handler (the region's labels).
    explicit frmGantroVisitorAE(QWidget* parent = nullptr);
    ~frmGantroVisitorAE() override;

    vb::Value CompanyID() const { return companyId_; }
    void setCompanyID(const vb::Value& id) { companyId_ = id; }
    // Null for a new visitor; after a create the new ID (a Long).
    vb::Value VisitorID() const { return visitorId_; }
    // Stores the ID (Null unless it is a set ID), sets up the window, loads
    // the visitor and fills the controls. Set CompanyID and ReadOnly first.
    void setVisitorID(const vb::Value& id);
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool on) { dataChanged_ = on; }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    // The strip's buttons and the window's own buttons.
    void OKClicked();
    void CancelClicked();
    void ExpandClicked();
    void EmployeeButtonClicked();

    // The close: True when the dialog may close (hide: and has hidden).
    bool VisitorFormClose(bool hide, bool ask);

    static QString VisitorCaptionGet(bool readOnly, const vb::Value& visitorId, const QString& name);

    // The records and the mode, for tests.
    const mdlGantroEntities::VisitorEntity& workingVisitor() const { return visitor_; }
    const mdlGantroEntities::VisitorEntity& loadedVisitor() const { return loaded_; }
    bool employeeMode() const { return employeeMode_; }

    // EditorCloseSteps
    bool editorDataIsDirty() override;
    bool editorDataValidate() override;
    bool editorDataSave() override;
    QString editorCaption() const override;
    void editorHide() override;

protected:
    void closeBoxRequested() override;

private:
    void buildWindow();
    void UISetupForm();
    void DATALoadEmployeeCombo();
    void EmployeeComboReload();
    void VisitorDataLoad();
    void PageSECTIONShow();
    void BarredClicked(bool ticked);
    void BarredTextShow();
    void EmployeeItemChanged();
    void VisitorDataFromUI();
    bool VisitorDataIsDirty();
    bool VisitorDataValidate();
    void repositionStrip();
    void lockBox(QWidget& box, bool locked, quint32 normalColour);
    QList<QWidget*> frames() const;

    vb::Value companyId_ = vb::Value::null();
    vb::Value visitorId_ = vb::Value::null();
    bool readOnly_ = true;
    bool dataChanged_ = false;
    bool loading_ = false;
    bool employeeMode_ = false;
    mdlGantroEntities::VisitorEntity visitor_;
    mdlGantroEntities::VisitorEntity loaded_;

    QLabel* lblHeader_ = nullptr;
    ui::TextBox* txtHeader_ = nullptr;
    ui::DropDownList* tcbEmployees_ = nullptr;
    ui::DataControl* datEmployees_ = nullptr;
    QPushButton* cmdAddEmployee_ = nullptr;
    QPushButton* cmdExpandForm_ = nullptr;
    std::array<QGroupBox*, 3> fmeDetails_{};
    // txtDetails(0) to (12); (10), the special needs, is the several-line box.
    std::array<ui::TextBox*, 13> txtDetails_{};
    ui::MultiLineTextBox* txtSpecialNeeds_ = nullptr;
    std::array<QLabel*, 13> lblDetails_{};
    QCheckBox* chkBarred_ = nullptr;
    QLabel* lblUpdated_ = nullptr;
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
};

} // namespace mdlGantroEditors
