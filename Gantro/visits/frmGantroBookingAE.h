#pragma once
// The booking dialog's window: records an expected visit, edits a stored one,
// or shows one the operator may not change. The records, rights, badge,
// validation and save are BookingAELogic's; the choices are VisitPickLists'
// (shared with the visit dialog). The window builds the controls, fills and
// locks them by the edit right, hands the operator's entries back and keeps
// the visitor's stored picture.
//
// Opened as every dialog is (LaunchBookingForm): created, BookingID set, the
// flags cleared, shown modally through ui::modalDialog, its outputs read,
// deleted. It ends by hiding itself: OK, Cancel, Close, the close box and
// Escape all go through BookedDataClose, which may ask first.

#include "Gantro/visits/BookingAELogic.h"
#include "Gantro/visits/BookingAEView.h"
#include "Gantro/visits/VisitDialogFrame.h"

#include <array>
#include <memory>

namespace ui {
class DateInput;
class TextBox;
class TimeInput;
} // namespace ui

namespace GantroVisits {

class frmGantroBookingAE : public VisitDialogFrame, public BookingAEView {
    Q_OBJECT
public:
    // Created and loaded on the program's MainConnection (or the one given).
    explicit frmGantroBookingAE(QWidget* parent = nullptr);
    frmGantroBookingAE(mdlWyADOUtils::ADOConnectionInfo& connection, QWidget* parent);
    ~frmGantroBookingAE() override;

    // ---- properties ----------------------------------------------------------
    vb::Value BookingID() const { return logic_->BookingID(); }
    void setBookingID(const vb::Value& id) { logic_->setBookingID(id); }
    bool ReadOnly() const { return logic_->ReadOnly(); }
    void setReadOnly(bool readOnly) { logic_->setReadOnly(readOnly); }
    bool DataChanged() const { return logic_->DataChanged(); }
    void setDataChanged(bool changed) { logic_->setDataChanged(changed); }
    bool BadgePrinted() const { return logic_->BadgePrinted(); }
    void setBadgePrinted(bool printed) { logic_->setBadgePrinted(printed); }

    BookingAELogic& logic() { return *logic_; }

    // ---- the commands, as the buttons run them --------------------------------
    void OKClicked() override;
    void ApplyClicked() override;
    void CancelClicked() override;
    void SnapshotClearClicked();

    // ---- BookingAEView -------------------------------------------------------------
    void BookedDataToUI() override;
    void BadgeUILoad() override;
    void BadgeValidFromSet(const vb::Value& value) override;
    BookingUIValues BookingUIValuesGet() const override;
    void SnapshotClearEnabledSet(bool enabled) override;

    // ---- controls (tests find them by these names as well) -----------------------
    ui::DateInput* tdtTime(int i) const { return tdtTime_[size_t(i)]; }
    ui::TimeInput* ttmTime0() const { return ttmTime0_; }
    ui::PictureBox* imgSnapshot() const { return imgSnapshot_; }
    QPushButton* cmdSnapshot() const { return cmdSnapshot_; }
    ui::TextBox* txtPicVisitorID() const { return txtPicVisitorID_; }

protected:
    void closeBoxRequested() override;
    void UISetupDateTimeInputs() override;
    bool isNewRecord() const override;

private:
    void build();

    std::unique_ptr<BookingAELogic> logic_;

    QGroupBox* fmeSnapshot_ = nullptr;
    std::array<QLabel*, 3> lblTime_{};
    std::array<ui::DateInput*, 3> tdtTime_{};
    ui::TimeInput* ttmTime0_ = nullptr;
    ui::PictureBox* imgSnapshot_ = nullptr;
    QPushButton* cmdSnapshot_ = nullptr;
    ui::TextBox* txtPicVisitorID_ = nullptr;
};

// The shell's launcher: a new booking (Null) or the booking given, shown
// modally over owner. True when the dialog saved something; bookingIdOut
// (when given) gets the booking to select afterwards, 0 for none.
bool LaunchBookingForm(const vb::Value& bookingId, QWidget* owner, qint32* bookingIdOut = nullptr);

} // namespace GantroVisits
