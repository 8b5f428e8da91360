#include "UI/WyDialogs/mdlWyDialogsGridUtils.h"

#include "base/ErrTrap.h"
#include "platform/ui/DataGrid.h"

namespace mdlWyDialogsGridUtils {

void GRIDColumnLockAll(ui::DataGrid& grid)
{
    ErrTrap trap;
    int count = 0;
    trap.step([&] { count = grid.columnCount(); });
    for (int i = 0; i < count; ++i)
        trap.step([&] { grid.column(i).setLocked(true); });
    if (trap.failed())
        trap.report(QStringLiteral("GRIDColumnLockAll"), vb::Value::missing(), vb::Value::missing(), true);
}

} // namespace mdlWyDialogsGridUtils
