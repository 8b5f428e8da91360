// The record-search object itself (its defaults, TOP choices, version,
// information boxes, connecting and its errors, the end), its window, and
// the two provider kinds that need no server of ours: an ODBC data source
// (the SQLite ODBC driver, configured by this test's own odbcinst.ini and
// odbc.ini) and persisted rows in ADO's XML format.

#include "UI/WyDialogs/SuperSearch.h"
#include "UI/WyDialogs/WyDialogs2x.h"
#include "UI/WyDialogs/WyFilters.h"
#include "UI/WyDialogs/frmSS.h"
#include "UI/WyDialogs/mdlWyConDef.h"
#include "UI/WyDialogs/mdlWyDialogsGlobals.h"
#include "base/mdlWyADOUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataControlBar.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "tests/support/DbFixture.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using vb::Value;
using namespace mdlWyADOUtils;

namespace {

constexpr long kBase = long(qint32(0x80040000u));

Value pair(const char* name, const Value& value)
{
    return Value::arrayOf({Value(QString::fromLatin1(name)), value}, 0);
}

long shownRows(SuperSearch& ss)
{
    auto rs = ss.form()->datSS()->recordset();
    return rs && rs->isOpen() ? rs->recordCount() : -1;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A data file with 95 people in Leeds and 5 in York; Notes is a long text.
void makePeople(const QString& file)
{
    DbFixture::createSqliteFile(file);
    ado::Connection c;
    c.open(DbFixture::jetConnectionString(file));
    c.execute(QStringLiteral("CREATE TABLE People (PersonID INTEGER PRIMARY KEY, Name VARCHAR(50), Town VARCHAR(50), "
                             "Seen DATETIME, Notes TEXT, Cost REAL)"));
    for (int i = 1; i <= 100; ++i)
        c.execute(QStringLiteral("INSERT INTO People (Name, Town, Seen, Notes, Cost) VALUES (?, ?, ?, ?, ?)"),
                  {Value(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))),
                   Value(i <= 95 ? QStringLiteral("Leeds") : QStringLiteral("York")),
                   Value(vb::makeDate(2003, 3, 1 + i % 28, 10, 15, 0)), i % 2 ? Value::null() : Value(QStringLiteral("long")),
                   Value(i * 1.5)});
}

// The ODBC configuration of this process: the driver manager reads the
// folder of its system files once, so one folder serves every test; the
// data source "GantroSearch" names one data file in it.
struct OdbcSetup {
    QTemporaryDir dir;
    QString dataFile;
    OdbcSetup()
    {
        dataFile = dir.filePath(QStringLiteral("odbc.sqlite"));
        writeFile(dir.filePath(QStringLiteral("odbcinst.ini")),
                  "[GantroSQLite3]\nDescription=SQLite3\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        writeFile(dir.filePath(QStringLiteral("odbc.ini")),
                  QStringLiteral("[GantroSearch]\nDriver=GantroSQLite3\nDatabase=%1\n").arg(dataFile).toUtf8());
        qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
        qputenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("odbc.ini"))));
    }
    static OdbcSetup& instance()
    {
        static OdbcSetup setup;
        return setup;
    }
};

} // namespace

