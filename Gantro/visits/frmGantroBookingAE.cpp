#include "Gantro/visits/frmGantroBookingAE.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/badges/mdlIJL.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/EditorHelpers.h"
#include "Gantro/visits/DialogWindowSetup.h"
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
namespace lists = mdlWyTrueDBList6xOleDBUtils;

namespace {

const vb::Value kReadOnlyColour{qint32(ui::kOleReadOnlyYellow)};
const vb::Value kEditableColour{qint32(ui::kOleEditableGreen)};

// The outer widths of the window, narrow and with the Extra Details pane.
constexpr double kNarrowWidth = 8130;
constexpr double kWideWidth = 11700;
constexpr double kDesignWidth = 11610;
constexpr double kInnerHeight = 7125;

QLabel* label(QWidget* parent, const QString& name, const QString& text, double left, double top,
              double rightEdge = 0)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->adjustSize();
    if (rightEdge > 0) {
        // Right-aligned: its right edge just left of the input it names.
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->move(ui::twipsToPixelsX(rightEdge) - l->width(), ui::twipsToPixelsY(top));
    } else {
        l->move(ui::twipsToPixelsX(left), ui::twipsToPixelsY(top));
    }
    return l;
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& title, double left, double top, double width,
                 double height, bool grey = false)
{
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(name);
    placeTwips(f, left, top, width, height);
    if (grey) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        f->setPalette(p);
    }
    return f;
}

bool isDate(const vb::Value& v) { return !v.isNull() && !v.isEmpty() && vb::IsDate(v); }

// Widens an input's range before setting it, so that neither limit refuses the other.
void dateRangeSet(ui::DateInput& input, const vb::Value& earliest, const vb::Value& latest)
{
    input.setMinValue(vb::Value::null());
    input.setMaxValue(vb::Value::null());
    input.setMinValue(earliest);
    input.setMaxValue(latest);
}

} // namespace

frmGantroBookingAE::frmGantroBookingAE(QWidget* parent) : frmGantroBookingAE(mdlGantroCommon::MainConnection, parent) {}

frmGantroBookingAE::frmGantroBookingAE(mdlWyADOUtils::ADOConnectionInfo& connection, QWidget* parent)
    : EditorDialog(parent), connection_(connection)
{
    logic_ = std::make_unique<BookingAELogic>(connection_, *this);
    build();
    FormLoad();
}

frmGantroBookingAE::~frmGantroBookingAE() = default;

// ---- building the window ----------------------------------------------------------------

