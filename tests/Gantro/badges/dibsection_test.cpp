// The bitmap section and the JPEG writer: row sizes and padding, loading
// bitmap files of other depths, refusing what is no bitmap, the quality rule,
// and the writer's answers with and without Qt's JPEG plugin.

#include "tests/Gantro/badges/ChildRun.h"
#include "tests/support/TestSupport.h"

#include "Gantro/badges/cDIBSection.h"
#include "Gantro/badges/mdlIJL.h"
#include "Gantro/badges/mdlIJLHelpers.h"
#include "platform/ui/Prompt.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Red changes with the column, green with the row, and blue is fixed, so shifted pixels or swapped
// channels show up. Pixel (5, 3) is (35, 15, 128) and pixel (40, 20) is (280 % 256 = 24, 100,
// 128).
QImage testPattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, 128));
    return image;
}

TEST(DibSection, RowSizeAndPadding)
{
    // Rows are rounded up to a multiple of four bytes. A width of 161 with 3 channels needs 483
    // bytes, so the row is 484 with 1 byte of padding; 160 needs 480 and gets none. Four channels
    // always come out even, as in 161 * 4 = 644.
    struct Case {
        int width, channels, scanLine, pad;
    } cases[] = {
        {161, 3, 484, 1}, {160, 3, 480, 0}, {1, 3, 4, 1}, {2, 3, 8, 2}, {3, 3, 12, 3}, {161, 4, 644, 0},
    };
    for (const Case& c : cases) {
        cDIBSection dib;
        ASSERT_TRUE(dib.Create(c.width, 10, c.channels));
        EXPECT_EQ(dib.BytesPerScanLine(), c.scanLine) << c.width << "x" << c.channels;
        EXPECT_EQ(dib.image().bytesPerLine(), c.scanLine) << "the pixels are laid out as the header says";
        EXPECT_EQ(mdlIJLHelpers::IJLDIBPadBytes(c.width, c.channels), c.pad) << c.width << "x" << c.channels;
        EXPECT_EQ(dib.dib_channels(), c.channels);
        // The image size includes the padding: ten rows of 484 bytes make 4840.
        EXPECT_EQ(dib.header().biSizeImage, c.scanLine * 10);
    }
}

TEST(DibSection, HandlesAreZeroOnlyWhenEmpty)
{
    cDIBSection dib;
    EXPECT_EQ(dib.hDC(), 0);
    EXPECT_EQ(dib.hDib(), 0);
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
    ASSERT_TRUE(dib.Create(8, 4, 3));
    // Kept to show that a second Create on the same object gives another handle, so a handle
    // fetched earlier must not be used after it.
    const qint32 first = dib.hDib();
    EXPECT_NE(dib.hDC(), 0);
    EXPECT_NE(first, 0);
    EXPECT_NE(dib.DIBSectionBitsPtr(), nullptr);
    ASSERT_TRUE(dib.Create(8, 4, 4)); // reused: a new section
    EXPECT_NE(dib.hDib(), first);
    EXPECT_EQ(dib.dib_channels(), 4);
    // A width of zero is refused, and the section that was there before is dropped as well.
    EXPECT_FALSE(dib.Create(0, 4, 3));
    EXPECT_EQ(dib.hDib(), 0) << "a failed Create leaves the object empty";
    EXPECT_EQ(dib.dib_width(), 0);
    // The header keeps its structure size of 40 bytes even while the object is empty.
    EXPECT_EQ(dib.header().biSize, 40);
}

