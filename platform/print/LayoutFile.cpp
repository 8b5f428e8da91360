/*
 * Turns a designer's layout XML into a ReportLayout, going over the text twice. A first pass only
 * measures how deeply elements nest; the second, in Parser, walks them by recursion and relies on
 * that bound. Controls are gathered in two lists, those of the detail section and those outside
 * any section, and one list is chosen once the whole text has been read. The entry points hand
 * over from path to device to bytes, and the caller's layout is replaced only after everything has
 * succeeded.
 */
#include "platform/print/LayoutFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace print {

namespace {

constexpr double kMaxTwips = 1440.0 * 100; // a hundred inches: beyond any page

// An absent attribute arrives as empty text and so gives 0, as do words and non-finite numbers.
// The clamp comes before the cast, so a huge figure cannot overflow int: "200000" gives 144000,
// and "1440.6" rounds to 1441.
int twipsOf(const QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    return int(std::lround(std::clamp(v, -kMaxTwips, kMaxTwips)));
}

// Writes *kind only when it returns true. Case does not matter, and text without a dot is taken
// whole.
bool kindOf(const QString& type, ReportControlKind* kind)
{
    // "AR.Field", "Field", "ddControls.Field": the last word names the kind.
    const QString word = type.section(QLatin1Char('.'), -1).trimmed().toLower();
    if (word == u"shape")
        *kind = ReportControlKind::Shape;
    else if (word == u"image" || word == u"picture")
        *kind = ReportControlKind::Image;
    else if (word == u"barcode")
        *kind = ReportControlKind::Barcode;
    else if (word == u"label")
        *kind = ReportControlKind::Label;
    else if (word == u"field" || word == u"textbox")
        *kind = ReportControlKind::Field;
    else if (word == u"datacontrol")
        *kind = ReportControlKind::DataControl;
    else
        return false;
    return true;
}

// Gives a null image for empty, undecodable or oversized data, so a bad picture does not fail the
// file.
QImage pictureOf(const QString& text)
{
    const QByteArray raw = text.toLatin1().trimmed();
    if (raw.isEmpty())
        return QImage();
    // Hexadecimal digits alone (as designers write binary data), else base64.
    bool hex = raw.size() % 2 == 0;
    for (char c : raw) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            hex = false;
            break;
        }
    }
    // The buffer reads from bytes without owning it, so bytes has to outlive both the buffer and
    // the reader.
    QByteArray bytes = hex ? QByteArray::fromHex(raw) : QByteArray::fromBase64(raw);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked for before the pixels are decoded, so an oversized picture costs no large
    // allocation. A format that cannot state its size beforehand gives an invalid size and is left
    // out too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kLayoutPictureMaxSide || size.height() > kLayoutPictureMaxSide)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

// "font-family: Arial; font-size: 14pt; font-weight: bold; text-align: center"
void applyStyle(const QString& style, ReportControl& c)
{
    // Declarations apply in order, so a later one of the same key wins; a part without a colon or
    // with an unknown key changes nothing.
    for (const QString& part : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = part.left(colon).trimmed().toLower();
        // The value keeps its case for the font family; keywords are compared in the lowered copy.
        QString value = part.mid(colon + 1).trimmed();
        const QString lower = value.toLower();
        if (key == u"font-family") {
            value.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
            if (!value.trimmed().isEmpty())
                c.font.family = value.trimmed().left(64);
        } else if (key == u"font-size") {
            // "14pt" and "14" both give 14. Another unit, as in "14px", leaves a letter behind,
            // the conversion fails and the size stays as it was.
            QString number = lower;
            number.remove(QStringLiteral("pt"));
            bool ok = false;
            const double size = number.trimmed().toDouble(&ok);
            if (ok && std::isfinite(size) && size >= 1 && size <= 400)
                c.font.pointSize = size;
        } else if (key == u"font-weight") {
            // Words other than "bold" convert to 0, so "normal" switches bold off, while "700"
            // switches it on.
            c.font.bold = lower == u"bold" || lower.toInt() >= 600;
        } else if (key == u"font-style") {
            c.font.italic = lower == u"italic" || lower == u"oblique";
        } else if (key == u"text-decoration") {
            c.font.underline = lower.contains(u"underline");
        } else if (key == u"text-align") {
            // Only the horizontal bits are cleared, so a vertical-align read earlier in the same
            // style survives. An unknown word falls back to left.
            c.alignment &= ~Qt::AlignHorizontal_Mask;
            if (lower == u"center")
                c.alignment |= Qt::AlignHCenter;
            else if (lower == u"right")
                c.alignment |= Qt::AlignRight;
            else if (lower == u"justify")
                c.alignment |= Qt::AlignJustify;
            else
                c.alignment |= Qt::AlignLeft;
        } else if (key == u"vertical-align") {
            c.alignment &= ~Qt::AlignVertical_Mask;
            if (lower == u"middle")
                c.alignment |= Qt::AlignVCenter;
            else if (lower == u"bottom")
                c.alignment |= Qt::AlignBottom;
            else
                c.alignment |= Qt::AlignTop;
        } else if (key == u"color") {
            const QColor colour = QColor::fromString(value);
            if (colour.isValid())
                c.foreColor = colour;
        }
    }
}

