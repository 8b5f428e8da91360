// The grid over a data control's recordset: the current row and the cursor
// as one, columns by field, editing written by the recordset, selection
// order, hit areas, row styles, cell tips, printing.

#include "platform/ado/Recordset.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;
using ado::Recordset;

// Outside the anonymous namespace: the PostgreSQL copy of these tests includes this file.
class GridTest : public DbFixture {
protected:
    // Each test starts from five hosts in a fresh table and a visible grid already bound to the
    // data control, but with no recordset yet. The test hands one to data_ itself, so it can
    // choose the lock and the query first.
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip or fatal failure raised in the base SetUp only leaves that function, so it has to
        // be checked again here. Without this return the statements below would run with no
        // database ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The column types come from the fixture, so the same statement serves more than one
        // engine. One argument can fill several columns: %2, the text type, is used for HostName,
        // EmpClass and UpdatedBy.
        exec(QStringLiteral("CREATE TABLE Hosts (HostID %1, HostName %2, EmpClass %2, IsEmployee %3, "
                            "FinishDate %4, UpdatedBy %2)")
                 .arg(autoKey(), text(), yesNo(), dateTime()));
        // The tests count on this order: by key, row 0 is Ann and row 4 is Ed, and the names run
        // alphabetically too, so sorting by name descending exactly reverses the list. Three hosts
        // have class F (rows 0, 2 and 4) and two have class P.
        const char* rows[][4] = {
            {"Ann Archer", "F", "-1", "2024-03-01 00:00:00"}, {"Bob Baker", "P", "0", "2024-05-17 00:00:00"},
            {"Cy Cole", "F", "0", "2025-01-31 00:00:00"},     {"Di Dean", "P", "-1", "2023-11-02 00:00:00"},
            {"Ed Evans", "F", "0", "2026-07-04 00:00:00"},
        };
        // HostID is left out so the table numbers the rows itself. The values go into the SQL text
        // as they are, so a name with an apostrophe would need it doubled in the array above.
        for (auto& r : rows)
            exec(QStringLiteral("INSERT INTO Hosts (HostName, EmpClass, IsEmployee, FinishDate, UpdatedBy) "
                                "VALUES ('%1', '%2', %3, '%4', 'setup')")
                     .arg(r[0], r[1], r[2], r[3]));
        conn_ = openConnection();
        // The size is fixed and the grid shown before any test runs, because the tests click at
        // real pixel positions. Rows and headers need a finished layout, and all five rows must be
        // in view for cellCentre to give a point that can be clicked.
        grid_.resize(700, 300);
        grid_.setDataControl(&data_);
        grid_.show();
        QApplication::processEvents();
    }

    // Read-only is the default; a test that edits, adds or deletes has to pass adLockOptimistic.
    // The field order fixes the column indexes used as plain numbers in the tests: 0 is HostID, 1
    // is HostName and 4 is FinishDate.
    std::shared_ptr<Recordset> openList(int lock = ado::adLockReadOnly,
                                        const QString& sql = QStringLiteral(
                                            "SELECT HostID, HostName, EmpClass, IsEmployee, FinishDate, UpdatedBy "
                                            "FROM Hosts ORDER BY HostID"))
    {
        auto rs = std::make_shared<Recordset>();
        rs->open(sql, conn_, ado::adOpenKeyset, lock);
        return rs;
    }

    // The value stored in the table, read on a connection of its own.
    vb::Value stored(const QString& column, int hostId)
    {
        // A second connection sees only what has been written to the table, so an edit still held
        // in the recordset's buffer does not show here. Null is returned both for a Null column
        // and for a key that has no row.
        auto other = openConnection();
        Recordset rs;
        rs.open(QStringLiteral("SELECT %1 FROM Hosts WHERE HostID = %2").arg(column).arg(hostId), other);
        return rs.eof() ? vb::Value::null() : rs.value(0);
    }

    // The point is in the coordinates of the view's viewport, so clicks must be sent to
    // grid_.view()->viewport(), not to the view or the grid. The row and column are zero-based.
    QPoint cellCentre(int row, int column)
    {
        QTableView* v = grid_.view();
        return v->visualRect(grid_.model()->index(row, column)).center();
    }

    // A point of a child widget in the grid's twips.
    std::pair<double, double> twipsOf(QWidget* w, const QPoint& p)
    {
        // mapTo needs w to be the grid or one of its descendants. Adding up the offsets this way
        // lets points in the row header, column header and data area all be compared in one
        // coordinate system.
        const QPoint g = w->mapTo(&grid_, p);
        return {pixelsToTwipsX(g.x()), pixelsToTwipsY(g.y())};
    }

    // Members are destroyed in reverse order, so the grid goes first, then the data control it is
    // bound to, then the connection. Keep this order when adding members.
    std::shared_ptr<ado::Connection> conn_;
    DataControl data_;
    DataGrid grid_;
};


