#include "platform/print/Printer.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrintEngine>
#include <QTemporaryDir>

namespace print {

namespace {

constexpr double kTwipsPerMM = 56.7;

PrintHandler*& installedHandler()
{
    static PrintHandler* handler = nullptr;
    return handler;
}

// The settings' margins on the paper and orientation chosen for a printer.
QPageLayout withMarginsOf(const PageSettings& settings, const QPageLayout& chosen)
{
    const QPageLayout asked = pageLayoutOf(settings);
    return QPageLayout(chosen.pageSize(), chosen.orientation(), asked.margins(), asked.units());
}

// The settings' printer and document name; the pages inside the margins.
void applyJob(QPrinter& printer, const PageSettings& settings)
{
    if (!settings.printerName.isEmpty())
        printer.setPrinterName(settings.printerName);
    printer.setDocName(settings.documentName);
    printer.setFullPage(false);
}

void applySettings(QPrinter& printer, const PageSettings& settings)
{
    applyJob(printer, settings);
    QPageLayout layout = pageLayoutOf(settings);
    if (settings.paperSize == kPrinterPaper)
        layout.setPageSize(printer.pageLayout().pageSize(), layout.margins());
    printer.setPageLayout(layout);
}

} // namespace

QPageSize pageSizeOfPaper(int paperSize)
{
    switch (paperSize) {
    case 1: return QPageSize(QPageSize::Letter);
    case 5: return QPageSize(QPageSize::Legal);
    case 8: return QPageSize(QPageSize::A3);
    case 11: return QPageSize(QPageSize::A5);
    default: return QPageSize(QPageSize::A4);
    }
}

QPageLayout pageLayoutOf(const PageSettings& s)
{
    const QMarginsF margins(s.marginLeft / kTwipsPerMM, s.marginTop / kTwipsPerMM, s.marginRight / kTwipsPerMM,
                            s.marginBottom / kTwipsPerMM);
    return QPageLayout(pageSizeOfPaper(s.paperSize), s.orientation, margins, QPageLayout::Millimeter);
}

int render(Document& document, QPagedPaintDevice& device)
{
    return render(document, device, device.pageLayout());
}

int render(Document& document, QPagedPaintDevice& device, const QPageLayout& layout)
{
    if (!document.printableOn(device))
        return 0;
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // The device's coordinates begin inside the margins it kept; the pages
    // begin inside the layout's.
    const int dpi = device.logicalDpiX();
    const QRect kept = device.pageLayout().paintRectPixels(dpi);
    const QRect area = layout.paintRectPixels(dpi);
    const QPointF shift = area.topLeft() - kept.topLeft();
    const QSizeF page = area.size();
    const int pages = std::max(1, document.layout(painter, page));
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            device.newPage();
        painter.save();
        painter.translate(shift);
        document.paintPage(painter, page, p, pages);
        painter.restore();
    }
    painter.end();
    return pages;
}

int renderPdf(Document& document, const PageSettings& settings, const QString& fileName, int dpi)
{
    QPdfWriter writer(fileName);
    writer.setResolution(dpi);
    writer.setTitle(settings.documentName);
    writer.setPageLayout(pageLayoutOf(settings));
    return render(document, writer);
}

Sections splitSections(const QString& text)
{
    // The escape is the two characters backslash and t; a real tab counts too.
    QString t = text;
    t.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    const QStringList parts = t.split(QLatin1Char('\t'));
    Sections s;
    s.left = parts.value(0);
    s.centre = parts.value(1);
    // A fourth section and beyond stay with the right one.
    s.right = parts.mid(2).join(QLatin1Char(' '));
    return s;
}

