/*
 * Turns a trapped run-time error into a log line, a warning box and a plain record for the caller.
 * ErrReport drives this: it remembers the error, builds the box text, hands the error to
 * ErrLogWrite when logging applies and shows the box last. ErrLogWrite collects time, names and
 * folder, then passes them through ErrLogLine, ErrLogFileName and ErrLogAppend. Title, log switch
 * and folder are shared state that ErrReportSetup fills; an empty title or folder is replaced by
 * the program's own when a line is written.
 */
#include "base/mdlWyBaseErrorReport.h"

#include "base/WyPathForm.h"
#include "platform/os/Account.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mdlWyBaseErrorReport {

namespace {

struct ModuleState {
    QString programTitle;
    QString logFolder;
    bool logOn = false;
};

ModuleState& state()
{
    static ModuleState s;
    return s;
}

// -1: the build decides; 0/1: a test's ScopedInIDE.
int& inIDEOverride()
{
    static int v = -1;
    return v;
}

const QString kCRLF = QStringLiteral("\r\n");

// The last errors reported, each with its running number (ErrReportMark).
struct ReportedErrors {
    // A ring: error number n, counted from 0, sits in slot n % 16, so the 17th error (n = 16)
    // overwrites slot 0. The count itself keeps growing, which lets a mark stay comparable after
    // slots are reused.
    static constexpr size_t kKept = 16;
    quint64 count = 0;
    std::array<vb::RuntimeError, kKept> errors;
    void add(const vb::RuntimeError& error) { errors[size_t(count++ % kKept)] = error; }
};

ReportedErrors& reported()
{
    static ReportedErrors r;
    return r;
}

// Stamps in the log and its file name are written the same on every desk,
// whatever its regional time separator ("09.14.31" in Finland).
constexpr vb::FormatOptions kFileFormat{true, true};

} // namespace

void ErrReportSetup(const vb::Value& programTitle, const vb::Value& logOn, const vb::Value& logFolder)
{
    // A missing argument keeps the earlier setting, while Null or an empty text clears it. The
    // settings are applied in turn, so if a later value has no text form and raises, the earlier
    // ones have already changed.
    if (!programTitle.isMissing())
        state().programTitle = ErrVarToText(programTitle);
    if (!logOn.isMissing())
        state().logOn = ErrVarIsTrue(logOn);
    if (!logFolder.isMissing()) {
        QString folder = ErrVarToText(logFolder);
        // ErrPathAddSlash makes "/" of an empty folder. Without this test a cleared folder would
        // point the log at the root directory instead of the program's own folder.
        if (!folder.isEmpty())
            folder = ErrPathAddSlash(folder);
        state().logFolder = folder;
    }
}

ErrInfo ErrReport(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                  const vb::Value& noLog, bool silent)
{
    const ErrInfo info = ErrInfoFromErr(error, location);
    // Recorded ahead of the try block, so ErrReportFirstSince finds the error even when it is
    // silent, not logged, or its doing value cannot be turned into text.
    reported().add(error);
    try {
        const QString title = ErrTitleOrDefault(location);
        const QString text = ErrBoxText(ErrDoingText(doing, vb::Value(true)), info.Number,
                                        info.Description, info.Source);
        // A given noLog overrides the switch both ways: False writes a line even while logging is
        // off, True suppresses it even while logging is on.
        const bool log = noLog.isMissing() ? state().logOn : !ErrVarIsTrue(noLog);
        // The line goes to disk before the box waits for the user.
        if (log)
            ErrLogWrite(error, location, doing, vb::Value::null());
        if (!silent || ErrIsInIDE())
            ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly, title);
    } catch (const std::exception&) {
        // A doing value with no text form: the reporter still never raises.
    }
    return info;
}

bool ErrLogWrite(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                 const vb::Value& userResponse)
{
    try {
        const ErrInfo info = ErrInfoFromErr(error, location);
        // The clock is read once for both the stamp and the file name, so a line stamped in the
        // last second of a month cannot land in the next month's file.
        const vb::Date now = ui::Now();
        ErrLogLineParts parts;
        parts.at = now;
        parts.programTitle = state().programTitle.isEmpty() ? ErrProgramName() : state().programTitle;
        parts.computerName = ErrComputerName();
        parts.userName = ErrUserName();
        parts.number = info.Number;
        parts.source = info.Source;
        parts.location = location;
        parts.doing = doing;
        parts.userResponse = userResponse;
        const QString line = ErrLogLine(parts);
        const QString folder = state().logFolder.isEmpty() ? ErrProgramFolder() : state().logFolder;
        // A drive or share folder names nothing here; opening it would make a
        // file with backslashes in its name in the current folder.
        if (WyPathForm::isWindowsForm(folder))
            return false;
        return ErrLogAppend(ErrLogFileName(folder, now), line);
    } catch (...) {
        return false;
    }
}

