// The strip's arrangement as a pure function: the size table, the placement
// of the buttons and which buttons each style shows.

#include "BaseUI/WySolvaneUIGizmos/ActionStripLayout.h"

#include <gtest/gtest.h>

using namespace WySolvaneUIGizmos10;

namespace {

// Buttons for a strip that shows `count` buttons: 1 is the dialog-close
// style, 2 OK and Cancel, 3 with New, 4 with New and Apply.
struct StripSetup {
    ActionStripButtons buttons = ActionStripSetDefaults();
    qint32 style = wysASStyleStandard;
};

// The default records already show OK and Cancel, so a count of 2 changes nothing. A count of 4
// passes both of the last two tests and so shows New as well as Apply. A count of 1 changes only
// the style and leaves the records alone.
StripSetup showing(int count)
{
    StripSetup s;
    if (count == 1)
        s.style = wysASStyleDialogClose;
    if (count >= 3)
        s.buttons[asNew].Visible = true;
    if (count >= 4)
        s.buttons[asApply].Visible = true;
    return s;
}

// Expected sizes in twips for one button size. The four-element arrays are indexed by button count
// minus one; a row's height and a column's width are single numbers because they do not depend on
// the count.
struct SizeRow {
    qint32 buttonSize;
    int rowWidth[4];
    int rowHeight;
    int columnWidth;
    int columnHeight[4];
};

// The widths are 60 + n * button width + 60, so two small buttons give 60 + 1800 + 60 = 1920. The
// column heights add 1.03 button heights per button, round after each one and end with 60: for one
// small button 160 + 347.625 goes to 508, giving 568, and for two 508 + 347.625 goes to 856,
// giving 916.
const SizeRow kSizeTable[] = {
    {wysASSizeSmall, {1020, 1920, 2820, 3720}, 558, 1020, {568, 916, 1264, 1612}},
    {wysASSizeMedium, {1620, 3120, 4620, 6120}, 670, 1620, {684, 1148, 1612, 2076}},
    {wysASSizeBig, {2070, 4020, 5970, 7920}, 850, 2070, {869, 1518, 2167, 2816}},
    // Sizes outside the enumeration lay out like Medium.
    {7, {1620, 3120, 4620, 6120}, 670, 1620, {684, 1148, 1612, 2076}},
    {-1, {1620, 3120, 4620, 6120}, 670, 1620, {684, 1148, 1612, 2076}},
};

} // namespace

TEST(ActionStripLayout, SizeTableHoldsForEveryButtonSizeOrientationAndCount)
{
    for (const SizeRow& row : kSizeTable) {
        for (int count = 1; count <= 4; ++count) {
            // Names the size and count in a failure message, as the same checks run for each
            // combination.
            SCOPED_TRACE(testing::Message() << "ButtonSize " << row.buttonSize << ", " << count << " button(s)");
            const StripSetup s = showing(count);

            const auto rowLayout = ActionStripComputeLayout(s.buttons, row.buttonSize, wysASOrientationHorizonal, s.style);
            EXPECT_EQ(rowLayout.shownCount, count);
            EXPECT_EQ(rowLayout.width, row.rowWidth[count - 1]);
            EXPECT_EQ(rowLayout.height, row.rowHeight);

            const auto colLayout = ActionStripComputeLayout(s.buttons, row.buttonSize, wysASOrientationVertical, s.style);
            EXPECT_EQ(colLayout.shownCount, count);
            EXPECT_EQ(colLayout.width, row.columnWidth);
            EXPECT_EQ(colLayout.height, row.columnHeight[count - 1]);
        }
    }
}

TEST(ActionStripLayout, OrientationOtherThanVerticalLaysOutARow)
{
    const StripSetup s = showing(2);
    // None of these is the vertical value, so each must give the row's measures and not fall
    // through to a column or an empty layout.
    for (qint32 orientation : {0, 2, -5, 100}) {
        const auto l = ActionStripComputeLayout(s.buttons, wysASSizeSmall, orientation, s.style);
        EXPECT_EQ(l.width, 1920) << orientation;
        EXPECT_EQ(l.height, 558) << orientation;
    }
}