QString expandPageFields(const QString& text, int page, int pages)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar c = text[i + 1];
            if (c == QLatin1Char('p')) {
                out += QString::number(page);
                ++i;
                continue;
            }
            if (c == QLatin1Char('P')) {
                out += QString::number(pages);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void paintSections(QPainter& painter, const QRectF& rect, const QString& text, int page, int pages)
{
    const Sections s = splitSections(text);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    painter.drawText(rect, flags | Qt::AlignLeft, expandPageFields(s.left, page, pages));
    painter.drawText(rect, flags | Qt::AlignHCenter, expandPageFields(s.centre, page, pages));
    painter.drawText(rect, flags | Qt::AlignRight, expandPageFields(s.right, page, pages));
}

// ---- handlers ----------------------------------------------------------------

PrintHandler& printHandler()
{
    static QtPrintHandler qtHandler;
    PrintHandler* h = installedHandler();
    return h ? *h : qtHandler;
}

PrintHandler* installPrintHandler(PrintHandler* handler)
{
    PrintHandler* previous = installedHandler();
    installedHandler() = handler;
    return previous;
}

QString selectPrinter(PageSettings& settings, const QString& name)
{
    PrintHandler& h = printHandler();
    for (const QString& p : h.printerNames()) {
        if (p.compare(name, Qt::CaseInsensitive) == 0) {
            settings.printerName = p;
            return p;
        }
    }
    settings.printerName.clear();
    return h.defaultPrinterName();
}

PrintFailure QtPrintHandler::checkPrinter(const PageSettings& settings)
{
    PrintFailure f;
    const QStringList installed = server_->queueNames();
    const QString noServer = QStringLiteral("No printer is installed, or the print server does not answer.");
    if (!settings.printerName.isEmpty()) {
        f.printer = settings.printerName;
        if (!installed.contains(settings.printerName))
            f.reason = installed.isEmpty() ? noServer : QStringLiteral("No printer of that name is installed.");
        return f;
    }
    f.printer = server_->defaultQueue();
    if (f.printer.isEmpty()) {
        f.printer = QStringLiteral("<Default>");
        f.reason = installed.isEmpty() ? noServer : QStringLiteral("No default printer is set.");
    }
    return f;
}

int QtPrintHandler::resolutionOf(const QString& queue)
{
    const int dpi = queue.isEmpty() ? 0 : server_->resolution(queue);
    return dpi > 0 ? dpi : kDefaultPrinterResolution;
}

QStringList QtPrintHandler::printerNames()
{
    return server_->queueNames();
}

QString QtPrintHandler::defaultPrinterName()
{
    return server_->defaultQueue();
}

QPageLayout QtPrintHandler::layoutOnQueue(QPageLayout layout, const PageSettings& settings, const QString& queue)
{
    if (settings.paperSize == kPrinterPaper) {
        const QPageSize paper = server_->paper(queue);
        if (paper.isValid())
            layout.setPageSize(paper, layout.margins());
    }
    return layout;
}

bool QtPrintHandler::submit(Document& document, const QString& queue, QPageLayout layout, const QString& title,
                            const std::vector<std::pair<QByteArray, QByteArray>>& options)
{
    failure_ = {};
    failure_.printer = queue;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("job.pdf"));
    int pages = 0;
    {
        QPdfWriter writer(file);
        // Laid out on the queue's own dots: a barcode is checked, and its
        // bars placed, at the resolution that prints it.
        writer.setResolution(resolutionOf(queue));
        writer.setTitle(title);
        writer.setPageLayout(layout);
        // A document that cannot come out whole there keeps its reason.
        if (!document.printableOn(writer))
            return false;
        pages = dir.isValid() ? render(document, writer, layout) : 0;
    }
    if (pages == 0) {
        failure_.reason = QStringLiteral("The print could not be prepared for the printer.");
        return false;
    }
    // The server's answer decides: a queue that refuses jobs answers so
    // here; one that is stopped takes the job and holds it.
    const JobAnswer answer = server_->submit(queue, file, title, options);
    if (!answer.accepted()) {
        failure_.reason = answer.reason.isEmpty() ? QStringLiteral("The print server did not take the job.") : answer.reason;
        return false;
    }
    return true;
}

bool QtPrintHandler::print(Document& document, const PageSettings& settings)
{
    failure_ = checkPrinter(settings);
    if (failure_.failed())
        return false;
    const QString queue = failure_.printer;
    return submit(document, queue, layoutOnQueue(pageLayoutOf(settings), settings, queue), settings.documentName, {});
}

namespace {

// The job attributes the print dialog's choices stand for. The pages are
// already laid out on the chosen paper and orientation.
std::vector<std::pair<QByteArray, QByteArray>> dialogOptions(QPrinter& printer)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    // The dialog's advanced options (CUPS's own names and values), as name and value in turn.
    const QStringList cups = printer.printEngine()->property(QPrintEngine::PrintEnginePropertyKey(0xfe00)).toStringList();
    for (qsizetype i = 0; i + 1 < cups.size(); i += 2)
        options.emplace_back(cups[i].toUtf8(), cups[i + 1].toUtf8());
    if (printer.copyCount() > 1) {
        options.emplace_back("copies", QByteArray::number(printer.copyCount()));
        options.emplace_back("multiple-document-handling", printer.collateCopies()
                                                               ? "separate-documents-collated-copies"
                                                               : "separate-documents-uncollated-copies");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
    case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
    default: break;
    }
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        options.emplace_back("page-ranges", QByteArray::number(printer.fromPage()) + '-'
                                                + QByteArray::number(std::max(printer.fromPage(), printer.toPage())));
    return options;
}

} // namespace