TEST(SuperSearchObject, ANewObject)
{
    SuperSearch ss;
    EXPECT_EQ(ss.GridSQL(), QString());
    EXPECT_EQ(ss.TopPredicate(), QString());
    EXPECT_TRUE(ss.DBConnect().isNull());
    EXPECT_TRUE(ss.ForceSelect());
    EXPECT_TRUE(ss.AllowPrint());
    EXPECT_FALSE(ss.AllowMultiSelect());
    EXPECT_FALSE(ss.AllowTopPredicate());
    EXPECT_FALSE(ss.Pinned());
    for (const Value& v : {ss.GridUniqueCols(), ss.GridHideCols(), ss.GridSizeCols(), ss.GridFormatCols()})
        EXPECT_TRUE(v.isNull());
    EXPECT_EQ(ss.Verbose(), wyVerboseOff);
    EXPECT_EQ(ss.Caption(), QStringLiteral("SuperSearch UI"));
    ASSERT_NE(ss.Criteria(), nullptr);
    EXPECT_EQ(ss.Criteria()->Parent(), static_cast<SSCriteriaOwner*>(&ss));
    frmSS* form = ss.form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Parent(), &ss);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->cboTop()->isEnabled());
    EXPECT_EQ(form->cboTop()->currentText(), QStringLiteral("All"));
    EXPECT_EQ(form->datSSBar()->caption(), QStringLiteral("Not Loaded"));
    EXPECT_FALSE(form->datSSBar()->isEnabled());
    EXPECT_FALSE(form->cmdDloadAll()->isEnabled());
    EXPECT_EQ(form->mWyFilters()->ClauseStyle(), enmWyFiltClause4ADO);
    // Printing: the menu items start enabled, the filter menu's item hidden.
    EXPECT_TRUE(form->mnuActions(4)->isEnabled());
    EXPECT_TRUE(form->mnuActions(5)->isEnabled());
    EXPECT_FALSE(form->mWyFilters()->PrintVisible());
    ss.setAllowPrint(false);
    EXPECT_FALSE(form->mnuActions(5)->isEnabled());
    ss.setAllowPrint(true);
    EXPECT_TRUE(form->mWyFilters()->PrintVisible());
    EXPECT_TRUE(form->mWyFilters()->PrintEnabled());
}

TEST(SuperSearchObject, TopPredicateForEachEntry)
{
    SuperSearch ss;
    ss.setAllowTopPredicate(true);
    const QStringList expected = {" ALL", " TOP 10", " TOP 10 PERCENT", " TOP 25", " TOP 25 PERCENT", " TOP 500"};
    QComboBox* top = ss.form()->cboTop();
    ASSERT_EQ(top->count(), 6);
    EXPECT_TRUE(top->isEnabled());
    for (int i = 0; i < 6; ++i) {
        top->setCurrentIndex(i);
        EXPECT_EQ(ss.TopPredicate(), expected[i]) << top->currentText().toStdString();
    }
    top->setCurrentIndex(-1);
    EXPECT_EQ(ss.TopPredicate(), QStringLiteral(" ALL"));
    ss.setAllowTopPredicate(false);
    EXPECT_EQ(ss.TopPredicate(), QString());
}

TEST(SuperSearchObject, TopRewriteTable)
{
    struct Case {
        const char* in;
        qint32 kind;
        const char* out;
        qint64 limit;
        bool percent;
    } cases[] = {
        {"SELECT TOP 10 * FROM t;", 1, "SELECT * FROM t", 10, false},
        {"  select top 25 percent a, b FROM t ORDER BY a ; ;", 2, "select a, b FROM t ORDER BY a", 25, true},
        {"SELECT DISTINCT TOP 5 a FROM t", 3, "SELECT DISTINCT a FROM t", 5, false},
        {"SELECT ALL a FROM t;", 1, "SELECT ALL a FROM t;", -1, false},
        {"SELECT TOP 10 * FROM t", 16, "SELECT TOP 10 * FROM t", -1, false},
        {"SELECT a FROM t WHERE b = 'SELECT TOP 1 '", 1, "SELECT a FROM t WHERE b = 'SELECT TOP 1 '", -1, false},
    };
    for (const Case& c : cases) {
        const SuperSearch::TopRewrite r = SuperSearch::RewriteTop(QString::fromLatin1(c.in), c.kind);
        EXPECT_EQ(r.statement, QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(r.limit, c.limit) << c.in;
        EXPECT_EQ(r.percent, c.percent) << c.in;
    }
}

TEST(SuperSearchObject, VersionAndClassTable)
{
    SuperSearch ss;
    EXPECT_EQ(vb::CStr(ss.Version()), QStringLiteral("WyDialogsDLL::SuperSearch.Dialog-v2.5.8"));
    EXPECT_EQ(vb::CStr(ss.Version(true)), QStringLiteral("v2.5.8"));
    EXPECT_EQ(WyDialogs2x::FileVersion(), QStringLiteral("2.5.0.8"));
    EXPECT_EQ(WyDialogs2x::TypeLibraryVersion(), QStringLiteral("2.0"));
    const WyDialogs2x::ClassInfo* info = WyDialogs2x::FindClass(QStringLiteral("WyDialogs.SuperSearch"));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->members.size(), 22u);
    EXPECT_EQ(info->members.front().name, QStringLiteral("Criteria"));
    EXPECT_EQ(info->members.back().name, QStringLiteral("Version"));
    EXPECT_EQ(info->events.size(), 4u);
    EXPECT_EQ(info->enums.size(), 3u);
    std::unique_ptr<QObject> created(WyDialogs2x::CreateObject(QStringLiteral("wydialogs.supersearch")));
    EXPECT_NE(qobject_cast<SuperSearch*>(created.get()), nullptr);
}

