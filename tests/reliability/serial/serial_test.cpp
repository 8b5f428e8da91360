// The reader's line under noise. A seeded stream of badge scans mixed with
// junk goes to the scanning station over a pseudo-terminal: valid scans
// whose answer the driver works out from the data, junk lines, lines written
// a byte at a time or cut at random places, CR alone, LF alone and CR LF cut
// across two writes, NUL and bytes 0x80 to 0xFF, lines of 255, 256, 257 and
// 100,000 characters with and without a line end, another installation's
// codes and numbers past 32 bits, the same code again after 2 and after 10
// seconds, and bursts of up to five lines while a reply drains.
//
// What holds: every line that ends in CR LF is answered exactly once, ACK or
// NAK as predicted, in order; the data ends as the predicted sign-ins and
// sign-outs leave it (open visits, booked-out visits with their letter, use
// counts, bookings), with no visit lost or duplicated; the station neither
// stops nor logs an error nor shows a box, its history stays within its cap,
// and at the end a plain valid scan is still answered ACK.
//
// The built program runs the whole stream; the window in this process runs
// its first part, where its history and its boxes can be looked at.
//
// The seed is printed; GANTRO_FUZZ_SEED=<seed> replays a run. With
// GANTRO_SOAK_MINUTES=<m> the program's run goes on for that long. Each run
// writes its figures to <build>/test-output/reliability/serial-<engine>.txt.

#include "tests/GantroBC/StationFixture.h"
#include "tests/reliability/support/StationProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using vb::Value;

namespace {

constexpr int kReplyTimeoutMs = 30000; // a station silent this long has stopped
constexpr qint32 kInstallation = 1;

// ---- the stream -------------------------------------------------------------

// What one line ending in CR LF is answered, and what it does to the data.
struct Expected {
    StationReply reply = StationReply::Nak;
    qint32 badge = 0;          // the badge a valid scan signs in or out
    enum { None, SignIn, SignOut } effect = None;
    bool fromBooking = false;  // a sign-in that turns the badge's booking into the visit
    QByteArray line;           // the line as the station cuts it (for messages)
};

// A step of the stream: the writes in order, then the replies it is answered
// with. pauseMs: the driver waits that long after the previous reply.
struct Step {
    QString kind;
    std::vector<QByteArray> writes;
    std::vector<Expected> expected;
    int pauseMs = 0;
    int gapUs = 0; // between writes, so the station reads them apart
    // Written the moment the previous reply came, while the station is
    // still busy with it: the receive event finds it busy, and the line
    // waits for the next timer tick. Otherwise the driver waits 5 ms first,
    // as a reader's next scan comes later.
    bool atOnce = false;
};

// A badge as the driver knows it.
struct BadgeModel {
    enum Kind { Usable, Expired, NotYetValid } kind = Usable;
    bool open = false;     // has an open visit
    bool booking = false;  // carries a booking not yet turned into a visit
    QDate openDay;         // the day of the open visit: its logout time is the end of that day
    qint32 usageAtStart = 0;
    int signIns = 0, signOuts = 0, autoLogouts = 0;
    bool openAtStart = false;
};

struct Figures {
    qint64 lines = 0, acks = 0, naks = 0, signIns = 0, signOuts = 0, fromBookings = 0, refused = 0, junk = 0,
           overlong = 0, bursts = 0, atOnce = 0, repeats = 0, merged = 0, writes = 0;
};

QByteArray code(qint32 badge, qint32 site = kInstallation)
{
    return QStringLiteral("GTOB%1-%2").arg(badge, 6, 10, QLatin1Char('0')).arg(site, 6, 10, QLatin1Char('0')).toLatin1();
}

// The bytes of a line as a message can show them.
std::string shown(const QByteArray& bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size() && out.size() < 120; ++i) {
        const unsigned char c = uchar(bytes[i]);
        if (c >= 0x20 && c < 0x7f)
            out += char(c);
        else
            out += "\\x" + QByteArray::number(c, 16).rightJustified(2, '0');
    }
    if (bytes.size() > 60)
        out += "... (" + QByteArray::number(bytes.size()) + " bytes)";
    return out.toStdString();
}

