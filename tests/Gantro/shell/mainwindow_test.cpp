// The main window's frame: pages and tab keys by the operator's level, the
// menus and the side bar, the Sites items, the logo, the first activation,
// minimise and restore, the once-per-run region notice, closing while the
// window's code yields. Pictures for review go to build/test-output/shell.

#include "tests/Gantro/shell/MainWindowFixture.h"

#include "Gantro/common/GantroGoodScanNotice.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/os/NoticeChannel.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

namespace {

// Adds readers of the tab strip, the menus and the grids to the shared fixture. They only look at
// the window, so a test has to call signIn and loadWindow first, in that order, because the
// operator's level decides which tabs the load leaves.
class MainWindowTest : public MainWindowFixture {
protected:
    // Reads the strip by position, so a removed page is simply absent and one comparison proves
    // both the set of tabs and their order.
    QStringList tabCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < window->tabVIS->count(); ++i)
            captions << window->tabVIS->tabText(i);
        return captions;
    }
    // The key sits in the tab's data and ends in the page number, which need not be the tab's
    // position: when only the bookings remain, the tab at position 0 has the key "VisitFuture-1".
    QStringList tabKeys() const
    {
        QStringList keys;
        for (int i = 0; i < window->tabVIS->count(); ++i)
            keys << window->tabVIS->tabData(i).toString();
        return keys;
    }
    // Lists hidden items too and writes a separator as "-", so an entry's place in the result is
    // its index in the window's own item list.
    static QStringList captions(const QList<QAction*>& items)
    {
        QStringList out;
        for (QAction* a : items)
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Hidden separators drop out like hidden items, so a divider left behind between hidden
    // commands would show up as an extra "-".
    static QStringList visibleCaptions(const QList<QAction*>& items)
    {
        QStringList out;
        for (QAction* a : items)
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Shows the window, lets it settle and saves its picture.
    void showAndPhotograph(const QString& name)
    {
        // Showing and repainting work through posted events, so several rounds of the loop run
        // before the picture is taken. A second call on a window already shown just lets it settle
        // again, which is how the tests use it after a tab change.
        window->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString file = testOutputDir(QStringLiteral("shell")) + QLatin1Char('/') + name;
        // A failed save is reported, but does not stop the test, so the checks after the picture
        // still run.
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
    // The index is the page number, not the tab's position. Removed pages keep theirs, so
    // rowsOf(1) is the bookings list at every level.
    long rowsOf(int page) const { return window->tdbVIS[page]->rowCount(); }
};

} // namespace

// These three functions are static and need neither a window nor a database, hence a plain TEST
// outside the fixture.
TEST(MainWindowKeys, TabKeysPagesAndKeyFields)
{
    // Pages 4 and -1 lie just outside the range 0 to 3. They give an empty key, while the key
    // field falls back to "VisitID".
    const struct {
        int page;
        const char* key;
        const char* field;
    } pages[] = {
        {0, "VisitCurrent-0", "VisitID"}, {1, "VisitFuture-1", "BookingID"}, {2, "VisitHistory-2", "HistoricID"},
        {3, "VisitBadges-3", "BadgeID"},  {4, "", "VisitID"},                {-1, "", "VisitID"},
    };
    for (const auto& p : pages) {
        EXPECT_EQ(frmGantroMain::PageTabKey(p.page), QString::fromLatin1(p.key)) << p.page;
        EXPECT_EQ(frmGantroMain::PageKeyFieldName(p.page), QString::fromLatin1(p.field)) << p.page;
        // Only a real key can be turned back into its page. The empty key of page 4 would come
        // back as -1, which is checked on its own below.
        if (*p.key) {
            EXPECT_EQ(frmGantroMain::PageIndexFromKey(QString::fromLatin1(p.key)), p.page);
        }
    }
    EXPECT_EQ(frmGantroMain::PageIndexFromKey(QStringLiteral("VisitCurrent")), -1);
    EXPECT_EQ(frmGantroMain::PageIndexFromKey(QString()), -1);
    // Neither the name before the dash nor the range of the number is checked, so a caller that
    // indexes with the result must know that the key belongs to a page.
    EXPECT_EQ(frmGantroMain::PageIndexFromKey(QStringLiteral("Any-12")), 12);
    // No number after the first "-": a type mismatch for the caller's trap.
    try {
        // The split is at the first dash, which leaves "Key-2", and that is no number. The line
        // after the call is reached only when nothing was thrown.
        frmGantroMain::PageIndexFromKey(QStringLiteral("Odd-Key-2"));
        ADD_FAILURE() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, vb::errTypeMismatch);
    }
}