TEST(SuperSearchObject, VerboseBoxes)
{
    ui::PromptRecorder prompts;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("people.sqlite"));
    makePeople(file);
    SuperSearch ss;
    ss.setVerbose(wyVerboseOff);
    EXPECT_EQ(prompts.count(), 0u);
    ss.setVerbose(wyVerboseLow);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Verbosity set to LOW"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("WyDialogsDLL::SuperSearch.Dialog-Verbose Message (Low)"));
    ss.setDBConnect(Value(file));
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Connected!"));
    ss.setDBConnect(Value::null()); // a High message: not at Low
    EXPECT_EQ(prompts.count(), 2u);
    ss.setVerbose(wyVerboseHigh);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Verbosity set to HIGH"));
    ss.setDBConnect(Value(file));
    ss.setDBConnect(Value::null());
    EXPECT_EQ(prompts.last().text, QStringLiteral("Called 'DestroyDBStuff'"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("WyDialogsDLL::SuperSearch.Dialog-Verbose Message (High)"));
    EXPECT_FALSE(WyADOConnectionIsOpen(ss.connection()));
    EXPECT_TRUE(ss.DBConnect().isNull());
}

TEST(SuperSearchObject, ConnectingErrors)
{
    ui::PromptRecorder prompts;
    SuperSearch ss;
    try {
        ss.setGridSQL(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "no error without a connection";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number, kBase + 53);
        EXPECT_EQ(e.description, QStringLiteral("No DB Connected!"));
        EXPECT_EQ(e.source, QStringLiteral("WyDialogsDLL::SuperSearch.Dialog-SQLUpdate"));
    }
    EXPECT_EQ(ss.GridSQL(), QString());

    const Value opensNothing[] = {
        Value::arrayOf({pair("Provider", Value(5)), pair("MDBName", Value(QStringLiteral("/tmp/x")))}, 1),
        Value::arrayOf({pair("Provider", Value(3)), pair("ServerName", Value(QStringLiteral("localhost")))}, 1),
        Value::arrayOf({pair("Provider", Value(2))}, 1),
    };
    for (const Value& p : opensNothing) {
        try {
            ss.setDBConnect(p);
            ADD_FAILURE() << "connected to nothing";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number, 53);
            EXPECT_EQ(e.description, QStringLiteral("Failed to connect to DB!"));
            EXPECT_EQ(e.source, QStringLiteral("WyDialogsDLL::SuperSearch.Dialog-DBConnect"));
        }
        EXPECT_TRUE(ss.DBConnect().isNull());
    }
    // A required field missing: no box either.
    EXPECT_EQ(prompts.count(), 0u);

    // A missing data file: the opener's box, then 53; an open connection
    // before it is closed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("people.sqlite"));
    makePeople(file);
    ss.setDBConnect(Value(file + QStringLiteral(";ignored")));
    ASSERT_TRUE(WyADOConnectionIsOpen(ss.connection()));
    EXPECT_EQ(errorNumberOf([&] { ss.setDBConnect(Value(dir.filePath(QStringLiteral("none.sqlite")))); }), 53);
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_FALSE(WyADOConnectionIsOpen(ss.connection()));
    EXPECT_TRUE(ss.DBConnect().isNull());
}

