// The record-search object on a real data file: connecting by package,
// running the host's statement with the criteria's values into the grid,
// TOP as LIMIT, refused statements, column settings across searches, and no
// password in anything read back or shown. Runs on SQLite here and on
// PostgreSQL from pg/ (where the server provider kind is tried too).

#include "UI/WyDialogs/SuperSearch.h"
#include "UI/WyDialogs/frmSS.h"
#include "base/mdlWyADOUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "tests/support/DbFixture.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>

using vb::Value;

namespace {

constexpr long kBase = long(qint32(0x80040000u));
const QString kPassword = QStringLiteral("s;e'c\\ret");

Value pair(const char* name, const Value& value)
{
    return Value::arrayOf({Value(QString::fromLatin1(name)), value}, 0);
}

long shownRows(SuperSearch& ss)
{
    auto rs = ss.form()->datSS()->recordset();
    return rs && rs->isOpen() ? rs->recordCount() : -1;
}

void chooseTop(SuperSearch& ss, int itemData)
{
    ss.setAllowTopPredicate(true);
    QComboBox* top = ss.form()->cboTop();
    top->setCurrentIndex(top->findData(itemData));
}

bool anyBoxHolds(const ui::PromptRecorder& prompts, const QString& secret)
{
    for (const ui::PromptRecord& r : prompts.records())
        if (r.text.contains(secret) || r.title.contains(secret))
            return true;
    return false;
}

} // namespace

class SuperSearchDb : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createPeople(*this);
    }

    // 95 people in Leeds and 5 in York; Notes is a long text.
    template <typename Exec>
    static void fillPeople(Exec&& exec, const QString& key, const QString& text, const QString& date)
    {
        exec(QStringLiteral("CREATE TABLE People (PersonID %1, Name %2, Town %2, Seen %3, Notes %2)").arg(key, text, date));
        QString values;
        for (int i = 1; i <= 100; ++i) {
            values += QStringLiteral("%1('P%2', '%3', '2003-03-%4 10:15:00', NULL)")
                          .arg(values.isEmpty() ? QString() : QStringLiteral(","))
                          .arg(i, 3, 10, QLatin1Char('0'))
                          .arg(i <= 95 ? QStringLiteral("Leeds") : QStringLiteral("York"))
                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        }
        exec(QStringLiteral("INSERT INTO People (Name, Town, Seen, Notes) VALUES ") + values);
    }
    void createPeople(DbFixture& f)
    {
        fillPeople([&](const QString& sql) { exec(sql); }, autoKey(), text(), dateTime());
        (void)f;
        closeSetupConnection();
    }

    Value package() const
    {
        std::vector<Value> pairs = {pair("Provider", Value(1)), pair("MDBName", Value(dataFile()))};
        if (isPg())
            pairs.push_back(pair("MDBPassword", Value(password())));
        return Value::arrayOf(pairs, 1);
    }

    // The host's statement for the town criterion, as a Searched handler builds it.
    static void searchTown(SuperSearch& ss, const QString& town)
    {
        ss.Criteria()->Item(Value(QStringLiteral("Town")))->setValue(Value(town));
        const SSWhere where = ss.Criteria()->SQLWhere();
        ss.SetGridSQL(QStringLiteral("SELECT") + ss.TopPredicate() + QStringLiteral(" PersonID, Name, Town FROM People WHERE ")
                          + where.text + QStringLiteral(" ORDER BY PersonID;"),
                      where.values);
    }

    ui::PromptRecorder prompts;
};

