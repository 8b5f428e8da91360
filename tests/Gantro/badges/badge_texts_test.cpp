// The texts a badge carries, from a badge record given as a plain row: the
// barcode text, the name, host and validity texts in both regions, the
// set-up each layout makes before its first badge, and long names printed
// whole inside their fields (PDFs and pictures in build/test-output/badges).

#include "Gantro/badges/GantroBadgeLayouts.h"
#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "base/mdlWyADOUtils.h"
#include "platform/print/LayoutFile.h"
#include "platform/print/Printer.h"
#include "platform/print/ReportLayout.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Regional.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mdlGantroBadges;
using mdlGantroCommon::CurrentSettings;
using vb::Value;

namespace {

// A badge record: columns by name, letter case aside; an unknown column
// raises 3265 as a recordset's field does.
class Row : public ado::RowFields {
public:
    // Names are lowercased on the way in, and insert replaces, so two columns that differ only in
    // letter case end up as one with the later value.
    Row(std::initializer_list<std::pair<const char*, Value>> values)
    {
        for (const auto& [k, v] : values)
            values_.insert(QString::fromLatin1(k).toLower(), v);
    }
    bool hasField(const QString& name) const override { return values_.contains(name.toLower()); }
    Value fieldValue(const QString& name) const override
    {
        // Without this check the hash would hand back a default Value for an absent key, and a
        // missing column would look like one that is merely empty.
        if (!hasField(name))
            throw vb::RuntimeError(3265, QStringLiteral("Item cannot be found in the collection corresponding to "
                                                        "the requested name or ordinal."));
        return values_.value(name.toLower());
    }
    // Adds the column when it is not there yet, where reading an unknown one raises an error.
    void setFieldValue(const QString& name, const Value& v) override { values_.insert(name.toLower(), v); }

private:
    QHash<QString, Value> values_;
};

// Hour and minute default to midnight and seconds are always zero, so day(2024, 3, 8) is the very
// start of 8 March.
Value day(int y, int m, int d, int h = 0, int mi = 0)
{
    return Value(vb::makeDate(y, m, d, h, mi, 0));
}

// Each test starts from the same ground: settings reset, installation 45, region 1, a fixed clock
// and a connection that is never opened. The expected texts rely on it: the barcode suffix -000045
// comes from the installation, and 17Dec26 from the clock wherever a record lacks a date.
class BadgeTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset has to come first; done after the two assignments, it would undo them.
        mdlGantroCommon::GlobalsResetForTests();
        CurrentSettings.InstallationSiteID = 45;
        CurrentSettings.Region = 1;
    }
    // Margins, region or badge format changed by a test would otherwise carry over into whatever
    // runs next in the same process.
    void TearDown() override { mdlGantroCommon::GlobalsResetForTests(); }

    // The filled copy of a layout for one record.
    print::ReportLayout format(BadgeLayoutKind kind, const Row& row)
    {
        BadgeReport report(kind);
        // The start step runs before any badge is formatted. It is EXPECT because the ASSERT
        // macros return without a value and cannot be used in a function that returns a layout.
        EXPECT_TRUE(report.ActiveReport_ReportStart());
        return report.Detail_Format(connection, row);
    }
    // The marker for an absent control keeps it apart from a control with no text. An expected
    // empty string therefore proves that the control exists and was left blank.
    static QString text(const print::ReportLayout& l, const char* name)
    {
        const print::ReportControl* c = l.control(QString::fromLatin1(name));
        return c ? c->text : QStringLiteral("<no control>");
    }

    // Collects the prompts raised during a test, so that a test can demand silence or exactly one
    // message.
    ui::PromptRecorder prompts;
    // Thursday 17 December 2026.
    ui::ScopedFixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 30))};
    mdlWyADOUtils::ADOConnectionInfo connection; // not open: no finished visits are read
};

