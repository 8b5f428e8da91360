// A PostgreSQL server that stops answering without closing anything (its
// processes stopped with SIGSTOP, on a cluster of the test's own): the
// machine's kernel keeps the sockets open, so only asking the server itself
// tells it from a long statement. The station's scan and the desk's save give
// it up within the bound and a margin, the scan NAK "No data connection;",
// the save with its failure box, nothing written; once the server runs again
// the next scan and the next save go through. The bound is shortened through
// $GANTRO_DB_LOCK_WAIT_SECONDS (2 s: a statement is given up after 3 s and an
// unanswered question to the server). The server is let go again after 25 s
// whatever happens, so without the bound the waits end then and succeed.
// Then only the desk's own server process stops, in the middle of its save's
// transaction, while the server still answers: the save's statements have a
// bound of their own (3 s, given up 2 s later). The same process stopped
// before the operator presses OK (or books a visit out, or has a booking's
// badge pre-printed): the reads that check the save before its transaction
// have that bound too, the failure is told with its cause, nothing is
// stored, and the same operation goes through once the process runs again;
// a list read, which the operator asks for, still waits for the server.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/Gantro/visits/BookingAEFixture.h"
#include "tests/support/OwnPgCluster.h"

#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/editors/frmGantroVisitorAE.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "GantroBC/mdlGantroBCScan.h"
#include "platform/ado/Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

using namespace visits_test;

namespace {

constexpr int kGivenUpWithinMs = 3000 + 5000 + 5000; // the bound, the question's timeout, a margin

class FrozenServerTest : public BookingAEFixture {
protected:
    void SetUp() override
    {
        GANTRO_REQUIRE_PG_TEST_SERVER();
        saved_ = qgetenv("GANTRO_DB_LOCK_WAIT_SECONDS");
        qputenv("GANTRO_DB_LOCK_WAIT_SECONDS", "2");
        ASSERT_TRUE(cluster_.start()) << cluster_->error().toStdString();
        BookingAEFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        shell.usePasswordFile(password());
        ASSERT_TRUE(mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder())));
    }
    void TearDown() override
    {
        thaw();
        if (thawer_.joinable())
            thawer_.join();
        mdlWyADOUtils::WyADOConnectionClose(station_, false);
        mdlWyADOUtils::WyADOConnectionClose(desk_, false);
        BookingAEFixture::TearDown();
        cluster_.reset();
        if (saved_.isNull())
            qunsetenv("GANTRO_DB_LOCK_WAIT_SECONDS");
        else
            qputenv("GANTRO_DB_LOCK_WAIT_SECONDS", saved_);
    }

    // The cluster's postmaster and every process it started.
    std::vector<pid_t> serverProcesses() const { return cluster_->serverProcesses(); }
    // Every process of the cluster, or only those given.
    void freeze(std::vector<pid_t> only = {})
    {
        thaw();
        if (thawer_.joinable())
            thawer_.join();
        thawed_ = false;
        frozen_ = only.empty() ? serverProcesses() : only;
        ASSERT_GE(frozen_.size(), only.empty() ? 2u : 1u) << "the cluster's processes were not found";
        for (pid_t p : frozen_)
            ::kill(p, SIGSTOP);
        // Let go after a while whatever happens: an endless wait fails the
        // test instead of hanging it.
        thawer_ = std::thread([this] {
            for (int i = 0; i < 250 && !thawed_.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            thaw();
        });
    }
    void thaw()
    {
        if (thawed_.exchange(true))
            return;
        for (pid_t p : frozen_)
            ::kill(p, SIGCONT);
    }

    ADOConnectionInfo open()
    {
        ADOConnectionInfo c = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                                    vb::Value(password()));
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(c));
        return c;
    }
    // The server process of a connection.
    static pid_t backendOf(const ADOConnectionInfo& c)
    {
        QSqlQuery q(c.Connection->database());
        return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? pid_t(q.value(0).toInt()) : 0;
    }
    qint32 visitsOf(qint32 visitor)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID "
                                    "WHERE B.VisitorID = %1").arg(visitor));
    }

    OwnPgClusterInUse cluster_;
    QByteArray saved_;
    std::vector<pid_t> frozen_;
    std::atomic<bool> thawed_{false};
    std::thread thawer_;
    ADOConnectionInfo station_, desk_;
};

