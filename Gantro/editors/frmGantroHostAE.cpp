/*
 * Shows the existing hosts in a grid and turns employees picked from a drop-down into hosts. Both
 * lists are filled from recordsets that are cut off from the connection, so a command that changes
 * data must call HostsDataRefresh before it can select the changed row. The operator's level and a
 * stored flag together decide read-only, which in turn sets the caption, the two buttons and the
 * mode of the employee editor. The mouse handlers keep the last position over the grid, and the
 * double-click handler depends on it to find out what was hit.
 */
#include "Gantro/editors/frmGantroHostAE.h"
#include "Gantro/editors/EditorHelpers.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/GantroLaunchers.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "entities/HostEntity.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QGroupBox>
#include <QPushButton>

namespace mdlGantroEditors {

using mdlGantroCommon::MainConnection;
using WySolvaneUIGizmos10::ActionStrip;
namespace grid = mdlWyTrueDBGrid7xOleDBUtils;
namespace lists = mdlWyTrueDBList6xOleDBUtils;

namespace {

// The grid's columns: field, caption, width in millimetres, in display order.
struct HostColumn {
    const char* field;
    const char* caption;
    float widthMM;
};
// The position in this array becomes the display order in HostsGridInit, whose loop runs to a
// fixed 8, so an entry added or removed here needs the same change there. The field names must
// match the select list in HostsDataLoad. HostID is absent because the grid hides it.
const HostColumn kHostColumns[8] = {
    {"HostName", "Name", 30},       {"EmpClass", "Type", 15},    {"Dept", "Dept", 20},
    {"SiteName", "Home Site", 20},  {"TeleExt", "TeleExt", 15},  {"PAName", "PA", 20},
    {"PATeleExt", "PA.T.E.", 15},   {"ExpectedFinishDate", "Exp.Fin.Date", 14},
};

// The host row of an employee (0 when none or the look-up failed); the
// employee goes in as a bound value.
qint32 hostOfEmployee(qint32 employeeId)
{
    qint32 hostId = 0;
    mdlWyADOUtils::RecordsetPtr rs;
    reportingStep(QStringLiteral("AddHost"), [&] {
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection,
                                                      QStringLiteral("SELECT HostID FROM Hosts WHERE EmployeeID = ?"),
                                                      {vb::Value(employeeId)}, mdlWyADOUtils::WyADOCursorClientStatic,
                                                      false);
        if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
            hostId = mdlWyBaseNumberUtils::NumToLong(rs->value(QStringLiteral("HostID")));
    });
    // Stands outside the reported step so that the recordset is closed even when the query or the
    // read of HostID failed. rs may still be empty at this point.
    mdlWyADOUtils::WyADOObjectClose(rs);
    return hostId;
}

// A read-only keyset copy of the statement's rows, handed to a data control
// and cut loose from the connection. Each step reports its own failure and
// the next still runs, so the caller checks the result is open.
mdlWyADOUtils::RecordsetPtr openDetached(const QString& location, const QString& statement, ui::DataControl& data)
{
    mdlWyADOUtils::RecordsetPtr rs;
    reportingStep(location, [&] {
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection, statement, mdlWyADOUtils::WyADOCursorClientKeyset,
                                                      true);
    });
    reportingStep(location, [&] {
        // Error 91 is Visual Basic's "object variable not set". Throwing it turns a missing
        // recordset into a reported failure, so after a failed query this step and the next one
        // report as well.
        if (!rs)
            throw vb::RuntimeError(91);
        data.setRecordset(rs);
    });
    reportingStep(location, [&] {
        if (!rs)
            throw vb::RuntimeError(91);
        // From here on the rows no longer follow the database. A host added later shows up only
        // when the statement is run again.
        rs->disconnect();
    });
    return rs;
}

} // namespace

