/*
 * Fills a grid with the rows of Sites and lets an administrator rename or add them. Loading is a
 * chain: SitesDataRefresh opens the connection, SitesDataLoad reads the rows with or without write
 * access according to ReadOnly(), and SitesGridInit lays out the columns. An edit passes through
 * the grid's signals, which test the name, note the change and stamp the row just before it is
 * written. A refused write is kept in refusalPending_ and refusalDescription_ until
 * handleRefusedRow shows it, called by commitOpenEdit or later from the event queue.
 */
#include "Gantro/editors/frmGantroSiteE.h"
#include "Gantro/editors/EditorHelpers.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseWinAPI.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QAction>
#include <QGroupBox>
#include <QMenuBar>

namespace mdlGantroEditors {

using mdlGantroCommon::MainConnection;
using WySolvaneUIGizmos10::ActionStrip;
namespace grid = mdlWyTrueDBGrid7xOleDBUtils;

namespace {

// Reads the shared security record at each call, so the answer follows the operator's current
// level: 90 passes, 89 does not.
bool isAdministrator()
{
    return mdlGantroCommon::CurrentUserSecurity.SecLevel >= 90;
}

} // namespace

frmGantroSiteE::frmGantroSiteE(QWidget* parent)
    : EditorDialog(parent)
{
    setObjectName(QStringLiteral("frmGantroSiteE"));

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    mnuAddSite_ = menuBar_->addAction(QStringLiteral("&Add new site"));
    mnuAddSite_->setObjectName(QStringLiteral("mnuAddSite"));
    mnuAddSite_->setEnabled(false);
    connect(mnuAddSite_, &QAction::triggered, this, &frmGantroSiteE::AddSite);
    const int menuHeight = menuBar_->sizeHint().height();
    const int width = ui::twipsToPixelsX(8970);
    const int height = ui::twipsToPixelsY(4740);
    menuBar_->setGeometry(0, 0, width, menuHeight);
    setFixedSize(width, menuHeight + height);

    // The inner area below the menu bar.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setGeometry(0, menuHeight, width, height);
    fmeSites_ = new QGroupBox(client_);
    fmeSites_->setObjectName(QStringLiteral("fmeSites"));
    placeTwips(fmeSites_, 0, 0, 8970, 4155);
    datSites_ = new ui::DataControl(this);
    datSites_->setObjectName(QStringLiteral("datSites"));
    tgdSites_ = new ui::DataGrid(fmeSites_);
    tgdSites_->setObjectName(QStringLiteral("tgdSites"));
    placeTwips(tgdSites_, 90, 225, 8790, 3840);
    tgdSites_->setDataControl(datSites_);

    connect(tgdSites_, &ui::DataGrid::beforeColUpdate, this,
            [this](int column, const vb::Value&, const vb::Value& newValue, bool* cancel) {
                ui::DataGridColumn* name = tgdSites_->findColumn(QStringLiteral("SiteName"));
                if (name && name->index() == column && !SiteNameAcceptable(newValue))
                    *cancel = true;
            });
    connect(tgdSites_, &ui::DataGrid::afterColUpdate, this, [this](int) { dataChanged_ = true; });
    // The stamp goes into the row before the grid writes it, so the new name and the operator who
    // gave it travel in the same update.
    connect(tgdSites_, &ui::DataGrid::beforeRowUpdate, this, [this](bool*) {
        const auto rs = tgdSites_->recordset();
        if (!rs)
            return;
        const mdlWyBaseRecords::AuditStamp stamp = mdlGantroCommon::AuditStampNow();
        rs->setValue(QStringLiteral("UpdatedAt"), stamp.At);
        rs->setValue(QStringLiteral("UpdatedBy"), stamp.By);
    });
    connect(tgdSites_, &ui::DataGrid::updateError, this, &frmGantroSiteE::onUpdateError);

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip1"));
    strip_->ReadProperties(WySolvaneUIGizmos10::PropertyBag());
    strip_->setStyle(WySolvaneUIGizmos10::wysASStyleDialogClose);
    connect(strip_, &ActionStrip::CloseClicked, this, &frmGantroSiteE::CloseClicked);
    connect(strip_, &ActionStrip::RequireReposition, this,
            [this](qint16) { mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_); });
    mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_);

    // The load handler.
    setWindowTitle(caption());
    // readOnly_ is still true here, so the first load has no write access even for an
    // administrator; setReadOnly(false) loads the rows a second time.
    SitesDataRefresh();
    mnuAddSite_->setEnabled(isAdministrator());
}

