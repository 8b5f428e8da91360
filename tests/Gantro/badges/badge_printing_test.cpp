// Badge printing on a real data file: the modes, the layout chosen by the
// machine and the visit type, the booking's badge, the badges rendered to
// pictures and PDF and read back by a barcode decoder, and the failures that
// must neither print nor mark a badge. The same body runs on PostgreSQL from
// tests/Gantro/badges/pg/.

#include "tests/entities/EntityDbFixture.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThrowAwayPrintServer.h"
#include "tests/Gantro/badges/ChildRun.h"

#include "Gantro/badges/GantroBadgeLayouts.h"
#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/print/Barcode.h"
#include "platform/print/Printer.h"
#include "platform/print/ReportLayout.h"
#include "platform/vb/Format.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace mdlGantroBadges;
using mdlGantroCommon::CurrentSettings;
using vb::Value;

namespace {

QStringList scan(const QString& png)
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The first page of a PDF as a picture beside it, at dpi dots an inch.
QString pdfPage(const QString& pdf, int dpi = 300)
{
    const QString base = pdf.left(pdf.size() - 4) + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, base});
    p.waitForFinished(60000);
    return base + QStringLiteral(".png");
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The box around the dark dots of a picture (grey below 200), within the
// given part of it (the whole picture when none); null when there are none.
QRect inkBox(const QImage& picture, QRect within = QRect())
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    within = within.isNull() ? grey.rect() : within.intersected(grey.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = within.left(); x <= within.right(); ++x) {
            if (line[x] < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The narrowest dark run along a row of a picture, in dots.
int narrowestRun(const QImage& picture, int y)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const uchar* line = grey.constScanLine(y);
    int narrowest = INT_MAX, run = 0;
    for (int x = 0; x <= grey.width(); ++x) {
        if (x < grey.width() && line[x] < 128) {
            ++run;
        } else if (run > 0) {
            narrowest = std::min(narrowest, run);
            run = 0;
        }
    }
    return narrowest == INT_MAX ? 0 : narrowest;
}

// The characters printed in a part of a picture: its blobs of dark dots
// (grey below 128, touching across corners too) no taller than maxHeight,
// which leaves a barcode's bars out. Every character of a badge number is
// one blob.
int glyphsIn(const QImage& picture, const QRect& part, int maxHeight)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const QRect within = part.intersected(grey.rect());
    std::vector<char> seen(std::size_t(grey.width()) * grey.height(), 0);
    auto dark = [&](int x, int y) { return within.contains(x, y) && grey.constScanLine(y)[x] < 128; };
    int glyphs = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!dark(x, y) || seen[std::size_t(y) * grey.width() + x])
                continue;
            int top = y, bottom = y;
            std::vector<QPoint> stack{QPoint(x, y)};
            seen[std::size_t(y) * grey.width() + x] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        if (dark(nx, ny) && !seen[std::size_t(ny) * grey.width() + nx]) {
                            seen[std::size_t(ny) * grey.width() + nx] = 1;
                            stack.emplace_back(nx, ny);
                        }
                    }
                }
            }
            if (bottom - top + 1 <= maxHeight)
                ++glyphs;
        }
    }
    return glyphs;
}

// A rectangle of a badge (twips) on a page printed at dpi with the badge's
// top left corner leftMM and topMM from the paper's, shrunk by a dot all
// round so that nothing of a neighbouring field's box is in it.
QRect dotsOnPage(const QRectF& twips, double leftMM, double topMM, int dpi)
{
    const double dotsPerTwip = dpi / 1440.0, dotsPerMM = dpi / 25.4;
    const QPointF origin(leftMM * dotsPerMM, topMM * dotsPerMM);
    return QRect(QPoint(int(std::ceil(origin.x() + twips.left() * dotsPerTwip)) + 1,
                        int(std::ceil(origin.y() + twips.top() * dotsPerTwip)) + 1),
                 QPoint(int(std::floor(origin.x() + twips.right() * dotsPerTwip)) - 1,
                        int(std::floor(origin.y() + twips.bottom() * dotsPerTwip)) - 1));
}

// The size of a PDF's first page, in points.
[[maybe_unused]] QSizeF pdfPageSize(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString engineName()
{
#ifdef GANTRO_TEST_POSTGRESQL
    return QStringLiteral("pg");
#else
    return QStringLiteral("sqlite");
#endif
}

} // namespace

class BadgePrintTest : public EntityDbFixture {
protected:
    void SetUp() override
    {
        EntityDbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ui::setProgramTitle(QStringLiteral("Gantro"));
        // The operator was accepted when the program started.
        mdlGantroCommon::CurrentUserSecurity.Valid = true;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("RPXFiles")));
        CurrentSettings.DataPath = folder.path() + QLatin1Char('/');
        // The stock pictures: the company logo and the default visitor.
        QString pictureError;
        ASSERT_TRUE(mdlGTAppsPictureUtils::PicStockPicturesCreate(folder.path(), nullptr, &pictureError))
            << pictureError.toStdString();
        mdlGantroCommon::PicCacheDirSet(folder.path());
        CurrentSettings.InstallationSiteID = 45;
        CurrentSettings.Region = 1;
        CurrentSettings.BadgeFormat = BadgeLayoutA;
        CurrentSettings.BadgesDeviceName = QStringLiteral("<Default>");
        printer.setOutputFolder(outputFolder());

        sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('Acme Engineering')"));
        acme = lastKey(QStringLiteral("CompanyID"), QStringLiteral("Companies"));
        ann = addVisitor(QStringLiteral("Ann Smith"), acme);
        host = addHost(QStringLiteral("Bob Jones"));
        sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('Fire Drill')"));
        function = lastKey(QStringLiteral("FuncID"), QStringLiteral("Functions"));
        // Visit type 1 names no layout of its own unless a test says so.
        setTypeFormat(QString());
    }
    void TearDown() override
    {
        mdlGantroCommon::GlobalsResetForTests();
        EntityDbFixture::TearDown();
    }

    ScopedShellState shell;

    // Each test prints into a folder of its own: tests run side by side and
    // the recorder numbers its files from 1.
    QString outputFolder() const
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString name = QString::fromLatin1(info->name());
        name = name.left(name.indexOf(QLatin1Char('/')));
        return QDir(testOutputDir(QStringLiteral("badges"))).filePath(engineName() + QLatin1Char('/') + name);
    }
    QString rpx(const QString& name) const { return QDir(folder.path()).filePath(QStringLiteral("RPXFiles/") + name); }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray sample()
    {
        QFile f(QStringLiteral(GANTRO_SAMPLE_LAYOUT));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The sample layout with one control's attributes changed, chosen as the
    // machine's custom layout "changed.rpx".
    void useSampleChanged(const QByteArray& from, const QByteArray& to)
    {
        QByteArray changed = sample();
        ASSERT_TRUE(changed.contains(from));
        changed.replace(from, to);
        write(rpx(QStringLiteral("changed.rpx")), changed);
        CurrentSettings.BadgeFormat = BadgeLayoutCustom;
        CurrentSettings.BadgeRPXFile = QStringLiteral("changed.rpx");
    }
    // The sample's badge barcode 600 twips wide: modules of two dots at 1200
    // dots an inch, none at 300, and no room for the number under the bars
    // at any size still legible. 1200 twips wide: modules of one dot at 300
    // dots an inch and the number drawn smaller, none at 203.
    static constexpr const char* kBarcodeBox = "Name=\"bcBadge\" Left=\"113\" Top=\"2800\" Width=\"4536\"";
    static constexpr const char* kNarrowBarcodeBox = "Name=\"bcBadge\" Left=\"113\" Top=\"2800\" Width=\"600\"";
    static constexpr const char* kBarcodeBoxFor300 = "Name=\"bcBadge\" Left=\"113\" Top=\"2800\" Width=\"1200\"";

    static QString lit(const Value& v) { return QStringLiteral("'") + vb::Format(v, QStringLiteral("yyyy-mm-dd hh:nn:ss")) + QStringLiteral("'"); }

    qint32 addVisitor(const QString& name, qint32 companyId)
    {
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID) VALUES ('%1', %2)").arg(name).arg(companyId));
        return lastKey(QStringLiteral("VisitorID"), QStringLiteral("Visitors"));
    }
    qint32 addHost(const QString& employeeName)
    {
        sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID) VALUES ('%1', 1)").arg(employeeName));
        sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (%1)")
                .arg(lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees"))));
        return lastKey(QStringLiteral("HostID"), QStringLiteral("Hosts"));
    }
    qint32 addBadge(qint32 visitorId, Value from, Value expires, bool expired = false, qint32 vtid = 1)
    {
        sql(QStringLiteral("INSERT INTO Badges (VisitorID, VTID, BadgePrinted, ValidFrom, IsExpired, ExpiresAt, "
                           "ToBeExpired, UsageCount, BadgeSiteID, AlertOnOverStay) VALUES (%1, %2, 0, %3, %4, %5, 0, 0, 1, 0)")
                .arg(visitorId)
                .arg(vtid)
                .arg(lit(from))
                .arg(expired ? -1 : 0)
                .arg(expires.isNull() ? QStringLiteral("NULL") : lit(expires)));
        return lastKey(QStringLiteral("BadgeID"), QStringLiteral("Badges"));
    }
    qint32 addVisit(qint32 badgeId, qint32 hostId, qint32 funcId = 0)
    {
        sql(QStringLiteral("INSERT INTO Visits (BadgeID, DateIn, TimeIn, VisitSiteID, HostID, FuncID) "
                           "VALUES (%1, '2026-12-17 00:00:00', '1899-12-30 09:00:00', 1, %2, %3)")
                .arg(badgeId)
                .arg(hostId ? QString::number(hostId) : QStringLiteral("NULL"))
                .arg(funcId ? QString::number(funcId) : QStringLiteral("NULL")));
        return lastKey(QStringLiteral("VisitID"), QStringLiteral("Visits"));
    }
    qint32 addBooking(qint32 visitorId, qint32 badgeId, const Value& bookedDate = Value(at(2026, 12, 18)))
    {
        sql(QStringLiteral("INSERT INTO Bookings (VisitorID, BadgeID, BookedDate, BookedSiteID, HostID, VTID) "
                           "VALUES (%1, %2, %3, 1, %4, 1)")
                .arg(visitorId)
                .arg(badgeId ? QString::number(badgeId) : QStringLiteral("NULL"))
                .arg(lit(bookedDate))
                .arg(host));
        return lastKey(QStringLiteral("BookingID"), QStringLiteral("Bookings"));
    }
    void setTypeFormat(const QString& format)
    {
        sql(QStringLiteral("UPDATE VisitType SET DefBadgeFormat = '%1' WHERE VTID = 1").arg(format));
    }
    // Ann's one-day badge with a visit hosted by Bob; returns the visit.
    qint32 annVisiting()
    {
        annBadge = addBadge(ann, Value(at(2026, 12, 17, 9)), Value(at(2026, 12, 17, 23, 59, 59)));
        return addVisit(annBadge, host);
    }

    qint32 printed(qint32 badgeId)
    {
        return count(QStringLiteral("SELECT BadgePrinted FROM Badges WHERE BadgeID = %1").arg(badgeId));
    }
    qint32 badgeOf(qint32 bookingId)
    {
        const Value v = scalar(QStringLiteral("SELECT BadgeID FROM Bookings WHERE BookingID = %1").arg(bookingId));
        return v.isNull() ? 0 : vb::CLng(v);
    }
    QString badgeText(qint32 badgeId, const char* column)
    {
        return vb::Format(scalar(QStringLiteral("SELECT %1 FROM Badges WHERE BadgeID = %2").arg(QLatin1String(column)).arg(badgeId)),
                          QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    }
    qint32 badgeCount() { return count(QStringLiteral("SELECT COUNT(*) FROM Badges")); }
    // Every box shown, title and text, for failure messages.
    std::string boxes() const
    {
        QStringList t;
        for (const auto& r : prompts.records())
            t << r.title + QStringLiteral(": ") + r.text;
        return t.join(QStringLiteral(" | ")).toStdString();
    }
    QStringList boxTitles() const
    {
        QStringList t;
        for (const auto& r : prompts.records())
            t << r.title;
        return t;
    }

    bool print(qint32 id, qint32 mode, bool preview = false) { return PrintBadge(conn, id, mode, preview); }

    // The visit's badge is refused with the narrow-barcode warning alone and
    // stays unprinted.
    void expectRefusedForANarrowBarcode(qint32 visit, bool preview)
    {
        prompts.clear();
        EXPECT_FALSE(print(visit, BadgeModeVisit, preview));
        ASSERT_EQ(prompts.count(), 1u) << boxes();
        EXPECT_EQ(prompts.last().text,
                  QStringLiteral("The badge cannot be printed: the barcode 'bcBadge' is too narrow for its text.\r\n\r\n"
                                 "Correct the badge layout, and try again."));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(printed(annBadge), 0);
    }

    QTemporaryDir folder;
    print::PrintRecorder printer;
    qint32 acme = 0, ann = 0, host = 0, function = 0, annBadge = 0;
};

