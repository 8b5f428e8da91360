// Every clause the filter menu and the Filter For / Find dialog write in the
// ADO style goes to a list's disconnected recordset, as the main window
// applies it: a right-clicked cell and a command give a clause, the clause
// becomes the recordset's Filter (or a Find, or its Sort), and the list shows
// exactly the rows the operator meant.

#include "UI/WyDialogs/WyFilters.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/UI/WyDialogs/WyDialogsTestSupport.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using vb::Value;
using Ids = std::vector<int>;

// Fixture that loads five rows into a recordset, detaches it, and then sends menu choices through
// it. run() takes a case's cell value with cell(), lets WyFilters raise its signal, compares the
// clause text, and hands the clause to apply(), whose row ids must match the case. The tests share
// the one recordset, so cell() and apply() clear what an earlier case left on it before they read
// or set anything.
class AdoRoundTrip : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so this
        // override has to check for it before running SQL.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The column types come from the fixture's helpers rather than being written into the
        // statement. The two names with a space make the clauses bracket the field, as in [Visitor
        // Name].
        exec(QStringLiteral("CREATE TABLE Visits (VisitID %1, \"Visitor Name\" %2, Code %2, DateIn %3, TimeIn %3, "
                            "Active %4, Qty %5, HostName %2, \"Expires At\" %3)")
                 .arg(longInt() + QStringLiteral(" PRIMARY KEY"), text(), dateTime(), yesNo(), number()));
        // Doubled quotes are SQL escapes: row 1 holds O'Hara and row 5 holds It''s with two
        // apostrophes. Times sit on 1899-12-30, day zero of an OLE date, so they carry no day of
        // their own. Row 4 is Null in five columns and row 3 in HostName, which shows how
        // comparisons treat Null. The expected ids in the tests depend on these values.
        exec(QStringLiteral(
            "INSERT INTO Visits VALUES "
            "(1, 'O''Hara', '0042', '2003-03-05 00:00:00', '1899-12-30 14:30:00', -1, 1234, 'Smith', '2003-03-05 10:15:00'), "
            "(2, 'Mary Smith', '42', '2003-03-05 00:00:00', '1899-12-30 09:00:00', 0, 1.5, 'Smithers', '2003-03-05 23:59:59'), "
            "(3, 'Bob', '&H1F', '2003-03-06 00:00:00', '1899-12-30 14:30:00', -1, 12, NULL, '2003-03-06 00:00:00'), "
            "(4, 'Ann', NULL, NULL, NULL, 0, NULL, 'Jones', NULL), "
            "(5, 'It''''s', '1,234', '2024-01-01 00:00:00', '1899-12-30 17:00:00', -1, 1234.5, 'Asmith', '2024-01-01 00:00:01')"));
        rs = std::make_shared<ado::Recordset>();
        rs->open(QStringLiteral("SELECT * FROM Visits ORDER BY VisitID"), openConnection(), ado::adOpenKeyset,
                 ado::adLockReadOnly);
        // From here on filters, sorts and finds work on the rows the recordset already holds; no
        // test goes back to the database for them.
        rs->disconnect();
        closeSetupConnection();
    }

    // The value the grid shows in a cell (Null for an empty one).
    Value cell(int id, const QString& field)
    {
        // The previous case's filter may hide the wanted row, so it goes first. The search is by
        // id, so a leftover sort does no harm.
        rs->setFilter(Value(QString()));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            if (vb::CLng(rs->value(QStringLiteral("VisitID"))) == id)
                return rs->value(field);
        // A non-fatal failure: the Null returned below lets the remaining cases still run.
        ADD_FAILURE() << "no row " << id;
        return Value::null();
    }

    // Ids in the recordset's current order, so a sort case checks the sequence and not just the
    // set. The walk leaves the cursor past the last row.
    Ids shown()
    {
        Ids out;
        // In ADO, MoveFirst on an empty recordset raises an error, so a filter that matches
        // nothing must return before the loop.
        if (rs->recordCount() == 0)
            return out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out.push_back(vb::CLng(rs->value(QStringLiteral("VisitID"))));
        return out;
    }

    // What the main window does with each signal's clause.
    Ids apply(const FilterEvents::Event& e)
    {
        rs->setFilter(Value(QString()));
        rs->setSort(QString());
        const QString clause = mdlText(e.clause);
        if (e.name == QLatin1String("Find")) {
            // Find searches onward from the current row, and cell() or shown() may have left the
            // cursor anywhere.
            rs->moveFirst();
            rs->find(clause);
            // Reaching the end means no match, giving an empty list; otherwise the result is the
            // single row the cursor stopped on.
            return rs->eof() ? Ids{} : Ids{vb::CLng(rs->value(QStringLiteral("VisitID")))};
        }
        // The prefix covers both SortAscending and SortDescending; the direction is already in the
        // clause, as in "VisitID DESC".
        if (e.name.startsWith(QLatin1String("Sort"))) {
            rs->setSort(clause);
            return shown();
        }
        rs->setFilter(Value(QStringLiteral("(") + clause + QStringLiteral(")")));
        return shown();
    }

    // A clause that is not a string becomes empty text.
    static QString mdlText(const Value& v) { return v.isString() ? v.stringValue() : QString(); }

    // One menu choice and its expected outcome. An empty comparison means no dialog answer is
    // queued, so Filter For and Find cases must name one. The char pointers are not copied, so
    // their text has to outlive the run() call.
    struct Case {
        const char* field;
        int row;                // the right-clicked row, 0 for none
        QString item;
        const char* comparison; // the dialog's comparison, for Filter For and Find
        const char* typed;
        const char* clause;
        Ids rows;               // the rows shown (Find: the row it moves to)
    };

    void run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            const QString field = QString::fromUtf8(c.field);
            SCOPED_TRACE((c.item + QStringLiteral(" ") + field + QStringLiteral(" ") + QString::fromUtf8(c.typed))
                             .toStdString());
            // Row 0 stands for no cell, and the menu then gets Null as its value.
            const Value value = c.row ? cell(c.row, field) : Value::null();
            // A new object and event log per case, so that only() counts just the signal this case
            // raised.
            WyFilters filters;
            filters.setClauseStyle(enmWyFiltClause4ADO);
            FilterEvents events(filters);
            chooseFromMenu(filters, prompts, Value(field), value, c.item, QString::fromLatin1(c.comparison),
                           QString::fromUtf8(c.typed));
            const FilterEvents::Event e = events.only();
            EXPECT_EQ(e.clause, Value(QString::fromUtf8(c.clause)));
            try {
                EXPECT_EQ(apply(e), c.rows);
            } catch (const vb::RuntimeError& error) {
                // Catching the error here charges it to the traced case and lets the loop go on to
                // the next.
                ADD_FAILURE() << "the recordset refused the clause: " << error.what();
            }
        }
    }

    // Day comes before month and the comma groups digits: "5/3/2003" reads as 5 March and "1,234"
    // as 1234.
    vb::ScopedRegionalLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    ui::PromptRecorder prompts;
    std::shared_ptr<ado::Recordset> rs;
};

