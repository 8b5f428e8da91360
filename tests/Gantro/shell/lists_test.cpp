// The main window's four lists: their filter combos, captions, reloads that
// keep the right-click filter, sort and selected row, the statement that
// fails on a first and on a later load, and each list's columns (captions,
// places, widths, presentations, hidden fields) by site count, region and
// date format. Pictures of the four lists go to build/test-output/shell.

#include "tests/Gantro/shell/MainWindowFixture.h"

#include "base/mdlWyBaseNumberUtils.h"
#include "entities/mdlGantroSchema.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;
using mdlWyBaseNumberUtils::NumMMToTwips;

// Not in an anonymous namespace: the PostgreSQL run includes this file.
class ListsTest : public MainWindowFixture {
protected:
    // An editor's window over a desk's day with every list read once.
    void openDesk(int region = 1)
    {
        signIn(75);
        // Set before any list is read: the columns are set up on a list's first successful load
        // only, so a region changed later would not reach their captions.
        CurrentSettings.Region = region;
        day = addDeskDay();
        loadWindow();
        for (int page = 0; page < 4; ++page)
            window->VISDataLoad(page, true);
        // A fatal assertion leaves only openDesk, not the test that called it, which then runs on.
        // The message is built only on failure, when there is a first record to quote.
        ASSERT_TRUE(prompts.records().empty()) << prompts.records()[0].text.toStdString();
        // Forgets the four loads made here, so that a test can compare loads with just the reloads
        // it asks for, such as {0}.
        loads.clear();
    }
    ui::DataGrid& grid(int page) { return *window->tdbVIS[page]; }
    // Asked of the data control on each call, so a test sees the recordset bound after a reload
    // and not one it held from before.
    std::shared_ptr<ado::Recordset> rows(int page) { return window->datVIS[page]->recordset(); }
    // The key is read from the grid's current row, so it follows setBookmark and tells which
    // record is selected whatever its row number.
    vb::Value currentKey(int page) { return grid(page).column(frmGantroMain::PageKeyFieldName(page)).value(); }
    // Takes an entry's code, not its position: code 3 in the visits combo is Non-Employees, at
    // index 2. The tests call VISDataLoad themselves afterwards.
    void choose(int page, qint32 code) { mdlWyVBControlsUtilsADO::VBComboSyncEntry(*window->cboFilters[page], vb::Value(code)); }
    void photograph(int page, const QString& name)
    {
        window->show();
        clickTab(page);
        // Showing the window and changing the tab post layout and paint events, and handling those
        // can post more. Several passes let them settle before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString file = testOutputDir(QStringLiteral("shell")) + QLatin1Char('/') + name;
        // Only the saving is checked. The picture is not compared with anything, so a change in
        // looks does not fail a test.
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }

    // The badges list's view gone, as a damaged data file would have it,
    // and put back.
    void dropBadgesView() { sql(QStringLiteral("DROP VIEW vwVisitsBadges")); }
    // The SELECT comes from the schema code in the running engine's own dialect, so the restored
    // view has the columns the list's set-up expects.
    void restoreBadgesView()
    {
        sql(QStringLiteral("CREATE VIEW vwVisitsBadges AS ") +
            mdlGantroSchema::ViewSelect(QStringLiteral("vwVisitsBadges"),
                                        isPg() ? mdlGantroSchema::Engine::PostgreSQL : mdlGantroSchema::Engine::SQLite));
    }

    // Filled by openDesk alone. Tests that call addDeskDay themselves drop its result and must not
    // read the keys in here.
    DeskDay day;
};

// A shown column as the set-up leaves it.
struct ColumnRow {
    const char* field;
    const char* caption;
    // Millimetres, turned into twips for the comparison. A 0 stands for the site column, which has
    // no width while there is a single site.
    double mm;       // the set width; date columns may be wider
    char kind;       // p plain, d date, t time, c check box (width -1: the grid's default)
};

