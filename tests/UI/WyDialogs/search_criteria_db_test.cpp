// The criteria's conditions run through the bound read on a real data file:
// each finds exactly its rows, over rows that would also match if one
// character were taken the wrong way, and hostile values find only
// themselves and change nothing. Runs on SQLite here and on PostgreSQL from pg/.

#include "UI/WyDialogs/mdlWyConDef.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "tests/UI/WyDialogs/WyDialogsTestSupport.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace mdlWyADOUtils;
using vb::Value;

namespace {

// Stands for a Null town in the result sets, which hold plain strings. No row has this text as its
// town, so the two cannot be confused.
const QString kNull = QStringLiteral("<null>");

// A null town pointer is stored as a Null, not as an empty string.
struct Row {
    const char* town;
    Value qty;
    Value seen;
};

// Rows come in near pairs that part only if a character is read correctly: "a*bc" and "axbc",
// "50%" and "500", "a_b" and "axb", "0042" and "42". London and Lonsdale share a date but not a
// time, 10:15 against midnight. Two rows have a Null town, one of them with a quantity of 7. A new
// row must be added to the expected sets of every case it matches.
const Row kRows[] = {
    {"a*bc", Value::null(), Value::null()},
    {"axbc", Value::null(), Value::null()},
    {"50%", Value::null(), Value::null()},
    {"500", Value::null(), Value::null()},
    {"a_b", Value::null(), Value::null()},
    {"axb", Value::null(), Value(vb::makeDate(2003, 3, 6))},
    {"O'Brien", Value(150), Value::null()},
    {"0042", Value(42), Value::null()},
    {"42", Value(42), Value::null()},
    {"[a]", Value::null(), Value::null()},
    {"abz", Value::null(), Value::null()},
    {"xbz", Value::null(), Value::null()},
    {"zax", Value::null(), Value::null()},
    {"a\\bc", Value::null(), Value::null()},
    {"London", Value(5), Value(vb::makeDate(2003, 3, 5, 10, 15, 0))},
    {"Lonsdale", Value(100), Value(vb::makeDate(2003, 3, 5))},
    {"x' OR 1=1 --", Value::null(), Value::null()},
    {"a\\' OR 1=1 --", Value::null(), Value::null()},
    {"\"Town\"", Value::null(), Value::null()},
    {"'; DROP TABLE Companies; --", Value::null(), Value::null()},
    {nullptr, Value(7), Value::null()},
    {nullptr, Value::null(), Value::null()},
};

// Copies each item into a QString at once, so a pointer into a temporary, such as
// kNull.toUtf8().constData(), need only last for the call.
QSet<QString> set(std::initializer_list<const char*> items)
{
    QSet<QString> s;
    for (const char* i : items)
        s << QString::fromUtf8(i);
    return s;
}

// Leaves out the Null towns, which makes it the answer to "@NOT BLANK" and the base from which the
// negated cases subtract. Cases that expect Null towns too add kNull themselves.
QSet<QString> allTowns()
{
    QSet<QString> s;
    for (const Row& r : kRows)
        if (r.town)
            s << QString::fromUtf8(r.town);
    return s;
}

// Puts kRows into a table, opens it through the program's own connection call, and lets each test
// type into the boxes of f. found() then turns those boxes into a condition and runs it, so a test
// compares sets of towns and not just SQL text.
class SearchCriteriaDb : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The column types come from the fixture, so the same statement can create the table on
        // either engine.
        exec(QStringLiteral("CREATE TABLE Companies (CompanyID %1, Town %2, Qty %3, Seen %4)")
                 .arg(autoKey(), text(), longInt(), dateTime()));
        // The rows go in through placeholders, so quotes, backslashes and "--" in the towns are
        // stored as they stand.
        auto setup = openConnection();
        for (const Row& r : kRows)
            setup->execute(QStringLiteral("INSERT INTO Companies (Town, Qty, Seen) VALUES (?, ?, ?)"),
                           {r.town ? Value(QString::fromUtf8(r.town)) : Value::null(), r.qty, r.seen});
        // Lets go of this handle before the fixture closes its set-up connection; the tests read
        // through conn alone.
        setup.reset();
        closeSetupConnection();
        conn = WyADOConnectionOpenJet(dataFile(), Value::missing(), Value::missing(), Value(password()));
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // on a connection that is not open.
        ASSERT_TRUE(WyADOConnectionIsOpen(conn));
    }

    // The towns the collection's condition finds; {"<failed>"} when the read
    // did not open.
    QSet<QString> found()
    {
        // Text and values come from one call, so each "?" in the text has its value in the same
        // order.
        const SSWhere where = f.criteria.SQLWhere();
        QString sql = QStringLiteral("SELECT Town FROM Companies");
        // With no condition the WHERE has to go too, as the word alone would not be valid SQL. The
        // read then returns every row.
        if (!where.text.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.text;
        auto rs = WyADORecordsetGetReadOnly(conn, sql, where.values, WyADOCursorClientStatic, false);
        // Several cases expect an empty set, so a failed read needs a result of its own or it
        // would pass as "nothing found".
        if (!WyADORecordsetIsOpen(rs, false))
            return {QStringLiteral("<failed>")};
        QSet<QString> towns;
        // A set folds equal towns together: the two Null rows show up as a single kNull.
        for (; !rs->eof(); rs->moveNext())
            towns << (rs->value(0).isNull() ? kNull : vb::CStr(rs->value(0)));
        return towns;
    }

    // Taken before and after the cases, to show that values such as the DROP TABLE one leave the
    // table and its rows alone. Gives -1 when the read does not open.
    long rowCount()
    {
        auto rs = WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT COUNT(*) AS N FROM Companies"), 8, false);
        return WyADORecordsetIsOpen(rs, true) ? vb::CLng(rs->value(0)) : -1;
    }

    // Typed dates are read day first, so "5/3/2003" is 5 March, Lonsdale's date.
    vb::ScopedRegionalLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    ui::PromptRecorder prompts;
    // The text boxes and the criteria that read them. The position given to Add or typed is the
    // index of the txtCriterion box.
    CriteriaOnForm f;
    ADOConnectionInfo conn;
};

