// The database password is an installation setting in one file that others
// may not read: a readable-by-all file is refused rather than used.

#include "platform/ado/Connection.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(InstallationPassword, ReadFromAPrivateFileRefusedWhenOthersCanReadIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("database-password"));
    ScopedEnvVar env("GANTRO_DB_PASSWORD_FILE", QFile::encodeName(path));

    EXPECT_TRUE(ado::installationDatabasePassword().isNull()); // no file: none set

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("s3cret pass\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_EQ(ado::installationDatabasePassword(), vb::Value(QStringLiteral("s3cret pass")));

    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    try {
        ado::installationDatabasePassword();
        FAIL() << "a world-readable password file was used";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, long(vb::errPermissionDenied));
        EXPECT_FALSE(e.description.contains(QLatin1String("s3cret")));
    }
}

} // namespace
