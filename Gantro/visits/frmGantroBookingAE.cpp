/*
 * Shows a booking and its badge in a window and hands what the operator does to BookingAELogic,
 * which holds the working and loaded records. Choices in the pick lists reach the logic through
 * the binding made in build, and the buttons through BookedDataClose. In the other direction
 * BookedDataToUI and BadgeUILoad fill the controls from the working records, and
 * BookingUIValuesGet collects the entries again. The window and its pick lists share the logic's
 * event stack and SuspendEvents flag, so filling the controls is kept apart from the operator's
 * changes. LaunchBookingForm runs the whole dialog modally and reports whether data changed.
 */
#include "Gantro/visits/frmGantroBookingAE.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/badges/mdlIJL.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/EditorHelpers.h"
#include "Gantro/visits/SuspendEventsGuard.h"
#include "Gantro/visits/VisitIcons.h"
#include "Gantro/visits/VisitTypeInfo.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyTrueDBInputUtilsADO.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateInput.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/TimeInput.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace GantroVisits {

using mdlGantroEditors::placeTwips;
using mdlGantroEditors::reportingStep;
using mdlWyBaseNumberUtils::NumToLong;
using WySolvaneUIGizmos10::ActionStrip;
namespace inputs = mdlWyTrueDBInputUtilsADO;

namespace {

const vb::Value kReadOnlyColour{qint32(ui::kOleReadOnlyYellow)};
const vb::Value kEditableColour{qint32(ui::kOleEditableGreen)};

// BookedDataToUI puts Null into an input for whatever fails this test, so a missing or unreadable
// date or time is not passed on as a value.
bool isDate(const vb::Value& v) { return !v.isNull() && !v.isEmpty() && vb::IsDate(v); }

// Widens an input's range before setting it, so that neither limit refuses the other.
void dateRangeSet(ui::DateInput& input, const vb::Value& earliest, const vb::Value& latest)
{
    // Going from 2020-2025 straight to 2030-2035, the new minimum would lie above the old maximum.
    input.setMinValue(vb::Value::null());
    input.setMaxValue(vb::Value::null());
    input.setMinValue(earliest);
    input.setMaxValue(latest);
}

} // namespace

frmGantroBookingAE::frmGantroBookingAE(QWidget* parent) : frmGantroBookingAE(mdlGantroCommon::MainConnection, parent) {}

frmGantroBookingAE::frmGantroBookingAE(mdlWyADOUtils::ADOConnectionInfo& connection, QWidget* parent)
    : VisitDialogFrame(connection, VisitDialogKind::Booking, parent)
{
    // The order matters: build takes the addresses of the logic's event stack and flag, and
    // FormLoad works on a window whose controls must already exist.
    logic_ = std::make_unique<BookingAELogic>(connection_, *this);
    build();
    FormLoadRun(logic_->EventStack(), logic_->SuspendEvents, [this](bool jpeg) { logic_->FormLoad(jpeg); });
}

frmGantroBookingAE::~frmGantroBookingAE() = default;

// ---- building the window ----------------------------------------------------------------