TEST_P(BadgePrintTest, ModesPreviewWithTheirCaptionAndOtherModesPrintNothing)
{
    const qint32 visit = annVisiting();
    const qint32 booking = addBooking(ann, annBadge);
    const struct {
        qint32 mode, id;
        const char* caption;
    } cases[] = {
        {1, visit, "Gantro - Visit Badge Preview"},
        {2, booking, "Gantro - Pre-booked Visit Badge Preview"},
        {3, annBadge, "Gantro - Badge Preview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
        const std::size_t before = printer.records().size();
        EXPECT_TRUE(print(c.id, c.mode, true));
        ASSERT_EQ(printer.records().size(), before + 1);
        const print::PrintRecord& r = printer.records().back();
        EXPECT_EQ(r.kind, print::PrintRecord::Preview);
        EXPECT_EQ(r.settings.previewCaption, QString::fromLatin1(c.caption));
        EXPECT_EQ(r.pageCount, 1);
        EXPECT_TRUE(pdfText(r.pdfFile).contains(QStringLiteral("Ann Smith")));
        EXPECT_NE(printed(annBadge), 0) << "a preview counts as printed";
    }
    EXPECT_TRUE(prompts.records().empty()) << boxes();

    const std::size_t before = printer.records().size();
    for (qint32 mode : {0, 4, -1}) {
        bool preview = false;
        EXPECT_FALSE(PrintBadge(conn, visit, mode, preview));
    }
    EXPECT_EQ(printer.records().size(), before);
    EXPECT_TRUE(prompts.records().empty()) << boxes();
}

TEST_P(BadgePrintTest, LayoutsRenderAndTheBarcodeReadsBackClearOfEveryOtherField)
{
    const qint32 visit = annVisiting();
    write(rpx(QStringLiteral("Sample.rpx")), sample());
    const QString expected = mdlGantroCommon::RPTBadgeBarcodeText(Value(annBadge));
    ASSERT_EQ(expected, QStringLiteral("GTOB%1-000045").arg(annBadge, 6, 10, QLatin1Char('0')));
    const struct {
        BadgeLayoutKind kind;
        const char* name;
    } cases[] = {{BadgeLayoutA, "A"}, {BadgeLayoutEMP, "EMP"}, {BadgeLayoutCustom, "Custom"}};
    // A card printer's 203 dots an inch and an office printer's 300: the bars
    // of every layout land on whole dots of either and read back.
    for (const int dpi : {203, 300}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(dpi);
            CurrentSettings.BadgeFormat = c.kind;
            CurrentSettings.BadgeRPXFile = QStringLiteral("sample.RPX");
            printer.setResolution(QStringLiteral("Reception Desk Printer"), dpi);

            // The filled badge as a picture at the printer's dots.
            BadgeReport report(c.kind);
            if (c.kind == BadgeLayoutCustom)
                report.LoadLayout(BadgeLayoutFileFind(CurrentSettings.BadgeRPXFile));
            ASSERT_TRUE(report.ActiveReport_ReportStart());
            auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, BadgeReportQuery(visit, BadgeModeVisit),
                                                               mdlWyADOUtils::WyADOCursorClientStatic, true);
            ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true));
            const print::ReportLayout badge = report.Detail_Format(conn, *rs);
            const QString png = QDir(testOutputDir(QStringLiteral("badges")))
                                    .filePath(QStringLiteral("badge-%1-%2-%3dpi.png").arg(QLatin1String(c.name), engineName()).arg(dpi));
            ASSERT_TRUE(print::renderLayoutImage(badge, dpi).save(png));
            EXPECT_EQ(scan(png), QStringList{expected});

            // The bars, their text and a quiet zone of ten modules either
            // side meet no other field: the barcode alone (everything else
            // painted white, so that it stays where it is) against everything
            // else without it.
            print::ReportLayout barcodeAlone = badge, others = badge;
            for (print::ReportControl& control : barcodeAlone.controls) {
                if (control.name == u"bcBadge")
                    continue;
                control.foreColor = Qt::white;
                if (!control.picture.isNull())
                    control.picture.fill(Qt::white);
            }
            for (print::ReportControl& control : others.controls)
                control.visible = control.kind != print::ReportControlKind::Barcode
                    && control.kind != print::ReportControlKind::Shape;
            const QImage bars = print::renderLayoutImage(barcodeAlone, dpi);
            const QImage rest = print::renderLayoutImage(others, dpi);
            const QRect code = inkBox(bars);
            ASSERT_FALSE(code.isNull());
            ASSERT_FALSE(inkBox(rest).isNull());
            const int module = narrowestRun(bars, code.top() + 1);
            ASSERT_GT(module, 0);
            const QRect clear = code.adjusted(-print::kBarcodeQuietModules * module, 0,
                                              print::kBarcodeQuietModules * module, 0);
            EXPECT_TRUE(inkBox(rest, clear).isNull())
                << "another field prints at dots " << inkBox(rest, clear).left() << ".." << inkBox(rest, clear).right()
                << " across, where the barcode needs " << clear.left() << ".." << clear.right();

            // Printed through the seam to PDF, read back from the page at the printer's dots.
            sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
            EXPECT_TRUE(print(visit, BadgeModeVisit));
            ASSERT_FALSE(printer.records().empty());
            const print::PrintRecord& r = printer.records().back();
            EXPECT_EQ(r.kind, print::PrintRecord::Print);
            EXPECT_EQ(r.settings.paperSize, print::kPrinterPaper);
            EXPECT_EQ(r.settings.marginLeft, 567);
            EXPECT_EQ(r.settings.marginTop, 1247);
            EXPECT_EQ(scan(pdfPage(r.pdfFile, dpi)), QStringList{expected});
            EXPECT_NE(printed(annBadge), 0);
        }
    }
    EXPECT_TRUE(prompts.records().empty()) << boxes();
}