// Makes the steps from the seed and the badges, predicting each answer by
// the station's rules: a line is cut at CR LF (NUL dropped; a line longer
// than the station's limit is refused unread); a code equal to the last
// examined one is not signed again right away; a known badge of this
// installation signs its holder out when it has an open visit, else in
// unless it is expired or not yet valid.
class StreamMaker {
public:
    StreamMaker(quint64 seed, std::map<qint32, BadgeModel>& badges, qint32 unknownBadge, std::function<QDate()> today)
        : random_(seed), badges_(badges), unknownBadge_(unknownBadge), today_(std::move(today))
    {
        for (const auto& [id, b] : badges_)
            ids_.push_back(id);
    }

    // The step the stream goes on with. Special steps (long lines, repeats)
    // come where the caller asks.
    Step next()
    {
        // Bursts are few: the station hands on one line per receive event or
        // timer tick, so each line after a burst's first waits for a tick.
        const int roll = pick(1000);
        Step s = roll < 7      ? burst()
            : roll < 520 ? single(QStringLiteral("scan"), scanLine())
                         : single(QStringLiteral("junk"), junkLine());
        s.atOnce = s.kind == QStringLiteral("burst") || chance(2);
        return s;
    }

    // The special steps every run carries once, in this order.
    static constexpr int kSpecials = 14;
    Step special(int index, bool realClock)
    {
        switch (index) {
        case 0: return longLine(255, true, false);
        case 1: return longLine(256, true, false);
        case 2: return longLine(257, true, false);
        case 3: return longLine(100000, true, false);
        case 4: return longLine(255, false, false);
        case 5: return longLine(256, false, false);
        case 6: return longLine(257, false, false);
        case 7: return longLine(100000, false, false);
        case 8: return longLine(255, true, true);
        case 9: return longLine(256, true, true);
        case 10: return longLine(257, true, true);
        case 11: return repeat(realClock ? 2000 : 0, QStringLiteral("again after 2 s"));
        case 12: return repeat(realClock ? 10000 : 0, QStringLiteral("again after 10 s"));
        default: return noiseBetween();
        }
    }

    // A plain valid scan of a usable badge: answered ACK.
    Step plainScan()
    {
        const qint32 id = usableBadge();
        Step s;
        s.kind = QStringLiteral("plain scan");
        const QByteArray line = code(id);
        s.writes.push_back(line + "\r\n");
        s.expected.push_back(predictValid(id, line));
        Q_ASSERT(s.expected.back().reply == StationReply::Ack);
        return s;
    }

private:
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    bool chance(int percent) { return pick(100) < percent; }

    // ---- prediction ----

    // The station remembers the last code it examined, without regard to
    // case; a line over its limit is one no later line can equal.
    void examined(const QByteArray& line) { last_ = line.toLower(); }
    void overlong() { last_ = QByteArray(); lastOverlong_ = true; }
    bool sameAsLast(const QByteArray& line) const { return !lastOverlong_ && line.toLower() == last_; }

    Expected predictJunk(const QByteArray& stationLine)
    {
        Expected e;
        e.line = stationLine;
        examined(stationLine);
        lastOverlong_ = false;
        return e;
    }

    Expected predictValid(qint32 id, const QByteArray& stationLine)
    {
        Expected e;
        e.line = stationLine;
        e.badge = id;
        lastOverlong_ = false;
        examined(stationLine);
        BadgeModel& b = badges_.at(id);
        const QDate today = today_();
        if (b.open && b.openDay < today) {
            // Past its logout time (the end of its day): the scan's visit
            // check books it out first.
            b.open = false;
            b.autoLogouts += 1;
        }
        if (b.open) {
            e.reply = StationReply::Ack;
            e.effect = Expected::SignOut;
            b.open = false;
            b.signOuts += 1;
        } else if (b.kind == BadgeModel::Usable) {
            e.reply = StationReply::Ack;
            e.effect = Expected::SignIn;
            e.fromBooking = b.booking;
            b.open = true;
            b.openDay = today;
            b.signIns += 1;
            b.booking = false;
        }
        return e;
    }

    Expected predictOverlong(const QByteArray& stationLine)
    {
        Expected e;
        e.line = stationLine;
        overlong();
        return e;
    }

    // ---- lines ----

