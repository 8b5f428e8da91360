// The list of visit functions grown and corrected through the input box, on
// SQLite here and on PostgreSQL from pg/.

#include "tests/Gantro/common/ShellDbFixture.h"

#include "Gantro/common/GantroFunctions.h"

#include <gtest/gtest.h>

using namespace mdlGantroCommon;
using vb::Value;

namespace {

// The helpers read and write the Functions table directly, so the tests can prepare and check rows
// without relying on the add and edit code they examine.
class FunctionsTest : public ShellDbFixture {
protected:
    // Ordering by key lists the names as they were added, and a renamed function keeps its place
    // in the list.
    QStringList names()
    {
        QStringList out;
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT FunctionName FROM Functions ORDER BY FuncID"),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        // A recordset that did not open ends the loop at once and gives an empty list.
        while (mdlWyADOUtils::WyADORecordsetIsOpen(rs, true) && !rs->eof()) {
            out << vb::CStr(rs->value(0));
            rs->moveNext();
        }
        return out;
    }
    qint32 add(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES (%1)").arg(text(name)));
        return lastKey(QStringLiteral("FuncID"), QStringLiteral("Functions"));
    }
};

TEST_P(FunctionsTest, AddStoresTheNameTrimmedAndCutAndReturnsItsKey)
{
    struct Case {
        QString answer;
        QString stored;
    };
    // This text has 38 characters; with "BC" it has 40, and the cut at 32 leaves "Maintenance of
    // the building serv".
    const QString forty = QStringLiteral("Maintenance of the building services A");
    // The third case shows that blanks are dropped after the cut as well. Its words take 25
    // characters, so the first 32 end in seven blanks and never reach the x; 25 characters are
    // stored.
    const std::vector<Case> cases = {
        {QStringLiteral("  Reception  "), QStringLiteral("Reception")},
        {forty + QStringLiteral("BC"), forty.left(32)},
        {QStringLiteral("Meeting with the board of                 x"), QStringLiteral("Meeting with the board of")},
        {QStringLiteral("O'Brien's desk"), QStringLiteral("O'Brien's desk")},
    };
    // Grows with each case, because the rows of earlier cases stay in the table.
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        prompts.clear();
        prompts.thenEnter(c.answer);
        // Starts at the opposite of the expected result, so a call that leaves the flag untouched
        // is noticed.
        bool changed = false;
        const Value id = FunctionADD(conn, changed);
        EXPECT_TRUE(changed);
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(id, Value(lastKey(QStringLiteral("FuncID"), QStringLiteral("Functions"))));
        expected << c.stored;
        EXPECT_EQ(names(), expected);
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().kind, ui::PromptKind::InputBox);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Function Name"));
        EXPECT_EQ(prompts.last().text, QStringLiteral("Enter the new function name\r\n32 characters max"));
        EXPECT_EQ(prompts.last().defaultText, QString());
    }
}

