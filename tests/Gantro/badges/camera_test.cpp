// The camera: the seam's format choice, the preferred device setting, the
// configuration window and the snapshot dialog on the test-pattern device,
// and the QtMultimedia layer on a machine without a camera.

#include "tests/Gantro/editors/EditorTestSupport.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "Gantro/badges/frmCameraCapture.h"
#include "Gantro/badges/frmCameraConfig.h"
#include "Gantro/badges/mdlWyGTAppsCamUtils.h"
#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "DI/WYLUtils/RegistryUtils.h"
#include "platform/devices/CameraTestPattern.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QListWidget>
#include <QApplication>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mdlWyGTAppsCamUtils;
using devices::CameraFormat;
using devices::TestPatternCamera;

namespace {

// boxes() compares whole texts, so this has to match the program's message character for
// character.
const QString kNoConnect = QStringLiteral("ERROR: Could not connect to camera driver");

// Reads the raw text instead of going through CamPreferredDeviceGet, which turns bad entries into
// 0. The text "(none)" is no device number, so it can't be mistaken for a stored one.
QString storedDevice()
{
    return RegistryUtils().GetREGSetting(vb::Value(QStringLiteral("Gantlite")), vb::Value(QStringLiteral("Camera")),
                                         QStringLiteral("PreferredDevice"), QStringLiteral("(none)"), 1);
}

// Writes the text unchecked, so tests can plant entries such as "12" or "abc" that
// CamPreferredDeviceSet would refuse.
void storeDevice(const QString& text)
{
    RegistryUtils().SetREGSetting(vb::Value(QStringLiteral("Gantlite")), vb::Value(QStringLiteral("Camera")),
                                  QStringLiteral("PreferredDevice"), text, 1);
}

// The pixel format is the same in each result, so formats built here differ in size and rate
// alone.
CameraFormat fmt(int w, int h, double fps)
{
    return CameraFormat{QSize(w, h), fps, QStringLiteral("RGB")};
}

// Shows the window and runs the event loop once before the grab, so that layout and painting are
// done. A failed save is reported with its path, but the calling test goes on.
void savePicture(QWidget& window, const QString& name)
{
    window.show();
    QApplication::processEvents();
    const QString path = testOutputDir(QStringLiteral("camera")) + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
}

// The launch functions are modal: they return after the window has closed. The helpers therefore
// install a responder first, and the test's body runs from inside the launch call. Results needed
// afterwards go into variables the body captures by reference.
class CameraTest : public ::testing::Test {
protected:
    ScopedShellState shell;
    ui::PromptRecorder prompts;

    // Counts message boxes alone, so the record that a modal window leaves in the same list never
    // adds to the number.
    int boxes(const QString& text) const
    {
        int n = 0;
        for (const auto& r : prompts.records())
            if (r.kind == ui::PromptKind::MessageBox && r.text == text)
                ++n;
        return n;
    }
    // Modal windows are in the same record list as message boxes; the comparison adds 1 for a
    // window and 0 for a box.
    int dialogsShown() const
    {
        int n = 0;
        for (const auto& r : prompts.records())
            n += r.kind == ui::PromptKind::ModalDialog;
        return n;
    }
    // Opens the configuration window and runs body on it while it is shown.
    // The boxes shown while the window loads take their default answers.
    void withConfig(const std::function<void(frmCameraConfig&)>& body)
    {
        // The responder has to be in place before the launch, which would otherwise run to its end
        // without calling body.
        onWindow<frmCameraConfig>(body);
        LaunchCameraConfig(nullptr);
        // The body usually refers to locals of the test, so the responder is removed before they
        // can go out of scope.
        prompts.setResponder({});
    }
    // Installs a responder that runs body on a dialog of class W and leaves all other prompts to
    // their defaults. It stays active until setResponder is called again, so the callers clear it
    // after the launch.
    template <typename W>
    void onWindow(const std::function<void(W&)>& body)
    {
        // Captures body by value, because the responder is called after this function has
        // returned.
        prompts.setResponder([body](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            // The kind is tested first, so the cast is tried on modal dialogs alone. An empty
            // answer lets the prompt take its default.
            if (r.kind != ui::PromptKind::ModalDialog || !qobject_cast<W*>(r.widget.data()))
                return std::nullopt;
            return ui::Answer::fillDialog([body](QDialog& d) { body(dynamic_cast<W&>(d)); });
        });
    }
    // Takes a snapshot into a picture box; body acts on the dialog.
    void snapshot(ui::PictureBox& target, const std::function<void(frmCameraCapture&)>& body)
    {
        // Whatever the dialog hands over is in target once the launch returns, so tests check the
        // picture after this helper and not inside body.
        onWindow<frmCameraCapture>(body);
        LaunchImageCapture(nullptr, &target);
        prompts.setResponder({});
    }
};

} // namespace

