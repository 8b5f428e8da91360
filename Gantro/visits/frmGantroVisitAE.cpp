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
#include "Gantro/visits/DialogWindowSetup.h"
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
namespace lists = mdlWyTrueDBList6xOleDBUtils;

namespace {

const vb::Value kReadOnlyColour{qint32(ui::kOleReadOnlyYellow)};
const vb::Value kEditableColour{qint32(ui::kOleEditableGreen)};

// The outer widths of the window, narrow and with the Extra Details pane.
constexpr double kNarrowWidth = 8130;
constexpr double kWideWidth = 11700;
// The inner height as designed.
constexpr double kInnerHeight = 7125;

// A label at its place; one whose text would run into the input beside it
// (the desktop's font is wider than the one the places were made for) is
// moved left so that it ends before the input.
QLabel* label(QWidget* parent, const QString& name, const QString& text, double left, double top,
              double inputLeft = 0)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->adjustSize();
    int x = ui::twipsToPixelsX(left);
    if (inputLeft > 0)
        x = std::max(0, std::min(x, ui::twipsToPixelsX(inputLeft - 45) - l->width()));
    l->move(x, ui::twipsToPixelsY(top));
    l->setProperty("inputLeft", inputLeft);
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

double daySerial(const vb::Value& v) { return vb::datePart(vb::CDate(v)).serial; }

// The date ten years on from a day, on the same day of the month where it exists.
vb::Value tenYearsOn(const vb::Value& from)
{
    const QDateTime t = vb::Value(vb::datePart(vb::CDate(from))).toQVariant().toDateTime();
    return vb::Value::fromQVariant(QVariant(QDateTime(t.date().addYears(10), QTime(0, 0), QTimeZone::utc())));
}

} // namespace

frmGantroVisitAE::frmGantroVisitAE(QWidget* parent) : frmGantroVisitAE(mdlGantroCommon::MainConnection, parent) {}

frmGantroVisitAE::frmGantroVisitAE(mdlWyADOUtils::ADOConnectionInfo& connection, QWidget* parent)
    : EditorDialog(parent), connection_(connection)
{
    logic_ = std::make_unique<VisitAELogic>(connection_, *this);
    build();
    FormLoad();
}

