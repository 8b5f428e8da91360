// Scans over a pseudo-terminal on a real data file, on SQLite here and on
// PostgreSQL from pg/, the clock fixed at Thursday 17 December 2026, 10:30:
// the refusals, the sign-out, the three kinds of sign-in, expired and not yet
// valid badges, the 3 and 20 second windows, the overdue visit, the 25-scan
// summary, the sign-in that cannot delete its booking, the notice to the main
// program and random noise on the line.

#include "tests/GantroBC/StationFixture.h"

#include "GantroBC/ScanLines.h"
#include "GantroBC/mdlGantroBCScan.h"
#include "platform/vb/Format.h"
#include "base/mdlWyBaseDateUtils.h"
#include "Gantro/common/GantroVisitLogouts.h"

#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/PromptHold.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mdlGantroEntities;
using mdlGantroBCMain::frmGantroBC;
using vb::Value;

namespace {

class StationScanTest : public StationFixture {
protected:
    qint32 badgeOf(const QString& visitor) { return addBadge(addVisitor(visitor)); }

    BadgeEntity badge(qint32 id) { return BadgeEntityGet(conn, id, false); }

    // A booking of the badge's visitor for today with host, function, type and site.
    qint32 addBooking(qint32 badgeId, qint32 host, qint32 func, qint32 visitType, qint32 site)
    {
        const BadgeEntity b = badge(badgeId);
        sql(QStringLiteral("INSERT INTO Bookings (VisitorID, BadgeID, BookedDate, BookedSiteID, HostID, FuncID, VTID, "
                           "CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (%1, %2, '2026-12-17 00:00:00', %3, %4, "
                           "%5, %6, '2026-12-01 09:00:00', 'desk1', '2026-12-01 09:00:00', 'desk1')")
                .arg(vb::CStr(b.Visitor.ID))
                .arg(badgeId)
                .arg(site)
                .arg(host)
                .arg(func)
                .arg(visitType));
        return lastKey(QStringLiteral("BookingID"), QStringLiteral("Bookings"));
    }
    qint32 addRow(const QString& table, const QString& key, const QString& columns, const QString& values)
    {
        sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, values));
        return lastKey(key, table);
    }
    qint32 addHost(const QString& name)
    {
        return addRow("Hosts", "HostID", "EmployeeID", QString::number(addEmployee(name)));
    }
    qint32 addFunction(const QString& name) { return addRow("Functions", "FuncID", "FunctionName", text(name)); }
    qint32 addSite(const QString& name) { return addRow("Sites", "SiteID", "SiteName", text(name)); }
    qint32 usage(qint32 badgeId) { return badge(badgeId).UsageCount; }
    qint32 openVisit(qint32 badgeId)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badgeId));
    }
    VisitEntity visitOf(qint32 badgeId)
    {
        return mdlGantroBCMain::VisitEntityGetByBadgeID(conn, badgeId, false);
    }
};

TEST_P(StationScanTest, RefusalsAreAnsweredNakAndDescribed)
{
    struct Case {
        QByteArray line;
        const char* history; // nullptr: no line
        bool beep;
        bool flash;
    };
    const qint32 known = badgeOf(QStringLiteral("Ann Example"));
    const Case cases[] = {
        {"TEST", "Scanned illegal barcode", true, false},
        {"", "Scanned illegal barcode", true, false},
        {"GTOB", "Scanned illegal barcode (badge ID)", true, true},
        {"GTOBabc-000001", "Scanned illegal barcode (badge ID)", true, true},
        {"GTOB99999999999-000001", "Scanned illegal barcode (badge ID)", true, true},
        {"GTOB000123", "Scanned illegal barcode (Reg.site ID)", true, true},
        {"GTOB000123-", "Scanned illegal barcode (Reg.site ID)", true, true},
        {"GTOB000123-000002", "Scanned barcode from another installation", true, true},
        {"GTOB000999-000001", "Scanned unknown badge", true, true},
        {QByteArray(300, 'A'), "Scanned illegal barcode", true, false},
        // A blank in a number part is no digit: the known badge is not read.
        {"GTOB " + barcode(known).mid(4), "Scanned illegal barcode (badge ID)", true, true},
        {barcode(known) + " ", "Scanned illegal barcode (Reg.site ID)", true, true},
        {barcode(known).replace('-', " -"), "Scanned illegal barcode (badge ID)", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.left(40).toStdString());
        clock.advance(60);
        EXPECT_EQ(scan(c.line), nakReply());
        EXPECT_EQ(newTexts(), QStringList{QString::fromLatin1(c.history)});
        EXPECT_EQ(beeps - beepsBefore, c.beep ? 1 : 0);
        EXPECT_EQ(flashes - flashesBefore, c.flash ? 1 : 0);
    }
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(usage(known), 0);
    EXPECT_EQ(window->goodScanCount(), 0);
    // The prefix in lower case is a badge's.
    clock.advance(60);
    EXPECT_EQ(scan(barcode(known).toLower()), ackReply());
}