TEST(CameraFormatChoice, NearestSizeThenNearestRate)
{
    struct Case {
        QList<CameraFormat> formats;
        CameraFormat expected;
    };
    // Size outranks rate. For the target 160 x 120, which is 19200 pixels, 176 x 144 has 25344 and
    // is 6144 away, while 320 x 240 has 76800 and is 57600 away. The smaller one wins although its
    // rate is 30 and the other's is 15. An empty list gives a default-built format.
    const Case cases[] = {
        {{fmt(640, 480, 30), fmt(160, 120, 30), fmt(160, 120, 15), fmt(320, 240, 15)}, fmt(160, 120, 15)},
        {{fmt(640, 480, 30), fmt(320, 240, 30), fmt(320, 240, 10)}, fmt(320, 240, 10)},
        // 176 x 144 is nearer 160 x 120 in pixels than 320 x 240.
        {{fmt(1280, 720, 30), fmt(176, 144, 30), fmt(320, 240, 15)}, fmt(176, 144, 30)},
        {{fmt(640, 480, 5), fmt(640, 480, 60)}, fmt(640, 480, 5)},
        {{}, CameraFormat{}},
    };
    for (const Case& c : cases) {
        const CameraFormat got = devices::nearestFormat(c.formats, QSize(160, 120), kDefaultFramesPerSecond);
        EXPECT_EQ(got.size, c.expected.size);
        EXPECT_DOUBLE_EQ(got.framesPerSecond, c.expected.framesPerSecond);
    }
}

TEST_F(CameraTest, PreferredDeviceReadsOnlyWholeNumbersFromZeroToNine)
{
    // An entry outside the range falls back to 0 as a whole: "12" becomes neither 9 nor 1, and
    // "3.5" is not cut to 3. Blanks round a digit are accepted.
    const std::pair<const char*, int> cases[] = {
        {"0", 0}, {"3", 3}, {"9", 9}, {" 4 ", 4}, {"12", 0}, {"10", 0}, {"-1", 0}, {"abc", 0}, {"3.5", 0}, {"", 0},
    };
    for (const auto& [stored, expected] : cases) {
        storeDevice(QString::fromLatin1(stored));
        EXPECT_EQ(CamPreferredDeviceGet(), expected) << stored;
    }
    // Nothing stored: device 0.
    RegistryUtils().DeleteREGSetting(vb::Value(QStringLiteral("Gantlite")), vb::Value(QStringLiteral("Camera")),
                                     vb::Value(QStringLiteral("PreferredDevice")), 1);
    EXPECT_EQ(CamPreferredDeviceGet(), 0);

    // Starting from 7 and not 0 tells a refused value, which leaves the setting alone, from one
    // that resets it to the fallback.
    CamPreferredDeviceSet(7);
    EXPECT_EQ(storedDevice(), QStringLiteral("7"));
    for (int refused : {10, -1, 12})
        CamPreferredDeviceSet(refused);
    EXPECT_EQ(storedDevice(), QStringLiteral("7"));
}

