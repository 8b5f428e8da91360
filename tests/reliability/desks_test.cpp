// Several desks and scanning stations on one data file at once, drawing from
// one pool of visitors so that they meet on purpose: two desks book out one
// visit, a desk signs a visitor in while another does, the housekeeping books
// out what a desk is about to, a booking is turned into a visit at two places.
// Then the checks on the data, the reports and the error logs:
//   1 no row lost: every reported sign-in is open or in history, every
//     reported booking-out in history with its letter;
//   2 none duplicated: no visit twice in history or both open and finished,
//     no badge and no visitor with two open visits, no booking turned into
//     two visits;
//   3 the visits of the run are exactly the reported sign-ins;
//   4 each badge's use count is its starting count plus its visits of the run;
//   5 no lock error reaches an operator (box, error log);
//   6 every refusal is true: the record it names was changed by another;
//   7 every NAK of a station gives a reason another process explains (the
//     visit or the booking taken meanwhile, a deliberate repeat), read
//     from the history each station echoes to its output, and no booking
//     became two visits through a station.
// The same body runs on PostgreSQL from pg/, on a cluster of its own whose
// server is stopped and started again in the middle of the run, and with
// every desk and station reaching it through a proxy that cuts a connection
// in the middle of a sign-in's or a booking-out's transaction, a few times
// a quarter and three quarters through, before the commit of the first
// pre-print of a booking's badge, and after the first commit of a station
// (its reply swallowed: the station must find out that it was stored and
// answer ACK, which check 3 holds it to): nothing may be lost or half-written
// (checks 1 to 4, and no booking gone without its visit), and every desk and
// station must be working again within a few seconds of the server's return
// and of each cut (what they met meanwhile is the only trouble allowed in
// their boxes and logs).

#include "tests/reliability/DeskReports.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tests/reliability/support/StationProcess.h"
#include "tests/support/OwnPgCluster.h"
#include "tests/support/PgCuttingProxy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

using namespace reliability;

namespace {

class DesksTest : public ReliabilityFixture {
protected:
    void SetUp() override
    {
        if (GetParam() == TestEngine::PostgreSQL && PgTestServer::fromEnvironment().present) {
            ASSERT_TRUE(cluster_.start()) << cluster_->error().toStdString();
        }
        ReliabilityFixture::SetUp();
        if (IsSkipped() || HasFatalFailure() || !restarts())
            return;
        // Every desk and station reaches the server through the proxy; the
        // test's own connection, opened already, does not.
        proxy_ = std::make_unique<PgCuttingProxy>(QString::fromLatin1(cluster_->value("GANTRO_PG_HOST")),
                                                  cluster_->value("GANTRO_PG_PORT").toInt());
        ASSERT_TRUE(proxy_->start()) << proxy_->error().toStdString();
        ASSERT_TRUE(proxy_->writeDataFile(dataFile(), pgDatabaseName(), pgServer().user));
    }
    void TearDown() override
    {
        ReliabilityFixture::TearDown();
        proxy_.reset();
        cluster_.reset();
    }

    // The connections cut in the middle of a transaction, each by the first
    // desk or station to run the statement after which the cut falls: the
    // visit written, the badge's use counted, the booking removed, the
    // finished visit written to history.
    // The second time the cut falls one statement later (after a desk's
    // savepoint release, or a station's next statement).
    void armCuts(bool withBooking, int more)
    {
        for (const char* after : {"INSERT INTO \"visits\"", "UsageCount = UsageCount+1", "INSERT INTO \"visitshistory\""})
            proxy_->cutAfter(after, more);
        if (withBooking)
            proxy_->cutAfter("DELETE FROM Bookings", more);
        armedCuts_ += withBooking ? 4 : 3;
    }

    // The server stopped and started again (PostgreSQL); the test's own
    // connection opened again. False when it could not be done.
    bool restartServer(QString* error)
    {
        if (!cluster_->stopServer() || (QThread::msleep(1000), !cluster_->startServer())) {
            *error = cluster_->error();
            return false;
        }
        mdlWyADOUtils::WyADOConnectionClose(conn, false);
        conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                     vb::Value(password()));
        return mdlWyADOUtils::WyADOConnectionIsOpen(conn);
    }
    bool restarts() const { return cluster_.started(); }

    OwnPgClusterInUse cluster_;
    std::unique_ptr<PgCuttingProxy> proxy_;
    int armedCuts_ = 0;
};

// What a desk or a station meets while the data file's server is away.
bool serverAwayText(const QString& text)
{
    static const QRegularExpression away(
        QStringLiteral("Open ADO Connection|MainDBOpen|No data connection|connection|server closed|could not connect|"
                       "terminating|shutting down|not allowed when the object is closed|not open"),
        QRegularExpression::CaseInsensitiveOption);
    return away.match(text).hasMatch();
}

// A badge's scan line, as the reader sends it.
QByteArray scanLine(qint32 badge)
{
    return QStringLiteral("GTOB%1-%2\r\n").arg(badge, 6, 10, QLatin1Char('0')).arg(1, 6, 10, QLatin1Char('0')).toLatin1();
}

