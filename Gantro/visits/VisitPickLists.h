#pragma once
// The choices of the visit and booking dialogs, written once for both: the
// company grid with its quick search and the company-name box, the five
// drop-down lists (visitors of the chosen company, hosts, visit types,
// functions, sites), the hidden data controls that hold their rows, and the
// small Add and Edit buttons that open the editors beside them.
//
// A dialog creates one, gives it the record it changes (the working record's
// six references and the loaded copy that Esc goes back to), its edit
// condition and its suspend-events guard, and places the controls on its
// window. Every list is read once and disconnected; finding a company or a
// visit type by its key works on a clone of those rows, never a new query.
//
// The quick search's criteria are data: the operator's wildcards ("*" any
// run, "?" and "#" one character) become a LIKE pattern that is bound as a
// value, and every other typed character (quotes, "%", "_", "\", "!",
// brackets) matches itself.

#include "DI/WYLUtils/StackUtils.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "platform/vb/Value.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QPushButton;
class QWidget;

namespace ui {
class DataControl;
class DataGrid;
class DropDownList;
class PictureBox;
class TextBox;
} // namespace ui
namespace WySolvaneUIGizmos10 {
class QuickSearchUI;
}

namespace GantroVisits {

// The six references a dialog's record holds; any may be nullptr in the
// loaded copy when the dialog keeps none.
struct VisitPickRefs {
    mdlWyBaseRecords::GenericREF* Company = nullptr;
    mdlWyBaseRecords::GenericREF* Visitor = nullptr;
    mdlWyBaseRecords::GenericREF* Host = nullptr;
    mdlWyBaseRecords::GenericREF* VisitType = nullptr;
    mdlWyBaseRecords::GenericREF* Function = nullptr;
    mdlWyBaseRecords::GenericREF* Site = nullptr;
};

class VisitPickLists : public QObject {
    Q_OBJECT
public:
    // One index names a list, its data control and its handlers.
    enum Index : int { Companies = 0, Visitors = 1, Hosts = 2, VisitTypes = 3, Functions = 4, Sites = 5 };

    // What the dialog gives.
    struct Binding {
        std::function<VisitPickRefs()> work;    // the working record
        std::function<VisitPickRefs()> loaded;  // the copy taken at loading (Esc)
        std::function<bool()> editable;         // the edit condition (a choice changes the record)
        // The operator chose a visitor (the list, or after the visitor editor).
        std::function<void(qint32 visitorId)> visitorSelected;
        // Besides the record's visit type (the visit dialog's badge follows it).
        std::function<void(const vb::Value& vtid)> visitTypeChanged;
        std::function<void()> dataChanged;      // DataChanged := True
        // A list's rows were read again (nullptr when the read failed).
        std::function<void(int index, const mdlWyADOUtils::RecordsetPtr& rows)> rowsLoaded;
        // An error inside ADDFunc is reported (box and log); the booking
        // dialog passes False and the error is dropped without a word.
        bool reportAddFuncErrors = true;
        StackUtils* stack = nullptr;            // the suspend-events guard
        bool* suspendEvents = nullptr;
    };

    VisitPickLists(mdlWyADOUtils::ADOConnectionInfo& connection, QWidget* owner, Binding binding);
    ~VisitPickLists() override;
    VisitPickLists(const VisitPickLists&) = delete;
    VisitPickLists& operator=(const VisitPickLists&) = delete;

    // ---- the controls (created here, placed by the dialog) ---------------------
    ui::DataControl* datVisits(int index) const;      // 0 to 5
    ui::DropDownList* tcbVisit(int index) const;      // 1 to 5
    ui::DataGrid* tdbVIS() const { return grid_; }    // the company grid
    WySolvaneUIGizmos10::QuickSearchUI* qscCompany() const { return search_; }
    ui::TextBox* companyNameBox() const { return companyName_; }
    QPushButton* cmdAdd(int index) const;             // 0, 1, 4
    QPushButton* cmdEdit(int index) const;            // 0, 1, 2, 4

    // Criteria "*" in the box and its value list.
    void QuickSearchInit();

    // ---- loading ---------------------------------------------------------------
    void DATALoadCombo(int index);
    void DATALoadCompanies(ui::DataControl* dataControl, const QString& criteria, qint32 companyId);
    void DATALoadHosts();
    void DATALoadVisitTypes();
    void DATALoadFunctions();
    void DATALoadVisitors();
    void DATALoadSites();
    // A list's read failed since the dialog was made (the data layer's box
    // said so): the launcher does not show a dialog with a list left empty.
    bool readFailed() const { return readFailed_; }
    // The statement of the company search and its bound pattern.
    static QString CompanySearchStatement();
    static QString CompanySearchPattern(const QString& criteria);

    bool SetSelectedVisType(const vb::Value& vtid);
    void CompanySelectByID(qint32 companyId);
    void CompanySelectFromGrid();
    // The list's bound value as the ID of a reference: Null when empty.
    vb::Value boundID(int index) const;
    // Puts an ID into a list (an empty text for 0).
    void boundIDSet(int index, qint32 id);

    // ---- handlers ----------------------------------------------------------------
    void ItemChange(int index);
    void KeyDown(int index, int& keyCode);
    void CriteriaChanged(const QString& criteria);
    void GridDblClick();

    // ---- commands ------------------------------------------------------------------
    void CompanyAddEdit(bool edit);
    void VisitorAddEditControl(const vb::Value& companyId, const vb::Value& visitorId, bool edit);
    void EDITHost();
    void ADDFunc();
    void EDITFunc();
    // The "Clear" question; Yes empties the picture and erases the visitor's
    // stored pictures at once. True when cleared.
    static bool SnapshotClear(ui::PictureBox& stored, qint32 visitorId, QWidget* owner);

    // The IDs of the record's references (0 when none).
    qint32 companyID() const;
    qint32 visitorID() const;
    qint32 hostID() const;
    qint32 functionID() const;

private:
    void listSetup(int index);
    void openRows(int index, const QString& statement, const QString& location);
    mdlWyBaseRecords::GenericREF* refOf(const VisitPickRefs& refs, int index) const;
    void gridSetup();

    mdlWyADOUtils::ADOConnectionInfo& connection_;
    QWidget* owner_;
    Binding binding_;
    std::array<ui::DataControl*, 6> data_{};
    std::array<ui::DropDownList*, 6> lists_{};
    ui::DataGrid* grid_ = nullptr;
    WySolvaneUIGizmos10::QuickSearchUI* search_ = nullptr;
    ui::TextBox* companyName_ = nullptr;
    std::array<QPushButton*, 5> add_{};
    std::array<QPushButton*, 5> edit_{};
    bool readFailed_ = false;
};

} // namespace GantroVisits
