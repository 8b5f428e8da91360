// The search window's commands on the criterion rows and the results: the
// wizard launch, Select and the double-click on a result row.

#include "UI/WyDialogs/frmSS.h"

#include "UI/WyDialogs/SuperSearch.h"
#include "UI/WyDialogs/frmSSWiz.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataControlBar.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/Prompt.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

// Called from createControls once the controls exist, since a connection needs its sender. The
// Select button and action 2 share ResultsSelect, which a double-click on a result row also
// reaches through tgdSS_DblClick; connectResults wires the rest of the results area.
void frmSS::connectCommands()
{
    // The lambda copies i, so each wizard button reports its own row.
    for (int i = 0; i < kCriterionRows; ++i)
        connect(cmdWiz_[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdWiz_Click(i); });
    connect(cmdSelect_, &QPushButton::clicked, this, &frmSS::ResultsSelect);
    connect(mnuActions_[2], &QAction::triggered, this, &frmSS::ResultsSelect);
    connect(tgdSS_, &ui::DataGrid::dblClick, this, &frmSS::tgdSS_DblClick);
    connect(tgdSS_, &ui::DataGrid::mouseUp, this, &frmSS::tgdSS_MouseUp);
    connectResults();
}

// Finds the criterion placed on row i, runs the wizard for its entry type and writes the answer
// into that row's text box. A cancelled wizard leaves the box as it was.
void frmSS::cmdWiz_Click(int i)
{
    if (busyWizard_ || !parent_ || !parent_->Criteria())
        return;
    BusyScope busy(busyWizard_);
    const std::shared_ptr<SSCriteria> criteria = parent_->Criteria();
    std::shared_ptr<SSCriterion> found;
    // Items count from 1, while Position is compared with the button index, which starts at 0.
    for (int k = 1; k <= criteria->Count(); ++k) {
        std::shared_ptr<SSCriterion> c = criteria->Item(vb::Value(qint32(k)));
        if (c && c->Slot().Position == i) {
            found = c;
            break;
        }
    }
    if (!found || found->Slot().Kind != 1)
        return;
    std::unique_ptr<frmSSWiz> wizard;
    switch (found->EntryType()) {
    case 0: wizard = std::make_unique<frmSSWizGen>(this); break;
    case 1: wizard = std::make_unique<frmSSWizNum>(this); break;
    case 2: wizard = std::make_unique<frmSSWizDate>(this); break;
    default: return;
    }
    wizard->setCriterionCaption(found->Desc());
    ui::ModalDialogRequest request;
    request.dialog = wizard.get();
    ui::modalDialog(request);
    if (!wizard->WasCancelled()) {
        QLineEdit* box = txtCriterion_[size_t(i)];
        box->setText(wizard->NewCriterion());
        box->setFocus();
    }
    // The wizard is destroyed before waiting events are processed, so none of them can find it
    // half closed.
    wizard.reset();
    ui::DoEvents();
}

void frmSS::ResultsSelect()
{
    if (!parent_ || !datSSBar_->isEnabled())
        return;
    const vb::Value unique = parent_->GridUniqueCols();
    // Without key columns there is nothing to collect, but the owner still hears of the Select,
    // with null.
    if (unique.isNull() || !unique.isArray()) {
        parent_->RaiseSelected(vb::Value::null());
        return;
    }
    // Every key column must be in the results; the first one missing stops
    // Select, and the operator is told which.
    for (qint32 k = unique.lbound(); k <= unique.ubound(); ++k) {
        const QString name = mdlWyBaseStringUtils::StrFromVar(unique.at(k));
        if (!tgdSS_->findColumn(name)) {
            ui::MsgBox(QStringLiteral("Column '") + name + QStringLiteral("' is not in the results."),
                       ui::vbOKOnly | ui::vbExclamation, QStringLiteral("WyDialogsDLL::SuperSearch.Form-ResultsSelect"));
            return;
        }
    }
    // With no row marked, the current row counts as the selection, and it stays marked in the grid
    // afterwards.
    if (tgdSS_->selectedBookmarks().isEmpty() && tgdSS_->hasCurrentRow())
        tgdSS_->addSelectedBookmark(tgdSS_->bookmark());
    vb::Value selection = vb::Value::null();
    const QList<vb::Value> rows = tgdSS_->selectedBookmarks();
    const std::shared_ptr<ado::Recordset> rs = datSS_->recordset();
    if (!rows.isEmpty() && rs && rs->isOpen()) {
        // Moving through a clone leaves the grid's current record alone; ADO clones accept each
        // other's bookmarks.
        const std::shared_ptr<ado::Recordset> clone = rs->clone(ado::adLockReadOnly);
        if (clone->recordCount() > 0) {
            std::vector<vb::Value> collected;
            for (const vb::Value& bookmark : rows) {
                clone->setBookmark(bookmark);
                // Each row keeps the bounds of the key list: keys at 0 to 1 give an array from 0
                // with 1 - 0 + 1 = 2 elements, in key order.
                vb::Value row = vb::Value::array(unique.lbound(), unique.ubound() - unique.lbound() + 1);
                for (qint32 k = unique.lbound(); k <= unique.ubound(); ++k)
                    row.at(k) = clone->value(mdlWyBaseStringUtils::StrFromVar(unique.at(k)));
                collected.push_back(row);
            }
            if (!collected.empty())
                selection = vb::Value::arrayOf(collected, 1);
        }
    }
    parent_->RaiseSelected(selection);
}

void frmSS::tgdSS_DblClick()
{
    if (busyDblClick_)
        return;
    BusyScope busy(busyDblClick_);
    // The double-click signal brings no position, so the place comes from the last mouse-up that
    // tgdSS_MouseUp stored. Button 1 is the left one.
    if (!lastMouseUp_.Valid || lastMouseUp_.Button != 1)
        return;
    const qint32 area = mdlWyTrueDBGrid7xOleDBUtils::GRIDPointAtMouse(*tgdSS_, lastMouseUp_);
    if (area == ui::DataGrid::AtDataArea || area == ui::DataGrid::AtRowSelector)
        ResultsSelect();
}