TEST_F(CameraTest, AStoredDeviceThatIsNoDeviceNumberConnectsTheFirst)
{
    // The launch functions take no camera argument. The test device has to exist before the window
    // opens, and devices::camera() then reaches it.
    TestPatternCamera cam(3);
    for (const char* stored : {"12", "-1", "abc"}) {
        storeDevice(QString::fromLatin1(stored));
        // Filled while the window is up and compared after it has gone, so a body that never ran
        // leaves the list empty and fails the test.
        QList<bool> marks;
        withConfig([&](frmCameraConfig& w) {
            EXPECT_EQ(devices::camera().connectedDevice(), 0) << stored;
            for (QAction* a : w.driverItems())
                marks << a->isChecked();
        });
        EXPECT_EQ(marks, (QList<bool>{true, false, false})) << stored;
        // The fallback to device 0 is a matter of reading; the unusable entry itself stays in the
        // settings.
        EXPECT_EQ(storedDevice(), QString::fromLatin1(stored)) << "opening stores nothing";
    }
    EXPECT_EQ(boxes(kNoConnect), 0);
}

TEST_F(CameraTest, NoDeviceGivesTheBoxAndNoWindow)
{
    TestPatternCamera cam(0);
    EXPECT_FALSE(CamIsPresent());
    EXPECT_TRUE(CamDriverList().isEmpty());
    LaunchCameraConfig(nullptr);
    ui::PictureBox target;
    // The target starts with a picture, so the check at the end can show that a refused snapshot
    // does not clear it.
    target.setPicture(TestPatternCamera::pattern(QSize(20, 20), 9, 9));
    LaunchImageCapture(nullptr, &target);
    // One box for each of the two launches. The assertion stops the test here on a wrong count,
    // since the loop below would pass without checking anything on an empty list.
    ASSERT_EQ(prompts.count(), 2u);
    for (const auto& r : prompts.records()) {
        EXPECT_EQ(r.kind, ui::PromptKind::MessageBox);
        EXPECT_EQ(r.text, QStringLiteral("There are no camera devices connected to configure."));
        EXPECT_EQ(r.icon, ui::MsgBoxIcon::Information);
        EXPECT_EQ(r.title, ui::programTitle());
    }
    EXPECT_TRUE(target.hasPicture());
    EXPECT_EQ(cam.connectCalls(), 0);
}