TEST_P(BadgePrintTest, ReprintByNumberTakesHostFromTheLatestFinishedVisit)
{
    const qint32 carol = addHost(QStringLiteral("Carol White"));
    const qint32 badge = addBadge(ann, Value(at(2026, 12, 17)), Value(at(2026, 12, 20)));
    const qint32 lonely = addBadge(ann, Value(at(2026, 12, 17)), Value(at(2026, 12, 20)));
    for (qint32 h : {host, carol})
        sql(QStringLiteral("INSERT INTO VisitsHistory (VisitID, BadgeID, DateIn, TimeIn, DateOut, TimeOut, BookoutMode, "
                           "VisitSiteID, HostID) VALUES (1, %1, '2026-12-16 00:00:00', '1899-12-30 09:00:00', "
                           "'2026-12-16 00:00:00', '1899-12-30 17:00:00', 'N', 1, %2)")
                .arg(badge)
                .arg(h));
    BadgeReport report(BadgeLayoutA);
    ASSERT_TRUE(report.ActiveReport_ReportStart());
    const struct {
        qint32 badge;
        const char* label;
        const char* host;
    } cases[] = {{badge, "Hosted By", "Carol White"}, {lonely, "", ""}};
    for (const auto& c : cases) {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, BadgeReportQuery(c.badge, BadgeModeBadge),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, true);
        ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true));
        const print::ReportLayout l = report.Detail_Format(conn, *rs);
        EXPECT_EQ(l.control(QStringLiteral("lblHostedBy"))->text, QString::fromLatin1(c.label));
        EXPECT_EQ(l.control(QStringLiteral("txtHostName"))->text, QString::fromLatin1(c.host));
        EXPECT_EQ(l.control(QStringLiteral("lblValidFor"))->text, QStringLiteral("Valid FROM"));
    }
}

TEST_P(BadgePrintTest, TheVisitTypeChoosesItsLayoutByBareNameOnly)
{
    const qint32 visit = annVisiting();
    write(rpx(QStringLiteral("x.rpx")), sample());
    write(QDir(folder.path()).filePath(QStringLiteral("outside.rpx")), sample());
    write(rpx(QStringLiteral("sub/inside.rpx")), sample());
    const QString revert = QStringLiteral("' not found!\r\n\r\nReverting to system default.");
    const struct {
        const char* format;
        qint32 machine;
        const char* layout;
        const char* box; // the information box's name, or nullptr for none
    } cases[] = {
        {"emp", BadgeLayoutA, "arGantroBadgeEMP", nullptr},
        {" A ", BadgeLayoutEMP, "arGantroBadgeA", nullptr},
        {"x.RPX", BadgeLayoutA, "arGantroBadgeCustom", nullptr},
        {"X.rpx", BadgeLayoutEMP, "arGantroBadgeCustom", nullptr},
        {"missing.rpx", BadgeLayoutEMP, "arGantroBadgeEMP", "missing"},
        {"../outside.rpx", BadgeLayoutA, "arGantroBadgeA", "outside"},
        {"sub/inside.rpx", BadgeLayoutA, "arGantroBadgeA", "inside"},
        {"sub\\\\inside.rpx", BadgeLayoutA, "arGantroBadgeA", "inside"},
        {"", BadgeLayoutEMP, "arGantroBadgeEMP", nullptr},
        {"B", BadgeLayoutA, "arGantroBadgeA", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        setTypeFormat(QString::fromLatin1(c.format));
        CurrentSettings.BadgeFormat = c.machine;
        prompts.clear();
        EXPECT_TRUE(print(visit, BadgeModeVisit));
        ASSERT_FALSE(printer.records().empty());
        EXPECT_EQ(printer.records().back().settings.documentName, QString::fromLatin1(c.layout));
        if (c.box) {
            ASSERT_EQ(prompts.count(), 1u) << boxes();
            EXPECT_EQ(prompts.last().text, QStringLiteral("Custom badge format '") + QLatin1String(c.box) + revert);
            EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Information);
            EXPECT_EQ(prompts.last().title, QStringLiteral("Gantro"));
        } else {
            EXPECT_EQ(prompts.count(), 0u) << boxes();
        }
    }
}

TEST_P(BadgePrintTest, MachineCustomLayoutMissingStopsVisitsButNotBookings)
{
    const qint32 visit = annVisiting();
    const qint32 booking = addBooking(ann, annBadge);
    CurrentSettings.BadgeFormat = BadgeLayoutCustom;
    const struct {
        const char* setting;
        const char* named;
    } cases[] = {{"", ""}, {"Gone.rpx", "Gone"}, {"../Sample.rpx", "Sample"}};
    write(QDir(folder.path()).filePath(QStringLiteral("Sample.rpx")), sample());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        CurrentSettings.BadgeRPXFile = QString::fromLatin1(c.setting);
        prompts.clear();
        const std::size_t before = printer.records().size();
        EXPECT_FALSE(print(visit, BadgeModeVisit));
        EXPECT_EQ(printer.records().size(), before);
        ASSERT_EQ(prompts.count(), 1u) << boxes();
        EXPECT_EQ(prompts.last().text, QStringLiteral("Custom badge format '") + QLatin1String(c.named)
                                           + QStringLiteral("' not found!\r\n\r\nUse 'Properties' to select a format, and try again."));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);

        // A booking is not checked: the launcher reports the missing file and
        // the built-in layout prints; the badge came out, so the answer is True.
        prompts.clear();
        sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
        EXPECT_TRUE(print(booking, BadgeModeBooking));
        ASSERT_EQ(printer.records().size(), before + 1);
        EXPECT_EQ(printer.records().back().settings.documentName, QStringLiteral("arGantroBadgeCustom"));
        EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("LaunchBadgeReportFormatCustom")});
        EXPECT_NE(printed(annBadge), 0);
    }
}

// Any operator may write in the data folder: a link planted at the layout
// folder's name or at a layout file's is never followed, whichever layout
// names the file (the machine's for a visit or a booking, or a visit type's)
// and whether the badge is printed or previewed. The layout is refused with
// a box naming the link and a line in the error log, nothing is printed and
// nothing marked; the list of layouts the properties window offers shows
// nothing through a link. A real folder beside a linked name is used.
TEST_P(BadgePrintTest, ALinkAtTheLayoutFolderOrALayoutFileIsNeverFollowed)
{
    QTemporaryDir logs, outside;
    ASSERT_TRUE(logs.isValid() && outside.isValid());
    mdlWyBaseErrorReport::ErrReportSetup(Value("Gantro"), Value(true), Value(logs.path()));
    const qint32 visit = annVisiting();
    const qint32 booking = addBooking(ann, annBadge);
    write(QDir(outside.path()).filePath(QStringLiteral("x.rpx")), sample());
    const QString data = folder.path() + QLatin1Char('/');
    const QString layouts = data + QStringLiteral("RPXFiles");
    auto link = [](const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, at)) << at.toStdString(); };
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* refusedAt; // under the data folder; nullptr: the layout prints
        QStringList listed;
    } cases[] = {
        {"the layout folder a link to another folder", [&] { link(outside.path(), layouts); }, "RPXFiles", {}},
        {"the layout folder a dangling link", [&] { link(outside.path() + QStringLiteral("/gone"), layouts); },
         "RPXFiles", {}},
        {"the layout file a link out of the folder",
         [&] {
             write(rpx(QStringLiteral("plain.rpx")), sample());
             link(outside.path() + QStringLiteral("/x.rpx"), rpx(QStringLiteral("x.rpx")));
         },
         "RPXFiles/x.rpx", {QStringLiteral("plain.rpx")}},
        {"the layout file a link to another file of the folder",
         [&] {
             write(rpx(QStringLiteral("plain.rpx")), sample());
             link(rpx(QStringLiteral("plain.rpx")), rpx(QStringLiteral("x.rpx")));
         },
         "RPXFiles/x.rpx", {QStringLiteral("plain.rpx")}},
        {"the layout file a dangling link",
         [&] { QDir().mkpath(layouts); link(outside.path() + QStringLiteral("/gone.rpx"), rpx(QStringLiteral("x.rpx"))); },
         "RPXFiles/x.rpx", {}},
        {"a link at the folder's name beside a real folder spelt otherwise",
         [&] {
             write(data + QStringLiteral("rpxfiles/X.rpx"), sample());
             link(outside.path(), layouts);
         },
         nullptr, {QStringLiteral("X.rpx")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : {QStringLiteral("RPXFiles"), QStringLiteral("rpxfiles")}) {
            QFile::remove(data + name); // a link itself
            QDir(data + name).removeRecursively();
        }
        c.plant();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(BadgeLayoutFileNames(), c.listed);

        const struct {
            const char* how;
            qint32 id, mode, machine;
            const char* typeFormat;
            const char* location;
        } ways[] = {
            {"the machine's layout, a visit", visit, BadgeModeVisit, BadgeLayoutCustom, "", "PrintBadge"},
            {"the machine's layout, a booking", booking, BadgeModeBooking, BadgeLayoutCustom, "", "LaunchBadgeReport"},
            {"the visit type's layout", visit, BadgeModeVisit, BadgeLayoutA, "x.rpx", "LaunchBadgeReport"},
        };
        for (const auto& w : ways) {
            for (bool preview : {false, true}) {
                SCOPED_TRACE(std::string(w.how) + (preview ? ", previewed" : ", printed"));
                CurrentSettings.BadgeFormat = w.machine;
                CurrentSettings.BadgeRPXFile = QStringLiteral("x.rpx");
                setTypeFormat(QString::fromLatin1(w.typeFormat));
                sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
                prompts.clear();
                const std::size_t before = printer.records().size();
                const int linesBefore = int(errorLogLines(logs.path(), QString::fromLatin1(w.location)).size());
                const bool printedNow = print(w.id, w.mode, preview);
                if (!c.refusedAt) {
                    EXPECT_TRUE(printedNow) << boxes();
                    EXPECT_EQ(prompts.count(), 0u) << boxes();
                    if (!preview) {
                        ASSERT_EQ(printer.records().size(), before + 1);
                        EXPECT_EQ(printer.records().back().settings.documentName, QStringLiteral("arGantroBadgeCustom"));
                    }
                    EXPECT_NE(printed(annBadge), 0);
                    continue;
                }
                const QString linkPath = data + QLatin1String(c.refusedAt);
                EXPECT_FALSE(printedNow);
                EXPECT_EQ(printer.records().size(), before);
                EXPECT_EQ(printed(annBadge), 0) << "nothing marked";
                ASSERT_EQ(prompts.count(), 1u) << boxes();
                EXPECT_EQ(prompts.last().text,
                          QStringLiteral("Custom badge format 'x' cannot be used: '") + linkPath
                              + QStringLiteral("' is a symbolic link; it is not followed.\r\n\r\nThe badge is not printed."));
                EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
                const QStringList lines = errorLogLines(logs.path(), QString::fromLatin1(w.location)).mid(linesBefore);
                ASSERT_EQ(lines.size(), 1) << errorLogText(logs.path()).toStdString();
                EXPECT_TRUE(lines.first().contains(linkPath + QStringLiteral("' is a symbolic link"))) << lines.first().toStdString();
            }
        }
    }
    setTypeFormat(QString());
    mdlWyBaseErrorReport::ErrReportResetForTesting();
}

