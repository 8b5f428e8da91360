#include "platform/print/Barcode.h"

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

bool paintCode128(QPainter& painter, const QRectF& rect, const QString& text, const QFont& captionFont, bool caption)
{
    painter.save();
    double barsBottom = rect.bottom();
    if (caption) {
        painter.setFont(captionFont);
        const QFontMetricsF fm(captionFont, painter.device());
        const double textHeight = fm.height();
        const QRectF textRect(rect.left(), rect.bottom() - textHeight, rect.width(), textHeight);
        painter.setPen(Qt::black);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
        barsBottom = textRect.top() - std::max(1.0, textHeight * 0.1);
    }
    const BarcodeModules code = code128Modules(text);
    const int dots = code.ok() ? barcodeDotsPerModule(rect.width(), code.width) : 0;
    if (dots <= 0 || barsBottom <= rect.top()) {
        painter.restore();
        return false;
    }
    // Whole dots from a whole-dot origin: the painter's device coordinates.
    const double left = std::floor(rect.left() + (rect.width() - double(dots) * code.width) / 2.0);
    const double top = std::floor(rect.top());
    const double height = std::floor(barsBottom) - top;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const BarcodeBar& bar : code.bars)
        painter.fillRect(QRectF(left + double(bar.module) * dots, top, double(bar.modules) * dots, height), Qt::black);
    painter.restore();
    return true;
}

} // namespace print
