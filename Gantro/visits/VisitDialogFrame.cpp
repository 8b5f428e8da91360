/*
 * Builds and runs the widgets that the visit and booking dialogs share. Tables of twips hold one
 * column per dialog, and the constructor takes the layout of its kind from them. buildFrame
 * creates the pick lists, moves their controls into group boxes and adds the Extra Details pane
 * and the action strip; a dialog then adds its own controls and calls buildFinish, and FormLoadRun
 * prepares the window for use. The later methods fill, lock, resize or read those same widgets, so
 * buildFrame has to come before them. The snapshot methods also need storedSnapshot_ and
 * snapshotClear_, which buildFrame does not create.
 */
#include "Gantro/visits/VisitDialogFrame.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/badges/mdlIJL.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/editors/EditorHelpers.h"
#include "Gantro/visits/SuspendEventsGuard.h"
#include "Gantro/visits/VisitIcons.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyFormUtils.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "entities/mdlGantroEntities.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace GantroVisits {

using mdlGantroEditors::placeTwips;
using mdlGantroEditors::reportingStep;
using WySolvaneUIGizmos10::ActionStrip;

namespace {

// The parent is set before the place because Qt moves a widget to (0, 0) when it gets a new
// parent, and because the place is counted from that parent's corner. The same order holds in
// placeIn.
void placeButton(QWidget* button, QWidget* parent, const QPointF& at)
{
    button->setParent(parent);
    placeTwips(button, at.x(), at.y(), 444, 444);
}

void placeIn(QWidget* control, QWidget* parent, const TwipsPlace& p)
{
    control->setParent(parent);
    placeTwips(control, p.left, p.top, p.width, p.height);
}

// Qt paints a child widget's Window colour only when autoFillBackground is on, so the palette
// change alone would show nothing. Children without a palette of their own inherit the grey.
void greyBackground(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    w->setPalette(p);
}

} // namespace

// ---- the places --------------------------------------------------------------------------
// The shared controls of the two dialogs, a row a control: the visit
// dialog's place, then the booking dialog's (twips).