TEST_F(CameraTest, ConfigurationWindowMenusAndFittedSize)
{
    TestPatternCamera cam(2);
    cam.setDeviceNames({QStringLiteral("Desk Camera"), QStringLiteral("Document Camera")});
    withConfig([&](frmCameraConfig& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Gantrel - Camera Configuration"));
        // Sent after the first caption check, because the status text replaces the caption.
        cam.reportStatus(QStringLiteral("Previewing: Desk Camera"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Previewing: Desk Camera")) << "status texts reach the caption";
        const auto items = w.driverItems();
        // A failed assertion inside the lambda leaves the lambda alone; the checks after
        // withConfig still run.
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->text(), QStringLiteral("Desk Camera"));
        EXPECT_EQ(items[1]->text(), QStringLiteral("Document Camera"));
        EXPECT_TRUE(items[0]->isChecked());
        EXPECT_TRUE(w.formatItem()->isEnabled());
        EXPECT_FALSE(w.sourceItem()->isEnabled()) << "Linux has no source dialog";
        EXPECT_EQ(w.formatItem()->text(), QStringLiteral("&Format..."));
        EXPECT_EQ(w.sourceItem()->text(), QStringLiteral("S&ource..."));
        EXPECT_EQ(w.closeItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        EXPECT_EQ(w.formatItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        EXPECT_EQ(w.sourceItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        // The default format, and the window round the video under its menu bar.
        ASSERT_TRUE(cam.currentFormat());
        EXPECT_EQ(cam.currentFormat()->size, QSize(160, 120));
        EXPECT_DOUBLE_EQ(cam.currentFormat()->framesPerSecond, 15);
        ASSERT_NE(w.CapWnd(), nullptr);
        // The video starts below the menu bar and the window grows by the same amount. With a
        // clientTop of 22, the video would be at (0, 22) and the window 160 x 142.
        EXPECT_EQ(w.CapWnd()->geometry(), QRect(0, w.clientTop(), 160, 120));
        EXPECT_EQ(w.size(), QSize(160, 120 + w.clientTop()));
        // With a clientTop of 0 the geometry checks above would pass without leaving any room for
        // the menu bar.
        EXPECT_GT(w.clientTop(), 0);
        EXPECT_EQ(StatusWindow(), &w);
        savePicture(w, QStringLiteral("camera-config"));
    });
    EXPECT_EQ(StatusWindow(), nullptr) << "the unload clears the registration";
    EXPECT_FALSE(cam.isConnected()) << "the unload disconnects";
}

TEST_F(CameraTest, CapabilitiesDecideTheTwoMenuItems)
{
    struct Case {
        bool format, source;
    };
    // All four combinations are tried, so an item that followed the other one's flag would be
    // caught. The device is new in each round and gets its flags before the window loads.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        TestPatternCamera cam(1);
        cam.setCapabilities({c.format, c.source});
        withConfig([&](frmCameraConfig& w) {
            EXPECT_EQ(w.formatItem()->isEnabled(), c.format);
            EXPECT_EQ(w.sourceItem()->isEnabled(), c.source);
        });
    }
}

TEST_F(CameraTest, ChoosingADeviceStoresItAndAFailedOneKeepsTheEarlier)
{
    TestPatternCamera cam(3);
    // Device 2 refuses to connect, while 0 and 1 work. The steps are 0 at load, then a good change
    // to 1, then a failed change to 2.
    cam.setConnectFails(2);
    storeDevice(QStringLiteral("0"));
    QList<bool> afterGood, afterBad;
    withConfig([&](frmCameraConfig& w) {
        w.driverItems()[1]->trigger();
        for (QAction* a : w.driverItems())
            afterGood << a->isChecked();
        EXPECT_EQ(storedDevice(), QStringLiteral("1"));
        // The failed choice has to undo itself: the mark returns to device 1, the setting stays
        // "1" and device 1 is connected again.
        w.driverItems()[2]->trigger();
        for (QAction* a : w.driverItems())
            afterBad << a->isChecked();
        EXPECT_EQ(devices::camera().connectedDevice(), 1) << "the earlier device runs again";
    });
    EXPECT_EQ(afterGood, (QList<bool>{false, true, false}));
    EXPECT_EQ(afterBad, (QList<bool>{false, true, false}));
    EXPECT_EQ(storedDevice(), QStringLiteral("1"));
    // One box for the failed device 2; neither the load nor the return to device 1 adds another.
    EXPECT_EQ(boxes(kNoConnect), 1);
}

TEST_F(CameraTest, AFailedConnectionAtLoadLeavesTheWindowOpenAndStoresNothing)
{
    TestPatternCamera cam(2);
    // Device 0 is also the stored one, so the connection made while the window loads is the one
    // that fails.
    cam.setConnectFails(0);
    storeDevice(QStringLiteral("0"));
    // Stays false if the window never opens, which the checks inside the body could not report by
    // themselves.
    bool shown = false;
    withConfig([&](frmCameraConfig& w) {
        shown = w.isVisible();
        for (QAction* a : w.driverItems())
            EXPECT_FALSE(a->isChecked());
        EXPECT_FALSE(w.formatItem()->isEnabled());
    });
    EXPECT_TRUE(shown);
    ASSERT_GE(prompts.count(), 1u);
    // The box comes first in the list because the connection is tried during loading, before the
    // window is shown modally.
    EXPECT_EQ(prompts.records()[0].text, kNoConnect);
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Information);
    EXPECT_EQ(storedDevice(), QStringLiteral("0"));
}

TEST_F(CameraTest, PreviewThatCannotBeMadeIsSaid)
{
    TestPatternCamera cam(1);
    cam.setPreviewFails(true);
    withConfig([&](frmCameraConfig& w) { EXPECT_EQ(w.CapWnd(), nullptr); });
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("ERROR: Could not create preview window"));
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Critical);
    // The preview is made before the connection is tried, so without a preview the device is never
    // asked to connect.
    EXPECT_EQ(cam.connectCalls(), 0);
}

