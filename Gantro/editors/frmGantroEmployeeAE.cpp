/*
 * Adds, edits or shows one employee on two tabs, the personal details and the security rights,
 * each backed by a working record and a copy as last loaded or saved. The constructor builds the
 * window, re-reads the operator's rights and fills the lists; setEmployeeID then loads both
 * records and fills the controls. A chosen home site goes into the working record at once, while
 * the other details are read from their controls when the form closes. The close sequence first
 * runs the change test, which notes which of the two records changed, and validation and save act
 * on those notes. While controls are filled by code, loading_ keeps that from passing as the
 * operator's choice.
 */
#include "Gantro/editors/frmGantroEmployeeAE.h"
#include "Gantro/editors/EditorHelpers.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/GantroAuditLabel.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "base/mdlWyTrueDBInputUtilsADO.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "entities/EntityFrame.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DateInput.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/NumberInput.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace mdlGantroEditors {

using mdlGantroCommon::MainConnection;
using WySolvaneUIGizmos10::ActionStrip;
namespace inputs = mdlWyTrueDBInputUtilsADO;
namespace lists = mdlWyTrueDBList6xOleDBUtils;
namespace combos = mdlWyVBControlsUtilsADO;

namespace {

// Labels run from 0 to 1290 twips and are right-aligned, which leaves 105 twips before the inputs
// at 1395.
constexpr int kLabelEnd = 1290;
constexpr int kInputLeft = 1395;

// The detail text boxes 1 to 6: label, top, width, longest entry.
struct DetailBox {
    const char* label;
    int top, width, maxLength;
};
// Unlike the other rows, entry 0 is the ID and is shown locked. The position in the table is also
// the index in txtDetails_ and lblDetails_. The rows lie 438 twips apart (315, 753, 1191 and so
// on), and the class list placed at 3381 continues that step after 2943.
const DetailBox kDetailBoxes[7] = {
    {"ID:", 315, 555, 4},
    {"Name:", 753, 6090, 64},
    {"Dept:", 1191, 6090, 64},
    {"Tel Ext:", 1629, 3075, 32},
    {"PA Name:", 2067, 6090, 64},
    {"PA Tel Ext:", 2505, 3075, 32},
    {"Mobile:", 2943, 3075, 32},
};

// Gives the text field behind boxes 1 to 6, so that loading, reading back and comparing share one
// loop. Index 0, the ID, has no text field and gives null, and callers dereference the result
// directly, so their loops must start at 1.
QString* employeeText(mdlGantroEntities::EmployeeEntity& e, int index)
{
    switch (index) {
    case 1: return &e.EmpName;
    case 2: return &e.Dept;
    case 3: return &e.TeleExt;
    case 4: return &e.PAName;
    case 5: return &e.PATeleExt;
    case 6: return &e.EmpMob;
    }
    return nullptr;
}

// The change test of the date and number values: Null equals only Null;
// numbers by value, dates by moment, anything else by its text.
bool valuesDiffer(const vb::Value& a, const vb::Value& b)
{
    // Empty counts as Null, so an input that was never filled does not differ from one that was
    // cleared.
    const bool aNull = a.isNull() || a.isEmpty();
    const bool bNull = b.isNull() || b.isEmpty();
    // With one side missing the other decides: Null against 0 is a change, Null against Null is
    // not.
    if (aNull || bNull)
        return aNull != bNull;
    // One date is enough to compare both sides as dates. The serial includes the time of day, so
    // the same day at another hour counts as different.
    if (a.isDate() || b.isDate())
        return vb::CDate(a).serial != vb::CDate(b).serial;
    // Compared as doubles, so a whole number 8 and a floating-point 8.0 are equal although their
    // types differ.
    if (a.isNumberKind() && b.isNumberKind())
        return vb::CDbl(a) != vb::CDbl(b);
    return vb::CStr(a) != vb::CStr(b);
}

QLabel* makeLabel(const QString& text, QWidget* parent, const QString& name, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(label, left, top, width, 288);
    return label;
}

} // namespace

frmGantroEmployeeAE::frmGantroEmployeeAE(QWidget* parent)
    : EditorDialog(parent)
{
    setObjectName(QStringLiteral("frmGantroEmployeeAE"));
    employee_ = mdlGantroEntities::EmployeeEntityInit();
    loadedEmployee_ = employee_;
    rights_ = mdlGantroEntities::EmpSecurityEntityInit();
    // Level 50 stands in where no rights were loaded. It is set before the copy below, so the
    // default itself never shows up as a change.
    rights_.SecLevel = 50;
    loadedRights_ = rights_;
    buildWindow();

    // The load handler.
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    // Re-read always: rights changed since start-up count from here on.
    mdlGantroCommon::GantvoLoadUserDetails(MainConnection, mdlGantroCommon::CurrentOperatorId(), false, false);
    if (mdlGantroCommon::CurrentSettings.Region == 2)
        lblDetails_[6]->setText(QStringLiteral("Cell Phone:"));
    // Run last, because the title depends on ReadOnly, which tests the level that was just
    // re-read, and because the site list is read from the database.
    UISetupForm();
}

