// Making a new data file, by the schema's own routine and by the command the
// README's run command uses: the file opens as the programs open it and holds
// a new installation's rows; an existing file (or, on PostgreSQL, a database
// that already holds the tables) is never overwritten. The same body runs on
// PostgreSQL from tests/entities/pg/.

#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroEntities.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mdlGantroSchema;
using namespace mdlWyADOUtils;

namespace {

class DataFileTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterWithRecordsets();
        mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine);
        ASSERT_TRUE(folder.isValid());
    }

    // The test's own engine: a new SQLite file, or the test's empty database.
    DataFileTarget target() const
    {
        DataFileTarget t;
        if (isPg()) {
            t.engine = Engine::PostgreSQL;
            t.host = pgServer().host;
            t.port = pgServer().port;
            t.database = pgDatabaseName();
            t.user = pgServer().user;
            t.password = vb::Value(pgServer().password);
        }
        return t;
    }

    QString newFile() const { return QDir(folder.path()).filePath(QStringLiteral("GantroDAT.MDB")); }

    static QByteArray digest(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // Opens the made file as the programs do and checks the installation's rows
    // and a first write.
    void expectUsableDataFile(const QString& path)
    {
        ADOConnectionInfo c = WyADOConnectionOpenJet(path, vb::Value::missing(), vb::Value::missing(),
                                                     isPg() ? vb::Value(password()) : vb::Value::missing());
        ASSERT_TRUE(WyADOConnectionIsOpen(c));
        auto rs = WyADORecordsetGetReadOnly(c, QStringLiteral("SELECT CompanyName FROM vwCompanies WHERE CompanyID = 1"),
                                            WyADOCursorClientStatic, false);
        ASSERT_TRUE(WyADORecordsetIsOpen(rs, true));
        EXPECT_FALSE(vb::CStr(rs->value(0)).isEmpty());
        EXPECT_EQ(mdlGantroEntities::SiteREFGet(c, vb::Value(1)).ID, vb::Value(1));
        // The first badge of a new installation gets number 1.
        mdlGantroEntities::BadgeEntity b = mdlGantroEntities::BadgeEntityInit();
        b.Visitor.ID = vb::Value(1);
        b.VisitType.ID = vb::Value(1);
        b.BadgeSite.ID = vb::Value(1);
        const mdlGantroEntities::BadgeEntity made = mdlGantroEntities::BadgeEntityCreate(c, b);
        EXPECT_FALSE(made.Failed);
        EXPECT_EQ(made.BadgeID, 1);
        WyADOConnectionClose(c, false);
    }

    QTemporaryDir folder;
    ui::PromptRecorder prompts;
    ui::ScopedFixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 30))};
};

TEST_P(DataFileTest, MakesADataFileThatOpensWithTheRowsOfANewInstallation)
{
    QString error;
    ASSERT_TRUE(CreateDataFile(folder.path(), target(), &error)) << error.toStdString();
    ASSERT_TRUE(QFile::exists(newFile()));
    if (isPg()) {
        QFile f(newFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.startsWith("GANTRO-PGSQL\n"));
        EXPECT_FALSE(text.contains(pgServer().password.toUtf8())) << "the password never goes into the descriptor";
    }
    expectUsableDataFile(newFile());
}

