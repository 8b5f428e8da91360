#pragma once
// SuperSearch: the library's record-search component ("WyDialogs.SuperSearch").
// It owns its search window (frmSS), its criteria (SSCriteria, each on a row
// of the window: the object is their owner, SSCriterionSlots) and a database
// connection of its own, described by a connection-definition package
// (mdlWyConDef.h). The host drives: it connects (setDBConnect), adds
// criteria, shows the window (ShowDialog) and answers its signals, raised
// synchronously while the window is shown:
//   Searched  build a statement from Criteria()->SQLWhere() and TopPredicate()
//             and hand it with its values to SetGridSQL, which fills the grid;
//   Selected  the key values of the chosen rows (an array 1 to n of rows,
//             each an array of the GridUniqueCols values);
//   Cleared   clear what it wants (ClearCriteria, ClearGrid).
// The object builds no SQL, runs no search and clears nothing on its own.
//
// Statements run through the bound read with their values, never pasted. A
// statement of the kinds 1 to 3 beginning "SELECT TOP n" (what TopPredicate
// gives a host to build) runs as "SELECT ... LIMIT n" (a trailing ";"
// dropped), as no engine reached here reads TOP; "TOP n PERCENT" counts the
// rows first (the same statement and values) and limits to n per cent,
// rounded up. GridSQL reads back the host's text.
//
// Errors raised: the sources "WyDialogsDLL::SuperSearch.Dialog-<member>";
// after Shutdown every member that reaches the window or the criteria raises
// 91 "Object variable or With block variable not set".

#include "UI/WyDialogs/SSCriterionSlots.h"
#include "UI/WyDialogs/WyDialogsExport.h"
#include "UI/WyDialogs/mdlWyConDef.h"
#include "platform/vb/Value.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class frmSS;

enum SuperSearchVerboseConstants : int {
    wyVerboseOff = 0,
    wyVerboseLow = 1,
    wyVerboseHigh = 2,
};

// Declared for hosts; no member uses it.
enum SuperSearchDataAccessConstants : int {
    wyDAViaDAO = 0,
    wyDAViaADO = 1,
};

class WYDIALOGS2X_EXPORT SuperSearch : public QObject, public SSCriterionSlots {
    Q_OBJECT
public:
    explicit SuperSearch(QObject* parent = nullptr);
    // Runs Shutdown.
    ~SuperSearch() override;
    SuperSearch(const SuperSearch&) = delete;
    SuperSearch& operator=(const SuperSearch&) = delete;

    // ---- the interface, in its order ------------------------------------------
    // The collection made with the object; null after Shutdown.
    std::shared_ptr<SSCriteria> Criteria() const { return criteria_; }
    // Replaces the reference held; nothing else happens.
    void setCriteria(std::shared_ptr<SSCriteria> criteria) { criteria_ = std::move(criteria); }
    bool AllowMultiSelect() const { return allowMultiSelect_; }
    void setAllowMultiSelect(bool allow);
    bool AllowPrint() const { return allowPrint_; }
    void setAllowPrint(bool allow);
    bool AllowTopPredicate() const { return allowTopPredicate_; }
    void setAllowTopPredicate(bool allow);
    // "" while AllowTopPredicate is False; else " ALL", " TOP 10",
    // " TOP 10 PERCENT", " TOP 25", " TOP 25 PERCENT" or " TOP 500" by the
    // window's "Top" choice.
    QString TopPredicate() const;
    QString Caption() const;
    void setCaption(const QString& caption);
    // Empties every criterion's value; a step that fails is reported in a box
    // and the next one follows. Raises 91 after Shutdown.
    void ClearCriteria();
    // The grid emptied ("Not Loaded"); errors are passed over.
    void ClearGrid();
    // The package of the definition now connected, without its passwords;
    // Null when none.
    vb::Value DBConnect() const;
    // Connects (closing any earlier connection first); raises 53 "Failed to
    // connect to DB!" when a definition is set but nothing opens. A value
    // defining no connection just closes.
    void setDBConnect(const vb::Value& package);
    bool ForceSelect() const { return forceSelect_; }
    void setForceSelect(bool force) { forceSelect_ = force; }
    QString GridSQL() const { return gridSQL_; }
    // The values that went with GridSQL.
    std::vector<vb::Value> GridSQLValues() const { return gridValues_; }
    // SetGridSQL(statement, {}): a statement without values.
    void setGridSQL(const QString& statement);
    // Runs the statement with its values into the grid (SQLUpdate); both are
    // stored only when that succeeds.
    void SetGridSQL(const QString& statement, const std::vector<vb::Value>& values);
    vb::Value GridUniqueCols() const { return gridUniqueCols_; }
    void setGridUniqueCols(const vb::Value& columns);
    vb::Value GridHideCols() const { return gridHideCols_; }
    void setGridHideCols(const vb::Value& columns);
    vb::Value GridSizeCols() const { return gridSizeCols_; }
    void setGridSizeCols(const vb::Value& sizes);
    vb::Value GridFormatCols() const { return gridFormatCols_; }
    void setGridFormatCols(const vb::Value& formats);
    void HideDialog();
    // Shows the window modally; True once it has hidden itself.
    bool ShowDialog();
    // The orderly end; may run any number of times.
    void Shutdown();
    bool Pinned() const { return pinned_; }
    void setPinned(bool pinned) { pinned_ = pinned; }
    SuperSearchVerboseConstants Verbose() const { return verbose_; }
    void setVerbose(SuperSearchVerboseConstants level);
    // "WyDialogsDLL::SuperSearch.Dialog-v2.5.8", or "v2.5.8" with inDigitsOnly.
    vb::Value Version(bool inDigitsOnly = false) const;