namespace {

using Layout = VisitDialogLayout;

// Each row names a layout field by a pointer to member, followed by its value in either dialog. A
// pointer to member fits one field type only, which is why there is a separate table for each
// type. A new layout field needs a row here, or layoutOf leaves it at its initial value.
struct Sizes {
    double Layout::*at;
    double visit, booking;
};
// The narrow width cuts the window off near the left edge of the Extra Details pane, and the wide
// one takes it in whole: the pane starts at 8055 and is 3540 wide, so it ends at 11595, inside
// 11700.
const Sizes kSizes[] = {
    {&Layout::designWidth, 11610, 11610},
    {&Layout::innerHeight, 7125, 7125},
    {&Layout::narrowWidth, 8130, 8130},
    {&Layout::wideWidth, 11700, 11700},
};

struct Places {
    TwipsPlace Layout::*at;
    TwipsPlace visit, booking;
};
// Places are relative to the widget that holds the control, not to the window. The visitor list at
// 75 lies in a frame at 4110, so it appears at about 4185 in the window. Moving a frame therefore
// moves its contents, while the visit type list sits directly on the window and has to be moved by
// itself.
const Places kPlaces[] = {
    {&Layout::quickSearch, {36, 108, 3996, 600}, {30, 105, 4005, 600}},
    {&Layout::companyPage, {36, 720, 3996, 5892}, {36, 720, 3990, 5892}},
    {&Layout::companyNameFrame, {4110, 108, 3850, 660}, {4110, 108, 3850, 660}},
    {&Layout::companyNameBox, {75, 252, 3705, 288}, {75, 252, 3705, 288}},
    {&Layout::visitorFrame, {4110, 795, 3850, 660}, {4110, 795, 3840, 660}},
    {&Layout::visitorList, {75, 255, 2820, 300}, {75, 255, 2820, 300}},
    {&Layout::hostFrame, {4110, 1485, 3850, 660}, {4110, 1485, 3840, 660}},
    {&Layout::hostList, {75, 255, 2820, 300}, {75, 255, 2820, 300}},
    {&Layout::functionFrame, {4110, 2160, 3850, 660}, {4110, 2160, 3840, 660}},
    {&Layout::functionList, {75, 252, 2820, 300}, {75, 255, 2820, 300}},
    {&Layout::visitTypeList, {5160, 2910, 1170, 300}, {5580, 2910, 1170, 300}},
    {&Layout::extraFrame, {8055, 108, 3540, 6510}, {8055, 90, 3540, 6480}},
    {&Layout::siteList, {135, 630, 3345, 300}, {135, 630, 3345, 300}},
    {&Layout::messagesBox, {135, 1395, 3300, 2085}, {135, 1395, 3300, 2085}},
};

// Picture buttons (444 square) and controls sized to their text: left, top.
struct Points {
    QPointF Layout::*at;
    QPointF visit, booking;
};
// These are also relative to the parent: the Add and Edit points to their frames, the site and
// message points to the Extra Details pane, and multiEntry to the window.
const Points kPoints[] = {
    {&Layout::companyAdd, {1404, 5400}, {1404, 5400}},
    {&Layout::companyEdit, {1872, 5400}, {1872, 5400}},
    {&Layout::visitorAdd, {2910, 144}, {2910, 144}},
    {&Layout::visitorEdit, {3345, 144}, {3360, 144}},
    {&Layout::hostEdit, {3345, 144}, {3345, 144}},
    {&Layout::functionAdd, {2910, 144}, {2910, 144}},
    {&Layout::functionEdit, {3345, 144}, {3360, 144}},
    {&Layout::multiEntry, {135, 6750}, {135, 6750}},
    {&Layout::siteLabel, {135, 360}, {135, 360}},
    {&Layout::messagesLabel, {135, 1125}, {135, 1125}},
    {&Layout::badgeMessage, {1275, 6075}, {1305, 6120}},
};

struct Labels {
    LabelPlace Layout::*at;
    LabelPlace visit, booking;
};
// These numbers depend on the visit type list in kPlaces. In the visit dialog 5160 is that list's
// left edge, which the label must not reach; in the booking dialog the label's right edge at 5540
// ends 40 twips before the list at 5580. When a list moves, its label row has to follow.
const Labels kLabels[] = {
    // The visit dialog's label ends before the list; the booking dialog's is right-aligned.
    {&Layout::visitTypeLabel, {"Label5", "Visit &Type:", 4365, 2955, 5160}, {"lblVisit(3)", "Visit &Type:", 4830, 2970, 0, 5540}},
};

// The layout keeps only the pointers, so the texts must be literals or otherwise outlive the
// layouts.
struct Texts {
    const char* Layout::*at;
    const char* visit;
    const char* booking;
};
const Texts kTexts[] = {
    {&Layout::newCaption, ">>", "&>>"},
};

// Copies one column of the five tables into a fresh layout. Any kind other than Visit takes the
// booking column.
VisitDialogLayout layoutOf(VisitDialogKind kind)
{
    const bool visit = kind == VisitDialogKind::Visit;
    VisitDialogLayout layout;
    for (const auto& r : kSizes)
        layout.*r.at = visit ? r.visit : r.booking;
    for (const auto& r : kPlaces)
        layout.*r.at = visit ? r.visit : r.booking;
    for (const auto& r : kPoints)
        layout.*r.at = visit ? r.visit : r.booking;
    for (const auto& r : kLabels)
        layout.*r.at = visit ? r.visit : r.booking;
    for (const auto& r : kTexts)
        layout.*r.at = visit ? r.visit : r.booking;
    return layout;
}

} // namespace

// Both layouts are built once, on the first call, whichever kind is asked for. The returned
// reference stays valid until the program ends.
const VisitDialogLayout& VisitDialogLayoutGet(VisitDialogKind kind)
{
    static const VisitDialogLayout visit = layoutOf(VisitDialogKind::Visit);
    static const VisitDialogLayout booking = layoutOf(VisitDialogKind::Booking);
    return kind == VisitDialogKind::Visit ? visit : booking;
}

// ---- the frame ---------------------------------------------------------------------------

VisitDialogFrame::VisitDialogFrame(mdlWyADOUtils::ADOConnectionInfo& connection, VisitDialogKind kind, QWidget* parent)
    : EditorDialog(parent), connection_(connection), layout_(VisitDialogLayoutGet(kind))
{
}

VisitDialogFrame::~VisitDialogFrame() = default;