frmGantroEmployeeAE::~frmGantroEmployeeAE() = default;

// ---- the window ------------------------------------------------------------------------

void frmGantroEmployeeAE::buildWindow()
{
    setFixedSize(ui::twipsToPixelsX(7890), ui::twipsToPixelsY(6645));

    tabEmployee_ = new QTabWidget(this);
    tabEmployee_->setObjectName(QStringLiteral("tabEmployee"));
    const char* captions[2] = {"Details", "Security"};
    for (int i = 0; i < 2; ++i) {
        // Created without a parent; addTab hands the page to the tab widget, which owns it from
        // then on.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("fmePages(%1)").arg(i));
        fmePages_[size_t(i)] = page;
        tabEmployee_->addTab(page, QString::fromLatin1(captions[i]));
        // Each tab carries its key as data. Tab positions shift when a tab is removed, but the
        // data moves with its tab, so PageShow and PageRemoveTab search by key and not by
        // position.
        tabEmployee_->tabBar()->setTabData(i, PageKeyFromIndex(i));
    }
    buildDetailsPage(fmePages_[0]);
    buildSecurityPage(fmePages_[1]);
    // Qt reports -1 for a click on the bar beside the tabs, which must not be looked up.
    connect(tabEmployee_->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            PageShow(tabEmployee_->tabBar()->tabData(index).toString(), true);
    });

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip1"));
    strip_->ReadProperties(WySolvaneUIGizmos10::PropertyBag());
    connect(strip_, &ActionStrip::OKClicked, this, &frmGantroEmployeeAE::OKClicked);
    connect(strip_, &ActionStrip::CancelClicked, this, &frmGantroEmployeeAE::CancelClicked);
    connect(strip_, &ActionStrip::CloseClicked, this, &frmGantroEmployeeAE::CancelClicked);
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { repositionStrip(); });
    repositionStrip();
}