void frmGantroBookingAE::build()
{
    setObjectName(QStringLiteral("frmGantroBookingAE"));
    setWindowIcon(VisitIcons::window());
    resize(ui::twipsToPixelsX(kDesignWidth), ui::twipsToPixelsY(kInnerHeight));

    VisitPickLists::Binding b;
    b.work = [this] {
        auto& w = logic_->WorkBooking;
        return VisitPickRefs{&w.Company, &w.Visitor, &w.Host, &w.VisitType, &w.Function, &w.BookedSite};
    };
    b.loaded = [this] {
        auto& l = logic_->LoadedBooking;
        return VisitPickRefs{&l.Company, &l.Visitor, &l.Host, &l.VisitType, &l.Function, &l.BookedSite};
    };
    b.editable = [this] { return !logic_->ReadOnly(); };
    b.visitorSelected = [this](qint32 id) {
        logic_->VisitorSelected(id);
        txtPicVisitorID_->setText(QString::number(id));
    };
    b.visitTypeChanged = [this](const vb::Value& vtid) { logic_->VisitTypeChosen(vtid); };
    b.dataChanged = [this] { logic_->setDataChanged(true); };
    b.rowsLoaded = [this](int index, const mdlWyADOUtils::RecordsetPtr& rows) {
        if (index == VisitPickLists::VisitTypes)
            logic_->VisitTypeRows = rows;
    };
    b.reportAddFuncErrors = false;
    b.stack = &logic_->EventStack();
    b.suspendEvents = &logic_->SuspendEvents;
    lists_ = new VisitPickLists(connection_, this, std::move(b));

    // Quick search and the company grid.
    placeTwips(lists_->qscCompany(), 30, 105, 4005, 600);
    frames_[0] = new QFrame(this);
    frames_[0]->setObjectName(QStringLiteral("fmeVISPages(0)"));
    placeTwips(frames_[0], 36, 720, 3990, 5892);
    frames_[0]->setAutoFillBackground(true);
    {
        QPalette p = frames_[0]->palette();
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        frames_[0]->setPalette(p);
    }
    lists_->tdbVIS()->setParent(frames_[0]);
    lists_->cmdAdd(0)->setParent(frames_[0]);
    lists_->cmdEdit(0)->setParent(frames_[0]);
    placeTwips(lists_->cmdAdd(0), 1404, 5400, 444, 444);
    placeTwips(lists_->cmdEdit(0), 1872, 5400, 444, 444);

    frames_[1] = frame(this, QStringLiteral("fmeVISPages(1)"), QStringLiteral("Company Name"), 4110, 108, 3850, 660);
    lists_->companyNameBox()->setParent(frames_[1]);
    placeTwips(lists_->companyNameBox(), 75, 252, 3705, 288);

    frames_[2] = frame(this, QStringLiteral("fmeVISPages(2)"), QStringLiteral("Visitor &Name"), 4110, 795, 3840, 660);
    lists_->tcbVisit(1)->setParent(frames_[2]);
    placeTwips(lists_->tcbVisit(1), 75, 255, 2820, 300);
    lists_->cmdAdd(1)->setParent(frames_[2]);
    lists_->cmdEdit(1)->setParent(frames_[2]);
    placeTwips(lists_->cmdAdd(1), 2910, 144, 444, 444);
    placeTwips(lists_->cmdEdit(1), 3360, 144, 444, 444);

    frames_[3] = frame(this, QStringLiteral("fmeVISPages(3)"), QStringLiteral("&Host Name"), 4110, 1485, 3840, 660);
    lists_->tcbVisit(2)->setParent(frames_[3]);
    placeTwips(lists_->tcbVisit(2), 75, 255, 2820, 300);
    lists_->cmdEdit(2)->setParent(frames_[3]);
    placeTwips(lists_->cmdEdit(2), 3345, 144, 444, 444);

    frames_[4] = frame(this, QStringLiteral("fmeVISPages(4)"), QStringLiteral("&Functions"), 4110, 2160, 3840, 660);
    lists_->tcbVisit(4)->setParent(frames_[4]);
    placeTwips(lists_->tcbVisit(4), 75, 255, 2820, 300);
    lists_->cmdAdd(4)->setParent(frames_[4]);
    lists_->cmdEdit(4)->setParent(frames_[4]);
    placeTwips(lists_->cmdAdd(4), 2910, 144, 444, 444);
    placeTwips(lists_->cmdEdit(4), 3360, 144, 444, 444);
    lists_->cmdAdd(4)->setToolTip(QStringLiteral("Add function"));
    lists_->cmdEdit(4)->setToolTip(QStringLiteral("Edit function"));

    lists_->tcbVisit(3)->setParent(this);
    placeTwips(lists_->tcbVisit(3), 5580, 2910, 1170, 300);
    lblVisitType_ = label(this, QStringLiteral("lblVisit(3)"), QStringLiteral("Visit &Type:"), 4830, 2970, 5540);
    lblVisitType_->setBuddy(lists_->tcbVisit(3));

    lblTime_[0] = label(this, QStringLiteral("lblTime(0)"), QStringLiteral("Date/Time &Booked: "), 4140, 3405, 5540);
    tdtTime_[0] = new ui::DateInput(this);
    tdtTime_[0]->setObjectName(QStringLiteral("tdtTime(0)"));
    placeTwips(tdtTime_[0], 5580, 3330, 1410, 300);
    ttmTime0_ = new ui::TimeInput(this);
    ttmTime0_->setObjectName(QStringLiteral("ttmTime(0)"));
    placeTwips(ttmTime0_, 7020, 3330, 915, 300);
    lblTime_[0]->setBuddy(tdtTime_[0]);
    connect(tdtTime_[0], &ui::NullableInput::lostFocus, this, [this] { logic_->tdtTimeLostFocus(0); });

    fmeSnapshot_ = frame(this, QStringLiteral("fmeSnapshot"), QStringLiteral("Snapshot"), 5010, 3780, 1905, 2385);
    imgSnapshot_ = new ui::PictureBox(fmeSnapshot_);
    imgSnapshot_->setObjectName(QStringLiteral("imgSnapshot(0)"));
    imgSnapshot_->setStretch(true);
    imgSnapshot_->setFrameShape(QFrame::Box);
    placeTwips(imgSnapshot_, 108, 252, 1704, 1488);
    cmdSnapshot_ = new QPushButton(QStringLiteral("Clear"), fmeSnapshot_);
    cmdSnapshot_->setObjectName(QStringLiteral("cmdSnapshot(0)"));
    placeTwips(cmdSnapshot_, 198, 1872, 1524, 372);
    cmdSnapshot_->setAutoDefault(false);
    connect(cmdSnapshot_, &QPushButton::clicked, this, &frmGantroBookingAE::SnapshotClearClicked);

    // The chosen visitor's ID, kept as text where nobody sees it.
    txtPicVisitorID_ = new ui::TextBox(this);
    txtPicVisitorID_->setObjectName(QStringLiteral("txtPicVisitorID"));
    txtPicVisitorID_->move(ui::twipsToPixelsX(6195), ui::twipsToPixelsY(4155));
    txtPicVisitorID_->setBackColor(0x00FFFFC0u);
    txtPicVisitorID_->setVisible(false);

    chkMultiEntry_ = new ui::CheckBox(QStringLiteral("Multiple Entry"), this);
    chkMultiEntry_->setObjectName(QStringLiteral("chkMultiEntry"));
    chkMultiEntry_->adjustSize();
    chkMultiEntry_->move(ui::twipsToPixelsX(135), ui::twipsToPixelsY(6750));
    connect(chkMultiEntry_, &QCheckBox::clicked, this, &frmGantroBookingAE::MultiEntryClicked);

    // The Extra Details pane.
    frames_[5] = frame(this, QStringLiteral("fmeVISPages(5)"), QStringLiteral("Extra Details"), 8055, 90, 3540, 6480,
                       true);
    QWidget* x = frames_[5];
    lblSite_ = label(x, QStringLiteral("lblSite"), QStringLiteral("Site"), 135, 360);
    lists_->tcbVisit(5)->setParent(x);
    placeTwips(lists_->tcbVisit(5), 135, 630, 3345, 300);
    lblMessages_ = label(x, QStringLiteral("lblMessages"), QStringLiteral("Messages"), 135, 1125);
    txtMessages_ = new ui::MultiLineTextBox(x);
    txtMessages_->setObjectName(QStringLiteral("txtVisit(6)"));
    placeTwips(txtMessages_, 135, 1395, 3300, 2085);
    const struct {
        int index;
        const char* text;
        double top, inputTop;
    } extra[] = {{1, "Badge Valid From: ", 3810, 3735}, {2, "Badge Expires at: ", 4350, 4275}};
    for (const auto& e : extra) {
        tdtTime_[size_t(e.index)] = new ui::DateInput(x);
        tdtTime_[size_t(e.index)]->setObjectName(QStringLiteral("tdtTime(%1)").arg(e.index));
        placeTwips(tdtTime_[size_t(e.index)], 1890, e.inputTop, 1545, 300);
        lblTime_[size_t(e.index)] =
            label(x, QStringLiteral("lblTime(%1)").arg(e.index), QString::fromLatin1(e.text), 525, e.top, 1860);
    }
    lblBadgeMessage_ = new QLabel(x);
    lblBadgeMessage_->setObjectName(QStringLiteral("lblBadgeMessage"));
    lblBadgeMessage_->setFrameShape(QFrame::Box);
    lblBadgeMessage_->setAlignment(Qt::AlignCenter);
    lblBadgeMessage_->setAutoFillBackground(true);
    {
        QPalette p = lblBadgeMessage_->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 192));
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        lblBadgeMessage_->setPalette(p);
        QFont f(QStringLiteral("Sans Serif"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(9.75);
        f.setBold(true);
        lblBadgeMessage_->setFont(f);
    }
    lblBadgeMessage_->move(ui::twipsToPixelsX(1305), ui::twipsToPixelsY(6120));
    // The inputs refuse a day outside their range, and the operator stays in them.
    for (int i : {0, 2})
        connect(tdtTime_[size_t(i)], &ui::NullableInput::invalidEntry, this, [](const QString&, bool* cancel) {
            if (cancel)
                *cancel = true;
        });

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip"));
    strip_->setNewCaption(QStringLiteral("&>>"));
    strip_->setNewEnabled(true);
    strip_->setNewVisible(true);
    connect(strip_, &ActionStrip::OKClicked, this, &frmGantroBookingAE::OKClicked);
    connect(strip_, &ActionStrip::ApplyClicked, this, &frmGantroBookingAE::ApplyClicked);
    connect(strip_, &ActionStrip::CancelClicked, this, &frmGantroBookingAE::CancelClicked);
    connect(strip_, &ActionStrip::CloseClicked, this, &frmGantroBookingAE::CancelClicked);
    connect(strip_, &ActionStrip::NewClicked, this, &frmGantroBookingAE::NewClicked);
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { repositionStrip(); });

    QWidget* order[] = {lists_->qscCompany(), lists_->tdbVIS(), lists_->cmdAdd(0), lists_->cmdEdit(0),
                        lists_->tcbVisit(1), lists_->cmdAdd(1), lists_->cmdEdit(1), lists_->tcbVisit(2),
                        lists_->cmdEdit(2), lists_->tcbVisit(4), lists_->cmdAdd(4), lists_->cmdEdit(4),
                        lists_->tcbVisit(3), tdtTime_[0], ttmTime0_, cmdSnapshot_, chkMultiEntry_,
                        lists_->tcbVisit(5), txtMessages_, tdtTime_[1], tdtTime_[2]};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QCheckBox* frmGantroBookingAE::chkMultiEntry() const { return chkMultiEntry_; }

