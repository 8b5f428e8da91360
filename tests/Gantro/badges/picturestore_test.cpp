// The picture store on real files: where a visitor's picture lives, the JPEG
// form with its bitmap fallback, the old picture kept when a new one cannot be
// written, names in another letter case, a folder that may only be read, the
// default pictures and their once-a-run failure report, links planted in
// the shared folder, and the stock pictures a new data folder starts with.

#include "tests/Gantro/badges/ChildRun.h"
#include "tests/support/TestSupport.h"

#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/badges/mdlIJL.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "base/mdlWyBaseFileUtils.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace mdlGTAppsPictureUtils;

namespace {

// The tests tell pictures apart by size and by one flat colour. A flat colour comes through lossy
// JPEG nearly unchanged, so a single pixel is enough for near() to recognise it.
QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Noise does not compress: a large file at quality 100.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on each run, so the size of the saved file does not vary
    // from one run to the next.
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The unsigned product wraps modulo 2^32, which is well defined. Shifting by 8 takes
            // the upper 24 bits as red, green and blue, because the low bits of such a generator
            // repeat after a short period and would leave a pattern that compresses.
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    return image;
}

// Allows a difference of up to 15 in each channel: a stored red of 200 matches 185 to 215.
// Comparing for equality would fail on the rounding a JPEG brings.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

// Makes the folders on the way and replaces what the file held. A failed open ends only this
// helper, not the calling test, though the test is still marked as failed. The bytes are flushed
// when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
}

// A file that cannot be opened and an empty file both give an empty array, so a comparison by
// content alone does not tell a missing file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The format is passed in, so the ending of the name does not choose it. That lets a test store a
// JPEG under a name such as "def002.Jpg".
void writeImage(const QString& path, const QImage& image, const char* format)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(image.save(path, format)) << qPrintable(path);
}

// Every file under the folder, relative and sorted.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden and System bring in dot files and dangling links, so a temporary file left behind
    // shows up in the list. Links to folders are not entered, and folders themselves are not
    // listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The order is by character code: digits, then capitals, then small letters. An expected list
    // must follow it, as in "0/0/4/2/004217.jpg", "DEF001.JPG", "def002.Jpg".
    files.sort();
    return files;
}

// One value for the names and contents of a whole tree, to compare before and after an operation.
// Modes and empty folders do not enter it, and a link to a file counts with its target's bytes, so
// tests that care about modes or links check those separately.
QByteArray treeDigest(const QString& folder)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& f : filesUnder(folder)) {
        // The name goes in before the bytes, so a renamed file changes the digest even when its
        // content is the same. A dangling link adds its name and no bytes.
        h.addData(f.toUtf8());
        h.addData(readFile(QDir(folder).filePath(f)));
    }
    return h.result().toHex();
}

class PictureStore : public ::testing::Test {
protected:
    // Gives each test its own data folder and points the picture code at it. The reset of the
    // report flags matters because a failure is told once a run: without it, a report made in an
    // earlier test of the same process would silence the one a later test expects.
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        // Others may look in (the read-only child runs as another account).
        QFile::setPermissions(data_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                | QFile::ExeOther);
        // The setting is the data folder, not the picture folder. "Cache.PIC" is looked for, or
        // made, below it.
        mdlGantroCommon::PicCacheDirSet(data_.path());
        PicReportFlagsResetForTesting();
    }
    // Runs before data_ is destroyed, so the setting does not go on naming a folder that is about
    // to be removed.
    void TearDown() override { mdlGantroCommon::PicCacheDirReset(); }

    // Builds the path only, and the folder may not exist yet. The closing slash lets a file name
    // be appended directly.
    QString cache() const { return data_.path() + QStringLiteral("/Cache.PIC/"); }
    // Succeeds as well when the folder is already there. Tests that need to see whether the code
    // under test makes the folder leave this call out.
    void makeCache() { ASSERT_TRUE(QDir().mkpath(cache())); }

    // Removed with all it holds when the test ends, which needs folder modes that permit deletion.
    QTemporaryDir data_;
    // Collects the message boxes raised during the test. A count of zero is how a test states that
    // an operation stayed silent.
    ui::PromptRecorder prompts_;
};

// The folder levels are the first four of the last six digits, and the file name keeps all digits,
// padded to at least six. So 4217 becomes 004217 in 0/0/4/2, while 1234567 drops its leading 1 for
// the folder, leaving 234567 and 2/3/4/5.
TEST_F(PictureStore, WhereAnIdLives)
{
    struct Case {
        qint32 id;
        QString folder; // under the picture folder
        QString base;
    } cases[] = {
        {7, QStringLiteral("0/0/0/0/"), QStringLiteral("000007")},
        {4217, QStringLiteral("0/0/4/2/"), QStringLiteral("004217")},
        {123456, QStringLiteral("1/2/3/4/"), QStringLiteral("123456")},
        {1234567, QStringLiteral("2/3/4/5/"), QStringLiteral("1234567")},
        {2147483647, QStringLiteral("4/8/3/6/"), QStringLiteral("2147483647")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PicFolderFor(c.id), cache() + c.folder) << c.id;
        EXPECT_EQ(PicFileBase(c.id), c.base) << c.id;
        // The extension may come with or without its dot and with blanks around it. All three
        // spellings must give the same path.
        for (const QString& ext : {QStringLiteral("jpg"), QStringLiteral(" .jpg "), QStringLiteral(".jpg")})
            EXPECT_EQ(PicFilePath(c.id, ext), cache() + c.folder + c.base + QStringLiteral(".jpg")) << c.id;
    }
    // Zero and negative ids have no folder, and their format is -1 rather than the 0 of a valid id
    // without a picture. The last value is the smallest qint32, written as a subtraction because
    // 2147483648 does not fit an int, and it has no positive counterpart.
    for (qint32 id : {0, -1, -2147483647 - 1}) {
        EXPECT_EQ(PicFolderFor(id), QString()) << id;
        EXPECT_EQ(PicFormatGet(id), -1) << id;
        EXPECT_FALSE(GantliteVisitorPictureDelete(id)) << id;
    }
    // The name is built from the digits without the sign, even for an id that PicFolderFor turns
    // away.
    EXPECT_EQ(PicFileBase(-4217), QStringLiteral("004217"));
    EXPECT_EQ(prompts_.count(), 0u);
}

TEST_F(PictureStore, SaveWritesOnlyTheJpegAndLoadShowsIt)
{
    ui::PictureBox source;
    source.setPicture(solid(120, 90, QColor(200, 40, 40)));
    ASSERT_TRUE(GantliteVisitorPictureSave(4217, &source));
    // The full list is compared, so a bitmap beside the JPEG or a leftover temporary file would
    // fail here too.
    EXPECT_EQ(filesUnder(cache()), QStringList{QStringLiteral("0/0/4/2/004217.jpg")});
    EXPECT_EQ(QImageReader(PicFilePath(4217, QStringLiteral("jpg"))).format(), QByteArray("jpeg"));
    // The format codes are 2 for a JPEG, 1 for a bitmap and 0 for no picture. Visitor 4218 shares
    // the folder 0/0/4/2 with 4217, so the 0 on the next line shows that a neighbour's file is not
    // taken for his.
    EXPECT_EQ(PicFormatGet(4217), 2);
    EXPECT_EQ(PicFormatGet(4218), 0);

    ui::PictureBox shown;
    GantliteVisitorPictureLoad(4217, &shown, true);
    ASSERT_EQ(shown.picture().size(), QSize(120, 90));
    EXPECT_TRUE(near(shown.picture().pixelColor(60, 45), QColor(200, 40, 40)));
    EXPECT_EQ(prompts_.count(), 0u);
}