TEST_P(FrozenServerTest, AServerThatStopsAnsweringIsGivenUpAndTheNextScanAndSaveGoThrough)
{
    const qint32 atGate = addVisitor(QStringLiteral("Gail Gate"), acme);
    const qint32 gateBadge = addBadge(atGate, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 atDesk = addVisitor(QStringLiteral("Dora Desk"), acme);
    station_ = open();
    desk_ = open();
    const BadgeEntity badge = BadgeEntityGet(station_, gateBadge, false);
    ASSERT_TRUE(badge.Valid);
    VisitAELogic& desk = newVisitFor(atDesk, &desk_);

    freeze();
    QString outcome;
    QElapsedTimer waited;
    waited.start();
    const QString error = mdlGantroBCMain::BadgeScanLogInOut(station_, badge, outcome);
    EXPECT_LT(waited.elapsed(), kGivenUpWithinMs) << "the station waited on the frozen server";
    EXPECT_TRUE(error.endsWith(QLatin1String("No data connection;"))) << error.toStdString();
    EXPECT_TRUE(outcome.isEmpty());

    prompts.clear();
    waited.restart();
    desk.VisitFormClose(true, true);
    EXPECT_LT(waited.elapsed(), kGivenUpWithinMs) << "the desk waited on the frozen server";
    EXPECT_EQ(viewOf(desk).hidden, 0) << "the entries stay";
    EXPECT_FALSE(boxTitles().isEmpty()) << "the desk said nothing";
    thaw();

    // Running again: the next scan and the same entries' save go through.
    const QString again = mdlGantroBCMain::BadgeScanLogInOut(station_, badge, outcome);
    EXPECT_TRUE(again.isEmpty()) << again.toStdString();
    EXPECT_EQ(outcome, QStringLiteral("Logged IN"));
    prompts.clear();
    prompts.thenPress(ui::vbNo);
    desk.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(desk).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    // The test's own connection was frozen too.
    mdlWyADOUtils::WyADOConnectionClose(conn, false);
    conn = open();
    EXPECT_EQ(visitsOf(atGate), 1);
    EXPECT_EQ(visitsOf(atDesk), 1);
}

TEST_P(FrozenServerTest, ADesksServerProcessStoppedInItsSaveIsGivenUpWithinTheSavesBound)
{
    const qint32 atDesk = addVisitor(QStringLiteral("Dora Desk"), acme);
    desk_ = open();
    VisitAELogic& desk = newVisitFor(atDesk, &desk_);
    const pid_t backend = backendOf(desk_);
    ASSERT_GT(backend, 0);

    // Another transaction holds the visitor's row: the save's transaction
    // waits there, and its process is stopped while it waits.
    const QString holder = QStringLiteral("frozen_holder");
    holdVisitorRows(holder, {atDesk});
    std::thread stopper([&] {
        // Watched from a connection of this thread's own.
        {
            QSqlDatabase watch = plainConnection(QStringLiteral("frozen_watch"));
            if (watch.open()) {
                QSqlQuery q(watch);
                for (int i = 0; i < 400; ++i) {
                    if (q.exec(QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = %1").arg(backend))
                        && q.next() && q.value(0).toString() == QLatin1String("Lock"))
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("frozen_watch"));
        freeze({backend});
    });
    prompts.clear();
    QElapsedTimer waited;
    waited.start();
    desk.VisitFormClose(true, true);
    stopper.join();
    EXPECT_LT(waited.elapsed(), 3000 + 2000 + 3000) << "the save waited past its bound";
    EXPECT_EQ(viewOf(desk).hidden, 0) << "the entries stay";
    ASSERT_FALSE(boxTitles().isEmpty());
    EXPECT_EQ(boxTitles().last(), QStringLiteral("Data Save")) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes().join(QLatin1Char('\n')).contains(QLatin1String("did not answer within 5 seconds")))
        << "the cause: " << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(desk_.TransactionDepth, 0);
    thaw();
    releaseHold(holder);

    // Running again: the same entries' save goes through.
    prompts.clear();
    prompts.thenPress(ui::vbNo);
    desk.VisitFormClose(true, true);
    EXPECT_EQ(viewOf(desk).hidden, 1) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visitsOf(atDesk), 1);
}

// The desk's own server process stopped before each operation that writes:
// the visit dialog's OK, the booking dialog's OK, the booking-out, the
// pre-print of a booking's badge and an editor's save. Each read that checks it before its
// transaction is given up within the save's bound (3 s, and 2 s more), the
// desk tells the failure and its cause, nothing is stored, and once the
// process runs again the same operation on the same desk goes through. A
// list read afterwards, outside any save, waits for the server as long as it
// takes.
TEST_P(FrozenServerTest, ADesksServerProcessStoppedBeforeItsSaveIsGivenUpWithinTheSavesBound)
{
    const qint32 visitor = addVisitor(QStringLiteral("Vic Visit"), acme);
    const qint32 booker = addVisitor(QStringLiteral("Bea Booker"), acme);
    const qint32 leaver = addVisitor(QStringLiteral("Lee Leaving"), acme);
    const qint32 leaving = addVisit(addBadge(leaver, at(2026, 12, 17), at(2026, 12, 17)));
    const qint32 printee = addVisitor(QStringLiteral("Pia Preprint"), acme);
    const qint32 unbadged = addBooking(printee, 0);
    const QString causeGiven = QStringLiteral("did not answer within 5 seconds");

    struct Path {
        const char* name;
        std::function<void()> open;      // on desk_, before the process stops
        std::function<bool()> run;       // true when the desk says it was done
        QString failureSays;             // a box of the failure, "title|text"
        std::function<bool()> stored;
        bool causeShown = true;          // a box names the cause
        ADOConnectionInfo* on = nullptr; // the desk's connection when not desk_
    };
    VisitAELogic* visitDialog = nullptr;
    BookingAELogic* bookingDialog = nullptr;
    const qint32 edited = addVisitor(QStringLiteral("Ed Edit"), acme);
    std::unique_ptr<mdlGantroEditors::frmGantroVisitorAE> editor;
    // "Print Badge?" after a saved visit: No.
    prompts.setResponder([](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
        if (r.givenTitle == QLatin1String("Print Badge"))
            return ui::Answer::press(ui::vbNo);
        return std::nullopt;
    });
    const Path paths[] = {
        {"the visit dialog's OK", [&] { visitDialog = &newVisitFor(visitor, &desk_); },
         [&] {
             const int hidden = viewOf(*visitDialog).hidden;
             visitDialog->VisitFormClose(true, true);
             return viewOf(*visitDialog).hidden > hidden;
         },
         QStringLiteral("Data Save|Save failed"), [&] { return visitsOf(visitor) == 1; }},
        {"the booking dialog's OK",
         [&] { bookingDialog = &newBookingFor(booker, vb::Value(at(2026, 12, 18)), &desk_); },
         [&] {
             const int hidden = viewOf(*bookingDialog).hidden;
             bookingDialog->BookedDataClose(true, true);
             return viewOf(*bookingDialog).hidden > hidden;
         },
         QStringLiteral("Data Save|Save failed"),
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE VisitorID = %1").arg(booker)) == 1; }},
        {"the desk's booking-out", [] {}, [&] { return mdlGantroMain::VisitBookout(desk_, leaving, false); },
         QStringLiteral("|Unable to read the visit: the visit has not been booked out."),
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE VisitID = %1").arg(leaving)) == 0; }},
        {"the pre-print of a booking's badge", [] {},
         [&] { return mdlGantroCommon::MainDBReady(desk_) && mdlGantroBadges::CheckBookingHasBadge(desk_, unbadged); },
         QStringLiteral("|WARNING:\r\nUnable to read the booking!"),
         [&] {
             return count(QStringLiteral("SELECT COALESCE(BadgeID, 0) FROM Bookings WHERE BookingID = %1").arg(unbadged)) > 0;
         }},
        {"an editor's save (a visitor's address)",
         [&] {
             mdlGantroCommon::MainConnection = open();
             editor = std::make_unique<mdlGantroEditors::frmGantroVisitorAE>();
             editor->setDataChanged(false);
             editor->setReadOnly(false);
             editor->setCompanyID(vb::Value(acme));
             editor->setVisitorID(vb::Value(edited));
             editor->show();
             auto* street = editor->findChild<QLineEdit*>(QStringLiteral("txtDetails(0)"));
             ASSERT_NE(street, nullptr);
             street->setText(QStringLiteral("1 Frozen Row"));
         },
         [&] {
             editor->OKClicked();
             return !editor->isVisible();
         },
         QStringLiteral("Save failed - please try again"),
         [&] {
             return count(QStringLiteral("SELECT COUNT(*) FROM Visitors WHERE VisitorID = %1 AND VisAddr1 = '1 Frozen Row'")
                              .arg(edited))
                 == 1;
         },
         false, &mdlGantroCommon::MainConnection},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        mdlWyADOUtils::WyADOConnectionClose(desk_, false);
        desk_ = open();
        path.open();
        ADOConnectionInfo& deskConnection = path.on ? *path.on : desk_;
        const pid_t backend = backendOf(deskConnection);
        ASSERT_GT(backend, 0);
        freeze({backend});
        prompts.clear();
        QElapsedTimer waited;
        waited.start();
        EXPECT_FALSE(path.run());
        EXPECT_LT(waited.elapsed(), 3000 + 2000 + 3000) << "the desk waited past the save's bound";
        thaw();
        const QString said = boxes().join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(path.failureSays)) << said.toStdString();
        if (path.causeShown) {
            EXPECT_TRUE(said.contains(causeGiven)) << "the cause: " << said.toStdString();
        }
        EXPECT_FALSE(said.contains(QLatin1String("Invalid Visit Record"))) << "a failed read is no invalid record";
        EXPECT_EQ(deskConnection.TransactionDepth, 0);
        EXPECT_FALSE(path.stored()) << "stored on a failure";

        prompts.clear();
        EXPECT_TRUE(path.run()) << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(path.stored());
    }

    // A read the operator asks for is no save: it waits while the server
    // still answers, past the save's bound, and is read once the process
    // runs. So does one that runs while a save shows a box (a list the
    // timer reads again in the box's event loop).
    const pid_t backend = backendOf(desk_);
    ASSERT_GT(backend, 0);
    freeze({backend});
    std::thread later([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(8000));
        thaw();
    });
    QElapsedTimer waited;
    waited.start();
    mdlWyADOUtils::RecordsetPtr rs;
    {
        const ado::BoundedStatements saving;
        QEventLoop box;
        QTimer::singleShot(0, &box, [&] {
            rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(desk_, QStringLiteral("SELECT COUNT(*) AS N FROM Visits"),
                                                          mdlWyADOUtils::WyADOCursorClientStatic, false);
            box.quit();
        });
        box.exec();
    }
    const qint64 took = waited.elapsed();
    later.join();
    EXPECT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true)) << "the read was given up";
    EXPECT_GE(took, 7000);
    prompts.setResponder({});
    editor.reset();
    mdlWyADOUtils::WyADOConnectionClose(mdlGantroCommon::MainConnection, false);
}

} // namespace

GANTRO_DB_TEST_ENGINES(FrozenServerTest);
