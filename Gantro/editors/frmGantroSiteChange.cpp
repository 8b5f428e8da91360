/*
 * Lets the operator pick one site and keeps the choice in members for the caller. The operator's
 * details are loaded before the site list, because they decide whether all sites or just the home
 * site are offered. The list works on rows cut off from the connection, and bookmarks link its
 * selection to clones of that recordset. OK alone records a choice; Cancel and the close box just
 * hide the dialog.
 */
#include "Gantro/editors/frmGantroSiteChange.h"
#include "Gantro/editors/EditorHelpers.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/mdlGantroCommon.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "base/ErrTrap.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "entities/EntityFrame.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"

#include <QGroupBox>

namespace mdlGantroEditors {

using mdlGantroCommon::MainConnection;
using WySolvaneUIGizmos10::ActionStrip;

frmGantroSiteChange::frmGantroSiteChange(QWidget* parent)
    : EditorDialog(parent)
{
    setObjectName(QStringLiteral("frmGantroSiteChange"));
    setFixedSize(ui::twipsToPixelsX(4455), ui::twipsToPixelsY(1245));

    fmeSites_ = new QGroupBox(this);
    fmeSites_->setObjectName(QStringLiteral("fmeSites(0)"));
    placeTwips(fmeSites_, 0, 0, 4425, 645);
    datSites_ = new ui::DataControl(this);
    datSites_->setObjectName(QStringLiteral("datSites"));
    tcbSites_ = new ui::DropDownList(fmeSites_);
    tcbSites_->setObjectName(QStringLiteral("tcbSites"));
    placeTwips(tcbSites_, 180, 225, 4065, 285);

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip1"));
    strip_->ReadProperties(WySolvaneUIGizmos10::PropertyBag());
    strip_->setStyle(WySolvaneUIGizmos10::wysASStyleStandard);
    connect(strip_, &ActionStrip::OKClicked, this, &frmGantroSiteChange::OKClicked);
    connect(strip_, &ActionStrip::CancelClicked, this, &frmGantroSiteChange::CancelClicked);
    // The strip can ask for a new position later, so the same routine serves this signal and the
    // first layout below.
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { repositionStrip(); });
    repositionStrip();

    // The opening steps.
    setWindowTitle(QStringLiteral("Select a Site"));
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    // Must come before DATALoadSites, which takes CanChangeSite and the home site from the current
    // user's details.
    mdlGantroCommon::GantvoLoadUserDetails(MainConnection, mdlGantroCommon::CurrentOperatorId(true), false, false);
    DATALoadSites();
}

frmGantroSiteChange::~frmGantroSiteChange() = default;

void frmGantroSiteChange::repositionStrip()
{
    mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_);
}