// Level 75 is the lowest that gets all four lists. The next test takes 74, so together the two pin
// the border.
TEST_P(MainWindowTest, AnEditorSeesFourListsWithTheirRows)
{
    signIn(75);
    const DeskDay day = addDeskDay();
    loadWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Gantrel Brisko"));
    EXPECT_EQ(tabCaptions(), (QStringList{QStringLiteral("Current"), QStringLiteral("Future"), QStringLiteral("History"),
                                          QStringLiteral("Active Badges")}));
    EXPECT_EQ(tabKeys(), (QStringList{QStringLiteral("VisitCurrent-0"), QStringLiteral("VisitFuture-1"),
                                      QStringLiteral("VisitHistory-2"), QStringLiteral("VisitBadges-3")}));
    EXPECT_TRUE(window->mnuHeader[2]->menuAction()->isVisible());
    EXPECT_EQ(window->mnuPopupFuture[0]->text(), QStringLiteral("Edit..."));
    // The separators are part of the expectation: each group of commands brings its own divider,
    // and below this level the dividers go with the commands.
    EXPECT_EQ(visibleCaptions(window->mnuPopupFuture),
              (QStringList{QStringLiteral("Edit..."), QStringLiteral("Edit &Employee..."), QStringLiteral("-"),
                           QStringLiteral("Convert to &Visit..."), QStringLiteral("-"),
                           QStringLiteral("Cancel Future Booking"), QStringLiteral("-"),
                           QStringLiteral("Pre-&Print Badge (+<SHIFT> for preview)")}));
    // The window is not shown yet, so isVisible would be false for every child. isHidden tells
    // whether the button itself was hidden.
    EXPECT_FALSE(window->cmdAction[0]->isHidden());
    EXPECT_FALSE(window->cmdAction[0]->isEnabled()); // this machine has no capture device
    // Camera, Book In and Panic List stacked from the Camera button's place.
    EXPECT_EQ(window->cmdAction[1]->y(), window->cmdAction[0]->y() + window->cmdAction[0]->height());
    EXPECT_EQ(window->cmdAction[2]->y(), window->cmdAction[1]->y() + window->cmdAction[1]->height());

    // The first tab is selected; showing the window loads it.
    EXPECT_EQ(window->SelectedTabKey(), QStringLiteral("VisitCurrent-0"));
    showAndPhotograph(QStringLiteral("main-level75-current.png"));
    // The two open visits are the one in the building and the one left from yesterday.
    EXPECT_EQ(rowsOf(0), 2);
    EXPECT_EQ(window->cmdAction[1]->text(), QStringLiteral("Visit"));
    EXPECT_TRUE(window->cmdAction[1]->isEnabled());
    EXPECT_TRUE(window->fmeVISPages[0]->isVisible());
    EXPECT_TRUE(window->cboFilters[0]->isVisible());

    // The remaining pages with what each does to the shared Book In button: its caption follows
    // the list, and it is enabled for bookings but not for history or badges.
    const struct {
        int page;
        long rows;
        const char* bookIn;
        bool bookInEnabled;
        const char* picture;
    } pages[] = {
        {1, 1, "Booking", true, "main-level75-future.png"},
        {2, 1, "Visit", false, "main-level75-history.png"},
        {3, 4, "Badge", false, "main-level75-badges.png"},
    };
    for (const auto& p : pages) {
        // All four tabs are present at this level, so a page's number and its position on the
        // strip are the same here.
        clickTab(p.page);
        showAndPhotograph(QString::fromLatin1(p.picture));
        EXPECT_EQ(rowsOf(p.page), p.rows) << p.page;
        EXPECT_EQ(window->cmdAction[1]->text(), QString::fromLatin1(p.bookIn)) << p.page;
        EXPECT_EQ(window->cmdAction[1]->isEnabled(), p.bookInEnabled) << p.page;
        // Every page is looked at, not just the chosen one, so a frame or filter box left visible
        // from the previous tab is caught.
        for (int other = 0; other < frmGantroMain::PageCount; ++other) {
            EXPECT_EQ(window->fmeVISPages[other]->isVisible(), other == p.page) << p.page << " " << other;
            EXPECT_EQ(window->cboFilters[other]->isVisible(), other == p.page) << p.page << " " << other;
        }
    }
    // Each of these lists has one row, so the current record must be the one addDeskDay made. The
    // fields are the key fields that PageKeyFieldName gives for pages 1 and 2.
    EXPECT_EQ(vb::CLng(window->datVIS[1]->currentValue(QStringLiteral("BookingID"))), day.booking);
    EXPECT_EQ(vb::CLng(window->datVIS[2]->currentValue(QStringLiteral("HistoricID"))), day.finished);
}