void frmGantroBookingAE::build()
{
    setObjectName(QStringLiteral("frmGantroBookingAE"));

    VisitPickLists::Binding b;
    // The pointers are taken from the logic's record at each call instead of being stored, and
    // they lead into logic_, so the lists must not use them after it is gone. The booking's
    // BookedSite fills the Site place.
    b.work = [this] {
        auto& w = logic_->WorkBooking;
        return VisitPickRefs{&w.Company, &w.Visitor, &w.Host, &w.VisitType, &w.Function, &w.BookedSite};
    };
    b.loaded = [this] {
        auto& l = logic_->LoadedBooking;
        return VisitPickRefs{&l.Company, &l.Visitor, &l.Host, &l.VisitType, &l.Function, &l.BookedSite};
    };
    // Asked at the moment of use, because the launcher sets the read-only state only after the
    // window has been built.
    b.editable = [this] { return !logic_->ReadOnly(); };
    b.visitorSelected = [this](qint32 id) {
        // The hidden box repeats the ID the logic has just been given; BookedDataToUI sets it in
        // the same way when a booking is shown.
        logic_->VisitorSelected(id);
        txtPicVisitorID_->setText(QString::number(id));
    };
    b.visitTypeChanged = [this](const vb::Value& vtid) { logic_->VisitTypeChosen(vtid); };
    b.dataChanged = [this] { logic_->setDataChanged(true); };
    b.rowsLoaded = [this](int index, const mdlWyADOUtils::RecordsetPtr& rows) {
        // The other lists' rows are of no use to the logic. A failed read hands over nullptr,
        // which also replaces rows kept from an earlier read.
        if (index == VisitPickLists::VisitTypes)
            logic_->VisitTypeRows = rows;
    };
    b.reportAddFuncErrors = false;
    b.stack = &logic_->EventStack();
    b.suspendEvents = &logic_->SuspendEvents;
    // The binding is moved away here and must not be used afterwards. The lines below need the
    // pick lists, layout and frames, so this call has to come before them.
    buildFrame(std::move(b));
    lists_->cmdAdd(4)->setToolTip(QStringLiteral("Add function"));
    lists_->cmdEdit(4)->setToolTip(QStringLiteral("Edit function"));
    // The inputs below the frames start where the visit-type list does; their
    // right-aligned labels end where its label does.
    const double inputsLeft = layout_.visitTypeList.left;
    const double labelsRight = layout_.visitTypeLabel.rightEdge;

    lblTime_[0] = placeLabel(this, {"lblTime(0)", "Date/Time &Booked: ", 4140, 3405, 0, labelsRight});
    tdtTime_[0] = new ui::DateInput(this);
    tdtTime_[0]->setObjectName(QStringLiteral("tdtTime(0)"));
    // The booked date with its spin and calendar buttons needs 105 twips more
    // than 1410 to show a whole date ("18 Dec 2026"); the time beside it,
    // which needs less than its 915, gives them up.
    placeTwips(tdtTime_[0], inputsLeft, 3330, 1515, 300);
    ttmTime0_ = new ui::TimeInput(this);
    ttmTime0_->setObjectName(QStringLiteral("ttmTime(0)"));
    placeTwips(ttmTime0_, 7125, 3330, 810, 300);
    lblTime_[0]->setBuddy(tdtTime_[0]);
    connect(tdtTime_[0], &ui::NullableInput::lostFocus, this, [this] { logic_->tdtTimeLostFocus(0); });

    fmeSnapshot_ = placeFrame(this, QStringLiteral("fmeSnapshot"), QStringLiteral("Snapshot"), {5010, 3780, 1905, 2385});
    imgSnapshot_ = new ui::PictureBox(fmeSnapshot_);
    imgSnapshot_->setObjectName(QStringLiteral("imgSnapshot(0)"));
    imgSnapshot_->setStretch(true);
    imgSnapshot_->setFrameShape(QFrame::Box);
    placeTwips(imgSnapshot_, 108, 252, 1704, 1488);
    cmdSnapshot_ = new QPushButton(QStringLiteral("Clear"), fmeSnapshot_);
    cmdSnapshot_->setObjectName(QStringLiteral("cmdSnapshot(0)"));
    placeTwips(cmdSnapshot_, 198, 1872, 1524, 372);
    // Qt makes a dialog's push buttons auto-default, so Enter could press this one. It is switched
    // off because Clear erases stored pictures.
    cmdSnapshot_->setAutoDefault(false);
    connect(cmdSnapshot_, &QPushButton::clicked, this, &frmGantroBookingAE::SnapshotClearClicked);
    // Second pointers to the two controls made above, not new ones; fmeSnapshot_ owns both as
    // their Qt parent.
    storedSnapshot_ = imgSnapshot_;
    snapshotClear_ = cmdSnapshot_;

    // The chosen visitor's ID, kept as text where nobody sees it.
    txtPicVisitorID_ = new ui::TextBox(this);
    txtPicVisitorID_->setObjectName(QStringLiteral("txtPicVisitorID"));
    txtPicVisitorID_->move(ui::twipsToPixelsX(6195), ui::twipsToPixelsY(4155));
    txtPicVisitorID_->setBackColor(0x00FFFFC0u);
    txtPicVisitorID_->setVisible(false);

    // The badge's dates in the Extra Details pane.
    QWidget* x = frames_[5];
    const struct {
        int index;
        LabelPlace label;
        double inputTop;
    } extra[] = {{1, {"lblTime(1)", "Badge Valid From: ", 525, 3810, 0, 1860}, 3735},
                 {2, {"lblTime(2)", "Badge Expires at: ", 525, 4350, 0, 1860}, 4275}};
    for (const auto& e : extra) {
        tdtTime_[size_t(e.index)] = new ui::DateInput(x);
        tdtTime_[size_t(e.index)]->setObjectName(QStringLiteral("tdtTime(%1)").arg(e.index));
        placeTwips(tdtTime_[size_t(e.index)], 1890, e.inputTop, 1545, 300);
        lblTime_[size_t(e.index)] = placeLabel(x, e.label);
    }
    // The inputs refuse a day outside their range, and the operator stays in them.
    for (int i : {0, 2})
        connect(tdtTime_[size_t(i)], &ui::NullableInput::invalidEntry, this, [](const QString&, bool* cancel) {
            // The valid-from input, index 1, is left out of this loop because it is read-only and
            // takes no typing.
            if (cancel)
                *cancel = true;
        });

    buildFinish({tdtTime_[0], ttmTime0_, cmdSnapshot_, chkMultiEntry_, lists_->tcbVisit(5), txtMessages_, tdtTime_[1],
                 tdtTime_[2]});
}