TEST_F(CameraTest, DefaultFormatOnlyForAFormatWithASize)
{
    TestPatternCamera cam(1);
    // A size of 0 x 0 means there is nothing to fit the window to, so the default format is not
    // applied and the call answers false.
    cam.setStartFormat(fmt(0, 0, 30));
    withConfig([&](frmCameraConfig& w) {
        EXPECT_FALSE(CamSetDefaultFormat(w));
        EXPECT_EQ(cam.currentFormat()->size, QSize(0, 0)) << "a format without size is kept";
        // Not fitted by the format: the design size stays.
        EXPECT_EQ(w.size(), QSize(ui::twipsToPixelsX(4965), ui::twipsToPixelsY(2685)));
    });
    // The earlier device is still alive here; the one made last is the one the windows use. The
    // same goes for the third device below.
    TestPatternCamera other(1);
    other.setStartFormat(fmt(640, 480, 30));
    withConfig([&](frmCameraConfig& w) {
        // Loading has already applied the default format, so this is a second call. It still
        // answers true and leaves 160 x 120 in place.
        EXPECT_TRUE(CamSetDefaultFormat(w));
        EXPECT_EQ(other.currentFormat()->size, QSize(160, 120));
    });
    // A format the device cannot read fits nothing and sets nothing.
    TestPatternCamera third(1);
    third.setFormatReadFails(true);
    withConfig([&](frmCameraConfig& w) { EXPECT_FALSE(CamSetDefaultFormat(w)); });
}

TEST_F(CameraTest, FormatListSetsTheChosenFormat)
{
    TestPatternCamera cam(1);
    withConfig([&](frmCameraConfig& w) {
        // Queued before the menu item is triggered, because the format list opens from inside the
        // configuration window's body. The responder set by withConfig matches frmCameraConfig
        // alone and would leave this dialog to its default answer.
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            auto& list = dynamic_cast<frmCameraFormat&>(d);
            EXPECT_EQ(list.list()->count(), 6);
            // The current row is the format applied at load, so the list opens on what the camera
            // is using.
            EXPECT_EQ(list.list()->currentItem()->text(), QStringLiteral("160 x 120, 15 frames a second (RGB)"));
            savePicture(d, QStringLiteral("camera-format-list"));
            list.list()->setCurrentRow(3); // 320 x 240 at 30
            d.accept();
        }));
        // Returns once the format list has been accepted, so the new format can be checked on the
        // next line.
        w.formatItem()->trigger();
        EXPECT_EQ(cam.currentFormat()->size, QSize(320, 240));
        EXPECT_EQ(w.size(), QSize(160, 120 + w.clientTop())) << "not refitted after the format dialog";
    });
}

TEST_F(CameraTest, QtMultimediaWithoutACamera)
{
    // The checks below expect no device at all, so they can't hold on a machine that has one.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    // No test device is made in this test, so the seam gives the QtMultimedia layer. The assertion
    // stops the test if some other camera is still in place.
    ASSERT_EQ(&devices::camera(), devices::qtMultimediaCamera());
    EXPECT_FALSE(CamIsPresent());
    EXPECT_FALSE(devices::camera().connectDevice(0));
    EXPECT_TRUE(devices::camera().frame().isNull());
    LaunchCameraConfig(nullptr);
    // The single box comes from the launch; the failed connect and the empty frame above were
    // silent.
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("There are no camera devices connected to configure."));
}

// ---- a device that takes its time to start -------------------------------------