void frmGantroEmployeeAE::buildDetailsPage(QWidget* page)
{
    for (int i = 0; i < 7; ++i) {
        const DetailBox& d = kDetailBoxes[i];
        auto* box = new ui::TextBox(page);
        box->setObjectName(QStringLiteral("txtDetails(%1)").arg(i));
        placeTwips(box, kInputLeft, d.top, d.width, 288);
        // The limits are those of the table, for instance 64 characters for a name and 32 for a
        // phone number.
        EditorSetTypingLimit(*box, d.maxLength);
        txtDetails_[size_t(i)] = box;
        QLabel* label = makeLabel(QString::fromLatin1(d.label), page, QStringLiteral("lblDetails(%1)").arg(i), 0,
                                  d.top, kLabelEnd);
        label->setBuddy(box);
        lblDetails_[size_t(i)] = label;
    }
    // The ID is never typed.
    txtDetails_[0]->setLocked(true);
    txtDetails_[0]->setFocusPolicy(Qt::ClickFocus);

    cboClass_ = new ui::ComboBox(page);
    cboClass_->setObjectName(QStringLiteral("cboDetails(7)"));
    placeTwips(cboClass_, kInputLeft, 3381, 1590, 315);
    lblDetails_[7] = makeLabel(QStringLiteral("Class:"), page, QStringLiteral("lblDetails(7)"), 0, 3381, kLabelEnd);
    connect(cboClass_, &ui::ComboBox::keyDown, this, &frmGantroEmployeeAE::classKeyDown);

    tdbDate_ = new ui::DateInput(page);
    tdbDate_->setObjectName(QStringLiteral("tdbDate(8)"));
    placeTwips(tdbDate_, kInputLeft, 3846, 1590, 315);
    lblDetails_[8] = makeLabel(QStringLiteral("Finish Date:"), page, QStringLiteral("lblDetails(8)"), 0, 3846, kLabelEnd);

    // The data control stands between the site recordset and the drop-down list; DATALoadSites
    // fills it and binds the list to it.
    datSite_ = new ui::DataControl(this);
    datSite_->setObjectName(QStringLiteral("datSite"));
    tdbSite_ = new ui::DropDownList(page);
    tdbSite_->setObjectName(QStringLiteral("tdbSite(9)"));
    placeTwips(tdbSite_, kInputLeft, 4281, 1590, 315);
    lblDetails_[9] = makeLabel(QStringLiteral("Home Site ID:"), page, QStringLiteral("lblDetails(9)"), 0, 4281, kLabelEnd);
    connect(tdbSite_, &ui::DropDownList::itemChange, this, &frmGantroEmployeeAE::siteItemChange);

    tdbHours_ = new ui::NumberInput(page);
    tdbHours_->setObjectName(QStringLiteral("tdbGTNum(10)"));
    placeTwips(tdbHours_, kInputLeft, 4725, 735, 315);
    lblDetails_[10] =
        makeLabel(QStringLiteral("Daily Hrs In Bdg:"), page, QStringLiteral("lblDetails(10)"), 0, 4725, kLabelEnd);
    // The longest label of the page in the room the layout leaves it.
    QFont narrow = lblDetails_[10]->font();
    narrow.setPointSizeF(7.5);
    lblDetails_[10]->setFont(narrow);
    tdbAutoLogout_ = new ui::NumberInput(page);
    tdbAutoLogout_->setObjectName(QStringLiteral("tdbGTNum(11)"));
    // The second input of this row repeats the 105-twip gap: its label starts at 2190, 60 after
    // the hours box ends at 2130, and ends at 3270, before the box at 3375.
    placeTwips(tdbAutoLogout_, 3375, 4725, 735, 315);
    lblDetails_[11] =
        makeLabel(QStringLiteral("Auto Logout:"), page, QStringLiteral("lblDetails(11)"), 2190, 4725, 1080);

    lblUpdated_[0] = new QLabel(page);
    lblUpdated_[0]->setObjectName(QStringLiteral("lblUpdated(0)"));
    lblUpdated_[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Only the size matters here; UISetupPages and the event filter move the label to the
    // bottom-left corner of its page.
    placeTwips(lblUpdated_[0], 0, 0, 2625, 465);
    AuditLabelSet(*lblUpdated_[0], mdlWyBaseRecords::AuditStampInit());

    // The tab order down the page.
    QWidget* previous = txtDetails_[1];
    // The chain starts at the name, as the ID box takes no focus by Tab. Each setTabOrder call
    // places one widget directly after the previous one, so the list has to be walked in the
    // wanted order.
    for (QWidget* w : std::initializer_list<QWidget*>{txtDetails_[2], txtDetails_[3], txtDetails_[4], txtDetails_[5],
                                                      txtDetails_[6], cboClass_, tdbDate_, tdbSite_, tdbHours_,
                                                      tdbAutoLogout_}) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void frmGantroEmployeeAE::repositionStrip()
{
    mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_);
}

void frmGantroEmployeeAE::UISetupForm()
{
    setWindowTitle(EmployeeCaptionGet(ReadOnly(), employeeId_, employee_.EmpName));
    // The strip is placed before the tabs are sized, and the tabs before the pages are set up,
    // since each step uses the geometry left by the one before.
    repositionStrip();
    UISetupTabStrip();
    UISetupPages();
    UISetupControls();
}

void frmGantroEmployeeAE::UISetupTabStrip()
{
    // The tabs take the full width and the height above the strip.
    tabEmployee_->setGeometry(0, 0, width(), height() - (strip_ ? strip_->height() : 0));
}

void frmGantroEmployeeAE::UISetupPages()
{
    reportingStep(QStringLiteral("UISetupPages"), [&] {
        for (int i = 0; i < 2; ++i) {
            QWidget* page = fmePages_[size_t(i)];
            // A page that does not exist is skipped, so the other one is still set up.
            if (!page)
                continue;
            page->setAutoFillBackground(true);
            page->setBackgroundRole(QPalette::Button);
            // The tab strip sizes its pages when it lays them out: the
            // "Updated:-" label follows the page's bottom-left corner.
            page->installEventFilter(this);
            mdlWyBaseControlsUtils::RepositionControlBottomLeft(page, lblUpdated_[size_t(i)]);
        }
    });
    // Selects the details page without the update step, which is reserved for clicks on a tab.
    PageShow(PageKeyFromIndex(0), false);
}

bool frmGantroEmployeeAE::eventFilter(QObject* watched, QEvent* event)
{
    // Only the label of the resized page is moved. The event is still passed on to the base class,
    // so the page handles its own resize as usual.
    if (event->type() == QEvent::Resize)
        for (int i = 0; i < 2; ++i)
            if (watched == fmePages_[size_t(i)] && lblUpdated_[size_t(i)])
                mdlWyBaseControlsUtils::RepositionControlBottomLeft(fmePages_[size_t(i)], lblUpdated_[size_t(i)]);
    return EditorDialog::eventFilter(watched, event);
}

void frmGantroEmployeeAE::UISetupControls()
{
    // The lists must be filled before setEmployeeID runs, because loading an employee selects
    // entries in them.
    DATALoadSites();
    DATALoadEmpClasses();
    DATALoadSecLevels();
    const QString clearTip = QStringLiteral("Use <F12> to clear");
    // One decimal for the daily hours, so 7.5 can be shown.
    inputs::TDBInputNumberCtlSetup(*tdbHours_, vb::Value(QStringLiteral("#0.0")));
    tdbHours_->setToolTip(clearTip);
    // Two decimals, which fits the upper limit of 9.99 in EmployeeDataValidate.
    inputs::TDBInputNumberCtlSetup(*tdbAutoLogout_, vb::Value(QStringLiteral("0.00")));
    tdbAutoLogout_->setToolTip(clearTip);
    inputs::TDBInputDateCtlSetup(*tdbDate_, QStringLiteral("dd/mm/yyyy"), false, true);
    tdbDate_->setToolTip(clearTip + QStringLiteral(", <Ctrl+N> for today"));
}

void frmGantroEmployeeAE::DATALoadSites()
{
    const QString location = QStringLiteral("DATALoadSites");
    const QString statement = QStringLiteral("SELECT") + QStringLiteral(" SiteID, SiteName") +
                              QStringLiteral("\r\nFROM Sites\r\nORDER BY SiteID");
    mdlWyADOUtils::RecordsetPtr rs;
    // Each step below is reported on its own, so a failure in one does not keep the later ones
    // from running. needRs raises error 91 in the steps that need the recordset when the query
    // gave none.
    auto needRs = [&] {
        if (!rs)
            throw vb::RuntimeError(91);
    };
    reportingStep(location, [&] {
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection, statement, mdlWyADOUtils::WyADOCursorClientKeyset,
                                                      true);
    });
    reportingStep(location, [&] {
        needRs();
        datSite_->setRecordset(rs);
    });
    reportingStep(location, [&] {
        needRs();
        // The rows sit in a client-side cursor, so they remain available after the recordset lets
        // go of the connection.
        rs->disconnect();
    });
    reportingStep(location, [&] {
        needRs();
        // Sorted again in memory: the query orders by SiteID, but the operator looks for a name.
        rs->setSort(QStringLiteral("SiteName ASC"));
    });
    // The old value is kept and put back rather than simply cleared, so that a call made during
    // another load does not end that load's protection. Without the flag, siteItemChange could
    // overwrite the employee's home site while the list is being bound.
    const bool wasLoading = loading_;
    loading_ = true; // re-binding chooses nothing the operator chose
    reportingStep(location, [&] {
        // The list shows SiteName but yields SiteID as its bound text, which is what
        // siteItemChange stores.
        tdbSite_->setDataSource(datSite_);
        tdbSite_->setListField(QStringLiteral("SiteName"));
        tdbSite_->setBoundColumn(QStringLiteral("SiteID"));
        tdbSite_->setColumnHeaders(false);
        tdbSite_->rebind();
    });
    loading_ = wasLoading;
    // Hiding the ID column affects the display only; it stays the bound column.
    reportingStep(location, [&] { lists::TDBListColumnHide(*tdbSite_->column(QStringLiteral("SiteID"))); });
    reportingStep(location, [&] {
        ui::DropDownColumn* name = tdbSite_->column(QStringLiteral("SiteName"));
        name->setCaption(QStringLiteral("Site Name"));
        // The name column fills the width of the list less 5 mm, which is about 283 twips.
        name->setWidth(ui::pixelsToTwipsX(tdbSite_->width()) - mdlWyBaseNumberUtils::NumMMToTwips(5));
    });
    reportingStep(location, [&] { lists::TDBComboSetupLimitToList(*tdbSite_); });
    reportingStep(location, [&] { lists::TDBComboSetupDropdown(*tdbSite_, vb::Value(15), true); });
}

