/*
 * Paints report layouts, whose controls are placed in twips, onto any paint device, and finds
 * barcodes that would not come out there before a page is painted. Painting and checking both walk
 * the controls through forEachPainted, so a barcode is judged on the rectangle it is later drawn
 * in. Barcodes give way to the text, pictures and other barcodes that overlap them. ReportDocument
 * offers a list of layouts as pages, one layout a page, and renderLayoutImage draws a single
 * layout to an image.
 */
#include "platform/print/ReportLayout.h"

#include "platform/print/Barcode.h"
#include "platform/print/ReportText.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace print {

QString reportControlKindName(ReportControlKind kind)
{
    switch (kind) {
    case ReportControlKind::Shape: return QStringLiteral("Shape");
    case ReportControlKind::Image: return QStringLiteral("Image");
    case ReportControlKind::DataControl: return QStringLiteral("DataControl");
    case ReportControlKind::Barcode: return QStringLiteral("Barcode");
    case ReportControlKind::Label: return QStringLiteral("Label");
    case ReportControlKind::Field: return QStringLiteral("Field");
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn when a new kind is not handled above.
    return QString();
}

// Letter case is ignored, and of controls with the same name the first in the list wins. The
// pointer refers into this layout's own controls; nullptr when none matches.
ReportControl* ReportLayout::control(const QString& wanted)
{
    for (ReportControl& c : controls)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const ReportControl* ReportLayout::control(const QString& wanted) const
{
    // Casting const away holds only as long as the other overload searches and changes nothing.
    return const_cast<ReportLayout*>(this)->control(wanted);
}

double twipsToDots(double twips, double dpi)
{
    // 1440 twips make an inch: 720 twips at 300 dots an inch give 150 dots. The result is not
    // rounded; callers choose how.
    return twips * dpi / 1440.0;
}

// Cuts four strips from the area, left of, right of, above and below the obstacle, and keeps the
// largest. For an area 3000 by 600 at (0, 0) and an obstacle from (2000, 0) to (2400, 200), left
// and below tie at 1,200,000; left is tried first and stays. Rectangles that merely touch do not
// intersect, so the area comes back whole.
QRectF areaBeside(const QRectF& area, const QRectF& obstacle)
{
    if (!area.intersects(obstacle))
        return area;
    const QRectF sides[] = {
        QRectF(QPointF(area.left(), area.top()), QPointF(std::min(area.right(), obstacle.left()), area.bottom())),
        QRectF(QPointF(std::max(area.left(), obstacle.right()), area.top()), QPointF(area.right(), area.bottom())),
        QRectF(QPointF(area.left(), area.top()), QPointF(area.right(), std::min(area.bottom(), obstacle.top()))),
        QRectF(QPointF(area.left(), std::max(area.top(), obstacle.bottom())), QPointF(area.right(), area.bottom())),
    };
    // Starts empty and stays so when the obstacle covers the whole area, which callers detect with
    // isValid().
    QRectF best;
    for (const QRectF& side : sides)
        if (side.isValid() && side.width() * side.height() > best.width() * best.height())
            best = side;
    return best;
}

// Shrinks the barcode's box past one obstacle after another, so the order of the controls can
// affect the result. The barcode must be the element of layout.controls itself, not a copy: it is
// told apart by address, and a copy would meet its own box as an obstacle.
QRectF barcodeAreaTwips(const ReportLayout& layout, const ReportControl& barcode)
{
    QRectF area(barcode.left, barcode.top, barcode.width, barcode.height);
    for (const ReportControl& other : layout.controls) {
        if (&other == &barcode || !other.visible || other.width <= 0 || other.height <= 0)
            continue;
        QRectF printed;
        switch (other.kind) {
        case ReportControlKind::Label:
        case ReportControlKind::Field:
            if (!other.text.isEmpty())
                printed = textAreaTwips(layout, other);
            break;
        case ReportControlKind::Image:
            if (!other.picture.isNull())
                printed = QRectF(other.left, other.top, other.width, other.height);
            break;
        case ReportControlKind::Barcode:
            if (!other.text.isEmpty())
                printed = QRectF(other.left, other.top, other.width, other.height);
            break;
        case ReportControlKind::Shape:       // an outline around the others
        case ReportControlKind::DataControl: // never printed
            break;
        }
        if (printed.isEmpty())
            continue;
        area = areaBeside(area, printed);
        // Nothing is left to print in, so later obstacles cannot matter.
        if (!area.isValid())
            return QRectF();
    }
    return area;
}

QFont qfontOf(const ReportFont& f)
{
    QFont font(f.family);
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 10);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Liberation Sans stands in for Arial (same metrics); a layout naming
    // Arial gets it wherever Arial itself is missing.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

namespace {

void paintControl(QPainter& painter, const ReportControl& c, const QRectF& r)
{
    switch (c.kind) {
    case ReportControlKind::DataControl:
        return;
    case ReportControlKind::Shape: {
        painter.save();
        QPen pen(c.foreColor);
        pen.setWidthF(1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The outline is drawn along the rectangle's edge, so one dot less keeps the right and
        // bottom lines inside: a box 100 dots wide gets lines at 0 and 99.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.restore();
        return;
    }
    case ReportControlKind::Image: {
        if (c.picture.isNull())
            return;
        // The picture keeps its proportions inside the control, centred.
        const QSizeF size = QSizeF(c.picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
        // A 200 by 100 picture in a 300 by 300 control scales to 300 by 150 and starts 75 dots
        // down.
        const QRectF target(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2,
                            size.width(), size.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, c.picture);
        painter.restore();
        return;
    }
    case ReportControlKind::Barcode:
        paintCode128(painter, r, c.text, qfontOf(c.font), c.barcodeCaption);
        return;
    case ReportControlKind::Label:
    case ReportControlKind::Field:
        return; // drawn by paintText, which needs the whole layout
    }
}

// A rectangle in twips as whole dots of the device: edges rounded, not
// sizes, so that boxes that meet in twips meet on the same dot.
QRectF dotsOf(const QRectF& twips, double dpiX, double dpiY, const QPointF& origin)
{
    // At 96 dots an inch a box from 22 to 44 twips runs from dot 1 to dot 3; rounding its width of
    // 22 by itself would end it at dot 2.
    return QRectF(QPointF(std::round(origin.x() + twipsToDots(twips.left(), dpiX)),
                          std::round(origin.y() + twipsToDots(twips.top(), dpiY))),
                  QPointF(std::round(origin.x() + twipsToDots(twips.right(), dpiX)),
                          std::round(origin.y() + twipsToDots(twips.bottom(), dpiY))));
}

// Each painted control with its rectangle in whole dots of the device; a
// barcode's is the part of its box clear of other fields.
template <typename Visit>
void forEachPainted(const ReportLayout& layout, const QPaintDevice* device, const QPointF& origin, Visit visit)
{
    const double dpiX = device ? device->logicalDpiX() : 96.0;
    const double dpiY = device ? device->logicalDpiY() : 96.0;
    for (const ReportControl& c : layout.controls) {
        if (!c.visible || c.width <= 0 || c.height <= 0)
            continue;
        if (c.kind == ReportControlKind::Barcode) {
            visit(c, dotsOf(barcodeAreaTwips(layout, c), dpiX, dpiY, origin));
            continue;
        }
        // Position and size are rounded separately here, so controls of equal size come out
        // equally large wherever they stand.
        const QRectF r(std::round(origin.x() + twipsToDots(c.left, dpiX)), std::round(origin.y() + twipsToDots(c.top, dpiY)),
                       std::round(twipsToDots(c.width, dpiX)), std::round(twipsToDots(c.height, dpiY)));
        visit(c, r);
    }
}

} // namespace

// The painter must already be active, since the resolution is read from its device. Controls are
// painted in list order, later ones over earlier ones.
void paintLayout(QPainter& painter, const ReportLayout& layout, const QPointF& origin)
{
    forEachPainted(layout, painter.device(), origin, [&](const ReportControl& c, const QRectF& r) {
        if (c.kind != ReportControlKind::Label && c.kind != ReportControlKind::Field) {
            paintControl(painter, c, r);
            return;
        }
        // The text's box ends on the dot where a picture beside it begins.
        const QRectF box = dotsOf(textAreaTwips(layout, c), painter.device()->logicalDpiX(),
                                  painter.device()->logicalDpiY(), origin);
        paintText(painter, c, box, r);
    });
}

// Measures from origin (0, 0), as paintPage does, so both round to the same dots.
std::vector<UnpaintableControl> unpaintableBarcodes(const ReportLayout& layout, const QPaintDevice& device)
{
    std::vector<UnpaintableControl> out;
    forEachPainted(layout, &device, QPointF(0, 0), [&](const ReportControl& c, const QRectF& r) {
        // A barcode with no text has nothing to carry: it paints nothing, as designed.
        if (c.kind != ReportControlKind::Barcode || c.text.isEmpty())
            return;
        const QString problem = code128Problem(r, c.text, qfontOf(c.font), c.barcodeCaption, &device);
        if (!problem.isEmpty())
            out.push_back(UnpaintableControl{c.name, problem});
    });
    return out;
}

QImage renderLayoutImage(const ReportLayout& layout, int dpi)
{
    // Controls reaching past the section enlarge the image, hidden ones included.
    int w = layout.sectionWidth, h = layout.sectionHeight;
    for (const ReportControl& c : layout.controls) {
        w = std::max(w, c.left + c.width);
        h = std::max(h, c.top + c.height);
    }
    // Rounding up keeps a partly covered last dot, and the minimum of 1 avoids a null image for an
    // empty layout.
    const int pw = std::max(1, int(std::ceil(twipsToDots(w, dpi))));
    const int ph = std::max(1, int(std::ceil(twipsToDots(h, dpi))));
    QImage image(pw, ph, QImage::Format_RGB32);
    // Must be set before painting, because paintLayout takes its scale from the image's
    // resolution; 300 dots an inch become 11811 a metre.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintLayout(painter, layout, QPointF(0, 0));
    painter.end();
    return image;
}

bool ReportDocument::printableOn(const QPaintDevice& device)
{
    // Each call starts afresh, as the answer depends on the device. All pages are checked, and a
    // name found on several is kept once, with the first problem met.
    unpaintable_.clear();
    for (const ReportLayout& page : pages_)
        for (UnpaintableControl& u : unpaintableBarcodes(page, device))
            if (std::none_of(unpaintable_.begin(), unpaintable_.end(),
                             [&](const UnpaintableControl& seen) { return seen.name == u.name; }))
                unpaintable_.push_back(std::move(u));
    return unpaintable_.empty();
}

int ReportDocument::layout(QPainter&, const QSizeF&)
{
    // A document without layouts still counts one page, which paintPage leaves blank.
    return std::max<int>(1, int(pages_.size()));
}

void ReportDocument::paintPage(QPainter& painter, const QSizeF&, int pageNumber, int)
{
    if (pageNumber < 1 || pageNumber > int(pages_.size()))
        return;
    paintLayout(painter, pages_[std::size_t(pageNumber - 1)], QPointF(0, 0));
}

} // namespace print