// Creates all controls and connections before anything is loaded, because UISetupReadOnly touches
// both buttons and HostsDataRefresh fills both data controls, the grid and the drop-down.
// Positions and sizes are given in twips, 1440 to the inch.
frmGantroHostAE::frmGantroHostAE(QWidget* parent)
    : EditorDialog(parent)
{
    setObjectName(QStringLiteral("frmGantroHostAE"));
    setFixedSize(ui::twipsToPixelsX(9000), ui::twipsToPixelsY(5790));

    fmeNew_ = new QGroupBox(QStringLiteral("Add a New Host"), this);
    fmeNew_->setObjectName(QStringLiteral("fmeHosts(0)"));
    placeTwips(fmeNew_, 0, 0, 8970, 1005);
    datNewHosts_ = new ui::DataControl(this);
    datNewHosts_->setObjectName(QStringLiteral("datNewHosts"));
    tcbNewHosts_ = new ui::DropDownList(fmeNew_);
    tcbNewHosts_->setObjectName(QStringLiteral("tcbNewHosts"));
    placeTwips(tcbNewHosts_, 180, 360, 4065, 285);
    cmdAddHost_ = new QPushButton(QStringLiteral("&Add Host"), fmeNew_);
    cmdAddHost_->setObjectName(QStringLiteral("cmdAddHost"));
    // In a Qt dialog an auto-default button can be pressed by the Enter key. Switching this off
    // keeps Enter from adding a host unasked.
    cmdAddHost_->setAutoDefault(false);
    placeTwips(cmdAddHost_, 4320, 315, 1230, 375);
    connect(cmdAddHost_, &QPushButton::clicked, this, &frmGantroHostAE::AddHost);
    cmdAddEmployee_ = new QPushButton(QStringLiteral("Add &Employee"), fmeNew_);
    cmdAddEmployee_->setObjectName(QStringLiteral("cmdAddEmployee"));
    cmdAddEmployee_->setAutoDefault(false);
    placeTwips(cmdAddEmployee_, 6030, 315, 1860, 375);
    connect(cmdAddEmployee_, &QPushButton::clicked, this, &frmGantroHostAE::AddEmployee);

    fmeExisting_ = new QGroupBox(QStringLiteral("Existing Hosts"), this);
    fmeExisting_->setObjectName(QStringLiteral("fmeHosts(1)"));
    // The frame ends at 1035 + 4155 = 5190 twips, which leaves 600 of the window's 5790 below it
    // for the action strip.
    placeTwips(fmeExisting_, 0, 1035, 8970, 4155);
    datHosts_ = new ui::DataControl(this);
    datHosts_->setObjectName(QStringLiteral("datHosts"));
    tgdHosts_ = new ui::DataGrid(fmeExisting_);
    tgdHosts_->setObjectName(QStringLiteral("tgdHosts"));
    placeTwips(tgdHosts_, 90, 225, 8790, 3840);
    // The grid is tied to the data control once. Later loads exchange the recordset inside
    // datHosts_ and leave this link alone.
    tgdHosts_->setDataControl(datHosts_);
    connect(tgdHosts_, &ui::DataGrid::mouseDown, this, [this](int button, int shift, double x, double y) {
        // Kept for gridDoubleClicked, which receives no position of its own. The release handler
        // below overwrites it, so the latest press or release counts.
        mouse_ = grid::GRIDMouseInfoMake(qint16(button), qint16(shift), float(x), float(y));
        // A press on a row selector makes that row the current one, so that
        // the double-click opens the host the operator pointed at.
        if (tgdHosts_->pointAt(x, y) == ui::DataGrid::AtRowSelector) {
            const long row = tgdHosts_->rowContaining(y);
            // A negative row means that no row lies under the pointer, and the current row then
            // stays as it is.
            if (row >= 0)
                reportingStep(QStringLiteral("EditHostEmployee"),
                              [&] { tgdHosts_->setBookmark(tgdHosts_->rowBookmark(row)); });
        }
    });
    connect(tgdHosts_, &ui::DataGrid::mouseUp, this, [this](int button, int shift, double x, double y) {
        mouse_ = grid::GRIDMouseInfoMake(qint16(button), qint16(shift), float(x), float(y));
    });
    connect(tgdHosts_, &ui::DataGrid::dblClick, this, &frmGantroHostAE::gridDoubleClicked);
    tgdHosts_->setCellTipCallback([this](int column, long row, const vb::Value&, QString& tip) {
        // Only row -1 gets a tip, and only for the two fields whose captions, PA.T.E. and
        // Exp.Fin.Date, are shortened. Returning early leaves the tip text untouched.
        if (row != -1 || column < 0 || column >= tgdHosts_->columnCount())
            return;
        const QString field = tgdHosts_->column(column).dataField();
        if (field.compare(QStringLiteral("PATeleExt"), Qt::CaseInsensitive) == 0)
            tip = QStringLiteral("PA TeleExt");
        else if (field.compare(QStringLiteral("ExpectedFinishDate"), Qt::CaseInsensitive) == 0)
            tip = QStringLiteral("Expected Finish Date");
    });

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip1"));
    strip_->ReadProperties(WySolvaneUIGizmos10::PropertyBag());
    // Set after ReadProperties so that nothing read from the property bag can replace this style.
    strip_->setStyle(WySolvaneUIGizmos10::wysASStyleDialogClose);
    connect(strip_, &ActionStrip::CloseClicked, this, &frmGantroHostAE::CloseClicked);
    connect(strip_, &ActionStrip::RequireReposition, this,
            [this](qint16) { mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_); });
    mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_);

    // The load handler.
    UISetupReadOnly();
    HostsDataRefresh();
}