frmGantroVisitAE::~frmGantroVisitAE() = default;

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
    setWindowIcon(VisitIcons::window());
    resize(ui::twipsToPixelsX(11610), ui::twipsToPixelsY(kInnerHeight));

    VisitPickLists::Binding b;
    b.work = [this] { return refsOfMode(); };
    b.loaded = [this] {
        auto& v = logic_->LoadedVisit;
        return VisitPickRefs{&v.Company, &v.Visitor, &v.Host, &v.VisitType, &v.Function, &v.VisitSite};
    };
    b.editable = [this] { return logic_->FormMode == VisitAELogic::FormModeEdit; };
    b.visitorSelected = [this](qint32 id) { logic_->VisitorSelected(id); };
    b.visitTypeChanged = [this](const vb::Value& vtid) { logic_->WorkBadge.VisitType.ID = vtid; };
    b.dataChanged = [this] { logic_->setDataChanged(true); };
    b.rowsLoaded = [this](int index, const mdlWyADOUtils::RecordsetPtr& rows) {
        if (index == VisitPickLists::VisitTypes)
            logic_->VisitTypeRows = rows;
    };
    b.stack = &logic_->EventStack();
    b.suspendEvents = &logic_->SuspendEvents;
    lists_ = new VisitPickLists(connection_, this, std::move(b));

    // Quick search and the company grid.
    placeTwips(lists_->qscCompany(), 36, 108, 3996, 600);
    frames_[0] = new QFrame(this);
    frames_[0]->setObjectName(QStringLiteral("fmeVISPages(0)"));
    placeTwips(frames_[0], 36, 720, 3996, 5892);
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

    frames_[2] = frame(this, QStringLiteral("fmeVISPages(2)"), QStringLiteral("Visitor &Name"), 4110, 795, 3850, 660);
    lists_->tcbVisit(1)->setParent(frames_[2]);
    placeTwips(lists_->tcbVisit(1), 75, 255, 2820, 300);
    lists_->cmdAdd(1)->setParent(frames_[2]);
    lists_->cmdEdit(1)->setParent(frames_[2]);
    placeTwips(lists_->cmdAdd(1), 2910, 144, 444, 444);
    placeTwips(lists_->cmdEdit(1), 3345, 144, 444, 444);

    frames_[3] = frame(this, QStringLiteral("fmeVISPages(3)"), QStringLiteral("&Host Name"), 4110, 1485, 3850, 660);
    lists_->tcbVisit(2)->setParent(frames_[3]);
    placeTwips(lists_->tcbVisit(2), 75, 255, 2820, 300);
    lists_->cmdEdit(2)->setParent(frames_[3]);
    placeTwips(lists_->cmdEdit(2), 3345, 144, 444, 444);

    frames_[4] = frame(this, QStringLiteral("fmeVISPages(4)"), QStringLiteral("&Functions"), 4110, 2160, 3850, 660);
    lists_->tcbVisit(4)->setParent(frames_[4]);
    placeTwips(lists_->tcbVisit(4), 75, 252, 2820, 300);
    lists_->cmdAdd(4)->setParent(frames_[4]);
    lists_->cmdEdit(4)->setParent(frames_[4]);
    placeTwips(lists_->cmdAdd(4), 2910, 144, 444, 444);
    placeTwips(lists_->cmdEdit(4), 3345, 144, 444, 444);

    label5_ = label(this, QStringLiteral("Label5"), QStringLiteral("Visit &Type:"), 4365, 2955, 5160);
    lists_->tcbVisit(3)->setParent(this);
    placeTwips(lists_->tcbVisit(3), 5160, 2910, 1170, 300);
    label5_->setBuddy(lists_->tcbVisit(3));

    lblCarReg_ = label(this, QStringLiteral("lblCarReg"), QStringLiteral("Vehicle &Reg:"), 4185, 3345, 5160);
    txtVehicleReg_ = new ui::TextBox(this);
    txtVehicleReg_->setObjectName(QStringLiteral("txtVehicleReg"));
    placeTwips(txtVehicleReg_, 5160, 3270, 1170, 300);
    txtVehicleReg_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mdlGantroEditors::EditorSetTypingLimit(*txtVehicleReg_, 20);
    txtVehicleReg_->installEventFilter(this);
    lblCarReg_->setBuddy(txtVehicleReg_);

    const struct {
        const char* text;
        double left, top;
    } times[] = {{"Time In:", 4545, 3675}, {"Time Out:", 4425, 4005}};
    const double timeTops[] = {3600, 3945};
    for (int i = 0; i < 2; ++i) {
        lblTime_[size_t(i)] = label(this, QStringLiteral("lblTime(%1)").arg(i), QString::fromLatin1(times[i].text),
                                    times[i].left, times[i].top, 5160);
        tdtTime_[size_t(i)] = new ui::DateInput(this);
        tdtTime_[size_t(i)]->setObjectName(QStringLiteral("tdtTime(%1)").arg(i));
        placeTwips(tdtTime_[size_t(i)], 5160, timeTops[i], 1170, 300);
        ttmTime_[size_t(i)] = new ui::TimeInput(this);
        ttmTime_[size_t(i)]->setObjectName(QStringLiteral("ttmTime(%1)").arg(i));
        placeTwips(ttmTime_[size_t(i)], 6345, timeTops[i], 735, 300);
    }

    fmeSnapshot_ = frame(this, QStringLiteral("fmeSnapshot"), QStringLiteral("Snapshot"), 4110, 4362, 3840, 2250);
    for (int i = 0; i < 2; ++i) {
        auto* img = new ui::PictureBox(fmeSnapshot_);
        img->setObjectName(QStringLiteral("imgSnapshot(%1)").arg(i));
        img->setStretch(true);
        img->setFrameShape(QFrame::Box);
        placeTwips(img, i == 0 ? 105 : 2040, 255, 1710, 1485);
        imgSnapshot_[size_t(i)] = img;
    }
    const struct {
        int index;
        const char* text;
        double left, top;
    } snaps[] = {{0, "Clear", 105, 1785}, {2, "<< Store <<", 1402, 1786}, {1, "Capture", 2580, 1785}};
    for (const auto& s : snaps) {
        auto* b = new QPushButton(QString::fromLatin1(s.text), fmeSnapshot_);
        b->setObjectName(QStringLiteral("cmdSnapshot(%1)").arg(s.index));
        placeTwips(b, s.left, s.top, 1155, 375);
        b->setAutoDefault(false);
        cmdSnapshot_[size_t(s.index)] = b;
    }
    connect(cmdSnapshot_[0], &QPushButton::clicked, this, &frmGantroVisitAE::SnapshotClearClicked);
    connect(cmdSnapshot_[1], &QPushButton::clicked, this, &frmGantroVisitAE::SnapshotCapture);
    connect(cmdSnapshot_[2], &QPushButton::clicked, this, &frmGantroVisitAE::SnapshotStoreClicked);

    chkMultiEntry_ = new ui::CheckBox(QStringLiteral("Multiple Entry"), this);
    chkMultiEntry_->setObjectName(QStringLiteral("chkMultiEntry"));
    chkMultiEntry_->adjustSize();
    chkMultiEntry_->move(ui::twipsToPixelsX(135), ui::twipsToPixelsY(6750));
    connect(chkMultiEntry_, &QCheckBox::clicked, this, &frmGantroVisitAE::MultiEntryClicked);

    // The Extra Details pane.
    frames_[5] = frame(this, QStringLiteral("fmeVISPages(5)"), QStringLiteral("Extra Details"), 8055, 108, 3540, 6510,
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
        double left, top, inputTop;
    } extra[] = {{2, "Badge Valid From: ", 570, 3810, 3757},
                 {3, "Badges Expires at: ", 495, 4350, 4297},
                 {4, "Expected Leave Time:", 255, 4875, 4822}};
    for (const auto& e : extra) {
        lblTime_[size_t(e.index)] =
            label(x, QStringLiteral("lblTime(%1)").arg(e.index), QString::fromLatin1(e.text), e.left, e.top, 1935);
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
        // The desktop's sans-serif at 9.75 points, bold.
        QFont f(QStringLiteral("Sans Serif"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(9.75);
        f.setBold(true);
        lblBadgeMessage_->setFont(f);
    }
    lblBadgeMessage_->move(ui::twipsToPixelsX(1275), ui::twipsToPixelsY(6075));
    // The expiry refuses a day outside its range, and the operator stays in it.
    connect(tdtTime_[3], &ui::NullableInput::invalidEntry, this, [](const QString&, bool* cancel) {
        if (cancel)
            *cancel = true;
    });

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip"));
    strip_->setNewCaption(QStringLiteral(">>"));
    strip_->setNewEnabled(true);
    strip_->setNewVisible(true);
    connect(strip_, &ActionStrip::OKClicked, this, &frmGantroVisitAE::OKClicked);
    connect(strip_, &ActionStrip::ApplyClicked, this, &frmGantroVisitAE::ApplyClicked);
    connect(strip_, &ActionStrip::CancelClicked, this, &frmGantroVisitAE::CancelClicked);
    connect(strip_, &ActionStrip::CloseClicked, this, &frmGantroVisitAE::CancelClicked);
    connect(strip_, &ActionStrip::NewClicked, this, &frmGantroVisitAE::NewClicked);
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { repositionStrip(); });

    // The tab order follows the work of a sign-in.
    QWidget* order[] = {lists_->qscCompany(), lists_->tdbVIS(), lists_->cmdAdd(0), lists_->cmdEdit(0),
                        lists_->tcbVisit(1), lists_->cmdAdd(1), lists_->cmdEdit(1), lists_->tcbVisit(2),
                        lists_->cmdEdit(2), lists_->tcbVisit(4), lists_->cmdAdd(4), lists_->cmdEdit(4),
                        lists_->tcbVisit(3), txtVehicleReg_, tdtTime_[0], ttmTime_[0], tdtTime_[1], ttmTime_[1],
                        cmdSnapshot_[0], cmdSnapshot_[2], cmdSnapshot_[1], chkMultiEntry_, lists_->tcbVisit(5),
                        txtMessages_, tdtTime_[2], tdtTime_[3], ttmTime_[4], chkNextDay_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QCheckBox* frmGantroVisitAE::chkNextDay() const { return chkNextDay_; }
QCheckBox* frmGantroVisitAE::chkMultiEntry() const { return chkMultiEntry_; }

void frmGantroVisitAE::repositionStrip() { mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_); }

// ---- load ---------------------------------------------------------------------------------

void frmGantroVisitAE::FormLoad()
{
    const QString where = QStringLiteral("Form_Load");
    SuspendEventsGuard guard(logic_->EventStack(), logic_->SuspendEvents);
    bool jpeg = false;
    reportingStep(where, [&] { jpeg = !mdlIJL::IJLLibVersionGet().isEmpty(); });
    reportingStep(where, [&] { logic_->FormLoad(jpeg); });
    reportingStep(where, [&] { UISetupExtraDetails(false); });
    reportingStep(where, [&] { UISetupRegion(); });
    reportingStep(where, [&] { UISetupControls(); });
    reportingStep(where, [&] { UISetupSnapshot(); });
    reportingStep(where, [&] { UISetupDateTimeInputs(); });
    reportingStep(where, [&] { chkMultiEntry_->setVisible(false); });
    UISetupCompanyGrid();
    reportingStep(where, [&] { lists_->QuickSearchInit(); });
    for (int index : {VisitPickLists::Hosts, VisitPickLists::Functions, VisitPickLists::VisitTypes,
                      VisitPickLists::Sites})
        reportingStep(where, [&] { lists_->DATALoadCombo(index); });
}

void frmGantroVisitAE::UISetupExtraDetails(bool show)
{
    extraShown_ = show;
    GantroVisits::UISetupExtraDetails(*this, *frames_[5], *strip_, show, kNarrowWidth, kWideWidth);
}

bool frmGantroVisitAE::ExtraDetailsShown() const { return extraShown_; }

void frmGantroVisitAE::NewClicked()
{
    strip_->setNewEnabled(false);
    UISetupExtraDetails(true);
}

void frmGantroVisitAE::UISetupRegion()
{
    lblCarReg_->setText(mdlGantroCommon::CurrentSettings.Region == 2 ? QStringLiteral("Auto &Lic. No:")
                                                                      : QStringLiteral("Vehicle &Reg:"));
    lblCarReg_->adjustSize();
    lblCarReg_->move(std::max(0, std::min(ui::twipsToPixelsX(4185), ui::twipsToPixelsX(5160 - 45) - lblCarReg_->width())),
                     lblCarReg_->y());
}

void frmGantroVisitAE::UISetupControls() { GantroVisits::UISetupControls(*lists_, *txtMessages_, *strip_); }

void frmGantroVisitAE::UISetupDateTimeInputs()
{
    const QString shortDate = mdlGantroCommon::SystemDateFormat(true).toLower();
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
    inputs::TDBInputDateCtlSetup(*tdtTime_[3], shortDate, true, true);
    inputs::TDBInputTimeCtlSetup(*ttmTime_[4], QStringLiteral("hh:nn"), true);
}

void frmGantroVisitAE::UISetupSnapshot() { cmdSnapshot_[1]->setEnabled(mdlWyGTAppsCamUtils::CamIsPresent()); }

void frmGantroVisitAE::UISetupCompanyGrid() { GantroVisits::UISetupCompanyGrid(*lists_, *frames_[0]); }

// ---- filling the window ----------------------------------------------------------------------

void frmGantroVisitAE::UIRefresh()
{
    SuspendEventsGuard guard(logic_->EventStack(), logic_->SuspendEvents);
    if (logic_->FormMode == VisitAELogic::FormModeView)
        UILoadView();
    else
        UILoadEdit();
    BadgeUILoad();
    ui::DoEvents();
    ui::DoEvents();
}

// The company, the visitor and visit-type lists, then the visit's own
// choices in them; the lists fill in the background between the steps.
void frmGantroVisitAE::UILoadPickLists(const vb::Value& visitTypeId)
{
    lists_->CompanySelectByID(logic_->CompanyIDGet());
    lists_->DATALoadCombo(VisitPickLists::Visitors);
    lists_->DATALoadCombo(VisitPickLists::VisitTypes);
    ui::DoEvents();
    ui::DoEvents();

    lists_->boundIDSet(VisitPickLists::Visitors, logic_->VisitorIDGet());
    lists_->boundIDSet(VisitPickLists::Hosts, logic_->HostIDGet());
    lists_->boundIDSet(VisitPickLists::Functions, logic_->FunctionIDGet());
    lists_->SetSelectedVisType(visitTypeId);
    ui::DoEvents();
    ui::DoEvents();
}

void frmGantroVisitAE::UILoadEdit()
{
    const auto& v = logic_->WorkVisit;
    UILoadPickLists(v.VisitType.ID);

    mdlGantroEditors::EditorLoadText(*txtVehicleReg_, mdlWyBaseStringUtils::StrFromVar(v.VehicleReg));
    ttmTime_[0]->setValue(v.TimeIn);
    tdtTime_[0]->setValue(v.DateIn);
    ttmTime_[1]->clearControl();
    tdtTime_[1]->clearControl();

    lists_->boundIDSet(VisitPickLists::Sites, NumToLong(v.VisitSite.ID));

    ttmTime_[4]->setValue(isDate(v.AlertAt) ? v.AlertAt : vb::Value::null());
    chkNextDay_->setChecked(isDate(v.AlertAt) && isDate(v.DateIn) && daySerial(v.AlertAt) > daySerial(v.DateIn));

    for (int i = 1; i < 6; ++i) {
        ui::DropDownList* list = lists_->tcbVisit(i);
        list->setLocked(false);
        list->setFocusPolicy(Qt::StrongFocus);
        lists::TDBComboControlCheckRO(nullptr, *list, kReadOnlyColour);
    }
    txtVehicleReg_->setLocked(false);
    txtVehicleReg_->setBackColor(quint32(ui::kOleEditableGreen));

    for (QPushButton* b : {lists_->cmdAdd(0), lists_->cmdEdit(0), lists_->cmdAdd(1), lists_->cmdEdit(1),
                           lists_->cmdEdit(2), lists_->cmdAdd(4), lists_->cmdEdit(4), cmdSnapshot_[1],
                           cmdSnapshot_[2]})
        b->setEnabled(true);

    ExpectedLeaveCompute();

    const bool otherSite = NumToLong(v.VisitSite.ID) != mdlGantroCommon::CurrentSiteID;
    bool leaveDiffers = false;
    if (logic_->CompanyIDGet() == 1) {
        const double alert = isDate(v.AlertAt) ? vb::CDate(v.AlertAt).serial : 0.0;
        const double endOfDay =
            isDate(v.DateIn) ? mdlWyBaseDateUtils::DateEndOfDay(daySerial(v.DateIn)).serial : 0.0;
        leaveDiffers = std::abs(alert - endOfDay) > 0.5 / 86400.0;
    } else {
        leaveDiffers = !v.AlertAt.isNull() && !v.AlertAt.isEmpty();
    }
    if ((otherSite || leaveDiffers) && !extraShown_)
        NewClicked();
}

void frmGantroVisitAE::UILoadView()
{
    const auto& h = logic_->WorkHistoric;
    UILoadPickLists(h.VisitType.ID);

    mdlGantroEditors::EditorLoadText(*txtVehicleReg_, mdlWyBaseStringUtils::StrFromVar(h.VehicleReg));
    ttmTime_[0]->setValue(h.TimeIn);
    tdtTime_[0]->setValue(h.DateIn);
    ttmTime_[1]->setValue(h.TimeOut);
    tdtTime_[1]->setValue(h.DateOut);

    lists_->boundIDSet(VisitPickLists::Sites, NumToLong(h.VisitSite.ID));

    ttmTime_[4]->clearControl();
    chkNextDay_->setChecked(false);

    for (int i = 1; i < 6; ++i) {
        ui::DropDownList* list = lists_->tcbVisit(i);
        list->setLocked(true);
        list->setFocusPolicy(Qt::ClickFocus);
        lists::TDBComboControlCheckRO(nullptr, *list, kReadOnlyColour);
    }
    txtVehicleReg_->setLocked(true);
    txtVehicleReg_->setBackColor(quint32(ui::kOleReadOnlyYellow));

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
        const vb::Value from{vb::datePart(badge.ValidFrom)};
        expiry.setMinValue(from);
        expiry.setMaxValue(tenYearsOn(from));
        expiry.setValue(badge.ExpiresAt);
    });
    reportingStep(where, [&] {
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
        lblBadgeMessage_->move(std::max(ui::twipsToPixelsX(60), std::min(ui::twipsToPixelsX(1275), room)),
                               lblBadgeMessage_->y());
    });
    reportingStep(where, [&] {
        txtMessages_->setLocked(view);
        tdtTime_[2]->setReadOnly(true);
        tdtTime_[3]->setReadOnly(view);
        txtMessages_->setBackColor(quint32(view ? ui::kOleReadOnlyYellow : ui::kOleEditableGreen));
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[3], kReadOnlyColour, kEditableColour);
        inputs::TDBInputControlCheckRO(nullptr, *tdtTime_[2]);
    });
    bool open = true;
    reportingStep(where, [&] {
        open = !badge.Messages.trimmed().isEmpty() || badge.IsExpired
               || NumToLong(badge.BadgeSite.ID) != mdlGantroCommon::CurrentSiteID;
    });
    if (open && !extraShown_)
        NewClicked();
}