TEST_P(DataFileTest, NeverOverwritesAnExistingDataFile)
{
    QString error;
    ASSERT_TRUE(CreateDataFile(folder.path(), target(), &error)) << error.toStdString();
    expectUsableDataFile(newFile());
    const QByteArray before = digest(newFile());

    EXPECT_FALSE(CreateDataFile(folder.path(), target(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("already exists"))) << error.toStdString();
    EXPECT_EQ(digest(newFile()), before);

    // Any file of that name is left alone, whatever it holds.
    QTemporaryDir other;
    const QString foreign = QDir(other.path()).filePath(QStringLiteral("GantroDAT.MDB"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not ours");
    }
    EXPECT_FALSE(CreateDataFile(other.path(), target(), &error));
    EXPECT_EQ(digest(foreign), QCryptographicHash::hash("not ours", QCryptographicHash::Sha256));
}

TEST_P(DataFileTest, RefusesAMissingFolderAndLeavesNothingBehindWhenItFails)
{
    QString error;
    EXPECT_FALSE(CreateDataFile(QDir(folder.path()).filePath(QStringLiteral("no/such/folder")), target(), &error));
    EXPECT_FALSE(error.isEmpty());
    if (!isPg())
        return;
    // A database that already holds a data file's tables is left as it is,
    // and the new descriptor is taken away again.
    ASSERT_TRUE(CreateDataFile(folder.path(), target(), &error)) << error.toStdString();
    QTemporaryDir second;
    EXPECT_FALSE(CreateDataFile(second.path(), target(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("already holds"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(second.path()).filePath(QStringLiteral("GantroDAT.MDB"))));
    expectUsableDataFile(newFile());
    // Values that would add lines to the descriptor are refused.
    DataFileTarget bad = target();
    bad.database = QStringLiteral("gantro\nhost=elsewhere");
    QTemporaryDir third;
    EXPECT_FALSE(CreateDataFile(third.path(), bad, &error));
    EXPECT_FALSE(QFile::exists(QDir(third.path()).filePath(QStringLiteral("GantroDAT.MDB"))));
}

// The folder goes into the connection text: a name holding ";" or "=" stays
// one path, so the file is made and opened where it was asked for and no
// piece of the name is read as an option of its own (here a second data
// source).
TEST_P(DataFileTest, AFolderNameIsNeverReadAsConnectionOptions)
{
    const QString elsewhere = QDir(folder.path()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QStringList names{QStringLiteral("desk;one=two/") + QStringLiteral("site;Data Source=") + elsewhere};
    if (!isPg()) // one database per test: the other names on SQLite only
        names << QStringLiteral("front;desk") << QStringLiteral("a=b") << QStringLiteral("\"quoted\";x");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString dataFolder = QDir(folder.path()).filePath(name);
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        QString error;
        ASSERT_TRUE(CreateDataFile(dataFolder, target(), &error)) << error.toStdString();
        const QString made = QDir(dataFolder).filePath(QStringLiteral("GantroDAT.MDB"));
        ASSERT_TRUE(QFile::exists(made));
        expectUsableDataFile(made);
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing made or opened at the name's second data source";
    }
}

TEST_P(DataFileTest, TheCommandMakesTheDataFolderAndRefusesToRunTwice)
{
    const QString dataFolder = QDir(folder.path()).filePath(QStringLiteral("demo data"));
    QStringList args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir secrets;
    if (isPg()) {
        // The role's password comes from the installation's password file.
        const QString pwFile = QDir(secrets.path()).filePath(QStringLiteral("database-password"));
        QFile f(pwFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pgServer().password.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        env.insert(QStringLiteral("GANTRO_DB_PASSWORD_FILE"), pwFile);
        args << QStringLiteral("--postgresql") << QStringLiteral("--host") << pgServer().host << QStringLiteral("--port")
             << QString::number(pgServer().port) << QStringLiteral("--database") << pgDatabaseName()
             << QStringLiteral("--user") << pgServer().user;
    }
    args << dataFolder;

    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(GANTRO_CREATE_DATA_FILE_TOOL), args);
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString made = QDir(dataFolder).filePath(QStringLiteral("GantroDAT.MDB"));
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), made);
    expectUsableDataFile(made);
    // The picture folder comes with its default and stock pictures.
    for (const char* name : {"DEF001.jpg", "DEF002.jpg", "DEF101.jpg", "DEF102.jpg"}) {
        const QString picture = QDir(dataFolder).filePath(QStringLiteral("Cache.PIC/") + QLatin1String(name));
        EXPECT_TRUE(QImage(picture).width() > 0) << qPrintable(picture);
    }

    const QByteArray before = digest(made);
    tool.start(QStringLiteral(GANTRO_CREATE_DATA_FILE_TOOL), args);
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("already exists"));
    EXPECT_EQ(digest(made), before);

    tool.start(QStringLiteral(GANTRO_CREATE_DATA_FILE_TOOL), QStringList{});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 2) << "no folder given";
}