frmGantroSiteE::~frmGantroSiteE() = default;

// ---- properties ---------------------------------------------------------------------

bool frmGantroSiteE::ReadOnly() const
{
    return isAdministrator() ? readOnly_ : true;
}

// The caption and the load ask ReadOnly() and not the flag. When False is set for an operator of
// level 75, readOnly_ is false, yet the window still reads "View Sites" and the rows are fetched
// read-only.
void frmGantroSiteE::setReadOnly(bool on)
{
    readOnly_ = on;
    setWindowTitle(caption());
    SitesDataRefresh();
}

QString frmGantroSiteE::caption() const
{
    return ReadOnly() ? QStringLiteral("View Sites") : QStringLiteral("Edit Sites");
}

void frmGantroSiteE::setSiteID(const vb::Value& id)
{
    siteId_ = id;
    SitesGridPosition(id);
}

// An absent value counts as length 0 and is refused without being converted. The length is in
// UTF-16 units, so a character outside the basic plane counts as two.
bool frmGantroSiteE::SiteNameAcceptable(const vb::Value& name)
{
    const qsizetype length = name.isAbsent() ? 0 : vb::CStr(name).size();
    return length >= 1 && length <= 32;
}

// With a comma as the separator, site 1234 becomes "SiteName #1,234", 15 characters. The largest
// ID, 2,147,483,647, gives 23, so the name stays within the 32 that SiteNameAcceptable allows.
QString frmGantroSiteE::SiteNameForNewSite(qint32 siteId)
{
    return QStringLiteral("SiteName #") + vb::Format(vb::Value(siteId), QStringLiteral("#,##0"));
}

// ---- loading ---------------------------------------------------------------------------

void frmGantroSiteE::SitesDataRefresh()
{
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    SitesDataLoad();
}

void frmGantroSiteE::SitesDataLoad()
{
    const QString location = QStringLiteral("SitesDataLoad");
    bool wasOpen = false;
    reportingStep(location, [&] { wasOpen = mdlWyADOUtils::WyADORecordsetIsOpen(datSites_->recordset(), false); });
    const QString statement = QStringLiteral("SELECT SiteID, SiteName, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy\r\n"
                                             "FROM Sites\r\nORDER BY SiteID");
    if (wasOpen)
        reportingStep(location, [&] { tgdSites_->rebind(); });
    const bool ro = ReadOnly();
    mdlWyADOUtils::RecordsetPtr rs;
    reportingStep(location, [&] {
        rs = mdlWyADOUtils::WyADORecordsetGet(MainConnection, statement, mdlWyADOUtils::WyADOCursorClientKeyset, ro,
                                              true, ado::adLockOptimistic);
        datSites_->setRecordset(rs);
    });
    // A read-only list needs no link to the database once its rows are in the client cursor. An
    // editable one must stay connected, since the grid's updates are written through it.
    if (ro)
        reportingStep(location, [&] {
            if (rs)
                rs->disconnect();
        });
    if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, false))
        SitesGridInit();
}

