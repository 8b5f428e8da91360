// Grid set-up and list filtering: the read-only rule, the kept state of a
// list across a reload, filters that accumulate and clear, find first, the
// column helpers, the print layout and the hit test.

#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyDataControlUtilsADO.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/ado/Recordset.h"
#include "platform/print/Printer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mdlWyTrueDBGrid7xOleDBUtils;
using mdlWyDataControlUtilsADO::DataControlSetFindFirst;
using ado::Recordset;

namespace {

// Colours are OLE values with the bytes in the order blue, green, red: C0, FF, FF is a light
// yellow.
constexpr quint32 kYellow = 0x00C0FFFFu;
// The high bit marks an index into the system colours instead of an RGB value; index 5 is the
// window background.
constexpr quint32 kWindow = 0x80000005u;

} // namespace

// Outside the anonymous namespace: the PostgreSQL copy of these tests includes this file.
class GridUtilsTest : public DbFixture {
protected:
    // Builds the six-row Visits table in a fresh database, sends the error log to a temporary
    // folder and shows a grid bound to a data control that has no recordset yet. Each test opens
    // its own list and assigns it, which is what gives the grid its columns.
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this test the code below would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(logDir_.isValid());
        // The log gets a folder of its own, so that logLineCount() sees nothing but lines written
        // during this test.
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value("GridTest"), vb::Value(true), vb::Value(logDir_.path()));
        // %2 stands twice and is replaced in both places, so VisitorName and Kind share the
        // engine's text type. The other types differ by engine too.
        exec(QStringLiteral("CREATE TABLE Visits (VisitID %1, VisitorName %2, Kind %2, DateIn %3, IsEmployee %4)")
                 .arg(autoKey(), text(), dateTime(), yesNo()));
        // The order fixes the keys the tests rely on: Ann is 1, Bob 2, Cy 3, up to Fay 6. Kind V
        // gives Ann, Cy, Di and Fay; the employees, stored as -1 like a Visual Basic True, are Bob
        // and Di.
        const char* rows[][3] = {{"Ann", "V", "0"}, {"Bob", "E", "-1"}, {"Cy", "V", "0"},
                                 {"Di", "V", "-1"}, {"Ed", "E", "0"},   {"Fay", "V", "0"}};
        for (auto& r : rows)
            exec(QStringLiteral("INSERT INTO Visits (VisitorName, Kind, DateIn, IsEmployee) "
                                "VALUES ('%1', '%2', '2026-12-17 09:00:00', %3)")
                     .arg(r[0], r[1], r[2]));
        conn_ = openConnection();
        grid_.resize(600, 260);
        grid_.setDataControl(&data_);
        grid_.show();
        QApplication::processEvents();
    }

    // The reporter is reset while the log folder still exists: QTemporaryDir removes it only when
    // the fixture is destroyed, after TearDown.
    void TearDown() override
    {
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(), vb::Value(false));
        DbFixture::TearDown();
    }

    // Opens the list in key order, so before any filter or sort a row's index is its place in the
    // inserted order. Shout is computed by the query and so has no table column behind it, which
    // gives the read-only rule a field that cannot be written even under an optimistic lock.
    std::shared_ptr<Recordset> openList(int lock = ado::adLockReadOnly, const QString& where = QString())
    {
        auto rs = std::make_shared<Recordset>();
        rs->open(QStringLiteral("SELECT VisitID, VisitorName, Kind, DateIn, IsEmployee, "
                                "VisitorName || '!' AS Shout FROM Visits %1 ORDER BY VisitID")
                     .arg(where),
                 conn_, ado::adOpenKeyset, lock);
        return rs;
    }

    // Adds up the line ends over all files in the log folder, so the tests need not know how the
    // log file is named. A file that cannot be opened adds nothing.
    long logLineCount() const
    {
        long n = 0;
        for (const QString& f : QDir(logDir_.path()).entryList(QDir::Files)) {
            QFile file(QDir(logDir_.path()).filePath(f));
            if (file.open(QIODevice::ReadOnly))
                n += file.readAll().count('\n');
        }
        return n;
    }

    // Reads through the grid's column and not from the recordset, so it shows which row the grid
    // itself takes as current.
    QString currentName() { return vb::CStr(grid_.column(QStringLiteral("VisitorName")).value()); }

    // Members are destroyed in reverse order: the grid goes before the data control it points to,
    // and the log folder goes last.
    QTemporaryDir logDir_;
    // Records the message boxes raised during a test. Most tests end by checking that the count is
    // still 0, as the helpers are expected to work without a box unless something fails.
    ui::PromptRecorder prompts_;
    std::shared_ptr<ado::Connection> conn_;
    ui::DataControl data_;
    ui::DataGrid grid_;
};


