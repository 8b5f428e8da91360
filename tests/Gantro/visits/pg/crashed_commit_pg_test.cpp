// The PostgreSQL server crashing while a commit of the scanning station or of
// a desk is on its way, on a cluster of the test's own, with another writer
// on the server after the restart and before the lookup (the restarted
// server hands out again the transaction ids that never reached its log):
//  - the crash in the middle of the COMMIT (a deferred trigger makes it last
//    2 s; the crash stops the server as `pg_ctl stop -m immediate` does):
//    nothing was stored, and the station answers NAK and the desk's save
//    fails with its box; never ACK or "saved" for what is not there;
//  - the COMMIT carried out, its reply lost on the way back (the cutting
//    proxy swallows it), and then the crash: the station answers ACK and the
//    desk's save counts as done, by what the server stored.
// Both lookups leave their line in the error log. The built scanning station
// answers its reader NAK for the sign-in the crash took. The desks and the station
// reach the server through the cutting proxy (tests/support/PgCuttingProxy.h);
// their data file's database accepts no new connection from the moment the
// operation starts until the other writer has had its transaction id, so the
// lookup comes after it, as it would behind a busy desk.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/Gantro/visits/BookingAEFixture.h"
#include "tests/reliability/support/StationProcess.h"
#include "tests/support/OwnPgCluster.h"
#include "tests/support/PgCuttingProxy.h"
#include "tests/support/TestSupport.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "GantroBC/mdlGantroBCScan.h"
#include "base/mdlWyBaseErrorReport.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace visits_test;