frmGantroHostAE::~frmGantroHostAE() = default;

// ---- properties -------------------------------------------------------------------------

bool frmGantroHostAE::ReadOnly() const
{
    // The level outranks the flag and is looked up on each call: level 74 gives true even after
    // setReadOnly(false), while level 75 gives whatever the flag holds.
    if (mdlGantroCommon::CurrentUserSecurity.SecLevel < 75)
        return true;
    return readOnly_;
}

// The flag starts out true, so editing needs an explicit setReadOnly(false) and a sufficient
// level. The buttons and caption are set again at once, since they do not follow the flag by
// themselves.
void frmGantroHostAE::setReadOnly(bool on)
{
    readOnly_ = on;
    UISetupReadOnly();
}

// The value is stored even when the grid has no such host. It does not follow the operator:
// neither moving through the grid nor adding a host changes hostId_.
void frmGantroHostAE::setHostID(const vb::Value& id)
{
    hostId_ = id;
    HostsGridPosition(id);
}

QString frmGantroHostAE::caption() const
{
    return ReadOnly() ? QStringLiteral("View Hosts") : QStringLiteral("Add/Edit Hosts");
}

// Must run after each change of readOnly_. The grid needs no step here, as HostsGridInit forbids
// editing in it in both modes.
void frmGantroHostAE::UISetupReadOnly()
{
    setWindowTitle(caption());
    const bool ro = ReadOnly();
    cmdAddEmployee_->setEnabled(!ro);
    cmdAddHost_->setEnabled(!ro);
}

// ---- loading ------------------------------------------------------------------------------

void frmGantroHostAE::HostsDataRefresh()
{
    // The connection comes first because both loads query it. Both lists are read together, since
    // an employee who becomes a host enters the grid and leaves the drop-down. Callers that want a
    // certain row selected must position the grid after this.
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    HostsDataLoad();
    DATALoadHosts();
}

void frmGantroHostAE::HostsDataLoad()
{
    const QString location = QStringLiteral("HostsDataLoad");
    // HostID is selected although it is hidden, because HostsGridPosition filters on it and
    // EditHostEmployee reads it from the current row.
    const QString statement = QStringLiteral("SELECT HostID, HostName, EmpClass, Dept, SiteName, TeleExt, PAName , "
                                             "PATeleExt") +
                              QStringLiteral(", ExpectedFinishDate") + QStringLiteral("\r\nFROM vwHosts") +
                              QStringLiteral("\r\nORDER BY HostName");
    // Tells a refresh from the first load: the grid is rebound beforehand only when it already had
    // an open recordset.
    bool wasOpen = false;
    reportingStep(location, [&] { wasOpen = mdlWyADOUtils::WyADORecordsetIsOpen(datHosts_->recordset(), false); });
    if (wasOpen)
        reportingStep(location, [&] { tgdHosts_->rebind(); });
    const mdlWyADOUtils::RecordsetPtr rs = openDetached(location, statement, *datHosts_);
    // openDetached returns even after a failed step, so the recordset's state decides whether
    // there are columns worth setting up.
    if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, false))
        HostsGridInit();
}