TEST_P(GridUtilsTest, StandardSetUpSwitches)
{
    // These three start at other values than the expected ones, so the checks below prove that the
    // set-up changed them.
    grid_.setAllowUpdate(true);
    grid_.setCaption(QStringLiteral("old"));
    grid_.setMultiSelect(ui::DataGrid::MultiSelectNone);
    GRIDSetupStandard(grid_);
    EXPECT_FALSE(grid_.allowUpdate());
    EXPECT_FALSE(grid_.allowAddNew());
    EXPECT_FALSE(grid_.allowDelete());
    EXPECT_TRUE(grid_.recordSelectors());
    EXPECT_EQ(grid_.caption(), "");
    EXPECT_EQ(grid_.multiSelect(), ui::DataGrid::MultiSelectSimple);
    EXPECT_EQ(grid_.cellTips(), ui::DataGrid::CellTipsAnchored);
    EXPECT_EQ(prompts_.count(), 0u);
}

// The rule only adds locks: a column that cannot be written becomes locked, and one the caller
// locked stays so even if its field is writable. Colour then follows the lock. Without an open
// recordset there is nothing to ask about the fields, so only the caller's locks count, but the
// columns are still coloured.
TEST_P(GridUtilsTest, ReadOnlyRuleLocksAndColoursTheColumns)
{
    enum Source { NoDataControl, Closed, ReadOnly, Updatable };
    struct Case {
        const char* name;
        Source source;
        // Locked columns after the rule, in field order: VisitID, VisitorName,
        // Kind, DateIn, IsEmployee, Shout. Kind is locked by the caller first.
        std::vector<bool> locked;
        // Only the closed recordset is expected to leave a line in the log; having no data control
        // is an ordinary case and leaves none.
        bool logged;
    };
    const Case cases[] = {
        {"no data control", NoDataControl, {false, false, true, false, false, false}, false},
        {"closed recordset", Closed, {false, false, true, false, false, false}, true},
        {"read-only recordset", ReadOnly, {true, true, true, true, true, true}, false},
        // The AutoNumber key and the computed column cannot be written.
        {"updatable with a computed column", Updatable, {true, false, true, false, false, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens and assigns a new list. The last case depends on it, as it expects
        // VisitorName unlocked after the case before has locked all six columns.
        auto rs = openList(c.source == Updatable ? ado::adLockOptimistic : ado::adLockReadOnly);
        data_.setRecordset(rs);
        ASSERT_EQ(grid_.columnCount(), 6);
        grid_.column(QStringLiteral("Kind")).setLocked(true);
        // Closed only after the grid has taken its columns and Kind has been locked, so there are
        // still six columns to check.
        if (c.source == Closed)
            rs->close();
        // The log keeps growing from case to case, so only the difference tells whether this call
        // wrote to it.
        const long linesBefore = logLineCount();
        GRIDCheckRODefault(c.source == NoDataControl ? nullptr : &data_, grid_);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(grid_.column(i).dataField().toStdString());
            EXPECT_EQ(grid_.column(i).locked(), c.locked[size_t(i)]);
            EXPECT_EQ(grid_.column(i).backColour(), c.locked[size_t(i)] ? kYellow : kWindow);
        }
        EXPECT_EQ(logLineCount() > linesBefore, c.logged);
        EXPECT_EQ(prompts_.count(), 0u); // the rule reports to the log only
    }

    // The caller's colours, a system colour index among them.
    data_.setRecordset(openList(ado::adLockOptimistic));
    // The third argument colours locked columns, the fourth the others. Shout is locked because it
    // is computed, so it takes 0x0000FF, a pure red in OLE byte order; VisitorName is writable and
    // takes the other colour. The qint32 cast makes the system colour a negative Long, as Visual
    // Basic holds it.
    GRIDCheckRO(&data_, grid_, vb::Value(0x0000FF), vb::Value(qint32(0x8000000F)));
    EXPECT_EQ(grid_.column(QStringLiteral("Shout")).backColour(), 0x0000FFu);
    EXPECT_EQ(grid_.column(QStringLiteral("VisitorName")).backColour(), 0x8000000Fu);
    // A colour that is not a number gives the default.
    GRIDCheckRO(&data_, grid_, vb::Value("pink"));
    EXPECT_EQ(grid_.column(QStringLiteral("Shout")).backColour(), kYellow);
}

// A list's state is kept in a GRIDFormat, the list is reloaded, and the state is put back: filter,
// sort, the current row by its key and the current column. The kept record is used three times,
// for a row that still exists, one that has gone, and a key of the wrong type.
TEST_P(GridUtilsTest, KeptStateComesBackAfterAReload)
{
    data_.setRecordset(openList());
    GRIDFilterSortApply(&data_, grid_, vb::Value::missing(), vb::Value("(Kind = 'V')"), vb::Value("VisitorName DESC"));
    // Filtered to Kind V and sorted downwards the rows are Fay, Di, Cy, Ann, so with four rows
    // index 4 - 2 = 2 is Cy.
    grid_.setBookmark(grid_.rowBookmark(grid_.rowCount() - 2)); // Cy
    grid_.setCurrentColumn(2);
    ASSERT_EQ(currentName(), "Cy");

    const GRIDFormat kept = GRIDFormatGetBound(&data_, grid_, QStringLiteral("VisitID"));
    EXPECT_TRUE(kept.Valid);
    EXPECT_EQ(kept.BindMode, 0);
    EXPECT_EQ(kept.KeyField, "VisitID");
    // Cy was the third row inserted, so the automatic key is 3. The key identifies the row after a
    // reload, when positions may have changed.
    EXPECT_EQ(kept.KeyValue, vb::Value(3));
    EXPECT_EQ(kept.Filter, vb::Value("(Kind = 'V')"));
    EXPECT_EQ(kept.Sort, vb::Value("VisitorName DESC"));
    // Holds the current column, which was set to 2 above.
    EXPECT_EQ(kept.GridValue6, 2);
    EXPECT_GE(kept.GridValue23, 0);

    // Another desk adds a visit and removes one; the list is reloaded.
    exec(QStringLiteral("DELETE FROM Visits WHERE VisitorName = 'Fay'"));
    exec(QStringLiteral("INSERT INTO Visits (VisitorName, Kind, IsEmployee) VALUES ('Gus', 'V', 0)"));
    grid_.holdFields();
    data_.setRecordset(openList());
    // Six rows less Fay plus Gus are six again. The new recordset comes without filter or sort, so
    // all of them show until the state is put back.
    EXPECT_EQ(grid_.rowCount(), 6);
    GRIDFormatSetBound(&data_, grid_, kept);
    EXPECT_EQ(data_.recordset()->filter(), vb::Value("(Kind = 'V')"));
    EXPECT_EQ(data_.recordset()->sort(), "VisitorName DESC");
    // Ann, Cy, Di and Gus are the rows of Kind V now.
    EXPECT_EQ(grid_.rowCount(), 4);
    EXPECT_EQ(currentName(), "Cy");
    EXPECT_EQ(grid_.currentColumn(), 2);
    EXPECT_EQ(prompts_.count(), 0u);

    // The kept row has gone: the position stays where the reload left it.
    exec(QStringLiteral("DELETE FROM Visits WHERE VisitorName = 'Cy'"));
    // This reload holds Ann, Bob, Di, Ed and Gus, so key 3 matches nothing.
    data_.setRecordset(openList());
    GRIDFormatSetBound(&data_, grid_, kept);
    EXPECT_EQ(data_.recordset()->filter(), vb::Value("(Kind = 'V')"));
    EXPECT_EQ(currentName(), "Ann"); // the filter's first row; the sort keeps the row
    EXPECT_EQ(prompts_.count(), 0u);

    // A key that is not a number is not looked for; filter and sort still come back.
    GRIDFormat textKey = kept;
    textKey.KeyValue = vb::Value("Cy");
    data_.setRecordset(openList());
    // Moves two rows on from Ann to Di, who also passes the filter. Finding Ann current afterwards
    // shows that applying the filter goes back to its first row, and that the text key had no part
    // in it.
    data_.recordset()->move(2);
    GRIDFormatSetBound(&data_, grid_, textKey);
    EXPECT_EQ(data_.recordset()->sort(), "VisitorName DESC");
    EXPECT_EQ(currentName(), "Ann");
}

TEST_P(GridUtilsTest, KeptStateOfListsWithoutRowsOrBinding)
{
    // No data control: a valid record without filter and sort.
    ui::DataGrid lone;
    // With no data control the record is still valid, since it can hold the grid's own state;
    // filter, sort and key are Null.
    GRIDFormat f = GRIDFormatGetBound(nullptr, lone, QStringLiteral("VisitID"));
    EXPECT_TRUE(f.Valid);
    EXPECT_TRUE(f.Filter.isNull());
    EXPECT_TRUE(f.Sort.isNull());
    EXPECT_TRUE(f.KeyValue.isNull());

    // An empty list keeps no key and has nothing put back.
    data_.setRecordset(openList(ado::adLockReadOnly, QStringLiteral("WHERE VisitID < 0")));
    // The WHERE clause matches no row, so there is no current record to take a key from.
    f = GRIDFormatGetBound(&data_, grid_, QStringLiteral("VisitID"));
    EXPECT_TRUE(f.KeyValue.isNull());
    f.Filter = vb::Value("(Kind = 'V')");
    GRIDFormatSetBound(&data_, grid_, f);
    // 0 is ADO's adFilterNone, the value Filter has when no filter is set. The kept filter was
    // therefore not applied to the empty list.
    EXPECT_EQ(data_.recordset()->filter(), vb::Value(0));

    // A grid not bound to its data control: the empty record, and nothing put back.
    data_.setRecordset(openList());
    // Any mode but 0 is taken as not bound here, although the data control is still attached.
    grid_.setDataMode(1);
    f = GRIDFormatGetBound(&data_, grid_, QStringLiteral("VisitID"));
    EXPECT_FALSE(f.Valid);
    EXPECT_EQ(f.GridValue6, -1);
    grid_.setDataMode(0);
    // GRIDFormatInit leaves Valid false, and that flag alone keeps the filter set on the next line
    // from being applied.
    GRIDFormat invalid = GRIDFormatInit();
    invalid.Filter = vb::Value("(Kind = 'E')");
    GRIDFormatSetBound(&data_, grid_, invalid);
    EXPECT_EQ(data_.recordset()->filter(), vb::Value(0));
    EXPECT_EQ(prompts_.count(), 0u);
}

// A missing argument leaves that part as it is, 0 removes a filter, and an added term is joined to
// the current filter with AND. Terms are joined exactly as given, with no brackets put round them,
// so a term holding an OR needs brackets from its caller.
TEST_P(GridUtilsTest, FilterTermsAccumulateUntilReplacedOrCleared)
{
    const vb::Value none = vb::Value::missing();
    struct Case {
        const char* name;
        vb::Value start;
        vb::Value filter, addTerm, sort;
        vb::Value expectFilter;
        QString expectSort;
    };
    const Case cases[] = {
        {"a term alone", vb::Value(0), none, vb::Value("(Kind = 'V')"), none, vb::Value("(Kind = 'V')"), ""},
        {"a term narrows", vb::Value("(Kind = 'V')"), none, vb::Value("(IsEmployee = -1)"), none,
         vb::Value("(Kind = 'V') AND (IsEmployee = -1)"), ""},
        {"a term of 0 clears", vb::Value("(Kind = 'V')"), none, vb::Value(0), none, vb::Value(0), ""},
        {"remove filter and sort", vb::Value("(Kind = 'V')"), vb::Value(0), none, vb::Value(""), vb::Value(0), ""},
        {"a sort alone keeps the filter", vb::Value("(Kind = 'V')"), none, none, vb::Value("VisitorName DESC"),
         vb::Value("(Kind = 'V')"), "VisitorName DESC"},
        {"a filter replaces", vb::Value("(Kind = 'V')"), vb::Value("Kind = 'E'"), none, none, vb::Value("Kind = 'E'"), ""},
        {"filter then term", vb::Value("(Kind = 'V')"), vb::Value("Kind = 'E'"), vb::Value("(IsEmployee = 0)"), none,
         vb::Value("Kind = 'E' AND (IsEmployee = 0)"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = openList();
        data_.setRecordset(rs);
        // The starting filter is set on the recordset itself, which is where GRIDFilterSortApply
        // has to read it to join a term. When a filter and a term come together the filter goes
        // first: start (Kind = 'V') is replaced by Kind = 'E', and the term then gives Kind = 'E'
        // AND (IsEmployee = 0).
        rs->setFilter(c.start);
        GRIDFilterSortApply(&data_, grid_, c.filter, c.addTerm, c.sort);
        EXPECT_EQ(rs->filter(), c.expectFilter);
        EXPECT_EQ(rs->sort(), c.expectSort);
        EXPECT_EQ(grid_.rowCount(), rs->recordCount());
        // The columns must survive the refresh that follows a filter, or the widths and formats
        // set by the caller would be lost.
        EXPECT_TRUE(grid_.fieldsHeld());
    }
    EXPECT_EQ(prompts_.count(), 0u);

    // Nothing to act on: no data control, a closed recordset.
    GRIDFilterSortApply(nullptr, grid_, vb::Value("Kind = 'E'"));
    auto closed = openList();
    data_.setRecordset(closed);
    // Closed after it was assigned, so the call meets a data control whose recordset exists but is
    // not open.
    closed->close();
    GRIDFilterSortApply(&data_, grid_, vb::Value("Kind = 'E'"));
    EXPECT_EQ(prompts_.count(), 0u);
}

TEST_P(GridUtilsTest, TypedFilterTextStaysInMemory)
{
    auto rs = openList();
    data_.setRecordset(rs);
    GRIDFilterSortApply(&data_, grid_, vb::Value::missing(), vb::Value("(Kind = 'V')"));

    // A term that does not parse: reported in a box, the old filter stays.
    GRIDFilterSortApply(&data_, grid_, vb::Value::missing(), vb::Value("(Kind = )"));
    // The bad term was to be joined to the working filter. The failure must not leave half of that
    // behind, so the check below expects the filter from before the call.
    ASSERT_EQ(prompts_.count(), 1u);
    EXPECT_EQ(prompts_.last().title, "GRIDFilterSortApply");
    EXPECT_EQ(rs->filter(), vb::Value("(Kind = 'V')"));

    // Text that would be SQL is only a value to compare with.
    GRIDFilterSortApply(&data_, grid_, vb::Value::missing(),
                        vb::Value("(VisitorName = 'x''; DROP TABLE Visits; --')"));
    // The doubled quote is an escaped quote inside the literal, so the whole text is one name to
    // compare with. No visitor has it and no row is left.
    EXPECT_EQ(grid_.rowCount(), 0);
    // Counted over a new connection, to see what the database holds and not what the filtered
    // recordset shows.
    Recordset count;
    count.open(QStringLiteral("SELECT COUNT(*) FROM Visits"), openConnection());
    EXPECT_EQ(vb::CLng(count.value(0)), 6);
}

// The result tells whether a search could be carried out, not whether it found a row: no match, an
// empty list and a missing recordset all give True. False is kept for a criterion that does not
// parse and for a missing data control, and both also raise a box.
TEST_P(GridUtilsTest, FindFirstMovesToTheFirstMatch)
{
    QWidget form;
    // An empty list: no search, no error.
    data_.setRecordset(openList(ado::adLockReadOnly, QStringLiteral("WHERE VisitID < 0")));
    EXPECT_TRUE(DataControlSetFindFirst(&form, &data_, QStringLiteral("VisitorName = 'Di'")));
    EXPECT_FALSE(grid_.hasCurrentRow());

    auto rs = openList();
    data_.setRecordset(rs);
    // Starts from Fay, the last row. A search running forward from the current row would miss Di,
    // so a hit proves that the search begins at the top.
    rs->moveLast();
    // Both conditions are needed to single out Di: Bob is an employee too but of Kind E.
    EXPECT_TRUE(DataControlSetFindFirst(&form, &data_, QStringLiteral("Kind = 'V' AND IsEmployee = -1")));
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("VisitorName"))), "Di");
    // The index counts from 0, so the fourth row is 3. The grid and the Qt view inside it are
    // checked separately, since both have to follow the recordset.
    EXPECT_EQ(grid_.currentRow(), 3);
    EXPECT_EQ(grid_.view()->currentIndex().row(), 3);

    // No match: after the last row, and the grid has no current row.
    EXPECT_TRUE(DataControlSetFindFirst(&form, &data_, QStringLiteral("VisitorName = 'Zed'")));
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(grid_.hasCurrentRow());
    EXPECT_FALSE(grid_.view()->currentIndex().isValid());
    EXPECT_EQ(prompts_.count(), 0u);

    // A criterion that does not parse: reported, False, the pointer back.
    EXPECT_FALSE(DataControlSetFindFirst(&form, &data_, QStringLiteral("VisitorName = ")));
    ASSERT_EQ(prompts_.count(), 1u);
    EXPECT_EQ(prompts_.last().title, "DataControlSetFindFirst");
    // The pointer must be restored on the failing path too, or the form would be left with a busy
    // cursor.
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);

    // No recordset at all: nothing to do.
    ui::DataControl empty;
    EXPECT_TRUE(DataControlSetFindFirst(&form, &empty, QStringLiteral("VisitorName = 'Di'")));

    // No data control: nothing was searched, and that is no success.
    EXPECT_FALSE(DataControlSetFindFirst(&form, nullptr, QStringLiteral("VisitorName = 'Di'")));
    ASSERT_EQ(prompts_.count(), 2u);
    EXPECT_EQ(prompts_.last().title, "DataControlSetFindFirst");
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
}