TEST(ActionStripLayout, SmallRowOfOKAndCancelTouchesAndRoundsHalfHeightToEven)
{
    const StripSetup s = showing(2);
    const auto l = ActionStripComputeLayout(s.buttons, wysASSizeSmall, wysASOrientationHorizonal, s.style);
    EXPECT_EQ(l.buttons[asOK].left, 60);
    EXPECT_EQ(l.buttons[asOK].top, 160);
    EXPECT_EQ(l.buttons[asCancel].left, 960);
    EXPECT_EQ(l.buttons[asCancel].top, 160);
    // Button sizes stay fractional while their positions are whole twips, hence the float
    // comparison here and the exact one above.
    EXPECT_FLOAT_EQ(l.buttons[asOK].width, 900.0f);
    EXPECT_FLOAT_EQ(l.buttons[asOK].height, 337.5f);
    EXPECT_FALSE(l.buttons[asApply].shown);
    EXPECT_FALSE(l.buttons[asNew].shown);
    EXPECT_FALSE(l.buttons[asClose].shown);
    // 160 + 337.5 = 497.5 goes to 498, then the 60 margin.
    EXPECT_EQ(l.height, 558);
}

TEST(ActionStripLayout, VisitDialogStripPlacesNewBeforeOKAndCancel)
{
    const StripSetup s = showing(3);
    const auto l = ActionStripComputeLayout(s.buttons, wysASSizeSmall, wysASOrientationHorizonal, s.style);
    EXPECT_EQ(l.buttons[asNew].left, 60);
    EXPECT_EQ(l.buttons[asOK].left, 960);
    EXPECT_EQ(l.buttons[asCancel].left, 1860);
    EXPECT_EQ(l.width, 2820);

    // The same records with only the style changed: New is still marked visible, yet it takes no
    // room, and the width is that of one button, 60 + 900 + 60.
    const auto closeOnly = ActionStripComputeLayout(s.buttons, wysASSizeSmall, wysASOrientationHorizonal, wysASStyleDialogClose);
    EXPECT_EQ(closeOnly.width, 1020);
    EXPECT_EQ(closeOnly.buttons[asClose].left, 60);
}

TEST(ActionStripLayout, PlacementOrderIsNewOKCancelApply)
{
    const StripSetup s = showing(4);
    const auto l = ActionStripComputeLayout(s.buttons, wysASSizeMedium, wysASOrientationHorizonal, s.style);
    // Each medium button is 1500 wide, so the left edges run 60, 1560, 3060, 4560 with no gap.
    EXPECT_EQ(l.buttons[asNew].left, 60);
    EXPECT_EQ(l.buttons[asOK].left, 1560);
    EXPECT_EQ(l.buttons[asCancel].left, 3060);
    EXPECT_EQ(l.buttons[asApply].left, 4560);

    // A medium column: each button 1.03 heights below the one before,
    // 160 + 463.5 = 623.5 going to 624.
    const auto c = ActionStripComputeLayout(s.buttons, wysASSizeMedium, wysASOrientationVertical, s.style);
    EXPECT_EQ(c.buttons[asNew].top, 160);
    EXPECT_EQ(c.buttons[asOK].top, 624);
    // Rounding happens at each step and carries on: 624 + 463.5 = 1087.5 goes to 1088. Rounding
    // only at the end would give 160 + 927 = 1087, so a rewrite that multiplies instead of adding
    // up fails here.
    EXPECT_EQ(c.buttons[asCancel].top, 1088);
    EXPECT_EQ(c.buttons[asApply].top, 1552);
    EXPECT_EQ(c.buttons[asApply].left, 60);
}

