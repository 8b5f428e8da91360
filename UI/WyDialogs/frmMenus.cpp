/*
 * Builds the filter menu, pops it up and hands the chosen command to the owning WyFilters object.
 * FilterMenuPrepare sets the item states before PopupAndRun shows the menu; the choice then passes
 * through mnuFilters_Click, by way of the comparison dialog for two of the items, to Parent's
 * FilterMenuChosen. An item's index is its command number all along this path.
 */
#include "UI/WyDialogs/frmMenus.h"

#include "UI/WyDialogs/WyFilters.h"
#include "UI/WyDialogs/frmFLTFindFor.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QMenu>

namespace {

// mnuFilters 0 to 10 as designed; "-" is a separator.
constexpr const char* kCaptions[] = {
    "Filter By Selection",
    "Filter Excluding Selection",
    "Filter For...",
    "Remove Filter\\Sort",
    "-",
    "Sort Ascending",
    "Sort Descending",
    "-",
    "Find...",
    "-",
    "Print...",
};
// Both must match the positions in kCaptions.
constexpr int kPrintSeparator = 9;
constexpr int kPrint = 10;

} // namespace

frmMenus::frmMenus()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMenus"));
    setWindowTitle(QStringLiteral("Worker Form for Menus"));
    resize(ui::twipsToPixelsX(4200), ui::twipsToPixelsY(648));

    mnuFilterHeader_ = new QMenu(QStringLiteral("WyFilters"), this);
    mnuFilterHeader_->setObjectName(QStringLiteral("mnuFilterHeader"));
    for (int i = 0; i < int(std::size(kCaptions)); ++i) {
        const QString caption = QString::fromLatin1(kCaptions[i]);
        // A separator's caption "-" stays out of the action: some styles
        // draw a separator's text beside its line.
        const bool separator = caption == QLatin1String("-");
        auto* item = new QAction(separator ? QString() : caption, mnuFilterHeader_);
        item->setObjectName(QStringLiteral("mnuFilters_%1").arg(i));
        item->setSeparator(separator);
        mnuFilterHeader_->addAction(item);
        // Appended for separators too, so that list position and menu index stay equal.
        mnuFilters_.append(item);
    }
    mnuFilters_[kPrintSeparator]->setVisible(false);
    mnuFilters_[kPrint]->setVisible(false);
    mnuFilters_[kPrint]->setEnabled(false);
}

frmMenus::~frmMenus() = default;

void frmMenus::FilterMenuPrepare(bool haveField, bool printVisible, bool printEnabled)
{
    for (int i : {0, 1, 2, 5, 6, 8})
        mnuFilters_[i]->setEnabled(haveField);
    // Removing a filter or sort needs no field, so this item stays enabled even when haveField is
    // false.
    mnuFilters_[3]->setEnabled(true);
    mnuFilters_[kPrintSeparator]->setVisible(printVisible);
    mnuFilters_[kPrint]->setVisible(printVisible);
    mnuFilters_[kPrint]->setEnabled(printEnabled);
}

void frmMenus::PopupAndRun()
{
    ui::PopupMenuRequest request;
    request.menu = mnuFilterHeader_;
    QAction* chosen = ui::popupMenu(request);
    if (!chosen)
        return; // dismissed
    // indexOf gives -1 for an action that is not in the list, and no command runs then.
    const int index = int(mnuFilters_.indexOf(chosen));
    if (index >= 0)
        mnuFilters_Click(index);
}

void frmMenus::mnuFilters_Click(int index)
{
    if (!Parent)
        return;
    if (index == 2 || index == 8) {
        const vb::Value clause = FilterForDialogRun(index == 2 ? 0 : 1);
        // Parent is tested again because events are handled while the dialog is open, and the
        // owner may have gone meanwhile. A Null clause means the user cancelled.
        if (clause.isNull() || !Parent)
            return;
        Parent->FilterMenuChosen(index, clause);
        return;
    }
    // The last step on purpose: a receiver of the signal may shut the owner down, so nothing of
    // the form is used after it.
    Parent->FilterMenuChosen(index);
}

vb::Value frmMenus::FilterForDialogRun(int displayType)
{
    const QString field = Parent ? mdlWyBaseStringUtils::StrFromVar(Parent->LastFieldName()) : QString();
    // Lives on the stack: accepting or cancelling only hides it, so the result can be read before
    // it is destroyed on return.
    frmFLTFindFor dialog;
    dialog.setDisplayType(displayType);
    dialog.setClauseStyle(clauseStyle_);
    dialog.setFieldName(field);
    dialog.setCriterionCaption(field);
    ui::ModalDialogRequest request;
    request.dialog = &dialog;
    ui::modalDialog(request);
    if (dialog.WasCancelled())
        return vb::Value::null();
    return vb::Value(dialog.NewCriterion());
}
