#pragma once
// Runs one test of the running test program again in a child process with
// another environment: without Qt's JPEG plugin, under a file-size limit, or
// as an account that may not write. The child's test skips itself unless the
// variable GANTRO_CHILD_ROLE names it.

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

struct ChildResult {
    int exitCode = -1;
    QByteArray output;
};

struct ChildOptions {
    QString role;                    // GANTRO_CHILD_ROLE
    QString filter;                  // the child test (gtest filter)
    QStringList environment;         // NAME=VALUE pairs added
    bool withoutJpegPlugin = false;  // Qt's plugin folders replaced by an empty one
    bool asUnprivileged = false;     // root runs the child as "nobody"
    std::function<void()> modifier;  // run in the child before exec
};

inline ChildResult runChild(const ChildOptions& options)
{
    ChildResult result;
    QTemporaryDir emptyPlugins;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GANTRO_CHILD_ROLE"), options.role);
    for (const QString& pair : options.environment) {
        const int eq = pair.indexOf(QLatin1Char('='));
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    if (options.withoutJpegPlugin) {
        // No image format plugin at all; the platform plugin is found apart.
        emptyPlugins.setAutoRemove(true);
        QFile::setPermissions(emptyPlugins.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadOther | QFile::ExeOther);
        env.insert(QStringLiteral("GANTRO_TEST_QT_LIBRARY_PATHS"), emptyPlugins.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"),
                   QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
        env.remove(QStringLiteral("QT_PLUGIN_PATH"));
    }
    QString program = QCoreApplication::applicationFilePath();
    QStringList args{QStringLiteral("--gtest_filter=") + options.filter};
    if (options.asUnprivileged && ::geteuid() == 0) {
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (runuser.isEmpty()) {
            result.output = "runuser not found";
            return result;
        }
        env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        args.prepend(program);
        args = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + args;
        program = runuser;
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (options.modifier)
        p.setChildProcessModifier(options.modifier);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        result.output = "child timed out";
        return result;
    }
    result.output = p.readAll();
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return result;
}

// True in the child run for this role.
inline bool inChildRole(const char* role)
{
    return qEnvironmentVariable("GANTRO_CHILD_ROLE") == QLatin1String(role);
}