TEST(SuperSearchObject, ShutdownTwiceAndAfter)
{
    QPointer<frmSS> form;
    SuperSearch ss;
    form = ss.form();
    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Town"), 2, wySSTextGeneral));
    std::shared_ptr<SSCriterion> town = ss.Criteria()->Item(Value(1));
    ss.Shutdown();
    ss.Shutdown();
    EXPECT_EQ(ss.Criteria(), nullptr);
    EXPECT_EQ(town->Parent(), nullptr);
    EXPECT_EQ(ss.form(), nullptr);
    EXPECT_TRUE(form.isNull());
    const std::function<void()> reaching[] = {
        [&] { ss.setCaption(QStringLiteral("x")); },
        [&] { (void)ss.Caption(); },
        [&] { ss.setAllowPrint(false); },
        [&] { ss.setAllowMultiSelect(true); },
        [&] { ss.setAllowTopPredicate(true); },
        [&] { (void)ss.ShowDialog(); },
        [&] { ss.setGridHideCols(Value(QStringLiteral("x"))); },
        [&] { ss.ClearCriteria(); },
    };
    for (const auto& call : reaching)
        EXPECT_EQ(errorNumberOf(call), 91);
    ss.ClearGrid();
    ss.HideDialog();
}

// The window as shown: the host answers Searched with a statement, the
// operator closes the window with its close box; the next ShowDialog shows
// the same criteria and results.
TEST(SuperSearchObject, ShowDialogRunsTheHostsHandlers)
{
    ui::PromptRecorder prompts;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("people.sqlite"));
    makePeople(file);
    SuperSearch ss;
    ss.setDBConnect(Value(file));
    ss.setCaption(QStringLiteral("Find a person"));
    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Town"), 0, wySSTextGeneral));
    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Name"), 1, wySSTextGeneral));
    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Seen"), 4, wySSTextDate));
    ss.Criteria()->Item(Value(QStringLiteral("Town")))->setCaption(QStringLiteral("Town"));
    ss.Criteria()->Item(Value(QStringLiteral("Name")))->setCaption(QStringLiteral("Name"));
    ss.Criteria()->Item(Value(QStringLiteral("Seen")))->setCaption(QStringLiteral("Last seen"));
    ss.setAllowTopPredicate(true);
    int searched = 0, cleared = 0;
    QObject::connect(&ss, &SuperSearch::Searched, [&] {
        ++searched;
        const SSWhere where = ss.Criteria()->SQLWhere();
        ss.SetGridSQL(QStringLiteral("SELECT") + ss.TopPredicate() + QStringLiteral(" Name, Town, Seen, Cost FROM People")
                          + (where.text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.text),
                      where.values);
    });
    QObject::connect(&ss, &SuperSearch::Cleared, [&] {
        ++cleared;
        ss.ClearCriteria();
        ss.ClearGrid();
    });
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        auto* town = d.findChild<QLineEdit*>(QStringLiteral("txtCriterion_0"));
        ASSERT_TRUE(town);
        town->setText(QStringLiteral("York"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdSearch")), Qt::LeftButton);
        ss.setGridFormatCols(Value::arrayOf({Value(QStringLiteral("Cost")), Value(QStringLiteral("0.00"))}));
        const QString picture = QDir(testOutputDir(QStringLiteral("wydialogs"))).filePath(QStringLiteral("frmSS_results.png"));
        EXPECT_TRUE(d.grab().save(picture));
        d.close(); // the close box hides
    }));
    EXPECT_TRUE(ss.ShowDialog());
    EXPECT_EQ(searched, 1);
    EXPECT_FALSE(ss.form()->isVisible());
    EXPECT_EQ(shownRows(ss), 5);
    EXPECT_EQ(ss.form()->tgdSS()->column(QStringLiteral("Cost")).numberFormat(), QStringLiteral("0.00"));

    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtCriterion_0"))->text(), QStringLiteral("York"));
        EXPECT_EQ(shownRows(ss), 5);
        ss.form()->mnuActions(1)->trigger(); // Clear
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtCriterion_0"))->text(), QString());
        const QString picture = QDir(testOutputDir(QStringLiteral("wydialogs"))).filePath(QStringLiteral("frmSS_cleared.png"));
        EXPECT_TRUE(d.grab().save(picture));
        ss.form()->mnuActions(7)->trigger(); // Close
    }));
    EXPECT_TRUE(ss.ShowDialog());
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(ss.form()->datSSBar()->caption(), QStringLiteral("Not Loaded"));
    EXPECT_EQ(ss.form()->tgdSS()->columnCount(), 0);
}