void frmGantroEmployeeAE::DATALoadEmpClasses()
{
    // Emptied first, so that filling the list again does not double the entries.
    cboClass_->clear();
    // The number beside each text is what EmpClass stores. With nothing selected,
    // EmployeeDataFromUI reads 0, which belongs to neither entry.
    cboClass_->addEntry(QStringLiteral("Full Time"), 1);
    cboClass_->addEntry(QStringLiteral("Part Time"), 2);
    cboClass_->setCurrentIndex(-1);
    cboClass_->setToolTip(QStringLiteral("Use <F12> to clear"));
}

// ---- pages ---------------------------------------------------------------------------------

QString frmGantroEmployeeAE::PageKeyFromIndex(int index)
{
    // Gives "Details-0" for 0 and "Security-1" for 1. The index at the end makes the key
    // reversible by PageIndexFromKey.
    return (index == 0 ? QStringLiteral("Details-") : QStringLiteral("Security-")) + QString::number(index);
}

int frmGantroEmployeeAE::PageIndexFromKey(const QString& key)
{
    // In "Security-1" the dash is at position 8, so the rest is "1" and the result 1. A key
    // without a dash gives -1.
    const qsizetype dash = key.indexOf(QLatin1Char('-'), 0, Qt::CaseInsensitive);
    if (dash < 0)
        return -1;
    return mdlWyBaseNumberUtils::NumToLong(vb::Value(key.mid(dash + 1)));
}

