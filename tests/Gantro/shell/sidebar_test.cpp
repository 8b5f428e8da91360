// The main window's side-bar commands and dialog launchers with the real
// dialogs: Book In per page and level, the visit launcher's modes, the
// refresh timer paused exactly while a dialog is open (errors included),
// the properties window saved with and without a new data folder (a folder
// refused keeps the old one; pictures chosen meanwhile, the editors and the
// side bar's logo follow the folder the desk ends on), the site chooser, the
// reprint with Shift held, and pictures of the side bar per page and of each
// row menu (build/test-output/shell) and of the properties window after a
// refused folder (build/test-output/properties).

#include "tests/Gantro/shell/MainWindowFixture.h"
#include "tests/Gantro/shell/StrayDataFiles.h"
#include "tests/support/TestSupport.h"

#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/GantroGoodScanNotice.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/editors/frmGantroSiteChange.h"
#include "Gantro/properties/frmGantroProperties.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "Gantro/visits/frmGantroBookingAE.h"
#include "Gantro/visits/frmGantroVisitAE.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/devices/CameraTestPattern.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/TimeInput.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

// Fixture for tests that drive the open main window. A test queues its answers in prompts first,
// then calls a window handler, and afterwards reads what happened from loads, the prompt records,
// endRuns and the window's timer. Since a modal dialog runs inside the handler that opens it, its
// answer has to be waiting before the call.
class SideBarTest : public MainWindowFixture {
protected:
    // Signs in before the window is loaded, because tabs and buttons depend on the operator's
    // level: at 70 the window has one tab. loads and prompts are emptied only after settle(), so
    // what the start-up loaded or asked never counts in a test.
    void openDesk(int level = 75, bool canChangeSite = false)
    {
        signIn(level, canChangeSite);
        loadWindow();
        window->show();
        settle();
        loads.clear();
        prompts.clear();
        setEndRunHandler([this] { ++endRuns; });
    }
    // The handler set by openDesk holds this fixture's this pointer, so it is taken away before
    // the base class tears down and cannot be called on a fixture that has gone.
    void TearDown() override
    {
        setEndRunHandler({});
        MainWindowFixture::TearDown();
    }
    // Puts a marker in the title. Setting the window up again writes AppTitle() over it, so a
    // title still reading "probe" shows that no set-up ran.
    void setWindowTitleProbe() { window->setWindowTitle(QStringLiteral("probe")); }
    // Counts how often the application asked to end its run. The tests expect 0, meaning the desk
    // goes on.
    int endRuns = 0;
    // Makes several passes because handling one event can post others. processEvents() does not
    // wait, so a timer that is not yet due stays pending.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Each call makes a visitor and a badge of its own, so two visits never share either. The day
    // is fixed at 17 December 2026 and only the hour differs; the visit's key is returned.
    qint32 visitAt(const QString& name, int hour)
    {
        return addVisit(addBadge(addVisitor(name)), vb::makeDate(2026, 12, 17), hour, 0);
    }
    // Reads the key from the page's own key column, which differs from list to list. Without a
    // current row the result is 0, so a lost selection fails a comparison with a real key.
    qint32 currentKey(int page)
    {
        ui::DataGrid& g = *window->tdbVIS[page];
        return g.hasCurrentRow() ? vb::CLng(g.column(frmGantroMain::PageKeyFieldName(page)).value()) : 0;
    }
    // Counts modal dialogs alone among the prompts recorded since the last clear; message boxes
    // and input boxes add nothing. The comparison adds 1 or 0 for each record.
    int dialogsShown()
    {
        int n = 0;
        for (const auto& r : prompts.records())
            n += r.kind == ui::PromptKind::ModalDialog;
        return n;
    }
    QString shot(const QString& name) { return testOutputDir(QStringLiteral("shell")) + QLatin1Char('/') + name; }
};

namespace {

TEST_P(SideBarTest, BookInOpensThePagesDialogWithTheTimerPaused)
{
    struct Case {
        const char* name;
        int page;
        const char* dialog; // object name of the dialog shown; "" none
        // The text expected on cmdAction[1], which changes with the page even where the button
        // opens nothing: history still says "Visit".
        const char* caption;
    };
    const Case cases[] = {
        {"a new visit", frmGantroMain::PageCurrent, "frmGantroVisitAE", "Visit"},
        {"a new booking", frmGantroMain::PageFuture, "frmGantroBookingAE", "Booking"},
        {"history", frmGantroMain::PageHistory, "", "Visit"},
        {"badges", frmGantroMain::PageBadges, "", "Badge"},
    };
    openDesk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickTab(c.page);
        settle();
        EXPECT_EQ(window->cmdAction[1]->text(), QString::fromLatin1(c.caption));
        // Changing the tab may itself load a list, so the record is emptied here and only loads
        // caused by the button are left to check.
        loads.clear();
        // Starts as true, the failing value, so the check below also fails if the dialog's answer
        // never ran.
        bool timerInside = true;
        QString shown;
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            timerInside = window->tmrAutoRefresh->isActive();
            shown = d.objectName();
            d.reject();
        }));
        window->cmdAction_Click(1);
        // An empty name starts with the terminating zero, so this is false for the pages where the
        // button must open nothing.
        if (*c.dialog) {
            EXPECT_EQ(shown, QString::fromLatin1(c.dialog));
            EXPECT_FALSE(timerInside) << "no refresh under the dialog";
        } else {
            EXPECT_EQ(dialogsShown(), 0);
        }
        EXPECT_TRUE(window->tmrAutoRefresh->isActive()) << "the timer runs again";
        EXPECT_TRUE(loads.empty()) << "nothing saved, nothing reloaded";
        EXPECT_FALSE(window->SideBarBusy);
        prompts.clear();
    }
}

// At level 70 the single tab offers bookings only, so the same button that opens the visit dialog
// on the current page at level 75 opens the booking dialog here. The answer only notes the
// dialog's name and returns, which closes it unsaved, so no list may be reloaded.
TEST_P(SideBarTest, BookInBelowTheEditorsLevelOpensTheBookingDialog)
{
    openDesk(70);
    ASSERT_EQ(window->tabVIS->count(), 1);
    EXPECT_EQ(window->cmdAction[1]->text(), QStringLiteral("Booking"));
    QString shown;
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) { shown = d.objectName(); }));
    window->cmdAction_Click(1);
    EXPECT_EQ(shown, QStringLiteral("frmGantroBookingAE"));
    EXPECT_TRUE(loads.empty());
}

TEST_P(SideBarTest, TheVisitLauncherByModeAndLevel)
{
    const qint32 visit = visitAt(QStringLiteral("Alice Archer"), 9);
    openDesk();
    struct Case {
        qint32 id;
        qint16 mode;
        // Whether a dialog is expected at all; the check is on the exact number, 1 or 0.
        bool shown;
        // Null where the launcher refuses the call, otherwise the key of the visit to select
        // again.
        vb::Value result;
    };
    // The first two rows have no usable visit key (0 and -1); the third has a real key with a mode
    // the launcher does not take. All three must return Null without a dialog. Only the last one
    // opens the dialog, and no answer is queued for it, so it closes unsaved.
    const Case cases[] = {
        {0, 2, false, vb::Value::null()},
        {-1, 6, false, vb::Value::null()},
        {visit, 9, false, vb::Value::null()},
        // Closed without saving: the visit it was opened for, to select again.
        {visit, 1, true, vb::Value(visit)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "," + std::to_string(c.mode));
        prompts.clear();
        loads.clear();
        const vb::Value result = window->LaunchVisitForm(c.id, c.mode);
        EXPECT_EQ(dialogsShown(), c.shown ? 1 : 0);
        EXPECT_EQ(result.isNull(), c.result.isNull());
        if (!c.result.isNull()) {
            EXPECT_EQ(vb::CLng(result), vb::CLng(c.result));
        }
        EXPECT_TRUE(loads.empty());
        // Checked for the refused calls too: a launcher that paused the timer and then returned
        // early would leave it stopped.
        EXPECT_TRUE(window->tmrAutoRefresh->isActive());
    }
}