void frmGantroSiteE::SitesGridInit()
{
    const QString location = QStringLiteral("SitesGridInit");
    const bool ro = ReadOnly();
    ui::DataGrid& g = *tgdSites_;
    reportingStep(location, [&] { grid::GRIDSetupStandard(g); });
    reportingStep(location, [&] { g.setAllowUpdate(!ro); });
    for (const char* hidden : {"CreatedAt", "CreatedBy", "SiteID"})
        reportingStep(location, [&] { grid::GRIDColumnHide(g.column(QString::fromLatin1(hidden)), true, true); });
    reportingStep(location, [&] {
        ui::DataGridColumn& c = g.column(QStringLiteral("SiteName"));
        c.setCaption(QStringLiteral("Site Name"));
        c.setOrder(0);
        c.setAlignment(ui::DataGridColumn::Left);
        c.setWidth(mdlWyBaseNumberUtils::NumMMToTwips(55));
        c.setLocked(ro);
    });
    reportingStep(location, [&] {
        ui::DataGridColumn& c = g.column(QStringLiteral("UpdatedBy"));
        c.setCaption(QStringLiteral("Last Changed By"));
        c.setOrder(1);
        c.setAlignment(ui::DataGridColumn::Left);
        c.setWidth(mdlWyBaseNumberUtils::NumMMToTwips(25));
        // Locked even for an editor: the two "Last Changed" columns are filled by the
        // beforeRowUpdate handler, not typed.
        c.setLocked(true);
    });
    reportingStep(location, [&] {
        ui::DataGridColumn& c = g.column(QStringLiteral("UpdatedAt"));
        c.setCaption(QStringLiteral("Last Changed At"));
        c.setOrder(2);
        c.setLocked(true);
        // The time before the date.
        grid::GRIDColumnAsDate(c, 25, QStringLiteral("hh:nn ") + mdlGantroCommon::SystemDateFormat(true));
        c.setAlignment(ui::DataGridColumn::Right);
        grid::GRIDColumnWidthAutoSetDate(c, *this);
    });
    reportingStep(location, [&] {
        grid::GRIDCheckRODefault(datSites_, g, vb::Value(int(ui::kOleReadOnlyYellow)));
    });
    reportingStep(location, [&] { g.setCurrentColumn(g.column(QStringLiteral("SiteName")).index()); });
    // The columns keep this layout when the grid re-binds after an add.
    reportingStep(location, [&] { g.holdFields(); });
}

void frmGantroSiteE::SitesGridPosition(const vb::Value& siteId)
{
    const auto rs = datSites_->recordset();
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
        return;
    try {
        // The filter goes on a clone, so the grid's own rows are not narrowed. A clone's bookmarks
        // are valid in the recordset it came from, which lets the grid jump to the row found.
        auto look = rs->clone(ado::adLockReadOnly);
        look->setFilter(vb::Value(mdlWyBaseSQLUtils::SQLNumber(siteId, vb::Value(QStringLiteral("SiteID")))));
        if (!look->eof())
            tgdSites_->setBookmark(look->bookmark());
    } catch (const vb::RuntimeError&) {
        // A site the grid does not hold leaves it where it is.
    }
}

// ---- edits, refusals and closing ------------------------------------------------------------

bool frmGantroSiteE::commitOpenEdit()
{
    // A refused name is dropped without a message, as in the grid itself.
    if (!tgdSites_->commitEditor())
        tgdSites_->cancelRow();
    // A refusal reaches onUpdateError through a direct connection, so the pending flag is set
    // before the next line tests it and the caller learns of it at once.
    tgdSites_->updateRow();
    return !handleRefusedRow();
}

void frmGantroSiteE::onUpdateError(long, const QString& description)
{
    // Only noted here. If commitOpenEdit reports the refusal first, the queued call finds the flag
    // cleared and does nothing.
    refusalPending_ = true;
    refusalDescription_ = description;
    // A row the operator left in the grid is written by the grid itself:
    // report it once the grid has finished with it.
    QMetaObject::invokeMethod(this, [this] { handleRefusedRow(); }, Qt::QueuedConnection);
}