    // A badge whose code is not the last one examined.
    qint32 anyBadge()
    {
        for (;;) {
            const qint32 id = ids_[size_t(pick(int(ids_.size())))];
            if (!sameAsLast(code(id)) && !sameAsLast(QStringLiteral("GTOB%1-%2").arg(id).arg(kInstallation).toLatin1()))
                return id;
        }
    }
    // A badge whose scan is answered ACK: a usable one, or one with an open
    // visit that is not yet overdue (an expired badge's overdue visit is
    // booked out by the check, and the sign-in that follows is refused).
    qint32 usableBadge()
    {
        for (;;) {
            const qint32 id = anyBadge();
            const BadgeModel& b = badges_.at(id);
            if (b.kind == BadgeModel::Usable || (b.open && b.openDay >= today_()))
                return id;
        }
    }

    // A line and the text the station cuts from it.
    struct Line {
        QByteArray bytes;   // as written, with its CR LF
        Expected expected;
    };

    Line scanLine()
    {
        const qint32 id = anyBadge();
        QByteArray text = code(id);
        const int form = pick(100);
        if (form < 10)
            text = "gtob" + text.mid(4);
        else if (form < 15)
            text = "GtOb" + text.mid(4);
        else if (form < 25)
            text = QStringLiteral("GTOB%1-%2").arg(id).arg(kInstallation).toLatin1();
        Line l;
        l.expected = predictValid(id, text);
        l.bytes = text;
        if (form >= 90) {
            // NUL bytes are dropped by the line: still the badge's code.
            for (int i = 0, n = 1 + pick(3); i < n; ++i)
                l.bytes.insert(pick(int(l.bytes.size()) + 1), '\0');
        }
        l.bytes += "\r\n";
        return l;
    }

    // Bytes of any value; the line they make (NUL dropped) neither holds a
    // CR LF nor starts like a badge code.
    QByteArray binary(int length)
    {
        QByteArray raw;
        char lastKept = 0;
        for (int i = 0; i < length; ++i) {
            char c = char(pick(256));
            if (c == '\n' && lastKept == '\r')
                c = 'n';
            raw += c;
            if (c != '\0')
                lastKept = c;
        }
        if (stripped(raw).toLower().startsWith("gtob") || stripped(raw).isEmpty())
            raw.prepend('#');
        return raw;
    }
    static QByteArray stripped(const QByteArray& raw)
    {
        QByteArray out = raw;
        out.replace('\0', QByteArray());
        return out;
    }

    QByteArray printable(int length)
    {
        static const char chars[] = "ABCDEFHIJKLMNOPQRSTUVWXYZabcdefhijklmnopqrstuvwxyz0123456789 -_.#/";
        QByteArray out;
        for (int i = 0; i < length; ++i)
            out += chars[pick(int(sizeof chars) - 1)];
        return out;
    }

    // A junk line: answered NAK whatever the data holds.
    Line junkLine()
    {
        const qint32 id = ids_[size_t(pick(int(ids_.size())))];
        const QByteArray six = QByteArray::number(id).rightJustified(6, '0');
        QByteArray text;
        switch (pick(20)) {
        case 0: text = printable(1 + pick(40)); break;
        case 1: text = binary(1 + pick(60)); break;
        case 2: text = binary(1 + pick(8)); break;
        case 3: text = QByteArray(); break;
        case 4: text = pick(2) ? "GTOB" : "gtob"; break;
        case 5: text = "GTOB-" + QByteArray::number(kInstallation).rightJustified(6, '0'); break;
        case 6: text = "GTOB" + six; break; // no installation part
        case 7: text = "GTOB" + six + "-"; break;
        case 8: text = "GTOB" + six + "-" + QByteArray::number(2 + pick(999998)).rightJustified(6, '0'); break;
        case 9: text = code(unknownBadge_ + pick(1000)); break;
        case 10: text = "GTOB" + QByteArray::number(4294967296LL + id) + "-000001"; break;
        case 11: text = "GTOB" + six + "-" + QByteArray::number(4294967296LL + kInstallation); break;
        case 12: text = "GTOB2147483648-000001"; break;
        case 13: text = "GTOB99999999999999999999-" + QByteArray::number(kInstallation).rightJustified(6, '0'); break;
        case 14: text = "GTOB" + six + "-0000" + QByteArray(1, pick(2) ? '\r' : '\n') + "01"; break;
        case 15: text = "GTOB00" + QByteArray(1, pick(2) ? '\r' : '\n') + six.mid(2) + "-000001"; break;
        case 16: text = "GTOB" + six + "-00000" + QByteArray(1, char(0x80 + pick(128))) + "1"; break;
        case 17: text = "GTOB" + six + "-000001x"; break;
        case 18: text = "GTOB000000-000001"; break;
        default: text = "GTOB" + six + "--1"; break;
        }
        Line l;
        l.bytes = text + "\r\n";
        l.expected = predictJunk(stripped(text));
        return l;
    }