void frmGantroBookingAE::repositionStrip() { mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_); }

// ---- load ---------------------------------------------------------------------------------

void frmGantroBookingAE::FormLoad()
{
    const QString where = QStringLiteral("Form_Load");
    SuspendEventsGuard guard(logic_->EventStack(), logic_->SuspendEvents);
    bool jpeg = false;
    reportingStep(where, [&] { jpeg = !mdlIJL::IJLLibVersionGet().isEmpty(); });
    reportingStep(where, [&] { logic_->FormLoad(jpeg); });
    reportingStep(where, [&] { extraDetails(false); });
    reportingStep(where, [&] { UISetupControls(*lists_, *txtMessages_, *strip_); });
    reportingStep(where, [&] { UISetupDateTimeInputs(); });
    reportingStep(where, [&] { chkMultiEntry_->setVisible(false); });
    UISetupCompanyGrid(*lists_, *frames_[0]);
    reportingStep(where, [&] { lists_->QuickSearchInit(); });
    for (int index : {VisitPickLists::Hosts, VisitPickLists::Functions, VisitPickLists::VisitTypes,
                      VisitPickLists::Sites})
        reportingStep(where, [&] { lists_->DATALoadCombo(index); });
}

void frmGantroBookingAE::extraDetails(bool show)
{
    extraShown_ = show;
    UISetupExtraDetails(*this, *frames_[5], *strip_, show, kNarrowWidth, kWideWidth);
}

