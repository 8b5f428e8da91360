// The multi-column drop-down list over a data control's recordset, and the
// data control relaying the recordset's changes to it.

#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/NumberInput.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"
#include "tests/platform/ui/HostListFixture.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using vb::Value;

namespace {


// Each test starts from a data control over the fixture's hosts and binds a list to it with
// bindHosts, then checks what the list shows and reads back. The expectations rest on five rows in
// key order: 3 bob jones, 5 Carol White, 7 Alice Smith, 9 Dave Brown and 12 O'Neil. Changing that
// data in the fixture breaks most of the numbers and names below.
class DropDownListTest : public HostListFixture {
protected:
    // A host pick list as the dialogs set one up.
    void bindHosts(ui::DropDownList& list, ui::DataControl& dc)
    {
        // The list is handed a plain pointer, so callers declare the control before the list or
        // its window; the list is then destroyed first.
        list.setDataSource(&dc);
        list.clearFields();
        // The list field is what a row displays and the bound column is what boundText reads and
        // matches. Choosing "12" therefore shows "O'Neil".
        list.setListField(QStringLiteral("HostName"));
        list.setBoundColumn(QStringLiteral("HostID"));
        // Rebinding comes last because it is the step that builds the columns from the recordset;
        // column settings made by a test must follow it or they are lost.
        list.rebind();
    }

    // The list field of each listed row, top to bottom.
    static QStringList listed(const ui::DropDownList& list)
    {
        // Rows are read through the list's own item text, so the result reflects its current sort
        // and filter and not the order in the table.
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.itemText(i);
        return out;
    }
};

} // namespace