TEST_P(SideBarTest, BelowTheEditorsLevelTheVisitLauncherTouchesNothing)
{
    openDesk(70);
    // With the timer already paused, a launcher that resumed it on its way out would show as an
    // active timer two checks further down. The call itself, key 0 with mode 1, does reach the
    // dialog at level 75, so here it is the level that stops it.
    window->AutoRefreshSuspend(); // an outer pause the launcher must leave alone
    EXPECT_TRUE(window->LaunchVisitForm(0, 1).isNull());
    EXPECT_EQ(dialogsShown(), 0);
    EXPECT_FALSE(window->tmrAutoRefresh->isActive());
    window->AutoRefreshResume();
    EXPECT_TRUE(window->tmrAutoRefresh->isActive());
}

TEST_P(SideBarTest, AnErrorInsideTheDialogIsReportedAndTheTimerRunsAgain)
{
    openDesk();
    for (const bool visit : {true, false}) {
        SCOPED_TRACE(visit ? "visit" : "booking");
        // The second pass must find its own error box; without this, the box of the visit pass
        // would satisfy the booking pass.
        prompts.clear();
        // The answer runs while the dialog is open, inside the launcher's call, so what it throws
        // reaches the launcher like an error raised by the dialog's own code.
        prompts.then(ui::Answer::fillDialog([](QDialog&) { throw vb::RuntimeError(5, QStringLiteral("Invalid procedure call")); }));
        const vb::Value result = visit ? window->LaunchVisitForm(0, 1) : window->LaunchBookingForm(vb::Value::null());
        EXPECT_TRUE(result.isNull());
        EXPECT_TRUE(window->tmrAutoRefresh->isActive());
        // The report is recognised by the start of its text, which carries the number of the error
        // thrown above, 5. Other boxes are passed over.
        bool reported = false;
        for (const auto& r : prompts.records())
            reported |= r.kind == ui::PromptKind::MessageBox &&
                        r.text.startsWith(QStringLiteral("Error Number=<5>"));
        EXPECT_TRUE(reported);
    }
}

TEST_P(SideBarTest, EditingAVisitFromItsRowSavesReloadsAndSelectsIt)
{
    // A second visit in the list, so that finding the edited one current afterwards cannot come
    // from its being the only row.
    visitAt(QStringLiteral("Alice Archer"), 8);
    const qint32 visit = visitAt(QStringLiteral("Bob Brown"), 9);
    openDesk();
    clickTab(frmGantroMain::PageCurrent);
    window->VISDataLoad(frmGantroMain::PageCurrent, true);
    settle();
    // Drops the load made for the preparation above, so the single entry expected below is the one
    // that follows the save.
    loads.clear();
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        auto& w = static_cast<GantroVisits::frmGantroVisitAE&>(d);
        w.setDataChanged(true); // the dialog's own save sets it; here the launcher's part is under test
        w.OKClicked();
    }));
    // Follows the path of a row menu command without the menu: the row's key goes into mPopupRow,
    // the command is queued for the page, and the timer's handler carries it out. Calling the
    // handler directly saves waiting for the timer. The key must be set before the handler runs,
    // as it names the visit to open.
    window->mPopupRow.key = vb::Value(visit);
    window->PopupCommandQueue(frmGantroMain::PageCurrent, 0);
    window->tmrPopupMenu_Timer();
    EXPECT_EQ(dialogsShown(), 1);
    EXPECT_EQ(loads, std::vector<int>{frmGantroMain::PageCurrent});
    EXPECT_EQ(currentKey(frmGantroMain::PageCurrent), visit);
    EXPECT_TRUE(window->mListStale[frmGantroMain::PageHistory]) << "every other list is stale";
}

TEST_P(SideBarTest, ABookingSavedFromItsRowReloadsAndIsSelected)
{
    // Stores a booking for 18 December 2026 through the entity layer and returns its key. It
    // relies on visit type 1 and site 1 being in the test database.
    auto booking = [&](const QString& name, int hour) {
        mdlGantroEntities::BookingEntity b = mdlGantroEntities::BookingEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(addVisitor(name));
        b.VisitType.ID = vb::Value(1);
        b.BookedSite.ID = vb::Value(1);
        b.BookedDate = vb::Value(vb::makeDate(2026, 12, 18));
        // A time of day is kept as a date value on 30 December 1899, day zero of the VB date type,
        // so only the fraction of the day counts.
        b.BookedTime = vb::Value(vb::makeDate(1899, 12, 30, hour, 0));
        b.Created = deskStamp();
        return mdlGantroEntities::BookingEntityCreate(conn, b).BookingID;
    };
    booking(QStringLiteral("Anna"), 9);
    const qint32 edited = booking(QStringLiteral("Bert"), 10);
    openDesk();
    clickTab(frmGantroMain::PageFuture);
    window->VISDataLoad(frmGantroMain::PageFuture, true);
    settle();
    loads.clear();
    // The closed pass has to come first. Neither loads nor the stale marks are reset between the
    // passes, so a save made earlier would leave its traces where the closed pass expects none.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "closed");
        // Moves the selection to the other booking, so the launcher has to bring it back. The two
        // bookings are taken to have the keys 1 and 2: with the edited one 2, row 1 is selected
        // here.
        window->GridSelectByID(frmGantroMain::PageFuture, vb::Value(edited == 1 ? 2 : 1));
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            auto& w = static_cast<GantroVisits::frmGantroBookingAE&>(d);
            if (!save)
                return; // closed as by Escape
            ui::TimeInput& time = *w.ttmTime0();
            time.lineEdit()->setFocus();
            // With everything selected, the typed keys replace the booking's 10:00 instead of
            // being added to it. The text is then committed explicitly before OKClicked, which is
            // called directly and involves no focus change.
            time.lineEdit()->selectAll();
            QTest::keyClicks(time.lineEdit(), QStringLiteral("15:45"));
            time.commitText();
            w.OKClicked();
        }));
        window->mPopupRow.key = vb::Value(edited);
        window->PopupCommandQueue(frmGantroMain::PageFuture, 0);
        window->tmrPopupMenu_Timer();
        EXPECT_EQ(currentKey(frmGantroMain::PageFuture), edited) << "the booking's row, saved or not";
        EXPECT_EQ(loads, save ? std::vector<int>{frmGantroMain::PageFuture} : std::vector<int>{});
        // Closing leaves the other lists as they were; only a save marks them for a later reload.
        EXPECT_EQ(window->mListStale[frmGantroMain::PageCurrent], save);
    }
    // Reads the time back from the table, so the new value has to have been stored and not just
    // shown. In VB formats nn stands for minutes, as mm can mean the month.
    EXPECT_EQ(vb::Format(scalar(QStringLiteral("SELECT BookedTime FROM Bookings WHERE BookingID = %1").arg(edited)),
                         QStringLiteral("hh:nn")),
              QStringLiteral("15:45"));
}