const QString kBySelection = QStringLiteral("Filter By Selection");
const QString kExcluding = QStringLiteral("Filter Excluding Selection");
const QString kFilterFor = QStringLiteral("Filter For...");
const QString kFind = QStringLiteral("Find...");

// The right-clicked value decides the form of the clause. Row 1 expires at 10:15, so its clause
// spans 5 March up to but not including 6 March and also takes row 2 at 23:59:59. Row 3 expires at
// midnight, so a plain equality is enough. Excluding a day turns the range into two outer halves
// joined by OR, and row 4 stays out because its value is Null. Sorting HostName upward puts the
// Null of row 3 first.
TEST_P(AdoRoundTrip, RightClickedCells)
{
    run({
        {"VisitID", 2, kBySelection, "", "", "VisitID=2", {2}},
        {"Visitor Name", 1, kBySelection, "", "", "[Visitor Name]='O''Hara'", {1}},
        {"Visitor Name", 5, kBySelection, "", "", "[Visitor Name]='It''''s'", {5}},
        // Texts that read as numbers stay as written and compare as written.
        {"Code", 1, kBySelection, "", "", "Code=0042", {1}},
        {"Code", 3, kBySelection, "", "", "Code=&H1F", {3}},
        {"Code", 5, kBySelection, "", "", "Code=1,234", {5}},
        {"Code", 4, kBySelection, "", "", "Code = Null", {4}},
        {"Code", 4, kExcluding, "", "", "Code <> Null", {1, 2, 3, 5}},
        {"DateIn", 1, kBySelection, "", "", "DateIn=#5/Mar/2003#", {1, 2}},
        {"TimeIn", 1, kBySelection, "", "", "TimeIn=#14:30:00#", {1, 3}},
        {"Active", 1, kBySelection, "", "", "Active=True", {1, 3, 5}},
        {"Active", 2, kBySelection, "", "", "Active=False", {2, 4}},
        {"Active", 1, kExcluding, "", "", "Active<>True", {2, 4}},
        {"Qty", 2, kBySelection, "", "", "Qty=1.5", {2}},
        // A Null matches only the Null tests.
        {"Qty", 1, kExcluding, "", "", "Qty<>1234", {2, 3, 5}},
        {"HostName", 1, kExcluding, "", "", "HostName<>'Smith'", {2, 4, 5}},
        {"VisitID", 3, QStringLiteral("Sort Descending"), "", "", "VisitID DESC", {5, 4, 3, 2, 1}},
        {"HostName", 1, QStringLiteral("Sort Ascending"), "", "", "HostName", {3, 5, 4, 1, 2}},
        // A date with a time filters to its day, finding its own row.
        {"Expires At", 1, kBySelection, "", "", "([Expires At]>=#5/Mar/2003# AND [Expires At]<#6/Mar/2003#)", {1, 2}},
        {"Expires At", 2, kBySelection, "", "", "([Expires At]>=#5/Mar/2003# AND [Expires At]<#6/Mar/2003#)", {1, 2}},
        {"Expires At", 5, kBySelection, "", "", "([Expires At]>=#1/Jan/2024# AND [Expires At]<#2/Jan/2024#)", {5}},
        {"Expires At", 3, kBySelection, "", "", "[Expires At]=#6/Mar/2003#", {3}},
        {"Expires At", 1, kExcluding, "", "", "([Expires At]<#5/Mar/2003# OR [Expires At]>=#6/Mar/2003#)", {3, 5}},
        {"Expires At", 4, kBySelection, "", "", "[Expires At] = Null", {4}},
    });
}