// The visit type's layout is read before the badge prints; a read that fails
// (of the badge's row, or of its visit type's layout) is told in a box of
// its own with a line in the error log naming the engine's cause, and
// nothing is printed or marked: the badge never comes out on the machine's
// layout when its visit type chose another. Printed and previewed alike, for
// a visit, a badge and a booking.
TEST_P(BadgePrintTest, AFailedReadOfTheBadgeOrItsLayoutPrintsNothing)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    mdlWyBaseErrorReport::ErrReportSetup(Value("Gantro"), Value(true), Value(logs.path()));
    const qint32 visit = annVisiting();
    const qint32 booking = addBooking(ann, annBadge);
    CurrentSettings.BadgeFormat = BadgeLayoutA;
    setTypeFormat(QStringLiteral("EMP")); // the layout the visit type chose
    QString restore;
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        std::vector<std::pair<qint32, qint32>> prints; // id, mode
        const char* box;
        const char* cause; // a part of the log line's cause
    } cases[] = {
        {"the visit type's layout cannot be read",
         [&] { sql(QStringLiteral("ALTER TABLE VisitType RENAME TO VisitTypeGone")); },
         [&] { sql(QStringLiteral("ALTER TABLE VisitTypeGone RENAME TO VisitType")); },
         {{visit, BadgeModeVisit}, {annBadge, BadgeModeBadge}, {booking, BadgeModeBooking}},
         "The badge layout of the visit type could not be read, so the badge cannot be printed.", "visittype"},
        {"the badge's row cannot be read",
         [&] {
             if (isPg()) {
                 sql(QStringLiteral("ALTER VIEW vwBadge RENAME TO vwBadgeGone"));
                 restore = QStringLiteral("ALTER VIEW vwBadgeGone RENAME TO vwBadge");
             } else {
                 restore = vb::CStr(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'vwBadge'")));
                 sql(QStringLiteral("DROP VIEW vwBadge"));
             }
         },
         [&] { sql(restore); },
         {{visit, BadgeModeVisit}, {annBadge, BadgeModeBadge}},
         "The badge could not be read, so it cannot be printed.", "vwbadge"},
        {"the connection lost",
         [&] { mdlWyADOUtils::WyADOConnectionClose(conn, true); },
         [&] {
             conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), Value::missing(), Value::missing(),
                                                          isPg() ? Value(password()) : Value::missing());
             ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn));
         },
         {{visit, BadgeModeVisit}, {annBadge, BadgeModeBadge}},
         "The badge could not be read, so it cannot be printed.", "not open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [id, mode] : c.prints) {
            for (bool preview : {false, true}) {
                SCOPED_TRACE(QStringLiteral("mode %1%2").arg(mode).arg(preview ? QStringLiteral(", previewed") : QString()).toStdString());
                const int linesBefore = int(errorLogLines(logs.path(), QStringLiteral("LaunchBadgeReport")).size());
                prompts.clear();
                c.make();
                EXPECT_FALSE(print(id, mode, preview));
                c.undo();
                ASSERT_FALSE(HasFatalFailure());
                EXPECT_TRUE(printer.records().empty()) << "printed on " << printer.records().back().settings.documentName.toStdString();
                EXPECT_EQ(printed(annBadge), 0) << "nothing marked";
                ASSERT_EQ(prompts.count(), 1u) << boxes();
                EXPECT_EQ(prompts.last().text, QString::fromLatin1(c.box));
                EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
                const QStringList lines = errorLogLines(logs.path(), QStringLiteral("LaunchBadgeReport")).mid(linesBefore);
                ASSERT_EQ(lines.size(), 1) << errorLogText(logs.path()).toStdString();
                EXPECT_TRUE(lines.first().contains(QString::fromLatin1(c.box))) << lines.first().toStdString();
                EXPECT_TRUE(lines.first().contains(QString::fromLatin1(c.cause), Qt::CaseInsensitive)) << lines.first().toStdString();
                EXPECT_FALSE(lines.first().contains(QStringLiteral(";Error=0;"))) << lines.first().toStdString();
            }
        }
    }
    // Read again, the badge comes out on the layout its visit type chose.
    prompts.clear();
    EXPECT_TRUE(print(visit, BadgeModeVisit)) << boxes();
    ASSERT_EQ(printer.records().size(), 1u);
    EXPECT_EQ(printer.records().back().settings.documentName, QStringLiteral("arGantroBadgeEMP"));
    mdlWyBaseErrorReport::ErrReportResetForTesting();
}

TEST_P(BadgePrintTest, AFailedReportStartShowsLogsAndMarksNothing)
{
    QTemporaryDir logs;
    mdlWyBaseErrorReport::ErrReportSetup(Value("Gantro"), Value(true), Value(logs.path()));
    const qint32 visit = annVisiting();
    QByteArray noBarcode = sample();
    noBarcode.replace("Name=\"bcBadge\"", "Name=\"bcSomethingElse\"");
    write(rpx(QStringLiteral("nobarcode.rpx")), noBarcode);
    CurrentSettings.BadgeFormat = BadgeLayoutCustom;
    CurrentSettings.BadgeRPXFile = QStringLiteral("nobarcode.rpx");
    for (bool preview : {false, true}) {
        prompts.clear();
        EXPECT_FALSE(print(visit, BadgeModeVisit, preview));
        EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("ActiveReport_ReportStart")});
    }
    EXPECT_TRUE(printer.records().empty());
    EXPECT_EQ(printed(annBadge), 0);
    const QStringList logFiles = QDir(logs.path()).entryList({QStringLiteral("Err-*.log")}, QDir::Files);
    ASSERT_EQ(logFiles.size(), 1);
    QFile log(QDir(logs.path()).filePath(logFiles.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("ActiveReport_ReportStart")), 2);
    mdlWyBaseErrorReport::ErrReportResetForTesting();
}