// The picture folder stands in the data folder, where every operator may
// write: a link planted at its name (to another account's folder, or
// dangling) makes the command refuse before it makes anything, and nothing
// is written through the link (the tests run as root, where no mode stops a
// write: what counts is where bytes land).
TEST_P(DataFileTest, TheCommandWritesNothingThroughALinkedPictureFolder)
{
    if (isPg())
        GTEST_SKIP() << "the picture folder is the same on either engine";
    QTemporaryDir outsideDir; // another account's
    ASSERT_TRUE(outsideDir.isValid());
    const QString outside = outsideDir.path() + QStringLiteral("/private");
    const QString dataFolder = QDir(folder.path()).filePath(QStringLiteral("data"));
    const QString planted = dataFolder + QStringLiteral("/Cache.PIC");
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to another account's folder");
        QDir(outside).removeRecursively();
        QFile::remove(planted);
        if (!dangling) {
            ASSERT_TRUE(QDir().mkpath(outside));
            QFile kept(outside + QStringLiteral("/kept.txt"));
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write("another account's file");
            kept.close();
            QFile::setPermissions(outside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ASSERT_TRUE(QFile::link(dangling ? outsideDir.path() + QStringLiteral("/gone") : outside, planted));
        const QStringList before = folderState(outsideDir.path());

        QProcess tool;
        tool.start(QStringLiteral(GANTRO_CREATE_DATA_FILE_TOOL), QStringList{dataFolder});
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(tool.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("symbolic link"))) << said.toStdString();
        EXPECT_EQ(QDir(dataFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Cache.PIC")})
            << "no data file made";
        EXPECT_EQ(folderState(outsideDir.path()), before) << "nothing written through the link";
        EXPECT_TRUE(QFileInfo(planted).isSymLink()) << "the link stays for the keeper to see";
    }
}

// The installation's number is a row of the data file, so every desk and the
// scanning station read one value; the command takes it from its option.
TEST_P(DataFileTest, TheInstallationNumberIsWrittenIntoTheDataFile)
{
    auto storedNumber = [this](const QString& path) {
        ADOConnectionInfo c = WyADOConnectionOpenJet(path, vb::Value::missing(), vb::Value::missing(),
                                                     isPg() ? vb::Value(password()) : vb::Value::missing());
        const mdlWyBaseRecords::GenericREF row = WyADOLookupEntryGet(
            c, vb::Value(QStringLiteral("InstallationSiteID")), QStringLiteral("SystemSettings"),
            mdlWyBaseRecords::GenericREFMake(vb::Value(QStringLiteral("VarName")), vb::Value(QStringLiteral("VarValue"))),
            false);
        WyADOConnectionClose(c, false);
        return row.Name;
    };
    QString error;
    ASSERT_TRUE(CreateDataFile(folder.path(), target(), &error)) << error.toStdString();
    EXPECT_EQ(storedNumber(newFile()), QStringLiteral("1")) << "installation 1 unless told otherwise";

    DataFileTarget bad = target();
    QTemporaryDir refused;
    for (qint32 number : {0, -3, 1000000}) {
        bad.installationNumber = number;
        EXPECT_FALSE(CreateDataFile(refused.path(), bad, &error)) << number;
        EXPECT_FALSE(QFile::exists(QDir(refused.path()).filePath(QStringLiteral("GantroDAT.MDB")))) << number;
    }
    if (isPg())
        return; // the command's PostgreSQL road is the test above; one database per test

    QTemporaryDir commandFolder;
    QProcess tool;
    for (const QString& wrong : {QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("1000000")}) {
        tool.start(QStringLiteral(GANTRO_CREATE_DATA_FILE_TOOL),
                   {QStringLiteral("--installation-number"), wrong, commandFolder.path()});
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 2) << wrong.toStdString();
        EXPECT_TRUE(tool.readAllStandardError().contains("--installation-number"));
    }
    EXPECT_FALSE(QFile::exists(QDir(commandFolder.path()).filePath(QStringLiteral("GantroDAT.MDB"))));
    tool.start(QStringLiteral(GANTRO_CREATE_DATA_FILE_TOOL),
               {QStringLiteral("--installation-number"), QStringLiteral("42"), commandFolder.path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(storedNumber(QDir(commandFolder.path()).filePath(QStringLiteral("GantroDAT.MDB"))), QStringLiteral("42"));
}

} // namespace

GANTRO_DB_TEST_ENGINES(DataFileTest);