// Five ways of having nothing to store: an empty box, a control of another kind, no control, and
// the ids 0 and -3. The last two use the full box, so the id alone is the reason for the refusal.
TEST_F(PictureStore, NothingToSaveGivesFalseWithoutABox)
{
    ui::PictureBox empty, full;
    full.setPicture(solid(10, 10, Qt::red));
    QObject notAPictureControl;
    EXPECT_FALSE(GantliteVisitorPictureSave(12, &empty));
    EXPECT_FALSE(GantliteVisitorPictureSave(12, &notAPictureControl));
    EXPECT_FALSE(GantliteVisitorPictureSave(12, nullptr));
    EXPECT_FALSE(GantliteVisitorPictureSave(0, &full));
    EXPECT_FALSE(GantliteVisitorPictureSave(-3, &full));
    EXPECT_EQ(prompts_.count(), 0u);
    // The refusal comes before any folder is made, so even "Cache.PIC" must still be missing.
    EXPECT_FALSE(QFileInfo::exists(cache()));
}

TEST_F(PictureStore, LoadPrefersTheJpegAndFallsBackToTheDefault)
{
    makeCache();
    writeImage(cache() + QStringLiteral("DEF001.jpg"), solid(16, 12, Qt::green), "JPEG");
    // Visitor 31 has both forms at the same size, so only the colour tells which was read: blue
    // for the JPEG, red for the bitmap. Visitor 32 has the bitmap alone, and 33 has nothing.
    writeImage(PicFilePath(31, QStringLiteral("jpg")), solid(20, 20, Qt::blue), "JPEG");
    writeImage(PicFilePath(31, QStringLiteral("bmp")), solid(20, 20, Qt::red), "BMP");
    writeImage(PicFilePath(32, QStringLiteral("bmp")), solid(22, 22, Qt::red), "BMP");
    EXPECT_EQ(PicFormatGet(31), 2);
    EXPECT_EQ(PicFormatGet(32), 1);

    struct Case {
        qint32 id;
        // Passed as the last argument of the load. When the visitor has no picture, true leaves
        // the frame empty and false shows the default, as the two rows for 33 show.
        bool blank;
        QSize size; // invalid: no picture
        QColor colour;
    } cases[] = {
        {31, true, {20, 20}, Qt::blue},  {31, false, {20, 20}, Qt::blue}, {32, true, {22, 22}, Qt::red},
        {33, false, {16, 12}, Qt::green}, {33, true, {}, {}},              {0, false, {16, 12}, Qt::green},
        {-4, true, {}, {}},
    };
    for (const Case& c : cases) {
        ui::PictureBox box;
        box.setPicture(solid(5, 5, Qt::black)); // whatever was shown before
        GantliteVisitorPictureLoad(c.id, &box, c.blank);
        // A default-made QSize is -1 by -1 and so invalid. For these rows the load must also have
        // cleared the 5 by 5 picture put in the box before.
        if (!c.size.isValid()) {
            EXPECT_TRUE(box.picture().isNull()) << c.id;
            continue;
        }
        ASSERT_EQ(box.picture().size(), c.size) << c.id;
        EXPECT_TRUE(near(box.picture().pixelColor(3, 3), c.colour)) << c.id;
    }
    // No default picture at all: an empty frame.
    QFile::remove(cache() + QStringLiteral("DEF001.jpg"));
    ui::PictureBox box;
    GantliteVisitorPictureLoad(33, &box, false);
    EXPECT_TRUE(box.picture().isNull());
    EXPECT_EQ(prompts_.count(), 0u);

    // A control that holds no picture is reported, not guessed at.
    QObject plain;
    // Visitor 31 has a stored picture and an earlier load of it worked, so the box raised here
    // comes from the control alone.
    GantliteVisitorPictureLoad(31, &plain, true);
    ASSERT_EQ(prompts_.count(), 1u);
    EXPECT_EQ(prompts_.last().title, QStringLiteral("GantliteVisitorPictureLoad"));
    EXPECT_TRUE(prompts_.last().text.contains(QStringLiteral("Error Number=<438>")));
}

// Files go by the whole base name before the first dot, in either letter case and with any ending,
// "004217.old.png" included. Visitor 1004217 really lives in this same folder, since the last six
// digits are 004217, so matching only the end of a name would erase another visitor's picture.
TEST_F(PictureStore, DeleteErasesEveryFileOfTheIdOnly)
{
    for (const char* name : {"004217.jpg", "004217.bmp", "004217.txt", "004217.JPG", "004217.old.png", "004218.jpg",
                             "1004217.jpg"})
        writeFile(PicFolderFor(4217) + QLatin1String(name), "x");
    EXPECT_TRUE(GantliteVisitorPictureDelete(4217));
    EXPECT_EQ(filesUnder(cache()), (QStringList{QStringLiteral("0/0/4/2/004218.jpg"), QStringLiteral("0/0/4/2/1004217.jpg")}));
    EXPECT_EQ(PicFormatGet(4217), 0);
    // Visitor 999 belongs in 0/0/0/9, which was not made. A missing folder counts as success.
    EXPECT_TRUE(GantliteVisitorPictureDelete(999)) << "nothing stored is nothing to fail";
}