void frmGantroEmployeeAE::PageShow(const QString& key, bool update)
{
    // A key that no tab carries, for instance that of a removed page, matches nothing and leaves
    // the current tab selected.
    try {
        // The page of the key shows; its tab becomes the current one.
        for (int i = 0; i < tabEmployee_->count(); ++i)
            if (tabEmployee_->tabBar()->tabData(i).toString() == key)
                tabEmployee_->setCurrentIndex(i);
        if (update)
            reportingStep(QStringLiteral("PageUpdate"), [&] {
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                QGuiApplication::restoreOverrideCursor();
            });
    } catch (...) {
        // A page that cannot be shown leaves the tabs as they are.
    }
}

void frmGantroEmployeeAE::PageRemoveTab(int index)
{
    reportingStep(QStringLiteral("PageRemoveTab"), [&] {
        const QString key = PageKeyFromIndex(index);
        // The range test lets a wrong index pass without touching the page array. The tab is
        // looked up separately below, as its position may differ from the page's index.
        if (index >= 0 && index < int(fmePages_.size()) && fmePages_[size_t(index)])
            fmePages_[size_t(index)]->hide();
        for (int i = 0; i < tabEmployee_->count(); ++i)
            if (tabEmployee_->tabBar()->tabData(i).toString() == key) {
                // removeTab takes the page out of the widget but does not delete it, so the
                // pointer in fmePages_ stays valid.
                tabEmployee_->removeTab(i);
                // Stopping here matters because the positions of the later tabs have just shifted.
                break;
            }
    });
}

// ---- properties -----------------------------------------------------------------------------

bool frmGantroEmployeeAE::ReadOnly() const
{
    // The level outranks the stored flag: at 74 the dialog is read-only even when the launcher
    // asked for editing, while at 75 the flag decides.
    if (mdlGantroCommon::CurrentUserSecurity.SecLevel < 75)
        return true;
    return readOnly_;
}

void frmGantroEmployeeAE::setReadOnly(bool on)
{
    readOnly_ = on;
    // Applied at once, so the locks, colours, title and strip match the flag without waiting for
    // an ID.
    UISetupReadOnly();
}

void frmGantroEmployeeAE::setEmployeeID(const vb::Value& id)
{
    employeeId_ = id;
    // Both records have to be loaded before the security page is arranged and the controls are
    // filled from them. Filling comes last, so it meets controls that are already set up.
    EmployeeDataLoad();
    UISetupSecurityPage();
    EmployeeLoadCTLsFromUDT();
}

QString frmGantroEmployeeAE::EmployeeCaptionGet(bool readOnly, const vb::Value& employeeId, const QString& name)
{
    // Read-only wins over a Null ID, so a new employee opened without rights gets the view caption
    // with an empty name.
    if (readOnly)
        return QStringLiteral("View Employee - ") + name;
    if (employeeId.isNull())
        return QStringLiteral("Add Employee");
    return QStringLiteral("Edit Employee - ") + name;
}

bool frmGantroEmployeeAE::isOwnRecord(bool needPositiveId) const
{
    // Tells whether the employee shown is the operator. An unset ID converts to 0, so an operator
    // whose own ID is 0 would match a new employee; needPositiveId rules that out by answering
    // False whenever the operator has no real ID.
    const qint32 own = mdlGantroCommon::CurrentUserSecurity.EmployeeID;
    if (needPositiveId && own <= 0)
        return false;
    return mdlWyBaseNumberUtils::NumToLong(employeeId_) == own;
}

// ---- read-only and colours ---------------------------------------------------------------------

void frmGantroEmployeeAE::UISetupReadOnly()
{
    const bool ro = ReadOnly();
    // Takes a plain widget and finds its kind by cast, because text boxes and combos are locked
    // through their own classes. The lock is set before the colours are applied, since
    // ControlLockFromData gets no flag. Click focus lets a locked control be clicked into while
    // Tab skips it.
    auto lockBox = [](QWidget& box, bool locked, quint32 normal) {
        if (auto* t = qobject_cast<ui::TextBox*>(&box))
            t->setLocked(locked);
        else if (auto* c = qobject_cast<ui::ComboBox*>(&box))
            c->setLocked(locked);
        box.setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
        combos::ControlLockFromData(nullptr, box, vb::Value(int(ui::kOleReadOnlyYellow)), vb::Value(int(normal)));
    };
    // The ID box stays locked whatever the rights are, so both of its colours are the read-only
    // yellow.
    lockBox(*txtDetails_[0], true, ui::kOleReadOnlyYellow);
    lockBox(*txtDetails_[1], ro, ui::kOleWindowBackground);
    for (int i = 2; i <= 6; ++i)
        lockBox(*txtDetails_[size_t(i)], ro, ui::kOleEditableGreen);
    lockBox(*cboClass_, ro, ui::kOleEditableGreen);
    // The date and number inputs have a read-only switch instead of a lock, and their own
    // colouring routine, but follow the same rule as the boxes.
    for (ui::NullableInput* input : std::initializer_list<ui::NullableInput*>{tdbDate_, tdbHours_, tdbAutoLogout_}) {
        input->setReadOnly(ro);
        input->setFocusPolicy(ro ? Qt::ClickFocus : Qt::StrongFocus);
        inputs::TDBInputControlCheckRO(nullptr, *input, vb::Value(int(ui::kOleReadOnlyYellow)),
                                       vb::Value(int(ui::kOleEditableGreen)));
    }
    tdbSite_->setLocked(ro);
    tdbSite_->setFocusPolicy(ro ? Qt::ClickFocus : Qt::StrongFocus);
    // Like the name, the home site is required and keeps the window background when editable;
    // green marks the optional entries.
    lists::TDBComboControlCheckRO(nullptr, *tdbSite_, vb::Value(int(ui::kOleReadOnlyYellow)),
                                  vb::Value(int(ui::kOleWindowBackground)));
    strip_->setStyle(ro ? WySolvaneUIGizmos10::wysASStyleDialogClose : WySolvaneUIGizmos10::wysASStyleStandard);
    setWindowTitle(EmployeeCaptionGet(ro, employeeId_, employee_.EmpName));
}