TEST_P(BadgePrintTest, NoBadgeToPrintIsSaidAndAnsweredFalse)
{
    const qint32 visit = annVisiting();
    const qint32 noBadge = addBooking(ann, 0);
    sql(QStringLiteral("DELETE FROM Visits WHERE VisitID = %1").arg(visit)); // booked out at another desk
    const struct {
        const char* what;
        std::function<bool()> run;
    } cases[] = {
        {"visit gone", [&] { return print(visit, BadgeModeVisit); }},
        {"badge number unknown", [&] { return print(999999, BadgeModeBadge); }},
        {"booking without badge", [&] {
             bool preview = false;
             return LaunchBadgeReport(conn, noBadge, BadgeModeBooking, preview);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        EXPECT_FALSE(c.run());
        ASSERT_EQ(prompts.count(), 1u) << boxes();
        EXPECT_EQ(prompts.last().text, QStringLiteral("Cannot find the badge to print."));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    }
    EXPECT_TRUE(printer.records().empty());
}

TEST_P(BadgePrintTest, AFailedPrintMarksNothingAndIsToldOnceWithThePrinterAndTheReason)
{
    QTemporaryDir logs;
    mdlWyBaseErrorReport::ErrReportSetup(Value("Gantro"), Value(true), Value(logs.path()));
    const qint32 visit = annVisiting();
    printer.setFailing(true, QStringLiteral("The printer is out of paper."));
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        prompts.clear();
        EXPECT_FALSE(print(visit, BadgeModeVisit, preview));
        ASSERT_EQ(prompts.count(), 1u) << boxes();
        EXPECT_EQ(prompts.last().text, QStringLiteral("Unable to print the badge on the printer 'Reception Desk Printer'.\r\n"
                                                      "The printer is out of paper."));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    }
    EXPECT_EQ(printer.records().size(), 2u);
    EXPECT_EQ(printed(annBadge), 0);
    const QStringList logFiles = QDir(logs.path()).entryList({QStringLiteral("Err-*.log")}, QDir::Files);
    ASSERT_EQ(logFiles.size(), 1);
    QFile log(QDir(logs.path()).filePath(logFiles.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    EXPECT_EQ(logText.count(QStringLiteral(";Error=482;")), 2) << logText.toStdString();
    EXPECT_EQ(logText.count(QStringLiteral("LaunchBadgeReport")), 2) << logText.toStdString();
    EXPECT_EQ(logText.count(QStringLiteral("Printer=<Reception Desk Printer> Reason=<The printer is out of paper.>")), 2)
        << "the log names the printer and the reason: " << logText.toStdString();
    mdlWyBaseErrorReport::ErrReportResetForTesting();

    printer.setFailing(false);
    EXPECT_TRUE(print(visit, BadgeModeVisit, true));
    EXPECT_NE(printed(annBadge), 0);
}

// Too little room for the bars and their quiet zones at the printer's
// resolution, or for the number under them drawn whole (smaller where it
// must, down to the size labels take at least), whether the box itself is
// narrow or another field takes most of it, refuses the badge before
// anything is printed or marked. Where there is room, the bars and the whole
// number come out in the part of the box left to them: read on the printed
// page, where a text extraction would find the whole number even when only
// part of it was painted.
TEST_P(BadgePrintTest, ABarcodeWithTooLittleRoomForItsBarsOrItsNumberPrintsNothingAndMarksNothing)
{
    const qint32 visit = annVisiting();
    const QString number = mdlGantroCommon::RPTBadgeBarcodeText(Value(annBadge));
    const char* const expiryLabel = "Name=\"lblExpiryDate\" Left=\"1530\" Top=\"2150\" Width=\"1400\" Height=\"240\"";
    const struct {
        const char* what;
        const char* from;
        const char* to;
        std::vector<int> refusedAt; // dots an inch
        int printedAt;              // 0: at none
        QRectF left;                // twips: the part of the box left to the barcode
    } cases[] = {
        {"a box narrow for a card printer", kBarcodeBox, kBarcodeBoxFor300, {203}, 300, {113, 2800, 1200, 700}},
        // The "Expiry Date" label laid across all but the first 1200 twips of
        // the barcode's box, from above its bars to below its text.
        {"a label over all but 1200 twips of the box", expiryLabel,
         "Name=\"lblExpiryDate\" Left=\"1313\" Top=\"2850\" Width=\"3336\" Height=\"600\"", {203}, 300,
         {113, 2800, 1200, 700}},
        // The bars would fit at 1200 dots an inch, the number at no size.
        {"a narrow box", kBarcodeBox, kNarrowBarcodeBox, {300, 1200}, 0, {}},
        {"a label over all but 687 twips of the box", expiryLabel,
         "Name=\"lblExpiryDate\" Left=\"800\" Top=\"2850\" Width=\"3849\" Height=\"600\"", {300}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useSampleChanged(c.from, c.to);
        if (HasFatalFailure())
            return;
        for (bool preview : {false, true}) {
            SCOPED_TRACE(preview ? "preview" : "print");
            for (const int dpi : c.refusedAt) {
                SCOPED_TRACE(dpi);
                printer.setResolution(QStringLiteral("Reception Desk Printer"), dpi);
                sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
                expectRefusedForANarrowBarcode(visit, preview);
                ASSERT_FALSE(printer.records().empty());
                EXPECT_EQ(printer.records().back().pageCount, 0) << "no page came out";
            }
            if (c.printedAt == 0)
                continue;
            printer.setResolution(QStringLiteral("Reception Desk Printer"), c.printedAt);
            prompts.clear();
            EXPECT_TRUE(print(visit, BadgeModeVisit, preview));
            EXPECT_TRUE(prompts.records().empty()) << boxes();
            EXPECT_NE(printed(annBadge), 0);
            ASSERT_FALSE(printer.records().empty());
            const QString page = pdfPage(printer.records().back().pdfFile, c.printedAt);
            EXPECT_EQ(scan(page), QStringList{number});
            EXPECT_EQ(glyphsIn(QImage(page), dotsOnPage(c.left, 10, 22, c.printedAt), 50), number.size())
                << "the number under the bars is not whole in the part of the box left to it";
        }
    }
}

// The printers of the machine itself: with none installed (no print server)
// the badge is not printed, and the operator is told why.
TEST_P(BadgePrintTest, WithNoPrinterOnTheMachineTheBadgeIsNotPrintedAndTheOperatorIsTold)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers: a badge would really be printed";
    const qint32 visit = annVisiting();
    print::QtPrintHandler machine;
    print::PrintHandler* recorder = print::installPrintHandler(&machine);
    const struct {
        const char* device;
        QStringList boxes;
    } cases[] = {
        {"<Default>",
         {QStringLiteral("Unable to print the badge on the printer '<Default>'.\r\n"
                         "No printer is installed, or the print server does not answer.")}},
        // No default printer to go on with: one box, naming the printer
        // asked for.
        {"Badge Printer Gone",
         {QStringLiteral("Unable to print the badge on the printer 'Badge Printer Gone'.\r\n"
                         "No printer is installed, or the print server does not answer.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        CurrentSettings.BadgesDeviceName = QString::fromLatin1(c.device);
        prompts.clear();
        EXPECT_FALSE(print(visit, BadgeModeVisit));
        QStringList texts;
        for (const auto& r : prompts.records())
            texts << r.text;
        EXPECT_EQ(texts, c.boxes);
        EXPECT_EQ(printed(annBadge), 0);
    }
    print::installPrintHandler(recorder);
}

// Through a real print server the test starts for itself: a badge is marked
// printed only once the server took its job. A queue that refuses jobs
// (cupsreject) is told once with the server's reason, and the reason its
// administrator gave when there is one; a queue that is gone, with no default
// printer to go on with, is told once naming it; each failure is logged as a
// printer error naming the printer and the reason. A stopped queue
// (cupsdisable) takes the job and holds it, which is a print; and a barcode
// is judged at the resolution of the queue that prints it.
TEST_P(BadgePrintTest, TheBadgeIsMarkedOnlyWhenThePrintServerTakesTheJob)
{
    ThrowAwayPrintServer cups;
    START_PRINT_SERVER_OR_SKIP(cups);
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Badge"), 203)) << cups.toolOutput().toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Office"), 0)) << cups.toolOutput().toStdString();
    ThrowAwayPrintServer::ServerInUse use(cups);
    print::QtPrintHandler machine;
    print::PrintHandler* recorder = print::installPrintHandler(&machine);
    QTemporaryDir logs;
    mdlWyBaseErrorReport::ErrReportSetup(Value("Gantro"), Value(true), Value(logs.path()));
    auto logLines = [&] {
        QStringList lines;
        for (const QString& f : QDir(logs.path()).entryList({QStringLiteral("Err-*.log")}, QDir::Files)) {
            QFile log(QDir(logs.path()).filePath(f));
            if (log.open(QIODevice::ReadOnly))
                lines << QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return lines;
    };
    const qint32 visit = annVisiting();
    const QString notAccepting = QStringLiteral("Destination \"Badge\" is not accepting jobs.");
    const QString given = QStringLiteral("Card stock empty - refill the hopper");
    const QString gone = QStringLiteral("No printer of that name is installed.");
    const struct {
        const char* what;
        std::vector<QStringList> tools; // run before the print
        bool printed;
        QString reason;                 // the box's second part, when not printed
        int held;                       // jobs waiting on Badge afterwards
    } cases[] = {
        {"taken", {}, true, {}, 0},
        {"refused", {{QStringLiteral("cupsreject"), QStringLiteral("Badge")}}, false, notAccepting, 0},
        {"refused with a reason",
         {{QStringLiteral("cupsreject"), QStringLiteral("-r"), given, QStringLiteral("Badge")}},
         false, notAccepting + QStringLiteral("\r\nReason given: ") + given, 0},
        {"stopped, taking jobs",
         {{QStringLiteral("cupsaccept"), QStringLiteral("Badge")}, {QStringLiteral("cupsdisable"), QStringLiteral("Badge")}},
         true, {}, 1},
        {"queue gone", {{QStringLiteral("lpadmin"), QStringLiteral("-x"), QStringLiteral("Badge")}}, false, gone, 0},
    };
    CurrentSettings.BadgesDeviceName = QStringLiteral("Badge");
    int logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QStringList& t : c.tools)
            ASSERT_TRUE(cups.tool(t.first(), t.mid(1))) << cups.toolOutput().toStdString();
        sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
        prompts.clear();
        EXPECT_EQ(print(visit, BadgeModeVisit), c.printed);
        QStringList texts;
        for (const auto& r : prompts.records())
            texts << r.text;
        if (c.printed)
            EXPECT_EQ(texts, QStringList{});
        else
            EXPECT_EQ(texts, QStringList{QStringLiteral("Unable to print the badge on the printer 'Badge'.\r\n") + c.reason});
        EXPECT_EQ(printed(annBadge) != 0, c.printed);
        if (!c.printed)
            ++logged;
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), logged) << lines.join(QLatin1Char('\n')).toStdString();
        if (!c.printed) {
            QString reason = c.reason;
            reason.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            EXPECT_TRUE(lines.last().contains(QStringLiteral(";Error=482;")));
            EXPECT_TRUE(lines.last().contains(QStringLiteral("Printer=<Badge> Reason=<") + reason + QLatin1Char('>')))
                << lines.last().toStdString();
        }
        if (c.held) {
            EXPECT_EQ(cups.activeJobs(QStringLiteral("Badge")), c.held);
        }
    }

    // A barcode box of 600 twips: no module fits a dot at 300 dots an inch
    // (a queue that names no resolution counts as 300). One of 1200 twips:
    // the card printer's 203 dots an inch refuse it too, printed directly or
    // previewed, before anything is handed to the server; at 300 it prints.
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Card"), 203)) << cups.toolOutput().toStdString();
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsdisable"), {QStringLiteral("Office")}));
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsdisable"), {QStringLiteral("Card")}));
    const struct {
        const char* box;
        const char* queue;
    } refusals[] = {{kNarrowBarcodeBox, "Office"}, {kBarcodeBoxFor300, "Card"}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.queue);
        useSampleChanged(kBarcodeBox, r.box);
        if (HasFatalFailure())
            return;
        for (bool preview : {false, true}) {
            SCOPED_TRACE(preview ? "preview" : "print");
            CurrentSettings.BadgesDeviceName = QString::fromLatin1(r.queue);
            sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
            expectRefusedForANarrowBarcode(visit, preview);
            EXPECT_EQ(cups.activeJobs(QString::fromLatin1(r.queue)), 0) << "nothing handed to the server";
        }
    }
    CurrentSettings.BadgesDeviceName = QStringLiteral("Office");
    prompts.clear();
    EXPECT_TRUE(print(visit, BadgeModeVisit));
    EXPECT_TRUE(prompts.records().empty()) << boxes();
    EXPECT_NE(printed(annBadge), 0);
    EXPECT_EQ(cups.activeJobs(QStringLiteral("Office")), 1) << "held by the stopped queue";

    mdlWyBaseErrorReport::ErrReportResetForTesting();
    print::installPrintHandler(recorder);
}

