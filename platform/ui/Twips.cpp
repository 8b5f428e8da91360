/*
 * Converts lengths between twips and pixels and colours between OLE values and QColor. The length
 * functions ask screenDpi on each call, so a changed override or screen counts from the next
 * conversion; nothing already converted is updated. The colour functions keep no state, but system
 * colours follow the application palette of the moment.
 */
#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <cmath>

namespace ui {

namespace {
double g_dpiOverride = 0.0;

double screenDpi(bool x)
{
    if (g_dpiOverride > 0)
        return g_dpiOverride;
    // Only a QGuiApplication has screens; with a plain QCoreApplication, or none, the fixed 96
    // below holds.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        Q_UNUSED(app);
        if (QScreen* s = QGuiApplication::primaryScreen())
            return x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    }
    return 96.0;
}
} // namespace

double logicalDpiX() { return screenDpi(true); }
double logicalDpiY() { return screenDpi(false); }
void setLogicalDpiOverride(double dpi) { g_dpiOverride = dpi; }

int twipsToPixelsX(double twips) { return int(std::lround(twips * logicalDpiX() / kTwipsPerInch)); }
int twipsToPixelsY(double twips) { return int(std::lround(twips * logicalDpiY() / kTwipsPerInch)); }
double pixelsToTwipsX(int pixels) { return pixels * kTwipsPerInch / logicalDpiX(); }
double pixelsToTwipsY(int pixels) { return pixels * kTwipsPerInch / logicalDpiY(); }

QRect twipsToPixels(double left, double top, double width, double height)
{
    // Position and size are rounded separately, so equal widths stay equal wherever they lie, but
    // edges can differ by a pixel: at 96 DPI left 22 and width 22 give 1 and 1, though 44 twips
    // alone give 3.
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

QColor oleColor(quint32 ole)
{
    if (ole & 0x80000000u) {
        const QPalette pal = QGuiApplication::palette();
        // Only the low byte picks the colour, and an index not listed gets the window role.
        switch (ole & 0xFFu) {
        case 0x00: return pal.color(QPalette::Window);          // scroll bars
        case 0x01: return pal.color(QPalette::Window);          // desktop
        case 0x02: return pal.color(QPalette::Highlight);       // active caption
        case 0x05: return pal.color(QPalette::Base);            // window background
        case 0x06: return pal.color(QPalette::WindowText);      // window frame
        case 0x07: return pal.color(QPalette::WindowText);      // menu text
        case 0x08: return pal.color(QPalette::Text);            // window text
        case 0x09: return pal.color(QPalette::HighlightedText); // caption text
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);          // button face
        case 0x10: return pal.color(QPalette::Dark);            // button shadow
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x14: return pal.color(QPalette::Light);           // 3D highlight
        case 0x18: return pal.color(QPalette::ToolTipBase);
        case 0x17: return pal.color(QPalette::ToolTipText);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
}

quint32 toOleColor(const QColor& c)
{
    // Red lies in the low byte: 255, 255, 192 gives 0x00C0FFFF. The alpha is dropped, and a system
    // colour that went through oleColor comes back as a plain value, not as its index.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace ui
