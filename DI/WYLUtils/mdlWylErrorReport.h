#pragma once
// The utility library's own error reporter, in its older form: ErrInfo
// without a location, no "silent" argument, and the text of every box going
// to the system event log (syslog) because the library runs unattended and
// never shows a window. Its module state is the library's alone (one set per
// thread), never the programs'.

#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"

#include <QString>

#include <functional>

namespace mdlWylErrorReport {

// The details of one run-time error.
struct ErrInfo {
    bool NoError = true;
    qint32 Number = 0;
    qint32 LastDllError = 0;
    QString Description;
    QString Source;
    QString HelpFile;
    qint32 HelpContext = 0;
};

// Where the text of a box goes. The default writes to syslog; tests replace it.
using EventLogSink = std::function<void(const QString& title, const QString& text)>;
// Replaces the sink for the whole process; an empty function restores syslog.
WYUTILS_EXPORT void setEventLogSink(EventLogSink sink);

// Applies each argument that is given (not missing): the title, the log
// switch, and the log folder. Nothing in the library calls it.
WYUTILS_EXPORT void ErrReportSetup(const vb::Value& programTitle = vb::Value::missing(),
                                   const vb::Value& logOn = vb::Value::missing(),
                                   const vb::Value& logFolder = vb::Value::missing());

// Builds the record, writes a log line when logging applies (noLog missing:
// the log switch decides; given: a line exactly when it is not true), and
// sends the box text to the event log with the location as its title.
WYUTILS_EXPORT ErrInfo ErrReport(const vb::RuntimeError& error, const QString& location,
                                 const vb::Value& doing = vb::Value::null(),
                                 const vb::Value& noLog = vb::Value::missing());

// The box text: the doing line (only when doing is not Null), then the
// number, the description and the error's source, joined by CR LF.
WYUTILS_EXPORT QString ErrBoxText(const vb::RuntimeError& error, const vb::Value& doing);

// Appends one line to "Err-YYMM.log" in the log folder; false when nothing
// was written. Never raises.
WYUTILS_EXPORT bool ErrLogWrite(const vb::RuntimeError& error, const QString& location,
                                const vb::Value& doing, const vb::Value& userResponse);

// The line ErrLogWrite would write (without the line end).
WYUTILS_EXPORT QString ErrLogLine(const vb::RuntimeError& error, const QString& location,
                                  const vb::Value& doing, const vb::Value& userResponse);

ErrInfo ErrInfoFromErr(const vb::RuntimeError& error);

} // namespace mdlWylErrorReport
