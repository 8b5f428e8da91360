// gantro-help-pdf: renders the operator's guide (Markdown) to a PDF on A4
// with page numbers. Run by the build, offscreen:
//     gantro-help-pdf GantroHelp.md GantroHelp.pdf

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>

// A picture is shown at its own size: the resolution stored in the file (a
// window's picture 96 pixels an inch, a printed badge at the printer's),
// narrowed to the page when it is wider. A picture that cannot be
// read fails the rendering: a guide with a hole in it is not shipped.
static bool sizePictures(QTextDocument& doc, const QString& guide, int resolution, qreal pageWidth)
{
    // Relative picture names are looked up beside the guide, so the result does not depend on the
    // directory the command is started from.
    const QString folder = QFileInfo(guide).absolutePath();
    struct Picture {
        int position, length;
        QTextImageFormat format;
    };
    // Pictures are collected first and resized in a second loop, because setting a format changes
    // the document that the block and fragment iterators are walking.
    QList<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    for (Picture& picture : pictures) {
        const QUrl url(picture.format.name());
        // A relative name such as "img/a.png" becomes folder + "/img/a.png"; a name with a scheme
        // is taken as a file URL.
        const QString path = url.isRelative() ? folder + QLatin1Char('/') + picture.format.name() : url.toLocalFile();
        const QImage image(path);
        if (image.isNull()) {
            std::fprintf(stderr, "gantro-help-pdf: cannot read the picture %s\n", qPrintable(path));
            return false;
        }
        // An inch is 0.0254 m, so a stored 11811 dots per metre gives about 300 an inch. A file
        // without a resolution counts as 96.
        const qreal perInch = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
        // The layout takes a picture's size in screen pixels and scales it
        // to the writer's resolution itself.
        const qreal limit = pageWidth * 96.0 / resolution;
        // A picture 1200 pixels wide at 300 an inch is 4 inches, so 384 units of 1/96 inch. The
        // limit for A4 with 20 mm margins is about 642, so it keeps its size.
        qreal width = image.width() * 96.0 / perInch;
        qreal height = image.height() * 96.0 / perInch;
        if (width > limit) {
            // The height is scaled before the width is overwritten, since the factor needs the old
            // width.
            height *= limit / width;
            width = limit;
        }
        picture.format.setWidth(width);
        picture.format.setHeight(height);
        QTextCursor cursor(&doc);
        // The selection covers just the picture's own characters. Changing a format moves no text,
        // so the positions recorded for later pictures stay valid.
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    return true;
}

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gantro-help-pdf <guide.md> <guide.pdf>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gantro-help-pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());

    const QString target = QString::fromLocal8Bit(argv[2]);
    // The PDF is built under a temporary name, so a failure while rendering leaves an existing
    // target as it was.
    const QString partial = target + QStringLiteral(".part");
    {
        // The writer lives in an inner block so that its file is closed before the rename below.
        QPdfWriter pdf(partial);
        pdf.setTitle(QStringLiteral("Gantro - Operator's Guide"));
        pdf.setCreator(QStringLiteral("Gantro"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
        pdf.setResolution(300);

        QTextDocument doc;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10);
        doc.setDefaultFont(font);
        doc.setDefaultStyleSheet(QStringLiteral("table { border-collapse: collapse; } td, th { padding: 3px; }"));
        // Pictures are named relative to the guide.
        doc.setMetaInformation(QTextDocument::DocumentUrl,
                               QUrl::fromLocalFile(QFileInfo(source.fileName()).absoluteFilePath()).toString());
        doc.setMarkdown(markdown);
        const QRectF pageRect = pdf.pageLayout().paintRectPixels(pdf.resolution());
        if (!sizePictures(doc, source.fileName(), pdf.resolution(), pageRect.width()))
            return 1;

        QPainter painter;
        if (!painter.begin(&pdf)) {
            std::fprintf(stderr, "gantro-help-pdf: cannot write %s\n", argv[2]);
            return 1;
        }
        const QRectF page = pdf.pageLayout().paintRectPixels(pdf.resolution());
        // At 300 dots an inch this is 105 pixels, taken from the bottom of the printable area.
        const qreal footer = pdf.resolution() * 0.35; // room for the page number
        const QSizeF body(page.width(), page.height() - footer);
        // The layout must know the writer's resolution before the page size is set and the pages
        // are counted, or the text would be measured for another device.
        doc.documentLayout()->setPaintDevice(&pdf);
        doc.setPageSize(body);
        // The total is needed before the first page is drawn, because each footer names it.
        const int pages = doc.pageCount();
        QFont footerFont = font;
        footerFont.setPointSizeF(8);
        for (int i = 0; i < pages; ++i) {
            // The writer opens with its first page ready; a page break here for page 0 would put a
            // blank sheet in front.
            if (i > 0)
                pdf.newPage();
            painter.save();
            // The document is one tall strip cut into body heights. With a body of 2930 pixels,
            // page 3 (i = 2) is moved up by 5860 and clipped to 5860 to 8790 in document
            // coordinates.
            painter.translate(0, -i * body.height());
            const QRectF clip(0, i * body.height(), body.width(), body.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            painter.setClipRect(clip);
            doc.documentLayout()->draw(&painter, context);
            // Restoring drops the shift and the clip; the footer lies below the body and would
            // otherwise be cut off.
            painter.restore();
            painter.setFont(footerFont);
            painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignCenter,
                             QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
        }
        painter.end();
    }
    // QFile::rename does not replace an existing file, so the old PDF has to go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "gantro-help-pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
