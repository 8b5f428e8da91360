// Reads with bound values on a real data file: values reach the engine as
// values (hostile texts find only themselves and change nothing), the LIKE
// patterns of the shared builder find exactly their rows, dates and numbers
// bind as the engine stores them, and Resync binds the values again. Runs on
// SQLite here and on PostgreSQL from pg/.

#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include <QSet>

using namespace mdlWyADOUtils;
using mdlWyBaseSQLUtils::SQLLikePattern;
using mdlWyBaseSQLUtils::SQLLikePatternBound;

namespace {

// Names chosen so that a pattern taking one character the wrong way finds
// one more (or one fewer) row.
const QStringList kNames = {"a*bc", "axbc", "50%",  "500", "a_b", "axb", "O'Brien", "0042", "42",
                            "[a]",  "abz",  "xbz",  "zax", "a\\b", "axxb", "x' OR 1=1 --"};

class BoundReadsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("CREATE TABLE Names (NameID %1, Name %2, Qty %3, Seen %4)")
                 .arg(autoKey(), text(), longInt(), dateTime()));
        auto setup = openConnection();
        for (const QString& n : kNames)
            setup->execute(QStringLiteral("INSERT INTO Names (Name, Qty) VALUES (?, ?)"),
                           {vb::Value(n), vb::Value(int(n.size()))});
        setup->execute(QStringLiteral("INSERT INTO Names (Name, Qty, Seen) VALUES (NULL, 7, '2003-03-05 14:30:00')"));
        closeSetupConnection();
        conn = WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(), vb::Value(password()));
        ASSERT_TRUE(WyADOConnectionIsOpen(conn));
    }

    // The names a bound read finds, or {"<failed>"} when it did not open.
    QSet<QString> names(const QString& where, const std::vector<vb::Value>& values)
    {
        auto rs = WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT Name FROM Names WHERE ") + where, values,
                                            WyADOCursorClientStatic, false);
        if (!WyADORecordsetIsOpen(rs, false))
            return {QStringLiteral("<failed>")};
        QSet<QString> found;
        for (; !rs->eof(); rs->moveNext())
            found << (rs->value(0).isNull() ? QStringLiteral("<null>") : vb::CStr(rs->value(0)));
        return found;
    }

    // The names the criterion form of a typed pattern finds.
    QSet<QString> like(const QString& typed, bool ansi, bool brackets)
    {
        const SQLLikePatternBound p = SQLLikePattern(typed, ansi, brackets);
        QString where = QStringLiteral("Name LIKE ? ESCAPE '\\'");
        std::vector<vb::Value> values{vb::Value(p.pattern)};
        for (const QString& x : p.excluded) {
            where += QStringLiteral(" AND NOT Name LIKE ? ESCAPE '\\'");
            values.emplace_back(x);
        }
        return names(where, values);
    }

    long rowCount()
    {
        auto rs = WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT COUNT(*) AS N FROM Names"), 8, false);
        return WyADORecordsetIsOpen(rs, true) ? vb::CLng(rs->value(0)) : -1;
    }

    ui::PromptRecorder prompts;
    ADOConnectionInfo conn;
};

QSet<QString> set(std::initializer_list<const char*> items)
{
    QSet<QString> s;
    for (const char* i : items)
        s << QString::fromUtf8(i);
    return s;
}

TEST_P(BoundReadsTest, HostileValuesFindOnlyThemselvesAndChangeNothing)
{
    const long before = rowCount();
    const QString hostile[] = {"x' OR 1=1 --", "a\\' OR 1=1 --", "\"Name\"", "'; DROP TABLE Names; --",
                               "Name", "1' ; DELETE FROM Names; --"};
    for (const QString& h : hostile) {
        const QSet<QString> found = names(QStringLiteral("Name = ?"), {vb::Value(h)});
        EXPECT_EQ(found, kNames.contains(h) ? QSet<QString>{h} : QSet<QString>{}) << h.toStdString();
        EXPECT_EQ(like(h, true, true), found) << h.toStdString();
    }
    EXPECT_EQ(rowCount(), before);
    EXPECT_EQ(prompts.count(), 0);
}

