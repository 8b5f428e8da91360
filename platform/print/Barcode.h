#pragma once
// Linear barcodes for printed pages: Code 128 with automatic code sets,
// encoded by libzint and drawn from zint's vector output.
//
// Bars are snapped to whole device dots: every module gets the same whole
// number of dots (the largest that fits the rectangle together with a quiet
// zone of ten modules on either side), so no bar grows or shrinks by a
// rounding dot and a scanner reads the proportions as encoded. The bars are
// centred in their rectangle; the human-readable text sits centred below.

#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPaintDevice;
class QPainter;

namespace print {

// One dark bar: its first module and its width in modules.
struct BarcodeBar {
    int module = 0;
    int modules = 0;
};

struct BarcodeModules {
    int width = 0;                // modules from the first bar to the end of the last
    std::vector<BarcodeBar> bars; // left to right
    QString error;                // empty when encoded
    bool ok() const { return error.isEmpty() && width > 0; }
};

// Encodes the text as Code 128 (automatic code sets A, B and C). Text that
// Code 128 cannot carry (beyond Latin-1, or empty) gives an error text.
BarcodeModules code128Modules(const QString& text);

// The quiet zone Code 128 needs on either side of its bars, in modules.
constexpr int kBarcodeQuietModules = 10;

// Dots per module that fit `available` dots across `modules` and their quiet
// zones (0 when not even one dot per module fits).
int barcodeDotsPerModule(double availableDots, int modules);

// Paints the barcode of text into rect (device dots of the painter, no
// scaling transform): bars above, and the text centred below in captionFont
// when caption is true, drawn smaller where it is wider than rect, in the
// steps and down to the floor that labels' texts take (ReportText.h), and
// never cut. Returns false (painting nothing but the text) when the text
// cannot be encoded, the bars do not fit at one dot per module or the text
// does not fit at the floor.
bool paintCode128(QPainter& painter, const QRectF& rect, const QString& text, const QFont& captionFont,
                  bool caption = true);
// Why paintCode128 would paint no bars into rect on the device: "cannot carry
// its text (...)", "is too narrow for its text" (for the bars, or for the
// text below them at the floor) or "is too low for its bars and its text";
// empty when the bars and the text fit.
QString code128Problem(const QRectF& rect, const QString& text, const QFont& captionFont, bool caption,
                       const QPaintDevice* device);

} // namespace print