bool QtPrintHandler::preview(Document& document, const PageSettings& settings, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applyJob(printer, settings);
    const QString queue = settings.printerName.isEmpty() ? server_->defaultQueue() : settings.printerName;
    // The preview shows the pages as the queue would print them: on the
    // paper a direct print takes, at its resolution. A printer refuses a
    // layout with margins narrower than its own (a badge's right and bottom
    // margins are none): it then takes the paper and orientation alone, and
    // the pages are painted at the layout's margins all the same.
    const QPageLayout asked = layoutOnQueue(pageLayoutOf(settings), settings, queue);
    if (!printer.setPageLayout(asked)) {
        printer.setPageSize(asked.pageSize());
        printer.setPageOrientation(asked.orientation());
    }
    printer.setResolution(resolutionOf(queue));
    failure_ = {};
    // A document that cannot come out whole is not shown either.
    if (!document.printableOn(printer))
        return false;
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(settings.previewCaption);
    // The preview paints on an engine of its own, swapped in for the
    // printer's while it paints; a print from the preview (on the printer's
    // own engine) goes to the print server like any other, and a print to a
    // file chosen in the print dialog is painted on the printer. The print
    // dialog leaves the chosen printer's own margins on the printer: every
    // page keeps the settings' margins (for a badge, its place on the card),
    // on the paper and orientation chosen in the preview or the dialog.
    QPaintEngine* const printerEngine = printer.paintEngine();
    bool printed = true;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this, &document, &settings, printerEngine, &printed](QPrinter* p) {
        const QPageLayout layout = withMarginsOf(settings, p->pageLayout());
        if (p->outputFormat() == QPrinter::NativeFormat && p->paintEngine() == printerEngine) {
            printed = submit(document, p->printerName(), layoutOnQueue(layout, settings, p->printerName()),
                             settings.documentName, dialogOptions(*p));
            return;
        }
        if (render(document, *p, layout) == 0 && !failure_.failed()) {
            failure_.printer = p->printerName().isEmpty() ? QStringLiteral("<Default>") : p->printerName();
            failure_.reason = QStringLiteral("The printer could not be started.");
        }
    });
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
        if (settings.previewZoom > 0)
            view->setZoomFactor(settings.previewZoom / 100.0);
        else
            view->fitInView();
    }
    dialog.exec();
    return printed && !failure_.failed();
}

bool QtPrintHandler::pageSetup(PageSettings& settings, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applySettings(printer, settings);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    settings.orientation = layout.orientation();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    settings.marginLeft = m.left() * kTwipsPerMM;
    settings.marginRight = m.right() * kTwipsPerMM;
    settings.marginTop = m.top() * kTwipsPerMM;
    settings.marginBottom = m.bottom() * kTwipsPerMM;
    switch (layout.pageSize().id()) {
    case QPageSize::Letter: settings.paperSize = 1; break;
    case QPageSize::Legal: settings.paperSize = 5; break;
    case QPageSize::A3: settings.paperSize = 8; break;
    case QPageSize::A5: settings.paperSize = 11; break;
    default: settings.paperSize = 9; break;
    }
    if (!printer.printerName().isEmpty())
        settings.printerName = printer.printerName();
    return true;
}

// ---- recorder -------------------------------------------------------------------

PrintRecorder::PrintRecorder(QStringList printers) : printers_(std::move(printers))
{
    previous_ = installPrintHandler(this);
}

PrintRecorder::~PrintRecorder()
{
    installPrintHandler(previous_);
}

bool PrintRecorder::record(PrintRecord::Kind kind, Document& document, const PageSettings& settings)
{
    PrintRecord r;
    r.kind = kind;
    r.settings = settings;
    failure_ = {};
    if (failing_) {
        failure_.printer = settings.printerName.isEmpty() ? defaultPrinterName() : settings.printerName;
        failure_.reason = failingReason_;
        records_.push_back(r);
        return false;
    }
    const QString printer = settings.printerName.isEmpty() ? defaultPrinterName() : settings.printerName;
    const auto res = resolutions_.find(printer);
    const int dpi = res == resolutions_.end() ? kDefaultPrinterResolution : res->second;
    if (outputFolder_.isEmpty()) {
        // Nothing rendered, but a document that a printer at the recorder's
        // resolution could not print is refused as it would be.
        QBuffer nowhere;
        nowhere.open(QIODevice::WriteOnly);
        QPdfWriter device(&nowhere);
        device.setResolution(dpi);
        device.setPageLayout(pageLayoutOf(settings));
        if (!document.printableOn(device)) {
            records_.push_back(r);
            return false;
        }
    } else {
        QDir().mkpath(outputFolder_);
        const QString base = settings.documentName.isEmpty() ? QStringLiteral("document") : settings.documentName;
        QString safe;
        for (QChar c : base)
            safe += c.isLetterOrNumber() ? c : QLatin1Char('_');
        r.pdfFile = QDir(outputFolder_).filePath(
            QStringLiteral("%1-%2-%3.pdf").arg(records_.size() + 1).arg(kind == PrintRecord::Print ? "print" : "preview", safe));
        r.pageCount = renderPdf(document, settings, r.pdfFile, dpi);
    }
    records_.push_back(r);
    return outputFolder_.isEmpty() || r.pageCount > 0;
}

bool PrintRecorder::print(Document& document, const PageSettings& settings)
{
    return record(PrintRecord::Print, document, settings);
}

bool PrintRecorder::preview(Document& document, const PageSettings& settings, QWidget*)
{
    return record(PrintRecord::Preview, document, settings);
}

bool PrintRecorder::pageSetup(PageSettings& settings, QWidget*)
{
    const bool ok = pageSetupAnswer_ ? pageSetupAnswer_(settings) : true;
    PrintRecord r;
    r.kind = PrintRecord::PageSetup;
    r.settings = settings;
    records_.push_back(r);
    return ok;
}

} // namespace print
