#include "DI/WYLUtils/mdlWylErrorReport.h"

#include "base/WyPathForm.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Clock.h"

#include <QFileInfo>
#include <QMutex>

#include <dlfcn.h>
#include <syslog.h>

namespace mdlWylErrorReport {

namespace Foundation = mdlWyBaseErrorReport;

using Foundation::ErrTitleOrDefault;
using Foundation::ErrVarIsTrue;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Module state, one set per thread as the library keeps it.
struct ModuleState {
    QString title;
    QString folder; // empty: the library's own folder
    bool logOn = false;
};
thread_local ModuleState state;

QMutex sinkMutex;
EventLogSink& sinkSlot()
{
    static EventLogSink sink;
    return sink;
}

void syslogSink(const QString& title, const QString& text)
{
    // One record per box; the line breaks of the box become " | " so that the
    // journal keeps it on one line.
    QString flat = text;
    flat.replace(kCrLf, QStringLiteral(" | "));
    const QByteArray message = (title + QStringLiteral(": ") + flat).toUtf8();
    openlog("WyUtils20", LOG_PID, LOG_USER);
    syslog(LOG_WARNING, "%s", message.constData());
    closelog();
}

// The library file itself: its name is the log title and its folder the log
// folder when nothing was set up.
QFileInfo libraryFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFile), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname));
    return QFileInfo();
}

// A value with no text form counts as empty here: the reporter never raises.
QString ErrVarToText(const vb::Value& value)
{
    try {
        return Foundation::ErrVarToText(value);
    } catch (const vb::RuntimeError&) {
        return QString();
    }
}

QString logLineAt(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                  const vb::Value& userResponse, vb::Date at)
{
    // The line has the programs' form; only the title and folder defaults
    // (the library file's own) are this library's.
    Foundation::ErrLogLineParts parts;
    parts.at = at;
    parts.programTitle = state.title.isEmpty() ? libraryFile().baseName() : state.title;
    parts.computerName = Foundation::ErrComputerName();
    parts.userName = Foundation::ErrUserName();
    parts.number = qint32(error.number);
    parts.source = error.source;
    parts.location = location;
    parts.doing = doing;
    parts.userResponse = userResponse;
    return Foundation::ErrLogLine(parts);
}

} // namespace

void setEventLogSink(EventLogSink sink)
{
    QMutexLocker lock(&sinkMutex);
    sinkSlot() = std::move(sink);
}

void ErrReportSetup(const vb::Value& programTitle, const vb::Value& logOn, const vb::Value& logFolder)
{
    if (!programTitle.isMissing())
        state.title = ErrVarToText(programTitle);
    if (!logOn.isMissing())
        state.logOn = ErrVarIsTrue(logOn);
    if (!logFolder.isMissing()) {
        state.folder = ErrVarToText(logFolder);
        if (!state.folder.isEmpty())
            state.folder = Foundation::ErrPathAddSlash(state.folder);
    }
}

ErrInfo ErrInfoFromErr(const vb::RuntimeError& error)
{
    ErrInfo info;
    info.NoError = false;
    info.Number = qint32(error.number);
    info.LastDllError = qint32(error.lastDllError);
    info.Description = error.description;
    info.Source = error.source;
    info.HelpFile = error.helpFile;
    info.HelpContext = qint32(error.helpContext);
    return info;
}

QString ErrBoxText(const vb::RuntimeError& error, const vb::Value& doing)
{
    QString doingLine;
    // This revision builds the doing line from the text as given, untrimmed,
    // whenever doing is not Null (an omitted doing counts as Null).
    if (!doing.isNull() && !doing.isMissing()) {
        const QString d = ErrVarToText(doing);
        doingLine = (d.contains(QLatin1Char('=')) ? d : QStringLiteral("Doing=<") + d + QLatin1Char('>')) + kCrLf;
    }
    return Foundation::ErrBoxText(doingLine, qint32(error.number), error.description, error.source);
}

QString ErrLogLine(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                   const vb::Value& userResponse)
{
    return logLineAt(error, location, doing, userResponse, ui::Now());
}

bool ErrLogWrite(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                 const vb::Value& userResponse)
{
    try {
        const vb::Date now = ui::Now();
        const QString line = logLineAt(error, location, doing, userResponse, now);
        const QString folder = state.folder.isEmpty() ? libraryFile().absolutePath() : state.folder;
        // A drive or share folder names nothing here; opening it would make a
        // file with backslashes in its name in the current folder.
        if (WyPathForm::isWindowsForm(folder))
            return false;
        return Foundation::ErrLogAppend(Foundation::ErrLogFileName(folder, now), line);
    } catch (...) {
        return false;
    }
}

ErrInfo ErrReport(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                  const vb::Value& noLog)
{
    const ErrInfo info = ErrInfoFromErr(error);
    const QString title = ErrTitleOrDefault(location);
    const QString text = ErrBoxText(error, doing);
    const bool writeLine = noLog.isMissing() ? state.logOn : !ErrVarIsTrue(noLog);
    if (writeLine)
        ErrLogWrite(error, location, doing, vb::Value::null());
    // The library never shows a window: the box goes to the event log.
    EventLogSink sink;
    {
        QMutexLocker lock(&sinkMutex);
        sink = sinkSlot();
    }
    if (sink)
        sink(title, text);
    else
        syslogSink(title, text);
    return info;
}

} // namespace mdlWylErrorReport