// In text, "*" and "%" match a run of characters and "?", "_" and "#" match one; "#0#" finds "50%"
// as well as "500", so "#" is not limited to digits. Brackets make a character literal, so "50[%]"
// leaves out "500". "[!a][!b]*" needs a first character other than "a" and a second other than
// "b": "xbz" fails on the second, "axbc" on the first. "IS NULL" is an ordinary value; "@BLANK" is
// what finds Nulls.
TEST_P(SearchCriteriaDb, EachConditionFindsExactlyItsRows)
{
    f.criteria.Add(QStringLiteral("Town"), 0, wySSTextGeneral);
    f.criteria.Add(QStringLiteral("Qty"), 1, wySSTextNumeric);
    f.criteria.Add(QStringLiteral("Seen"), 2, wySSTextDate);
    // In the quantity column "0042" is the number 42 and finds both towns, while in the town
    // column it finds one. "<>42" skips rows with a Null quantity, as SQL comparisons do, and the
    // unfinished "Between 1 And" adds no condition. A date means its midnight: "5/3/2003" finds
    // Lonsdale but not London at 10:15, which ">5/3/2003" does find.
    struct Case {
        int position;
        const char* typed;
        QSet<QString> expected;
    } cases[] = {
        {0, "Lon*", set({"London", "Lonsdale"})},
        {0, "lon*", set({"London", "Lonsdale"})},
        {0, "O'Br%", set({"O'Brien"})},
        {0, "@BLANK", {kNull, kNull}},
        {0, "@NOT BLANK", allTowns()},
        {0, "IS NULL", {}},
        {0, "0042", set({"0042"})},
        {0, "42", set({"42"})},
        {0, "=5", {}},
        {0, "Between l And p", set({"London", "Lonsdale", "O'Brien"})},
        {0, "Between m And p", set({"O'Brien"})},
        {0, "[a][*][b]*", set({"a*bc"})},
        {0, "[!a][!b]*", set({"50%", "500", "O'Brien", "0042", "42", "[a]", "zax", "x' OR 1=1 --", "\"Town\"",
                             "'; DROP TABLE Companies; --", "London", "Lonsdale"})},
        {0, "*[!x][!y]", allTowns() - set({"axb"})},
        {0, "a*[!c]", set({"a_b", "axb", "abz", "a\\' OR 1=1 --"})},
        {0, "100%*", {}},
        {0, "50%", set({"50%", "500"})},
        {0, "50[%]", set({"50%"})},
        {0, "a_b", set({"a_b", "axb"})},
        {0, "a[_]b", set({"a_b"})},
        {0, "a?bc", set({"a*bc", "axbc", "a\\bc"})},
        {0, "a\\b*", set({"a\\bc"})},
        {0, "[a]", {}},
        {0, "[[]a]", set({"[a]"})},
        {0, "#0#", set({"500", "50%"})},
        {1, ">= 100", set({"O'Brien", "Lonsdale"})},
        {1, "5", set({"London"})},
        {1, "0042", set({"0042", "42"})},
        {1, "Between 1 And 10", set({"London", kNull.toUtf8().constData()})},
        {1, "Between 1 And", allTowns() << kNull},
        {1, "<>42", set({"O'Brien", "London", "Lonsdale", kNull.toUtf8().constData()})},
        {2, "5/3/2003", set({"Lonsdale"})},
        {2, "Between 5/3/2003 And 6/3/2003", set({"Lonsdale", "London", "axb"})},
        {2, ">5/3/2003", set({"London", "axb"})},
        // Hostile values find only themselves.
        {0, "x' OR 1=1 --", set({"x' OR 1=1 --"})},
        {0, "a\\' OR 1=1 --", set({"a\\' OR 1=1 --"})},
        {0, "\"Town\"", set({"\"Town\""})},
        {0, "'; DROP TABLE Companies; --", set({"'; DROP TABLE Companies; --"})},
        {0, "Town", {}},
    };
    const long before = rowCount();
    for (const Case& c : cases) {
        // Boxes left over from the case before would be joined on as further conditions, so they
        // are emptied first.
        for (int i = 0; i < 3; ++i)
            f.form.txtCriterion(i)->clear();
        f.form.txtCriterion(c.position)->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(found(), c.expected) << c.typed << " -> " << f.criteria.SQLWhereClause().toStdString();
    }
    EXPECT_EQ(rowCount(), before);
    // None of these inputs is refused with a box, not even the unfinished "Between".
    EXPECT_EQ(prompts.count(), 0u);
}

