#pragma once
// The error reporter and its monthly error log.
//
// A procedure that traps a run-time error hands it to ErrReport with its own
// name as the location: the reporter appends one line to "Err-YYMM.log" in
// the log folder when logging applies, shows a warning box unless silenced,
// and returns the error's details. A program switches logging on once at start
// with ErrReportSetup; until then the reporter only shows boxes.
//
// The "error object" is the program's current run-time error: a
// vb::RuntimeError (ErrTrap::currentError() makes one from whatever a catch
// block caught). Its six values are all the reporter reads.
//
// Module state (title, log switch, log folder) is one set per deliverable:
// this library is compiled into each program with hidden symbols.
//
// Log folder on Linux: a program's own folder is usually not writable, so the
// programs pass a writable folder to ErrReportSetup at start. Folders take the
// separator of the path's own form (see base/WyPathForm.h): a Linux folder
// gives ".../Err-YYMM.log".
//
// Concurrent writers: each line is appended with one write() on a file opened
// with O_APPEND, so the main program and the scanning station appending to the
// same month's file at once never interleave parts of lines (whole lines are
// guaranteed on a local file system; not on every network file system).
//
// The pure builders (ErrBoxText, ErrLogLine, ErrLogFileName, ErrLogAppend)
// make the box text and the log line from plain values, so another form of
// the reporter can share them.

#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"

#include <QString>

#include <optional>

namespace mdlWyBaseErrorReport {

// The details of one run-time error.
struct ErrInfo {
    bool NoError = true;   // False in every record the reporter builds
    qint32 Number = 0;
    qint32 LastDllError = 0;
    QString Description;
    QString Source;
    QString HelpFile;
    qint32 HelpContext = 0;
    QString Location;
};

// Applies each argument that is given (not missing): the title becomes
// ErrVarToText of it, the log switch ErrVarIsTrue of logOn, the log folder
// ErrVarToText of logFolder with a closing separator when not empty.
void ErrReportSetup(const vb::Value& programTitle = vb::Value::missing(),
                    const vb::Value& logOn = vb::Value::missing(),
                    const vb::Value& logFolder = vb::Value::missing());

// Reports a trapped error: a log line when logging applies (noLog missing:
// the log switch decides; given: a line exactly when it is not true), then the
// warning box titled with the location (or "Error Notification") unless
// silent (always shown inside the development environment). Never raises.
ErrInfo ErrReport(const vb::RuntimeError& error, const QString& location,
                  const vb::Value& doing = vb::Value::missing(),
                  const vb::Value& noLog = vb::Value::missing(), bool silent = false);

// Appends the error's line to this month's log; false when nothing was
// written (the reason is swallowed: the log writer never raises).
bool ErrLogWrite(const vb::RuntimeError& error, const QString& location, const vb::Value& doing,
                 const vb::Value& userResponse);

ErrInfo ErrInfoFromErr(const vb::RuntimeError& error, const QString& location);

// The errors ErrReport was handed, counted: a procedure whose own box tells
// that an operation failed takes a mark before the operation and, after
// it, the first error with a number that the steps below it reported (the
// engine's cause, which they logged under their own locations). Errors of
// number 0 carry no cause and are passed over; nullopt when none was
// reported since the mark (only the last few are kept).
quint64 ErrReportMark();
std::optional<vb::RuntimeError> ErrReportFirstSince(quint64 mark);

// True only in a development build (GANTRO_DEVELOPMENT_RUN defined at compile
// time, or a test's ScopedInIDE); the delivered programs answer False.
bool ErrIsInIDE();
bool ErrIsCompiled();

// The computer and user names as Strings, or Null when they cannot be read.
// The user is the effective user's account, never $USER.
vb::Value ErrComputerName();
vb::Value ErrUserName();

// "Error Notification" when the text is empty (or blanks), else the text trimmed.
QString ErrTitleOrDefault(const QString& text);
// The doing line: "" for a blank doing; "Doing=<text>" unless the text holds
// "="; followed by CR LF when addBreak is true.
QString ErrDoingText(const vb::Value& doing, const vb::Value& addBreak);
// A logged value: its text with CR and LF replaced by blanks (one line per
// error), then wrapped in double quotes when it holds a comma or a blank and
// no double quote.
QString ErrLogQuote(const vb::Value& value);
// The folder trimmed and ending in a separator ("\" for a Windows-form path,
// "/" otherwise; an empty folder becomes "/").
QString ErrPathAddSlash(const QString& folder);
// Numeric, not Null and not zero.
bool ErrVarIsTrue(const vb::Value& value);
// "" for Null, missing and Empty, else the value's text.
QString ErrVarToText(const vb::Value& value);
// The text up to the first NUL; Null stays Null.
vb::Value ErrTextBeforeNul(const vb::Value& value);

// ---- builders shared with other forms of the reporter --------------------------

// The box text: the doing line as given (it carries its own CR LF), then
// "Error Number=<n>", "Description=<...>", "Location=<source>" joined by CR LF.
QString ErrBoxText(const QString& doingLine, qint32 number, const QString& description,
                   const QString& source);

struct ErrLogLineParts {
    vb::Date at;                 // the time of the line
    QString programTitle;        // cut to 32 characters by the builder
    vb::Value computerName;      // Null writes an empty value
    vb::Value userName;
    qint32 number = 0;
    QString source;              // trimmed by the builder
    QString location;            // "Title=" part only when not empty
    vb::Value doing = vb::Value::missing();        // part only when not Null/missing
    vb::Value userResponse = vb::Value::missing(); // part only when not Null/missing
};
// The line without its line end. Raises RuntimeError when a part has no text
// form (an array or object), which ErrLogWrite traps.
QString ErrLogLine(const ErrLogLineParts& parts);
// folder (with ErrPathAddSlash) + "Err-" + YYMM of at + ".log".
QString ErrLogFileName(const QString& folder, vb::Date at);
// Appends line + CR LF with one write on an O_APPEND descriptor (created
// 0666 less the umask when missing); false when the whole line was not
// written, and false for a log that is a symbolic link (the log folder may
// be shared: a link there must not redirect the writes to another file).
bool ErrLogAppend(const QString& fileName, const QString& line);

// The folder the log goes to when none was set up: the program's own folder.
QString ErrProgramFolder();
// The executable's file name without extension (the title when none was set up).
QString ErrProgramName();

// ---- tests -------------------------------------------------------------------------
// Answers ErrIsInIDE() with the given value for a scope.
class ScopedInIDE {
public:
    explicit ScopedInIDE(bool inIDE);
    ~ScopedInIDE();
    ScopedInIDE(const ScopedInIDE&) = delete;
    ScopedInIDE& operator=(const ScopedInIDE&) = delete;

private:
    int previous_;
};

// Puts the module state back to its start (no title, log off, no folder).
void ErrReportResetForTesting();

} // namespace mdlWyBaseErrorReport