// The scanning stations of a run and what they answered. The driver never
// scans one badge at one station within 20 s of the last time, except now
// and then on purpose: the same badge again at once, which the station's
// rules refuse.
struct Stations {
    static constexpr qint64 kRescanMs = 20000;
    static constexpr int kSilentMs = 30000;
    static constexpr int kRepeatEvery = 53;

    std::vector<std::unique_ptr<StationProcess>> processes;
    std::vector<QHash<qint32, qint64>> lastScan; // per station: badge -> when
    std::vector<int> scans;
    int acks = 0, naks = 0, repeats = 0, repeatAcks = 0;
    QStringList failures;

    struct Waiting {
        bool active = false;
        QByteArray line;
        bool repeat = false;
        qint64 sentAt = 0;
    };
    std::vector<Waiting> waiting;

    // Called once, when half of the scans are made (the server's restart).
    std::function<void()> midway;
    // Called once each, at a quarter and at three quarters of the scans.
    std::function<void()> quarter, threeQuarters;
    // Per station: when each ACK came, and when each line was sent.
    std::vector<std::vector<qint64>> ackAt, sentAt;
    qint64 back = 0;                  // when the server was back (ms since 1970)
    std::vector<qint64> firstAckBack; // per station: its first ACK after that
    // Per station: its first scan after that. A quick station may have
    // scanned every badge within the last 20 s and wait for one to come due.
    std::vector<qint64> firstSentBack;

    // The badge a station scans next, or 0 when none is due there.
    qint32 choose(std::size_t s, const ReliabilityPool& pool, std::mt19937& rng, qint64 now, bool* repeat)
    {
        *repeat = false;
        if (scans[s] > 0 && scans[s] % kRepeatEvery == 0) {
            // On purpose: the badge of the last scan, at once.
            qint32 badge = 0;
            qint64 newest = -1;
            for (auto it = lastScan[s].cbegin(); it != lastScan[s].cend(); ++it)
                if (it.value() > newest) {
                    newest = it.value();
                    badge = it.key();
                }
            if (badge > 0) {
                *repeat = true;
                return badge;
            }
        }
        for (int attempt = 0; attempt < 64; ++attempt) {
            const ReliabilityPool::Visitor& v = attempt < 16 ? pool.hot(rng)
                : pool.visitors[std::uniform_int_distribution<std::size_t>(0, pool.visitors.size() - 1)(rng)];
            if (v.badgeId > 0 && now - lastScan[s].value(v.badgeId, -kRescanMs) >= kRescanMs)
                return v.badgeId;
        }
        return 0;
    }

    // Each station gets its next line as soon as it has answered the last:
    // until each has made `operations` scans (or, soaking, until `until`).
    void run(const ReliabilityPool& pool, std::mt19937& rng, int operations, qint64 until)
    {
        waiting.assign(processes.size(), Waiting{});
        firstAckBack.assign(processes.size(), 0);
        firstSentBack.assign(processes.size(), 0);
        ackAt.assign(processes.size(), {});
        sentAt.assign(processes.size(), {});
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        const auto reached = [&](int num, int den) {
            const qint64 made = std::accumulate(scans.begin(), scans.end(), qint64(0));
            return until > 0 ? QDateTime::currentMSecsSinceEpoch() >= start + (until - start) * num / den
                             : made * den >= qint64(operations) * qint64(processes.size()) * num;
        };
        while (failures.isEmpty()) {
            for (auto [moment, num] : {std::pair{&quarter, 1}, std::pair{&threeQuarters, 3}}) {
                if (*moment && reached(num, 4)) {
                    (*moment)();
                    *moment = nullptr;
                }
            }
            if (midway) {
                const qint64 made = std::accumulate(scans.begin(), scans.end(), qint64(0));
                const bool half = until > 0 ? QDateTime::currentMSecsSinceEpoch() >= start + (until - start) / 2
                                            : made * 2 >= qint64(operations) * qint64(processes.size());
                if (half) {
                    midway();
                    midway = nullptr;
                    back = QDateTime::currentMSecsSinceEpoch();
                }
            }
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            bool busy = false;
            for (std::size_t s = 0; s < processes.size() && failures.isEmpty(); ++s) {
                Waiting& w = waiting[s];
                if (w.active) {
                    busy = true;
                    const std::optional<StationReply> reply = processes[s]->nextReply(0);
                    if (!reply) {
                        if (!processes[s]->garbage().isEmpty() || now - w.sentAt > kSilentMs)
                            failures << QStringLiteral("station %1 silent for 30 s after \"%2\" (waiting: %3)")
                                            .arg(s + 1)
                                            .arg(QString::fromLatin1(w.line.trimmed()), QString::fromLatin1(processes[s]->garbage()));
                        continue;
                    }
                    w.active = false;
                    if (w.repeat) {
                        ++repeats;
                        // A repeat changes nothing: counted apart from the answers that did.
                        if (*reply == StationReply::Ack)
                            ++repeatAcks;
                    } else {
                        (*reply == StationReply::Ack ? acks : naks) += 1;
                    }
                    if (*reply == StationReply::Ack && back > 0 && firstAckBack[s] == 0)
                        firstAckBack[s] = now;
                    if (*reply == StationReply::Ack)
                        ackAt[s].push_back(now);
                }
                const bool more = until > 0 ? now < until : scans[s] < operations;
                if (!more)
                    continue;
                bool repeat = false;
                const qint32 badge = choose(s, pool, rng, now, &repeat);
                if (badge == 0) {
                    // Every badge was scanned here within the last 20 s (a
                    // quick station gets round them all): one comes due soon.
                    busy = true;
                    continue;
                }
                if (!repeat)
                    lastScan[s][badge] = now;
                w = Waiting{true, scanLine(badge), repeat, now};
                if (!processes[s]->send(w.line, kSilentMs)) {
                    failures << QStringLiteral("station %1 did not take %2").arg(s + 1).arg(QString::fromLatin1(w.line.trimmed()));
                    return;
                }
                ++scans[s];
                sentAt[s].push_back(now);
                if (back > 0 && firstSentBack[s] == 0)
                    firstSentBack[s] = now;
                busy = true;
            }
            if (!busy)
                return;
            QThread::usleep(500);
        }
    }
};

