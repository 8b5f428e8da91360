// The demo maker of the run command: a new folder gets a data file with a
// desk's day of rows and the machine settings the program reads; a second
// run keeps the file as it is; a folder that cannot be made fails.

#include "tests/support/TestSupport.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "platform/ado/Connection.h"
#include "platform/vb/Conversions.h"
#include "tests/support/DbFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct DemoRun {
    int status;
    QByteArray output;
};

DemoRun makeDemo(const QString& folder, const QString& settingsRoot)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), settingsRoot);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(GANTRO_MAKE_DEMO), {folder});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAll()};
}

QByteArray digest(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(DemoMaker, MakesADesksDayOnceAndStoresTheSettingsEveryRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("demo"));
    const QString settings = dir.filePath(QStringLiteral("settings"));
    const DemoRun first = makeDemo(folder, settings);
    ASSERT_EQ(first.status, 0) << first.output.toStdString();
    const QString file = folder + QStringLiteral("/GantroDAT.MDB");
    ASSERT_TRUE(QFile::exists(file));

    {
        ado::Connection c;
        c.open(DbFixture::jetConnectionString(file));
        auto one = [&](const QString& sql) {
            QSqlQuery q(c.database());
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            const QVariant v = q.next() ? q.value(0) : QVariant();
            q.finish();
            return v;
        };
        EXPECT_GE(one(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt(), 3);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM Sites")).toInt(), 2);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM Visitors WHERE EmployeeID > 0")).toInt(), 1);
        EXPECT_GE(one(QStringLiteral("SELECT COUNT(*) FROM Hosts")).toInt(), 1);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM vwVisitsCurrent")).toInt(), 1);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM vwVisitsFuture")).toInt(), 1);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM vwVisitsHistory")).toInt(), 1);
        EXPECT_EQ(one(QStringLiteral("SELECT SecLevel FROM EmployeeSecurity WHERE NTLogin = '%1'")
                          .arg(vb::CStr(mdlGantroCommon::CurrentOperatorId(true))))
                      .toInt(),
                  90)
            << "the account running it is an administrator";
    }
    QFile ini(settings + QStringLiteral("/Wyndle Software/Gantro.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    EXPECT_TRUE(stored.contains(QStringLiteral("DataPath=%1/").arg(folder).toUtf8())) << stored.toStdString();
    EXPECT_TRUE(stored.contains("Region=1")) << stored.toStdString();
    ini.close();

    // A second run reuses the file; the settings are written again.
    const QByteArray before = digest(file);
    QFile::remove(ini.fileName());
    const DemoRun second = makeDemo(folder, settings);
    ASSERT_EQ(second.status, 0) << second.output.toStdString();
    EXPECT_EQ(digest(file), before);
    EXPECT_TRUE(QFile::exists(ini.fileName()));
}

TEST(DemoMaker, AFolderThatCannotBeMadeFailsAndAWrongCommandLineIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const DemoRun blocked = makeDemo(blocker + QStringLiteral("/demo"), dir.filePath(QStringLiteral("settings")));
    EXPECT_EQ(blocked.status, 1) << blocked.output.toStdString();

    QProcess p;
    p.start(QStringLiteral(GANTRO_MAKE_DEMO), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace
