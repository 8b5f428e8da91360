// Opening the data file through MainDBOpen, on SQLite here and on PostgreSQL
// from pg/: the reset, an open connection left alone, a dropped connection
// opened again from the stored data folder, a password file others can read,
// and the operator established only on an open file.

#include "tests/Gantro/common/ShellDbFixture.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyBaseErrorReport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;
using namespace mdlWyADOUtils;
using vb::Value;

namespace {

// Each test starts with a password file in place and the account running the tests stored as an
// operator at level 95, so that an open which succeeds also establishes a valid operator without
// any box.
class MainDBOpenTest : public ShellDbFixture {
protected:
    void SetUp() override
    {
        ShellDbFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the rest relies on the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ui::setProgramTitle(QStringLiteral("Gantro"));
        shell.usePasswordFile(password());
        // The operator running the tests may use the program.
        addOperator(CurrentOperatorId(), 95);
    }

    // A second data file: a copy of the SQLite file, or a second descriptor
    // naming the same PostgreSQL database, in a folder of its own.
    QString secondDataFile()
    {
        // Both data files have the same file name, so the folder alone tells them apart when a
        // test compares the opened path.
        const QString folder = shell.scratch() + QStringLiteral("/second");
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/GantroDAT.MDB");
        // QFile::copy does not overwrite and returns false when the target exists; the check lets
        // a test ask for the second file more than once.
        if (!QFile::exists(path)) {
            EXPECT_TRUE(QFile::copy(dataFile(), path));
        }
        return path;
    }

    // The path the connection record holds, which is how the tests see which file was opened.
    static QString openedFile(const ADOConnectionInfo& c) { return vb::CStr(c.MDBName); }
};

// The second argument of MainDBOpen asks for a reset. Without it an open connection is kept and a
// given path is ignored; with it the connection is opened anew on the path.
TEST_P(MainDBOpenTest, ResetReopensOnThePathAndAnOpenConnectionIgnoresIt)
{
    ADOConnectionInfo c;
    ASSERT_TRUE(MainDBOpen(c, true, Value(dataFile())));
    EXPECT_EQ(openedFile(c), dataFile());
    EXPECT_TRUE(CurrentUserSecurity.Valid);
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 95);

    const QString second = secondDataFile();
    // Succeeds without opening anything: the connection is still on the first file, so the second
    // path has no effect.
    EXPECT_TRUE(MainDBOpen(c, false, Value(second)));
    EXPECT_EQ(openedFile(c), dataFile()) << "an open connection stays on its file";
    EXPECT_TRUE(MainDBOpen(c));
    EXPECT_EQ(openedFile(c), dataFile());

    EXPECT_TRUE(MainDBOpen(c, true, Value(second)));
    EXPECT_EQ(openedFile(c), second);
    EXPECT_EQ(prompts.count(), 0u);
    // The reset does more than close: the connection object itself is let go, which the empty
    // Connection below shows.
    MainDBConnectionReset(c);
    EXPECT_FALSE(WyADOConnectionIsOpen(c));
    EXPECT_FALSE(c.Connection);
}

TEST_P(MainDBOpenTest, WithoutAPathTheStoredDataFolderIsOpened)
{
    // Only the third argument, the data folder, is given; the missing ones leave their settings as
    // they are.
    ASSERT_TRUE(SettingsSave(Value::missing(), Value::missing(), Value(dataFolder())));
    ADOConnectionInfo c;
    EXPECT_TRUE(MainDBOpen(c));
    EXPECT_EQ(openedFile(c), QDir(dataFolder()).filePath(QStringLiteral("GantroDAT.MDB")));
    EXPECT_TRUE(MainDBOpen(c, true, Value(""))) << "an empty path is no path";
    WyADOConnectionClose(c, false);
}

