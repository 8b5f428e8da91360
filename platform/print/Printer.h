#pragma once
// The printer seam: every page the system prints goes through it, so that
// printing, the print preview and the page set-up can be tested offscreen.
//
// A Document paints pages; PageSettings say where and how (printer by name,
// orientation, paper, margins, the preview's caption and zoom). The handler
// installed for the process does the work: QtPrintHandler in the programs
// (jobs handed to the print server as PDF files, Qt's print preview and page
// set-up dialogs), PrintRecorder in tests (it keeps each request and can
// render it to a PDF file).
//
// Page header and footer texts use three escapes, each two characters:
// "\t" separates the left, centre and right sections, "\p" is the page
// number and "\P" the number of pages.

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <QByteArray>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace print {

// Paper sizes by the platform's numbers: 1 Letter, 5 Legal, 8 A3, 9 A4,
// 11 A5; any other number gives A4.
QPageSize pageSizeOfPaper(int paperSize);

// The paper value that keeps the printer's own paper (badge card stock, label
// rolls): a printer prints on the size it is set up with; a PDF, which has no
// paper of its own, gets A4.
constexpr int kPrinterPaper = 0;

struct PageSettings {
    QString printerName;                 // empty: the default printer
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int paperSize = 9;                   // see pageSizeOfPaper; kPrinterPaper
    // Margins in twips (1440 an inch).
    double marginLeft = 720, marginRight = 720, marginTop = 720, marginBottom = 720;
    QString documentName;
    QString previewCaption;
    int previewZoom = 100;               // percent; 0 fits the whole page
};

// What is printed: laid out once per output device, then painted page by page
// in the device's coordinates (origin at the top left inside the margins).
class Document {
public:
    virtual ~Document() = default;
    // Whether the document can come out whole on the device; asked before
    // anything is painted, so that a document that cannot prints no page at
    // all (the document keeps its reason for the caller).
    virtual bool printableOn(const QPaintDevice& device)
    {
        Q_UNUSED(device);
        return true;
    }
    // Lays the pages out for a page area of this size on the painter's
    // device; returns the number of pages (at least 1).
    virtual int layout(QPainter& painter, const QSizeF& page) = 0;
    // Paints page (1-based) of pages.
    virtual void paintPage(QPainter& painter, const QSizeF& page, int pageNumber, int pageCount) = 0;
};

// Paints every page of the document onto a paged device (a QPrinter, a
// QPdfWriter); the device's page layout must already be set. The number of
// pages painted, 0 when the device could not be painted on or the document is
// not printable on it (nothing is then begun on the device).
int render(Document& document, QPagedPaintDevice& device);
// The same with the pages laid out on layout, whatever margins the device
// kept (a printer refuses margins narrower than its own): each page is painted
// where the layout puts it on the paper.
int render(Document& document, QPagedPaintDevice& device, const QPageLayout& layout);
// The page layout that the settings ask for.
QPageLayout pageLayoutOf(const PageSettings& settings);
// Renders to a PDF file laid out at dpi dots an inch; the number of pages, 0
// on failure.
int renderPdf(Document& document, const PageSettings& settings, const QString& fileName, int dpi = 300);

// Header and footer texts.
struct Sections {
    QString left, centre, right;
};
Sections splitSections(const QString& text);
QString expandPageFields(const QString& text, int page, int pages);
// Paints a header or footer line: sections left, centred and right in rect.
void paintSections(QPainter& painter, const QRectF& rect, const QString& text, int page, int pages);

// Why a print produced nothing: the printer as the operator knows it (its
// name, or "<Default>" when no default printer is set) and the reason in
// words.
struct PrintFailure {
    QString printer;
    QString reason;
    bool failed() const { return !reason.isEmpty(); }
};

class PrintHandler {
public:
    virtual ~PrintHandler() = default;
    // The failure of the last print or preview of this handler; empty after
    // one that printed (or a preview closed without printing).
    const PrintFailure& lastFailure() const { return failure_; }
    virtual QStringList printerNames() = 0;
    virtual QString defaultPrinterName() = 0;
    // Prints at once to the settings' printer; false when nothing was
    // printed, with the reason in lastFailure().
    virtual bool print(Document& document, const PageSettings& settings) = 0;
    // Shows the print preview (modal); the user may print from it. False
    // when the print asked for from the preview could not be made, with the
    // reason in lastFailure().
    virtual bool preview(Document& document, const PageSettings& settings, QWidget* parent) = 0;
    // Lets the user change paper, orientation and margins; false when cancelled.
    virtual bool pageSetup(PageSettings& settings, QWidget* parent) = 0;

protected:
    PrintFailure failure_;
};

// ---- the print server ---------------------------------------------------------
// Queues are named as the print server knows them ("queue", or
// "queue/instance" for an instance with its own options).

// What the print server answered to a job handed to it: the job's number when
// it was taken (a stopped queue takes a job and holds it), else the server's
// reason.
struct JobAnswer {
    int jobId = 0;
    QString reason;
    bool accepted() const { return jobId > 0; }
};

// The dots an inch assumed for a queue whose server names no resolution.
constexpr int kDefaultPrinterResolution = 300;

class PrintServer {
public:
    virtual ~PrintServer() = default;
    virtual QStringList queueNames() = 0;
    // Empty when the server has no default queue (or does not answer).
    virtual QString defaultQueue() = 0;
    // The resolution the queue prints at, in dots an inch; 0 when the server
    // does not say.
    virtual int resolution(const QString& queue) = 0;
    // The paper the queue is set up with; an invalid size when not known.
    virtual QPageSize paper(const QString& queue) = 0;
    // Hands a PDF file to the queue; options are IPP job attributes
    // ("copies", "sides", ...) as name and value.
    virtual JobAnswer submit(const QString& queue, const QString& pdfFile, const QString& title,
                             const std::vector<std::pair<QByteArray, QByteArray>>& options) = 0;
};

// The machine's CUPS (libcups; CUPS_SERVER or the client configuration say
// which server).
PrintServer& cupsPrintServer();

// Prints through the print server: each document is rendered to a PDF file
// at the resolution of the queue that prints it and handed to the server,
// whose answer decides; the preview is Qt's, and a print asked for from it
// goes the same way.
class QtPrintHandler : public PrintHandler {
public:
    explicit QtPrintHandler(PrintServer* server = nullptr) : server_(server ? server : &cupsPrintServer()) {}
    // Why a print on the settings' printer cannot start now (no such
    // printer, no printer at all); an empty reason when it can. The failure's
    // printer is the queue that would print (the default one's name for
    // the default printer).
    PrintFailure checkPrinter(const PageSettings& settings);
    // The dots an inch a document is laid out at for the queue.
    int resolutionOf(const QString& queue);
    QStringList printerNames() override;
    QString defaultPrinterName() override;
    bool print(Document& document, const PageSettings& settings) override;
    bool preview(Document& document, const PageSettings& settings, QWidget* parent) override;
    bool pageSetup(PageSettings& settings, QWidget* parent) override;

private:
    // The layout on the queue's own paper when the settings keep the
    // printer's paper (badge card stock, label rolls); as given otherwise. A
    // direct print, the preview and a print from the preview all lay their
    // pages out through it.
    QPageLayout layoutOnQueue(QPageLayout layout, const PageSettings& settings, const QString& queue);
    bool submit(Document& document, const QString& queue, QPageLayout layout, const QString& title,
                const std::vector<std::pair<QByteArray, QByteArray>>& options);

    PrintServer* server_;
};

// The handler in use (a QtPrintHandler unless one was installed).
PrintHandler& printHandler();
// Installs a handler (nullptr: the Qt one again); returns the previous one.
PrintHandler* installPrintHandler(PrintHandler* handler);

// Chooses a printer by name. The name read back is the printer's own name
// when one of that name exists (letter case aside), else the default
// printer's name, which the settings then use; callers compare the two to
// tell the user that the printer they asked for could not be used.
QString selectPrinter(PageSettings& settings, const QString& name);

// ---- the recorder (tests) ---------------------------------------------------
struct PrintRecord {
    enum Kind { Print, Preview, PageSetup };
    Kind kind = Print;
    PageSettings settings;       // as passed (PageSetup: as answered)
    int pageCount = 0;           // pages rendered (0 when no output folder)
    QString pdfFile;             // the rendered file, when an output folder is set
};

// Installs itself for its lifetime. Knows the printers it is given (the
// first is the default); renders each print or preview to a PDF file in the
// output folder when one is set, at the printer's resolution (300 dots an
// inch unless set), and answers false for a document that is not printable at
// that resolution, folder or not, as a printer would; answers the page set-up with the function given (none: the
// settings stay and the answer is OK).
class PrintRecorder : public PrintHandler {
public:
    explicit PrintRecorder(QStringList printers = {QStringLiteral("Reception Desk Printer")});
    ~PrintRecorder() override;
    PrintRecorder(const PrintRecorder&) = delete;
    PrintRecorder& operator=(const PrintRecorder&) = delete;

    void setOutputFolder(const QString& folder) { outputFolder_ = folder; }
    // While set, print and preview record the request, render nothing and
    // answer false with this reason, as a printer that is off line or out
    // of paper does.
    void setFailing(bool failing, QString reason = QStringLiteral("The printer is off line."))
    {
        failing_ = failing;
        failingReason_ = std::move(reason);
    }
    void setResolution(const QString& printer, int dpi) { resolutions_[printer] = dpi; }
    void setPageSetupAnswer(std::function<bool(PageSettings&)> answer) { pageSetupAnswer_ = std::move(answer); }
    const std::vector<PrintRecord>& records() const { return records_; }

    QStringList printerNames() override { return printers_; }
    QString defaultPrinterName() override { return printers_.value(0); }
    bool print(Document& document, const PageSettings& settings) override;
    bool preview(Document& document, const PageSettings& settings, QWidget* parent) override;
    bool pageSetup(PageSettings& settings, QWidget* parent) override;

private:
    bool record(PrintRecord::Kind kind, Document& document, const PageSettings& settings);

    PrintHandler* previous_ = nullptr;
    QStringList printers_;
    QString outputFolder_;
    bool failing_ = false;
    QString failingReason_;
    std::map<QString, int> resolutions_;
    std::function<bool(PageSettings&)> pageSetupAnswer_;
    std::vector<PrintRecord> records_;
};

} // namespace print