// A booking that has not been stored yet has a Null ID.
bool frmGantroBookingAE::isNewRecord() const { return logic_->BookingID().isNull(); }

void frmGantroBookingAE::UISetupDateTimeInputs()
{
    const QString shortDate = mdlGantroCommon::SystemDateFormat(true).toLower();
    inputs::TDBInputDateCtlSetup(*tdtTime_[0], shortDate, true, true);
    // The limits are asked of the logic again in BookedDataToUI, so this range holds only until a
    // booking is shown.
    dateRangeSet(*tdtTime_[0], vb::Value(logic_->BookedDateEarliest()), vb::Value(logic_->BookedDateLatest()));
    inputs::TDBInputTimeCtlSetup(*ttmTime0_, QStringLiteral("hh:nn"), true);
    inputs::TDBInputDateCtlSetup(*tdtTime_[1], shortDate, false, false);
    // The operator never types the valid-from date; it changes through BadgeUILoad and
    // BadgeValidFromSet. BadgeUILoad locks it again whatever the edit state.
    tdtTime_[1]->setReadOnly(true);
    inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[1]);
    inputs::TDBInputDateCtlSetup(*tdtTime_[2], shortDate, true, true);
}

// ---- filling the window ----------------------------------------------------------------------

void frmGantroBookingAE::BookedDataToUI()
{
    // Held until the method returns, by whatever way, so that putting values into the controls is
    // not taken for the operator's changes.
    SuspendEventsGuard guard(logic_->EventStack(), logic_->SuspendEvents);
    const bool canEdit = logic_->BookingCanEdit();
    const auto& b = logic_->WorkBooking;

    PickListsLoad(logic_->CompanyIDGet(), logic_->VisitorIDGet(), logic_->HostIDGet(), logic_->FunctionIDGet(),
                  b.VisitType.ID, true);
    txtPicVisitorID_->setText(QString::number(logic_->VisitorIDGet()));

    // Both inputs are opened for filling and locked further down if the booking cannot be edited.
    // Keep the locking after the last value is set.
    ttmTime0_->setReadOnly(false);
    tdtTime_[0]->setReadOnly(false);
    inputs::TDBInputControlSetValue(*ttmTime0_, isDate(b.BookedTime) ? b.BookedTime : vb::Value::null(), false);
    // A booking of a past day still shows its day.
    dateRangeSet(*tdtTime_[0], vb::Value(logic_->BookedDateEarliest()), vb::Value(logic_->BookedDateLatest()));
    inputs::TDBInputControlSetValue(*tdtTime_[0], isDate(b.BookedDate) ? b.BookedDate : vb::Value::null(), false);
    // Where the day does not fit the box whole, its start shows.
    tdtTime_[0]->lineEdit()->setCursorPosition(0);

    lists_->boundIDSet(VisitPickLists::Sites, NumToLong(b.BookedSite.ID));

    PickListsLock(!canEdit, vb::Value::missing());
    tdtTime_[0]->setReadOnly(!canEdit);
    ttmTime0_->setReadOnly(!canEdit);
    inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[0]);
    inputs::TDBInputControlCheckRO(nullptr, *ttmTime0_);

    // The buttons follow their own rights rather than canEdit, since they open editors for other
    // records. Hosts have an Edit button but no Add, and visit types and sites have neither.
    const BookingCommandRights r = logic_->CommandRightsGet();
    lists_->cmdAdd(0)->setEnabled(r.AddCompany);
    lists_->cmdEdit(0)->setEnabled(r.EditCompany);
    lists_->cmdAdd(1)->setEnabled(r.AddVisitor);
    lists_->cmdEdit(1)->setEnabled(r.EditVisitor);
    lists_->cmdEdit(2)->setEnabled(r.EditHost);
    lists_->cmdAdd(4)->setEnabled(r.AddFunction);
    lists_->cmdEdit(4)->setEnabled(r.EditFunction);
    // Events queued by the filling are handled here, while the guard still holds, instead of
    // arriving after it is released.
    ui::DoEvents();

    // A booking for another site than the current one opens the Extra Details pane, so that the
    // difference is noticed. NewClicked is called only while the pane is closed.
    if (NumToLong(b.BookedSite.ID) != mdlGantroCommon::CurrentSiteID && !extraShown_)
        NewClicked();
}

