/*
 * Builds and runs the window in which a visit is signed in or edited, or a past one is shown
 * locked. VisitAELogic holds the records; the window fills its controls from WorkVisit or
 * WorkHistoric, as FormMode says, and from WorkBadge. UIRefresh drives that filling: the visit
 * part first, then the badge. On the way back, VisitUIValuesGet gathers the operator's entries,
 * and the closing commands go through the logic's VisitFormClose. The logic must exist before the
 * controls, because their callbacks and the shared event stack point into it.
 */
#include "Gantro/visits/frmGantroVisitAE.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/badges/frmCameraCapture.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/badges/mdlIJL.h"
#include "Gantro/badges/mdlWyGTAppsCamUtils.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/EditorHelpers.h"
#include "Gantro/visits/SuspendEventsGuard.h"
#include "Gantro/visits/VisitIcons.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "base/mdlWyFormUtils.h"
#include "base/mdlWyTrueDBInputUtilsADO.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "entities/HostEntity.h"
#include "entities/mdlGantroEntities.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateInput.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TimeInput.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QGroupBox>
#include <QKeyEvent>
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

// Handed to TDBInputControlCheckRO as a pair, the locked colour first, for inputs whose lock
// changes with the mode or the company.
const vb::Value kReadOnlyColour{qint32(ui::kOleReadOnlyYellow)};
const vb::Value kEditableColour{qint32(ui::kOleEditableGreen)};

// Null and empty are turned away before IsDate is asked, so a missing date counts as no date in
// the tests below.
bool isDate(const vb::Value& v) { return !v.isNull() && !v.isEmpty() && vb::IsDate(v); }

// Drops the time of day so that two moments can be compared by day: serial 45000.75 (18:00) gives
// 45000. Callers make sure first that the value is a date.
double daySerial(const vb::Value& v) { return vb::datePart(vb::CDate(v)).serial; }

// The date ten years on from a day, on the same day of the month where it exists.
vb::Value tenYearsOn(const vb::Value& from)
{
    // addYears falls back to the last valid day of the month, so 29 February 2024 gives 28
    // February 2034. Building the result in UTC keeps it at midnight, whatever the local clock
    // changes.
    const QDateTime t = vb::Value(vb::datePart(vb::CDate(from))).toQVariant().toDateTime();
    return vb::Value::fromQVariant(QVariant(QDateTime(t.date().addYears(10), QTime(0, 0), QTimeZone::utc())));
}

} // namespace

frmGantroVisitAE::frmGantroVisitAE(QWidget* parent) : frmGantroVisitAE(mdlGantroCommon::MainConnection, parent) {}

frmGantroVisitAE::frmGantroVisitAE(mdlWyADOUtils::ADOConnectionInfo& connection, QWidget* parent)
    : VisitDialogFrame(connection, VisitDialogKind::Visit, parent)
{
    // The order matters: build() takes addresses inside the logic and hands out callbacks that use
    // it, and the form load that follows needs the finished controls.
    logic_ = std::make_unique<VisitAELogic>(connection_, *this);
    build();
    FormLoadRun(logic_->EventStack(), logic_->SuspendEvents, [this](bool jpeg) { logic_->FormLoad(jpeg); });
}

frmGantroVisitAE::~frmGantroVisitAE() = default;

// Gives the pick lists pointers to the six choices of the record on show. They point into the
// logic's own records, so a choice written through them changes the working record directly.
VisitPickRefs frmGantroVisitAE::refsOfMode()
{
    VisitPickRefs r;
    if (logic_->FormMode == VisitAELogic::FormModeView) {
        auto& h = logic_->WorkHistoric;
        r = {&h.Company, &h.Visitor, &h.Host, &h.VisitType, &h.Function, &h.VisitSite};
    } else {
        auto& v = logic_->WorkVisit;
        r = {&v.Company, &v.Visitor, &v.Host, &v.VisitType, &v.Function, &v.VisitSite};
    }
    return r;
}

