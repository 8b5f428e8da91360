#pragma once
// The hidden worker form of a WyFilters object: it owns the pop-up menu
// "WyFilters" and its items (mnuFilters, indexes 0 to 10, three of them
// separators), runs the chosen command and, for "Filter For..." and
// "Find...", the comparison dialog. It is loaded with its object and never
// shown.

#include "platform/vb/Value.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class WyFilters;

class frmMenus : public QWidget {
    Q_OBJECT
public:
    frmMenus();
    ~frmMenus() override;

    // The owning object; null once it has shut down.
    QPointer<WyFilters> Parent;

    int ClauseStyle() const { return clauseStyle_; }
    void setClauseStyle(int style) { clauseStyle_ = style; }

    QMenu* mnuFilterHeader() const { return mnuFilterHeader_; }
    QAction* mnuFilters(int index) const { return mnuFilters_.value(index); }

    // Item states for the next pop-up.
    void FilterMenuPrepare(bool haveField, bool printVisible, bool printEnabled);
    // Pops the menu up at the mouse pointer (through the prompt seam) and
    // runs the chosen item's command before returning.
    void PopupAndRun();
    // The command of an item, as a click on it runs it.
    void mnuFilters_Click(int index);
    // The comparison dialog (display type 0 Filter For, 1 Find): its clause,
    // or Null when it was cancelled.
    vb::Value FilterForDialogRun(int displayType);

private:
    QMenu* mnuFilterHeader_ = nullptr;
    QList<QAction*> mnuFilters_;
    int clauseStyle_ = 0;
};