void frmGantroBookingAE::BadgeUILoad()
{
    const QString where = QStringLiteral("BadgeUILoad");
    const auto& badge = logic_->WorkBadge;
    const bool readOnly = logic_->ReadOnly();
    bool failed = false;
    // Each part of the badge is filled in a step of its own: a failing step is noted in failed,
    // and the later ones still run.
    auto step = [&](auto&& f) {
        if (!reportingStep(where, f))
            failed = true;
    };
    step([&] { txtMessages_->setPlainText(badge.Messages); });
    step([&] { inputs::TDBInputControlSetValue(*tdtTime_[1], vb::Value(badge.ValidFrom), false); });
    step([&] {
        // The time of day is dropped so that the range covers whole days: a badge valid from 1 May
        // 2025 09:00 can be given 1 May 2025 to 1 May 2035. The range is set before the value,
        // which has to fit inside it. This is only the ten-year span; a shorter limit from the
        // visit type is not applied to the input here.
        const vb::Date from = vb::datePart(badge.ValidFrom);
        dateRangeSet(*tdtTime_[2], vb::Value(from), vb::Value(DateAddTenYears(from)));
        tdtTime_[2]->setReadOnly(false);
        inputs::TDBInputControlSetValue(*tdtTime_[2], badge.ExpiresAt, false);
    });
    step([&] { BadgeMessageShow(badge); });
    step([&] {
        txtMessages_->setLocked(readOnly);
        tdtTime_[1]->setReadOnly(true);
        tdtTime_[2]->setReadOnly(readOnly);
    });
    step([&] {
        // Colours come after the locks of the previous step, since they show the state those locks
        // set. The message box is a text box and not one of the date inputs, so its colour is
        // chosen by hand.
        txtMessages_->setBackColor(quint32(readOnly ? ui::kOleReadOnlyYellow : ui::kOleEditableGreen));
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[2], kReadOnlyColour, kEditableColour);
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[1]);
    });
    // The pane opens by itself when it holds something the operator should see: a message, an
    // expired badge or another site's badge. A failed step opens it too, as its contents may then
    // be incomplete.
    const bool open = failed || !badge.Messages.isEmpty() || badge.IsExpired
        || NumToLong(badge.BadgeSite.ID) != mdlGantroCommon::CurrentSiteID;
    if (open && !extraShown_)
        NewClicked();
}

