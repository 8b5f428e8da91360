#pragma once
// How a label's or field's text is drawn in its box. A layout's boxes were
// made for ordinary names; a longer text is not cut at the box's edge but
// drawn smaller until it fits, and cut only below a size still legible.
//
// At each size, from the control's own down to the floor in steps: the text
// on one line; else broken into lines between words, where the box holds
// more than one line at that size (or the control wraps anyway). At the
// floor a bold text gets one more try in the regular weight, which is
// narrower. What still does not fit is drawn at the floor and cut after a
// whole character with an ellipsis ("…") on its last line.
//
// A text never runs under a picture: where an image control overlaps the
// box, the text keeps to the part beside it (textAreaTwips).

#include "platform/print/ReportLayout.h"

#include <QFont>
#include <QRectF>
#include <QStringList>

class QPaintDevice;
class QPainter;

namespace print {

// The smallest size a text is drawn at to make it fit: 5 points, whose
// lower-case letters (x-height) are 0.92 mm high in Liberation Sans, above the
// 0.9 mm that labelling rules accept on surfaces under 80 cm² (a badge is
// 57 cm²), and 10 dots high on a 300 dpi card printer. A control designed
// smaller keeps its own size.
constexpr double kTextFloorPoints = 5.0;
// The step between two tried sizes.
constexpr double kTextStepPoints = 0.5;

struct FittedText {
    QFont font;          // as drawn (its point size and weight)
    QStringList lines;   // top to bottom, without trailing blanks
    double lineHeight = 0; // device dots
    bool cut = false;    // did not fit even at the floor: the last line ends in "…"
};

// Lays text out for a box of that size in the device's dots.
FittedText fitText(const QString& text, const ReportFont& font, bool wordWrap, const QSizeF& box,
                   const QPaintDevice* device);

// The part of the control's rectangle (twips) its text is drawn in: each
// visible image control that overlaps it takes away the side that leaves the
// most of the box (the right part under a photo beside the name, the top
// rows under a logo above it).
QRectF textAreaTwips(const ReportLayout& layout, const ReportControl& control);

// Draws a label's or field's text into box (device dots), aligned as the
// control says, never painting outside clip.
void paintText(QPainter& painter, const ReportControl& control, const QRectF& box, const QRectF& clip);

} // namespace print
