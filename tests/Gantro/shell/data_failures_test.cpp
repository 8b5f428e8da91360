// The desk when its data cannot be read: every path that reads, asked while
// the connection is lost and the data file cannot be opened again, is told
// as a failure (the open's box, the list's box, the status bar's mark, the
// panic list's word) and none shows an empty list, "not found" or "Nothing
// to print!", nor opens a dialog on nothing; a read that fails on an open
// connection is never taken for a row that is not there. Every box that
// tells a failure of the data path writes its line in the error log with the
// engine's cause. Runs on SQLite here and on PostgreSQL from pg/.

#include "tests/Gantro/shell/MainWindowFixture.h"
#include "tests/support/TestSupport.h"

#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "Gantro/visits/frmGantroVisitAE.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LockableControls.h"
#include "platform/vb/Conversions.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace mdlGantroCommon;

namespace {

class DataFailuresTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        deskLogsAndKnowsItsDataFolder();
        ASSERT_FALSE(HasFatalFailure());
        LoginBoxesLoggedSet(true); // as the desk's start-up sets it
    }
    void TearDown() override
    {
        LoginBoxesLoggedSet(false);
        MainWindowFixture::TearDown();
    }

    // Three more visitors in the building and a booking, the desk open on
    // the Current list (the data file opened again, as its stored folder).
    void openDesk()
    {
        window.reset();
        prompts.clear();
        ASSERT_TRUE(SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder())));
        if (!signedIn_) {
            signIn(75);
            signedIn_ = true;
        }
        ASSERT_TRUE(MainDBOpen(MainConnection, false, vb::Value(dataFile())));
        visits_.clear();
        for (const char* name : {"Ann Inside", "Ben Inside", "Cas Inside"})
            visits_.push_back(addVisit(todaysBadge(addVisitor(QString::fromLatin1(name))), vb::makeDate(2026, 12, 17), 9, 0));
        booking_ = addBooking(addVisitor(QStringLiteral("Bea Booked")), vb::makeDate(2026, 12, 17), 11);
        ASSERT_GT(booking_, 0);
        loadWindow();
        window->Form_Activate();
        rowsBefore_ = openVisits();
        ASSERT_EQ(rowsShown(), rowsBefore_);
        ASSERT_TRUE(prompts.records().empty());
    }
    // The connection lost, and the data file where the desk would open it
    // again gone from sight.
    void loseTheDataFile()
    {
        ASSERT_TRUE(away_.isValid());
        ASSERT_TRUE(SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(away_.path())));
        mdlWyADOUtils::WyADOConnectionClose(MainConnection, true);
        ASSERT_TRUE(MainDBConnectionLost(MainConnection));
    }
    // A view the desk reads made unreadable for a while; restore() puts it back.
    void viewGone(const QString& view)
    {
        if (isPg()) {
            sql(QStringLiteral("ALTER VIEW %1 RENAME TO %1_gone").arg(view));
            restore_ = QStringLiteral("ALTER VIEW %1_gone RENAME TO %1").arg(view);
        } else {
            restore_ = vb::CStr(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = '%1'").arg(view)));
            sql(QStringLiteral("DROP VIEW %1").arg(view));
        }
    }
    void restore()
    {
        if (!restore_.isEmpty())
            sql(restore_);
        restore_.clear();
    }

    long rowsShown() const { return window->tdbVIS[frmGantroMain::PageCurrent]->rowCount(); }
    QString status() const { return window->StatusPanel(QStringLiteral("Messages"))->text(); }
    std::vector<const ui::PromptRecord*> shown(ui::PromptKind kind) const
    {
        std::vector<const ui::PromptRecord*> out;
        for (const auto& r : prompts.records())
            if (r.kind == kind)
                out.push_back(&r);
        return out;
    }
    QString boxTexts() const
    {
        QString all;
        for (const auto* r : shown(ui::PromptKind::MessageBox))
            all += r->title + QStringLiteral(": ") + r->text + QLatin1Char('\n');
        return all;
    }
    bool visitOpen(qint32 visitId)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE VisitID = %1").arg(visitId)) == 1;
    }

    QTemporaryDir away_;
    bool signedIn_ = false;
    std::vector<qint32> visits_;
    qint32 booking_ = 0;
    qint32 rowsBefore_ = 0;
    QString restore_;
};

