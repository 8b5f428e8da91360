// The properties window: the pages by the operator's level, the region
// proposal, stored layouts and printers that are gone, what OK stores and
// when it stores nothing, the default pictures, the edit buttons, and the
// data folder change with the reconnect to the new folder.

#include "tests/Gantro/properties/PropertiesFixture.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ui/PictureBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTemporaryDir>

#include <functional>

using namespace mdlGantroProperties;
using mdlGantroCommon::CurrentSettings;

namespace {

// Reads the captions in tab order with their ampersand mnemonics left in, so an expected list has
// to say "&Network". A page the operator's level takes away must be missing from the tab bar
// altogether: a tab that was merely hidden would still be counted here and fail the comparison.
QStringList tabCaptions(const frmGantroProperties& w)
{
    QStringList captions;
    for (int t = 0; t < w.tabProps()->count(); ++t)
        captions << w.tabProps()->tabText(t);
    return captions;
}

// Returns the entries in list order, so a comparison checks the order as well as the content. Many
// tests below select an entry by its index and depend on that order.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// One flat colour without an alpha channel: it survives JPEG compression almost unchanged, so a
// single pixel is enough to recognise the picture later.
QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour in the middle of a picture: tells pictures apart after JPEG.
QColor middle(const QImage& image)
{
    // A null image gives an invalid colour, whose red, green and blue read as 0. It therefore
    // compares like black and does not pass for the red test picture.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Compares channel by channel with a tolerance below 24, because JPEG shifts colours slightly. A
// red that comes back as 254, 0, 0 still matches 255, 0, 0, while blue against red is off by 255
// on two channels.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

// Adds nothing to the fixture but gives the suite a name of its own, to which the engine macro at
// the end of the file attaches the parameters.
class PropertiesTest : public PropertiesFixture {};

// Opens the window at three levels and compares tabs, frames and button captions. Level 80 adds
// the printer page and both frames of the last page; level 90 adds the pictures page and turns
// "View" into "Edit" on the first two buttons. The third button reads the same at each of them.
TEST_P(PropertiesTest, PagesAndButtonsFollowTheOperatorsLevel)
{
    struct Case {
        int level;
        QStringList tabs;
        bool badgeFormat, editDialogs;
        QString company, sites;
    };
    const Case cases[] = {
        {50, {"&Network", "Miscellaneous"}, false, false, "View Company", "View Sites"},
        {80, {"Printer Adjust", "&Network", "Miscellaneous"}, true, true, "View Company", "View Sites"},
        {90, {"Pictures", "Printer Adjust", "&Network", "Miscellaneous"}, true, true, "Edit Company", "Edit Sites"},
    };
    // Each pass builds a new window, since the level is handed over when the window is opened.
    for (const Case& c : cases) {
        auto w = openWindow(c.level);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Gantrel Properties"));
        EXPECT_EQ(tabCaptions(*w), c.tabs) << c.level;
        // isVisibleTo asks whether the frame would show if its page did. That makes it possible to
        // check the last page's frames while another tab is in front and the window itself has not
        // been shown.
        EXPECT_EQ(w->fraBadgeFormat()->isVisibleTo(w->page(3)), c.badgeFormat) << c.level;
        EXPECT_EQ(w->fraEditDialogs()->isVisibleTo(w->page(3)), c.editDialogs) << c.level;
        EXPECT_EQ(w->cmdEdit(0)->text(), c.company);
        EXPECT_EQ(w->cmdEdit(1)->text(), c.sites);
        EXPECT_EQ(w->cmdEdit(2)->text(), QStringLiteral("Add/Edit Hosts"));
        // The first remaining tab's page is the one shown; clicking another shows it alone.
        const int first = w->pageOfTab(0);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(w->page(p)->isVisibleTo(w.get()), p == first) << c.level << " page " << p;
        // The last tab is "Miscellaneous" at each level tested, at position 1, 2 or 3, and must
        // bring up page 3 in all three cases. Code that took the tab position for the page number
        // would pass only at level 90.
        w->tabProps()->setCurrentIndex(w->tabProps()->count() - 1);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(w->page(p)->isVisibleTo(w.get()), p == 3) << c.level << " page " << p;
    }
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

// Checks the content of the lists, the slider ranges and the pictures at the highest level tested,
// then saves an image of each page to the test output folder for viewing by eye.
TEST_P(PropertiesTest, EveryPageAtLevelNinetyAsDesigned)
{
    // The layout file has to be in place before the window opens, as the format list is filled
    // from the folder. Its name and extension differ in case from the stored "visitor pass.rpx" on
    // purpose of the match checked below.
    QFile::copy(QStringLiteral(GANTRO_SAMPLE_LAYOUT), dataFolder() + QStringLiteral("RPXFiles/Visitor Pass.RPX"));
    storeSettings(1, 2, QStringLiteral("visitor pass.rpx"), QStringLiteral("Front Desk Laser"));
    auto w = openWindow(90);
    // The default entry comes first and the installed printers follow. Elsewhere in these tests
    // index 0 therefore means "<Default>", 1 the laser and 2 the card printer.
    EXPECT_EQ(items(w->cboPrnDevs(0)), (QStringList{"<Default>", "Front Desk Laser", "Badge Card Printer"}));
    EXPECT_EQ(w->cboPrnDevs(0)->currentText(), QStringLiteral("Front Desk Laser"));
    EXPECT_EQ(w->cboPrnDevs(1)->currentText(), QStringLiteral("<Default>"));
    // With a region stored, the list has no "Not Explicitly Set" entry. The United States stands
    // at index 1 but is stored as 2, so index and stored value must not be mixed up.
    EXPECT_EQ(items(w->cboInternational()), (QStringList{"United Kingdom", "United States of America"}));
    // The two built-in formats lead and the custom layouts follow, shown by file name without the
    // extension. The first custom layout is thus at index 2.
    EXPECT_EQ(items(w->cboBadgeFormat()), (QStringList{"Traditional 'A'", "Employee", "Visitor Pass"}));
    EXPECT_EQ(w->cboBadgeFormat()->currentText(), QStringLiteral("Visitor Pass")) << "any letter case";
    // The two offsets have different ranges: 5 either way for the horizontal one (index 0) and 10
    // either way for the vertical one (index 1). A value such as 7 is valid only for the vertical
    // slider.
    EXPECT_EQ(w->sldPrintAdjust(0)->minimum(), -5);
    EXPECT_EQ(w->sldPrintAdjust(0)->maximum(), 5);
    EXPECT_EQ(w->sldPrintAdjust(1)->minimum(), -10);
    EXPECT_EQ(w->sldPrintAdjust(1)->maximum(), 10);
    EXPECT_EQ(w->txtDataPath()->text(), dataFolder());
    EXPECT_TRUE(w->txtDataPath()->isReadOnly());
    EXPECT_TRUE(w->imgBadge(0)->hasPicture());
    EXPECT_TRUE(w->imgBadge(1)->hasPicture());
    // Finding the layout under a name in another letter case must not count as a change, or OK
    // would write settings nobody touched.
    EXPECT_FALSE(w->PropertiesIsDirty());
    const QStringList names{"pictures", "printer-adjust", "network", "miscellaneous"};
    for (int t = 0; t < 4; ++t) {
        w->tabProps()->setCurrentIndex(t);
        // The window must be shown and its pending events handled before the grab, so that the
        // layout and the painting of the newly selected page are done.
        w->show();
        QApplication::processEvents();
        const QString path = testOutputDir(QStringLiteral("properties")) + QLatin1Char('/') + names[t] + QStringLiteral(".png");
        EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
    }
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

// With region 0 stored, opening the window raises one box. A locale that matches a known region
// gets a question, and Yes selects that region; a locale that matches none gets an information box
// and leaves the list on "Not Explicitly Set". Either way the choice stays in the window until OK.
TEST_P(PropertiesTest, RegionIsProposedFromTheSystemWhileNoneIsStored)
{
    struct Case {
        QLocale locale;
        int answer;         // 0: no question asked
        QString selected;
        qint32 storedAtOK;  // what OK leaves stored
    };
    // The first two rows differ only in the answer: for the same British locale, No leaves 0
    // stored and Yes leaves 1. The German row has answer 0 because its box asks nothing.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), ui::vbNo, "Not Explicitly Set (Assume UK)", 0},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), ui::vbYes, "United Kingdom", 1},
        {QLocale(QLocale::English, QLocale::UnitedStates), ui::vbYes, "United States of America", 2},
        {QLocale(QLocale::German, QLocale::Germany), 0, "Not Explicitly Set (Assume UK)", 0},
    };
    for (const Case& c : cases) {
        // Locale, stored region and queued answer all have to be set before openWindow, since the
        // box is raised while the window opens.
        vb::ScopedRegionalLocale locale(c.locale);
        storeSettings(0);
        prompts.clear();
        if (c.answer)
            prompts.thenPress(c.answer);
        auto w = openWindow(50);
        ASSERT_EQ(prompts.count(), 1u);
        const auto& box = prompts.last();
        EXPECT_EQ(box.title, QStringLiteral("Internationalisation"));
        if (c.answer) {
            EXPECT_EQ(box.icon, ui::MsgBoxIcon::Question);
            EXPECT_TRUE(box.text.endsWith(QStringLiteral(
                "\r\n\r\nIf this is correct, select <Yes>, else select <No> and set the region manually.\r\n")));
        } else {
            EXPECT_EQ(box.icon, ui::MsgBoxIcon::Information);
            EXPECT_EQ(box.text, QStringLiteral("The system is reporting a country that does not directly relate to a "
                                               "known 'Gantro' region.\r\n\r\nYou will need to set it manually."));
        }
        // For No and for the unknown country the list must still show the unset entry, which is
        // present here because nothing is stored.
        EXPECT_EQ(w->cboInternational()->currentText(), c.selected);
        EXPECT_EQ(mdlGantroCommon::SettingsRegionGet(), 0) << "nothing stored before OK";
        w->strip()->OKClicked();
        EXPECT_EQ(mdlGantroCommon::SettingsRegionGet(), c.storedAtOK);
        // OK reports a change only if a region was really chosen. After No the value goes from 0
        // to 0, so DataChanged stays false although a box was answered.
        EXPECT_EQ(w->DataChanged(), c.storedAtOK != 0);
    }
}

// Starts from stored values that differ from the defaults nearly everywhere, so that an OK which
// wrote defaults, or wrote the printer name back in the list's spelling, would show up in the
// comparison of the machine settings.
TEST_P(PropertiesTest, OKWithoutAChangeStoresNothing)
{
    // The arguments are region, badge format, layout file, reports printer, badges printer, then
    // the horizontal and the vertical offset. Here -3 is the horizontal and 7 the vertical one.
    storeSettings(2, 1, QString(), QStringLiteral("front desk laser"), QStringLiteral("Badge Card Printer"), -3, 7);
    const auto before = machineSettings();
    auto w = openWindow(90);
    EXPECT_EQ(w->cboPrnDevs(0)->currentText(), QStringLiteral("Front Desk Laser")) << "found without regard to case";
    EXPECT_FALSE(w->PropertiesIsDirty());
    w->strip()->OKClicked();
    // OK closes the window even when there is nothing to save; DataChanged is what tells the
    // caller that no reload is needed.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->DataChanged());
    EXPECT_EQ(machineSettings(), before);
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Changes one control per case and asks whether the window has something to save. The stored
// values are region 1, format 0 and the laser for reports, so each index set below differs from
// the stored choice.
TEST_P(PropertiesTest, EachChangeMakesTheWindowDirty)
{
    // Opening for writing creates an empty file, and the temporary object closes it at the end of
    // the statement. The name is enough for the list, where the layout takes index 2.
    QFile(dataFolder() + QStringLiteral("RPXFiles/Contractor.rpx")).open(QIODevice::WriteOnly);
    storeSettings(1, 0, QString(), QStringLiteral("Front Desk Laser"));
    struct Case {
        const char* change;
        std::function<void(frmGantroProperties&)> act;
        bool dirty;
    };
    const Case cases[] = {
        {"nothing", [](frmGantroProperties&) {}, false},
        {"horizontal offset", [](frmGantroProperties& w) { w.sldPrintAdjust(0)->setValue(2); }, true},
        {"vertical offset", [](frmGantroProperties& w) { w.sldPrintAdjust(1)->setValue(-10); }, true},
        {"region", [](frmGantroProperties& w) { w.cboInternational()->setCurrentIndex(1); }, true},
        {"reports printer", [](frmGantroProperties& w) { w.cboPrnDevs(0)->setCurrentIndex(0); }, true},
        {"badges printer", [](frmGantroProperties& w) { w.cboPrnDevs(1)->setCurrentIndex(2); }, true},
        {"badge format", [](frmGantroProperties& w) { w.cboBadgeFormat()->setCurrentIndex(1); }, true},
        {"custom layout", [](frmGantroProperties& w) { w.cboBadgeFormat()->setCurrentIndex(2); }, true},
        {"offset moved and back", [](frmGantroProperties& w) {
             // Being dirty is a comparison with the stored value, not a mark left by the first
             // touch: 0 to 4 and back to 0 must come out as no change.
             w.sldPrintAdjust(0)->setValue(4);
             w.sldPrintAdjust(0)->setValue(0);
         }, false},
    };
    for (const Case& c : cases) {
        // A fresh window for each case keeps the changes from adding up. None of them is confirmed
        // with OK, so the stored settings are the same at the start of each pass.
        auto w = openWindow(90);
        c.act(*w);
        EXPECT_EQ(w->PropertiesIsDirty(), c.dirty) << c.change;
    }
    // A custom layout whose stored name differs only in case is no change.
    storeSettings(1, 2, QStringLiteral("CONTRACTOR.RPX"), QStringLiteral("Front Desk Laser"));
    auto w = openWindow(90);
    EXPECT_EQ(w->cboBadgeFormat()->currentText(), QStringLiteral("Contractor"));
    EXPECT_FALSE(w->PropertiesIsDirty());
}

// The layouts offered are the plain files of RPXFiles, found as badge
// printing finds them: a linked RPXFiles offers none, and a link in a real
// one is not offered.
TEST_P(PropertiesTest, TheBadgeFormatListOffersNoLayoutThroughALink)
{
    // Holds the layout that both links lead to. It stands outside the data folder, so "Elsewhere"
    // in the list would prove that a link was followed.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QFile(outside.filePath(QStringLiteral("Elsewhere.rpx"))).open(QIODevice::WriteOnly);
    const QString layouts = dataFolder() + QStringLiteral("RPXFiles");
    // Each case plants its own folder state from a lambda, because the layout folder is cleared at
    // the start of each pass and cannot be prepared in advance.
    const struct {
        const char* what;
        std::function<void()> plant;
        QStringList offered;
    } cases[] = {
        {"the layout folder a link", [&] { ASSERT_TRUE(QFile::link(outside.path(), layouts)); }, {}},
        {"a layout file a link beside a plain one",
         [&] {
             ASSERT_TRUE(QDir().mkpath(layouts));
             QFile(layouts + QStringLiteral("/Contractor.rpx")).open(QIODevice::WriteOnly);
             ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("Elsewhere.rpx")), layouts + QStringLiteral("/Elsewhere.rpx")));
         },
         {QStringLiteral("Contractor")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters. On a link, remove takes away the link and leaves its target alone,
        // and on a real folder it fails and leaves the work to the next line. Without it, the
        // recursive removal could work through the link and empty the outside folder that the
        // second case still needs.
        QFile::remove(layouts);
        QDir(layouts).removeRecursively();
        c.plant();
        // An ASSERT inside a lambda returns from the lambda only. This check carries the failure
        // on to the test, so it does not go on with a half-planted folder.
        ASSERT_FALSE(HasFatalFailure());
        auto w = openWindow(90);
        // Entries with data 2 are the custom layouts. Filtering by it leaves out the built-in
        // formats, which are offered whatever the folder holds.
        QStringList offered;
        for (int i = 0; i < w->cboBadgeFormat()->count(); ++i)
            if (w->cboBadgeFormat()->itemData(i).toInt() == 2)
                offered << w->cboBadgeFormat()->itemText(i);
        EXPECT_EQ(offered, c.offered);
    }
}

// Changes every setting at once, with the offsets at the ends of their ranges, and checks that OK
// both stores them and refreshes the settings the running desk works with.
TEST_P(PropertiesTest, OKStoresTheChangesAndReloadsTheSettings)
{
    QFile(dataFolder() + QStringLiteral("RPXFiles/Contractor.rpx")).open(QIODevice::WriteOnly);
    auto w = openWindow(90);
    w->sldPrintAdjust(0)->setValue(-5);
    w->sldPrintAdjust(1)->setValue(10);
    w->cboInternational()->setCurrentIndex(1);
    w->cboPrnDevs(0)->setCurrentIndex(1);
    w->cboPrnDevs(1)->setCurrentIndex(2);
    w->cboBadgeFormat()->setCurrentIndex(2);
    w->strip()->OKClicked();
    EXPECT_TRUE(w->DataChanged());
    // CurrentSettings is the copy shared by the whole desk, so these checks prove the reload. List
    // positions have become stored values: region index 1 is 2, printer indexes 1 and 2 are device
    // names, and the third format is 2 plus a file name.
    EXPECT_EQ(CurrentSettings.AdjustX, -5);
    EXPECT_EQ(CurrentSettings.AdjustY, 10);
    EXPECT_EQ(CurrentSettings.Region, 2);
    EXPECT_EQ(CurrentSettings.ReportsDeviceName, QStringLiteral("Front Desk Laser"));
    EXPECT_EQ(CurrentSettings.BadgesDeviceName, QStringLiteral("Badge Card Printer"));
    EXPECT_EQ(CurrentSettings.BadgeFormat, 2);
    // The list shows "Contractor", but the stored name carries the extension. The getter below
    // reads it from the settings as well, so that memory and store are known to agree.
    EXPECT_EQ(CurrentSettings.BadgeRPXFile, QStringLiteral("Contractor.rpx"));
    EXPECT_EQ(mdlGantroCommon::SettingsBadgeRPXFileGet(), QStringLiteral("Contractor.rpx"));
}

// The fallback to the first format is made in the window while it opens, and it counts as a
// change: OK with no further action turns the stored 2 into 0. Level 80 is used because the format
// frame shows there.
TEST_P(PropertiesTest, AStoredLayoutThatIsGoneSelectsLayoutAAndOKStoresIt)
{
    storeSettings(1, 2, QStringLiteral("Removed Layout.rpx"));
    auto w = openWindow(80);
    ASSERT_EQ(prompts.count(), 1u);
    // The box names the layout without its extension, as the list would show it.
    EXPECT_EQ(prompts.last().text, QStringLiteral("Custom badge format 'Removed Layout' not found, set to default!\r\n"));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Information);
    EXPECT_EQ(prompts.last().title, ui::programTitle());
    EXPECT_EQ(w->cboBadgeFormat()->currentText(), QStringLiteral("Traditional 'A'"));
    EXPECT_EQ(mdlGantroCommon::SettingsBadgeFormatGet(), 2) << "stored only at OK";
    w->strip()->OKClicked();
    EXPECT_EQ(mdlGantroCommon::SettingsBadgeFormatGet(), 0);
}

// Two missing printers are gathered into one box with a line for each. The first window is
// cancelled and must leave the old names stored; the second is confirmed and must replace them.
TEST_P(PropertiesTest, BothPrintersGoneAreToldInOneBoxAndStoredOnlyAtOK)
{
    storeSettings(1, 0, QString(), QStringLiteral("Old Laser"), QStringLiteral("Old Card Printer"));
    {
        auto w = openWindow(80);
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().text, QStringLiteral("Report printer not found, set to default!\r\n"
                                                      "Badge printer not found, set to default!\r\n"));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Information);
        EXPECT_EQ(w->cboPrnDevs(0)->currentText(), QStringLiteral("<Default>"));
        EXPECT_EQ(w->cboPrnDevs(1)->currentText(), QStringLiteral("<Default>"));
        w->strip()->CancelClicked();
    }
    // Loaded afresh from the store, because CurrentSettings could still hold the old name whatever
    // the window had written.
    EXPECT_EQ(mdlGantroCommon::SettingsLoad(mdlGantroCommon::MainConnection).ReportsDeviceName, QStringLiteral("Old Laser"));
    auto w = openWindow(80);
    w->strip()->OKClicked();
    const auto stored = mdlGantroCommon::SettingsLoad(mdlGantroCommon::MainConnection);
    // The caption "<Default>" is itself the stored value for the default printer; it is not
    // translated into an empty name.
    EXPECT_EQ(stored.ReportsDeviceName, QStringLiteral("<Default>"));
    EXPECT_EQ(stored.BadgesDeviceName, QStringLiteral("<Default>"));

