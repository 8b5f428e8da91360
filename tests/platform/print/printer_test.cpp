// The printer seam: header and footer escapes, printers chosen by name and
// read back, the recorder, and pages rendered to PDF.

#include "platform/print/Printer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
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
// printing (QPrinter) is asked for a printer of a name no machine has.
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