// ---- reads on a connection that is lost and cannot be opened again -----------------------

TEST_P(DataFailuresTest, EveryReadOnALostConnectionIsToldNoneShownEmpty)
{
    const QString openTitle = QStringLiteral("Open ADO Connection To JET");
    struct Case {
        const char* what;
        std::function<void()> run;
        // The box that tells it: its title begins so, and its text (when given).
        const char* title;
        const char* text;
    };
    std::optional<print::PrintRecorder> printer;
    const Case cases[] = {
        {"F5 on the Current list", [&] { window->mnuTools_Click(4); }, "Gantro", "The Current list could not be read."},
        {"the refresh cycle",
         [&] {
             clock.set(fixedNow().addSecs(frmGantroMain::kAutoRefreshSeconds + 1));
             window->AutoRefreshTick();
         },
         nullptr, nullptr},
        {"the panic list", [&] { window->PanicListPrint(); }, "Panic List Report - ", "The list could not be read again.\r\n"},
        {"Book In", [&] { window->LaunchVisitForm(0, 1); }, "Open ADO Connection To JET", nullptr},
        {"Convert to Visit...",
         [&] { window->PopupCommandRun({vb::Value(booking_), vb::Value::null()}, frmGantroMain::PageFuture, 3); },
         "Open ADO Connection To JET", nullptr},
        {"Bookout Normal",
         [&] { window->PopupCommandRun({vb::Value(visits_[0]), vb::Value::null()}, frmGantroMain::PageCurrent, 3); },
         "Open ADO Connection To JET", nullptr},
        {"Edit Visit...",
         [&] { window->PopupCommandRun({vb::Value(visits_[1]), vb::Value::null()}, frmGantroMain::PageCurrent, 0); },
         "Open ADO Connection To JET", nullptr},
        {"the booking dialog", [&] { window->LaunchBookingForm(vb::Value(booking_)); }, "Open ADO Connection To JET",
         nullptr},
        {"the booking-out of a desk without a window",
         [&] { mdlGantroMain::VisitBookout(MainConnection, visits_[2], false); }, "Open ADO Connection To JET", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openDesk();
        ASSERT_FALSE(HasFatalFailure());
        loseTheDataFile();
        printer.emplace();
        printer->setOutputFolder(testCaseOutputDir(QStringLiteral("shell")));
        c.run();

        const auto boxes = shown(ui::PromptKind::MessageBox);
        const QString all = boxTexts();
        if (c.title) {
            ASSERT_FALSE(boxes.empty()) << "a failure nobody was told of";
            EXPECT_TRUE(boxes.front()->title.startsWith(QString::fromLatin1(c.title))) << all.toStdString();
            if (c.text) {
                EXPECT_TRUE(boxes.front()->text.startsWith(QString::fromLatin1(c.text))) << all.toStdString();
            }
        } else {
            // The refresh cycle: no box, the status bar says so.
            EXPECT_TRUE(boxes.empty()) << all.toStdString();
            EXPECT_TRUE(status().startsWith(QStringLiteral("Not current: list as read at "))) << status().toStdString();
        }
        // A desk without a window says "No connection to data" after the open's box: that one is true.
        const bool windowless = std::string(c.what) == "the booking-out of a desk without a window";
        for (const char* wrong : {"Nothing to print!", "Cannot find booking!", "Visit not found", "No connection to data"}) {
            if (!windowless || std::string(wrong) != "No connection to data") {
                EXPECT_FALSE(all.contains(QString::fromLatin1(wrong))) << all.toStdString();
            }
        }
        EXPECT_TRUE(shown(ui::PromptKind::ModalDialog).empty()) << "a dialog opened on nothing";
        EXPECT_EQ(rowsShown(), rowsBefore_) << "the rows read before stay on show";
        for (qint32 v : visits_)
            EXPECT_TRUE(visitOpen(v));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(booking_)), 1);
        if (std::string(c.what) == "the panic list") {
            ASSERT_EQ(printer->records().size(), 1u) << "the list read before is printed";
            EXPECT_TRUE(printer->records()[0].settings.previewCaption.contains(QStringLiteral("(list as read at ")));
        }
        EXPECT_FALSE(deskLogLines(QStringLiteral("MainDBOpen")).isEmpty()) << "the failed open has its line";
    }
}