// Needs a file system that tells letter cases apart, since "004217.BMP" and "004217.bmp" must
// stand side by side. Folder, defaults and visitor pictures are each found under the spelling they
// have.
TEST_F(PictureStore, CaseVariantsFromAnotherSystem)
{
    // A data folder copied from a system that wrote other letter cases.
    const QString variant = data_.path() + QStringLiteral("/cache.pic/");
    writeImage(variant + QStringLiteral("DEF001.JPG"), solid(16, 12, Qt::green), "JPEG");
    writeImage(variant + QStringLiteral("def002.Jpg"), solid(30, 10, Qt::yellow), "JPEG");
    writeImage(variant + QStringLiteral("0/0/4/2/004217.JPG"), solid(20, 20, Qt::blue), "JPEG");
    writeImage(variant + QStringLiteral("0/0/4/2/004217.BMP"), solid(20, 20, Qt::red), "BMP");
    writeImage(variant + QStringLiteral("0/0/4/2/004217.bmp"), solid(20, 20, Qt::red), "BMP");

    // The JPEG wins over both bitmaps although its ending is in capitals. The blue pixel checked
    // below confirms that the content came from it.
    EXPECT_EQ(PicFormatGet(4217), 2);
    EXPECT_EQ(PicVisitorDefaultGet(false).size(), QSize(16, 12));
    EXPECT_EQ(PicCompanyDefaultGet().size(), QSize(30, 10));
    ui::PictureBox box;
    GantliteVisitorPictureLoad(4217, &box, true);
    ASSERT_EQ(box.picture().size(), QSize(20, 20));
    EXPECT_TRUE(near(box.picture().pixelColor(3, 3), Qt::blue));

    // A save writes into the folder that is there and leaves one picture.
    ui::PictureBox source;
    source.setPicture(solid(40, 30, Qt::magenta));
    ASSERT_TRUE(GantliteVisitorPictureSave(4217, &source));
    EXPECT_FALSE(QFileInfo::exists(cache())) << "no second picture folder";
    // The old "004217.JPG" and both bitmaps are gone, and the new file has the usual small-letter
    // ending. Had the old JPEG stayed, two files would claim to be this visitor's picture.
    EXPECT_EQ(filesUnder(variant), (QStringList{QStringLiteral("0/0/4/2/004217.jpg"), QStringLiteral("DEF001.JPG"),
                                                QStringLiteral("def002.Jpg")}));
    // The defaults are replaced under the name they have.
    writeImage(data_.path() + QStringLiteral("/new.jpg"), solid(8, 8, Qt::cyan), "JPEG");
    EXPECT_TRUE(PicVisitorDefaultSet(data_.path() + QStringLiteral("/new.jpg")));
    EXPECT_EQ(PicVisitorDefaultGet(false).size(), QSize(8, 8));
    EXPECT_FALSE(QFileInfo::exists(variant + QStringLiteral("DEF001.jpg")));
    EXPECT_EQ(prompts_.count(), 0u);
}

TEST_F(PictureStore, BitmapSaveRefusedWhileAnOldJpegStays)
{
    // An old JPEG that cannot be erased would still be the picture shown.
    makeCache();
    writeImage(PicFilePath(5, QStringLiteral("jpg")), solid(10, 10, Qt::blue), "JPEG");
    ui::PictureBox source;
    source.setPicture(solid(12, 12, Qt::red));
    // While this object lives, a removal is answered with EACCES. Injecting the error works for
    // any account, whereas file modes would not hold back a test run as root.
    mdlWyBaseFileUtils::ScopedFileRemove refuse([](const QString&) { return EACCES; });
    EXPECT_FALSE(GantliteVisitorPictureSaveAsBMP(5, &source));
    // The format is still 2, so the bitmap has not taken over and the False returned above agrees
    // with what a load would show.
    EXPECT_EQ(PicFormatGet(5), 2);
}

TEST_F(PictureStore, DefaultsSetAndReset)
{
    makeCache();
    writeImage(cache() + QStringLiteral("DEF001.jpg"), solid(16, 12, Qt::green), "JPEG");
    // DEF101 and DEF102 are the stock copies that a reset puts over DEF001 and DEF002. Each file
    // has its own size, so the size read back tells which copy is in place.
    writeImage(cache() + QStringLiteral("DEF101.jpg"), solid(18, 14, Qt::gray), "JPEG");
    writeImage(cache() + QStringLiteral("DEF102.jpg"), solid(40, 12, Qt::darkBlue), "JPEG");
    const QByteArray before = readFile(cache() + QStringLiteral("DEF001.jpg"));
    // An empty name, a blank one, a missing file and a folder in place of a file. Each must leave
    // the current default as it was, byte for byte.
    for (const QString& bad : {QString(), QStringLiteral("   "), data_.path() + QStringLiteral("/missing.jpg"), data_.path()}) {
        EXPECT_FALSE(PicVisitorDefaultSet(bad)) << qPrintable(bad);
        EXPECT_EQ(readFile(cache() + QStringLiteral("DEF001.jpg")), before);
    }
    writeImage(data_.path() + QStringLiteral("/logo.png"), solid(50, 20, Qt::red), "PNG");
    // DEF002.jpg does not exist yet, so this call also shows that a Set makes the default when
    // there is none to replace. A PNG is accepted as the chosen picture.
    EXPECT_TRUE(PicCompanyDefaultSet(data_.path() + QStringLiteral("/logo.png")));
    EXPECT_EQ(PicCompanyDefaultGet().size(), QSize(50, 20));
    EXPECT_TRUE(PicVisitorDefaultReset());
    EXPECT_EQ(PicVisitorDefaultGet(false).size(), QSize(18, 14));
    EXPECT_TRUE(PicCompanyDefaultReset());
    EXPECT_EQ(PicCompanyDefaultGet().size(), QSize(40, 12));
    // With true the caller asks for no default, so the result is null although DEF001.jpg is there
    // and readable. The flag has the same sense as the last argument of the load.
    EXPECT_TRUE(PicVisitorDefaultGet(true).isNull());

    // FileCopyReplace: a missing source changes nothing; a target folder that
    // is not there gives False.
    const QByteArray company = readFile(cache() + QStringLiteral("DEF002.jpg"));
    EXPECT_FALSE(FileCopyReplace(data_.path() + QStringLiteral("/none"), cache() + QStringLiteral("DEF002.jpg")));
    EXPECT_EQ(readFile(cache() + QStringLiteral("DEF002.jpg")), company);
    EXPECT_FALSE(FileCopyReplace(cache() + QStringLiteral("DEF101.jpg"), data_.path() + QStringLiteral("/no/x.jpg")));
    // Four files and no more: the failed copies left no temporary file in the picture folder.
    EXPECT_EQ(filesUnder(cache()), (QStringList{QStringLiteral("DEF001.jpg"), QStringLiteral("DEF002.jpg"),
                                                QStringLiteral("DEF101.jpg"), QStringLiteral("DEF102.jpg")}));
    EXPECT_EQ(prompts_.count(), 0u);
}

TEST_F(PictureStore, CorruptDefaultIsReportedOncePerRun)
{
    makeCache();
    writeFile(cache() + QStringLiteral("DEF001.jpg"), "this is no picture");
    // Four marker bytes and ten characters of text make the 14. The file starts as a JPEG does but
    // holds no image, so the check cannot rest on the first bytes alone. The blank after \xe0 also
    // ends the escape, which would otherwise swallow the "c" as a hex digit.
    writeFile(cache() + QStringLiteral("DEF002.jpg"), QByteArray("\xff\xd8\xff\xe0 cut short", 14));
    // Six failing reads in all, yet two boxes are expected: each Get keeps its own flag, and the
    // second and third rounds stay silent.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(PicVisitorDefaultGet(false).isNull());
        EXPECT_TRUE(PicCompanyDefaultGet().isNull());
    }
    ASSERT_EQ(prompts_.count(), 2u) << "one report for each of the two Gets";
    EXPECT_EQ(prompts_.records()[0].title, QStringLiteral("Get Default Picture"));
    EXPECT_TRUE(prompts_.records()[0].text.contains(QStringLiteral("Error Number=<481>")));
    EXPECT_TRUE(prompts_.records()[0].text.contains(QStringLiteral("Invalid picture")));
    EXPECT_EQ(prompts_.records()[1].title, QStringLiteral("Get Company Picture"));

    // A visitor without a picture still loads, showing an empty frame.
    ui::PictureBox box;
    // This load falls back to the corrupt visitor default, whose failure was already told, so the
    // count must stay at two.
    GantliteVisitorPictureLoad(44, &box, false);
    EXPECT_TRUE(box.picture().isNull());
    EXPECT_EQ(prompts_.count(), 2u);
}