TEST_P(StationScanTest, AnOpenVisitIsSignedOutAsScannedByBarcode)
{
    const qint32 b = badgeOf(QStringLiteral("Ann Example"));
    const qint32 v = addVisit(b, at(2026, 12, 17), 9, 0);
    NoticeListener listener;
    ASSERT_TRUE(listener.listening());

    EXPECT_EQ(scan(barcode(b)), ackReply());
    EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Badge '") + BadgeEntityDescribe(badge(b))
                                      + QStringLiteral("' (Logged OUT)")});
    EXPECT_EQ(beeps - beepsBefore, 0);
    EXPECT_EQ(flashes - flashesBefore, 0);
    EXPECT_EQ(openVisit(b), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1 AND BookoutMode = 'S' "
                                   "AND CreatedBy = 'Barcode'")
                        .arg(v)),
              1);
    EXPECT_EQ(listener.count(), 1) << "the main program is told";
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(window->goodScanCount(), 1);
}

TEST_P(StationScanTest, SignInTakesItsDetailsFromTheBookingThenTheLastVisitThenTheBadge)
{
    const qint32 host = addHost(QStringLiteral("Hal Host")), func = addFunction(QStringLiteral("Audit"));
    const qint32 site = addSite(QStringLiteral("Annex"));

    // From the booking: its details, the booking gone, the use counted.
    const qint32 booked = badgeOf(QStringLiteral("Bob Booked"));
    const qint32 booking = addBooking(booked, host, func, 1, site);
    EXPECT_EQ(scan(barcode(booked)), ackReply());
    EXPECT_EQ(newTexts().value(0), QStringLiteral("Badge '") + BadgeEntityDescribe(badge(booked))
                                       + QStringLiteral("' (Logged IN from a BOOKING)"));
    VisitEntity v = visitOf(booked);
    ASSERT_TRUE(v.Loaded);
    EXPECT_EQ(v.Host.ID, Value(host));
    EXPECT_EQ(v.Function.ID, Value(func));
    EXPECT_EQ(v.VisitSite.ID, Value(site));
    EXPECT_EQ(v.Created.By, Value(QStringLiteral("Barcode")));
    EXPECT_EQ(vb::CDate(v.DateIn), at(2026, 12, 17));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(booking)), 0);
    EXPECT_EQ(usage(booked), 1);

    // From the last finished visit (of two, the later one's details).
    const qint32 returning = badgeOf(QStringLiteral("Rita Return"));
    const qint32 earlierHost = addHost(QStringLiteral("Early Host"));
    for (const qint32 h : {earlierHost, host}) {
        VisitEntity past = VisitEntityInit();
        past.Valid = true;
        past.BadgeID = returning;
        past.Host.ID = Value(h);
        past.Function.ID = Value(func);
        past.VisitSite.ID = Value(site);
        past.DateIn = Value(at(2026, 12, 10));
        past.TimeIn = Value(vb::makeDate(1899, 12, 30, 9, 0, 0));
        past.Created = deskStamp();
        const VisitEntity made = VisitEntityCreate(conn, past);
        ASSERT_FALSE(made.Failed);
        BookoutInfo out;
        out.BookoutMode = BookoutModeNormal;
        ASSERT_FALSE(VisitEntityBookout(conn, VisitEntityGet(conn, made.VisitID, false), badge(returning), out,
                                        deskStamp())
                         .Failed);
    }
    clock.advance(30);
    EXPECT_EQ(scan(barcode(returning)), ackReply());
    EXPECT_EQ(newTexts().value(0), QStringLiteral("Badge '") + BadgeEntityDescribe(badge(returning))
                                       + QStringLiteral("' (Logged IN)"));
    v = visitOf(returning);
    ASSERT_TRUE(v.Loaded);
    EXPECT_EQ(v.Host.ID, Value(host));
    EXPECT_EQ(v.VisitSite.ID, Value(site));
    EXPECT_EQ(usage(returning), 1);

    // From the badge: its visit type and site, no host.
    const qint32 fresh = badgeOf(QStringLiteral("Fay Fresh"));
    clock.advance(30);
    EXPECT_EQ(scan(barcode(fresh)), ackReply());
    v = visitOf(fresh);
    ASSERT_TRUE(v.Loaded);
    EXPECT_EQ(v.VisitSite.ID, Value(1));
    EXPECT_EQ(v.VisitType.ID, Value(1));
    EXPECT_FALSE(GenericREFIsSet(v.Host.ID));
    EXPECT_EQ(window->goodScanCount(), 3);
    EXPECT_EQ(prompts.count(), 0u);
}