// Nothing but loadWindow runs before the checks, so the entries, the default choice and the tag
// must all be in place before a test asks for any list.
TEST_P(ListsTest, FilterCombosHoldTheirEntriesAndDefaults)
{
    signIn(75);
    loadWindow();
    // The codes are the entries' item data in display order, and that order is not ascending: the
    // badges combo runs 0, 8, 1, 7. Texts and codes are compared as whole lists, so an added,
    // missing or moved entry fails.
    const struct {
        int page;
        QStringList texts;
        std::vector<qint32> codes;
        QString selected;
        QString tag;
    } combos[] = {
        {0,
         {QStringLiteral("View All Visits"), QStringLiteral("Employees Only"), QStringLiteral("Non-Employees"),
          QStringLiteral("No est. leave time"), QStringLiteral("Overstays")},
         {0, 2, 3, 9, 10},
         QStringLiteral("View All Visits"),
         QStringLiteral("0")},
        {1, {QStringLiteral("View All Bookings"), QStringLiteral("Due Today")}, {0, 4}, QStringLiteral("View All Bookings"),
         QStringLiteral("0")},
        {2,
         {QStringLiteral("View All History"), QStringLiteral("Employees Only"), QStringLiteral("Non-Employees"),
          QStringLiteral("Today"), QStringLiteral("Last 7 Days"), QStringLiteral("Last 4 Weeks")},
         {0, 2, 3, 4, 5, 6},
         QStringLiteral("Last 7 Days"),
         QStringLiteral("5")},
        {3,
         {QStringLiteral("View All Badges"), QStringLiteral("Valid Only"), QStringLiteral("About to expire"),
          QStringLiteral("Not yet valid")},
         {0, 8, 1, 7},
         QStringLiteral("View All Badges"),
         QStringLiteral("0")},
    };
    for (const auto& c : combos) {
        QComboBox* combo = window->cboFilters[c.page];
        QStringList texts;
        std::vector<qint32> codes;
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
            codes.push_back(combo->itemData(i).toInt());
        }
        EXPECT_EQ(texts, c.texts) << c.page;
        EXPECT_EQ(codes, c.codes) << c.page;
        EXPECT_EQ(combo->currentText(), c.selected) << c.page;
        // The tag is the default entry's code as text, not its position: Last 7 Days stands at
        // index 4 of the history combo, but its code and tag are 5.
        EXPECT_EQ(combo->property("Tag").toString(), c.tag) << c.page;
    }
}

