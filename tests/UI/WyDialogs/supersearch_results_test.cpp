// The record search's results as an operator works them: Select and the
// double-click, the count, header sorting, the right-click filter menu and
// its commands, "Remove Filter\Sort" (and its failure), printing, the
// Actions menu, closing and showing again, and the pictures for review. The
// host answers Searched and Cleared on a small SQLite data file.

#include "UI/WyDialogs/SuperSearch.h"
#include "UI/WyDialogs/WyFilters.h"
#include "UI/WyDialogs/frmSS.h"
#include "UI/WyDialogs/mdlWyDialogsGridUtils.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataControlBar.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/UI/WyDialogs/WyDialogsTestSupport.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QProcess>
#include <QTemporaryDir>

using vb::Value;

namespace {

// The text of a PDF file as pdftotext lays it out.
QString pdfText(const QString& file)
{
    // The exit code is not looked at: if the tool is missing or takes over 30 seconds, the text
    // comes back empty or cut short and the caller's checks on it fail.
    QProcess p;
    // The last argument, a lone dash, sends the text to standard output, where
    // readAllStandardOutput picks it up, instead of into a file beside the PDF.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A fixed locale, so that expected texts such as "1,234" do not depend on the regional settings of
// the machine that runs the tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

// Ten visitors; Notes is a long text.
void makeVisitors(const QString& file)
{
    DbFixture::createSqliteFile(file);
    ado::Connection c;
    c.open(DbFixture::jetConnectionString(file));
    c.execute(QStringLiteral("CREATE TABLE Visitors (ID INTEGER PRIMARY KEY, Name VARCHAR(50), Town VARCHAR(50), "
                             "Badge INTEGER, Notes TEXT)"));
    const char* towns[] = {"Leeds", "York", "Leeds", "Hull", "York", "Leeds", "Ripon", "Leeds", "York", "Hull"};
    // Each row's values follow from i. IDs run from 1, so with the default statement grid row 2
    // holds ID 3. Names are padded to two digits, so that text order is number order and V10 sorts
    // last. The badges 107, 104, 101, 108, 105, 102, 109, 106, 103, 100 hold no value twice and do
    // not follow the ID, so a sort by Badge has no ties.
    for (int i = 1; i <= 10; ++i)
        c.execute(QStringLiteral("INSERT INTO Visitors (ID, Name, Town, Badge, Notes) VALUES (?, ?, ?, ?, ?)"),
                  {Value(i), Value(QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0'))),
                   Value(QString::fromLatin1(towns[i - 1])), Value(100 + (i * 7) % 10), Value(QStringLiteral("note"))});
}

// One search window with its host for each test. The host's part is played by the handlers
// connected in SetUp, which reach the test through this object. Members are destroyed in reverse
// order, so ss goes before the data folder, the prompt recorder and the locale it worked with.
struct Results : ::testing::Test {
    vb::ScopedRegionalLocale locale{kEnglish};
    ui::PromptRecorder prompts;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<SuperSearch> ss;
    // One entry for each Selected event, in order, so its size tells whether a step raised the
    // event at all.
    std::vector<Value> selected;
    // Read by the Searched handler at the moment of the search. A test that wants other rows
    // changes it first and then calls search().
    QString statement = QStringLiteral("SELECT ID, Name, Town, Badge, Notes FROM Visitors ORDER BY ID");

    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("visitors.sqlite"));
        makeVisitors(file);
        ss = std::make_unique<SuperSearch>();
        ss->setDBConnect(Value(file));
        ss->setCaption(QStringLiteral("Find a visitor"));
        // The handler runs inside the button's click, so when search() returns the grid has
        // already been given its statement and a test can look at the rows at once.
        QObject::connect(ss.get(), &SuperSearch::Searched, [this] { ss->setGridSQL(statement); });
        // The host does the clearing: the button only raises Cleared, and these two calls empty
        // the criteria and the grid.
        QObject::connect(ss.get(), &SuperSearch::Cleared, [this] {
            ss->ClearCriteria();
            ss->ClearGrid();
        });
        QObject::connect(ss.get(), &SuperSearch::Selected, [this](const Value& v) { selected.push_back(v); });
        // Shown (not modally) so that the mouse reaches the grid as it would.
        form().show();
        // Cell and header positions are worked out from the laid-out view, so no test may click
        // before the window is exposed. A failure here ends the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    }

    frmSS& form() { return *ss->form(); }
    ui::DataGrid& grid() { return *form().tgdSS(); }
    // Asked for afresh on every call, so that a test does not go on reading the recordset of an
    // earlier load.
    std::shared_ptr<ado::Recordset> rs() { return form().datSS()->recordset(); }

    void search() { form().cmdSearch()->click(); }

    // The centre of a cell in viewport coordinates, so clicks at this point must be sent to the
    // viewport and not to the view. Rows count from 0 in the order shown, after filter and sort.
    // The cell has to be visible for the click to reach it.
    QPoint cellPoint(long row, const QString& field)
    {
        QTableView* v = grid().view();
        return v->visualRect(v->model()->index(int(row), grid().column(field).index())).center();
    }
    // Clicks in a cell, which makes the row current. Selecting several rows is done on the row
    // selectors, with clickSelector.
    void clickRow(long row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid().view()->viewport(), Qt::LeftButton, mods, cellPoint(row, QStringLiteral("Name")));
    }
    // The selector is the row's section in the vertical header. The header has a viewport of its
    // own, so the point is worked out from the header's section positions and not from cellPoint.
    void clickSelector(long row)
    {
        const QHeaderView* vh = grid().view()->verticalHeader();
        QTest::mouseClick(vh->viewport(), Qt::LeftButton, {},
                          QPoint(vh->width() / 2, vh->sectionViewportPosition(int(row)) + vh->sectionSize(int(row)) / 2));
    }
    // The menu opens and is answered inside this click, so its answer has to be queued in prompts
    // beforehand.
    void rightClick(long row, const QString& field)
    {
        QTest::mouseClick(grid().view()->viewport(), Qt::RightButton, {}, cellPoint(row, field));
    }
    void clickHeader(const QString& field)
    {
        const QHeaderView* hh = grid().view()->horizontalHeader();
        // Eight pixels in from the left edge of the section keeps the click off the border between
        // two columns, where a press would start resizing.
        QTest::mouseClick(hh->viewport(), Qt::LeftButton, {},
                          QPoint(hh->sectionViewportPosition(grid().column(field).index()) + 8, hh->height() / 2));
    }
    // The field's values in every row, top to bottom. Walking a clone leaves the grid's current
    // row where it was. The clone goes by the filter and sort in force, as the filter test relies
    // on when it reads 6, 3, 1.
    QStringList column(const QString& field)
    {
        QStringList out;
        auto c = rs()->clone();
        for (c->moveFirst(); !c->eof(); c->moveNext())
            out << vb::CStr(c->value(field));
        return out;
    }
    // The selection passed to Selected as "1:[3] 2:[7]".
    static QString rowsText(const Value& v)
    {
        // Both loops use the arrays' own bounds and print the indexes, so a wrong lower bound
        // shows up in the text. Rows are expected to count from 1 and the key values within a row
        // from 0.
        QStringList out;
        for (qint32 i = v.lbound(); i <= v.ubound(); ++i) {
            QStringList cells;
            const Value& row = v.at(i);
            for (qint32 k = row.lbound(); k <= row.ubound(); ++k)
                cells << QStringLiteral("%1=%2").arg(k).arg(vb::CStr(row.at(k)));
            out << QStringLiteral("%1:[%2]").arg(i).arg(cells.join(QLatin1Char(',')));
        }
        return out.join(QLatin1Char(' '));
    }
};

} // namespace