TEST_P(BadgePrintTest, AnUnreadableCustomFileIsReportedAndTheBuiltInLayoutPrints)
{
    const qint32 visit = annVisiting();
    CurrentSettings.BadgeFormat = BadgeLayoutCustom;
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not XML", QByteArray("this is no layout")},
        {"entity declarations", QByteArray("<!DOCTYPE r [<!ENTITY a \"a\">]><r>&a;</r>")},
        {"no controls", QByteArray("<r/>")},
        {"nested 100,000 levels deep", [] {
             QByteArray xml = "<r>";
             for (int i = 0; i < 100000; ++i)
                 xml += "<a>";
             xml += "<Control Type=\"Barcode\" Name=\"bcBadge\" Width=\"3005\" Height=\"567\"/>";
             for (int i = 0; i < 100000; ++i)
                 xml += "</a>";
             return xml + "</r>";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(rpx(QStringLiteral("broken.rpx")), c.bytes);
        CurrentSettings.BadgeRPXFile = QStringLiteral("broken.rpx");
        sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
        prompts.clear();
        EXPECT_TRUE(print(visit, BadgeModeVisit));
        EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("LaunchBadgeReportFormatCustom")});
        ASSERT_FALSE(printer.records().empty());
        EXPECT_EQ(printer.records().back().settings.documentName, QStringLiteral("arGantroBadgeCustom"));
        EXPECT_EQ(scan(pdfPage(printer.records().back().pdfFile)),
                  QStringList{mdlGantroCommon::RPTBadgeBarcodeText(Value(annBadge))});
        EXPECT_NE(printed(annBadge), 0);
    }
}

TEST_P(BadgePrintTest, AScriptInALayoutFileIsNeverRun)
{
    const qint32 visit = annVisiting();
    const QString marker = QDir(folder.path()).filePath(QStringLiteral("ran"));
    QByteArray withScript = sample();
    withScript.replace("echo never run", QStringLiteral("touch %1").arg(marker).toUtf8());
    write(rpx(QStringLiteral("script.rpx")), withScript);
    CurrentSettings.BadgeFormat = BadgeLayoutCustom;
    CurrentSettings.BadgeRPXFile = QStringLiteral("script.rpx");
    EXPECT_TRUE(print(visit, BadgeModeVisit));
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(prompts.records().empty()) << boxes();
    EXPECT_FALSE(pdfText(printer.records().back().pdfFile).contains(QStringLiteral("touch")));
}

// The middle of the ink on a printed page, in dots (the mean position of
// its dark dots: a shift of the whole badge moves it by as much, whatever
// the anti-aliasing of single edges does); (-1, -1) for a blank page.
static QPointF inkCentre(const QImage& page)
{
    double sumX = 0, sumY = 0;
    qint64 n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                sumX += x;
                sumY += y;
                ++n;
            }
    return n ? QPointF(sumX / n, sumY / n) : QPointF(-1, -1);
}

TEST_P(BadgePrintTest, TheVerticalOffsetMovesThePrintedBadgeDownByItsMillimetres)
{
    const qint32 visit = annVisiting();
    QPointF ink[2];
    const qint16 offsets[2] = {0, 5};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(offsets[i]);
        CurrentSettings.AdjustX = 0;
        CurrentSettings.AdjustY = offsets[i];
        sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
        ASSERT_TRUE(print(visit, BadgeModeVisit));
        const QImage page(pdfPage(printer.records().back().pdfFile));
        ASSERT_FALSE(page.isNull());
        ink[i] = inkCentre(page);
        ASSERT_GE(ink[i].y(), 0) << "a blank page";
    }
    // 5 mm at 300 dots an inch is 59 dots. The page margins reach the PDF in
    // whole points (a point is 0.35 mm), so half a millimetre (6 dots) either
    // way; the sign and the unit are what is checked.
    EXPECT_NEAR(ink[1].y() - ink[0].y(), 59.06, 5.9) << "positive is lower on the page";
    EXPECT_NEAR(ink[1].x(), ink[0].x(), 1.0) << "no sideways move";
    EXPECT_TRUE(prompts.records().empty()) << boxes();
}