    // How a line is written: whole, a byte at a time, cut at random places,
    // or with its CR and LF in two writes.
    void writeLine(Step& s, const QByteArray& bytes)
    {
        int how = pick(100);
        if (how >= 87 && !bytes.endsWith("\r\n"))
            how = 0;
        if (how < 55 || bytes.size() > 4096) {
            s.writes.push_back(bytes);
        } else if (how < 67) {
            for (char c : bytes)
                s.writes.push_back(QByteArray(1, c));
            s.gapUs = 300;
        } else if (how < 87) {
            std::vector<int> cuts;
            for (int i = 0, n = 1 + pick(4); i < n; ++i)
                cuts.push_back(1 + pick(int(bytes.size()) - 1));
            std::sort(cuts.begin(), cuts.end());
            int from = 0;
            for (int c : cuts) {
                if (c > from)
                    s.writes.push_back(bytes.mid(from, c - from));
                from = c;
            }
            s.writes.push_back(bytes.mid(from));
            s.gapUs = 1000;
        } else {
            s.writes.push_back(bytes.left(bytes.size() - 1)); // up to the CR
            s.writes.push_back("\n");
            s.gapUs = 20000;
        }
    }

    Step single(const QString& kind, const Line& l)
    {
        Step s;
        s.kind = kind;
        writeLine(s, l.bytes);
        s.expected.push_back(l.expected);
        return s;
    }

    // Two to five lines at once, written while the first one's reply drains.
    Step burst()
    {
        Step s;
        s.kind = QStringLiteral("burst");
        QByteArray all;
        const int n = 2 + pick(4);
        for (int i = 0; i < n; ++i) {
            const Line l = chance(50) ? scanLine() : junkLine();
            all += l.bytes;
            s.expected.push_back(l.expected);
        }
        if (chance(50)) {
            s.writes.push_back(all);
        } else {
            // Line by line, without waiting for the replies.
            qsizetype from = 0;
            for (qsizetype at = all.indexOf("\r\n"); at >= 0; at = all.indexOf("\r\n", from)) {
                s.writes.push_back(all.mid(from, at + 2 - from));
                from = at + 2;
            }
        }
        return s;
    }

    // A line of length characters: junk, or (valid) a badge code padded
    // with zeros to that length. Without its line end, the line the station
    // reads goes on with the next one, a valid scan.
    Step longLine(int length, bool withEnd, bool valid)
    {
        Step s;
        s.kind = QStringLiteral("line of %1%2%3").arg(length)
                     .arg(QLatin1String(valid ? " (a badge code)" : ""), QLatin1String(withEnd ? "" : " without a line end"));
        QByteArray text;
        qint32 id = 0;
        if (valid) {
            id = usableBadge();
            const QByteArray tail = QByteArray::number(id) + "-" + QByteArray::number(kInstallation).rightJustified(6, '0');
            text = "GTOB" + QByteArray(length - 4 - tail.size(), '0') + tail;
        } else {
            text = "X" + printable(length - 1);
        }
        const bool parsed = text.size() <= mdlGantroBCMain::ScanLineBuffer::kMaxScanLineLength;
        if (withEnd) {
            writeLine(s, text + "\r\n");
            if (!parsed)
                s.expected.push_back(predictOverlong(text));
            else if (valid)
                s.expected.push_back(predictValid(id, text));
            else
                s.expected.push_back(predictJunk(text));
            return s;
        }
        // The next line joins it: one line, too long to be read.
        writeLine(s, text);
        const qint32 next = usableBadge();
        writeLine(s, code(next) + "\r\n");
        s.expected.push_back(predictOverlong(text + code(next)));
        return s;
    }