// A host or function id of 0 becomes a null column, and FunctionName turns null along with FuncID.
// HostName stays "Bob Jones" even without a HostID, so a layout that printed the name without
// looking at the id would fail the host cases.
Row visitRow(Value validFrom, Value expiresAt, bool employee = false, qint32 hostId = 7, qint32 funcId = 0,
             const char* mode = "VISIT")
{
    return Row{{"BadgeID", Value(123)},
               {"VisitorID", Value(9)},
               {"VisitorName", Value("Ann Smith")},
               {"CompanyName", Value("Acme Engineering")},
               {"IsEmployee", Value(employee ? -1 : 0)},
               {"Mode", Value(mode)},
               {"HostID", hostId ? Value(hostId) : Value::null()},
               {"HostName", Value("Bob Jones")},
               {"FuncID", funcId ? Value(funcId) : Value::null()},
               {"FunctionName", funcId ? Value("Fire Drill") : Value::null()},
               {"VTIndicator", Value("V")},
               {"VTName", Value("Visitor")},
               {"ValidFrom", validFrom},
               {"ExpiresAt", expiresAt}};
}

} // namespace

TEST_F(BadgeTexts, BarcodeTextIsSixDigitsOrMoreOfBadgeAndInstallation)
{
    // Both numbers are padded with zeros to six digits but never cut: 123 becomes 000123, while
    // 1000000 keeps all seven. Badge 0 is an ordinary number here and still gives a full text.
    const struct {
        qint32 badge, installation;
        const char* text;
    } cases[] = {
        {123, 45, "GTOB000123-000045"},
        {1000000, 2, "GTOB1000000-000002"},
        {0, 1, "GTOB000000-000001"},
    };
    for (const auto& c : cases) {
        // Only the badge number is passed in; the half after the hyphen is read from the settings,
        // so it must be set before the call.
        CurrentSettings.InstallationSiteID = c.installation;
        EXPECT_EQ(mdlGantroCommon::RPTBadgeBarcodeText(Value(c.badge)), QString::fromLatin1(c.text));
    }
}

