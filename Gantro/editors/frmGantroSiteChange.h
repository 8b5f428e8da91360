#pragma once
// The site chooser "Select a Site": the operator picks the site the desk
// works at. An operator who may change site sees every site; any other only
// the home site. It re-reads the operator's rights when it opens, so a right
// changed since start-up counts at once. It writes nothing; opened through
// LaunchSiteChanger.

#include "Gantro/editors/EditorCloseSequence.h"
#include "platform/vb/Value.h"

class QGroupBox;

namespace ui {
class DataControl;
class DropDownList;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlGantroEditors {

class frmGantroSiteChange : public EditorDialog {
    Q_OBJECT
public:
    // Creates the window and runs its load handler: the caption, the data
    // file, the operator read afresh and the list of sites.
    explicit frmGantroSiteChange(QWidget* parent = nullptr);
    ~frmGantroSiteChange() override;

    // Stores the site and selects it in the list when the list holds it.
    vb::Value SiteID() const { return siteId_; }
    void setSiteID(const vb::Value& id);
    vb::Value SelectedSiteID() const { return selectedSiteId_; }
    void setSelectedSiteID(const vb::Value& id) { selectedSiteId_ = id; }
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool on) { dataChanged_ = on; }

    void OKClicked();
    void CancelClicked();

    ui::DropDownList* sitesList() const { return tcbSites_; }

protected:
    void closeBoxRequested() override;

private:
    void DATALoadSites();
    void SiteListSelect(const vb::Value& siteId);
    void repositionStrip();

    vb::Value siteId_;
    vb::Value selectedSiteId_;
    bool dataChanged_ = false;

    QGroupBox* fmeSites_ = nullptr;
    ui::DataControl* datSites_ = nullptr;
    ui::DropDownList* tcbSites_ = nullptr;
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
};

} // namespace mdlGantroEditors