TEST_P(BadgePrintTest, PrinterByNameOrTheDefaultWithAWarning)
{
    const qint32 visit = annVisiting();
    print::PrintRecorder printers({QStringLiteral("Office"), QStringLiteral("Badge Printer")});
    const struct {
        const char* setting;
        const char* used;   // the printer name the settings carry (empty: the default)
        bool warned;
    } cases[] = {{"<default>", "", false}, {"badge printer", "Badge Printer", false}, {"Gone", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        CurrentSettings.BadgesDeviceName = QString::fromLatin1(c.setting);
        prompts.clear();
        EXPECT_TRUE(print(visit, BadgeModeVisit));
        EXPECT_EQ(printers.records().back().settings.printerName, QString::fromLatin1(c.used));
        if (c.warned) {
            ASSERT_EQ(prompts.count(), 1u) << boxes();
            EXPECT_EQ(prompts.last().text, QStringLiteral("WARNING: Unable to use printer called 'Gone'.\r\n"
                                                          "Continuing, using the default printer!"));
        } else {
            EXPECT_EQ(prompts.count(), 0u) << boxes();
        }
    }
}

// ---- the badge printer's own paper ------------------------------------------------
// Where the print server puts the badge has nothing to do with the data file:
// these run on SQLite only.
#ifndef GANTRO_TEST_POSTGRESQL

namespace {

constexpr double kPointsPerMM = 72.0 / 25.4;

// Queues whose default paper is not the first size they list, and one whose
// printer cannot print within 12 points of the paper's edge, as the print
// server's own PDF filter prints them, each into a file of its own.
struct PaperQueues {
    QTemporaryDir out;
    QString file(const QString& queue) const { return out.filePath(queue + QStringLiteral(".pdf")); }
    bool add(ThrowAwayPrintServer& cups)
    {
        return cups.addPdfQueue(QStringLiteral("A4"), 300,
                                {{QStringLiteral("Letter"), 612, 792}, {QStringLiteral("A4"), 595, 842},
                                 {QStringLiteral("A5"), 420, 595}},
                                QStringLiteral("A4"), file(QStringLiteral("A4")))
            && cups.addPdfQueue(QStringLiteral("Margins"), 300, {{QStringLiteral("A4"), 595, 842, 12}},
                                QStringLiteral("A4"), file(QStringLiteral("Margins")))
            && cups.addPdfQueue(QStringLiteral("Label"), 203,
                                {{QStringLiteral("w288h288"), 288, 288}, {QStringLiteral("w288h432"), 288, 432}},
                                QStringLiteral("w288h432"), file(QStringLiteral("Label")));
    }
};

} // namespace

// What a queue printed, against the layout: the job was handed over on the
// queue's paper (so the server scales nothing), and on the page that came
// out the badge's outline has the layout's size, 84 by 68 mm, at 10 mm from
// the left and 22 mm from the top plus the offsets, and its barcode reads
// back at the queue's dots. keep: the name under which the printed page
// stays in test-output/badges ("" for none).
static void expectPageAsLaidOut(const QString& printed, int dpi, const QSizeF& paperPt, double leftMM, double topMM,
                                const QString& barcode);

static void expectBadgeAsLaidOut(ThrowAwayPrintServer& cups, const PaperQueues& queues, const QString& queue, int dpi,
                                 const QSizeF& paperPt, double leftMM, double topMM, const QString& barcode,
                                 const QString& keep)
{
    ASSERT_TRUE(cups.waitUntilDone(queue)) << "the job did not finish";
    const QString job = cups.lastJobDocument(queue);
    ASSERT_FALSE(job.isEmpty()) << "the server kept no document of the job";
    const QSizeF handed = pdfPageSize(job);
    EXPECT_NEAR(handed.width(), paperPt.width(), 1.0) << "the job's page is not the queue's paper";
    EXPECT_NEAR(handed.height(), paperPt.height(), 1.0) << "the job's page is not the queue's paper";

    QString printed = queues.file(queue);
    if (!keep.isEmpty()) {
        const QString kept = QDir(testOutputDir(QStringLiteral("badges"))).filePath(keep);
        QFile::remove(kept);
        ASSERT_TRUE(QFile::copy(printed, kept));
        printed = kept;
    }
    expectPageAsLaidOut(printed, dpi, paperPt, leftMM, topMM, barcode);
}

// A printed page against the layout: the paper, and on it the badge's
// outline at the layout's size and place, its barcode read at dpi.
static void expectPageAsLaidOut(const QString& printed, int dpi, const QSizeF& paperPt, double leftMM, double topMM,
                                const QString& barcode)
{
    const QSizeF page = pdfPageSize(printed);
    EXPECT_NEAR(page.width(), paperPt.width(), 1.0);
    EXPECT_NEAR(page.height(), paperPt.height(), 1.0);
    const QImage picture(pdfPage(printed, 300));
    ASSERT_FALSE(picture.isNull());
    const QRect ink = inkBox(picture);
    ASSERT_FALSE(ink.isNull()) << "a blank page";
    const double mmPerDot = 25.4 / 300;
    // The margins reach the PDF in whole points (0.35 mm), the outline is a
    // dot wide: half a millimetre either way.
    EXPECT_NEAR(ink.left() * mmPerDot, leftMM, 0.5);
    EXPECT_NEAR(ink.top() * mmPerDot, topMM, 0.5);
    EXPECT_NEAR((ink.right() + 1) * mmPerDot - ink.left() * mmPerDot, 4762 / 56.7, 0.5) << "the badge's width";
    EXPECT_NEAR((ink.bottom() + 1) * mmPerDot - ink.top() * mmPerDot, 3855 / 56.7, 0.5) << "the badge's height";
    EXPECT_EQ(scan(pdfPage(printed, dpi)), QStringList{barcode});
}

// What the preview showed before the operator printed from it: a page of the
// queue's paper (its proportions) with the badge at the layout's place plus
// the offsets. The whole page is shown small (about 1.5 dots a millimetre),
// so a millimetre either way.
static void expectPreviewedAsLaidOut(const QImage& view, const QSizeF& paperPt, double leftMM, double topMM)
{
    ASSERT_FALSE(view.isNull()) << "the preview was not seen";
    const QImage rgb = view.convertToFormat(QImage::Format_RGB32);
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            if (qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0) << "no page in the preview";
    const QRect page(QPoint(left, top), QPoint(right, bottom));
    EXPECT_NEAR(double(page.width()) / page.height(), paperPt.width() / paperPt.height(), 0.01)
        << "the preview's page is not the queue's paper";
    const QRect ink = inkBox(rgb, page);
    ASSERT_FALSE(ink.isNull()) << "a blank page in the preview";
    const double mmPerDot = paperPt.width() / kPointsPerMM / page.width();
    EXPECT_NEAR((ink.left() - page.left()) * mmPerDot, leftMM, 1.0) << "the badge's place in the preview";
    EXPECT_NEAR((ink.top() - page.top()) * mmPerDot, topMM, 1.0) << "the badge's place in the preview";
}

// A badge printed directly, or from its preview (the operator prints from
// the preview and takes the print dialog as it comes), comes out on the paper
// the queue states as its default, not the first it lists nor Letter: A4
// among Letter and A5, a 4 by 6 in label among 4 by 4 and 4 by 6; at its
// size and place, offsets included (5 mm to the left, which the slider
// allows, cuts nothing off), whatever margins the queue's printer keeps.
TEST_P(BadgePrintTest, PrintedOrFromThePreviewTheBadgeComesOutOnTheQueuesOwnPaperAtTheLayoutsSizeAndPlace)
{
    ThrowAwayPrintServer cups;
    START_PRINT_SERVER_OR_SKIP(cups);
    PDF_FILTER_OR_SKIP();
    PaperQueues queues;
    ASSERT_TRUE(queues.add(cups)) << cups.toolOutput().toStdString();
    ThrowAwayPrintServer::ServerInUse use(cups);
    print::QtPrintHandler machine;
    print::PrintHandler* recorder = print::installPrintHandler(&machine);
    const qint32 visit = annVisiting();
    const QString barcode = mdlGantroCommon::RPTBadgeBarcodeText(Value(annBadge));
    const QSizeF a4(595.28, 841.89);
    const struct {
        const char* queue;
        bool preview;
        int dpi;
        qint16 adjustX, adjustY;
        QSizeF paperPt;
        const char* keep;
    } cases[] = {
        {"A4", false, 300, 0, 0, a4, "printed-by-the-A4-queue.pdf"},
        {"A4", false, 300, -5, 3, a4, ""},
        {"Margins", false, 300, 0, 0, a4, ""},
        {"Label", false, 203, 0, 0, {288, 432}, "printed-by-the-label-queue.pdf"},
        {"A4", true, 300, 0, 0, a4, "printed-from-the-preview-by-the-A4-queue.pdf"},
        {"A4", true, 300, -5, -10, a4, ""},
        {"Margins", true, 300, 0, 0, a4, ""},
        {"Margins", true, 300, -5, -10, a4, ""},
        {"Label", true, 203, 0, 0, {288, 432}, "printed-from-the-preview-by-the-label-queue.pdf"},
        {"Label", true, 203, 4, 6, {288, 432}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preview ? "from the preview" : "printed directly");
        SCOPED_TRACE(c.queue);
        SCOPED_TRACE(QStringLiteral("offsets %1/%2 mm").arg(c.adjustX).arg(c.adjustY).toStdString());
        CurrentSettings.BadgesDeviceName = QString::fromLatin1(c.queue);
        CurrentSettings.AdjustX = c.adjustX;
        CurrentSettings.AdjustY = c.adjustY;
        sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0"));
        prompts.clear();
        std::optional<PrintFromPreview> operatorAtTheDesk;
        if (c.preview)
            operatorAtTheDesk.emplace();
        EXPECT_TRUE(print(visit, BadgeModeVisit, c.preview)) << boxes();
        if (c.preview) {
            EXPECT_TRUE(operatorAtTheDesk->asked()) << "the preview came up and was printed from";
            expectPreviewedAsLaidOut(operatorAtTheDesk->shown(), c.paperPt, 10 + c.adjustX, 22 + c.adjustY);
        }
        EXPECT_TRUE(prompts.records().empty()) << boxes();
        EXPECT_NE(printed(annBadge), 0);
        expectBadgeAsLaidOut(cups, queues, QString::fromLatin1(c.queue), c.dpi, c.paperPt, 10 + c.adjustX,
                             22 + c.adjustY, barcode, QString::fromLatin1(c.keep));
    }

    // From the preview to a PDF file chosen in the print dialog instead of a
    // queue: the same page, the badge at the same place.
    {
        SCOPED_TRACE("from the preview to a file");
        const QString file = queues.out.filePath(QStringLiteral("chosen-in-the-print-dialog.pdf"));
        CurrentSettings.BadgesDeviceName = QStringLiteral("A4");
        CurrentSettings.AdjustX = -5;
        CurrentSettings.AdjustY = -10;
        PrintFromPreview operatorAtTheDesk(file);
        EXPECT_TRUE(print(visit, BadgeModeVisit, true)) << boxes();
        EXPECT_TRUE(operatorAtTheDesk.asked());
        ASSERT_TRUE(QFileInfo::exists(file)) << "nothing was printed to the file";
        expectPageAsLaidOut(file, 300, a4, 5, 12, barcode);
        CurrentSettings.AdjustX = CurrentSettings.AdjustY = 0;
    }

    // A barcode's box mostly under a label: from the preview too, the bars
    // and the whole number under them come out in the part left to it.
    {
        SCOPED_TRACE("from the preview, a barcode mostly under a label");
        useSampleChanged("Name=\"lblExpiryDate\" Left=\"1530\" Top=\"2150\" Width=\"1400\" Height=\"240\"",
                         "Name=\"lblExpiryDate\" Left=\"1313\" Top=\"2850\" Width=\"3336\" Height=\"600\"");
        if (HasFatalFailure())
            return;
        CurrentSettings.BadgesDeviceName = QStringLiteral("A4");
        PrintFromPreview operatorAtTheDesk;
        EXPECT_TRUE(print(visit, BadgeModeVisit, true)) << boxes();
        EXPECT_TRUE(operatorAtTheDesk.asked());
        ASSERT_TRUE(cups.waitUntilDone(QStringLiteral("A4")));
        const QString page = pdfPage(queues.file(QStringLiteral("A4")), 300);
        EXPECT_EQ(scan(page), QStringList{barcode});
        EXPECT_EQ(glyphsIn(QImage(page), dotsOnPage(QRectF(113, 2800, 1200, 700), 10, 22, 300), 50), barcode.size())
            << "the number under the bars is not whole in the part of the box left to it";
        CurrentSettings.BadgeFormat = BadgeLayoutA;
    }

    // The operator's own paper for the queue, set with lpoptions, is the
    // page: 4 by 4 in labels loaded (a media option), and an instance of the
    // A4 queue for A5 card (a driver's page size). The print server's client
    // reads the operator's options from the home folder it found at its first
    // call, so a child with a home of its own prints on both.
    QTemporaryDir home;
    write(home.filePath(QStringLiteral(".cups/lpoptions")),
          "Dest Label media=w288h288\nDest A4/card PageSize=A5\n");
    ChildOptions child;
    child.role = QStringLiteral("operator-paper");
    child.filter = QStringLiteral("*BadgePrintTest.ChildPrintsTheBadgeOnTheOperatorsPaper*");
    child.environment << QStringLiteral("HOME=") + home.path() << QStringLiteral("CUPS_SERVER=") + cups.socket();
    const ChildResult r = runChild(child);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("[  PASSED  ] 1 test")) << r.output.toStdString();
    expectBadgeAsLaidOut(cups, queues, QStringLiteral("Label"), 203, {288, 288}, 10, 22, barcode,
                         QStringLiteral("printed-by-the-label-queue-on-the-operators-4x4-labels.pdf"));
    expectBadgeAsLaidOut(cups, queues, QStringLiteral("A4"), 300, {419.53, 595.28}, 10, 22, barcode, QString());
    print::installPrintHandler(recorder);
}