    // A badge's code, then the same code again after pauseMs: refused
    // (within 3 seconds silently, within 20 as a rescan); the data unchanged.
    Step repeat(int pauseMs, const QString& kind)
    {
        Step first;
        const qint32 id = usableBadge();
        first.kind = kind;
        first.writes.push_back(code(id) + "\r\n");
        first.expected.push_back(predictValid(id, code(id)));
        Expected again;
        again.line = code(id);
        again.badge = id;
        pendingRepeat_ = Step{kind, {code(id) + "\r\n"}, {again}, pauseMs, 0};
        return first;
    }

public:
    // The second half of a repeat, when one is due.
    std::optional<Step> takeRepeat()
    {
        std::optional<Step> s = std::move(pendingRepeat_);
        pendingRepeat_.reset();
        return s;
    }

private:
    // A badge's code, an over-long noise line, and the same code at once:
    // the noise came between, so the code is read again.
    Step noiseBetween()
    {
        Step s;
        s.kind = QStringLiteral("a code, noise, the same code");
        const qint32 id = usableBadge();
        s.writes.push_back(code(id) + "\r\n");
        s.expected.push_back(predictValid(id, code(id)));
        const QByteArray noise = "X" + printable(400);
        s.writes.push_back(noise + "\r\n");
        s.expected.push_back(predictOverlong(noise));
        s.writes.push_back(code(id) + "\r\n");
        s.expected.push_back(predictValid(id, code(id)));
        return s;
    }

    std::mt19937_64 random_;
    std::map<qint32, BadgeModel>& badges_;
    std::vector<qint32> ids_;
    qint32 unknownBadge_;
    std::function<QDate()> today_;
    QByteArray last_;
    bool lastOverlong_ = false;
    std::optional<Step> pendingRepeat_;
};

quint64 runSeed()
{
    bool ok = false;
    const quint64 given = qEnvironmentVariable("GANTRO_FUZZ_SEED").toULongLong(&ok);
    if (ok)
        return given;
    return QRandomGenerator::global()->generate64();
}

// ---- the run -------------------------------------------------------------------

// The station the stream goes to: its line and whether it still runs.
struct StationLine {
    std::function<bool(const QByteArray&)> send;
    std::function<std::optional<StationReply>(int, QByteArray*)> reply;
    std::function<bool()> alive;
    // What the station says of its last lines, when it can be seen.
    std::function<std::string()> lately = [] { return std::string(); };
};