// The grid sits below the last criterion row in use.
TEST(SuperSearchObject, GridLayoutFollowsTheRowsInUse)
{
    SuperSearch ss;
    const auto gridTopHeight = [&] {
        ss.ClearGrid();
        const QRect r = ss.form()->tgdSS()->geometry();
        const int menu = ss.form()->txtCriterion(0)->y() - ui::twipsToPixelsY(315);
        return std::pair<int, int>(r.y() - menu, r.height());
    };
    struct Case {
        int position;
        double top, height;
    } cases[] = {{0, 1245, 4875}, {5, 1770, 4350}, {7, 2295, 3825}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("C%1").arg(c.position), qint16(c.position), wySSTextGeneral));
        const auto [top, height] = gridTopHeight();
        EXPECT_NEAR(top, ui::twipsToPixelsY(c.top), 1) << c.position;
        EXPECT_NEAR(height, ui::twipsToPixelsY(c.height), 1) << c.position;
    }
}

TEST(SuperSearchObject, SelectedByForceSelect)
{
    SuperSearch ss;
    std::vector<Value> got;
    QObject::connect(&ss, &SuperSearch::Selected, [&](const Value& v) { got.push_back(v); });
    const Value rows = Value::arrayOf({Value::arrayOf({Value(7)}, 0)}, 1);
    ss.RaiseSelected(Value::null());
    ss.RaiseSelected(rows);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], rows);
    ss.setForceSelect(false); // every selection is passed on, a Null one too
    ss.RaiseSelected(Value::null());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].isNull());
}

// The data control's face: its buttons move the results' current row.
TEST(SuperSearchObject, DataControlBarMovesTheResults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("people.sqlite"));
    makePeople(file);
    SuperSearch ss;
    ss.setDBConnect(Value(file));
    ss.setGridSQL(QStringLiteral("SELECT Name FROM People WHERE Town = 'York' ORDER BY Name"));
    auto rs = ss.form()->datSS()->recordset();
    ui::DataControlBar* bar = ss.form()->datSSBar();
    EXPECT_EQ(bar->caption(), QStringLiteral("Matching=?"));
    QTest::mouseClick(bar->moveButton(3), Qt::LeftButton);
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("Name"))), QStringLiteral("P100"));
    QTest::mouseClick(bar->moveButton(2), Qt::LeftButton); // stays on the last row
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("Name"))), QStringLiteral("P100"));
    QTest::mouseClick(bar->moveButton(1), Qt::LeftButton);
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("Name"))), QStringLiteral("P099"));
    QTest::mouseClick(bar->moveButton(0), Qt::LeftButton);
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("Name"))), QStringLiteral("P096"));
    ss.ClearGrid();
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_FALSE(rs->isOpen()); // the results held were closed
}

// ---- ODBC --------------------------------------------------------------------

