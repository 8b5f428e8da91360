// Where the program's windows open: every dialog and editor centred on the
// window that opened it, the About box and the camera windows centred on the
// screen, each kept on the screen. The windows are opened as the operator
// opens them (the main window's commands, the visit dialog's buttons) over a
// main window placed off the screen's centre. Offscreen by default; under a
// real X server with a window manager (scripts/window-places-check) the
// window manager's frames are measured too.

#include "tests/Gantro/shell/MainWindowFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowOnScreen.h"

#include "Gantro/badges/mdlWyGTAppsCamUtils.h"
#include "Gantro/editors/GantroLaunchers.h"
#include "Gantro/editors/frmGantroVisitorAE.h"
#include "Gantro/visits/VisitPickLists.h"
#include "Gantro/visits/frmGantroVisitAE.h"
#include "platform/devices/CameraTestPattern.h"
#include "platform/ui/Prompt.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace {

using Opened = std::function<void(QDialog&)>;

class WindowPlacesTest : public MainWindowFixture {
protected:
    struct Seen {
        QRect frame; // the window's outer rectangle, title bar and borders included
        QRect on;    // what it should be centred on
        QRect area;  // the screen's work area
    };

    static bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    // The window's outer rectangle once the window system has placed and
    // framed it (at once offscreen; a window manager takes a moment).
    static QRect settledFrame(QWidget& w)
    {
        if (!onX11())
            return windowOnScreen(w).outer;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Settled: framed (the window manager decorates every window; a
        // frame not yet sized round the window is no frame yet) and in the
        // same place for a while.
        WindowOnScreen last = windowOnScreen(w);
        QElapsedTimer t;
        t.start();
        int stable = 0;
        while (stable < 6 && t.elapsed() < 5000) {
            QTest::qWait(50);
            const WindowOnScreen now = windowOnScreen(w);
            stable = now.framed() && now.outer == last.outer && now.inside == last.inside ? stable + 1 : 0;
            last = now;
        }
        EXPECT_TRUE(last.framed()) << "the window manager never framed " << w.objectName().toStdString();
        return last.outer;
    }

    // Every modal window is measured while it is open; `inside` then acts in
    // it (opens the next window from it) before it is closed as by Escape.
    void measureEveryWindow(std::map<QString, Opened> inside = {})
    {
        prompts.setResponder([this, inside](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind != ui::PromptKind::ModalDialog)
                return std::nullopt;
            return ui::Answer::fillDialog([this, inside](QDialog& d) {
                const bool toScreen = screenCentred().contains(d.objectName());
                const QWidget* owner = d.parentWidget() ? d.parentWidget()->window() : nullptr;
                QScreen* screen = d.screen();
                Seen s;
                s.frame = settledFrame(d);
                s.area = screen->availableGeometry();
                s.on = toScreen || !owner ? s.area : windowOnScreen(*owner).outer;
                seen[d.objectName()] = s;
                // Under the window manager, the screen as the operator sees it.
                if (onX11())
                    screen->grabWindow(0).save(QDir(testOutputDir(QStringLiteral("shell")))
                                                   .filePath(QStringLiteral("window-place-%1.png").arg(d.objectName())));
                if (const auto it = inside.find(d.objectName()); it != inside.end())
                    it->second(d);
            });
        });
    }

    static QStringList screenCentred()
    {
        return {QStringLiteral("frmGantroAbout"), QStringLiteral("frmCameraConfig"),
                QStringLiteral("frmCameraCapture")};
    }