// The caption joins up to four parts with commas, in a fixed order: All Sites, the entry's text,
// Filtered, Sorted. A part that does not apply leaves no comma behind, so no entry with a filter
// and a sort gives "Filtered, Sorted", and nothing at all gives an empty caption.
TEST_P(ListsTest, CaptionsFollowTheEntryAllSitesFilterAndSort)
{
    openDesk();
    const struct {
        bool allSites;
        int entry; // -1: none chosen
        const char* filter;
        const char* sort;
        const char* caption;
    } cases[] = {
        {false, 0, nullptr, nullptr, "View All Visits"},
        {true, 0, nullptr, nullptr, "All Sites, View All Visits"},
        {true, 0, "IsEmployee=0", "VisitorName DESC", "All Sites, View All Visits, Filtered, Sorted"},
        {false, 4, "IsEmployee=0", nullptr, "Overstays, Filtered"},
        {false, 0, nullptr, "VisitorName", "View All Visits, Sorted"},
        {true, -1, nullptr, nullptr, "All Sites"},
        {false, -1, "IsEmployee=0", "VisitorName", "Filtered, Sorted"},
        {false, -1, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        // Each case sets all four inputs, the absent ones too, so that nothing carries over from
        // the case before.
        window->mnuSites[1]->setChecked(c.allSites);
        // This is a position, not a code: 4 picks Overstays, whose code is 10. Qt takes -1 as no
        // selection.
        window->cboFilters[0]->setCurrentIndex(c.entry);
        // A filter of 0 is ADO's way to say no filter; an empty sort string likewise removes the
        // sort.
        rows(0)->setFilter(c.filter ? vb::Value(QString::fromLatin1(c.filter)) : vb::Value(0));
        rows(0)->setSort(c.sort ? QString::fromLatin1(c.sort) : QString());
        window->GridCaptionUpdate(0);
        EXPECT_EQ(grid(0).caption(), QString::fromLatin1(c.caption)) << c.caption;
    }
}

TEST_P(ListsTest, AListThatIsNotStaleOpensNothing)
{
    openDesk();
    // The connection's running count of opened recordsets, taken once openDesk has read every
    // list. Unforced calls must leave it alone, and one forced reload must add exactly 1; counting
    // the sites again would add another.
    const qint32 opened = MainConnection.RecordsetsOpened;
    for (int page = 0; page < 4; ++page)
        window->VISDataLoad(page, false);
    EXPECT_EQ(MainConnection.RecordsetsOpened, opened);
    EXPECT_TRUE(loads.empty());
    window->VISDataLoad(2, true);
    EXPECT_EQ(MainConnection.RecordsetsOpened, opened + 1) << "a reload reads the list once; the site count is kept";
}

TEST_P(ListsTest, AReloadKeepsTheRightClickFilterSortAndSelectedRow)
{
    openDesk();
    // The filter and sort are put on the recordset already loaded, apart from the combo's entry.
    // They live on that recordset, so a reload that binds a new one has to carry them over.
    mdlWyTrueDBGrid7xOleDBUtils::GRIDFilterSortApply(window->datVIS[0], grid(0), vb::Value(QStringLiteral("IsEmployee=0")),
                                                     vb::Value::missing(), vb::Value(QStringLiteral("VisitorName DESC")));
    ASSERT_EQ(grid(0).rowCount(), 2);
    // Row numbers start at 0, so this is the second row. The choice matters: the visitor added
    // next sorts above it and pushes Alice from row 1 to row 2, so a reload that kept the row
    // number instead of the key would select Dan.
    grid(0).setBookmark(grid(0).rowBookmark(1)); // Alice Archer, after Dan Dawson
    ASSERT_EQ(vb::CLng(currentKey(0)), day.inBuilding);

    // A third visitor arrives; the list is read again.
    const qint32 later = addVisit(addBadge(addVisitor(QStringLiteral("Zoe Zimmer"))), vb::makeDate(2026, 12, 17), 10, 0);
    window->VISDataLoad(0, true);
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_EQ(vb::CStr(rows(0)->filter()), QStringLiteral("IsEmployee=0"));
    EXPECT_EQ(rows(0)->sort(), QStringLiteral("VisitorName DESC"));
    EXPECT_EQ(grid(0).rowCount(), 3);
    // Row 0 is read through its bookmark, without selecting it; the next check relies on the
    // current row still being the one the reload restored.
    EXPECT_EQ(vb::CLng(grid(0).column(QStringLiteral("VisitID")).cellValue(grid(0).rowBookmark(0))), later);
    EXPECT_EQ(vb::CLng(currentKey(0)), day.inBuilding);
    EXPECT_EQ(grid(0).caption(), QStringLiteral("View All Visits, Filtered, Sorted"));

    // Another filter entry reads the list anew under it and keeps the
    // right-click filter and sort.
    choose(0, 3);
    window->VISDataLoad(0, true);
    // All three visitors are non-employees, so this entry and the kept filter agree and no row
    // drops out.
    EXPECT_EQ(grid(0).rowCount(), 3);
    EXPECT_EQ(rows(0)->sort(), QStringLiteral("VisitorName DESC"));
    EXPECT_EQ(grid(0).caption(), QStringLiteral("Non-Employees, Filtered, Sorted"));
    // Code 2 is Employees Only, while the kept filter still asks for IsEmployee=0. No visit meets
    // both, so the list is empty, and having no row to select again must not raise a message.
    choose(0, 2);
    window->VISDataLoad(0, true);
    EXPECT_EQ(grid(0).rowCount(), 0);
    EXPECT_TRUE(prompts.records().empty());
}

TEST_P(ListsTest, AKeyNoLongerListedLeavesTheGridWhereTheBindingPutIt)
{
    openDesk();
    const long row = grid(0).rowOfBookmark(grid(0).rowBookmark(1));
    grid(0).setBookmark(grid(0).rowBookmark(row));
    const qint32 gone = vb::CLng(currentKey(0));
    // Deleted directly in the database, so the window still holds the key when it reloads. The two
    // visits of the desk's day become one, and looking for the vanished key must end quietly on a
    // row other than the deleted one.
    sql(QStringLiteral("DELETE FROM Visits WHERE VisitID = %1").arg(gone));
    window->VISDataLoad(0, true);
    EXPECT_TRUE(prompts.records().empty());
    EXPECT_EQ(grid(0).rowCount(), 1);
    EXPECT_NE(currentKey(0), vb::Value(gone));
    // Not finding the old key is no failure of the load, so the list still counts as read.
    EXPECT_FALSE(window->mListStale[0]);
}

TEST_P(ListsTest, AFailingStatementOnAFirstAndOnALaterLoad)
{
    // openDesk cannot be used here: it reads every list once, and the badges list's first load has
    // to be the one that fails.
    signIn(75);
    addDeskDay();
    // The order matters: the view goes before the window is loaded, so the page has never had rows
    // or columns when its statement fails.
    dropBadgesView();
    loadWindow();
    const vb::Date startedAt = window->mLastRefreshAt;
    window->VISDataLoad(3, true);
    // One box, the list's own: it names the list and the engine's cause.
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("Gantro"));
    EXPECT_TRUE(prompts.records()[0].text.startsWith(QStringLiteral("The Active Badges list could not be read.\r\n")))
        << prompts.records()[0].text.toStdString();
    // Case is ignored because PostgreSQL folds unquoted names to lower case, and its message may
    // spell the view that way.
    EXPECT_TRUE(prompts.records()[0].text.contains(QStringLiteral("vwVisitsBadges"), Qt::CaseInsensitive)) << prompts.records()[0].text.toStdString();
    // After a failed first load the list has to stay stale. An unforced VISDataLoad skips a list
    // that is not stale, so clearing the flag would leave the page empty.
    EXPECT_TRUE(window->mListStale[3]);
    EXPECT_EQ(window->mLastRefreshAt, startedAt);
    EXPECT_FALSE(window->datVIS[3]->isOpen());
    EXPECT_EQ(grid(3).columnCount(), 0) << "no set-up without rows";

    restoreBadgesView();
    // Each load gets a minute of its own: this good one happens at 60 seconds and the next failing
    // one at 120, so the later checks can tell the two times apart.
    clock.advance(60);
    window->VISDataLoad(3, true);
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_EQ(grid(3).rowCount(), 4);
    // The caption differs from the field name, which shows that the set-up skipped by the failed
    // load has now been run.
    EXPECT_EQ(grid(3).column(QStringLiteral("ExpiresAt")).caption(), QStringLiteral("Expires At"));

    dropBadgesView();
    clock.advance(60);
    window->VISDataLoad(3, true);
    EXPECT_EQ(prompts.count(), 2u);
    // The time named is that of the last good read, 60 seconds after the start, not the 120
    // seconds at which this load failed.
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("\r\n\r\nThe list shown is the one read at ")
                                             + vb::Format(vb::Value(vb::fromQDateTime(fixedNow().addSecs(60))),
                                                          QStringLiteral("Long Time"))
                                             + QLatin1Char('.')))
        << prompts.last().text.toStdString();
    EXPECT_EQ(grid(3).rowCount(), 4) << "the rows shown stay";
    // Here a later failure differs from a first one: with older rows to show, the list is not left
    // stale and the refresh time moves on to 120 seconds, whereas the first failure kept both as
    // they were.
    EXPECT_FALSE(window->mListStale[3]);
    EXPECT_EQ(window->mLastRefreshAt, vb::fromQDateTime(fixedNow().addSecs(120)));
}