class SerialLineRun : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        makeData();
    }

    // Visitors and badges of every kind the station tells apart.
    void makeData()
    {
        setSystemSetting(QStringLiteral("InstallationSiteID"), Value(kInstallation));
        // Open visits of today, and stale ones of ten days ago (past their
        // logout time, the end of their day), on the station's clock.
        const QDate today = stationToday();
        const auto addMany = [&](int n, BadgeModel::Kind kind, int openDaysAgo, bool booking) {
            for (int i = 0; i < n; ++i) {
                const qint32 id = addBadge(addVisitor(QStringLiteral("Visitor %1").arg(badges.size() + 1)));
                BadgeModel b;
                b.kind = kind;
                b.open = b.openAtStart = openDaysAgo >= 0;
                b.booking = booking;
                if (b.open) {
                    b.openDay = today.addDays(-openDaysAgo);
                    addVisit(id, vb::makeDate(b.openDay.year(), b.openDay.month(), b.openDay.day()), 0, 0);
                }
                badges[id] = b;
                if (booking)
                    addBooking(id);
            }
        };
        addMany(50, BadgeModel::Usable, -1, false);
        addMany(10, BadgeModel::Usable, 0, false);
        addMany(6, BadgeModel::Usable, 10, false);
        addMany(12, BadgeModel::Usable, -1, true);
        addMany(6, BadgeModel::Expired, -1, false);
        addMany(2, BadgeModel::Expired, 0, false);
        addMany(2, BadgeModel::Expired, 10, false);
        addMany(5, BadgeModel::NotYetValid, -1, false);
        // Valid on the real clock and on the tests' fixed one.
        sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2020-01-01 00:00:00'"));
        for (const auto& [id, b] : badges) {
            if (b.kind == BadgeModel::NotYetValid)
                sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2099-01-01 00:00:00' WHERE BadgeID = %1").arg(id));
            else if (b.kind == BadgeModel::Expired && id % 2 == 0)
                sql(QStringLiteral("UPDATE Badges SET IsExpired = -1 WHERE BadgeID = %1").arg(id));
            else if (b.kind == BadgeModel::Expired)
                sql(QStringLiteral("UPDATE Badges SET ExpiresAt = '2021-01-01 00:00:00' WHERE BadgeID = %1").arg(id));
        }
        for (auto& [id, b] : badges)
            b.usageAtStart = count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(id));
        visitsAtStart = rows(QStringLiteral("Visits")) + rows(QStringLiteral("VisitsHistory"));
        unknownBadge = lastKey(QStringLiteral("BadgeID"), QStringLiteral("Badges")) + 1000;
    }

    // The day on the clock the station runs on: the real one for the built
    // program, the tests' fixed one for the window here.
    virtual QDate stationToday() const { return QDate::currentDate(); }

    void addBooking(qint32 badgeId)
    {
        mdlGantroEntities::BookingEntity b = mdlGantroEntities::BookingEntityInit();
        b.Valid = true;
        b.BadgeID = badgeId;
        b.Visitor.ID = scalar(QStringLiteral("SELECT VisitorID FROM Badges WHERE BadgeID = %1").arg(badgeId));
        b.BookedDate = Value(at(2026, 12, 17));
        b.BookedSite.ID = Value(1);
        b.VisitType.ID = Value(2);
        b.Created = deskStamp();
        const mdlGantroEntities::BookingEntity made = mdlGantroEntities::BookingEntityCreate(conn, b);
        ASSERT_FALSE(made.Failed);
    }

    // Sends the stream; false once the station stopped answering as predicted.
    bool drive(StationLine& station, StreamMaker& maker, qint64 lineBudget, int soakMinutes, bool realClock)
    {
        QElapsedTimer soak;
        soak.start();
        // The special steps at places of the seed's choosing in the first
        // part of the run; a soak has them again in each stretch of its
        // length.
        std::mt19937_64 places(seed ^ 0x5eedULL);
        std::vector<qint64> at;
        size_t special = 0;
        const auto placeSpecials = [&](qint64 from) {
            at.clear();
            special = 0;
            for (int i = 0; i < StreamMaker::kSpecials; ++i)
                at.push_back(from + qint64(std::uniform_int_distribution<qint64>(1, std::max<qint64>(2, lineBudget * 3 / 4))(places)));
            std::sort(at.begin(), at.end());
        };
        placeSpecials(0);
        for (qint64 step = 0;; ++step) {
            if (soakMinutes > 0 && special == at.size())
                placeSpecials(step);
            const bool more = soakMinutes > 0 ? soak.elapsed() < qint64(soakMinutes) * 60000 : figures.lines < lineBudget;
            if (!more)
                break;
            Step s = special < at.size() && step >= at[special] ? maker.special(int(special++), realClock) : maker.next();
            if (!run(station, s))
                return false;
            if (std::optional<Step> again = maker.takeRepeat()) {
                figures.repeats += 1;
                if (!run(station, *again))
                    return false;
            }
        }
        Step last = maker.plainScan();
        return run(station, last);
    }

    bool run(StationLine& station, const Step& s)
    {
        if (s.pauseMs > 0)
            QThread::msleep(ulong(s.pauseMs));
        else if (!s.atOnce)
            QThread::usleep(5000);
        for (size_t i = 0; i < s.writes.size(); ++i) {
            lastSent = s.writes[i];
            lastKind = s.kind;
            if (!station.send(s.writes[i])) {
                ADD_FAILURE() << "the station stopped reading; last sent (" << s.kind.toStdString()
                              << "): " << shown(lastSent) << " (seed " << seed << ")";
                return false;
            }
            figures.writes += 1;
            if (s.gapUs > 0 && i + 1 < s.writes.size())
                QThread::usleep(ulong(s.gapUs));
        }
        if (s.kind == QStringLiteral("burst"))
            figures.bursts += 1;
        else if (s.atOnce)
            figures.atOnce += 1;
        for (const Expected& e : s.expected) {
            QByteArray garbage;
            const std::optional<StationReply> got = station.reply(kReplyTimeoutMs, &garbage);
            figures.lines += 1;
            if (!got) {
                if (!garbage.isEmpty())
                    ADD_FAILURE() << "the station answered " << shown(garbage) << " to " << shown(e.line)
                                  << " (" << s.kind.toStdString() << ", seed " << seed << ")";
                else
                    ADD_FAILURE() << "the station was silent for " << kReplyTimeoutMs / 1000 << " s; last line sent ("
                                  << lastKind.toStdString() << "): " << shown(lastSent)
                                  << (station.alive() ? "" : "; the station has ended") << " (seed " << seed << ")";
                return false;
            }
            if (*got != e.reply) {
                ADD_FAILURE() << "line " << figures.lines << " (" << s.kind.toStdString() << ") " << shown(e.line)
                              << ": answered " << stationReplyName(*got) << ", expected " << stationReplyName(e.reply)
                              << " (seed " << seed << ")" << station.lately();
                return false;
            }
            if (*got == StationReply::Ack)
                figures.acks += 1;
            else
                figures.naks += 1;
            if (e.effect == Expected::SignIn)
                figures.signIns += 1;
            if (e.fromBooking)
                figures.fromBookings += 1;
            else if (e.effect == Expected::SignOut)
                figures.signOuts += 1;
            else if (e.badge > 0)
                figures.refused += 1;
            else if (e.line.size() > mdlGantroBCMain::ScanLineBuffer::kMaxScanLineLength)
                figures.overlong += 1;
            else
                figures.junk += 1;
        }
        if (s.kind.contains(QStringLiteral("without a line end")))
            figures.merged += 1;
        return true;
    }

    // The data as the predicted sign-ins and sign-outs leave it.
    void checkData()
    {
        qint64 signIns = 0;
        for (const auto& [id, b] : badges) {
            SCOPED_TRACE(QStringLiteral("badge %1").arg(id).toStdString());
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(id)), b.open ? 1 : 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE BadgeID = %1 AND BookoutMode = 'S'").arg(id)),
                      b.signOuts);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE BadgeID = %1 AND BookoutMode = 'L'").arg(id)),
                      b.autoLogouts);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE BadgeID = %1 AND BookoutMode NOT IN ('S', 'L')").arg(id)), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(id)),
                      b.usageAtStart + b.signIns);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BadgeID = %1").arg(id)), b.booking ? 1 : 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1 AND CreatedBy <> 'Barcode'").arg(id)),
                      b.open && b.openAtStart && b.signIns == 0 ? 1 : 0);
            signIns += b.signIns;
        }
        // Nothing lost, nothing twice.
        EXPECT_EQ(rows(QStringLiteral("Visits")) + rows(QStringLiteral("VisitsHistory")), visitsAtStart + signIns);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT VisitID FROM VisitsHistory GROUP BY VisitID "
                                       "HAVING COUNT(*) > 1) twice")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE VisitID IN (SELECT VisitID FROM VisitsHistory)")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT BadgeID FROM Visits GROUP BY BadgeID "
                                       "HAVING COUNT(*) > 1) twice")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID > %1").arg(unknownBadge - 1000)), 0);
    }

    std::string engine() const { return isPg() ? "postgresql" : "sqlite"; }

    void writeFigures(const QString& part, qint64 ms)
    {
        const QString line = QStringLiteral("RELIABILITY part=%1 engine=%2 seed=%3 lines=%4 acks=%5 naks=%6 signins=%7 "
                                            "from_bookings=%8 signouts=%9 refused=%10 junk=%11 overlong=%12 merged=%13 "
                                            "bursts=%14 at_once=%15 repeats=%16 writes=%17 seconds=%18")
                                 .arg(part, QString::fromStdString(engine()))
                                 .arg(seed)
                                 .arg(figures.lines)
                                 .arg(figures.acks)
                                 .arg(figures.naks)
                                 .arg(figures.signIns)
                                 .arg(figures.fromBookings)
                                 .arg(figures.signOuts)
                                 .arg(figures.refused)
                                 .arg(figures.junk)
                                 .arg(figures.overlong)
                                 .arg(figures.merged)
                                 .arg(figures.bursts)
                                 .arg(figures.atOnce)
                                 .arg(figures.repeats)
                                 .arg(figures.writes)
                                 .arg(double(ms) / 1000.0, 0, 'f', 1);
        std::printf("%s\n", qPrintable(line));
        QFile f(testOutputDir(QStringLiteral("reliability")) + QStringLiteral("/%1-%2.txt").arg(part, QString::fromStdString(engine())));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(line.toUtf8() + '\n');
    }

    quint64 seed = runSeed();
    std::map<qint32, BadgeModel> badges;
    qint32 unknownBadge = 0;
    qint64 visitsAtStart = 0;
    Figures figures;
    QByteArray lastSent;
    QString lastKind;
};