TEST_P(SideBarTest, SiteChangeChosenAndCancelled)
{
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
    // The row just inserted has the highest key, so MAX gives its SiteID.
    const qint32 north = count(QStringLiteral("SELECT MAX(SiteID) FROM Sites"));
    openDesk(75, true);
    const qint32 before = CurrentSiteID;
    // If the desk already stood on the new site, the check after OK would pass without any change.
    ASSERT_NE(before, north);

    // Cancel is tried before OK because loads is not emptied between them: none after the first
    // call, exactly one after the second.
    prompts.then(ui::Answer::fillDialog([](QDialog& d) { static_cast<mdlGantroEditors::frmGantroSiteChange&>(d).CancelClicked(); }));
    window->SiteChange();
    EXPECT_EQ(CurrentSiteID, before);
    EXPECT_TRUE(loads.empty());

    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        auto& w = static_cast<mdlGantroEditors::frmGantroSiteChange&>(d);
        // The list is set by the site's key, given as text, and not by its name.
        w.sitesList()->setBoundText(QString::number(north));
        w.OKClicked();
    }));
    window->SiteChange();
    EXPECT_EQ(CurrentSiteID, north);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_P(SideBarTest, PropertiesSavedWithoutANewFolderSetTheWindowUpAgainWithoutAReload)
{
    openDesk();
    // The settings as the start-up read them.
    CurrentSettings = SettingsLoad(MainConnection);
    setWindowTitleProbe();
    bool timerInside = true;
    // Answers are used in the order they are queued, so the one for the printer box stands before
    // the one for the properties window.
    prompts.thenPress(ui::vbOK); // "Report printer not found, set to default!": this machine has none
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        timerInside = window->tmrAutoRefresh->isActive();
        auto& p = static_cast<mdlGantroProperties::frmGantroProperties&>(d);
        QSlider* slider = p.sldPrintAdjust(0);
        // Moves the slider by one step, or back to the minimum when it already stands at the
        // maximum. QSlider limits values to its range, so adding 1 at the top would change nothing
        // and the save would have nothing to show.
        slider->setValue(slider->value() == slider->maximum() ? slider->minimum() : slider->value() + 1);
        p.OKClicked();
    }));
    window->mSitesCount = 99; // what the Sites menu knew before: counted afresh after a save
    // A copy taken before the window opens, because the save replaces CurrentSettings as a whole
    // and the old AdjustX would be gone.
    const AppSettings before = CurrentSettings;
    EXPECT_TRUE(window->LaunchProperties(MainConnection).isNull());
    EXPECT_EQ(window->mSitesCount, 1);
    EXPECT_NE(CurrentSettings.AdjustX, before.AdjustX) << "the settings are read again";
    EXPECT_TRUE(loads.empty());
    // The marker title has been replaced, so the window was set up again, although no list was
    // reloaded.
    EXPECT_EQ(window->windowTitle(), AppTitle());
    EXPECT_TRUE(window->tmrAutoRefresh->isActive());
    EXPECT_EQ(endRuns, 0);
    EXPECT_FALSE(timerInside);
}

TEST_P(SideBarTest, PropertiesWithAFolderThatCannotBeConnectedKeepTheOldOne)
{
    openDesk();
    CurrentSettings = SettingsLoad(MainConnection);
    setWindowTitleProbe();
    const QString stored = SettingsDataPathGet();
    // A folder that looks like a data folder, whose data file is no database.
    const QString folder = shell.scratch() + QStringLiteral("/Broken/");
    // Makes the folder and its Cache.PIC in one go. Together with the data file's name below, that
    // is enough for the folder to be tried, so the refusal comes from opening the file.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Cache.PIC")));
    QFile data(folder + DataFileName());
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("not a data file");
    data.close();

    // Starts as true so that only the code inside the dialog can turn it into the expected false.
    bool changed = true;
    prompts.thenPress(ui::vbOK); // "Report printer not found, set to default!"
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        auto& p = static_cast<mdlGantroProperties::frmGantroProperties&>(d);
        // NWPathChange asks for the folder in an input box of its own while the properties window
        // is open, so this answer is queued from within the window's answer, just before the call
        // that uses it.
        prompts.thenEnter(folder);
        p.NWPathChange();
        changed = p.DataChanged();
        p.CancelClicked();
    }));
    window->LaunchProperties(MainConnection);
    EXPECT_EQ(endRuns, 0) << "the desk goes on";
    EXPECT_FALSE(changed);
    EXPECT_EQ(SettingsDataPathGet(), stored);
    EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(MainConnection)) << "still the old file, open";
    // The refusal is the last prompt of the run. Its text names the folder tried and the folder
    // the desk stays on, so both are checked with it.
    EXPECT_EQ(prompts.last().text, mdlGantroMain::DATAFolderNotTakenText(folder, mdlGantroMain::DataFolderRefusal::NotOpened,
                                                                          vb::CStr(CurrentOperatorId()), stored));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    EXPECT_TRUE(loads.empty()) << "no reload";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("probe")) << "nothing changed to set up again";
}

// ---- another data folder ---------------------------------------------------------------

// The desk's own data folder stored as the machine's, then a second
// installation's folder beside it (same engine) holding a company, a
// second site and rights rows of its own; the properties window is
// answered by changing to that folder and pressing OK.
// How the folder tried was left by the desk that last worked on it.
enum class LeftBy {
    DeskClosed,             // closed: nothing beside the data file
    DeskClosedRollback,     // ... and the file in rollback-journal mode
    DeskStopped,            // stopped while working: its -wal (its last writes) and -shm
    DeskStoppedWithoutShm,  // ... and the -shm since removed
};

// Fixture with two installations: the desk's own folder, read through conn and MainConnection, and
// a second one the test reaches through other. A test prepares both with startAfresh, or with
// deskOn and makeSecondFolder, may let leaveSecond close the second, and then goes through the
// properties window with changeFolderTo or inProperties. A failed ASSERT in a helper leaves only
// that helper, so callers check HasFatalFailure() before going on.
class DataFolderChangeTest : public SideBarTest {
protected:

    // The order matters: the data path is stored, the settings are read back with it, and the
    // picture folder is set before the window opens. The window therefore starts on the same
    // folder that the later checks call the old one.
    void deskOn(int level)
    {
        ASSERT_TRUE(SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder()), vb::Value(1)));
        CurrentSettings = SettingsLoad(conn);
        PicCacheDirSet(dataFolder());
        openDesk(level);
    }
    // login Null: none of this desk's operator; level 0: no row for it.
    void makeSecondFolder(int level)
    {
        second = shell.scratch() + QStringLiteral("/Second");
        makeOtherDataFolder(second);
        // An ASSERT that failed in makeOtherDataFolder returned only from there; going on would
        // open a folder that is not complete.
        if (HasFatalFailure())
            return;
        // The connection stays open when this method returns, so the second folder is in use by
        // another desk while it is tried, unless leaveSecond closes it first.
        other = openDataFolder(second);
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(other));
        // Inside onConnection the helpers sql, lastKey and addOperator work on the second file.
        // The company's name marks that file, so a test can tell from the companies read which
        // file the desk is on.
        onConnection(other, [&] {
            sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Second Folder Ltd')"));
            sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('Harbour Gate')"));
            harbour = lastKey(QStringLiteral("SiteID"), QStringLiteral("Sites"));
            // Gives the file an operator in every case. With level 0 the rights table is therefore
            // not empty, and it is only this desk's login that it does not know.
            addOperator(vb::Value(QStringLiteral("secondadmin")), 95);
            // The desk's operator gets Harbour Gate as home site, so a desk that has taken over
            // the new rights stands on harbour and no longer on site 1.
            if (level > 0)
                addOperator(CurrentOperatorId(), level, false, harbour);
        });
    }
    // A fresh start on the desk's own folder (the operator at oldLevel) and
    // a second folder made anew (newLevel as makeSecondFolder takes it).
    void startAfresh(int oldLevel, int newLevel)
    {
        // The window goes first, so that its refresh timer cannot run on a connection closed
        // below. The second connection is closed before its folder is removed, and the operator is
        // forgotten before the next sign-in.
        window.reset();
        mdlWyADOUtils::WyADOConnectionClose(other, false);
        other = {};
        MainDBConnectionReset(MainConnection);
        OperatorForget();
        // Removes the rights the last pass gave this login, so that deskOn signs in with oldLevel
        // alone, for instance 50 after a pass at 75.
        sql(QStringLiteral("DELETE FROM EmployeeSecurity WHERE NTLogin = %1").arg(text(vb::CStr(CurrentOperatorId()))));
        QDir(shell.scratch() + QStringLiteral("/Second")).removeRecursively();
        deskOn(oldLevel);
        if (HasFatalFailure())
            return;
        makeSecondFolder(newLevel);
        // Set back for each pass; loads needs no line here because openDesk empties it.
        endRuns = 0;
        prompts.clear();
    }
    // A file that cannot be opened gives an empty array, the same as an empty file. A test
    // comparing two results should therefore first make sure that one of them is not empty.
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The second folder as the desk working on it (other) leaves it: closed,
    // or stopped at this moment with its last writes still in the -wal
    // beside the data file, as a crash or a power cut leaves it (its files
    // as they are now, put back once its connection has gone).
    void leaveSecond(LeftBy left)
    {
        const QString file = second + QLatin1Char('/') + DataFileName();
        // On PostgreSQL there are no -wal and -shm files to leave behind, so every way of leaving
        // comes down to closing the connection. The switch to rollback-journal mode is made after
        // the close, when this desk no longer holds the file.
        if (isPg() || left == LeftBy::DeskClosed || left == LeftBy::DeskClosedRollback) {
            mdlWyADOUtils::WyADOConnectionClose(other, false);
            if (!isPg() && left == LeftBy::DeskClosedRollback) {
                ASSERT_TRUE(strayfiles::rollbackJournalMode(file));
            }
            return;
        }
        // The three files are copied while the connection is still open. When the last connection
        // to a WAL database closes, SQLite writes the -wal into the data file and removes both
        // side files, which is just the state a stopped desk does not leave.
        QTemporaryDir aside;
        ASSERT_TRUE(aside.isValid());
        const QStringList suffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};
        for (const QString& s : suffixes)
            ASSERT_TRUE(QFile::copy(file + s, aside.filePath(DataFileName() + s))) << s.toStdString();
        mdlWyADOUtils::WyADOConnectionClose(other, false);
        for (const QString& s : suffixes) {
            // QFile::copy does not overwrite an existing file, so whatever the close left is
            // removed first. For DeskStoppedWithoutShm the -shm is removed too but not put back.
            QFile::remove(file + s);
            if (s != QLatin1String("-shm") || left == LeftBy::DeskStopped) {
                ASSERT_TRUE(QFile::copy(aside.filePath(DataFileName() + s), file + s)) << s.toStdString();
            }
        }
        // With an empty -wal the folder would look like one closed in the normal way, and the
        // tests built on it would prove nothing about last writes.
        ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0) << "the desk's last writes in the -wal";
    }
    // Both connections are closed before the base class cleans up, so no data file is still held
    // by the test at that point. A test may already have closed other through leaveSecond.
    void TearDown() override
    {
        mdlWyADOUtils::WyADOConnectionClose(other, false);
        mdlWyADOUtils::WyADOConnectionClose(MainConnection, false);
        SideBarTest::TearDown();
    }
    // Properties: work run inside the window; the folder question answered
    // with folder, a Browse with picture; other dialogs (the editors) are
    // closed as by Escape, their captions kept in editorCaptions.
    void inProperties(const QString& folder, const std::function<void(mdlGantroProperties::frmGantroProperties&)>& work,
                      const QString& picture = QString())
    {
        // The responder is asked for each prompt as it comes, so the order of the questions does
        // not matter here. It holds the parameters by reference, which is enough because it is
        // removed before this method returns.
        prompts.setResponder([&](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind == ui::PromptKind::InputBox)
                return ui::Answer::enter(folder);
            if (r.kind == ui::PromptKind::OpenFilePrompt)
                return ui::Answer::enter(picture);
            // The cast tells the properties window from the editors opened out of it. Only the
            // properties window gets work to run; any other dialog has its caption noted and falls
            // through to nullopt.
            if (r.kind == ui::PromptKind::ModalDialog && qobject_cast<mdlGantroProperties::frmGantroProperties*>(r.widget.data()))
                return ui::Answer::fillDialog(
                    [&](QDialog& d) { work(static_cast<mdlGantroProperties::frmGantroProperties&>(d)); });
            if (r.kind == ui::PromptKind::ModalDialog && r.widget)
                editorCaptions << r.widget->windowTitle();
            return std::nullopt;
        });
        window->LaunchProperties(MainConnection);
        prompts.setResponder({});
    }
    QStringList editorCaptions;
    // Properties: the folder typed into the folder question, then OK.
    void changeFolderTo(const QString& folder)
    {
        // Every modal dialog is taken to be the properties window and cast without a check, so
        // this helper suits only runs that open no editor. Message boxes get no answer of their
        // own and stay in the records for boxTexts().
        prompts.setResponder([folder](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind == ui::PromptKind::InputBox)
                return ui::Answer::enter(folder);
            if (r.kind == ui::PromptKind::ModalDialog)
                return ui::Answer::fillDialog([](QDialog& d) {
                    auto& p = static_cast<mdlGantroProperties::frmGantroProperties&>(d);
                    // OK is pressed whether or not the folder was accepted, so a refusal is
                    // followed by an ordinary save that must leave the stored folder alone.
                    p.NWPathChange();
                    p.OKClicked();
                });
            return std::nullopt;
        });
        window->LaunchProperties(MainConnection);
        prompts.setResponder({});
    }
    // The companies the desk's connection reads.
    QStringList companiesOnTheDesk()
    {
        // Asks the database each time instead of the window's lists, so the result shows which
        // file MainConnection really reads. If the recordset does not open, the loop ends at once
        // and the list is empty.
        QStringList names;
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection, QStringLiteral("SELECT CompanyName FROM Companies"),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        for (; mdlWyADOUtils::WyADORecordsetIsOpen(rs, false) && !rs->eof(); rs->moveNext())
            names << vb::CStr(rs->value(0));
        return names;
    }
    // Keeps the order of the tabs, so a comparison with an expected list checks which pages there
    // are and their sequence.
    QStringList tabs()
    {
        QStringList captions;
        for (int i = 0; i < window->tabVIS->count(); ++i)
            captions << window->tabVIS->tabText(i);
        return captions;
    }
    // Leaves out the folder question and the dialogs and keeps the order of the boxes. Comparing
    // the whole list with a single text thus also proves that no other box came up.
    QStringList boxTexts()
    {
        QStringList texts;
        for (const auto& r : prompts.records())
            if (r.kind == ui::PromptKind::MessageBox)
                texts << r.text;
        return texts;
    }
    // Held without a closing slash, while the stored path has one; the tests add it before they
    // compare.
    QString second;
    // The test's own connection to the second folder, separate from the one the desk opens when it
    // tries or takes that folder.
    mdlWyADOUtils::ADOConnectionInfo other;
    // The key of Harbour Gate in the second file's Sites table, not in the desk's own.
    qint32 harbour = 0;
};

