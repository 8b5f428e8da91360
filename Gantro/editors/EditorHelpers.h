#pragma once
// Small helpers the editor windows share: placing a control in twips, and a
// step of a procedure that reports a failing step under its location and
// goes on with the next.

#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"

#include <QString>
#include <QWidget>

#include <exception>

namespace mdlGantroEditors {

inline void placeTwips(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(ui::twipsToPixels(left, top, width, height));
}

// True when the step ran without a run-time error; a failure is reported
// through ErrReport with the location.
template <typename F>
bool reportingStep(const QString& location, F&& step)
{
    try {
        step();
        return true;
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, location);
    } catch (const std::exception& e) {
        mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(5, QString::fromUtf8(e.what())), location);
    }
    return false;
}

} // namespace mdlGantroEditors