TEST_P(ListsTest, EachListsColumns)
{
    openDesk();
    const double defaultWidth = 1440; // a check box without a width keeps the grid's
    // The order of the shown columns is itself expected data: a column's index in this table is
    // compared with its place in the grid.
    const struct {
        int page;
        std::vector<const char*> hidden;
        std::vector<ColumnRow> shown;
    } lists[] = {
        {0,
         {"VisitID", "HostID", "FuncID", "EmployeeID", "CompanyID", "VisitSiteID", "AlertAt", "LogoutAt"},
         {{"VTIndicator", "VT", 5, 'p'},         {"Messages", "Msgs", 8, 'p'},      {"SpecialNeeds", "S.N.", 8, 'p'},
          {"VisitorName", "Visitor Name", 30, 'p'}, {"CompanyName", "Company", 35, 'p'}, {"HostName", "Host", 20, 'p'},
          {"FunctionName", "Function", 20, 'p'}, {"DateIn", "Date In", 14, 'd'},   {"TimeIn", "Time In", 12, 't'},
          {"VisitSiteName", "Site", 0, 'p'},     {"VehicleReg", "Vehicle Reg", 18, 'p'},
          {"IsEmployee", "IsEmployee", -1, 'c'}}},
        {1,
         {"BookingID", "BadgeID", "HostID", "FuncID", "EmployeeID", "CompanyID", "BookedSiteID"},
         {{"VTIndicator", "VT", 5, 'p'},         {"Messages", "Msgs", 8, 'p'},      {"SpecialNeeds", "S.N.Needs", 8, 'p'},
          {"VisitorName", "Visitor Name", 30, 'p'}, {"CompanyName", "Company", 35, 'p'}, {"HostName", "Host", 20, 'p'},
          {"FunctionName", "Function", 20, 'p'}, {"BookedDate", "Date", 14, 'd'},   {"BookedTime", "Time", 12, 't'},
          {"BookedSiteName", "Site", 0, 'p'},    {"CreatedAt", "Created", 14, 'd'}, {"BadgePrinted", "PPB", 7, 'c'},
          {"IsEmployee", "IsEmployee", -1, 'c'}}},
        {2,
         {"HistoricID", "HostID", "FuncID", "EmployeeID", "CompanyID", "VisitSiteID"},
         {{"VTIndicator", "VT", 5, 'p'},          {"VisitSiteName", "Site", 0, 'p'}, {"VisitorName", "Visitor Name", 30, 'p'},
          {"CompanyName", "Company", 35, 'p'},    {"HostName", "Host", 30, 'p'},     {"FunctionName", "Function", 20, 'p'},
          {"DateIn", "Date In", 14, 'd'},         {"TimeIn", "Time In", 12, 't'},    {"DateOut", "Date Out", 14, 'd'},
          {"TimeOut", "Time Out", 13, 't'},       {"BookoutMode", "BM", 6, 'p'},     {"IsEmployee", "IsEmployee", -1, 'c'}}},
        {3,
         {"BadgeID", "VisitorID", "VTID", "BadgeSiteID", "CompanyID", "EmployeeID", "AlertOnOverStay"},
         {{"VTIndicator", "VT", 5, 'p'},          {"BadgeSiteName", "Site", 0, 'p'}, {"Messages", "Msgs", 8, 'p'},
          {"SpecialNeeds", "S.N.", 8, 'p'},       {"VisitorName", "Visitor Name", 30, 'p'},
          {"CompanyName", "Company", 35, 'p'},    {"ValidFrom", "Valid From", 14, 'd'},
          {"ExpiresAt", "Expires At", 16, 'd'},   {"ToBeExpired", "T.B.E.", 10, 'c'},
          {"BadgePrinted", "BadgePrinted", -1, 'c'}, {"IsEmployee", "IsEmployee", -1, 'c'}}},
    };
    const QString dateFormat = SystemDateFormat(true);
    for (const auto& list : lists) {
        ui::DataGrid& g = grid(list.page);
        SCOPED_TRACE(list.page);
        // Hidden and shown columns together must account for the whole grid, 8 + 12 = 20 on page
        // 0. A field added to a view therefore fails here until it is listed in one of the two.
        EXPECT_EQ(g.columnCount(), int(list.hidden.size() + list.shown.size()));
        EXPECT_EQ(g.multiSelect(), ui::DataGrid::MultiSelectNone);
        EXPECT_EQ(g.cellTips(), ui::DataGrid::CellTipsFloating);
        EXPECT_FALSE(g.extendRightColumn()) << "the last column keeps its own width";
        // The history list, page 2, is the exception: it neither fetches row styles nor lets rows
        // be resized.
        EXPECT_EQ(g.fetchRowStyle(), list.page != 2);
        EXPECT_EQ(g.allowRowSizing(), list.page != 2);
        EXPECT_FALSE(g.allowUpdate());
        // Hidden fields are still columns of the grid. The selected visit's key is read from one
        // of them, so they may be made invisible but not left out.
        for (const char* field : list.hidden)
            EXPECT_FALSE(g.column(QString::fromLatin1(field)).visible()) << field;
        int position = 0;
        for (const ColumnRow& c : list.shown) {
            const ui::DataGridColumn& col = g.column(QString::fromLatin1(c.field));
            SCOPED_TRACE(c.field);
            // This holds for the site column too: with one site it is narrowed to zero width
            // rather than hidden, and it still takes up a place in the order.
            EXPECT_TRUE(col.visible());
            EXPECT_EQ(col.caption(), QString::fromLatin1(c.caption));
            EXPECT_EQ(col.order(), position++);
            EXPECT_TRUE(col.locked());
            EXPECT_EQ(col.backColour(), 0x00C0FFFFu) << "the read-only colour";
            // Plain columns must match the greater of set width and heading width; a set width of
            // 0 skips the heading, which would otherwise open the site column again. Time and
            // check box columns are compared with their set width alone.
            switch (c.kind) {
            case 'p':
                // A caption wider than its column ("S.N.Needs" in 8 mm) widens it.
                EXPECT_EQ(col.width(), std::max<double>(NumMMToTwips(c.mm), c.mm > 0
                                                            ? frmGantroMain::HeadingWidthTwips(g, col.caption())
                                                            : 0.0));
                EXPECT_EQ(col.alignment(), ui::DataGridColumn::General);
                break;
            case 'd':
                // Only a lower bound, because the width also depends on the system's date format.
                // The test with two locales checks the widening itself.
                EXPECT_GE(col.width(), NumMMToTwips(c.mm));
                EXPECT_EQ(col.numberFormat(), dateFormat);
                EXPECT_EQ(col.alignment(), ui::DataGridColumn::Right);
                break;
            case 't':
                EXPECT_EQ(col.width(), NumMMToTwips(c.mm));
                EXPECT_EQ(col.numberFormat(), QStringLiteral("hh:nn"));
                EXPECT_EQ(col.alignment(), ui::DataGridColumn::Right);
                break;
            case 'c':
                EXPECT_EQ(col.width(), c.mm < 0 ? defaultWidth : double(NumMMToTwips(c.mm)));
                EXPECT_EQ(col.valueItems().presentation(), ui::DataGridValueItems::CheckBox);
                EXPECT_EQ(col.alignment(), ui::DataGridColumn::Centre);
                break;
            }
        }
    }
    for (int page = 0; page < 4; ++page)
        photograph(page, QStringLiteral("list-%1.png").arg(page));
}

