// The network between a desk or the scanning station and the PostgreSQL
// server cut in the middle of a transaction. A proxy between the programs
// and the server makes the cut (tests/support/PgCuttingProxy.h).
//  - Cut at each statement of a sign-in (the reply held a few milliseconds
//    and then arriving with the connection's end, so the loss is seen at the
//    next look, as when a server drops a connection): the whole sign-in fails
//    (the station's NAK names the lost connection, the desk shows its
//    save-failure box), nothing of it is stored (the booking kept, the
//    badge's use not counted, no visit), and the next scan or save opens the
//    data file again and goes through. The data file is never opened again
//    inside the transaction, which would store its remaining statements.
//  - Cut as the COMMIT goes out, on every path that begins a transaction
//    (the station's sign-in and booking-out, the desk's visit and booking
//    saves, its booking-out, the housekeeping's booking-out, the pre-print of
//    a booking's badge): the operation fails with its box or NAK, nothing is
//    stored, the transaction has ended, and the next operation on the same
//    connection works.
//  - The COMMIT's reply lost, with the COMMIT carried out or not: the station
//    answers ACK or NAK, and the desk's save counts as done or fails, by what
//    the server stored.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/Gantro/visits/BookingAEFixture.h"
#include "tests/support/PgCuttingProxy.h"
#include "tests/support/TestSupport.h"

#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "GantroBC/mdlGantroBCScan.h"
#include "base/mdlWyBaseErrorReport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace visits_test;

namespace {

// Where the cut falls: after the statement holding this text has had its
// reply. The statements of a sign-in, in the order both writers run them.
const char* const kCutPoints[] = {
    "FROM Visitors WHERE VisitorID = $1 FOR UPDATE", // the holder's row lock, first in the transaction
    "UsageCount = UsageCount+1",                   // the badge's use counted
    "INSERT INTO \"visits\"",                       // the visit written
    "DELETE FROM Bookings",                         // the booking removed, the commit next
};

class CutConnectionTest : public BookingAEFixture {
protected:
    void SetUp() override
    {
        BookingAEFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        proxy_ = std::make_unique<PgCuttingProxy>(pgServer().host, pgServer().port);
        ASSERT_TRUE(proxy_->start()) << proxy_->error().toStdString();
        // A connection cut after a statement is seen lost at the program's
        // next look, however soon: the reply comes a little late and with
        // the connection's end.
        proxy_->holdBeforeCut(5);
        ASSERT_TRUE(folder_.isValid() && logs_.isValid());
        // The data file as the desks and the station know it: through the proxy.
        ASSERT_TRUE(shell.useDataFolderThrough(*proxy_, folder_.path(), pgDatabaseName(), pgServer().user, password()));
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logs_.path()));
    }
    void TearDown() override
    {
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        mdlWyADOUtils::WyADOConnectionClose(viaProxy_, false);
        BookingAEFixture::TearDown();
        proxy_.reset();
    }

    // A connection through the proxy, opened as the programs open the data
    // file (and as they open it again after a loss).
    ADOConnectionInfo& viaProxy()
    {
        mdlGantroCommon::MainDBOpen(viaProxy_);
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(viaProxy_));
        return viaProxy_;
    }

    // Nothing of a sign-in is stored: the booking (if any) still there, the
    // use not counted, no visit on the badge.
    void expectUntouched(const Booked& b, const char* cut)
    {
        if (b.booking > 0) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(b.booking)), 1) << cut;
        }
        EXPECT_EQ(usage(b.badge), 0) << cut;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(b.badge)), 0) << cut;
    }
    void expectSignedIn(const Booked& b, const char* cut)
    {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(b.booking)), 0) << cut;
        EXPECT_EQ(usage(b.badge), 1) << cut;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(b.badge)), 1) << cut;
    }
    QString scan(qint32 badge, QString& outcome)
    {
        ADOConnectionInfo& station = viaProxy();
        return mdlGantroBCMain::BadgeScanLogInOut(station, BadgeEntityGet(station, badge, false), outcome);
    }
    qint32 openVisitsOn(qint32 badge)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge));
    }
    qint32 finishedVisitsOn(qint32 badge)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE BadgeID = %1").arg(badge));
    }
    // A visitor of Acme whose badge (valid today) carries an open visit.
    struct Inside {
        qint32 visitor, badge, visit;
    };
    Inside inside(const QString& name, vb::Date since = at(2026, 12, 17, 9, 15))
    {
        Inside in{};
        in.visitor = addVisitor(name, acme);
        in.badge = addBadge(in.visitor, at(2026, 12, 16), at(2026, 12, 17));
        in.visit = addVisit(in.badge, 1, since);
        return in;
    }

    // What an operation said and whether it reported success.
    struct Said {
        bool ok = false;
        QString text; // the station's error text, or the desk's boxes as "title|text"
    };
    Said stationScan(qint32 badge, const QString& success)
    {
        QString outcome;
        const QString error = scan(badge, outcome);
        return {error.isEmpty() && outcome == success, error.isEmpty() ? outcome : error};
    }
    Said deskSaid(bool ok) { return {ok, boxes().join(QLatin1Char('\n'))}; }

    // One path that begins a transaction: run, what its failure says, and
    // the data stored (true) or untouched (false).
    struct Path {
        const char* name;
        std::function<Said()> run;
        QString failureSays; // in the NAK or a box; empty: nobody is told (housekeeping)
        std::function<void(bool stored)> data;
    };
    // The station's sign-in of a booked visitor and booking-out of one
    // inside, and the desk's save of a visit made of a booking (its dialog
    // loaded): the paths both tables of cuts at a commit run.
    std::vector<Path> signInAndOutPaths(const Booked& signIn, const Inside& signOut, const Booked& desk, VisitAELogic& visitDialog)
    {
        return {
            {"the station's sign-in",
             [=, this] { return stationScan(signIn.badge, QStringLiteral("Logged IN from a BOOKING")); },
             QStringLiteral("No data connection;"),
             [=, this](bool stored) { stored ? expectSignedIn(signIn, "sign-in") : expectUntouched(signIn, "sign-in"); }},
            {"the station's booking-out", [=, this] { return stationScan(signOut.badge, QStringLiteral("Logged OUT")); },
             QStringLiteral("No data connection;"),
             [=, this](bool stored) {
                 EXPECT_EQ(openVisitsOn(signOut.badge), stored ? 0 : 1);
                 EXPECT_EQ(finishedVisitsOn(signOut.badge), stored ? 1 : 0);
             }},
            {"the desk's visit save",
             [this, &visitDialog] {
                 prompts.thenPress(ui::vbNo); // "Print Badge?" after a save
                 const int hidden = viewOf(visitDialog).hidden;
                 visitDialog.VisitFormClose(true, true);
                 return deskSaid(viewOf(visitDialog).hidden > hidden);
             },
             QStringLiteral("Data Save|"),
             [=, this](bool stored) { stored ? expectSignedIn(desk, "save") : expectUntouched(desk, "save"); }},
        };
    }

    std::unique_ptr<PgCuttingProxy> proxy_;
    QTemporaryDir folder_;
    QTemporaryDir logs_;
    ADOConnectionInfo viaProxy_;
};