class SerialLineWindowRun : public SerialLineRun {
protected:
    QDate stationToday() const override { return fixedNow().date(); }
};

// The built program on its own line: the whole stream.
TEST_P(SerialLineRun, TheBuiltStationAnswersEveryLineAsItsDataSays)
{
    std::printf("serial line seed %llu (GANTRO_FUZZ_SEED=%llu replays it)\n", (unsigned long long)seed,
                (unsigned long long)seed);
    StationOptions options;
    options.dataFolder = dataFolder();
    if (isPg())
        options.databasePassword = password();
    StationProcess station(options);
    ASSERT_TRUE(station.start()) << station.error().toStdString();
    StationLine line{[&](const QByteArray& b) { return station.send(b); },
                     [&](int ms, QByteArray* garbage) {
                         const auto r = station.nextReply(ms);
                         if (!r && garbage)
                             *garbage = station.garbage();
                         return r;
                     },
                     [&] { return station.running(); }};

    const int soakMinutes = qEnvironmentVariableIntValue("GANTRO_SOAK_MINUTES");
    StreamMaker maker(seed, badges, unknownBadge, [] { return QDate::currentDate(); });
    QElapsedTimer took;
    took.start();
    const bool answered = drive(line, maker, 3000, soakMinutes, true);
    const qint64 ms = took.elapsed();

    EXPECT_TRUE(station.running()) << "the station ended: " << station.output().toStdString();
    EXPECT_TRUE(station.stop()) << "exit status " << station.exitStatus() << ", code " << station.exitCode() << ": "
                                << station.output().toStdString();
    EXPECT_EQ(station.errorLogLines(), QStringList()) << "(seed " << seed << ")";
    if (answered)
        checkData();
    writeFigures(QStringLiteral("serial"), ms);
}