// Only "0" and "false" count as false; empty text or "-1" counts as true.
bool isFalse(QStringView v)
{
    const QString t = v.trimmed().toString().toLower();
    return t == u"0" || t == u"false";
}

// The deepest nesting of elements in the text; reading stops as soon as it
// passes limit (the answer is then limit + 1). Text that is not well formed
// answers what was seen before the fault: the reader proper words that fault.
int nestingDepth(const QByteArray& data, int limit)
{
    QXmlStreamReader xml(data);
    int depth = 0, deepest = 0;
    // A loop with a counter instead of recursion, so measuring a very deep file does not itself
    // use up the stack.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                break;
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return deepest;
}

// The state of a single run. Nothing here is reset, so each text needs a fresh Parser. The read
// methods share the one xml cursor, and each must leave it on the end of the element it was called
// for.
struct Parser {
    QXmlStreamReader xml;
    ReportLayout out;
    LayoutFileReport report;
    std::vector<ReportControl> detail;   // controls inside a detail section
    std::vector<ReportControl> loose;    // controls outside any section
    // Stays true after the detail section has ended, unlike inDetail: it keeps a second detail
    // section from being taken and decides which list run() uses.
    bool sawDetail = false;
    int sectionDepth = 0;                // inside a section other than the detail
    bool inDetail = false;

    void readControl()
    {
        const QXmlStreamAttributes a = xml.attributes();
        ReportControl c;
        // A control without a Type fails here as well; it is skipped together with its children.
        if (!kindOf(a.value(QStringLiteral("Type")).toString(), &c.kind)) {
            ++report.ignoredControls;
            xml.skipCurrentElement();
            return;
        }
        c.name = a.value(QStringLiteral("Name")).toString().trimmed().left(128);
        c.left = twipsOf(a.value(QStringLiteral("Left")));
        c.top = twipsOf(a.value(QStringLiteral("Top")));
        // A negative size becomes 0, while Left and Top may stay negative.
        c.width = std::max(0, twipsOf(a.value(QStringLiteral("Width"))));
        c.height = std::max(0, twipsOf(a.value(QStringLiteral("Height"))));
        if (a.hasAttribute(QStringLiteral("Style")))
            applyStyle(a.value(QStringLiteral("Style")).toString(), c);
        if (c.kind == ReportControlKind::Label)
            c.text = a.value(QStringLiteral("Caption")).toString();
        else if (c.kind == ReportControlKind::Field || c.kind == ReportControlKind::Barcode)
            c.text = a.value(QStringLiteral("Text")).toString();
        // A caption stands in for missing text: a field with Text="" and Caption="Name" shows
        // "Name".
        if (c.text.isEmpty() && a.hasAttribute(QStringLiteral("Caption")) && c.kind != ReportControlKind::Image)
            c.text = a.value(QStringLiteral("Caption")).toString();
        const QString field = a.value(QStringLiteral("DataField")).toString().trimmed();
        if (field.startsWith(QLatin1Char('='))) {
            // An expression is the designer's script: it is never evaluated.
            ++report.ignoredExpressions;
        } else if (c.kind == ReportControlKind::Field || c.kind == ReportControlKind::Barcode) {
            c.dataField = field.left(128);
        }
        // Without the attribute the default of ReportControl stands, hence the test for its
        // presence.
        if (a.hasAttribute(QStringLiteral("Visible")))
            c.visible = !isFalse(a.value(QStringLiteral("Visible")));
        if (a.hasAttribute(QStringLiteral("WordWrap")))
            c.wordWrap = !isFalse(a.value(QStringLiteral("WordWrap")));
        if (a.hasAttribute(QStringLiteral("Caption")) && c.kind == ReportControlKind::Barcode
            && a.hasAttribute(QStringLiteral("ShowCaption")))
            c.barcodeCaption = !isFalse(a.value(QStringLiteral("ShowCaption")));
        if (c.kind == ReportControlKind::Image && a.hasAttribute(QStringLiteral("Picture")))
            c.picture = pictureOf(a.value(QStringLiteral("Picture")).toString());
        // Children: an embedded picture; everything else passed over.
        while (xml.readNextStartElement()) {
            if (xml.name().compare(QStringLiteral("Picture"), Qt::CaseInsensitive) == 0
                && c.kind == ReportControlKind::Image) {
                // A Picture child replaces what a Picture attribute gave, as it is read later.
                c.picture = pictureOf(xml.readElementText(QXmlStreamReader::SkipChildElements));
            } else {
                if (xml.name().compare(QStringLiteral("Script"), Qt::CaseInsensitive) == 0)
                    ++report.ignoredScripts;
                // Each child must be consumed to its end, or the loop would step into its children
                // and take them for the control's own.
                xml.skipCurrentElement();
            }
        }
        // Counts controls of other sections too, though they go into neither list, so the count
        // can exceed what the layout holds. inDetail is tested first: a section nested in the
        // detail still adds its controls to the detail.
        ++report.controls;
        if (inDetail)
            detail.push_back(std::move(c));
        else if (sectionDepth == 0)
            loose.push_back(std::move(c));
    }