TEST_P(CutConnectionTest, TheStationsSignInFailsWholeAndTheNextScanSignsIn)
{
    int cuts = 0;
    for (const char* cut : kCutPoints) {
        const Booked b = booked(QStringLiteral("Visitor cut after %1").arg(QLatin1String(cut)));
        proxy_->cutAfter(cut);
        QString outcome;
        const QString error = scan(b.badge, outcome);
        ASSERT_EQ(proxy_->cuts(), ++cuts) << "the cut after " << cut << " never fell";
        EXPECT_TRUE(error.endsWith(QLatin1String("No data connection;"))) << cut << ": " << error.toStdString();
        EXPECT_TRUE(outcome.isEmpty()) << cut;
        EXPECT_EQ(viaProxy_.TransactionDepth, 0) << cut;
        expectUntouched(b, cut);

        // The next scan of the same badge opens the data file again.
        const QString again = scan(b.badge, outcome);
        EXPECT_TRUE(again.isEmpty()) << cut << ": " << again.toStdString();
        EXPECT_EQ(outcome, QStringLiteral("Logged IN from a BOOKING")) << cut;
        expectSignedIn(b, cut);
    }
    EXPECT_EQ(proxy_->armed(), 0);
}

TEST_P(CutConnectionTest, TheDesksSaveFailsWholeWithItsBoxAndTheNextSaveStores)
{
    // A visit made of a booking, and one of a visitor who walks in with the
    // badge she has (her badge row locked, not rewritten, and then counted).
    const char* const walkInCuts[] = {"FROM Badges WHERE BadgeID = $1 FOR UPDATE", "UsageCount = UsageCount+1",
                                      "INSERT INTO \"visits\""};
    struct Case {
        const char* cut;
        bool fromBooking;
        const char* after = ""; // the cut counts only after this statement, in the save's transaction
    };
    std::vector<Case> cases;
    for (const char* cut : kCutPoints)
        cases.push_back({cut, true});
    // The badge is written again in the save (its row locked first) and read
    // back: the next statement counts its use, after the data file is looked
    // at (never opened again inside the transaction).
    cases.push_back({"UPDATE \"badges\"", true});
    cases.push_back({"FROM vwBadgeEntity", true, "UPDATE \"badges\""});
    for (const char* cut : walkInCuts)
        cases.push_back({cut, false});
    cases.push_back({"FROM vwBadgeEntity", false, "UPDATE \"badges\""});
    int cuts = 0;
    for (const Case& k : cases) {
        const char* cut = k.cut;
        Booked b = booked(QStringLiteral("Visitor cut after %1 %2").arg(QLatin1String(cut)).arg(k.fromBooking));
        VisitAELogic* dialogShown = nullptr;
        if (k.fromBooking) {
            dialogShown = &dialog(&viaProxy());
            dialogShown->setBookingID(vb::Value(b.booking));
        } else {
            sql(QStringLiteral("DELETE FROM Bookings WHERE BookingID = %1").arg(b.booking));
            dialogShown = &newVisitFor(b.visitor, &viaProxy());
            b.booking = 0;
        }
        VisitAELogic& desk = *dialogShown;
        desk.VisitDataFromUI();
        ASSERT_EQ(desk.WorkVisit.BadgeID, b.badge) << cut;
        // The desk guards each statement with a savepoint: the cut falls
        // after its release, between two statements of the transaction.
        proxy_->cutAfter(cut, 1, k.after);
        prompts.clear();
        desk.VisitFormClose(true, true);
        ASSERT_EQ(proxy_->cuts(), ++cuts) << "the cut after " << cut << " never fell";
        // The failed statement's own box (held until the rollback), then the save's.
        ASSERT_FALSE(boxTitles().isEmpty()) << cut;
        EXPECT_EQ(boxTitles().last(), QStringLiteral("Data Save")) << cut << ": "
                                                                  << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_LE(boxTitles().size(), 2) << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(viewOf(desk).hidden, 0) << "the entries stay";
        EXPECT_EQ(viaProxy_.TransactionDepth, 0) << cut;
        expectUntouched(b, cut);

        // OK again: the data file is opened again and the same entries stored.
        prompts.clear();
        prompts.thenPress(ui::vbNo);
        desk.VisitFormClose(true, true);
        EXPECT_EQ(viewOf(desk).hidden, 1) << cut << ": " << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Print Badge")}) << cut;
        expectSignedIn(b, cut);
    }
    // Each refused save left its line.
    EXPECT_EQ(errorLogText(logs_.path()).count(QLatin1String("Data Save")), int(cases.size()))
        << errorLogText(logs_.path()).toStdString();
}