// The label is sized to its text first, because both ways of placing it need its real width. A
// rightEdge above 0 wins and fixes where the label ends; otherwise left applies, limited by
// inputLeft when that is above 0.
QLabel* VisitDialogFrame::placeLabel(QWidget* parent, const LabelPlace& place)
{
    auto* l = new QLabel(QString::fromLatin1(place.text), parent);
    l->setObjectName(QString::fromLatin1(place.name));
    l->adjustSize();
    const int top = ui::twipsToPixelsY(place.top);
    if (place.rightEdge > 0) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->move(ui::twipsToPixelsX(place.rightEdge) - l->width(), top);
        return l;
    }
    // The desktop's font is wider than the one the places were made for: a
    // label that would run into its input is moved left to end before it.
    int x = ui::twipsToPixelsX(place.left);
    // The label must end 45 twips before the input, but never starts left of the parent's edge.
    // For the visit type label at 15 twips to a pixel, the wanted left is 291 and the limit 341: a
    // label 40 pixels wide stays at 291, one 60 wide moves to 281.
    if (place.inputLeft > 0)
        x = std::max(0, std::min(x, ui::twipsToPixelsX(place.inputLeft - 45) - l->width()));
    l->move(x, top);
    return l;
}

QGroupBox* VisitDialogFrame::placeFrame(QWidget* parent, const QString& name, const QString& title,
                                        const TwipsPlace& place, bool grey)
{
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(name);
    placeTwips(f, place.left, place.top, place.width, place.height);
    if (grey)
        greyBackground(f);
    return f;
}

