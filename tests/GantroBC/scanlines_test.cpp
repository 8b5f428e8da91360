// The cutting of received characters into lines and the parsing of a badge
// barcode, including the barcode that badge printing makes.

#include "tests/support/ShellTestSupport.h"

#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "GantroBC/ScanLines.h"

#include <gtest/gtest.h>

using namespace mdlGantroBCMain;

namespace {

TEST(ParseBadgeBarcode, ReadsThePrefixTheBadgeAndTheInstallation)
{
    const struct {
        const char* text;
        bool valid;
        qint32 badge;
        qint32 site;
    } cases[] = {
        {"GTOB000042-000001", true, 42, 1},
        {"gtob000042-000003", true, 42, 3},
        {"GTOB42", true, 42, 0},
        {"GTOB", true, 0, 0},
        {"GTOB-7", true, 0, 7},
        {"GTOB000042-", true, 42, 0},
        {"GTOB12-34-56", true, 12, 0},          // the rest after the first "-" is no number
        {"GTOBab-01", true, 0, 1},
        // A number part is digits only: a blank anywhere in it, a sign, a
        // letter, a decimal point or a digit of another script gives 0.
        {"GTOB 42-1", true, 0, 1},
        {"GTOB 000027-000045", true, 0, 45},
        {"GTOB000025-000045 ", true, 25, 0},
        {"GTOB000025 -000045", true, 0, 45},
        {"GTOB000025- 000045", true, 25, 0},
        {"GTOB0000 25-000045", true, 0, 45},
        {"GTOB000025-000045\t", true, 25, 0},
        {"GTOB+42-1", true, 0, 1},
        {"GTOB42--1", true, 42, 0},
        {"GTOB42.0-1", true, 0, 1},
        {"GTOB1e3-1", true, 0, 1},
        {"GTOB&H2A-1", true, 0, 1},
        {"GTOB0x2A-1", true, 0, 1},
        {"GTOB42-1\u0662", true, 42, 0},
        {"GTOB000000-000001", true, 0, 1},
        {"GTOB2147483647-1", true, 2147483647, 1},
        {"GTOB2147483648-1", true, 0, 1},      // beyond 32 bits
        {"GTOB99999999999999999999-1", true, 0, 1},
        {"GTOB1-99999999999", true, 1, 0},
        {"GTO", false, 0, 0},
        {"TEST", false, 0, 0},
        {"", false, 0, 0},
        {" GTOB1-1", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const BadgeBarcode b = ParseBadgeBarcode(QString::fromUtf8(c.text));
        EXPECT_EQ(b.Valid, c.valid);
        EXPECT_EQ(b.BadgeID, c.badge);
        EXPECT_EQ(b.SiteID, c.site);
    }
}

TEST(ParseBadgeBarcode, ReadsBackWhatBadgePrintingWrites)
{
    ScopedShellState shell;
    for (const qint32 site : {1, 7, 999999}) {
        mdlGantroCommon::CurrentSettings.InstallationSiteID = site;
        for (const qint32 badge : {1, 42, 999999, 1234567}) {
            SCOPED_TRACE(badge);
            const BadgeBarcode b = ParseBadgeBarcode(mdlGantroCommon::RPTBadgeBarcodeText(vb::Value(badge)));
            EXPECT_TRUE(b.Valid);
            EXPECT_EQ(b.BadgeID, badge);
            EXPECT_EQ(b.SiteID, site);
        }
    }
}

// Feeds the chunks and takes every line out: texts, "<long>" for an over-long one.
QStringList cut(ScanLineBuffer& buffer, const QStringList& chunks)
{
    QStringList out;
    for (const QString& chunk : chunks) {
        buffer.append(chunk);
        while (std::optional<ScanLine> line = buffer.takeLine())
            out << (line->overlong ? QStringLiteral("<long>") : line->text);
    }
    return out;
}

TEST(ScanLineBuffer, CutsAtCrLfOnly)
{
    const QString longText(300, QLatin1Char('x'));
    const QString limit(ScanLineBuffer::kMaxScanLineLength, QLatin1Char('y'));
    const struct {
        const char* what;
        QStringList chunks;
        QStringList lines;
        QString pending;
    } cases[] = {
        {"one line", {"GTOB1-1\r\n"}, {"GTOB1-1\r\n"}, ""},
        {"two in one chunk", {"A\r\nB\r\n"}, {"A\r\n", "B\r\n"}, ""},
        {"split line", {"GTO", "B1-1", "\r\n"}, {"GTOB1-1\r\n"}, ""},
        {"split line end", {"A\r", "\nB"}, {"A\r\n"}, "B"},
        {"CR alone never ends a line", {"A\rB\r"}, {}, "A\rB\r"},
        {"LF alone neither", {"A\nB\n"}, {}, "A\nB\n"},
        {"empty line", {"\r\n"}, {"\r\n"}, ""},
        {"at the limit", {limit + "\r\n"}, {limit + "\r\n"}, ""},
        // The CR that may begin the line end is not part of the line.
        {"at the limit, CR LF split", {limit + "\r", "\n"}, {limit + "\r\n"}, ""},
        {"at the limit, byte by byte", {limit.left(255), "y", "\r", "\n"}, {limit + "\r\n"}, ""},
        {"one past the limit, CR LF split", {limit + "y\r", "\n"}, {"<long>"}, ""},
        {"too long in one chunk", {longText + "\r\nOK\r\n"}, {"<long>", "OK\r\n"}, ""},
        {"too long over chunks", {longText.left(200), longText.mid(200), "more", "\r\nOK\r\n"}, {"<long>", "OK\r\n"}, ""},
        {"too long, CR at the cut", {longText + "\r", "\nOK\r\n"}, {"<long>", "OK\r\n"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanLineBuffer buffer;
        EXPECT_EQ(cut(buffer, c.chunks), c.lines);
        EXPECT_EQ(buffer.pending(), c.pending);
    }
}

TEST(ScanLineBuffer, NoiseWithoutLineEndsKeepsMemoryBounded)
{
    ScanLineBuffer buffer;
    for (int i = 0; i < 1000; ++i)
        buffer.append(QString(100, QLatin1Char('z')));
    EXPECT_TRUE(buffer.overflowing());
    EXPECT_LE(buffer.pending().size(), 1);
    EXPECT_FALSE(buffer.hasLine());
    buffer.append(QStringLiteral("\r\n"));
    const std::optional<ScanLine> line = buffer.takeLine();
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->overlong);
    EXPECT_FALSE(buffer.overflowing());
    buffer.clear();
    EXPECT_FALSE(buffer.hasLine());
}

// A flood of line ends: no more than the bound wait; the rest are counted
// as refused, each once, and taking lines out makes room again.
TEST(ScanLineBuffer, KeepsAtMostTheBoundOfLinesWaiting)
{
    const int bound = ScanLineBuffer::kMaxWaitingLines;
    ScanLineBuffer buffer;
    QString flood;
    for (int i = 0; i < bound + 36; ++i)
        flood += QStringLiteral("L%1\r\n").arg(i);
    buffer.append(flood);
    EXPECT_EQ(buffer.takeRefused(), 36);
    EXPECT_EQ(buffer.takeRefused(), 0) << "each refused line is counted once";
    // The oldest lines are the ones kept, in order.
    EXPECT_EQ(buffer.takeLine()->text, QStringLiteral("L0\r\n"));
    buffer.append(QStringLiteral("X\r\nY\r\n"));
    EXPECT_EQ(buffer.takeRefused(), 1) << "one place was free";
    int waiting = 0;
    QString last;
    while (std::optional<ScanLine> line = buffer.takeLine()) {
        ++waiting;
        last = line->text;
    }
    EXPECT_EQ(waiting, bound);
    EXPECT_EQ(last, QStringLiteral("X\r\n"));
    buffer.append(QStringLiteral("Z\r\n"));
    buffer.clear();
    EXPECT_FALSE(buffer.hasLine());
    EXPECT_EQ(buffer.takeRefused(), 0);
}

} // namespace