TEST_P(ListsTest, TwoSitesShowTheSiteColumnAndRegionTwoNamesTheLicence)
{
    // Added before openDesk, because the number of sites decides the site columns' width when the
    // columns are set up. With two sites each is 15 mm wide instead of 0.
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
    openDesk(2);
    for (const auto& [page, field] : {std::pair{0, "VisitSiteName"}, std::pair{1, "BookedSiteName"},
                                      std::pair{2, "VisitSiteName"}, std::pair{3, "BadgeSiteName"}})
        EXPECT_EQ(grid(page).column(QString::fromLatin1(field)).width(), NumMMToTwips(15)) << page;
    EXPECT_EQ(grid(0).column(QStringLiteral("VehicleReg")).caption(), QStringLiteral("Auto Lic. No"));
    // The reload after this gives the picture its All Sites caption as well as the site column.
    window->mnuSites[1]->setChecked(true);
    window->VISDataLoad(0, true);
    photograph(0, QStringLiteral("list-0-two-sites-us.png"));
}

TEST_P(ListsTest, AReloadDoesNotSetTheColumnsUpAgain)
{
    openDesk();
    // Used only to make the changes. After the reload the checks look the column up by name again,
    // so they would also notice a column that had been rebuilt.
    ui::DataGridColumn& name = grid(0).column(QStringLiteral("VisitorName"));
    name.setCaption(QStringLiteral("Who"));
    name.setWidth(3000);
    name.setOrder(0);
    // From here three things change that a second set-up would show: another site would widen
    // VisitSiteName from 0 to 15 mm, and region 2 would turn Vehicle Reg into Auto Lic. No.
    // Zeroing mSitesCount makes sure that a remembered count of one is not what keeps the site
    // column closed.
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
    window->mSitesCount = 0;
    CurrentSettings.Region = 2;
    window->VISDataLoad(0, true);
    EXPECT_EQ(loads, std::vector<int>{0});
    EXPECT_EQ(grid(0).column(QStringLiteral("VisitorName")).caption(), QStringLiteral("Who"));
    EXPECT_EQ(grid(0).column(QStringLiteral("VisitorName")).width(), 3000);
    EXPECT_EQ(grid(0).column(QStringLiteral("VisitorName")).order(), 0);
    EXPECT_EQ(grid(0).column(QStringLiteral("VisitSiteName")).width(), 0);
    EXPECT_EQ(grid(0).column(QStringLiteral("VehicleReg")).caption(), QStringLiteral("Vehicle Reg"));
}