TEST(SuperSearchOdbc, ADataSourceByName)
{
    OdbcSetup& odbc = OdbcSetup::instance();
    QFile::remove(odbc.dataFile);
    makePeople(odbc.dataFile);
    ui::PromptRecorder prompts;
    SuperSearch ss;
    ss.setDBConnect(Value::arrayOf({pair("Provider", Value(2)), pair("DSN", Value(QStringLiteral("GantroSearch"))),
                                    pair("UserID", Value(QStringLiteral("desk"))),
                                    pair("Password", Value(QStringLiteral("p w'x\\!")))},
                                   1));
    ASSERT_TRUE(WyADOConnectionIsOpen(ss.connection())) << (prompts.count() ? prompts.last().text.toStdString() : "");
    EXPECT_EQ(ss.connection().ProviderKind, 2);
    EXPECT_FALSE(ss.connection().ConnectionString.contains(QLatin1String("p w'x")));
    // The record read back masks the password as its string does.
    EXPECT_EQ(vb::CStr(ss.connection().Password), QStringLiteral("*****"));
    EXPECT_EQ(vb::CStr(ss.connection().UserID), QStringLiteral("desk"));
    EXPECT_TRUE(ss.connection().MDBPassword.isNull());

    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Town"), 0, wySSTextGeneral));
    ss.Criteria()->Item(Value(1))->setValue(Value(QStringLiteral("Leeds")));
    const SSWhere where = ss.Criteria()->SQLWhere();
    for (auto [top, rows] : {std::pair<int, long>{1, 10}, {2, 10}, {0, 95}}) {
        ss.setAllowTopPredicate(true);
        ss.form()->cboTop()->setCurrentIndex(top);
        ss.SetGridSQL(QStringLiteral("SELECT") + ss.TopPredicate() + QStringLiteral(" * FROM People WHERE ") + where.text,
                      where.values);
        EXPECT_EQ(shownRows(ss), rows) << top;
    }
    auto rs = ss.form()->datSS()->recordset();
    EXPECT_EQ(rs->field(rs->fieldIndex(QStringLiteral("Notes"))).type, ado::DataType::LongText);
    EXPECT_EQ(rs->field(rs->fieldIndex(QStringLiteral("Name"))).type, ado::DataType::Text);
    EXPECT_EQ(rs->field(rs->fieldIndex(QStringLiteral("Seen"))).type, ado::DataType::Date);
    rs->moveFirst();
    EXPECT_EQ(vb::CStr(rs->value(QStringLiteral("Seen"))), vb::CStr(Value(vb::makeDate(2003, 3, 2, 10, 15, 0))));
    EXPECT_FALSE(rs->supports(ado::adUpdate));
    // The library now writes ODBC literals; the results' in-memory filter
    // reads them as it reads the Jet forms.
    const QString seen = mdlWyDialogsGlobals::SSValueToSQL(Value(vb::makeDate(2003, 3, 27)), false, enmWyFiltClause4ADO);
    EXPECT_TRUE(seen.startsWith(QLatin1String("{d '"))) << seen.toStdString();
    rs->setFilter(Value(QStringLiteral("Seen >= ") + seen));
    EXPECT_EQ(rs->recordCount(), 6); // the 27th and 28th of March, three rows each in Leeds
    rs->setFilter(Value(QStringLiteral("Seen >= #3/27/2003#")));
    EXPECT_EQ(rs->recordCount(), 6);
    rs->setFilter(Value(0));
    // Writes are refused on the connection.
    EXPECT_NE(errorNumberOf([&] { ss.connection().Connection->execute(QStringLiteral("DELETE FROM People")); }), 0);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST(SuperSearchOdbc, NamesAndValuesThatWouldAddKeysAreRefused)
{
    OdbcSetup::instance();
    struct Case {
        QString dsn, user, password;
    } cases[] = {
        {QStringLiteral("x;DRIVER=/tmp/evil.so"), QString(), QString()},
        {QStringLiteral("Gantro{Search}"), QString(), QString()},
        {QStringLiteral("Gantro=Search"), QString(), QString()},
        {QStringLiteral("files.dsn"), QString(), QString()},
        {QStringLiteral("GantroSearch"), QStringLiteral("u;DRIVER=/tmp/evil.so"), QString()},
        {QStringLiteral("GantroSearch"), QStringLiteral("desk"), QStringLiteral("x;SERVER=evil")},
        // SQLite's driver splits at ";" without reading braces.
        {QStringLiteral("GantroSearch"), QStringLiteral("desk"), QStringLiteral(";LoadExt=/tmp/evil.so;")},
        {QStringLiteral("GantroSearch"), QStringLiteral("desk"), QStringLiteral("pw;x")},
        {QStringLiteral("GantroSearch"), QStringLiteral("desk"), QStringLiteral("{pw}")},
        {QStringLiteral("GantroSearch"), QStringLiteral("desk"), QStringLiteral("p}w")},
        {QStringLiteral("GantroSearch"), QStringLiteral("desk"), QStringLiteral("a=b")},
        {QStringLiteral("GantroSearch"), QStringLiteral("desk"), QStringLiteral("x.DSN")},
        {QStringLiteral("GantroSearch"), QStringLiteral("u;LoadExt=/tmp/evil.so"), QStringLiteral("pw")},
        {QStringLiteral("GantroSearch"), QStringLiteral("u{x"), QString()},
        {QStringLiteral("GantroSearch"), QStringLiteral("u=x"), QString()},
    };
    for (const Case& c : cases) {
        ui::PromptRecorder prompts;
        const ADOConnectionInfo info = mdlWyConDef::WyADOConnectionOpenODBC(
            c.dsn, c.user.isEmpty() ? Value::null() : Value(c.user), c.password.isEmpty() ? Value::null() : Value(c.password), false);
        EXPECT_FALSE(WyADOConnectionIsOpen(info)) << c.dsn.toStdString();
        ASSERT_EQ(prompts.count(), 1u) << c.dsn.toStdString();
        EXPECT_EQ(prompts.last().title, QStringLiteral("Open ADO Connection To ODBC[MSDASQL]"));
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(prompts.last().text.contains(c.password));
        }
    }
}