// Follows one recordset through moves from both sides. After each step the grid's row and the
// view's current index are compared with the cursor, so a change that updates only one of them
// fails here.
TEST_P(GridTest, CurrentRowFollowsTheRecordsetAndTheRecordsetFollowsTheGrid)
{
    auto rs = openList();
    data_.setRecordset(rs);
    ASSERT_EQ(grid_.rowCount(), 5);
    EXPECT_EQ(grid_.currentRow(), 0);
    EXPECT_EQ(grid_.view()->currentIndex().row(), 0);

    // move counts from the current record, so three steps from row 0 reach row 3, Di Dean.
    rs->move(3);
    EXPECT_EQ(grid_.currentRow(), 3);
    EXPECT_EQ(grid_.view()->currentIndex().row(), 3);

    // Sort keeps the row, Filter goes to its first row, both at once.
    rs->setSort(QStringLiteral("HostName DESC"));
    // Sorted descending the list is Ed, Di, Cy, Bob, Ann. Di is still the current record, though
    // she now stands in row 1 instead of row 3.
    EXPECT_EQ(grid_.column(QStringLiteral("HostName")).value(), vb::Value("Di Dean"));
    EXPECT_EQ(grid_.cellAt(0, 1), vb::Value("Ed Evans"));
    rs->setFilter(vb::Value("EmpClass = 'F'"));
    // The filter leaves Ed, Cy and Ann, still in descending order, so the first row is Ed. The row
    // count is checked on the grid and on the view's model, since the two could drift apart.
    EXPECT_EQ(grid_.rowCount(), 3);
    EXPECT_EQ(grid_.view()->model()->rowCount(), 3);
    EXPECT_EQ(grid_.column(QStringLiteral("HostName")).value(), vb::Value("Ed Evans"));

    // A Find without a match leaves the list at EOF: no current row.
    rs->find(QStringLiteral("HostName = 'Nobody'"));
    EXPECT_TRUE(grid_.eof());
    EXPECT_FALSE(grid_.hasCurrentRow());
    EXPECT_FALSE(grid_.view()->currentIndex().isValid());
    EXPECT_TRUE(grid_.column(QStringLiteral("HostName")).value().isNull());

    // A click on a cell moves the recordset; so do the arrow keys.
    QTest::mouseClick(grid_.view()->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    // absolutePosition counts from one and grid rows from zero, so the click on row 2 gives
    // position 3, which is Ann in the filtered and sorted list.
    EXPECT_EQ(rs->absolutePosition(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("HostName")), vb::Value("Ann Archer"));
    QTest::keyClick(grid_.view(), Qt::Key_Up);
    EXPECT_EQ(rs->value(QStringLiteral("HostName")), vb::Value("Cy Cole"));

    // The grid's bookmark is the recordset's.
    const vb::Value bm = grid_.rowBookmark(0);
    grid_.setBookmark(bm);
    EXPECT_EQ(rs->bookmark(), bm);
    EXPECT_EQ(grid_.currentRow(), 0);
}

TEST_P(GridTest, ARowDeletedThroughACloneLeavesTheGridOnTheOriginal)
{
    auto rs = openList(ado::adLockOptimistic);
    data_.setRecordset(rs);
    ASSERT_EQ(grid_.rowCount(), 5);
    // The clone has a cursor of its own over the same records, so finding and deleting Cy there
    // leaves the original on its first row. The grid has to learn of the deletion without any call
    // on rs.
    auto c = rs->clone();
    c->find(QStringLiteral("HostName = 'Cy Cole'"));
    ASSERT_FALSE(c->eof());
    c->deleteCurrent();
    QApplication::processEvents();
    EXPECT_EQ(grid_.rowCount(), 4);
    EXPECT_EQ(grid_.view()->model()->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_NE(grid_.cellAt(row, 1), vb::Value("Cy Cole"));
    // A click on the row where it stood reaches the row after it, readable.
    QTest::mouseClick(grid_.view()->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    // With Cy gone the rows are Ann, Bob, Di and Ed, so row 2 is now Di. Reading the name also
    // proves that the cursor did not land on the deleted record.
    EXPECT_EQ(rs->value(QStringLiteral("HostName")), vb::Value("Di Dean"));
}

TEST_P(GridTest, ColumnsShowFieldsByTheirSettings)
{
    data_.setRecordset(openList());
    // The name is given in lower case on purpose: columns are found without regard to case. The
    // references taken here are used to the end of the test, so changing one column must not
    // invalidate another.
    DataGridColumn& cls = grid_.column(QStringLiteral("empclass"));
    // The field's own name (PostgreSQL folds unquoted names to lower case).
    EXPECT_EQ(cls.dataField().compare(QStringLiteral("EmpClass"), Qt::CaseInsensitive), 0);
    cls.valueItems().add({vb::Value("F"), vb::Value("Full Time")});
    cls.valueItems().add({vb::Value("P"), vb::Value("Part Time")});
    cls.valueItems().setTranslate(true);
    DataGridColumn& emp = grid_.column(QStringLiteral("IsEmployee"));
    emp.valueItems().setPresentation(DataGridValueItems::CheckBox);
    DataGridColumn& date = grid_.column(QStringLiteral("FinishDate"));
    date.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    date.setAlignment(DataGridColumn::Right);
    DataGridColumn& name = grid_.column(QStringLiteral("HostName"));
    name.setLocked(true);
    name.setBackColour(kOleReadOnlyYellow);
    name.setCaption(QStringLiteral("Name"));
    grid_.column(QStringLiteral("HostID")).setVisible(false);
    // Order is the place on screen and index is the place among the fields. Moving the name to the
    // front changes only its order, so the model is still asked through name.index() below.
    name.setOrder(0);
    date.setWidth(1440);

    QAbstractItemModel* m = grid_.view()->model();
    EXPECT_EQ(m->data(m->index(0, cls.index())).toString(), "Full Time");
    EXPECT_EQ(m->data(m->index(1, cls.index())).toString(), "Part Time");
    EXPECT_EQ(m->data(m->index(0, emp.index()), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->data(m->index(1, emp.index()), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // A check box cell gives its state under the check role and an empty display text; otherwise
    // the raw value would be drawn beside the box.
    EXPECT_EQ(m->data(m->index(0, emp.index())).toString(), "");
    EXPECT_EQ(m->data(m->index(0, date.index())).toString(), "2024-03-01");
    // The alignment role also carries vertical flags, so only the horizontal bits are compared.
    EXPECT_EQ(m->data(m->index(0, date.index()), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(m->data(m->index(0, name.index()), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 192));
    EXPECT_EQ(m->headerData(name.index(), Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(name.order(), 0);
    EXPECT_EQ(grid_.view()->horizontalHeader()->visualIndex(name.index()), 0);
    EXPECT_TRUE(grid_.view()->isColumnHidden(grid_.column(QStringLiteral("HostID")).index()));
    // 1440 twips are one inch. The expected width goes through the same conversion as the grid's,
    // so the check holds at whatever resolution the screen has.
    EXPECT_EQ(grid_.view()->columnWidth(date.index()), twipsToPixelsX(1440));
    EXPECT_EQ(date.cellText(grid_.rowBookmark(2)), "2025-01-31");
    EXPECT_THROW(grid_.column(QStringLiteral("NoSuchField")), vb::RuntimeError);

    // Filtering redraws the rows, not the layout.
    data_.recordset()->setFilter(vb::Value("EmpClass = 'P'"));
    EXPECT_EQ(grid_.view()->horizontalHeader()->visualIndex(name.index()), 0);
    EXPECT_TRUE(grid_.view()->isColumnHidden(grid_.column(QStringLiteral("HostID")).index()));
    EXPECT_EQ(grid_.view()->columnWidth(date.index()), twipsToPixelsX(1440));

    QSignalSpy heads(&grid_, &DataGrid::headClick);
    const QHeaderView* hh = grid_.view()->horizontalHeader();
    // The click lands ten pixels inside the section, clear of the edge where a header drag would
    // resize the column.
    QTest::mouseClick(hh->viewport(), Qt::LeftButton, {},
                      QPoint(hh->sectionViewportPosition(date.index()) + 10, hh->height() / 2));
    ASSERT_EQ(heads.count(), 1);
    EXPECT_EQ(heads.at(0).at(0).toInt(), date.index());
}

TEST_P(GridTest, LayoutIsKeptOnRebindingWhenHeldAndRebuiltOtherwise)
{
    data_.setRecordset(openList());
    grid_.column(QStringLiteral("HostName")).setCaption(QStringLiteral("Name"));
    grid_.column(QStringLiteral("FinishDate")).setOrder(0);

    // Holding the fields must come before the new recordset is set, since it is the binding that
    // would otherwise rebuild the columns. The caption and the order then survive the change of
    // recordset.
    grid_.holdFields();
    data_.setRecordset(openList());
    EXPECT_EQ(grid_.column(QStringLiteral("HostName")).caption(), "Name");
    EXPECT_EQ(grid_.column(QStringLiteral("FinishDate")).order(), 0);

    grid_.resetLayout();
    // The caption is compared with the column's own field name rather than a literal, because the
    // case of that name depends on the engine. FinishDate returns to order 4, its place in the
    // query.
    EXPECT_EQ(grid_.column(QStringLiteral("HostName")).caption(), grid_.column(QStringLiteral("HostName")).dataField());
    EXPECT_EQ(grid_.column(QStringLiteral("FinishDate")).order(), 4);

    // Clearing removes the columns as well as the rows. The next recordset must build all six
    // columns again from its fields, with nothing left from the layout before.
    grid_.clear();
    EXPECT_EQ(grid_.columnCount(), 0);
    EXPECT_EQ(grid_.rowCount(), 0);
    EXPECT_FALSE(grid_.hasCurrentRow());
    data_.setRecordset(openList());
    EXPECT_EQ(grid_.columnCount(), 6);
    EXPECT_EQ(grid_.rowCount(), 5);
}

TEST_P(GridTest, EditsGoThroughTheEventsAndTheRecordsetWritesTheRow)
{
    auto rs = openList(ado::adLockOptimistic);
    data_.setRecordset(rs);
    grid_.setAllowUpdate(true);
    const int nameCol = grid_.column(QStringLiteral("HostName")).index();
    // The key is read before any edit, so stored() can look up the same host whichever row is
    // current later.
    const int hostId = vb::CLng(grid_.cellAt(1, 0));

    // The log shows the order of the signals. The two refused edits leave one "before" entry each,
    // at 0 and 1, with no "after"; the accepted edit adds entries 2 and 3, and leaving the row
    // adds entry 4.
    std::vector<QString> events;
    // The handler answers through the cancel pointer, so it has to run before setData returns. A
    // lambda connected without a context object is called directly, which gives that.
    QObject::connect(&grid_, &DataGrid::beforeColUpdate, [&](int col, const vb::Value& old, const vb::Value& now, bool* cancel) {
        events.push_back(QStringLiteral("before %1 %2 -> %3").arg(col).arg(vb::CStr(old), now.isNull() ? "Null" : vb::CStr(now)));
        // The site editor's rule: a name of 1 to 32 characters.
        *cancel = now.isNull() || vb::CStr(now).size() > 32;
    });
    QObject::connect(&grid_, &DataGrid::afterColUpdate, [&](int col) { events.push_back(QStringLiteral("after %1").arg(col)); });
    // The stamp is set on the recordset while the row is about to be written, so UpdatedBy goes
    // into the same write as the edited name and needs no second update.
    QObject::connect(&grid_, &DataGrid::beforeRowUpdate, [&](bool*) {
        events.push_back(QStringLiteral("row"));
        data_.recordset()->setValue(QStringLiteral("UpdatedBy"), vb::Value("desk1"));
    });

    QAbstractItemModel* m = grid_.view()->model();
    // Empty text has to arrive as Null for this to be refused: a zero-length string would pass the
    // rule, as its size 0 is not over 32. The next case has 33 characters, one more than allowed.
    EXPECT_FALSE(m->setData(m->index(1, nameCol), QString(), Qt::EditRole)); // cancelled
    EXPECT_FALSE(m->setData(m->index(1, nameCol), QString(33, QLatin1Char('x')), Qt::EditRole));
    // A refused value must not even start an edit, or leaving the row later would write it and
    // raise the row event.
    EXPECT_EQ(rs->editMode(), ado::adEditNone);
    ASSERT_TRUE(m->setData(m->index(1, nameCol), QStringLiteral("Bob Barker"), Qt::EditRole));
    EXPECT_EQ(m->data(m->index(1, nameCol)).toString(), "Bob Barker");
    EXPECT_EQ(stored("HostName", hostId), vb::Value("Bob Baker")); // still in the edit buffer

    // Leaving the row writes it.
    QTest::keyClick(grid_.view(), Qt::Key_Down);
    EXPECT_EQ(stored("HostName", hostId), vb::Value("Bob Barker"));
    EXPECT_EQ(stored("UpdatedBy", hostId), vb::Value("desk1"));
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[2], QStringLiteral("before %1 Bob Baker -> Bob Barker").arg(nameCol));
    EXPECT_EQ(events[3], QStringLiteral("after %1").arg(nameCol));
    EXPECT_EQ(events[4], "row");

    // A cancelled row update drops the edit.
    QObject::disconnect(&grid_, &DataGrid::beforeRowUpdate, nullptr, nullptr);
    // The call above removed every handler of beforeRowUpdate, so the stamp no longer runs and
    // this one refuses every row. The column rule is still connected, and "Dee Dean" passes it, so
    // the edit gets as far as the row update.
    QObject::connect(&grid_, &DataGrid::beforeRowUpdate, [](bool* cancel) { *cancel = true; });
    ASSERT_TRUE(m->setData(m->index(3, nameCol), QStringLiteral("Dee Dean"), Qt::EditRole));
    EXPECT_FALSE(grid_.updateRow());
    EXPECT_EQ(m->data(m->index(3, nameCol)).toString(), "Di Dean");
    EXPECT_EQ(stored("HostName", vb::CLng(grid_.cellAt(3, 0))), vb::Value("Di Dean"));

    // Locked columns and a grid without permission edit nothing.
    grid_.column(QStringLiteral("HostName")).setLocked(true);
    // The lock shows in the item flags, which the view checks before it opens an editor. It is
    // taken off again below so that the last check depends on the grid's permission alone.
    EXPECT_FALSE(m->flags(m->index(0, nameCol)) & Qt::ItemIsEditable);
    grid_.column(QStringLiteral("HostName")).setLocked(false);
    grid_.setAllowUpdate(false);
    EXPECT_FALSE(m->setData(m->index(0, nameCol), QStringLiteral("Nope"), Qt::EditRole));
}

TEST_P(GridTest, AnOpenCellEditorIsTakenThroughTheColumnTestOnRequest)
{
    auto rs = openList(ado::adLockOptimistic);
    data_.setRecordset(rs);
    grid_.setAllowUpdate(true);
    const int nameCol = grid_.column(QStringLiteral("HostName")).index();
    QObject::connect(&grid_, &DataGrid::beforeColUpdate, [](int, const vb::Value&, const vb::Value& now, bool* cancel) {
        *cancel = now.isNull() || vb::CStr(now).size() > 32;
    });
    struct Case { QString typed; bool accepted; QString shown; };
    // The order matters: the first case writes Cyrus Cole, and the second, with 40 characters, is
    // refused and must find that same name still in the cell and in the table.
    const Case cases[] = {
        {QStringLiteral("Cyrus Cole"), true, QStringLiteral("Cyrus Cole")},
        {QString(40, QLatin1Char('c')), false, QStringLiteral("Cyrus Cole")}, // refused: the cell keeps its value
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(grid_.commitEditor()); // nothing open: nothing to take
        const QModelIndex index = grid_.view()->model()->index(2, nameCol);
        grid_.view()->setCurrentIndex(index);
        grid_.view()->edit(index);
        QApplication::processEvents();
        ASSERT_TRUE(grid_.editorOpen());
        QLineEdit* editor = nullptr;
        for (auto* e : grid_.view()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e; // the editor just opened, not one closed before
        ASSERT_NE(editor, nullptr);
        // Selecting all makes the first key replace the old text; without it the typed name would
        // be added to what the cell already held.
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        // A refused text gives false, yet the editor is closed in both cases. The row update that
        // follows succeeds even after a refusal, when there is nothing left to write.
        EXPECT_EQ(grid_.commitEditor(), c.accepted);
        EXPECT_FALSE(grid_.editorOpen());
        EXPECT_EQ(vb::CStr(grid_.cellAt(2, nameCol)), c.shown);
        EXPECT_TRUE(grid_.updateRow());
        EXPECT_EQ(stored("HostName", vb::CLng(grid_.cellAt(2, 0))), vb::Value(QStringLiteral("Cyrus Cole")));
    }
}

TEST_P(GridTest, NewRowsAreAddedThroughTheGridAndResyncReadsEveryRowAgain)
{
    auto rs = openList(ado::adLockOptimistic);
    data_.setRecordset(rs);
    grid_.setAllowAddNew(true);
    QAbstractItemModel* m = grid_.view()->model();
    // The view's model counts the empty add row while the grid's rowCount counts records only.
    // That is why rowCount is 6, not 7, once the new host has been written.
    ASSERT_EQ(m->rowCount(), 6); // five rows and the add row
    EXPECT_FALSE(m->flags(m->index(5, 0)) & Qt::ItemIsEditable); // the AutoNumber key is the table's
    const int nameCol = grid_.column(QStringLiteral("HostName")).index();
    const int classCol = grid_.column(QStringLiteral("EmpClass")).index();
    // Both values go to row 5 and must end up in one new record. The first starts the record and
    // the second joins it, and nothing is inserted until updateRow.
    ASSERT_TRUE(m->setData(m->index(5, nameCol), QStringLiteral("Fay Fox"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(5, classCol), QStringLiteral("P"), Qt::EditRole));
    EXPECT_EQ(m->data(m->index(5, nameCol)).toString(), "Fay Fox");
    ASSERT_TRUE(grid_.updateRow());
    EXPECT_EQ(grid_.rowCount(), 6);
    // After the insert the new record is current and its key, given by the table, can be read
    // back. The check is only that it is above 5, since numbering need not continue without gaps.
    const int newId = vb::CLng(grid_.column(QStringLiteral("HostID")).value());
    EXPECT_GT(newId, 5);
    EXPECT_EQ(stored("HostName", newId), vb::Value("Fay Fox"));

    // Another desk renames a host; a resync shows it.
    auto other = openConnection();
    other->execute(QStringLiteral("UPDATE Hosts SET HostName = 'Ann Ashe' WHERE HostName = 'Ann Archer'"));
    // The other connection's change reaches this recordset only when its rows are read again. The
    // order is by key, so the renamed host is still in row 0.
    grid_.resyncAll();
    EXPECT_EQ(grid_.cellAt(0, nameCol), vb::Value("Ann Ashe"));
}

TEST_P(GridTest, CheckBoxCellsTurnOverWithAClickWhenTheyMayBeChanged)
{
    auto rs = openList(ado::adLockOptimistic);
    data_.setRecordset(rs);
    DataGridColumn& emp = grid_.column(QStringLiteral("IsEmployee"));
    emp.valueItems().setPresentation(DataGridValueItems::CheckBox);
    const int hostId = vb::CLng(grid_.cellAt(1, 0));
    // No permission: the click changes nothing.
    QTest::mouseClick(grid_.view()->viewport(), Qt::LeftButton, {}, cellCentre(1, emp.index()));
    EXPECT_EQ(rs->editMode(), ado::adEditNone);
    grid_.setAllowUpdate(true);
    // Row 1 is Bob, whose flag starts at 0, so a single click must give a checked box. The table
    // then holds -1, the value of True in VB.
    QTest::mouseClick(grid_.view()->viewport(), Qt::LeftButton, {}, cellCentre(1, emp.index()));
    EXPECT_EQ(grid_.view()->model()->data(grid_.view()->model()->index(1, emp.index()), Qt::CheckStateRole).toInt(),
              Qt::Checked);
    ASSERT_TRUE(grid_.updateRow());
    EXPECT_EQ(vb::CLng(stored("IsEmployee", hostId)), -1);
}

TEST_P(GridTest, AHundredThousandRowsAreReadOnlyAsTheyAreDrawn)
{
    auto rs = std::make_shared<Recordset>();
    // The rows are generated by the query, so no table of this size has to be filled. Row r holds
    // N = r + 1: the last row, 99999, reads "Row 100000".
    rs->open(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000) "
                            "SELECT x AS N, 'Row ' || x AS Name FROM n"),
             conn_);
    data_.setRecordset(rs);
    long asked = 0;
    grid_.setFetchRowStyle(true);
    // The callback serves as a counter: it is asked about rows being drawn, so the number of calls
    // shows how many rows the grid touched. It needs setFetchRowStyle to be on.
    grid_.setRowStyleCallback([&](long, const vb::Value&, RowStyle&) { ++asked; });
    ASSERT_EQ(grid_.rowCount(), 100000);
    // grab paints the grid at once, without waiting for the event loop, so the counter can be read
    // on the next line.
    grid_.grab();
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 100); // the rows on screen, not the list
    // A low widget count shows that cells are painted and not built as child widgets, which would
    // not scale to a list of this length.
    EXPECT_LT(grid_.findChildren<QWidget*>().size(), 30);
    rs->moveLast();
    EXPECT_EQ(grid_.currentRow(), 99999);
    EXPECT_EQ(grid_.cellAt(grid_.currentRow(), 1), vb::Value("Row 100000"));
}

TEST_P(GridTest, SelectedRowsAreKeptInTheOrderTheyWereSelected)
{
    data_.setRecordset(openList());
    QHeaderView* vh = grid_.view()->verticalHeader();
    // The click goes to the middle of the row's header section, because the bottom edge is the
    // handle that changes the row height. No modifier key is held, so each click has to add to the
    // selection, not replace it.
    auto clickSelector = [&](int row) {
        QTest::mouseClick(vh->viewport(), Qt::LeftButton, {},
                          QPoint(vh->width() / 2, vh->sectionViewportPosition(row) + vh->sectionSize(row) / 2));
    };
    clickSelector(3);
    clickSelector(1);
    clickSelector(4);
    const QList<vb::Value> expected{grid_.rowBookmark(3), grid_.rowBookmark(1), grid_.rowBookmark(4)};
    EXPECT_EQ(grid_.selectedBookmarks(), expected);
    EXPECT_EQ(grid_.currentRow(), 4); // the row selector makes its row current

    clickSelector(1); // a second click takes the row out again
    EXPECT_EQ(grid_.selectedBookmarks(), (QList<vb::Value>{grid_.rowBookmark(3), grid_.rowBookmark(4)}));

    // A click in a cell moves the current row only.
    QTest::mouseClick(grid_.view()->viewport(), Qt::LeftButton, {}, cellCentre(0, 1));
    EXPECT_EQ(grid_.selectedBookmarks().size(), 2);

    grid_.clearSelection();
    grid_.addSelectedBookmark(grid_.rowBookmark(2));
    EXPECT_EQ(grid_.selectedBookmarks(), QList<vb::Value>{grid_.rowBookmark(2)});

    // With selection switched off the user selects nothing.
    grid_.clearSelection();
    grid_.setMultiSelect(DataGrid::MultiSelectNone);
    clickSelector(2);
    EXPECT_TRUE(grid_.selectedBookmarks().isEmpty());
}

TEST_P(GridTest, HitAreasRowsAndCellsAtKnownPoints)
{
    data_.setRecordset(openList());
    // The caption takes space above the view, so it is set and laid out before the positions below
    // are measured.
    grid_.setCaption(QStringLiteral("Existing Hosts"));
    QApplication::processEvents();
    QTableView* v = grid_.view();
    QHeaderView* vh = v->verticalHeader();
    QHeaderView* hh = v->horizontalHeader();
    const int rowTop = vh->sectionViewportPosition(2);
    const int rowH = vh->sectionSize(2);

    struct Case {
        const char* name;
        QWidget* widget;
        QPoint at;
        int area;
    };
    // The pairs sit on either side of the boundaries. The last pixel of a row's header is the
    // height handle while its middle is the selector, and the empty space under the rows still
    // counts as selector or data area.
    const Case cases[] = {
        {"row selector", vh->viewport(), QPoint(vh->width() / 2, rowTop + rowH / 2), DataGrid::AtRowSelector},
        {"row-height handle", vh->viewport(), QPoint(vh->width() / 2, rowTop + rowH - 1), DataGrid::AtRowSize},
        {"below the last row", vh->viewport(), QPoint(vh->width() / 2, vh->viewport()->height() - 3), DataGrid::AtRowSelector},
        {"data area", v->viewport(), cellCentre(2, 1), DataGrid::AtDataArea},
        {"empty data area", v->viewport(), QPoint(5, v->viewport()->height() - 3), DataGrid::AtDataArea},
        {"column header", hh->viewport(), QPoint(hh->sectionViewportPosition(1) + 10, hh->height() / 2), DataGrid::AtColumnHeader},
        {"caption", &grid_, QPoint(grid_.width() / 2, 3), DataGrid::AtCaption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [x, y] = twipsOf(c.widget, c.at);
        EXPECT_EQ(grid_.pointAt(x, y), c.area);
    }
    EXPECT_EQ(grid_.pointAt(-100, -100), DataGrid::NotInGrid);
    EXPECT_EQ(grid_.pointAt(pixelsToTwipsX(grid_.width() + 20), 100), DataGrid::NotInGrid);

    const auto [cx, cy] = twipsOf(v->viewport(), cellCentre(2, 1));
    EXPECT_EQ(grid_.rowContaining(cy), 2);
    // The outputs start at -1, a value no cell has, so a call that returned true without filling
    // them would be noticed.
    long row = -1;
    int col = -1;
    EXPECT_TRUE(grid_.cellContaining(cx, cy, row, col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    const auto [bx, by] = twipsOf(vh->viewport(), QPoint(2, vh->viewport()->height() - 3));
    // Under the last row there is no row to name, so -1 comes back even though pointAt calls the
    // same place a row selector. Callers need both answers.
    EXPECT_EQ(grid_.rowContaining(by), -1);
    (void)bx;

    // The mouse signals carry the same twips: a double-click on a row
    // selector is known as one from the last mouse-up.
    QSignalSpy ups(&grid_, &DataGrid::mouseUp);
    QSignalSpy dbl(&grid_, &DataGrid::dblClick);
    const QPoint sel(vh->width() / 2, rowTop + rowH / 2);
    QTest::mouseClick(vh->viewport(), Qt::RightButton, Qt::ShiftModifier, sel);
    ASSERT_EQ(ups.count(), 1);
    // The arguments are button, shift state, x and y. The button is 2 for the right one and the
    // shift state is 1 for Shift; the last two can go straight into pointAt.
    EXPECT_EQ(ups.at(0).at(0).toInt(), 2);
    EXPECT_EQ(ups.at(0).at(1).toInt(), 1);
    EXPECT_EQ(grid_.pointAt(ups.at(0).at(2).toDouble(), ups.at(0).at(3).toDouble()), DataGrid::AtRowSelector);
    QTest::mouseDClick(vh->viewport(), Qt::LeftButton, {}, sel);
    EXPECT_EQ(dbl.count(), 1);
}

TEST_P(GridTest, RowStylesCellTipsRowHeightAndCaption)
{
    data_.setRecordset(openList());
    const int nameCol = grid_.column(QStringLiteral("HostName")).index();
    int asked = 0;
    // The style is decided from the bookmark passed in, not from the current row, so drawing
    // another row does not depend on where the cursor stands. Ann's flag is -1, so row 0 turns red
    // and bold; Bob's is 0 and row 1 stays plain.
    grid_.setRowStyleCallback([&](long, const vb::Value& bm, RowStyle& s) {
        ++asked;
        if (vb::CBool(grid_.column(QStringLiteral("IsEmployee")).cellValue(bm))) {
            s.foreColour = QColor(Qt::red);
            s.bold = true;
        }
    });
    QAbstractItemModel* m = grid_.view()->model();
    EXPECT_FALSE(m->data(m->index(0, nameCol), Qt::ForegroundRole).isValid()); // row styles off
    EXPECT_EQ(asked, 0);
    grid_.setFetchRowStyle(true);
    EXPECT_EQ(m->data(m->index(0, nameCol), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(m->data(m->index(0, nameCol), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->data(m->index(1, nameCol), Qt::ForegroundRole).isValid());

    grid_.setCellTips(DataGrid::CellTipsFloating);
    // Row -1 stands for the column header. When the callback leaves the tip alone, as for column
    // 0, the grid uses its own, so cellTip(0, 1) is "2", the key in the second row.
    grid_.setCellTipCallback([&](int column, long row, const vb::Value& bm, QString& tip) {
        if (row == -1 && column == nameCol)
            tip = QStringLiteral("Host Name");
        else if (row >= 0 && column == nameCol)
            tip = QStringLiteral("Host::\r\nName: ") + vb::CStr(grid_.column(QStringLiteral("HostName")).cellValue(bm));
    });
    EXPECT_EQ(m->headerData(nameCol, Qt::Horizontal, Qt::ToolTipRole).toString(), "Host Name");
    // The callback's carriage return and line feed arrive as a single line feed in the tool tip.
    EXPECT_EQ(m->data(m->index(2, nameCol), Qt::ToolTipRole).toString(), "Host::\nName: Cy Cole");
    EXPECT_EQ(grid_.cellTip(0, 1), "2");  // the grid's own tip: the cell's text
    grid_.setCellTips(DataGrid::CellTipsNone);
    EXPECT_FALSE(m->data(m->index(2, nameCol), Qt::ToolTipRole).isValid());

    // A height of 0 asks for the natural height, which then reads back as a real value. The
    // doubled height is compared with a margin of 20 twips because rows are whole pixels high, and
    // one pixel is 15 twips at 96 dpi.
    grid_.setRowHeight(0);
    const double natural = grid_.rowHeight();
    EXPECT_GT(natural, 0);
    grid_.setRowHeight(natural * 2);
    EXPECT_NEAR(grid_.rowHeight(), natural * 2, 20);

    grid_.setCaption(QStringLiteral(" "));
    EXPECT_EQ(grid_.caption(), " ");
    QApplication::processEvents();
    grid_.resize(700, 260);
    grid_.grab().save(QDir(testOutputDir(QStringLiteral("grid"))).filePath(QStringLiteral("grid-styled.png")));
}

TEST_P(GridTest, PrintsTheListThroughThePrinterSeam)
{
    data_.setRecordset(openList());
    grid_.column(QStringLiteral("HostID")).setVisible(false);
    grid_.column(QStringLiteral("HostName")).setCaption(QStringLiteral("Name"));
    grid_.column(QStringLiteral("FinishDate")).setNumberFormat(QStringLiteral("d/mmm/yyyy"));
    grid_.setFetchRowStyle(true);
    grid_.setRowStyleCallback([](long row, const vb::Value&, RowStyle& s) {
        if (row == 1)
            s.backColour = QColor(255, 200, 200);
    });
    // This is a reference into the grid, so the settings below take effect without being handed
    // back.
    GridPrintInfo& info = grid_.printInfo();
    info.pageHeader = QStringLiteral("\\tHosts Report");
    info.pageHeaderFont.setPointSize(18);
    info.pageHeaderFont.setUnderline(true);
    // The doubled backslashes put a backslash and a letter into the text, not a tab. They are
    // replaced while printing: \p gives the page and \P the number of pages, so the output reads
    // "Page: 1 of 1".
    info.pageFooter = QStringLiteral("Printed: 09:30 17/12/2026\\t\\tPage: \\p of \\P");
    info.orientation = 2;
    info.previewCaption = QStringLiteral("PREVIEW - Hosts Report");

    // The recorder supplies the printer list and keeps each job as a record with a PDF. It must
    // exist before a printer name is set, as names are matched against its list; the first one,
    // Front Desk, serves as the default.
    print::PrintRecorder printers({QStringLiteral("Front Desk"), QStringLiteral("Back Office")});
    const QString out = testCaseOutputDir(QStringLiteral("grid"));
    printers.setOutputFolder(out);

    // The name is matched without regard to case and reads back as the list spells it.
    grid_.setPrinterName(QStringLiteral("back office"));
    EXPECT_EQ(grid_.printerName(), "Back Office");
    ASSERT_TRUE(grid_.printPreview());
    ASSERT_EQ(printers.records().size(), 1u);
    const print::PrintRecord& r = printers.records()[0];
    EXPECT_EQ(r.kind, print::PrintRecord::Preview);
    EXPECT_EQ(r.settings.previewCaption, "PREVIEW - Hosts Report");
    EXPECT_EQ(r.settings.orientation, QPageLayout::Landscape);
    EXPECT_EQ(r.settings.printerName, "Back Office");
    EXPECT_EQ(r.pageCount, 1);

    QProcess text;
    // The final dash sends the text to standard output. The test needs pdftotext on the path: if
    // the program cannot be started, the wait fails and the test stops here.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), r.pdfFile, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Hosts Report"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Page: 1 of 1"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Printed: 09:30 17/12/2026"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("31/Jan/2025"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("HostID")));

    // The name has no extension because pdftoppm adds .png itself.
    const QString png = QDir(out).filePath(QStringLiteral("grid-printed"));
    QProcess toPng;
    toPng.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                            QStringLiteral("-singlefile"), r.pdfFile, png});
    ASSERT_TRUE(toPng.waitForFinished(30000));
    EXPECT_TRUE(QFile::exists(png + QStringLiteral(".png")));

    // A printer that is not there reads back as the default one.
    grid_.setPrinterName(QStringLiteral("Basement"));
    EXPECT_EQ(grid_.printerName(), "Front Desk");
    ASSERT_TRUE(grid_.printData());
    // The job carries an empty printer name, which leaves the choice to the default printer,
    // instead of the name that was not found.
    EXPECT_TRUE(printers.records().back().settings.printerName.isEmpty());

    // This answers the page setup dialog in the user's place, and true means it was accepted. The
    // choices must then show in printInfo, where Portrait is 1 and Landscape was 2.
    printers.setPageSetupAnswer([](print::PageSettings& s) {
        s.orientation = QPageLayout::Portrait;
        s.paperSize = 1;
        return true;
    });
    ASSERT_TRUE(grid_.pageSetup());
    EXPECT_EQ(grid_.printInfo().orientation, 1);
    EXPECT_EQ(grid_.printInfo().paperSize, 1);
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, which
// happens here for the engines.
GANTRO_DB_TEST_ENGINES(GridTest);