// Companies has no Code column, so if the empty second criterion were not skipped, the read would
// fail and found() would return its failure mark.
TEST_P(SearchCriteriaDb, TwoCriteriaJoinedAndAnEmptyOneSkipped)
{
    f.typed(QStringLiteral("Town"), 0, wySSTextGeneral, QStringLiteral("Lon*"));
    f.typed(QStringLiteral("Code"), 1, wySSTextGeneral, QString());
    f.typed(QStringLiteral("Qty"), 2, wySSTextNumeric, QStringLiteral(">= 100"));
    // London also begins with "Lon", but its quantity of 5 fails the second condition, so the two
    // must be joined by AND.
    EXPECT_EQ(found(), set({"Lonsdale"}));
    // Emptying the box is enough to drop a condition; the criterion stays in the collection and
    // its box is read afresh on each search.
    f.form.txtCriterion(2)->clear();
    EXPECT_EQ(found(), set({"London", "Lonsdale"}));
    f.form.txtCriterion(0)->clear();
    EXPECT_EQ(found().size(), qsizetype(std::size(kRows)) - 1) << "no condition: every row (two Null towns as one)";
    EXPECT_EQ(prompts.count(), 0u);
}

// The wizards' text becomes a criterion whose bound condition finds the rows
// the operator meant: bracketed values match their wildcards literally, the
// negated forms exclude position by position, dates come back through the
// fixed month names.
TEST_P(SearchCriteriaDb, WizardTextFindsTheIntendedRows)
{
    // The criteria are added in the order of the wizard kinds, because the kind is used below as
    // the box index. Changing either order alone would send a wizard's text to the wrong column.
    f.criteria.Add(QStringLiteral("Town"), 0, wySSTextGeneral);
    f.criteria.Add(QStringLiteral("Qty"), 1, wySSTextNumeric);
    f.criteria.Add(QStringLiteral("Seen"), 2, wySSTextDate);
    // The second value w matters to Between and is empty otherwise. Begins With turns "a*" into a
    // literal star and finds "a*bc" but not "axbc", whereas Contains leaves "?" a wildcard, so
    // "a?b" finds "axb" and "a_b" alike.
    struct Case {
        frmSSWiz::Kind kind;
        const char* comparison;
        const char* v;
        const char* w;
        QSet<QString> expected;
    } cases[] = {
        {frmSSWiz::General, "Begins With", "a*", "", set({"a*bc"})},
        {frmSSWiz::General, "Ends With", "_b", "", set({"a_b"})},
        {frmSSWiz::General, "Does Not Begin With", "ab", "",
         set({"50%", "500", "O'Brien", "0042", "42", "[a]", "zax", "x' OR 1=1 --", "\"Town\"",
              "'; DROP TABLE Companies; --", "London", "Lonsdale"})},
        {frmSSWiz::General, "Does Not End With", "xy", "", allTowns() - set({"axb"})},
        {frmSSWiz::General, "Contains", "a?b", "", set({"a*bc", "axbc", "a_b", "axb", "a\\bc"})},
        {frmSSWiz::General, "Equals", "O'Brien", "", set({"O'Brien"})},
        {frmSSWiz::General, "Equals", "x' OR 1=1 --", "", set({"x' OR 1=1 --"})},
        {frmSSWiz::Numeric, "Between", "1", "10", set({"London", kNull.toUtf8().constData()})},
        {frmSSWiz::Numeric, "Greater Than or Equal to", "100", "", set({"O'Brien", "Lonsdale"})},
        {frmSSWiz::Date, "Equals", "05/03/2003", "", set({"Lonsdale"})},
        {frmSSWiz::Date, "Between", "5/3/2003", "6/3/2003", set({"Lonsdale", "London", "axb"})},
        {frmSSWiz::Date, "Greater Than", "2003-03-05", "", set({"London", "axb"})},
    };
    const long before = rowCount();
    for (const Case& c : cases) {
        // Each case gets a new wizard of its kind, held through the base class, so no choice
        // carries over from the case before.
        std::unique_ptr<frmSSWiz> wizard;
        if (c.kind == frmSSWiz::General)
            wizard = std::make_unique<frmSSWizGen>();
        else if (c.kind == frmSSWiz::Numeric)
            wizard = std::make_unique<frmSSWizNum>();
        else
            wizard = std::make_unique<frmSSWizDate>();
        const WizardRun run = runWizard(prompts, *wizard, QString::fromLatin1(c.comparison), QString::fromUtf8(c.v),
                                        QString::fromLatin1(c.w));
        // A cancelled wizard has no text to search with, so going on would only blur the failure.
        ASSERT_FALSE(run.cancelled) << c.comparison << " " << c.v;
        for (int i = 0; i < 3; ++i)
            f.form.txtCriterion(i)->clear();
        f.form.txtCriterion(int(c.kind))->setText(run.criterion);
        EXPECT_EQ(found(), c.expected) << run.criterion.toStdString() << " -> "
                                       << f.criteria.SQLWhereClause().toStdString();
    }
    EXPECT_EQ(rowCount(), before);
    // The recorder is also handed to runWizard, so the test looks for message boxes by kind and
    // does not expect an empty record.
    for (const ui::PromptRecord& r : prompts.records())
        EXPECT_NE(r.kind, ui::PromptKind::MessageBox) << r.text.toStdString();
}