// ---- loading -----------------------------------------------------------------------------------------

void frmGantroEmployeeAE::EmployeeDataLoad()
{
    bool found = false;
    // An unset ID is decided before the database is opened, so a new employee costs no query here.
    if (mdlGantroEntities::GenericREFIsSet(employeeId_) && mdlGantroCommon::MainDBOpen(MainConnection, false)) {
        mdlGantroEntities::EmployeeEntity read = mdlGantroEntities::EmployeeEntityGet(
            MainConnection, mdlWyBaseNumberUtils::NumToLong(employeeId_), false);
        if (read.Valid) {
            employee_ = read;
            // The rights are read by the ID in the row that was found, and only when there is such
            // a row, so both records belong to the same person.
            rights_ = mdlGantroEntities::EmpSecurityEntityGet(MainConnection, read.EmployeeID, false);
            found = true;
        }
    }
    if (!found) {
        employee_ = mdlGantroEntities::EmployeeEntityInit();
        rights_ = mdlGantroEntities::EmpSecurityEntityInit();
    }
    // An employee without a rights record gets level 50, as in the constructor. This has to happen
    // before the copies are taken, or the default would look like an edit by the operator.
    if (!rights_.Loaded)
        rights_.SecLevel = 50;
    loadedEmployee_ = employee_;
    loadedRights_ = rights_;
    setWindowTitle(EmployeeCaptionGet(ReadOnly(), employeeId_, employee_.EmpName));
}

void frmGantroEmployeeAE::EmployeeLoadCTLsFromUDT()
{
    const bool wasLoading = loading_;
    // Selecting the home site below changes the list, and siteItemChange would then write back
    // into the record that is just being shown. The previous state is restored at the end so that
    // nested loads work.
    loading_ = true;
    const QString location = QStringLiteral("EmployeeLoadCTLsFromUDT");
    reportingStep(location, [&] {
        // A new employee has no ID yet, so its box and label are hidden instead of showing 0.
        const bool hasId = employee_.EmployeeID > 0;
        txtDetails_[0]->setVisible(hasId);
        lblDetails_[0]->setVisible(hasId);
    });
    reportingStep(location, [&] {
        EditorLoadText(*txtDetails_[0], employee_.EmployeeID > 0 ? QString::number(employee_.EmployeeID) : QString());
        for (int i = 1; i <= 6; ++i)
            EditorLoadText(*txtDetails_[size_t(i)], *employeeText(employee_, i));
    });
    reportingStep(location, [&] { combos::VBComboSyncEntry(*cboClass_, vb::Value(employee_.EmpClass)); });
    reportingStep(location, [&] { inputs::TDBInputControlSetValue(*tdbDate_, employee_.ExpectedFinishDate, false); });
    reportingStep(location, [&] {
        // Without a home site the selection is cleared explicitly; otherwise the site of the
        // employee shown before would remain in the list.
        if (!mdlWyBaseStringUtils::StrIsBlank(employee_.HomeSite.ID))
            lists::TDBComboSetSelected(datSite_, *tdbSite_, vb::CStr(employee_.HomeSite.ID), false);
        else
            tdbSite_->setCurrentIndex(-1);
    });
    reportingStep(location, [&] {
        inputs::TDBInputNumberSetValue(*tdbHours_, employee_.HrsInBldPerDay, false);
        inputs::TDBInputNumberSetValue(*tdbAutoLogout_, employee_.EmpAutoLogout, false);
    });
    reportingStep(location, [&] { AuditLabelSet(*lblUpdated_[0], employee_.Updated); });
    reportingStep(location, [&] { SecurityLoadCTLsFromUDT(); });
    loading_ = wasLoading;
}

