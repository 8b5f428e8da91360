#include "Gantro/common/GantroPrintFailure.h"

#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/RuntimeError.h"

namespace mdlGantroCommon {

namespace {

QString printerOf(const print::PrintFailure& failure)
{
    return failure.printer.isEmpty() ? QStringLiteral("<Default>") : failure.printer;
}

QString reasonOf(const print::PrintFailure& failure)
{
    return failure.reason.isEmpty() ? QStringLiteral("The printer could not be started.") : failure.reason;
}

// What the error log's line says of it: "Printer=<name> Reason=<reason>".
QString logTextOf(const print::PrintFailure& failure)
{
    QString reason = reasonOf(failure);
    reason.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return QStringLiteral("Printer=<") + printerOf(failure) + QStringLiteral("> Reason=<") + reason
        + QLatin1Char('>');
}

} // namespace

QString PrintFailureText(const print::PrintFailure& failure, const QString& what)
{
    return QStringLiteral("Unable to print ") + what + QStringLiteral(" on the printer '") + printerOf(failure)
        + QStringLiteral("'.\r\n") + reasonOf(failure);
}

void PrintFailureReport(const print::PrintFailure& failure, const QString& what, const QString& location)
{
    const QString text = PrintFailureText(failure, what);
    // The log line goes to disk first; the reporter's own box is not
    // shown, the plainer one below is. The log keeps no description, so
    // the printer and the reason go in as what was being done.
    QString logged = text;
    logged.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(kPrinterErrorNumber, logged, ui::programTitle()), location,
                                    vb::Value(logTextOf(failure)), vb::Value::missing(), true);
    ui::MsgBox(text, ui::vbExclamation);
}

} // namespace mdlGantroCommon