// Runs after each successful load, not just the first, so its steps must bear repeating. Each
// column has its own step, and a missing field costs only that column's settings.
void frmGantroHostAE::HostsGridInit()
{
    // Display set-up: a step that fails is passed over without a report.
    ui::DataGrid& g = *tgdHosts_;
    // Swallows vb::RuntimeError and std::exception. Anything else thrown by a step would still
    // leave the method.
    auto quietly = [](auto&& step) {
        try {
            step();
        } catch (const vb::RuntimeError&) {
        } catch (const std::exception&) {
        }
    };
    quietly([&] { grid::GRIDSetupStandard(g); });
    quietly([&] {
        g.setAllowAddNew(false);
        g.setAllowDelete(false);
        g.setAllowUpdate(false);
    });
    quietly([&] { grid::GRIDColumnHide(g.column(QStringLiteral("HostID")), true, true); });
    for (int order = 0; order < 8; ++order) {
        const HostColumn& hc = kHostColumns[order];
        quietly([&] {
            ui::DataGridColumn& c = g.column(QString::fromLatin1(hc.field));
            c.setCaption(QString::fromLatin1(hc.caption));
            c.setOrder(order);
            // A millimetre is about 56.7 twips, so the 30 of HostName becomes roughly 1701.
            c.setWidth(mdlWyBaseNumberUtils::NumMMToTwips(hc.widthMM));
        });
    }
    quietly([&] {
        ui::DataGridColumn& c = g.column(QStringLiteral("EmpClass"));
        // The items are added only while the list is empty, as a later load would otherwise append
        // F and P a second time. Each pairs the stored code with its text, such as F with Full
        // Time.
        if (c.valueItems().count() <= 0) {
            c.valueItems().add(grid::GRIDValueItemCreate(vb::Value(QStringLiteral("F")),
                                                         vb::Value(QStringLiteral("Full Time"))));
            c.valueItems().add(grid::GRIDValueItemCreate(vb::Value(QStringLiteral("P")),
                                                         vb::Value(QStringLiteral("Part Time"))));
        }
        grid::GRIDColumnInbuiltComboSetup(c, true, false, 2);
    });
    // Comes after the loop over kHostColumns, so a width set for the date column here takes the
    // place of the one set there.
    quietly([&] {
        ui::DataGridColumn& c = g.column(QStringLiteral("ExpectedFinishDate"));
        grid::GRIDColumnAsDate(c, 14, mdlGantroCommon::SystemDateFormat(true));
        grid::GRIDColumnWidthAutoSetDate(c, *this);
    });
    quietly([&] { grid::GRIDCheckRODefault(datHosts_, g, vb::Value(int(ui::kOleReadOnlyYellow))); });
    // The index is asked of the column itself, because HostName's display order 0 is not its place
    // in the statement, where HostID comes first.
    quietly([&] { g.setCurrentColumn(g.column(QStringLiteral("HostName")).index()); });
}

void frmGantroHostAE::DATALoadHosts()
{
    const QString location = QStringLiteral("DATALoadHosts");
    // Offers only employees without a Hosts row. In SQL a single null in a NOT IN list keeps the
    // condition from ever being true, so this relies on Hosts.EmployeeID being filled in each row.
    const QString statement = QStringLiteral("SELECT EmployeeID, EmpName, Dept, HomeSiteName\r\nFROM vwEmployeeEntity\r\n"
                                             "WHERE (NOT (EmployeeID IN (SELECT EmployeeID FROM Hosts)))\r\n"
                                             "ORDER BY EmpName");
    const mdlWyADOUtils::RecordsetPtr rs = openDetached(location, statement, *datNewHosts_);
    // Unlike HostsDataLoad, the set-up goes on whether or not the rows could be read, and each
    // step reports for itself. The columns are looked up only after the rebind.
    reportingStep(location, [&] {
        tcbNewHosts_->setDataSource(datNewHosts_);
        tcbNewHosts_->setListField(QStringLiteral("EmpName"));
        // The list shows EmpName while boundText yields the EmployeeID, which is what AddHost
        // reads. The column can therefore be hidden below without losing the key.
        tcbNewHosts_->setBoundColumn(QStringLiteral("EmployeeID"));
        tcbNewHosts_->setColumnHeaders(true);
        tcbNewHosts_->setHeadLines(1);
        tcbNewHosts_->rebind();
    });
    reportingStep(location, [&] { lists::TDBListColumnHide(*tcbNewHosts_->column(QStringLiteral("EmployeeID"))); });
    const struct {
        const char* field;
        const char* caption;
        float widthMM;
    } columns[3] = {{"EmpName", "Host Name", 40}, {"Dept", "Dept", 20}, {"HomeSiteName", "Site Name", 30}};
    for (const auto& c : columns)
        reportingStep(location, [&] {
            ui::DropDownColumn* column = tcbNewHosts_->column(QString::fromLatin1(c.field));
            column->setCaption(QString::fromLatin1(c.caption));
            column->setWidth(mdlWyBaseNumberUtils::NumMMToTwips(c.widthMM));
        });
    reportingStep(location, [&] { lists::TDBComboSetupLimitToList(*tcbNewHosts_); });
    reportingStep(location, [&] { lists::TDBComboSetupDropdown(*tcbNewHosts_, vb::Value(15), true); });
}

// Searches a clone, so the filter does not hide rows in the grid. ADO clones share bookmarks with
// their source, which is why the one found here can be set on the grid. With no usable recordset,
// or no match, the grid keeps its row.
void frmGantroHostAE::HostsGridPosition(const vb::Value& hostId)
{
    const auto rs = datHosts_->recordset();
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
        return;
    try {
        auto look = rs->clone(ado::adLockReadOnly);
        look->setFilter(vb::Value(mdlWyBaseSQLUtils::SQLNumber(hostId, vb::Value(QStringLiteral("HostID")))));
        if (!look->eof())
            tgdHosts_->setBookmark(look->bookmark());
    } catch (const vb::RuntimeError&) {
        // A host the grid does not hold leaves the grid where it is.
    }
}