// Follows Select through its sources: the rows picked on their selectors, or else the current row,
// and from each of them the columns named by setGridUniqueCols.
TEST_F(Results, SelectPassesTheKeyValuesOfTheChosenRows)
{
    // Before a search nothing reaches the owner.
    ss->setGridUniqueCols(Value(QStringLiteral("ID")));
    form().cmdSelect()->click();
    EXPECT_TRUE(selected.empty());

    search();
    // Row 2 counts from 0, so this is the visitor with ID 3.
    clickRow(2);
    form().cmdSelect()->click();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].lbound(), 1);
    EXPECT_EQ(rowsText(selected[0]), QStringLiteral("1:[0=3]"));

    EXPECT_EQ(grid().selectedBookmarks().size(), 1) << "the current row shows as selected";

    // Three rows, in the order their selectors were clicked (the first
    // click takes the row taken above off again).
    for (long row : {2, 6, 1, 4})
        clickSelector(row);
    // The menu item does the same as the Select button. Clicking 2, 6, 1, 4 took row 2 off and
    // left rows 6, 1, 4, so the IDs are 7, 2, 5: the order of the clicks, not that of the grid.
    form().mnuActions(2)->trigger();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(rowsText(selected[1]), QStringLiteral("1:[0=7] 2:[0=2] 3:[0=5]"));

    // Two key columns, in their order.
    ss->setGridUniqueCols(Value::arrayOf({Value(QStringLiteral("Town")), Value(QStringLiteral("ID"))}));
    // Selector clicks add to the selection, so without this the three rows from before would be
    // passed along with row 0.
    grid().clearSelection();
    clickSelector(0);
    form().cmdSelect()->click();
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(rowsText(selected[2]), QStringLiteral("1:[0=Leeds,1=1]"));

    // No row selected: the current row is taken and shows as selected.
    grid().clearSelection();
    // Moves the recordset and not the mouse: the grid's current row has to follow it to the last
    // visitor, ID 10 in Hull.
    rs()->moveLast();
    form().cmdSelect()->click();
    ASSERT_EQ(selected.size(), 4u);
    EXPECT_EQ(rowsText(selected[3]), QStringLiteral("1:[0=Hull,1=10]"));
    EXPECT_EQ(grid().selectedBookmarks().size(), 1);

    // No key columns: Null to the owner, no event.
    ss->setGridUniqueCols(Value::null());
    form().cmdSelect()->click();
    EXPECT_EQ(selected.size(), 4u);

    // A key column the results lack: the operator is told, no event.
    ss->setGridUniqueCols(Value(QStringLiteral("VisitorID")));
    form().cmdSelect()->click();
    EXPECT_EQ(selected.size(), 4u);
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Column 'VisitorID' is not in the results."));
    EXPECT_EQ(prompts.last().givenTitle, QStringLiteral("WyDialogsDLL::SuperSearch.Form-ResultsSelect"));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
}