// Only the six comparisons are operators. Any other run of "<", ">" and "="
// at the head is part of the value: SQLite would otherwise shift bits with
// "<<" and find every row whose town starts with a digit.
TEST_P(SearchCriteriaDb, OnlyTheSixComparisonsAreOperators)
{
    // Each of these towns either starts with a run of operator signs that is not one of the six,
    // or has "=" inside it. They are added for this test only, which is why the expected sets
    // start from everyTown.
    const char* extra[] = {"<<5", ">>1", "<=>x", "a=b", "=<x"};
    for (const char* town : extra)
        conn.Connection->execute(QStringLiteral("INSERT INTO Companies (Town) VALUES (?)"),
                                 {Value(QString::fromUtf8(town))});
    QSet<QString> everyTown = allTowns();
    for (const char* town : extra)
        everyTown << QString::fromUtf8(town);

    f.criteria.Add(QStringLiteral("Town"), 0, wySSTextGeneral);
    f.criteria.Add(QStringLiteral("Qty"), 1, wySSTextNumeric);
    // Blanks inside an operator are allowed, so "> = 100" is read as ">=" and binds 100. "> > 1"
    // is not an operator even without its blanks, so the whole text becomes a value and finds no
    // town. Only the head counts: "<>a=b" takes "<>" and leaves "a=b" as the value.
    struct Case {
        int position;
        const char* typed;
        const char* clause;
        QSet<QString> expected;
    } cases[] = {
        {0, "<<5", "(Town=?)", set({"<<5"})},
        {0, ">>1", "(Town=?)", set({">>1"})},
        {0, "<=>x", "(Town=?)", set({"<=>x"})},
        {0, "> > 1", "(Town=?)", {}},
        {0, "=<x", "(Town=?)", set({"=<x"})},
        {0, "<>a=b", "(Town<>?)", everyTown - set({"a=b"})},
        {0, "<> a=b ", "(Town<>?)", everyTown - set({"a=b"})},
        {1, "<= 5", "(Qty<=?)", set({"London"})},
        {1, "<7", "(Qty<?)", set({"London"})},
        {1, "> 100", "(Qty>?)", set({"O'Brien"})},
        {1, ">=100", "(Qty>=?)", set({"O'Brien", "Lonsdale"})},
        {1, "> = 100", "(Qty>=?)", set({"O'Brien", "Lonsdale"})},
        {1, "< > 42", "(Qty<>?)", set({"O'Brien", "London", "Lonsdale", kNull.toUtf8().constData()})},
    };
    const long before = rowCount();
    for (const Case& c : cases) {
        for (int i = 0; i < 2; ++i)
            f.form.txtCriterion(i)->clear();
        f.form.txtCriterion(c.position)->setText(QString::fromUtf8(c.typed));
        // The clause is checked along with the rows, because an empty result alone would not show
        // whether the signs were taken as a value or as an operator.
        EXPECT_EQ(f.criteria.SQLWhereClause(), QString::fromLatin1(c.clause)) << c.typed;
        EXPECT_EQ(found(), c.expected) << c.typed;
    }
    EXPECT_EQ(rowCount(), before);
    EXPECT_EQ(prompts.count(), 0u);
}

