#pragma once
// Resizing a window about its centre while keeping it on the screen. The
// geometry is worked out in twips, the unit of the windows and the screen
// size, by a pure function; the widget form converts at the logical DPI.

#include <QtGlobal>

class QWidget;

namespace mdlWyFormUtils {

// A window's outer rectangle, or a screen's size, in twips.
struct TwipsRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// Where a window of outer rectangle form goes when it takes the size
// newWidth x newHeight about its centre on a screen of screenWidth x
// screenHeight: pushed back from the right and bottom edges, never left of or
// above 0 (a window larger than the screen sits in the top-left corner).
TwipsRect FormResizeMaintainCentreRect(const TwipsRect& form, double newWidth, double newHeight,
                                       double screenWidth, double screenHeight);

// Resizes a window in the normal state (neither minimised nor maximised) to
// the outer size newWidth x newHeight twips about its centre; True when it was
// moved and resized. A trapped error is shown in the error box (no log line)
// and gives False.
bool FormResizeMaintainCentre(QWidget* form, double newWidth, double newHeight);

} // namespace mdlWyFormUtils