// ---- building the window ----------------------------------------------------------------

void frmGantroVisitAE::build()
{
    setObjectName(QStringLiteral("frmGantroVisitAE"));

    // The lists get callbacks instead of fixed pointers, so each request looks at FormMode again
    // and a change of mode needs no new binding.
    VisitPickLists::Binding b;
    b.work = [this] { return refsOfMode(); };
    // Unlike the work callback, this one refers to LoadedVisit in either mode.
    b.loaded = [this] {
        auto& v = logic_->LoadedVisit;
        return VisitPickRefs{&v.Company, &v.Visitor, &v.Host, &v.VisitType, &v.Function, &v.VisitSite};
    };
    b.editable = [this] { return logic_->FormMode == VisitAELogic::FormModeEdit; };
    b.visitorSelected = [this](qint32 id) { logic_->VisitorSelected(id); };
    // The badge carries its own visit type, so a new choice is copied into it here; otherwise the
    // badge would keep the former type.
    b.visitTypeChanged = [this](const vb::Value& vtid) { logic_->WorkBadge.VisitType.ID = vtid; };
    b.dataChanged = [this] { logic_->setDataChanged(true); };
    // The rows of the visit types are also kept by the logic; those of the other lists are ignored
    // here.
    b.rowsLoaded = [this](int index, const mdlWyADOUtils::RecordsetPtr& rows) {
        if (index == VisitPickLists::VisitTypes)
            logic_->VisitTypeRows = rows;
    };
    // The lists share the logic's event stack and suspend flag, the same ones that the form load
    // and UIRefresh use, so a suspension made there holds for the lists too. Both are plain
    // addresses and need the logic to stay alive.
    b.stack = &logic_->EventStack();
    b.suspendEvents = &logic_->SuspendEvents;
    buildFrame(std::move(b));
    // The inputs below the frames start where the visit-type list does.
    const double inputsLeft = layout_.visitTypeList.left;

    lblCarReg_ = placeLabel(this, {"lblCarReg", "Vehicle &Reg:", 4185, 3345, inputsLeft});
    txtVehicleReg_ = new ui::TextBox(this);
    txtVehicleReg_->setObjectName(QStringLiteral("txtVehicleReg"));
    placeTwips(txtVehicleReg_, inputsLeft, 3270, 1170, 300);
    txtVehicleReg_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mdlGantroEditors::EditorSetTypingLimit(*txtVehicleReg_, 20);
    // Routes the box's key presses through eventFilter, which turns small letters into capitals.
    txtVehicleReg_->installEventFilter(this);
    lblCarReg_->setBuddy(txtVehicleReg_);

    const struct {
        LabelPlace label;
        double top;
    } times[] = {{{"lblTime(0)", "Time In:", 4545, 3675, inputsLeft}, 3600},
                 {{"lblTime(1)", "Time Out:", 4425, 4005, inputsLeft}, 3945}};
    // The array index is also the number in the object name: 0 is the arrival, 1 the departure.
    for (int i = 0; i < 2; ++i) {
        lblTime_[size_t(i)] = placeLabel(this, times[i].label);
        tdtTime_[size_t(i)] = new ui::DateInput(this);
        tdtTime_[size_t(i)]->setObjectName(QStringLiteral("tdtTime(%1)").arg(i));
        placeTwips(tdtTime_[size_t(i)], inputsLeft, times[i].top, 1170, 300);
        ttmTime_[size_t(i)] = new ui::TimeInput(this);
        ttmTime_[size_t(i)]->setObjectName(QStringLiteral("ttmTime(%1)").arg(i));
        placeTwips(ttmTime_[size_t(i)], 6345, times[i].top, 735, 300);
    }

    fmeSnapshot_ = placeFrame(this, QStringLiteral("fmeSnapshot"), QStringLiteral("Snapshot"), {4110, 4362, 3840, 2250});
    // Picture 0 is the stored one and picture 1 the fresh capture; Store copies 1 over 0.
    for (int i = 0; i < 2; ++i) {
        auto* img = new ui::PictureBox(fmeSnapshot_);
        img->setObjectName(QStringLiteral("imgSnapshot(%1)").arg(i));
        img->setStretch(true);
        img->setFrameShape(QFrame::Box);
        placeTwips(img, i == 0 ? 105 : 2040, 255, 1710, 1485);
        imgSnapshot_[size_t(i)] = img;
    }
    // The rows stand in screen order, left to right, while the index says which button it is: 0
    // clears, 1 captures, 2 stores. The connections below and the enabling code go by the index.
    const struct {
        int index;
        const char* text;
        double left, top;
    } snaps[] = {{0, "Clear", 105, 1785}, {2, "<< Store <<", 1402, 1786}, {1, "Capture", 2580, 1785}};
    for (const auto& s : snaps) {
        auto* b = new QPushButton(QString::fromLatin1(s.text), fmeSnapshot_);
        b->setObjectName(QStringLiteral("cmdSnapshot(%1)").arg(s.index));
        placeTwips(b, s.left, s.top, 1155, 375);
        // Push buttons in a Qt dialog are auto-default, so without this Enter could press one of
        // these while it has the focus.
        b->setAutoDefault(false);
        cmdSnapshot_[size_t(s.index)] = b;
    }
    storedSnapshot_ = imgSnapshot_[0];
    snapshotClear_ = cmdSnapshot_[0];
    connect(cmdSnapshot_[0], &QPushButton::clicked, this, &frmGantroVisitAE::SnapshotClearClicked);
    connect(cmdSnapshot_[1], &QPushButton::clicked, this, &frmGantroVisitAE::SnapshotCapture);
    connect(cmdSnapshot_[2], &QPushButton::clicked, this, &frmGantroVisitAE::SnapshotStoreClicked);

    // The badge's dates and the expected leave in the Extra Details pane.
    QWidget* x = frames_[5];
    // Indexes 2 and 3 get a date input and index 4 a time input. No time input is made for 2 or 3,
    // so ttmTime_ must not be used at those places.
    const struct {
        int index;
        LabelPlace label;
        double inputTop;
    } extra[] = {{2, {"lblTime(2)", "Badge Valid From: ", 570, 3810, 1935}, 3757},
                 {3, {"lblTime(3)", "Badges Expires at: ", 495, 4350, 1935}, 4297},
                 {4, {"lblTime(4)", "Expected Leave Time:", 255, 4875, 1935}, 4822}};
    for (const auto& e : extra) {
        lblTime_[size_t(e.index)] = placeLabel(x, e.label);
        QWidget* input = nullptr;
        if (e.index < 4) {
            tdtTime_[size_t(e.index)] = new ui::DateInput(x);
            input = tdtTime_[size_t(e.index)];
            input->setObjectName(QStringLiteral("tdtTime(%1)").arg(e.index));
        } else {
            ttmTime_[4] = new ui::TimeInput(x);
            input = ttmTime_[4];
            input->setObjectName(QStringLiteral("ttmTime(4)"));
        }
        placeTwips(input, 1935, e.inputTop, 1545, 300);
    }
    chkNextDay_ = new ui::CheckBox(QStringLiteral("Next Day"), x);
    chkNextDay_->setObjectName(QStringLiteral("chkNextDay"));
    chkNextDay_->adjustSize();
    chkNextDay_->move(ui::twipsToPixelsX(1935), ui::twipsToPixelsY(5130));
    // The expiry refuses a day outside its range, and the operator stays in it.
    connect(tdtTime_[3], &ui::NullableInput::invalidEntry, this, [](const QString&, bool* cancel) {
        if (cancel)
            *cancel = true;
    });

    // The tab order follows the work of a sign-in.
    buildFinish({txtVehicleReg_, tdtTime_[0], ttmTime_[0], tdtTime_[1], ttmTime_[1], cmdSnapshot_[0],
                 cmdSnapshot_[2], cmdSnapshot_[1], chkMultiEntry_, lists_->tcbVisit(5), txtMessages_, tdtTime_[2],
                 tdtTime_[3], ttmTime_[4], chkNextDay_});
}