TEST_P(ListsTest, DateColumnsTakeTheSystemFormatWidenedForItNeverNarrowed)
{
    // The date columns of every list in one format: their widths.
    auto dateWidths = [&](const QLocale& locale, QString& format) {
        // The locale holds until the lambda returns, so reading the format, loading the window and
        // setting up the columns all happen under it.
        vb::ScopedRegionalLocale regional(locale);
        format = SystemDateFormat(true);
        // Columns are set up once for each window, so a second format can only be measured in a
        // new one. On the first call there is no window yet and the reset does nothing.
        window.reset();
        loadWindow();
        for (int page = 0; page < 4; ++page)
            window->VISDataLoad(page, true);
        std::vector<double> widths;
        for (const auto& [page, field] : {std::pair{0, "DateIn"}, std::pair{1, "BookedDate"}, std::pair{1, "CreatedAt"},
                                          std::pair{2, "DateIn"}, std::pair{2, "DateOut"}, std::pair{3, "ValidFrom"},
                                          std::pair{3, "ExpiresAt"}}) {
            const ui::DataGridColumn& c = grid(page).column(QString::fromLatin1(field));
            EXPECT_EQ(c.numberFormat(), format) << field;
            widths.push_back(c.width());
        }
        return widths;
    };
    signIn(75);
    addDeskDay();
    QString longFormat, shortFormat;
    const std::vector<double> longer = dateWidths(QLocale(QLocale::English, QLocale::UnitedKingdom), longFormat);
    const std::vector<double> shorter = dateWidths(QLocale(QLocale::English, QLocale::UnitedStates), shortFormat);
    EXPECT_EQ(longFormat, QStringLiteral("dd/mm/yyyy"));
    // The width comparison means something only if the second format really is the shorter one.
    // That is asserted first, without tying the test to its exact text.
    ASSERT_LT(shortFormat.size(), longFormat.size()) << shortFormat.toStdString();
    ASSERT_EQ(longer.size(), shorter.size());
    for (size_t i = 0; i < longer.size(); ++i) {
        // Index 6 is ExpiresAt, the last pair in the lambda's list and the only date column set to
        // 16 mm; the others are set to 14. Reordering that list means changing this index.
        const double set = NumMMToTwips(i == 6 ? 16 : 14);
        EXPECT_GE(shorter[i], set) << i;
        // The shorter format's width is already at least the set width, so being strictly greater
        // proves that the longer format widened the column beyond it.
        EXPECT_GT(longer[i], shorter[i]) << i;
    }
    EXPECT_TRUE(prompts.records().empty());
}

