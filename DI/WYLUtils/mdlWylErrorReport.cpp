#include "DI/WYLUtils/mdlWylErrorReport.h"

#include "platform/os/Account.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <dlfcn.h>
#include <syslog.h>

namespace mdlWylErrorReport {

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

QString pathAddSlash(const QString& folder)
{
    QString f = folder.trimmed();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

bool holdsEqualsSign(const QString& text)
{
    return text.contains(QLatin1Char('='));
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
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
            state.folder = pathAddSlash(state.folder);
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

QString ErrTitleOrDefault(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("Error Notification") : t;
}

bool ErrVarIsTrue(const vb::Value& value)
{
    if (value.isAbsent() || !vb::IsNumeric(value))
        return false;
    try {
        return vb::CDbl(value) != 0.0;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

QString ErrVarToText(const vb::Value& value)
{
    if (value.isAbsent())
        return QString();
    try {
        return vb::CStr(value);
    } catch (const vb::RuntimeError&) {
        return QString();
    }
}

QString ErrLogQuote(const vb::Value& value)
{
    const QString text = ErrVarToText(value);
    if ((text.contains(QLatin1Char(',')) || text.contains(QLatin1Char(' ')))
        && !text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

QString ErrBoxText(const vb::RuntimeError& error, const vb::Value& doing)
{
    QString text;
    // This revision builds the doing line from the text as given, untrimmed,
    // whenever doing is not Null (an omitted doing counts as Null).
    if (!doing.isNull() && !doing.isMissing()) {
        const QString d = ErrVarToText(doing);
        text += (holdsEqualsSign(d) ? d : QStringLiteral("Doing=<") + d + QLatin1Char('>')) + kCrLf;
    }
    text += QStringLiteral("Error Number=<") + QString::number(error.number) + QLatin1Char('>') + kCrLf;
    text += QStringLiteral("Description=<") + error.description + QLatin1Char('>') + kCrLf;
    text += QStringLiteral("Location=<") + error.source + QLatin1Char('>');
    return text;
}

QString ErrLogLine(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                   const vb::Value& userResponse)
{
    const vb::DateParts now = vb::dateParts(ui::Now());
    QString line = QStringLiteral("[%1-%2-%3 %4:%5:%6]")
                       .arg(now.year, 4, 10, QLatin1Char('0'))
                       .arg(now.month, 2, 10, QLatin1Char('0'))
                       .arg(now.day, 2, 10, QLatin1Char('0'))
                       .arg(now.hour, 2, 10, QLatin1Char('0'))
                       .arg(now.minute, 2, 10, QLatin1Char('0'))
                       .arg(now.second, 2, 10, QLatin1Char('0'));
    QString title = state.title;
    if (title.isEmpty())
        title = libraryFile().baseName();
    line += QLatin1Char(' ') + ErrLogQuote(vb::Value(title.left(32))) + QLatin1Char(';');
    const QString pc = os::computerName();
    const QString user = os::userName();
    line += QStringLiteral("PC=") + ErrLogQuote(pc.isEmpty() ? vb::Value::null() : vb::Value(pc)) + QLatin1Char(';');
    line += QStringLiteral("User=") + ErrLogQuote(user.isEmpty() ? vb::Value::null() : vb::Value(user)) + QLatin1Char(';');
    line += QStringLiteral("Error=") + QString::number(error.number) + QLatin1Char(';');
    line += QStringLiteral("Src=") + ErrLogQuote(vb::Value(error.source.trimmed())) + QLatin1Char(';');
    if (!location.isEmpty())
        line += QStringLiteral("Title=") + ErrLogQuote(vb::Value(location)) + QLatin1Char(';');
    if (!doing.isNull() && !doing.isMissing()) {
        const QString d = ErrVarToText(doing);
        if (!holdsEqualsSign(d))
            line += QStringLiteral("Doing=");
        line += ErrLogQuote(vb::Value(d)) + QLatin1Char(';');
    }
    if (!userResponse.isNull() && !userResponse.isMissing())
        line += QStringLiteral("UsrResp=") + ErrLogQuote(userResponse) + QLatin1Char(';');
    return line;
}

bool ErrLogWrite(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                 const vb::Value& userResponse)
{
    try {
        const QString line = ErrLogLine(error, location, doing, userResponse);
        QString folder = state.folder;
        if (folder.isEmpty())
            folder = pathAddSlash(libraryFile().absolutePath());
        const vb::DateParts now = vb::dateParts(ui::Now());
        const QString path = folder + QStringLiteral("Err-") + twoDigits(now.year) + twoDigits(now.month)
            + QStringLiteral(".log");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray bytes = (line + kCrLf).toUtf8();
        const bool ok = file.write(bytes) == bytes.size();
        file.close();
        return ok && file.error() == QFileDevice::NoError;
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