// The wizards' negated forms of "]" exclude the "]" itself.
TEST_P(SearchCriteriaDb, NegatedBracketOfAClosingBracket)
{
    conn.Connection->execute(QStringLiteral("INSERT INTO Companies (Town) VALUES (?)"), {Value(QStringLiteral("]x["))});
    f.criteria.Add(QStringLiteral("Town"), 0, wySSTextGeneral);
    const QSet<QString> everyTown = allTowns() << QStringLiteral("]x[");
    // Exclusion goes by position, so "Does Not Begin With" "]x" also drops "axbc" and "axb", whose
    // second character is "x". "Does Not End With" "]" drops just "[a]", as "]x[" ends in the
    // other bracket.
    struct Case {
        const char* comparison;
        const char* v;
        QSet<QString> expected;
    } cases[] = {
        {"Does Not Begin With", "]", everyTown - set({"]x["})},
        {"Does Not End With", "]", everyTown - set({"[a]"})},
        {"Does Not Begin With", "]x", everyTown - set({"]x[", "axbc", "axb"})},
        {"Begins With", "]", set({"]x["})},
        {"Ends With", "!]", {}},
    };
    for (const Case& c : cases) {
        frmSSWizGen wizard;
        const WizardRun run = runWizard(prompts, wizard, QString::fromLatin1(c.comparison), QString::fromUtf8(c.v), {});
        ASSERT_FALSE(run.cancelled) << c.comparison;
        f.form.txtCriterion(0)->setText(run.criterion);
        EXPECT_EQ(found(), c.expected) << run.criterion.toStdString();
    }
    // Written by hand: "[!]" is the character "!" when no "]" follows it.
    conn.Connection->execute(QStringLiteral("INSERT INTO Companies (Town) VALUES (?)"), {Value(QStringLiteral("x!"))});
    // "x!" is inserted after the loop, so the expected sets above need not allow for it. The star
    // takes the "x" and the bracket the "!".
    f.form.txtCriterion(0)->setText(QStringLiteral("*[!]"));
    EXPECT_EQ(found(), set({"x!"}));
    for (const ui::PromptRecord& r : prompts.records())
        EXPECT_NE(r.kind, ui::PromptKind::MessageBox) << r.text.toStdString();
}