TEST_F(BadgeTexts, ValidityAndExpiryInBothRegionsWhateverTheLocale)
{
    // A German desk still prints the English month names.
    vb::ScopedRegionalLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The label depends on whole days, not times: 09:15 to 23:59 on 5 March is one day, giving
    // "Valid FOR" in region 1 and "Valid THRU" in region 2. A later end day gives "Valid FROM" in
    // both. A null start or expiry counts as the clock's day, so a badge from 16 December without
    // expiry runs to 17Dec26. An end before the start is labelled like a single day, yet both
    // dates print as they are.
    const struct {
        const char* what;
        int region;
        Value from, expires;
        const char* label;
        const char* validDate;
        const char* expiry;
    } cases[] = {
        {"one day, UK", 1, day(2024, 3, 5, 9, 15), day(2024, 3, 5, 23, 59), "Valid FOR", "05Mar24", "05Mar24"},
        {"one day, US", 2, day(2024, 3, 5, 9, 15), day(2024, 3, 5, 23, 59), "Valid THRU", "Mar 05,24", "Mar 05,24"},
        {"several days", 1, day(2024, 3, 5), day(2024, 3, 8, 17), "Valid FROM", "05Mar24", "08Mar24"},
        {"several days, US", 2, day(2024, 3, 5), day(2024, 3, 8, 17), "Valid FROM", "Mar 05,24", "Mar 08,24"},
        {"no expiry: today is the end", 1, day(2026, 12, 16), Value::null(), "Valid FROM", "16Dec26", "17Dec26"},
        {"no expiry, starts today", 1, day(2026, 12, 17, 8), Value::null(), "Valid FOR", "17Dec26", "17Dec26"},
        {"no start: today", 1, Value::null(), day(2026, 12, 19), "Valid FROM", "17Dec26", "19Dec26"},
        {"ends before it starts", 1, day(2024, 3, 8), day(2024, 3, 5), "Valid FOR", "08Mar24", "05Mar24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentSettings.Region = c.region;
        const print::ReportLayout badge = format(BadgeLayoutA, visitRow(c.from, c.expires));
        EXPECT_EQ(text(badge, "lblValidFor"), QString::fromLatin1(c.label));
        EXPECT_EQ(text(badge, "txtValidForDate"), QString::fromUtf8(c.validDate));
        EXPECT_EQ(text(badge, "txtExpiryDate"), QString::fromUtf8(c.expiry));
        // This caption is the same for every row of the table, whatever the region or the length
        // of stay.
        EXPECT_EQ(text(badge, "lblExpiryDate"), QStringLiteral("Expiry Date"));
    }
}

TEST_F(BadgeTexts, NamesAndHostOfVisitorsAndEmployees)
{
    // For a visitor the host wins over the function, which fills the host field only when HostID
    // is null, and then without the "Hosted By" label. An employee's badge drops the company and
    // the label and never shows the host: with host 7 and function 3 it prints "Fire Drill", with
    // host 7 alone it prints nothing.
    const struct {
        const char* what;
        bool employee;
        qint32 host, function;
        const char* company;
        const char* hostLabel;
        const char* hostField;
    } cases[] = {
        {"visitor with host", false, 7, 0, "Acme Engineering", "Hosted By", "Bob Jones"},
        {"visitor with host and function", false, 7, 3, "Acme Engineering", "Hosted By", "Bob Jones"},
        {"visitor with a function only", false, 0, 3, "Acme Engineering", "", "Fire Drill"},
        {"visitor with neither", false, 0, 0, "Acme Engineering", "", ""},
        {"employee with host and function", true, 7, 3, "", "", "Fire Drill"},
        {"employee without function", true, 7, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const print::ReportLayout badge =
            format(BadgeLayoutA, visitRow(day(2026, 12, 17), day(2026, 12, 17, 23), c.employee, c.host, c.function));
        EXPECT_EQ(text(badge, "txtVisitorName"), QStringLiteral("Ann Smith"));
        EXPECT_EQ(text(badge, "txtCompanyName"), QString::fromLatin1(c.company));
        EXPECT_EQ(text(badge, "lblHostedBy"), QString::fromLatin1(c.hostLabel));
        EXPECT_EQ(text(badge, "txtHostName"), QString::fromLatin1(c.hostField));
        EXPECT_EQ(text(badge, "txtVT"), QStringLiteral("V"));
        EXPECT_EQ(text(badge, "txtVTName"), QStringLiteral("Visitor"));
        EXPECT_EQ(text(badge, "bcBadge"), QStringLiteral("GTOB000123-000045"));
    }
}

TEST_F(BadgeTexts, EmpLeavesHostValidityAndExpiryOut)
{
    // The record does have a host, a function and a start date, so the absence of those fields
    // below is due to the layout and not to missing data.
    const print::ReportLayout badge = format(BadgeLayoutEMP, visitRow(day(2026, 12, 17), Value::null(), true, 7, 3));
    EXPECT_EQ(text(badge, "txtVisitorName"), QStringLiteral("Ann Smith"));
    EXPECT_EQ(text(badge, "txtCompanyName"), QString());
    EXPECT_EQ(text(badge, "bcBadge"), QStringLiteral("GTOB000123-000045"));
    // Asks for the control itself, since these must not exist at all, which is a stronger demand
    // than an empty text.
    for (const char* absent : {"lblHostedBy", "txtHostName", "lblValidFor", "txtValidForDate", "txtExpiryDate"})
        EXPECT_EQ(badge.control(QString::fromLatin1(absent)), nullptr) << absent;
}

TEST_F(BadgeTexts, AMissingColumnOrControlSkipsThatStepAlone)
{
    // No HostID column and no company field: the rest of the badge is filled,
    // silently.
    Row row = visitRow(day(2024, 3, 5), day(2024, 3, 5));
    // More than HostID is left out: the host name, function, mode and visitor type columns are
    // absent too. CompanyName does have a value, but its control is removed below, so the two
    // kinds of gap are tried in one badge.
    Row partial{{"BadgeID", Value(5)}, {"VisitorName", Value("Ann Smith")}, {"IsEmployee", Value(0)},
                {"CompanyName", Value("Acme")}, {"ValidFrom", day(2024, 3, 5)}, {"ExpiresAt", day(2024, 3, 5)}};
    // Built here and not through format(), because the layout has to be altered between
    // construction and the start step, and the badge id is wanted back.
    BadgeReport report(BadgeLayoutCustom);
    auto& controls = report.layout().controls;
    // remove_if only moves the controls to keep to the front; erase then drops the leftover tail.
    // As controls is a reference, the report's own layout is changed.
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [](const print::ReportControl& c) { return c.name == u"txtCompanyName"; }),
                   controls.end());
    ASSERT_TRUE(report.ActiveReport_ReportStart());
    // Starts at 0 so that the 5 expected below can only have been written by Detail_Format.
    qint32 badgeId = 0;
    const print::ReportLayout badge = report.Detail_Format(connection, partial, &badgeId);
    EXPECT_EQ(badgeId, 5);
    EXPECT_EQ(text(badge, "txtHostName"), QString());
    EXPECT_EQ(text(badge, "lblValidFor"), QStringLiteral("Valid FOR"));
    EXPECT_EQ(text(badge, "bcBadge"), QStringLiteral("GTOB000005-000045"));
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_F(BadgeTexts, ReportStartSetsMarginsAndFailsWithoutBarcodeOrCompanyPicture)
{
    // Set before the report is created and started, since the margins checked below are worked out
    // with these adjustments in place.
    CurrentSettings.AdjustX = -3;
    CurrentSettings.AdjustY = 4;
    BadgeReport a(BadgeLayoutA);
    ASSERT_TRUE(a.ActiveReport_ReportStart());
    // Margins are in twips, 1440 to the inch: 7 × 1440 / 25.4 = 396.85, rounded to 397, and 26 mm
    // likewise gives 1474.02, rounded to 1474.
    EXPECT_EQ(a.pageSettings().marginLeft, 397);  // 7 mm
    EXPECT_EQ(a.pageSettings().marginTop, 1474);  // 26 mm
    EXPECT_EQ(a.pageSettings().paperSize, print::kPrinterPaper);
    EXPECT_EQ(prompts.count(), 0u);

    // Each row takes one required control away. Only Label in the last column changes the
    // control's kind; with Barcode or Image the kind stays as it is and the control is renamed, so
    // a search by name no longer finds it.
    const struct {
        BadgeLayoutKind kind;
        const char* removed;
        print::ReportControlKind replacement;
    } cases[] = {
        {BadgeLayoutA, "bcBadge", print::ReportControlKind::Barcode},
        {BadgeLayoutEMP, "imgCompany", print::ReportControlKind::Image},
        {BadgeLayoutCustom, "bcBadge", print::ReportControlKind::Barcode},
        {BadgeLayoutCustom, "bcBadge", print::ReportControlKind::Label}, // a label named bcBadge is no barcode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        // The recorder lives as long as the test, so without clearing it the count of exactly one
        // prompt would hold for the first row only.
        prompts.clear();
        BadgeReport report(c.kind);
        // Points into the report's own layout, so the change made through it is what the start
        // step sees.
        print::ReportControl* control = report.layout().control(QString::fromLatin1(c.removed));
        ASSERT_NE(control, nullptr);
        if (c.replacement == print::ReportControlKind::Label)
            control->kind = c.replacement;
        else
            control->name = QStringLiteral("renamed");
        // A refused start shows in two ways: the false result, and a single prompt titled with the
        // method's name.
        EXPECT_FALSE(report.ActiveReport_ReportStart());
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().title, QStringLiteral("ActiveReport_ReportStart"));
    }
}