TEST_P(DropDownListTest, RebindingRebuildsTheColumnsFromTheRecordset)
{
    auto dc = hostControl();
    ui::DropDownList list;
    bindHosts(list, *dc);
    ASSERT_EQ(list.columnCount(), 6);
    EXPECT_EQ(list.column(0)->dataField(), QStringLiteral("HostID"));
    // The name is looked up in lower case on purpose: fields are found without regard to case,
    // while the caption keeps the spelling of the recordset.
    EXPECT_EQ(list.column(QStringLiteral("hostname"))->caption(), QStringLiteral("HostName"));
    EXPECT_TRUE(list.column(1)->visible());
    EXPECT_EQ(list.approxCount(), 5);
    EXPECT_EQ(listed(list), (QStringList{"bob jones", "Carol White", "Alice Smith", "Dave Brown", "O'Neil"}));

    list.column(QStringLiteral("HostID"))->setVisible(false);
    list.column(QStringLiteral("HostName"))->setCaption(QStringLiteral("Host Name"));
    list.column(QStringLiteral("HostName"))->setWidth(2268);
    // Settings made on a column object must reach the table view in the drop-down, so these three
    // checks read the view and its model instead of the column.
    EXPECT_TRUE(list.tableView()->isColumnHidden(0));
    // There are 1440 twips to the inch, so 2268 is 1.575 inches. The expectation uses the same
    // conversion helper because a fixed pixel count would tie the test to one screen resolution.
    EXPECT_EQ(list.tableView()->columnWidth(1), ui::twipsToPixelsX(2268));
    EXPECT_EQ(list.tableView()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Host Name"));

    // A new statement with other fields: rebind takes its columns afresh.
    auto other = std::make_shared<ado::Recordset>();
    other->open(QStringLiteral("SELECT HostID, Dept FROM Hosts ORDER BY Dept"), conn);
    // Replacing the recordset changes the rows at once but leaves the six columns, with their
    // captions and widths, until the program rebinds.
    dc->setRecordset(other);
    EXPECT_EQ(list.columnCount(), 6) << "a change of rows keeps the columns";
    list.rebind();
    ASSERT_EQ(list.columnCount(), 2);
    // HostID was hidden before the rebind, so finding it shown proves that the column was built
    // anew and not carried over.
    EXPECT_TRUE(list.column(0)->visible()) << "rebuilt columns start shown";
    EXPECT_EQ(errorNumberOf([&] { list.column(QStringLiteral("HostName")); }), 9);
    // Indexes count from 0, so with two columns 2 is the first one past the end. It raises the
    // same error 9 as an unknown field name.
    EXPECT_EQ(errorNumberOf([&] { list.column(2); }), 9);
}

TEST_P(DropDownListTest, ValueTextChoosesByTheBoundColumnAndReadsBackEmptyForNoRow)
{
    auto dc = hostControl();
    ui::DropDownList list;
    bindHosts(list, *dc);
    EXPECT_EQ(list.boundText(), QString());
    list.setBoundText(QStringLiteral("12"));
    EXPECT_EQ(list.boundText(), QStringLiteral("12"));
    EXPECT_EQ(list.currentText(), QStringLiteral("O'Neil"));
    // Other fields of the chosen row can be read by name, although the list displays the host name
    // and is bound to the key.
    EXPECT_EQ(list.columnText(QStringLiteral("Dept")), QStringLiteral("Sales"));

    // A value that no row holds leaves no row chosen: the value text is "".
    for (const char* text : {"99", "012", "abc", ""}) {
        // A real row is chosen before each bad value, so the empty result below comes from
        // clearing a choice and not from a list that had none.
        list.setBoundText(QStringLiteral("12"));
        // "012" equals 12 as a number but must choose nothing: the bound value is matched as text,
        // not by its numeric value.
        list.setBoundText(QString::fromUtf8(text));
        EXPECT_EQ(list.boundText(), QString()) << text;
        EXPECT_EQ(list.selectedRow(), -1) << text;
        EXPECT_TRUE(list.selectedBookmark().isNull());
    }

    // A text bound column compares without case and reads back as stored.
    list.setBoundColumn(QStringLiteral("HostName"));
    // The value read back is the one in the row, not the one passed in, so a caller may get a
    // different case from what it set.
    list.setBoundText(QStringLiteral("BOB JONES"));
    EXPECT_EQ(list.boundText(), QStringLiteral("bob jones"));
}

TEST_P(DropDownListTest, ItemChangeFiresForTheProgramsSetsAndTheOperatorsChoice)
{
    auto dc = hostControl();
    ui::DropDownList list;
    bindHosts(list, *dc);
    QStringList seen;
    // The handler reads boundText during the event, so the list must have taken the new choice
    // before it raises itemChange.
    QObject::connect(&list, &ui::DropDownList::itemChange, [&] { seen << list.boundText(); });
    list.setBoundText(QStringLiteral("7"));
    list.setBoundText(QStringLiteral("7")); // unchanged: no event
    list.setBoundText(QString());
    list.setCurrentIndex(0); // as the operator's choice in the drop-down
    // The clone has a cursor of its own, so finding host 9 there leaves the control's current row
    // alone, yet its bookmark still identifies the same row to the list.
    auto clone = dc->recordset()->clone();
    clone->find(QStringLiteral("HostID=9"));
    list.setSelectedBookmark(clone->bookmark());
    // Five assignments and one repeated value give four events: choosing 7, clearing it, row 0
    // (host 3) and the bookmark of host 9. Clearing counts as a change and reports "".
    EXPECT_EQ(seen, (QStringList{"7", "", "3", "9"}));
}

TEST_P(DropDownListTest, KeyDownGivesEscDeleteAndBackspaceAndAHandlerMaySwallowAKey)
{
    auto dc = hostControl();
    QWidget window;
    // The window is the parent and deletes the list, so the test must not.
    auto* list = new ui::DropDownList(&window);
    bindHosts(*list, *dc);
    window.show();
    list->setFocus();
    list->setBoundText(QStringLiteral("5"));
    std::vector<std::pair<int, int>> keys;
    QObject::connect(list, &ui::DropDownList::keyDown, [&](int& code, int shift) {
        // The code is recorded before it is set to 0; otherwise the swallowed key would appear in
        // the list as 0 instead of 40.
        keys.emplace_back(code, shift);
        if (code == ui::vbKeyDown)
            code = 0; // swallowed: the list does not move
    });
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(list, Qt::Key_Delete);
    // This one call gives two entries, since the test library presses Shift before the key itself:
    // 16 and then 8, both with the shift state 1.
    QTest::keyClick(list, Qt::Key_Backspace, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Down);
    // Shift itself goes down first, as on the platform.
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{27, 0}, {46, 0}, {16, 1}, {8, 1}, {40, 0}}));
    // Esc, Delete and Backspace do not clear the choice by themselves. Without the swallowing, the
    // Down key would have moved on from host 5 to host 7.
    EXPECT_EQ(list->boundText(), QStringLiteral("5"));
}

