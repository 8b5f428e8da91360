#pragma once
// The window of the record search. Its parts, each in a file of its own:
//   frmSS.cpp         the eight criterion rows: at each position 0 to 7 a
//                     label lblCriterion, a text box txtCriterion and a wizard
//                     button cmdWiz, named with the position ("txtCriterion_5"),
//                     placed in two columns of four (even positions on the
//                     left, the row is the position divided by two) and hidden
//                     until a criterion takes the position; the text box's
//                     "Tag" property is the row's in-use mark ("USED");
//   frmSSLoad.cpp     the other controls, the Actions menu, the load (filter
//                     menu in the ADO clause style, size, the "Top" list with
//                     "All" selected, the results grid's set-up), the unload,
//                     AllowPrint, and hiding instead of closing;
//   frmSSResults.cpp  the results grid: GRIDLoad, its layout below the rows
//                     in use, the lock and read-only colour of every column,
//                     the sort state, the host's column settings, the count,
//                     header sorting, the right-click filter menu and its
//                     commands, download of all rows, printing;
//   frmSSCommands.cpp the wizard launch from the rows, Select (the
//                     selection's key values to the owner) and the
//                     double-click on a result row.
//
// The window belongs to its SuperSearch (Parent). Closing it by its close box
// or "Close" hides it, so that its criteria and results stay for the next
// showing; only the owner's Shutdown unloads it.

#include "UI/WyDialogs/WyDialogsExport.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/vb/Value.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class SuperSearch;
class WyFilters;

namespace ado {
class Recordset;
}
namespace ui {
class DataControl;
class DataControlBar;
class DataGrid;
} // namespace ui

class WYDIALOGS2X_EXPORT frmSS : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCriterionRows = 8;
    static constexpr int kActions = 8;
    // The name of the text box property that marks a row in use.
    static constexpr const char* kTagProperty = "Tag";
    // The grid's caption and the data control's while no results are loaded.
    static constexpr const char* kNotLoaded = "Not Loaded";

    // Builds every control and runs the load.
    explicit frmSS(QWidget* parent = nullptr);
    ~frmSS() override;

    // ---- criterion rows (frmSS.cpp) -------------------------------------------
    // The controls of position i (0 to 7); null outside that range.
    QLabel* lblCriterion(int i) const;
    QLineEdit* txtCriterion(int i) const;
    QPushButton* cmdWiz(int i) const;
    // The row's mark: the text box's Tag, "USED" compared without regard to case.
    bool criterionRowInUse(int i) const;

    // ---- the window (frmSSLoad.cpp) ---------------------------------------------
    SuperSearch* Parent() const;
    void SetParent(SuperSearch* owner);
    // Enables "Page Setup..." and "Print" by the flag, and shows and enables
    // the filter menu's "Print..." by it.
    void AllowPrint(bool inAllow);
    // The unload: the filter menu shut down and released, Parent cleared.
    // Harmless when repeated.
    void Unload();
    bool isUnloaded() const { return unloaded_; }

    QPushButton* cmdSearch() const { return cmdSearch_; }
    QPushButton* cmdSelect() const { return cmdSelect_; }
    QPushButton* cmdDloadAll() const { return cmdDloadAll_; }
    QPushButton* cmdClear() const { return cmdClear_; }
    QComboBox* cboTop() const { return cboTop_; }
    ui::DataGrid* tgdSS() const { return tgdSS_; }
    ui::DataControl* datSS() const { return datSS_; }
    ui::DataControlBar* datSSBar() const { return datSSBar_; }
    // mnuActions(0) to mnuActions(7); null outside.
    QAction* mnuActions(int i) const;
    WyFilters* mWyFilters() const { return mWyFilters_; }

    // ---- results (frmSSResults.cpp) ---------------------------------------------
    // Loads an open recordset into the grid (the grid's caption a blank, the
    // data control enabled with "Matching=?"), or, given none or one that is
    // not open, clears the results ("Not Loaded"; the held recordset closed).
    // Raises 0x80040000 + n with the source
    // "WyDialogsDLL::SuperSearch.Form-GRIDLoad" when a step fails.
    bool GRIDLoad(const std::shared_ptr<ado::Recordset>& inRS);
    // The host's column settings applied to the results now shown; each
    // answers whether the value was acceptable (Null always is). A pair or
    // an array of pairs (column name, format / width in twips), a name or an
    // array of names to hide. A name the loaded results lack raises
    // 0x80040000 + 9 with the source "WyDialogsDLL::SuperSearch.Form-" and
    // the member's name. While no results are loaded only the value's shape
    // is checked: it is applied after the next load.
    bool GRIDFormatColumns(const vb::Value& inFormats);
    bool GRIDSizeColumns(const vb::Value& inSizes);
    bool GRIDHideColumns(const vb::Value& inColumns);

    // ---- commands (frmSSCommands.cpp) ---------------------------------------------
    // The key values (GridUniqueCols) of the selected result rows to the
    // owner's RaiseSelected: an array 1 to n of rows, each an array of the
    // unique columns' values; with no row selected the current row is taken.
    // Nothing reaches the owner before results are loaded, or when a unique
    // column is not in the results (an exclamation box says which).
    void ResultsSelect();
    // The criterion wizard of position i, as its wizard button opens it.
    void cmdWiz_Click(int i);

    // The results' commands, as the menus and buttons run them.
    void RecordCountShow();
    void ResultsDownloadAll();
    void ResultsPrint();
    void PrintPageSetup();
    // A header click on the column of that index: sorts by its field
    // (descending first, the same column again ascending) and adds "Sorted".
    void tgdSS_HeadClick(int column);

    // The results' state.
    bool countKnown() const { return countKnown_; }
    QString lastSortColumn() const { return lastSortColumn_; }
    bool sortAscending() const { return sortAscending_; }