TEST_F(BadgeTexts, TheSampleLayoutFileCarriesEveryControlTheTextsFill)
{
    BadgeReport report(BadgeLayoutCustom);
    // Loaded before the start step, so that its check for the barcode and company picture runs on
    // the controls from the file. The path is a string literal macro that the build must define.
    report.LoadLayout(QStringLiteral(GANTRO_SAMPLE_LAYOUT));
    ASSERT_TRUE(report.ActiveReport_ReportStart());
    // EXPECT and not ASSERT, so that one run lists every control the file lacks.
    for (const char* name : {"imgCompany", "bcBadge", "txtVisitorName", "txtCompanyName", "lblHostedBy", "txtHostName",
                             "lblValidFor", "txtValidForDate", "txtExpiryDate", "imgVisitor", "txtVT", "txtVTName"})
        EXPECT_NE(report.layout().control(QString::fromLatin1(name)), nullptr) << name;
    const print::ReportLayout badge = report.Detail_Format(connection, visitRow(day(2024, 3, 5), day(2024, 3, 7)));
    EXPECT_EQ(text(badge, "txtPrinted"), QString()); // a bound expression stays empty
    EXPECT_EQ(text(badge, "lblTitle"), QStringLiteral("VISITOR"));
    EXPECT_FALSE(badge.control(QStringLiteral("imgMark"))->picture.isNull());
}