TEST_P(DropDownListTest, ALockedListTakesTheFocusAndKeysButNotAChange)
{
    auto dc = hostControl();
    QWidget window;
    auto* list = new ui::DropDownList(&window);
    bindHosts(*list, *dc);
    window.show();
    list->setBoundText(QStringLiteral("3"));
    list->setLocked(true);
    int keys = 0;
    // Locking blocks the change, not the event: both keys sent below must still reach the handler,
    // which is why the count ends at 2.
    QObject::connect(list, &ui::DropDownList::keyDown, [&](int&, int) { ++keys; });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_End);
    QTest::mouseClick(list, Qt::LeftButton);
    // The popup is asked for by a click and by the program, and neither may open it while the list
    // is locked.
    list->showPopup();
    EXPECT_EQ(list->boundText(), QStringLiteral("3"));
    EXPECT_EQ(keys, 2);
    EXPECT_FALSE(list->view()->isVisible());
    list->setBoundText(QStringLiteral("9")); // the program still may
    EXPECT_EQ(list->boundText(), QStringLiteral("9"));
    list->setLocked(false);
    // The same key that was ignored above now moves from host 9 to the next row, host 12, so the
    // lock and not the key handling had stopped it.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->boundText(), QStringLiteral("12"));
}

TEST_P(DropDownListTest, FollowsAFilterASortAndAReplacementOfItsRecordsetKeepingTheChoice)
{
    auto dc = hostControl();
    ui::DropDownList list;
    bindHosts(list, *dc);
    // Host 7 is chosen before the counter is connected, so changes counts just what the sort and
    // the filters cause.
    list.setBoundText(QStringLiteral("7"));
    int changes = 0;
    QObject::connect(&list, &ui::DropDownList::itemChange, [&] { ++changes; });

    dc->recordset()->setSort(QStringLiteral("HostName ASC"));
    // The order ignores case: a plain comparison of character codes would put the lower-case "bob
    // jones" last.
    EXPECT_EQ(listed(list), (QStringList{"Alice Smith", "bob jones", "Carol White", "Dave Brown", "O'Neil"}));
    EXPECT_EQ(list.boundText(), QStringLiteral("7"));
    EXPECT_EQ(list.currentText(), QStringLiteral("Alice Smith"));

    dc->recordset()->setFilter(Value("Dept = 'Sales'"));
    EXPECT_EQ(listed(list), (QStringList{"Alice Smith", "O'Neil"}));
    EXPECT_EQ(list.boundText(), QStringLiteral("7"));
    EXPECT_EQ(changes, 0) << "the chosen row is still listed";

    // A new filter replaces the former one; if the two were combined, no row would be left. The
    // sort by name stays in force.
    dc->recordset()->setFilter(Value("Dept = 'IT'"));
    EXPECT_EQ(listed(list), (QStringList{"bob jones", "Dave Brown"}));
    EXPECT_EQ(list.boundText(), QString()) << "the chosen row left the list";
    // Losing the chosen row is a change of value, so it is announced, and just once although the
    // whole list was rebuilt.
    EXPECT_EQ(changes, 1);

    dc->setRecordset(nullptr);
    EXPECT_EQ(list.count(), 0);
    // The new recordset brings its own rows: neither the sort nor the filter set on the old one
    // carries over, so five rows are listed.
    dc->setRecordset(openHosts());
    EXPECT_EQ(list.count(), 5);
}