// The counterpart one level lower: three tabs, the Reports menu and the Camera button go, and the
// bookings menu offers viewing instead of editing.
TEST_P(MainWindowTest, BelowTheEditorsLevelOnlyBookingsRemain)
{
    signIn(74);
    const DeskDay day = addDeskDay();
    // Below the editors' level the list holds the operator's own bookings.
    sql(QStringLiteral("UPDATE Bookings SET CreatedBy = %1 WHERE BookingID = %2")
            .arg(text(vb::CStr(mdlGantroCommon::CurrentOperatorId()))).arg(day.booking));
    loadWindow();
    EXPECT_EQ(tabCaptions(), QStringList{QStringLiteral("Future")});
    // The only tab now stands at position 0 while its key still ends in 1. Code that took the
    // position for the page number would open the wrong list.
    EXPECT_EQ(tabKeys(), QStringList{QStringLiteral("VisitFuture-1")});
    EXPECT_FALSE(window->mnuHeader[2]->menuAction()->isVisible());
    EXPECT_TRUE(window->cmdAction[0]->isHidden());
    EXPECT_EQ(window->cmdAction[1]->y(), window->cmdAction[0]->y()); // Book In on top
    EXPECT_EQ(window->cmdAction[2]->y(), window->cmdAction[1]->y() + window->cmdAction[1]->height());
    EXPECT_EQ(window->mnuPopupFuture[0]->text(), QStringLiteral("View..."));
    // Every separator has gone as well, so the short menu does not end in a divider.
    EXPECT_EQ(visibleCaptions(window->mnuPopupFuture),
              (QStringList{QStringLiteral("View..."), QStringLiteral("Edit &Employee...")}));
    showAndPhotograph(QStringLiteral("main-level74.png"));
    EXPECT_EQ(window->SelectedTabKey(), QStringLiteral("VisitFuture-1"));
    EXPECT_EQ(window->cmdAction[1]->text(), QStringLiteral("Booking"));
    EXPECT_EQ(rowsOf(1), 1);
    // The removed pages keep their numbers and stay hidden.
    for (int page : {0, 2, 3})
        EXPECT_FALSE(window->fmeVISPages[page]->isVisible()) << page;
}

TEST_P(MainWindowTest, MenusCarryTheirCaptionsInOrder)
{
    signIn(75);
    loadWindow();
    // Read from the bar itself and not from mnuHeader, so a popup menu that had slipped onto the
    // bar would lengthen this list.
    QStringList headers;
    for (QAction* a : window->menuBar()->actions())
        headers << a->text();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("&File"), QStringLiteral("&Tools"), QStringLiteral("&Reports"),
                                    QStringLiteral("&Help")}));
    EXPECT_EQ(captions(window->mnuFile), QStringList{QStringLiteral("&Exit")});
    // Separators take up an index: "&Refresh Data" is item 4 because dividers stand at 1 and 3.
    // Adding or removing an entry shifts the number of every later command.
    EXPECT_EQ(captions(window->mnuTools),
              (QStringList{QStringLiteral("&Properties..."), QStringLiteral("-"), QStringLiteral("Sites..."),
                           QStringLiteral("-"), QStringLiteral("&Refresh Data"), QStringLiteral("Reset filters\\sort")}));
    EXPECT_EQ(captions(window->mnuSites), (QStringList{QStringLiteral("Change Site..."), QStringLiteral("View All Sites")}));
    EXPECT_EQ(captions(window->mnuReports),
              (QStringList{QStringLiteral("Print &Panic List..."), QStringLiteral("-"), QStringLiteral("Current &Visits"),
                           QStringLiteral("Future &Bookings"), QStringLiteral("&History")}));
    EXPECT_EQ(captions(window->mnuHelp), (QStringList{QStringLiteral("&Contents"), QStringLiteral("-"), QStringLiteral("&About")}));
    EXPECT_EQ(captions(window->mnuPopupCurrent),
              (QStringList{QStringLiteral("Edit &Visit..."), QStringLiteral("Edit &Employee..."), QStringLiteral("-"),
                           QStringLiteral("Bookout &Normal"), QStringLiteral("Bookout &Admin"), QStringLiteral("-"),
                           QStringLiteral("Re-&print Badge (+<SHIFT> for preview)")}));
    EXPECT_EQ(captions(window->mnuPopupHistory),
              (QStringList{QStringLiteral("View &Visit..."), QStringLiteral("Edit &Employee...")}));
    EXPECT_EQ(captions(window->mnuPopupBadge),
              (QStringList{QStringLiteral("Edit &Employee..."), QStringLiteral("-"), QStringLiteral("Permanently Expire"),
                           QStringLiteral("Expire on next book out"), QStringLiteral("Re-&print badge (+<SHIFT> for preview)")}));
    const QStringList popupTitles{QStringLiteral("PopupHeaderCurrent"), QStringLiteral("PopupHeaderFuture"),
                                  QStringLiteral("PopupHeaderHistory"), QStringLiteral("PopupHeaderBadges")};
    // The four popups belong to the lists. They are menus with a title, but their actions must
    // stay off the menu bar.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window->mnuPopupHeader[i]->title(), popupTitles[i]);
        EXPECT_FALSE(window->menuBar()->actions().contains(window->mnuPopupHeader[i]->menuAction()));
    }
}

