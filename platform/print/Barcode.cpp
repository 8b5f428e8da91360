#include "platform/print/Barcode.h"

#include "platform/print/ReportText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace print {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

BarcodeModules code128Modules(const QString& text)
{
    BarcodeModules out;
    if (text.isEmpty()) {
        out.error = QStringLiteral("No text to encode");
        return out;
    }
    // Code 128 carries ISO 8859-1; zint takes UTF-8 and converts.
    for (QChar c : text) {
        if (c.unicode() > 0xFF) {
            out.error = QStringLiteral("The text holds a character that Code 128 cannot carry");
            return out;
        }
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        out.error = QStringLiteral("Out of memory");
        return out;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_NO_QUIET_ZONES;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    symbol->scale = 1.0f;
    const QByteArray utf8 = text.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                   int(utf8.size()));
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromLatin1(symbol->errtxt);
        return out;
    }
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        out.error = QString::fromLatin1(symbol->errtxt);
        return out;
    }
    // The vector's units per module: its whole width spans the symbol's modules.
    const double unit = double(symbol->vector->width) / double(symbol->width);
    if (unit <= 0) {
        out.error = QStringLiteral("The barcode has no width");
        return out;
    }
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7) // foreground (or black) bars only
            continue;
        BarcodeBar bar;
        bar.module = int(std::lround(r->x / unit));
        bar.modules = int(std::lround(r->width / unit));
        if (bar.modules > 0)
            out.bars.push_back(bar);
    }
    std::sort(out.bars.begin(), out.bars.end(), [](const BarcodeBar& a, const BarcodeBar& b) { return a.module < b.module; });
    out.width = out.bars.empty() ? 0 : out.bars.back().module + out.bars.back().modules;
    if (out.width <= 0)
        out.error = QStringLiteral("The barcode has no bars");
    return out;
}

int barcodeDotsPerModule(double availableDots, int modules)
{
    if (modules <= 0 || availableDots <= 0)
        return 0;
    return int(std::floor(availableDots / (modules + 2 * kBarcodeQuietModules)));
}

namespace {

// Where the bars and the text go in rect on the device, and how wide a module is.
struct Placement {
    BarcodeModules code;
    int dots = 0;           // per module; 0 when the bars do not fit
    QFont captionFont;      // as the text is drawn
    bool captionFits = true;
    QRectF textRect;        // empty without a caption
    double barsBottom = 0;
    QString problem;        // why no bars can be painted; empty when they can
};

// The text's width on the device: its advance, or its ink where that
// reaches further.
double textWidth(const QFont& font, const QString& text, const QPaintDevice* device)
{
    const QFontMetricsF fm(font, device);
    return std::max(fm.horizontalAdvance(text), fm.boundingRect(text).width());
}

// The caption's font: its own size where the text fits the width, else the
// largest size in the labels' steps down to their floor at which it does;
// fits is false (the floor size is answered) when not even that one does.
QFont captionFontFor(const QString& text, const QFont& font, double width, const QPaintDevice* device, bool* fits)
{
    const double design = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    const double floor = std::min(design, kTextFloorPoints);
    QFont sized = font;
    for (int step = 0;; ++step) {
        sized.setPointSizeF(std::max(floor, design - step * kTextStepPoints));
        if (textWidth(sized, text, device) <= width) {
            *fits = true;
            return sized;
        }
        if (sized.pointSizeF() <= floor)
            break;
    }
    *fits = false;
    return sized;
}

Placement placementOf(const QRectF& rect, const QString& text, const QFont& captionFont, bool caption,
                      const QPaintDevice* device)
{
    Placement p;
    p.barsBottom = rect.bottom();
    if (caption) {
        // The number under the bars is read by people when the scanner
        // fails: it is drawn whole, never cut at the edge of the box.
        p.captionFont = captionFontFor(text, captionFont, rect.width(), device, &p.captionFits);
        const QFontMetricsF fm(p.captionFont, device);
        const double textHeight = fm.height();
        p.textRect = QRectF(rect.left(), rect.bottom() - textHeight, rect.width(), textHeight);
        p.barsBottom = p.textRect.top() - std::max(1.0, textHeight * 0.1);
    }
    p.code = code128Modules(text);
    if (!p.code.ok()) {
        p.problem = QStringLiteral("cannot carry its text (%1)").arg(p.code.error);
        return p;
    }
    p.dots = barcodeDotsPerModule(rect.width(), p.code.width);
    if (p.dots <= 0 || !p.captionFits)
        p.problem = QStringLiteral("is too narrow for its text");
    else if (p.barsBottom <= rect.top())
        p.problem = QStringLiteral("is too low for its bars and its text");
    if (!p.problem.isEmpty())
        p.dots = 0;
    return p;
}

} // namespace

QString code128Problem(const QRectF& rect, const QString& text, const QFont& captionFont, bool caption,
                       const QPaintDevice* device)
{
    return placementOf(rect, text, captionFont, caption, device).problem;
}

bool paintCode128(QPainter& painter, const QRectF& rect, const QString& text, const QFont& captionFont, bool caption)
{
    painter.save();
    const Placement p = placementOf(rect, text, captionFont, caption, painter.device());
    if (caption) {
        painter.setFont(p.captionFont);
        painter.setPen(Qt::black);
        painter.drawText(p.textRect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
    }
    if (p.dots <= 0) {
        painter.restore();
        return false;
    }
    const BarcodeModules& code = p.code;
    const int dots = p.dots;
    // Whole dots from a whole-dot origin: the painter's device coordinates.
    const double left = std::floor(rect.left() + (rect.width() - double(dots) * code.width) / 2.0);
    const double top = std::floor(rect.top());
    const double height = std::floor(p.barsBottom) - top;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const BarcodeBar& bar : code.bars)
        painter.fillRect(QRectF(left + double(bar.module) * dots, top, double(bar.modules) * dots, height), Qt::black);
    painter.restore();
    return true;
}

} // namespace print