TEST_P(DropDownListTest, ReadingTheRowsDoesNotMoveTheRecordsetsCursor)
{
    auto dc = hostControl();
    auto rs = dc->recordset();
    // The cursor is put on the last row because a list that walked the rows with it would end up
    // somewhere else. Inputs bound to the same control follow that cursor, so moving it would
    // change what they show.
    rs->moveLast();
    ui::DropDownList list;
    bindHosts(list, *dc);
    dc->refresh();
    EXPECT_EQ(vb::CLng(rs->value(QStringLiteral("HostID"))), 12);
}

TEST_P(DropDownListTest, HeaderRowAndRowHeightAndDropdownSize)
{
    auto dc = hostControl();
    QWidget window;
    auto* list = new ui::DropDownList(&window);
    list->resize(200, 24);
    bindHosts(*list, *dc);
    window.show();
    list->setColumnHeaders(false);
    // The table sits in a closed drop-down, so isVisible would be false in both cases. isVisibleTo
    // asks whether the header would show once the table does.
    EXPECT_FALSE(list->tableView()->horizontalHeader()->isVisibleTo(list->tableView()));
    list->setColumnHeaders(true);
    EXPECT_TRUE(list->tableView()->horizontalHeader()->isVisibleTo(list->tableView()));

    list->setRowHeight(0);
    // Setting 0 hands the height back to the list, and reading it gives the real height, not the
    // 0. The lower bound of 100 twips is loose because the result depends on the font.
    const double automatic = list->rowHeight();
    EXPECT_GT(automatic, 100.0) << "set to 0, the row height reads back the height in use";
    EXPECT_EQ(automatic, std::round(automatic)) << "in whole twips";
    list->setRowHeight(300);
    EXPECT_EQ(list->rowHeight(), 300.0);
    EXPECT_EQ(list->tableView()->verticalHeader()->defaultSectionSize(), ui::twipsToPixelsY(300));

    list->setDropdownWidth(4500);
    list->setDropdownHeight(1500);
    list->showPopup();
    // The sizes apply to the popup window around the view, so the window is measured; the view
    // inside it may be smaller. Both are set in twips and compared in pixels.
    QWidget* popup = list->view()->window();
    EXPECT_EQ(popup->width(), ui::twipsToPixelsX(4500));
    EXPECT_EQ(popup->height(), ui::twipsToPixelsY(1500));
    list->hidePopup();
}

TEST_P(DropDownListTest, YesNoColumnsShowThroughTheirPattern)
{
    auto dc = hostControl();
    ui::DropDownList list;
    bindHosts(list, *dc);
    list.column(QStringLiteral("Active"))->setNumberFormat(QStringLiteral("Yes/No"));
    // Column 4 is Active. The pattern turns the stored false and true into words in the model's
    // display data, which the drop-down draws from.
    EXPECT_EQ(list.model()->index(0, 4).data().toString(), QStringLiteral("No"));  // bob jones
    EXPECT_EQ(list.model()->index(1, 4).data().toString(), QStringLiteral("Yes")); // Carol White
    EXPECT_EQ(list.model()->index(1, 2).data().toString(), QString()) << "Null shows empty";
}

