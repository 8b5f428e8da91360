/*
 * Checks where a control lands when it is put in the bottom-right or bottom-left corner of an
 * area, first as plain twips sums and then on real widgets. The widget tests fix the logical dpi
 * first, because px has to divide by the same twips per pixel as the code under test. The last
 * test passes null widgets and expects no message box.
 */
#include "base/mdlWyBaseControlsUtils.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "tests/support/TestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace mdlWyBaseControlsUtils;

namespace {

// The destructor runs even when an assertion leaves the test early, so the dpi set here does not
// outlast its test.
struct DpiOverride {
    explicit DpiOverride(double dpi) { ui::setLogicalDpiOverride(dpi); }
    ~DpiOverride() { ui::setLogicalDpiOverride(0); }
};

// The cast cuts fractions, so use sizes that divide evenly, such as 6000 / 15 = 400.
int px(double twips, double twipsPerPixel) { return int(twips / twipsPerPixel); }

} // namespace

TEST(ControlCorners, PositionsInTwips)
{
    // Area minus control, never clamped: 8000 - 1920 = 6080, and 1000 - 1500 = -500 for a control
    // that is too wide.
    struct Case {
        const char* what;
        TwipsPos pos, expected;
    } cases[] = {
        {"button strip bottom-right", BottomRightPos(8000, 6000, 1920, 555), {6080, 5445}},
        {"control filling the area", BottomRightPos(8000, 6000, 8000, 6000), {0, 0}},
        {"control larger than the area", BottomRightPos(1000, 500, 1500, 800), {-500, -300}},
        {"label bottom-left in a frame", BottomLeftPos(3000, 255), {0, 2745}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pos, c.expected) << c.what << ": got " << c.pos.Left << "," << c.pos.Top;
}

TEST(ControlCorners, StripGoesToTheFormsBottomRight)
{
    DpiOverride dpi(288); // 5 twips to the pixel: every size here is whole pixels
    QWidget form;
    form.resize(px(8000, 5), px(6000, 5)); // the client area: the form's inner area
    auto* strip = new QWidget(&form);
    strip->resize(px(1920, 5), px(555, 5));
    form.show(); // a shown window has a frame; it must not count
    FormRepositionBottomRight(&form, strip);
    EXPECT_EQ(strip->pos(), QPoint(px(6080, 5), px(5445, 5)));

    // And again after the form changed size.
    form.resize(px(9000, 5), px(7000, 5));
    FormRepositionBottomRight(&form, strip);
    // QRect::bottomRight is the last pixel inside the rectangle, one short of the edge, hence the
    // added point.
    EXPECT_EQ(strip->geometry().bottomRight() + QPoint(1, 1), QPoint(form.width(), form.height()));
}

TEST(ControlCorners, LabelGoesToTheFramesBottomLeft)
{
    DpiOverride dpi(96); // 15 twips to the pixel
    QWidget form;
    auto* frame = new QFrame(&form);
    frame->setGeometry(10, 10, px(6000, 15), px(3000, 15));
    auto* label = new QLabel("Updated", frame);
    label->setGeometry(30, 5, 120, px(255, 15));
    RepositionControlBottomLeft(frame, label);
    EXPECT_EQ(label->pos(), QPoint(0, px(2745, 15)));

    auto* button = new QPushButton("OK", frame);
    button->resize(px(1200, 15), px(375, 15));
    RepositionControlBottomRight(frame, button);
    EXPECT_EQ(button->pos(), QPoint(px(6000 - 1200, 15), px(3000 - 375, 15)));
}

TEST(ControlCorners, MissingControlIsLoggedWithoutABox)
{
    ui::PromptRecorder boxes;
    QWidget form;
    EXPECT_NO_FATAL_FAILURE(RepositionControlBottomRight(&form, nullptr));
    EXPECT_NO_FATAL_FAILURE(RepositionControlBottomLeft(nullptr, &form));
    EXPECT_NO_FATAL_FAILURE(FormRepositionBottomRight(nullptr, nullptr));
    EXPECT_EQ(boxes.count(), 0u);
}