TEST_F(Results, DoubleClickSelectsOnARowNotOnAHeader)
{
    ss->setGridUniqueCols(Value(QStringLiteral("ID")));
    search();
    QTableView* v = grid().view();
    // A double-click is a click, then the second press: the mouse-up of the
    // first is what the double-click reads.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellPoint(3, QStringLiteral("Town")));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cellPoint(3, QStringLiteral("Town")));
    // The click and the double-click together give a single event, for row 3, which holds ID 4.
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(rowsText(selected[0]), QStringLiteral("1:[0=4]"));
    // On a header: nothing, and the sort of the click is the header's own.
    const QHeaderView* hh = v->horizontalHeader();
    const QPoint head(hh->sectionViewportPosition(grid().column(QStringLiteral("Town")).index()) + 8, hh->height() / 2);
    QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, head);
    QTest::mouseDClick(hh->viewport(), Qt::LeftButton, {}, head);
    EXPECT_EQ(selected.size(), 1u);
}

// Follows the two captions through their states: "Not Loaded", then "Matching=?" after a load,
// then the number once the recordset has moved, and back to "Not Loaded" on Clear.
TEST_F(Results, CaptionsAndTheCount)
{
    EXPECT_EQ(grid().caption(), QStringLiteral("Not Loaded"));
    EXPECT_EQ(form().datSSBar()->caption(), QStringLiteral("Not Loaded"));
    EXPECT_FALSE(form().cmdDloadAll()->isEnabled());
    // 1,234 rows, counted once the data control has moved.
    statement = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
                               "SELECT i AS ID FROM n");
    // The query counts i upwards from 1 for as long as i is below 1234, so the last ID, 1234, is
    // also the number of rows, and no table is needed.
    search();
    // A loaded grid with neither filter nor sort has a single space as its caption. The words
    // Filtered and Sorted come after that space.
    EXPECT_EQ(grid().caption(), QStringLiteral(" "));
    EXPECT_EQ(form().datSSBar()->caption(), QStringLiteral("Matching=?"));
    EXPECT_TRUE(form().cmdDloadAll()->isEnabled());
    // Any move will do: one step forward is enough to bring the full count, shown with the
    // locale's thousands separator.
    rs()->moveNext();
    EXPECT_EQ(form().datSSBar()->caption(), QStringLiteral("Matching=1,234"));
    EXPECT_TRUE(form().countKnown());
    // A new load forgets the count until the first move; the download button
    // moves to the last row and counts.
    search();
    EXPECT_EQ(form().datSSBar()->caption(), QStringLiteral("Matching=?"));
    form().cmdDloadAll()->click();
    EXPECT_EQ(form().datSSBar()->caption(), QStringLiteral("Matching=1,234"));
    // The end is tested first, because past the last row there is no ID to read.
    EXPECT_TRUE(rs()->eof() || vb::CLng(rs()->value(QStringLiteral("ID"))) == 1234);
    // Clear goes through the fixture's Cleared handler, and its ClearGrid call puts both captions
    // back.
    form().cmdClear()->click();
    EXPECT_EQ(grid().caption(), QStringLiteral("Not Loaded"));
    EXPECT_EQ(form().datSSBar()->caption(), QStringLiteral("Not Loaded"));
}