// ---- keys and changes -------------------------------------------------------------------------------

void frmGantroEmployeeAE::classKeyDown(int& keyCode, int /*shift*/)
{
    // A locked list ignores both keys, as they would change its selection.
    if (cboClass_->locked())
        return;
    if (keyCode == 123) { // F12 clears
        cboClass_->setCurrentIndex(-1);
        // keyCode comes in by reference, and 0 marks the key as used up, in the manner of a VB
        // KeyDown event. Esc is treated likewise below, since it would otherwise cancel the
        // dialog.
        keyCode = 0;
    } else if (keyCode == 27) { // Esc puts back the class as loaded
        combos::VBComboSyncEntry(*cboClass_, vb::Value(loadedEmployee_.EmpClass));
        keyCode = 0;
    }
}

void frmGantroEmployeeAE::siteItemChange()
{
    if (loading_)
        return;
    // A list without a selection gives an empty text and so 0. The change test converts both sides
    // in the same way, so 0 and a missing site count as equal there.
    employee_.HomeSite.ID = vb::Value(mdlWyBaseNumberUtils::NumToLong(vb::Value(tdbSite_->boundText())));
}

// ---- reading back, change test, validation ------------------------------------------------------------

void frmGantroEmployeeAE::EmployeeDataFromUI()
{
    employee_.Valid = true;
    // Reads all details except the home site, which siteItemChange has already stored. Fields
    // without a control, such as EmployeeID and Updated, keep their loaded values.
    for (int i = 1; i <= 6; ++i)
        *employeeText(employee_, i) = txtDetails_[size_t(i)]->text();
    // With no class selected the default of 0 is stored.
    employee_.EmpClass = vb::CLng(combos::VBComboItemDataGet(*cboClass_, vb::Value(0)));
    // Date and numbers are taken as variants, so a cleared input stays Null and does not become 0.
    employee_.ExpectedFinishDate = tdbDate_->value();
    employee_.HrsInBldPerDay = tdbHours_->value();
    employee_.EmpAutoLogout = tdbAutoLogout_->value();
    // The rights are read in the same pass, so that one call brings both records up to date.
    SecurityDataFromUI();
}

bool frmGantroEmployeeAE::EmployeeDataIsDirty()
{
    // Unlike the company editor's test, this one only compares records: editorDataIsDirty calls
    // EmployeeDataFromUI beforehand, and without that typed changes would go unnoticed.
    for (int i = 1; i <= 6; ++i)
        if (EditorTextsDiffer(*employeeText(employee_, i), *employeeText(loadedEmployee_, i)))
            return true;
    if (employee_.EmpClass != loadedEmployee_.EmpClass)
        return true;
    if (valuesDiffer(employee_.ExpectedFinishDate, loadedEmployee_.ExpectedFinishDate))
        return true;
    // Compared as whole numbers, so a site ID held as text and the same ID as a Long are equal,
    // and a missing one equals 0.
    if (mdlWyBaseNumberUtils::NumToLong(employee_.HomeSite.ID) !=
        mdlWyBaseNumberUtils::NumToLong(loadedEmployee_.HomeSite.ID))
        return true;
    if (valuesDiffer(employee_.HrsInBldPerDay, loadedEmployee_.HrsInBldPerDay))
        return true;
    return valuesDiffer(employee_.EmpAutoLogout, loadedEmployee_.EmpAutoLogout);
}

bool frmGantroEmployeeAE::EmployeeDataValidate()
{
    QString problems;
    // A missing name is reported alone. Once there is one, the remaining problems are collected,
    // one per line, and shown together.
    if (txtDetails_[1]->text().isEmpty()) {
        problems = QStringLiteral("Employee Name is required");
    } else {
        const QString eol = QStringLiteral("\r\n");
        // A date serial counts days, so adding 36500 puts the limit about 100 years ahead; a date
        // exactly on the limit is already refused. An empty date passes.
        const vb::Value finish = tdbDate_->value();
        // The limit reads the clock: now (with its time) plus 36500 days.
        if (finish.isDate() && vb::CDate(finish).serial >= ui::Now().serial + 36500.0)
            problems += QStringLiteral("Invalid Expected Finish Date") + eol;
        // Checks the text shown in the list, so a selection that has been cleared is refused.
        if (tdbSite_->currentText().isEmpty())
            problems += QStringLiteral("Home Site is required") + eol;
        const vb::Value hours = tdbHours_->value();
        // Hours are optional: an empty box or a Null value is accepted, and testing for that first
        // keeps Null out of the conversion. Both ends are allowed, so 0 and 24 pass while 24.5
        // does not.
        if (!tdbHours_->text().trimmed().isEmpty() && !hours.isNull() &&
            (vb::CDbl(hours) < 0 || vb::CDbl(hours) > 24))
            problems += QStringLiteral("Daily Hrs must be between 0 & 24") + eol;
        const vb::Value logout = tdbAutoLogout_->value();
        // The same pattern with a tighter limit: 9.99 passes, 10 does not.
        if (!tdbAutoLogout_->text().trimmed().isEmpty() && !logout.isNull() &&
            (vb::CDbl(logout) < 0 || vb::CDbl(logout) > 9.99))
            problems += QStringLiteral("Auto Logout Hrs must be between 0 & 9.99") + eol;
    }
    if (problems.isEmpty())
        return true;
    ui::MsgBox(ValidationBoxText(problems), ui::vbExclamation, QStringLiteral("Add/Edit Employee"));
    return false;
}