TEST_P(CutConnectionTest, EveryTransactionCutAtItsCommitEndsAndTheNextOperationWorks)
{
    const Booked signIn = booked(QStringLiteral("Sid Signin"));
    const Inside signOut = inside(QStringLiteral("Sol Signout"));
    const Booked desk = booked(QStringLiteral("Dee Desk"));
    const qint32 booker = addVisitor(QStringLiteral("Bea Booker"), acme);
    const Inside leaving = inside(QStringLiteral("Lee Leaving"));
    // Came yesterday: due to be booked out by the housekeeping.
    const Inside overdue = inside(QStringLiteral("Ole Overdue"), at(2026, 12, 16, 9, 15));
    const qint32 printee = addVisitor(QStringLiteral("Pia Preprint"), acme);
    const qint32 unbadged = addBooking(printee, 0);

    VisitAELogic& visitDialog = dialog(&viaProxy());
    visitDialog.setBookingID(vb::Value(desk.booking));
    visitDialog.VisitDataFromUI();
    BookingAELogic& bookingDialog = newBookingFor(booker, vb::Value(at(2026, 12, 18)), &viaProxy());

    const auto stays = [&](qint32 badge, bool in) {
        EXPECT_EQ(openVisitsOn(badge), in ? 1 : 0);
        EXPECT_EQ(finishedVisitsOn(badge), in ? 0 : 1);
    };
    std::vector<Path> paths = signInAndOutPaths(signIn, signOut, desk, visitDialog);
    paths.insert(paths.end(), {
        {"the desk's booking save",
         [&] {
             prompts.thenPress(ui::vbNo);
             const int hidden = viewOf(bookingDialog).hidden;
             bookingDialog.BookedDataClose(true, true);
             return deskSaid(viewOf(bookingDialog).hidden > hidden);
         },
         QStringLiteral("Data Save|"),
         [&](bool stored) {
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE VisitorID = %1").arg(booker)), stored ? 1 : 0);
         }},
        {"the desk's booking-out", [&] { return deskSaid(mdlGantroMain::VisitBookout(viaProxy(), leaving.visit, false)); },
         QStringLiteral("Failed to bookout visit"), [&](bool stored) { stays(leaving.badge, !stored); }},
        {"the housekeeping's booking-out",
         [&] {
             return deskSaid(mdlGantroCommon::GantroVisitLogoutsCheck(viaProxy(), 0, mdlGantroCommon::LogoutScopeAll, true));
         },
         QString(), [&](bool stored) { stays(overdue.badge, !stored); }},
        {"the pre-print of a booking's badge",
         [&] { return deskSaid(mdlGantroBadges::CheckBookingHasBadge(viaProxy(), unbadged)); },
         QStringLiteral("WyADOTransactionCommitTrans|"),
         [&](bool stored) {
             EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Badges WHERE VisitorID = %1").arg(printee)), stored ? 1 : 0);
             const qint32 badge = count(QStringLiteral("SELECT COALESCE(BadgeID, 0) FROM Bookings WHERE BookingID = %1").arg(unbadged));
             EXPECT_EQ(badge > 0, stored);
         }},
    });

    int cuts = 0;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // Each path on a connection of its own, opened afresh: what one left
        // behind is never put right by the next.
        mdlWyADOUtils::WyADOConnectionClose(viaProxy_, false);
        viaProxy();
        prompts.clear();
        proxy_->cutBefore("COMMIT");
        const Said failed = path.run();
        ASSERT_EQ(proxy_->cuts(), ++cuts) << "the cut at the commit never fell";
        EXPECT_FALSE(failed.ok) << failed.text.toStdString();
        if (!path.failureSays.isEmpty()) {
            EXPECT_TRUE(failed.text.contains(path.failureSays)) << failed.text.toStdString();
        }
        EXPECT_EQ(viaProxy_.TransactionDepth, 0);
        path.data(false);

        // The same operation again, on the same desk or station.
        prompts.clear();
        const Said again = path.run();
        EXPECT_TRUE(again.ok) << again.text.toStdString();
        EXPECT_EQ(viaProxy_.TransactionDepth, 0);
        path.data(true);
    }
    EXPECT_EQ(proxy_->armed(), 0);
}