// The binding is moved into the pick lists, which own the controls that are spread over the frames
// here. Creating lists_ therefore has to come first. The strip is made last but the dialog's own
// controls come later still, so buildFinish raises it again.
void VisitDialogFrame::buildFrame(VisitPickLists::Binding binding)
{
    const VisitDialogLayout& L = layout_;
    setWindowIcon(VisitIcons::window());
    resize(ui::twipsToPixelsX(L.designWidth), ui::twipsToPixelsY(L.innerHeight));
    lists_ = new VisitPickLists(connection_, this, std::move(binding));

    // Quick search and the company grid.
    placeTwips(lists_->qscCompany(), L.quickSearch.left, L.quickSearch.top, L.quickSearch.width,
               L.quickSearch.height);
    frames_[0] = new QFrame(this);
    frames_[0]->setObjectName(QStringLiteral("fmeVISPages(0)"));
    placeTwips(frames_[0], L.companyPage.left, L.companyPage.top, L.companyPage.width, L.companyPage.height);
    // A plain QFrame has no title, unlike the other frames, and is made grey directly instead of
    // through placeFrame.
    greyBackground(frames_[0]);
    lists_->tdbVIS()->setParent(frames_[0]);
    placeButton(lists_->cmdAdd(0), frames_[0], L.companyAdd);
    placeButton(lists_->cmdEdit(0), frames_[0], L.companyEdit);

    // The chosen company, the visitor, the host and the function.
    frames_[1] = placeFrame(this, QStringLiteral("fmeVISPages(1)"), QStringLiteral("Company Name"), L.companyNameFrame);
    placeIn(lists_->companyNameBox(), frames_[1], L.companyNameBox);

    frames_[2] = placeFrame(this, QStringLiteral("fmeVISPages(2)"), QStringLiteral("Visitor &Name"), L.visitorFrame);
    placeIn(lists_->tcbVisit(VisitPickLists::Visitors), frames_[2], L.visitorList);
    placeButton(lists_->cmdAdd(1), frames_[2], L.visitorAdd);
    placeButton(lists_->cmdEdit(1), frames_[2], L.visitorEdit);

    frames_[3] = placeFrame(this, QStringLiteral("fmeVISPages(3)"), QStringLiteral("&Host Name"), L.hostFrame);
    placeIn(lists_->tcbVisit(VisitPickLists::Hosts), frames_[3], L.hostList);
    // The host frame has an Edit button only, so there is no Add button to place beside it.
    placeButton(lists_->cmdEdit(2), frames_[3], L.hostEdit);

    frames_[4] = placeFrame(this, QStringLiteral("fmeVISPages(4)"), QStringLiteral("&Functions"), L.functionFrame);
    placeIn(lists_->tcbVisit(VisitPickLists::Functions), frames_[4], L.functionList);
    placeButton(lists_->cmdAdd(4), frames_[4], L.functionAdd);
    placeButton(lists_->cmdEdit(4), frames_[4], L.functionEdit);

    placeIn(lists_->tcbVisit(VisitPickLists::VisitTypes), this, L.visitTypeList);
    lblVisitType_ = placeLabel(this, L.visitTypeLabel);
    // The buddy makes the label's "&" work: without it Alt+T would have no control to move the
    // focus to. The group boxes need no buddy, as their titles pass the focus to a child.
    lblVisitType_->setBuddy(lists_->tcbVisit(VisitPickLists::VisitTypes));

    chkMultiEntry_ = new ui::CheckBox(QStringLiteral("Multiple Entry"), this);
    chkMultiEntry_->setObjectName(QStringLiteral("chkMultiEntry"));
    chkMultiEntry_->adjustSize();
    chkMultiEntry_->move(ui::twipsToPixelsX(L.multiEntry.x()), ui::twipsToPixelsY(L.multiEntry.y()));
    // The clicked signal comes from the operator's action, not from setChecked. Code that sets the
    // tick itself must also bring the Apply button up to date.
    connect(chkMultiEntry_, &QCheckBox::clicked, this, &VisitDialogFrame::MultiEntryClicked);

    // The Extra Details pane.
    frames_[5] = placeFrame(this, QStringLiteral("fmeVISPages(5)"), QStringLiteral("Extra Details"), L.extraFrame, true);
    // Everything that has the pane as its parent is hidden and shown along with it, so
    // UISetupExtraDetails only has to switch the frame.
    QWidget* x = frames_[5];
    lblSite_ = placeLabel(x, {"lblSite", "Site", L.siteLabel.x(), L.siteLabel.y()});
    placeIn(lists_->tcbVisit(VisitPickLists::Sites), x, L.siteList);
    lblMessages_ = placeLabel(x, {"lblMessages", "Messages", L.messagesLabel.x(), L.messagesLabel.y()});
    txtMessages_ = new ui::MultiLineTextBox(x);
    txtMessages_->setObjectName(QStringLiteral("txtVisit(6)"));
    placeTwips(txtMessages_, L.messagesBox.left, L.messagesBox.top, L.messagesBox.width, L.messagesBox.height);

    // The label gets its text and width in BadgeMessageShow; here it gets only its look and
    // starting place. The vertical position set here is kept from then on.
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
    lblBadgeMessage_->move(ui::twipsToPixelsX(L.badgeMessage.x()), ui::twipsToPixelsY(L.badgeMessage.y()));

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip"));
    strip_->setNewCaption(QString::fromLatin1(L.newCaption));
    strip_->setNewEnabled(true);
    strip_->setNewVisible(true);
    connect(strip_, &ActionStrip::OKClicked, this, [this] { OKClicked(); });
    connect(strip_, &ActionStrip::ApplyClicked, this, [this] { ApplyClicked(); });
    connect(strip_, &ActionStrip::CancelClicked, this, [this] { CancelClicked(); });
    // Close takes the same path as Cancel, so a change to CancelClicked affects both buttons.
    connect(strip_, &ActionStrip::CloseClicked, this, [this] { CancelClicked(); });
    connect(strip_, &ActionStrip::NewClicked, this, &VisitDialogFrame::NewClicked);
    // The strip asks for this when it needs placing again, since its corner position depends on
    // its own size.
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { repositionStrip(); });
}

// Call this after the dialog has created its own controls: the strip is raised above them, and
// rest continues the tab order after the visit type list. Qt's setTabOrder needs both widgets in
// the same window, so they must already have their parents, and rest must hold no null pointer.
void VisitDialogFrame::buildFinish(std::initializer_list<QWidget*> rest)
{
    strip_->raise();
    VisitPickLists& l = *lists_;
    std::vector<QWidget*> order{l.qscCompany(), l.tdbVIS(),      l.cmdAdd(0),    l.cmdEdit(0),
                                l.tcbVisit(1),  l.cmdAdd(1),     l.cmdEdit(1),   l.tcbVisit(2),
                                l.cmdEdit(2),   l.tcbVisit(4),   l.cmdAdd(4),    l.cmdEdit(4),
                                l.tcbVisit(3)};
    // The chain is set pair by pair, each control following the one before it. The order follows
    // the screen, not the list numbers: functions (4) come before visit types (3).
    order.insert(order.end(), rest.begin(), rest.end());
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QCheckBox* VisitDialogFrame::chkMultiEntry() const { return chkMultiEntry_; }

// Call this after anything that changes the size of the window or of the strip, otherwise the
// strip stays where the old size had put it.
void VisitDialogFrame::repositionStrip() { mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_); }

