#pragma once
// The host list editor "Add/Edit Hosts" ("View Hosts" read-only): lists the
// hosts (the employees visitors come to see) and turns further employees into
// hosts. Everything shown of a host is its employee's; a host row is never
// changed or removed here. A double-click on a host's row selector opens the
// employee editor for the host's employee, "Add Employee" opens it for a new
// one. Only Close, no question. Opened through LaunchHostEdit.
//
// Below level 75 the editor is read-only: "Add Host" and "Add Employee" are
// disabled and the employee editor opens read-only.
//
// Two desks adding the same employee: the data file holds one host per
// employee, so the second "Add Host" is refused; the editor then says that
// the employee already is a host, reads both lists again and shows that host.

#include "Gantro/editors/EditorCloseSequence.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/vb/Value.h"

class QGroupBox;
class QPushButton;

namespace ui {
class DataControl;
class DataGrid;
class DropDownList;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlGantroEditors {

class frmGantroHostAE : public EditorDialog {
    Q_OBJECT
public:
    // Creates the window and runs its load handler (caption and buttons for
    // the read-only default, then both lists).
    explicit frmGantroHostAE(QWidget* parent = nullptr);
    ~frmGantroHostAE() override;

    // Stores the host and moves the grid to it.
    vb::Value HostID() const { return hostId_; }
    void setHostID(const vb::Value& id);
    vb::Value CreatedHostID() const { return createdHostId_; }
    void setCreatedHostID(const vb::Value& id) { createdHostId_ = id; }
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool on) { dataChanged_ = on; }
    // The stored flag for an operator of level 75 or more; True below.
    bool ReadOnly() const;
    void setReadOnly(bool on);

    void CloseClicked();
    void AddHost();
    void AddEmployee();
    // The grid's double-click: opens the host's employee when the last mouse
    // event over the grid was on a row selector.
    void gridDoubleClicked();

    ui::DataGrid* grid() const { return tgdHosts_; }
    ui::DropDownList* newHostsList() const { return tcbNewHosts_; }
    ui::DataControl* newHostsData() const { return datNewHosts_; }

protected:
    void closeBoxRequested() override;

private:
    void UISetupReadOnly();
    void HostsDataRefresh();
    void HostsDataLoad();
    void HostsGridInit();
    void DATALoadHosts();
    void HostsGridPosition(const vb::Value& hostId);
    void EditHostEmployee();
    QString caption() const;

    vb::Value hostId_ = vb::Value();
    vb::Value createdHostId_ = vb::Value::null();
    bool dataChanged_ = false;
    bool readOnly_ = true;
    mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfo mouse_;

    QGroupBox* fmeNew_ = nullptr;
    QGroupBox* fmeExisting_ = nullptr;
    ui::DataControl* datNewHosts_ = nullptr;
    ui::DropDownList* tcbNewHosts_ = nullptr;
    QPushButton* cmdAddHost_ = nullptr;
    QPushButton* cmdAddEmployee_ = nullptr;
    ui::DataControl* datHosts_ = nullptr;
    ui::DataGrid* tgdHosts_ = nullptr;
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
};

} // namespace mdlGantroEditors
