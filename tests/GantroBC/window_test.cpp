// The station's window on a SQLite data file with its reader on a
// pseudo-terminal: load and first activation, the automatic start, the port
// list, starting and stopping, closing, the fake scan, the history's cap,
// and pictures of the window stopped and scanning.

#include "tests/GantroBC/StationFixture.h"

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "platform/ui/KeyState.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Twips.h"
#include "tests/support/WindowOnScreen.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using mdlGantroBCMain::frmGantroBC;
using vb::Value;

namespace {

class StationWindowTest : public StationFixture {
protected:
    void savePicture(const QString& name)
    {
        window->show();
        ui::DoEvents();
        const QString path = testOutputDir(QStringLiteral("station")) + QLatin1Char('/') + name;
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
};

TEST_P(StationWindowTest, LoadsStoppedWithItsControlsAndMenus)
{
    setMachine(QStringLiteral("COMPort"), QStringLiteral("7"));
    frmGantroBC& w = station();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Barcode Control - Gantrel Brisko"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Starting Up...")});
    EXPECT_EQ(w.connectButton()->text(), QStringLiteral("&Start Scanning"));
    EXPECT_TRUE(w.connectButton()->isEnabled());
    EXPECT_FALSE(w.scanState().Scanning) << "OpenOnStart missing: no automatic start";
    EXPECT_FALSE(w.fakeButton()->isVisibleTo(&w)) << "the fake-scan button is hidden by default";
    ASSERT_EQ(w.portList()->count(), 4);
    EXPECT_EQ(w.portList()->itemText(0), QStringLiteral("COM1:"));
    EXPECT_EQ(w.portList()->itemText(3), QStringLiteral("COM4:"));
    EXPECT_EQ(w.portList()->currentText(), QStringLiteral("COM2:")) << "port 7 is no port: 2";
    EXPECT_EQ(w.exitItem()->text(), QStringLiteral("&Exit"));
    EXPECT_TRUE(w.ReportScansChecked());
    EXPECT_FALSE(w.dataItem(2)->isChecked());
    EXPECT_TRUE(w.historyBox()->isReadOnly());
    EXPECT_EQ(w.commsTimer()->interval(), 500);
    EXPECT_FALSE(w.commsTimer()->isActive());
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(mdlGantroCommon::CurrentSettings.InstallationSiteID, 1);
    savePicture(QStringLiteral("station-stopped.png"));
}

TEST_P(StationWindowTest, OpensCentredOnTheScreenWhateverElseIsOpen)
{
    // The desk's main window, open in a corner of the screen.
    QWidget desk;
    desk.resize(600, 400);
    desk.move(desk.screen()->availableGeometry().topLeft() + QPoint(8, 8));
    desk.show();
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (onX11) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    }

    frmGantroBC& w = station();
    w.show();
    QRect frame = windowOnScreen(w).outer;
    if (onX11) {
        // The window manager frames the window a moment after it appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(1000);
        const WindowOnScreen seen = windowOnScreen(w);
        EXPECT_TRUE(seen.framed());
        frame = seen.outer;
    }
    const QRect area = w.screen()->availableGeometry();
    const int slack = onX11 ? 12 : 1;
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), slack) << frame.center().x() << " " << area.center().x();
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), slack) << frame.center().y() << " " << area.center().y();
}

TEST_P(StationWindowTest, ConnectOnStartStartsScanningAtTheFirstActivation)
{
    for (const char* value : {"yes", "ON", "1", "-1"}) {
        SCOPED_TRACE(value);
        setMachine(QStringLiteral("OpenOnStart"), QString::fromLatin1(value));
        window.reset();
        frmGantroBC& w = station();
        EXPECT_TRUE(w.scanState().Scanning);
        EXPECT_TRUE(w.dataItem(2)->isChecked());
        EXPECT_EQ(w.connectButton()->text(), QStringLiteral("&Stop Scanning"));
    }
    // The menu item writes the setting at once.
    window->mnuData_Click(2);
    EXPECT_EQ(machine(QStringLiteral("OpenOnStart")), QStringLiteral("No"));
    EXPECT_FALSE(window->dataItem(2)->isChecked());
    window->mnuData_Click(2);
    EXPECT_EQ(machine(QStringLiteral("OpenOnStart")), QStringLiteral("Yes"));
}

