#pragma once
// The shell's run-wide state for one test (link gantro_shellcommon).
//
//     ScopedShellState shell;   // first member of the fixture
//
// On construction and again on destruction every run-wide variable of the
// shell is put back to its state at process start (GlobalsResetForTests:
// the connection, settings, site, operator, the SystemSettings caches, the
// picture folder), the machine settings store points at a temporary folder
// of the test's own, and EndRun only counts its calls, so no test ends the
// test program.

#include "tests/support/TestSupport.h"

#include "DI/WYLUtils/WylSettingsStore.h"
#include "Gantro/common/GantroGlobals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

class ScopedShellState {
public:
    ScopedShellState()
    {
        EXPECT_TRUE(dir_.isValid());
        mdlGantroCommon::GlobalsResetForTests();
        QDir().mkpath(machineRoot());
        WylSettingsStore::setRootFolder(1, machineRoot());
        mdlGantroCommon::setEndRunHandler([this] { ++endRunCalls; });
    }
    ~ScopedShellState()
    {
        mdlGantroCommon::GlobalsResetForTests();
        mdlGantroCommon::setEndRunHandler({});
        WylSettingsStore::setRootFolder(1, QString());
    }
    ScopedShellState(const ScopedShellState&) = delete;
    ScopedShellState& operator=(const ScopedShellState&) = delete;

    // The machine settings root of this test (made).
    QString machineRoot() const { return dir_.filePath(QStringLiteral("machine")); }
    // The settings file of the application "Gantro" under that root.
    QString settingsFile() const { return dir_.filePath(QStringLiteral("machine/Wyndle Software/Gantro.ini")); }
    // A scratch folder of the test's own.
    QString scratch() const { return dir_.path(); }

    // The installation's database password file (mode 0600) holding
    // password, for this test: what MainDBOpen reads. Returns its path.
    QString usePasswordFile(const QString& password, QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = dir_.filePath(QStringLiteral("database-password"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(password.toUtf8());
        f.close();
        f.setPermissions(mode);
        passwordFile_.reset(); // puts the variable back before it is set again
        passwordFile_ = std::make_unique<ScopedEnvVar>("GANTRO_DB_PASSWORD_FILE", QFile::encodeName(path));
        return path;
    }

    // The programs' data folder made folder, its data file the descriptor
    // of database that proxy writes (the test server reached through the
    // proxy), opened with password from the password file.
    template <class Proxy>
    bool useDataFolderThrough(const Proxy& proxy, const QString& folder, const QString& database, const QString& user,
                              const QString& password)
    {
        if (!proxy.writeDataFile(QDir(folder).filePath(QStringLiteral("GantroDAT.MDB")), database, user))
            return false;
        usePasswordFile(password);
        return mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(folder));
    }

    int endRunCalls = 0;

private:
    QTemporaryDir dir_;
    std::unique_ptr<ScopedEnvVar> passwordFile_;
};
