#pragma once
// Twips and OLE colours. A twip is 1/1440 inch; forms keep their sizes in
// twips and are laid out at the screen's logical DPI (96 when there is no
// screen). OLE colours are BGR values (&H00BBGGRR) or, with the high bit set,
// indices of the system colours (&H800000nn), mapped to palette roles.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui {

// Logical DPI used for the conversion (the primary screen's, else 96).
double logicalDpiX();
double logicalDpiY();
// Overrides the DPI (tests); 0 restores the screen's.
void setLogicalDpiOverride(double dpi);

constexpr double kTwipsPerInch = 1440.0;

// Twips to pixels, rounded to the nearest pixel, and back.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);
QRect twipsToPixels(double left, double top, double width, double height);

// OLE colour to QColor: BGR values as they are; system colour indices through
// the application palette (window background &H80000005, button face
// &H8000000F, window text &H80000008, highlight &H8000000D, ...).
QColor oleColor(quint32 ole);
// QColor to an OLE BGR value.
quint32 toOleColor(const QColor& color);

// The system's window background colour (&H80000005), the colours inputs use.
constexpr quint32 kOleWindowBackground = 0x80000005u;
constexpr quint32 kOleReadOnlyYellow = 0x00C0FFFFu;   // RGB 255, 255, 192
constexpr quint32 kOleEditableGreen = 0x00C0FFC0u;    // RGB 192, 255, 192

} // namespace ui
