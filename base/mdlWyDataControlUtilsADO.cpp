/*
 * Moves a data control's recordset to the first row that meets a criterion, with a wait cursor on
 * the form meanwhile. Both steps share one error trap, and its state is the result: true means
 * that no step failed, not that a row matched.
 */
#include "base/mdlWyDataControlUtilsADO.h"

#include "base/ErrTrap.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/RuntimeError.h"

#include <QWidget>

namespace mdlWyDataControlUtilsADO {

bool DataControlSetFindFirst(QWidget* form, ui::DataControl* dataControl, const QString& criterion)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    std::shared_ptr<ado::Recordset> rs;
    trap.step([&] {
        // No data control is an error, not an empty list: nothing was searched.
        if (!dataControl)
            throw vb::RuntimeError(vb::errObjectNotSet);
        rs = dataControl->recordset();
    });
    if (rs) {
        // The hourglass comes back off whatever the search does.
        struct Hourglass {
            QWidget* form;
            explicit Hourglass(QWidget* f) : form(f)
            {
                if (form)
                    form->setCursor(Qt::WaitCursor);
            }
            ~Hourglass()
            {
                if (form)
                    form->unsetCursor();
            }
        } hourglass(form);
        trap.step([&] {
            // Both flags set means no rows, where ADO's MoveFirst would raise an error; an empty
            // recordset therefore counts as success.
            if (!(rs->bof() && rs->eof())) {
                // Find starts from the current row, so without this earlier matches would be
                // missed.
                rs->moveFirst();
                rs->find(criterion, 0, ado::adSearchForward);
            }
        });
        rs.reset();
    }
    trap.report(QStringLiteral("DataControlSetFindFirst"));
    return !trap.failed();
}

} // namespace mdlWyDataControlUtilsADO
