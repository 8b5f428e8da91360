/*
 * Processes Qt's pending events, or does nothing when no application object exists.
 */
#include "platform/ui/DoEvents.h"

#include <QCoreApplication>

namespace ui {

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace ui