    // An operator without the printer page is told nothing and changes nothing.
    storeSettings(1, 0, QString(), QStringLiteral("Old Laser"), QStringLiteral("Old Card Printer"));
    prompts.clear();
    // Taken after the old printers are stored again, so the comparison at the end covers the
    // printer names as well as the offsets.
    const auto before = machineSettings();
    auto low = openWindow(50);
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_FALSE(low->PropertiesIsDirty());
    // The hidden page's offsets away from the stored 0, 0: stored only by
    // an operator who has the page.
    low->sldPrintAdjust(0)->setValue(5);
    low->sldPrintAdjust(1)->setValue(-3);
    low->strip()->OKClicked();
    EXPECT_EQ(machineSettings(), before);
}

// Browse only previews the file and remembers its path, OK does the copying, and Reset works on
// the stored picture at once. Index 0 is the company picture and index 1 the visitor picture.
TEST_P(PropertiesTest, BrowsedPictureIsCopiedOnlyAtOKAndWinsOverAReset)
{
    const QString red = dataDir.filePath(QStringLiteral("red.JPG"));
    ASSERT_TRUE(solid(200, 60, Qt::red).save(red, "JPG"));
    // Read before anything is changed, as the reference for "untouched" after Cancel and for
    // "restored" after Reset.
    const QColor stock = middle(mdlGTAppsPictureUtils::PicCompanyDefaultGet());

    // Browse, then Cancel: nothing copied.
    {
        prompts.thenEnter(red);
        auto w = openWindow(90);
        w->cmdBrowse_Click(0);
        EXPECT_EQ(prompts.last().kind, ui::PromptKind::OpenFilePrompt);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Select An Image for the 'Company'"));
        EXPECT_EQ(prompts.last().defaultText, QDir::homePath());
        EXPECT_TRUE(near(middle(w->imgBadge(0)->picture()), Qt::red));
        // The pending path is what OK copies from. Until then the picture is only shown, and a
        // pending path alone makes the window dirty.
        EXPECT_EQ(w->pendingPicture(0), red);
        EXPECT_TRUE(w->PropertiesIsDirty());
        w->strip()->CancelClicked();
        EXPECT_TRUE(near(middle(mdlGTAppsPictureUtils::PicCompanyDefaultGet()), stock));
    }
    // Browse, Reset, OK: the browsed picture wins.
    {
        prompts.clear();
        // Answers are used up in the order of the prompts: the file for Browse, then Yes for the
        // question Reset asks.
        prompts.thenEnter(red).thenPress(ui::vbYes);
        auto w = openWindow(90);
        w->cmdBrowse_Click(0);
        // Reset restores the stored picture and shows it, but leaves the pending path from Browse
        // in place. OK then copies the red file over the restored one, so what is shown just
        // before OK is not what ends up stored.
        w->cmdReset_Click(0);
        const auto& reset = prompts.last();
        EXPECT_EQ(reset.title, QStringLiteral("Reset Default Image"));
        EXPECT_EQ(reset.text, QStringLiteral("Restore the system default company image?\r\n\r\n"
                                             "**WARNING** This change will take effect immediately - <Cancel> will not undo!"));
        // With No as the default button, pressing Enter without reading leaves the picture alone.
        // That matters because Cancel cannot undo a reset.
        EXPECT_EQ(reset.defaultButton, ui::vbNo);
        EXPECT_TRUE(near(middle(w->imgBadge(0)->picture()), stock)) << "the reset picture is shown";
        w->strip()->OKClicked();
        EXPECT_TRUE(w->DataChanged());
        EXPECT_TRUE(near(middle(mdlGTAppsPictureUtils::PicCompanyDefaultGet()), Qt::red));
    }
}

