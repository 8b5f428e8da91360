#pragma once
// Small helpers shared by the tests.

#include "platform/vb/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Where tests write screenshots, PDFs and other artefacts for review:
// <build>/test-output/<sub>, created on demand.
QString testOutputDir(const QString& sub = QString());
// A folder of the running test's own under testOutputDir(area): for files
// named by their order or title (printed documents), which the SQLite and
// PostgreSQL runs of one test, and other tests, would otherwise write at once.
QString testCaseOutputDir(const QString& area);

// Every error-log file (Err-*.log) of a log folder, read one after the other.
QString errorLogText(const QString& folder);
// Its lines written under one location ("Title=<location>;", quoted or not),
// in order.
QStringList errorLogLines(const QString& folder, const QString& location);

// What a folder holds, byte for byte: one line per entry below it (links not
// followed), sorted, with its kind, permission bits and size, and a digest of
// a file's bytes or a link's target. Two equal lists: nothing was made,
// removed, written or changed in mode there.
QStringList folderState(const QString& folder);

// Sets an environment variable for a scope (std::nullopt: removes it) and
// puts back what was there before.
class ScopedEnvVar {
public:
    ScopedEnvVar(const char* name, const std::optional<QByteArray>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

namespace vb {
// Lets GoogleTest print Values in failure messages.
void PrintTo(const Value& v, std::ostream* os);
}

QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os);
QT_END_NAMESPACE