TEST_P(SuperSearchDb, TopAsLimitAndTheCriteriaValuesOnEachEngine)
{
    SuperSearch ss;
    ss.setDBConnect(package());
    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Town"), 0, wySSTextGeneral));

    struct Case {
        int top;
        long rows;
    } cases[] = {{1, 10}, {2, 10}, {3, 25}, {0, 95}, {5, 95}};
    for (const Case& c : cases) {
        chooseTop(ss, c.top);
        searchTown(ss, QStringLiteral("Leeds"));
        EXPECT_EQ(shownRows(ss), c.rows) << ss.TopPredicate().toStdString();
        // The host's own text reads back, "TOP" and ";" included.
        EXPECT_TRUE(ss.GridSQL().startsWith(QStringLiteral("SELECT") + ss.TopPredicate() + QLatin1Char(' ')));
        EXPECT_EQ(ss.GridSQLValues().size(), 1u);
    }
    // "Top 10%" of the 5 in York is one row (rounded up).
    chooseTop(ss, 2);
    searchTown(ss, QStringLiteral("York"));
    EXPECT_EQ(shownRows(ss), 1);

    // What "Remove Filter\Sort" runs: the stored statement with its stored
    // values, whatever the criterion holds now.
    chooseTop(ss, 0);
    searchTown(ss, QStringLiteral("York"));
    ss.Criteria()->Item(Value(QStringLiteral("Town")))->setValue(Value(QStringLiteral("Leeds")));
    ss.form()->datSS()->recordset()->setFilter(Value(QStringLiteral("Name = 'P096'")));
    EXPECT_EQ(shownRows(ss), 1);
    EXPECT_TRUE(ss.SQLUpdateStored());
    EXPECT_EQ(shownRows(ss), 5);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(SuperSearchDb, RefusedStatementsChangeNothing)
{
    SuperSearch ss;
    ss.setDBConnect(package());
    ss.setGridSQL(QStringLiteral("SELECT PersonID, Name FROM People WHERE Town = 'York'"));
    ASSERT_EQ(shownRows(ss), 5);
    const QString kept = ss.GridSQL();

    struct Case {
        QString sql;
        std::vector<Value> values;
    } refused[] = {
        {QStringLiteral("SELECT NoSuchColumn FROM People"), {}},
        {QStringLiteral("SELECT * FROM People WHERE Town = ?"), {Value(QStringLiteral("Leeds")), Value(1)}},
        {QStringLiteral("SELECT * FROM People WHERE Town = ? AND Name = ?"), {Value(QStringLiteral("Leeds"))}},
    };
    for (const Case& c : refused) {
        prompts.clear();
        EXPECT_EQ(errorNumberOf([&] { ss.SetGridSQL(c.sql, c.values); }), 0) << c.sql.toStdString();
        ASSERT_EQ(prompts.count(), 1u) << c.sql.toStdString();
        EXPECT_EQ(prompts.last().title, QStringLiteral("Get Record Set Via ADO ( Read Only)"));
        EXPECT_EQ(ss.GridSQL(), kept);
        EXPECT_EQ(shownRows(ss), 5);
    }
    // A blank statement gives no recordset to detach.
    prompts.clear();
    try {
        ss.setGridSQL(QStringLiteral("   "));
        ADD_FAILURE() << "a blank statement raised nothing";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, kBase + 91);
        EXPECT_EQ(e.source, QStringLiteral("WyDialogsDLL::SuperSearch.Dialog-SQLUpdate"));
        EXPECT_EQ(e.description, QStringLiteral("Object variable or With block variable not set"));
    }
    EXPECT_EQ(ss.GridSQL(), kept);
    EXPECT_EQ(shownRows(ss), 5);
}