TEST_P(DropDownListTest, DataControlRelaysEveryChangeOfItsRecordset)
{
    auto dc = hostControl();
    QStringList seen;
    for (auto [signal, name] : std::initializer_list<std::pair<void (ui::DataControl::*)(), const char*>>{
             {&ui::DataControl::replaced, "replaced"},
             {&ui::DataControl::filtered, "filtered"},
             {&ui::DataControl::sorted, "sorted"},
             {&ui::DataControl::requeried, "requeried"},
             {&ui::DataControl::moveComplete, "moved"},
             {&ui::DataControl::rowsChanged, "rows"}}) {
        // The name is copied into each handler because the loop's variables are gone when the
        // signals arrive; seen outlives the connections' use and is shared by reference.
        QObject::connect(dc.get(), signal, [&seen, name = QString::fromUtf8(name)] { seen << name; });
    }
    auto rs = dc->recordset();
    rs->moveNext();
    rs->setFilter(Value("Active = -1"));
    rs->setSort(QStringLiteral("HostName"));
    rs->resync();
    // One move gives "moved". The filter and the sort each give their own signal, then "rows",
    // then "moved", and resync gives "requeried" and "rows" without a move. The order matters to
    // listeners: the rows are announced before the new position.
    EXPECT_EQ(seen, (QStringList{"moved", "filtered", "rows", "moved", "sorted", "rows", "moved", "requeried",
                                 "rows"}));

    // The old recordset speaks no more once replaced.
    seen.clear();
    auto next = openHosts();
    dc->setRecordset(next);
    // rs still holds the old recordset alive, so this move really happens there; the control must
    // have disconnected from it for seen to stay at two entries.
    rs->moveFirst();
    EXPECT_EQ(seen, (QStringList{"replaced", "rows"}));
    EXPECT_TRUE(dc->isOpen());
    // The recordset is closed directly and not through the control, so isOpen has to ask the
    // recordset for its present state.
    next->close();
    EXPECT_FALSE(dc->isOpen());
}

TEST_P(DropDownListTest, ABoundInputFollowsMovesFiltersSortsAndReplacementOfItsRecordset)
{
    auto dc = hostControl();
    auto rs = dc->recordset();
    ui::NumberInput rate;
    rate.setDataField(QStringLiteral("Rate"));
    // Binding reads the current row at once; the value is there before the cursor first moves.
    rate.setDataSource(dc.get());
    EXPECT_EQ(rate.value(), Value(0.0)); // bob jones, the first row by key
    rs->moveNext();
    EXPECT_TRUE(rate.valueIsNull()); // Carol White has no rate
    rs->moveNext();
    EXPECT_EQ(rate.value(), Value(2.5)); // Alice Smith
    rs->setSort(QStringLiteral("HostName"));
    // The row stays Alice Smith but its place changes from third to first, so the next move goes
    // to bob jones and not to Dave Brown.
    EXPECT_EQ(rate.value(), Value(2.5)) << "a Sort keeps the current row";
    rs->moveNext();
    EXPECT_EQ(rate.value(), Value(0.0)); // bob jones follows Alice by name
    // The current row, bob jones, is in IT and drops out, so the input must jump from 0 to the 2.5
    // of Alice Smith.
    rs->setFilter(Value("Dept = 'Sales'"));
    EXPECT_EQ(rate.value(), Value(2.5)) << "a Filter moves to its first row";
    rs->moveNext();
    EXPECT_EQ(rate.value(), Value(12.75));
    rs->moveNext();
    EXPECT_TRUE(rate.valueIsNull()) << "no current row at EOF";
    dc->setRecordset(openHosts());
    EXPECT_EQ(rate.value(), Value(0.0));
    rate.setDataSource(nullptr);
    // The last row, O'Neil, has the rate 12.75, so an input that still followed the control would
    // show it. Unbinding leaves the last value in place.
    dc->recordset()->moveLast();
    EXPECT_EQ(rate.value(), Value(0.0)) << "unbound, it follows no more";
}

// TEST_P cases run only when their suite is instantiated with parameters; this line names the
// suite for that.
GANTRO_DB_TEST_ENGINES(DropDownListTest);