TEST_P(DataFolderChangeTest, TheNewFilesRightsDecideAtOnce)
{
    struct Case {
        const char* name;
        int oldLevel;
        int newLevel; // 0: the new file does not know the login
        QStringList tabs;
    };
    // The first desk is refused and keeps all it had, so its tabs are not listed. The second falls
    // from 75 to 50 and is left with Future alone; the third rises from 50 to 95 and gains the
    // other three pages.
    const Case cases[] = {
        {"known to the old file only: refused", 75, 0, {}},
        {"known to both, lower there", 75, 50, {"Future"}},
        {"known to both, higher there", 50, 95, {"Current", "Future", "History", "Active Badges"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh(c.oldLevel, c.newLevel);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(CurrentSiteID, 1);
        setWindowTitleProbe();
        // A trace of the old file's view: it has to survive a refusal and to be gone once the new
        // folder is taken.
        window->mnuSites[1]->setChecked(true); // every site of the old file shown

        changeFolderTo(second);
        const QString taken = second + QLatin1Char('/');
        const QString old = dataFolder() + QLatin1Char('/');
        if (c.newLevel == 0) {
            EXPECT_EQ(endRuns, 0) << "the desk goes on";
            EXPECT_EQ(boxTexts(), QStringList{mdlGantroMain::DATAFolderNotTakenText(
                                      taken, mdlGantroMain::DataFolderRefusal::LoginUnknown,
                                      vb::CStr(CurrentOperatorId()), old)});
            // The check above builds the text with the same function the program uses. Here the
            // wording is written out, so a change to that function's text is noticed as well.
            EXPECT_EQ(boxTexts().value(0), QStringLiteral("Login ID '") + vb::CStr(CurrentOperatorId())
                                               + QStringLiteral("' is not known to the data in '") + taken
                                               + QStringLiteral("'.\r\n\r\nThe desk stays on the data folder '") + old
                                               + QStringLiteral("'."));
            EXPECT_EQ(SettingsDataPathGet(), old) << "the stored folder is the old one";
            EXPECT_EQ(CurrentSettings.DataPath, old);
            EXPECT_EQ(PicCacheDir(), old + QStringLiteral("Cache.PIC/"));
            EXPECT_TRUE(CurrentUserSecurity.Valid);
            EXPECT_EQ(CurrentUserSecurity.SecLevel, c.oldLevel) << "the old file's rights";
            EXPECT_EQ(CurrentSiteID, 1);
            EXPECT_TRUE(window->mnuSites[1]->isChecked()) << "the lists as they were";
            EXPECT_FALSE(companiesOnTheDesk().contains(QStringLiteral("Second Folder Ltd"))) << "still the old file";
            EXPECT_TRUE(loads.empty());
            EXPECT_EQ(window->windowTitle(), QStringLiteral("probe")) << "nothing to set up again";

            // The next start opens the old folder, without a box.
            prompts.clear();
            // Stands in for ending the program: window, connection and operator are all dropped,
            // so DATAConnect has only the stored settings to go by.
            window.reset();
            MainDBConnectionReset(MainConnection);
            OperatorForget();
            EXPECT_TRUE(mdlGantroMain::DATAConnect(MainConnection, false));
            EXPECT_TRUE(CurrentUserSecurity.Valid);
            EXPECT_EQ(CurrentUserSecurity.SecLevel, c.oldLevel);
            EXPECT_FALSE(companiesOnTheDesk().contains(QStringLiteral("Second Folder Ltd")));
            EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
            // The checks below are for a folder that was taken and would all fail for this case.
            continue;
        }
        EXPECT_EQ(SettingsDataPathGet(), taken);
        EXPECT_EQ(endRuns, 0);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(CurrentUserSecurity.Valid);
        EXPECT_EQ(CurrentUserSecurity.SecLevel, c.newLevel) << "the new file's level";
        EXPECT_EQ(CurrentSiteID, harbour) << "the home site in the new file";
        EXPECT_FALSE(window->mnuSites[1]->isChecked()) << "the new file's lists start on that site";
        EXPECT_EQ(companiesOnTheDesk().contains(QStringLiteral("Second Folder Ltd")), true);
        EXPECT_EQ(PicCacheDir(), taken + QStringLiteral("Cache.PIC/"));
        EXPECT_EQ(tabs(), c.tabs);
        // The two accepted cases lie on either side of the limit: at 50 the menu and the button
        // are hidden, at 95 both are there.
        EXPECT_EQ(window->mnuHeader[2]->menuAction()->isVisible(), c.newLevel >= 75) << "the Reports menu";
        EXPECT_EQ(window->cmdAction[0]->isVisibleTo(window.get()), c.newLevel >= 75) << "the Camera button";
        EXPECT_EQ(window->windowTitle(), AppTitle());
        EXPECT_FALSE(loads.empty()) << "the lists are read from the new file";
        EXPECT_TRUE(window->tmrAutoRefresh->isActive());
    }
}

TEST_P(DataFolderChangeTest, AFolderTheSettingsRefuseLeavesConnectionAndPicturesOnTheOldFolder)
{
    deskOn(75);
    makeSecondFolder(75);
    ASSERT_FALSE(HasFatalFailure());
    // The settings can be read but not written: their lock is held elsewhere.
    QFile::remove(shell.settingsFile() + QStringLiteral(".lock"));
    // A directory under the lock's name keeps the lock file from being made. A lock file left from
    // before is removed first, because mkpath cannot make a directory where a file stands.
    ASSERT_TRUE(QDir().mkpath(shell.settingsFile() + QStringLiteral(".lock")));

    changeFolderTo(second);
    EXPECT_EQ(endRuns, 0);
    const QString taken = second + QLatin1Char('/');
    // The box joins two statements: that the new path could not be stored, and which folder the
    // desk stays on. contains() allows for other boxes in the same run.
    EXPECT_TRUE(boxTexts().contains(DataPathNotStoredText(taken) + QStringLiteral("\r\n\r\nThe desk stays on the data folder '")
                                    + dataFolder() + QStringLiteral("/'.")))
        << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(SettingsDataPathGet(), dataFolder() + QLatin1Char('/'));
    EXPECT_EQ(CurrentSettings.DataPath, dataFolder() + QLatin1Char('/'));
    EXPECT_FALSE(companiesOnTheDesk().contains(QStringLiteral("Second Folder Ltd"))) << "still the old file";
    EXPECT_EQ(PicCacheDir(), dataFolder() + QStringLiteral("/Cache.PIC/")) << "still the old file's pictures";
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 75);
    EXPECT_EQ(CurrentSiteID, 1);
    // Takes the obstacle away so the settings can be written again. rmdir removes only an empty
    // directory, which this one is.
    QDir().rmdir(shell.settingsFile() + QStringLiteral(".lock"));
}

TEST_P(DataFolderChangeTest, APictureChosenBeforeAChangeIsStoredOnlyWhereTheDeskEndsAndMayStoreIt)
{
    struct Case {
        const char* name;
        int newLevel; // 0: the new file does not know the login
        bool storedInNew;
    };
    const Case cases[] = {
        {"refused there: written into neither folder", 0, false},
        {"accepted as an administrator: into the new folder alone", 95, true},
        {"accepted below the administrators' level: into neither", 75, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The desk starts at level 90, which lets it choose a picture; only the level in the new
        // file differs between the cases.
        startAfresh(90, c.newLevel);
        ASSERT_FALSE(HasFatalFailure());
        const QString old = dataFolder() + QLatin1Char('/');
        const QString taken = second + QLatin1Char('/');
        QString error;
        // Both folders get the stock pictures, so DEF002.jpg exists in each and a change to either
        // can be seen from its bytes.
        ASSERT_TRUE(mdlGTAppsPictureUtils::PicStockPicturesCreate(old, nullptr, &error)) << error.toStdString();
        ASSERT_TRUE(mdlGTAppsPictureUtils::PicStockPicturesCreate(taken, nullptr, &error)) << error.toStdString();
        const QString oldLogo = old + QStringLiteral("Cache.PIC/DEF002.jpg");
        const QString newLogo = taken + QStringLiteral("Cache.PIC/DEF002.jpg");
        const QByteArray oldBefore = fileBytes(oldLogo), newBefore = fileBytes(newLogo);
        // fileBytes gives an empty array for a missing file, and two missing files would compare
        // as equal below.
        ASSERT_FALSE(oldBefore.isEmpty());
        const QString picture = shell.scratch() + QStringLiteral("/logo.jpg");
        QImage red(200, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(picture, "JPG"));

        bool pendingAfter = true;
        QStringList tabsAfter;
        inProperties(
            second,
            [&](mdlGantroProperties::frmGantroProperties& p) {
                p.cmdBrowse_Click(0);
                // Confirms that the picture is waiting before the folder is changed. On failure
                // this leaves only the lambda, so OK would not be pressed.
                ASSERT_TRUE(p.pendingPicture(0));
                p.NWPathChange();
                // Read between the change of folder and OK, to show that the decision to keep or
                // drop the picture falls with the change and not with the save.
                pendingAfter = p.pendingPicture(0).has_value();
                for (int t = 0; t < p.tabProps()->count(); ++t)
                    tabsAfter << p.tabProps()->tabText(t);
                p.OKClicked();
            },
            picture);
        EXPECT_EQ(endRuns, 0);
        EXPECT_EQ(fileBytes(oldLogo), oldBefore) << "the old folder's picture";
        // Both sides are truth values: the file must differ from before exactly where the picture
        // may be stored, and be untouched in the other cases.
        EXPECT_EQ(fileBytes(newLogo) != newBefore, c.storedInNew) << "the new folder's picture";
        EXPECT_EQ(pendingAfter, c.storedInNew);
        // After a refusal the desk keeps its level of 90 and with it the Pictures tab. After a
        // move the new level decides: 95 keeps the tab, 75 loses it.
        EXPECT_EQ(tabsAfter.contains(QStringLiteral("Pictures")), c.newLevel == 0 || c.newLevel >= 90)
            << tabsAfter.join(QLatin1Char('|')).toStdString();
        if (c.newLevel == 0) {
            // The loss of the waiting picture is told in the same box as the refusal, below it, so
            // the list still holds exactly one text.
            EXPECT_EQ(boxTexts(), QStringList{mdlGantroMain::DATAFolderNotTakenText(
                                                  taken, mdlGantroMain::DataFolderRefusal::LoginUnknown,
                                                  vb::CStr(CurrentOperatorId()), old)
                                              + QStringLiteral("\r\n\r\n") + mdlGantroProperties::PendingPicturesDroppedText()});
        }
    }
}

TEST_P(DataFolderChangeTest, AfterAChangeTheEditorsAndTheSideBarAreTheNewFoldersAtOnce)
{
    struct Case {
        const char* name;
        bool newLogo; // the new folder has a side-bar logo of its own
    };
    const Case cases[] = {{"the new folder without a logo shows none", false}, {"the new folder's logo", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh(90, 90);
        ASSERT_FALSE(HasFatalFailure());
        // Writes a logo of one plain colour, so a single pixel is enough to tell whose logo is on
        // show.
        auto logo = [](const QString& folder, QColor colour) {
            QImage image(20, 200, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Cache.PIC")));
            ASSERT_TRUE(image.save(folder + QStringLiteral("/Cache.PIC/GTSideBarLogo.png")));
        };
        logo(dataFolder(), Qt::red);
        if (c.newLogo)
            logo(second, Qt::blue);
        // The window was opened by startAfresh, before the red logo was written, so the image has
        // to be set up once more to show it.
        window->UISetupSideBarImage();
        auto logoColour = [&] { return window->imgGTLogo->pixmap().toImage().pixelColor(5, 100); };
        ASSERT_GT(logoColour().red(), 200) << "the old folder's logo to begin with";
        // Renames company 1 in the second file only. An editor whose caption ends in this name
        // must have read the new file.
        onConnection(other, [&] { sql(QStringLiteral("UPDATE Companies SET CompanyName = 'Harbour Holdings' WHERE CompanyID = 1")); });

        editorCaptions.clear();
        inProperties(second, [&](mdlGantroProperties::frmGantroProperties& p) {
            p.NWPathChange();
            // The editors are opened while the properties window is still open and before any OK,
            // so they show that the change applies from the moment it is accepted.
            p.cmdEdit(0)->click();
            p.cmdEdit(1)->click();
            p.CancelClicked();
        });
        EXPECT_EQ(endRuns, 0);
        // Ends the test if an editor did not open, because the next line reads the first entry.
        ASSERT_EQ(editorCaptions.size(), 2);
        EXPECT_TRUE(editorCaptions[0].endsWith(QStringLiteral("Harbour Holdings"))) << editorCaptions[0].toStdString();
        EXPECT_EQ(CurrentSiteID, harbour) << "the site list opens on the home site in the new file";
        // Where the new folder has no logo file, the built-in design logo is expected at this
        // point, and not the old folder's red one left over.
        const QColor expected = c.newLogo ? QColor(Qt::blue)
                                          : frmGantroMain::DesignLogo().toImage().pixelColor(5, 100);
        EXPECT_EQ(logoColour(), expected);
        EXPECT_FALSE(loads.empty()) << "Cancel too: the lists are the new file's";
    }
}

TEST_P(DataFolderChangeTest, TheFolderTheDeskIsOnAlreadyChangesNothing)
{
    deskOn(75);
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("/Cache.PIC")));
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
    const qint32 north = lastKey(QStringLiteral("SiteID"), QStringLiteral("Sites"));
    // The site differs from the one the desk started on. Taking a folder puts the desk on the
    // operator's home site, so a change wrongly carried out for the same folder would show here.
    CurrentSiteID = north; // a site chosen earlier in the run
    // The address of the connection object is only kept for comparison and never used to reach it:
    // the same address afterwards means the connection was not replaced.
    const void* before = MainConnection.Connection.get();
    bool moved = true;
    inProperties(dataFolder(), [&](mdlGantroProperties::frmGantroProperties& p) {
        p.NWPathChange();
        moved = p.DataFolderMoved();
        p.CancelClicked();
    });
    EXPECT_FALSE(moved);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(MainConnection.Connection.get(), before) << "the same connection, not opened again";
    EXPECT_EQ(CurrentSiteID, north);
    EXPECT_TRUE(loads.empty());
}

// Until the operator is accepted there, the folder tried is only read:
// refused, it is left byte for byte as it was, with nothing made, changed or
// removed beside its data file (not the switch of an SQLite file from its
// rollback journal to WAL, nor the -wal and -shm files that a reader of a WAL
// file makes, nor the -shm a reader brings up to date).
TEST_P(DataFolderChangeTest, AFolderTriedAndRefusedIsLeftByteForByte)
{
    const struct {
        const char* what;
        LeftBy left;
    } cases[] = {
        {"a file in rollback-journal mode", LeftBy::DeskClosedRollback},
        {"a file in WAL mode that no desk has open", LeftBy::DeskClosed},
        {"a file in WAL mode with the -wal and -shm of a desk that stopped", LeftBy::DeskStopped},
        {"a file in WAL mode with the -wal of a desk that stopped, no -shm", LeftBy::DeskStoppedWithoutShm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (isPg() && (c.left == LeftBy::DeskStopped || c.left == LeftBy::DeskStoppedWithoutShm))
            continue; // files of the embedded engine
        startAfresh(90, 0); // the operator unknown to the folder tried
        ASSERT_FALSE(HasFatalFailure());
        leaveSecond(c.left);
        ASSERT_FALSE(HasFatalFailure());
        // Taken after leaveSecond, because closing and putting files back changes the folder
        // itself. From here on only the trial could alter it.
        const QStringList before = folderState(second);
        changeFolderTo(second);
        EXPECT_EQ(endRuns, 0);
        EXPECT_EQ(boxTexts(), QStringList{mdlGantroMain::DATAFolderNotTakenText(
                                  second + QLatin1Char('/'), mdlGantroMain::DataFolderRefusal::LoginUnknown,
                                  vb::CStr(CurrentOperatorId()), dataFolder() + QLatin1Char('/'))});
        EXPECT_EQ(folderState(second), before) << "the folder tried, byte for byte";
    }
}

// A folder whose last desk stopped while working on it holds that desk's
// last writes only in the -wal beside the data file: here the operator's own
// rights, added to a file that knew only another operator. The trial reads
// them there, with or without the -shm (read as the file alone stands, the
// operator would be refused), and the desk moves to the folder and works on
// it.
TEST_P(DataFolderChangeTest, AFolderADeskStoppedOnIsTriedWithItsLastWrites)
{
    if (isPg())
        GTEST_SKIP() << "files of the embedded engine";
    for (LeftBy left : {LeftBy::DeskStopped, LeftBy::DeskStoppedWithoutShm}) {
        SCOPED_TRACE(left == LeftBy::DeskStopped ? "its -wal and -shm" : "its -wal, no -shm");
        startAfresh(90, 0);
        ASSERT_FALSE(HasFatalFailure());
        onConnection(other, [&] {
            // Writes all earlier changes into the data file and cuts the -wal to nothing, so the
            // operator added next exists in the -wal alone. The first column of the answer is 0
            // when the checkpoint was not blocked.
            ASSERT_EQ(vb::CStr(scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))), QStringLiteral("0"));
            addOperator(CurrentOperatorId(), 75, false, harbour);
        });
        ASSERT_FALSE(HasFatalFailure());
        leaveSecond(left);
        ASSERT_FALSE(HasFatalFailure());
        changeFolderTo(second);
        EXPECT_EQ(endRuns, 0);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(SettingsDataPathGet(), second + QLatin1Char('/'));
        // The desk had 90 in its own file, so 75 can only come from the row in the -wal.
        EXPECT_EQ(CurrentUserSecurity.SecLevel, 75) << "the rights the stopped desk wrote";
        EXPECT_EQ(CurrentSiteID, harbour);
        EXPECT_TRUE(companiesOnTheDesk().contains(QStringLiteral("Second Folder Ltd")));
        // Goes through the desk's own connection, so the folder must be open for writing now and
        // no longer only for the trial's reading.
        onConnection(MainConnection, [&] { sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Written There')")); });
        EXPECT_TRUE(companiesOnTheDesk().contains(QStringLiteral("Written There"))) << "the desk writes on the new file";
    }
}

// A link planted at the data file's name of a folder tried (to another
// account's data file, or dangling) is refused with one clear box, and
// nothing is written through it: the desk runs as root in CI, where no mode
// stops a write, so what counts is where bytes land.
TEST_P(DataFolderChangeTest, ALinkAtTheDataFileOfAFolderTriedIsRefusedWithOneBox)
{
    deskOn(90);
    QTemporaryDir outsideDir; // another account's
    ASSERT_TRUE(outsideDir.isValid());
    const QString privateFile =
        strayfiles::makePrivateDataFile(outsideDir.path(), !isPg(), [&](const QString& f) { makeOtherDataFolder(f); });
    ASSERT_FALSE(privateFile.isEmpty());
    const QString tried = shell.scratch() + QStringLiteral("/Tried/");
    ASSERT_TRUE(QDir().mkpath(tried + QStringLiteral("Cache.PIC")));
    const QString old = dataFolder() + QLatin1Char('/');
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to another account's data file");
        // Removes the link of the pass before and not the file it points to; without this the new
        // link could not be made under the same name.
        QFile::remove(tried + DataFileName());
        ASSERT_TRUE(QFile::link(strayfiles::linkTarget(privateFile, dangling), tried + DataFileName()));
        // The folder watched is the one the link leads to, since that is where a write through the
        // link would land.
        const QStringList before = folderState(outsideDir.path());
        prompts.clear();
        changeFolderTo(tried);
        EXPECT_EQ(endRuns, 0);
        EXPECT_EQ(boxTexts(), QStringList{mdlGantroMain::DATAFolderNotTakenText(
                                  tried, mdlGantroMain::DataFolderRefusal::NotOpened, vb::CStr(CurrentOperatorId()), old)});
        EXPECT_EQ(folderState(outsideDir.path()), before) << "nothing written there, nothing made beside the file";
        EXPECT_TRUE(QFileInfo(tried + DataFileName()).isSymLink()) << "the link stays for the keeper to see";
        EXPECT_EQ(SettingsDataPathGet(), old);
        EXPECT_EQ(PicCacheDir(), old + QStringLiteral("Cache.PIC/"));
        EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(MainConnection)) << "the desk stays on its own file";
    }
}

// A folder whose data file holds no rights the desk can read (another
// program's SQLite file, or a data file a disk error damaged) is refused
// with that box alone, the engine's own words going to the error log, and
// is left byte for byte as it was.
TEST_P(DataFolderChangeTest, AForeignOrDamagedFileTriedGivesTheRefusalAlone)
{
    if (isPg())
        GTEST_SKIP() << "files of the embedded engine";
    deskOn(90);
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    // Sends the error log to a folder of this test, where the engine's message is looked for
    // below.
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logs.path()));
    for (const auto& c : strayfiles::kStrayCases) {
        SCOPED_TRACE(c.what);
        const QString folder = shell.scratch() + QLatin1String(c.folder);
        ASSERT_TRUE(strayfiles::makeStrayFolder(c, folder, [&](const QString& f) { makeOtherDataFolder(f); }));
        ASSERT_FALSE(HasFatalFailure());
        const QStringList before = folderState(folder);
        prompts.clear();
        changeFolderTo(folder);
        EXPECT_EQ(endRuns, 0);
        // RightsUnread and not NotOpened: these files get past the opening, and the refusal comes
        // when the rights are read from them.
        EXPECT_EQ(boxTexts(), QStringList{mdlGantroMain::DATAFolderNotTakenText(
                                  folder, mdlGantroMain::DataFolderRefusal::RightsUnread, vb::CStr(CurrentOperatorId()),
                                  dataFolder() + QLatin1Char('/'))});
        EXPECT_EQ(folderState(folder), before) << "the folder tried, byte for byte";
        EXPECT_TRUE(errorLogText(logs.path()).contains(QLatin1String(c.engineSays))) << "the engine's words, in the log";
    }
    // Turns the log off again before the temporary folder it points to is deleted at the end of
    // the test.
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value::missing(), vb::Value(false), vb::Value(QString()));
}