TEST_P(FunctionsTest, AddFindsANameThatExistsInAnyCaseAndAddsNothing)
{
    add(QStringLiteral("Reception"));
    add(QStringLiteral("O'Brien's desk"));
    for (const QString& answer : {QStringLiteral("reception"), QStringLiteral("o'brien'S DESK")}) {
        prompts.clear();
        prompts.thenEnter(answer);
        // Set to true so that the call has to clear it itself.
        bool changed = true;
        EXPECT_TRUE(FunctionADD(conn, changed).isNull());
        EXPECT_FALSE(changed);
        // The input box comes first, then the message that the name exists.
        ASSERT_EQ(prompts.count(), 2u);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Functions"));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Information);
    }
    // The message shows the name as stored, not the o'brien'S DESK that was typed.
    EXPECT_EQ(prompts.last().text, QStringLiteral("Function name 'O'Brien's desk' already exists"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Reception"), QStringLiteral("O'Brien's desk")}));
}

TEST_P(FunctionsTest, CancelOrABlankAnswerWritesNothing)
{
    const qint32 id = add(QStringLiteral("Reception"));
    bool changed = true;
    prompts.thenCancel();
    EXPECT_TRUE(FunctionADD(conn, changed).isNull());
    EXPECT_FALSE(changed);
    prompts.thenEnter(QStringLiteral("    "));
    EXPECT_TRUE(FunctionADD(conn, changed).isNull());
    prompts.thenCancel();
    EXPECT_FALSE(FunctionEDIT(conn, Value(id)));
    // An empty answer to the edit box means the same as Cancel: the function keeps its name and
    // the call returns false.
    prompts.thenEnter(QString());
    EXPECT_FALSE(FunctionEDIT(conn, Value(id)));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Reception")});
}

TEST_P(FunctionsTest, TwoDesksAddingOneNameKeepOneRowAndTheSecondIsTold)
{
    // Desk 1 adds the name; desk 2, which looked before desk 1 wrote, writes
    // the same name in another case: the data file refuses it.
    prompts.thenEnter(QStringLiteral("Delivery"));
    bool changed = false;
    EXPECT_FALSE(FunctionADD(conn, changed).isNull());
    // A second connection to the same data file stands for the other desk. Only PostgreSQL is
    // given a password.
    mdlWyADOUtils::ADOConnectionInfo desk2 = mdlWyADOUtils::WyADOConnectionOpenJet(
        dataFile(), Value::missing(), Value::missing(), isPg() ? Value(password()) : Value::missing());
    EXPECT_FALSE(mdlWyADOUtils::WyADOExecuteSQL(desk2, QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('DELIVERY')"),
                                                false));
    mdlWyADOUtils::WyADOConnectionClose(desk2, false);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Delivery")});

    // Desk 2's own add meets the refusal at its write: it is told under the
    // procedure's name, gets no key, and leaves no row behind.
    refuseWrites(QStringLiteral("Functions"), {QStringLiteral("INSERT")});
    prompts.clear();
    prompts.thenEnter(QStringLiteral("Post room"));
    changed = false;
    EXPECT_TRUE(FunctionADD(conn, changed).isNull());
    // The flag is already true when the write fails, so it does not prove that a row was stored;
    // only a key that is not Null does.
    EXPECT_TRUE(changed) << "a row was about to be added";
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("FunctionADD"));
    // Writes have to be allowed again before the retry below can succeed.
    allowWrites(QStringLiteral("Functions"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Delivery")});
    prompts.thenEnter(QStringLiteral("Post room"));
    EXPECT_FALSE(FunctionADD(conn, changed).isNull()) << "nothing pending was left to get in the way";
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Delivery"), QStringLiteral("Post room")}));
}

// Covers a rename, a rename to the same name, a clash with another row and a rename after that
// clash, all on one connection.
TEST_P(FunctionsTest, EditRenamesAndARenameToAnotherFunctionsNameIsRefused)
{
    const qint32 reception = add(QStringLiteral("Reception"));
    add(QStringLiteral("Delivery"));

    prompts.thenEnter(QStringLiteral("  Front desk  "));
    EXPECT_TRUE(FunctionEDIT(conn, Value(reception)));
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Edit function name>\r\n32 characters max"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Function Name"));
    EXPECT_EQ(prompts.last().defaultText, QStringLiteral("Reception"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Front desk"), QStringLiteral("Delivery")}));

    prompts.clear();
    prompts.thenEnter(QStringLiteral("Front desk"));
    // The only row holding this name is the one being edited, so it does not clash with itself.
    EXPECT_TRUE(FunctionEDIT(conn, Value(reception))) << "an unchanged name is written again";

    prompts.clear();
    prompts.thenEnter(QStringLiteral("delivery"));
    EXPECT_FALSE(FunctionEDIT(conn, Value(reception)));
    ASSERT_EQ(prompts.count(), 2u);
    // The clash is reported under the procedure's name, as a refused write is in FunctionADD, and
    // not under "Functions" as when adding a name that exists.
    EXPECT_EQ(prompts.last().title, QStringLiteral("FunctionEDIT"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Front desk"), QStringLiteral("Delivery")}));

    // Still usable after the refusal.
    prompts.clear();
    prompts.thenEnter(QStringLiteral("Visitors' desk"));
    EXPECT_TRUE(FunctionEDIT(conn, Value(reception)));
    EXPECT_EQ(names().first(), QStringLiteral("Visitors' desk"));
}

TEST_P(FunctionsTest, EditWithoutAFunctionAsksForOne)
{
    // Null, zero and negative keys all count as no selection. The single prompt is the message; no
    // input box opens.
    for (const Value& id : {Value::null(), Value(0), Value(-2)}) {
        prompts.clear();
        EXPECT_FALSE(FunctionEDIT(conn, id));
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().text, QStringLiteral("Please select a function."));
        // The message is raised without a title of its own.
        EXPECT_EQ(prompts.last().givenTitle, QString());
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Information);
    }
    // A function that is not there: nothing asked, nothing written.
    prompts.clear();
    // A positive key passes the selection check, but with no such row the call returns false
    // without a word.
    EXPECT_FALSE(FunctionEDIT(conn, Value(999)));
    EXPECT_EQ(prompts.count(), 0u);
}

} // namespace

// Tests written with TEST_P run only once their suite is instantiated with parameters, so without
// this line none of the tests above would run.
GANTRO_DB_TEST_ENGINES(FunctionsTest);