// ---- writing -------------------------------------------------------------------------------------------

bool frmGantroEmployeeAE::EmployeeDataCreate()
{
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    mdlGantroEntities::EmployeeEntity result = mdlGantroEntities::EmployeeEntityCreate(MainConnection, employee_);
    // On failure nothing is taken over, so the form still holds the operator's entries under a
    // blank ID and a new attempt creates again.
    if (!result.Valid || result.Failed)
        return false;
    dataChanged_ = true;
    employee_ = result;
    loadedEmployee_ = result;
    // From here on the form edits an existing employee. If saving the rights fails afterwards, the
    // next OK finds this ID and does not create the person a second time.
    employeeId_ = vb::Value(result.EmployeeID);
    return true;
}

bool frmGantroEmployeeAE::EmployeeDataUpdate()
{
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    mdlGantroEntities::EmployeeEntity result =
        mdlGantroEntities::EmployeeEntitySet(MainConnection, employee_, mdlGantroCommon::AuditStampNow());
    // The working record is replaced only by a row that was written; otherwise the typed values
    // stay and still differ from the loaded copy.
    if (!result.Valid || result.Failed)
        return false;
    dataChanged_ = true;
    employee_ = result;
    loadedEmployee_ = result;
    return true;
}

// ---- the close ---------------------------------------------------------------------------------------------

bool frmGantroEmployeeAE::EmployeeFormClose(bool hide, bool ask)
{
    return EditorFormClose(*this, hide, ask);
}

bool frmGantroEmployeeAE::editorDataIsDirty()
{
    // Fills both working records before either is compared, whichever page is in front.
    EmployeeDataFromUI();
    // A read-only dialog writes no details; a page the operator may not
    // change writes no rights, whatever its controls hold.
    employeeChanged_ = !ReadOnly() && EmployeeDataIsDirty();
    // Both answers are worked out and kept, even if the first is already True, because validation
    // and save have to know which of the two records to handle.
    rightsChanged_ = securityShown_ && !securityLocked_ && SecurityDataIsDirty();
    return employeeChanged_ || rightsChanged_;
}

bool frmGantroEmployeeAE::editorDataValidate()
{
    // The details are checked even when only the rights changed, so a record with, say, no home
    // site has to be completed first. The rights are checked only if they changed.
    if (!EmployeeDataValidate())
        return false;
    return !rightsChanged_ || SecurityDataValidate();
}

bool frmGantroEmployeeAE::editorDataSave()
{
    bool ok = true;
    // A blank ID leads to a creation even when only the rights were touched, since they need an
    // employee to belong to. An existing employee is written only if the details changed.
    if (mdlWyBaseStringUtils::StrIsBlank(employeeId_))
        ok = EmployeeDataCreate();
    else if (employeeChanged_)
        ok = EmployeeDataUpdate();
    // Rights follow only after the details succeeded, so they are never written for an employee
    // whose creation failed.
    if (ok && rightsChanged_)
        ok = SecurityDataSave();
    // The stamps and the ID as written, also when a later write failed.
    reportingStep(QStringLiteral("EmployeeLoadCTLsFromUDT"), [&] {
        AuditLabelSet(*lblUpdated_[0], employee_.Updated);
        AuditLabelSet(*lblUpdated_[1], rights_.Updated);
    });
    if (!ok)
        return false;
    // Reached only when all the needed writes succeeded; the check is limited to this employee and
    // uses the ID as saved, which for a new one exists only now.
    mdlGantroCommon::GantroVisitLogoutsCheck(MainConnection, employee_.EmployeeID,
                                             mdlGantroCommon::LogoutScopeEmployee, true);
    return true;
}

QString frmGantroEmployeeAE::editorCaption() const
{
    return windowTitle();
}

void frmGantroEmployeeAE::editorHide()
{
    hideDialog();
}

void frmGantroEmployeeAE::closeBoxRequested()
{
    // Closing by the box asks about unsaved changes just as Cancel does, whereas OK goes ahead
    // without the question.
    EmployeeFormClose(true, true);
}

void frmGantroEmployeeAE::OKClicked()
{
    EmployeeFormClose(true, false);
}

void frmGantroEmployeeAE::CancelClicked()
{
    EmployeeFormClose(true, true);
}

} // namespace mdlGantroEditors