// The picture folder stands in the data folder, where every operator may
// write: with a link planted at its name (to another account's private
// folder, or dangling), a picture chosen with Browse is written nowhere at
// OK, and the window says the save failed. The desk runs as root in CI,
// where no mode stops a write: what counts is where the bytes land.
TEST_P(PropertiesTest, APictureIsNeverWrittenThroughALinkedPictureFolder)
{
    const QString red = dataDir.filePath(QStringLiteral("red.JPG"));
    ASSERT_TRUE(solid(200, 60, Qt::red).save(red, "JPG"));
    QTemporaryDir outsideDir;
    ASSERT_TRUE(outsideDir.isValid());
    // The link leads to a subfolder rather than to the temporary folder itself. The subfolder can
    // then be absent for the dangling case while its parent is still there to be listed.
    const QString outside = outsideDir.path() + QStringLiteral("/private");
    const QString picturesFolder = dataDir.filePath(QStringLiteral("Cache.PIC"));
    // The real picture folder has to go first, since a link cannot be created under a name that is
    // taken.
    ASSERT_TRUE(QDir(picturesFolder).removeRecursively());
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling" : "linked");
        // Clears the previous pass: the target folder with its content, then the link itself. In
        // the dangling pass the target is not created again, so a save that made missing folders
        // would show up as a new entry outside.
        QDir(outside).removeRecursively();
        QFile::remove(picturesFolder);
        if (!dangling) {
            ASSERT_TRUE(QDir().mkpath(outside));
            // A picture under the company default's file name, with a size of its own. If the
            // window showed a 200 x 60 picture after opening, it would have read it through the
            // link.
            ASSERT_TRUE(solid(200, 60, Qt::blue).save(outside + QStringLiteral("/DEF002.jpg"), "JPG"));
            QFile::setPermissions(outside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ASSERT_TRUE(QFile::link(outside, picturesFolder));
        // Lists every entry below the outside folder, hidden ones included, with a hash of its
        // content. A new file changes the list and an overwritten one changes its hash. A folder
        // cannot be read, so it is represented by its path and the hash of no data.
        auto outsideFiles = [&] {
            QStringList files;
            QDirIterator it(outsideDir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                files << path + QLatin1Char(' ') + QString::number(qHash(f.readAll()));
            }
            return files;
        };
        const QStringList before = outsideFiles();
        prompts.clear();
        // A responder is used instead of a queued answer because other boxes may come before the
        // file prompt and would take the answer meant for it. It answers that prompt alone and
        // passes on the rest.
        prompts.setResponder([&](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind == ui::PromptKind::OpenFilePrompt)
                return ui::Answer::enter(red);
            return std::nullopt;
        });
        mdlGTAppsPictureUtils::PicReportFlagsResetForTesting();
        auto w = openWindow(90);
        EXPECT_NE(w->imgBadge(0)->picture().size(), QSize(200, 60)) << "nothing is shown from the link";
        w->cmdBrowse_Click(0);
        EXPECT_EQ(w->pendingPicture(0), red);
        w->strip()->OKClicked();
        // At least one box is expected rather than an exact number, so the checks look at the last
        // one, which has to be the save failure.
        ASSERT_GE(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Data Save"));
        EXPECT_EQ(prompts.last().text, QStringLiteral("Save failed - please try again or contact system adminstrator of "
                                                      "the problem persists"));
        EXPECT_FALSE(w->DataChanged());
        EXPECT_EQ(outsideFiles(), before) << "nothing written where the link points";
        // The link must still be a link: a save that replaced it with a real folder would also
        // write nothing outside, yet it would have changed the data folder.
        EXPECT_TRUE(QFileInfo(picturesFolder).isSymLink());
        // The responder holds references to locals of this test, so it is taken out before they go
        // out of scope.
        prompts.setResponder({});
        w->strip()->CancelClicked();
    }
}

// Both a file that is not an image and an image too large to load must be refused with the same
// box, leaving the picture shown, the pending path and the dirty state as they were.
TEST_P(PropertiesTest, AFileThatIsNoUsablePictureIsRefused)
{
    const QString text = dataDir.filePath(QStringLiteral("notes.jpg"));
    {
        // The inner block closes the file, so its bytes are on disk before the window tries to
        // read it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
    }
    const QString big = dataDir.filePath(QStringLiteral("big.bmp"));
    ASSERT_TRUE(solid(1200, 1000, Qt::blue).save(big, "BMP"));
    // The allocation limit holds for the whole process, so the old value is kept and put back
    // after the loop.
    const int limit = QImageReader::allocationLimit();
    // At four bytes a pixel, 1200 x 1000 takes 4,800,000 bytes, more than twice the limit, so the
    // reader gives up although the file itself is valid.
    QImageReader::setAllocationLimit(2); // megabytes: the 1200 x 1000 picture needs more
    for (const QString& file : {text, big}) {
        prompts.clear();
        prompts.thenEnter(file);
        auto w = openWindow(90);
        const QImage shown = w->imgBadge(1)->picture();
        w->cmdBrowse_Click(1);
        // The file prompt and the refusal make two. The first record is checked for the caption of
        // index 1, the last for the message.
        ASSERT_EQ(prompts.count(), 2u);
        EXPECT_EQ(prompts.records()[0].title, QStringLiteral("Select An Image for the 'Visitor with no Snapshot'"));
        const auto& box = prompts.last();
        EXPECT_EQ(box.text, QStringLiteral("The file '") + file + QStringLiteral("' cannot be used as a picture."));
        EXPECT_EQ(box.icon, ui::MsgBoxIcon::None);
        EXPECT_EQ(box.buttons, std::vector<int>{ui::vbOK});
        EXPECT_EQ(box.title, ui::programTitle());
        EXPECT_FALSE(w->pendingPicture(1));
        EXPECT_EQ(w->imgBadge(1)->picture(), shown);
        EXPECT_FALSE(w->PropertiesIsDirty());
    }
    QImageReader::setAllocationLimit(limit);
    // Cancelled, or a file that is gone: nothing at all.
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(dataDir.filePath("gone.jpg"))}) {
        prompts.clear();
        prompts.then(ui::Answer{ui::vbOK, answer, {}});
        auto w = openWindow(90);
        w->cmdBrowse_Click(0);
        EXPECT_EQ(prompts.count(), 1u);
        EXPECT_FALSE(w->pendingPicture(0));
    }
}

