// The printer seam: header and footer escapes, printers chosen by name and
// read back, the recorder, pages rendered to PDF, and jobs handed to the
// print server.

#include "platform/print/Printer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThrowAwayPrintServer.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

using namespace print;

namespace {

// Twenty-five numbered lines, ten to a page.
class LinesDocument : public Document {
public:
    int layout(QPainter&, const QSizeF&) override { return 3; }
    void paintPage(QPainter& painter, const QSizeF& page, int pageNumber, int pageCount) override
    {
        for (int i = 0; i < 10; ++i) {
            const int line = (pageNumber - 1) * 10 + i + 1;
            if (line > 25)
                break;
            painter.drawText(QPointF(0, 100 + i * 80), QStringLiteral("Line %1").arg(line));
        }
        paintSections(painter, QRectF(0, page.height() - 100, page.width(), 100),
                      QStringLiteral("Left\\tMiddle\\tPage: \\p of \\P"), pageNumber, pageCount);
    }
};

QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(PrinterSeam, SectionsAndPageFields)
{
    struct Case {
        const char* text;
        const char* left;
        const char* centre;
        const char* right;
    };
    const Case cases[] = {
        {"\\tTitle", "", "Title", ""},
        {"Printed: 09:05 17/12/2026\\t\\tPage: \\p of \\P", "Printed: 09:05 17/12/2026", "", "Page: \\p of \\P"},
        {"Alone", "Alone", "", ""},
        {"a\tb\tc", "a", "b", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Sections s = splitSections(QString::fromLatin1(c.text));
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.centre, c.centre);
        EXPECT_EQ(s.right, c.right);
    }
    EXPECT_EQ(expandPageFields(QStringLiteral("Page: \\p of \\P"), 3, 12), "Page: 3 of 12");
    // Other backslash sequences stay as they are.
    EXPECT_EQ(expandPageFields(QStringLiteral("\\x \\ end\\"), 1, 1), "\\x \\ end\\");
}

TEST(PrinterSeam, PrinterChosenByNameIsReadBack)
{
    PrintRecorder printers({QStringLiteral("Front Desk"), QStringLiteral("Back Office")});
    PageSettings s;
    EXPECT_EQ(selectPrinter(s, QStringLiteral("BACK OFFICE")), "Back Office");
    EXPECT_EQ(s.printerName, "Back Office");
    // An unknown printer: the default is used, and the caller can tell.
    EXPECT_EQ(selectPrinter(s, QStringLiteral("Basement")), "Front Desk");
    EXPECT_TRUE(s.printerName.isEmpty());
}

TEST(PrinterSeam, RecorderRendersEachPageToPdf)
{
    PrintRecorder printers;
    printers.setOutputFolder(testOutputDir(QStringLiteral("print")));
    PageSettings s;
    s.documentName = QStringLiteral("Lines");
    s.orientation = QPageLayout::Landscape;
    LinesDocument doc;
    ASSERT_TRUE(printHandler().print(doc, s));
    ASSERT_EQ(printers.records().size(), 1u);
    const PrintRecord& r = printers.records()[0];
    EXPECT_EQ(r.kind, PrintRecord::Print);
    EXPECT_EQ(r.pageCount, 3);
    const QString text = pdfText(r.pdfFile);
    EXPECT_TRUE(text.contains(QStringLiteral("Line 25")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page: 2 of 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Middle")));

    // The page set-up answers through the recorder.
    printers.setPageSetupAnswer([](PageSettings& p) {
        p.paperSize = 1;
        return false;
    });
    EXPECT_FALSE(printHandler().pageSetup(s, nullptr));
    EXPECT_EQ(printers.records().back().kind, PrintRecord::PageSetup);
}

TEST(PrinterSeam, PageLayoutFromSettings)
{
    PageSettings s;
    s.orientation = QPageLayout::Landscape;
    s.paperSize = 9;
    s.marginLeft = 567;
    s.marginRight = 567;
    const QPageLayout l = pageLayoutOf(s);
    EXPECT_EQ(l.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(l.pageSize().id(), QPageSize::A4);
    EXPECT_NEAR(l.margins(QPageLayout::Millimeter).left(), 10.0, 0.01);
    EXPECT_EQ(pageSizeOfPaper(1).id(), QPageSize::Letter);
    EXPECT_EQ(pageSizeOfPaper(77).id(), QPageSize::A4);
}

// A print that cannot start says why, naming the printer; the machine's own
// print server is asked for a printer of a name no machine has.
TEST(PrinterSeam, AFailedPrintTellsThePrinterAndTheReason)
{
    LinesDocument doc;
    PageSettings s;
    s.printerName = QStringLiteral("No Such Printer 7f3a");
    QtPrintHandler machine;
    EXPECT_FALSE(machine.print(doc, s));
    EXPECT_EQ(machine.lastFailure().printer, s.printerName);
    EXPECT_TRUE(machine.lastFailure().failed());
    EXPECT_TRUE(machine.lastFailure().reason.startsWith(QStringLiteral("No printer")))
        << machine.lastFailure().reason.toStdString();

    PrintRecorder printers({QStringLiteral("Front Desk")});
    printers.setFailing(true, QStringLiteral("The printer is out of paper."));
    s.printerName.clear();
    EXPECT_FALSE(printHandler().print(doc, s));
    EXPECT_EQ(printHandler().lastFailure().printer, QStringLiteral("Front Desk"));
    EXPECT_EQ(printHandler().lastFailure().reason, QStringLiteral("The printer is out of paper."));
    EXPECT_FALSE(printHandler().preview(doc, s, nullptr));
    EXPECT_TRUE(printHandler().lastFailure().failed());
    printers.setFailing(false);
    EXPECT_TRUE(printHandler().print(doc, s));
    EXPECT_FALSE(printHandler().lastFailure().failed()) << "a print that worked leaves no failure behind";
}

// ---- the print server ------------------------------------------------------------

namespace {

// A print server that answers as told, and remembers what it was handed.
class ScriptedServer : public PrintServer {
public:
    QStringList queues{QStringLiteral("Badge"), QStringLiteral("Office")};
    QString defaultName = QStringLiteral("Office");
    int dpi = 0;
    JobAnswer answer{7, {}};
    int submitted = 0;
    QString submittedQueue;
    qint64 pdfSize = 0;

    QStringList queueNames() override { return queues; }
    QString defaultQueue() override { return defaultName; }
    int resolution(const QString&) override { return dpi; }
    QPageSize paper(const QString&) override { return QPageSize(); }
    JobAnswer submit(const QString& queue, const QString& pdfFile, const QString&,
                     const std::vector<std::pair<QByteArray, QByteArray>>&) override
    {
        ++submitted;
        submittedQueue = queue;
        pdfSize = QFileInfo(pdfFile).size();
        return answer;
    }
};

// Notes the resolution it was laid out at.
class DotsDocument : public LinesDocument {
public:
    int dpi = 0;
    int layout(QPainter& painter, const QSizeF& page) override
    {
        dpi = painter.device()->logicalDpiX();
        return LinesDocument::layout(painter, page);
    }
};

} // namespace

// What the print server answers decides: a job taken is a print, a refusal
// or a queue gone is a failure with the server's reason, and the pages are
// laid out at the resolution of the queue that prints them.
TEST(PrinterSeam, ThePrintServersAnswerDecides)
{
    const QString refused = QStringLiteral("Destination \"Badge\" is not accepting jobs.");
    const struct {
        const char* what;
        const char* printer; // empty: the default
        JobAnswer answer;
        int dpi;             // the queue's, 0: it names none
        bool printed;
        const char* failurePrinter;
        QString reason;
        int laidOutAt;
    } cases[] = {
        {"taken", "Badge", {12, {}}, 203, true, "Badge", {}, 203},
        {"taken on the default queue", "", {13, {}}, 600, true, "Office", {}, 600},
        {"no resolution named", "Badge", {14, {}}, 0, true, "Badge", {}, 300},
        {"refused", "Badge", {0, refused}, 300, false, "Badge", refused, 300},
        {"refused without a word", "Badge", {0, {}}, 300, false, "Badge",
         QStringLiteral("The print server did not take the job."), 300},
        {"queue gone", "Back Office", {15, {}}, 300, false, "Back Office",
         QStringLiteral("No printer of that name is installed."), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        server.answer = c.answer;
        server.dpi = c.dpi;
        QtPrintHandler handler(&server);
        PageSettings s;
        s.printerName = QString::fromLatin1(c.printer);
        s.documentName = QStringLiteral("Lines");
        DotsDocument doc;
        EXPECT_EQ(handler.print(doc, s), c.printed);
        EXPECT_EQ(handler.lastFailure().failed(), !c.printed);
        EXPECT_EQ(handler.lastFailure().printer, QString::fromLatin1(c.failurePrinter));
        EXPECT_EQ(handler.lastFailure().reason, c.reason);
        EXPECT_EQ(doc.dpi, c.laidOutAt);
        if (c.laidOutAt == 0) {
            EXPECT_EQ(server.submitted, 0) << "nothing handed over for a queue that is not there";
        } else {
            EXPECT_EQ(server.submitted, 1);
            EXPECT_EQ(server.submittedQueue, QString::fromLatin1(c.failurePrinter));
            EXPECT_GT(server.pdfSize, 0) << "a PDF with the pages";
        }
    }
    // No server at all.
    ScriptedServer none;
    none.queues.clear();
    none.defaultName.clear();
    QtPrintHandler handler(&none);
    LinesDocument doc;
    EXPECT_FALSE(handler.print(doc, PageSettings{}));
    EXPECT_EQ(handler.lastFailure().printer, QStringLiteral("<Default>"));
    EXPECT_EQ(handler.lastFailure().reason, QStringLiteral("No printer is installed, or the print server does not answer."));
    EXPECT_EQ(none.submitted, 0);
}

// The same answers from a real CUPS server the test starts for itself: a
// queue that refuses jobs (cupsreject) fails the print with the server's
// reason, a stopped queue (cupsdisable) takes the job and holds it, and the
// queue's driver tells the resolution; a print asked for from the preview
// goes the same way.
TEST(PrintServer, JobsOnAThrowAwayCupsServer)
{
    ThrowAwayPrintServer cups;
    START_PRINT_SERVER_OR_SKIP(cups);
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Badge"), 203)) << cups.toolOutput().toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Plain"), 0)) << cups.toolOutput().toStdString();
    ThrowAwayPrintServer::ServerInUse use(cups);
    QtPrintHandler machine;
    EXPECT_EQ(machine.resolutionOf(QStringLiteral("Badge")), 203);
    EXPECT_EQ(machine.resolutionOf(QStringLiteral("Plain")), 300) << "a queue that names none";
    EXPECT_TRUE(machine.printerNames().contains(QStringLiteral("Badge")));

    PageSettings s;
    s.printerName = QStringLiteral("Badge");
    s.documentName = QStringLiteral("Lines");
    DotsDocument doc;
    EXPECT_TRUE(machine.print(doc, s)) << machine.lastFailure().reason.toStdString();
    EXPECT_EQ(doc.dpi, 203);

    ASSERT_TRUE(cups.tool(QStringLiteral("cupsreject"), {QStringLiteral("Badge")}));
    EXPECT_FALSE(machine.print(doc, s));
    EXPECT_EQ(machine.lastFailure().printer, QStringLiteral("Badge"));
    EXPECT_EQ(machine.lastFailure().reason, QStringLiteral("Destination \"Badge\" is not accepting jobs."));

    // From the preview: its print action, the print dialog accepted as it comes up.
    PrintFromPreview operatorAtTheDesk;
    EXPECT_FALSE(machine.preview(doc, s, nullptr));
    EXPECT_TRUE(operatorAtTheDesk.asked());
    EXPECT_EQ(machine.lastFailure().reason, QStringLiteral("Destination \"Badge\" is not accepting jobs."));

    // Stopped, but taking jobs: the job waits in the queue.
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsaccept"), {QStringLiteral("Badge")}));
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsdisable"), {QStringLiteral("Badge")}));
    operatorAtTheDesk.again();
    EXPECT_TRUE(machine.preview(doc, s, nullptr)) << machine.lastFailure().reason.toStdString();
    EXPECT_TRUE(operatorAtTheDesk.asked());
    EXPECT_TRUE(machine.print(doc, s)) << machine.lastFailure().reason.toStdString();
    EXPECT_FALSE(machine.lastFailure().failed());
    EXPECT_EQ(cups.activeJobs(QStringLiteral("Badge")), 2) << "held, one from the preview, one printed";

    ASSERT_TRUE(cups.tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("Badge")}));
    EXPECT_FALSE(machine.print(doc, s));
    EXPECT_EQ(machine.lastFailure().reason, QStringLiteral("No printer of that name is installed."));
}

