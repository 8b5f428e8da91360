/*
 * Turns button records and three settings into twip positions without touching a widget. The
 * defaults supply both the records and the placing order, ActionStripButtonShown decides what
 * appears, and ActionStripComputeLayout walks the order with a running left or top, skipping
 * hidden buttons so that no gap is left.
 */
#include "BaseUI/WySolvaneUIGizmos/ActionStripLayout.h"

#include "platform/vb/Conversions.h"

namespace WySolvaneUIGizmos10 {

namespace {
constexpr float kBaseButtonWidth = 1500.0f;
constexpr float kBaseButtonHeight = 450.0f;
constexpr int kFirstLeft = 60;
constexpr int kFirstTop = 160;
constexpr int kMargin = 60;
// A column leaves 3% of a button's height between buttons. The factor is a
// double: with single precision a medium column of one would be 683, not 684.
constexpr double kColumnStep = 1.03;

// Halves go to the even neighbour: 497.5 becomes 498, and 622.5 would become 622.
int nearestTwip(double twips)
{
    return int(vb::roundHalfEven(twips));
}
} // namespace

ActionStripButtons ActionStripSetDefaults()
{
    ActionStripButtons b;
    // Read by position: order[0] = asNew puts New first, although its index is 3.
    const qint16 order[kActionStripButtonCount] = {asNew, asOK, asCancel, asApply, asClose};
    for (int i = 0; i < kActionStripButtonCount; ++i) {
        b[size_t(i)].Order = order[i];
        const bool on = i == asOK || i == asCancel || i == asClose;
        b[size_t(i)].Enabled = on;
        b[size_t(i)].Visible = on;
    }
    b[asOK].Caption = QStringLiteral("&OK");
    b[asOK].ToolTip = QStringLiteral("Saves any pending updates and then closes");
    b[asCancel].Caption = QStringLiteral("&Cancel");
    b[asCancel].ToolTip = QStringLiteral("Undo any pending updates and then closes");
    b[asApply].Caption = QStringLiteral("&Apply");
    b[asApply].ToolTip = QStringLiteral("Saves any pending updates");
    b[asNew].Caption = QStringLiteral("&New");
    // Close and Cancel share the mnemonic C, which cannot clash because no style shows both.
    b[asClose].Caption = QStringLiteral("&Close");
    return b;
}

bool ActionStripButtonShown(const ActionStripButtons& buttons, qint32 style, int index)
{
    if (index < 0 || index >= kActionStripButtonCount)
        return false;
    if (style == wysASStyleDialogClose)
        return index == asClose;
    // Close's Visible flag is true by default but has no effect in either style.
    if (index == asClose)
        return false;
    return buttons[size_t(index)].Visible;
}

ActionStripLayoutResult ActionStripComputeLayout(
    const ActionStripButtons& buttons, qint32 buttonSize, qint32 orientation, qint32 style)
{
    // Factors of 1 serve the medium size and any unknown value.
    float widthFactor = 1.0f, heightFactor = 1.0f;
    if (buttonSize == wysASSizeSmall) {
        widthFactor = 0.6f;
        heightFactor = 0.75f;
    } else if (buttonSize == wysASSizeBig) {
        widthFactor = 1.3f;
        heightFactor = 1.4f;
    }
    const float w = kBaseButtonWidth * widthFactor;
    const float h = kBaseButtonHeight * heightFactor;
    const bool column = orientation == wysASOrientationVertical;

    ActionStripLayoutResult r;
    int left = kFirstLeft;
    int top = kFirstTop;
    for (int p = 0; p < kActionStripButtonCount; ++p) {
        // Order should name each button once: a repeated one would overwrite its earlier place and
        // be counted twice.
        const int b = buttons[size_t(p)].Order;
        if (b < 0 || b >= kActionStripButtonCount || !ActionStripButtonShown(buttons, style, b))
            continue;
        ActionStripPlacement& place = r.buttons[size_t(b)];
        place.shown = true;
        place.left = left;
        place.top = top;
        place.width = w;
        place.height = h;
        ++r.shownCount;
        if (column)
            top = nearestTwip(top + kColumnStep * double(h));
        else
            left = nearestTwip(left + double(w));
    }
    // In a row, left already stands at the last button's right edge. In a column, top has also
    // passed the 3% gap, which adds to the bottom margin: one medium button gives 160 + 463.5 =
    // 623.5, rounded to 624, plus 60 = 684.
    const int right = column ? nearestTwip(kFirstLeft + double(w)) : left;
    const int bottom = column ? top : nearestTwip(kFirstTop + double(h));
    r.width = right + kMargin;
    r.height = bottom + kMargin;
    return r;
}

} // namespace WySolvaneUIGizmos10