// Clicks each of the three buttons and checks which dialog opened and which widget it belongs to.
// The ownership keeps the editor in front of this window rather than somewhere behind it.
TEST_P(PropertiesTest, EditButtonsOpenTheirEditorsOwnedByTheWindow)
{
    mdlGantroCommon::CurrentSiteID = 1;
    const QStringList expected{"frmGantroCompAE", "frmGantroSiteE", "frmGantroHostAE"};
    for (int i = 0; i < 3; ++i) {
        prompts.clear();
        auto w = openWindow(90);
        QWidget* owner = nullptr;
        // The parent is read while the dialog is being presented, because the dialog may no longer
        // exist once the click returns. Returning no answer leaves the dialog to the prompts' own
        // handling.
        prompts.setResponder([&](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind == ui::PromptKind::ModalDialog && r.widget)
                owner = r.widget->parentWidget();
            return std::nullopt;
        });
        w->cmdEdit(i)->click();
        prompts.setResponder({});
        bool opened = false;
        // Searches all the records, since an editor may raise boxes of its own besides the dialog
        // looked for.
        for (const auto& r : prompts.records())
            opened = opened || (r.kind == ui::PromptKind::ModalDialog && r.text == expected[i]);
        EXPECT_TRUE(opened) << expected[i].toStdString();
        EXPECT_EQ(owner, w.get()) << expected[i].toStdString();
        EXPECT_FALSE(w->DataChanged()) << "the editor saved nothing";
    }
}

