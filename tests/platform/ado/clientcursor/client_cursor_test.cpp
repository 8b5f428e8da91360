// Filter, Sort, Find, Clone, Bookmark, AddNew through a clone, Resync and
// disconnect on a recordset loaded from a real engine. Runs on SQLite here
// and on PostgreSQL from pg/.

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/DbFixture.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>

#include <functional>

using namespace ado;
using vb::Value;

namespace {

// Checks the client-side recordset against real engines: a five-row Sites table is created for
// each test, loaded through a keyset recordset, and then filtered, sorted, searched, cloned,
// edited or resynced in memory. SetUp builds the table and opens the shared connection, open()
// loads the rows in key order, and ids() walks the visible rows so a test can compare them with a
// literal list of keys. Writes made through a cursor are read back with a second recordset on the
// same connection, while exec() plays the part of another user changing the table behind the
// cursor. Since ids() leaves its cursor at EOF, tests reposition before they read a current row.
class ClientCursorTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be tested here before any SQL is sent.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The fixture supplies each engine's column types, so one statement serves them all.
        // SiteID is generated by the engine; the five rows inserted next get keys 1 to 5 in the
        // order listed, and the tests quote those numbers directly.
        exec(QStringLiteral("CREATE TABLE Sites (SiteID %1, SiteName %2, Code %2, Opened %3, "
                            "OpensAt %3, Active %4, Desks %5)")
                 .arg(autoKey(), text(), dateTime(), yesNo(), longInt()));
        // Stored order (by key) differs from name order on purpose.
        exec(QStringLiteral("INSERT INTO Sites (SiteName, Code, Opened, OpensAt, Active, Desks) VALUES "
                            "('Bristol', '0042', '2003-03-05 00:00:00', '1899-12-30 08:30:00', -1, 3), "
                            "('aberdeen', '42', '2003-03-05 10:15:00', '1899-12-30 14:30:00', 0, 1), "
                            "('O''Hara House', NULL, '2024-01-01 00:00:00', NULL, -1, 12), "
                            "('Cardiff', 'C1', NULL, '1899-12-30 14:30:00', 0, NULL), "
                            "('bath', 'B1', '2003-03-06 00:00:00', '1899-12-30 09:00:00', -1, 2)"));
        conn = openConnection();
    }

    std::shared_ptr<Recordset> open(int lock = adLockOptimistic)
    {
        auto r = std::make_shared<Recordset>();
        // ORDER BY SiteID fixes the unsorted order that the expected lists rely on once a sort is
        // cleared. SiteID must stay the first column, because the delete test reads it as column 0
        // of the view.
        r->open(QStringLiteral("SELECT SiteID, SiteName, Code, Opened, OpensAt, Active, Desks FROM Sites ORDER BY SiteID"),
                conn, adOpenKeyset, lock);
        return r;
    }

    // The SiteIDs the cursor shows, first to last; leaves it at EOF.
    static std::vector<int> ids(Recordset& r)
    {
        std::vector<int> out;
        // An empty view gives an empty list without any move being tried.
        if (r.recordCount() == 0)
            return out;
        for (r.moveFirst(); !r.eof(); r.moveNext())
            out.push_back(vb::CLng(r.value(QStringLiteral("SiteID"))));
        return out;
    }

    // Shared by the recordsets a test opens, including the extra ones that read the table back to
    // see what was really written.
    std::shared_ptr<Connection> conn;
};

using Ids = std::vector<int>;

