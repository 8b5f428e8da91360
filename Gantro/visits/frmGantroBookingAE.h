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

#include "Gantro/editors/EditorCloseSequence.h"
#include "Gantro/visits/BookingAELogic.h"
#include "Gantro/visits/BookingAEView.h"
#include "Gantro/visits/VisitPickLists.h"

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {
class CheckBox;
class DateInput;
class MultiLineTextBox;
class PictureBox;
class TextBox;
class TimeInput;
} // namespace ui
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace GantroVisits {

class frmGantroBookingAE : public mdlGantroEditors::EditorDialog, public BookingAEView {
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
    VisitPickLists& pickLists() { return *lists_; }

    // ---- the commands, as the buttons run them --------------------------------
    void OKClicked();
    void ApplyClicked();
    void CancelClicked();
    void NewClicked(); // "&>>"
    void SnapshotClearClicked();
    void MultiEntryClicked();

    // ---- procedures of the window ----------------------------------------------
    bool ExtraDetailsShown() const { return extraShown_; }

    // ---- BookingAEView -------------------------------------------------------------
    void BookedDataToUI() override;
    void BadgeUILoad() override;
    void BadgeValidFromSet(const vb::Value& value) override;
    bool SetSelectedVisType(const vb::Value& vtid) override { return lists_->SetSelectedVisType(vtid); }
    void CaptionSet(const QString& caption) override;
    BookingUIValues BookingUIValuesGet() const override;
    bool MultiEntryChecked() const override;
    void MultiEntryVisibleSet(bool visible) override;
    void ActionStripStyleSet(qint32 style) override;
    void DialogHide() override;
    void SnapshotEmpty() override;
    void SnapshotLoadVisitor(qint32 visitorId) override;
    bool SnapshotHoldsPicture() const override;
    bool SnapshotStoredAsBitmapOnly(qint32 visitorId) override;
    bool SnapshotStore(qint32 visitorId) override;
    void SnapshotClearEnabledSet(bool enabled) override;

    // ---- controls (tests find them by these names as well) -----------------------
    ui::MultiLineTextBox* txtMessages() const { return txtMessages_; }
    ui::DateInput* tdtTime(int i) const { return tdtTime_[size_t(i)]; }
    ui::TimeInput* ttmTime0() const { return ttmTime0_; }
    QCheckBox* chkMultiEntry() const;
    QLabel* lblBadgeMessage() const { return lblBadgeMessage_; }
    ui::PictureBox* imgSnapshot() const { return imgSnapshot_; }
    QPushButton* cmdSnapshot() const { return cmdSnapshot_; }
    ui::TextBox* txtPicVisitorID() const { return txtPicVisitorID_; }
    QWidget* fmeVISPages(int i) const { return frames_[size_t(i)]; }
    WySolvaneUIGizmos10::ActionStrip* strip() const { return strip_; }

protected:
    void closeBoxRequested() override;

private:
    void build();
    void FormLoad();
    void UISetupDateTimeInputs();
    void repositionStrip();
    void extraDetails(bool show);

    mdlWyADOUtils::ADOConnectionInfo& connection_;
    std::unique_ptr<BookingAELogic> logic_;
    VisitPickLists* lists_ = nullptr;

    std::array<QWidget*, 6> frames_{};
    QGroupBox* fmeSnapshot_ = nullptr;
    QLabel* lblVisitType_ = nullptr;
    std::array<QLabel*, 3> lblTime_{};
    std::array<ui::DateInput*, 3> tdtTime_{};
    ui::TimeInput* ttmTime0_ = nullptr;
    ui::PictureBox* imgSnapshot_ = nullptr;
    QPushButton* cmdSnapshot_ = nullptr;
    ui::TextBox* txtPicVisitorID_ = nullptr;
    ui::CheckBox* chkMultiEntry_ = nullptr;
    QLabel* lblSite_ = nullptr;
    QLabel* lblMessages_ = nullptr;
    ui::MultiLineTextBox* txtMessages_ = nullptr;
    QLabel* lblBadgeMessage_ = nullptr;
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
    bool extraShown_ = false;
};

// The shell's launcher: a new booking (Null) or the booking given, shown
// modally over owner. True when the dialog saved something; bookingIdOut
// (when given) gets the booking to select afterwards, 0 for none.
bool LaunchBookingForm(const vb::Value& bookingId, QWidget* owner, qint32* bookingIdOut = nullptr);

} // namespace GantroVisits