// First two incomplete folders are refused with nothing changed, then a complete one is taken: the
// path is stored, the desk reconnects, the operator is logged in again and the tabs follow the new
// level. All of this happens at the change itself and not at OK.
TEST_P(PropertiesTest, DataFolderIsRefusedWithoutItsFilesThenTriedAndTaken)
{
    // Folders lacking the picture folder or the data file.
    QTemporaryDir noPictures, noFile, second;
    // One folder gets the data file without the picture folder, the other the picture folder
    // without the data file. Each lacks one thing, so both conditions are tested on their own.
    ASSERT_TRUE(mdlGantroSchema::CreateDataFile(noPictures.path(), mdlGantroSchema::DataFileTarget{}));
    QDir(noFile.path()).mkpath(QStringLiteral("Cache.PIC"));
    const auto before = machineSettings();
    for (const QString& folder : {noPictures.path(), noFile.path()}) {
        prompts.clear();
        prompts.thenEnter(folder);
        auto w = openWindow(50);
        w->NWPathChange();
        ASSERT_EQ(prompts.count(), 2u);
        EXPECT_EQ(prompts.records()[0].kind, ui::PromptKind::InputBox);
        EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Select the folder which contains the 'Gantrel' data"));
        // The input box starts from the folder in use, so confirming it unchanged would name the
        // same folder again.
        EXPECT_EQ(prompts.records()[0].defaultText, dataFolder());
        EXPECT_EQ(prompts.last().text,
                  QStringLiteral("WARNING:-\r\nRequired files not found, unable to use selected folder!\r\n"));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
        EXPECT_FALSE(w->DataChanged());
        EXPECT_EQ(w->txtDataPath()->text(), dataFolder());
        EXPECT_EQ(CurrentSettings.DataPath, dataFolder());
    }
    EXPECT_EQ(machineSettings(), before);

    // A second data folder with a company of its own.
    ASSERT_TRUE(mdlGantroSchema::CreateDataFile(second.path(), mdlGantroSchema::DataFileTarget{}));
    QDir(second.path()).mkpath(QStringLiteral("Cache.PIC"));
    {
        // Plants a row through a separate connection, closed again before the window opens. The
        // row exists in this file alone, which lets the query further down prove which file the
        // desk reads.
        auto other = mdlWyADOUtils::WyADOConnectionOpenJet(second.filePath(mdlGantroCommon::DataFileName()));
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(other));
        other.Connection->execute(QStringLiteral(
            "INSERT INTO Companies (CompanyName, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
            "VALUES ('Second Folder Ltd', '2026-12-01 09:00:00', 'desk2', '2026-12-01 09:00:00', 'desk2')"));
        mdlWyADOUtils::WyADOConnectionClose(other, false);
    }
    deskOnOwnConnection();
    prompts.clear();
    prompts.thenEnter(second.path()); // no trailing separator
    auto w = openWindow(50);
    w->NWPathChange();
    // The path is stored with a closing separator even though it was entered without one; the
    // other paths are built by appending names straight to it.
    const QString taken = second.path() + QLatin1Char('/');
    EXPECT_TRUE(w->DataChanged());
    EXPECT_TRUE(w->DataFolderMoved());
    EXPECT_EQ(w->txtDataPath()->text(), taken);
    EXPECT_EQ(CurrentSettings.DataPath, taken);
    EXPECT_EQ(mdlGantroCommon::SettingsDataPathGet(), taken) << "stored once the operator was accepted there";
    EXPECT_EQ(mdlGantroCommon::PicCacheDir(), taken + QStringLiteral("Cache.PIC/"));
    // Nobody has a login in the new file yet: the start-up's warning, and
    // the operator is let in as its administrator for this run.
    EXPECT_EQ(boxTexts(), QStringList{mdlGantroCommon::LoginWarningAText()});
    // The window was opened at level 50. The login in the new file raises the level to 90, which
    // is why the pictures page appears without reopening the window.
    EXPECT_EQ(mdlGantroCommon::CurrentUserSecurity.SecLevel, 90);
    EXPECT_EQ(tabCaptions(*w).first(), QStringLiteral("Pictures")) << "the new level's pages at once";
    // The desk reads the new file from here on.
    auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(mdlGantroCommon::MainConnection,
                                                        QStringLiteral("SELECT CompanyName FROM Companies WHERE CreatedBy = 'desk2'"),
                                                        mdlWyADOUtils::WyADOCursorClientStatic, false);
    ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, false));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("CompanyName"))), QStringLiteral("Second Folder Ltd"));
    // The recordset is released before the connection it reads from is closed below.
    rs.reset();
    w->strip()->CancelClicked();
    EXPECT_EQ(mdlGantroCommon::SettingsDataPathGet(), taken) << "Cancel does not undo it";
    EXPECT_EQ(endRuns, 0);
    // By now the main connection belongs to the second folder's file. It is closed here, before
    // the temporary folder is deleted at the end of the test.
    mdlWyADOUtils::WyADOConnectionClose(mdlGantroCommon::MainConnection, false);
}