TEST_P(ClientCursorTest, FilterMenuClausesNarrowALoadedListByEachColumnsType)
{
    auto r = open(adLockReadOnly);
    // The column's type decides how a literal is compared. Code is text, so 0042 finds only row 1
    // and 42 only row 2, while Desks is a number, so 0012 finds the row holding 12. A date without
    // a time means midnight: #5/Mar/2003# finds row 1 but not row 2, opened at 10:15 that day.
    // Null rows drop out of ordinary comparisons, so Desks > 2 omits row 4, yet "= Null" and "<>
    // Null" do test for null.
    struct Case {
        const char* filter;
        Ids ids;
    } const cases[] = {
        {"SiteName='BRISTOL'", {1}},
        {"[SiteName]='O''Hara House'", {3}},
        {"SiteName LIKE 'b%'", {1, 5}},
        {"SiteName LIKE '%a%' AND Active=True", {3, 5}},
        {"Code=0042", {1}},
        {"Code=42", {2}},
        {"Desks=0012", {3}},
        {"Desks > 2", {1, 3}},
        {"Active=False", {2, 4}},
        {"Active=-1", {1, 3, 5}},
        {"Opened=#5/Mar/2003#", {1}},
        {"Opened>=#5/Mar/2003# AND Opened<#6/Mar/2003#", {1, 2}},
        {"Opened=#5/Mar/2003 10:15:00#", {2}},
        {"OpensAt=#14:30:00#", {2, 4}},
        {"OpensAt < #09:00:00#", {1}},
        {"Code = Null", {3}},
        {"Opened <> Null", {1, 2, 3, 5}},
        {"(Active=True) AND (SiteName LIKE '%o%')", {1, 3}},
        {"Desks=1 OR Desks=2 OR Code='C1'", {2, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Each filter replaces the one before without being cleared first, so a case would fail if
        // a filter were applied on top of the last result.
        r->setFilter(Value(c.filter));
        EXPECT_EQ(ids(*r), c.ids);
        // The cursor is at EOF after ids(), so this also shows that the count does not depend on
        // the position.
        EXPECT_EQ(r->recordCount(), long(c.ids.size()));
        EXPECT_EQ(r->filter(), Value(c.filter));
    }
}

TEST_P(ClientCursorTest, FilterReadsBackAndClearsAsTheListsExpect)
{
    auto r = open(adLockReadOnly);
    // With no filter set, the property reads back as the number 0, not as an empty text.
    EXPECT_EQ(r->filter(), Value(0));
    r->setFilter(Value("(Active=True)"));
    EXPECT_EQ(r->recordCount(), 3);
    // The lists add terms with " AND ".
    r->setFilter(Value(vb::CStr(r->filter()) + " AND (Desks>2)"));
    // Active=True leaves rows 1, 3 and 5 with 3, 12 and 2 desks; the added term then drops row 5.
    EXPECT_EQ(ids(*r), (Ids{1, 3}));
    // An empty text removes the filter and reads back as 0, so the caption
    // loses its "Filtered".
    r->setFilter(Value(""));
    EXPECT_EQ(r->filter(), Value(0));
    EXPECT_EQ(r->recordCount(), 5);
    r->setFilter(Value("Active=True"));
    r->setFilter(Value(0));
    EXPECT_EQ(r->filter(), Value(0));
    EXPECT_EQ(r->recordCount(), 5);

    // A bad filter raises the provider's error and keeps the old one.
    r->setFilter(Value("Active=True"));
    // Two error numbers are kept apart: 3265 for a column the recordset lacks, and 3001 for a
    // criterion that cannot be used, such as a missing operand, a text that is no date for a date
    // column, or a number other than 0 in place of a text.
    EXPECT_EQ(errorNumberOf([&] { r->setFilter(Value("SiteName=")); }), 3001);
    EXPECT_EQ(errorNumberOf([&] { r->setFilter(Value("Nowhere='x'")); }), 3265);
    EXPECT_EQ(errorNumberOf([&] { r->setFilter(Value("Opened='soon'")); }), 3001);
    EXPECT_EQ(errorNumberOf([&] { r->setFilter(Value(2)); }), 3001);
    EXPECT_EQ(r->filter(), Value("Active=True"));
    EXPECT_EQ(ids(*r), (Ids{1, 3, 5}));
}

TEST_P(ClientCursorTest, MovesCountAndPositionsRespectTheFilter)
{
    auto r = open(adLockReadOnly);
    r->setFilter(Value("Active=True"));
    // Setting the filter already puts the cursor on the first visible row; no MoveFirst is needed.
    EXPECT_EQ(r->absolutePosition(), 1);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 1);
    r->moveLast();
    EXPECT_EQ(r->absolutePosition(), 3);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 5);
    r->moveNext();
    EXPECT_TRUE(r->eof());
    // The position past the last row is the ADO constant adPosEOF, -3, and not the row count plus
    // one.
    EXPECT_EQ(r->absolutePosition(), -3);
    // Positions count visible rows only. The view holds keys 1, 3 and 5, so position 2 is SiteID
    // 3, and position 4 is out of range although the table has five rows.
    r->setAbsolutePosition(2);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 3);
    EXPECT_EQ(errorNumberOf([&] { r->setAbsolutePosition(4); }), 3001);

    r->setFilter(Value("SiteName='nowhere'"));
    // BOF and EOF are both true only when the view has no rows, which is how callers recognise an
    // empty result.
    EXPECT_TRUE(r->bof());
    EXPECT_TRUE(r->eof());
    EXPECT_EQ(r->recordCount(), 0);
}