TEST_P(MainWindowTest, FrameSizeStatusBarAndLayout)
{
    signIn(75);
    loadWindow();
    // 11610 x 7545 twips at 96 dots per inch.
    EXPECT_EQ(window->size(), QSize(774, 503));
    // A null text marks a panel whose content depends on the operator or the day. The loop skips
    // its text, and the lines after the loop compare it.
    const struct {
        const char* key;
        const char* text;
        int width;
        bool enabled;
    } panels[] = {
        {"Login", nullptr, 169, true}, {"Caps", "CAPS", 62, false}, {"Num", "NUM", 62, false},
        {"INS", "INS", 59, true},      {"Date", nullptr, 118, true},
    };
    for (const auto& p : panels) {
        QLabel* panel = window->StatusPanel(QString::fromLatin1(p.key));
        // An unknown key has to end the test here, since the next lines dereference the panel.
        ASSERT_NE(panel, nullptr) << p.key;
        if (p.text) {
            EXPECT_EQ(panel->text(), QString::fromLatin1(p.text)) << p.key;
        }
        EXPECT_EQ(panel->width(), p.width) << p.key;
        EXPECT_EQ(panel->isEnabled(), p.enabled) << p.key;
    }
    EXPECT_EQ(window->StatusPanel(QStringLiteral("Login"))->text(), vb::CStr(CurrentOperatorId()));
    // The expected day is written out, so this holds only while the program's date is 17 December
    // 2026.
    EXPECT_EQ(window->StatusPanel(QStringLiteral("Date"))->text(),
              vb::Format(vb::Value(vb::makeDate(2026, 12, 17)), SystemDateFormat(true)));
    EXPECT_EQ(window->StatusPanel(QStringLiteral("Login"))->toolTip(), QStringLiteral("Login ID of the current user"));
    EXPECT_EQ(window->StatusPanel(QStringLiteral("Messages"))->text(),
              QStringLiteral("Detecting 'good scans' from 'Gantro - BarCode Control'..."));

    window->show();
    QCoreApplication::processEvents();
    // The side bar from the top left down to the status bar; the tab strip
    // beside it, 100 twips lower; the shown page on the strip's client area;
    // the grid filling its page; the filter choice at the page's top right.
    QWidget* client = window->centralWidget();
    EXPECT_EQ(window->fmeActions->geometry().topLeft(), QPoint(0, 0));
    // One pixel of leeway allows for rounding between twips and pixels.
    EXPECT_NEAR(window->fmeActions->height(), client->height(), 1);
    EXPECT_EQ(window->fmeActions->width(), 87);
    EXPECT_EQ(window->tabVISStrip->x(), window->fmeActions->width());
    // 100 twips are 6.67 pixels, rounded to 7.
    EXPECT_EQ(window->tabVISStrip->y(), 7);
    EXPECT_NEAR(window->tabVISStrip->width(), client->width() - window->fmeActions->width(), 1);
    // QRect::bottom is y + height - 1, so a strip that reaches the lower edge ends at the client
    // height less one.
    EXPECT_NEAR(window->tabVISStrip->geometry().bottom(), client->height() - 1, 1);
    QFrame* page = window->fmeVISPages[0];
    // Strip, page and filter box are compared in the same parent's coordinates. The grid lies
    // inside the page, which is why its own rectangle starts at 0, 0.
    EXPECT_TRUE(window->tabVISStrip->geometry().contains(page->geometry()));
    EXPECT_GT(page->y(), window->tabVISStrip->y() + window->tabVIS->height() - 2);
    EXPECT_EQ(window->tdbVIS[0]->geometry(), QRect(QPoint(0, 0), page->size()));
    EXPECT_EQ(window->cboFilters[0]->geometry().right(), page->geometry().right());
    EXPECT_EQ(window->cboFilters[0]->y(), window->tabVISStrip->y());
}