TEST_F(PictureStore, NewFoldersAndFilesFollowTheGroupWriteBit)
{
    // This mask takes group write away from whatever is created, so the bit can appear on new
    // entries only if the code sets it itself. The mask belongs to the whole process and is put
    // back at the end.
    const ::mode_t old = ::umask(022);
    for (bool shared : {true, false}) {
        mdlGantroCommon::PicCacheDirSet(data_.path() + (shared ? QStringLiteral("/shared") : QStringLiteral("/own")));
        const QString folder = data_.path() + (shared ? QStringLiteral("/shared/Cache.PIC") : QStringLiteral("/own/Cache.PIC"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ::chmod(folder.toLocal8Bit().constData(), shared ? 02775 : 0755);
        ui::PictureBox source;
        source.setPicture(solid(10, 10, Qt::red));
        ASSERT_TRUE(GantliteVisitorPictureSave(4217, &source));
        writeImage(data_.path() + QStringLiteral("/d.jpg"), solid(4, 4, Qt::red), "JPEG");
        ASSERT_TRUE(PicVisitorDefaultSet(data_.path() + QStringLiteral("/d.jpg")));
        // The topmost new folder, the deepest one, the visitor's picture and a replaced default.
        // Checking both ends of the path catches a mode set on the last level only.
        for (const QString& made : {folder + QStringLiteral("/0"), folder + QStringLiteral("/0/0/4/2"),
                                    folder + QStringLiteral("/0/0/4/2/004217.jpg"), folder + QStringLiteral("/DEF001.jpg")})
        {
            EXPECT_EQ(QFileInfo(made).permissions().testFlag(QFile::WriteGroup), shared) << qPrintable(made);
            // Every desk reads the pictures: a new file is as readable as the umask allows.
            EXPECT_TRUE(QFileInfo(made).permissions().testFlag(QFile::ReadOther)) << qPrintable(made);
        }
    }
    ::umask(old);
}

// ---- links planted in the shared folder ------------------------------------

// Any operator may write in the picture folder; a link planted there must not
// make another desk write, replace or change the mode of a file elsewhere.
TEST_F(PictureStore, LinksBelowThePictureFolderAreNeverFollowed)
{
    QTemporaryDir outsideDir; // another account's files
    ASSERT_TRUE(outsideDir.isValid());
    const QString outside = outsideDir.path();
    const QString victim = outside + QStringLiteral("/private.txt");
    // The third of the four levels of visitor 4217. With a link here, the picture's path
    // 0/0/4/2/004217.jpg continues inside the outside folder.
    const QString level = cache() + QStringLiteral("0/0/4");
    const struct {
        const char* what;
        QString link;           // the link planted ...
        QString target;         // ... pointing here
        const char* oldPicture; // the visitor's picture stored before
    } cases[] = {
        {"a link at the picture's JPEG name", PicFilePath(4217, QStringLiteral("jpg")), victim, "004217.bmp"},
        {"a link at the picture's bitmap name", PicFilePath(4217, QStringLiteral("bmp")), victim, "004217.jpg"},
        {"a link at another letter case of the name", PicFolderFor(4217) + QStringLiteral("004217.JPG"), victim,
         "004217.jpg"},
        {"a dangling link at the name", PicFilePath(4217, QStringLiteral("jpg")), outside + QStringLiteral("/new.jpg"),
         "004217.bmp"},
        {"a link at a folder level", level, outside, nullptr},
    };
    // Each case starts from empty trees. The picture folder is cleared first, and removing a link
    // in it removes the link, not what it points to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(cache()).removeRecursively();
        QDir(outside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(outside));
        writeFile(victim, "another account's file");
        ::chmod(QFile::encodeName(victim).constData(), 0600);
        // Taken before the link is planted. The digest does not cover modes, which is why the
        // victim gets 0600 above and is checked with stat after the saves.
        const QByteArray outsideBefore = treeDigest(outside);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.link).path()));
        // The old picture has a different name from the link, so both can stand in the same
        // folder. The folder-level case has none, because its path would lead outside.
        if (c.oldPicture)
            writeImage(PicFolderFor(4217) + QLatin1String(c.oldPicture), solid(20, 20, Qt::green),
                       QByteArray(c.oldPicture).endsWith("jpg") ? "JPEG" : "BMP");
        ASSERT_TRUE(QFile::link(c.target, c.link));
        // A link to a file counts here with the victim's bytes, so replacing the link by a copy of
        // the victim would give the same digest. The isSymLink check below covers that.
        const QByteArray pictureBefore = treeDigest(cache());

        ui::PictureBox source;
        source.setPicture(solid(40, 30, Qt::red));
        prompts_.clear();
        EXPECT_FALSE(GantliteVisitorPictureSave(4217, &source));
        // Other boxes may come first, from the attempts at each form, so only the last one is
        // compared.
        ASSERT_GE(prompts_.count(), 1u);
        EXPECT_EQ(prompts_.last().text, QStringLiteral("Failed to save the Picture!"));
        EXPECT_FALSE(GantliteVisitorPictureSaveAsBMP(4217, &source));

        EXPECT_EQ(treeDigest(outside), outsideBefore) << "nothing written outside";
        // The digest sees files only. This listing also notices a new folder, such as the "2" that
        // a followed folder link would lead the save to make.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("private.txt")}));
        struct stat st{};
        // The path is the victim's own, not the link's. The mask 07777 keeps the permission bits
        // together with setuid, setgid and sticky, and drops the file type.
        ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "no mode changed through the link";
        EXPECT_TRUE(QFileInfo(c.link).isSymLink()) << "the link stays for the keeper to see";
        EXPECT_EQ(treeDigest(cache()), pictureBefore) << "the old picture is kept";
    }

    // A default picture's name, and a delete through a linked level.
    QDir(cache()).removeRecursively();
    makeCache();
    writeImage(data_.path() + QStringLiteral("/new.jpg"), solid(8, 8, Qt::cyan), "JPEG");
    // The victim is still there from the last case of the loop.
    ASSERT_TRUE(QFile::link(victim, cache() + QStringLiteral("DEF001.jpg")));
    EXPECT_FALSE(PicVisitorDefaultSet(data_.path() + QStringLiteral("/new.jpg")));
    EXPECT_EQ(readFile(victim), QByteArray("another account's file"));

    // Through the link, 0/0/4/2/004217.jpg resolves to this file. Only 0/0 is made below, so that
    // the name "4" is free for the link.
    writeFile(outside + QStringLiteral("/2/004217.jpg"), "kept");
    ASSERT_TRUE(QDir().mkpath(cache() + QStringLiteral("0/0")));
    ASSERT_TRUE(QFile::link(outside, level));
    EXPECT_FALSE(GantliteVisitorPictureDelete(4217));
    EXPECT_EQ(readFile(outside + QStringLiteral("/2/004217.jpg")), QByteArray("kept"));
}

