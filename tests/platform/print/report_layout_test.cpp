// The report stand-in: Code 128 bars snapped to whole dots and read back by a
// scanner's decoder, layouts painted to images and PDF, texts drawn smaller
// to fit their boxes and kept beside pictures, the printer's own paper, a
// print that fails, and the reader of layout files.

#include "platform/print/Barcode.h"
#include "platform/print/LayoutFile.h"
#include "platform/print/Printer.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportText.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace print;

namespace {

// What zbarimg reads from a picture, one symbol a line.
QStringList scan(const QString& png)
{
    // With --raw zbarimg prints the bare data without the symbology in front, so a line can be
    // compared with the encoded text directly. If the tool cannot be started, nothing is read and
    // the list comes back empty, which fails the caller's comparison.
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    p.waitForFinished(30000);
    // The output ends each symbol with a newline. Without SkipEmptyParts one symbol would give two
    // entries, the second empty, and never equal a list of one text.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Positions and sizes are in twips, 1440 to the inch. The control sits 113 twips from the left and
// top, and the section is 226 larger each way, so the same margin is left on the far sides: a
// width of 3005 gives a section of 3231.
ReportLayout barcodeLayout(const QString& text, int width = 3005, int height = 567)
{
    ReportLayout l;
    l.name = QStringLiteral("barcode");
    ReportControl c;
    c.name = QStringLiteral("bcBadge");
    c.kind = ReportControlKind::Barcode;
    c.left = 113;
    c.top = 113;
    c.width = width;
    c.height = height;
    c.text = text;
    c.font.pointSize = 7;
    l.controls.push_back(c);
    l.sectionWidth = width + 226;
    l.sectionHeight = height + 226;
    return l;
}

// The widths of the dark runs across the middle of the bars.
std::vector<int> darkRuns(const QImage& image, int y)
{
    // Walks one pixel row from left to right and notes the length of each dark stretch; a grey
    // level below 128 counts as dark. Two dark pixels, a light one and a dark one give {2, 1}. The
    // light gaps are not kept.
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) {
            ++run;
        } else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    // A run that reaches the last column has no light pixel after it to close it, so it is added
    // here.
    if (run)
        runs.push_back(run);
    return runs;
}

} // namespace

// Two independent checks on one picture: the scanner must read the text back, and each dark run
// must be exactly its module count times a whole number of dots. The second catches uneven bars
// that a tolerant decoder would still accept.
TEST(Code128, ReadsBackAsTheTextWithEveryBarAWholeNumberOfModules)
{
    const struct {
        const char* text;
        int dpi;
    } cases[] = {
        {"GTOB000123-000045", 300},
        {"GTOB1000000-000002", 300},
        {"GTOB000000-000000", 203}, // a thermal badge printer's resolution
        {"GTOB999999-999999", 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const BarcodeModules code = code128Modules(text);
        ASSERT_TRUE(code.ok()) << code.error.toStdString();
        const QImage image = renderLayoutImage(barcodeLayout(text), c.dpi);
        // Text and resolution are both in the name, so no case overwrites the picture of another.
        const QString file = QDir(testOutputDir(QStringLiteral("print")))
                                 .filePath(QStringLiteral("code128-%1-%2dpi.png").arg(text).arg(c.dpi));
        ASSERT_TRUE(image.save(file));
        EXPECT_EQ(scan(file), QStringList{text});

        // The same sum the painter has to arrive at: 3005 twips are about 626 dots at 300 dpi and
        // about 423 at 203, shared out over the modules of the code in whole dots.
        const int dots = barcodeDotsPerModule(twipsToDots(3005, c.dpi), code.width);
        ASSERT_GE(dots, 1);
        // A row 100 twips below the top edge of the control, so it crosses the bars and not the
        // text: 213 twips at 300 dpi is row 44.
        const int y = int(twipsToDots(113 + 100, c.dpi));
        const std::vector<int> runs = darkRuns(image, y);
        // Must stop the test when the counts differ, because the loop below indexes code.bars by
        // the position in runs.
        ASSERT_EQ(runs.size(), code.bars.size());
        for (std::size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i], code.bars[i].modules * dots) << "bar " << i;
    }
}