    // Centred on its rectangle, unless the screen's edge stopped it on the
    // way there; and whole on the screen.
    static void expectCentred(const QString& name, const Seen& s)
    {
        SCOPED_TRACE(name.toStdString());
        // Offscreen the place is exact; a window manager's frame may differ
        // from the guess made before the window had one by a few pixels.
        const int slack = onX11() ? 12 : 1;
        const QPoint c = s.frame.center();
        const QPoint target = s.on.center();
        const auto axis = [&](int centre, int want, int lo, int hi, int areaLo, int areaHi) {
            if (std::abs(centre - want) <= slack)
                return true;
            // Stopped by the screen's edge on the side it was heading for.
            return (centre < want && hi >= areaHi - slack) || (centre > want && lo <= areaLo + slack);
        };
        EXPECT_TRUE(axis(c.x(), target.x(), s.frame.left(), s.frame.right(), s.area.left(), s.area.right()))
            << "centre x " << c.x() << " wanted " << target.x();
        EXPECT_TRUE(axis(c.y(), target.y(), s.frame.top(), s.frame.bottom(), s.area.top(), s.area.bottom()))
            << "centre y " << c.y() << " wanted " << target.y();
        EXPECT_GE(s.frame.left(), s.area.left() - slack);
        EXPECT_GE(s.frame.top(), s.area.top() - slack);
        EXPECT_LE(s.frame.right(), s.area.right() + slack);
        EXPECT_LE(s.frame.bottom(), s.area.bottom() + slack);
    }

    // The main window shown, away from the screen's centre, so that "centred
    // on the owner" and "centred on the screen" are different places.
    void openMainWindowOffCentre()
    {
        signIn(90);
        addDeskDay();
        loadWindow();
        window->show();
        window->Form_Activate();
        window->move(window->screen()->availableGeometry().topLeft() + QPoint(8, 8));
        settledFrame(*window);
        prompts.clear();
    }

    std::map<QString, Seen> seen;
};

} // namespace

TEST_P(WindowPlacesTest, DialogsOpenCentredOnTheirOwnerAndTheCameraAndAboutOnTheScreen)
{
    devices::TestPatternCamera camera(1);
    openMainWindowOffCentre();
    measureEveryWindow({
        // From the visit dialog: the company editor (its owner is the
        // dialog) and the snapshot window (on the screen).
        {QStringLiteral("frmGantroVisitAE"),
         [](QDialog& d) {
             auto& visit = static_cast<GantroVisits::frmGantroVisitAE&>(d);
             visit.pickLists().cmdAdd(0)->click();
             visit.cmdSnapshot(1)->click();
         }},
    });

    window->LaunchVisitForm(0, 1);
    window->LaunchBookingForm(vb::Value::null());
    window->LaunchProperties(mdlGantroCommon::MainConnection);
    window->AboutShow();
    mdlWyGTAppsCamUtils::LaunchCameraConfig(window.get());
    qint32 site = 0;
    mdlGantroEditors::LaunchSiteChanger(vb::Value(1), window.get(), site);
    mdlGantroEditors::LaunchSiteEdit(vb::Value(1), window.get());
    mdlGantroEditors::LaunchHostEdit(vb::Value::null(), window.get());
    mdlGantroEditors::LaunchEmployeeAE(vb::Value::null(), false, window.get());
    {
        mdlGantroEditors::frmGantroVisitorAE visitor(window.get());
        ui::modalDialog(ui::ModalDialogRequest{&visitor});
    }

    // Every window of the table was opened and measured.
    const char* const expected[] = {"frmGantroVisitAE", "frmGantroCompAE",     "frmCameraCapture",
                                    "frmGantroBookingAE", "frmGantroProperties", "frmGantroAbout",
                                    "frmCameraConfig",   "frmGantroSiteChange", "frmGantroSiteE",
                                    "frmGantroHostAE",   "frmGantroEmployeeAE", "frmGantroVisitorAE"};
    for (const char* name : expected)
        EXPECT_TRUE(seen.count(QString::fromLatin1(name))) << name << " was not opened";
    for (const auto& [name, s] : seen)
        expectCentred(name, s);

    // The owner-centred windows really were centred on the main window (or
    // the visit dialog), not on the screen: the main window is off centre.
    const QRect area = window->screen()->availableGeometry();
    ASSERT_TRUE(seen.count(QStringLiteral("frmGantroCompAE")));
    EXPECT_EQ(seen[QStringLiteral("frmGantroCompAE")].on, seen[QStringLiteral("frmGantroVisitAE")].frame);
    EXPECT_EQ(seen[QStringLiteral("frmGantroBookingAE")].on, windowOnScreen(*window).outer);
    EXPECT_NE(windowOnScreen(*window).outer.center(), area.center());
}

GANTRO_DB_TEST_ENGINES(WindowPlacesTest);