// The window in this process: the first part of the stream, with the
// history and the boxes in sight. The clock stands still here, so a code
// repeated at once is always within the station's first window.
TEST_P(SerialLineWindowRun, TheWindowKeepsItsHistoryWithinItsCapAndShowsNoBox)
{
    std::printf("serial line seed %llu (GANTRO_FUZZ_SEED=%llu replays it)\n", (unsigned long long)seed,
                (unsigned long long)seed);
    scanning();
    ASSERT_TRUE(window->scanState().Scanning);
    StationLine line{[&](const QByteArray& b) { return pty.send(b); },
                     [&](int ms, QByteArray* garbage) { return takeStationReply(pty, ms, garbage); },
                     [] { return true; }};
    line.lately = [&] {
        return "\nthe history, newest first:\n" + window->historyLines().mid(0, 6).join(QLatin1Char('\n')).toStdString();
    };
    StreamMaker maker(seed, badges, unknownBadge, [] { return fixedNow().date(); });
    // Past the history's cap: with every scan reported, each examined line
    // but a dropped repeat writes a line.
    const bool answered = drive(line, maker, mdlGantroBCMain::kHistoryMaxLines + 200, 0, false);

    EXPECT_LE(window->historyLines().size(), mdlGantroBCMain::kHistoryMaxLines);
    EXPECT_GE(window->historyLines().size(), mdlGantroBCMain::kHistoryMaxLines - 1) << "the stream filled the history";
    for (const ui::PromptRecord& r : prompts.records())
        ADD_FAILURE() << "a box: " << r.text.toStdString();
    for (const QString& l : window->historyLines())
        EXPECT_FALSE(l.contains(QStringLiteral("Error#")) || l.contains(QStringLiteral("Failed"))) << l.toStdString();
    if (answered)
        checkData();
}

} // namespace

GANTRO_DB_TEST_ENGINES(SerialLineRun);
GANTRO_DB_TEST_ENGINES(SerialLineWindowRun);