void frmGantroBookingAE::NewClicked()
{
    strip_->setNewEnabled(false);
    extraDetails(true);
}

void frmGantroBookingAE::UISetupDateTimeInputs()
{
    const QString shortDate = mdlGantroCommon::SystemDateFormat(true).toLower();
    inputs::TDBInputDateCtlSetup(*tdtTime_[0], shortDate, true, true);
    dateRangeSet(*tdtTime_[0], vb::Value(logic_->BookedDateEarliest()), vb::Value(logic_->BookedDateLatest()));
    inputs::TDBInputTimeCtlSetup(*ttmTime0_, QStringLiteral("hh:nn"), true);
    inputs::TDBInputDateCtlSetup(*tdtTime_[1], shortDate, false, false);
    tdtTime_[1]->setReadOnly(true);
    inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[1]);
    inputs::TDBInputDateCtlSetup(*tdtTime_[2], shortDate, true, true);
}

// ---- filling the window ----------------------------------------------------------------------

void frmGantroBookingAE::BookedDataToUI()
{
    SuspendEventsGuard guard(logic_->EventStack(), logic_->SuspendEvents);
    const bool canEdit = logic_->BookingCanEdit();
    const auto& b = logic_->WorkBooking;

    lists_->CompanySelectByID(logic_->CompanyIDGet());
    lists_->DATALoadCombo(VisitPickLists::Visitors);
    lists_->DATALoadCombo(VisitPickLists::VisitTypes);
    ui::DoEvents();
    ui::DoEvents();

    lists_->boundIDSet(VisitPickLists::Visitors, logic_->VisitorIDGet());
    lists_->boundIDSet(VisitPickLists::Hosts, logic_->HostIDGet());
    lists_->boundIDSet(VisitPickLists::Functions, logic_->FunctionIDGet());
    ui::DoEvents();
    ui::DoEvents();
    lists_->SetSelectedVisType(b.VisitType.ID);
    txtPicVisitorID_->setText(QString::number(logic_->VisitorIDGet()));

    ttmTime0_->setReadOnly(false);
    tdtTime_[0]->setReadOnly(false);
    inputs::TDBInputControlSetValue(*ttmTime0_, isDate(b.BookedTime) ? b.BookedTime : vb::Value::null(), false);
    // A booking of a past day still shows its day.
    dateRangeSet(*tdtTime_[0], vb::Value(logic_->BookedDateEarliest()), vb::Value(logic_->BookedDateLatest()));
    inputs::TDBInputControlSetValue(*tdtTime_[0], isDate(b.BookedDate) ? b.BookedDate : vb::Value::null(), false);
    // Where the day does not fit the box whole, its start shows.
    tdtTime_[0]->lineEdit()->setCursorPosition(0);

    lists_->boundIDSet(VisitPickLists::Sites, NumToLong(b.BookedSite.ID));

    for (int i = 1; i < 6; ++i) {
        ui::DropDownList* list = lists_->tcbVisit(i);
        list->setLocked(!canEdit);
        list->setFocusPolicy(canEdit ? Qt::StrongFocus : Qt::ClickFocus);
        lists::TDBComboControlCheckRO(nullptr, *list);
    }
    tdtTime_[0]->setReadOnly(!canEdit);
    ttmTime0_->setReadOnly(!canEdit);
    inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[0]);
    inputs::TDBInputControlCheckRO(nullptr, *ttmTime0_);

    const BookingCommandRights r = logic_->CommandRightsGet();
    lists_->cmdAdd(0)->setEnabled(r.AddCompany);
    lists_->cmdEdit(0)->setEnabled(r.EditCompany);
    lists_->cmdAdd(1)->setEnabled(r.AddVisitor);
    lists_->cmdEdit(1)->setEnabled(r.EditVisitor);
    lists_->cmdEdit(2)->setEnabled(r.EditHost);
    lists_->cmdAdd(4)->setEnabled(r.AddFunction);
    lists_->cmdEdit(4)->setEnabled(r.EditFunction);
    ui::DoEvents();

    if (NumToLong(b.BookedSite.ID) != mdlGantroCommon::CurrentSiteID && !extraShown_)
        NewClicked();
}