TEST_P(SuperSearchDb, ColumnSettingsAcrossSearches)
{
    SuperSearch ss;
    ss.setDBConnect(package());

    // Unique columns: a single name is kept as a one-element array; a blank
    // element refuses the whole write.
    ss.setGridUniqueCols(Value(QStringLiteral("PersonID")));
    ASSERT_TRUE(ss.GridUniqueCols().isArray());
    EXPECT_EQ(ss.GridUniqueCols().lbound(), ss.GridUniqueCols().ubound());
    EXPECT_EQ(errorNumberOf([&] {
                  ss.setGridUniqueCols(Value::arrayOf({Value(QStringLiteral("Name")), Value(QStringLiteral("  "))}));
              }),
              kBase + 5);
    EXPECT_EQ(vb::CStr(ss.GridUniqueCols().at(ss.GridUniqueCols().lbound())), QStringLiteral("PersonID"));

    ss.setGridSQL(QStringLiteral("SELECT PersonID, Name, Town FROM People"));
    ss.setGridHideCols(Value(QStringLiteral("Town")));
    ss.setGridSizeCols(Value(1440)); // a plain number is no pair
    EXPECT_TRUE(ss.GridSizeCols().isNull());
    ss.setGridSizeCols(Value::arrayOf({Value(QStringLiteral("Name")), Value(2880)}));
    ui::DataGrid* grid = ss.form()->tgdSS();
    EXPECT_FALSE(grid->column(QStringLiteral("Town")).visible());
    EXPECT_NEAR(grid->column(QStringLiteral("Name")).width(), 2880, 1);

    // A column the results lack: the form's error, nothing stored.
    try {
        ss.setGridFormatCols(Value::arrayOf({Value(QStringLiteral("NoSuchColumn")), Value(QStringLiteral("Check Box"))}));
        ADD_FAILURE() << "a missing column raised nothing";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, kBase + 9);
        EXPECT_EQ(e.source, QStringLiteral("WyDialogsDLL::SuperSearch.Form-GRIDFormatColumns"));
    }
    EXPECT_TRUE(ss.GridFormatCols().isNull());

    // A later search builds new columns: the stored settings come back.
    ss.setGridSQL(QStringLiteral("SELECT PersonID, Name, Town FROM People WHERE Town = 'York'"));
    EXPECT_FALSE(grid->column(QStringLiteral("Town")).visible());
    EXPECT_TRUE(grid->column(QStringLiteral("Name")).visible());
    EXPECT_NEAR(grid->column(QStringLiteral("Name")).width(), 2880, 1);
    for (int i = 0; i < grid->columnCount(); ++i)
        EXPECT_TRUE(grid->column(i).locked());

    // Settings written before the first search are kept by their shape and
    // applied once there are results.
    SuperSearch early;
    early.setDBConnect(package());
    early.setGridHideCols(Value(QStringLiteral("Town")));
    early.setGridFormatCols(Value::arrayOf({Value(QStringLiteral("NoSuchColumn")), Value(QStringLiteral("0.00"))}));
    EXPECT_FALSE(early.GridHideCols().isNull());
    early.setGridSizeCols(Value(QStringLiteral("Town")));
    EXPECT_TRUE(early.GridSizeCols().isNull());
    early.setGridSQL(QStringLiteral("SELECT PersonID, Name, Town FROM People"));
    EXPECT_FALSE(early.form()->tgdSS()->column(QStringLiteral("Town")).visible());
    EXPECT_EQ(shownRows(early), 100); // a stored setting that no longer fits is passed over
}

TEST_P(SuperSearchDb, NoPasswordReadBackOrShown)
{
    SuperSearch ss;
    std::vector<Value> pairs = {pair("Provider", Value(1)), pair("MDBName", Value(dataFile())),
                                pair("UserID", Value(QStringLiteral("desk"))), pair("Password", Value(kPassword))};
    if (isPg())
        pairs.push_back(pair("MDBPassword", Value(password())));
    ss.setDBConnect(Value::arrayOf(pairs, 1));
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(ss.connection()));
    const Value back = ss.DBConnect();
    ASSERT_TRUE(back.isArray());
    for (const Value& p : back.items()) {
        const QString name = vb::CStr(p.at(0));
        EXPECT_NE(name, QStringLiteral("Password"));
        EXPECT_NE(name, QStringLiteral("MDBPassword"));
        EXPECT_NE(vb::CStr(p.at(1)), kPassword);
    }
    EXPECT_FALSE(ss.connection().ConnectionString.contains(kPassword));
    if (isPg()) {
        EXPECT_FALSE(ss.connection().ConnectionString.contains(password()));
    }
    // The record read back masks both passwords; the connection still works.
    EXPECT_EQ(vb::CStr(ss.connection().Password), QStringLiteral("*****"));
    if (isPg()) {
        EXPECT_EQ(vb::CStr(ss.connection().MDBPassword), QStringLiteral("*****"));
    } else {
        EXPECT_TRUE(ss.connection().MDBPassword.isNull());
    }
    EXPECT_EQ(vb::CStr(ss.connection().UserID), QStringLiteral("desk"));
    ss.setGridSQL(QStringLiteral("SELECT * FROM People"));
    EXPECT_EQ(shownRows(ss), 100);
    ss.setGridSQL(QStringLiteral("SELECT nothing FROM nowhere"));
    EXPECT_FALSE(anyBoxHolds(prompts, kPassword));
}

