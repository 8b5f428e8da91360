#pragma once
// Moving a control into the bottom-right or bottom-left corner of its form or
// container (a frame). Pure position functions in twips, and widget forms that
// convert at the logical DPI. A form's inner area is its client area; any
// other container's is its own size.

class QWidget;

namespace mdlWyBaseControlsUtils {

struct TwipsPos {
    double Left = 0;
    double Top = 0;
    friend bool operator==(const TwipsPos&, const TwipsPos&) = default;
};

// The control's top-left so that its bottom-right corner meets the inner
// area's (inner 8000 x 6000 and a control of 1920 x 555 give 6080, 5445).
TwipsPos BottomRightPos(double innerWidth, double innerHeight, double controlWidth, double controlHeight);
// The control's top-left so that its bottom-left corner meets the inner
// area's.
TwipsPos BottomLeftPos(double innerHeight, double controlHeight);

// Trapped errors (no container or control) go to the error log without a box.
void RepositionControlBottomRight(QWidget* container, QWidget* control);
void RepositionControlBottomLeft(QWidget* container, QWidget* control);
// RepositionControlBottomRight for a container that is a form.
void FormRepositionBottomRight(QWidget* form, QWidget* control);

} // namespace mdlWyBaseControlsUtils