ErrInfo ErrInfoFromErr(const vb::RuntimeError& error, const QString& location)
{
    ErrInfo info;
    info.NoError = false;
    info.Number = qint32(error.number);
    info.LastDllError = qint32(error.lastDllError);
    info.Description = error.description;
    info.Source = error.source;
    info.HelpFile = error.helpFile;
    info.HelpContext = qint32(error.helpContext);
    info.Location = location;
    return info;
}

quint64 ErrReportMark()
{
    // The count is also the number the next error will get, so a mark taken now excludes
    // everything reported before it.
    return reported().count;
}

std::optional<vb::RuntimeError> ErrReportFirstSince(quint64 mark)
{
    const ReportedErrors& r = reported();
    // Starts at the mark or at the oldest error still kept, whichever is later. With 20 reported
    // and a mark of 2, the scan runs from 4 to 19. The comparison with kKept comes first because
    // the unsigned subtraction would wrap below 16.
    const quint64 from = std::max(mark, r.count > ReportedErrors::kKept ? r.count - ReportedErrors::kKept : 0);
    for (quint64 i = from; i < r.count; ++i) {
        const vb::RuntimeError& e = r.errors[size_t(i % ReportedErrors::kKept)];
        if (e.number != 0)
            return e;
    }
    return std::nullopt;
}

bool ErrIsInIDE()
{
    if (inIDEOverride() >= 0)
        return inIDEOverride() != 0;
#ifdef GANTRO_DEVELOPMENT_RUN
    return true;
#else
    return false;
#endif
}

bool ErrIsCompiled()
{
    return !ErrIsInIDE();
}

vb::Value ErrComputerName()
{
    const QString name = os::computerName();
    // Null still gives a log entry: ErrLogQuote makes it an empty text, so the line reads "PC=;".
    if (name.isEmpty())
        return vb::Value::null();
    return ErrTextBeforeNul(vb::Value(name));
}

vb::Value ErrUserName()
{
    const QString name = os::userName();
    if (name.isEmpty())
        return vb::Value::null();
    return ErrTextBeforeNul(vb::Value(name));
}

QString ErrTitleOrDefault(const QString& text)
{
    const QString t = WyPathForm::trimBlanks(text);
    return t.isEmpty() ? QStringLiteral("Error Notification") : t;
}

QString ErrDoingText(const vb::Value& doing, const vb::Value& addBreak)
{
    QString text = WyPathForm::trimBlanks(ErrVarToText(doing));
    if (text.isEmpty())
        return QString();
    // "Saving" becomes "Doing=<Saving>", while "id=5" already names its value and stays as it is.
    if (!text.contains(QLatin1Char('=')))
        text = QStringLiteral("Doing=<") + text + QLatin1Char('>');
    if (ErrVarIsTrue(addBreak))
        text += kCRLF;
    return text;
}

