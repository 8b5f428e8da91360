#include "Gantro/common/GantroPrintFailure.h"

#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/RuntimeError.h"

namespace mdlGantroCommon {

QString PrintFailureText(const print::PrintFailure& failure, const QString& what)
{
    const QString printer = failure.printer.isEmpty() ? QStringLiteral("<Default>") : failure.printer;
    const QString reason = failure.reason.isEmpty() ? QStringLiteral("The printer could not be started.") : failure.reason;
    return QStringLiteral("Unable to print ") + what + QStringLiteral(" on the printer '") + printer
        + QStringLiteral("'.\r\n") + reason;
}

void PrintFailureReport(const print::PrintFailure& failure, const QString& what, const QString& location)
{
    const QString text = PrintFailureText(failure, what);
    // The log line goes to disk first; the reporter's own box is not
    // shown, the plainer one below is.
    QString logged = text;
    logged.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(kPrinterErrorNumber, logged, ui::programTitle()), location,
                                    vb::Value::missing(), vb::Value::missing(), true);
    ui::MsgBox(text, ui::vbExclamation);
}

} // namespace mdlGantroCommon
