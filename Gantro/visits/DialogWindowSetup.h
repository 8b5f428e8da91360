#pragma once
// The window set-ups the visit and booking dialogs share: the Extra Details
// pane that widens the window, the locked company-name box with the pale
// green Messages box and the Apply tooltip, and the company grid that fills
// its frame above its two buttons.

class QWidget;

namespace ui {
class MultiLineTextBox;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace GantroVisits {

class VisitPickLists;

// The pane shown or hidden: the window widened to wideWidth or narrowed to
// narrowWidth (outer twips) about its centre and fixed at that size; the
// strip goes back to the bottom-right corner.
void UISetupExtraDetails(QWidget& window, QWidget& pane, WySolvaneUIGizmos10::ActionStrip& strip, bool show,
                         double narrowWidth, double wideWidth);

// The company-name box locked, out of the tab order and pale yellow; the
// Messages box pale green; Apply enabled with the tooltip "Saves the new
// visit, and clears for a new visitor".
void UISetupControls(VisitPickLists& lists, ui::MultiLineTextBox& messages, WySolvaneUIGizmos10::ActionStrip& strip);

// The grid without a caption, filling its frame above the Add and Edit
// buttons. Errors are ignored: a grid that cannot be placed stays where it was built.
void UISetupCompanyGrid(VisitPickLists& lists, QWidget& frame);

} // namespace GantroVisits
