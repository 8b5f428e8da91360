#pragma once
// A print that could not start (no printer of that name, no print server, a
// printer that would not open) is told to the operator once, naming the
// printer and the reason, and goes to the error log as a printer error that
// names them too.

#include "platform/print/Printer.h"

#include <QString>

namespace mdlGantroCommon {

// The printer error's number, as the error log records it.
constexpr qint32 kPrinterErrorNumber = 482;

// what: the thing that was not printed ("the badge", "'History Report'");
// location: the procedure, for the log line.
void PrintFailureReport(const print::PrintFailure& failure, const QString& what, const QString& location);

// The box's text.
QString PrintFailureText(const print::PrintFailure& failure, const QString& what);

} // namespace mdlGantroCommon