// The paper of a queue is the one it states as its default, not the first
// it lists (nor Letter, which libcups's own default-media call answers for
// any queue the operator set no paper for); a queue that names one size
// has that one.
TEST(PrintServer, AQueuesPaperIsTheOneItStatesAsItsDefault)
{
    ThrowAwayPrintServer cups;
    START_PRINT_SERVER_OR_SKIP(cups);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("A4"), 300,
                                 {{QStringLiteral("Letter"), 612, 792}, {QStringLiteral("A4"), 595, 842},
                                  {QStringLiteral("A5"), 420, 595}},
                                 QStringLiteral("A4"), out.filePath(QStringLiteral("a4.pdf"))))
        << cups.toolOutput().toStdString();
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("Label"), 203,
                                 {{QStringLiteral("w288h288"), 288, 288}, {QStringLiteral("w288h432"), 288, 432}},
                                 QStringLiteral("w288h432"), out.filePath(QStringLiteral("label.pdf"))))
        << cups.toolOutput().toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Plain"), 300)) << cups.toolOutput().toStdString();
    ThrowAwayPrintServer::ServerInUse use(cups);
    const struct {
        const char* queue;
        QSizeF mm;
    } cases[] = {{"A4", {210, 297}}, {"Label", {101.6, 152.4}}, {"Plain", {210, 297}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        const QPageSize paper = cupsPrintServer().paper(QString::fromLatin1(c.queue));
        ASSERT_TRUE(paper.isValid());
        const QSizeF mm = paper.size(QPageSize::Millimeter);
        EXPECT_NEAR(mm.width(), c.mm.width(), 0.2);
        EXPECT_NEAR(mm.height(), c.mm.height(), 0.2);
    }
    EXPECT_FALSE(cupsPrintServer().paper(QStringLiteral("Gone")).isValid());
}