TEST_P(DataFolderChangeTest, TheWindowAfterARefusedFolderIsPhotographed)
{
    startAfresh(90, 0);
    ASSERT_FALSE(HasFatalFailure());
    QString error;
    ASSERT_TRUE(mdlGTAppsPictureUtils::PicStockPicturesCreate(dataFolder(), nullptr, &error)) << error.toStdString();
    // One name for each engine, so that the two runs do not overwrite each other's picture.
    const QString path = testOutputDir(QStringLiteral("properties"))
        + (isPg() ? QStringLiteral("/refused-data-folder-postgresql.png") : QStringLiteral("/refused-data-folder.png"));
    QString shown;
    inProperties(second, [&](mdlGantroProperties::frmGantroProperties& p) {
        p.show();
        // A tab's position need not be its page's number, since tabs can be missing at some
        // levels, so page 2 is looked up through pageOfTab.
        for (int t = 0; t < p.tabProps()->count(); ++t)
            if (p.pageOfTab(t) == 2)
                p.tabProps()->setCurrentIndex(t);
        p.NWPathChange();
        shown = p.txtDataPath()->text();
        // Lets the window draw what the refusal changed before its picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.grab().save(path)) << path.toStdString();
        p.CancelClicked();
    });
    EXPECT_EQ(shown, dataFolder() + QLatin1Char('/')) << "the window still shows the old folder";
    EXPECT_TRUE(QFile::exists(path));
}