void frmGantroBookingAE::BadgeValidFromSet(const vb::Value& value)
{
    // Setting the value from code works on this input although it is locked against typing.
    inputs::TDBInputControlSetValue(*tdtTime_[1], value, false);
}

// ---- reading the window back -------------------------------------------------------------

BookingUIValues frmGantroBookingAE::BookingUIValuesGet() const
{
    // What is being typed counts as entered.
    for (ui::NullableInput* in : {static_cast<ui::NullableInput*>(tdtTime_[0]),
                                  static_cast<ui::NullableInput*>(ttmTime0_),
                                  static_cast<ui::NullableInput*>(tdtTime_[2])})
        in->commitText();
    BookingUIValues u;
    u.BookedDate = tdtTime_[0]->value();
    u.BookedTime = ttmTime0_->value();
    u.Messages = txtMessages_->toPlainText();
    // Comes from the locked input, so it is the date last put there by code. That is why the input
    // is missing from the commit loop above.
    u.ValidFrom = tdtTime_[1]->value();
    u.ExpiresAt = tdtTime_[2]->value();
    return u;
}

// ---- closing -------------------------------------------------------------------------------

void frmGantroBookingAE::OKClicked() { logic_->BookedDataClose(true, true); }
// The first argument says whether the window closes and the second whether the data is saved: OK
// does both, Apply saves and stays open, and Cancel and the close box leave without saving.
void frmGantroBookingAE::ApplyClicked() { logic_->BookedDataClose(false, true); }
void frmGantroBookingAE::CancelClicked() { logic_->BookedDataClose(true, false); }
void frmGantroBookingAE::closeBoxRequested() { logic_->BookedDataClose(true, false); }

// ---- the snapshot ----------------------------------------------------------------------------

void frmGantroBookingAE::SnapshotClearClicked()
{
    // Only a confirmed Clear drops the pending snapshot; after a No it remains pending.
    if (VisitPickLists::SnapshotClear(*imgSnapshot_, logic_->VisitorIDGet(), this))
        logic_->SnapshotPending = false;
    // Worked out from the picture itself in either case: after a No the button stays available,
    // and after a Yes the box is empty and it goes grey.
    SnapshotClearEnabledSet(imgSnapshot_->hasPicture());
}

// Clear erases the stored pictures at once, so a booking shown for viewing
// (where nothing is written) never offers it.
void frmGantroBookingAE::SnapshotClearEnabledSet(bool enabled)
{
    cmdSnapshot_->setEnabled(enabled && !logic_->ReadOnly());
}

// ---- the launcher ----------------------------------------------------------------------------

bool LaunchBookingForm(const vb::Value& bookingId, QWidget* owner, qint32* bookingIdOut)
{
    auto dialog = std::make_unique<frmGantroBookingAE>(owner);
    // The constructor has finished before these are set, so nothing that runs inside it can rely
    // on the booking ID or the flags.
    dialog->setBookingID(bookingId);
    dialog->setDataChanged(false);
    dialog->setReadOnly(false);
    dialog->setBadgePrinted(false);
    ui::modalDialog(ui::ModalDialogRequest{dialog.get()});
    // The dialog object outlives its modal run, so the results can still be read from it after the
    // window has closed.
    const bool changed = dialog->DataChanged();
    // Callers that do not need the ID pass nullptr. It is read back from the dialog instead of
    // copied from bookingId, because a new booking starts with a Null one.
    if (bookingIdOut)
        *bookingIdOut = NumToLong(dialog->BookingID());
    return changed;
}

} // namespace GantroVisits