// A reset copies a stock copy of the shared folder over a default: a link
// planted at the stock name would make the desk copy another account's file
// into the default picture every desk (and every account) reads.
TEST_F(PictureStore, AResetNeverReadsThroughALink)
{
    QTemporaryDir outsideDir; // another account's files
    ASSERT_TRUE(outsideDir.isValid());
    const QString outside = outsideDir.path();
    const QString victim = outside + QStringLiteral("/private.jpg");
    const struct {
        const char* what;
        const char* link;   // planted in the picture folder ...
        QString target;     // ... pointing here
        // Chooses which reset is run and which default is read afterwards.
        bool company;
    } cases[] = {
        {"a link at the visitor stock name", "DEF101.jpg", victim, false},
        {"a link at the company stock name", "DEF102.jpg", victim, true},
        {"a link at another letter case of the stock name", "def101.JPG", victim, false},
        {"a dangling link at the stock name", "DEF102.jpg", outside + QStringLiteral("/gone.jpg"), true},
        {"a link at the default's name", "DEF001.jpg", victim, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(cache()).removeRecursively();
        QDir(outside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(outside));
        // At 33 by 33 this is the only picture of its size in the test, so that size in any result
        // means the outside file was read.
        writeImage(victim, solid(33, 33, Qt::magenta), "JPEG");
        ::chmod(QFile::encodeName(victim).constData(), 0600);
        const QByteArray outsideBefore = treeDigest(outside);
        makeCache();
        // The other pictures are plain 12 by 12 files. The comparison ignores letter case so that
        // for "def101.JPG" the plain DEF101.jpg is left out too. Otherwise the reset could find a
        // proper stock copy and succeed.
        for (const char* name : {"DEF001.jpg", "DEF002.jpg", "DEF101.jpg", "DEF102.jpg"})
            if (QString::fromLatin1(name).compare(QLatin1String(c.link), Qt::CaseInsensitive) != 0)
                writeImage(cache() + QLatin1String(name), solid(12, 12, Qt::gray), "JPEG");
        ASSERT_TRUE(QFile::link(c.target, cache() + QLatin1String(c.link)));
        const QByteArray pictureBefore = treeDigest(cache());

        EXPECT_FALSE(c.company ? PicCompanyDefaultReset() : PicVisitorDefaultReset());

        EXPECT_EQ(treeDigest(outside), outsideBefore) << "nothing written outside";
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("private.jpg")}));
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "no mode changed through the link";
        EXPECT_TRUE(QFileInfo(cache() + QLatin1String(c.link)).isSymLink()) << "the link stays for the keeper to see";
        EXPECT_EQ(treeDigest(cache()), pictureBefore) << "the defaults are as they were";
        // Nor is it shown as one: a link at the default's own name is no picture.
        const QImage shown = c.company ? PicCompanyDefaultGet() : PicVisitorDefaultGet(false);
        EXPECT_NE(shown.size(), QSize(33, 33)) << "the outside picture never becomes a default";
        // A link at a stock name leaves the default itself a plain file, still 12 by 12. A link at
        // DEF001.jpg takes the place of the default, so there is nothing to show. Both spellings
        // in the table are covered.
        const bool atStock = QByteArray(c.link).startsWith("DEF1") || QByteArray(c.link).startsWith("def1");
        if (atStock)
            EXPECT_EQ(shown.size(), QSize(12, 12)) << "the default shown";
        else
            EXPECT_TRUE(shown.isNull()) << "no default shown";
    }
    // Without links the same folder resets as before.
    QDir(cache()).removeRecursively();
    makeCache();
    writeImage(cache() + QStringLiteral("DEF001.jpg"), solid(12, 12, Qt::gray), "JPEG");
    // The size differs from the 12 by 12 default, so reading 18 by 14 afterwards proves that the
    // stock copy was used.
    writeImage(cache() + QStringLiteral("def101.JPG"), solid(18, 14, Qt::gray), "JPEG");
    EXPECT_TRUE(PicVisitorDefaultReset()) << "a stock copy in another letter case is found";
    EXPECT_EQ(PicVisitorDefaultGet(false).size(), QSize(18, 14));
}

// Every desk reads the shared folder's pictures and prints them on badges: a
// link planted at a picture's name, or at a folder level, must not show (or
// print) a file of another account. A link is no picture; a default's Get
// says so with its once-a-run report, a visitor's load shows the default.
TEST_F(PictureStore, PicturesAreReadOnlyAsPlainFiles)
{
    QTemporaryDir outsideDir; // another account's files
    ASSERT_TRUE(outsideDir.isValid());
    const QString outside = outsideDir.path();
    const QString victim = outside + QStringLiteral("/private.jpg");
    const struct {
        const char* what;
        QString link; // planted under the picture folder, pointing at the victim (or a folder holding it)
        bool level;   // a folder level: the link points at a folder
    } cases[] = {
        {"the default visitor picture", QStringLiteral("DEF001.jpg"), false},
        {"the company logo", QStringLiteral("DEF002.jpg"), false},
        {"a visitor's picture", QStringLiteral("0/0/4/2/004217.jpg"), false},
        {"a visitor's picture in another letter case", QStringLiteral("0/0/4/2/004217.JPG"), false},
        {"a visitor's picture as a bitmap", QStringLiteral("0/0/4/2/004217.bmp"), false},
        {"a folder level of a visitor's picture", QStringLiteral("0/0/4"), true},
        {"the side-bar logo", QStringLiteral("GTSideBarLogo.png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(cache()).removeRecursively();
        QDir(outside).removeRecursively();
        // The folder "2" is for the case with a linked level: 0/0/4 then leads to this tree, and
        // the rest of the path, 2/004217.jpg, finds a real picture there.
        ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/2")));
        writeImage(victim, solid(33, 33, Qt::magenta), "JPEG");
        writeImage(outside + QStringLiteral("/2/004217.jpg"), solid(33, 33, Qt::magenta), "JPEG");
        ::chmod(QFile::encodeName(victim).constData(), 0600);
        makeCache();
        for (const char* name : {"DEF001.jpg", "DEF002.jpg"})
            if (c.link != QLatin1String(name))
                writeImage(cache() + QLatin1String(name), solid(12, 12, Qt::gray), "JPEG");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cache() + c.link).path()));
        ASSERT_TRUE(QFile::link(c.level ? outside : victim, cache() + c.link));
        // SetUp ran once for the whole loop, so the flags are reset here. Otherwise the report
        // expected in a later case could already have been used up.
        PicReportFlagsResetForTesting();
        prompts_.clear();

        // The defaults are read before the loads. When DEF001.jpg is the link, its report is
        // raised here, and the load that falls back to the same default adds no second one.
        const QImage visitorDefault = PicVisitorDefaultGet(false);
        const QImage company = PicCompanyDefaultGet();
        ui::PictureBox shown, framed;
        GantliteVisitorPictureLoad(4217, &shown, false);
        GantliteVisitorPictureLoad(4217, &framed, true);
        QImage logo;
        const bool logoFound = PicCacheFileGet(QStringLiteral("GTSideBarLogo.png"), &logo);

        // A null image has size 0 by 0, so an empty result passes this check. Whether a result
        // should be empty is tested separately below.
        for (const QImage& read : {visitorDefault, company, shown.picture(), framed.picture(), logo})
            EXPECT_NE(read.size(), QSize(33, 33)) << "another account's picture is never read";
        EXPECT_EQ(visitorDefault.isNull(), c.link == QLatin1String("DEF001.jpg"));
        EXPECT_EQ(company.isNull(), c.link == QLatin1String("DEF002.jpg"));
        // This holds in the DEF001.jpg case as well, where both are null and their sizes equal.
        EXPECT_EQ(shown.picture().size(), visitorDefault.size()) << "the visitor shows the default picture";
        EXPECT_TRUE(framed.picture().isNull()) << "no picture of the visitor";
        // A link counts as no picture, so the answer is the 0 of a visitor without one and not an
        // error code.
        EXPECT_EQ(PicFormatGet(4217), 0);
        EXPECT_EQ(PicFileFind(4217, QStringLiteral("jpg")), QString());
        EXPECT_FALSE(logoFound);
        // A default's link is told by its own report; a visitor's is not.
        QStringList titles;
        for (const auto& r : prompts_.records())
            titles << r.title;
        if (c.link == QLatin1String("DEF001.jpg"))
            EXPECT_EQ(titles, QStringList{QStringLiteral("Get Default Picture")});
        else if (c.link == QLatin1String("DEF002.jpg"))
            EXPECT_EQ(titles, QStringList{QStringLiteral("Get Company Picture")});
        else
            EXPECT_TRUE(titles.isEmpty()) << titles.join(QLatin1Char('|')).toStdString();
        // Error 75 sets this report apart from the 481 given for a file that is present but holds
        // no valid picture.
        if (!titles.isEmpty())
            EXPECT_TRUE(prompts_.last().text.contains(QStringLiteral("Error Number=<75>"))) << prompts_.last().text.toStdString();
    }
    // The same pictures as plain files are read.
    QDir(cache()).removeRecursively();
    writeImage(cache() + QStringLiteral("DEF001.jpg"), solid(12, 12, Qt::gray), "JPEG");
    writeImage(cache() + QStringLiteral("GTSideBarLogo.png"), solid(20, 200, Qt::blue), "PNG");
    writeImage(PicFilePath(4217, QStringLiteral("jpg")), solid(40, 30, Qt::blue), "JPEG");
    ui::PictureBox shown;
    GantliteVisitorPictureLoad(4217, &shown, false);
    EXPECT_EQ(shown.picture().size(), QSize(40, 30));
    QImage logo;
    EXPECT_TRUE(PicCacheFileGet(QStringLiteral("GTSideBarLogo.png"), &logo));
    EXPECT_EQ(logo.size(), QSize(20, 200));
}

