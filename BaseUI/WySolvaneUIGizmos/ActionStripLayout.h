#pragma once
// The arrangement of the ActionStrip as a pure function of its settings:
// which buttons show, where each sits (twips, relative to the strip's frame)
// and how large the strip becomes.

#include "BaseUI/WySolvaneUIGizmos/WySolvaneUIGizmos10Export.h"

#include <QString>

#include <array>

namespace WySolvaneUIGizmos10 {

enum WYSActionStripButtons : qint32 {
    wysASBNone = 0, wysASBOK = 1, wysASBCancel = 2, wysASBApply = 3, wysASBNew = 4, wysASBClose = 5,
};
enum WYSActionStripButtonSizes : qint32 {
    wysASSizeSmall = 0, wysASSizeMedium = 1, wysASSizeBig = 2,
};
// The misspelt member name is the one hosts know.
enum WYSActionStripOrientations : qint32 {
    wysASOrientationHorizonal = 0, wysASOrientationVertical = 1,
};
enum WYSActionStripStyles : qint32 {
    wysASStyleStandard = 0, wysASStyleDialogClose = 1,
};

// Button indexes of the strip (WYSActionStripButtons is the index plus one).
enum ActionStripButtonIndex : int {
    asOK = 0, asCancel = 1, asApply = 2, asNew = 3, asClose = 4,
};
constexpr int kActionStripButtonCount = 5;

// One button's settings.
struct ActionStripButton {
    bool Enabled = false;
    bool Visible = false;  // wanted; the style decides what is shown
    QString Caption;
    QString ToolTip;
    qint16 Order = 0;      // the button that takes the position of this record's index

    friend bool operator==(const ActionStripButton&, const ActionStripButton&) = default;
};
using ActionStripButtons = std::array<ActionStripButton, kActionStripButtonCount>;

// The records a new strip starts from: OK, Cancel and Close enabled and
// wanted, Apply and New neither; placed New, OK, Cancel, Apply, Close.
WYSOLVANEUIGIZMOS10_EXPORT ActionStripButtons ActionStripSetDefaults();

// Whether button index is shown under style: the dialog-close style shows
// Close alone; any other style shows the wanted buttons and never Close.
WYSOLVANEUIGIZMOS10_EXPORT bool ActionStripButtonShown(const ActionStripButtons& buttons, qint32 style, int index);

struct ActionStripPlacement {
    bool shown = false;
    int left = 0;       // twips, whole
    int top = 0;
    float width = 0;    // twips; a small button is 337.5 high
    float height = 0;
};

struct ActionStripLayoutResult {
    std::array<ActionStripPlacement, kActionStripButtonCount> buttons; // by button index
    qint16 shownCount = 0;
    int width = 0;      // W: the strip and its frame, twips
    int height = 0;     // H
};

// Lays the buttons out in a row (or a column for a vertical orientation)
// from left 60 and top 160, sizes scaled by ButtonSize, with a 60-twip margin
// right of and below the last button. Every running position and the result
// are whole twips, halves going to the even neighbour.
WYSOLVANEUIGIZMOS10_EXPORT ActionStripLayoutResult ActionStripComputeLayout(
    const ActionStripButtons& buttons, qint32 buttonSize, qint32 orientation, qint32 style);

} // namespace WySolvaneUIGizmos10