// The sign-in writes the new visit's alert and logout times with the visit:
// they are what the visit check gives it, so a check right after changes
// nothing (no second write, the visit keeps the station's stamp).
TEST_P(StationScanTest, ASignInWritesTheTimesTheVisitCheckGivesTheVisit)
{
    setSystemSetting(QStringLiteral("SystemAutoLogout"), Value(2));
    setSystemSetting(QStringLiteral("SuspectStillIn"), Value(15));
    struct Case {
        const char* who;
        bool employee;
        Value hours;      // the employee's hours a day
        Value autoLogout; // the employee's own automatic logout
        const char* alert;
        const char* logout;
    };
    // One minute apart from 10:31: the start, plus the hours and 15 minutes,
    // then plus the employee's or the installation's automatic logout.
    const Case cases[] = {
        {"a visitor", false, Value::null(), Value::null(), "Null", "2026-12-17 23:59:59"},
        {"an employee", true, Value(8), Value::null(), "2026-12-17 18:47:00", "2026-12-17 20:47:00"},
        {"an employee logged out early", true, Value(8), Value(0.5), "2026-12-17 18:48:00", "2026-12-17 19:18:00"},
        {"an employee without hours", true, Value::null(), Value::null(), "Null", "Null"},
    };
    auto when = [](const Value& v) {
        return v.isNull() ? QStringLiteral("Null") : vb::Format(v, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const qint32 employee = c.employee ? addEmployee(QStringLiteral("Emp %1").arg(n), 1, c.hours, c.autoLogout) : 0;
        const qint32 b = addBadge(addVisitor(QStringLiteral("Holder %1").arg(n++), employee));
        clock.advance(60);
        ASSERT_EQ(scan(barcode(b)), ackReply());
        const VisitEntity signedIn = visitOf(b);
        ASSERT_TRUE(signedIn.Loaded);
        const QString start = vb::Format(mdlWyBaseDateUtils::DateTimeJoin(signedIn.DateIn, signedIn.TimeIn),
                                         QStringLiteral("hh:nn:ss"));
        EXPECT_EQ(when(signedIn.AlertAt), QString::fromLatin1(c.alert)) << "signed in at " << start.toStdString();
        EXPECT_EQ(when(signedIn.LogoutAt), QString::fromLatin1(c.logout));

        const QString stampBefore = when(signedIn.Updated.At);
        EXPECT_TRUE(mdlGantroCommon::GantroVisitLogoutsCheck(conn, signedIn.VisitID, mdlGantroCommon::LogoutScopeVisit,
                                                             false));
        const VisitEntity checked = visitOf(b);
        EXPECT_EQ(when(checked.AlertAt), when(signedIn.AlertAt));
        EXPECT_EQ(when(checked.LogoutAt), when(signedIn.LogoutAt));
        EXPECT_EQ(when(checked.Updated.At), stampBefore);
        EXPECT_EQ(checked.Updated.By, Value(QStringLiteral("Barcode")));
    }
}

TEST_P(StationScanTest, ExpiredAndNotYetValidBadgesAreIgnored)
{
    window.reset();
    const qint32 expiredFlag = badgeOf(QStringLiteral("Eve Flag"));
    sql(QStringLiteral("UPDATE Badges SET IsExpired = -1 WHERE BadgeID = %1").arg(expiredFlag));
    const qint32 expiredDay = badgeOf(QStringLiteral("Eve Day"));
    sql(QStringLiteral("UPDATE Badges SET ExpiresAt = '2026-12-16 18:00:00' WHERE BadgeID = %1").arg(expiredDay));
    const qint32 lastDay = badgeOf(QStringLiteral("Lou Last"));
    sql(QStringLiteral("UPDATE Badges SET ExpiresAt = '2026-12-17 08:00:00' WHERE BadgeID = %1").arg(lastDay));
    const qint32 early = badgeOf(QStringLiteral("Ed Early"));
    sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2026-12-18 00:00:00' WHERE BadgeID = %1").arg(early));

    struct Case {
        qint32 badge;
        QByteArray reply;
        const char* history;
    };
    const Case cases[] = {
        {expiredFlag, nakReply(), "Scanned but ignored (Expired;)"},
        {expiredDay, nakReply(), "Scanned but ignored (Expired;)"},
        {early, nakReply(), "Scanned but ignored (Not yet valid;)"},
        {lastDay, ackReply(), nullptr}, // expires later today: still good
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history ? c.history : "last day");
        clock.advance(60);
        EXPECT_EQ(scan(barcode(c.badge)), c.reply);
        if (c.history) {
            EXPECT_EQ(newTexts(), QStringList{QString::fromLatin1(c.history)});
            EXPECT_EQ(flashes - flashesBefore, 1);
            EXPECT_EQ(beeps - beepsBefore, 0);
            EXPECT_EQ(openVisit(c.badge), 0);
        }
    }
}