// With no cell clicked, the typed text alone sets the literal: 12 stays bare, K is quoted, and
// 6/3/2003 becomes #6/Mar/2003#. Qty>1,234 leaves out row 1, which is exactly 1234, and keeps row
// 5 with 1234.5. A time typed after a date is dropped, so "5/3/2003 18:00" finds both rows of that
// day. LIKE ignores case: "smith" finds Smith, Smithers and Asmith.
TEST_P(AdoRoundTrip, TypedComparisons)
{
    run({
        {"Qty", 0, kFilterFor, "Greater Than", "1,234", "Qty>1,234", {5}},
        {"Qty", 0, kFilterFor, "Less than or equal to", "12", "Qty<=12", {2, 3}},
        {"Qty", 0, kFilterFor, "Equals", "&HC", "Qty=&HC", {3}},
        {"Qty", 0, kFilterFor, "Not Equal", " 12 ", "Qty<> 12 ", {1, 2, 5}},
        {"HostName", 0, kFilterFor, "Contains", "smith", "HostName LIKE '%smith%'", {1, 2, 5}},
        {"HostName", 0, kFilterFor, "Begins With", "Smith", "HostName LIKE 'Smith%'", {1, 2}},
        {"HostName", 0, kFilterFor, "Is Blank", "", "HostName = Null", {3}},
        {"HostName", 0, kFilterFor, "Is Not Blank", "", "HostName <> Null", {1, 2, 4, 5}},
        {"HostName", 0, kFilterFor, "Less Than", "K", "HostName<'K'", {4, 5}},
        {"DateIn", 0, kFilterFor, "Greater Than or Equal to", "6/3/2003", "DateIn>=#6/Mar/2003#", {3, 5}},
        {"DateIn", 0, kFilterFor, "Equals", "5/3/2003 18:00", "DateIn=#5/Mar/2003#", {1, 2}},
        {"TimeIn", 0, kFilterFor, "Less Than", "12:00", "TimeIn<#12:00:00#", {2}},
        {"Visitor Name", 0, kFilterFor, "Equals", "O'Hara", "[Visitor Name]='O''Hara'", {1}},
        {"Visitor Name", 0, kFilterFor, "Contains", "'", "[Visitor Name] LIKE '%''%'", {1, 5}},
        {"Active", 0, kFilterFor, "Equals", "True", "Active='True'", {1, 3, 5}},
        {"Code", 0, kFilterFor, "Equals", "42", "Code=42", {2}},
        {"HostName", 0, kFind, "Begins With", "Jo", "HostName LIKE 'Jo%'", {4}},
        {"HostName", 0, kFind, "Equals", "Nobody", "HostName='Nobody'", {}},
    });
}