// Each "[!c]" adds a condition as long as the whole text: up to the limit
// they all hold; past it the criterion is refused with a box that says why,
// and adds no condition.
TEST_P(SearchCriteriaDb, ExcludedCharactersAreLimited)
{
    f.criteria.Add(QStringLiteral("Town"), 0, wySSTextGeneral);
    // Builds "a", then the given number of "[!z]", then "*". Each "[!z]" uses up one character, so
    // a town must be at least one character longer than the number of terms to match.
    const auto excluding = [](int terms) {
        QString typed = QStringLiteral("a");
        for (int i = 0; i < terms; ++i)
            typed += QStringLiteral("[!z]");
        return typed + QLatin1Char('*');
    };
    f.form.txtCriterion(0)->setText(excluding(mdlWyBaseSQLUtils::SQLLikeMaxExcluded));
    // An empty set differs from the failure mark, so this also shows that the statement at the
    // limit still opens and runs.
    EXPECT_EQ(found(), QSet<QString>{}) << "no town is long enough";
    f.form.txtCriterion(0)->setText(QStringLiteral("a[!z][!c]*"));
    EXPECT_EQ(found(), set({"a*bc", "axbc", "a_b", "axb", "abz", "a\\bc", "a\\' OR 1=1 --"}));
    EXPECT_EQ(prompts.count(), 0u);

    // One term over the limit, then a very long text: 32767 / 4 is 8191 terms of four characters,
    // 32764 in all, and 32766 with the "a" and the "*".
    for (const QString& typed : {excluding(mdlWyBaseSQLUtils::SQLLikeMaxExcluded + 1), excluding(32767 / 4)}) {
        // Emptied on each pass so that the count below covers one refusal. SQLWhere is likewise
        // called once, as building the condition is what raises the box.
        prompts.clear();
        f.form.txtCriterion(0)->setText(typed);
        EXPECT_EQ(f.criteria.SQLWhere().text, QString());
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Too many excluded characters")))
            << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("at most 32"))) << prompts.last().text.toStdString();
    }
}

#ifdef GANTRO_TEST_POSTGRESQL