QCheckBox* frmGantroVisitAE::chkNextDay() const { return chkNextDay_; }

// A visit started from a booking does not count as new, even though it has no visit id yet; both
// ids have to be null.
bool frmGantroVisitAE::isNewRecord() const { return logic_->VisitID().isNull() && logic_->BookingID().isNull(); }

void frmGantroVisitAE::UISetupRegion()
{
    lblCarReg_->setText(mdlGantroCommon::CurrentSettings.Region == 2 ? QStringLiteral("Auto &Lic. No:")
                                                                      : QStringLiteral("Vehicle &Reg:"));
    // The caption may just have changed length, and the move below reads the label's width, so it
    // is resized first.
    lblCarReg_->adjustSize();
    const double inputsLeft = layout_.visitTypeList.left;
    // Keeps the left edge at 4185 twips unless the caption would then run past a point 45 twips
    // before the inputs; in that case it shifts left, but not beyond 0. At 15 twips to the pixel,
    // 4185 is 279; if the inputs' limit is 337 and the caption 70 wide, it goes to 267.
    lblCarReg_->move(std::max(0, std::min(ui::twipsToPixelsX(4185), ui::twipsToPixelsX(inputsLeft - 45) - lblCarReg_->width())),
                     lblCarReg_->y());
}

void frmGantroVisitAE::UISetupDateTimeInputs()
{
    const QString shortDate = mdlGantroCommon::SystemDateFormat(true).toLower();
    // Arrival, departure and the badge's first day are shown but not typed, so they are locked
    // here and no later step opens them.
    for (int i : {0, 1, 2}) {
        inputs::TDBInputDateCtlSetup(*tdtTime_[size_t(i)], shortDate, false, false);
        tdtTime_[size_t(i)]->setReadOnly(true);
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[size_t(i)]);
    }
    for (int i : {0, 1}) {
        inputs::TDBInputTimeCtlSetup(*ttmTime_[size_t(i)], QStringLiteral("hh:nn"), false);
        ttmTime_[size_t(i)]->setReadOnly(true);
        inputs::TDBInputControlCheckRO(nullptr, *ttmTime_[size_t(i)]);
    }
    // The expiry and the expected leave get no lock here, as theirs depends on the record:
    // BadgeUILoad sets the first, UISetupTimeExpectedLeave the second.
    inputs::TDBInputDateCtlSetup(*tdtTime_[3], shortDate, true, true);
    inputs::TDBInputTimeCtlSetup(*ttmTime_[4], QStringLiteral("hh:nn"), true);
}