TEST_P(MainWindowTest, TheFixedBorderKeepsTheSizeYetMaximiseAndRestoreWork)
{
    signIn(75);
    loadWindow();
    window->show();
    QCoreApplication::processEvents();
    // The resize may take hold for a moment. The window puts its size back while events run, so
    // the loop has to turn before the size is read.
    window->resize(900, 650);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(774, 503));
    // No pin that would cost the maximise button.
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The layout must not demand the full width by itself, or the size would be held by the
    // contents instead of by the window's own rule.
    EXPECT_LT(window->minimumSizeHint().width(), 774);
    window->showMaximized();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The state codes are 0 for normal, 1 for minimised and 2 for maximised.
    EXPECT_EQ(window->WindowStateCode(), 2);
    if (window->width() > 774) { // the platform gave the window the screen
        // 774 - 87 = 687 pixels is the strip's width beside the side bar at the normal size, so
        // anything wider shows that the layout followed the window.
        EXPECT_GT(window->tabVISStrip->width(), 774 - 87);
    }
    window->showNormal();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(774, 503));
}

// Both items need at least two sites and the right to change, and each case breaks or meets one of
// these conditions.
TEST_P(MainWindowTest, SitesItemsNeedTwoSitesAndTheRightToChange)
{
    const struct {
        int sites;
        bool canChange;
        bool enabled;
    } cases[] = {{1, true, false}, {2, false, false}, {2, true, true}, {3, true, true}};
    // The database starts with one site. Sites are only added, so the cases must stand in rising
    // order of their count; the first one added is named "Site 2".
    int addedSites = 1;
    for (const auto& c : cases) {
        while (addedSites < c.sites) {
            sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('Site %1')").arg(++addedSites));
        }
        CurrentUserSecurity.CanChangeSite = c.canChange;
        // The window is built in the first round only. Later rounds change the right and the
        // number of sites under the same window and run the setup again.
        if (!window) {
            signIn(75, c.canChange);
            loadWindow();
        }
        // Zero stands for "not counted yet". Without this the setup would go on using the number
        // from the round before.
        window->mSitesCount = 0;
        // The mark and the site are put wrong on purpose, so the checks below can see that a setup
        // called with true clears the mark and returns to site 1.
        window->mnuSites[1]->setChecked(true);
        CurrentSiteID = 0;
        window->UISetupSitesMenu(true);
        EXPECT_EQ(window->mnuSites[0]->isEnabled(), c.enabled) << c.sites << c.canChange;
        EXPECT_EQ(window->mnuSites[1]->isEnabled(), c.enabled) << c.sites << c.canChange;
        EXPECT_FALSE(window->mnuSites[1]->isChecked());
        EXPECT_EQ(CurrentSiteID, 1);
        EXPECT_EQ(window->mSitesCount, c.sites);
        // Called with false, the setup leaves the operator's choice alone, so the mark set here
        // must survive.
        window->mnuSites[1]->setChecked(true);
        window->UISetupSitesMenu(false);
        EXPECT_TRUE(window->mnuSites[1]->isChecked());
    }
}

TEST_P(MainWindowTest, SitesCountIsReadOnce)
{
    signIn(75);
    loadWindow();
    EXPECT_EQ(window->SitesCountCached(), 1);
    // The count stays at 1 although a second site now exists. A site added while the program runs
    // is noticed only after mSitesCount has gone back to zero.
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North')"));
    EXPECT_EQ(window->SitesCountCached(), 1);
    window->mSitesCount = 0;
    EXPECT_EQ(window->SitesCountCached(), 2);
}