TEST_P(ListsTest, AFieldTheListLacksIsReportedPerStepAndTheOthersAreSetUp)
{
    signIn(75);
    addDeskDay();
    loadWindow();
    // The current list without its vehicle field.
    auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
        MainConnection,
        QStringLiteral("SELECT VisitID, VTIndicator, VisitorName, CompanyID, CompanyName, HostID, HostName, FuncID, "
                       "FunctionName, DateIn, TimeIn, IsEmployee, EmployeeID, Messages, SpecialNeeds, VisitSiteID, "
                       "VisitSiteName, AlertAt, LogoutAt FROM vwVisitsCurrent"),
        mdlWyADOUtils::WyADOCursorClientKeyset, true);
    ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, false));
    // Rows read through a client-side cursor stay available once the recordset is cut off from its
    // connection.
    rs->disconnect();
    // The recordset is bound and the set-up called directly, because VISDataLoad would run the
    // list's own statement and bring the missing field back.
    window->datVIS[0]->setRecordset(rs);
    window->VISGridCurrentInit();
    ASSERT_EQ(prompts.count(), 3u) << "caption, place and width each name the field";
    for (const auto& r : prompts.records())
        EXPECT_EQ(r.title, QStringLiteral("VISGridCurrentInit")) << r.text.toStdString();
    EXPECT_EQ(grid(0).column(QStringLiteral("IsEmployee")).caption(), QStringLiteral("IsEmployee"));
    // The running place counts the missing column too.
    EXPECT_EQ(grid(0).column(QStringLiteral("IsEmployee")).order(), 11);
    // Places before the gap are unaffected: the site column keeps 9, place 10 belongs to the
    // absent VehicleReg, and IsEmployee stays at 11.
    EXPECT_EQ(grid(0).column(QStringLiteral("VisitSiteName")).order(), 9);
    EXPECT_TRUE(grid(0).column(QStringLiteral("DateIn")).locked());
}

// TEST_P only defines the tests; they run once they are instantiated, here for the database
// engines. The fixture's isPg tells a test which one it is on.
GANTRO_DB_TEST_ENGINES(ListsTest);