TEST_F(Results, HeaderClicksSortDescendingThenAscending)
{
    search();
    clickHeader(QStringLiteral("Name"));
    // The first click on a column sorts it descending. Ascending is written as the bare field
    // name, without a direction.
    EXPECT_EQ(rs()->sort(), QStringLiteral("Name DESC"));
    EXPECT_EQ(column(QStringLiteral("Name")).first(), QStringLiteral("V10"));
    clickHeader(QStringLiteral("Name"));
    EXPECT_EQ(rs()->sort(), QStringLiteral("Name"));
    EXPECT_EQ(column(QStringLiteral("Name")).first(), QStringLiteral("V01"));
    // Another column starts at descending again, whichever way the last one was sorted.
    clickHeader(QStringLiteral("Badge"));
    EXPECT_EQ(rs()->sort(), QStringLiteral("Badge DESC"));
    EXPECT_EQ(form().lastSortColumn(), QStringLiteral("Badge"));
    EXPECT_EQ(grid().caption(), QStringLiteral(" Sorted"));
    // A new load starts the sort again.
    search();
    EXPECT_EQ(form().lastSortColumn(), QString());
    // Badge was last sorted descending, so if the load had not forgotten the column this click
    // would turn it to ascending.
    clickHeader(QStringLiteral("Badge"));
    EXPECT_EQ(rs()->sort(), QStringLiteral("Badge DESC"));
}

TEST_F(Results, FilterMenuFiltersAccumulateAndRemoveShowsEveryRow)
{
    // A format set before the search, so that its survival can be checked after the filters and
    // sorts below.
    ss->setGridFormatCols(Value::arrayOf({Value(QStringLiteral("Badge")), Value(QStringLiteral("000"))}));
    search();
    // The recorder hands out queued answers in order. This one must be waiting before the
    // right-click, because the menu is answered within it.
    prompts.then(ui::Answer::choose(QStringLiteral("Filter By Selection")));
    rightClick(0, QStringLiteral("Town")); // Leeds
    EXPECT_EQ(vb::CStr(rs()->filter()), QStringLiteral("(Town='Leeds')"));
    EXPECT_EQ(rs()->recordCount(), 4);
    EXPECT_EQ(grid().caption(), QStringLiteral(" Filtered"));
    // Leaves the Leeds rows in the order 8, 6, 3, 1, so that V08 is in row 0 for the next filter.
    clickHeader(QStringLiteral("Name"));
    prompts.then(ui::Answer::choose(QStringLiteral("Filter Excluding Selection")));
    rightClick(0, QStringLiteral("Name")); // V08, sorted descending
    EXPECT_EQ(vb::CStr(rs()->filter()), QStringLiteral("(Town='Leeds') AND (Name<>'V08')"));
    // The new condition is joined to the old one with AND: of the Leeds visitors 8, 6, 3, 1 only 8
    // goes, and the descending order stays.
    EXPECT_EQ(column(QStringLiteral("ID")), QStringList({"6", "3", "1"}));
    EXPECT_EQ(grid().caption(), QStringLiteral(" Filtered, Sorted"));
    clickHeader(QStringLiteral("Name"));
    prompts.then(ui::Answer::choose(QStringLiteral("Sort Descending")));
    rightClick(0, QStringLiteral("ID"));
    EXPECT_EQ(grid().caption(), QStringLiteral(" Filtered, Sorted")) << "no word twice";
    EXPECT_EQ(grid().column(QStringLiteral("Badge")).numberFormat(), QStringLiteral("000")) << "settings applied again";
    EXPECT_EQ(form().datSSBar()->caption(), QStringLiteral("Matching=3"));

    // The doubled backslash is one backslash in the menu's text, and the answer has to match that
    // text.
    prompts.then(ui::Answer::choose(QStringLiteral("Remove Filter\\Sort")));
    rightClick(0, QStringLiteral("Town"));
    EXPECT_EQ(rs()->recordCount(), 10);
    EXPECT_EQ(grid().caption(), QStringLiteral(" "));
    // The count is unknown again, as after a fresh load, though it stood at 3 a moment ago.
    EXPECT_EQ(form().datSSBar()->caption(), QStringLiteral("Matching=?"));

    // Find moves to the first match.
    prompts.then(ui::Answer::choose(QStringLiteral("Find...")));
    prompts.then(fillFindFor(QStringLiteral("Equals"), QStringLiteral("Ripon")));
    rightClick(0, QStringLiteral("Town"));
    // Visitor 7 is the only one from Ripon, so the ID proves that the current row moved.
    EXPECT_EQ(vb::CLng(rs()->value(QStringLiteral("ID"))), 7);
}