// A database whose default is the old backslash escaping: text bound by the
// programs is stored and found exactly, on the data file's connection and on
// one of the server kind.
TEST_P(SearchCriteriaDb, BackslashesHoldWhereTheDatabaseDefaultIsTheOldEscaping)
{
    // PostgreSQL applies a database setting to sessions that start afterwards, so conn is closed
    // here and opened again below to begin under the old escaping.
    ASSERT_TRUE(adminExec(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings TO off").arg(pgDatabaseName())));
    WyADOConnectionClose(conn, false);
    {
        // The premise: a plain session of this database starts with it off.
        const QString name = QStringLiteral("scs_probe");
        {
            // Opened through Qt directly, not through the program's connection calls, so that it
            // shows the bare default of the database.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(pgServer().host);
            db.setPort(pgServer().port);
            db.setUserName(pgServer().user);
            db.setPassword(pgServer().password);
            db.setDatabaseName(pgDatabaseName());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("SHOW standard_conforming_strings")) && q.next());
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("off"));
        }
        // Qt wants no QSqlDatabase or QSqlQuery still using a connection when it is removed; the
        // inner block has ended both by now.
        QSqlDatabase::removeDatabase(name);
    }
    // Under the old escaping a backslash changes the character after it: "\b" would become a
    // backspace and "\'" a plain apostrophe.
    const QString texts[] = {QStringLiteral("a\\b"), QStringLiteral("\\'")};
    const QString server = pgServer().host + QLatin1Char(',') + QString::number(pgServer().port);
    conn = WyADOConnectionOpenJet(dataFile(), Value::missing(), Value::missing(), Value(password()));
    ASSERT_TRUE(WyADOConnectionIsOpen(conn));
    for (const QString& t : texts)
        conn.Connection->execute(QStringLiteral("INSERT INTO Companies (Town) VALUES (?)"), {Value(t)});

    ADOConnectionInfo serverKind = mdlWyConDef::WyADOConnectionOpenSQLServer(
        server, pgDatabaseName(), Value(pgServer().user), Value(pgServer().password), false);
    ASSERT_TRUE(WyADOConnectionIsOpen(serverKind));
    // Goes by pointer so that both loops work on the open connections themselves and not on
    // copies.
    for (ADOConnectionInfo* c : {&conn, &serverKind}) {
        for (const QString& t : texts) {
            SCOPED_TRACE(t.toStdString() + " kind " + std::to_string(c->ProviderKind));
            auto rs = WyADORecordsetGetReadOnly(*c, QStringLiteral("SELECT Town, length(Town) AS N FROM Companies WHERE Town = ?"),
                                                {Value(t)}, WyADOCursorClientStatic, false);
            ASSERT_TRUE(WyADORecordsetIsOpen(rs, true));
            EXPECT_EQ(vb::CStr(rs->value(0)), t);
            // The length is counted by the server, 3 and 2 characters here, so a backslash lost or
            // doubled in storage would show.
            EXPECT_EQ(vb::CLng(rs->value(1)), long(t.size()));
        }
    }
    // Through the search on the data file's connection.
    f.criteria.Add(QStringLiteral("Town"), 0, wySSTextGeneral);
    // The starred pattern must treat the backslash as an ordinary character too: "a\b*" finds the
    // new "a\b" and the "a\bc" already in kRows.
    for (const auto& [typed, expected] : {std::pair{"a\\b", set({"a\\b"})}, std::pair{"\\'", set({"\\'"})},
                                          std::pair{"a\\b*", set({"a\\b", "a\\bc"})}}) {
        f.form.txtCriterion(0)->setText(QString::fromUtf8(typed));
        EXPECT_EQ(found(), expected) << typed;
    }
    EXPECT_EQ(prompts.count(), 0u);
}

#endif

} // namespace

// Supplies the engine parameter for the TEST_P tests above; googletest runs no parameterised test
// without an instantiation.
GANTRO_DB_TEST_ENGINES(SearchCriteriaDb);