    // ---- what the window calls back ------------------------------------------
    void RaiseCleared();
    void RaiseSearched();
    // With ForceSelect True a Null selection raises nothing; with ForceSelect
    // False every selection is passed on, a Null one included.
    void RaiseSelected(const vb::Value& selection);
    // Runs a statement with its values into the grid: False when the engine
    // refused it (its box shown), True when loaded. Raises 0x80040035 "No DB
    // Connected!" with no connection, base + n for a run-time error n (a
    // blank statement: base + 91).
    bool SQLUpdate(const QString& sql, const std::vector<vb::Value>& values = {});
    // The stored GridSQL with its values again (the results' "Remove
    // Filter\Sort").
    bool SQLUpdateStored();

    // The window (null after Shutdown), for the library and the tests.
    frmSS* form() const;
    // The connection record as anyone may read it: each password that was
    // given reads "*****", as in its ConnectionString; Null stays Null. The
    // object keeps the record it opened with to itself.
    mdlWyADOUtils::ADOConnectionInfo connection() const;
    bool isShutDown() const { return shutDown_; }

    // The statement as it runs on a connection of that kind ("TOP n" as
    // "LIMIT n"); percent > 0 when it asks for n per cent of the rows (the
    // limit then comes from a count). Pure.
    struct TopRewrite {
        QString statement;  // without its TOP predicate and trailing ";"
        qint64 limit = -1;  // -1: no limit
        bool percent = false;
    };
    static TopRewrite RewriteTop(const QString& statement, qint32 providerKind);

signals:
    void Cleared();
    void Selected(const vb::Value& outSelected);
    void Searched();
    // Declared only; never raised.
    void CriteriaChanged(const QString& outName);

private:
    frmSS& requireForm() const;
    void CreateDBStuff(const ConDef& definition);
    void DestroyDBStuff();
    void verboseMessage(const QString& text, bool high) const;

    QPointer<frmSS> form_;
    std::shared_ptr<SSCriteria> criteria_;
    SuperSearchVerboseConstants verbose_ = wyVerboseOff;
    bool allowTopPredicate_ = false;
    bool allowMultiSelect_ = false;
    bool allowPrint_ = true;
    QString gridSQL_;
    std::vector<vb::Value> gridValues_;
    bool pinned_ = false;
    bool forceSelect_ = true;
    vb::Value gridUniqueCols_ = vb::Value::null();
    vb::Value gridHideCols_ = vb::Value::null();
    vb::Value gridSizeCols_ = vb::Value::null();
    vb::Value gridFormatCols_ = vb::Value::null();
    mdlWyADOUtils::ADOConnectionInfo connection_;
    ConDef conDef_;
    bool shutDown_ = false;
    int showDepth_ = 0; // ShowDialog calls under way
};