void frmGantroSiteChange::DATALoadSites()
{
    const QString location = QStringLiteral("DATALoadSites");
    QString condition;
    // Without the right to change site the query is narrowed to the home site: a home site of 3
    // gives a condition on SiteID with the value 3. With the right, the condition stays empty.
    if (!mdlGantroCommon::CurrentUserSecurity.CanChangeSite) {
        const qint32 home = mdlWyBaseNumberUtils::NumToLong(mdlGantroCommon::CurrentUserEmployee.HomeSite.ID);
        condition = mdlWyBaseSQLUtils::SQLNumber(vb::Value(home), vb::Value(QStringLiteral("SiteID")));
    }
    QString statement = QStringLiteral("SELECT SiteID, SiteName\r\nFROM Sites\r\n");
    // The WHERE is left out entirely when there is no condition, as empty brackets would not be
    // valid SQL.
    if (!condition.isEmpty())
        statement += QStringLiteral("WHERE (") + condition + QStringLiteral(")\r\n");
    statement += QStringLiteral("ORDER BY SiteID");

    mdlWyADOUtils::RecordsetPtr rs;
    reportingStep(location, [&] {
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection, statement,
                                                      mdlWyADOUtils::WyADOCursorClientKeyset, true);
    });
    reportingStep(location, [&] {
        // Each step tests rs for itself, because a failure in an earlier step is reported but does
        // not end the method.
        if (!rs)
            throw vb::RuntimeError(91);
        datSites_->setRecordset(rs);
    });
    reportingStep(location, [&] {
        if (!rs)
            throw vb::RuntimeError(91);
        rs->disconnect();
    });
    reportingStep(location, [&] {
        if (!rs)
            throw vb::RuntimeError(91);
        // Replaces the statement's SiteID order with names in ascending order. It works on the
        // local rows after the disconnect and before the list is bound to them.
        rs->setSort(QStringLiteral("SiteName ASC"));
    });
    reportingStep(location, [&] {
        tcbSites_->setDataSource(datSites_);
        tcbSites_->setListField(QStringLiteral("SiteName"));
        // The names are shown while SiteID serves as the key, so its column can be hidden below.
        tcbSites_->setBoundColumn(QStringLiteral("SiteID"));
        tcbSites_->setColumnHeaders(false);
        tcbSites_->rebind();
    });
    reportingStep(location, [&] { mdlWyTrueDBList6xOleDBUtils::TDBListColumnHide(*tcbSites_->column(QStringLiteral("SiteID"))); });
    reportingStep(location, [&] {
        ui::DropDownColumn* name = tcbSites_->column(QStringLiteral("SiteName"));
        name->setCaption(QStringLiteral("Site Name"));
        // Takes the list's own width less 5 mm, about 283 twips: from 4065 twips roughly 3780
        // remain.
        name->setWidth(ui::pixelsToTwipsX(tcbSites_->width()) - mdlWyBaseNumberUtils::NumMMToTwips(5));
    });
    reportingStep(location, [&] { mdlWyTrueDBList6xOleDBUtils::TDBComboSetupLimitToList(*tcbSites_); });
    reportingStep(location, [&] { mdlWyTrueDBList6xOleDBUtils::TDBComboSetupDropdown(*tcbSites_, vb::Value(15), true); });
}

// Only preselects. selectedSiteId_ is not touched, so a preset site becomes a result only when OK
// is pressed.
void frmGantroSiteChange::setSiteID(const vb::Value& id)
{
    siteId_ = id;
    SiteListSelect(id);
}

void frmGantroSiteChange::SiteListSelect(const vb::Value& siteId)
{
    // An unset reference leaves the current selection alone; it does not clear it.
    if (!mdlGantroEntities::GenericREFIsSet(siteId))
        return;
    const auto rs = datSites_->recordset();
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
        return;
    try {
        // The filter is put on a clone so that the list keeps all its rows. The clone's bookmarks
        // are valid for the source too.
        auto look = rs->clone();
        look->setFilter(vb::Value(mdlWyBaseSQLUtils::SQLNumber(siteId, vb::Value(QStringLiteral("SiteID")))));
        if (!look->eof())
            tcbSites_->setSelectedBookmark(look->bookmark());
    } catch (const vb::RuntimeError&) {
        // A site the list cannot find leaves the selection as it was.
    }
}

void frmGantroSiteChange::OKClicked()
{
    const vb::Value bookmark = tcbSites_->selectedBookmark();
    const auto rs = datSites_->recordset();
    // With nothing selected, or no open recordset, OK stores nothing and the dialog simply closes.
    if (!bookmark.isAbsent() && rs && rs->isOpen()) {
        try {
            auto look = rs->clone(ado::adLockReadOnly);
            // Moves the clone to the chosen row, which leaves the current row of the list's own
            // recordset where it was.
            look->setBookmark(bookmark);
            if (!look->bof() && !look->eof()) {
                selectedSiteId_ = look->value(QStringLiteral("SiteID"));
                // Set for any site that could be read, even when it equals the one given through
                // setSiteID.
                dataChanged_ = true;
            }
        } catch (const vb::RuntimeError&) {
            // No row at the selection: nothing is taken.
        }
    }
    // Reached on each path, including a bookmark that raised a run-time error, so OK never holds
    // the dialog open.
    hideDialog();
}

// Leaves selectedSiteId_ and dataChanged_ as they were, which is how the caller can tell that no
// site was taken.
void frmGantroSiteChange::CancelClicked()
{
    hideDialog();
}

void frmGantroSiteChange::closeBoxRequested()
{
    CancelClicked();
}

} // namespace mdlGantroEditors