TEST_P(SideBarTest, AReprintWithShiftHeldShowsAPreview)
{
    const qint32 visit = visitAt(QStringLiteral("Alice Archer"), 9);
    openDesk();
    print::PrintRecorder printer;
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift" : "no Shift");
        // Sets the modifier keys the program sees until the end of the pass. The pass without
        // Shift sets an empty state as well, so the keyboard of the machine plays no part.
        ui::ScopedKeyState keys(shift ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::KeyboardModifiers());
        window->mPopupRow.key = vb::Value(visit);
        // Command 6 of the row menu is the reprint; it takes the same path of queue and timer
        // handler as the edit command 0.
        window->PopupCommandQueue(frmGantroMain::PageCurrent, 6);
        window->tmrPopupMenu_Timer();
        ASSERT_FALSE(printer.records().empty());
        // The recorder keeps the records of both passes, so the newest one belongs to this pass.
        // It must be Print without Shift and Preview with it.
        EXPECT_EQ(printer.records().back().kind, shift ? print::PrintRecord::Preview : print::PrintRecord::Print);
    }
}

TEST_P(SideBarTest, TheCameraButtonIsOnWhenACaptureDeviceExists)
{
    // Made before the desk opens, so that a capture device is there from the start, and kept until
    // the test ends.
    devices::TestPatternCamera camera;
    openDesk();
    EXPECT_TRUE(window->cmdAction[0]->isVisible());
    EXPECT_TRUE(window->cmdAction[0]->isEnabled());
}

