#pragma once
// The company editor: adds, edits or shows one visiting company (its name,
// address, contact details and five free fields whose captions the
// installation names). Opened through LaunchCompanyEdit; it writes one row of
// Companies through the entity layer, and never unloads itself: it hides and
// the launcher reads it and deletes it.
//
// Who may change what: below level 75 every company is shown read-only; from
// 75 to 89 every company but company 1 (the organisation that runs the desk)
// is editable; from 90 company 1 too.

#include "Gantro/editors/EditorCloseSequence.h"
#include "entities/CompanyEntity.h"
#include "platform/vb/Value.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {
class TextBox;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlGantroEditors {

class frmGantroCompAE : public EditorDialog, public EditorCloseSteps {
    Q_OBJECT
public:
    // Creates the window and runs its load handler (the region's labels).
    explicit frmGantroCompAE(QWidget* parent = nullptr);
    ~frmGantroCompAE() override;

    // Stores the ID (Null for a new company), then sets up the window for it,
    // reads the company and fills the controls.
    vb::Value CompanyID() const { return companyId_; }
    void setCompanyID(const vb::Value& id);
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool on) { dataChanged_ = on; }
    // The stored flag, overruled by the operator's rights (see above); a new
    // ReadOnly takes effect at the next setCompanyID.
    bool ReadOnly() const;
    void setReadOnly(bool on) { readOnly_ = on; }

    // OK, Cancel and Close of the strip, and the expand button.
    void OKClicked();
    void CancelClicked();
    void ExpandClicked();

    // The close: True when the dialog may close (hide: and has hidden).
    bool CompanyFormClose(bool hide, bool ask);

    // The records, for the launcher and tests.
    const mdlGantroEntities::CompanyEntity& workingCompany() const { return company_; }
    const mdlGantroEntities::CompanyEntity& loadedCompany() const { return loaded_; }

    // EditorCloseSteps
    bool editorDataIsDirty() override;
    bool editorDataValidate() override;
    bool editorDataSave() override;
    QString editorCaption() const override;
    void editorHide() override;

    static QString CompanyCaptionGet(bool readOnly, const vb::Value& companyId, const QString& name);

protected:
    void closeBoxRequested() override;

private:
    void buildWindow();
    void UISetupForm();
    void UISetupReadOnly();
    void UISetupUserCaptions();
    void CompanyDataLoad();
    void CompanyLoadCTLsFromUDT();
    void CompanyDataFromUI();
    bool CompanyDataIsDirty();
    bool CompanyDataValidate();
    bool CompanyDataCreate();
    bool CompanyDataUpdate();
    bool CompanyDataTake(const mdlGantroEntities::CompanyEntity& result);
    void repositionStrip();
    QList<QWidget*> frames() const;

    vb::Value companyId_ = vb::Value::null();
    bool readOnly_ = true;
    bool dataChanged_ = false;
    mdlGantroEntities::CompanyEntity company_;
    mdlGantroEntities::CompanyEntity loaded_;

    ui::TextBox* txtHeader_ = nullptr;
    QPushButton* cmdExpandForm_ = nullptr;
    std::array<QGroupBox*, 3> fmeDetails_{};
    std::array<ui::TextBox*, 14> txtDetails_{};
    std::array<QLabel*, 14> lblDetails_{};   // the label beside each detail box
    std::array<QLabel*, 6> lblUserData_{};   // 1 to 5
    QLabel* lblUpdated_ = nullptr;
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
};

} // namespace mdlGantroEditors
