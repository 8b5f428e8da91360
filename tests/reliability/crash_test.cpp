// A desk killed in the middle of its saves. One desk signs in visitors 1 to
// 1,000 in turn through the visit dialog; the driver kills it with SIGKILL at
// a random moment after one of its "begin k" lines and starts it again, and
// the new desk carries on with the first visitor not reported saved (when
// the save in flight had landed, the desk's own "Visitor is already logged"
// says so). The kill points are spread over the save: some before the
// transaction, some inside it, some after its commit. Then:
//   - SQLite's integrity check answers "ok";
//   - every visitor has exactly one open visit, on the one new badge of hers,
//     counted once: a killed save left no badge, visit or count behind.
// The seed and the kill points are printed; GANTRO_RELIABILITY_SEED replays
// the choice of kill points. The same body runs on PostgreSQL from pg/.

#include "tests/reliability/ReliabilityFixture.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>

using namespace reliability;

namespace {

class CrashTest : public ReliabilityFixture {
protected:
    // One desk started from visitor `from`, its output read line by line.
    struct Desk {
        QProcess process;
        QByteArray pending;

        std::optional<QString> nextLine(int waitMs)
        {
            QElapsedTimer t;
            t.start();
            while (true) {
                const int nl = pending.indexOf('\n');
                if (nl >= 0) {
                    const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
                    pending.remove(0, nl + 1);
                    return line;
                }
                if (process.state() == QProcess::NotRunning) {
                    pending += process.readAllStandardOutput();
                    if (pending.indexOf('\n') >= 0)
                        continue;
                    return std::nullopt;
                }
                if (t.elapsed() > waitMs)
                    return std::nullopt;
                if (process.waitForReadyRead(50))
                    pending += process.readAllStandardOutput();
            }
        }
    };

    void start(Desk& desk, int from)
    {
        desk.process.setProcessEnvironment(workerEnvironment());
        desk.process.setReadChannel(QProcess::StandardOutput);
        desk.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        desk.process.start(QStringLiteral(GANTRO_DESK_WORKER),
                           {QStringLiteral("--data"), dataFile(), QStringLiteral("--pool"), workPath(QStringLiteral("pool.txt")),
                            QStringLiteral("--report"), workPath(QStringLiteral("crash-desk.txt")), QStringLiteral("--log"),
                            logFolder(), QStringLiteral("--crash"), QStringLiteral("--from"), QString::number(from)});
        ASSERT_TRUE(desk.process.waitForStarted(10000));
    }

    bool integrityOk(QString* answer)
    {
        if (!isPg()) {
            auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, QStringLiteral("PRAGMA integrity_check"),
                                                               mdlWyADOUtils::WyADOCursorClientStatic, false);
            if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, true)) {
                *answer = QStringLiteral("unreadable");
                return false;
            }
            *answer = vb::CStr(rs->value(0));
            return *answer == QLatin1String("ok");
        }
        // PostgreSQL has no such check; its transactions are what is proved
        // below (all or nothing per visitor).
        *answer = QStringLiteral("n/a");
        return true;
    }
};