namespace {

// Where the crash falls.
enum class Crash {
    DuringCommit,    // the COMMIT running its deferred trigger: nothing stored
    AfterLostReply,  // the COMMIT carried out and its reply swallowed: stored
};

// What the server's keeper saw and did, on a thread of its own, while the
// operation under test waited for its commit.
struct KeeperReport {
    QString error;
    qint64 committingXid = -1; // the id of the transaction that was committing (DuringCommit)
    qint64 nextXid = -1;       // the id the restarted server gave the other writer
};

class CrashedCommitTest : public BookingAEFixture {
protected:
    void SetUp() override
    {
        GANTRO_REQUIRE_PG_TEST_SERVER();
        // Nothing carries the committing transaction's writes or id to the
        // server's disk before the crash, or the restarted server would not
        // hand its id out again: no snapshot of the running transactions in
        // the log, and the log's writer (which writes whole pages, the
        // sign-in's first records with an earlier commit's) wakes seldom.
        ASSERT_TRUE(cluster_.start(QStringLiteral("-c wal_level=minimal -c max_wal_senders=0 -c wal_writer_delay=10s")))
            << cluster_->error().toStdString();
        BookingAEFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        proxy_ = std::make_unique<PgCuttingProxy>(pgServer().host, pgServer().port);
        ASSERT_TRUE(proxy_->start()) << proxy_->error().toStdString();
        ASSERT_TRUE(folder_.isValid() && logs_.isValid());
        ASSERT_TRUE(shell.useDataFolderThrough(*proxy_, folder_.path(), pgDatabaseName(), pgServer().user, password()));
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logs_.path()));
        // A COMMIT that has written a visit takes 2 s: long enough for a
        // crash to land inside it.
        sql(QStringLiteral("CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN PERFORM pg_sleep(2); RETURN NULL; END $$"));
    }
    void TearDown() override
    {
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        mdlWyADOUtils::WyADOConnectionClose(station_, false);
        mdlWyADOUtils::WyADOConnectionClose(desk_, false);
        BookingAEFixture::TearDown();
        proxy_.reset();
        cluster_.reset();
    }

    // A connection through the proxy, opened as the programs open the data file.
    ADOConnectionInfo& viaProxy(ADOConnectionInfo& record)
    {
        mdlGantroCommon::MainDBOpen(record);
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(record));
        return record;
    }
    void slowCommits(bool on)
    {
        sql(on ? QStringLiteral("CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON Visits DEFERRABLE INITIALLY "
                                "DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()")
               : QStringLiteral("DROP TRIGGER IF EXISTS slow_commit ON Visits"));
    }

    // Runs the operation while the server's keeper crashes the server at
    // that moment, starts it again, lets another writer take a transaction
    // id, and only then lets new connections into the data file's database.
    // Everything written before is on the server's disk first (the cluster
    // does not wait for its log at a commit). Afterwards the test's own
    // connection is opened again.
    KeeperReport crashUnder(Crash crash, const std::function<void()>& operation)
    {
        KeeperReport report;
        {
            PgAdminSession admin(pgServer());
            admin.value(QStringLiteral("SET synchronous_commit TO on"));
            admin.value(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(pgDatabaseName()));
            EXPECT_TRUE(admin.error().isEmpty()) << admin.error().toStdString();
        }
        const int cutsBefore = proxy_->cuts();
        std::thread keeper([&] { keep(crash, cutsBefore, report); });
        operation();
        keeper.join();
        mdlWyADOUtils::WyADOConnectionClose(conn, false);
        conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                     vb::Value(password()));
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn));
        return report;
    }
    void keep(Crash crash, int cutsBefore, KeeperReport& report)
    {
        QElapsedTimer waited;
        waited.start();
        {
            PgAdminSession admin(pgServer());
            for (;;) {
                if (crash == Crash::DuringCommit) {
                    const QString xid = admin.value(
                        QStringLiteral("SELECT backend_xid::text FROM pg_stat_activity WHERE datname = '%1' AND "
                                       "query = 'COMMIT' AND state = 'active' AND backend_xid IS NOT NULL")
                            .arg(pgDatabaseName()));
                    if (!xid.isEmpty()) {
                        report.committingXid = xid.toLongLong();
                        break;
                    }
                } else if (proxy_->cuts() > cutsBefore) {
                    // The commit is carried out: put it on the server's disk
                    // with a commit that waits for the log (one that wrote
                    // nothing would not wait).
                    admin.value(QStringLiteral("SET synchronous_commit TO on"));
                    admin.value(QStringLiteral("CREATE TEMPORARY TABLE keeper_write (n integer)"));
                    break;
                }
                if (!admin.error().isEmpty() || waited.elapsed() > 20000) {
                    report.error = QStringLiteral("the moment of the crash never came: ") + admin.error();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (!cluster_->crashServer() || !cluster_->startServer()) {
            report.error += cluster_->error();
            return;
        }
        PgAdminSession admin(pgServer());
        report.nextXid = admin.value(QStringLiteral("SELECT txid_current()")).toLongLong();
        admin.value(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(pgDatabaseName()));
        report.error += admin.error();
    }

    void expectUntouched(const Booked& b)
    {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(b.booking)), 1);
        EXPECT_EQ(usage(b.badge), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(b.badge)), 0);
    }
    void expectSignedIn(const Booked& b)
    {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(b.booking)), 0);
        EXPECT_EQ(usage(b.badge), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(b.badge)), 1);
    }

    // One way a booked visitor is signed in, and what it said.
    struct Said {
        bool ok = false;
        QString text; // the station's error text, or the desk's boxes as "title|text"
    };
    struct Path {
        const char* name;
        // Prepares the operation on a booking (outside the crash) and
        // returns it.
        std::function<std::function<Said()>(const Booked&)> prepare;
        QString failureSays;
    };
    std::vector<Path> paths()
    {
        return {
            {"the station's scan",
             [this](const Booked& b) {
                 ADOConnectionInfo& station = viaProxy(station_);
                 const BadgeEntity badge = BadgeEntityGet(station, b.badge, false);
                 return std::function<Said()>([this, badge] {
                     QString outcome;
                     const QString error = mdlGantroBCMain::BadgeScanLogInOut(station_, badge, outcome);
                     const bool ack = error.isEmpty() && outcome == QStringLiteral("Logged IN from a BOOKING");
                     return Said{ack, error.isEmpty() ? outcome : error};
                 });
             },
             QStringLiteral("No data connection;")},
            {"the desk's visit save",
             [this](const Booked& b) {
                 VisitAELogic& d = dialog(&viaProxy(desk_));
                 d.setBookingID(vb::Value(b.booking));
                 d.VisitDataFromUI();
                 return std::function<Said()>([this, &d] {
                     prompts.clear();
                     prompts.thenPress(ui::vbNo); // "Print Badge?" after a save
                     d.VisitFormClose(true, true);
                     return Said{viewOf(d).hidden == 1, boxes().join(QLatin1Char('\n'))};
                 });
             },
             QStringLiteral("Data Save|")},
        };
    }

    OwnPgClusterInUse cluster_;
    std::unique_ptr<PgCuttingProxy> proxy_;
    QTemporaryDir folder_;
    QTemporaryDir logs_;
    ADOConnectionInfo station_;
    ADOConnectionInfo desk_;
};

