// The search criteria and their rows on the search dialog: the collection
// (add, look-up, remove), the setters and their errors, the value of each
// entry type, the condition each criterion text gives (text and bound
// values), the collection's join and its reports, and the criterion slots.

#include "UI/WyDialogs/WyDialogs2x.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/UI/WyDialogs/WyDialogsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using vb::Value;

namespace {

// Drives search criteria through a real form and checks what comes back: results, raised errors,
// the text in the boxes, and conditions with their bound values. Most tests share one fixture,
// where a criterion added at a position takes over a row of label, text box and button. Its value
// is read from that box, so a test types or writes text and then asks the criterion or the whole
// collection for its condition. Errors are caught and compared by number, description and source,
// while boxes shown to the user are counted by a recorder. The last test needs no form and reads
// the class table.
const long kInvalid = -2147221499;        // 0x80040005
const long kNotImplemented = -2147221436; // 0x80040044
const QString kCriteriaSource = QStringLiteral("WyDialogsDLL::SuperSearch.Criteria");
const QString kCriterionSource = QStringLiteral("WyDialogsDLL::SuperSearch.Criterion");
const QString kDialogSource = QStringLiteral("WyDialogsDLL::SuperSearch.Dialog");

// The error a call raises (number 0 when it raises none).
vb::RuntimeError raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::RuntimeError& e) {
        // The error is returned as a copy, so callers can check its fields after the handler has
        // ended. An exception of another type is not caught here and fails the test that made the
        // call.
        return e;
    }
    return vb::RuntimeError();
}

// Compares all three parts exactly and goes on after a mismatch, so one run shows each part that
// differs. The last argument names the case, which matters when the call sits in a loop over a
// table.
void expectError(const vb::RuntimeError& e, long number, const QString& description, const QString& source,
                 const char* what)
{
    EXPECT_EQ(e.number, number) << what;
    EXPECT_EQ(e.description, description) << what;
    EXPECT_EQ(e.source, source) << what;
}

// Each test gets a new fixture, so rows and criteria do not carry over between tests. Members are
// built in the order declared and destroyed in reverse: the locale and the recorder are in place
// before the form exists and outlive it.
class SearchCriteria : public ::testing::Test {
protected:
    // The date texts in these tests depend on this locale putting the day first: "5/3/2003" is 5
    // March, and a date value is shown as "05/03/2003".
    vb::ScopedRegionalLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    ui::PromptRecorder prompts;
    CriteriaOnForm f;
    // Refers into the member above, so it must stay declared after it.
    SSCriteria& criteria = f.criteria;
};

