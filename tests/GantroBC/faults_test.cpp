// The station when the data file cannot take a write: the disk full (an
// SQLite page limit on the station's own connection, which SQLite answers by
// undoing the one statement, and a real file system with no room left, where
// the commit fails and SQLite rolls the whole transaction back itself) and
// the write lock held by another connection past the busy timeout. Each scan
// is answered NAK within the busy timeout, its history line names the cause,
// nothing is written, no box is shown and SQLite's own rollback is not tried
// a second time; once the cause is gone the next scan is signed in, without
// a restart. The held lock is tried on the built station over its line too.
// SQLite's faults: they run on SQLite only.

#include "tests/support/TestSupport.h"
#include "tests/GantroBC/StationFixture.h"
#include "tests/reliability/support/StationProcess.h"

#include "base/mdlWyBaseErrorReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A small file system of the test's own (tmpfs), which needs the right to
// mount: error() says why there is none. fill() takes every byte left.
class SmallDisk {
public:
    SmallDisk()
    {
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
        } else if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           "size=16m,mode=0700")
                   != 0) {
            error_ = QStringLiteral("a small file system cannot be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            mounted_ = true;
        }
    }
    ~SmallDisk()
    {
        // Detached at once; the memory goes when the last file on it closes.
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString error() const { return error_; }
    QString path() const { return dir_.path(); }

    bool fill()
    {
        const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        int last = 0;
        for (;;) {
            if (::write(fd, block.constData(), size_t(block.size())) < 0) {
                last = errno;
                if (last == EINTR)
                    continue;
                break;
            }
        }
        ::close(fd);
        return last == ENOSPC;
    }
    void makeRoom() { QFile::remove(filler()); }

private:
    QString filler() const { return dir_.filePath(QStringLiteral("filler")); }

    QTemporaryDir dir_;
    QString error_;
    bool mounted_ = false;
};

class StationFaultsTest : public StationLogFixture {
protected:
    // The scan of a badge refused for want of room: NAK, the cause named, no
    // box, no second rollback, nothing of the sign-in stored.
    void expectRefusedForNoRoom(qint32 badge)
    {
        EXPECT_EQ(scan(barcode(badge)), nakReply());
        const QStringList texts = newTexts();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].startsWith(QLatin1String("Scanned but ignored (Failed to create visit;"))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QLatin1String("full"))) << "the cause is named: " << texts[0].toStdString();
        EXPECT_EQ(prompts.count(), 0u);
        EXPECT_FALSE(errorLog().contains(QLatin1String("no transaction is active"))) << errorLog().toStdString();
        EXPECT_EQ(station().connection().TransactionDepth, 0);
        EXPECT_EQ(visitsOn(badge), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(badge)), 0);
    }
    // Sets a statement on the station's own connection.
    void onStation(const QString& statement)
    {
        try {
            station().connection().Connection->execute(statement);
        } catch (const std::exception& e) {
            ADD_FAILURE() << statement.toStdString() << ": " << e.what();
        }
    }
};

