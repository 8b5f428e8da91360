#pragma once
// WyFilters: the right-click filter and sort menu of a data list. The caller
// says which field and value were right-clicked (ShowFilterMenu); the object
// pops up its menu at the mouse pointer, turns the chosen command into a
// filter, sort or find clause for that field and value, and raises the
// command's signal before ShowFilterMenu returns. Applying the clause is the
// caller's work: the object never touches a recordset.
//
// The menu lives on a hidden worker form, which the object owns from
// creation until Shutdown. After Shutdown the menu and the clause style can
// no longer be used (error 91); the property reads and the print flags still
// work. Destroying the object runs Shutdown, also from inside a receiver of
// one of its own signals.
//
// In the ADO style, Filter By Selection on a cell holding a date with a time
// of day filters to that day, "(F>=#day# AND F<#next day#)", and Filter
// Excluding Selection leaves that day out, "(F<#day# OR F>=#next day#)": a
// clause on the day alone would find midnight only, not even the row the
// value came from. The DAO style writes the day as before.

#include "UI/WyDialogs/WyDialogsExport.h"
#include "UI/WyDialogs/WyDialogsTypes.h"
#include "platform/vb/Value.h"

#include <QObject>
#include <QString>

#include <memory>

class frmMenus;

class WYDIALOGS2X_EXPORT WyFilters : public QObject {
    Q_OBJECT
    Q_PROPERTY(vb::Value LastFieldName READ LastFieldName)
    Q_PROPERTY(vb::Value LastFieldValue READ LastFieldValue)
    Q_PROPERTY(bool PrintVisible READ PrintVisible WRITE setPrintVisible)
    Q_PROPERTY(bool PrintEnabled READ PrintEnabled WRITE setPrintEnabled)
    Q_PROPERTY(int ClauseStyle READ ClauseStyle WRITE setClauseStyle)

public:
    explicit WyFilters(QObject* parent = nullptr);
    ~WyFilters() override;
    WyFilters(const WyFilters&) = delete;
    WyFilters& operator=(const WyFilters&) = delete;

    // The field of the last ShowFilterMenu: Null, or its text, in "[" "]" when
    // it holds a blank.
    vb::Value LastFieldName() const { return lastFieldName_; }
    // The value of the last ShowFilterMenu, as it was passed.
    vb::Value LastFieldValue() const { return lastFieldValue_; }

    // "Print..." and the separator above it are shown exactly when
    // PrintVisible is set, and can be chosen exactly when PrintEnabled is set.
    bool PrintVisible() const { return printVisible_; }
    void setPrintVisible(bool visible) { printVisible_ = visible; }
    bool PrintEnabled() const { return printEnabled_; }
    void setPrintEnabled(bool enabled) { printEnabled_ = enabled; }

    // Shows the menu at the mouse pointer; the chosen command's signal is
    // raised before this returns. A Null field name greys every item that
    // needs a field. Returns Empty. Raises 91 after Shutdown.
    vb::Value ShowFilterMenu(const vb::Value& inFieldName, const vb::Value& inFieldValue);

    // Unloads the worker form; harmless when repeated. Errors are ignored.
    void Shutdown();

    enumWyFiltClauseStyles ClauseStyle() const { return clauseStyle_; }
    // 0 (DAO) or 1 (ADO); any other value is ignored. Raises 91 after Shutdown.
    void setClauseStyle(int style);

    // The worker form's report of a chosen command (menu index 0 to 10; the
    // comparison dialog's clause for 2 and 8): builds the clause and raises
    // the command's signal. Separators raise nothing.
    void FilterMenuChosen(int index, const vb::Value& clause = vb::Value::missing());

signals:
    void FilterBySelection(const vb::Value& outFilterClause);
    void FilterExcludingSelection(const vb::Value& outFilterClause);
    void FilterFor(const vb::Value& outFilterClause);
    void RemoveFilterSort();
    void SortAscending(const vb::Value& outSortClause);
    void SortDescending(const vb::Value& outSortClause);
    void Find(const vb::Value& outFindClause);
    void PrintClicked();

private:
    void requireMenus() const;

    std::unique_ptr<frmMenus> menus_;
    // A Shutdown from inside a command (a receiver of the command's signal),
    // or the object's deletion there, cannot delete the form that is running
    // it: the form is kept in the run's own block, which the menu call holds,
    // and deleted when that call unwinds.
    struct MenuRun;
    std::shared_ptr<MenuRun> run_;
    vb::Value lastFieldName_ = vb::Value(QString());
    vb::Value lastFieldValue_ = vb::Value::null();
    bool printVisible_ = false;
    bool printEnabled_ = false;
    enumWyFiltClauseStyles clauseStyle_ = enmWyFiltClause4DAO;
};
