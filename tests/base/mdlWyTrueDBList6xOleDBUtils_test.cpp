// The drop-down lists' read-only rule, column hiding, limit to list, the
// drop-down size and choosing a row by value.

#include "base/mdlWyTrueDBList6xOleDBUtils.h"

#include "base/mdlWyBaseNumberUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Twips.h"
#include "tests/platform/ui/HostListFixture.h"
#include "tests/support/TestSupport.h"

#include <QTableView>

#include <cmath>

using namespace mdlWyTrueDBList6xOleDBUtils;
using vb::Value;

namespace {

// Drives the list helpers against real drop-down lists and checks what they leave behind in the
// lists' properties. The tests that need rows bind a list to a host data control through one
// shared setup, call a helper, then read back the lock, colour, size or chosen row. Choosing a row
// has two stages: the list's own text match, then a search of the recordset with a criterion that
// the last test checks on its own. The suite is instantiated per database engine at the end.
class ListUtilsTest : public HostListFixture {
protected:
    // A host pick list as the dialogs set one up: names shown, key hidden.
    void setUpHostList(ui::DropDownList& list, ui::DataControl& dc, const QString& bound = QStringLiteral("HostID"))
    {
        list.setDataSource(&dc);
        list.clearFields();
        list.setListField(QStringLiteral("HostName"));
        // The bound column differs from the list field, so boundText gives the key while
        // currentText gives the name.
        list.setBoundColumn(bound);
        list.rebind();
        // One known width for every column lets the sizing test add up its expectation: four shown
        // columns make 4000 twips.
        for (auto* c : list.columns())
            c->setWidth(1000);
        TDBListColumnHide(*list.column(QStringLiteral("HostID")));
        TDBComboSetupLimitToList(list);
    }
};

} // namespace

TEST_P(ListUtilsTest, ReadOnlyAndColourOfAList)
{
    // A list's own lock always wins. Otherwise a bound field locks the list only when a data
    // control with an open recordset is there to judge it: Label is locked then, but stays
    // unlocked with a closed recordset or no control.
    struct Case {
        bool own;
        const char* field;
        bool open;
        bool withControl;
        bool locked;
    } cases[] = {
        {false, "", true, true, false},        {true, "", true, true, true},
        {false, "Label", true, true, true},    {false, "HostName", true, true, false},
        {false, "Label", false, true, false},  {false, "Label", true, false, false},
    };
    for (const Case& c : cases) {
        auto dc = hostControl();
        if (!c.open)
            dc->recordset()->close();
        ui::DropDownList list;
        list.setLocked(c.own);
        list.setDataField(QString::fromUtf8(c.field));
        TDBComboControlCheckRO(c.withControl ? dc.get() : nullptr, list);
        EXPECT_EQ(list.locked(), c.locked) << c.field;
        EXPECT_EQ(list.backColor(), c.locked ? 0x00C0FFFFu : 0x80000005u) << c.field;
    }
}

TEST_P(ListUtilsTest, HiddenColumnsAndLimitToList)
{
    auto dc = hostControl();
    ui::DropDownList list;
    setUpHostList(list, *dc);
    const ui::DropDownColumn* key = list.column(QStringLiteral("HostID"));
    EXPECT_FALSE(key->visible());
    EXPECT_FALSE(key->allowSizing());
    // The hiding has to reach the table view as well, where the key is column 0; the column
    // object's flag alone would not prove it.
    EXPECT_TRUE(list.tableView()->isColumnHidden(0));
    EXPECT_TRUE(list.limitToList());
    EXPECT_TRUE(list.autoCompletion());
    EXPECT_TRUE(list.matchEntry());
}

TEST_P(ListUtilsTest, DropdownIsAsWideAsTheShownColumnsAndAsHighAsItsRows)
{
    auto dc = hostControl(); // five rows
    ui::DropDownList list;
    setUpHostList(list, *dc);
    list.column(QStringLiteral("Dept"))->setVisible(false);
    list.setRowHeight(400); // set to 0 by the sizing, then read back
    // A second list with row height 0 tells the automatic height on this machine, so the expected
    // sizes do not depend on a fixed font.
    const double rh = [&] {
        ui::DropDownList probe;
        probe.setRowHeight(0);
        return probe.rowHeight();
    }();

    struct Case {
        Value maxRows;
        // The rows asked for are capped by maxRows, so 20 with a maximum of 15 gives 15; missing
        // or zero means the five rows in the list.
        Value rows;
        bool headers;
        bool footers;
        double footLines;
        double expectedRows; // 3.3 for three rows: the partial line
        // Head lines plus foot lines, each counted only when shown: one head line and two foot
        // lines give 3, while a foot line count with footers off adds nothing.
        double extraLines;
    } cases[] = {
        {Value(15), Value(3), true, false, 1, 3.3, 1},
        {Value(15), Value(20), true, false, 1, 15, 1},
        {Value::missing(), Value(20), true, false, 1, 10, 1},   // no maximum: ten rows
        {Value::null(), Value(20), true, false, 1, 10, 1},
        {Value("many"), Value(12), false, false, 1, 10, 0},
        {Value(15), Value::missing(), true, false, 1, 5, 1},     // the rows listed
        {Value(15), Value(0), false, false, 1, 5, 0},
        {Value(15), Value(4), false, true, 2, 4, 2},            // footer lines count when shown
        {Value(15), Value(4), true, true, 2, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxRows.debugText().toStdString() << " "
                                        << c.rows.debugText().toStdString());
        list.setColumnHeaders(c.headers);
        list.setHeadLines(1);
        list.setColumnFooters(c.footers);
        list.setFootLines(c.footLines);
        TDBComboSetupDropdown(list, c.maxRows, true, c.rows);
        EXPECT_EQ(list.rowHeight(), rh) << "the automatic row height is used";
        // Header and footer lines are 5% taller than rows. The first case gives 1.05 + 3.3 = 4.35
        // row heights, the last 3.15 + 4 = 7.15.
        const double expected = rh * 1.05 * c.extraLines + rh * c.expectedRows;
        EXPECT_NEAR(double(list.dropdownHeight()), expected, 0.5);
        // HostName, Rate, Active and Label at 1000 twips each, plus 5 mm.
        EXPECT_EQ(list.dropdownWidth(), 4000 + 284);
        EXPECT_FALSE(list.autoSize());
        EXPECT_TRUE(list.extendRightColumn());
        EXPECT_EQ(list.dropdownPosition(), 0);
    }
    // A width of 1 could not come from the columns, so finding it unchanged proves that the sizing
    // was skipped.
    list.setDropdownWidth(1);
    TDBComboSetupDropdown(list, Value(15), false);
    EXPECT_EQ(list.dropdownWidth(), 1) << "not sized to the columns when not asked";
}