// ---- load ---------------------------------------------------------------------------------

void VisitDialogFrame::FormLoadRun(StackUtils& stack, bool& suspendEvents, const std::function<void(bool)>& recordsLoad)
{
    const QString where = QStringLiteral("Form_Load");
    // The guard is a local, so it lasts through the whole load and ends on every way out of the
    // function, exceptions included.
    SuspendEventsGuard guard(stack, suspendEvents);
    // It becomes True only when the library returns a version text; a lookup that raises leaves it
    // False.
    bool jpeg = false;
    reportingStep(where, [&] { jpeg = !mdlIJL::IJLLibVersionGet().isEmpty(); });
    reportingStep(where, [&] { recordsLoad(jpeg); });
    reportingStep(where, [&] { UISetupExtraDetails(false); });
    reportingStep(where, [&] { UISetupRegion(); });
    // The company-name box locked, out of the tab order and pale yellow; the
    // Messages box pale green; Apply enabled with its tooltip.
    reportingStep(where, [&] {
        txtMessages_->setBackColor(quint32(ui::kOleEditableGreen));
        ui::TextBox* company = lists_->companyNameBox();
        company->setLocked(true);
        company->setFocusPolicy(Qt::NoFocus);
        company->setBackColor(quint32(ui::kOleReadOnlyYellow));
        strip_->setApplyEnabled(true);
        strip_->setApplyToolTip(QStringLiteral("Saves the new visit, and clears for a new visitor"));
    });
    reportingStep(where, [&] { UISetupSnapshot(); });
    reportingStep(where, [&] { UISetupDateTimeInputs(); });
    reportingStep(where, [&] { chkMultiEntry_->setVisible(false); });
    // The grid without a caption, filling its frame above the Add and Edit
    // buttons. Errors are ignored: a grid that cannot be placed stays where it was built.
    try {
        ui::DataGrid* grid = lists_->tdbVIS();
        grid->setCaption(QString());
        const QSize f = frames_[0]->size();
        // The 530 twips are kept free for the buttons: a frame of 5892 leaves a grid of 5362, just
        // above the buttons at 5400. The lower limit of 0 prevents a negative height.
        grid->setGeometry(0, 0, f.width(), std::max(0, f.height() - ui::twipsToPixelsY(530)));
    } catch (...) {
    }
    reportingStep(where, [&] { lists_->QuickSearchInit(); });
    // The visitor list is left out because it belongs to a company; PickListsLoad fills it once
    // the company is selected.
    for (int index : {VisitPickLists::Hosts, VisitPickLists::Functions, VisitPickLists::VisitTypes,
                      VisitPickLists::Sites})
        reportingStep(where, [&] { lists_->DATALoadCombo(index); });
}

// The window widened to show the pane, or narrowed to hide it, about its
// centre and fixed at that size; the strip goes back to the bottom-right corner.
void VisitDialogFrame::UISetupExtraDetails(bool show)
{
    extraShown_ = show;
    frames_[5]->setVisible(show);
    // The height is read before the limits are lifted, so that only the width changes.
    const double outerHeight = ui::pixelsToTwipsY(frameGeometry().height());
    // The previous call ended with setFixedSize, which makes minimum and maximum equal. Without
    // lifting both, the window could not take its new width.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const double width = show ? layout_.wideWidth : layout_.narrowWidth;
    // When the centred resize is refused, the window still gets its width, but grows or shrinks
    // from its left edge.
    if (!mdlWyFormUtils::FormResizeMaintainCentre(this, width, outerHeight))
        resize(ui::twipsToPixelsX(width), height());
    setFixedSize(size());
    repositionStrip();
}

// The button only opens the pane, so it is disabled once used. Hiding the pane again through
// UISetupExtraDetails does not enable it.
void VisitDialogFrame::NewClicked()
{
    strip_->setNewEnabled(false);
    UISetupExtraDetails(true);
}

// Apply saves and keeps the window open for the next visitor, so it is shown only while the box is
// ticked on a new record. Both conditions are read afresh at each click.
void VisitDialogFrame::MultiEntryClicked()
{
    strip_->setApplyVisible(chkMultiEntry_->isChecked() && isNewRecord());
    repositionStrip();
}