    void readElement(int depth)
    {
        // Called on a start element; reads to its end.
        const QStringView name = xml.name();
        if (name.compare(QStringLiteral("Script"), Qt::CaseInsensitive) == 0) {
            ++report.ignoredScripts;
            xml.skipCurrentElement();
            return;
        }
        if (name.compare(QStringLiteral("Control"), Qt::CaseInsensitive) == 0) {
            readControl();
            return;
        }
        bool enteredDetail = false, enteredSection = false;
        if (name.compare(QStringLiteral("Section"), Qt::CaseInsensitive) == 0) {
            const QXmlStreamAttributes a = xml.attributes();
            const bool detailSection =
                a.value(QStringLiteral("Type")).compare(QStringLiteral("Detail"), Qt::CaseInsensitive) == 0
                || a.value(QStringLiteral("Name")).compare(QStringLiteral("Detail"), Qt::CaseInsensitive) == 0;
            // Only the first detail section outside any other section is taken. A second one
            // raises sectionDepth like a page header would, and its controls are dropped.
            if (detailSection && !sawDetail && !inDetail && sectionDepth == 0) {
                sawDetail = true;
                inDetail = enteredDetail = true;
                out.sectionHeight = std::max(0, twipsOf(a.value(QStringLiteral("Height"))));
            } else {
                ++sectionDepth;
                enteredSection = true;
            }
        }
        // Must come before the children are read, as the reader then no longer holds this
        // element's attributes. Only the root, at depth 0, gives the width.
        if (depth == 0 && xml.attributes().hasAttribute(QStringLiteral("PrintWidth")))
            out.sectionWidth = std::max(0, twipsOf(xml.attributes().value(QStringLiteral("PrintWidth"))));
        while (xml.readNextStartElement())
            readElement(depth + 1);
        // The local flags let only the call that entered a section leave it again.
        if (enteredDetail)
            inDetail = false;
        if (enteredSection)
            --sectionDepth;
    }

    bool run(const QByteArray& data, QString* error)
    {
        xml.addData(data);
        // Entities: none are declared (a document type declaration is
        // refused below) and none are fetched from outside.
        xml.setEntityResolver(nullptr);
        // On malformed XML the nested reads return false, the recursion unwinds and atEnd() turns
        // true, so the fault is reported once, after the loop.
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::DTD) {
                if (error)
                    *error = QStringLiteral("A document type declaration is not allowed in a layout file");
                return false;
            }
            if (t == QXmlStreamReader::StartElement)
                readElement(0);
        }
        if (xml.hasError()) {
            if (error)
                *error = QStringLiteral("Not a layout file: %1 (line %2, column %3)")
                             .arg(xml.errorString())
                             .arg(xml.lineNumber())
                             .arg(xml.columnNumber());
            return false;
        }
        // Once a detail section was seen, loose controls are ignored even if it was empty; such a
        // file is refused just below.
        out.controls = sawDetail ? std::move(detail) : std::move(loose);
        if (out.controls.empty()) {
            if (error)
                *error = QStringLiteral("The layout file holds no controls");
            return false;
        }
        return true;
    }
};

} // namespace

bool readLayoutXml(const QByteArray& data, ReportLayout& layout, QString* error, LayoutFileReport* report)
{
    if (data.size() > kLayoutFileMaxBytes) {
        if (error)
            *error = QStringLiteral("The layout file is larger than 1 MB");
        return false;
    }
    // The reader walks sections by recursion: a file nested deeper than any
    // designer writes is refused before it is walked.
    if (nestingDepth(data, kLayoutMaxDepth) > kLayoutMaxDepth) {
        if (error)
            *error = QStringLiteral("The layout file nests its elements more than %1 levels deep").arg(kLayoutMaxDepth);
        return false;
    }
    Parser parser;
    if (!parser.run(data, error))
        return false;
    // The file gives no name, so the caller's is carried over before the move overwrites it.
    parser.out.name = layout.name;
    layout = std::move(parser.out);
    if (report)
        *report = parser.report;
    return true;
}

bool readLayoutDevice(QIODevice& device, ReportLayout& layout, QString* error, LayoutFileReport* report)
{
    // One byte more than allowed tells a file that is too large.
    const QByteArray data = device.read(kLayoutFileMaxBytes + 1);
    if (data.size() > kLayoutFileMaxBytes) {
        if (error)
            *error = QStringLiteral("The layout file is larger than 1 MB");
        return false;
    }
    // An empty read ends in the parser's error too, as empty text is not an XML document.
    return readLayoutXml(data, layout, error, report);
}

bool readLayoutFile(const QString& path, ReportLayout& layout, QString* error, LayoutFileReport* report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open the layout file: %1").arg(file.errorString());
        return false;
    }
    // The size limit is applied while reading, so a huge file is not loaded whole; the QFile
    // closes itself on return.
    return readLayoutDevice(file, layout, error, report);
}

} // namespace print