TEST_P(ListUtilsTest, SetSelectedTakesTheListsOwnMatchFirst)
{
    auto dc = hostControl();
    ui::DropDownList list;
    setUpHostList(list, *dc);
    int changes = 0;
    QObject::connect(&list, &ui::DropDownList::itemChange, [&] { ++changes; });
    // "12" equals the key as the list reads it, so the list can match it without a search.
    TDBComboSetSelected(dc.get(), list, QStringLiteral("12"), false);
    EXPECT_EQ(list.boundText(), QStringLiteral("12"));
    EXPECT_EQ(list.currentText(), QStringLiteral("O'Neil"));
    EXPECT_EQ(changes, 1) << "the program's choice raises the change event";

    // Without a data control only the text is set.
    TDBComboSetSelected(nullptr, list, QStringLiteral("07"), false);
    EXPECT_EQ(list.boundText(), QString());
    TDBComboSetSelected(nullptr, list, QStringLiteral("7"), false);
    EXPECT_EQ(list.boundText(), QStringLiteral("7"));
}

TEST_P(ListUtilsTest, SetSelectedFallsBackToAFindOnAClone)
{
    auto dc = hostControl();
    ui::DropDownList list;
    setUpHostList(list, *dc);
    auto rs = dc->recordset();
    // Parks the recordset on its last row, HostID 12. A search on the recordset itself would move
    // it, which the check after the loop would notice.
    rs->moveLast();

    struct Case {
        const char* bound;
        const char* valueText;
        bool asText;
        const char* chosen; // the HostName chosen, "" for none
    } cases[] = {
        {"HostID", "07", false, "Alice Smith"},         // the list reads "7"; Find compares numbers
        {"HostID", " 9", false, "Dave Brown"},
        {"HostID", "99", false, ""},                    // no row holds it: no bookmark
        {"Rate", "2.50", false, "Alice Smith"},
        {"HostID", "1 OR HostID>0", false, ""},          // no number: no Find
        {"HostID", "abc", false, ""},
        {"HostName", "O'Neil", true, "O'Neil"},          // the list's own match
        {"HostName", "x' OR HostName<>'", true, ""},     // the quote cannot break the criterion
        {"HostName", "'", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueText);
        list.setBoundColumn(QString::fromUtf8(c.bound));
        // Clears the previous case's choice, so that a name left over from it cannot pass for a
        // result.
        list.setBoundText(QString());
        TDBComboSetSelected(dc.get(), list, QString::fromUtf8(c.valueText), c.asText);
        EXPECT_EQ(list.currentText(), QString::fromUtf8(c.chosen));
    }
    EXPECT_EQ(vb::CLng(rs->value(QStringLiteral("HostID"))), 12) << "the Find ran on a clone";
}

TEST_P(ListUtilsTest, TheFindCriterionDoublesQuotesAndTakesOnlyPlainNumbers)
{
    // Text is quoted with each quote doubled, so the two quotes in a''b become four. Numbers are
    // trimmed but otherwise kept as typed, 1e3 included; anything else, even the hexadecimal &H1F,
    // gives an empty criterion, which means no search.
    struct Case {
        const char* text;
        bool asText;
        const char* criterion;
    } cases[] = {
        {"O'Neil", true, "HostID='O''Neil'"},
        {"a''b", true, "HostID='a''''b'"},
        {"", true, "HostID=''"},
        {"42", false, "HostID=42"},
        {" 42 ", false, "HostID=42"},
        {"-1.5", false, "HostID=-1.5"},
        {"1e3", false, "HostID=1e3"},
        {"42 OR 1=1", false, ""},
        {"&H1F", false, ""},
        {"", false, ""},
        {"'42'", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDBComboFindCriterion(QStringLiteral("HostID"), QString::fromUtf8(c.text), c.asText),
                  QString::fromUtf8(c.criterion))
            << c.text;
}

// TEST_P bodies run only once the suite is instantiated; a test added above needs no entry of its
// own here.
GANTRO_DB_TEST_ENGINES(ListUtilsTest);