TEST(DibSection, LoadMakesTwentyFourBitsOfEveryDepth)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QImage::Format format;
    } cases[] = {
        {"indexed.bmp", QImage::Format_Indexed8},
        {"thirtytwo.bmp", QImage::Format_ARGB32},
        {"twentyfour.bmp", QImage::Format_RGB888},
    };
    ui::PromptRecorder prompts;
    for (const Case& c : cases) {
        const QString file = dir.filePath(QLatin1String(c.name));
        // An odd width makes padded rows: 33 * 3 = 99 bytes, rounded up to 100. Code that ignored
        // the padding would read row 3 from the wrong place.
        QImage source = testPattern(33, 17).convertToFormat(c.format);
        ASSERT_TRUE(source.save(file, "BMP")) << c.name;
        cDIBSection dib;
        ASSERT_TRUE(dib.Load(file)) << c.name;
        EXPECT_EQ(dib.dib_width(), 33);
        EXPECT_EQ(dib.dib_height(), 17);
        EXPECT_EQ(dib.dib_channels(), 3) << c.name;
        EXPECT_EQ(dib.header().biBitCount, 24);
        // Compared with the file read back and not with testPattern, because the conversion to
        // 8-bit indexed colour may already have changed the pixel.
        EXPECT_EQ(dib.image().pixelColor(5, 3), QImage(file).pixelColor(5, 3)) << c.name;
        // Blue, green, red in memory.
        const uchar* row = dib.image().constScanLine(3);
        const QColor px = dib.image().pixelColor(5, 3);
        // Column 5 starts at byte 15, so blue is at 15 and red at 17. The two differ clearly in
        // the pattern, 128 against 35, so a swapped order would be noticed.
        EXPECT_EQ(row[5 * 3], px.blue());
        EXPECT_EQ(row[5 * 3 + 2], px.red());
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST(DibSection, LoadRefusesWhatIsNoBitmap)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.bmp")); // a JPEG, whatever its name says
    ASSERT_TRUE(testPattern(20, 20).save(jpeg, "JPEG"));
    const QString text = dir.filePath(QStringLiteral("notes.bmp"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    // Closing writes the text out before Load opens the same path.
    f.close();
    for (const QString& file : {jpeg, text, dir.filePath(QStringLiteral("missing.bmp"))}) {
        // A new recorder for each file, so that the count of one box applies to that file alone.
        ui::PromptRecorder prompts;
        cDIBSection dib;
        // The object holds a section beforehand, so the zero handles below show that a failed Load
        // empties it and does not keep the old picture.
        ASSERT_TRUE(dib.Create(4, 4, 3));
        EXPECT_FALSE(dib.Load(file)) << qPrintable(file);
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().text, QStringLiteral("Can't load BMP image"));
        EXPECT_EQ(prompts.last().style, ui::vbOKOnly);
        EXPECT_EQ(prompts.last().givenTitle, QString()) << "the program's title";
        EXPECT_EQ(dib.hDC(), 0);
        EXPECT_EQ(dib.hDib(), 0);
    }
}

TEST(DibSection, PaintPictureCopiesThePixels)
{
    cDIBSection dib;
    ASSERT_TRUE(dib.LoadPicture(testPattern(10, 10)));
    QImage target(30, 30, QImage::Format_RGB32);
    target.fill(Qt::white);
    // Ten by ten pixels from (5, 6) reach as far as (14, 15), which must hold the section's last
    // pixel (9, 9).
    dib.PaintPicture(&target, 5, 6);                   // the section's own size
    // The last two arguments are the starting point in the section, so (20, 20) receives its pixel
    // (2, 3). Four pixels cover 20 to 23, which leaves (24, 24) white.
    dib.PaintPicture(&target, 20, 20, 4, 4, 2, 3);     // part of it
    EXPECT_EQ(target.pixelColor(5, 6), dib.image().pixelColor(0, 0));
    EXPECT_EQ(target.pixelColor(14, 15), dib.image().pixelColor(9, 9));
    EXPECT_EQ(target.pixelColor(20, 20), dib.image().pixelColor(2, 3));
    EXPECT_EQ(target.pixelColor(24, 24), QColor(Qt::white)) << "nothing beyond the width given";
}

TEST(Jpeg, QualityRule)
{
    struct Case {
        // Values from 0 to 100 are used as given. A larger one is replaced by 75 and not clipped
        // to 100.
        int given, used;
    } cases[] = {{100, 100}, {101, 75}, {255, 75}, {0, 0}, {50, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(mdlIJL::IJLQualityFor(c.given), c.used) << c.given;
}

TEST(Jpeg, WritesThreeAndFourChannelSections)
{
    EXPECT_EQ(mdlIJL::IJLLibVersionGet(), QStringLiteral("[") + QLatin1String(qVersion()) + QStringLiteral("]"));
    QTemporaryDir dir;
    ui::PromptRecorder prompts;

    const QImage pattern = testPattern(64, 48);
    cDIBSection three;
    ASSERT_TRUE(three.LoadPicture(pattern));
    cDIBSection four; // a new 32-bit section is black
    ASSERT_TRUE(four.Create(64, 48, 4));
    struct Case {
        const cDIBSection* dib;
        QColor expected;
    } cases[] = {{&three, pattern.pixelColor(40, 20)}, {&four, QColor(Qt::black)}};
    for (const Case& c : cases) {
        const int channels = c.dib->dib_channels();
        // The channel count goes into the name, giving c3.jpg and c4.jpg, so the second file can't
        // stand in for the first.
        const QString file = dir.filePath(QStringLiteral("c%1.jpg").arg(channels));
        ASSERT_TRUE(mdlIJL::IJLSaveDIBAsJPG(*c.dib, file, 100)) << channels;
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        const QImage back = reader.read();
        // Stops here on a wrong size, because the pixel read below could then lie outside the
        // image.
        ASSERT_EQ(back.size(), QSize(64, 48));
        EXPECT_FALSE(back.hasAlphaChannel());
        const QColor got = back.pixelColor(40, 20);
        // JPEG loses a little even at quality 100, hence the tolerance of 12. It is still far
        // below the gap of 104 between red 24 and blue 128, so swapped channels would fail.
        EXPECT_NEAR(got.red(), c.expected.red(), 12) << channels;
        EXPECT_NEAR(got.green(), c.expected.green(), 12) << channels;
        EXPECT_NEAR(got.blue(), c.expected.blue(), 12) << channels;
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST(Jpeg, FailedWriteShowsTheBoxAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.jpg"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Known contents, so that the check after the failed save can tell an untouched file from one
    // that was emptied or rewritten.
    old.write("old contents");
    old.close();
    ui::PromptRecorder prompts;
    cDIBSection empty; // nothing to write
    EXPECT_FALSE(mdlIJL::IJLSaveDIBAsJPG(empty, file, 100));
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Intel(R) JPEG Library"));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    // The text is checked at both ends and leaves the number in the brackets open.
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("IJL ERROR: [")));
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("] - Failed to save to JPG")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    // Hidden files are listed too, since a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.jpg")})
        << "no temporary file is left";

    // A folder that is not there.
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(8, 8, 3));
    // The section itself is valid here, so the failure comes from the path alone.
    EXPECT_FALSE(mdlIJL::IJLSaveDIBAsJPG(dib, dir.filePath(QStringLiteral("no/such/folder.jpg")), 100));
    EXPECT_EQ(prompts.last().text, QStringLiteral("IJL ERROR: [1] - Failed to save to JPG"));
}

// ---- without Qt's JPEG plugin ------------------------------------------------

TEST(JpegMissing, ChildWithoutPlugin)
{
    // In an ordinary run this test skips itself. Its checks need a process without the JPEG
    // plugin, which the test below starts.
    if (!inChildRole("no-jpeg"))
        GTEST_SKIP() << "runs only as a child of JpegMissing.VersionIsEmptyAndSaveRefused";
    ui::PromptRecorder prompts;
    EXPECT_EQ(mdlIJL::IJLLibVersionGet(), QString());
    EXPECT_EQ(prompts.count(), 0u) << "the version check shows nothing";
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(8, 8, 3));
    // The parent chooses the path and passes it through the environment, so the file would land in
    // the parent's temporary folder.
    const QString file = qEnvironmentVariable("GANTRO_CHILD_FILE");
    EXPECT_FALSE(mdlIJL::IJLSaveDIBAsJPG(dib, file, 100));
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Intel(R) JPEG Library"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("IJL ERROR: [2] - Failed to initialise the IJL library"));
    // A missing plugin is reported before anything is written, so not even an empty file may
    // appear.
    EXPECT_FALSE(QFile::exists(file));
}

TEST(JpegMissing, VersionIsEmptyAndSaveRefused)
{
    QTemporaryDir dir;
    // Runs the one named test in a child process, so the missing plugin does not affect the other
    // tests in this one.
    const ChildResult r = runChild({QStringLiteral("no-jpeg"), QStringLiteral("JpegMissing.ChildWithoutPlugin"),
                                    {QStringLiteral("GANTRO_CHILD_FILE=") + dir.filePath(QStringLiteral("x.jpg"))},
                                    true, false, {}});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The exit code is not enough, because a skipped test also ends with 0. GoogleTest does not
    // count a skipped test as passed, so this line shows that the child really ran its checks.
    EXPECT_TRUE(r.output.contains("[  PASSED  ] 1 test")) << r.output.toStdString();
}

} // namespace