TEST_F(Results, RightClickMenus)
{
    // Nothing loaded: no menu.
    grid().view()->setFocus();
    // With no rows there is no cell to aim at, so the grid's signal is raised directly. The first
    // argument, 2, is the right button in VB's numbering.
    emit grid().mouseUp(2, 0, 300, 300);
    EXPECT_EQ(prompts.count(), 0u);

    search();
    // Notes as a long text: the results saved as persisted rows with Notes
    // marked long, read back through a persisted-rows connection.
    const QString saved = dir.filePath(QStringLiteral("visitors.xml"));
    rs()->save(saved);
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(f.readAll());
    f.close();
    // The inner search finds the Notes field and the outer one the first length after it, so that
    // no other field's length is changed. If either text is missing the result is -1 and the next
    // check stops the test.
    const qsizetype at = xml.indexOf(QStringLiteral("maxLength=\"255\""), xml.indexOf(QStringLiteral("\"Notes\"")));
    ASSERT_GT(at, 0);
    // The 15 is the number of characters in maxLength="255", quotes included. It must change
    // together with the text searched for above.
    xml.replace(at, 15, QStringLiteral("maxLength=\"1073741823\" rs:long=\"true\""));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml.toUtf8());
    f.close();
    ss->setDBConnect(Value::arrayOf({Value::arrayOf({Value(QStringLiteral("Provider")), Value(16)}, 0),
                                     Value::arrayOf({Value(QStringLiteral("MDBName")), Value(QStringLiteral("x"))}, 0)},
                                    1));
    // With this connection the statement is the path of the saved file and not SQL. The Searched
    // handler passes it on unchanged.
    statement = saved;
    search();
    ASSERT_TRUE(rs() && rs()->isOpen());
    // Makes sure the edited length took effect. Otherwise Notes would be an ordinary text and the
    // menu checks below would prove nothing.
    ASSERT_EQ(rs()->field(rs()->fieldIndex(QStringLiteral("Notes"))).type, ado::DataType::LongText);

    prompts.then(ui::Answer::choose(QString())); // closes the menu
    rightClick(1, QStringLiteral("Notes"));
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().kind, ui::PromptKind::PopupMenu);
    // Looks in the latest prompt each time it is called, so it serves both menus below. An item
    // that is not in the menu also counts as not enabled.
    const auto enabled = [&](const char* item) {
        const qsizetype i = prompts.last().menuItems.indexOf(QString::fromLatin1(item));
        return i >= 0 && prompts.last().menuItemsEnabled[size_t(i)];
    };
    EXPECT_FALSE(enabled("Filter By Selection")) << "a long text has no value items";
    EXPECT_FALSE(enabled("Filter Excluding Selection"));
    EXPECT_TRUE(form().mWyFilters()->LastFieldName().isNull());

    prompts.then(ui::Answer::choose(QString()));
    rightClick(1, QStringLiteral("Town"));
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_TRUE(enabled("Filter By Selection"));
    // Row 1 is visitor 2, from York. The menu remembers the cell's value as well as its field,
    // ready for the filter items.
    EXPECT_EQ(vb::CStr(form().mWyFilters()->LastFieldValue()), QStringLiteral("York"));
    EXPECT_EQ(grid().currentRow(), 1) << "the cell pointed at becomes current";
}

// Removing the filter runs the statement again and so needs a connection. When that fails, the
// filtered rows and the caption must stay as they were.
TEST_F(Results, RemoveFilterSortFailingKeepsTheResults)
{
    search();
    prompts.then(ui::Answer::choose(QStringLiteral("Filter By Selection")));
    rightClick(0, QStringLiteral("Town"));
    ASSERT_EQ(rs()->recordCount(), 4);
    ss->setDBConnect(Value::null()); // the connection closed since the load
    prompts.then(ui::Answer::choose(QStringLiteral("Remove Filter\\Sort")));
    // The second answer is for the error box, which comes up during the same right-click as the
    // menu.
    prompts.thenPress(ui::vbOK);
    rightClick(0, QStringLiteral("Town"));
    // Three prompts at least: the menu that set the filter, the menu that tried to remove it, and
    // the error box.
    ASSERT_GE(prompts.count(), 3u);
    EXPECT_EQ(prompts.last().kind, ui::PromptKind::MessageBox);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("No DB Connected!"))) << prompts.last().text.toStdString();
    EXPECT_TRUE(prompts.last().givenTitle.startsWith(QStringLiteral("WyDialogsDLL::SuperSearch")))
        << prompts.last().givenTitle.toStdString();
    EXPECT_EQ(rs()->recordCount(), 4);
    EXPECT_EQ(grid().caption(), QStringLiteral(" Filtered"));
}

