/*
 * Fills the company grid and five drop-down lists from database queries, and writes the operator's
 * choices into the record references the dialog supplies through its Binding. A load reads a
 * client-side recordset, disconnects it and binds it; a failed read binds nothing and sets
 * readFailed_. The suspend-events flag separates filling from choosing, because ItemChange ignores
 * whatever happens while it is set. The visitor and visit-type queries depend on the working
 * company, so that reference must be written before either list is loaded.
 */
#include "Gantro/visits/VisitPickLists.h"

#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/common/GantroFunctions.h"
#include "Gantro/editors/EditorHelpers.h"
#include "Gantro/editors/GantroLaunchers.h"
#include "Gantro/editors/frmGantroVisitorAE.h"
#include "Gantro/visits/SuspendEventsGuard.h"
#include "Gantro/visits/VisitIcons.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "entities/EntityFrame.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridColumn.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

#include <QPushButton>

#include <memory>

namespace GantroVisits {

using mdlGantroEditors::reportingStep;
using mdlWyBaseNumberUtils::NumMMToTwips;
using mdlWyBaseNumberUtils::NumToLong;
using mdlWyBaseRecords::GenericREF;
using mdlWyBaseRecords::GenericREFInit;
using mdlWyBaseRecords::GenericREFMake;
namespace lists = mdlWyTrueDBList6xOleDBUtils;
namespace grids = mdlWyTrueDBGrid7xOleDBUtils;

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// 0 stands for "no record" throughout: a missing reference gives 0, and callers test for ids above
// 0.
qint32 idOf(const GenericREF* ref) { return ref ? NumToLong(ref->ID) : 0; }

QPushButton* pictureButton(QWidget* parent, const QString& name, const QIcon& icon, const QString& tip)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    // Tab reaches the button but a click does not move the focus to it, so the input in use keeps
    // the focus.
    b->setFocusPolicy(Qt::TabFocus);
    // Enter in the dialog's inputs must not press a picture button: none is
    // the dialog's default, and none becomes it by taking the focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

VisitPickLists::VisitPickLists(mdlWyADOUtils::ADOConnectionInfo& connection, QWidget* owner, Binding binding)
    : QObject(owner), connection_(connection), owner_(owner), binding_(std::move(binding))
{
    // One index runs through everything: data control 0 feeds the company grid, 1 to 5 feed the
    // lists, and refOf uses the same numbers for the references.
    for (int i = 0; i < 6; ++i) {
        data_[size_t(i)] = new ui::DataControl(this);
        data_[size_t(i)]->setObjectName(QStringLiteral("datVisits(%1)").arg(i));
    }
    // The lists are children of the owner window, which deletes them. The connections use this
    // object as their context, so they end with it. No list is made for index 0, since the
    // companies are shown in the grid.
    for (int i = 1; i < 6; ++i) {
        auto* list = new ui::DropDownList(owner);
        list->setObjectName(QStringLiteral("tcbVisit(%1)").arg(i));
        list->setDataSource(data_[size_t(i)]);
        lists_[size_t(i)] = list;
        connect(list, &ui::DropDownList::itemChange, this, [this, i] { ItemChange(i); });
        connect(list, &ui::DropDownList::keyDown, this, [this, i](int& code, int) { KeyDown(i, code); });
    }

    grid_ = new ui::DataGrid(owner);
    grid_->setObjectName(QStringLiteral("tdbVIS(0)"));
    grid_->setDataControl(data_[0]);
    grid_->setFetchRowStyle(true);
    grid_->setRowStyleCallback([this](long row, const vb::Value&, ui::RowStyle& style) {
        // The own organisation stands out in the list.
        for (int c = 0; c < grid_->columnCount(); ++c) {
            // The column is found by its field name, so the order of the columns does not matter.
            // Company 1 is the row set in bold, the same id that DATALoadVisitTypes tests.
            if (grid_->column(c).dataField().compare(QLatin1String("CompanyID"), Qt::CaseInsensitive) == 0) {
                style.bold = NumToLong(grid_->cellAt(row, c)) == 1;
                return;
            }
        }
    });
    connect(grid_, &ui::DataGrid::dblClick, this, &VisitPickLists::GridDblClick);

    search_ = new WySolvaneUIGizmos10::QuickSearchUI(owner);
    search_->setObjectName(QStringLiteral("qscCompany"));
    search_->setCaption(QStringLiteral("Quick Search <Company Name>"));
    search_->setSuperSearchEnabled(false);
    search_->setToolTip(QStringLiteral("Wildcard <*> allowed"));
    connect(search_, &WySolvaneUIGizmos10::QuickSearchUI::CriteriaChanged, this, &VisitPickLists::CriteriaChanged);

    companyName_ = new ui::TextBox(owner);
    companyName_->setObjectName(QStringLiteral("txtVisit(0)"));

    // The number in a button's name is its slot. No Add button is made for slot 2 and no button at
    // all for slot 3, so code that walks the indexes must not expect one in each.
    add_[0] = pictureButton(owner, QStringLiteral("cmdAdd(0)"), VisitIcons::add(), QStringLiteral("Add company name"));
    edit_[0] = pictureButton(owner, QStringLiteral("cmdEdit(0)"), VisitIcons::edit(), QStringLiteral("Edit company name"));
    add_[1] = pictureButton(owner, QStringLiteral("cmdAdd(1)"), VisitIcons::add(), QStringLiteral("Add visitor name"));
    edit_[1] = pictureButton(owner, QStringLiteral("cmdEdit(1)"), VisitIcons::edit(), QStringLiteral("Edit visitor name"));
    edit_[2] = pictureButton(owner, QStringLiteral("cmdEdit(2)"), VisitIcons::edit(),
                             QStringLiteral("Add/edit host details"));
    add_[4] = pictureButton(owner, QStringLiteral("cmdAdd(4)"), VisitIcons::add(), QStringLiteral("Add function"));
    edit_[4] = pictureButton(owner, QStringLiteral("cmdEdit(4)"), VisitIcons::edit(), QStringLiteral("Rename function"));

    connect(add_[0], &QPushButton::clicked, this, [this] { CompanyAddEdit(false); });
    connect(edit_[0], &QPushButton::clicked, this, [this] { CompanyAddEdit(true); });
    connect(add_[1], &QPushButton::clicked, this,
            [this] { VisitorAddEditControl(vb::Value(companyID()), vb::Value::null(), false); });
    connect(edit_[1], &QPushButton::clicked, this,
            [this] { VisitorAddEditControl(vb::Value(companyID()), vb::Value(visitorID()), true); });
    // EDITHost leaves early when the editor reports no change. The load after it runs in either
    // case, so pressing this button reads the hosts afresh even after a cancel.
    connect(edit_[2], &QPushButton::clicked, this, [this] {
        EDITHost();
        DATALoadHosts();
    });
    connect(add_[4], &QPushButton::clicked, this, &VisitPickLists::ADDFunc);
    connect(edit_[4], &QPushButton::clicked, this, [this] {
        EDITFunc();
        DATALoadFunctions();
    });
}

VisitPickLists::~VisitPickLists() = default;

ui::DataControl* VisitPickLists::datVisits(int index) const
{
    return index >= 0 && index < 6 ? data_[size_t(index)] : nullptr;
}
ui::DropDownList* VisitPickLists::tcbVisit(int index) const
{
    // Index 0 gives null just like one out of range, because the companies have a grid and no
    // list.
    return index >= 1 && index < 6 ? lists_[size_t(index)] : nullptr;
}
QPushButton* VisitPickLists::cmdAdd(int index) const
{
    return index >= 0 && index < 5 ? add_[size_t(index)] : nullptr;
}
QPushButton* VisitPickLists::cmdEdit(int index) const
{
    return index >= 0 && index < 5 ? edit_[size_t(index)] : nullptr;
}

// The pointers lead into the dialog's own record, so writing through one changes that record. An
// index without a reference gives null, which ItemChange and KeyDown test before they write.
GenericREF* VisitPickLists::refOf(const VisitPickRefs& refs, int index) const
{
    switch (index) {
    case Companies: return refs.Company;
    case Visitors: return refs.Visitor;
    case Hosts: return refs.Host;
    case VisitTypes: return refs.VisitType;
    case Functions: return refs.Function;
    case Sites: return refs.Site;
    default: return nullptr;
    }
}

// These four read the working record at each call and not the lists, so they give the record's
// choice even where a list shows something else.
qint32 VisitPickLists::companyID() const { return idOf(binding_.work().Company); }
qint32 VisitPickLists::visitorID() const { return idOf(binding_.work().Visitor); }
qint32 VisitPickLists::hostID() const { return idOf(binding_.work().Host); }
qint32 VisitPickLists::functionID() const { return idOf(binding_.work().Function); }

void VisitPickLists::QuickSearchInit()
{
    search_->setCriteria(QStringLiteral("*"));
    search_->ListAdd(QStringLiteral("*"));
}

// ---- loading --------------------------------------------------------------------------

void VisitPickLists::DATALoadCombo(int index)
{
    switch (index) {
    // This load follows the text now in the search box. CompanyAddEdit and CompanySelectByID pass
    // "*" instead, so that the row they look for is not filtered out.
    case Companies: DATALoadCompanies(data_[0], search_->Criteria(), 0); break;
    case Visitors: DATALoadVisitors(); break;
    case Hosts: DATALoadHosts(); break;
    case VisitTypes: DATALoadVisitTypes(); break;
    case Functions: DATALoadFunctions(); break;
    case Sites: DATALoadSites(); break;
    default: break;
    }
}

// The pattern is passed as a parameter, so a quote in the typed text cannot end the string. The
// escape character named here has to be the one SQLLikePattern writes, or a literal wildcard in a
// name would be read as a wildcard.
QString VisitPickLists::CompanySearchStatement()
{
    return QStringLiteral("SELECT CompanyID, CompanyName") + kCRLF + QStringLiteral("FROM vwCompanies") + kCRLF
           + QStringLiteral("WHERE CompanyName LIKE ? ESCAPE '\\'") + kCRLF + QStringLiteral("ORDER BY CompanyName;")
           + kCRLF;
}

QString VisitPickLists::CompanySearchPattern(const QString& criteria)
{
    // A box emptied by the operator lists every company, as the default does.
    const QString typed = criteria.trimmed().isEmpty() ? QStringLiteral("*") : criteria;
    // Trimming serves only the test for a blank box. Other text goes on as typed, so "  ab" keeps
    // its leading spaces.
    return mdlWyBaseSQLUtils::SQLLikePattern(typed, false, false).pattern;
}

// Looks its columns up by field name, so it must run after a recordset with CompanyID and
// CompanyName has been bound; DATALoadCompanies calls it only when the read succeeded.
void VisitPickLists::gridSetup()
{
    grid_->setCaption(QString());
    grid_->setAllowAddNew(false);
    grid_->setAllowDelete(false);
    grid_->setAllowUpdate(false);
    grid_->setRecordSelectors(false);
    grids::GRIDColumnHide(grid_->column(QStringLiteral("CompanyID")), true, true);
    ui::DataGridColumn& name = grid_->column(QStringLiteral("CompanyName"));
    name.setCaption(QStringLiteral("<Dbl Click> Select Company Name"));
    name.setWidth(NumMMToTwips(60));
    grids::GRIDCheckRODefault(data_[0], *grid_);
}

// Reads the companies that match the criteria into the grid and, when companyId is above 0, moves
// the grid to that company. Each step is trapped by itself, so a failure in one is reported and
// the later ones still run.
void VisitPickLists::DATALoadCompanies(ui::DataControl* dataControl, const QString& criteria, qint32 companyId)
{
    const QString where = QStringLiteral("DATALoadCompanies");
    if (!dataControl)
        return;
    mdlWyADOUtils::RecordsetPtr rs;
    reportingStep(where, [&] {
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(connection_, CompanySearchStatement(),
                                                      {vb::Value(CompanySearchPattern(criteria))},
                                                      mdlWyADOUtils::WyADOCursorClientKeyset, true);
    });
    // Only a grid that already shows rows has a layout to reset, so the first load skips this. It
    // must come before the new rows are bound, as gridSetup builds the layout again afterwards.
    reportingStep(where, [&] {
        if (dataControl->isOpen())
            grid_->resetLayout();
    });
    const bool open = mdlWyADOUtils::WyADORecordsetIsOpen(rs, false);
    // The flag only ever goes up here: a later load that succeeds does not hide an earlier
    // failure.
    readFailed_ = readFailed_ || !open;
    reportingStep(where, [&] {
        if (open)
            rs->disconnect();
        dataControl->setRecordset(open ? rs : nullptr);
    });
    if (open) {
        // The layout is kept for the refresh and every re-binding until the
        // next load resets it.
        reportingStep(where, [&] { gridSetup(); });
        reportingStep(where, [&] {
            grid_->holdFields();
            grid_->rebind();
        });
    }
    if (companyId > 0 && open) {
        reportingStep(where, [&] {
            // The filter is set on a clone, so the grid's own recordset keeps all its rows. Clones
            // share bookmarks, which is why the one found in the copy can position the grid.
            auto copy = rs->clone();
            copy->setFilter(vb::Value(mdlWyBaseSQLUtils::SQLNumber(vb::Value(companyId), vb::Value(QStringLiteral("CompanyID")))));
            if (!copy->eof() && !copy->bof())
                grid_->setBookmark(copy->bookmark());
            // The name box belongs to the working record, so it is refreshed only when the row
            // reached is the record's own company. If the record holds 12, renaming 12 updates the
            // box, while adding company 57 moves the grid to 57 and leaves the box as it was.
            if (grid_->hasCurrentRow() && NumToLong(dataControl->currentValue(QStringLiteral("CompanyID"))) == companyID()
                && companyID() > 0)
                companyName_->setText(vb::CStr(dataControl->currentValue(QStringLiteral("CompanyName"))));
        });
    }
}

// The common path of the five list loads: read, disconnect, bind, lay out the columns, then tell
// the dialog. The location is the name under which a failing step is reported.
void VisitPickLists::openRows(int index, const QString& statement, const QString& location)
{
    // The list's own filling never counts as the operator's choice.
    std::unique_ptr<SuspendEventsGuard> guard;
    // The guard needs both pointers from the binding. It is held to the end of the method, so it
    // also covers the rowsLoaded call.
    if (binding_.stack && binding_.suspendEvents)
        guard = std::make_unique<SuspendEventsGuard>(*binding_.stack, *binding_.suspendEvents);
    ui::DataControl* dc = data_[size_t(index)];
    mdlWyADOUtils::RecordsetPtr rs;
    reportingStep(location, [&] {
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(connection_, statement, mdlWyADOUtils::WyADOCursorClientKeyset,
                                                      true);
    });
    const bool open = mdlWyADOUtils::WyADORecordsetIsOpen(rs, false);
    readFailed_ = readFailed_ || !open;
    reportingStep(location, [&] {
        if (open) {
            rs->disconnect();
            // The sites query orders by SiteID; this sort puts the rows in name order on the
            // client before they are shown.
            if (index == Sites)
                rs->setSort(QStringLiteral("SiteName ASC"));
        }
    });
    // Waiting events are handled between the read and the binding, so other code of the dialog may
    // run in the middle of a visitor load. The guard taken above is still held at that point.
    if (open && index == Visitors) {
        ui::DoEvents();
        ui::DoEvents();
    }
    // A failed read binds null, so the list does not go on offering rows from an earlier load.
    // rowsLoaded is then called with null as well, and its receiver must allow for that.
    reportingStep(location, [&] { dc->setRecordset(open ? rs : nullptr); });
    reportingStep(location, [&] { listSetup(index); });
    if (binding_.rowsLoaded)
        binding_.rowsLoaded(index, open ? rs : nullptr);
}

void VisitPickLists::listSetup(int index)
{
    ui::DropDownList& list = *lists_[size_t(index)];
    struct Col {
        const char* field;
        const char* caption;
        double mm; // 0: the list's width less 5 mm
        const char* format;
    };
    // "shown" is the field the list displays and "key" the id behind it. The key is what boundText
    // gets and sets, so the rest of the class deals in ids while the operator sees names.
    QString shown, key;
    std::vector<Col> cols;
    std::vector<const char*> hidden;
    switch (index) {
    case Visitors:
        shown = QStringLiteral("VisitorName");
        key = QStringLiteral("VisitorID");
        cols = {{"VisitorName", "Visitor Name", 40, nullptr}, {"IsBarred", "Barred", 10, "Yes/No"},
                {"SpecialNeeds", "Special Needs", 50, nullptr}};
        break;
    case Hosts:
        shown = QStringLiteral("HostName");
        key = QStringLiteral("HostID");
        cols = {{"HostName", "Host Name", 40, nullptr}, {"Dept", "Dept", 20, nullptr},
                {"SiteName", "Site Name", 30, nullptr}};
        break;
    case VisitTypes:
        shown = QStringLiteral("VTIndicator");
        key = QStringLiteral("VTID");
        cols = {{"VTIndicator", "Type", 10, nullptr}, {"VTName", "Description", 30, nullptr}};
        hidden = {"IsEmployee", "MaxBadgeDuration"};
        break;
    case Functions:
        shown = QStringLiteral("FunctionName");
        key = QStringLiteral("FuncID");
        cols = {{"FunctionName", "Function Name", 0, nullptr}};
        break;
    case Sites:
        shown = QStringLiteral("SiteName");
        key = QStringLiteral("SiteID");
        cols = {{"SiteName", "Site Name", 0, nullptr}};
        break;
    default:
        return;
    }
    list.clearFields();
    list.setListField(shown);
    list.setBoundColumn(key);
    list.rebind();
    // Headers are shown for the lists with several visible columns; functions and sites show a
    // single one.
    list.setColumnHeaders(index == Visitors || index == Hosts || index == VisitTypes);
    if (list.columnCount() == 0)
        return; // no rows were read: nothing to lay out
    for (const Col& c : cols) {
        ui::DropDownColumn* column = list.column(QString::fromLatin1(c.field));
        column->setCaption(QString::fromLatin1(c.caption));
        // Widths are given in millimetres and set in twips: 10 mm is about 567 twips, at 1440 to
        // the inch. A column with 0 takes its width from the list, so the list should have its
        // final size before it is loaded.
        column->setWidth(c.mm > 0 ? double(NumMMToTwips(c.mm))
                                  : ui::pixelsToTwipsX(list.width()) - NumMMToTwips(5));
        if (c.format)
            column->setNumberFormat(QString::fromLatin1(c.format));
    }
    // The key column has to be in the query, because the list is bound by it, but the operator
    // need not see it. The other hidden fields stay in the recordset, which rowsLoaded receives.
    lists::TDBListColumnHide(*list.column(key));
    for (const char* h : hidden)
        lists::TDBListColumnHide(*list.column(QString::fromLatin1(h)));
    lists::TDBComboSetupLimitToList(list);
    lists::TDBComboSetupDropdown(list, vb::Value(15), true);
}

void VisitPickLists::DATALoadHosts()
{
    openRows(Hosts,
             QStringLiteral("SELECT HostID, HostName, Dept, SiteName") + kCRLF + QStringLiteral("FROM vwHosts") + kCRLF
                 + QStringLiteral("ORDER BY HostName;") + kCRLF,
             QStringLiteral("DATALoadHosts"));
}

void VisitPickLists::DATALoadVisitTypes()
{
    // Company 1 gets the term for IsEmployee true; any other company, or none (id 0), gets the one
    // for false. The rows are therefore right only for the company set at the time, and the list
    // must be loaded again when the company changes.
    const QString condition =
        mdlWyBaseSQLUtils::SQLBool(vb::Value(companyID() == 1), vb::Value(QStringLiteral("IsEmployee")));
    openRows(VisitTypes,
             QStringLiteral("SELECT VTID, VTIndicator, VTName, IsEmployee, MaxBadgeDuration") + kCRLF
                 + QStringLiteral("FROM vwVisitTypes") + kCRLF + QStringLiteral("WHERE (") + condition
                 + QStringLiteral(")"),
             QStringLiteral("DATALoadVisitTypes"));
}

void VisitPickLists::DATALoadFunctions()
{
    openRows(Functions,
             QStringLiteral("SELECT FuncID, FunctionName") + kCRLF + QStringLiteral("FROM vwFunctions") + kCRLF,
             QStringLiteral("DATALoadFunctions"));
}

void VisitPickLists::DATALoadVisitors()
{
    const GenericREF* company = binding_.work().Company;
    if (!company || !mdlGantroEntities::GenericREFIsSet(company->ID))
        return; // the list keeps the rows it had
    openRows(Visitors,
             QStringLiteral("SELECT VisitorID, VisitorName, IsBarred, SpecialNeeds") + kCRLF
                 + QStringLiteral("FROM vwVisitorsByCompany") + kCRLF + QStringLiteral("WHERE (")
                 + mdlGantroEntities::GenericREFWhereTerm(company->ID, QStringLiteral("CompanyID"))
                 + QStringLiteral(")") + kCRLF + QStringLiteral("ORDER BY VisitorName;") + kCRLF,
             QStringLiteral("DATALoadVisitors"));
}

void VisitPickLists::DATALoadSites()
{
    openRows(Sites,
             QStringLiteral("SELECT SiteID, SiteName") + kCRLF + QStringLiteral("FROM Sites") + kCRLF
                 + QStringLiteral("ORDER BY SiteID;") + kCRLF,
             QStringLiteral("DATALoadSites"));
}

// Searches the rows now loaded, so the visit types must have been read for the current company
// first. An unset id, a list without rows or an id not among them all give false. Only the list is
// changed here; resetting the record's reference is left to the caller.
bool VisitPickLists::SetSelectedVisType(const vb::Value& vtid)
{
    bool found = false;
    reportingStep(QStringLiteral("SetSelectedVisType"), [&] {
        const auto rs = data_[VisitTypes]->recordset();
        if (mdlGantroEntities::GenericREFIsSet(vtid) && mdlWyADOUtils::WyADORecordsetIsOpen(rs, true)) {
            auto copy = rs->clone();
            copy->setFilter(vb::Value(mdlWyBaseSQLUtils::SQLNumber(vtid, vb::Value(QStringLiteral("VTID")))));
            if (!copy->eof() && !copy->bof()) {
                found = true;
                lists_[VisitTypes]->setBoundText(vb::CStr(copy->value(QStringLiteral("VTID"))));
            }
        }
    });
    if (!found)
        reportingStep(QStringLiteral("SetSelectedVisType"), [&] { lists_[VisitTypes]->setBoundText(QString()); });
    return found;
}

// Passes 0 to the load and finds the row itself, because here the name box is to show the company
// even if the working record holds another. The record is not changed, and an id that is not found
// leaves the box as it was.
void VisitPickLists::CompanySelectByID(qint32 companyId)
{
    DATALoadCompanies(data_[0], QStringLiteral("*"), 0);
    const auto rs = data_[0]->recordset();
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
        return;
    auto copy = rs->clone();
    copy->setFilter(vb::Value(mdlWyBaseSQLUtils::SQLNumber(vb::Value(companyId), vb::Value(QStringLiteral("CompanyID")))));
    if (!copy->eof() && !copy->bof()) {
        grid_->setBookmark(copy->bookmark());
        companyName_->setText(vb::CStr(copy->value(QStringLiteral("CompanyName"))));
    }
}

// Makes the grid's current row the record's company. The visitor is dropped, since visitors are
// listed by company, and the guard keeps the refilled lists from reporting choices of their own.
void VisitPickLists::CompanySelectFromGrid()
{
    SuspendEventsGuard guard(*binding_.stack, *binding_.suspendEvents);
    const VisitPickRefs refs = binding_.work();
    const vb::Value id = data_[0]->currentValue(QStringLiteral("CompanyID"));
    const vb::Value name = data_[0]->currentValue(QStringLiteral("CompanyName"));
    *refs.Company = GenericREFMake(id, name);
    companyName_->setText(vb::CStr(name));
    *refs.Visitor = GenericREFInit();
    // Both loads read the company reference through the binding, so they must come after it has
    // been written above; earlier they would fetch the rows of the previous company.
    DATALoadCombo(Visitors);
    lists_[Visitors]->setBoundText(QString());
    DATALoadCombo(VisitTypes);
    // The visit type survives if the new list still holds it. Going from company 1 to company 12
    // swaps the employee types for the others, so a type found only in the old list is reset.
    if (!SetSelectedVisType(refs.VisitType->ID))
        *refs.VisitType = GenericREFInit();
}

vb::Value VisitPickLists::boundID(int index) const
{
    // References hold their ID as a Long.
    const QString text = lists_[size_t(index)]->boundText();
    // No selection becomes null and not 0, so the reference counts as unset; the text "7" becomes
    // the Long 7.
    return text.isEmpty() ? vb::Value::null() : vb::Value(NumToLong(vb::Value(text)));
}

void VisitPickLists::boundIDSet(int index, qint32 id)
{
    // An id of 0 or below empties the list's selection; 42 selects the row whose key is "42".
    lists_[size_t(index)]->setBoundText(id > 0 ? QString::number(id) : QString());
}

// ---- handlers ---------------------------------------------------------------------------

void VisitPickLists::ItemChange(int index)
{
    // Changes made by code while a guard is alive end here; without this test, filling a list
    // would overwrite the record.
    if (*binding_.suspendEvents)
        return;
    SuspendEventsGuard guard(*binding_.stack, *binding_.suspendEvents);
    reportingStep(QStringLiteral("tcbVisit_ItemChange"), [&] {
        // A visitor is not written to the record here. The id goes to the dialog's
        // visitorSelected, and this happens before the editable test, so the dialog has to decide
        // for itself what a read-only record allows.
        if (index == Visitors) {
            if (binding_.visitorSelected)
                binding_.visitorSelected(NumToLong(vb::Value(lists_[Visitors]->boundText())));
            return;
        }
        if (!binding_.editable())
            return;
        GenericREF* ref = refOf(binding_.work(), index);
        if (!ref)
            return;
        // Only the ID changes; the name follows when the record is read again.
        ref->ID = boundID(index);
        // Called after the reference has been written, so the dialog sees the new visit type in
        // its record as well as in the argument.
        if (index == VisitTypes && binding_.visitTypeChanged)
            binding_.visitTypeChanged(ref->ID);
    });
}

void VisitPickLists::KeyDown(int index, int& keyCode)
{
    ui::DropDownList* list = tcbVisit(index);
    // A locked list keeps its value and the key is left unhandled. Index 0 and indexes out of
    // range give no list and end here too.
    if (!list || list->locked())
        return;
    if (keyCode == 27) {
        // Key 27 puts back the choice of the record as it was loaded. Without a loaded record, or
        // with no id in it, the list is emptied.
        const GenericREF* loaded = binding_.loaded ? refOf(binding_.loaded(), index) : nullptr;
        const qint32 id = idOf(loaded);
        list->setBoundText(id > 0 ? QString::number(id) : QString());
        keyCode = 0;
    } else if (keyCode == 46 || keyCode == 8) {
        list->setBoundText(QString());
        // Keys 46 and 8 clear the whole reference, name included, whereas ItemChange replaces only
        // the ID. On a record that is not editable just the list is emptied. Setting keyCode to 0
        // is the VB way of swallowing a key.
        if (binding_.editable()) {
            if (GenericREF* ref = refOf(binding_.work(), index))
                *ref = GenericREFInit();
        }
        keyCode = 0;
    }
}

void VisitPickLists::CriteriaChanged(const QString& criteria) { DATALoadCompanies(data_[0], criteria, 0); }

void VisitPickLists::GridDblClick()
{
    // A row must be under the double click, and the record open for editing.
    if (grid_->hasCurrentRow() && binding_.editable())
        CompanySelectFromGrid();
}

// ---- commands ------------------------------------------------------------------------------

void VisitPickLists::CompanyAddEdit(bool edit)
{
    const vb::Value id = edit ? vb::Value(companyID()) : vb::Value::null();
    vb::Value newId = vb::Value::null();
    if (!mdlGantroEditors::LaunchCompanyEdit(id, owner_, &newId))
        return;
    // The dialog hears of the change before the grid is read again, and not at all when the
    // launcher reports none.
    if (binding_.dataChanged)
        binding_.dataChanged();
    const qint32 made = NumToLong(newId);
    // A new id above 0 is sought first, otherwise the company that was edited. Adding 57 moves the
    // grid to 57; editing 12 without a new id returns to 12.
    DATALoadCompanies(data_[0], QStringLiteral("*"), made > 0 ? made : NumToLong(id));
}

void VisitPickLists::VisitorAddEditControl(const vb::Value& companyId, const vb::Value& visitorId, bool edit)
{
    const QString where = QStringLiteral("VisitorAddEditControl");
    // When editing, the visitor is checked before the company, so with neither chosen the operator
    // is asked for the visitor first.
    if (edit && NumToLong(visitorId) <= 0) {
        ui::MsgBox(QStringLiteral("Please select a visitor."), ui::vbInformation);
        return;
    }
    if (NumToLong(companyId) <= 0) {
        ui::MsgBox(QStringLiteral("Please select a company."), ui::vbInformation);
        return;
    }
    bool changed = false;
    qint32 newVisitor = 0;
    // The editor lives only inside this step, so its results are copied to the locals before it is
    // destroyed. If the step fails before DataChanged is read, "changed" stays false and nothing
    // is reloaded.
    reportingStep(where, [&] {
        auto editor = std::make_unique<mdlGantroEditors::frmGantroVisitorAE>(owner_);
        editor->setDataChanged(false);
        editor->setReadOnly(false);
        editor->setCompanyID(companyId);
        editor->setVisitorID(edit ? visitorId : vb::Value::null());
        ui::modalDialog(ui::ModalDialogRequest{editor.get()});
        changed = editor->DataChanged();
        newVisitor = NumToLong(editor->VisitorID());
    });
    if (!changed)
        return;
    reportingStep(where, [&] {
        if (binding_.dataChanged)
            binding_.dataChanged();
    });
    // Taken only once the editor has closed. It keeps the selection below from reaching
    // ItemChange, so visitorSelected is not called a second time for the same visitor.
    SuspendEventsGuard guard(*binding_.stack, *binding_.suspendEvents);
    reportingStep(where, [&] { DATALoadCombo(Visitors); });
    reportingStep(where, [&] {
        lists::TDBComboSetSelected(data_[Visitors], *lists_[Visitors], QString::number(newVisitor), false);
    });
    reportingStep(where, [&] {
        if (binding_.visitorSelected)
            binding_.visitorSelected(newVisitor);
    });
}

void VisitPickLists::EDITHost()
{
    reportingStep(QStringLiteral("EDITHost"), [&] {
        vb::Value out = vb::Value::null();
        if (!mdlGantroEditors::LaunchHostEdit(vb::Value(hostID()), owner_, &out))
            return;
        if (binding_.dataChanged)
            binding_.dataChanged();
        // The hosts are read again before the selection, because a host just added is not among
        // the old rows.
        DATALoadCombo(Hosts);
        const qint32 chosen = NumToLong(out);
        if (chosen > 0)
            lists::TDBComboSetSelected(data_[Hosts], *lists_[Hosts], QString::number(chosen), false);
    });
}

void VisitPickLists::ADDFunc()
{
    auto work = [&] {
        bool changed = false;
        const vb::Value made = mdlGantroCommon::FunctionADD(connection_, changed);
        if (!changed)
            return;
        DATALoadCombo(Functions);
        const qint32 id = NumToLong(made);
        // A locked list gets the new rows but keeps its selection, so adding a function cannot
        // change a record that is closed to editing.
        if (!lists_[Functions]->locked() && id > 0)
            lists_[Functions]->setBoundText(QString::number(id));
    };
    // The binding decides how a failure is treated: reported like the other steps, or, below,
    // dropped without a message when it is a std::exception.
    if (binding_.reportAddFuncErrors) {
        reportingStep(QStringLiteral("ADDFunc"), work);
        return;
    }
    try {
        work();
    } catch (const std::exception&) {
    }
}

void VisitPickLists::EDITFunc()
{
    reportingStep(QStringLiteral("EDITFunc"), [&] {
        // The id is taken before the editor runs and the rows are read again, so that the same
        // function can be selected afterwards under its new name.
        const qint32 id = functionID();
        if (!mdlGantroCommon::FunctionEDIT(connection_, vb::Value(id)))
            return;
        DATALoadCombo(Functions);
        if (!lists_[Functions]->locked() && id > 0)
            lists_[Functions]->setBoundText(QString::number(id));
    });
}

// Asks first, with No as the default button, and returns true only after the picture has been
// removed from both the screen and the store. The delete takes effect at once and does not wait
// for the dialog to be saved.
bool VisitPickLists::SnapshotClear(ui::PictureBox& stored, qint32 visitorId, QWidget*)
{
    const int answer = ui::MsgBox(QStringLiteral("Permanently clear the stored image from the database?") + kCRLF + kCRLF
                                      + QStringLiteral("**WARNING** The image will be cleared immediately - <Cancel> "
                                                       "will not undo!"),
                                  ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                                  QStringLiteral("Clear Stored Snapshot"));
    if (answer != ui::vbYes)
        return false;
    stored.setPicture(QImage());
    mdlGTAppsPictureUtils::GantliteVisitorPictureDelete(visitorId);
    return true;
}

} // namespace GantroVisits