TEST_P(DesksTest, DesksTogetherLoseAndDuplicateNothing)
{
    const int desks = runParameter("GANTRO_RELIABILITY_DESKS", 5, 1, 32);
    const int stationCount = runParameter("GANTRO_RELIABILITY_STATIONS", 3, 0, 16);
    // Each station's share of scans is sized to end with the run in a few
    // minutes.
    const int scans = runParameter("GANTRO_RELIABILITY_SCANS", 600, 1, 10000000);
    const int operations = runParameter("GANTRO_RELIABILITY_OPERATIONS", 1000, 1, 10000000);
    const qint64 soak = soakSeconds();
    const quint32 seed = runSeed();
    std::printf("RELIABILITY desks seed=%u (GANTRO_RELIABILITY_SEED replays the desks' choices)\n", seed);

    ReliabilityPool pool;
    try {
        pool = makeInstallation(300, true);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(pool.save(workPath(QStringLiteral("pool.txt"))));

    const qint32 lastVisitBefore =
        std::max(scalar(QStringLiteral("SELECT MAX(VisitID) FROM Visits")), scalar(QStringLiteral("SELECT MAX(VisitID) FROM VisitsHistory")));
    const qint32 lastHistoricBefore = scalar(QStringLiteral("SELECT MAX(HistoricID) FROM VisitsHistory"));
    const std::map<qint32, qint32> usageBefore = usageCounts();
    QSet<qint32> openBefore;
    for (const Row& r : rows(QStringLiteral("SELECT VisitID, BadgeID FROM Visits")))
        openBefore.insert(r.visitId);
    QMap<qint32, qint32> bookingOfVisitor; // the bookings waiting at the start
    for (const Row& r : rows(QStringLiteral("SELECT BookingID, VisitorID FROM Bookings")))
        bookingOfVisitor[r.badgeId] = r.visitId;

    // From the start: the first pre-print's commit never reaches the server,
    // and the reply to a station's first commit never reaches the station.
    if (proxy_) {
        proxy_->cutBefore("COMMIT", "ExpiresAt < $1", "gantro-desk-worker");
        proxy_->dropReply("COMMIT", {}, "GantroBC");
        armedCuts_ += 2;
    }

    // The stations, each on its own line, before the desks: their start takes a moment.
    Stations stations;
    for (int i = 1; i <= stationCount; ++i) {
        StationOptions options;
        options.dataFolder = dataFolder();
        if (isPg())
            options.databasePassword = password();
        stations.processes.push_back(std::make_unique<StationProcess>(options));
        ASSERT_TRUE(stations.processes.back()->start()) << "station " << i << ": "
                                                        << stations.processes.back()->error().toStdString();
        stations.lastScan.emplace_back();
        stations.scans.push_back(0);
    }

    // ---- the run ------------------------------------------------------------------------
    QElapsedTimer clock;
    clock.start();
    const qint64 epoch = QDateTime::currentMSecsSinceEpoch() + 300;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int d = 1; d <= desks; ++d) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(workerEnvironment());
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList args{QStringLiteral("--data"), dataFile(),
                         QStringLiteral("--pool"), workPath(QStringLiteral("pool.txt")),
                         QStringLiteral("--report"), workPath(QStringLiteral("desk-%1.txt").arg(d)),
                         QStringLiteral("--log"), logFolder(),
                         QStringLiteral("--operations"), QString::number(soak > 0 ? 100000000 : operations),
                         QStringLiteral("--seed"), QString::number(seed + quint32(d)),
                         QStringLiteral("--epoch"), QString::number(epoch)};
        if (soak > 0)
            args << QStringLiteral("--until") << QString::number(epoch + soak * 1000);
        p->start(QStringLiteral(GANTRO_DESK_WORKER), args);
        ASSERT_TRUE(p->waitForStarted(10000));
        workers.push_back(std::move(p));
    }
    // The stations work through their scans while the desks work; on
    // PostgreSQL the server goes away and comes back half-way.
    QString restartError;
    bool restarted = false;
    if (restarts()) {
        stations.midway = [&] { restarted = restartServer(&restartError); };
        stations.quarter = [&] { armCuts(true, 0); };
        stations.threeQuarters = [&] { armCuts(false, 1); };
    }
    {
        std::mt19937 rng(seed ^ 0x5eedu);
        const qint64 until = soak > 0 ? epoch + soak * 1000 : 0;
        stations.run(pool, rng, scans, until);
        EXPECT_TRUE(stations.failures.isEmpty()) << stations.failures.join(QLatin1Char('\n')).toStdString();
    }
    if (restarts())
        ASSERT_TRUE(restarted) << "the server's restart: " << restartError.toStdString();
    for (std::size_t i = 0; i < workers.size(); ++i) {
        // Generous: a desk that hangs fails the run instead of the whole suite's time.
        // (A desk that ended while the stations still worked is finished already.)
        const bool ended = workers[i]->state() == QProcess::NotRunning
            || workers[i]->waitForFinished(int(std::min<qint64>(soak * 1000 + 20 * 60 * 1000, INT_MAX)))
            || workers[i]->state() == QProcess::NotRunning;
        EXPECT_TRUE(ended) << "desk " << i + 1 << " did not finish";
        if (!ended)
            workers[i]->kill();
        workers[i]->waitForFinished(5000);
        EXPECT_EQ(workers[i]->exitStatus(), QProcess::NormalExit) << "desk " << i + 1 << " crashed";
        EXPECT_EQ(workers[i]->exitCode(), 0) << "desk " << i + 1;
    }
    const qint64 seconds = (clock.elapsed() + 500) / 1000;
    QStringList stationLogLines, stationOutput;
    std::vector<QStringList> stationHistory;
    for (std::size_t i = 0; i < stations.processes.size(); ++i) {
        StationProcess& st = *stations.processes[i];
        EXPECT_TRUE(st.running()) << "station " << i + 1 << " stopped during the run:\n" << st.output().toStdString();
        EXPECT_TRUE(st.stop()) << "station " << i + 1;
        stationHistory.push_back(st.historyTexts());
        for (const QString& l : st.errorLogLines())
            stationLogLines << QStringLiteral("station %1: %2").arg(i + 1).arg(l);
        const QString out = st.output();
        if (lockErrorPattern().match(out).hasMatch())
            stationOutput << QStringLiteral("station %1 output: %2").arg(i + 1).arg(out.left(2000));
    }

    DeskReports reports;
    for (int d = 1; d <= desks; ++d)
        reports.read(workPath(QStringLiteral("desk-%1.txt").arg(d)), d);
    EXPECT_TRUE(reports.unreadable.isEmpty()) << reports.unreadable.join(QLatin1Char('\n')).toStdString();

    // ---- the data after the run -----------------------------------------------------------
    const std::vector<Row> open = rows(QStringLiteral("SELECT VisitID, BadgeID FROM Visits"));
    const std::vector<Row> history = rows(QStringLiteral("SELECT VisitID, BadgeID, BookoutMode, CreatedBy FROM VisitsHistory "
                                                         "WHERE HistoricID > %1").arg(lastHistoricBefore));
    QMap<qint32, qint32> openBadgeOf;  // visit -> badge
    QMap<qint32, int> openOnBadge;     // badge -> open visits
    QMap<qint32, int> historyTimes;    // visit -> history rows
    QMap<qint32, QString> historyMode; // visit -> letter
    QMap<qint32, qint32> badgeOfVisit; // every visit, open or finished
    for (const Row& r : open) {
        openBadgeOf[r.visitId] = r.badgeId;
        openOnBadge[r.badgeId] += 1;
        badgeOfVisit[r.visitId] = r.badgeId;
    }
    for (const Row& r : history) {
        historyTimes[r.visitId] += 1;
        historyMode[r.visitId] = r.mode;
        badgeOfVisit[r.visitId] = r.badgeId;
    }
    QSet<qint32> earlierHistory; // visits finished before the run
    for (const Row& r : rows(QStringLiteral("SELECT VisitID, BadgeID FROM VisitsHistory WHERE HistoricID <= %1").arg(lastHistoricBefore)))
        earlierHistory.insert(r.visitId);

    QStringList lost, duplicated, usageMismatch, untrue, lockErrors, unexpected;

    // 1: nothing lost.
    QSet<qint32> signedIn;
    for (const DeskSignIn& s : reports.signIns) {
        signedIn.insert(s.visitId);
        if (!openBadgeOf.contains(s.visitId) && !historyTimes.contains(s.visitId))
            lost << QStringLiteral("visit %1 signed in at desk %2").arg(s.visitId).arg(s.desk);
        else if (badgeOfVisit.value(s.visitId) != s.badgeId)
            lost << QStringLiteral("visit %1 is on badge %2, not %3").arg(s.visitId).arg(badgeOfVisit.value(s.visitId)).arg(s.badgeId);
    }
    QMap<qint32, int> reportedBookouts;
    for (const DeskBookout& b : reports.bookouts) {
        reportedBookouts[b.visitId] += 1;
        if (!historyTimes.contains(b.visitId))
            lost << QStringLiteral("visit %1 booked out at desk %2 is not in history").arg(b.visitId).arg(b.desk);
        else if (historyMode.value(b.visitId) != b.mode)
            lost << QStringLiteral("visit %1 booked out %2 at desk %3 is in history as %4")
                        .arg(b.visitId).arg(b.mode).arg(b.desk).arg(historyMode.value(b.visitId));
    }
    for (auto it = reportedBookouts.cbegin(); it != reportedBookouts.cend(); ++it)
        if (it.value() > 1)
            duplicated << QStringLiteral("visit %1 reported booked out %2 times").arg(it.key()).arg(it.value());

    // 2: nothing duplicated.
    for (auto it = historyTimes.cbegin(); it != historyTimes.cend(); ++it) {
        if (it.value() > 1 || earlierHistory.contains(it.key()))
            duplicated << QStringLiteral("visit %1 in history more than once").arg(it.key());
        if (openBadgeOf.contains(it.key()))
            duplicated << QStringLiteral("visit %1 both open and finished").arg(it.key());
    }
    for (auto it = openOnBadge.cbegin(); it != openOnBadge.cend(); ++it)
        if (it.key() > 0 && it.value() > 1)
            duplicated << QStringLiteral("badge %1 has %2 open visits").arg(it.key()).arg(it.value());
    {
        QMap<qint32, int> openOfVisitor;
        for (const Row& r : rows(QStringLiteral("SELECT B.VisitorID, V.VisitID FROM Visits AS V "
                                                "INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID")))
            openOfVisitor[r.visitId] += 1;
        for (auto it = openOfVisitor.cbegin(); it != openOfVisitor.cend(); ++it)
            if (it.value() > 1)
                duplicated << QStringLiteral("visitor %1 has %2 open visits").arg(it.key()).arg(it.value());
    }
    QMap<qint32, int> bookingUses;
    for (const DeskSignIn& s : reports.signIns)
        if (s.bookingId > 0 && ++bookingUses[s.bookingId] > 1)
            duplicated << QStringLiteral("booking %1 turned into a visit again (visit %2)").arg(s.bookingId).arg(s.visitId);

    // 3: the visits of the run are the reported sign-ins: the desks' by
    // number, the stations' by their answers. Every ACK of a station (a
    // deliberate repeat aside) signed a badge in or out: its visits of the run
    // and its booking-outs ("S") together are exactly its ACKs.
    int runVisits = 0, stationSignIns = 0, stationSignOuts = 0;
    for (auto it = badgeOfVisit.cbegin(); it != badgeOfVisit.cend(); ++it) {
        if (it.key() <= lastVisitBefore)
            continue;
        ++runVisits;
        if (!signedIn.contains(it.key()))
            ++stationSignIns;
    }
    for (const Row& r : history)
        if (r.mode == QLatin1String("S"))
            ++stationSignOuts;
    EXPECT_EQ(runVisits, int(reports.signIns.size()) + stationSignIns);
    if (stationSignIns + stationSignOuts != stations.acks)
        lost << QStringLiteral("the stations answered ACK %1 times; their visits of the run (%2) and booking-outs (%3) differ")
                    .arg(stations.acks).arg(stationSignIns).arg(stationSignOuts);
    if (stationCount == 0 && stationSignIns > 0)
        duplicated << QStringLiteral("%1 visits of the run were reported by nobody").arg(stationSignIns);
    if (stations.repeatAcks > 0)
        duplicated << QStringLiteral("%1 immediate repeats at a station were answered ACK").arg(stations.repeatAcks);

    // 4: use counts.
    QMap<qint32, int> visitsOnBadge;
    for (auto it = badgeOfVisit.cbegin(); it != badgeOfVisit.cend(); ++it)
        if (it.key() > lastVisitBefore)
            visitsOnBadge[it.value()] += 1;
    for (const auto& [badge, count] : usageCounts()) {
        const auto before = usageBefore.find(badge);
        const qint32 start = before == usageBefore.end() ? 0 : before->second;
        if (count != start + visitsOnBadge.value(badge))
            usageMismatch << QStringLiteral("badge %1 counts %2 uses, started at %3 with %4 visits in the run")
                                 .arg(badge).arg(count).arg(start).arg(visitsOnBadge.value(badge));
    }

    // 5: no lock error reaches an operator; what the server's absence
    // caused is the only other trouble allowed (in a run that restarts it).
    for (const QString& box : reports.boxes) {
        if (lockErrorPattern().match(box).hasMatch())
            lockErrors << box;
        else if (!expectedBox(box) && !(restarts() && serverAwayText(box)))
            unexpected << box;
    }
    for (const QString& box : reports.awayBoxes)
        if (lockErrorPattern().match(box).hasMatch())
            lockErrors << box;
    if (!restarts() && reports.unavailable > 0)
        unexpected << QStringLiteral("%1 desk operations found the server away").arg(reports.unavailable);
    lockErrors << stationOutput;
    int oneOpenVisitRefusals = 0;
    for (const QString& line : errorLogLines() + stationLogLines) {
        const LoggedError e = LoggedError::parse(line);
        if (e.isLockError() || lockErrorPattern().match(line).hasMatch())
            lockErrors << line;
        else if (e.isOneOpenVisitRefusal())
            ++oneOpenVisitRefusals;
        else if (QString(e.title).remove(QLatin1Char('"')) == QLatin1String("Data Save"))
            continue; // the line of a refused save's box, which check 5 judges by its box
        else if (!(restarts() && (serverAwayText(line) || e.isServerAway())))
            unexpected << QStringLiteral("error log: ") + line;
    }

    // 6: every refusal is true.
    QMap<qint32, QSet<qint32>> visitsOfVisitor; // every visit of a visitor's badges, with its desk (0: elsewhere)
    QMap<qint32, int> deskOfVisit;
    for (const DeskSignIn& s : reports.signIns)
        deskOfVisit[s.visitId] = s.desk;
    QMap<qint32, qint32> visitorOfBadge;
    for (const Row& r : rows(QStringLiteral("SELECT BadgeID, VisitorID FROM Badges")))
        visitorOfBadge[r.visitId] = r.badgeId;
    for (auto it = badgeOfVisit.cbegin(); it != badgeOfVisit.cend(); ++it)
        visitsOfVisitor[visitorOfBadge.value(it.value())].insert(it.key());
    for (qint32 v : openBefore)
        visitsOfVisitor[visitorOfBadge.value(openBadgeOf.value(v, 0))].insert(v);
    QMap<qint32, QSet<int>> bookedOutBy; // visit -> desks that booked it out
    for (const DeskBookout& b : reports.bookouts)
        bookedOutBy[b.visitId].insert(b.desk);
    int refusals = 0;
    for (const DeskRefusal& r : reports.refusals) {
        ++refusals;
        if (r.signIn) {
            // Another process gave the visitor a visit (or took her booking).
            bool other = false;
            for (qint32 v : visitsOfVisitor.value(r.id))
                if (deskOfVisit.value(v, 0) != r.desk)
                    other = true;
            if (!other)
                untrue << QStringLiteral("desk %1 refused to sign in visitor %2 (booking %3), who had no visit elsewhere")
                              .arg(r.desk).arg(r.id).arg(r.bookingId);
        } else {
            // The visit was finished by another process.
            const bool finished = historyTimes.contains(r.id) || earlierHistory.contains(r.id);
            const QSet<int> by = bookedOutBy.value(r.id);
            if (!finished || (by.size() == 1 && by.contains(r.desk)))
                untrue << QStringLiteral("desk %1 refused to book out visit %2, which nobody else finished").arg(r.desk).arg(r.id);
        }
    }

    // 4 again, for the bookings: one waiting at the start and gone at the
    // end was turned into a visit of the run of its visitor.
    {
        QSet<qint32> bookingsLeft;
        for (const Row& r : rows(QStringLiteral("SELECT BookingID, VisitorID FROM Bookings")))
            bookingsLeft.insert(r.visitId);
        for (auto it = bookingOfVisitor.cbegin(); it != bookingOfVisitor.cend(); ++it) {
            if (bookingsLeft.contains(it.value()))
                continue;
            bool visited = false;
            for (qint32 v : visitsOfVisitor.value(it.key()))
                visited = visited || v > lastVisitBefore;
            if (!visited)
                lost << QStringLiteral("booking %1 of visitor %2 is gone without a visit").arg(it.value()).arg(it.key());
        }
    }

    // 7: the stations' NAKs and their bookings. With every scan reported,
    // each NAK but a dropped repeat has its history line; a reason is true
    // when another process explains it: the holder signed in or the booking
    // taken elsewhere meanwhile ("Failed to create visit;"), the visit
    // finished elsewhere ("Failed to bookout visit;"), or a repeat made on
    // purpose. Anything else ("Scanned unknown badge", a failed read, a
    // trapped error) turned a visitor away for no reason of the data's.
    const QString kIgnored = QStringLiteral("Scanned but ignored (");
    const QStringList explained{kIgnored + QStringLiteral("Failed to create visit;)"),
                                kIgnored + QStringLiteral("Failed to bookout visit;)")};
    const QString kRescan = kIgnored + QStringLiteral("rescanned within 20 seconds)");
    QMap<QString, qint32> visitorNamed;
    for (const Row& r : rows(QStringLiteral("SELECT VisitorID, 0, VisitorName FROM Visitors")))
        visitorNamed[r.mode] = r.visitId;
    static const QRegularExpression fromBooking(QStringLiteral("^Badge '(.*?) - [^']*' \\(Logged IN from a BOOKING\\)$"));
    int stationRefusalLines = 0;
    QMap<QString, int> stationReasons;
    QMap<qint32, int> stationBookingSignIns; // visitor -> sign-ins from a booking
    for (std::size_t i = 0; i < stationHistory.size(); ++i) {
        for (const QString& text : stationHistory[i]) {
            if (text.startsWith(QLatin1String("Scanned")) || text.startsWith(QLatin1String("Problem"))) {
                if (text == kRescan)
                    continue;
                ++stationRefusalLines;
                stationReasons[text] += 1;
                // While the server is away a station may only say so, or
                // that it could not check or save for want of it.
                const bool away = restarts()
                    && (serverAwayText(text) || text == QLatin1String("Problem checking visits"));
                if (!explained.contains(text) && !away)
                    untrue << QStringLiteral("station %1 answered NAK: %2").arg(i + 1).arg(text);
            } else if (const QRegularExpressionMatch m = fromBooking.match(text); m.hasMatch()) {
                const qint32 visitor = visitorNamed.value(m.captured(1));
                if (visitor <= 0)
                    unexpected << QStringLiteral("station %1 signed in from a booking a badge of no known visitor: %2")
                                      .arg(i + 1).arg(text);
                stationBookingSignIns[visitor] += 1;
            }
        }
    }
    if (stationCount > 0 && stationRefusalLines != stations.naks)
        unexpected << QStringLiteral("the stations answered NAK %1 times but described %2 refusals")
                          .arg(stations.naks).arg(stationRefusalLines);
    QMap<qint32, int> deskBookingSignIns; // visitor -> sign-ins from a booking at a desk
    for (const DeskSignIn& sIn : reports.signIns)
        if (sIn.bookingId > 0)
            for (auto it = bookingOfVisitor.cbegin(); it != bookingOfVisitor.cend(); ++it)
                if (it.value() == sIn.bookingId)
                    deskBookingSignIns[it.key()] += 1;
    for (auto it = stationBookingSignIns.cbegin(); it != stationBookingSignIns.cend(); ++it) {
        if (!bookingOfVisitor.contains(it.key()))
            unexpected << QStringLiteral("a station signed visitor %1 in from a booking she did not have").arg(it.key());
        else if (it.value() + deskBookingSignIns.value(it.key()) > 1)
            duplicated << QStringLiteral("booking %1 turned into %2 visits, %3 of them at a station")
                              .arg(bookingOfVisitor.value(it.key()))
                              .arg(it.value() + deskBookingSignIns.value(it.key()))
                              .arg(it.value());
    }
    QStringList reasonFigures;
    for (auto it = stationReasons.cbegin(); it != stationReasons.cend(); ++it)
        reasonFigures << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());

    int autologouts = 0;
    for (const Row& r : history)
        if (r.mode == QLatin1String("L"))
            ++autologouts;
    int pastLeave = 0;
    for (const DeskSignIn& s : reports.signIns)
        pastLeave += s.leavePast ? 1 : 0;

    const qint64 stationScans = std::accumulate(stations.scans.begin(), stations.scans.end(), qint64(0));
    const QString figures =
        QStringLiteral("RELIABILITY engine=%1 processes=%2 operations=%3 signins=%4 signouts=%5 autologouts=%6 refusals=%7 "
                       "lock_errors=%8 lost=%9 duplicated=%10 usage_mismatch=%11 untrue_refusals=%12 housekeeping=%13 "
                       "one_open_visit_refusals=%14 seconds=%15 seed=%16 desks=%17 stations=%18 station_acks=%19 "
                       "station_naks=%20 station_repeats=%21")
            .arg(engineName())
            .arg(desks + stationCount)
            .arg(qint64(reports.signIns.size() + reports.bookouts.size() + reports.refusals.size()) + stationScans)
            .arg(qint64(reports.signIns.size()) + stationSignIns)
            .arg(qint64(reports.bookouts.size()) + stationSignOuts)
            .arg(autologouts)
            .arg(refusals + stations.naks)
            .arg(lockErrors.size())
            .arg(lost.size())
            .arg(duplicated.size())
            .arg(usageMismatch.size())
            .arg(untrue.size())
            .arg(reports.housekeeping)
            .arg(oneOpenVisitRefusals)
            .arg(seconds)
            .arg(seed)
            .arg(desks)
            .arg(stationCount)
            .arg(stations.acks)
            .arg(stations.naks)
            .arg(stations.repeats);
    QStringList figureLines{figures};
    if (!reasonFigures.isEmpty())
        figureLines << QStringLiteral("RELIABILITY station_nak_reasons: ") + reasonFigures.join(QStringLiteral("; "));
    writeFigures(QStringLiteral("desks-") + engineName(), figureLines);

    EXPECT_TRUE(lost.isEmpty()) << lost.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(duplicated.isEmpty()) << duplicated.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(usageMismatch.isEmpty()) << usageMismatch.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lockErrors.isEmpty()) << lockErrors.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(untrue.isEmpty()) << untrue.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    // The run met on purpose: desks were refused, and the housekeeping booked
    // out the visits whose leave had passed.
    EXPECT_GT(refusals, 0) << "the desks never met on one visitor";
    if (pastLeave > 0 && reports.housekeeping > 0) {
        EXPECT_GT(autologouts, 0) << "no visit was booked out by the housekeeping";
    }
    // After the server's return every desk and every station worked again
    // within a few seconds: each desk's first done operation, each station's
    // first ACK after its first scan since.
    if (restarts() && stations.back > 0) {
        constexpr qint64 kFewSecondsMs = 10000;
        QMap<int, qint64> firstBack; // desk -> its first outcome after the return
        const auto note = [&](int desk, qint64 at) {
            if (at >= stations.back && (!firstBack.contains(desk) || at < firstBack[desk]))
                firstBack[desk] = at;
        };
        QMap<int, qint64> lastOf; // desk -> its last outcome
        for (const DeskSignIn& s : reports.signIns) {
            note(s.desk, s.at);
            lastOf[s.desk] = std::max(lastOf.value(s.desk), s.at);
        }
        for (const DeskBookout& b : reports.bookouts) {
            note(b.desk, b.at);
            lastOf[b.desk] = std::max(lastOf.value(b.desk), b.at);
        }
        for (int d = 1; d <= desks; ++d) {
            if (lastOf.value(d) < stations.back)
                continue; // it had finished before the server went away
            EXPECT_LE(firstBack.value(d) - stations.back, kFewSecondsMs) << "desk " << d << " after the server's return";
        }
        for (std::size_t i = 0; i < stations.firstAckBack.size(); ++i) {
            EXPECT_GT(stations.firstAckBack[i], 0) << "station " << i + 1 << " never signed anyone in or out again";
            if (stations.firstAckBack[i] > 0)
                EXPECT_LE(stations.firstAckBack[i] - std::max(stations.back, stations.firstSentBack[i]), kFewSecondsMs)
                    << "station " << i + 1;
        }
        std::printf("RELIABILITY desks restart: server back at +%lld ms, desks unavailable %d times\n",
                    static_cast<long long>(stations.back - epoch), reports.unavailable);
    }
    // After each cut connection too: the desk or station it hit opened the
    // data file again at its next operation.
    if (proxy_) {
        constexpr qint64 kFewSecondsMs = 10000;
        const std::vector<qint64> cutAt = proxy_->cutTimes();
        qint64 slowestBack = 0; // the longest a desk or station took to work again after a cut
        EXPECT_GE(int(cutAt.size()), 1) << "no connection was cut";
        // The booking's cut may find no booking left to turn into a visit.
        EXPECT_LE(proxy_->armed(), 1) << "cuts armed that never fell: " << proxy_->armed() << " of " << armedCuts_;
        for (qint64 t : cutAt) {
            QMap<int, qint64> firstAfter, lastOf; // desk -> its first outcome after the cut, its last outcome
            const auto note = [&](int desk, qint64 at) {
                lastOf[desk] = std::max(lastOf.value(desk), at);
                if (at >= t && (!firstAfter.contains(desk) || at < firstAfter[desk]))
                    firstAfter[desk] = at;
            };
            for (const DeskSignIn& sIn : reports.signIns)
                note(sIn.desk, sIn.at);
            for (const DeskBookout& b : reports.bookouts)
                note(b.desk, b.at);
            for (int d = 1; d <= desks; ++d) {
                if (lastOf.value(d) >= t) {
                    EXPECT_LE(firstAfter.value(d) - t, kFewSecondsMs) << "desk " << d << " after the cut at +" << t - epoch << " ms";
                    slowestBack = std::max(slowestBack, firstAfter.value(d) - t);
                }
            }
            for (std::size_t i = 0; i < stations.ackAt.size(); ++i) {
                const auto sent = std::lower_bound(stations.sentAt[i].begin(), stations.sentAt[i].end(), t);
                if (sent == stations.sentAt[i].end())
                    continue; // it had finished its scans
                const auto ack = std::lower_bound(stations.ackAt[i].begin(), stations.ackAt[i].end(), *sent);
                EXPECT_TRUE(ack != stations.ackAt[i].end() && *ack - *sent <= kFewSecondsMs)
                    << "station " << i + 1 << " after the cut at +" << t - epoch << " ms";
                if (ack != stations.ackAt[i].end())
                    slowestBack = std::max(slowestBack, *ack - *sent);
            }
        }
        // The pre-print cut at its commit failed and stored nothing; the
        // station whose reply was lost found its commit stored.
        EXPECT_GE(reports.preprintsFailed, 1) << "no pre-print met its cut";
        const int foundStored = int(stationLogLines.join(QLatin1Char('\n')).count(QLatin1String("the transaction was found committed")));
        EXPECT_GE(foundStored, 1) << "no station found its lost commit stored";
        std::printf("RELIABILITY desks cuts: %d of %d armed fell; pre-prints %d done, %d failed; station commits found "
                    "stored after a lost reply %d; working again within %lld ms of a cut\n",
                    int(cutAt.size()), armedCuts_, reports.preprints, reports.preprintsFailed, foundStored,
                    static_cast<long long>(slowestBack));
    }
    keepForReading(QStringLiteral("desks"));
}

} // namespace

GANTRO_DB_TEST_ENGINES(DesksTest);