TEST_P(BoundReadsTest, LikePatternsFindExactlyTheirRows)
{
    struct Case {
        const char* typed;
        bool ansi;
        bool brackets;
        QSet<QString> expected;
    } cases[] = {
        // quick-search form: % and _ and brackets are plain
        {"a*", false, false, set({"a*bc", "axbc", "a_b", "axb", "abz", "a\\b", "axxb"})},
        {"a_b*", false, false, set({"a_b"})},
        {"50%*", false, false, set({"50%"})},
        {"a?b", false, false, set({"a_b", "axb", "a\\b"})},
        {"#0#", false, false, set({"500", "50%"})},
        {"[a]", false, false, set({"[a]"})},
        {"a\\b*", false, false, set({"a\\b"})},
        {"o'b*", false, false, set({"O'Brien"})},
        // criterion form: % and _ are wildcards; one-character brackets
        {"50%", true, true, set({"50%", "500"})},
        {"a_b", true, true, set({"a_b", "axb", "a\\b"})},
        {"[a][*][b]*", true, true, set({"a*bc"})},
        {"a[_]b", true, true, set({"a_b"})},
        {"50[%]", true, true, set({"50%"})},
        {"[!a][!b]*", true, true, set({"zax", "500", "50%", "0042", "42", "O'Brien", "[a]", "x' OR 1=1 --"})},
        {"*[!x][!y]", true, true, set({"a*bc", "axbc", "50%", "500", "a_b", "O'Brien", "0042", "42", "[a]", "abz",
                                       "xbz", "zax", "a\\b", "x' OR 1=1 --"})},
        {"a*[!b]", true, true, set({"a*bc", "axbc", "abz"})},
        {"*[!%]", true, true, set({"a*bc", "axbc", "500", "a_b", "axb", "O'Brien", "0042", "42", "[a]", "abz",
                                   "xbz", "zax", "a\\b", "axxb", "x' OR 1=1 --"})},
        {"a\\b*", true, true, set({"a\\b"})},
        {"*'*", true, true, set({"O'Brien", "x' OR 1=1 --"})},
        {"[a-c]*", true, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(like(QString::fromUtf8(c.typed), c.ansi, c.brackets), c.expected) << c.typed;
}

TEST_P(BoundReadsTest, NumbersDatesAndNullsBindAsStored)
{
    // "0042" as text finds the text, not the number 42.
    EXPECT_EQ(names(QStringLiteral("Name = ?"), {vb::Value("0042")}), set({"0042"}));
    EXPECT_EQ(names(QStringLiteral("Qty Between ? And ? AND Name LIKE ?"), {vb::Value(3), vb::Value(3.0), vb::Value("5%")}),
              set({"50%", "500"}));
    // A date binds as its stored text: the day, and the moment.
    EXPECT_EQ(names(QStringLiteral("Seen >= ? AND Seen < ?"),
                    {vb::Value(vb::makeDate(2003, 3, 5)), vb::Value(vb::makeDate(2003, 3, 6))}),
              set({"<null>"}));
    EXPECT_EQ(names(QStringLiteral("Seen = ?"), {vb::Value(vb::makeDate(2003, 3, 5, 14, 30, 0))}), set({"<null>"}));
    EXPECT_EQ(names(QStringLiteral("Seen = ?"), {vb::Value(vb::makeDate(2003, 3, 5))}), QSet<QString>{});
    // Null compares as nothing, as SQL has it.
    EXPECT_EQ(names(QStringLiteral("Name = ?"), {vb::Value::null()}), QSet<QString>{});
}

TEST_P(BoundReadsTest, CountersBoxesAndResync)
{
    const qint32 opened = conn.RecordsetsOpened;
    auto rs = WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT NameID, Name FROM Names WHERE Name LIKE ?"),
                                        {vb::Value("ax%")}, WyADOCursorClientStatic, true);
    ASSERT_TRUE(WyADORecordsetIsOpen(rs, true));
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(conn.RecordsetsOpened, opened + 1);

    // Resync reads again with the same values: a changed row comes back changed.
    exec(QStringLiteral("UPDATE Names SET Name = 'axbc!' WHERE Name = 'axbc'"));
    closeSetupConnection();
    rs->resync();
    QSet<QString> after;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        after << vb::CStr(rs->value(QStringLiteral("Name")));
    EXPECT_EQ(after, set({"axbc!", "axb", "axxb"}));

    // A statement the engine refuses: the getter's box, a recordset that is
    // not open, no count.
    prompts.thenPress(ui::vbNo);
    auto bad = WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT Name FROM NoSuchTable WHERE Name = ?"),
                                         {vb::Value("a")}, WyADOCursorClientStatic, true);
    EXPECT_FALSE(WyADORecordsetIsOpen(bad, false));
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.records().at(0).title, QStringLiteral("Get Record Set Via ADO ( Read Only)"));
    EXPECT_EQ(conn.RecordsetsOpened, opened + 1);
}

} // namespace

GANTRO_DB_TEST_ENGINES(BoundReadsTest);
