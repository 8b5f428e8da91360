// gantro-help-pdf: renders the operator's guide (Markdown) to a PDF on A4
// with page numbers. Run by the build, offscreen:
//     gantro-help-pdf GantroHelp.md GantroHelp.pdf

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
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
    const QString partial = target + QStringLiteral(".part");
    {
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
        doc.setMarkdown(markdown);

        QPainter painter;
        if (!painter.begin(&pdf)) {
            std::fprintf(stderr, "gantro-help-pdf: cannot write %s\n", argv[2]);
            return 1;
        }
        const QRectF page = pdf.pageLayout().paintRectPixels(pdf.resolution());
        const qreal footer = pdf.resolution() * 0.35; // room for the page number
        const QSizeF body(page.width(), page.height() - footer);
        doc.documentLayout()->setPaintDevice(&pdf);
        doc.setPageSize(body);
        const int pages = doc.pageCount();
        QFont footerFont = font;
        footerFont.setPointSizeF(8);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                pdf.newPage();
            painter.save();
            painter.translate(0, -i * body.height());
            const QRectF clip(0, i * body.height(), body.width(), body.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            painter.setClipRect(clip);
            doc.documentLayout()->draw(&painter, context);
            painter.restore();
            painter.setFont(footerFont);
            painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignCenter,
                             QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
        }
        painter.end();
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "gantro-help-pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