TEST_P(GridUtilsTest, ColumnHelpers)
{
    data_.setRecordset(openList());
    ui::DataGridColumn& date = grid_.column(QStringLiteral("DateIn"));
    GRIDColumnAsDate(date, 14, QStringLiteral("dd/mm/yyyy"));
    // Widths are given in millimetres and kept in twips, 1440 to the inch: 14 / 25.4 * 1440 =
    // 793.7, rounded to 794. In the same way 12 mm gives 680, 10 mm 567 and 7 mm 397.
    EXPECT_EQ(date.width(), 794); // 14 mm
    EXPECT_EQ(date.numberFormat(), "dd/mm/yyyy");
    EXPECT_EQ(date.alignment(), ui::DataGridColumn::Right);
    EXPECT_EQ(date.text(), "17/12/2026");
    ui::DataGridColumn& kind = grid_.column(QStringLiteral("Kind"));
    // In Visual Basic formats nn stands for minutes, as mm is the month.
    GRIDColumnAsTime(kind, 12, QStringLiteral("hh:nn"));
    EXPECT_EQ(kind.width(), 680);

    // Check boxes: no width leaves it, a width that is not a number is 10 mm.
    ui::DataGridColumn& emp = grid_.column(QStringLiteral("IsEmployee"));
    // A value that no default would give, so that its survival shows the width was left alone.
    emp.setWidth(1000);
    GRIDColumnAsCheckbox(emp);
    EXPECT_EQ(emp.width(), 1000);
    EXPECT_EQ(emp.valueItems().presentation(), ui::DataGridValueItems::CheckBox);
    EXPECT_EQ(emp.alignment(), ui::DataGridColumn::Centre);
    GRIDColumnAsCheckbox(emp, vb::Value("wide"));
    EXPECT_EQ(emp.width(), 567);
    GRIDColumnAsCheckbox(emp, vb::Value(7));
    EXPECT_EQ(emp.width(), 397);

    // The second argument hides the column and the third locks it, each without the other: VisitID
    // is hidden but not locked.
    GRIDColumnHide(grid_.column(QStringLiteral("VisitID")), true, false);
    EXPECT_FALSE(grid_.column(QStringLiteral("VisitID")).visible());
    EXPECT_FALSE(grid_.column(QStringLiteral("VisitID")).locked());
    GRIDColumnHide(grid_.column(QStringLiteral("Shout")), true, true);
    EXPECT_TRUE(grid_.column(QStringLiteral("Shout")).locked());
    GRIDColumnHide(grid_.column(QStringLiteral("Shout")), false, false);
    EXPECT_TRUE(grid_.column(QStringLiteral("Shout")).visible());

    // Value items turn a stored letter into its name.
    ui::DataGridColumn& cls = grid_.column(QStringLiteral("Kind"));
    // The combo set-up depends on the value items, so they have to be added first. Called on a
    // column without items it changes nothing, not even the button.
    GRIDColumnInbuiltComboSetup(cls, true, true, 10);
    EXPECT_FALSE(cls.button()); // no items yet: unchanged
    EXPECT_EQ(cls.valueItems().presentation(), ui::DataGridValueItems::Normal);
    cls.valueItems().add(GRIDValueItemCreate(vb::Value("V"), vb::Value("Visitor")));
    // Created without a display text, so the stored letter is also what the cell shows.
    cls.valueItems().add(GRIDValueItemCreate(vb::Value("E")));
    GRIDColumnInbuiltComboSetup(cls, true, true, 10);
    EXPECT_TRUE(cls.button());
    EXPECT_TRUE(cls.dropDownList());
    EXPECT_EQ(cls.valueItems().presentation(), ui::DataGridValueItems::ComboBox);
    EXPECT_EQ(cls.valueItems().maxComboItems(), 10);
    EXPECT_TRUE(cls.valueItems().translate());
    EXPECT_TRUE(cls.valueItems().validate());
    // Kind still carries the hh:nn format from GRIDColumnAsTime above; it is removed so that the
    // cell text comes from the value items alone.
    cls.setNumberFormat(QString());
    // Row 0 is Ann with V, shown as Visitor; row 1 is Bob with E.
    EXPECT_EQ(cls.cellText(grid_.rowBookmark(0)), "Visitor");
    EXPECT_EQ(cls.cellText(grid_.rowBookmark(1)), "E");
}

