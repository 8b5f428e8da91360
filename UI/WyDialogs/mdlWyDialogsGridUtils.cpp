/*
 * Locks and prints grids, and sorts or filters the recordset behind a data control, turning
 * run-time errors into reports. Each procedure runs its platform calls as steps of an ErrTrap and
 * hands the last error to its report. The two data-control procedures also hold an Hourglass over
 * the call and give the outcome back as a bool.
 */
#include "UI/WyDialogs/mdlWyDialogsGridUtils.h"

#include "base/ErrTrap.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QWidget>

namespace mdlWyDialogsGridUtils {

namespace {

// The hourglass on the form while a data-control procedure runs; it comes
// back off however the procedure ends.
class Hourglass {
public:
    explicit Hourglass(QWidget* form) : form_(form)
    {
        // A null form is allowed; the guard then does nothing at either end.
        if (form_)
            form_->setCursor(Qt::WaitCursor);
    }
    ~Hourglass()
    {
        if (form_)
            form_->unsetCursor();
    }
    // A copy would take the hourglass off when it died, while the original was still meant to show
    // it.
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    QWidget* form_;
};

} // namespace

void GRIDColumnLockAll(ui::DataGrid& grid)
{
    ErrTrap trap;
    int count = 0;
    // If the count cannot be read it stays 0, the loop is skipped and the error is still reported
    // below.
    trap.step([&] { count = grid.columnCount(); });
    for (int i = 0; i < count; ++i)
        trap.step([&] { grid.column(i).setLocked(true); });
    if (trap.failed())
        trap.report(QStringLiteral("GRIDColumnLockAll"), vb::Value::missing(), vb::Value::missing(), true);
}

void GRIDPrint(ui::DataGrid& grid, bool preview)
{
    ErrTrap trap;
    trap.step([&] {
        const bool done = preview ? grid.printPreview() : grid.printData();
        // A false result raises nothing by itself, so it is turned into error 482 to reach the
        // same report as a thrown failure.
        if (!done)
            throw vb::RuntimeError(482, QStringLiteral("Printer error"));
    });
    trap.report(QStringLiteral("GRIDPrint"));
}

bool DataControlSetSort(QWidget* form, ui::DataControl* dataControl, const QString& sort)
{
    std::shared_ptr<ado::Recordset> rs = dataControl ? dataControl->recordset() : nullptr;
    if (!rs)
        return true;
    ErrTrap trap;
    {
        // The inner block ends the hourglass before the report, so the warning box does not appear
        // under a wait cursor.
        Hourglass hourglass(form);
        trap.step([&] { rs->setSort(sort); });
    }
    trap.report(QStringLiteral("DataControlSetSort"));
    return !trap.failed();
}

bool DataControlSetFilter(QWidget* form, ui::DataControl* dataControl, const QString& filter)
{
    std::shared_ptr<ado::Recordset> rs = dataControl ? dataControl->recordset() : nullptr;
    if (!rs)
        return true;
    ErrTrap trap;
    {
        Hourglass hourglass(form);
        QString current;
        // No filter (0) and a filter that cannot be read both count as empty.
        ErrTrap read;
        // A separate trap keeps a failure to read the old filter out of the return value and out
        // of the report.
        read.step([&] {
            const vb::Value f = rs->filter();
            if (f.isString())
                current = f.stringValue();
        });
        // With "A=1" in force, the term "B=2" gives "A=1 AND B=2"; an empty term drops the old
        // filter along with the new.
        QString next;
        if (filter.isEmpty())
            next.clear();
        else if (!current.isEmpty())
            next = current + QStringLiteral(" AND ") + filter;
        else
            next = filter;
        // ADO takes the number 0 (adFilterNone), not an empty text, as the request to remove the
        // filter.
        trap.step([&] { rs->setFilter(next.isEmpty() ? vb::Value(qint32(0)) : vb::Value(next)); });
    }
    trap.report(QStringLiteral("DataControlSetFilter"));
    return !trap.failed();
}

} // namespace mdlWyDialogsGridUtils