signals:
    // The commands the owner answers: Search and Clear.
    void searchRequested();
    void clearRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void createControls();    // frmSSLoad.cpp
    void placeTwips(QWidget* widget, double left, double top, double width, double height) const;
    void Form_Load();         // frmSSLoad.cpp
    void GRIDSetupResults();  // frmSSResults.cpp
    void GRIDLayout();
    void GRIDLockAndColour();
    void GRIDSortReset();
    bool resultsLoaded() const;
    void connectCommands();   // frmSSCommands.cpp
    void tgdSS_DblClick();
    void tgdSS_MouseUp(int button, int shift, double x, double y); // frmSSResults.cpp
    void connectResults();
    void connectFilterMenu();
    void GRIDReapplyColumns();
    void GRIDCaptionAdd(const QString& word);
    void GRIDSortByColumn(const QString& column);
    void resultsFilter(const vb::Value& clause);
    void resultsSort(const vb::Value& clause);
    void resultsFind(const vb::Value& clause);
    void resultsRemoveFilterSort();

    std::array<QLabel*, kCriterionRows> lblCriterion_{};
    std::array<QLineEdit*, kCriterionRows> txtCriterion_{};
    std::array<QPushButton*, kCriterionRows> cmdWiz_{};

    QPointer<SuperSearch> parent_;
    QPushButton* cmdSearch_ = nullptr;
    QPushButton* cmdSelect_ = nullptr;
    QPushButton* cmdDloadAll_ = nullptr;
    QPushButton* cmdClear_ = nullptr;
    QComboBox* cboTop_ = nullptr;
    ui::DataGrid* tgdSS_ = nullptr;
    ui::DataControl* datSS_ = nullptr;
    ui::DataControlBar* datSSBar_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMenu* mnuMenus0_ = nullptr;
    std::array<QAction*, kActions> mnuActions_{};
    WyFilters* mWyFilters_ = nullptr;
    bool unloaded_ = false;
    // The client area below the menu bar, parent of every control.
    QWidget* client_ = nullptr;

    bool countKnown_ = false;
    QString lastSortColumn_;
    bool sortAscending_ = false;
    // Sets a busy flag for one handler's run and clears it however it ends.
    class BusyScope {
    public:
        explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
        ~BusyScope() { flag_ = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        bool& flag_;
    };
    // The last mouse-up on the results grid, for the double-click.
    mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfo lastMouseUp_;
    // Each blocks re-entry into its own handler while it runs.
    bool busyDblClick_ = false;
    bool busySort_ = false;
    bool busyWizard_ = false;
    bool busyDownload_ = false;
};