TEST_F(SearchCriteria, AddItemAndRemoveByNameAndPlace)
{
    // The name is stored trimmed: the look-ups below read back "Town" without the spaces.
    EXPECT_TRUE(criteria.Add(QStringLiteral(" Town "), 0, wySSTextGeneral));
    EXPECT_EQ(criteria.Parent(), &f.rows);

    // The entries run in order and build on each other. "TOWN" and "town" are refused as repeats
    // of "Town", blank names are refused, and positions 8 and -1 lie outside 0 to 7. "Qty" then
    // succeeds at 1, which shows that its two refused attempts left no name behind.
    struct AddCase {
        const char* name;
        qint16 position;
        bool added;
    } adds[] = {
        {"TOWN", 1, false}, {"town", 1, false}, {"", 1, false}, {"   ", 1, false},
        {"Qty", 8, false},  {"Qty", -1, false}, {"Qty", 1, true}, {"1", 2, true},
    };
    for (const AddCase& a : adds)
        EXPECT_EQ(criteria.Add(QString::fromUtf8(a.name), a.position, wySSTextGeneral), a.added)
            << "'" << a.name << "' at " << a.position;
    // Town, Qty and the criterion named "1" are the three that were accepted.
    EXPECT_EQ(criteria.Count(), 3);
    // Position 8 must not be pulled back to the last row, which has index 7.
    EXPECT_FALSE(f.form.txtCriterion(7)->isVisibleTo(&f.form)) << "a refused position places nothing";

    // Look-ups: a number by place, a text of digits by name, other texts
    // trimmed and without regard to case.
    EXPECT_EQ(criteria.Item(Value(QStringLiteral("town")))->Name(), QStringLiteral("Town"));
    EXPECT_EQ(criteria.Item(Value(QStringLiteral("  TOWN ")))->Name(), QStringLiteral("Town"));
    // Places count from 1 in the order added, unlike row positions, which count from 0. A Double
    // such as 2.0 counts as a number too.
    EXPECT_EQ(criteria.Item(Value(1))->Name(), QStringLiteral("Town"));
    EXPECT_EQ(criteria.Item(Value(2.0))->Name(), QStringLiteral("Qty"));
    // The type of the index decides the look-up: the number 1 gives the first criterion, Town,
    // while the text "1" gives the criterion of that name, which is third.
    EXPECT_EQ(criteria.Item(Value(QStringLiteral("1")))->Name(), QStringLiteral("1"));
    EXPECT_EQ(criteria(Value(3))->Name(), QStringLiteral("1"));
    EXPECT_EQ(criteria.Item(Value(1))->Parent(), &f.rows);

    // The description quotes the index as it was passed, so " nowhere " keeps its spaces although
    // the look-up trims. With three criteria, 0 and 4 lie just outside the valid places. The text
    // "2" fails because it is taken as a name, and an empty Value is quoted as nothing.
    struct Missing {
        Value index;
        const char* description;
    } missing[] = {
        {Value("Nowhere"), "Criterion 'Nowhere' not found"},
        {Value(" nowhere "), "Criterion ' nowhere ' not found"},
        {Value(0), "Criterion '0' not found"},
        {Value(4), "Criterion '4' not found"},
        {Value("2"), "Criterion '2' not found"},
        {Value(), "Criterion '' not found"},
    };
    for (const Missing& m : missing)
        expectError(raised([&] { criteria.Item(m.index); }), kInvalid, QString::fromUtf8(m.description),
                    kCriteriaSource, m.description);

    // Removing: trimmed, case ignored; an unknown name does nothing.
    const auto town = criteria.Item(Value("Town"));
    criteria.Remove(QStringLiteral(" TOWN "));
    criteria.Remove(QStringLiteral("Nothing"));
    EXPECT_EQ(criteria.Count(), 2);
    // The pointer taken before the removal keeps the object alive, so its detached state can be
    // read: no parent, no slot position, and its former row hidden.
    EXPECT_EQ(town->Parent(), nullptr);
    EXPECT_EQ(town->Slot().Position, -1);
    EXPECT_FALSE(f.form.txtCriterion(0)->isVisibleTo(&f.form));

    // A criterion held after its removal has no owner: its value and the
    // setters that need the owner fail; plain stores still work.
    EXPECT_EQ(raised([&] { town->Value(); }).number, 91);
    // 91 is the Visual Basic error for an object variable that is not set. Setting a caption has
    // to reach the label through the owner, whereas the description on the next line is only
    // stored.
    EXPECT_EQ(raised([&] { town->setCaption(QStringLiteral("Town:")); }).number, 91);
    EXPECT_EQ(raised([&] { town->setDesc(QStringLiteral("The town")); }).number, 0);

    criteria.RemoveAll();
    EXPECT_EQ(criteria.Count(), 0);
    // Removing everything must also free the rows, including those of criteria that were still
    // placed.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(f.form.criterionRowInUse(i)) << i;
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_F(SearchCriteria, ThePlacementsErrorReachesTheCallerAndLeavesTheCriterionWithoutARow)
{
    f.typed(QStringLiteral("Town"), 0, wySSTextGeneral, QStringLiteral("Lon*"));
    // The error is raised when the criterion is already in the collection, so the count below is 2
    // and "Again" can be looked up. A caller that catches the error still has this criterion,
    // without a row, until it is removed.
    expectError(raised([&] { criteria.Add(QStringLiteral("Again"), 0, wySSTextGeneral); }), kInvalid,
                QStringLiteral("Already Used!"), kDialogSource, "position in use");
    ASSERT_EQ(criteria.Count(), 2);
    const auto again = criteria.Item(Value("Again"));
    EXPECT_EQ(again->Slot().Kind, 0);
    EXPECT_EQ(again->Slot().Position, -1);
    // Null is not the same as an empty box. An empty box gives an empty string, which a join skips
    // without a word, while Null makes the condition fail with error 94.
    EXPECT_TRUE(again->Value().isNull());
    EXPECT_EQ(again->Parent(), &f.rows);
    EXPECT_EQ(f.form.txtCriterion(0)->text(), QStringLiteral("Lon*")) << "the row stays the first criterion's";

    // From then on every join reports the invalid use of Null in its box and
    // goes on with the other criteria.
    for (int run = 0; run < 2; ++run) {
        // The collection catches the failure of "Again", shows a box and still returns Town's
        // condition. The second run shows that the report is repeated and not given just once.
        const SSWhere where = criteria.SQLWhere();
        EXPECT_EQ(where.text, QStringLiteral("(Town LIKE ? ESCAPE '\\')"));
        EXPECT_EQ(boundTexts(where.values), QStringList{"String:Lon%"});
    }
    // One failing criterion in each of two joins gives two boxes, and index 1 is the box from the
    // second join.
    ASSERT_EQ(prompts.count(), 2u);
    const ui::PromptRecord& box = prompts.records().at(1);
    EXPECT_EQ(box.title, QStringLiteral("WyDialogsDLL::SuperSearch.Criteria-SQLWhereClause"));
    // Only these fragments are required, so the rest of the report may change without breaking the
    // test.
    EXPECT_TRUE(box.text.contains(QStringLiteral("Doing=<Get Value>"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("Error Number=<94>"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("Description=<Invalid use of Null>"))) << box.text.toStdString();

    // Its own clause fails the same way.
    EXPECT_EQ(raised([&] { again->SQLWhereClause(); }).number, 94);
    // Writing its value changes nothing anywhere.
    again->setValue(Value("x"));
    EXPECT_EQ(f.form.txtCriterion(0)->text(), QStringLiteral("Lon*"));
}

TEST_F(SearchCriteria, SettersRefuseWithTheirDescriptions)
{
    criteria.Add(QStringLiteral("Gen"), 0, wySSTextGeneral);
    criteria.Add(QStringLiteral("Num"), 1, wySSTextNumeric);
    criteria.Add(QStringLiteral("Day"), 2, wySSTextDate);
    // In spite of the error the Combo criterion stays in the collection, and the look-up of "List"
    // below relies on that. It is the one criterion here with a type that takes a record source.
    EXPECT_EQ(raised([&] { criteria.Add(QStringLiteral("List"), 3, wySSCombo); }).number, kNotImplemented);
    auto gen = criteria.Item(Value("Gen")), num = criteria.Item(Value("Num")), day = criteria.Item(Value("Day")),
         list = criteria.Item(Value("List"));

    // Each entry pairs a criterion with a function that calls one setter, so a single loop can
    // cover setters with different names. The whole text has to convert: "5 apples" is not
    // numeric, and "32/1/2003" is not a date.
    struct Case {
        std::shared_ptr<SSCriterion> criterion;
        std::function<void(SSCriterion&)> set;
        const char* description;
    } cases[] = {
        {gen, [](SSCriterion& c) { c.setFieldName(QString()); }, "Illegal 'FieldName'"},
        {gen, [](SSCriterion& c) { c.setCaption(QString()); }, "Illegal 'Caption'"},
        {gen, [](SSCriterion& c) { c.setRangeLow(Value(1)); }, "Cannot set 'RangeLow' for entry type 'Text.General'"},
        {list, [](SSCriterion& c) { c.setRangeHigh(Value(1)); }, "Cannot set 'RangeHigh' for entry type 'Combo'"},
        {num, [](SSCriterion& c) { c.setRangeLow(Value("abc")); },
         "Illegal 'RangeLow': Not numeric for 'Text.Numeric'"},
        {num, [](SSCriterion& c) { c.setRangeHigh(Value("1/1/2003")); },
         "Illegal 'RangeHigh': Not numeric for 'Text.Numeric'"},
        {day, [](SSCriterion& c) { c.setRangeLow(Value("soon")); }, "Illegal 'RangeLow': Not a date for 'Text.Date'"},
        {day, [](SSCriterion& c) { c.setRangeHigh(Value("32/1/2003")); },
         "Illegal 'RangeHigh': Not a date for 'Text.Date'"},
        {gen, [](SSCriterion& c) { c.setRecordSource(Value("SELECT 1")); },
         "Cannot set 'RecordSource' when not of entry type 'Combo'"},
        {num, [](SSCriterion& c) { c.setValue(Value("abc")); }, "Illegal 'Value': Not numeric for 'Text.Numeric'"},
        {num, [](SSCriterion& c) { c.setValue(Value("5 apples")); }, "Illegal 'Value': Not numeric for 'Text.Numeric'"},
        {day, [](SSCriterion& c) { c.setValue(Value("abc")); }, "Illegal 'Value': Not a date for 'Text.Date'"},
    };
    for (const Case& c : cases)
        expectError(raised([&] { c.set(*c.criterion); }), kInvalid, QString::fromUtf8(c.description),
                    kCriterionSource, c.description);
    // Position 1 belongs to "Num", whose refused values "abc" and "5 apples" must not have reached
    // the box.
    EXPECT_EQ(f.form.txtCriterion(1)->text(), QString()) << "a refused value is not written";

    // What the setters keep.
    gen->setFieldName(QStringLiteral(" Companies.Town "));
    // A field name keeps its spaces, unlike a criterion's name, which is trimmed when added.
    EXPECT_EQ(gen->FieldName(), QStringLiteral(" Companies.Town "));
    // Until they are set, the field name and the description both read back as the criterion's
    // name.
    EXPECT_EQ(num->FieldName(), QStringLiteral("Num"));
    EXPECT_EQ(gen->Desc(), QStringLiteral("Gen"));
    gen->setDesc(QStringLiteral("Town of the company"));
    EXPECT_EQ(gen->Desc(), QStringLiteral("Town of the company"));
    day->setRangeLow(Value("5/3/2003"));
    // For a date criterion the text is converted, so the bound reads back as a date, with month 3
    // because the day comes first.
    EXPECT_TRUE(day->RangeLow().isDate());
    EXPECT_EQ(vb::Month(day->RangeLow().dateValue()), 3);
    num->setRangeHigh(Value("12"));
    EXPECT_EQ(num->RangeHigh(), Value("12"));
    // The refused write in the table above stored nothing, so the bound is still Null.
    EXPECT_TRUE(gen->RangeLow().isNull());
    list->setRecordSource(Value("SELECT Town FROM Towns"));
    EXPECT_EQ(list->RecordSource(), Value("SELECT Town FROM Towns"));
    EXPECT_EQ(list->EntryType(), wySSCombo);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_F(SearchCriteria, ValueOfEachEntryTypeIsTheTextOfItsBox)
{
    criteria.Add(QStringLiteral("Gen"), 0, wySSTextGeneral);
    criteria.Add(QStringLiteral("Num"), 1, wySSTextNumeric);
    criteria.Add(QStringLiteral("Day"), 2, wySSTextDate);
    // Written text is kept as it stands, spaces and leading zeros included, while a date value is
    // formatted by the locale. Null empties the box. ">= 100" is refused by the numeric setter, so
    // its box is expected to be empty.
    struct Case {
        const char* name;
        int position;
        Value written;
        const char* shown;
    } cases[] = {
        {"Gen", 0, Value(""), ""},           {"Num", 1, Value(""), ""},
        {"Day", 2, Value(""), ""},           {"Gen", 0, Value("O'Br*"), "O'Br*"},
        {"Gen", 0, Value::null(), ""},       {"Num", 1, Value(" 0042 "), " 0042 "},
        {"Num", 1, Value(1.5), "1.5"},       {"Num", 1, Value(">= 100"), ""},
        {"Day", 2, Value("5/3/2003"), "5/3/2003"}, {"Day", 2, Value("12:30"), "12:30"},
        {"Day", 2, Value(vb::makeDate(2003, 3, 5)), "05/03/2003"},
    };
    for (const Case& c : cases) {
        auto criterion = criteria.Item(Value(c.name));
        // Without this a refused write would leave the text of an earlier case. The numeric box
        // would still show "1.5" when ">= 100" is tried.
        f.form.txtCriterion(c.position)->clear();
        try {
            // An error is swallowed on purpose, as the check is what the box holds afterwards,
            // whether the value was taken or refused.
            criterion->setValue(c.written);
        } catch (const vb::RuntimeError&) {
        }
        EXPECT_EQ(f.form.txtCriterion(c.position)->text(), QString::fromUtf8(c.shown)) << c.name << " " << c.shown;
        const Value read = criterion->Value();
        // Reading gives text for each type, even when a number, a date or Null was written.
        EXPECT_TRUE(read.isString()) << c.name;
        EXPECT_EQ(read.stringValue(), QString::fromUtf8(c.shown)) << c.name;
    }
}

// The condition of one criterion: its text with "?" places and its values
// typed by the entry type.
TEST_F(SearchCriteria, ConditionTable)
{
    // The doubled backslash is one character in the string, so the SQL names a single backslash as
    // the escape character.
    const QString like = QStringLiteral(" LIKE ? ESCAPE '\\'");
    // An operator in front is split off, but "=5" stays whole as a value. A wildcard gives LIKE,
    // where "*" becomes "%" and "#" becomes "_". Each negated set becomes "_" plus one NOT LIKE
    // with its letter in that place: "[!a][!b]*" gives "__%", then "a_%" and "_b%". A backslash is
    // doubled only for LIKE. A Between that lacks a bound gives no condition.
    struct Case {
        SuperSearchCriteriaTypeConstants type;
        const char* name;
        const char* typed;
        QString text;
        // The values in the order of their "?" marks, written as type and text. The type follows
        // the entry type and the content: "0042" is Long 42 for a numeric criterion but stays a
        // string for a general one, while "5/3/2003" is bound as a date even there. A date loses
        // its time of day, and a time alone falls on 1899-12-30, day zero of Visual Basic dates.
        QStringList values;
    } cases[] = {
        {wySSTextGeneral, "Town", "Lon*", "(Town" + like + ")", {"String:Lon%"}},
        {wySSTextGeneral, "Town", "O'Br%", "(Town" + like + ")", {"String:O'Br%"}},
        {wySSTextGeneral, "Town", "@BLANK", "(Town IS NULL)", {}},
        {wySSTextGeneral, "Town", "null", "(Town IS NULL)", {}},
        {wySSTextGeneral, "Town", "NOT NULL", "(Town IS NOT NULL)", {}},
        {wySSTextGeneral, "Town", "@notblank", "(Town IS NOT NULL)", {}},
        {wySSTextGeneral, "Town", "IS NULL", "(Town=?)", {"String:IS NULL"}},
        {wySSTextGeneral, "Town", " NULL", "(Town=?)", {"String: NULL"}},
        {wySSTextNumeric, "Qty", ">= 100", "(Qty>=?)", {"Long:100"}},
        {wySSTextNumeric, "Qty", "> = 5", "(Qty>=?)", {"Long:5"}},
        {wySSTextNumeric, "Qty", "<>1.5", "(Qty<>?)", {"Double:1.5"}},
        {wySSTextGeneral, "Town", "=5", "(Town=?)", {"String:=5"}},
        {wySSTextNumeric, "Qty", "5", "(Qty=?)", {"Long:5"}},
        {wySSTextNumeric, "Qty", "0042", "(Qty=?)", {"Long:42"}},
        {wySSTextNumeric, "Qty", "&H1F", "(Qty=?)", {"Long:31"}},
        {wySSTextNumeric, "Qty", "1e3", "(Qty=?)", {"Long:1000"}},
        {wySSTextNumeric, "Qty", "many", "(Qty=?)", {"String:many"}},
        {wySSTextGeneral, "Town", "0042", "(Town=?)", {"String:0042"}},
        {wySSTextGeneral, "Town", "&H1F", "(Town=?)", {"String:&H1F"}},
        {wySSTextNumeric, "Qty", "Between 1 And 10", "(Qty Between ? And ?)", {"Long:1", "Long:10"}},
        {wySSTextGeneral, "Town", "Between a And m", "(Town Between ? And ?)", {"String:a", "String:m"}},
        {wySSTextGeneral, "Town", "between  a and m ", "(Town Between ? And ?)", {"String: a", "String:m "}},
        {wySSTextNumeric, "Qty", "Between 1 And", "", {}},
        {wySSTextNumeric, "Qty", "Between 1 And ", "", {}},
        {wySSTextNumeric, "Qty", "between 1 AND", "", {}},
        {wySSTextNumeric, "Qty", "Between  And 5", "", {}},
        {wySSTextDate, "Seen", "5/3/2003", "(Seen=?)", {"Date:2003-03-05 00:00:00"}},
        {wySSTextDate, "Seen", "5/3/2003 10:15", "(Seen=?)", {"Date:2003-03-05 00:00:00"}},
        {wySSTextDate, "Seen", "12:30", "(Seen=?)", {"Date:1899-12-30 12:30:00"}},
        {wySSTextDate, "Seen", ">5/3/2003", "(Seen>?)", {"Date:2003-03-05 00:00:00"}},
        {wySSTextDate, "Seen", "Between 5/3/2003 And 6/3/2003", "(Seen Between ? And ?)",
         {"Date:2003-03-05 00:00:00", "Date:2003-03-06 00:00:00"}},
        {wySSTextGeneral, "Town", "5/3/2003", "(Town=?)", {"Date:2003-03-05 00:00:00"}},
        {wySSTextGeneral, "Town", "12", "(Town=?)", {"String:12"}},
        {wySSTextGeneral, "Town", "[a][*][b]*", "(Town" + like + ")", {"String:a*b%"}},
        {wySSTextGeneral, "Town", "[!a][!b]*", "(Town" + like + " AND NOT Town" + like + " AND NOT Town" + like + ")",
         {"String:__%", "String:a_%", "String:_b%"}},
        {wySSTextGeneral, "Town", "*[!x][!y]", "(Town" + like + " AND NOT Town" + like + " AND NOT Town" + like + ")",
         {"String:%__", "String:%x_", "String:%_y"}},
        {wySSTextGeneral, "Town", "100%*", "(Town" + like + ")", {"String:100%%"}},
        {wySSTextGeneral, "Town", "a\\b*", "(Town" + like + ")", {"String:a\\\\b%"}},
        {wySSTextGeneral, "Town", "#1", "(Town" + like + ")", {"String:_1"}},
        {wySSTextGeneral, "Town", "<>Smith", "(Town<>?)", {"String:Smith"}},
        {wySSTextGeneral, "Town", "> Smith", "(Town>?)", {"String:Smith"}},
        {wySSTextGeneral, "Town", "<*", "(Town" + like + ")", {"String:<%"}},
        {wySSTextGeneral, "Town", "a\\b", "(Town=?)", {"String:a\\b"}},
        // Values are data: they reach the engine bound, as typed.
        {wySSTextGeneral, "Town", "x' OR 1=1 --", "(Town=?)", {"String:x' OR 1=1 --"}},
        {wySSTextGeneral, "Town", "a\\' OR 1=1 --", "(Town=?)", {"String:a\\' OR 1=1 --"}},
        {wySSTextGeneral, "Town", "\"Town\"", "(Town=?)", {"String:\"Town\""}},
        {wySSTextGeneral, "Town", "'; DROP TABLE Companies; --", "(Town=?)",
         {"String:'; DROP TABLE Companies; --"}},
        {wySSTextGeneral, "Town", "", "", {}},
    };
    for (const Case& c : cases) {
        // Each case needs its own form, because names and position 4 repeat and the fixture's
        // collection would refuse the second "Town".
        CriteriaOnForm one;
        // The text goes into the box as a user would type it. The setter would not do here, since
        // it refuses ">= 100" or "many" for a numeric criterion.
        const auto criterion = one.typed(QString::fromUtf8(c.name), 4, c.type, QString::fromUtf8(c.typed));
        const SSWhere where = criterion->SQLWhere();
        EXPECT_EQ(where.text, c.text) << c.typed;
        EXPECT_EQ(criterion->SQLWhereClause(), c.text) << c.typed;
        EXPECT_EQ(boundTexts(where.values), c.values) << c.typed;
        // Values are matched to marks by position alone, so the counts must agree. For "[!a][!b]*"
        // both are 3.
        EXPECT_EQ(where.text.count(QLatin1Char('?')), qsizetype(where.values.size())) << c.typed;
    }
    // Even an unfinished Between is passed over without a box.
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_F(SearchCriteria, FieldNamesAreTheHostsAndAnEmptyOneIsRefused)
{
    auto town = f.typed(QStringLiteral("Town"), 0, wySSTextGeneral, QStringLiteral("@BLANK"));
    EXPECT_EQ(town->SQLWhereClause(), QStringLiteral("(Town IS NULL)")) << "without a field name, the name";
    // The field name goes into the statement as given, with its table prefix. Only values are
    // bound, so this part of the text is the host's responsibility.
    town->setFieldName(QStringLiteral("c.CompTown"));
    EXPECT_EQ(town->SQLWhereClause(), QStringLiteral("(c.CompTown IS NULL)"));
    EXPECT_EQ(raised([&] { town->setFieldName(QString()); }).number, kInvalid);
    // A refused write leaves the earlier name in force.
    EXPECT_EQ(town->FieldName(), QStringLiteral("c.CompTown"));
}

TEST_F(SearchCriteria, CollectionJoinsFilledCriteriaInTheOrderAdded)
{
    EXPECT_EQ(criteria.SQLWhereClause(), QString()) << "no criteria";
    f.typed(QStringLiteral("Seen"), 5, wySSTextDate, QStringLiteral("5/3/2003"));
    f.typed(QStringLiteral("Town"), 0, wySSTextGeneral, QStringLiteral("Lon*"));
    f.typed(QStringLiteral("Qty"), 1, wySSTextNumeric, QString());
    f.typed(QStringLiteral("Range"), 2, wySSTextNumeric, QStringLiteral("Between 1 And"));
    f.typed(QStringLiteral("Code"), 3, wySSTextGeneral, QStringLiteral("[!a]*"));
    // Seen comes first although it sits at position 5, because the join follows the order of
    // adding and not the rows. The empty Qty and the unfinished Range drop out together with their
    // " AND ".
    const SSWhere where = criteria.SQLWhere();
    EXPECT_EQ(where.text, QStringLiteral("(Seen=?) AND (Town LIKE ? ESCAPE '\\') AND (Code LIKE ? ESCAPE '\\' AND NOT "
                                         "Code LIKE ? ESCAPE '\\')"));
    // The values run through the criteria in the same order as the marks: one for Seen, one for
    // Town and two for Code.
    EXPECT_EQ(boundTexts(where.values),
              (QStringList{"Date:2003-03-05 00:00:00", "String:Lon%", "String:_%", "String:a%"}));
    EXPECT_EQ(criteria.SQLWhereClause(), where.text);

    // Clearing the boxes directly is enough, because each join reads them afresh. Position 1 was
    // empty from the start.
    for (int i : {5, 0, 2, 3})
        f.form.txtCriterion(i)->clear();
    EXPECT_EQ(criteria.SQLWhere().text, QString());
    EXPECT_TRUE(criteria.SQLWhere().values.empty());
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_F(SearchCriteria, EightPositionsFillTwoColumnsAndANinthIsAlreadyUsed)
{
    // All measures are in twips. The second column lies 3780 to the right of the first, rows are
    // 525 apart and a box starts 210 below its label. Position 5 is column 1, row 2, so its box is
    // at 3885, 1365.
    const int left[2] = {105, 3885}, wizLeft[2] = {3255, 7035};
    const int labelTop[4] = {105, 630, 1155, 1680}, boxTop[4] = {315, 840, 1365, 1890};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(f.form.lblCriterion(i)->isVisibleTo(&f.form));
        EXPECT_EQ(f.form.lblCriterion(i)->text(), QStringLiteral("<Not Set>"));
        // The remainder cycles through type values 0, 1 and 2, and each of them must be accepted.
        ASSERT_TRUE(criteria.Add(QStringLiteral("C%1").arg(i), qint16(i), SuperSearchCriteriaTypeConstants(i % 3)));
        const int column = i % 2, row = i / 2;
        const QRect box = ui::twipsToPixels(left[column], boxTop[row], 3165, 285);
        EXPECT_EQ(f.form.txtCriterion(i)->geometry(), box) << i;
        EXPECT_EQ(f.form.cmdWiz(i)->geometry(), ui::twipsToPixels(wizLeft[column], boxTop[row], 435, 285)) << i;
        // Only the corner of the label is compared, since its size follows its text.
        EXPECT_EQ(f.form.lblCriterion(i)->pos(), ui::twipsToPixels(left[column], labelTop[row], 720, 195).topLeft());
        EXPECT_EQ(f.form.txtCriterion(i)->objectName(), QStringLiteral("txtCriterion_%1").arg(i));
        EXPECT_EQ(f.form.findChild<QPushButton*>(QStringLiteral("cmdWiz_%1").arg(i)), f.form.cmdWiz(i));
        EXPECT_EQ(f.form.cmdWiz(i)->toolTip(), QStringLiteral("Use to access the criterion Wizards"));
        for (QWidget* w : {static_cast<QWidget*>(f.form.lblCriterion(i)), static_cast<QWidget*>(f.form.txtCriterion(i)),
                           static_cast<QWidget*>(f.form.cmdWiz(i))})
            EXPECT_TRUE(w->isVisibleTo(&f.form)) << w->objectName().toStdString();
        // The tag marks a row as taken, and it is emptied again when the criterion is removed.
        EXPECT_EQ(f.form.txtCriterion(i)->property("Tag").toString(), QStringLiteral("USED"));
        // Place i + 1 belongs to position i here, because the criteria were added in row order.
        const CriterionSlot slot = criteria.Item(Value(i + 1))->Slot();
        EXPECT_EQ(slot.Kind, 1);
        EXPECT_EQ(slot.Position, i);
    }
    // Even positions on the left, the row by halves.
    EXPECT_LT(f.form.txtCriterion(0)->x(), f.form.txtCriterion(1)->x());
    EXPECT_EQ(f.form.txtCriterion(0)->y(), f.form.txtCriterion(1)->y());
    // Positions 5 and 6 fall in rows 2 and 3, so this pair also checks the step to the next row.
    EXPECT_LT(f.form.txtCriterion(5)->y(), f.form.txtCriterion(6)->y());

    expectError(raised([&] { criteria.Add(QStringLiteral("Ninth"), 3, wySSTextGeneral); }), kInvalid,
                QStringLiteral("Already Used!"), kDialogSource, "ninth");
    EXPECT_EQ(criteria.Item(Value("C3"))->Slot().Position, 3) << "the row stays with its criterion";
    // The failed Add must not have redirected the row: a write through C3 still reaches box 3.
    criteria.Item(Value("C3"))->setValue(Value("7"));
    EXPECT_EQ(f.form.txtCriterion(3)->text(), QStringLiteral("7"));

    // Combo is not offered yet: the row stays free.
    criteria.Remove(QStringLiteral("C5"));
    // Row 5 has just been freed, so it is the entry type that is refused here and not the
    // position.
    expectError(raised([&] { criteria.Add(QStringLiteral("List"), 5, wySSCombo); }), kNotImplemented,
                QStringLiteral("Not Yet Implemented - 'Combo'"), kDialogSource, "combo");
    EXPECT_FALSE(f.form.criterionRowInUse(5));
    EXPECT_FALSE(f.form.txtCriterion(5)->isVisibleTo(&f.form));
    EXPECT_TRUE(criteria.Add(QStringLiteral("Five"), 5, wySSTextGeneral));
}

TEST_F(SearchCriteria, AFreedRowKeepsItsTextAndCaptionForTheNextCriterion)
{
    auto town = f.typed(QStringLiteral("Town"), 2, wySSTextGeneral, QString());
    town->setCaption(QStringLiteral("Town:"));
    town->setValue(Value("Lon*"));
    EXPECT_EQ(f.form.txtCriterion(2)->text(), QStringLiteral("Lon*")) << "shown at once";

    criteria.Remove(QStringLiteral("Town"));
    EXPECT_FALSE(f.form.lblCriterion(2)->isVisibleTo(&f.form));
    EXPECT_FALSE(f.form.txtCriterion(2)->isVisibleTo(&f.form));
    EXPECT_FALSE(f.form.cmdWiz(2)->isVisibleTo(&f.form));
    // Removal hides the three controls and empties the tag, but leaves the text and the caption in
    // them.
    EXPECT_EQ(f.form.txtCriterion(2)->property("Tag").toString(), QString());

    ASSERT_TRUE(criteria.Add(QStringLiteral("Place"), 2, wySSTextNumeric));
    EXPECT_TRUE(f.form.lblCriterion(2)->isVisibleTo(&f.form));
    EXPECT_TRUE(f.form.cmdWiz(2)->isVisibleTo(&f.form));
    EXPECT_EQ(f.form.lblCriterion(2)->text(), QStringLiteral("Town:"));
    // The new criterion reads whatever its box holds, so it starts with the old text and would
    // filter by it. This happens even though it is numeric and its own setter refuses such text.
    EXPECT_EQ(criteria.Item(Value("Place"))->Value(), Value("Lon*"));
    EXPECT_EQ(criteria.Item(Value("Place"))->SQLWhereClause(), QStringLiteral("(Place LIKE ? ESCAPE '\\')"));
    criteria.Item(Value("Place"))->setCaption(QStringLiteral("Place:"));
    EXPECT_EQ(f.form.lblCriterion(2)->text(), QStringLiteral("Place:"));
    EXPECT_GE(f.form.lblCriterion(2)->width(), f.form.lblCriterion(2)->sizeHint().width()) << "sized to its text";
}

TEST_F(SearchCriteria, ToolTipIsCutAndWritingPositionMovesNothing)
{
    auto town = f.typed(QStringLiteral("Town"), 2, wySSTextGeneral, QStringLiteral("Lon*"));
    const QString tip = QString(300, QLatin1Char('t'));
    town->setToolTip(tip);
    EXPECT_EQ(town->ToolTip(), tip);
    // The criterion keeps all 300 characters, and only the box's tip is cut to 255.
    EXPECT_EQ(f.form.txtCriterion(2)->toolTip(), tip.left(255));
    // No caption had been set, so setting the tip replaces the label's "<Not Set>" with an empty
    // text. A caption written afterwards shows as usual.
    EXPECT_EQ(f.form.lblCriterion(2)->text(), QString()) << "the caption is copied with the tool tip";
    town->setCaption(QStringLiteral("Town:"));
    EXPECT_EQ(f.form.lblCriterion(2)->text(), QStringLiteral("Town:"));

    // This changes only the stored number. The row in use is the one recorded when the criterion
    // was placed, so value and visibility still belong to row 2.
    town->setPosition(6);
    EXPECT_EQ(town->Position(), 6);
    EXPECT_TRUE(f.form.txtCriterion(2)->isVisibleTo(&f.form));
    EXPECT_FALSE(f.form.txtCriterion(6)->isVisibleTo(&f.form));
    EXPECT_EQ(town->Value(), Value("Lon*"));
    EXPECT_TRUE(criteria.Add(QStringLiteral("Six"), 6, wySSTextGeneral)) << "position 6 is still free";
    // Removal must go by the placed row and not by the stored position. Otherwise it would hide
    // row 6, which now belongs to "Six".
    criteria.Remove(QStringLiteral("Town"));
    EXPECT_FALSE(f.form.txtCriterion(2)->isVisibleTo(&f.form)) << "it leaves the row it took";
    EXPECT_TRUE(f.form.txtCriterion(6)->isVisibleTo(&f.form));
}

TEST_F(SearchCriteria, PictureOfEightPlacedRows)
{
    // The three arrays run in parallel, with the index as the row position, so a change to one
    // needs the same change in the others.
    const char* captions[8] = {"Company:", "Town:", "Visitor surname:", "Badge number:",
                               "Visit date:", "Host:", "Visits since:", "Site:"};
    const char* values[8] = {"Acme*", "Lon*", "O'Br%", "Between 1 And 10", "5/3/2003", "@NOT BLANK", ">= 1/1/2003",
                             ""};
    const SuperSearchCriteriaTypeConstants types[8] = {wySSTextGeneral, wySSTextGeneral, wySSTextGeneral,
                                                       wySSTextNumeric, wySSTextDate,    wySSTextGeneral,
                                                       wySSTextDate,    wySSTextGeneral};
    for (int i = 0; i < 8; ++i) {
        auto c = f.typed(QStringLiteral("C%1").arg(i), qint16(i), types[i], QString::fromUtf8(values[i]));
        c->setCaption(QString::fromUtf8(captions[i]));
    }
    f.form.show();
    // Lets the form handle its show and paint events before the picture is taken.
    QApplication::processEvents();
    const QString file = QDir(testOutputDir(QStringLiteral("wydialogs"))).filePath(QStringLiteral("frmSS_criterion_rows.png"));
    // Checks only that the picture could be saved. Its content is not compared, so the layout has
    // to be judged by eye.
    EXPECT_TRUE(f.form.grab().save(file));
    f.form.hide();
}

TEST(SearchCriteriaClassTable, BothInterfacesAreListedAndNotCreatable)
{
    const WyDialogs2x::ClassInfo* criteria = WyDialogs2x::FindClassByName(QStringLiteral("SSCriteria"));
    // The lower-case spelling is deliberate: looking up a class by name ignores case.
    const WyDialogs2x::ClassInfo* criterion = WyDialogs2x::FindClassByName(QStringLiteral("sscriterion"));
    // Stops the test here when a class is not found, since both pointers are dereferenced below.
    ASSERT_TRUE(criteria && criterion);
    for (const WyDialogs2x::ClassInfo* info : {criteria, criterion}) {
        EXPECT_FALSE(info->creatable);
        EXPECT_EQ(info->create, nullptr);
        EXPECT_TRUE(info->progId.isEmpty());
    }
    // Both classes have an empty program identifier, so an empty search text must not match them.
    EXPECT_EQ(WyDialogs2x::FindClass(QString()), nullptr);
    EXPECT_EQ(WyDialogs2x::CreateObject(QStringLiteral("WyDialogs.SSCriteria")), nullptr);
    EXPECT_NE(WyDialogs2x::FindClass(QStringLiteral("WyDialogs.WyFilters")), nullptr);

    QStringList names;
    for (const auto& m : criteria->members)
        names << m.name;
    // The order of the members is part of the check, and the help texts below are picked by index
    // from the same lists.
    EXPECT_EQ(names, (QStringList{"Add", "Remove", "Count", "Parent", "Item", "SQLWhereClause", "RemoveAll"}));
    // Help texts are compared letter for letter, their spelling included.
    EXPECT_EQ(criteria->members.front().helpText,
              QStringLiteral("Method to create a new criterion. Currently, the position govern's the criterions location "
                             "in SuperSearch. The position is an integer between 0 and 7; odds are the left column, "
                             "integer divide by two for the row. [Currently, non-text entry types are NYI]"));
    names.clear();
    for (const auto& m : criterion->members)
        names << m.name;
    EXPECT_EQ(names, (QStringList{"EntryType", "FieldName", "Format", "Name", "Parent", "Position", "RangeLow",
                                  "RangeHigh", "RecordSource", "ToolTip", "Value", "Caption", "SQLWhereClause", "Desc"}));
    // Index 2 is "Format" in the list just checked, and index 1 is "FieldName", which has no help
    // text.
    EXPECT_EQ(criterion->members[2].helpText, QStringLiteral("Sets\\Returns the formatting for any input."));
    EXPECT_TRUE(criterion->members[1].helpText.isEmpty());
}

} // namespace