TEST_P(MainWindowTest, SideBarLogoFromThePictureFolder)
{
    signIn(75);
    const QString folder = PicCacheDir();
    ASSERT_TRUE(QDir().mkpath(folder));
    // ASSERT_TRUE returns from the lambda only, so it has to return void, and a failed save does
    // not stop the test itself. The name is joined on without a slash, so the folder must end in
    // one.
    auto picture = [&](const QString& name, QColor colour) {
        QImage image(20, 200, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder + name));
    };
    auto logoColour = [&] {
        return window->imgGTLogo->pixmap().toImage().pixelColor(5, 100);
    };
    // A window that was built but never loaded still has its design picture, which gives the
    // colour to compare with.
    auto designColour = [&] {
        frmGantroMain fresh;
        return fresh.imgGTLogo->pixmap().toImage().pixelColor(5, 100);
    };
    const QColor design = designColour();

    // Both a JPEG and a PNG: the JPEG comes first.
    picture(QStringLiteral("GTSideBarLogo.png"), Qt::blue);
    picture(QStringLiteral("GTSideBarLogo.jpg"), Qt::red);
    loadWindow();
    // JPEG is lossy, so the red is tested with limits and not for equality. Had the PNG won, blue
    // would be near 255 and red near 0.
    EXPECT_GT(logoColour().red(), 200);
    EXPECT_LT(logoColour().blue(), 60);
    showAndPhotograph(QStringLiteral("main-logo-jpg.png"));
    // The logo is looked for during the load, so the second half needs a new window.
    window.reset();

    // A metafile this platform cannot read ends the search quietly: no box,
    // no log line, the design picture stays.
    QFile::remove(folder + QStringLiteral("GTSideBarLogo.png"));
    QFile::remove(folder + QStringLiteral("GTSideBarLogo.jpg"));
    QFile wmf(folder + QStringLiteral("GTSideBarLogo.wmf"));
    ASSERT_TRUE(wmf.open(QIODevice::WriteOnly));
    wmf.write(QByteArray::fromHex("d7cdc69a0000000000000000000000000000"));
    wmf.close();
    const QString logFolder = shell.scratch() + QStringLiteral("/log");
    QDir().mkpath(logFolder);
    // The error report is pointed at an empty folder of its own, so that any error reported during
    // the load leaves a file there.
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logFolder));
    const std::size_t boxes = prompts.count();
    loadWindow();
    // The error report is global, so it is reset before the checks, and later tests do not write
    // to this folder.
    mdlWyBaseErrorReport::ErrReportResetForTesting();
    EXPECT_EQ(prompts.count(), boxes);
    EXPECT_TRUE(QDir(logFolder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(logoColour(), design);
}

TEST_P(MainWindowTest, TheFirstActivationComputesTimesAndBooksNothingOut)
{
    signIn(75);
    const DeskDay day = addDeskDay();
    loadWindow();
    // The time must be empty beforehand, or the value found afterwards would prove nothing about
    // the activation.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT LogoutAt FROM Visits WHERE VisitID = %1").arg(day.fromYesterday)).isNull());
    // Called directly on a window that is not shown, so the activations counted here are exactly
    // the ones the test makes.
    window->Form_Activate();
    // Yesterday's visit is past its logout time, yet only its times are written.
    EXPECT_EQ(openVisits(), 2);
    // The logout time is the last second of the visit's own day: 16 December 23:59:59, with the
    // program's date at the 17th.
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT LogoutAt FROM Visits WHERE VisitID = %1").arg(day.fromYesterday))),
              vb::CStr(vb::Value(vb::makeDate(2026, 12, 16, 23, 59, 59))));
    // The fixture's loads list collects the page number of each list load, so one entry of 0 means
    // that the current visits were read once.
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_TRUE(prompts.records().empty());
    // A later activation reloads the visible list and runs no check.
    sql(QStringLiteral("UPDATE Visits SET LogoutAt = NULL WHERE VisitID = %1").arg(day.fromYesterday));
    // With the time emptied again, a second run of the check would fill it. It stays null while
    // loads grows to two entries.
    window->Form_Activate();
    EXPECT_EQ(loads, (std::vector<int>{0, 0}));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT LogoutAt FROM Visits WHERE VisitID = %1").arg(day.fromYesterday)).isNull());
}