QString ErrLogQuote(const vb::Value& value)
{
    QString text = ErrVarToText(value);
    // Each character is replaced singly, so a CR LF pair leaves two blanks, and these in turn
    // cause the text to be quoted below.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if ((text.contains(QLatin1Char(',')) || text.contains(QLatin1Char(' ')))
        && !text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

QString ErrPathAddSlash(const QString& folder)
{
    return WyPathForm::addSeparator(folder);
}

bool ErrVarIsTrue(const vb::Value& value)
{
    if (value.isNull() || value.isMissing())
        return false;
    try {
        return vb::IsNumeric(value) && vb::CDbl(value) != 0.0;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

QString ErrVarToText(const vb::Value& value)
{
    // Absent values are handled before CStr, which raises for a value with no text form. ErrReport
    // and ErrLogWrite trap that; ErrReportSetup lets it through to its caller.
    if (value.isAbsent())
        return QString();
    return vb::CStr(value);
}

vb::Value ErrTextBeforeNul(const vb::Value& value)
{
    if (value.isNull())
        return value;
    const QString text = ErrVarToText(value);
    const qsizetype nul = text.indexOf(QChar(0));
    return vb::Value(nul < 0 ? text : text.left(nul));
}

// ---- builders -------------------------------------------------------------------

QString ErrBoxText(const QString& doingLine, qint32 number, const QString& description,
                   const QString& source)
{
    // The Location entry holds the error's source. The procedure name passed to ErrReport as
    // location appears only as the box title.
    return doingLine + QStringLiteral("Error Number=<") + QString::number(number) + QLatin1Char('>') + kCRLF
        + QStringLiteral("Description=<") + description + QLatin1Char('>') + kCRLF
        + QStringLiteral("Location=<") + source + QLatin1Char('>');
}

QString ErrLogLine(const ErrLogLineParts& parts)
{
    // A line may read: [2024-03-05 09:14:31] "Stock List";PC=desk1;User=u1;Error=13;Src=Load; with
    // the optional parts following. In the pattern "nn" stands for minutes, "mm" for the month.
    QString line = QLatin1Char('[') + vb::Format(vb::Value(parts.at), QStringLiteral("yyyy-mm-dd hh:nn:ss"), kFileFormat)
        + QLatin1Char(']');
    // Cut before quoting, so a long title cannot lose its closing quote.
    line += QLatin1Char(' ') + ErrLogQuote(vb::Value(parts.programTitle.left(32))) + QLatin1Char(';');
    line += QStringLiteral("PC=") + ErrLogQuote(parts.computerName) + QLatin1Char(';');
    line += QStringLiteral("User=") + ErrLogQuote(parts.userName) + QLatin1Char(';');
    line += QStringLiteral("Error=") + QString::number(parts.number) + QLatin1Char(';');
    line += QStringLiteral("Src=") + ErrLogQuote(vb::Value(WyPathForm::trimBlanks(parts.source)))
        + QLatin1Char(';');
    if (!parts.location.isEmpty())
        line += QStringLiteral("Title=") + ErrLogQuote(vb::Value(parts.location)) + QLatin1Char(';');
    if (!parts.doing.isNull() && !parts.doing.isMissing()) {
        const QString doing = ErrVarToText(parts.doing);
        // The same rule as in ErrDoingText, without the angle brackets: "id=5" is written bare,
        // "Saving" as "Doing=Saving".
        if (!doing.contains(QLatin1Char('=')))
            line += QStringLiteral("Doing=");
        line += ErrLogQuote(parts.doing) + QLatin1Char(';');
    }
    if (!parts.userResponse.isNull() && !parts.userResponse.isMissing())
        line += QStringLiteral("UsrResp=") + ErrLogQuote(parts.userResponse) + QLatin1Char(';');
    return line;
}

QString ErrLogFileName(const QString& folder, vb::Date at)
{
    // March 2024 gives "Err-2403.log"; a new month starts its own file because ErrLogAppend
    // creates a missing one.
    return ErrPathAddSlash(folder) + QStringLiteral("Err-") + vb::Format(vb::Value(at), QStringLiteral("YYMM"), kFileFormat)
        + QStringLiteral(".log");
}

bool ErrLogAppend(const QString& fileName, const QString& line)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (path.isEmpty())
        return false;
    const QByteArray data = (line + kCRLF).toUtf8();
    int fd;
    do {
        // The descriptor lives for one line only, and O_CLOEXEC keeps it from programs started
        // meanwhile. An open interrupted by a signal is tried again.
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // One write per line: with O_APPEND the kernel places the whole buffer at
    // the end of the file in one step, so another process appending at the
    // same moment cannot split it.
    ssize_t written;
    // A write that fails with EINTR has stored nothing, so repeating it cannot double the line.
    do {
        written = ::write(fd, data.constData(), size_t(data.size()));
    } while (written < 0 && errno == EINTR);
    // Closed in a statement of its own: inside the condition below, a short write would skip the
    // close and leak the descriptor.
    const bool closed = ::close(fd) == 0;
    return written == ssize_t(data.size()) && closed;
}

QString ErrProgramFolder()
{
    // Qt knows the application path only once the application object exists; before that, the link
    // to the running executable supplies it.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString ErrProgramName()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).completeBaseName();
}

// ---- tests -------------------------------------------------------------------------

ScopedInIDE::ScopedInIDE(bool inIDE) : previous_(inIDEOverride())
{
    // The previous value was saved by the initialiser, so nested scopes work as long as they end
    // in reverse order; the outermost one brings back -1.
    inIDEOverride() = inIDE ? 1 : 0;
}

ScopedInIDE::~ScopedInIDE()
{
    inIDEOverride() = previous_;
}

void ErrReportResetForTesting()
{
    // Only the setup values are reset. The reported errors and their count stay, so marks taken
    // earlier remain valid.
    state() = ModuleState{};
}

} // namespace mdlWyBaseErrorReport