void frmGantroVisitAE::ExpectedLeaveCompute()
{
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
    auto& employee = logic_->LeaveEmployee;
    if (!employee.Loaded || employee.EmployeeID != employeeId)
        employee = mdlGantroEntities::EmployeeEntityGet(connection_, employeeId, false);

    const vb::Value start = mdlWyBaseDateUtils::DateTimeJoin(v.DateIn, v.TimeIn);
    vb::Value leave = vb::Value::null();
    if (employee.Loaded && vb::IsNumeric(employee.HrsInBldPerDay) && isDate(start)) {
        const double hours = std::clamp(vb::CDbl(employee.HrsInBldPerDay), 0.0, 24.0);
        const vb::Value span = mdlWyBaseDateUtils::TimeFromDecimalHours(vb::Value(hours));
        double serial = vb::CDate(start).serial + (isDate(span) ? vb::CDate(span).serial : hours / 24.0);
        const vb::Value extra = mdlGantroCommon::SuspectStillInGet(connection_);
        if (vb::IsNumeric(extra))
            serial += vb::CDbl(extra) / 1440.0;
        leave = vb::Value(vb::Date{serial});
    }
    if (leave.isNull())
        ttmTime_[4]->clearControl();
    else
        ttmTime_[4]->setValue(leave);
    chkNextDay_->setChecked(!leave.isNull() && daySerial(leave) > daySerial(start));
    UISetupTimeExpectedLeave();
}

