/*
 * Sizes, colours and locks widgets that the callers own; nothing is kept here between calls, so
 * the present height is read back from the window itself.
 */
#include "Gantro/visits/DialogWindowSetup.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "Gantro/visits/VisitPickLists.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyFormUtils.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Twips.h"

#include <QWidget>

#include <algorithm>

namespace GantroVisits {

void UISetupExtraDetails(QWidget& window, QWidget& pane, WySolvaneUIGizmos10::ActionStrip& strip, bool show,
                         double narrowWidth, double wideWidth)
{
    pane.setVisible(show);
    const double outerHeight = ui::pixelsToTwipsY(window.frameGeometry().height());
    // An earlier call left minimum and maximum equal through setFixedSize; unless both are lifted,
    // the resize below is held to the old size.
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const double width = show ? wideWidth : narrowWidth;
    if (!mdlWyFormUtils::FormResizeMaintainCentre(&window, width, outerHeight))
        window.resize(ui::twipsToPixelsX(width), window.height());
    window.setFixedSize(window.size());
    // Comes last because the corner depends on the final size.
    mdlWyBaseControlsUtils::FormRepositionBottomRight(&window, &strip);
}

void UISetupControls(VisitPickLists& lists, ui::MultiLineTextBox& messages, WySolvaneUIGizmos10::ActionStrip& strip)
{
    messages.setBackColor(quint32(ui::kOleEditableGreen));
    ui::TextBox* company = lists.companyNameBox();
    company->setLocked(true);
    company->setFocusPolicy(Qt::NoFocus);
    company->setBackColor(quint32(ui::kOleReadOnlyYellow));
    strip.setApplyEnabled(true);
    strip.setApplyToolTip(QStringLiteral("Saves the new visit, and clears for a new visitor"));
}

void UISetupCompanyGrid(VisitPickLists& lists, QWidget& frame)
{
    try {
        ui::DataGrid* grid = lists.tdbVIS();
        grid->setCaption(QString());
        // Leaves 530 twips free below, about 35 pixels at 15 twips each, so a 300-pixel frame
        // gives a grid about 265 high; a frame shorter than that gives 0, not a negative height.
        const QSize f = frame.size();
        grid->setGeometry(0, 0, f.width(), std::max(0, f.height() - ui::twipsToPixelsY(530)));
    } catch (...) {
    }
}

} // namespace GantroVisits