TEST_F(Results, FilterAndSortProceduresOnAnyDataControl)
{
    ui::DataControl none;
    // A data control without a recordset leaves nothing to sort or filter. Both procedures report
    // success, and they accept a null form.
    EXPECT_TRUE(mdlWyDialogsGridUtils::DataControlSetSort(nullptr, &none, QStringLiteral("X")));
    EXPECT_TRUE(mdlWyDialogsGridUtils::DataControlSetFilter(nullptr, &none, QStringLiteral("X = 1")));
    search();
    ui::DataControl* dc = form().datSS();
    EXPECT_TRUE(mdlWyDialogsGridUtils::DataControlSetFilter(&form(), dc, QStringLiteral("(Town = 'York')")));
    // A second filter narrows the first instead of replacing it. Together they leave one visitor,
    // ID 5, from York with badge 105.
    EXPECT_TRUE(mdlWyDialogsGridUtils::DataControlSetFilter(&form(), dc, QStringLiteral("(Badge > 104)")));
    EXPECT_EQ(vb::CStr(rs()->filter()), QStringLiteral("(Town = 'York') AND (Badge > 104)"));
    // Taken beforehand, so that the failing filter can be shown to raise exactly one box.
    const size_t boxes = prompts.count();
    EXPECT_FALSE(mdlWyDialogsGridUtils::DataControlSetFilter(&form(), dc, QStringLiteral("Town = = 'x")));
    ASSERT_EQ(prompts.count(), boxes + 1);
    EXPECT_EQ(prompts.last().givenTitle, QStringLiteral("DataControlSetFilter"));
    EXPECT_EQ(vb::CStr(rs()->filter()), QStringLiteral("(Town = 'York') AND (Badge > 104)")) << "kept";
    EXPECT_FALSE(mdlWyDialogsGridUtils::DataControlSetSort(&form(), dc, QStringLiteral("NoSuchField DESC")));
    EXPECT_EQ(prompts.last().givenTitle, QStringLiteral("DataControlSetSort"));
    // The empty text is the one filter that is not joined to those in force: it drops them all.
    EXPECT_TRUE(mdlWyDialogsGridUtils::DataControlSetFilter(&form(), dc, QString()));
    EXPECT_EQ(rs()->recordCount(), 10) << "an empty filter removes it";
    // Checked last, after successes and failures alike, so that neither leaves a busy cursor on
    // the form.
    EXPECT_EQ(form().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Results, AllowPrintAndPrinting)
{
    print::PrintRecorder printer;
    const QString pdfs = dir.filePath(QStringLiteral("pdf"));
    QDir().mkpath(pdfs);
    printer.setOutputFolder(pdfs);
    // Nothing loaded: nothing printed.
    form().mnuActions(5)->trigger();
    // The recorder takes the place of a printer, so an empty list means that the print command
    // stopped before printing.
    EXPECT_TRUE(printer.records().empty());

    // False comes first, so that the loop ends with printing allowed, as the rest of the test
    // needs. The two menu actions and the filter menu's print items must follow the setting
    // together.
    for (bool allow : {false, true}) {
        ss->setAllowPrint(allow);
        EXPECT_EQ(form().mnuActions(4)->isEnabled(), allow);
        EXPECT_EQ(form().mnuActions(5)->isEnabled(), allow);
        EXPECT_EQ(form().mWyFilters()->PrintVisible(), allow);
    }
    // Ninety rows are more than one page holds, so the page count and the footer can be checked on
    // a printout of two pages.
    statement = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90) "
                               "SELECT i AS ID, 'Visitor ' || i AS Name FROM n");
    search();
    prompts.then(ui::Answer::choose(QStringLiteral("Print...")));
    rightClick(0, QStringLiteral("Name"));
    ASSERT_EQ(printer.records().size(), 1u);
    const print::PrintRecord& r = printer.records()[0];
    EXPECT_EQ(r.kind, print::PrintRecord::Preview);
    EXPECT_EQ(grid().printInfo().previewCaption, QStringLiteral("Find a visitor"));
    // The doubled backslashes leave codes such as \t, \p and \P in the text for the grid to
    // replace when it prints. The footer's \p and \P become the page number and the number of
    // pages, which is why the PDF reads "Page 1 of 2".
    EXPECT_EQ(grid().printInfo().pageHeader, QStringLiteral("\\tSuperSearch Results"));
    EXPECT_TRUE(grid().printInfo().pageFooter.startsWith(QStringLiteral("Printed ")));
    EXPECT_TRUE(grid().printInfo().pageFooter.endsWith(QStringLiteral("\\t\\tPage \\p of \\P")));
    EXPECT_EQ(grid().printInfo().orientation, 1);
    EXPECT_EQ(r.pageCount, 2);
    ASSERT_FALSE(r.pdfFile.isEmpty());
    const QString text = pdfText(r.pdfFile);
    EXPECT_TRUE(text.contains(QStringLiteral("SuperSearch Results"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 2"))) << text.toStdString();
    QFile::copy(r.pdfFile, QDir(testOutputDir(QStringLiteral("wydialogs"))).filePath(QStringLiteral("frmSS_print.pdf")));

    // Action 4 opens the page setup and action 5 prints. The recorder keeps both in one list and
    // tells them apart by kind.
    form().mnuActions(4)->trigger();
    ASSERT_EQ(printer.records().size(), 2u);
    EXPECT_EQ(printer.records()[1].kind, print::PrintRecord::PageSetup);
}

// The window with eight criteria and filtered, sorted results, shown
// modally as the host shows it, and a printed page, for review.
TEST_F(Results, Pictures)
{
    // SetUp has already shown the window modelessly. It is hidden here so that ShowDialog can open
    // it modally.
    form().hide();
    const QDir out(testOutputDir(QStringLiteral("wydialogs")));
    // One criterion: the field, its type, the label shown and the text typed in. Seen, Host,
    // Company and Left are not columns of Visitors, which does no harm, because the host's
    // statement is fixed and does not use the criteria.
    struct Row {
        const char* name;
        SuperSearchCriteriaTypeConstants type;
        const char* caption;
        const char* typed;
    } rows[] = {
        {"Name", wySSTextGeneral, "Visitor name", "V*"},
        {"Town", wySSTextGeneral, "Town", ""},
        {"Badge", wySSTextNumeric, "Badge number", ">=100"},
        {"ID", wySSTextNumeric, "Visitor ID", ""},
        {"Seen", wySSTextDate, "Date of visit", ""},
        {"Host", wySSTextGeneral, "Host", ""},
        {"Company", wySSTextGeneral, "Company", ""},
        {"Left", wySSTextDate, "Signed out", ""},
    };
    for (int i = 0; i < 8; ++i) {
        // The index i given to Add is also the number of the criterion's text box, so
        // txtCriterion(i) below is the box of this same field.
        ASSERT_TRUE(ss->Criteria()->Add(QString::fromLatin1(rows[i].name), qint16(i), rows[i].type));
        ss->Criteria()->Item(Value(QString::fromLatin1(rows[i].name)))->setCaption(QString::fromLatin1(rows[i].caption));
        form().txtCriterion(i)->setText(QString::fromLatin1(rows[i].typed));
    }
    ss->setAllowTopPredicate(true);
    ss->setGridHideCols(Value(QStringLiteral("Notes")));
    // ShowDialog does not return until the window closes, so everything to be done while it is
    // open is queued here first and runs from inside it.
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        search();
        prompts.then(ui::Answer::choose(QStringLiteral("Filter Excluding Selection")));
        // Row 1 is visitor 2, from York. Without the three York visitors, 7 of the 10 remain.
        rightClick(1, QStringLiteral("Town")); // not York
        clickHeader(QStringLiteral("Badge"));
        EXPECT_EQ(grid().caption(), QStringLiteral(" Filtered, Sorted"));
        EXPECT_EQ(rs()->recordCount(), 7);
        EXPECT_TRUE(d.grab().save(out.filePath(QStringLiteral("frmSS_filtered_sorted.png"))));
        // Ends the modal loop. Without it ShowDialog below would not return.
        d.close();
    }));
    ss->ShowDialog();

    print::PrintRecorder printer;
    printer.setOutputFolder(dir.path());
    // The results are still loaded after the dialog has closed, so the same filtered and sorted
    // rows are printed.
    form().mnuActions(5)->trigger();
    ASSERT_EQ(printer.records().size(), 1u);
    QProcess p;
    // With -singlefile only the first page is drawn, at 60 dots per inch, and no page number is
    // added to the name, so the file to look for is exactly the given name with .png.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         QStringLiteral("-singlefile"), printer.records()[0].pdfFile,
                                         out.filePath(QStringLiteral("frmSS_printed_page"))});
    p.waitForFinished(30000);
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("frmSS_printed_page.png"))));
}