TEST_P(BadgePrintTest, ChildPrintsTheBadgeOnTheOperatorsPaper)
{
    if (!inChildRole("operator-paper"))
        GTEST_SKIP() << "runs only as a child of "
                        "PrintedOrFromThePreviewTheBadgeComesOutOnTheQueuesOwnPaperAtTheLayoutsSizeAndPlace";
    print::QtPrintHandler machine;
    print::PrintHandler* recorder = print::installPrintHandler(&machine);
    const qint32 visit = annVisiting();
    for (const char* queue : {"Label", "A4/card"}) {
        SCOPED_TRACE(queue);
        CurrentSettings.BadgesDeviceName = QString::fromLatin1(queue);
        EXPECT_TRUE(print(visit, BadgeModeVisit)) << boxes();
    }
    EXPECT_TRUE(prompts.records().empty()) << boxes();
    print::installPrintHandler(recorder);
}

#endif

// ---- the booking's badge ----------------------------------------------------------

TEST_P(BadgePrintTest, BookingWithoutBadgeGetsOneForTheBookedDay)
{
    const qint32 booking = addBooking(ann, 0);
    const qint32 before = badgeCount();
    EXPECT_TRUE(CheckBookingHasBadge(conn, booking));
    const qint32 badge = badgeOf(booking);
    ASSERT_GT(badge, 0);
    EXPECT_EQ(badgeCount(), before + 1);
    EXPECT_EQ(badgeText(badge, "ValidFrom"), QStringLiteral("2026-12-18 00:00:00"));
    EXPECT_EQ(badgeText(badge, "ExpiresAt"), QStringLiteral("2026-12-18 23:59:59"));
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(badge)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT VisitorID FROM Badges WHERE BadgeID = %1").arg(badge)), ann);
    EXPECT_EQ(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(badge)), 0);
    EXPECT_EQ(conn.TransactionDepth, 0);
    EXPECT_TRUE(prompts.records().empty()) << boxes();

    // Printing it: the badge's barcode, never badge 0.
    EXPECT_TRUE(print(booking, BadgeModeBooking));
    EXPECT_EQ(scan(pdfPage(printer.records().back().pdfFile)),
              QStringList{mdlGantroCommon::RPTBadgeBarcodeText(Value(badge))});
}

TEST_P(BadgePrintTest, BookingBadgeReusedReplacedOrKept)
{
    const qint32 expired = addBadge(ann, Value(at(2026, 12, 10)), Value(at(2026, 12, 10, 23, 59, 59)), true);
    const qint32 otherDay = addBadge(ann, Value(at(2026, 12, 19)), Value(at(2026, 12, 19, 23, 59, 59)));
    const qint32 sameDay = addBadge(ann, Value(at(2026, 12, 18)), Value(at(2026, 12, 18, 23, 59, 59)));
    const qint32 sameDayLater = addBadge(ann, Value(at(2026, 12, 18)), Value(at(2026, 12, 18, 23, 59, 59)));
    const qint32 current = addBadge(ann, Value(at(2026, 12, 17)), Value(at(2026, 12, 20)));

    // An expired badge is replaced by the visitor's badge of the booked day
    // (the lowest number), whose use is counted.
    const qint32 replaced = addBooking(ann, expired);
    EXPECT_TRUE(CheckBookingHasBadge(conn, replaced));
    EXPECT_EQ(badgeOf(replaced), sameDay);
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(sameDay)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(sameDayLater)), 0);

    // A booking whose badge is still good keeps it; nothing is counted.
    const qint32 kept = addBooking(ann, current);
    const qint32 badges = badgeCount();
    EXPECT_TRUE(CheckBookingHasBadge(conn, kept));
    EXPECT_EQ(badgeOf(kept), current);
    EXPECT_EQ(count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(current)), 0);
    EXPECT_EQ(badgeCount(), badges);

    // Another day's badge is no use for the 18th... of another visitor.
    const qint32 dan = addVisitor(QStringLiteral("Dan Brown"), acme);
    const qint32 dans = addBooking(dan, 0);
    EXPECT_TRUE(CheckBookingHasBadge(conn, dans));
    EXPECT_NE(badgeOf(dans), otherDay);
    EXPECT_EQ(badgeCount(), badges + 1);
    EXPECT_TRUE(prompts.records().empty()) << boxes();
}

TEST_P(BadgePrintTest, BookingBadgeFailuresRollEverythingBack)
{
    const qint32 booking = addBooking(ann, 0);
    const qint32 before = badgeCount();
    refuseWrites(QStringLiteral("Bookings"), {QStringLiteral("UPDATE")});
    EXPECT_FALSE(print(booking, BadgeModeBooking));
    EXPECT_EQ(badgeCount(), before) << "the new badge went with the rollback";
    EXPECT_EQ(badgeOf(booking), 0);
    EXPECT_EQ(conn.TransactionDepth, 0);
    ASSERT_FALSE(prompts.records().empty());
    EXPECT_EQ(prompts.last().text, QStringLiteral("Failed to add badge details to the booking."));
    EXPECT_TRUE(printer.records().empty());
    allowWrites(QStringLiteral("Bookings"));

    // A badge that cannot be made.
    prompts.clear();
    refuseWrites(QStringLiteral("Badges"), {QStringLiteral("INSERT")});
    EXPECT_FALSE(print(booking, BadgeModeBooking));
    EXPECT_EQ(badgeCount(), before);
    EXPECT_TRUE(prompts.records().size() >= 1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Failed to create new badge details"));
    allowWrites(QStringLiteral("Badges"));

    // The booking's badge row is gone.
    prompts.clear();
    const qint32 lost = addBooking(ann, 424242);
    EXPECT_FALSE(print(lost, BadgeModeBooking));
    ASSERT_EQ(prompts.count(), 1u) << boxes();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Cannot find badge information for booking!"));

    // The booking itself is gone.
    prompts.clear();
    EXPECT_FALSE(print(777777, BadgeModeBooking));
    ASSERT_EQ(prompts.count(), 1u) << boxes();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Cannot find booking details"));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    EXPECT_TRUE(printer.records().empty());
}

#ifndef GANTRO_TEST_POSTGRESQL
// A transaction that cannot begin (another desk holds the data file's write
// lock): nothing is written, nothing printed, and the answer is False. Only
// SQLite can refuse a begin on an open connection.
TEST_P(BadgePrintTest, BookingBadgeWhenTheTransactionCannotBegin)
{
    const qint32 booking = addBooking(ann, 0);
    const qint32 before = badgeCount();
    conn.Connection->execute(QStringLiteral("PRAGMA busy_timeout = 50"));
    auto other = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile());
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(other));
    ASSERT_TRUE(mdlWyADOUtils::WyADOTransactionBeginTrans(other));
    EXPECT_FALSE(print(booking, BadgeModeBooking));
    mdlWyADOUtils::WyADOTransactionRollback(other);
    mdlWyADOUtils::WyADOConnectionClose(other, false);
    EXPECT_EQ(badgeCount(), before);
    EXPECT_EQ(badgeOf(booking), 0);
    EXPECT_TRUE(printer.records().empty());
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("WyADOTransactionBeginTrans")});
}
#endif

GANTRO_DB_TEST_ENGINES(BadgePrintTest);