// ---- pictures ------------------------------------------------------------------------------

TEST_P(SideBarTest, PicturesOfTheSideBarPerPageAndOfEachRowMenu)
{
    // An employee's visit (its badge marked to expire) and a visitor's booking.
    const qint32 staff = addEmployee(QStringLiteral("Sam Staff"));
    // Passing the employee's key ties the visitor to the employee, which makes this an employee's
    // visit in the list.
    const qint32 badge = addBadge(addVisitor(QStringLiteral("Sam Staff"), staff));
    const qint32 visit = addVisit(badge, vb::makeDate(2026, 12, 17), 9, 0);
    // -1 is how VB and its databases store True.
    sql(QStringLiteral("UPDATE Badges SET ToBeExpired = -1 WHERE BadgeID = %1").arg(badge));
    mdlGantroEntities::BookingEntity b = mdlGantroEntities::BookingEntityInit();
    b.Valid = true;
    b.Visitor.ID = vb::Value(addVisitor(QStringLiteral("Bruno Baker")));
    b.VisitType.ID = vb::Value(1);
    b.BookedSite.ID = vb::Value(1);
    b.BookedDate = vb::Value(vb::makeDate(2026, 12, 18));
    b.BookedTime = vb::Value(vb::makeDate(1899, 12, 30, 14, 0));
    b.Created = deskStamp();
    ASSERT_GT(mdlGantroEntities::BookingEntityCreate(conn, b).BookingID, 0);
    mdlGantroEntities::BookoutInfo out;
    out.BookoutMode = mdlGantroEntities::BookoutModeNormal;
    // An earlier visit, begun at 8:00 and booked out at 10:00, gives the history page a row;
    // without one there would be no row menu to open there.
    const qint32 earlier = addVisit(addBadge(addVisitor(QStringLiteral("Chloe Carter"))), vb::makeDate(2026, 12, 17), 8, 0);
    ASSERT_FALSE(mdlGantroEntities::VisitEntityBookout(conn, mdlGantroEntities::VisitEntityGet(conn, earlier, false),
                                                       mdlGantroEntities::BadgeEntityGet(conn, vb::CLng(scalar(QStringLiteral(
                                                           "SELECT BadgeID FROM Visits WHERE VisitID = %1").arg(earlier))), false),
                                                       out,
                                                       mdlWyBaseRecords::AuditStampMake(vb::Value(vb::makeDate(2026, 12, 17, 10, 0)),
                                                                                        vb::Value(QStringLiteral("desk1"))))
                     .Failed);
    (void)visit;
    // The window opens only after all rows are stored, and each page is loaded again below before
    // its picture is taken.
    openDesk();
    const char* names[] = {"current", "future", "history", "badges"};
    for (int page = 0; page < frmGantroMain::PageCount; ++page) {
        SCOPED_TRACE(names[page]);
        clickTab(page);
        window->VISDataLoad(page, true);
        settle();
        EXPECT_TRUE(window->grab().save(shot(QStringLiteral("sidebar-%1.png").arg(QLatin1String(names[page])))));
        // The row menu as it opens over the list's first row.
        ui::DataGrid& g = *window->tdbVIS[page];
        // Looks for a point on the row selector of the first row by trying the grid's pixels from
        // the top, every second one across. This avoids fixed coordinates, which would depend on
        // the height of the header and the fonts.
        std::optional<std::pair<double, double>> at;
        for (int y = 1; y < g.height() - 1 && !at; ++y)
            for (int x = 1; x < g.width() - 1 && !at; x += 2) {
                // The grid's hit tests take twips, the unit of VB forms, while its size is in
                // pixels.
                const double tx = ui::pixelsToTwipsX(x), ty = ui::pixelsToTwipsY(y);
                if (g.pointAt(tx, ty) == ui::DataGrid::AtRowSelector && g.rowContaining(ty) == 0)
                    at = std::make_pair(tx, ty);
            }
        // Stops here when the list has no first row, as the menu could not be opened.
        ASSERT_TRUE(at);
        prompts.clear();
        // Button 2 is the right mouse button in VB mouse events, and the 0 after it means no
        // Shift, Ctrl or Alt.
        window->tdbVIS_MouseUp(page, 2, 0, at->first, at->second);
        // The menu must be the only prompt, since its widget is read from the first record.
        ASSERT_EQ(prompts.records().size(), 1u);
        QWidget* menu = prompts.records()[0].widget;
        ASSERT_TRUE(menu);
        // Gives the menu its full size before the picture is taken.
        menu->adjustSize();
        EXPECT_TRUE(menu->grab().save(shot(QStringLiteral("rowmenu-%1.png").arg(QLatin1String(names[page])))));
    }
}

} // namespace

// TEST_P bodies run only through an instantiation, so each of the two suites needs its own line
// here. Inside a test, isPg() tells which engine the run is on.
GANTRO_DB_TEST_ENGINES(SideBarTest);
GANTRO_DB_TEST_ENGINES(DataFolderChangeTest);