// A right-click on the header opens the menu with no field; the Actions
// menu's Ctrl+C is Clear, except in a criterion box, where the line edit
// takes it first as copy.
TEST_F(Results, HeaderRightClickAndTheClearShortcut)
{
    search();
    prompts.then(ui::Answer::choose(QString()));
    const QHeaderView* hh = grid().view()->horizontalHeader();
    QTest::mouseClick(hh->viewport(), Qt::RightButton, {},
                      QPoint(hh->sectionViewportPosition(grid().column(QStringLiteral("Town")).index()) + 8,
                             hh->height() / 2));
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().kind, ui::PromptKind::PopupMenu);
    EXPECT_TRUE(form().mWyFilters()->LastFieldName().isNull());

    int cleared = 0;
    // Connected after the fixture's own handler and runs after it, so by the time the count goes
    // up the criteria have been cleared.
    QObject::connect(ss.get(), &SuperSearch::Cleared, [&] { ++cleared; });
    ASSERT_TRUE(ss->Criteria()->Add(QStringLiteral("Town"), 0, wySSTextGeneral));
    form().activateWindow();
    // Keyboard shortcuts work only in the active window, so being visible is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QLineEdit* box = form().txtCriterion(0);
    box->setText(QStringLiteral("Leeds"));
    // Copy needs a selection. The key press then has real work to do in the box.
    box->selectAll();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(cleared, 0) << "copy in the criterion box";
    EXPECT_EQ(box->text(), QStringLiteral("Leeds"));
    // A disabled control cannot take the focus, and the key has to go to a control that does not
    // use Ctrl+C itself.
    form().cboTop()->setEnabled(true);
    form().cboTop()->setFocus();
    QTest::keyClick(form().cboTop(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(cleared, 1) << "Clear elsewhere";
    // Emptied by the ClearCriteria call in the fixture's Cleared handler.
    EXPECT_EQ(box->text(), QString());
}

// The host's column settings on loaded results: each shape and what it does.
TEST_F(Results, ColumnSettingsTable)
{
    search();
    auto pairOf = [](const char* name, const Value& v) { return Value::arrayOf({Value(QString::fromLatin1(name)), v}); };
    ui::DataGridColumn& id = grid().column(QStringLiteral("ID"));
    ui::DataGridColumn& badge = grid().column(QStringLiteral("Badge"));

    // Formats: Null is fine; a plain value is no pair; one pair; a list of
    // pairs with a malformed one passed over; "check box" in any case.
    EXPECT_TRUE(form().GRIDFormatColumns(Value::null()));
    EXPECT_FALSE(form().GRIDFormatColumns(Value(QStringLiteral("ID"))));
    // The refused value has changed nothing on the column whose name it held.
    EXPECT_EQ(id.valueItems().presentation(), ui::DataGridValueItems::Normal);
    EXPECT_TRUE(form().GRIDFormatColumns(pairOf("ID", Value(QStringLiteral("Check Box")))));
    EXPECT_EQ(id.valueItems().presentation(), ui::DataGridValueItems::CheckBox);
    // The middle entry has a name but no value. It is passed over without failing the call, and
    // Town, which comes after it, is still set.
    EXPECT_TRUE(form().GRIDFormatColumns(Value::arrayOf(
        {pairOf("Badge", Value(QStringLiteral("#,##0.00"))), Value::arrayOf({Value(QStringLiteral("Name"))}),
         pairOf("Town", Value(QStringLiteral("check box")))})));
    EXPECT_EQ(badge.numberFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(grid().column(QStringLiteral("Town")).valueItems().presentation(), ui::DataGridValueItems::CheckBox);

    // Sizes: a width that is no number is 0.
    EXPECT_TRUE(form().GRIDSizeColumns(Value::arrayOf({pairOf("Name", Value(2000)), pairOf("Badge", Value(QStringLiteral("wide")))})));
    EXPECT_NEAR(grid().column(QStringLiteral("Name")).width(), 2000, 1);
    // "wide" cannot be read as a number, so the column gets width 0 and the call still succeeds.
    EXPECT_NEAR(badge.width(), 0, 1);

    // Hidden: one name, or a list whose empty names are skipped.
    EXPECT_TRUE(form().GRIDHideColumns(Value(QStringLiteral("Notes"))));
    EXPECT_FALSE(grid().column(QStringLiteral("Notes")).visible());
    EXPECT_TRUE(form().GRIDHideColumns(Value::arrayOf({Value(QString()), Value(QStringLiteral("Town"))})));
    EXPECT_FALSE(grid().column(QStringLiteral("Town")).visible());
    EXPECT_TRUE(grid().column(QStringLiteral("Name")).visible());

    // A column the results lack: the member's error.
    struct Case {
        std::function<void()> call;
        const char* source;
    } cases[] = {
        {[&] { form().GRIDFormatColumns(pairOf("Nope", Value(QStringLiteral("0")))); }, "WyDialogsDLL::SuperSearch.Form-GRIDFormatColumns"},
        {[&] { form().GRIDSizeColumns(pairOf("Nope", Value(10))); }, "WyDialogsDLL::SuperSearch.Form-GRIDSizeColumns"},
        {[&] { form().GRIDHideColumns(Value(QStringLiteral("Nope"))); }, "WyDialogsDLL::SuperSearch.Form-GRIDHideColumns"},
    };
    // Each call must throw. Reaching the line after it means that the missing column went
    // unnoticed.
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.source << " raised nothing";
        } catch (const vb::RuntimeError& e) {
            // The number is VB's vbObjectError plus 9. Going through qint32 first makes it
            // negative whatever the size of long: -2147221504 + 9 = -2147221495. Straight from the
            // unsigned constant, a 64-bit long would hold 2147745801 and not match.
            EXPECT_EQ(e.number, long(qint32(0x80040000u)) + 9);
            EXPECT_EQ(e.source, QString::fromLatin1(c.source));
        }
    }
}

// GRIDPrint on any grid: a printer that fails is reported in its box.
TEST_F(Results, GridPrintReportsAFailingPrinter)
{
    search();
    print::PrintRecorder printer;
    printer.setFailing(true);
    // False asks for printing without a preview, which is why the record's kind is Print.
    mdlWyDialogsGridUtils::GRIDPrint(grid(), false);
    // The attempt is recorded although it fails, so the box that follows comes from the printer
    // and not from a print that was never started.
    ASSERT_EQ(printer.records().size(), 1u);
    EXPECT_EQ(printer.records()[0].kind, print::PrintRecord::Print);
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().givenTitle, QStringLiteral("GRIDPrint"));
}