// Works out the needed width independently and compares. The start widths cover both directions: 3
// and 5 mm are too narrow for a date, while 200 mm is far more than one needs and has to stay.
TEST_P(GridUtilsTest, DateColumnWidthIsWidenedButNeverNarrowed)
{
    data_.setRecordset(openList());
    QWidget form;
    ui::DataGridColumn& date = grid_.column(QStringLiteral("DateIn"));
    struct Case {
        const char* format;
        double startMM;
    };
    const Case cases[] = {{"dd/mm/yyyy", 3}, {"d mmmm yyyy", 5}, {"yyyy-mm-dd", 200}, {"dd/mm/yyyy", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        GRIDColumnAsDate(date, float(c.startMM), QString::fromLatin1(c.format));
        const double before = date.width();
        GRIDColumnWidthAutoSetDate(date, form);
        QString pattern = QString::fromLatin1(c.format).toUpper();
        // Separators become zeros, so they are measured as wide as a digit: dd/mm/yyyy turns into
        // DD0MM0YYYY.
        pattern.replace(QLatin1Char('/'), QLatin1Char('0')).replace(QLatin1Char('-'), QLatin1Char('0'));
        // 31 December has two digits in both day and month, so the sample has the full length.
        const QString sample = vb::Format(vb::Value(vb::DateSerial(2002, 12, 31)), pattern);
        QFont f = form.font();
        // Measured at the form's font size but in the column's font family. A change to either
        // choice in the helper has to be made here as well.
        f.setFamily(date.font().family());
        // The pixel width is rounded before it is converted, and 30 per cent is added as a margin.
        // At 96 dpi, 60 pixels are 900 twips and need 1170.
        const double needed = ui::pixelsToTwipsX(qRound(QFontMetricsF(f, &form).horizontalAdvance(sample))) * 1.3;
        EXPECT_GE(date.width(), before);
        EXPECT_DOUBLE_EQ(date.width(), std::max(before, needed));
        const double widened = date.width();
        GRIDColumnWidthAutoSetDate(date, form); // a second call changes nothing
        EXPECT_DOUBLE_EQ(date.width(), widened);
    }
    EXPECT_EQ(form.font(), QWidget().font()); // the form's own font is left alone
}

TEST_P(GridUtilsTest, HitTestOfTheKeptMouseEvent)
{
    data_.setRecordset(openList());
    // A default record is not valid, and without a kept mouse event the hit test answers 0.
    EXPECT_EQ(GRIDPointAtMouse(grid_, GRIDMouseInfo()), 0);
    const GRIDMouseInfo none = GRIDFormatInit().Valid ? GRIDMouseInfo() : GRIDMouseInfo();
    EXPECT_FALSE(none.Valid);

    QTableView* v = grid_.view();
    // The centre of the cell in row 1, column 1 is relative to the viewport, so it is mapped to
    // the grid first. The kept event holds twips, as a Visual Basic mouse event does, hence the
    // conversion below.
    const QPoint cell = v->viewport()->mapTo(&grid_, v->visualRect(v->model()->index(1, 1)).center());
    const GRIDMouseInfo info = GRIDMouseInfoMake(1, 0, float(ui::pixelsToTwipsX(cell.x())),
                                                 float(ui::pixelsToTwipsY(cell.y())));
    EXPECT_TRUE(info.Valid);
    EXPECT_EQ(info.Button, 1);
    // 9 is the answer expected for a data cell, and 4 further down for the record selector.
    EXPECT_EQ(GRIDPointAtMouse(grid_, info), 9);
    // A point 3 pixels into the row header and 5 below the top of the second row, clear of the
    // borders between rows.
    const QPoint selector = v->verticalHeader()->mapTo(&grid_, QPoint(3, v->rowViewportPosition(1) + 5));
    EXPECT_EQ(GRIDPointAtMouse(grid_, GRIDMouseInfoMake(1, 0, float(ui::pixelsToTwipsX(selector.x())),
                                                        float(ui::pixelsToTwipsY(selector.y())))),
              4);
}

// The first half checks the layout values, the second prints a real list and reads the text back
// from the PDF. That way the footer is seen both as a template and with its page numbers filled
// in.
TEST_P(GridUtilsTest, PrintLayoutWithTheExactFooterAndAPrintedList)
{
    struct Case {
        const char* locale;
        const char* footer;
    };
    // The doubled backslashes leave \t, \p and \P as two characters each; they are codes for the
    // print step, not control characters. Only the date follows the region, with day or month
    // first.
    const Case cases[] = {
        {"en_GB", "Printed: 09:05 17/12/2026\\t\\tPage: \\p of \\P"},
        {"en_US", "Printed: 09:05 12/17/2026\\t\\tPage: \\p of \\P"},
    };
    // The footer holds the time of the set-up, so the clock has to stand still for an exact
    // comparison. The seconds are not printed: 9:05:30 gives 09:05.
    ui::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 30)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        vb::ScopedRegionalLocale region{QLocale(QString::fromLatin1(c.locale))};
        GRIDSetupPrintInfo(grid_, QStringLiteral("\\tCurrent Visitors Report"), true);
        EXPECT_EQ(grid_.printInfo().pageFooter, QString::fromLatin1(c.footer));
    }
    // A reference into the grid and not a copy, so these checks have to come before the next
    // set-up call changes the orientation.
    const ui::GridPrintInfo& info = grid_.printInfo();
    EXPECT_EQ(info.pageHeader, "\\tCurrent Visitors Report");
    EXPECT_EQ(info.pageHeaderFont.pointSize(), 18);
    EXPECT_TRUE(info.pageHeaderFont.underline());
    EXPECT_EQ(info.orientation, 2);
    EXPECT_EQ(info.paperSize, 9);
    // 567 twips are 10 mm.
    EXPECT_EQ(info.marginLeft, 567);
    EXPECT_EQ(info.marginRight, 567);
    EXPECT_EQ(info.previewInitZoom, 100);
    GRIDSetupPrintInfo(grid_, QStringLiteral("History Report"), false);
    EXPECT_EQ(grid_.printInfo().orientation, 1);
    EXPECT_EQ(prompts_.count(), 0u);

    // The list printed as the main window prints it, rendered for review.
    vb::ScopedRegionalLocale region{QLocale(QStringLiteral("en_GB"))};
    // The recordset comes first because the column helpers below need its columns to exist.
    data_.setRecordset(openList());
    GRIDSetupStandard(grid_);
    GRIDColumnHide(grid_.column(QStringLiteral("VisitID")), true, false);
    GRIDColumnAsDate(grid_.column(QStringLiteral("DateIn")), 25, QStringLiteral("dd/mm/yyyy hh:nn"));
    QWidget form;
    // 25 mm is only a starting width; the column is widened if date and time need more, so that
    // the printed text checked below is not cut.
    GRIDColumnWidthAutoSetDate(grid_.column(QStringLiteral("DateIn")), form);
    GRIDColumnAsCheckbox(grid_.column(QStringLiteral("IsEmployee")), vb::Value(15));
    GRIDCheckRODefault(&data_, grid_);
    GRIDSetupPrintInfo(grid_, QStringLiteral("\\tCurrent Visitors Report"), true);
    grid_.printInfo().previewCaption = QStringLiteral("PREVIEW - Current Visitors Report");
    // Has to exist, with its folder set, before printPreview() so that the job ends in a PDF the
    // test can open.
    print::PrintRecorder printers;
    const QString out = testCaseOutputDir(QStringLiteral("grid"));
    printers.setOutputFolder(out);
    ASSERT_TRUE(grid_.printPreview());
    const print::PrintRecord& r = printers.records().at(0);
    EXPECT_EQ(r.settings.orientation, QPageLayout::Landscape);
    EXPECT_EQ(r.settings.previewCaption, "PREVIEW - Current Visitors Report");
    QProcess text;
    // The final dash sends the text to standard output. The tool has to be on the path: if it
    // cannot start, waitForFinished() gives false and the test stops at the ASSERT.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), r.pdfFile, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Current Visitors Report"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Printed: 09:05 17/12/2026"))) << printed.toStdString();
    // Shows that \p and \P were replaced by the page number and the page count, and that the list
    // fits on one page.
    EXPECT_TRUE(printed.contains(QStringLiteral("Page: 1 of 1"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("17/12/2026 09:00"))) << printed.toStdString();
    QProcess toPng;
    // With -singlefile the tool adds .png to the given name but no page number, which is why the
    // file checked below can have a fixed name.
    toPng.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                            QStringLiteral("-singlefile"), r.pdfFile,
                                            QDir(out).filePath(QStringLiteral("current-visitors-printed"))});
    ASSERT_TRUE(toPng.waitForFinished(30000));
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("current-visitors-printed.png"))));
    grid_.grab().save(QDir(out).filePath(QStringLiteral("current-visitors-grid.png")));
}

// TEST_P bodies do not run until their suite is instantiated with parameters; for these tests the
// parameter is the database engine.
GANTRO_DB_TEST_ENGINES(GridUtilsTest);
