#pragma once
// The visit dialog's window: signs a visitor in (a new visit), edits an open
// visit, turns a booking into a visit, or shows a finished visit. The records,
// loading, badge preparation, validation and the save are VisitAELogic's; the
// choices are VisitPickLists'. The window builds the controls, fills them from
// the records, hands the operator's entries back, computes an employee's
// expected leave, and runs the snapshot and printing work.
//
// Opened as every dialog is: created, the properties set (VisitID, or
// HistoricID, or BookingID), shown modally through ui::modalDialog, its
// outputs read, deleted. It ends by hiding itself (OK, Cancel, Close, the
// close box and Escape all go through VisitFormClose, which may ask first).

#include "Gantro/visits/VisitAELogic.h"
#include "Gantro/visits/VisitAEView.h"
#include "Gantro/visits/VisitDialogFrame.h"

#include <array>
#include <memory>

namespace ui {
class DateInput;
class TextBox;
class TimeInput;
} // namespace ui

namespace GantroVisits {

class frmGantroVisitAE : public VisitDialogFrame, public VisitAEView {
    Q_OBJECT
public:
    // Created and loaded on the program's MainConnection (or the one given).
    explicit frmGantroVisitAE(QWidget* parent = nullptr);
    frmGantroVisitAE(mdlWyADOUtils::ADOConnectionInfo& connection, QWidget* parent);
    ~frmGantroVisitAE() override;

    // ---- properties ----------------------------------------------------------
    vb::Value VisitID() const { return logic_->VisitID(); }
    void setVisitID(const vb::Value& id) { logic_->setVisitID(id); }
    vb::Value HistoricID() const { return logic_->HistoricID(); }
    void setHistoricID(const vb::Value& id) { logic_->setHistoricID(id); }
    vb::Value BookingID() const { return logic_->BookingID(); }
    void setBookingID(const vb::Value& id) { logic_->setBookingID(id); }
    bool DataChanged() const { return logic_->DataChanged(); }
    void setDataChanged(bool changed) { logic_->setDataChanged(changed); }
    bool BadgePrinted() const { return logic_->BadgePrinted(); }
    void setBadgePrinted(bool printed) { logic_->setBadgePrinted(printed); }

    VisitAELogic& logic() { return *logic_; }

    // ---- the commands, as the buttons run them --------------------------------
    void OKClicked() override;
    void ApplyClicked() override;
    void CancelClicked() override;
    void SnapshotCapture();
    void SnapshotStoreClicked();
    void SnapshotClearClicked();

    // ---- procedures of the window ----------------------------------------------
    void UISetupRegion() override;
    void UILoadEdit();
    void UILoadView();
    void UILoadPickLists(const vb::Value& visitTypeId);
    void UISetupTimeExpectedLeave();

    // ---- VisitAEView -------------------------------------------------------------
    void UIRefresh() override;
    void BadgeUILoad() override;
    void ExpectedLeaveCompute() override;
    void CompanySelectByID(qint32 companyId) override { lists_->CompanySelectByID(companyId); }
    VisitUIValues VisitUIValuesGet() const override;
    bool PrintBadge(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitId, qint32 mode,
                    bool preview) override;

    // ---- controls (tests find them by these names as well) -----------------------
    ui::TextBox* txtVehicleReg() const { return txtVehicleReg_; }
    ui::DateInput* tdtTime(int i) const { return tdtTime_[size_t(i)]; }
    ui::TimeInput* ttmTime(int i) const { return ttmTime_[size_t(i)]; }
    QCheckBox* chkNextDay() const;
    QLabel* lblCarReg() const { return lblCarReg_; }
    ui::PictureBox* imgSnapshot(int i) const { return imgSnapshot_[size_t(i)]; }
    QPushButton* cmdSnapshot(int i) const { return cmdSnapshot_[size_t(i)]; }

protected:
    void closeBoxRequested() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UISetupSnapshot() override;
    void UISetupDateTimeInputs() override;
    bool isNewRecord() const override;

private:
    void build();
    void snapshotClearRefresh();
    VisitPickRefs refsOfMode();

    std::unique_ptr<VisitAELogic> logic_;

    QGroupBox* fmeSnapshot_ = nullptr;
    QLabel* lblCarReg_ = nullptr;
    ui::TextBox* txtVehicleReg_ = nullptr;
    std::array<QLabel*, 5> lblTime_{};
    std::array<ui::DateInput*, 4> tdtTime_{};
    std::array<ui::TimeInput*, 5> ttmTime_{};
    std::array<ui::PictureBox*, 2> imgSnapshot_{};
    std::array<QPushButton*, 3> cmdSnapshot_{};
    ui::CheckBox* chkNextDay_ = nullptr;
};

} // namespace GantroVisits