TEST_P(ClientCursorTest, SortIsStableCaseBlindWithNullsFirstAndKeepsTheCurrentRow)
{
    auto r = open(adLockReadOnly);
    // Ignoring case gives aberdeen, bath, Bristol, Cardiff, O'Hara House. A comparison by
    // character code would put the lower-case names last.
    r->setSort(QStringLiteral("SiteName ASC"));
    EXPECT_EQ(ids(*r), (Ids{2, 5, 1, 4, 3}));
    // Descending order puts the null date of row 4 last. Rows 2 and 1 share a day, so the time
    // decides: 10:15 comes before midnight.
    r->setSort(QStringLiteral("Opened DESC, [SiteName]"));
    EXPECT_EQ(ids(*r), (Ids{3, 5, 2, 1, 4}));
    // True sorts ahead of False, as -1 does before 0. Within the active rows 12, 3 and 2 desks
    // give 3, 1, 5; within the others the null count of row 4 follows row 2.
    r->setSort(QStringLiteral("Active, Desks DESC"));
    EXPECT_EQ(ids(*r), (Ids{3, 1, 5, 2, 4}));
    // Nulls first ascending.
    r->setSort(QStringLiteral("Code"));
    EXPECT_EQ(ids(*r), (Ids{3, 1, 2, 5, 4}));

    // The current row stays current across a new sort.
    r->moveFirst();
    r->move(2); // SiteID 2
    // Row 2 goes from third place to last under this sort, so staying on it means following the
    // row and not the position.
    r->setSort(QStringLiteral("SiteName DESC"));
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 2);
    EXPECT_EQ(r->sort(), QStringLiteral("SiteName DESC"));

    // Sort and filter together; "" clears the sort only.
    r->setFilter(Value("Active=True"));
    EXPECT_EQ(ids(*r), (Ids{3, 1, 5}));
    r->setSort(QString());
    EXPECT_EQ(r->sort(), QString());
    EXPECT_EQ(ids(*r), (Ids{1, 3, 5}));

    // A trailing comma is a malformed sort and an unknown name a missing column, with the same two
    // error numbers as the filter. Neither failure may disturb the sort in force, here the empty
    // one.
    EXPECT_EQ(errorNumberOf([&] { r->setSort(QStringLiteral("SiteName,")); }), 3001);
    EXPECT_EQ(errorNumberOf([&] { r->setSort(QStringLiteral("Nowhere")); }), 3265);
    EXPECT_EQ(r->sort(), QString());
}

TEST_P(ClientCursorTest, FindMovesToTheMatchingRowOrLeavesEofOrBof)
{
    auto r = open(adLockReadOnly);
    r->moveFirst();
    r->find(QStringLiteral("[SiteID]=4"));
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 4);
    // From the current row itself, then skipping it.
    r->find(QStringLiteral("Active=False"));
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 4);
    r->moveFirst();
    r->find(QStringLiteral("Active=False"), 0);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 2);
    // Skipping one row is how a caller asks for the next match: from row 2 it reaches row 4, and
    // the same call once more runs out of matches and ends at EOF.
    r->find(QStringLiteral("Active=False"), 1);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 4);
    r->find(QStringLiteral("Active=False"), 1);
    EXPECT_TRUE(r->eof());
    // Backwards, and from a bookmark.
    r->moveLast();
    // A failed backward search ends at BOF, the mirror of the forward case. Find takes * as the
    // wildcard here, where the filters above use %.
    r->find(QStringLiteral("SiteName LIKE 'b*'"), 0, adSearchBackward);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 5);
    r->find(QStringLiteral("SiteName LIKE 'b*'"), 1, adSearchBackward);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 1);
    r->find(QStringLiteral("SiteName LIKE 'b*'"), 1, adSearchBackward);
    EXPECT_TRUE(r->bof());
    r->moveFirst();
    r->move(2);
    const Value third = r->bookmark();
    r->moveFirst();
    // The start bookmark overrides the current row. From the first row the answer would be SiteID
    // 1 with its 3 desks; starting at the third row gives SiteID 3.
    r->find(QStringLiteral("Desks>1"), 0, adSearchForward, third);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 3);
    // A text key as the drop-down lists search it.
    r->moveFirst();
    r->find(QStringLiteral("SiteName='o''hara house'"));
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 3);
    // The filter limits what Find sees.
    r->setFilter(Value("Active=True"));
    // SiteID 2 exists but is inactive, so the search treats it as absent.
    r->find(QStringLiteral("SiteID=2"));
    EXPECT_TRUE(r->eof());
    EXPECT_EQ(errorNumberOf([&] { r->find(QStringLiteral("SiteID=")); }), 3001);
    EXPECT_EQ(errorNumberOf([&] { r->find(QString()); }), 3001);
}