// ---- filling the window ----------------------------------------------------------------------

void VisitDialogFrame::PickListsLoad(qint32 companyId, qint32 visitorId, qint32 hostId, qint32 functionId,
                                     const vb::Value& visitTypeId, bool visitTypeAfterPause)
{
    lists_->CompanySelectByID(companyId);
    lists_->DATALoadCombo(VisitPickLists::Visitors);
    lists_->DATALoadCombo(VisitPickLists::VisitTypes);
    ui::DoEvents();
    ui::DoEvents();

    lists_->boundIDSet(VisitPickLists::Visitors, visitorId);
    lists_->boundIDSet(VisitPickLists::Hosts, hostId);
    lists_->boundIDSet(VisitPickLists::Functions, functionId);
    if (!visitTypeAfterPause)
        lists_->SetSelectedVisType(visitTypeId);
    ui::DoEvents();
    ui::DoEvents();
    // With visitTypeAfterPause the visit type is set last, so a change made to it by an event
    // handled in the pause does not remain.
    if (visitTypeAfterPause)
        lists_->SetSelectedVisType(visitTypeId);
}

// Covers lists 1 to 5; the company grid and its buttons are not touched.
void VisitDialogFrame::PickListsLock(bool locked, const vb::Value& readOnlyColour)
{
    for (int i = 1; i < 6; ++i) {
        ui::DropDownList* list = lists_->tcbVisit(i);
        list->setLocked(locked);
        // A locked list drops out of the tab order but can still be clicked into; unlocking
        // restores both.
        list->setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
        mdlWyTrueDBList6xOleDBUtils::TDBComboControlCheckRO(nullptr, *list, readOnlyColour);
    }
}

// Expiry is tested first, so an expired badge shows that text even when it has a number. A BadgeID
// of 0 means the badge has no number yet.
void VisitDialogFrame::BadgeMessageShow(const mdlGantroEntities::BadgeEntity& badge)
{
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
    lblBadgeMessage_->move(
        std::max(ui::twipsToPixelsX(60), std::min(ui::twipsToPixelsX(layout_.badgeMessage.x()), room)),
        lblBadgeMessage_->y());
}

// ---- single controls -------------------------------------------------------------------------

void VisitDialogFrame::CaptionSet(const QString& caption) { setWindowTitle(caption); }
bool VisitDialogFrame::MultiEntryChecked() const { return chkMultiEntry_->isChecked(); }
// Hiding the box does not clear its tick, so MultiEntryChecked can still be True for a hidden box.
// The caller has to check the record's state as well.
void VisitDialogFrame::MultiEntryVisibleSet(bool visible) { chkMultiEntry_->setVisible(visible); }
// The strip is placed again because a new style can change its size.
void VisitDialogFrame::ActionStripStyleSet(qint32 style)
{
    strip_->setStyle(style);
    repositionStrip();
}
void VisitDialogFrame::DialogHide() { hideDialog(); }

// ---- the stored snapshot ---------------------------------------------------------------------

void VisitDialogFrame::SnapshotEmpty() { storedSnapshot_->setPicture(QImage()); }

void VisitDialogFrame::SnapshotLoadVisitor(qint32 visitorId)
{
    mdlGTAppsPictureUtils::GantliteVisitorPictureLoad(visitorId, storedSnapshot_, true);
}

bool VisitDialogFrame::SnapshotHoldsPicture() const { return storedSnapshot_->hasPicture(); }

// Only format 1 counts; any other answer gives False.
bool VisitDialogFrame::SnapshotStoredAsBitmapOnly(qint32 visitorId)
{
    return mdlGTAppsPictureUtils::PicFormatGet(visitorId) == 1;
}

// Stores whatever the picture frame holds at this moment under the given visitor, so the ID must
// belong to the picture on show. The result is handed back for the caller to act on.
bool VisitDialogFrame::SnapshotStore(qint32 visitorId)
{
    return mdlGTAppsPictureUtils::GantliteVisitorPictureSave(visitorId, storedSnapshot_);
}

// Only applies the state; whether Clear may be offered is decided by the caller.
void VisitDialogFrame::SnapshotClearEnabledSet(bool enabled) { snapshotClear_->setEnabled(enabled); }

} // namespace GantroVisits