TEST_P(StationScanTest, RepeatsWithinThreeSecondsAreDroppedAndWithinTwentyIgnored)
{
    const qint32 b = badgeOf(QStringLiteral("Ann Example"));
    EXPECT_EQ(scan(barcode(b)), ackReply()); // in
    ASSERT_EQ(openVisit(b), 1);

    clock.advance(2);
    EXPECT_EQ(scan(barcode(b)), nakReply());
    EXPECT_TRUE(newLines().isEmpty()) << "the reader's own repeat leaves no trace";
    EXPECT_EQ(flashes - flashesBefore, 0);

    clock.advance(8); // 10 s after the sign-in
    EXPECT_EQ(scan(barcode(b)), nakReply());
    EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Scanned but ignored (rescanned within 20 seconds)")});
    EXPECT_EQ(flashes - flashesBefore, 1);
    EXPECT_EQ(openVisit(b), 1);

    clock.advance(20); // 20 s after the rescan, which restarted the window
    EXPECT_EQ(scan(barcode(b)), nakReply());
    clock.advance(21);
    EXPECT_EQ(scan(barcode(b)), ackReply()); // out
    EXPECT_EQ(openVisit(b), 0);
    EXPECT_EQ(window->goodScanCount(), 2) << "rescans are not good scans";

    window->StopScanning();
    EXPECT_EQ(newTexts().value(0), QStringLiteral("Scanning stopped on COM2. (2 good scans)"));
}

// A noise line too long to be read still comes between two readings of a
// code: the second is no repeat of the reader's own and signs the holder out.
TEST_P(StationScanTest, AnOverlongLineBetweenTwoReadingsOfACodeLetsTheSecondCount)
{
    const qint32 b = badgeOf(QStringLiteral("Ann Example"));
    EXPECT_EQ(scan(barcode(b)), ackReply()); // in
    clock.advance(1);
    EXPECT_EQ(scan(QByteArray(300, 'A')), nakReply());
    EXPECT_EQ(scan(barcode(b)), ackReply()); // out
    EXPECT_EQ(openVisit(b), 0);
    // An over-long line after an over-long line is answered as the first was.
    EXPECT_EQ(scan(QByteArray(300, 'A')), nakReply());
    EXPECT_EQ(scan(QByteArray(300, 'A')), nakReply());
    EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Scanned illegal barcode")});
}

TEST_P(StationScanTest, AnOverdueVisitIsBookedOutFirstAndTheHolderSignedInAgain)
{
    const qint32 b = badgeOf(QStringLiteral("Olly Overdue"));
    const qint32 v = addVisit(b, at(2026, 12, 16), 9, 0, Value::null(), Value(at(2026, 12, 16, 17)));
    EXPECT_EQ(scan(barcode(b)), ackReply());
    EXPECT_EQ(newTexts().value(0), QStringLiteral("Badge '") + BadgeEntityDescribe(badge(b))
                                       + QStringLiteral("' (Logged IN)"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1 AND BookoutMode = 'L'")
                        .arg(v)),
              1);
    const VisitEntity now = visitOf(b);
    ASSERT_TRUE(now.Loaded);
    EXPECT_NE(now.VisitID, v);
}