void frmGantroVisitAE::UISetupSnapshot() { cmdSnapshot_[1]->setEnabled(mdlWyGTAppsCamUtils::CamIsPresent()); }

// ---- filling the window ----------------------------------------------------------------------

void frmGantroVisitAE::UIRefresh()
{
    // Holds the events suspended until the function returns, which covers the badge and both
    // DoEvents calls, so that filling the controls does not pass for the operator's work.
    SuspendEventsGuard guard(logic_->EventStack(), logic_->SuspendEvents);
    if (logic_->FormMode == VisitAELogic::FormModeView)
        UILoadView();
    else
        UILoadEdit();
    BadgeUILoad();
    ui::DoEvents();
    ui::DoEvents();
}

void frmGantroVisitAE::UILoadEdit()
{
    const auto& v = logic_->WorkVisit;
    PickListsLoad(logic_->CompanyIDGet(), logic_->VisitorIDGet(), logic_->HostIDGet(), logic_->FunctionIDGet(),
                  v.VisitType.ID, false);

    mdlGantroEditors::EditorLoadText(*txtVehicleReg_, mdlWyBaseStringUtils::StrFromVar(v.VehicleReg));
    ttmTime_[0]->setValue(v.TimeIn);
    tdtTime_[0]->setValue(v.DateIn);
    // A visit open for editing shows no departure, so whatever an earlier record left in these
    // inputs is cleared.
    ttmTime_[1]->clearControl();
    tdtTime_[1]->clearControl();

    lists_->boundIDSet(VisitPickLists::Sites, NumToLong(v.VisitSite.ID));

    // AlertAt is one moment, but the window shows it as a time and a tick. With arrival on 10
    // March and an alert at 01:30 on 11 March, the input shows 01:30 and Next Day is ticked.
    ttmTime_[4]->setValue(isDate(v.AlertAt) ? v.AlertAt : vb::Value::null());
    chkNextDay_->setChecked(isDate(v.AlertAt) && isDate(v.DateIn) && daySerial(v.AlertAt) > daySerial(v.DateIn));

    PickListsLock(false, kReadOnlyColour);
    txtVehicleReg_->setLocked(false);
    txtVehicleReg_->setBackColor(quint32(ui::kOleEditableGreen));

    // The Clear button is not in this list because snapshotClearRefresh decides its state from the
    // operator's right and the stored picture.
    for (QPushButton* b : {lists_->cmdAdd(0), lists_->cmdEdit(0), lists_->cmdAdd(1), lists_->cmdEdit(1),
                           lists_->cmdEdit(2), lists_->cmdAdd(4), lists_->cmdEdit(4), cmdSnapshot_[1],
                           cmdSnapshot_[2]})
        b->setEnabled(true);

    // Has to follow the loading of AlertAt above: for company 1 it replaces the time and tick just
    // set with computed ones, while for other companies it leaves them alone.
    ExpectedLeaveCompute();

    const bool otherSite = NumToLong(v.VisitSite.ID) != mdlGantroCommon::CurrentSiteID;
    bool leaveDiffers = false;
    // For company 1, whose visitors are treated as employees, an alert at the end of the arrival
    // day is the ordinary case and does not open the extra details. For other companies, having an
    // alert at all is enough.
    if (logic_->CompanyIDGet() == 1) {
        const double alert = isDate(v.AlertAt) ? vb::CDate(v.AlertAt).serial : 0.0;
        const double endOfDay =
            isDate(v.DateIn) ? mdlWyBaseDateUtils::DateEndOfDay(daySerial(v.DateIn)).serial : 0.0;
        // Serials are fractions of a day, so equality is taken as within half a second; a
        // difference of one whole second counts. With both dates missing, both sides are 0 and
        // nothing differs; with one missing, they do.
        leaveDiffers = std::abs(alert - endOfDay) > 0.5 / 86400.0;
    } else {
        leaveDiffers = !v.AlertAt.isNull() && !v.AlertAt.isEmpty();
    }
    if ((otherSite || leaveDiffers) && !extraShown_)
        NewClicked();
}