// On a desk with a decimal comma the clause carries the regional form, and
// the recordset reads it the same way.
TEST_P(AdoRoundTrip, RegionalNumbers)
{
    // Takes over from the fixture's English locale: 1.5 is now written "1,5", and "1.234,5" reads
    // as 1234.5.
    vb::ScopedRegionalLocale german(QLocale(QLocale::German, QLocale::Germany));
    run({
        {"Qty", 2, kBySelection, "", "", "Qty=1,5", {2}},
        {"Qty", 5, kExcluding, "", "", "Qty<>1234,5", {1, 2, 3}},
        {"Qty", 0, kFilterFor, "Equals", "1.234,5", "Qty=1.234,5", {5}},
        {"Qty", 0, kFilterFor, "Greater Than or Equal to", "1234,5", "Qty>=1234,5", {5}},
        {"Qty", 0, kFilterFor, "Less Than", "2", "Qty<2", {2}},
    });
    const QLocale french(QLocale::French, QLocale::France);
    vb::ScopedRegionalLocale regional(french);
    // The French group separator is a kind of space that differs between Qt's locale data
    // versions, so it is asked for rather than typed in.
    const std::string grouped = (QStringLiteral("1") + french.groupSeparator() + QStringLiteral("234,5")).toStdString();
    const std::string clause = "Qty='" + grouped + "'";
    // Here the grouped number is expected in quotes and must still match 1234.5 in row 5. Both
    // strings are locals that live past the call, which keeps the c_str() pointers valid.
    run({{"Qty", 0, kFilterFor, "Equals", grouped.c_str(), clause.c_str(), {5}}});
}

// Whatever the operator types, every comparison the ADO style offers gives
// a clause the recordset takes.
TEST_P(AdoRoundTrip, EveryOfferedComparisonIsAccepted)
{
    const char* comparisons[] = {"Equals", "Not Equal", "Less Than", "Less than or equal to", "Greater Than",
                                 "Greater Than or Equal to", "Contains", "Begins With", "Is Blank", "Is Not Blank"};
    // Texts chosen to collide with clause syntax: quotes, wildcards, brackets, the date mark, an
    // open parenthesis and keywords, next to numbers, dates and times. With ten comparisons they
    // make 190 clauses.
    const char* typed[] = {"Smi", "O'Hara", "It''s", "0042", "1,234", "1e3", "&H1F", "12:30", "5/3/2003",
                           "True", "%", "a*b", " 12 ", "[x]", "#", "a\"b", "(", "x OR 1=1", "Null"};
    for (const char* comparison : comparisons) {
        for (const char* value : typed) {
            SCOPED_TRACE(std::string(comparison) + " " + value);
            WyFilters filters;
            filters.setClauseStyle(enmWyFiltClause4ADO);
            FilterEvents events(filters);
            chooseFromMenu(filters, prompts, Value("HostName"), Value::null(), kFilterFor,
                           QString::fromLatin1(comparison), QString::fromLatin1(value));
            const QString clause = mdlText(events.only().clause);
            // Only acceptance is checked here, not the rows. The parentheses match what apply()
            // adds, so the clause is tried in the same form.
            EXPECT_NO_THROW(rs->setFilter(Value(QStringLiteral("(") + clause + QStringLiteral(")")))) << clause.toStdString();
            // A typed value never escapes its literal: no row but the ones it names.
            if (QLatin1String(comparison) == QLatin1String("Equals") && QLatin1String(value) == QLatin1String("x OR 1=1")) {
                // No HostName holds this text, so as a quoted literal it matches nothing; read as
                // an expression, 1=1 would let rows through.
                EXPECT_EQ(shown(), Ids{});
            }
        }
    }
}

// TEST_P bodies do not run until their suite is instantiated with parameters, so the four tests
// above depend on this line.
GANTRO_DB_TEST_ENGINES(AdoRoundTrip);

} // namespace