// The COMMIT sent and its reply never back: carried out by the server (its
// reply swallowed) or not (it never arrived). The answer is what the server
// did, found out on a connection opened again, with its line in the log.
TEST_P(CutConnectionTest, ACommitWhoseReplyIsLostIsAnsweredByWhatTheServerStored)
{
    int cuts = 0;
    for (const bool carriedOut : {true, false}) {
        const QString name = carriedOut ? QStringLiteral("stored") : QStringLiteral("lost");
        const Booked signIn = booked(QStringLiteral("Sid Signin ") + name);
        const Inside signOut = inside(QStringLiteral("Sol Signout ") + name);
        const Booked desk = booked(QStringLiteral("Dee Desk ") + name);
        VisitAELogic& visitDialog = dialog(&viaProxy());
        visitDialog.setBookingID(vb::Value(desk.booking));
        visitDialog.VisitDataFromUI();

        const std::vector<Path> paths = signInAndOutPaths(signIn, signOut, desk, visitDialog);
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(path.name) + (carriedOut ? ", carried out" : ", not carried out"));
            prompts.clear();
            if (carriedOut)
                proxy_->dropReply("COMMIT");
            else
                proxy_->cutBefore("COMMIT");
            const Said said = path.run();
            ASSERT_EQ(proxy_->cuts(), ++cuts) << "the reply was never lost";
            EXPECT_EQ(said.ok, carriedOut) << said.text.toStdString();
            if (carriedOut) {
                EXPECT_FALSE(said.text.contains(QLatin1String("Data Save"))) << said.text.toStdString();
            } else {
                EXPECT_TRUE(said.text.contains(path.failureSays)) << said.text.toStdString();
            }
            EXPECT_EQ(viaProxy_.TransactionDepth, 0);
            path.data(carriedOut);
            EXPECT_TRUE(errorLogText(logs_.path())
                            .contains(carriedOut ? QLatin1String("the transaction was found committed")
                                                 : QLatin1String("the transaction was found rolled back")))
                << errorLogText(logs_.path()).toStdString();
        }
        // The station and the desk work on: a scan and a save of someone else.
        const Booked next = booked(QStringLiteral("Nia Next ") + name);
        QString outcome;
        EXPECT_TRUE(scan(next.badge, outcome).isEmpty());
        EXPECT_EQ(outcome, QStringLiteral("Logged IN from a BOOKING"));
        VisitAELogic& nextSave = newVisitFor(addVisitor(QStringLiteral("Sam Save ") + name, acme), &viaProxy());
        prompts.clear();
        prompts.thenPress(ui::vbNo);
        nextSave.VisitFormClose(true, true);
        EXPECT_EQ(viewOf(nextSave).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace

GANTRO_DB_TEST_ENGINES(CutConnectionTest);