TEST_P(StationWindowTest, WithoutDataAtTheFirstActivationNothingStartsEvenLater)
{
    setMachine(QStringLiteral("OpenOnStart"), QStringLiteral("Yes"));
    ASSERT_TRUE(mdlGantroCommon::SettingsSave(Value::missing(), Value::missing(), Value(shell.scratch() + "/nowhere")));
    frmGantroBC& w = station();
    EXPECT_EQ(texts().value(0), QStringLiteral("Failed to connected to data!"));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(w.connectButton()->isEnabled());
    EXPECT_FALSE(w.scanState().Scanning);
    EXPECT_FALSE(mdlGantroCommon::CurrentSettings.Loaded);

    ASSERT_TRUE(mdlGantroCommon::SettingsSave(Value::missing(), Value::missing(), Value(dataFolder())));
    w.Form_Activate();
    EXPECT_TRUE(w.connectButton()->isEnabled()) << "a later activation connects";
    EXPECT_FALSE(w.scanState().Scanning) << "but does not start scanning";
    EXPECT_TRUE(mdlGantroCommon::CurrentSettings.Loaded);
}

TEST_P(StationWindowTest, StartingLocksThePortListAndStoresThePort)
{
    setMachine(QStringLiteral("COMPort"), QStringLiteral("3"));
    setMachine(QStringLiteral("COM3"), QStringLiteral("/dev/null/not-a-port"));
    frmGantroBC& w = station();
    // Choosing COM2 is stored only when scanning starts on it.
    w.portList()->setCurrentIndex(1);
    w.cboCOMPort_Click();
    EXPECT_EQ(machine(QStringLiteral("COMPort")), QStringLiteral("3"));
    w.cmdConnect_Click();
    ASSERT_TRUE(w.scanState().Scanning);
    EXPECT_EQ(machine(QStringLiteral("COMPort")), QStringLiteral("2"));
    EXPECT_EQ(texts().value(0), QStringLiteral("Scanning started on COM2:"));
    EXPECT_TRUE(w.portList()->locked());
    EXPECT_EQ(w.portList()->backColor(), 0x00C0FFFFu);
    EXPECT_TRUE(w.commsTimer()->isActive());
    EXPECT_EQ(w.exitItem()->text(), QStringLiteral("Stop scanning and &Exit"));
    EXPECT_EQ(w.connectButton()->text(), QStringLiteral("&Stop Scanning"));
    savePicture(QStringLiteral("station-scanning.png"));

    w.cmdConnect_Click();
    EXPECT_FALSE(w.scanState().Scanning);
    EXPECT_EQ(texts().value(0), QStringLiteral("Scanning stopped on COM2. (0 good scans)"));
    EXPECT_FALSE(w.portList()->locked());
    EXPECT_FALSE(w.commsTimer()->isActive());
    EXPECT_EQ(w.exitItem()->text(), QStringLiteral("&Exit"));
    EXPECT_EQ(prompts.count(), 0u) << "the first start never asks";
}

TEST_P(StationWindowTest, ASecondStartAsksWhetherToClearTheHistory)
{
    frmGantroBC& w = station();
    ASSERT_TRUE(w.StartScanning());
    w.StopScanning();
    prompts.thenPress(ui::vbNo);
    ASSERT_TRUE(w.StartScanning());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Would you like to clear the scan history?"));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Question);
    EXPECT_EQ(prompts.last().defaultButton, ui::vbNo);
    EXPECT_EQ(texts().size(), 4);
    w.StopScanning();
    prompts.thenPress(ui::vbYes);
    ASSERT_TRUE(w.StartScanning());
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Scanning started on COM2:"), QStringLiteral("History cleared")}));
    EXPECT_EQ(w.scanStartCount(), 3);
}

TEST_P(StationWindowTest, AFailedStartNamesTheDeviceAndStaysStopped)
{
    setMachine(QStringLiteral("COM2"), QStringLiteral("/dev/gantro-no-such-reader"));
    frmGantroBC& w = station();
    EXPECT_FALSE(w.StartScanning());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Opening Comms"));
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("/dev/gantro-no-such-reader")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(texts().value(0), QStringLiteral("Scanning failed to start on COM2:"));
    EXPECT_FALSE(w.scanState().Scanning);
    EXPECT_FALSE(w.commsTimer()->isActive());
    EXPECT_FALSE(w.portList()->locked());
    EXPECT_EQ(w.scanStartCount(), 0);
}