bool frmGantroSiteE::handleRefusedRow()
{
    if (!refusalPending_)
        return false;
    // Cleared before the box opens: a message box runs an event loop, so the queued call may
    // arrive while it is up and would otherwise show the same refusal again.
    refusalPending_ = false;
    ui::MsgBox(SaveFailedText() + QStringLiteral("\r\n\r\n") + refusalDescription_, ui::vbExclamation, windowTitle());
    // Show what is stored now: the other desk's name, or the row as it was.
    reportingStep(QStringLiteral("SitesDataLoad"), [&] {
        if (tgdSites_->recordset())
            tgdSites_->resyncAll();
    });
    return true;
}

void frmGantroSiteE::CloseClicked()
{
    if (!commitOpenEdit())
        return; // the refusal is on screen; the next Close closes
    hideDialog();
}

void frmGantroSiteE::closeBoxRequested()
{
    CloseClicked();
}

// ---- adding a site -----------------------------------------------------------------------------

void frmGantroSiteE::AddSite()
{
    const QString location = QStringLiteral("AddSite");
    // Tested here as well as in the menu's enabled state, since the method is public and the level
    // may have changed since the window opened.
    if (!isAdministrator())
        return;
    commitOpenEdit();
    dataChanged_ = true;
    const mdlWyBaseRecords::AuditStamp stamp = mdlGantroCommon::AuditStampNow();
    const auto rs = datSites_->recordset();
    bool failed = false;
    qint32 newId = 0;
    std::shared_ptr<ado::Recordset> add;
    // A failure is remembered but does not stop the steps after it; a group that must not run
    // after a failure tests the flag itself.
    auto step = [&](auto&& f) {
        if (!reportingStep(location, f))
            failed = true;
    };
    step([&] {
        if (!rs)
            throw vb::RuntimeError(91);
        // The new row is built on a clone, which has its own current row, so the grid does not
        // move during the add. A missing recordset is raised as error 91 to take the same
        // reporting path.
        add = rs->clone();
    });
    if (!failed) {
        step([&] { add->addNew(); });
        step([&] {
            // The final name needs the SiteID, which is read back only after the first update, so
            // a unique text stands in until then. For ID 12 the second update writes "SiteName
            // #12".
            add->setValue(QStringLiteral("SiteName"), vb::Value(mdlWyBaseWinAPI::CreateUUID(true, 0)));
        });
        step([&] { mdlWyBaseRecords::AuditStampToRS(add.get(), stamp, QStringLiteral("Created"), false); });
        step([&] { mdlWyBaseRecords::AuditStampToRS(add.get(), stamp, QStringLiteral("Updated"), false); });
        step([&] { add->update(); });
        if (failed) {
            try {
                // A row left in edit mode would still hold the refused values, so the edit is
                // given up. Errors from this clean-up are swallowed because the failure itself has
                // already been reported.
                if (add->editMode() != ado::adEditNone)
                    add->cancelUpdate();
            } catch (const vb::RuntimeError&) {
            }
        }
        step([&] { newId = mdlWyBaseNumberUtils::NumToLong(add->value(QStringLiteral("SiteID"))); });
        if (newId > 0 && !failed) {
            step([&] { add->setValue(QStringLiteral("SiteName"), vb::Value(SiteNameForNewSite(newId))); });
            step([&] { add->update(); });
            if (failed) {
                try {
                    if (add->editMode() != ado::adEditNone)
                        add->cancelUpdate();
                } catch (const vb::RuntimeError&) {
                }
            }
        }
    }
    add.reset();
    if (newId > 0 && !failed) {
        grid::GRIDFormat format;
        step([&] {
            format = grid::GRIDFormatGetBound(datSites_, *tgdSites_, QStringLiteral("SiteID"));
            // The format is taken before the rebind and its key changed to the new ID, so that
            // putting it back afterwards aims at the new site and not at the row that was current
            // before.
            format.KeyValue = vb::Value(newId);
        });
        step([&] { tgdSites_->rebind(); });
        step([&] { tgdSites_->resyncAll(); });
        step([&] { grid::GRIDFormatSetBound(datSites_, *tgdSites_, format); });
    }
}

} // namespace mdlGantroEditors