TEST_P(StationScanTest, AnOverdueVisitThatCannotBeBookedOutStopsTheScan)
{
    const qint32 b = badgeOf(QStringLiteral("Olly Overdue"));
    const qint32 v = addVisit(b, at(2026, 12, 16), 9, 0, Value::null(), Value(at(2026, 12, 16, 17)));
    refuseWrites(QStringLiteral("VisitsHistory"), {QStringLiteral("INSERT")});
    EXPECT_EQ(scan(barcode(b)), nakReply());
    EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Problem checking visits")});
    EXPECT_EQ(beeps - beepsBefore, 1);
    EXPECT_EQ(flashes - flashesBefore, 1);
    EXPECT_EQ(visitOf(b).VisitID, v) << "the holder is neither signed out nor in twice";
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(window->goodScanCount(), 0);
}

TEST_P(StationScanTest, EveryTwentyFifthGoodScanIsSummedUpWhenScansAreNotReported)
{
    frmGantroBC& w = scanning();
    w.mnuData_Click(0);
    ASSERT_FALSE(w.ReportScansChecked());
    std::vector<qint32> badges;
    for (int i = 0; i < 26; ++i)
        badges.push_back(badgeOf(QStringLiteral("Visitor %1").arg(i)));
    for (int i = 0; i < 24; ++i) {
        clock.advance(1);
        ASSERT_EQ(scan(barcode(badges[size_t(i)])), ackReply()) << i;
        EXPECT_TRUE(newLines().isEmpty());
    }
    // A rescan between them is no good scan.
    clock.advance(5);
    EXPECT_EQ(scan(barcode(badges[23])), nakReply());
    EXPECT_TRUE(newLines().isEmpty());
    clock.advance(1);
    EXPECT_EQ(scan(barcode(badges[24])), ackReply());
    EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Successfully scanned 25 badges")});
    clock.advance(1);
    EXPECT_EQ(scan(barcode(badges[25])), ackReply());
    EXPECT_TRUE(newLines().isEmpty());
}

TEST_P(StationScanTest, ASignInThatCannotRemoveItsBookingLeavesNothingWritten)
{
    const qint32 b = badgeOf(QStringLiteral("Bob Booked"));
    const qint32 booking = addBooking(b, addHost(QStringLiteral("Hal")), addFunction(QStringLiteral("Audit")), 1, 1);
    refuseWrites(QStringLiteral("Bookings"), {QStringLiteral("DELETE")});
    NoticeListener listener;

    EXPECT_EQ(scan(barcode(b)), nakReply());
    EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Scanned but ignored (Failed to create visit;)")});
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_EQ(usage(b), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(booking)), 1);
    EXPECT_EQ(listener.count(), 0);
    EXPECT_EQ(window->goodScanCount(), 0);
    EXPECT_EQ(window->connection().TransactionDepth, 0);

    // The booking was kept: once the data file takes the deletion, the next
    // scan signs the holder in from it.
    allowWrites(QStringLiteral("Bookings"));
    clock.advance(30);
    EXPECT_EQ(scan(barcode(b)), ackReply());
    EXPECT_EQ(newTexts().value(0), QStringLiteral("Badge '") + BadgeEntityDescribe(badge(b))
                                       + QStringLiteral("' (Logged IN from a BOOKING)"));
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(usage(b), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(booking)), 0);
    EXPECT_EQ(listener.count(), 1);
}

TEST_P(StationScanTest, TwoLinesInOneChunkAreBothAnsweredTheSecondAtTheNextTick)
{
    const qint32 first = badgeOf(QStringLiteral("Ann Example")), second = badgeOf(QStringLiteral("Ben Example"));
    scanning();
    QElapsedTimer t;
    t.start();
    pty.send(barcode(first) + "\r\n" + barcode(second) + "\r\n");
    EXPECT_EQ(pty.receive(6, 3000), ackReply() + ackReply());
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_EQ(openVisit(first), 1);
    EXPECT_EQ(openVisit(second), 1);

    // A line in two chunks is processed when its CR LF arrives.
    window->StopScanning();
    window->StartScanning();
    pty.send("GTOB0000");
    EXPECT_TRUE(pty.receive(1, 700).isEmpty());
    pty.send("42-000001\r\n");
    EXPECT_EQ(pty.receive(3), nakReply());
    EXPECT_EQ(body(window->historyLines().value(0)), QStringLiteral("Scanned unknown badge"));
}

