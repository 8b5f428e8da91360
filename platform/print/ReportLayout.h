#pragma once
// The report stand-in: a layout of named controls placed in twips (1440 to
// the inch), filled once per record and painted with QPainter, one record to
// a page, through the printer seam (Printer.h).
//
// A layout is plain data: the program's own layouts are built in code and a
// layout file is read into the same form (LayoutFile.h). Each control has a
// kind, a rectangle, a font, an alignment, a text, an optional bound column
// (its value becomes the text for each record) and, for images, a picture.
// Shapes paint their outline, data controls are never painted, barcodes paint
// Code 128 bars with their text below (Barcode.h), in the part of their box
// that no other field prints on.

#include "platform/print/Printer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

class QPaintDevice;
class QPainter;

namespace print {

enum class ReportControlKind { Shape, Image, DataControl, Barcode, Label, Field };

// "Shape", "Image", "DataControl", "Barcode", "Label", "Field".
QString reportControlKindName(ReportControlKind kind);

struct ReportFont {
    QString family = QStringLiteral("Liberation Sans");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ReportControl {
    QString name;
    ReportControlKind kind = ReportControlKind::Label;
    int left = 0, top = 0, width = 0, height = 0; // twips
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QString text;          // a label's caption, a field's text, a barcode's data
    QString dataField;     // the bound column of a field; empty for none
    QImage picture;        // an image's picture (null: none)
    bool visible = true;
    bool wordWrap = true;
    QColor foreColor = Qt::black;
    bool barcodeCaption = true; // a barcode's text below its bars
};

struct ReportLayout {
    QString name;
    int sectionWidth = 0;  // twips; the page area one record needs
    int sectionHeight = 0;
    std::vector<ReportControl> controls;

    // The control of that name (letter case aside); nullptr when none.
    ReportControl* control(const QString& name);
    const ReportControl* control(const QString& name) const;
};

// The Qt font of a layout's font.
QFont qfontOf(const ReportFont& font);

// Twips to device dots at a resolution.
double twipsToDots(double twips, double dpi);

// What is left of area beside obstacle: of the four ways to step aside from
// it, the one that keeps the most of the area; an invalid rectangle when the
// obstacle covers the whole area.
QRectF areaBeside(const QRectF& area, const QRectF& obstacle);

// The part of a barcode's box (twips) where its bars, their quiet zones and
// its text go: the box less every other control that prints there (a label
// or field with text, an image with a picture, another barcode with text),
// each stepped aside from as above. Empty when nothing is left, so that a
// barcode is never drawn under another field.
QRectF barcodeAreaTwips(const ReportLayout& layout, const ReportControl& barcode);

// Paints one filled layout with its top left corner at origin (device dots
// of the painter, which must not scale).
void paintLayout(QPainter& painter, const ReportLayout& layout, const QPointF& origin);

// A control that cannot be painted as it stands, and why ("is too narrow
// for its text"): paintLayout would leave it out.
struct UnpaintableControl {
    QString name;
    QString reason;
};
// The visible barcodes of the layout (with text) whose bars cannot be painted
// on the device: text Code 128 cannot carry, or too little of the box clear
// of other fields (barcodeAreaTwips) for the bars at the device's resolution
// or for the whole number under them.
std::vector<UnpaintableControl> unpaintableBarcodes(const ReportLayout& layout, const QPaintDevice& device);

// The layout on a white image of its section's size at dpi dots an inch.
QImage renderLayoutImage(const ReportLayout& layout, int dpi);

// Filled layouts as a document: one to a page, at the top left of the page
// area (the margins place it). A barcode whose bars cannot be painted on the
// output device makes the whole document unprintable there: nothing is
// printed rather than a badge without its barcode, and unpaintable() names
// the controls for the caller's message.
class ReportDocument : public Document {
public:
    explicit ReportDocument(std::vector<ReportLayout> pages) : pages_(std::move(pages)) {}
    bool printableOn(const QPaintDevice& device) override;
    int layout(QPainter& painter, const QSizeF& page) override;
    void paintPage(QPainter& painter, const QSizeF& page, int pageNumber, int pageCount) override;
    const std::vector<ReportLayout>& pages() const { return pages_; }
    // What the last printableOn found (each control once).
    const std::vector<UnpaintableControl>& unpaintable() const { return unpaintable_; }

private:
    std::vector<ReportLayout> pages_;
    std::vector<UnpaintableControl> unpaintable_;
};

} // namespace print
