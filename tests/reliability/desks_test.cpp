// Several desks and scanning stations on one data file at once, drawing from
// one pool of visitors so that they meet on purpose: two desks book out one
// visit, a desk signs a visitor in while another does, the housekeeping books
// out what a desk is about to, a booking is turned into a visit at two places.
// Then the checks on the data, the reports and the error logs:
//   1 no row lost: every reported sign-in is open or in history, every
//     reported booking-out in history with its letter;
//   2 none duplicated: no visit twice in history or both open and finished,
//     no badge with two open visits, no booking turned into two visits;
//   3 the visits of the run are exactly the reported sign-ins;
//   4 each badge's use count is its starting count plus its visits of the run;
//   5 no lock error reaches an operator (box, error log);
//   6 every refusal is true: the record it names was changed by another.
// The same body runs on PostgreSQL from pg/.

#include "tests/reliability/DeskReports.h"
#include "tests/reliability/ReliabilityFixture.h"

#include <QElapsedTimer>

#include <memory>

using namespace reliability;

namespace {

class DesksTest : public ReliabilityFixture {};

TEST_P(DesksTest, DesksTogetherLoseAndDuplicateNothing)
{
    const int desks = runParameter("GANTRO_RELIABILITY_DESKS", 5, 1, 32);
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
    for (std::size_t i = 0; i < workers.size(); ++i) {
        // Generous: a desk that hangs fails the run instead of the whole suite's time.
        const bool ended = workers[i]->waitForFinished(int(std::min<qint64>(soak * 1000 + 20 * 60 * 1000, INT_MAX)));
        EXPECT_TRUE(ended) << "desk " << i + 1 << " did not finish";
        if (!ended)
            workers[i]->kill();
        workers[i]->waitForFinished(5000);
        EXPECT_EQ(workers[i]->exitStatus(), QProcess::NormalExit) << "desk " << i + 1 << " crashed";
        EXPECT_EQ(workers[i]->exitCode(), 0) << "desk " << i + 1;
    }
    const qint64 seconds = (clock.elapsed() + 500) / 1000;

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
    QMap<qint32, int> bookingUses;
    for (const DeskSignIn& s : reports.signIns)
        if (s.bookingId > 0 && ++bookingUses[s.bookingId] > 1)
            duplicated << QStringLiteral("booking %1 turned into a visit again (visit %2)").arg(s.bookingId).arg(s.visitId);

    // 3: the visits of the run are the reported sign-ins.
    int runVisits = 0;
    for (auto it = badgeOfVisit.cbegin(); it != badgeOfVisit.cend(); ++it) {
        if (it.key() <= lastVisitBefore)
            continue;
        ++runVisits;
        if (!signedIn.contains(it.key()))
            duplicated << QStringLiteral("visit %1 on badge %2 was reported by nobody").arg(it.key()).arg(it.value());
    }
    EXPECT_EQ(runVisits, int(reports.signIns.size())) << "the visits of the run against the reported sign-ins";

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

    // 5: no lock error reaches an operator.
    for (const QString& box : reports.boxes) {
        if (lockErrorPattern().match(box).hasMatch())
            lockErrors << box;
        else if (!expectedBox(box))
            unexpected << box;
    }
    int oneOpenVisitRefusals = 0;
    for (const QString& line : errorLogLines()) {
        const LoggedError e = LoggedError::parse(line);
        if (e.isLockError() || lockErrorPattern().match(line).hasMatch())
            lockErrors << line;
        else if (e.isOneOpenVisitRefusal())
            ++oneOpenVisitRefusals;
        else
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

    int autologouts = 0;
    for (const Row& r : history)
        if (r.mode == QLatin1String("L"))
            ++autologouts;
    int pastLeave = 0;
    for (const DeskSignIn& s : reports.signIns)
        pastLeave += s.leavePast ? 1 : 0;

    const QString figures =
        QStringLiteral("RELIABILITY engine=%1 processes=%2 operations=%3 signins=%4 signouts=%5 autologouts=%6 refusals=%7 "
                       "lock_errors=%8 lost=%9 duplicated=%10 usage_mismatch=%11 untrue_refusals=%12 housekeeping=%13 "
                       "one_open_visit_refusals=%14 seconds=%15 seed=%16")
            .arg(engineName())
            .arg(desks)
            .arg(qint64(reports.signIns.size() + reports.bookouts.size() + reports.refusals.size()))
            .arg(reports.signIns.size())
            .arg(reports.bookouts.size())
            .arg(autologouts)
            .arg(refusals)
            .arg(lockErrors.size())
            .arg(lost.size())
            .arg(duplicated.size())
            .arg(usageMismatch.size())
            .arg(untrue.size())
            .arg(reports.housekeeping)
            .arg(oneOpenVisitRefusals)
            .arg(seconds)
            .arg(seed);
    writeFigures(QStringLiteral("desks-") + engineName(), {figures});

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
    keepForReading(QStringLiteral("desks"));
}

} // namespace

GANTRO_DB_TEST_ENGINES(DesksTest);