TEST_P(MainWindowTest, TheRegionNoticeComesOncePerRun)
{
    signIn(75);
    // Region 0 means that none is set. It must be in place before the first activation, which is
    // when the notice appears.
    CurrentSettings.Region = 0;
    loadWindow();
    window->Form_Activate();
    // Stops the test when no box came, because the lines below read the last record.
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Internationalisation"));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Information);
    EXPECT_EQ(prompts.last().text, QStringLiteral("There is currently no internationalisation region set.\r\n"
                                                  "The program will continue, but will assume 'UK'.\r\n\r\n"
                                                  "Select 'Properties' on the 'Tools' menu to permanently set the region."));
    window->Form_Activate();
    window->Form_Activate();
    EXPECT_EQ(prompts.count(), 1u);

    // A region set: no notice at all.
    window.reset();
    CurrentSettings.Region = 1;
    // A new window in the same run, now with a region. The count of 1 is still the notice from the
    // first window.
    loadWindow();
    window->Form_Activate();
    EXPECT_EQ(prompts.count(), 1u);
}

TEST_P(MainWindowTest, MinimiseDoesNothingAndRestoreReloadsOnce)
{
    signIn(75);
    loadWindow();
    window->show();
    QCoreApplication::processEvents();
    // Uses up the first activation with its own load, so that after the clear the list holds only
    // what minimising and restoring cause.
    window->Form_Activate();
    loads.clear();
    window->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->LastWindowState, 1);
    EXPECT_TRUE(loads.empty());
    window->tmrAutoRefresh_Timer(); // a tick while minimised does nothing either
    EXPECT_TRUE(loads.empty());
    window->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // Exactly one entry: the restore must not load once for the state change and again for the
    // activation.
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_EQ(window->LastWindowState, 0);
}

TEST_P(MainWindowTest, AKeyWithoutADashIsPassedOver)
{
    signIn(75);
    loadWindow();
    // PageIndexFromKey gives -1 for this key, so code that walks the tabs must skip it before
    // using the number as an index.
    const int extra = window->tabVIS->addTab(QStringLiteral("Odd"));
    window->tabVIS->setTabData(extra, QStringLiteral("NoDashHere"));
    window->PageVISSetup(QStringLiteral("NoDashHere"));
    window->PageVISShow(QStringLiteral("VisitFuture-1"), true, true);
    EXPECT_TRUE(prompts.records().empty());
    // isVisibleTo asks whether the page would be seen if the window were shown, which it never is
    // in this test.
    EXPECT_TRUE(window->fmeVISPages[1]->isVisibleTo(window.get()));
    EXPECT_FALSE(window->fmeVISPages[0]->isVisibleTo(window.get()));
    EXPECT_EQ(loads, std::vector<int>{1});
    // Removing a tab twice is no error.
    window->PageRemove(2);
    // The tab is gone after the first call, so the second has to accept finding none.
    window->PageRemove(2);
    EXPECT_TRUE(prompts.records().empty());
}

TEST_P(MainWindowTest, ClosingWhileHousekeepingYieldsLeavesTheWindowWhole)
{
    signIn(75);
    addDeskDay();
    loadWindow();
    window->show();
    QCoreApplication::processEvents();
    loads.clear();
    // The close arrives through the message loop the housekeeping serves.
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    // The close runs inside this call, so when it returns the form is already unloaded. The
    // refresh must notice that after yielding and not go on to load the list.
    window->RefreshDataControl(window->SelectedTabKey(), true, false);
    EXPECT_TRUE(window->isFormUnloaded());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(loads.empty());
    EXPECT_FALSE(window->tmrAutoRefresh->isActive());
    EXPECT_EQ(window->scanReceiver()->state(), os::NoticeReceiver::State::Closed);
    // The filter menu is released with the form, so code that runs later has to expect a null
    // pointer here.
    EXPECT_EQ(window->mWyFilters, nullptr);
    // Ticks and activations after the close do nothing harmful.
    window->AutoRefreshTick();
    window->Form_Activate();
    QCoreApplication::processEvents();
    // The window object outlives its unloading. Destroying it here makes the destructor, run after
    // a close, part of the test.
    window.reset();
}

// TEST_P bodies run only when the suite is instantiated with parameters, so this line must stay
// for the tests above to run.
GANTRO_DB_TEST_ENGINES(MainWindowTest);