TEST(ActionStripLayout, ShownButtonsByStyleAndWantedVisibility)
{
    // One combination of style and records with the buttons expected to show. The position in
    // shown is the button's index, so it must follow the order of the as... constants.
    struct Case {
        qint32 style;
        bool applyVisible;
        bool newVisible;
        bool okCancelVisible; // the records' Visible of OK and Cancel
        bool shown[kActionStripButtonCount]; // OK, Cancel, Apply, New, Close
    };
    const Case cases[] = {
        {wysASStyleStandard, false, false, true, {true, true, false, false, false}},
        {wysASStyleStandard, true, false, true, {true, true, true, false, false}},
        {wysASStyleStandard, false, true, true, {true, true, false, true, false}},
        {wysASStyleStandard, true, true, true, {true, true, true, true, false}},
        {wysASStyleDialogClose, false, false, true, {false, false, false, false, true}},
        {wysASStyleDialogClose, true, true, true, {false, false, false, false, true}},
        // Styles outside the enumeration are the standard style.
        {2, true, false, true, {true, true, true, false, false}},
        {-1, false, false, true, {true, true, false, false, false}},
    };
    // Each case is checked twice, by asking for every button singly and through the computed
    // layout, so the two cannot drift apart.
    for (const Case& c : cases) {
        ActionStripButtons b = ActionStripSetDefaults();
        b[asApply].Visible = c.applyVisible;
        b[asNew].Visible = c.newVisible;
        for (int i = 0; i < kActionStripButtonCount; ++i) {
            EXPECT_EQ(ActionStripButtonShown(b, c.style, i), c.shown[i])
                << "style " << c.style << " apply " << c.applyVisible << " new " << c.newVisible << " index " << i;
        }
        const auto l = ActionStripComputeLayout(b, wysASSizeSmall, wysASOrientationHorizonal, c.style);
        int count = 0;
        for (int i = 0; i < kActionStripButtonCount; ++i) {
            EXPECT_EQ(l.buttons[size_t(i)].shown, c.shown[i]);
            // A bool adds as 0 or 1, so the sum is the number of buttons expected.
            count += c.shown[i];
        }
        EXPECT_EQ(l.shownCount, count);
    }
    // The indexes just past both ends, 5 and -1, must give false and not read outside the records.
    EXPECT_FALSE(ActionStripButtonShown(ActionStripSetDefaults(), wysASStyleStandard, 5));
    EXPECT_FALSE(ActionStripButtonShown(ActionStripSetDefaults(), wysASStyleStandard, -1));
}

TEST(ActionStripLayout, InitialRecords)
{
    // Close starts out visible in its record although the standard style does not show it, so
    // Visible alone does not decide what appears.
    const ActionStripButtons b = ActionStripSetDefaults();
    EXPECT_EQ(b[asOK].Caption, "&OK");
    EXPECT_EQ(b[asOK].ToolTip, "Saves any pending updates and then closes");
    EXPECT_EQ(b[asCancel].Caption, "&Cancel");
    EXPECT_EQ(b[asCancel].ToolTip, "Undo any pending updates and then closes");
    EXPECT_EQ(b[asApply].Caption, "&Apply");
    EXPECT_EQ(b[asApply].ToolTip, "Saves any pending updates");
    EXPECT_EQ(b[asNew].Caption, "&New");
    EXPECT_EQ(b[asNew].ToolTip, "");
    EXPECT_EQ(b[asClose].Caption, "&Close");
    EXPECT_EQ(b[asClose].ToolTip, "");
    // One table serves both Enabled and Visible, since the two start out equal for each button.
    const bool enabled[] = {true, true, false, false, true};
    // Order is read by place, not by button: place 0 holds 3, the index of New, then come 0, 1 and
    // 2 for OK, Cancel and Apply. It is not the place of the button whose record it sits in; OK's
    // own record holds 3, yet OK stands second.
    const qint16 order[] = {3, 0, 1, 2, 4};
    for (int i = 0; i < kActionStripButtonCount; ++i) {
        EXPECT_EQ(b[size_t(i)].Enabled, enabled[i]) << i;
        EXPECT_EQ(b[size_t(i)].Visible, enabled[i]) << i;
        EXPECT_EQ(b[size_t(i)].Order, order[i]) << i;
    }
}