TEST_F(BadgeTexts, TheQueryOfEachModeNamesItsViewKeyAndModeText)
{
    // Ends in a comma and a space because the mode text follows as the last column.
    const QString columns = QStringLiteral(
        "SELECT BadgeID, VisitorID, VisitorName, CompanyName, DateIn, HostID, HostName, FuncID, FunctionName, VTID, "
        "VTIndicator, VTName, IsEmployee, ValidFrom, ExpiresAt, ");
    // Modes 1 and 3 read the same view and differ in the key column, while mode 2 has a view of
    // its own. Formats 0 and 1 share the explicit column list and format 2 selects everything. A
    // mode outside 1 to 3 gives an empty query, even with format 2.
    const struct {
        qint32 mode, format;
        QString query;
    } cases[] = {
        {1, 0, columns + "'VISIT' AS Mode\r\nFROM vwBadge\r\nWHERE (VisitID=17)"},
        {2, 1, columns + "'BOOKING' AS Mode\r\nFROM vwBadgeByBooking\r\nWHERE (BookingID=17)"},
        {3, 0, columns + "'BADGE' AS Mode\r\nFROM vwBadge\r\nWHERE (BadgeID=17)"},
        {1, 2, "SELECT *, 'VISIT' AS Mode\r\nFROM vwBadge\r\nWHERE (VisitID=17)"},
        {0, 0, QString()},
        {4, 2, QString()},
    };
    for (const auto& c : cases) {
        CurrentSettings.BadgeFormat = c.format;
        // The whole text is compared, so spacing and the CR LF line breaks count as well.
        EXPECT_EQ(BadgeReportQuery(17, c.mode), c.query) << c.mode;
    }
}