TEST_P(ClientCursorTest, BookmarksHoldAcrossFilterSortAndClones)
{
    auto r = open(adLockReadOnly);
    r->moveFirst();
    r->move(2); // SiteID 3
    const Value mark = r->bookmark();
    r->setSort(QStringLiteral("SiteName DESC"));
    r->moveFirst();
    r->setBookmark(mark);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 3);

    // A bookmark of a row the filter hides leaves EOF; it works again once
    // the row is shown.
    r->setFilter(Value("Active=False"));
    r->setBookmark(mark);
    EXPECT_TRUE(r->eof());
    r->setFilter(Value(0));
    r->setBookmark(mark);
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 3);
    // A bookmark has to be a number: a text or null raises 3001. A number that names no row, such
    // as 999, is no error and leaves the cursor at EOF.
    EXPECT_EQ(errorNumberOf([&] { r->setBookmark(Value("3")); }), 3001);
    EXPECT_EQ(errorNumberOf([&] { r->setBookmark(Value::null()); }), 3001);
    r->setBookmark(Value(999.0));
    EXPECT_TRUE(r->eof());

    // Bookmarks are shared: a clone's bookmark positions the original.
    r->setFilter(Value("Active=True"));
    // A clone starts with the filter and sort of its source and stands on its own first row. From
    // then on position, filter and sort belong to each recordset separately.
    auto c = r->clone(adLockReadOnly);
    EXPECT_EQ(c->filter(), Value("Active=True"));
    EXPECT_EQ(c->sort(), QStringLiteral("SiteName DESC"));
    EXPECT_EQ(c->absolutePosition(), 1);
    EXPECT_EQ(ids(*c), ids(*r));
    // The comparison above walked both recordsets to EOF, so each is moved back before it is used.
    c->moveFirst();
    c->find(QStringLiteral("SiteID=5"));
    ASSERT_FALSE(c->eof());
    r->moveFirst();
    r->setBookmark(c->bookmark());
    EXPECT_EQ(vb::CLng(r->value(QStringLiteral("SiteID"))), 5);

    // A filter or sort set on the clone leaves the original alone.
    c->setFilter(Value("SiteID=3"));
    c->setSort(QString());
    EXPECT_EQ(ids(*c), (Ids{3}));
    EXPECT_EQ(r->filter(), Value("Active=True"));
    EXPECT_EQ(r->sort(), QStringLiteral("SiteName DESC"));
    EXPECT_EQ(ids(*r), (Ids{3, 1, 5}));

    // A read-only clone takes no writes.
    EXPECT_FALSE(c->supports(adAddNew));
    EXPECT_THROW(c->addNew(), vb::RuntimeError);
}