TEST(Code128, RefusesWhatItCannotCarryOrFit)
{
    EXPECT_FALSE(code128Modules(QString()).ok());
    EXPECT_FALSE(code128Modules(QStringLiteral("GTOB\u20AC")).ok()); // beyond Latin-1
    // 100 dots cannot give each of 150 modules even one, and the answer is 0 rather than a
    // fraction or a rounded-up 1.
    EXPECT_EQ(barcodeDotsPerModule(100, 150), 0);

    // Too narrow for one dot a module: no bars, the text alone.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_FALSE(paintCode128(painter, QRectF(10, 10, 60, 150), QStringLiteral("GTOB000123-000045"), QFont(), false));
    painter.end();
    // Row 50 lies inside the box, which spans rows 10 to 160, at a height where bars would stand
    // if any had been painted.
    EXPECT_TRUE(darkRuns(image, 50).empty());
}

TEST(ReportLayout, PaintsControlsByKindAndLeavesTheDataControlOut)
{
    ReportLayout l = barcodeLayout(QStringLiteral("GTOB000001-000001"));
    ReportControl label;
    label.name = QStringLiteral("lblTitle");
    label.kind = ReportControlKind::Label;
    label.left = 113;
    label.top = 800;
    label.width = 2000;
    label.height = 300;
    label.text = QStringLiteral("VISITOR");
    l.controls.push_back(label);
    // A copy of the label, changed only in name, kind, top and text. It keeps the size and font
    // with which the label does leave dark pixels, so a blank band can only come from its kind.
    ReportControl data = label;
    data.name = QStringLiteral("dcBadge");
    data.kind = ReportControlKind::DataControl;
    data.top = 1200;
    data.text = QStringLiteral("never painted");
    l.controls.push_back(data);
    // The section made for the barcode alone is 793 twips high and would end above the label at
    // 800. 1600 takes in both added controls, the lower of which ends at 1500.
    l.sectionHeight = 1600;

    // The lookup ignores case and answers a pointer into l.controls itself, not to a copy, so such
    // a pointer does not outlive a change that makes the vector grow.
    EXPECT_EQ(l.control(QStringLiteral("LBLTITLE")), &l.controls[1]);
    EXPECT_EQ(l.control(QStringLiteral("missing")), nullptr);

    const QImage image = renderLayoutImage(l, 300);
    // Counts dark pixels over the full width of a horizontal band given in twips. The label's band
    // of 800 to 1100 becomes rows 166 to 228 at 300 dpi, the data control's rows 250 to 311, so
    // neither band touches the other or the barcode above.
    auto darkIn = [&](int twipsTop, int twipsHeight) {
        int dark = 0;
        for (int y = int(twipsToDots(twipsTop, 300)); y < int(twipsToDots(twipsTop + twipsHeight, 300)); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(darkIn(800, 300), 0);
    EXPECT_EQ(darkIn(1200, 300), 0);
}

TEST(PrinterPaper, ThePrintersOwnPaperIsA4InAPdf)
{
    // kPrinterPaper stands in the paper field like a paper number, but names no size. pageLayoutOf
    // has to answer something valid for it, and that is A4, as for a number it does not know.
    PageSettings s;
    s.paperSize = kPrinterPaper;
    EXPECT_EQ(pageLayoutOf(s).pageSize().id(), QPageSize::A4);
}

TEST(PrintRecorder, AFailingPrinterRecordsTheRequestAndAnswersFalse)
{
    // Declared before the recorder, so it is destroyed after it and the folder exists for as long
    // as the recorder may write there.
    QTemporaryDir dir;
    PrintRecorder recorder;
    recorder.setOutputFolder(dir.path());
    ReportDocument document({barcodeLayout(QStringLiteral("GTOB000001-000001"))});
    PageSettings s;
    s.documentName = QStringLiteral("badge");

    // printHandler() reaches the recorder without being given it, so the recorder has to be alive
    // around these calls. A refused print and a refused preview are each still recorded, with no
    // pages and an empty file name.
    recorder.setFailing(true);
    EXPECT_FALSE(printHandler().print(document, s));
    EXPECT_FALSE(printHandler().preview(document, s, nullptr));
    ASSERT_EQ(recorder.records().size(), 2u);
    EXPECT_EQ(recorder.records()[0].pageCount, 0);
    EXPECT_TRUE(recorder.records()[0].pdfFile.isEmpty());
    // The empty pdfFile only shows what the record says; the folder is looked at as well, to prove
    // that no half-written PDF was left in it.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // The failure is a switch, not a lasting state: the same recorder prints the same document
    // once it is off, one page for its one layout.
    recorder.setFailing(false);
    EXPECT_TRUE(printHandler().print(document, s));
    EXPECT_EQ(recorder.records().back().pageCount, 1);
}

// A barcode without its bars is no badge: the document refuses the device
// before a page is begun, and names the control and the reason.
TEST(ReportDocument, ABarcodeThatCannotBePaintedPrintsNoPageAndIsNamed)
{
    QTemporaryDir dir;
    PageSettings s;
    const QString text = QStringLiteral("GTOB000123-000045");
    // The low box is 60 twips, which is 3 points, less than its 7 point text needs by itself. The
    // empty text is the odd one: code128Modules refuses it, yet the document counts such a control
    // as paintable and prints its pages.
    const struct {
        const char* what;
        ReportLayout layout;
        const char* reason; // nullptr: prints
    } cases[] = {
        {"wide enough at 300 dots an inch", barcodeLayout(text), nullptr},
        {"too narrow", barcodeLayout(text, 300), "is too narrow for its text"},
        {"too low for bars and text", barcodeLayout(text, 3005, 60), "is too low for its bars and its text"},
        {"text Code 128 cannot carry", barcodeLayout(QStringLiteral("GTOB\u20AC")), "cannot carry its text"},
        {"no text at all", barcodeLayout(QString()), nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The layout is put in twice, so a good document gives two pages, while a bad control
        // occurs on both of them and still has to be named only once.
        ReportDocument document({c.layout, c.layout});
        // Each case gets its own file name; a PDF left by an earlier case would otherwise make the
        // check that no file exists fail.
        const QString file = dir.filePath(QStringLiteral("%1.pdf").arg(++n));
        const int pages = renderPdf(document, s, file);
        if (!c.reason) {
            EXPECT_EQ(pages, 2);
            EXPECT_TRUE(document.unpaintable().empty());
            continue;
        }
        // A refusal shows as a page count of 0. The reasons can then be read from the document,
        // which keeps them after the attempt to render it.
        EXPECT_EQ(pages, 0);
        EXPECT_FALSE(QFile::exists(file)) << "nothing begun on the device";
        ASSERT_EQ(document.unpaintable().size(), 1u) << "each control once";
        EXPECT_EQ(document.unpaintable().front().name, QStringLiteral("bcBadge"));
        EXPECT_TRUE(document.unpaintable().front().reason.startsWith(QLatin1String(c.reason)))
            << document.unpaintable().front().reason.toStdString();

        // The recorder refuses it as a printer would, with or without a folder.
        for (bool folder : {true, false}) {
            // A new recorder for each pass, so that the second one really has no output folder
            // set. The refusal must not depend on there being a PDF to write.
            PrintRecorder recorder;
            if (folder)
                recorder.setOutputFolder(dir.filePath(QStringLiteral("recorded")));
            EXPECT_FALSE(printHandler().print(document, s));
            EXPECT_FALSE(printHandler().preview(document, s, nullptr));
        }
    }
}

// ---- texts in their boxes --------------------------------------------------------

namespace {

// Left, top, width and height are twips. What is not set here, such as visible, keeps the default
// of ReportControl.
ReportControl placed(const QString& name, ReportControlKind kind, int left, int top, int width, int height)
{
    ReportControl c;
    c.name = name;
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    return c;
}

ReportControl textControl(const QString& text, int left, int top, int width, int height, double points, bool bold,
                          bool wrap)
{
    // The box is in twips but the font size is in points, 20 twips to the point: a 907 high box is
    // about 45 points, three lines of 15 points before any line spacing.
    ReportControl c = placed(QStringLiteral("txtField"), ReportControlKind::Field, left, top, width, height);
    c.text = text;
    c.font.pointSize = points;
    c.font.bold = bold;
    c.wordWrap = wrap;
    return c;
}

ReportControl imageControl(int left, int top, int width, int height)
{
    return placed(QStringLiteral("imgPicture"), ReportControlKind::Image, left, top, width, height);
}

} // namespace

// Works through what fitText may do to make a text fit: a smaller size, a break between words, the
// regular weight at the floor, and last a cut. The later checks hold for each case, whatever way
// was taken.
TEST(ReportText, ATextTooLongForItsBoxIsDrawnSmallerInStepsThenCutAtTheFloor)
{
    // Only the resolution of this image matters, since it is used for measuring and nothing is
    // painted on it. 11811 dots a metre times 0.0254 is 300 dots an inch, the figure used to
    // convert the boxes below.
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(11811); // 300 dots an inch
    device.setDotsPerMeterY(11811);
    const QString company = QStringLiteral("Soci\u00e9t\u00e9 Nationale d'\u00c9tudes et de Fabrication de Moteurs d'Aviation");
    const QString name = QStringLiteral("Sir Bartholomew Algernon Fitzroy Montmorency Featherstonehaugh");
    const struct {
        const char* what;
        QString text;
        int width, height; // twips
        double points;
        bool bold, wrap;
        double drawnAt;    // 0: below the design size, above the floor
        bool drawnBold;
        int lines;         // 0: any
        bool cut;
    } cases[] = {
        {"a company that fits", QStringLiteral("Acme Engineering"), 3062, 227, 8, true, false, 8, true, 1, false},
        {"a longer company on one line", QStringLiteral("Soci\u00e9t\u00e9 Nationale d'\u00c9tudes et de Fabrication"),
         3062, 227, 8, true, false, 0, true, 1, false},
        {"too long for one line above the floor: the regular weight at the floor", company, 3062, 227, 8, true,
         false, 5, false, 1, false},
        {"a box that holds two lines above the floor: broken between words", company, 4536, 340, 10, true, false, 0,
         true, 2, false},
        {"a name of four lines at its own size", name, 2835, 907, 15, true, true, 0, true, 0, false},
        {"a word longer than the box at its own size: smaller, never broken",
         QStringLiteral("Featherstonehaughfeatherstonehaugh"), 2835, 907, 15, true, true, 0, true, 1, false},
        {"a control designed below the floor keeps its size", QStringLiteral("Valid FROM"), 600, 120, 4, false, false,
         4, false, 1, false},
        {"far too long even at the floor", company + QLatin1Char(' ') + company + QLatin1Char(' ') + company, 3062,
         227, 8, true, false, 5, false, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The box is handed over in dots of the same device the text is measured on: 3062 by 227
        // twips becomes about 638 by 47 dots. Mixing units here would make the fit meaningless.
        const QSizeF box(twipsToDots(c.width, 300), twipsToDots(c.height, 300));
        ReportFont font;
        font.pointSize = c.points;
        font.bold = c.bold;
        const FittedText fitted = fitText(c.text, font, c.wrap, box, &device);
        if (c.drawnAt > 0) {
            EXPECT_DOUBLE_EQ(fitted.font.pointSizeF(), c.drawnAt);
        } else {
            // The size found between design and floor depends on the widths of the font in use, so
            // just its bounds are checked: strictly smaller than designed, and strictly above the
            // floor.
            EXPECT_LT(fitted.font.pointSizeF(), c.points);
            EXPECT_GT(fitted.font.pointSizeF(), kTextFloorPoints);
        }
        EXPECT_EQ(fitted.font.bold(), c.drawnBold);
        if (c.lines)
            EXPECT_EQ(fitted.lines.size(), c.lines) << fitted.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(fitted.cut, c.cut);

        // Every line within the box, and all of them within its height.
        const QFontMetricsF metrics(fitted.font, &device);
        // The 0.01 of a dot allows for floating-point rounding only. Metrics are taken from the
        // fitted font, after any change of size and weight.
        for (const QString& line : fitted.lines)
            EXPECT_LE(metrics.horizontalAdvance(line), box.width() + 0.01) << line.toStdString();
        EXPECT_LE(fitted.lineHeight * fitted.lines.size(), box.height() + 0.01);

        // The lines are joined with a space because breaks fall between words, which gives the
        // original text back when nothing was cut or broken.
        const QString shown = fitted.lines.join(QLatin1Char(' '));
        if (!c.cut) {
            // Whole: the words in their order, none broken.
            EXPECT_EQ(shown.split(QLatin1Char(' '), Qt::SkipEmptyParts), c.text.split(QLatin1Char(' ')));
            continue;
        }
        // Cut after a whole character, with the ellipsis.
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // Takes off the ellipsis, then any space before it; what is left must be a plain beginning
        // of the text.
        const QString kept = shown.chopped(1).trimmed();
        EXPECT_TRUE(c.text.startsWith(kept)) << kept.toStdString();
        EXPECT_GT(kept.size(), c.text.size() / 3) << "the box is filled before the cut";
    }
}

TEST(ReportText, TextKeepsBesideAPictureItsBoxOverlaps)
{
    ReportLayout l;
    // This box spans 113 to 3175 across and 1361 to 2268 down. A photo starting at 2948 leaves a
    // width of 2948 - 113 = 2835. A logo ending at 480 + 928 = 1408 moves the top there and leaves
    // 2268 - 1408 = 860. A picture over the whole box would leave nothing, so the box then stays
    // as it was.
    const ReportControl name = textControl(QString(), 113, 1361, 3062, 907, 15, true, true);
    const struct {
        const char* what;
        std::vector<ReportControl> images;
        QRectF area;
    } cases[] = {
        {"no picture near", {imageControl(3300, 0, 1000, 1000)}, QRectF(113, 1361, 3062, 907)},
        {"a photo over the right end", {imageControl(2948, 340, 1701, 1417)}, QRectF(113, 1361, 2835, 907)},
        {"a logo over the top rows", {imageControl(113, 480, 2573, 928)}, QRectF(113, 1408, 3062, 860)},
        {"logo and photo", {imageControl(113, 480, 2573, 928), imageControl(2948, 340, 1701, 1417)},
         QRectF(113, 1408, 2835, 860)},
        {"a picture over the whole box", {imageControl(0, 0, 4000, 4000)}, QRectF(113, 1361, 3062, 907)},
        {"a hidden picture", {[] {
             // The same photo as above, only hidden: a picture that is not painted takes no room
             // from the text.
             ReportControl c = imageControl(2948, 340, 1701, 1417);
             c.visible = false;
             return c;
         }()},
         QRectF(113, 1361, 3062, 907)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name goes first, so front() is the text control whose area is asked for and the
        // pictures follow it.
        l.controls = {name};
        l.controls.insert(l.controls.end(), c.images.begin(), c.images.end());
        EXPECT_EQ(textAreaTwips(l, l.controls.front()), c.area);
    }

    // Painted: a name with a word that would reach into the picture at its
    // own size leaves an empty picture box blank, and is drawn beside it.
    l.controls = {textControl(QStringLiteral("Lady Araminta Featherstonehaughs"), 113, 1361, 3062, 907, 15, true, true),
                  imageControl(2948, 340, 1701, 1417)};
    const QImage image = renderLayoutImage(l, 300);
    image.save(QDir(testOutputDir(QStringLiteral("print"))).filePath(QStringLiteral("text-beside-picture.png")));
    // Counts dark pixels within a rectangle in twips. The image control carries no picture, so
    // whatever is dark in its place comes from the text.
    auto dark = [&](const QRectF& twips) {
        int n = 0;
        for (int y = int(twipsToDots(twips.top(), 300)); y < int(twipsToDots(twips.bottom(), 300)); ++y)
            for (int x = int(twipsToDots(twips.left(), 300)); x < int(twipsToDots(twips.right(), 300)); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    // The strip is the overlap, from the photo's left edge at 2948 to the box's right edge at
    // 3175. It is checked over the full height of the box, although the photo ends at 1757,
    // because the text area is narrowed for all its lines.
    EXPECT_EQ(dark(QRectF(2948, 1361, 227, 907)), 0) << "the name runs under the picture";
    EXPECT_GT(dark(QRectF(113, 1361, 2835, 907)), 0);
}

// ---- layout files ---------------------------------------------------------------

namespace {

QByteArray pngBytes(int w, int h)
{
    // A single colour compresses to very little, so even a picture with an oversized side stays a
    // small piece of the layout file and does not run into the file's own size limit.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(LayoutFile, ReadsTheSubsetAndPassesOverTheRest)
{
    // Each odd value has its check below: a type with a prefix, a fraction in Top, a negative and
    // a non-numeric size, a DataField that is an expression, and scripts both inside a control and
    // beside the sections.
    const QByteArray xml = R"xml(<?xml version="1.0"?>
<AnyRoot PrintWidth="4762" Unknown="x">
  <Sections>
    <Section Type="PageHeader"><Control Type="x.Label" Name="lblHeader" Caption="not on the badge" Width="10" Height="10"/></Section>
    <Section Type="Detail" Name="Detail" Height="3855">
      <Control Type="x.Field" Name="txtVisitorName" Left="113" Top="1361.4" Width="3062" Height="907"
               Style="font-family: 'Arial'; font-size: 14pt; font-weight: bold; text-align: center; vertical-align: middle; color: #ff0000"/>
      <Control Type="Field" Name="txtVT" DataField="VTIndicator" Left="1" Top="2" Width="3" Height="4" WordWrap="0"/>
      <Control Type="TextBox" Name="txtSum" DataField="=Sum(BadgeID)" Text="" Width="30" Height="40"/>
      <Control Type="Label" Name="lblHostedBy" Caption="Hosted By" Visible="False" Width="30" Height="40"/>
      <Control Type="Barcode" Name="bcBadge" Text="GTOB" Width="-5" Height="abc"/>
      <Control Type="Line" Name="linDivider" Width="30" Height="1"/>
      <Control Type="Shape" Name="shpBadgeBorder" Width="4762" Height="3855"><Script>MsgBox "x"</Script></Control>
    </Section>
  </Sections>
  <Script><![CDATA[ Sub Detail_Format : Kill "C:\x" : End Sub ]]></Script>
</AnyRoot>)xml";
    ReportLayout l;
    QString error;
    LayoutFileReport report;
    ASSERT_TRUE(readLayoutXml(xml, l, &error, &report)) << error.toStdString();
    EXPECT_EQ(l.sectionWidth, 4762);
    EXPECT_EQ(l.sectionHeight, 3855);
    ASSERT_EQ(l.controls.size(), 6u); // the header's label and the line are not on the badge
    // Two of the eight controls are left out but only one is counted here. The two scripts are the
    // one inside the shape and the one at the end.
    EXPECT_EQ(report.ignoredControls, 1);
    EXPECT_EQ(report.ignoredScripts, 2);
    EXPECT_EQ(report.ignoredExpressions, 1);

    const ReportControl* name = l.control(QStringLiteral("txtvisitorname"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->kind, ReportControlKind::Field);
    // Top="1361.4" comes out as the whole number 1361.
    EXPECT_EQ((QList<int>{name->left, name->top, name->width, name->height}), (QList<int>{113, 1361, 3062, 907}));
    EXPECT_EQ(name->font.family, QStringLiteral("Arial"));
    EXPECT_EQ(name->font.pointSize, 14);
    EXPECT_TRUE(name->font.bold);
    EXPECT_EQ(name->alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(name->foreColor, QColor(255, 0, 0));

    EXPECT_EQ(l.control(QStringLiteral("txtVT"))->dataField, QStringLiteral("VTIndicator"));
    EXPECT_FALSE(l.control(QStringLiteral("txtVT"))->wordWrap);
    // A DataField that begins with an equals sign is an expression. It is dropped and counted, not
    // kept as a field name, but the control itself stays in the layout.
    EXPECT_TRUE(l.control(QStringLiteral("txtSum"))->dataField.isEmpty());
    EXPECT_TRUE(l.control(QStringLiteral("txtSum"))->text.isEmpty());
    EXPECT_EQ(l.control(QStringLiteral("lblHostedBy"))->text, QStringLiteral("Hosted By"));
    EXPECT_FALSE(l.control(QStringLiteral("lblHostedBy"))->visible);
    EXPECT_EQ(l.control(QStringLiteral("bcBadge"))->kind, ReportControlKind::Barcode);
    // Both "-5" and "abc" are read as 0, so a size that makes no sense neither fails the file nor
    // gives a negative box.
    EXPECT_EQ(l.control(QStringLiteral("bcBadge"))->width, 0);
    EXPECT_EQ(l.control(QStringLiteral("bcBadge"))->height, 0);
    EXPECT_EQ(l.control(QStringLiteral("shpBadgeBorder"))->kind, ReportControlKind::Shape);
}

TEST(LayoutFile, EmbeddedPicturesInBase64OrHexAndNoneTooLarge)
{
    const QByteArray small = pngBytes(12, 8);
    // One pixel over the limit in width and only 2 high, so it is the length of a side that gets
    // it refused, not its area.
    const QByteArray large = pngBytes(kLayoutPictureMaxSide + 1, 2);
    const QByteArray xml = "<r>"
                           "<Control Type=\"Image\" Name=\"a\" Width=\"9\" Height=\"9\"><Picture>"
        + small.toBase64() + "</Picture></Control>"
                             "<Control Type=\"Image\" Name=\"b\" Width=\"9\" Height=\"9\" Picture=\""
        + small.toHex().toUpper() + "\"/>"
                                    "<Control Type=\"Image\" Name=\"c\" Width=\"9\" Height=\"9\" Picture=\""
        + large.toBase64() + "\"/>"
                             "<Control Type=\"Image\" Name=\"d\" Width=\"9\" Height=\"9\" Picture=\"not a picture\"/>"
                             "</r>";
    ReportLayout l;
    QString error;
    ASSERT_TRUE(readLayoutXml(xml, l, &error)) << error.toStdString();
    // The picture is read from a child element for a and from an attribute for b. Hex digits are
    // also valid base64 characters, so the right size for b shows that the reader told the two
    // apart.
    EXPECT_EQ(l.control(QStringLiteral("a"))->picture.size(), QSize(12, 8));
    EXPECT_EQ(l.control(QStringLiteral("b"))->picture.size(), QSize(12, 8));
    // A picture that is too large or cannot be decoded costs only the picture: the file is still
    // read and the control is there with a null image.
    EXPECT_TRUE(l.control(QStringLiteral("c"))->picture.isNull());
    EXPECT_TRUE(l.control(QStringLiteral("d"))->picture.isNull());
}

// A label inside `levels` nested elements (the root counted), well under
// the size limit even at 100,000 levels.
QByteArray nested(int levels)
{
    QByteArray xml;
    // An opening and a closing tag take 3 + 4 = 7 bytes a level, and the 64 covers the control.
    // 100,000 levels are thus about 700,000 bytes, so the depth is what refuses them and not the
    // size.
    xml.reserve(qsizetype(levels) * 7 + 64);
    // Starts at 1 because the control is itself the innermost level: nested(1) is the control
    // alone, nested(64) has 63 elements around it.
    for (int i = 1; i < levels; ++i)
        xml += "<a>";
    xml += "<Control Type=\"Label\" Name=\"x\" Width=\"1\" Height=\"1\"/>";
    for (int i = 1; i < levels; ++i)
        xml += "</a>";
    return xml;
}

TEST(LayoutFile, NestingIsReadUpToTheLimit)
{
    ReportLayout l;
    QString error;
    ASSERT_TRUE(readLayoutXml(nested(kLayoutMaxDepth), l, &error)) << error.toStdString();
    ASSERT_EQ(l.controls.size(), 1u);
    EXPECT_EQ(l.controls.front().name, QStringLiteral("x"));
}

TEST(LayoutFile, RefusesWithAReasonAndKeepsTheLayoutItHad)
{
    // Expanded, the entity would be only 10 times 10 characters. The file is refused for declaring
    // a document type at all, not for how far it grows.
    const QByteArray bomb = R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>
<r><Control Type="Label" Name="x" Caption="&b;" Width="1" Height="1"/></r>)";
    const QByteArray external = R"(<?xml version="1.0"?>
<!DOCTYPE r SYSTEM "file:///etc/passwd"><r><Control Type="Label" Name="x" Width="1" Height="1"/></r>)";
    QByteArray huge = "<r><Control Type=\"Label\" Name=\"x\" Width=\"1\" Height=\"1\"/>";
    // The spaces alone reach the limit, so the tags around them push the file past it. Blanks
    // between elements are valid XML, which leaves the size as the only ground for refusal.
    huge += QByteArray(int(kLayoutFileMaxBytes), ' ');
    huge += "</r>";
    const struct {
        const char* what;
        QByteArray xml;
        const char* reason;
    } cases[] = {
        {"nested 100,000 levels deep", nested(100000), "more than 64 levels"},
        {"nested one level past the limit", nested(kLayoutMaxDepth + 1), "more than 64 levels"},
        {"entity declarations", bomb, "document type declaration"},
        {"an external document type", external, "document type declaration"},
        {"over 1 MB", huge, "larger than 1 MB"},
        {"not well formed", "<r><Control Type=\"Label\" Name=\"x\"></r>", "line 1"},
        {"no controls", "<r><Section Type=\"Detail\"/></r>", "no controls"},
        {"empty", "", "Not a layout file"},
        {"not XML", "MZ\x90\x00\x03", "Not a layout file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The layout starts with two controls, a count no input here would produce. Finding two
        // afterwards shows that a failed read leaves the caller's controls alone, even when it
        // fails after a control has been met.
        ReportLayout l;
        l.name = QStringLiteral("kept");
        l.controls.resize(2);
        QString error;
        EXPECT_FALSE(readLayoutXml(c.xml, l, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_EQ(l.controls.size(), 2u);
    }
}

TEST(LayoutFile, AFileIsReadUpToTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.rpx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<r><Control Type=\"Label\" Name=\"x\" Width=\"1\" Height=\"1\"/>");
    f.write(QByteArray(int(kLayoutFileMaxBytes), ' '));
    f.write("</r>");
    // Closing writes out what is still buffered, so the reader finds the file at its full length.
    f.close();
    ReportLayout l;
    QString error;
    EXPECT_FALSE(readLayoutFile(path, l, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("1 MB")));
    // The same error string is used again, and startsWith shows that the new reason replaces the
    // earlier one rather than being added to it.
    EXPECT_FALSE(readLayoutFile(dir.filePath(QStringLiteral("missing.rpx")), l, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open the layout file")));
}