void frmGantroVisitAE::UILoadView()
{
    // A past visit comes from WorkHistoric, which also supplies the departure that the edit form
    // leaves blank.
    const auto& h = logic_->WorkHistoric;
    PickListsLoad(logic_->CompanyIDGet(), logic_->VisitorIDGet(), logic_->HostIDGet(), logic_->FunctionIDGet(),
                  h.VisitType.ID, false);

    mdlGantroEditors::EditorLoadText(*txtVehicleReg_, mdlWyBaseStringUtils::StrFromVar(h.VehicleReg));
    ttmTime_[0]->setValue(h.TimeIn);
    tdtTime_[0]->setValue(h.DateIn);
    ttmTime_[1]->setValue(h.TimeOut);
    tdtTime_[1]->setValue(h.DateOut);

    lists_->boundIDSet(VisitPickLists::Sites, NumToLong(h.VisitSite.ID));

    ttmTime_[4]->clearControl();
    chkNextDay_->setChecked(false);

    PickListsLock(true, kReadOnlyColour);
    txtVehicleReg_->setLocked(true);
    txtVehicleReg_->setBackColor(quint32(ui::kOleReadOnlyYellow));

    // These two Edit buttons stay usable although the visit is locked, unlike the Add and Edit
    // buttons switched off below.
    lists_->cmdEdit(0)->setEnabled(true);
    lists_->cmdEdit(1)->setEnabled(true);
    for (QPushButton* b : {lists_->cmdAdd(0), lists_->cmdAdd(1), lists_->cmdEdit(2), lists_->cmdAdd(4),
                           lists_->cmdEdit(4), cmdSnapshot_[1], cmdSnapshot_[2]})
        b->setEnabled(false);

    ExpectedLeaveCompute();

    if (NumToLong(h.VisitSite.ID) != mdlGantroCommon::CurrentSiteID && !extraShown_)
        NewClicked();
}