// Goes through the Cancel button, the close box and the Escape key. All three must drop the
// changes alike, with no question and no save.
TEST_P(PropertiesTest, CancelAndTheCloseBoxStoreNothing)
{
    const auto before = machineSettings();
    for (int way = 0; way < 3; ++way) {
        auto w = openWindow(90);
        w->sldPrintAdjust(0)->setValue(3);
        w->cboInternational()->setCurrentIndex(1);
        // The window has to be shown first: the key press needs a window to act on, and a window
        // that was never visible would pass the visibility check without having been closed.
        w->show();
        if (way == 0)
            w->strip()->CancelClicked();
        else if (way == 1)
            pressCloseBox(*w);
        else
            QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible()) << way;
        EXPECT_FALSE(w->DataChanged()) << way;
    }
    EXPECT_EQ(machineSettings(), before);
}

// The machine settings cannot be written: a folder stands where the file was.
static void blockSettings(const QString& file)
{
    // A directory cannot be opened as a file for writing, not even by root, so the save fails on
    // any account. Taking away write permission would not stop root.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
}

// When the settings cannot be written, the window stays open with the operator's changes in it, so
// that OK can be tried again.
TEST_P(PropertiesTest, AFailedSaveKeepsTheWindowOpenWithTheBox)
{
    auto w = openWindow(80);
    w->show();
    w->sldPrintAdjust(0)->setValue(2);
    // Blocked only after the window has opened, so loading the settings works and the save is the
    // one step that fails.
    blockSettings(shell.settingsFile());
    w->strip()->OKClicked();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Save failed - please try again or contact system adminstrator of the "
                                                  "problem persists"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Data Save"));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->DataChanged());
    // The shared settings keep the old offset: they must not run ahead of what is stored, or the
    // desk would print with a value that is lost at the next start.
    EXPECT_EQ(CurrentSettings.AdjustX, 0);
}