TEST_P(StationFaultsTest, AFullDiskIsRefusedNamedAndScanningGoesOn)
{
    const qint32 first = addBadge(addVisitor(QStringLiteral("Fay Full")));
    const qint32 later = addBadge(addVisitor(QStringLiteral("Roy Room")));
    scanning();
    // The file may not grow by a page, and the visits' pages are full to
    // within a few bytes: the next visit needs a page it cannot have.
    const qint32 pages = count(QStringLiteral("SELECT page_count FROM pragma_page_count()"));
    onStation(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    {
        ado::Connection& c = *station().connection().Connection;
        for (int length = 2048; length >= 2;) {
            try {
                c.execute(QStringLiteral("INSERT INTO Visits (VehicleReg) VALUES ('%1')").arg(QString(length, QLatin1Char('x'))));
            } catch (const std::exception&) {
                length /= 2;
            }
        }
    }

    expectRefusedForNoRoom(first);

    // Room again: the next scan is signed in.
    onStation(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    clock.advance(60);
    EXPECT_EQ(scan(barcode(later)), ackReply());
    EXPECT_EQ(visitsOn(later), 1);
    EXPECT_EQ(prompts.count(), 0u);
}

// The data file on a file system that fills up: the sign-in's commit cannot
// write its pages, and SQLite ends the transaction itself. The station then
// has nothing to roll back, and does not try.
TEST_P(StationFaultsTest, AFileSystemWithNoRoomEndsTheTransactionInSQLiteAndIsNotRolledBackTwice)
{
    SmallDisk disk;
    if (!disk.error().isEmpty())
        GTEST_SKIP() << disk.error().toStdString();
    const qint32 first = addBadge(addVisitor(QStringLiteral("Fay Full")));
    const qint32 later = addBadge(addVisitor(QStringLiteral("Roy Room")));
    // The data file moves onto the small disk, the station and the test with it.
    const QString file = QDir(disk.path()).filePath(QStringLiteral("GantroDAT.MDB"));
    sql(QStringLiteral("VACUUM INTO '%1'").arg(file));
    ASSERT_TRUE(mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(disk.path())));
    mdlWyADOUtils::WyADOConnectionClose(conn, false);
    conn = mdlWyADOUtils::WyADOConnectionOpenJet(file, vb::Value::missing(), vb::Value::missing(), vb::Value::missing());
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn));
    scanning();
    ASSERT_TRUE(vb::CStr(station().connection().MDBName).startsWith(disk.path())) << "the station opened another file";

    // The write-ahead log emptied, then no byte left: the commit must grow it.
    onStation(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_TRUE(disk.fill());

    expectRefusedForNoRoom(first);
    EXPECT_EQ(station().connection().Connection->transactionLevel(), 0);

    // Room again: the next scan is signed in.
    disk.makeRoom();
    clock.advance(60);
    EXPECT_EQ(scan(barcode(later)), ackReply());
    EXPECT_EQ(visitsOn(later), 1);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(StationFaultsTest, AWriteLockHeldElsewhereIsRefusedAfterTheBusyTimeoutAndScanningGoesOn)
{
    const qint32 first = addBadge(addVisitor(QStringLiteral("Lee Locked")));
    const qint32 later = addBadge(addVisitor(QStringLiteral("Una Unlocked")));
    scanning();
    auto holder = openConnection();
    holder->beginTrans(); // BEGIN IMMEDIATE: the write lock until the end

    QElapsedTimer waited;
    waited.start();
    scanning();
    beepsBefore = beeps;
    linesBefore = window->historyLines().size();
    pty.send(barcode(first) + "\r\n");
    EXPECT_EQ(pty.receive(3, 30000), nakReply());
    EXPECT_LT(waited.elapsed(), 20000) << "one busy timeout, not one per step";
    const QStringList texts = newTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QLatin1String("locked"))) << "the cause is named: " << texts[0].toStdString();
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_FALSE(errorLog().contains(QLatin1String("no transaction is active")));
    holder->rollbackTrans();

    EXPECT_EQ(visitsOn(first), 0);
    clock.advance(60);
    EXPECT_EQ(scan(barcode(later)), ackReply());
    EXPECT_EQ(visitsOn(later), 1);
    EXPECT_EQ(prompts.count(), 0u);
}

// The same held lock under the built station: its scan is answered (a box
// would leave the reader without a reply) and the next one signed in.
TEST_P(StationFaultsTest, TheBuiltStationAnswersThroughAHeldLock)
{
    const qint32 first = addBadge(addVisitor(QStringLiteral("Lee Locked")));
    const qint32 later = addBadge(addVisitor(QStringLiteral("Una Unlocked")));
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));
    StationOptions options;
    options.dataFolder = dataFolder();
    StationProcess built(options);
    ASSERT_TRUE(built.start()) << built.error().toStdString();

    auto holder = openConnection();
    holder->beginTrans();
    built.send(barcode(first) + "\r\n");
    EXPECT_EQ(built.nextReply(25000), StationReply::Nak) << built.garbage().toStdString();
    holder->rollbackTrans();
    EXPECT_EQ(visitsOn(first), 0);

    built.send(barcode(later) + "\r\n");
    EXPECT_EQ(built.nextReply(15000), StationReply::Ack);
    EXPECT_EQ(visitsOn(later), 1);
    EXPECT_FALSE(built.errorLogLines().join(QLatin1Char('\n')).contains(QLatin1String("no transaction is active")));
    EXPECT_TRUE(built.stop());
}

} // namespace

GANTRO_DB_TEST_ENGINES(StationFaultsTest);