// ---- a read that fails on an open connection ---------------------------------------------

// The record a command or a dialog needs, or a dialog's pick list, cannot be
// read (its view gone, as a failing server or file leaves it): the failure is
// told, never "not found", and no dialog opens on an empty record or list.
TEST_P(DataFailuresTest, ARecordThatCannotBeReadIsNotTakenForOneThatIsNotThere)
{
    struct Case {
        const char* what;
        const char* view;
        std::function<void()> run;
        const char* box;
        const char* location;
    };
    const Case cases[] = {
        {"Convert to Visit...", "vwBookingsEntity",
         [&] {
             window->PopupCommandRun({vb::Value(booking_), vb::Value::null()}, frmGantroMain::PageFuture, 3);
         },
         "WARNING:\r\nUnable to read the booking!", "VisitFromBooking"},
        {"Edit...", "vwBookingsEntity",
         [&] { window->LaunchBookingForm(vb::Value(booking_)); },
         "WARNING:\r\nUnable to read the booking!", "BookedDataLoad"},
        {"Edit Visit...", "vwVisitsEntity",
         [&] {
             window->PopupCommandRun({vb::Value(visits_[0]), vb::Value::null()}, frmGantroMain::PageCurrent, 0);
         },
         "WARNING:\r\nUnable to read the visit!", "VisitDataLoad"},
        {"Bookout Normal", "vwVisitsEntity",
         [&] {
             window->PopupCommandRun({vb::Value(visits_[0]), vb::Value::null()}, frmGantroMain::PageCurrent, 3);
         },
         "Unable to read the visit: the visit has not been booked out.", "VisitBookout"},
        // The data layer's box names the list's statement and the engine's words.
        {"Book In (its company list)", "vwCompanies", [&] { window->LaunchVisitForm(0, 1); }, "Error '",
         "Get Record Set Via ADO ( Read Only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openDesk();
        ASSERT_FALSE(HasFatalFailure());
        viewGone(QString::fromLatin1(c.view));
        c.run();
        restore();

        const QString all = boxTexts();
        bool told = false;
        for (const auto* r : shown(ui::PromptKind::MessageBox))
            told = told || r->text.startsWith(QString::fromLatin1(c.box));
        EXPECT_TRUE(told) << all.toStdString();
        for (const char* wrong : {"Cannot find booking!", "Visit not found"})
            EXPECT_FALSE(all.contains(QString::fromLatin1(wrong))) << all.toStdString();
        EXPECT_TRUE(shown(ui::PromptKind::ModalDialog).empty()) << "a dialog opened on an empty record or list";
        EXPECT_TRUE(visitOpen(visits_[0]));
        const QStringList lines = deskLogLines(QString::fromLatin1(c.location));
        bool caused = false;
        for (const QString& line : lines)
            caused = caused || !line.contains(QStringLiteral(";Error=0;"));
        EXPECT_TRUE(caused) << "no line with the engine's cause\n" << deskLogText().toStdString();
    }
}

// ---- each failure box writes its line with the engine's cause ------------------------------

// A box that tells a failure of the data path writes its line with the
// engine's cause; a box that tells another desk was first (the booking is
// gone) is no failure and writes none.

TEST_P(DataFailuresTest, EachFailureBoxWritesItsLogLineWithTheCause)
{
    struct Case {
        const char* box;      // the box's text, as shown
        const char* location; // its line's title
        std::function<void()> make;
        std::function<void()> undo;
        const char* number;   // the line's error number ("" : any but 0); nullptr: no line
        const char* cause;    // a part of the cause the line carries
    };
    const Case cases[] = {
        {"Failed to bookout visit", "VisitBookout",
         [&] {
             refuseWrites(QStringLiteral("VisitsHistory"), {QStringLiteral("INSERT")});
             window->VisitBookout(MainConnection, visits_[0], false);
         },
         [&] { allowWrites(QStringLiteral("VisitsHistory")); }, "", "refused by trigger"},
        {"WARNING:\r\nUnable to read the booking!", "VisitFromBooking",
         [&] {
             viewGone(QStringLiteral("vwBookingsEntity"));
             window->PopupCommandRun({vb::Value(booking_), vb::Value::null()}, frmGantroMain::PageFuture, 3);
         },
         [&] { restore(); }, "", "vwBookingsEntity"},
        // Read, and not there (another desk was first): no failure, no line.
        {"WARNING:\r\nCannot find booking!", "VisitFromBooking",
         [&] {
             sql(QStringLiteral("DELETE FROM Bookings WHERE BookingID = %1").arg(booking_));
             window->PopupCommandRun({vb::Value(booking_), vb::Value::null()}, frmGantroMain::PageFuture, 3);
         },
         {}, nullptr, nullptr},
        {"Save failed - please try again or contact system adminstrator of the problem persists", "Data Save",
         [&] {
             refuseWrites(QStringLiteral("Visits"), {QStringLiteral("UPDATE")});
             prompts.then(ui::Answer::fillDialog([](QDialog& d) {
                 auto& form = static_cast<GantroVisits::frmGantroVisitAE&>(d);
                 form.txtVehicleReg()->setText(QStringLiteral("NEW 1"));
                 form.OKClicked();
                 form.CancelClicked();
             }));
             // Closing after the failed save: the entries are given up.
             prompts.setResponder([](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
                 if (r.text == QStringLiteral("Data changed, do you wish to save?"))
                     return ui::Answer::press(ui::vbNo);
                 return std::nullopt;
             });
             window->PopupCommandRun({vb::Value(visits_[0]), vb::Value::null()}, frmGantroMain::PageCurrent, 0);
             prompts.setResponder({});
         },
         [&] { allowWrites(QStringLiteral("Visits")); }, "", "refused by trigger"},
        {"Login ID 'nobody-here' is not known to 'Gantro'", "EmpSecurityEntityGetCONTROL",
         [&] {
             EmpSecurityEntityGetCONTROL(MainConnection, vb::Value(QStringLiteral("nobody-here")), true);
         },
         {}, "70", "No EmployeeSecurity row has the NTLogin 'nobody-here'"},
        {"Unable to read the login rights of the data in '", "EmpSecurityEntityGetCONTROL",
         [&] {
             sql(QStringLiteral("ALTER TABLE EmployeeSecurity RENAME TO EmployeeSecurityGone"));
             EmpSecurityEntityGetCONTROL(MainConnection, vb::Value(QStringLiteral("nobody-here")), true);
         },
         [&] { sql(QStringLiteral("ALTER TABLE EmployeeSecurityGone RENAME TO EmployeeSecurity")); },
         "", "EmployeeSecurity"},
        {"No connection to data", "VisitBookout",
         [&] {
             loseTheDataFile();
             mdlGantroMain::VisitBookout(MainConnection, visits_[0], false);
         },
         {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        openDesk();
        ASSERT_FALSE(HasFatalFailure());
        const int before = int(deskLogLines(QString::fromLatin1(c.location)).size());
        c.make();
        if (c.undo)
            c.undo();

        bool shownBox = false;
        for (const auto* r : shown(ui::PromptKind::MessageBox))
            shownBox = shownBox || r->text.startsWith(QString::fromLatin1(c.box));
        EXPECT_TRUE(shownBox) << boxTexts().toStdString();
        // The box's own line: its text, then the cause.
        const QStringList lines = deskLogLines(QString::fromLatin1(c.location));
        QString line;
        for (const QString& l : lines.mid(before))
            if (l.contains(QString::fromLatin1(c.box).section(QStringLiteral("\r\n"), -1)))
                line = l;
        if (!c.number) {
            EXPECT_TRUE(line.isEmpty()) << line.toStdString();
            continue;
        }
        if (line.isEmpty()) {
            ADD_FAILURE() << "no line of the box\n" << deskLogText().toStdString();
            continue;
        }
        if (*c.number)
            EXPECT_TRUE(line.contains(QStringLiteral(";Error=%1;").arg(QString::fromLatin1(c.number)))) << line.toStdString();
        else
            EXPECT_FALSE(line.contains(QStringLiteral(";Error=0;"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromLatin1(c.cause))) << line.toStdString();
    }
}

} // namespace

GANTRO_DB_TEST_ENGINES(DataFailuresTest);