// The crash in the middle of the COMMIT: the transaction never reached the
// server's log, and the restarted server gives its id to the next
// transaction, which commits. Whatever that one did, the sign-in was not
// stored, and nobody is told it was. A crash that came too late for the id
// to be handed out again (the transaction's writes already in the log) is
// tried again, up to three times; each try is held to the same answer.
TEST_P(CrashedCommitTest, ACommitLostInACrashIsNeverAnsweredStoredThoughItsIdIsGivenOutAgain)
{
    slowCommits(true);
    int tries = 0;
    for (const Path& path : paths()) {
        SCOPED_TRACE(path.name);
        bool sameIdAgain = false;
        for (int attempt = 1; attempt <= 3 && !sameIdAgain; ++attempt, ++tries) {
            const Booked b = booked(QStringLiteral("Cora Crash %1").arg(tries));
            const std::function<Said()> operation = path.prepare(b);
            Said said;
            const KeeperReport keeper = crashUnder(Crash::DuringCommit, [&] { said = operation(); });
            ASSERT_TRUE(keeper.error.isEmpty()) << keeper.error.toStdString();
            sameIdAgain = keeper.nextXid == keeper.committingXid;
            EXPECT_FALSE(said.ok) << "attempt " << attempt << ": " << said.text.toStdString();
            EXPECT_TRUE(said.text.contains(path.failureSays)) << said.text.toStdString();
            expectUntouched(b);
            EXPECT_EQ(errorLogText(logs_.path()).count(QLatin1String("the transaction was found rolled back")), tries + 1)
                << errorLogText(logs_.path()).toStdString();
        }
        EXPECT_TRUE(sameIdAgain) << "the restarted server never handed the committing transaction's id out again";
    }
    slowCommits(false);

    // The station and the desk work on.
    const Booked next = booked(QStringLiteral("Nia Next"));
    QString outcome;
    ADOConnectionInfo& station = viaProxy(station_);
    EXPECT_TRUE(mdlGantroBCMain::BadgeScanLogInOut(station, BadgeEntityGet(station, next.badge, false), outcome).isEmpty());
    EXPECT_EQ(outcome, QStringLiteral("Logged IN from a BOOKING"));
    expectSignedIn(next);
    VisitAELogic& save = newVisitFor(addVisitor(QStringLiteral("Sam Save"), acme), &viaProxy(desk_));
    prompts.clear();
    prompts.thenPress(ui::vbNo);
    save.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(save).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
}