namespace {

// A word pdftotext found, with its box in points from the page's top left.
struct PdfWord {
    QString text;
    QRectF box;
};

// Has pdftotext write its word boxes to standard output (the final "-") and picks them out by
// pattern. If the tool cannot be started the output is empty and so is the list, which the caller
// checks before it looks at single words.
std::vector<PdfWord> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The raw string needs its own delimiter, re, because the pattern contains a bracket followed
    // by a quote, which would end a plain one. [^<]* is enough for the word, as a literal < is
    // escaped in the output.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        // The company name contains apostrophes, as in "d'Aviation", which would not match in
        // escaped form.
        text.replace(QStringLiteral("&apos;"), QStringLiteral("'")).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        // Ampersands come last: done first, "&amp;#39;" would turn into "&#39;" and then wrongly
        // into an apostrophe.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // Built from two corner points, since the output gives minimum and maximum coordinates and
        // not a width and height.
        words.push_back({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// A control's place on the printed page, in points.
QRectF placeOnPage(const print::ReportLayout& l, const char* name, const print::PageSettings& page)
{
    const print::ReportControl* c = l.control(QString::fromLatin1(name));
    // Control positions are relative to the margins and everything is in twips, 20 to the point,
    // so a left margin of 397 alone shifts a control by 19.85 points. The result has the same
    // origin and unit as the word boxes and can be compared with them directly. An absent control
    // gives an empty rectangle.
    return c ? QRectF((page.marginLeft + c->left) / 20.0, (page.marginTop + c->top) / 20.0, c->width / 20.0,
                      c->height / 20.0)
             : QRectF();
}

} // namespace

TEST_F(BadgeTexts, LongNamesArePrintedWholeInsideTheirFieldsAndBesideThePhoto)
{
    // A name of four lines at the field's own size, its last word the
    // longest, and a company name twice as long as its field.
    const QString visitor = QStringLiteral("Sir Bartholomew Algernon Fitzroy Montmorency Featherstonehaugh");
    const QString company = QStringLiteral("Soci\u00e9t\u00e9 Nationale d'\u00c9tudes et de Fabrication de Moteurs "
                                           "d'Aviation");
    Row row = visitRow(day(2026, 12, 17), day(2026, 12, 17, 23));
    // Replaces the short name from visitRow; the lowercased key makes it the same column.
    row.setFieldValue(QStringLiteral("VisitorName"), Value(visitor));
    row.setFieldValue(QStringLiteral("CompanyName"), Value(company));
    // Half a point of slack: pdftotext boxes a word by its font's ascent and
    // descent, which the PDF states in whole thousandths of an em.
    constexpr double slack = 0.5;
    const struct {
        BadgeLayoutKind kind;
        const char* name;
    } layouts[] = {{BadgeLayoutA, "A"}, {BadgeLayoutEMP, "EMP"}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        BadgeReport report(l.kind);
        ASSERT_TRUE(report.ActiveReport_ReportStart());
        // Not const, because the pictures are put into this filled copy before it is printed.
        print::ReportLayout badge = report.Detail_Format(connection, row);
        // Stand-ins for the pictures a data folder would give.
        for (const char* image : {"imgVisitor", "imgCompany"}) {
            QImage picture(200, 160, QImage::Format_RGB32);
            picture.fill(QColor(200, 200, 200));
            badge.control(QString::fromLatin1(image))->picture = picture;
        }
        const QString pdf = QDir(testOutputDir(QStringLiteral("badges")))
                                .filePath(QStringLiteral("long-names-%1.pdf").arg(QLatin1String(l.name)));
        print::ReportDocument document({badge});
        ASSERT_EQ(print::renderPdf(document, report.pageSettings(), pdf), 1);
        QProcess png;
        // Draws the top left corner of the page for looking at; no expectation reads it. At 200
        // dpi the crop of 800 by 760 pixels covers 4 by 3.8 inches. The last argument is the PDF
        // path without its four-character ending, to which pdftoppm adds .png, so long-names-A.pdf
        // gets long-names-A.png beside it.
        png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), QStringLiteral("-x"), QStringLiteral("0"),
                                               QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"),
                                               QStringLiteral("800"), QStringLiteral("-H"), QStringLiteral("760"), pdf,
                                               pdf.left(pdf.size() - 4)});
        png.waitForFinished(30000);

        const std::vector<PdfWord> words = pdfWords(pdf);
        ASSERT_FALSE(words.empty()) << "pdftotext found no words";
        // Taken with the same page settings as the PDF, or the margins would not match the printed
        // words.
        const QRectF photo = placeOnPage(badge, "imgVisitor", report.pageSettings());
        const struct {
            const char* field;
            QString text;
        } fields[] = {{"txtVisitorName", visitor}, {"txtCompanyName", company}};
        for (const auto& f : fields) {
            SCOPED_TRACE(f.field);
            const QRectF box = placeOnPage(badge, f.field, report.pageSettings());
            // Grown by the slack on all four sides, so a box from 100 to 200 points accepts a word
            // from 99.5 to 200.5.
            const QRectF inside = box.adjusted(-slack, -slack, slack, slack);
            // Every word of the text is there, whole, in the field's box.
            const QStringList expectedWords = f.text.split(QLatin1Char(' '));
            for (const QString& expected : expectedWords) {
                // Text and place must match in the same word. A name broken across two lines comes
                // out as two shorter words, and neither equals the expected one.
                const bool found = std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
                    return w.text == expected && inside.contains(w.box);
                });
                EXPECT_TRUE(found) << expected.toStdString();
            }
            // None of them runs past the box or under the photo (a word of
            // the field next door may reach into this box by its ascent).
            for (const PdfWord& w : words) {
                // Complements the search above, which is content with one match: "de" occurs twice
                // in the company name, and here each occurrence that touches the field is checked.
                if (!w.box.intersects(box) || !expectedWords.contains(w.text))
                    continue;
                EXPECT_TRUE(inside.contains(w.box)) << w.text.toStdString() << " runs out of its box";
                // The photo is shrunk by the slack, so a word that merely touches its edge does
                // not count as running under it.
                EXPECT_FALSE(w.box.intersects(photo.adjusted(slack, slack, -slack, -slack)))
                    << w.text.toStdString() << " runs under the photo";
            }
        }
    }
}