// The connect waits in a nested event loop; what the operator does meanwhile
// reaches the camera again.
TEST(CameraSeam, AConnectInProgressRefusesASecondAndADisconnectWaitsForIt)
{
    for (bool disconnectMeanwhile : {false, true}) {
        SCOPED_TRACE(disconnectMeanwhile ? "disconnect meanwhile" : "second connect meanwhile");
        TestPatternCamera cam(2);
        cam.setStartDelay(100);
        // Both start at the value that fails the checks, so a timer that never fired during the
        // connect would be noticed.
        bool sawConnecting = false, secondConnected = true;
        // Set before the connect, which blocks. The connect takes 100 ms and runs an event loop
        // meanwhile, so this fires after about 10 ms, in the middle of it.
        QTimer::singleShot(10, [&] {
            sawConnecting = cam.connecting();
            secondConnected = cam.connectDevice(1);
            if (disconnectMeanwhile)
                cam.disconnectDevice();
            else
                EXPECT_FALSE(cam.isConnected()) << "nothing was dropped under the first";
        });
        const bool connected = cam.connectDevice(0);
        EXPECT_TRUE(sawConnecting);
        EXPECT_FALSE(secondConnected);
        // A refused connect is not counted, so the number stays at the one attempt that really
        // started.
        EXPECT_EQ(cam.connectCalls(), 1) << "the second connect started nothing";
        EXPECT_FALSE(cam.connecting());
        // A disconnect during the start wins: the waiting connect comes back false and the device
        // number is -1. A refused second connect leaves the first to finish on device 0.
        EXPECT_EQ(connected, !disconnectMeanwhile);
        EXPECT_EQ(cam.isConnected(), !disconnectMeanwhile);
        EXPECT_EQ(cam.connectedDevice(), disconnectMeanwhile ? -1 : 0);
        // The camera is free again.
        EXPECT_TRUE(cam.connectDevice(1));
        EXPECT_EQ(cam.connectedDevice(), 1);
    }
}

