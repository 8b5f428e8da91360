#include "platform/print/ReportText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace print {

namespace {

// Sizes are compared in dots; a hair of slack keeps a text that fits to the
// dot from failing on rounding.
constexpr double kSlack = 0.01;

struct Laid {
    QStringList lines;
    double lineHeight = 0;
    bool fits = false;
};

QString stripTrailing(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

// The text broken into lines of at most width (wrap) or kept on one line,
// and whether every line and the whole height fit the box.
Laid layOut(const QString& text, const QFont& font, bool wrap, const QSizeF& box, const QPaintDevice* device)
{
    Laid laid;
    QTextLayout layout(text, font, const_cast<QPaintDevice*>(device));
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0, widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap ? box.width() : 1e9);
        line.setPosition(QPointF(0, height));
        height += line.height();
        // Lines are drawn evenly spaced at the tallest (a name in another
        // script may take a taller fall-back font).
        laid.lineHeight = std::max(laid.lineHeight, line.height());
        const QString part = stripTrailing(text.mid(line.textStart(), line.textLength()));
        widest = std::max(widest, QFontMetricsF(font, device).horizontalAdvance(part));
        laid.lines << part;
    }
    layout.endLayout();
    height = laid.lineHeight * laid.lines.size();
    laid.fits = widest <= box.width() + kSlack && height <= box.height() + kSlack;
    return laid;
}

// How many lines of this height the box holds.
int linesHeld(const QFont& font, const QSizeF& box, const QPaintDevice* device)
{
    const double h = QFontMetricsF(font, device).height();
    return h > 0 ? int(std::floor((box.height() + kSlack) / h)) : 0;
}

// One line, else lines between words where the box holds them.
bool tryAt(const QString& text, const QFont& font, bool wordWrap, const QSizeF& box, const QPaintDevice* device,
           FittedText& out)
{
    Laid laid = layOut(text, font, false, box, device);
    if (!laid.fits && (wordWrap || linesHeld(font, box, device) > 1))
        laid = layOut(text, font, true, box, device);
    if (!laid.fits)
        return false;
    out.font = font;
    out.lines = laid.lines;
    out.lineHeight = laid.lineHeight;
    return true;
}

// The lines the box holds at this font, the last one cut with an ellipsis.
FittedText cutToFit(const QString& text, const QFont& font, bool wordWrap, const QSizeF& box,
                    const QPaintDevice* device)
{
    FittedText out;
    out.font = font;
    out.cut = true;
    const QFontMetricsF metrics(font, device);
    out.lineHeight = metrics.height();
    const int held = std::max(1, linesHeld(font, box, device));
    const bool wrap = held > 1 || wordWrap;
    QTextLayout layout(text, font, const_cast<QPaintDevice*>(device));
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap ? box.width() : 1e9);
        starts << line.textStart();
        if (starts.size() < held)
            out.lines << stripTrailing(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    // The last line holds the rest of the text, cut after the last whole
    // character (grapheme) that leaves room for the ellipsis.
    const QString rest = starts.size() >= held ? text.mid(starts[held - 1]) : QString();
    out.lines << metrics.elidedText(rest, Qt::ElideRight, box.width());
    return out;
}

QFont fontAt(const ReportFont& f, double points)
{
    QFont font = qfontOf(f);
    font.setPointSizeF(points);
    return font;
}

} // namespace

FittedText fitText(const QString& original, const ReportFont& reportFont, bool wordWrap, const QSizeF& box,
                   const QPaintDevice* device)
{
    // A line break in the data is a line break where the control wraps and a
    // blank where it does not.
    QString text = original;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), wordWrap ? QChar(QChar::LineSeparator) : QLatin1Char(' '));

    FittedText out;
    const double design = reportFont.pointSize > 0 ? reportFont.pointSize : 10;
    const double floor = std::min(design, kTextFloorPoints);
    // Sizes counted in whole steps down from the design size, the floor last.
    for (int step = 0;; ++step) {
        const double points = std::max(floor, design - step * kTextStepPoints);
        if (tryAt(text, fontAt(reportFont, points), wordWrap, box, device, out))
            return out;
        if (points <= floor)
            break;
    }
    QFont lighter = fontAt(reportFont, floor);
    if (lighter.bold()) {
        lighter.setBold(false);
        if (tryAt(text, lighter, wordWrap, box, device, out))
            return out;
    }
    return cutToFit(text, lighter, wordWrap, box, device);
}

QRectF textAreaTwips(const ReportLayout& layout, const ReportControl& control)
{
    QRectF area(control.left, control.top, control.width, control.height);
    for (const ReportControl& image : layout.controls) {
        if (image.kind != ReportControlKind::Image || !image.visible || image.width <= 0 || image.height <= 0)
            continue;
        const QRectF beside = areaBeside(area, QRectF(image.left, image.top, image.width, image.height));
        // A picture covering the whole box leaves the text where it was.
        if (beside.isValid())
            area = beside;
    }
    return area;
}

void paintText(QPainter& painter, const ReportControl& c, const QRectF& box, const QRectF& clip)
{
    if (c.text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    const FittedText fitted = fitText(c.text, c.font, c.wordWrap, box.size(), painter.device());
    painter.save();
    painter.setFont(fitted.font);
    painter.setPen(c.foreColor);
    painter.setClipRect(clip);
    const QFontMetricsF metrics(fitted.font, painter.device());
    const double height = fitted.lineHeight * fitted.lines.size();
    double y = box.top();
    if (c.alignment & Qt::AlignVCenter)
        y += (box.height() - height) / 2;
    else if (c.alignment & Qt::AlignBottom)
        y += box.height() - height;
    for (const QString& line : fitted.lines) {
        const double width = metrics.horizontalAdvance(line);
        double x = box.left();
        if (c.alignment & Qt::AlignHCenter)
            x += (box.width() - width) / 2;
        else if (c.alignment & Qt::AlignRight)
            x += box.width() - width;
        painter.drawText(QPointF(x, y + metrics.ascent()), line);
        y += fitted.lineHeight;
    }
    painter.restore();
}

} // namespace print