TEST_P(StationWindowTest, TheCloseBoxIsRefusedWhileScanningAndAForcedCloseIsNot)
{
    frmGantroBC& w = scanning();
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(texts().value(0), QStringLiteral("Cannot close, still scanning"));
    EXPECT_EQ(beeps, 1);

    w.ForcedClose();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(texts().value(0), QStringLiteral("Scanning stopped on COM2. (0 good scans)"));
    EXPECT_EQ(texts().value(1), QStringLiteral("Forced close initiated"));
    EXPECT_FALSE(w.comms()->isOpen()) << "the port is free again";
}

TEST_P(StationWindowTest, TheFileMenuStopsScanningAndCloses)
{
    frmGantroBC& w = scanning();
    w.show();
    w.mnuFile_Click(0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.comms()->isOpen());
    EXPECT_EQ(beeps, 0);
}

TEST_P(StationWindowTest, TheFakeScanButtonNeedsTheSettingAndShift)
{
    const struct {
        const char* allow;
        bool shift;
        bool shown;
    } cases[] = {{"No", true, false}, {"Yes", false, false}, {"Yes", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allow << " shift " << c.shift);
        setMachine(QStringLiteral("AllowFakeScan"), QString::fromLatin1(c.allow));
        ui::ScopedKeyState keys(c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        window.reset();
        EXPECT_EQ(station().fakeButton()->isVisibleTo(window.get()), c.shown);
    }
    // The first text offered is a badge number of 0, which is refused.
    frmGantroBC& w = scanning();
    prompts.then(ui::Answer::enter(QStringLiteral("GTOB000000-000001")));
    w.cmdFake_Click();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Enter a Badge Barcode>"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Enter Fake Barcode"));
    EXPECT_EQ(prompts.last().defaultText, QStringLiteral("GTOB000000-000001"));
    EXPECT_EQ(texts().value(0), QStringLiteral("Scanned illegal barcode (badge ID)"));
    EXPECT_EQ(pty.receive(3), nakReply());
}

TEST_P(StationWindowTest, TheHistoryKeepsTheNewestTwoThousandLines)
{
    frmGantroBC& w = station();
    // Read all at once, and read every few hundred lines (the box filled in
    // steps, its oldest lines cut off there).
    for (const int step : {mdlGantroBCMain::kHistoryMaxLines + 50, 700}) {
        SCOPED_TRACE(step);
        w.historyBox()->clear();
        for (int i = 1; i <= mdlGantroBCMain::kHistoryMaxLines + 50; ++i) {
            w.HistoryAdd(QStringLiteral("line %1").arg(i), false);
            if (i % step == 0) {
                EXPECT_EQ(texts().value(0), QStringLiteral("line %1").arg(i));
            }
        }
        const QStringList all = texts();
        ASSERT_EQ(all.size(), mdlGantroBCMain::kHistoryMaxLines);
        EXPECT_EQ(all.first(), QStringLiteral("line 2050"));
        EXPECT_EQ(all.last(), QStringLiteral("line 51"));
    }
    EXPECT_TRUE(window->historyLines().first().startsWith(QStringLiteral("10:30:00 ")))
        << window->historyLines().first().toStdString();
}

// A line added shows in the box a moment later without anything reading
// the history: the station's screen keeps up on its own.
TEST_P(StationWindowTest, ALineAddedShowsInTheBoxWithinAMoment)
{
    frmGantroBC& w = station();
    auto* box = w.findChild<QPlainTextEdit*>(QStringLiteral("txtLastRecv"));
    ASSERT_NE(box, nullptr);
    w.HistoryAdd(QStringLiteral("Badge 'seen'"), false);
    QElapsedTimer waited;
    waited.start();
    while (!box->toPlainText().contains(QStringLiteral("Badge 'seen'")) && waited.elapsed() < 2000)
        ui::DoEvents();
    EXPECT_TRUE(box->toPlainText().section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral("Badge 'seen'")))
        << box->toPlainText().toStdString();
    EXPECT_LT(waited.elapsed(), 1000);
}