// The COMMIT carried out and its reply lost, then the crash, the restart and
// another writer: the lookup finds the transaction's own mark, so the scan
// is answered ACK and the desk's save counts as done.
TEST_P(CrashedCommitTest, ACommitCarriedOutBeforeTheCrashIsAnsweredStored)
{
    int n = 0;
    for (const Path& path : paths()) {
        SCOPED_TRACE(path.name);
        const Booked b = booked(QStringLiteral("Sid Stored %1").arg(++n));
        const std::function<Said()> operation = path.prepare(b);
        proxy_->dropReply("COMMIT");
        Said said;
        const KeeperReport keeper = crashUnder(Crash::AfterLostReply, [&] { said = operation(); });
        ASSERT_TRUE(keeper.error.isEmpty()) << keeper.error.toStdString();
        EXPECT_TRUE(said.ok) << said.text.toStdString();
        EXPECT_FALSE(said.text.contains(path.failureSays)) << said.text.toStdString();
        expectSignedIn(b);
        EXPECT_EQ(errorLogText(logs_.path()).count(QLatin1String("the transaction was found committed")), n)
            << errorLogText(logs_.path()).toStdString();
    }
    EXPECT_EQ(proxy_->armed(), 0);
}

// The built station, its reader on a pseudo-terminal and its clock the
// machine's: the scan whose COMMIT the crash took is answered NAK, with the
// lookup's line in its error log, and the next badge is signed in.
TEST_P(CrashedCommitTest, TheBuiltStationAnswersItsReaderNakForASignInLostInACrash)
{
    const QDate today = QDate::currentDate();
    const vb::Date day = at(today.year(), today.month(), today.day());
    const auto bookedToday = [&](const QString& name) {
        Booked b{};
        b.visitor = addVisitor(name, acme);
        b.badge = addBadge(b.visitor, day, day);
        b.booking = addBooking(b.visitor, b.badge);
        return b;
    };
    const auto code = [](const Booked& b) {
        return QStringLiteral("GTOB%1-000001\r\n").arg(b.badge, 6, 10, QLatin1Char('0')).toLatin1();
    };
    // The station's login may sign in (no box about a rights table without
    // operators).
    sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel, CreatedAt, CreatedBy, "
                       "UpdatedAt, UpdatedBy) VALUES (%1, '%2', 0, 90, '2026-12-01 09:00:00', 'desk1', "
                       "'2026-12-01 09:00:00', 'desk1')")
            .arg(addEmployee(QStringLiteral("Sam Station")))
            .arg(vb::CStr(mdlGantroCommon::CurrentOperatorId()).replace(QLatin1Char('\''), QStringLiteral("''"))));
    const Booked first = bookedToday(QStringLiteral("Fay First"));
    const Booked lost = bookedToday(QStringLiteral("Lou Lost"));
    const Booked next = bookedToday(QStringLiteral("Ned Next"));

    StationOptions options;
    options.dataFolder = folder_.path();
    options.databasePassword = password();
    StationProcess station(options);
    ASSERT_TRUE(station.start()) << station.error().toStdString() << "\n"
                                 << station.errorLogLines().join(QLatin1Char('\n')).toStdString();
    // Connected and signing in before the crash.
    ASSERT_TRUE(station.send(code(first)));
    ASSERT_EQ(station.nextReply(30000), StationReply::Ack) << station.garbage().toStdString();
    expectSignedIn(first);

    slowCommits(true);
    std::optional<StationReply> reply;
    const KeeperReport keeper = crashUnder(Crash::DuringCommit, [&] {
        if (station.send(code(lost)))
            reply = station.nextReply(30000);
    });
    slowCommits(false);
    ASSERT_TRUE(keeper.error.isEmpty()) << keeper.error.toStdString();
    EXPECT_EQ(keeper.nextXid, keeper.committingXid) << "the restarted server handed out a new id";
    ASSERT_TRUE(reply.has_value()) << station.garbage().toStdString();
    EXPECT_EQ(*reply, StationReply::Nak);
    expectUntouched(lost);
    const QString log = station.errorLogLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QLatin1String("the transaction was found rolled back"))) << log.toStdString();

    ASSERT_TRUE(station.send(code(next)));
    EXPECT_EQ(station.nextReply(30000), StationReply::Ack) << station.garbage().toStdString();
    expectSignedIn(next);
    EXPECT_TRUE(station.stop());
}

} // namespace

GANTRO_DB_TEST_ENGINES(CrashedCommitTest);
