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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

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
        for (const QString& cs : {DbFixture::jetConnectionString(file_), readOnly(file_)}) {
            Connection c2;
            bool refused = false;
            try {
                c2.open(cs);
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
}

namespace {

// The ways a data file is found in its folder, each read for reading only.
enum class Left {
    Alone,            // no connection open on it, nothing beside it
    MidWay,           // a desk stopped with rows in its -wal: the -wal and -shm beside it
    MidWayWithoutShm, // ... and its -shm since removed
    HalfWritten,      // a writer stopped half-way: its rollback journal beside it, rows half in the file
};

// Copies every file of folder aside while work holds the file open, lets the
// work's connection end (which tidies the folder), then puts the copies back:
// the folder as a desk that stopped at that moment leaves it.
void leaveAsStopped(const QString& folder, const std::function<void(const std::function<void()>& stop)>& work)
{
    QTemporaryDir aside;
    ASSERT_TRUE(aside.isValid());
    const auto names = [&] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    work([&] {
        for (const QString& name : names())
            ASSERT_TRUE(QFile::copy(QDir(folder).filePath(name), aside.filePath(name))) << name.toStdString();
    });
    for (const QString& name : names())
        QFile::remove(QDir(folder).filePath(name));
    for (const QString& name : QDir(aside.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        ASSERT_TRUE(QFile::copy(aside.filePath(name), QDir(folder).filePath(name))) << name.toStdString();
}

// A data file as the case leaves it; the rows every reader must see are
// 'Head Office' and, where a desk stopped after writing it, 'North Gate'
// (then in the -wal alone).
void makeLeftDataFile(const QString& file, bool wal, Left left)
{
    makeDataFile(file, wal);
    const QString folder = QFileInfo(file).path();
    if (left == Left::MidWay || left == Left::MidWayWithoutShm) {
        leaveAsStopped(folder, [&](const std::function<void()>& stop) {
            Connection desk;
            desk.open(DbFixture::jetConnectionString(file));
            desk.execute(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
            stop();
        });
        ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0) << "the row lies in the -wal";
        if (left == Left::MidWayWithoutShm)
            ASSERT_TRUE(QFile::remove(file + QStringLiteral("-shm")));
    } else if (left == Left::HalfWritten) {
        leaveAsStopped(folder, [&](const std::function<void()>& stop) {
            const QString name = QStringLiteral("half_written");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                ASSERT_TRUE(db.open());
                QSqlQuery q(db);
                // A cache of one page spills the transaction's pages into the
                // file before it ends, the journal keeping what they were.
                ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA cache_size=1")));
                ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
                for (int i = 0; i < 400; ++i)
                    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('Half Way ' || hex(randomblob(200)))")));
                stop();
                ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
                q.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        ASSERT_GT(QFileInfo(file + QStringLiteral("-journal")).size(), 0) << "a journal to play back";
    }
}

} // namespace

// Read for reading only, a data file is left byte for byte as it was, and
// nothing is made or removed beside it, however it was left: a file in
// rollback-journal mode is not switched to WAL, no -wal or -shm is made for
// a file in WAL mode, a -wal and -shm that a desk left are neither changed
// nor tidied away, and a rollback journal left half-way is not played back.
// What is read is every change committed, the -wal's included, and nothing
// half-written; writes are refused, and nothing read stays behind.
TEST_F(NoFollowOpen, ReadOnlyChangesNothingOfTheFileOrBesideIt)
{
    const struct {
        const char* what;
        bool wal;
        Left left;
        QStringList sites;
    } cases[] = {
        {"rollback-journal mode", false, Left::Alone, {QStringLiteral("Head Office")}},
        {"rollback-journal mode, a writer stopped half-way", false, Left::HalfWritten, {QStringLiteral("Head Office")}},
        {"WAL mode", true, Left::Alone, {QStringLiteral("Head Office")}},
        {"WAL mode, a desk stopped: its -wal and -shm", true, Left::MidWay,
         {QStringLiteral("Head Office"), QStringLiteral("North Gate")}},
        {"WAL mode, a desk stopped: its -wal, no -shm", true, Left::MidWayWithoutShm,
         {QStringLiteral("Head Office"), QStringLiteral("North Gate")}},
    };
    QTemporaryDir privateTemp; // where a private copy may be read
    ASSERT_TRUE(privateTemp.isValid());
    const ScopedEnvVar tmpdir("TMPDIR", QFile::encodeName(privateTemp.path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(data_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(data_.filePath(name));
        makeLeftDataFile(file_, c.wal, c.left);
        ASSERT_FALSE(HasFatalFailure());
        const QStringList before = folderState(data_.path());
        {
            auto connection = std::make_shared<Connection>();
            connection->open(readOnly(file_));
            ASSERT_TRUE(connection->isOpen());
            Recordset r;
            r.open(QStringLiteral("SELECT SiteName FROM Sites ORDER BY SiteID"), connection);
            QStringList sites;
            for (; !r.eof(); r.moveNext())
                sites << r.value(0).stringValue();
            r.close();
            EXPECT_EQ(sites, c.sites);
            EXPECT_THROW(connection->execute(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('x')")), vb::RuntimeError);
            EXPECT_EQ(folderState(data_.path()), before) << "while open";
        }
        EXPECT_EQ(folderState(data_.path()), before) << "once closed";
        EXPECT_TRUE(folderState(privateTemp.path()).isEmpty()) << "nothing of the file left behind";
    }
}
