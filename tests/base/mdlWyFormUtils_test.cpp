/*
 * Exercises resizing a window about its own centre, first as plain rectangle arithmetic in twips
 * and then on real Qt widgets. The arithmetic takes the screen size as arguments, so its table of
 * cases needs no window, while the main widget test pins the DPI so that twips convert to whole
 * pixels and compares the frame before and after. The last two tests cover the refusals: a
 * minimised or maximised window, and no window at all.
 */
#include "base/mdlWyFormUtils.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace mdlWyFormUtils;

namespace {

struct DpiOverride {
    explicit DpiOverride(double dpi) { ui::setLogicalDpiOverride(dpi); }
    // Runs even when an ASSERT leaves the test early, so the pinned DPI does not reach later
    // tests.
    ~DpiOverride() { ui::setLogicalDpiOverride(0); }
};

} // namespace

TEST(FormResizeMaintainCentre, GeometryKeepsTheCentreAndTheScreen)
{
    const double screenW = 19200, screenH = 14400;
    struct Case {
        const char* what;
        TwipsRect form;
        double newW, newH;
        TwipsRect expected;
    } cases[] = {
        {"shrinking keeps the centre", {3000, 2000, 6000, 4000}, 4000, 3000, {4000, 2500, 4000, 3000}},
        {"growing keeps the centre", {6000, 4000, 4000, 3000}, 6000, 5000, {5000, 3000, 6000, 5000}},
        {"near the right edge: right edge on the screen's", {15000, 2000, 4000, 3000}, 6000, 3000, {13200, 2000, 6000, 3000}},
        {"near the bottom edge", {2000, 12000, 4000, 2000}, 4000, 4000, {2000, 10400, 4000, 4000}},
        {"past the top-left corner: clamped at 0", {0, 0, 4000, 3000}, 6000, 5000, {0, 0, 6000, 5000}},
        {"wider than the screen: left 0", {5000, 2000, 8000, 3000}, 25000, 3000, {0, 2000, 25000, 3000}},
        {"larger than the screen: top-left corner", {5000, 2000, 8000, 3000}, 25000, 20000, {0, 0, 25000, 20000}},
    };
    for (const auto& c : cases) {
        // Near the right edge the centre is 15000 + 2000 = 17000, which would put the left at
        // 17000 - 3000 = 14000 and the right at 20000. That is past 19200, so the left becomes
        // 19200 - 6000 = 13200. A left or top that comes out negative becomes 0.
        const TwipsRect r = FormResizeMaintainCentreRect(c.form, c.newW, c.newH, screenW, screenH);
        EXPECT_EQ(r, c.expected) << c.what << ": got " << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height;
    }
}

TEST(FormResizeMaintainCentre, MovesAndResizesANormalWindow)
{
    DpiOverride dpi(96); // 15 twips to the pixel
    QWidget form;
    form.setGeometry(200, 150, 300, 200);
    form.show();
    const QRect before = form.frameGeometry();
    // QRect::center() works from right(), which is one less than left plus width, so the centre is
    // taken from half the size instead.
    const QPoint centre = before.topLeft() + QPoint(before.width() / 2, before.height() / 2);

    ASSERT_TRUE(FormResizeMaintainCentre(&form, 400 * 15, 300 * 15));
    const QRect after = form.frameGeometry();
    EXPECT_EQ(after.size(), QSize(400, 300)); // the outer size, frame included
    EXPECT_EQ(after.topLeft() + QPoint(200, 150), centre);

    // Near the bottom-right corner, growing past the screen's edges puts the
    // window on them.
    const QRect screen = form.screen()->geometry();
    form.move(screen.right() - 420, screen.bottom() - 320); // frame 400 x 300, 20 from the edges
    ASSERT_TRUE(FormResizeMaintainCentre(&form, 500 * 15, 500 * 15));
    EXPECT_EQ(form.frameGeometry().size(), QSize(500, 500));
    EXPECT_EQ(form.frameGeometry().right(), screen.right());
    EXPECT_EQ(form.frameGeometry().bottom(), screen.bottom());

    // Larger than the screen: the top-left corner.
    ASSERT_TRUE(FormResizeMaintainCentre(&form, (screen.width() + 100) * 15.0, (screen.height() + 100) * 15.0));
    EXPECT_EQ(form.frameGeometry().topLeft(), screen.topLeft());
}

TEST(FormResizeMaintainCentre, LeavesMinimisedAndMaximisedWindowsAlone)
{
    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        QWidget form;
        form.setGeometry(200, 150, 300, 200);
        form.show();
        form.setWindowState(state);
        // Taken after the state change, so the comparison shows only what the call itself did.
        const QRect before = form.geometry();
        EXPECT_FALSE(FormResizeMaintainCentre(&form, 9000, 6000)) << state;
        EXPECT_EQ(form.geometry(), before) << state;
    }
}

TEST(FormResizeMaintainCentre, NoFormShowsTheErrorBoxAndGivesFalse)
{
    ui::PromptRecorder boxes;
    EXPECT_FALSE(FormResizeMaintainCentre(nullptr, 9000, 6000));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, "FormResizeMaintainCentre");
    EXPECT_EQ(boxes.last().icon, ui::MsgBoxIcon::Exclamation);
    // 91 is Visual Basic's error number for an object variable that is not set.
    EXPECT_TRUE(boxes.last().text.contains("Error Number=<91>")) << boxes.last().text.toStdString();
}