// Nothing in the history is ever undone: after 3,000 lines (the oldest
// cut off) no undo step is held.
TEST_P(StationWindowTest, TheHistoryHoldsNoUndoSteps)
{
    frmGantroBC& w = station();
    for (int i = 1; i <= 3000; ++i)
        w.HistoryAdd(QStringLiteral("line %1").arg(i), false);
    EXPECT_EQ(w.historyBox()->document()->availableUndoSteps(), 0);
    EXPECT_EQ(texts().size(), mdlGantroBCMain::kHistoryMaxLines);
}

// The operator is settled once, when the station first opens the data file,
// with the desk's login rule and boxes. An account the rule refuses ends the
// station after its one box, as it ends the desk.
TEST_P(StationWindowTest, ARefusedAccountEndsTheStationAfterItsOneBox)
{
    sql(QStringLiteral("DELETE FROM EmployeeSecurity"));
    addOperator(Value(QStringLiteral("someone.else")), 90);
    setMachine(QStringLiteral("OpenOnStart"), QStringLiteral("Yes"));
    int ended = 0;
    const mdlGantroCommon::EndRunHandler previous = mdlGantroCommon::setEndRunHandler([&ended] { ++ended; });
    frmGantroBC& w = station();
    mdlGantroCommon::setEndRunHandler(previous);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, mdlGantroCommon::LoginRefusalCText(vb::CStr(mdlGantroCommon::CurrentOperatorId())));
    EXPECT_FALSE(w.scanState().Scanning) << "no scan meets the rule";
    EXPECT_FALSE(w.connectButton()->isEnabled());
}

// An accepted account (here promoted for the run: no administrator yet) gets
// its warning once, at the first open; a scan never runs the rule again, not
// even when the account has lost its row since.
TEST_P(StationWindowTest, AScanNeverRunsTheLoginRule)
{
    sql(QStringLiteral("DELETE FROM EmployeeSecurity"));
    addOperator(mdlGantroCommon::CurrentOperatorId(), 80);
    addOperator(Value(QStringLiteral("someone.else")), 50);
    setMachine(QStringLiteral("OpenOnStart"), QStringLiteral("Yes"));
    frmGantroBC& w = station();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, mdlGantroCommon::LoginWarningBText());
    ASSERT_TRUE(w.scanState().Scanning);
    sql(QStringLiteral("DELETE FROM EmployeeSecurity WHERE SecLevel = 80"));
    const qint32 b = addBadge(addVisitor(QStringLiteral("Ann Example")));
    EXPECT_EQ(scan(barcode(b)), ackReply());
    clock.advance(60);
    EXPECT_EQ(scan(barcode(b)), ackReply());
    EXPECT_EQ(prompts.count(), 1u);
}

TEST_P(StationWindowTest, TheWindowDoesNotShrinkBelowItsSize)
{
    frmGantroBC& w = station();
    w.show();
    w.resize(100, 100);
    ui::DoEvents();
    EXPECT_GE(w.width(), ui::twipsToPixelsX(9000));
    EXPECT_GE(w.height(), ui::twipsToPixelsY(3800));
    const QRect box = w.historyBox()->geometry();
    EXPECT_EQ(box.left(), ui::twipsToPixelsX(45));
    EXPECT_EQ(box.right() + 1, w.centralWidget()->width() - ui::twipsToPixelsX(45));
}

class StationDataLossTest : public StationLogFixture {
protected:
    qsizetype historyCount(const QString& text) const { return texts().count(text); }
    QStringList openLog() const { return errorLogLines(logs_.path(), QStringLiteral("MainDBOpen")); }
};