TEST_P(StationScanTest, WithNoMainProgramTheScanIsAnsweredAsUsual)
{
    const qint32 b = badgeOf(QStringLiteral("Ann Example"));
    EXPECT_EQ(scan(barcode(b)), ackReply());
    EXPECT_EQ(openVisit(b), 1);
}

TEST_P(StationScanTest, NoiseOnTheLineGetsOneNakPerLine)
{
    scanning();
    QRandomGenerator random(35);
    int lines = 0;
    QByteArray replies;
    for (int i = 0; i < 30; ++i) {
        const int length = (i % 7 == 0) ? 300 + int(random.bounded(200)) : int(random.bounded(20));
        QByteArray noise;
        for (int k = 0; k < length; ++k) {
            char c = char(random.bounded(256));
            if (c == '\r' || c == '\n')
                c = 'x';
            noise.append(c);
        }
        clock.advance(5);
        pty.send(noise + "\r\n");
        ++lines;
        replies += pty.receive(3);
    }
    replies += pty.drain(100);
    EXPECT_EQ(replies.size(), lines * 3);
    EXPECT_EQ(replies.count('\x15'), lines);
    EXPECT_EQ(replies.count('\x06'), 0);
    EXPECT_EQ(rows("Visits"), 0);
    EXPECT_TRUE(window->scanState().Scanning);
}

// The station's error log in a folder of the test's own.
struct ScopedStationLog {
    ScopedStationLog()
    {
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("GantroBC")), vb::Value(true),
                                             vb::Value(dir.path()));
    }
    ~ScopedStationLog() { mdlWyBaseErrorReport::ErrReportResetForTesting(); }
    QStringList lines() const
    {
        QStringList out;
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList({QStringLiteral("Err-*.log")}, QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly))
                out += QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return out;
    }
    QTemporaryDir dir;
    mdlWyBaseErrorReport::ScopedInIDE delivered{false};
};

// A step of the sign-in's transaction refused by the data file: no box while
// the transaction is open (the recorder reads the station connection's
// transaction level at every box), none at all while scanning, the error in
// the log, nothing written, and the locks free at the NAK: another
// connection writes the badge's row at once.
TEST_P(StationScanTest, AFailedSignInStepRaisesNoBoxAndHoldsNoLockAtTheNak)
{
    ScopedStationLog log;
    const qint32 host = addHost(QStringLiteral("Hal")), func = addFunction(QStringLiteral("Audit"));
    // The recorder reads the station connection's transaction level at every box.
    std::vector<int> levels;
    prompts.setResponder([&](const ui::PromptRecord&) -> std::optional<ui::Answer> {
        levels.push_back(window && window->connection().Connection ? window->connection().Connection->transactionLevel()
                                                                   : 0);
        return std::nullopt;
    });
    const struct {
        const char* what;
        const char* table;
        const char* event;
        const char* when;
    } cases[] = {
        {"booking deletion refused", "Bookings", "DELETE", ""},
        {"use count refused", "Badges", "UPDATE", "NEW.UsageCount <> OLD.UsageCount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 b = badgeOf(QString::fromLatin1(c.what));
        const qint32 booking = addBooking(b, host, func, 1, 1);
        refuseWrites(QString::fromLatin1(c.table), {QString::fromLatin1(c.event)}, QString::fromLatin1(c.when));
        const qsizetype logged = log.lines().size();
        clock.advance(60);
        EXPECT_EQ(scan(barcode(b)), nakReply());
        EXPECT_TRUE(mdlWyADOUtils::WyADOExecuteSQL(
            conn, QStringLiteral("UPDATE Badges SET Messages = 'written after the NAK' WHERE BadgeID = %1").arg(b), false))
            << "the station still holds the badge's lock";
        allowWrites(QString::fromLatin1(c.table));

        EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Scanned but ignored (Failed to create visit;)")});
        EXPECT_EQ(levels, std::vector<int>(levels.size(), 0)) << "a box inside the transaction";
        EXPECT_EQ(prompts.count(), 0u) << "a box at the unattended station";
        EXPECT_EQ(ui::heldPromptCount(), 0u);
        const QStringList lines = log.lines().mid(logged);
        EXPECT_TRUE(lines.filter(QStringLiteral("Execute SQL Via ADO")).size() == 1) << lines.join('\n').toStdString();
        EXPECT_EQ(openVisit(b), 0);
        EXPECT_EQ(usage(b), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(booking)), 1);
        EXPECT_EQ(window->connection().TransactionDepth, 0);
    }
}