// The folder itself is complete, so it passes the check for the required files and the failure
// comes from storing the path.
TEST_P(PropertiesTest, ADataFolderThatCannotBeStoredIsSaidAndNotUsed)
{
    QTemporaryDir second;
    ASSERT_TRUE(mdlGantroSchema::CreateDataFile(second.path(), mdlGantroSchema::DataFileTarget{}));
    QDir(second.path()).mkpath(QStringLiteral("Cache.PIC"));
    auto w = openWindow(50);
    blockSettings(shell.settingsFile());
    prompts.thenEnter(second.path());
    w->NWPathChange();
    const QString taken = second.path() + QLatin1Char('/');
    // The input box and the failure message. The login warning seen when a new folder is taken is
    // absent, which shows that the desk did not go on to log in there.
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Unable to store the data folder '") + taken
                                       + QStringLiteral("' in the machine settings.\r\n\r\nThe desk stays on the data folder '")
                                       + dataFolder() + QStringLiteral("'."));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    // Neither the connection (nothing changed for the launcher) nor the
    // pictures move to a folder that is not stored.
    EXPECT_FALSE(w->DataChanged());
    EXPECT_EQ(CurrentSettings.DataPath, dataFolder());
    EXPECT_EQ(w->txtDataPath()->text(), dataFolder());
    // The picture folder is held separately from the data path, so it needs a check of its own: it
    // could have moved even though the path did not.
    EXPECT_EQ(mdlGantroCommon::PicCacheDir(), dataFolder() + QStringLiteral("Cache.PIC/"));
}

// Tries the check with the picture folder in several spellings, then has the window take a
// lower-case one. This matters on file systems that tell upper from lower case.
TEST_P(PropertiesTest, ThePictureFolderIsFoundInAnyLetterCase)
{
    struct Case {
        const char* name;
        const char* entry; // "" none
        bool folder;
        bool usable;
    };
    // The fourth row shows that a matching name is not enough, since the entry must be a folder.
    // The last row plants nothing.
    const Case cases[] = {
        {"as written", "Cache.PIC", true, true},
        {"lower case", "cache.pic", true, true},
        {"upper case", "CACHE.PIC", true, true},
        {"a file of that name", "cache.pic", false, false},
        {"none", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(mdlGantroSchema::CreateDataFile(folder.path(), mdlGantroSchema::DataFileTarget{}));
        const QString entry = folder.filePath(QString::fromLatin1(c.entry));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(entry));
        } else if (*c.entry) {
            ASSERT_TRUE(QFile(entry).open(QIODevice::WriteOnly));
        }
        // Asked with and without the closing separator, since the operator may give the path
        // either way and the answer must be the same.
        EXPECT_EQ(DataFolderUsable(folder.path()), c.usable);
        EXPECT_EQ(DataFolderUsable(folder.path() + QLatin1Char('/')), c.usable);
        if (c.usable) {
            // The same folder the picture store then reads from.
            mdlGantroCommon::PicCacheDirSet(folder.path());
            // The picture is put into the folder under its actual spelling. The store can return
            // it only if it resolves the name in the same way as the check did.
            ASSERT_TRUE(QFile::copy(dataFolder() + QStringLiteral("Cache.PIC/DEF002.jpg"), entry + QStringLiteral("/DEF002.jpg")));
            EXPECT_FALSE(mdlGTAppsPictureUtils::PicCompanyDefaultGet().isNull());
        }
    }
    // Taken by the window as the operator gives it.
    QTemporaryDir lower;
    ASSERT_TRUE(mdlGantroSchema::CreateDataFile(lower.path(), mdlGantroSchema::DataFileTarget{}));
    ASSERT_TRUE(QDir(lower.path()).mkpath(QStringLiteral("cache.pic")));
    deskOnOwnConnection();
    prompts.clear();
    prompts.thenEnter(lower.path());
    auto w = openWindow(50);
    w->NWPathChange();
    EXPECT_EQ(boxTexts(), QStringList{mdlGantroCommon::LoginWarningAText()}) << "no warning of the folder";
    EXPECT_TRUE(w->DataChanged());
    EXPECT_EQ(CurrentSettings.DataPath, lower.path() + QLatin1Char('/'));
    mdlWyADOUtils::WyADOConnectionClose(mdlGantroCommon::MainConnection, false);
}

// At level 50 the format frame and the printer page are hidden, so a missing layout raises no box
// and hidden values stay out of the save. First nothing visible is changed, then the region alone.
TEST_P(PropertiesTest, BelowTheEditorsLevelTheLayoutIsNeitherCheckedNorStored)
{
    // A custom layout whose file is gone, offsets the operator cannot see.
    storeSettings(1, 2, QStringLiteral("Removed Layout.rpx"), QStringLiteral("<Default>"), QStringLiteral("<Default>"), 3, -4);
    const auto before = machineSettings();
    {
        auto w = openWindow(50);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(w->PropertiesIsDirty());
        // The hidden page's offsets do not reach the settings, whatever
        // they hold at OK.
        w->sldPrintAdjust(0)->setValue(-5);
        w->sldPrintAdjust(1)->setValue(7);
        w->strip()->OKClicked();
        EXPECT_FALSE(w->DataChanged());
        EXPECT_EQ(machineSettings(), before) << "nothing stored";
    }
    // A change the operator may make is stored alone: the hidden offsets
    // stay as stored though the save runs.
    auto w = openWindow(50);
    // Selected by its data instead of its index, so the choice does not depend on the order of the
    // list.
    w->cboInternational()->setCurrentIndex(w->cboInternational()->findData(kRegionUS));
    w->sldPrintAdjust(0)->setValue(-5);
    w->sldPrintAdjust(1)->setValue(7);
    w->strip()->OKClicked();
    EXPECT_TRUE(w->DataChanged());
    EXPECT_EQ(mdlGantroCommon::SettingsRegionGet(), kRegionUS);
    // The format stays 2 with the missing file name, where the same stored settings opened and
    // confirmed at level 80 fall back to 0. A low-level operator must not reset by accident what
    // the page's user set.
    EXPECT_EQ(mdlGantroCommon::SettingsBadgeFormatGet(), 2);
    EXPECT_EQ(mdlGantroCommon::SettingsBadgeRPXFileGet(), QStringLiteral("Removed Layout.rpx"));
    EXPECT_EQ(mdlGantroCommon::SettingsAdjustGet(QStringLiteral("AdjustX")), 3);
    EXPECT_EQ(mdlGantroCommon::SettingsAdjustGet(QStringLiteral("AdjustY")), -4);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();

    // The window as the operator at level 50 sees it.
    w = openWindow(50);
    for (int t = 0; t < w->tabProps()->count(); ++t) {
        w->tabProps()->setCurrentIndex(t);
        w->show();
        QApplication::processEvents();
        // The caption becomes part of the file name without its mnemonic and in lower case:
        // "&Network" gives "level-50-network.png".
        const QString path = testOutputDir(QStringLiteral("properties")) + QStringLiteral("/level-50-")
            + w->tabProps()->tabText(t).remove(QLatin1Char('&')).toLower() + QStringLiteral(".png");
        EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
    }
}