// A data file the station cannot open (not there, or a link planted at its
// name) is told once per loss, at the first try that fails: "Failed to
// connected to data!" in the history and the cause in the error log, and no
// box, however often the window is activated or a badge scanned meanwhile
// (each scan is still answered NAK). The first try that opens the file again
// says so; losing it again is a new loss, told again. From the start too:
// the settings are loaded once the file opens, and scans are signed in.
TEST_P(StationDataLossTest, AnUnopenableDataFileIsToldOncePerLossAndShowsNoBox)
{
    const QString failed = QStringLiteral("Failed to connected to data!");
    const QString again = QStringLiteral("Connected to data again");
    const QString noData = QStringLiteral("Scanned but ignored (No data connection;)");
    const QString broken = shell.scratch() + QStringLiteral("/broken");
    ASSERT_TRUE(QDir().mkpath(broken));
    const QString brokenFile = broken + QStringLiteral("/GantroDAT.MDB");
    const auto pointAt = [](const QString& folder) {
        ASSERT_TRUE(mdlGantroCommon::SettingsSave(Value::missing(), Value::missing(), Value(folder)));
    };
    enum class Cause { Missing, Link };
    for (const Cause cause : {Cause::Missing, Cause::Link}) {
        SCOPED_TRACE(cause == Cause::Missing ? "the data file missing" : "the data file a link");
        QFile::remove(brokenFile);
        if (cause == Cause::Link) {
            ASSERT_TRUE(QFile::link(dataFile(), brokenFile));
        }
        window.reset();
        mdlGantroCommon::GlobalsResetForTests();
        const qsizetype logBefore = openLog().size();
        const int beepsBefore = beeps;

        // From the start: the first activation and five more.
        pointAt(broken);
        frmGantroBC& w = station();
        for (int i = 0; i < 5; ++i)
            w.Form_Activate();
        EXPECT_EQ(texts().value(0), failed);
        EXPECT_EQ(historyCount(failed), 1);
        EXPECT_EQ(beeps - beepsBefore, 1);
        EXPECT_EQ(openLog().size() - logBefore, 1) << openLog().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.count(), 0u);
        EXPECT_FALSE(w.connectButton()->isEnabled());
        EXPECT_FALSE(mdlGantroCommon::CurrentSettings.Loaded);

        // The file back: the next activation opens it and loads the settings.
        pointAt(dataFolder());
        w.Form_Activate();
        EXPECT_EQ(texts().value(0), again);
        EXPECT_TRUE(w.connectButton()->isEnabled());
        EXPECT_TRUE(mdlGantroCommon::CurrentSettings.Loaded);
        EXPECT_EQ(mdlGantroCommon::CurrentSettings.InstallationSiteID, 1);
        const qint32 first = addBadge(addVisitor(QStringLiteral("Fay First")));
        EXPECT_EQ(scan(barcode(first)), ackReply());

        // Lost while scanning: the connection gone and the file unopenable.
        w.connection().Connection->close();
        pointAt(broken);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            clock.advance(30);
            EXPECT_EQ(scan(barcode(first)), nakReply());
            EXPECT_EQ(newTexts(), i == 0 ? (QStringList{noData, failed}) : (QStringList{noData}));
            w.Form_Activate();
            w.Form_Activate();
        }
        EXPECT_EQ(historyCount(failed), 2);
        EXPECT_EQ(openLog().size() - logBefore, 2) << openLog().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.count(), 0u);
        EXPECT_TRUE(w.connectButton()->isEnabled()) << "scanning can always be stopped";

        // Back: the next scan opens the file again and is signed in.
        pointAt(dataFolder());
        const qint32 later = addBadge(addVisitor(QStringLiteral("Lee Later")));
        clock.advance(30);
        EXPECT_EQ(scan(barcode(later)), ackReply());
        ASSERT_EQ(newTexts().size(), 2);
        EXPECT_EQ(newTexts().value(1), again);
        EXPECT_EQ(historyCount(again), 2);
        EXPECT_EQ(visitsOn(later), 1);
        EXPECT_EQ(openLog().size() - logBefore, 2);
        EXPECT_EQ(prompts.count(), 0u);
        EXPECT_TRUE(w.connectButton()->isEnabled());

        // Stopped while the data is gone: scanning cannot start again.
        w.connection().Connection->close();
        w.cmdConnect_Click();
        EXPECT_FALSE(w.scanState().Scanning);
        EXPECT_FALSE(w.connectButton()->isEnabled());
    }
}

} // namespace

GANTRO_DB_TEST_ENGINES(StationWindowTest);
GANTRO_DB_TEST_ENGINES(StationDataLossTest);