// A read that fails is no "none": a badge that may well exist is not told
// unknown, and the holder is neither signed in a second time nor signed in
// without the booking that waits.
TEST_P(StationScanTest, AFailedReadOfTheBadgeTheVisitOrTheBookingRefusesTheScanWritingNothing)
{
    ScopedStationLog log;
    const qint32 host = addHost(QStringLiteral("Hal")), func = addFunction(QStringLiteral("Audit"));
    const qint32 in = badgeOf(QStringLiteral("Ivy In"));
    // Its times already as the scan's logout check computes them: the check
    // writes nothing and reads only its view.
    addVisit(in, at(2026, 12, 17), 9, 0, Value::null(), Value(at(2026, 12, 17, 23, 59, 59)));
    const qint32 booked = badgeOf(QStringLiteral("Bob Booked"));
    const qint32 booking = addBooking(booked, host, func, 1, 1);
    const qint32 unread = badgeOf(QStringLiteral("Uma Unread"));
    scanning();

    // The fault: the table or view the read needs is not there for a moment.
    const auto hide = [this](const QString& name, bool view) {
        if (isPg()) {
            sql(QStringLiteral("ALTER %1 %2 RENAME TO %2_gone").arg(view ? "VIEW" : "TABLE", name));
            return std::function<void()>([this, name, view] {
                sql(QStringLiteral("ALTER %1 %2_gone RENAME TO %2").arg(view ? "VIEW" : "TABLE", name));
            });
        }
        if (!view) {
            sql(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(name));
            return std::function<void()>([this, name] { sql(QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(name)); });
        }
        const QString definition = vb::CStr(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name)));
        sql(QStringLiteral("DROP VIEW %1").arg(name));
        return std::function<void()>([this, definition] { sql(definition); });
    };
    const struct {
        const char* what;
        qint32 badge;
        const char* hidden;
        bool view;
        const char* history;
    } cases[] = {
        {"badge", unread, "vwBadgeEntity", true, "Scanned but ignored (Failed to read badge;)"},
        {"open visit", in, "vwVisitsEntity", true, "Scanned but ignored (Failed to read visit;)"},
        {"booking", booked, "vwBookingsEntity", true, "Scanned but ignored (Failed to read booking;)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::function<void()> restore = hide(QString::fromLatin1(c.hidden), c.view);
        const qsizetype logged = log.lines().size();
        clock.advance(60);
        EXPECT_EQ(scan(barcode(c.badge)), nakReply());
        restore();
        EXPECT_EQ(newTexts(), QStringList{QString::fromLatin1(c.history)});
        EXPECT_GE(log.lines().size(), logged + 1) << "the failed read is in the error log";
        EXPECT_EQ(prompts.count(), 0u);
    }
    EXPECT_EQ(rows("Visits"), 1) << "nothing written";
    EXPECT_EQ(openVisit(in), 1);
    EXPECT_EQ(rows("VisitsHistory"), 0);
    EXPECT_EQ(usage(booked), 0);
    EXPECT_EQ(usage(unread), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(booking)), 1);

    // Once the data file reads again, the scans do what they always did.
    clock.advance(60);
    EXPECT_EQ(scan(barcode(unread)), ackReply());
    EXPECT_EQ(openVisit(unread), 1);
    EXPECT_EQ(scan(barcode(in)), ackReply());
    EXPECT_EQ(openVisit(in), 0);
    EXPECT_EQ(scan(barcode(booked)), ackReply());
    EXPECT_EQ(newTexts().value(0), QStringLiteral("Badge '") + BadgeEntityDescribe(badge(booked))
                                       + QStringLiteral("' (Logged IN from a BOOKING)"));
}

// The overdue visit the scan books out first expires a badge marked to be
// expired: the sign-in then finds it expired, as the badge now is.
TEST_P(StationScanTest, ABadgeExpiredByTheScansOwnBookOutIsRefused)
{
    const qint32 b = badgeOf(QStringLiteral("Tess Temporary"));
    sql(QStringLiteral("UPDATE Badges SET ToBeExpired = -1 WHERE BadgeID = %1").arg(b));
    const qint32 v = addVisit(b, at(2026, 12, 16), 9, 0, Value::null(), Value(at(2026, 12, 16, 17)));
    EXPECT_EQ(scan(barcode(b)), nakReply());
    EXPECT_EQ(newTexts(), QStringList{QStringLiteral("Scanned but ignored (Expired;)")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1 AND BookoutMode = 'L'")
                        .arg(v)),
              1);
    EXPECT_EQ(openVisit(b), 0) << "no new visit on the expired badge";
    EXPECT_TRUE(badge(b).IsExpired);
    EXPECT_EQ(window->goodScanCount(), 0);
}

