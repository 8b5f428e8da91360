// The data file in a folder every operator may write to: SQLite opens it, and
// the files it keeps beside it (-journal, -wal, -shm), without following a
// link planted at their names, so nothing is read or written through one;
// and opened for reading only ("Mode=Read") it changes no byte of the file
// and makes nothing beside it, whatever its journal mode.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ado;

namespace {

// A data file with one row, in WAL mode (as a desk leaves it) or in
// rollback-journal mode, and no connection open on it.
void makeDataFile(const QString& file, bool wal)
{
    DbFixture::createSqliteFile(file);
    Connection setup;
    setup.open(DbFixture::jetConnectionString(file));
    setup.execute(QStringLiteral("CREATE TABLE Sites (SiteID INTEGER PRIMARY KEY AUTOINCREMENT, SiteName TEXT)"));
    setup.execute(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('Head Office')"));
    if (!wal)
        setup.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

QString readOnly(const QString& file)
{
    return DbFixture::jetConnectionString(file) + QStringLiteral("Mode=Read;");
}

} // namespace

// Another account's file, and a name in the data folder linked to it.
class NoFollowOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(outside_.isValid());
        file_ = data_.filePath(QStringLiteral("GantroDAT.MDB"));
        victim_ = outside_.filePath(QStringLiteral("private.db"));
        makeDataFile(victim_, false);
    }
    QTemporaryDir data_, outside_;
    QString file_, victim_;
};

TEST_F(NoFollowOpen, ALinkAtTheDataFileIsRefusedByTheOpen)
{
    for (const QString& target : {victim_, outside_.filePath(QStringLiteral("gone.db"))}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(file_);
        ASSERT_TRUE(QFile::link(target, file_));
        const QStringList before = folderState(outside_.path());
        for (const QString& cs : {DbFixture::jetConnectionString(file_), readOnly(file_)}) {
            Connection c;
            try {
                c.open(cs);
                ADD_FAILURE() << "opened through the link";
            } catch (const vb::RuntimeError& e) {
                EXPECT_TRUE(e.description.contains(QStringLiteral("symbolic link"))) << e.description.toStdString();
            }
            EXPECT_FALSE(c.isOpen());
        }
        EXPECT_EQ(folderState(outside_.path()), before);
    }
}

// A link beside the data file, at the name of the journal SQLite writes
// there, is refused by the write (or the read) that would open it: the
// file it points to stays as it was.
TEST_F(NoFollowOpen, LinksBesideTheDataFileAreNeverFollowed)
{
    const struct {
        const char* suffix;
        bool wal;
    } cases[] = {{"-journal", false}, {"-wal", true}, {"-shm", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        for (const QString& name : QDir(data_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(data_.filePath(name));
        makeDataFile(file_, c.wal);
        ASSERT_TRUE(QFile::link(victim_, file_ + QLatin1String(c.suffix)));
        const QStringList before = folderState(outside_.path());
        Connection c2;
        bool refused = false;
        try {
            c2.open(DbFixture::jetConnectionString(file_));
            c2.execute(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
        } catch (const vb::RuntimeError&) {
            refused = true;
        }
        c2.close();
        EXPECT_TRUE(refused);
        EXPECT_EQ(folderState(outside_.path()), before) << "nothing written through the link";
        EXPECT_TRUE(QFileInfo(file_ + QLatin1String(c.suffix)).isSymLink());
    }
}

// Read for reading only, a data file is left byte for byte as it was, with
// nothing made beside it: a file in rollback-journal mode is not switched to
// WAL, and for a file in WAL mode no -wal and -shm files are made. Writes
// are refused.
TEST_F(NoFollowOpen, ReadOnlyChangesNothingOfTheFileOrBesideIt)
{
    for (bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL mode" : "rollback-journal mode");
        for (const QString& name : QDir(data_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(data_.filePath(name));
        makeDataFile(file_, wal);
        const QStringList before = folderState(data_.path());
        {
            auto c = std::make_shared<Connection>();
            c->open(readOnly(file_));
            ASSERT_TRUE(c->isOpen());
            Recordset r;
            r.open(QStringLiteral("SELECT * FROM Sites"), c);
            EXPECT_EQ(r.value(QStringLiteral("SiteName")), vb::Value(QStringLiteral("Head Office")));
            r.close();
            EXPECT_THROW(c->execute(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('x')")), vb::RuntimeError);
            EXPECT_EQ(folderState(data_.path()), before) << "while open";
        }
        EXPECT_EQ(folderState(data_.path()), before) << "once closed";
    }
}