void frmGantroBookingAE::BadgeUILoad()
{
    const QString where = QStringLiteral("BadgeUILoad");
    const auto& badge = logic_->WorkBadge;
    const bool readOnly = logic_->ReadOnly();
    bool failed = false;
    auto step = [&](auto&& f) {
        if (!reportingStep(where, f))
            failed = true;
    };
    step([&] { txtMessages_->setPlainText(badge.Messages); });
    step([&] { inputs::TDBInputControlSetValue(*tdtTime_[1], vb::Value(badge.ValidFrom), false); });
    step([&] {
        const vb::Date from = vb::datePart(badge.ValidFrom);
        dateRangeSet(*tdtTime_[2], vb::Value(from), vb::Value(DateAddTenYears(from)));
        tdtTime_[2]->setReadOnly(false);
        inputs::TDBInputControlSetValue(*tdtTime_[2], badge.ExpiresAt, false);
    });
    step([&] {
        QString text;
        if (badge.IsExpired)
            text = QStringLiteral("  Badge Expired  ");
        else if (badge.BadgeID != 0)
            text = mdlGantroCommon::RPTBadgeBarcodeText(vb::Value(badge.BadgeID));
        else
            text = QStringLiteral("  New Badge  ");
        lblBadgeMessage_->setText(text);
        lblBadgeMessage_->adjustSize();
        // Sized to its text, and kept inside the pane.
        const int room = frames_[5]->width() - ui::twipsToPixelsX(60) - lblBadgeMessage_->width();
        lblBadgeMessage_->move(std::max(ui::twipsToPixelsX(60), std::min(ui::twipsToPixelsX(1305), room)),
                               lblBadgeMessage_->y());
    });
    step([&] {
        txtMessages_->setLocked(readOnly);
        tdtTime_[1]->setReadOnly(true);
        tdtTime_[2]->setReadOnly(readOnly);
    });
    step([&] {
        txtMessages_->setBackColor(quint32(readOnly ? ui::kOleReadOnlyYellow : ui::kOleEditableGreen));
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[2], kReadOnlyColour, kEditableColour);
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[1]);
    });
    const bool open = failed || !badge.Messages.isEmpty() || badge.IsExpired
        || NumToLong(badge.BadgeSite.ID) != mdlGantroCommon::CurrentSiteID;
    if (open && !extraShown_)
        NewClicked();
}

