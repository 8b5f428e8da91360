#pragma once
// The frame the visit and booking dialogs share. Both windows hold the same
// controls on the left and in the Extra Details pane, at places that differ
// by a few twips: the company quick search and grid with its Add and Edit
// buttons, the Company Name, Visitor, Host and Functions frames with their
// pick lists and buttons, the visit-type list and its label, the Extra
// Details pane (site, messages, the badge label), "Multiple Entry" and the
// button strip. One procedure (buildFrame) lays them out from a dialog's
// table of places (VisitDialogLayout); each dialog then adds its own inputs.
//
// The frame also does what both dialogs do alike: the Load sequence, the
// widening ">>" button, the locked company-name box, the pick lists filled
// from the records, the badge label, and the single controls and
// stored-snapshot picture their logic drives (VisitDialogView).

#include "Gantro/editors/EditorCloseSequence.h"
#include "Gantro/visits/VisitDialogView.h"
#include "Gantro/visits/VisitPickLists.h"

#include <QPointF>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class StackUtils;

namespace ui {
class CheckBox;
class MultiLineTextBox;
class PictureBox;
} // namespace ui
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}
namespace mdlGantroEntities {
struct BadgeEntity;
}

namespace GantroVisits {

// A control's place in twips within its container.
struct TwipsPlace {
    double left = 0, top = 0, width = 0, height = 0;
};

// A label beside the input it names. Left-placed, it is moved left where its
// text would run into the input starting at inputLeft (0: none beside);
// right-aligned (rightEdge above 0), it ends at rightEdge.
struct LabelPlace {
    const char* name = "";
    const char* text = "";
    double left = 0, top = 0;
    double inputLeft = 0;
    double rightEdge = 0;
};

// Where one dialog puts the shared controls (twips; a picture button is 444
// square). The window sizes are outer widths and the inner height.
struct VisitDialogLayout {
    double designWidth = 0, innerHeight = 0, narrowWidth = 0, wideWidth = 0;
    TwipsPlace quickSearch;
    TwipsPlace companyPage; // fmeVISPages(0): the grid fills it above its buttons
    QPointF companyAdd, companyEdit;
    TwipsPlace companyNameFrame, companyNameBox;
    TwipsPlace visitorFrame, visitorList;
    QPointF visitorAdd, visitorEdit;
    TwipsPlace hostFrame, hostList;
    QPointF hostEdit;
    TwipsPlace functionFrame, functionList;
    QPointF functionAdd, functionEdit;
    LabelPlace visitTypeLabel;
    TwipsPlace visitTypeList;
    QPointF multiEntry;
    TwipsPlace extraFrame; // fmeVISPages(5)
    QPointF siteLabel;
    TwipsPlace siteList;
    QPointF messagesLabel;
    TwipsPlace messagesBox;
    QPointF badgeMessage; // the preferred left and the top of the badge label
    const char* newCaption = "";
};

enum class VisitDialogKind { Visit, Booking };

// The places of the shared controls in the visit or the booking dialog.
const VisitDialogLayout& VisitDialogLayoutGet(VisitDialogKind kind);

class VisitDialogFrame : public mdlGantroEditors::EditorDialog, public virtual VisitDialogView {
    Q_OBJECT
public:
    VisitDialogFrame(mdlWyADOUtils::ADOConnectionInfo& connection, VisitDialogKind kind, QWidget* parent);
    ~VisitDialogFrame() override;

    VisitPickLists& pickLists() { return *lists_; }

    // ---- the commands, as the buttons run them --------------------------------
    virtual void OKClicked() = 0;
    virtual void ApplyClicked() = 0;
    virtual void CancelClicked() = 0;
    // ">>": the window widens for good.
    void NewClicked();
    // "Multiple Entry": Apply shows while it is ticked on a new record.
    void MultiEntryClicked();

    // The Extra Details pane shown (the wide window) or hidden.
    void UISetupExtraDetails(bool show);
    bool ExtraDetailsShown() const { return extraShown_; }

    // ---- VisitDialogView -------------------------------------------------------
    void CaptionSet(const QString& caption) override;
    bool SetSelectedVisType(const vb::Value& vtid) override { return lists_->SetSelectedVisType(vtid); }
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
    QCheckBox* chkMultiEntry() const;
    QLabel* lblBadgeMessage() const { return lblBadgeMessage_; }
    QWidget* fmeVISPages(int i) const { return frames_[size_t(i)]; }
    WySolvaneUIGizmos10::ActionStrip* strip() const { return strip_; }

protected:
    // The shared controls at the layout's places; the lists are bound to the
    // dialog's records through binding.
    void buildFrame(VisitPickLists::Binding binding);
    // The Load both dialogs run, under the suspend-events guard, each step
    // trapped and reported as "Form_Load": the records' part, the pane hidden,
    // the dialog's own set-ups (UISetupRegion, UISetupSnapshot where it has
    // them, UISetupDateTimeInputs), "Multiple Entry" hidden, the company grid,
    // the quick search and the fixed pick lists.
    void FormLoadRun(StackUtils& stack, bool& suspendEvents, const std::function<void(bool)>& recordsLoad);
    virtual void UISetupRegion() {}
    virtual void UISetupSnapshot() {}
    virtual void UISetupDateTimeInputs() = 0;
    // A new record (so that Apply may save it and clear for the next).
    virtual bool isNewRecord() const = 0;

    // The company chosen in the grid, the visitor and visit-type lists filled,
    // then the record's choices put into the lists; the lists fill in the
    // background between the steps. The booking selects the visit type after
    // the pause, the visit before it.
    void PickListsLoad(qint32 companyId, qint32 visitorId, qint32 hostId, qint32 functionId,
                       const vb::Value& visitTypeId, bool visitTypeAfterPause);
    // The five pick lists locked (out of the tab order) or unlocked, and
    // coloured by their state.
    void PickListsLock(bool locked, const vb::Value& readOnlyColour);
    // The badge label: "  Badge Expired  ", the badge's barcode text, or
    // "  New Badge  "; sized to its text and kept inside the pane.
    void BadgeMessageShow(const mdlGantroEntities::BadgeEntity& badge);
    // The end of the build, once the dialog's own controls are made: the tab
    // order (the quick search, the grid and the pick lists with their
    // buttons, then the dialog's controls as given) and the strip on top.
    void buildFinish(std::initializer_list<QWidget*> rest);
    void repositionStrip();

    // A label and a frame at their places.
    static QLabel* placeLabel(QWidget* parent, const LabelPlace& place);
    static QGroupBox* placeFrame(QWidget* parent, const QString& name, const QString& title, const TwipsPlace& place,
                                 bool grey = false);

    mdlWyADOUtils::ADOConnectionInfo& connection_;
    const VisitDialogLayout& layout_;
    VisitPickLists* lists_ = nullptr;
    std::array<QWidget*, 6> frames_{};
    QLabel* lblVisitType_ = nullptr;
    ui::CheckBox* chkMultiEntry_ = nullptr;
    QLabel* lblSite_ = nullptr;
    QLabel* lblMessages_ = nullptr;
    ui::MultiLineTextBox* txtMessages_ = nullptr;
    QLabel* lblBadgeMessage_ = nullptr;
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
    // The stored-snapshot image and its Clear button, made by the dialog.
    ui::PictureBox* storedSnapshot_ = nullptr;
    QPushButton* snapshotClear_ = nullptr;
    bool extraShown_ = false;
};

} // namespace GantroVisits