TEST_P(CrashTest, AKilledSaveLeavesAllOrNothing)
{
    const qint64 soak = soakSeconds();
    const int visitors = soak > 0 ? int(std::clamp<qint64>(soak * 80, 1000, 1000000))
                                  : runParameter("GANTRO_RELIABILITY_CRASH_VISITORS", 1000, 10, 1000000);
    const int kills = soak > 0 ? INT_MAX : runParameter("GANTRO_RELIABILITY_KILLS", 30, 1, 100000);
    const quint32 seed = runSeed();
    std::mt19937 rng(seed);
    std::printf("RELIABILITY crash seed=%u (GANTRO_RELIABILITY_SEED replays the kill points)\n", seed);

    ReliabilityPool pool;
    try {
        pool = makeInstallation(visitors, false);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(pool.save(workPath(QStringLiteral("pool.txt"))));

    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = soak > 0 ? soak * 1000 : -1;
    int next = 1;             // the first visitor not reported saved
    int killed = 0, landed = 0, notLanded = 0, already = 0, restarts = 0;
    QStringList killPoints;
    double meanSaveUs = 20000; // learnt from the desk's own begin/saved lines
    int measured = 0;
    bool lastLanded = false;

    // Soaking, the run stops at the deadline, its last desk killed: the
    // visitors from `next` on were never saved (the one in flight may have been).
    while (next <= visitors && (deadline < 0 || clock.elapsed() < deadline)) {
        Desk desk;
        start(desk, next);
        if (HasFatalFailure())
            return;
        ++restarts;
        // Where this run dies: one of the next visitors (not the first when
        // the last kill landed: that save is done, and the desk only says
        // so), and a moment from the "begin" line to a little past the usual
        // save's end.
        const int lowest = lastLanded ? next + 1 : next;
        const bool killThisOne = killed < kills && lowest <= visitors;
        const int target = killThisOne
            ? lowest + std::uniform_int_distribution<int>(0, std::max(0, std::min(visitors - lowest, 60)))(rng)
            : -1;
        const int delayUs = std::uniform_int_distribution<int>(0, int(meanSaveUs * 1.2))(rng);
        QElapsedTimer saveTime;
        bool killedNow = false;
        while (true) {
            const std::optional<QString> line = desk.nextLine(120000);
            if (!line)
                break;
            const QStringList w = line->split(QLatin1Char(' '));
            if (w.size() < 2)
                continue;
            const int k = w[1].toInt();
            if (w[0] == QLatin1String("begin")) {
                saveTime.start();
                if (k == target) {
                    QThread::usleep(ulong(delayUs));
                    ::kill(pid_t(desk.process.processId()), SIGKILL);
                    killedNow = true;
                    desk.process.waitForFinished(10000);
                    ++killed;
                    // Landed or not: the data says.
                    const qint32 open = scalar(QStringLiteral("SELECT COUNT(*) FROM Visits AS V INNER JOIN Badges AS B "
                                                              "ON V.BadgeID = B.BadgeID WHERE B.VisitorID = %1")
                                                   .arg(pool.visitors[std::size_t(k - 1)].visitorId));
                    (open > 0 ? landed : notLanded) += 1;
                    lastLanded = open > 0;
                    killPoints << QStringLiteral("%1@%2us:%3").arg(k).arg(delayUs).arg(open > 0 ? QStringLiteral("landed")
                                                                                           : QStringLiteral("lost"));
                    break;
                }
            } else if (w[0] == QLatin1String("saved") || w[0] == QLatin1String("already")) {
                if (w[0] == QLatin1String("already"))
                    ++already;
                if (saveTime.isValid()) {
                    meanSaveUs = (meanSaveUs * measured + double(saveTime.nsecsElapsed()) / 1000.0) / (measured + 1);
                    measured = std::min(measured + 1, 200);
                }
                ASSERT_EQ(k, next) << "the desk saved out of turn";
                next = k + 1;
            } else if (w[0] == QLatin1String("refused")) {
                ADD_FAILURE() << "visitor " << k << " was refused; see " << workPath(QStringLiteral("crash-desk.txt")).toStdString();
                next = visitors + 1;
                break;
            }
        }
        if (!killedNow) {
            desk.process.waitForFinished(120000);
            if (next <= visitors) {
                ADD_FAILURE() << "the desk stopped at visitor " << next << " without being killed";
                break;
            }
            EXPECT_EQ(desk.process.exitCode(), 0);
        }
    }
    const qint64 seconds = (clock.elapsed() + 500) / 1000;

    // ---- the data after the run -------------------------------------------------------------
    QString integrity;
    const bool intact = integrityOk(&integrity);
    QStringList broken;
    QMap<qint32, QList<qint32>> badgesOf; // visitor -> badges
    QMap<qint32, qint32> usageOf;
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT BadgeID, VisitorID, UsageCount FROM Badges"),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, false));
        while (!rs->eof()) {
            const qint32 badge = mdlWyBaseNumberUtils::NumToLong(rs->value(0));
            badgesOf[mdlWyBaseNumberUtils::NumToLong(rs->value(1))] << badge;
            usageOf[badge] = mdlWyBaseNumberUtils::NumToLong(rs->value(2));
            rs->moveNext();
        }
    }
    QMap<qint32, int> visitsOnBadge;
    for (const Row& r : rows(QStringLiteral("SELECT VisitID, BadgeID FROM Visits")))
        visitsOnBadge[r.badgeId] += 1;
    for (std::size_t i = 0; i < pool.visitors.size(); ++i) {
        const ReliabilityPool::Visitor& v = pool.visitors[i];
        const QList<qint32> badges = badgesOf.value(v.visitorId);
        const int k = int(i) + 1;
        // Never tried (a soak that stopped first), or the save in flight at
        // the last kill: all or nothing.
        if (k > next || (k == next && badges.isEmpty())) {
            if (!badges.isEmpty())
                broken << QStringLiteral("visitor %1, never saved, has %2 badges").arg(v.visitorId).arg(badges.size());
            continue;
        }
        if (badges.size() != 1) {
            broken << QStringLiteral("visitor %1 has %2 badges").arg(v.visitorId).arg(badges.size());
            continue;
        }
        if (visitsOnBadge.value(badges.first()) != 1)
            broken << QStringLiteral("visitor %1 has %2 open visits").arg(v.visitorId).arg(visitsOnBadge.value(badges.first()));
        if (usageOf.value(badges.first()) != 1)
            broken << QStringLiteral("visitor %1's badge counts %2 uses").arg(v.visitorId).arg(usageOf.value(badges.first()));
    }
    const int history = scalar(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory"));
    int withBadge = 0;
    for (const ReliabilityPool::Visitor& v : pool.visitors)
        withBadge += badgesOf.value(v.visitorId).isEmpty() ? 0 : 1;
    const int strayBadges = scalar(QStringLiteral("SELECT COUNT(*) FROM Badges")) - withBadge;

    writeFigures(QStringLiteral("crash-") + engineName(),
                 {QStringLiteral("RELIABILITY part=crash engine=%1 visitors=%2 kills=%3 landed=%4 lost_in_flight=%5 "
                                 "already_logged=%6 restarts=%7 integrity=%8 broken=%9 stray_badges=%10 seconds=%11 seed=%12")
                      .arg(engineName())
                      .arg(visitors)
                      .arg(killed)
                      .arg(landed)
                      .arg(notLanded)
                      .arg(already)
                      .arg(restarts)
                      .arg(integrity)
                      .arg(broken.size())
                      .arg(std::max(0, strayBadges))
                      .arg(seconds)
                      .arg(seed),
                  QStringLiteral("CRASH kill points (visitor@delay after its begin line:outcome): ") + killPoints.join(QLatin1Char(' '))});

    EXPECT_TRUE(intact) << integrity.toStdString();
    EXPECT_TRUE(broken.isEmpty()) << broken.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(strayBadges, 0) << "a killed save left a badge behind";
    EXPECT_EQ(history, 0);
    EXPECT_GT(killed, 0);
    keepForReading(QStringLiteral("crash"));
}

} // namespace

GANTRO_DB_TEST_ENGINES(CrashTest);