// A flood of line ends: the lines beyond what may wait are answered NAK at
// once, unread; every line still gets exactly one reply.
TEST_P(StationScanTest, AFloodOfLinesBeyondTheBoundIsAnsweredAtOnceUnread)
{
    const qint32 b = badgeOf(QStringLiteral("Ann Example"));
    scanning();
    const int lines = mdlGantroBCMain::ScanLineBuffer::kMaxWaitingLines + 100;
    QByteArray flood = barcode(b) + "\r\n";
    for (int i = 1; i < lines; ++i)
        flood += "\r\n";
    pty.send(flood);
    // The refused lines' replies come in one go, before the waiting lines
    // are worked through at the timer's pace.
    const QByteArray first = pty.receive(3 * (lines - mdlGantroBCMain::ScanLineBuffer::kMaxWaitingLines), 5000);
    EXPECT_EQ(first.count('\x15'), lines - mdlGantroBCMain::ScanLineBuffer::kMaxWaitingLines);
    QByteArray replies = first;
    QElapsedTimer waited;
    waited.start();
    while (replies.size() < 3 * lines && waited.elapsed() < 120000)
        replies += pty.receive(3, 2000);
    replies += pty.drain(600);
    EXPECT_EQ(replies.size(), 3 * lines);
    EXPECT_EQ(replies.count('\x06'), 1) << "the badge, the first line, was read";
    EXPECT_EQ(replies.count('\x15'), lines - 1);
    EXPECT_EQ(openVisit(b), 1);
    EXPECT_TRUE(window->historyText().contains(QStringLiteral("Scanned but ignored (100 lines unread: too many waiting)")));
}

// A reader that floods the line and then takes no replies for longer than a
// reply may wait to leave: the replies that cannot leave are told in the
// history and the error log, never in a box, and once the reader reads
// again every line has its reply and the next badge is signed in.
TEST_P(StationScanTest, AFloodWhoseReaderTakesNoRepliesRaisesNoBoxAndTheNextBadgeIsAnswered)
{
    ScopedStationLog log;
    const qint32 b = badgeOf(QStringLiteral("Ann Example"));
    frmGantroBC& w = scanning();
    // The lines that may wait are worked through at once: the replies are the point.
    w.commsTimer()->setInterval(5);
    const auto runWithoutReading = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            ui::DoEvents();
            QThread::usleep(500);
        }
    };
    // More refused replies than the line holds unread (a pseudo-terminal
    // holds some 19 KB), in chunks the line takes without its reader.
    const int chunks = 3, perChunk = 4000, lines = chunks * perChunk;
    QElapsedTimer unread;
    unread.start();
    for (int i = 0; i < chunks; ++i) {
        ASSERT_TRUE(pty.send(QByteArray("\r\n").repeated(perChunk), 1000)) << "chunk " << i;
        runWithoutReading(100);
    }
    runWithoutReading(int(qMax<qint64>(0, 3000 - unread.elapsed())));
    EXPECT_TRUE(window->historyText().contains(
        QStringLiteral("The reply did not leave %1 within 2 seconds").arg(pty.slavePath())))
        << "the line never filled: the flood is too small for this machine";
    EXPECT_EQ(prompts.count(), 0u) << "a box at the unattended station";

    // The reader reads again: every line has its one reply.
    QByteArray replies;
    QElapsedTimer waited;
    waited.start();
    while (replies.size() < 3 * lines && waited.elapsed() < 30000)
        replies += pty.receive(3 * lines - replies.size(), 1000);
    replies += pty.drain(200);
    EXPECT_EQ(replies.size(), 3 * lines);
    EXPECT_EQ(replies.count('\x15'), lines);
    EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QLatin1String("Transmitting to Scanner")))
        << log.lines().join(QLatin1Char('\n')).toStdString();

    clock.advance(60);
    EXPECT_EQ(scan(barcode(b)), ackReply());
    EXPECT_EQ(openVisit(b), 1);
    EXPECT_EQ(prompts.count(), 0u);
}

} // namespace

GANTRO_DB_TEST_ENGINES(StationScanTest);