void frmGantroVisitAE::BadgeUILoad()
{
    // Each part runs as a reporting step of its own, so that trouble with one value need not keep
    // the rest of the badge from being shown.
    const QString where = QStringLiteral("BadgeUILoad");
    const auto& badge = logic_->WorkBadge;
    const bool view = logic_->FormMode == VisitAELogic::FormModeView;
    reportingStep(where, [&] { txtMessages_->setText(badge.Messages); });
    reportingStep(where, [&] { tdtTime_[2]->setValue(vb::Value(badge.ValidFrom)); });
    reportingStep(where, [&] {
        ui::DateInput& expiry = *tdtTime_[3];
        // Widen first, so that neither limit refuses the other on the way.
        expiry.setMinValue(vb::Value::null());
        expiry.setMaxValue(vb::Value::null());
        // The time is cut off so that an expiry on the first day itself is in range. A badge valid
        // from 1 May 2024 14:30 allows 1 May 2024 to 1 May 2034.
        const vb::Value from{vb::datePart(badge.ValidFrom)};
        expiry.setMinValue(from);
        expiry.setMaxValue(tenYearsOn(from));
        // Set last, so that the date is judged by this badge's range and not by that of the badge
        // shown before.
        expiry.setValue(badge.ExpiresAt);
    });
    reportingStep(where, [&] { BadgeMessageShow(badge); });
    reportingStep(where, [&] {
        txtMessages_->setLocked(view);
        tdtTime_[2]->setReadOnly(true);
        tdtTime_[3]->setReadOnly(view);
        txtMessages_->setBackColor(quint32(view ? ui::kOleReadOnlyYellow : ui::kOleEditableGreen));
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[3], kReadOnlyColour, kEditableColour);
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[2]);
    });
    // Starts as true so that, should the test below fail before it assigns, the extra details are
    // opened instead of staying hidden.
    bool open = true;
    reportingStep(where, [&] {
        // A message of blanks alone does not count. An expired badge, or one belonging to another
        // site, also brings the details up.
        open = !badge.Messages.trimmed().isEmpty() || badge.IsExpired
               || NumToLong(badge.BadgeSite.ID) != mdlGantroCommon::CurrentSiteID;
    });
    if (open && !extraShown_)
        NewClicked();
}