GANTRO_DB_TEST_ENGINES(SuperSearchDb);

#ifdef GANTRO_TEST_POSTGRESQL

// The server kind: host and database by name, a role whose password holds
// ";", "'" and "\", TOP as LIMIT there too, a wrong password refused.
TEST_P(SuperSearchDb, ServerKindOpensByItsParts)
{
    const QString role = QStringLiteral("ss_") + pgDatabaseName();
    ASSERT_TRUE(adminExec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, QString(kPassword).replace(QLatin1Char('\''), QLatin1String("''")))));
    ASSERT_TRUE(adminExec(QStringLiteral("GRANT ALL ON DATABASE %1 TO %2").arg(pgDatabaseName(), role)));
    exec(QStringLiteral("GRANT SELECT ON People TO %1").arg(role));
    closeSetupConnection();
    const QString server = pgServer().host + QLatin1Char(',') + QString::number(pgServer().port);
    const auto serverPackage = [&](const QString& pw) {
        return Value::arrayOf({pair("Provider", Value(3)), pair("ServerName", Value(server)),
                               pair("DatabaseName", Value(pgDatabaseName())), pair("UserID", Value(role)),
                               pair("Password", Value(pw))},
                              1);
    };

    SuperSearch ss;
    ss.setDBConnect(serverPackage(kPassword));
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(ss.connection()));
    EXPECT_EQ(ss.connection().ProviderKind, 3);
    chooseTop(ss, 2);
    ss.setGridSQL(QStringLiteral("SELECT") + ss.TopPredicate() + QStringLiteral(" * FROM People WHERE Town = 'Leeds'"));
    EXPECT_EQ(shownRows(ss), 10);
    EXPECT_FALSE(ss.connection().ConnectionString.contains(kPassword));
    EXPECT_EQ(vb::CStr(ss.connection().Password), QStringLiteral("*****"));

    // A wrong password: the opener's box, error 53, nothing connected.
    prompts.clear();
    EXPECT_EQ(errorNumberOf([&] { ss.setDBConnect(serverPackage(QStringLiteral("wrong;pw"))); }), 53);
    EXPECT_TRUE(ss.DBConnect().isNull());
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.records().front().title, QStringLiteral("Open ADO Connection To SQLServer[SQLOLEDB]"));
    EXPECT_FALSE(anyBoxHolds(prompts, QStringLiteral("wrong;pw")));

    // A database name that tries to add a key names a database and nothing else.
    prompts.clear();
    EXPECT_EQ(errorNumberOf([&] {
                  ss.setDBConnect(Value::arrayOf({pair("Provider", Value(3)), pair("ServerName", Value(server)),
                                                  pair("DatabaseName", Value(pgDatabaseName() + QStringLiteral(";user=postgres"))),
                                                  pair("UserID", Value(role)), pair("Password", Value(kPassword))},
                                                 1));
              }),
              53);
    ss.Shutdown();
    exec(QStringLiteral("REVOKE SELECT ON People FROM %1").arg(role));
    closeSetupConnection();
    adminExec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM %2").arg(pgDatabaseName(), role));
    adminExec(QStringLiteral("DROP ROLE %1").arg(role));
}

#endif