TEST_P(ClientCursorTest, TheCursorTellsItsListeners)
{
    auto r = open(adLockReadOnly);
    QSignalSpy filtered(r.get(), &Recordset::filtered);
    QSignalSpy sorted(r.get(), &Recordset::sorted);
    QSignalSpy moved(r.get(), &Recordset::moveComplete);
    QSignalSpy reread(r.get(), &Recordset::requeried);
    r->setFilter(Value("Active=True"));
    r->setSort(QStringLiteral("SiteName"));
    r->find(QStringLiteral("SiteID=3"));
    r->setBookmark(r->bookmark());
    r->resync();
    // These are exact totals over the five calls above, so a call that starts to signal twice, or
    // stops signalling, fails here.
    EXPECT_EQ(filtered.count(), 1);
    EXPECT_EQ(sorted.count(), 1);
    EXPECT_EQ(moved.count(), 4);
    EXPECT_EQ(reread.count(), 1);
    // A failed filter tells nobody.
    EXPECT_THROW(r->setFilter(Value("Active=")), vb::RuntimeError);
    EXPECT_EQ(filtered.count(), 1);
}

TEST_P(ClientCursorTest, AddNewThroughACloneIsWrittenGetsItsKeyAndIsSeenByTheOriginal)
{
    // The site editor's list: editable, sorted by name, a new site added
    // through a clone, then every row re-read.
    auto list = open(adLockOptimistic);
    list->setSort(QStringLiteral("SiteName ASC"));
    {
        // The clone lives only inside this block. The row it added has to remain in the list after
        // the clone is gone, as the later counts show.
        auto c = list->clone();
        ASSERT_TRUE(c->supports(adAddNew));
        c->addNew();
        c->setValue(QStringLiteral("SiteName"), Value("0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
        c->setValue(QStringLiteral("Opened"), Value(vb::makeDate(2024, 3, 4, 9, 15, 0)));
        c->update();
        // After the update the clone still stands on the new row and already holds the key made by
        // the engine: 6, following the five rows of SetUp.
        const Value newId = c->value(QStringLiteral("SiteID"));
        EXPECT_EQ(vb::CLng(newId), 6);
        // A column that was never assigned is null after the insert, not False.
        EXPECT_EQ(c->value(QStringLiteral("Active")), Value::null());
        // Renamed after its key and written again through the same clone.
        c->setValue(QStringLiteral("SiteName"), Value("SiteName #6"));
        c->update();
        EXPECT_EQ(c->value(QStringLiteral("SiteName")), Value("SiteName #6"));
        c->setValue(QStringLiteral("SiteName"), Value("0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
        c->update();

        // Seen through the original, by the clone's bookmark.
        EXPECT_EQ(list->recordCount(), 6);
        list->setBookmark(c->bookmark());
        ASSERT_FALSE(list->eof());
        EXPECT_EQ(list->value(QStringLiteral("SiteID")), newId);
    }
    auto check = std::make_shared<Recordset>();
    // A fresh recordset reads the table itself; asking the list would only show what the cursor
    // holds in memory.
    check->open(QStringLiteral("SELECT SiteName, Opened FROM Sites WHERE SiteID = 6"), conn);
    ASSERT_FALSE(check->eof());
    EXPECT_EQ(check->value(QStringLiteral("SiteName")), Value("0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
    EXPECT_EQ(check->value(QStringLiteral("Opened")), Value(vb::makeDate(2024, 3, 4, 9, 15, 0)));

    // Another desk renames one site and deletes another; Resync re-reads
    // every row and keeps the bookmarks and the current row.
    const Value mark = list->bookmark();
    // These statements bypass the cursor, so the list keeps its old rows until the resync below.
    exec(QStringLiteral("UPDATE Sites SET SiteName = 'Bristol North', Desks = 4 WHERE SiteID = 1"));
    exec(QStringLiteral("DELETE FROM Sites WHERE SiteID = 4"));
    list->resync();
    EXPECT_EQ(list->bookmark(), mark);
    EXPECT_EQ(list->recordCount(), 5);
    list->setSort(QStringLiteral("SiteName ASC"));
    // Row 6 carries the name starting with a digit, which sorts before the letters. Row 4 has
    // gone, so six rows have become five.
    EXPECT_EQ(ids(*list), (Ids{6, 2, 5, 1, 3}));
    // The walk by ids() ended at EOF, so the search is given a starting bookmark and does not
    // depend on the current row.
    list->find(QStringLiteral("SiteID=1"), 0, adSearchForward, Value(1.0));
    EXPECT_EQ(list->value(QStringLiteral("SiteName")), Value("Bristol North"));
    EXPECT_EQ(vb::CLng(list->value(QStringLiteral("Desks"))), 4);
    // A resync renews the original values along with the current ones; the next update is checked
    // against those originals.
    EXPECT_EQ(list->originalValue(QStringLiteral("Desks")), list->value(QStringLiteral("Desks")));
}

TEST_P(ClientCursorTest, ARowAddedThroughACloneJoinsTheOtherViewsItsFilterAdmits)
{
    auto list = open(adLockOptimistic);
    list->setFilter(Value("Active=True"));
    list->moveLast();
    list->moveNext(); // at EOF
    // The clone takes over the Active=True filter, so it begins with the same three rows as the
    // list.
    auto c = list->clone();

    c->addNew();
    c->setValue(QStringLiteral("SiteName"), Value("Inactive Site"));
    c->setValue(QStringLiteral("Active"), Value(false));
    c->update();
    // The clone shows the row it added; the original's filter keeps it out.
    EXPECT_EQ(c->recordCount(), 4);
    EXPECT_EQ(vb::CLng(c->value(QStringLiteral("SiteID"))), 6);
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_TRUE(list->eof());

    c->addNew();
    c->setValue(QStringLiteral("SiteName"), Value("Active Site"));
    c->setValue(QStringLiteral("Active"), Value(true));
    c->update();
    // The second row, key 7, passes the list's filter and raises its count from 3 to 4. Key 6
    // stays hidden, as the walk below confirms.
    EXPECT_EQ(list->recordCount(), 4);
    EXPECT_TRUE(list->eof()); // a cursor after its last row stays there
    EXPECT_EQ(ids(*list), (Ids{1, 3, 5, 7}));
}

TEST_P(ClientCursorTest, ARowDeletedThroughACloneLeavesEveryViewOfItsGroup)
{
    // The numbers count the five reloaded rows from 1; base is added to turn them into real keys.
    // Together the cases put the original after, on and before the deleted row, on a deleted last
    // row, and past the end.
    struct Case {
        const char* what;
        int originalOn;     // the SiteID the original stands on (0: EOF)
        int deleted;        // the SiteID deleted through the clone
        int afterMoveNext;  // where the original's MoveNext lands (0: EOF)
    } const cases[] = {
        {"the original stands after it", 4, 2, 5},
        {"the original stands on it", 3, 3, 4},
        {"the original stands before it", 1, 4, 2},
        {"the original stands on the last row, deleted", 5, 5, 0},
        {"the original stands at EOF", 0, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        exec(QStringLiteral("DELETE FROM Sites"));
        exec(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('A'), ('B'), ('C'), ('D'), ('E')"));
        // Keys may carry on from earlier rows after a DELETE, so the offset is measured on each
        // round. If the first key is 6, base is 5 and row 3 has key 8.
        const int base = [&] {
            auto r = open(adLockReadOnly);
            r->moveFirst();
            return vb::CLng(r->value(QStringLiteral("SiteID"))) - 1;
        }();
        auto list = open(adLockOptimistic);
        auto other = list->clone(); // a second clone that also keeps looking
        auto c = list->clone();
        if (k.originalOn == 0) {
            list->moveLast();
            list->moveNext();
        } else {
            list->find(QStringLiteral("SiteID=%1").arg(base + k.originalOn), 0, adSearchForward, Value(1.0));
        }
        // Created after the list has been positioned, so that the spy counts only what the delete
        // causes.
        QSignalSpy redraw(list.get(), &Recordset::requeried);
        c->find(QStringLiteral("SiteID=%1").arg(base + k.deleted));
        ASSERT_FALSE(c->eof());
        c->deleteCurrent();

        for (Recordset* r : {list.get(), other.get()}) {
            EXPECT_EQ(r->recordCount(), 4);
            EXPECT_EQ(r->viewCount(), 4);
            for (long row = 0; row < r->viewCount(); ++row)
                EXPECT_NE(vb::CLng(r->viewValue(row, 0)), base + k.deleted) << "view row " << row;
        }
        EXPECT_EQ(redraw.count(), 1) << "the grid on the original learns its rows changed";
        // When row 3 is deleted under the original, it falls back to row 2, and MoveNext then
        // reaches row 4. A loop that deletes and moves on thus neither skips nor repeats a row.
        if (k.originalOn == k.deleted && k.afterMoveNext != 0) {
            // On the row before, as the deleting recordset stands.
            ASSERT_FALSE(list->eof());
            EXPECT_EQ(vb::CLng(list->value(QStringLiteral("SiteID"))), base + k.deleted - 1);
        }
        // At EOF there is nothing further to move to, so that case only checks that the cursor has
        // stayed there.
        if (k.originalOn != 0)
            list->moveNext();
        if (k.afterMoveNext == 0) {
            EXPECT_TRUE(list->eof());
        } else {
            ASSERT_FALSE(list->eof());
            EXPECT_EQ(vb::CLng(list->value(QStringLiteral("SiteID"))), base + k.afterMoveNext);
        }
        // Every row the moves reach is readable.
        for (list->moveFirst(); !list->eof(); list->moveNext())
            EXPECT_NO_THROW(list->value(QStringLiteral("SiteName")));
        list->setBookmark(Value(double(k.deleted + base)));
        EXPECT_TRUE(list->eof()) << "its bookmark names no row any more";
    }
}

TEST_P(ClientCursorTest, AnEditOfARowAnotherCloneDeletedIsDroppedNotWrittenElsewhere)
{
    auto list = open(adLockOptimistic);
    auto c = list->clone();
    list->find(QStringLiteral("SiteID=3"));
    // The edit is left pending without an update, so it is still open when the clone deletes the
    // same row.
    list->setValue(QStringLiteral("SiteName"), Value("Edited"));
    c->find(QStringLiteral("SiteID=3"));
    c->deleteCurrent();
    // The delete must end the edit as well. Were it still pending, the update after MoveFirst
    // could write "Edited" into row 1.
    EXPECT_EQ(list->editMode(), adEditNone);
    list->moveFirst();
    list->update();
    auto check = std::make_shared<Recordset>();
    check->open(QStringLiteral("SELECT COUNT(*) FROM Sites WHERE SiteName = 'Edited'"), conn);
    EXPECT_EQ(vb::CLng(check->value(0)), 0) << "no other row took the edit";
}

TEST_P(ClientCursorTest, FilterFindAndSortFoldLettersAsTheEngineDoes)
{
    exec(QStringLiteral("DELETE FROM Sites"));
    exec(QString::fromUtf8("INSERT INTO Sites (SiteName) VALUES ('Ørsted'), ('ørsted'), ('ØRSTED'), ('Smith'), "
                           "('smith'), ('Éclair'), ('éclair'), ('zed'), ('Zed')"));
    auto list = open(adLockReadOnly);
    // The same criterion gives the same rows as SQL and as a list filter.
    const char* criteria[] = {
        "SiteName = 'ørsted'", "SiteName = 'ØRSTED'", "SiteName LIKE 'ør%'", "SiteName LIKE '%RSTED'",
        "SiteName = 'SMITH'",  "SiteName > 'zed'",    "SiteName LIKE 'É%'",  "SiteName <> 'éclair'",
    };
    for (const char* c : criteria) {
        const QString criterion = QString::fromUtf8(c);
        SCOPED_TRACE(c);
        auto sql = std::make_shared<Recordset>();
        // The expected keys come from the engine itself, not from literals, because engines differ
        // in how they fold letters beyond A to Z.
        sql->open(QStringLiteral("SELECT SiteID FROM Sites WHERE ") + criterion + QStringLiteral(" ORDER BY SiteID"), conn);
        Ids expected;
        for (; !sql->eof(); sql->moveNext())
            expected.push_back(vb::CLng(sql->value(0)));
        list->setFilter(Value(criterion));
        EXPECT_EQ(ids(*list), expected);
        // The filter has to go before Find runs, or the search would see only rows that already
        // match. MoveFirst is needed because ids() stopped at EOF.
        list->setFilter(Value(QString()));
        list->moveFirst();
        list->find(criterion);
        if (expected.empty()) {
            EXPECT_TRUE(list->eof());
        } else {
            ASSERT_FALSE(list->eof());
            // The list is unsorted here and so in key order, which makes the first match the
            // lowest key the query returned.
            EXPECT_EQ(vb::CLng(list->value(QStringLiteral("SiteID"))), expected.front());
        }
    }
    // And the same order.
    auto sql = std::make_shared<Recordset>();
    // SiteID breaks ties in the query because the list's sort is stable and keeps equal names in
    // key order.
    sql->open(QStringLiteral("SELECT SiteID FROM Sites ORDER BY SiteName, SiteID"), conn);
    Ids expected;
    for (; !sql->eof(); sql->moveNext())
        expected.push_back(vb::CLng(sql->value(0)));
    list->setSort(QStringLiteral("SiteName"));
    EXPECT_EQ(ids(*list), expected);

    if (!isPg()) {
        // SQLite folds A to Z only: the three spellings of Ørsted stay apart.
        list->setSort(QString());
        list->setFilter(Value(QString::fromUtf8("SiteName = 'ørsted'")));
        // Only the row spelt exactly "ørsted" matches, since Ø and ø count as different letters
        // there.
        EXPECT_EQ(list->recordCount(), 1);
    }
}

TEST_P(ClientCursorTest, AnEditFromTheOriginalAfterResyncStillMeetsTheOptimisticCheck)
{
    auto list = open(adLockOptimistic);
    exec(QStringLiteral("UPDATE Sites SET SiteName = 'Bath Spa' WHERE SiteID = 5"));
    // Without this step the list would still hold "bath" as the original value of row 5, while the
    // table already says "Bath Spa".
    list->resync();
    list->find(QStringLiteral("SiteID=5"));
    ASSERT_FALSE(list->eof());
    EXPECT_EQ(list->value(QStringLiteral("SiteName")), Value("Bath Spa"));
    list->setValue(QStringLiteral("SiteName"), Value("Bath Central"));
    EXPECT_NO_THROW(list->update()); // the re-read value is the new original
}

TEST_P(ClientCursorTest, ADisconnectedListWorksInMemoryAndRefusesWrites)
{
    auto r = open(adLockOptimistic);
    r->disconnect();
    EXPECT_TRUE(r->isDisconnected());
    r->setFilter(Value("SiteName LIKE 'b%'"));
    r->setSort(QStringLiteral("SiteName"));
    EXPECT_EQ(ids(*r), (Ids{5, 1}));
    r->moveFirst();
    r->find(QStringLiteral("SiteID=1"));
    EXPECT_FALSE(r->eof());
    // The clone shares the disconnected state as well as the filter and sort, and works from the
    // rows in memory.
    auto c = r->clone(adLockReadOnly);
    EXPECT_EQ(ids(*c), (Ids{5, 1}));
    EXPECT_TRUE(c->isDisconnected());

    // Setting a value succeeds even without a connection; it is Update that refuses. The edit
    // stays pending after that failure, so CancelUpdate is needed to bring "Bristol" back.
    r->setValue(QStringLiteral("SiteName"), Value("Changed"));
    EXPECT_THROW(r->update(), vb::RuntimeError);
    r->cancelUpdate();
    EXPECT_EQ(r->value(QStringLiteral("SiteName")), Value("Bristol"));
    EXPECT_THROW(r->resync(), vb::RuntimeError);

    auto check = std::make_shared<Recordset>();
    check->open(QStringLiteral("SELECT SiteName FROM Sites WHERE SiteID = 1"), conn);
    EXPECT_EQ(check->value(QStringLiteral("SiteName")), Value("Bristol"));
}

TEST_P(ClientCursorTest, ResyncNeedsAKeyToMatchRowsBy)
{
    // The view leaves out SiteID, so the recordset has no key with which to pair its rows with
    // freshly read ones.
    exec(QStringLiteral("CREATE VIEW vwSites AS SELECT SiteName, Desks FROM Sites"));
    auto r = std::make_shared<Recordset>();
    r->open(QStringLiteral("SELECT SiteName, Desks FROM vwSites"), conn, adOpenKeyset, adLockReadOnly);
    EXPECT_THROW(r->resync(), vb::RuntimeError);
    // The refused resync leaves the loaded rows as they were.
    EXPECT_EQ(r->recordCount(), 5);
}

} // namespace

// Parameterised tests run only once their suite is instantiated, so without this line none of the
// tests above would be executed.
GANTRO_DB_TEST_ENGINES(ClientCursorTest);