void frmGantroVisitAE::ExpectedLeaveCompute()
{
    // There are three cases: a past visit has no expected leave, a visitor of another company
    // keeps the time as loaded or typed, and for company 1 it is worked out from the employee's
    // hours. Each ends by setting the locks.
    if (logic_->FormMode == VisitAELogic::FormModeView) {
        ttmTime_[4]->clearControl();
        chkNextDay_->setChecked(false);
        UISetupTimeExpectedLeave();
        return;
    }
    if (logic_->CompanyIDGet() != 1) {
        UISetupTimeExpectedLeave();
        return;
    }
    const auto& v = logic_->WorkVisit;
    const qint32 employeeId = mdlGantroEntities::EmployeeIDfromVisitorID(connection_, logic_->VisitorIDGet());
    // A reference to the logic's copy, so the employee loaded below is kept for the next call and
    // read again only when the visitor belongs to another employee or nothing was loaded.
    auto& employee = logic_->LeaveEmployee;
    if (!employee.Loaded || employee.EmployeeID != employeeId)
        employee = mdlGantroEntities::EmployeeEntityGet(connection_, employeeId, false);

    const vb::Value start = mdlWyBaseDateUtils::DateTimeJoin(v.DateIn, v.TimeIn);
    vb::Value leave = vb::Value::null();
    if (employee.Loaded && vb::IsNumeric(employee.HrsInBldPerDay) && isDate(start)) {
        // Hours outside 0 to 24 are pulled to the nearer limit before they are added. Arriving at
        // 09:00 with 7.5 hours gives 16:30.
        const double hours = std::clamp(vb::CDbl(employee.HrsInBldPerDay), 0.0, 24.0);
        const vb::Value span = mdlWyBaseDateUtils::TimeFromDecimalHours(vb::Value(hours));
        double serial = vb::CDate(start).serial + (isDate(span) ? vb::CDate(span).serial : hours / 24.0);
        const vb::Value extra = mdlGantroCommon::SuspectStillInGet(connection_);
        // The extra is in minutes, 1440 to the day: 30 more turn 16:30 into 17:00. A setting that
        // is not a number adds nothing.
        if (vb::IsNumeric(extra))
            serial += vb::CDbl(extra) / 1440.0;
        leave = vb::Value(vb::Date{serial});
    }
    if (leave.isNull())
        ttmTime_[4]->clearControl();
    else
        ttmTime_[4]->setValue(leave);
    // A leave exists only if the start was a valid date, so daySerial(start) is reached with a
    // real one. Arriving at 22:00 with 7.5 hours gives 05:30 and ticks the box.
    chkNextDay_->setChecked(!leave.isNull() && daySerial(leave) > daySerial(start));
    UISetupTimeExpectedLeave();
}

void frmGantroVisitAE::UISetupTimeExpectedLeave()
{
    // Errors are reported here and not passed on, so the filling that called this carries on.
    try {
        ui::TimeInput& leave = *ttmTime_[4];
        if (logic_->FormMode == VisitAELogic::FormModeView) {
            leave.setReadOnly(true);
            leave.setVisible(false);
            lblTime_[4]->setVisible(false);
            chkNextDay_->setVisible(false);
            return;
        }
        // An employee's leave is computed, so the time, its spin buttons and the tick are closed
        // to the operator; for other visitors they are open.
        const bool employee = logic_->CompanyIDGet() == 1;
        leave.setReadOnly(employee);
        leave.setSpinVisible(employee ? 0 : 1);
        inputs::TDBInputControlCheckRO(nullptr, leave, kReadOnlyColour, kEditableColour);
        chkNextDay_->setEnabled(!employee);
        QPalette p = chkNextDay_->palette();
        p.setColor(QPalette::Window, QColor(192, 255, 192));
        // Qt paints a check box's Window colour only when the background is filled, so the palette
        // alone would not show.
        chkNextDay_->setAutoFillBackground(true);
        chkNextDay_->setPalette(p);
        // An earlier view of a past visit may have hidden these three, so they are shown again
        // each time.
        leave.setVisible(true);
        lblTime_[4]->setVisible(true);
        chkNextDay_->setVisible(true);
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("UISetupTimeExpectedLeave"), vb::Value::missing(),
                                        vb::Value(true), true);
    }
}

// ---- reading the window back -------------------------------------------------------------

VisitUIValues frmGantroVisitAE::VisitUIValuesGet() const
{
    // What is being typed counts as entered.
    for (ui::NullableInput* in : {static_cast<ui::NullableInput*>(tdtTime_[3]),
                                  static_cast<ui::NullableInput*>(ttmTime_[4])})
        in->commitText();
    // Read after the commit above, or a half-typed expiry or leave would be lost; those two are
    // the only date and time inputs that can be open. The departure is not handed back.
    VisitUIValues u;
    u.VehicleReg = txtVehicleReg_->text();
    u.DateIn = tdtTime_[0]->value();
    u.TimeIn = ttmTime_[0]->value();
    u.ExpectedLeave = ttmTime_[4]->value();
    u.NextDay = chkNextDay_->isChecked();
    u.Messages = txtMessages_->text();
    u.ValidFrom = tdtTime_[2]->value();
    u.ExpiresAt = tdtTime_[3]->value();
    return u;
}