// A password that would name another data file to SQLite's driver is refused
// before the driver is called: the file is never made. An ordinary one with
// blanks, quotes and a backslash connects.
TEST(SuperSearchOdbc, APasswordNeverReachesTheDriverAsKeys)
{
    OdbcSetup& odbc = OdbcSetup::instance();
    QFile::remove(odbc.dataFile);
    makePeople(odbc.dataFile);
    const QString other = odbc.dir.filePath(QStringLiteral("other.sqlite"));
    QFile::remove(other);
    const auto open = [](const QString& password) {
        return mdlWyConDef::WyADOConnectionOpenODBC(QStringLiteral("GantroSearch"), Value(QStringLiteral("desk")),
                                                    Value(password), false);
    };
    {
        ui::PromptRecorder prompts;
        const ADOConnectionInfo info = open(QStringLiteral(";Database=") + other + QLatin1Char(';'));
        EXPECT_FALSE(WyADOConnectionIsOpen(info));
        EXPECT_FALSE(QFile::exists(other)) << "the driver opened the file the password named";
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Open ADO Connection To ODBC[MSDASQL]"));
        EXPECT_FALSE(prompts.last().text.contains(other));
    }
    {
        ui::PromptRecorder prompts;
        ADOConnectionInfo info = open(QStringLiteral(" p w'x\\\"[]()!@ "));
        ASSERT_TRUE(WyADOConnectionIsOpen(info)) << (prompts.count() ? prompts.last().text.toStdString() : "");
        auto rs = WyADORecordsetGetReadOnly(info, QStringLiteral("SELECT COUNT(*) FROM People"), 8, false);
        ASSERT_TRUE(WyADORecordsetIsOpen(rs, true));
        EXPECT_EQ(vb::CLng(rs->value(0)), 100);
        EXPECT_EQ(prompts.count(), 0u);
    }
}

// ---- persisted rows ------------------------------------------------------------