TEST_F(CameraTest, ClicksWhileTheCameraStartsDoNothing)
{
    storeDevice(QStringLiteral("0"));
    // Target of the second snapshot click. It has to stay empty, since that click must open no
    // dialog.
    ui::PictureBox other;
    const struct {
        const char* what;
        std::function<void()> click;
    } cases[] = {
        {"the visit dialog's snapshot button again", [&] { LaunchImageCapture(nullptr, &other); }},
        {"the camera command", [] { LaunchCameraConfig(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestPatternCamera cam(2);
        cam.setStartDelay(100);
        // The recorder is shared by both cases, while the counts below are meant for one case at a
        // time.
        prompts.clear();
        // Has to be started before snapshot(), which doesn't return until the dialog has closed.
        QTimer::singleShot(10, c.click);
        ui::PictureBox target;
        bool connected = false;
        snapshot(target, [&](frmCameraCapture& d) {
            connected = devices::camera().isConnected();
            d.cmdCapture()->click();
            d.strip()->OKClicked();
        });
        EXPECT_TRUE(connected);
        EXPECT_EQ(cam.connectCalls(), 1);
        EXPECT_EQ(dialogsShown(), 1) << "no second window";
        ASSERT_EQ(prompts.count(), 1u) << "and no box";
        EXPECT_FALSE(target.picture().isNull());
        EXPECT_TRUE(other.picture().isNull());
    }

    // The configuration window's driver items.
    TestPatternCamera cam(3);
    prompts.clear();
    QList<bool> marks;
    int calls = 0;
    withConfig([&](frmCameraConfig& w) {
        // The delay is set after the window has loaded, so it slows the driver items and not the
        // connection made at load.
        cam.setStartDelay(100);
        // The load has already connected once; taking the difference counts the connects made by
        // the two clicks alone.
        const int before = cam.connectCalls();
        // Item 2 is clicked while item 1 is still connecting. The late click is dropped, so device
        // 1 ends up marked and stored.
        QTimer::singleShot(10, [&] { w.driverItems()[2]->trigger(); });
        w.driverItems()[1]->trigger();
        calls = cam.connectCalls() - before;
        for (QAction* a : w.driverItems())
            marks << a->isChecked();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(marks, (QList<bool>{false, true, false}));
    EXPECT_EQ(storedDevice(), QStringLiteral("1"));
    EXPECT_EQ(boxes(kNoConnect), 0);
}

// ---- the snapshot dialog ---------------------------------------------------------

TEST_F(CameraTest, SnapshotLeavingWays)
{
    // Differs in size from the 160 x 120 captures, so an unchanged target can't be confused with a
    // new snapshot.
    const QImage before = TestPatternCamera::pattern(QSize(40, 30), 9, 99);
    struct Case {
        const char* name;
        int captures;
        std::function<void(frmCameraCapture&)> leave;
        bool changes;
    };
    // The target changes when a capture and OK come together. OK without a capture, and each way
    // of cancelling after one, must leave the old picture.
    const Case cases[] = {
        {"OK without capture", 0, [](frmCameraCapture& d) { d.strip()->OKClicked(); }, false},
        {"Cancel after a capture", 1, [](frmCameraCapture& d) { d.strip()->CancelClicked(); }, false},
        {"close box after a capture", 1, [](frmCameraCapture& d) { pressCloseBox(d); }, false},
        {"Escape after a capture", 1, [](frmCameraCapture& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"OK after a capture", 1, [](frmCameraCapture& d) { d.strip()->OKClicked(); }, true},
    };
    for (const Case& c : cases) {
        TestPatternCamera cam(1);
        ui::PictureBox target;
        target.setPicture(before);
        bool hidden = false;
        snapshot(target, [&](frmCameraCapture& d) {
            for (int i = 0; i < c.captures; ++i)
                d.cmdCapture()->click();
            c.leave(d);
            // Read inside the body, right after leaving, while the dialog object still exists.
            hidden = !d.isVisible();
        });
        EXPECT_TRUE(hidden) << c.name;
        if (c.changes)
            EXPECT_EQ(target.picture(), TestPatternCamera::pattern(QSize(160, 120), 0, 1)) << c.name;
        else
            EXPECT_EQ(target.picture(), before) << c.name;
    }
}

TEST_F(CameraTest, SnapshotCapturesAndFailures)
{
    const QImage before = TestPatternCamera::pattern(QSize(40, 30), 9, 99);
    {
        TestPatternCamera cam(1);
        ui::PictureBox target;
        snapshot(target, [&](frmCameraCapture& d) {
            EXPECT_TRUE(d.cmdCapture()->isEnabled());
            // The captured-image box is disabled until the first capture, whereas the capture
            // button is usable from the start.
            EXPECT_FALSE(d.imgCapture()->isEnabled());
            d.cmdCapture()->click();
            d.cmdCapture()->click();
            EXPECT_TRUE(d.imgCapture()->isEnabled());
            savePicture(d, QStringLiteral("camera-capture"));
            d.strip()->OKClicked();
        });
        EXPECT_EQ(target.picture(), TestPatternCamera::pattern(QSize(160, 120), 0, 2)) << "the second frame";
        EXPECT_EQ(target.picture().size(), QSize(160, 120)) << "the format's size";
    }
    {
        TestPatternCamera cam(1);
        ui::PictureBox target;
        target.setPicture(before);
        snapshot(target, [&](frmCameraCapture& d) {
            d.cmdCapture()->click();
            // The first capture succeeded, so this failure has a good frame to fall back on; OK
            // then delivers frame 1.
            cam.setFrameFails(true);
            d.cmdCapture()->click();
            d.strip()->OKClicked();
        });
        EXPECT_EQ(target.picture(), TestPatternCamera::pattern(QSize(160, 120), 0, 1)) << "the good frame stays";
        EXPECT_EQ(boxes(QStringLiteral("Problem capturing image")), 1);
    }
    {
        TestPatternCamera cam(1);
        cam.setFrameFails(true);
        ui::PictureBox target;
        target.setPicture(before);
        snapshot(target, [&](frmCameraCapture& d) {
            d.cmdCapture()->click();
            // A failed first capture still counts as having an image. OK therefore hands over an
            // empty picture and wipes what the target held, unlike OK with no capture at all.
            EXPECT_TRUE(d.HasCaptureImage());
            d.strip()->OKClicked();
        });
        EXPECT_FALSE(target.hasPicture()) << "a failed first capture then OK empties the target";
        // The recorder was not cleared between the blocks, so this is one box from the block above
        // plus one from here.
        EXPECT_EQ(boxes(QStringLiteral("Problem capturing image")), 2);
    }
}

TEST_F(CameraTest, SnapshotWithoutConnectionOrPreview)
{
    {
        TestPatternCamera cam(1);
        cam.setConnectFails(0);
        ui::PictureBox target;
        snapshot(target, [&](frmCameraCapture& d) {
            // A failed connection shows its box, but the dialog opens all the same with its button
            // enabled.
            EXPECT_TRUE(d.cmdCapture()->isEnabled());
            d.strip()->OKClicked();
        });
        EXPECT_EQ(boxes(kNoConnect), 1);
        EXPECT_EQ(dialogsShown(), 1);
    }
    // Without this the first record would still be the connection box, and the icon check below
    // would look at the wrong prompt.
    prompts.clear();
    {
        TestPatternCamera cam(1);
        cam.setPreviewFails(true);
        ui::PictureBox target;
        snapshot(target, [&](frmCameraCapture& d) { EXPECT_TRUE(d.cmdCapture()->isEnabled()); });
        EXPECT_EQ(boxes(QStringLiteral("ERROR: Could not create preview window")), 1);
        EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Critical);
    }
}

TEST_F(CameraTest, SnapshotWidensForALargerVideo)
{
    TestPatternCamera cam(1);
    // With this as the sole format, choosing the one nearest to 160 x 120 still gives 320 x 240,
    // which is wider than the space left of the button.
    cam.setFormats({fmt(320, 240, 15)});
    cam.setStartFormat(fmt(320, 240, 15));
    ui::PictureBox target;
    snapshot(target, [&](frmCameraCapture& d) {
        const int captureLeft = ui::twipsToPixelsX(2565);
        // At 15 twips a pixel the button is designed at 171, so the shift is 320 - 171 = 149. The
        // image box moves from 267 to 416 and the width grows from 437 to 586. The height becomes
        // 240, as the designed 169 is smaller.
        const int shift = 320 - captureLeft;
        EXPECT_EQ(d.cmdCapture()->x(), 320);
        EXPECT_EQ(d.imgCapture()->x(), ui::twipsToPixelsX(4005) + shift);
        EXPECT_EQ(d.width(), ui::twipsToPixelsX(6555) + shift);
        EXPECT_EQ(d.height(), std::max(240, ui::twipsToPixelsY(2535)));
        EXPECT_EQ(d.CapWnd()->size(), QSize(320, 240));
        // The strip in the bottom-right corner.
        EXPECT_EQ(d.strip()->geometry().bottomRight(), QPoint(d.width() - 1, d.height() - 1));
        savePicture(d, QStringLiteral("camera-capture-320x240"));
        d.cmdCapture()->click();
        d.strip()->OKClicked();
    });
    EXPECT_EQ(target.picture().size(), QSize(320, 240));
}

TEST_F(CameraTest, SnapshotDialogAsDesigned)
{
    TestPatternCamera cam(1);
    ui::PictureBox target;
    snapshot(target, [&](frmCameraCapture& d) {
        EXPECT_EQ(d.cmdCapture()->text(), QStringLiteral(">> Capture >>"));
        // At 15 twips a pixel the video's 160 is less than the button's left edge at 171, and its
        // 120 less than the height of 169, so the layout stays as designed.
        EXPECT_EQ(d.size(), QSize(ui::twipsToPixelsX(6555), ui::twipsToPixelsY(2535))) << "160 x 120 moves nothing";
        EXPECT_EQ(d.cmdCapture()->geometry(), ui::twipsToPixels(2565, 945, 1275, 465));
        EXPECT_EQ(d.CapWnd()->geometry(), QRect(0, 0, 160, 120));
        EXPECT_EQ(d.CapWnd()->objectName(), QStringLiteral("Gantlite - Image Capture"));
        EXPECT_TRUE(d.strip()->OKEnabled());
        EXPECT_TRUE(d.strip()->CancelEnabled());
        cam.reportStatus(QStringLiteral("Frame dropped"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Frame dropped"));
        d.strip()->CancelClicked();
    });
    ASSERT_EQ(prompts.count(), 1u);
    // The record keeps the title the dialog had when it opened, not the status text that replaced
    // it later.
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("Gantrel - Image Capture"));
    // The registration is gone once the dialog has unloaded, so a late status text must be
    // harmless and must not bring a window back.
    cam.reportStatus(QStringLiteral("after the unload"));
    EXPECT_EQ(StatusWindow(), nullptr);
}