void frmGantroVisitAE::UISetupTimeExpectedLeave()
{
    try {
        ui::TimeInput& leave = *ttmTime_[4];
        if (logic_->FormMode == VisitAELogic::FormModeView) {
            leave.setReadOnly(true);
            leave.setVisible(false);
            lblTime_[4]->setVisible(false);
            chkNextDay_->setVisible(false);
            return;
        }
        const bool employee = logic_->CompanyIDGet() == 1;
        leave.setReadOnly(employee);
        leave.setSpinVisible(employee ? 0 : 1);
        inputs::TDBInputControlCheckRO(nullptr, leave, kReadOnlyColour, kEditableColour);
        chkNextDay_->setEnabled(!employee);
        QPalette p = chkNextDay_->palette();
        p.setColor(QPalette::Window, QColor(192, 255, 192));
        chkNextDay_->setAutoFillBackground(true);
        chkNextDay_->setPalette(p);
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

void frmGantroVisitAE::CaptionSet(const QString& caption) { setWindowTitle(caption); }
bool frmGantroVisitAE::MultiEntryChecked() const { return chkMultiEntry_->isChecked(); }
void frmGantroVisitAE::MultiEntryVisibleSet(bool visible) { chkMultiEntry_->setVisible(visible); }
void frmGantroVisitAE::ActionStripStyleSet(qint32 style)
{
    strip_->setStyle(style);
    repositionStrip();
}
void frmGantroVisitAE::DialogHide() { hideDialog(); }

void frmGantroVisitAE::MultiEntryClicked()
{
    strip_->setApplyVisible(chkMultiEntry_->isChecked() && logic_->VisitID().isNull()
                            && logic_->BookingID().isNull());
    repositionStrip();
}

bool frmGantroVisitAE::eventFilter(QObject* watched, QEvent* event)
{
    // The vehicle registration is kept in capitals: a typed a to z becomes A to Z.
    if (watched == txtVehicleReg_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text[0] >= QLatin1Char('a') && text[0] <= QLatin1Char('z')) {
            QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper(), key->isAutoRepeat(),
                            ushort(key->count()));
            txtVehicleReg_->removeEventFilter(this);
            QCoreApplication::sendEvent(txtVehicleReg_, &upper);
            txtVehicleReg_->installEventFilter(this);
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

// ---- closing -------------------------------------------------------------------------------

void frmGantroVisitAE::OKClicked() { logic_->VisitFormClose(true, true); }
void frmGantroVisitAE::ApplyClicked() { logic_->VisitFormClose(false, true); }
void frmGantroVisitAE::CancelClicked() { logic_->VisitFormClose(true, false); }
void frmGantroVisitAE::closeBoxRequested() { logic_->VisitFormClose(true, false); }

// ---- the snapshot ----------------------------------------------------------------------------

void frmGantroVisitAE::snapshotClearRefresh() { cmdSnapshot_[0]->setEnabled(imgSnapshot_[0]->hasPicture()); }

void frmGantroVisitAE::SnapshotCapture()
{
    mdlWyGTAppsCamUtils::LaunchImageCapture(this, imgSnapshot_[1]);
    snapshotClearRefresh();
}

void frmGantroVisitAE::SnapshotStoreClicked()
{
    // Nothing captured: nothing to keep (the stored picture stays as it is).
    if (imgSnapshot_[1]->hasPicture()) {
        logic_->SnapshotPending = true;
        imgSnapshot_[0]->setPicture(imgSnapshot_[1]->picture());
    }
    snapshotClearRefresh();
}

void frmGantroVisitAE::SnapshotClearClicked()
{
    if (VisitPickLists::SnapshotClear(*imgSnapshot_[0], logic_->VisitorIDGet(), this))
        logic_->SnapshotPending = false;
    snapshotClearRefresh();
}

void frmGantroVisitAE::SnapshotEmpty() { imgSnapshot_[0]->setPicture(QImage()); }

void frmGantroVisitAE::SnapshotLoadVisitor(qint32 visitorId)
{
    mdlGTAppsPictureUtils::GantliteVisitorPictureLoad(visitorId, imgSnapshot_[0], true);
}

bool frmGantroVisitAE::SnapshotHoldsPicture() const { return imgSnapshot_[0]->hasPicture(); }

bool frmGantroVisitAE::SnapshotStoredAsBitmapOnly(qint32 visitorId)
{
    return mdlGTAppsPictureUtils::PicFormatGet(visitorId) == 1;
}

bool frmGantroVisitAE::SnapshotStore(qint32 visitorId)
{
    return mdlGTAppsPictureUtils::GantliteVisitorPictureSave(visitorId, imgSnapshot_[0]);
}

void frmGantroVisitAE::SnapshotClearEnabledSet(bool enabled) { cmdSnapshot_[0]->setEnabled(enabled); }

bool frmGantroVisitAE::PrintBadge(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitId, qint32 mode,
                                  bool preview)
{
    return mdlGantroBadges::PrintBadge(connection, visitId, mode, preview);
}

} // namespace GantroVisits