TEST(SuperSearchPersist, SavedFromSQLiteAndReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("people.sqlite"));
    makePeople(file);
    ado::Connection c;
    c.open(DbFixture::jetConnectionString(file));
    c.execute(QStringLiteral("CREATE TABLE Odd (\"Full Name\" TEXT, \"When\" DATETIME, Qty INTEGER, Price REAL, "
                             "Memo TEXT, Flag SMALLINT)"));
    const QString nasty = QStringLiteral("A & B <c> \"d\" 'e' ]]> \t tab\nline");
    const QString longText = QString(5000, QLatin1Char('x')) + QStringLiteral("&<>");
    c.execute(QStringLiteral("INSERT INTO Odd VALUES (?, ?, ?, ?, ?, ?)"),
              {Value(nasty), Value(vb::makeDate(1999, 12, 31, 23, 59, 58)), Value(-7), Value(0.1), Value(longText), Value(true)});
    c.execute(QStringLiteral("INSERT INTO Odd VALUES (NULL, NULL, NULL, NULL, NULL, NULL)"));
    auto source = std::make_shared<ado::Recordset>();
    auto conn = std::make_shared<ado::Connection>();
    conn->open(DbFixture::jetConnectionString(file));
    source->open(QStringLiteral("SELECT * FROM Odd"), conn);
    const QString saved = dir.filePath(QStringLiteral("odd.xml"));
    source->save(saved);

    ui::PromptRecorder prompts;
    SuperSearch ss;
    ss.setDBConnect(Value::arrayOf({pair("Provider", Value(16)), pair("MDBName", Value(QStringLiteral("ignored")))}, 1));
    ASSERT_TRUE(WyADOConnectionIsOpen(ss.connection()));
    ss.setAllowTopPredicate(true);
    ss.form()->cboTop()->setCurrentIndex(1); // no TOP rewrite for persisted rows
    ss.setGridSQL(saved);
    ASSERT_EQ(shownRows(ss), 2) << (prompts.count() ? prompts.last().text.toStdString() : "");
    auto rs = ss.form()->datSS()->recordset();
    rs->moveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("Full Name")), Value(nasty));
    EXPECT_EQ(rs->value(QStringLiteral("When")), Value(vb::makeDate(1999, 12, 31, 23, 59, 58)));
    EXPECT_EQ(rs->value(QStringLiteral("Qty")), Value(-7));
    EXPECT_EQ(rs->value(QStringLiteral("Price")), Value(0.1));
    EXPECT_EQ(rs->value(QStringLiteral("Memo")), Value(longText));
    EXPECT_EQ(rs->value(QStringLiteral("Flag")), Value(true));
    rs->moveNext();
    for (int i = 0; i < rs->fieldCount(); ++i)
        EXPECT_TRUE(rs->value(i).isNull()) << i;
    EXPECT_FALSE(rs->supports(ado::adUpdate));

    // Saved again from what was read, the file is the same.
    const QString again = dir.filePath(QStringLiteral("again.xml"));
    rs->save(again);
    QFile a(saved), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(SuperSearchPersist, BadFilesKeepTheGrid)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xml"));
    {
        const QString file = dir.filePath(QStringLiteral("people.sqlite"));
        makePeople(file);
        auto conn = std::make_shared<ado::Connection>();
        conn->open(DbFixture::jetConnectionString(file));
        ado::Recordset rs;
        rs.open(QStringLiteral("SELECT PersonID, Name FROM People WHERE Town = 'York'"), conn);
        rs.save(good);
    }
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const QString secretFile = dir.filePath(QStringLiteral("secret.txt"));
    writeFile(secretFile, "SECRET-CONTENT");
    struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"cut", text.left(text.size() / 2)},
        {"malformed", QByteArray(text).replace("<rs:data>", "<rs:data><z:row")},
        {"badvalue", QByteArray(text).replace("PersonID=\"96\"", "PersonID=\"ninety\"")},
        {"unknownfield", QByteArray(text).replace("PersonID=\"96\"", "Other=\"1\"")},
        {"noschema", "<xml xmlns:rs='urn:schemas-microsoft-com:rowset'><rs:data/></xml>"},
        {"entity", "<?xml version='1.0'?><!DOCTYPE xml [<!ENTITY e SYSTEM 'file://" + QFile::encodeName(secretFile)
                       + "'>]><xml>&e;</xml>"},
        {"empty", ""},
    };
    ui::PromptRecorder prompts;
    SuperSearch ss;
    ss.setDBConnect(Value::arrayOf({pair("Provider", Value(16))}, 1));
    ss.setGridSQL(good);
    ASSERT_EQ(shownRows(ss), 5);
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xml"));
        writeFile(path, c.content);
        prompts.clear();
        ss.setGridSQL(path);
        EXPECT_EQ(shownRows(ss), 5) << c.name;
        EXPECT_EQ(ss.GridSQL(), good) << c.name;
        ASSERT_EQ(prompts.count(), 1u) << c.name;
        EXPECT_EQ(prompts.last().title, QStringLiteral("Get Record Set Via ADO ( Read Only)")) << c.name;
        EXPECT_FALSE(prompts.last().text.contains(QLatin1String("SECRET-CONTENT")));
    }
    prompts.clear();
    ss.setGridSQL(dir.filePath(QStringLiteral("missing.xml")));
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_EQ(shownRows(ss), 5);
    // Values are no part of a file name.
    prompts.clear();
    ss.SetGridSQL(good, {Value(1)});
    EXPECT_EQ(prompts.count(), 1u);
}