TEST_P(MainDBOpenTest, ADroppedConnectionIsOpenedAgainFromTheStoredFolder)
{
    ASSERT_TRUE(SettingsSave(Value::missing(), Value::missing(), Value(dataFolder())));
    ADOConnectionInfo c;
    // Opened on the second file on purpose: when the stored folder is used later, the path
    // changes, which proves that the reopening did not go back to the file last used.
    ASSERT_TRUE(MainDBOpen(c, true, Value(secondDataFile())));
    if (isPg()) {
        // The server ends the session.
        auto pid = WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT pg_backend_pid() AS P"), 8, false);
        ASSERT_TRUE(WyADORecordsetIsOpen(pid, true));
        // The process number is read through the connection under test, so it names the very
        // session that is to be ended.
        const qint32 backend = vb::CLng(pid->value(0));
        // A connection of its own gives the order, so that the session being ended is not the one
        // waiting for the answer.
        ADOConnectionInfo admin = WyADOConnectionOpenJet(dataFile(), Value::missing(), Value::missing(), Value(password()));
        ASSERT_TRUE(WyADOExecuteSQL(admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend), false));
        WyADOConnectionClose(admin, false);
        QElapsedTimer t;
        t.start();
        // pg_terminate_backend only sends the signal, so the session may live a little longer. The
        // loop asks every 20 ms and gives up after 5 seconds; the assertion below then reports a
        // session that did not end.
        while (WyADOConnectionIsOpen(c) && t.elapsed() < 5000)
            QThread::msleep(20);
    } else {
        // SQLite has no server to end a session, so the connection is closed underneath the
        // record, without going through MainDBConnectionReset.
        c.Connection->close();
    }
    ASSERT_FALSE(WyADOConnectionIsOpen(c));
    EXPECT_TRUE(MainDBOpen(c));
    EXPECT_EQ(openedFile(c), QDir(dataFolder()).filePath(QStringLiteral("GantroDAT.MDB")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sites")), 1);
    WyADOConnectionClose(c, false);
}

TEST_P(MainDBOpenTest, APasswordFileOthersCanReadOpensNothingAndSaysWhy)
{
    // Replaces the file written in SetUp by one with the same password that others may read;
    // nothing else about the open differs from one that works.
    shell.usePasswordFile(password(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ADOConnectionInfo c;
    EXPECT_FALSE(MainDBOpen(c, true, Value(dataFile())));
    EXPECT_FALSE(WyADOConnectionIsOpen(c));
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("MainDBOpen"));
    // The box must not show the password. Every text contains the empty string, so an engine
    // without a password would fail here but for the second half.
    EXPECT_FALSE(prompts.last().text.contains(password()) && !password().isEmpty());
    EXPECT_FALSE(CurrentUserSecurity.Valid) << "no operator established on a closed file";
}

TEST_P(MainDBOpenTest, TheOperatorIsEstablishedOnlyOnAnOpenFile)
{
    // With no rights rows left, the login rule would grant level 90 if it were run. That makes a
    // rule run on a file that did not open visible in the checks below.
    sql(QStringLiteral("DELETE FROM EmployeeSecurity"));
    ADOConnectionInfo c;
    EXPECT_FALSE(MainDBOpen(c, true, Value(shell.scratch() + QStringLiteral("/nowhere/GantroDAT.MDB"))));
    EXPECT_FALSE(CurrentUserSecurity.Valid);
    EXPECT_NE(CurrentUserSecurity.SecLevel, 90) << "an unopened file grants no administrator";
    // The failed open may show its own box, but none of the boxes may be the bootstrap warning.
    for (const ui::PromptRecord& r : prompts.records())
        EXPECT_NE(r.text, LoginWarningAText());

    // Opened: the empty rights table is the bootstrap, once.
    prompts.clear();
    EXPECT_TRUE(MainDBOpen(c, true, Value(dataFile())));
    EXPECT_TRUE(CurrentUserSecurity.Valid);
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 90);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, LoginWarningAText());
    // The reset opens the file again, but the operator established by the call before stands, so
    // the warning does not come a second time.
    EXPECT_TRUE(MainDBOpen(c, true, Value(dataFile())));
    EXPECT_EQ(prompts.count(), 1u) << "an accepted operator is not checked again";
    WyADOConnectionClose(c, false);
}