// ---- single controls -------------------------------------------------------------------------

bool frmGantroVisitAE::eventFilter(QObject* watched, QEvent* event)
{
    // The vehicle registration is kept in capitals: a typed a to z becomes A to Z.
    if (watched == txtVehicleReg_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only a single plain letter is replaced; digits, accented letters and longer key texts go
        // on as they came.
        if (text.size() == 1 && text[0] >= QLatin1Char('a') && text[0] <= QLatin1Char('z')) {
            QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper(), key->isAutoRepeat(),
                            ushort(key->count()));
            // The filter is taken off while the capital is sent, so the copy does not pass through
            // here again. sendEvent returns after delivery, which is why an event on the stack
            // will do.
            txtVehicleReg_->removeEventFilter(this);
            QCoreApplication::sendEvent(txtVehicleReg_, &upper);
            txtVehicleReg_->installEventFilter(this);
            // Swallows the original key press; otherwise the small letter would be entered as
            // well.
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

// ---- closing -------------------------------------------------------------------------------

void frmGantroVisitAE::OKClicked() { logic_->VisitFormClose(true, true); }
// The first flag asks to close and the second to save: OK does both, Apply saves and stays open,
// and Cancel and the close box leave without saving.
void frmGantroVisitAE::ApplyClicked() { logic_->VisitFormClose(false, true); }
void frmGantroVisitAE::CancelClicked() { logic_->VisitFormClose(true, false); }
void frmGantroVisitAE::closeBoxRequested() { logic_->VisitFormClose(true, false); }

// ---- the snapshot ----------------------------------------------------------------------------

void frmGantroVisitAE::snapshotClearRefresh()
{
    // Takes both the right to clear and a stored picture, so it has to be called again whenever
    // either may have changed.
    cmdSnapshot_[0]->setEnabled(logic_->SnapshotClearAllowed() && imgSnapshot_[0]->hasPicture());
}

void frmGantroVisitAE::SnapshotCapture()
{
    // The capture goes into the second picture, so the stored one stays untouched until Store is
    // pressed.
    mdlWyGTAppsCamUtils::LaunchImageCapture(this, imgSnapshot_[1]);
    snapshotClearRefresh();
}

void frmGantroVisitAE::SnapshotStoreClicked()
{
    // Nothing captured: nothing to keep (the stored picture stays as it is).
    if (imgSnapshot_[1]->hasPicture()) {
        // Marks the picture as waiting to be saved; this method itself changes nothing but the
        // flag and the display.
        logic_->SnapshotPending = true;
        imgSnapshot_[0]->setPicture(imgSnapshot_[1]->picture());
    }
    snapshotClearRefresh();
}

void frmGantroVisitAE::SnapshotClearClicked()
{
    // The right is checked again at the click, since it may have gone after the button was last
    // enabled.
    if (!logic_->SnapshotClearAllowed()) {
        snapshotClearRefresh();
        return;
    }
    // Once the picture is cleared, nothing waits to be stored. If the clearing did not happen, a
    // waiting picture stays marked.
    if (VisitPickLists::SnapshotClear(*imgSnapshot_[0], logic_->VisitorIDGet(), this))
        logic_->SnapshotPending = false;
    snapshotClearRefresh();
}

bool frmGantroVisitAE::PrintBadge(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitId, qint32 mode,
                                  bool preview)
{
    // The namespace has to be written out: inside the class, a bare PrintBadge would find this
    // method and call itself.
    return mdlGantroBadges::PrintBadge(connection, visitId, mode, preview);
}

} // namespace GantroVisits
