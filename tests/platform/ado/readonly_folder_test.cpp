// A data folder the user may only read (a desk that only looks up, a folder
// shared read-only): the data file still opens and reads, writes are refused
// by the engine, and nothing beside the file is created.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/DbFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace ado;

namespace {

void readAndTryToWrite(const QString& file)
{
    auto conn = std::make_shared<Connection>();
    conn->open(DbFixture::jetConnectionString(file));
    ASSERT_TRUE(conn->isOpen());
    Recordset r;
    r.open(QStringLiteral("SELECT * FROM Sites"), conn);
    EXPECT_EQ(r.value(QStringLiteral("SiteName")), vb::Value(QStringLiteral("Head Office")));
    EXPECT_THROW(conn->execute(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('x')")), vb::RuntimeError);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
}

TEST(ReadOnlyFolder, ChildReads)
{
    const QString file = qEnvironmentVariable("GANTRO_READONLY_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as a child of ReadOnlyFolder.DataFileStillOpens";
    readAndTryToWrite(file);
}

TEST(ReadOnlyFolder, DataFileStillOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("GantroDAT.MDB"));
    DbFixture::createSqliteFile(file);
    {
        // Written by a desk that could write: the file is in WAL mode now.
        Connection setup;
        setup.open(DbFixture::jetConnectionString(file));
        setup.execute(QStringLiteral("CREATE TABLE Sites (SiteID INTEGER PRIMARY KEY AUTOINCREMENT, SiteName TEXT)"));
        setup.execute(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('Head Office')"));
    }
    ASSERT_FALSE(QFile::exists(file + QStringLiteral("-shm")));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::ExeOther);

    if (::geteuid() != 0) {
        readAndTryToWrite(file);
    } else {
        // Root may write anywhere: the reader runs as an account that may not.
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        ASSERT_FALSE(runuser.isEmpty());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GANTRO_READONLY_FILE"), file);
        env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                          QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=ReadOnlyFolder.ChildReads")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAll();
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