void frmGantroBookingAE::BadgeValidFromSet(const vb::Value& value)
{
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
    u.ValidFrom = tdtTime_[1]->value();
    u.ExpiresAt = tdtTime_[2]->value();
    return u;
}

// ---- single controls -------------------------------------------------------------------------

void frmGantroBookingAE::CaptionSet(const QString& caption) { setWindowTitle(caption); }
bool frmGantroBookingAE::MultiEntryChecked() const { return chkMultiEntry_->isChecked(); }
void frmGantroBookingAE::MultiEntryVisibleSet(bool visible) { chkMultiEntry_->setVisible(visible); }
void frmGantroBookingAE::ActionStripStyleSet(qint32 style)
{
    strip_->setStyle(style);
    repositionStrip();
}
void frmGantroBookingAE::DialogHide() { hideDialog(); }

void frmGantroBookingAE::MultiEntryClicked()
{
    strip_->setApplyVisible(chkMultiEntry_->isChecked() && logic_->BookingID().isNull());
    repositionStrip();
}

// ---- closing -------------------------------------------------------------------------------

void frmGantroBookingAE::OKClicked() { logic_->BookedDataClose(true, true); }
void frmGantroBookingAE::ApplyClicked() { logic_->BookedDataClose(false, true); }
void frmGantroBookingAE::CancelClicked() { logic_->BookedDataClose(true, false); }
void frmGantroBookingAE::closeBoxRequested() { logic_->BookedDataClose(true, false); }

// ---- the snapshot ----------------------------------------------------------------------------

void frmGantroBookingAE::SnapshotClearClicked()
{
    if (VisitPickLists::SnapshotClear(*imgSnapshot_, logic_->VisitorIDGet(), this))
        logic_->SnapshotPending = false;
    SnapshotClearEnabledSet(imgSnapshot_->hasPicture());
}

void frmGantroBookingAE::SnapshotEmpty() { imgSnapshot_->setPicture(QImage()); }

void frmGantroBookingAE::SnapshotLoadVisitor(qint32 visitorId)
{
    mdlGTAppsPictureUtils::GantliteVisitorPictureLoad(visitorId, imgSnapshot_, true);
}

bool frmGantroBookingAE::SnapshotHoldsPicture() const { return imgSnapshot_->hasPicture(); }

bool frmGantroBookingAE::SnapshotStoredAsBitmapOnly(qint32 visitorId)
{
    return mdlGTAppsPictureUtils::PicFormatGet(visitorId) == 1;
}

bool frmGantroBookingAE::SnapshotStore(qint32 visitorId)
{
    return mdlGTAppsPictureUtils::GantliteVisitorPictureSave(visitorId, imgSnapshot_);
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
    dialog->setBookingID(bookingId);
    dialog->setDataChanged(false);
    dialog->setReadOnly(false);
    dialog->setBadgePrinted(false);
    ui::modalDialog(ui::ModalDialogRequest{dialog.get()});
    const bool changed = dialog->DataChanged();
    if (bookingIdOut)
        *bookingIdOut = NumToLong(dialog->BookingID());
    return changed;
}

} // namespace GantroVisits