// Drives the sliders with keys and mouse instead of setValue, because the direction is what
// counts: down and right must raise the value, and the label must show the value with its sign.
TEST_P(PropertiesTest, TheOffsetSlidersRunAsTheirNotesSayAndShowMillimetres)
{
    auto w = openWindow(90);
    // At level 90 the printer page is the second tab. It has to be shown and laid out, or the
    // sliders would have no final size for the click positions below.
    w->tabProps()->setCurrentIndex(1);
    w->show();
    QApplication::processEvents();
    QSlider* vertical = w->sldPrintAdjust(1);
    QSlider* horizontal = w->sldPrintAdjust(0);
    EXPECT_EQ(w->lblAdjustValue(1)->text(), QStringLiteral("0 mm"));

    // The handle moved down: by the keyboard, and by a click low on the groove.
    QTest::keyClick(vertical, Qt::Key_Down);
    EXPECT_EQ(vertical->value(), 1);
    EXPECT_EQ(w->lblAdjustValue(1)->text(), QStringLiteral("+1 mm"));
    // A click three pixels from the bottom pages towards that end. The value goes from 1 to 2, so
    // a page is a single millimetre.
    QTest::mouseClick(vertical, Qt::LeftButton, {}, QPoint(vertical->width() / 2, vertical->height() - 3));
    EXPECT_EQ(vertical->value(), 2);
    QTest::mouseClick(vertical, Qt::LeftButton, {}, QPoint(vertical->width() / 2, 3));
    EXPECT_EQ(vertical->value(), 1) << "a click high on the groove moves it up";
    // The handle sits at the bottom for the largest value and at the top
    // for the smallest: a press at that end of the groove takes hold of it
    // there (the value stays), a press at the other end pages towards it.
    const QPoint bottom(vertical->width() / 2, vertical->height() - 3);
    const QPoint top(vertical->width() / 2, 3);
    // For each extreme value, "at" is the end of the groove where the handle must sit and "away"
    // is the opposite end.
    struct End {
        int value;
        QPoint at, away;
    };
    for (const End& end : {End{10, bottom, top}, End{-10, top, bottom}}) {
        SCOPED_TRACE(end.value);
        vertical->setValue(end.value);
        QApplication::processEvents();
        QTest::mousePress(vertical, Qt::LeftButton, {}, end.at);
        EXPECT_TRUE(vertical->isSliderDown()) << "the handle is not drawn at this end";
        // The release lets go of the handle, so that the next press starts afresh and its
        // slider-down state means something.
        QTest::mouseRelease(vertical, Qt::LeftButton, {}, end.at);
        EXPECT_EQ(vertical->value(), end.value);
        QTest::mousePress(vertical, Qt::LeftButton, {}, end.away);
        EXPECT_FALSE(vertical->isSliderDown()) << "the handle is drawn at the other end too";
        QTest::mouseRelease(vertical, Qt::LeftButton, {}, end.away);
        // From 10, a press at the top pages upwards and lowers the value; from -10, a press at the
        // bottom raises it. The amount is left open here.
        EXPECT_NE(vertical->value(), end.value);
    }
    vertical->setValue(-10);
    EXPECT_EQ(w->lblAdjustValue(1)->text(), QStringLiteral("-10 mm"));
    // Set to a positive value that differs from the horizontal one, so the stored results show
    // both the sign and that the two offsets are not swapped.
    vertical->setValue(4);

    QTest::keyClick(horizontal, Qt::Key_Right);
    EXPECT_EQ(horizontal->value(), 1);
    EXPECT_EQ(w->lblAdjustValue(0)->text(), QStringLiteral("+1 mm"));

    w->strip()->OKClicked();
    EXPECT_EQ(mdlGantroCommon::SettingsAdjustGet(QStringLiteral("AdjustY")), 4) << "down is positive";
    EXPECT_EQ(mdlGantroCommon::SettingsAdjustGet(QStringLiteral("AdjustX")), 1);
}

// Without the stock file a confirmed reset has nothing to restore. It must say which file is
// missing and leave the picture shown as it was, for the company as well as the visitor picture.
TEST_P(PropertiesTest, AResetWithNoStockPictureSaysSoAndChangesNothing)
{
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        // Removes only the stock copy that a reset restores from: DEF102.jpg for the company and
        // DEF101.jpg for the visitor. The picture in use is a separate file and is still there to
        // be shown.
        QFile::remove(dataFolder() + (index == 0 ? QStringLiteral("Cache.PIC/DEF102.jpg") : QStringLiteral("Cache.PIC/DEF101.jpg")));
        const QImage shown = index == 0 ? mdlGTAppsPictureUtils::PicCompanyDefaultGet()
                                        : mdlGTAppsPictureUtils::PicVisitorDefaultGet(false);
        prompts.clear();
        prompts.thenPress(ui::vbYes);
        auto w = openWindow(90);
        w->cmdReset_Click(index);
        // The reset question, answered with Yes, and then the message.
        ASSERT_EQ(prompts.count(), 2u);
        EXPECT_EQ(prompts.last().text, NothingToResetText(index));
        // The line above compares with the text function itself, so a wrong file name in that
        // function would pass there. This check names the file independently.
        EXPECT_TRUE(prompts.last().text.contains(index == 0 ? QStringLiteral("'DEF102.jpg'") : QStringLiteral("'DEF101.jpg'")));
        EXPECT_EQ(prompts.last().title, index == 0 ? QStringLiteral("Reset Default Image") : QStringLiteral("Reset Default Visitor Image"));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(w->imgBadge(index)->picture(), shown) << "the picture shown stays";
    }
}

// Supplies the parameters for the suite; a parameterised test runs only for the values it is given
// this way.
GANTRO_DB_TEST_ENGINES(PropertiesTest);