// ---- commands -----------------------------------------------------------------------------

void frmGantroHostAE::AddHost()
{
    // The button is disabled when read-only, but this method is public and can also be called
    // directly.
    if (ReadOnly())
        return;
    // Zero or less counts as no employee chosen, and nothing is created.
    const qint32 employee = mdlWyBaseNumberUtils::NumToLong(vb::Value(tcbNewHosts_->boundText()));
    if (employee <= 0)
        return;
    const QString employeeName = tcbNewHosts_->columnText(QStringLiteral("EmpName"));
    mdlGantroEntities::HostEntity host = mdlGantroEntities::HostEntityInit();
    host.Valid = true;
    host.Employee.ID = vb::Value(employee);
    const mdlGantroEntities::HostEntity result = mdlGantroEntities::HostEntityCreate(MainConnection, host);
    // Success needs both flags right: Valid set and Failed clear. Any other mix is handled as a
    // refusal.
    if (!result.Valid || result.Failed) {
        // Another desk may have made the employee a host since the list was
        // read: say so and show that host.
        const qint32 existing = hostOfEmployee(employee);
        // A host number above 0 explains the refusal. With 0 the cause is unknown, so the lists
        // and the selection stay as they are and the operator can try again.
        if (existing > 0) {
            ui::MsgBox(QStringLiteral("Failed to create host!\r\n\r\n'") + employeeName +
                           QStringLiteral("' is already a host."),
                       ui::vbExclamation);
            // The other desk's host is missing from the grid's detached rows until they are read
            // again, so this must precede the positioning. dataChanged_ stays as it was, since
            // nothing was added here.
            HostsDataRefresh();
            tcbNewHosts_->setCurrentIndex(-1);
            HostsGridPosition(vb::Value(existing));
        } else {
            ui::MsgBox(QStringLiteral("Failed to create host!"), ui::vbExclamation);
        }
        return;
    }
    // Recorded before the refresh, so the result stands even if reading the lists again goes
    // wrong.
    dataChanged_ = true;
    createdHostId_ = vb::Value(result.HostID);
    HostsDataRefresh();
    // The employee just added is no longer among the candidates, so no selection is kept.
    tcbNewHosts_->setCurrentIndex(-1);
    HostsGridPosition(vb::Value(result.HostID));
}

void frmGantroHostAE::AddEmployee()
{
    vb::Value newId;
    // The null ID asks for a new employee, whose number comes back in newId. A false return ends
    // the command without a refresh.
    if (!LaunchEmployeeAE(vb::Value::null(), ReadOnly(), this, &newId))
        return;
    dataChanged_ = true;
    HostsDataRefresh();
    // The new employee is only preselected in the drop-down, not made a host; that still takes Add
    // Host. The refresh above has to come first so that the list contains the entry.
    if (mdlWyBaseNumberUtils::NumToLong(newId) > 0)
        lists::TDBComboSetSelected(datNewHosts_, *tcbNewHosts_, vb::CStr(newId), false);
}

// The press handler has already made the row under the pointer current, so EditHostEmployee can
// simply read the current row.
void frmGantroHostAE::gridDoubleClicked()
{
    if (grid::GRIDPointAtMouse(*tgdHosts_, mouse_) == ui::DataGrid::AtRowSelector)
        EditHostEmployee();
}

void frmGantroHostAE::EditHostEmployee()
{
    qint32 host = 0;
    reportingStep(QStringLiteral("EditHostEmployee"), [&] {
        host = mdlWyBaseNumberUtils::NumToLong(tgdHosts_->column(QStringLiteral("HostID")).value());
    });
    // host is still 0 when the cell could not be read, and the command then ends quietly.
    if (host <= 0)
        return;
    // The grid's statement does not select EmployeeID, so the employee is looked up from the host
    // number.
    const qint32 employee = mdlGantroEntities::EmployeeIDfromHostID(MainConnection, host);
    if (employee <= 0)
        return;
    if (!LaunchEmployeeAE(vb::Value(employee), ReadOnly(), this))
        return;
    dataChanged_ = true;
    HostsDataRefresh();
    // Uses the number read before the refresh, because the reloaded grid does not by itself return
    // to the edited row.
    HostsGridPosition(vb::Value(host));
}

void frmGantroHostAE::CloseClicked()
{
    // The dialog is hidden and its members stay, so the caller can still read CreatedHostID and
    // DataChanged.
    hideDialog();
}

void frmGantroHostAE::closeBoxRequested()
{
    CloseClicked();
}

} // namespace mdlGantroEditors