// How a failed open is told, for each way the data file cannot be opened:
// the desk's box with its line in the error log; the line alone (the quiet
// reopen, the scanning station); or nothing, for a caller that has told the
// same failure before. Nothing is opened in any case.
TEST_P(MainDBOpenTest, AFailedOpenIsToldAsTheCallerAsks)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    mdlWyBaseErrorReport::ErrReportSetup(Value(QStringLiteral("Gantro")), Value(true), Value(logs.path()));
    // Resets the error report also when an assertion leaves the test early. Being declared after
    // the log folder, it is destroyed first, while the folder still exists.
    struct Cleanup {
        ~Cleanup() { mdlWyBaseErrorReport::ErrReportResetForTesting(); }
    } cleanup;

    const QString linked = shell.scratch() + QStringLiteral("/linked");
    QDir().mkpath(linked);
    // The link has the expected file name and leads to the good data file, so the open can fail
    // only because the path is a link.
    ASSERT_TRUE(QFile::link(dataFile(), linked + QStringLiteral("/GantroDAT.MDB")));
    enum class Cause { Missing, Link, PasswordOthersRead };
    struct Case {
        const char* name;
        Cause cause;
        OpenFailureReport report;
        qsizetype boxes, logLines;
    };
    // The cause does not change how a failure is told: for each of the three, Box gives one box
    // and one log line, LogOnly the line alone, and Quiet neither.
    const Case cases[] = {
        {"missing, box", Cause::Missing, OpenFailureReport::Box, 1, 1},
        {"missing, log only", Cause::Missing, OpenFailureReport::LogOnly, 0, 1},
        {"missing, quiet", Cause::Missing, OpenFailureReport::Quiet, 0, 0},
        {"link, box", Cause::Link, OpenFailureReport::Box, 1, 1},
        {"link, log only", Cause::Link, OpenFailureReport::LogOnly, 0, 1},
        {"link, quiet", Cause::Link, OpenFailureReport::Quiet, 0, 0},
        {"password file others read, box", Cause::PasswordOthersRead, OpenFailureReport::Box, 1, 1},
        {"password file others read, log only", Cause::PasswordOthersRead, OpenFailureReport::LogOnly, 0, 1},
        {"password file others read, quiet", Cause::PasswordOthersRead, OpenFailureReport::Quiet, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Written anew for each case, since the one before may have left a file others can read.
        // The missing file and the link get proper permissions, so that they fail for their own
        // cause.
        shell.usePasswordFile(password(), k.cause == Cause::PasswordOthersRead
                                              ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                              : QFile::ReadOwner | QFile::WriteOwner);
        const QString file = k.cause == Cause::Missing ? shell.scratch() + QStringLiteral("/nowhere/GantroDAT.MDB")
            : k.cause == Cause::Link                   ? linked + QStringLiteral("/GantroDAT.MDB")
                                                       : dataFile();
        prompts.clear();
        // The log grows over the cases, so the lines already there are counted first and skipped
        // afterwards. After the first two cases that is 2, and the quiet third one must leave
        // nothing beyond them.
        const qsizetype logBefore = errorLogLines(logs.path(), QStringLiteral("MainDBOpen")).size();
        ADOConnectionInfo c;
        EXPECT_FALSE(MainDBOpen(c, true, Value(file), k.report));
        EXPECT_FALSE(WyADOConnectionIsOpen(c));
        EXPECT_EQ(qsizetype(prompts.count()), k.boxes);
        const QStringList log = errorLogLines(logs.path(), QStringLiteral("MainDBOpen")).mid(logBefore);
        EXPECT_EQ(log.size(), k.logLines) << log.join(QLatin1Char('\n')).toStdString();
        MainDBConnectionReset(c);
    }
}

// The installation number is the data file's, so every desk and the
// scanning station read one value.
TEST_P(MainDBOpenTest, SettingsLoadReadsTheInstallationNumberFromTheDataFile)
{
    EXPECT_EQ(SettingsLoad(conn).InstallationSiteID, 1) << "a new data file is installation 1";
    struct Case {
        const char* stored; // nullptr: no row
        qint32 expected;
    };
    // Only a positive whole number counts, with blanks around it allowed: " 7 " gives 7. A missing
    // row, a word, "-3", "2.5" and an empty text all give 0.
    const Case cases[] = {{"42", 42}, {" 7 ", 7}, {nullptr, 0}, {"x", 0}, {"-3", 0}, {"2.5", 0}, {"", 0}};
    for (const Case& c : cases) {
        setSystemSetting(QStringLiteral("InstallationSiteID"), c.stored ? Value(QLatin1String(c.stored)) : Value::null());
        const AppSettings s = SettingsLoad(conn);
        // A number that cannot be used does not make the load fail; it is only read as 0, and no
        // box is shown.
        EXPECT_TRUE(s.Loaded);
        EXPECT_EQ(s.InstallationSiteID, c.expected) << (c.stored ? c.stored : "no row");
    }
    EXPECT_EQ(prompts.count(), 0u);
}

} // namespace

// TEST_P cases run only for a suite that is instantiated, so this line is needed for the tests
// above to run.
GANTRO_DB_TEST_ENGINES(MainDBOpenTest);