// "Cache.PIC" itself stands in the data folder, where every operator may
// write: a link planted at its name, to another account's private folder or
// dangling, must lead no write, delete or read there (the desk runs as root
// in CI, where no mode stops a write: where the bytes land is what counts).
TEST_F(PictureStore, ThePictureFolderItselfIsNeverALink)
{
    QTemporaryDir outsideDir; // another account's files
    ASSERT_TRUE(outsideDir.isValid());
    // A subfolder, so the 0700 mode can be set on it and checked while the temporary folder around
    // it stays reachable.
    const QString outside = outsideDir.path() + QStringLiteral("/private");
    const QString gone = outsideDir.path() + QStringLiteral("/gone");
    const QString planted = data_.path() + QStringLiteral("/Cache.PIC");
    // The chosen picture lies beside the picture folder, not in it. It is readable throughout, so
    // a refused Set can only be due to the folder.
    const QString browsed = data_.path() + QStringLiteral("/new.jpg");
    writeImage(browsed, solid(8, 8, Qt::cyan), "JPEG");
    ui::PictureBox source;
    source.setPicture(solid(40, 30, Qt::red));

    const struct {
        const char* what;
        // Wrapping each operation lets one loop run them all with the same checks before and
        // after. The lambdas hold references to the locals above, which outlive the table.
        std::function<bool()> run;
        const char* lastBox; // the text or title of the last box, or none
    } operations[] = {
        {"a default picture replaced", [&] { return PicCompanyDefaultSet(browsed); }, nullptr},
        {"a default picture reset", [] { return PicVisitorDefaultReset(); }, nullptr},
        {"a snapshot stored", [&] { return GantliteVisitorPictureSave(4217, &source); }, "Failed to save the Picture!"},
        {"a snapshot of a visitor without a folder", [&] { return GantliteVisitorPictureSave(99, &source); },
         "Failed to save the Picture!"},
        {"a snapshot cleared", [] { return GantliteVisitorPictureDelete(4217); }, "GantliteVisitorPictureDelete"},
        {"the stock pictures of a new data folder",
         [&] {
             QString error;
             // The list of made files may be left out by passing null. The reason for the refusal
             // comes back in the error text instead of a message box, so this row expects no box.
             const bool made = PicStockPicturesCreate(data_.path(), nullptr, &error);
             EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
             return made;
         },
         nullptr},
    };
    for (bool dangling : {false, true}) {
        for (const auto& o : operations) {
            SCOPED_TRACE(std::string(dangling ? "dangling: " : "linked: ") + o.what);
            QDir(outsideDir.path()).removeRecursively();
            // Removes the link, not its target. The name must be free, because QFile::link fails
            // when something is already there.
            QFile::remove(planted);
            if (!dangling) {
                // The private folder is filled with the names a picture folder would hold, so an
                // operation that followed the link would find files to replace, copy or delete.
                // Visitor 99 belongs in 0/0/0/0, which is missing there and would have to be made.
                for (const char* name : {"DEF001.jpg", "DEF002.jpg", "DEF101.jpg", "DEF102.jpg", "0/0/4/2/004217.jpg"})
                    writeImage(outside + QLatin1Char('/') + QLatin1String(name), solid(33, 33, Qt::magenta), "JPEG");
                ::chmod(QFile::encodeName(outside).constData(), 0700);
            }
            ASSERT_TRUE(QFile::link(dangling ? gone : outside, planted));
            const QByteArray outsideBefore = treeDigest(outsideDir.path());
            // Kept beside the digest because a failing comparison of lists names the file that was
            // added or lost.
            const QStringList filesBefore = filesUnder(outsideDir.path());
            prompts_.clear();

            EXPECT_FALSE(o.run());
            if (o.lastBox) {
                ASSERT_GE(prompts_.count(), 1u);
                // Some operations are known by the text of their box and the delete by its title,
                // so either may match.
                EXPECT_TRUE(prompts_.last().text == QLatin1String(o.lastBox) || prompts_.last().title == QLatin1String(o.lastBox))
                    << prompts_.last().title.toStdString() << ": " << prompts_.last().text.toStdString();
            } else {
                EXPECT_EQ(prompts_.count(), 0u);
            }
            EXPECT_EQ(filesUnder(outsideDir.path()), filesBefore) << "nothing made outside";
            EXPECT_EQ(treeDigest(outsideDir.path()), outsideBefore) << "nothing written outside";
            EXPECT_FALSE(QFileInfo::exists(gone)) << "nothing made where a dangling link points";
            EXPECT_TRUE(QFileInfo(planted).isSymLink()) << "the link stays for the keeper to see";
            if (!dangling) {
                struct stat st{};
                ASSERT_EQ(::stat(QFile::encodeName(outside).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0700u) << "no mode changed through the link";
            }
        }
        // Nor is anything read there.
        PicReportFlagsResetForTesting();
        // The link planted for the last operation still stands, so these reads meet the same
        // linked or dangling folder.
        ui::PictureBox shown;
        GantliteVisitorPictureLoad(4217, &shown, true);
        EXPECT_TRUE(shown.picture().isNull());
        EXPECT_EQ(PicFormatGet(4217), 0);
        EXPECT_NE(PicCompanyDefaultGet().size(), QSize(33, 33));
        EXPECT_TRUE(PicVisitorDefaultGet(false).isNull());
        EXPECT_EQ(PicCacheFolderFind(data_.path()), QString());
        QString why;
        // The question can be asked beforehand without making anything, and it gives the same
        // reason as the creation does.
        EXPECT_FALSE(PicStockPicturesPossible(data_.path(), &why));
        EXPECT_TRUE(why.contains(QStringLiteral("symbolic link"))) << why.toStdString();
    }
    // A plain picture folder in its place takes the same operations.
    QFile::remove(planted);
    QString why;
    // With the link removed there is no picture folder at all, which is the usual state of a new
    // data folder and no obstacle.
    EXPECT_TRUE(PicStockPicturesPossible(data_.path(), &why));
    ASSERT_TRUE(PicStockPicturesCreate(data_.path(), nullptr, &why)) << why.toStdString();
    EXPECT_TRUE(PicCompanyDefaultSet(browsed));
    EXPECT_TRUE(GantliteVisitorPictureSave(4217, &source));
    EXPECT_TRUE(GantliteVisitorPictureDelete(4217));
}

// ---- a write that cannot finish --------------------------------------------

TEST_F(PictureStore, ChildSavesUnderAFileSizeLimit)
{
    // In an ordinary run this test skips itself. The parent test starts the program again with
    // this role and a filter naming this test.
    if (!inChildRole("size-limit"))
        GTEST_SKIP() << "runs only as a child of PictureStore.OldPictureKeptWhenTheNewOneCannotBeWritten";
    // SetUp pointed the store at the child's own temporary folder, so it is turned to the parent's
    // here. The child's data_ remains a separate folder, and its removal does not touch the
    // parent's files.
    mdlGantroCommon::PicCacheDirSet(qEnvironmentVariable("GANTRO_CHILD_DATA"));
    ui::PictureBox source;
    // 400 by 300 pixels at three bytes each are 360000 bytes as a bitmap, more than ten times the
    // limit of 32768. The JPEG of noise is far too large as well, so neither form can be finished.
    source.setPicture(noise(400, 300));
    EXPECT_FALSE(GantliteVisitorPictureSave(4217, &source));
    // The boxes follow the order of the attempts: the JPEG fails, then the bitmap tried in its
    // place, and then the save as a whole reports.
    ASSERT_GE(prompts_.count(), 3u);
    EXPECT_EQ(prompts_.records().front().text, QStringLiteral("IJL ERROR: [1] - Failed to save to JPG"));
    EXPECT_EQ(prompts_.records()[1].title, QStringLiteral("GantliteVisitorPictureSaveAsBMP"));
    EXPECT_EQ(prompts_.last().text, QStringLiteral("Failed to save the Picture!"));
    EXPECT_EQ(prompts_.last().icon, ui::MsgBoxIcon::Exclamation);
}

TEST_F(PictureStore, OldPictureKeptWhenTheNewOneCannotBeWritten)
{
    ui::PictureBox source;
    source.setPicture(solid(40, 30, Qt::blue));
    ASSERT_TRUE(GantliteVisitorPictureSave(4217, &source));
    const QString jpg = PicFilePath(4217, QStringLiteral("jpg"));
    const QByteArray before = readFile(jpg);
    // The old picture must fit well below the 32 KB limit, so that only the new one runs into it.
    ASSERT_LT(before.size(), 16 * 1024);

    ChildOptions options;
    options.role = QStringLiteral("size-limit");
    options.filter = QStringLiteral("PictureStore.ChildSavesUnderAFileSizeLimit");
    options.environment << QStringLiteral("GANTRO_CHILD_DATA=") + data_.path();
    // Without the ignored signal, the first write beyond the limit would end the process instead
    // of returning an error. An ignored signal and a resource limit both remain in force across an
    // exec.
    options.modifier = [] {
        // The new picture is far larger than this; the write gets EFBIG.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{32 * 1024, 32 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const ChildResult r = runChild(options);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // A skipped test also ends with exit code 0 but is not counted as passed. This line proves
    // that the child really ran its checks.
    EXPECT_TRUE(r.output.contains("[  PASSED  ] 1 test")) << r.output.toStdString();
    EXPECT_EQ(readFile(jpg), before) << "the old picture is kept";
    EXPECT_EQ(filesUnder(cache()), QStringList{QStringLiteral("0/0/4/2/004217.jpg")}) << "no temporary file is left";
}

// ---- without the JPEG plugin, then with it ---------------------------------

TEST_F(PictureStore, ChildSavesWithoutJpeg)
{
    if (!inChildRole("no-jpeg-store"))
        GTEST_SKIP() << "runs only as a child of PictureStore.BitmapWithoutJpegThenJpeg";
    mdlGantroCommon::PicCacheDirSet(qEnvironmentVariable("GANTRO_CHILD_DATA"));
    // An empty version confirms that the plugin is really absent. With it present, the save below
    // would write a JPEG and prove nothing about the fallback.
    EXPECT_EQ(mdlIJL::IJLLibVersionGet(), QString());
    ui::PictureBox source;
    source.setPicture(solid(40, 30, Qt::red));
    EXPECT_TRUE(GantliteVisitorPictureSave(4217, &source));
    EXPECT_EQ(PicFormatGet(4217), 1);
    EXPECT_EQ(prompts_.count(), 0u) << "a missing JPEG writer is no error";
}

TEST_F(PictureStore, BitmapWithoutJpegThenJpeg)
{
    ChildOptions options;
    options.role = QStringLiteral("no-jpeg-store");
    options.filter = QStringLiteral("PictureStore.ChildSavesWithoutJpeg");
    options.environment << QStringLiteral("GANTRO_CHILD_DATA=") + data_.path();
    // The missing plugin has to be arranged when the child starts, which is why this half of the
    // test runs in another process.
    options.withoutJpegPlugin = true;
    const ChildResult r = runChild(options);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("[  PASSED  ] 1 test")) << r.output.toStdString();
    // Written by the child into this test's folder. It is the old bitmap that the JPEG save below
    // has to replace.
    EXPECT_EQ(filesUnder(cache()), QStringList{QStringLiteral("0/0/4/2/004217.bmp")});

    ui::PictureBox source;
    source.setPicture(solid(40, 30, Qt::blue));
    ASSERT_TRUE(GantliteVisitorPictureSave(4217, &source));
    // The bitmap is gone once the JPEG is stored, so one file is left for the visitor.
    EXPECT_EQ(filesUnder(cache()), QStringList{QStringLiteral("0/0/4/2/004217.jpg")});
    EXPECT_EQ(PicFormatGet(4217), 2);
}

// ---- a folder that may only be read ----------------------------------------

TEST_F(PictureStore, ChildInAReadOnlyFolder)
{
    if (!inChildRole("read-only"))
        GTEST_SKIP() << "runs only as a child of PictureStore.ReadOnlyFolderShowsButStoresNothing";
    mdlGantroCommon::PicCacheDirSet(qEnvironmentVariable("GANTRO_CHILD_DATA"));
    ui::PictureBox box;
    GantliteVisitorPictureLoad(4217, &box, false);
    EXPECT_EQ(box.picture().size(), QSize(40, 30)) << "loads work";
    // The box still holds the 40 by 30 picture from the load before, so the 16 by 12 result also
    // shows that it was replaced.
    GantliteVisitorPictureLoad(99, &box, false);
    EXPECT_EQ(box.picture().size(), QSize(16, 12)) << "the default shows";
    EXPECT_EQ(PicFormatGet(4217), 2);
    ASSERT_EQ(prompts_.count(), 0u);

    ui::PictureBox source;
    source.setPicture(solid(50, 50, Qt::red));
    // Visitor 4217 has the folder 0/0/4/2 already and fails when the file is written. Visitor 99
    // needs 0/0/0/0, so making the folder fails first. Both must end in the same message.
    for (qint32 id : {4217, 99}) { // a folder that is there, and one to be made
        prompts_.clear();
        EXPECT_FALSE(GantliteVisitorPictureSave(id, &source)) << id;
        ASSERT_GE(prompts_.count(), 2u) << id;
        EXPECT_EQ(prompts_.last().text, QStringLiteral("Failed to save the Picture!"));
    }
    EXPECT_FALSE(GantliteVisitorPictureDelete(4217));
    // Drops the boxes of the saves and the delete, so the count below speaks for the Set and the
    // two Resets alone.
    prompts_.clear();
    // The source is the stock picture in the same folder, which is readable, so only the write can
    // fail.
    EXPECT_FALSE(PicVisitorDefaultSet(qEnvironmentVariable("GANTRO_CHILD_DATA") + QStringLiteral("/Cache.PIC/DEF101.jpg")));
    EXPECT_FALSE(PicVisitorDefaultReset());
    EXPECT_FALSE(PicCompanyDefaultReset());
    EXPECT_EQ(prompts_.count(), 0u) << "the defaults' Set and Reset report nothing";
}

TEST_F(PictureStore, ReadOnlyFolderShowsButStoresNothing)
{
    makeCache();
    writeImage(cache() + QStringLiteral("DEF001.jpg"), solid(16, 12, Qt::green), "JPEG");
    writeImage(cache() + QStringLiteral("DEF101.jpg"), solid(18, 14, Qt::gray), "JPEG");
    writeImage(cache() + QStringLiteral("DEF102.jpg"), solid(18, 14, Qt::gray), "JPEG");
    ui::PictureBox source;
    source.setPicture(solid(40, 30, Qt::blue));
    ASSERT_TRUE(GantliteVisitorPictureSave(4217, &source));
    // Everything readable, nothing writable.
    QDirIterator it(data_.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The iterator lists what is below the data folder but not the folder itself, so that is put
    // in first. The whole list is gathered before any mode changes.
    QStringList entries{data_.path()};
    while (it.hasNext())
        entries << it.next();
    for (const QString& e : entries)
        ::chmod(e.toLocal8Bit().constData(), QFileInfo(e).isDir() ? 0555 : 0444);
    const QByteArray before = treeDigest(data_.path());

    ChildOptions options;
    options.role = QStringLiteral("read-only");
    options.filter = QStringLiteral("PictureStore.ChildInAReadOnlyFolder");
    options.environment << QStringLiteral("GANTRO_CHILD_DATA=") + data_.path();
    // Root is not held back by these modes, so the child has to run under another account for the
    // refusals to mean anything.
    options.asUnprivileged = true;
    const ChildResult r = runChild(options);
    // The modes are given back before the checks, so the temporary folder can be removed whatever
    // their outcome.
    for (const QString& e : entries)
        ::chmod(e.toLocal8Bit().constData(), 0755);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("[  PASSED  ] 1 test")) << r.output.toStdString();
    EXPECT_EQ(treeDigest(data_.path()), before) << "nothing changed";
}

// ---- stock pictures ----------------------------------------------------------

TEST_F(PictureStore, StockPicturesForANewDataFolder)
{
    // A picture the installation has is never replaced, whatever its case.
    writeImage(data_.path() + QStringLiteral("/Cache.PIC/def002.JPG"), solid(7, 7, Qt::red), "JPEG");
    const QByteArray own = readFile(data_.path() + QStringLiteral("/Cache.PIC/def002.JPG"));
    QStringList made;
    QString error;
    ASSERT_TRUE(PicStockPicturesCreate(data_.path(), &made, &error)) << qPrintable(error);
    // Four pictures belong to the set, and "def002.JPG" already fills the place of DEF002.jpg, so
    // three are made.
    EXPECT_EQ(made.size(), 3);
    EXPECT_EQ(filesUnder(cache()), (QStringList{QStringLiteral("DEF001.jpg"), QStringLiteral("DEF101.jpg"),
                                                QStringLiteral("DEF102.jpg"), QStringLiteral("def002.JPG")}));
    EXPECT_EQ(readFile(data_.path() + QStringLiteral("/Cache.PIC/def002.JPG")), own);
    EXPECT_EQ(PicVisitorDefaultGet(false).size(), QSize(160, 120));
    EXPECT_EQ(QImage(cache() + QStringLiteral("DEF102.jpg")).size(), QSize(200, 60));
    // Run again: nothing is made or changed.
    const QByteArray before = treeDigest(cache());
    // The list is emptied first, so whatever it holds after the second call was added by that
    // call.
    made.clear();
    ASSERT_TRUE(PicStockPicturesCreate(data_.path(), &made, &error));
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(treeDigest(cache()), before);
    // The data folder itself must exist. It is not made on the way, and the refusal comes with a
    // reason.
    EXPECT_FALSE(PicStockPicturesCreate(data_.path() + QStringLiteral("/missing"), &made, &error));
    EXPECT_FALSE(error.isEmpty());

    // Saves the two drawn pictures as PNG files in the test output, where a person can look at
    // them.
    const QString out = testOutputDir(QStringLiteral("badges"));
    EXPECT_TRUE(QImage(cache() + QStringLiteral("DEF101.jpg")).save(out + QStringLiteral("/stock-visitor.png")));
    EXPECT_TRUE(QImage(cache() + QStringLiteral("DEF102.jpg")).save(out + QStringLiteral("/stock-company.png")));
}

} // namespace
