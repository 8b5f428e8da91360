// The lists' row marks (page, row values, now -> colour and weight) and
// cell tips (page, field, header or row, row values, the data file's hosts,
// companies and employees -> text), and a list with marked rows on screen.

#include "tests/Gantro/shell/MainWindowFixture.h"

#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/shell/GantroListMarks.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/vb/Conversions.h"

#include <QDir>
#include <QMap>

#include <gtest/gtest.h>

using namespace GantroListMarks;

namespace {

// Stands in for a list's data row: a field missing from the map reads as Null, so a case needs to
// name only the fields its rule looks at. The returned function holds its own copy of the map and
// stays valid after the argument has gone.
RowValue rowOf(const QMap<QString, vb::Value>& values)
{
    return [values](const QString& field) { return values.value(field, vb::Value::null()); };
}

vb::Value when(int d, int h, int m = 0) { return vb::Value(vb::makeDate(2026, 12, d, h, m)); }
// A time of day without a date. 30 December 1899 is day zero of the VB date, so 09:00 is the
// serial 0.375 and can be added to a booked date.
vb::Value clock(int h, int m = 0) { return vb::Value(vb::makeDate(1899, 12, 30, h, m)); }

// One row of the rules table: the page and row values that go into the decision, the moment it is
// made for, and the colour and weight that must come out.
struct StyleCase {
    const char* what;
    int page;
    QMap<QString, vb::Value> values;
    vb::Value now;
    char mark; // 'n' normal, 'b' blue, 'r' red
    bool bold;
};

} // namespace

TEST(ListRowStyle, RulesByPageValuesAndNow)
{
    const vb::Value nul = vb::Value::null();
    // The visit rows show that a passed logout outranks a passed alert: at 10:30 an alert of 10:29
    // with logout at 11:30 gives blue, but logout at 10:00 gives red. "Passed" means strictly
    // earlier, so an alert of exactly 10:30 leaves the row normal. A booking is blue later on its
    // own day and red from the next day; without a time it stays normal to the end of its day. On
    // page 3 the blue mark is the one colour that comes without bold.
    const StyleCase cases[] = {
        {"visit past its alert, logout ahead", 0, {{"AlertAt", when(17, 10, 29)}, {"LogoutAt", when(17, 11, 30)}}, when(17, 10, 30), 'b', true},
        {"visit past alert and logout", 0, {{"AlertAt", when(17, 9)}, {"LogoutAt", when(17, 10)}}, when(17, 10, 30), 'r', true},
        {"visit past logout only", 0, {{"AlertAt", nul}, {"LogoutAt", when(17, 10)}}, when(17, 10, 30), 'r', true},
        {"visit without times", 0, {{"AlertAt", nul}, {"LogoutAt", nul}}, when(17, 10, 30), 'n', false},
        {"alert equal to now is not passed", 0, {{"AlertAt", when(17, 10, 30)}}, when(17, 10, 30), 'n', false},
        {"alert as text that is no date", 0, {{"AlertAt", vb::Value("soon")}}, when(17, 10, 30), 'n', false},
        {"booking 09:00 seen at 10:00", 1, {{"BookedDate", vb::Value(vb::makeDate(2026, 12, 17))}, {"BookedTime", clock(9)}}, when(17, 10), 'b', true},
        {"booking 09:00 seen next day", 1, {{"BookedDate", vb::Value(vb::makeDate(2026, 12, 17))}, {"BookedTime", clock(9)}}, when(18, 8), 'r', true},
        {"booking yesterday without time", 1, {{"BookedDate", vb::Value(vb::makeDate(2026, 12, 16))}, {"BookedTime", nul}}, when(17, 10), 'r', true},
        {"booking today without time", 1, {{"BookedDate", vb::Value(vb::makeDate(2026, 12, 17))}, {"BookedTime", vb::Value("")}}, when(17, 23, 59), 'n', false},
        {"booking with no date", 1, {{"BookedDate", nul}, {"BookedTime", clock(9)}}, when(17, 10), 'n', false},
        {"booking tomorrow", 1, {{"BookedDate", vb::Value(vb::makeDate(2026, 12, 18))}, {"BookedTime", clock(9)}}, when(17, 10), 'n', false},
        {"finished visit never marked", 2, {{"AlertAt", when(1, 9)}, {"LogoutAt", when(1, 9)}}, when(17, 10), 'n', false},
        {"badge to be expired, expiry ahead", 3, {{"ToBeExpired", vb::Value(true)}, {"ExpiresAt", when(18, 0)}}, when(17, 10), 'b', false},
        {"badge to be expired, expiry passed", 3, {{"ToBeExpired", vb::Value(true)}, {"ExpiresAt", when(17, 0)}}, when(17, 10), 'r', true},
        {"badge expiry passed only", 3, {{"ToBeExpired", vb::Value(0)}, {"ExpiresAt", when(10, 0)}}, when(17, 10), 'r', true},
        {"badge in date", 3, {{"ToBeExpired", vb::Value(0)}, {"ExpiresAt", nul}}, when(17, 10), 'n', false},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The moment is handed in as a plain date serial, so the outcome depends on the case alone
        // and not on a clock.
        const ui::RowStyle s = ListRowStyleDecide(c.page, rowOf(c.values), c.now.dateValue().serial);
        switch (c.mark) {
        // A normal row carries an invalid colour, meaning none is set. Giving it an explicit black
        // would fail here.
        case 'n': EXPECT_FALSE(s.foreColour.isValid()); break;
        case 'b': EXPECT_EQ(s.foreColour, MarkBlue()); break;
        case 'r': EXPECT_EQ(s.foreColour, MarkRed()); break;
        }
        // Weight is checked apart from colour because the two don't go together: a badge to be
        // expired whose expiry is still ahead is blue but not bold.
        EXPECT_EQ(s.bold, c.bold);
    }
}

TEST(ListRowStyle, AValueThatCannotBeReadMarksNothingAndTheNextRuleStillRuns)
{
    // This test runs without a fixture, so it makes its own recorder to see whether a message box
    // was asked for.
    ui::PromptRecorder prompts;
    // Reading AlertAt throws, while any other field gives 09:00 on the 17th. With the moment at
    // 10:00 the logout rule alone can still mark the row, so red proves that the error ended one
    // rule and not the whole decision.
    const RowValue failing = [](const QString& field) -> vb::Value {
        if (field == QLatin1String("AlertAt"))
            throw vb::RuntimeError(9, QStringLiteral("Subscript out of range"));
        return when(17, 9);
    };
    const ui::RowStyle s = ListRowStyleDecide(0, failing, when(17, 10).dateValue().serial);
    EXPECT_EQ(s.foreColour, MarkRed());
    EXPECT_TRUE(prompts.records().empty());
}

class ListTipsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A return or skip inside the base SetUp ends only that function, so the state has to be
        // asked for here. Signing in without the set-up database would only add a second,
        // misleading failure.
        if (IsSkipped() || HasFatalFailure())
            return;
        signIn(75);
    }

    // Stores a company with up to two address lines and gives back its key. Missing lines keep
    // what the entity's Init gave them, which is how the case without an address is made.
    qint32 addCompany(const QString& name, const QStringList& address, const QString& tel)
    {
        mdlGantroEntities::CompanyEntity c = mdlGantroEntities::CompanyEntityInit();
        c.Valid = true;
        c.CompanyName = name;
        if (address.size() > 0)
            c.Address.Addr1 = address[0];
        if (address.size() > 1)
            c.Address.Addr2 = address[1];
        c.Contact.Tel = tel;
        // The fax is only blanks, and no expected company tip has a fax line: a value of nothing
        // but spaces must count as not set.
        c.Contact.Fax = QStringLiteral("   ");
        c.Created = deskStamp();
        return mdlGantroEntities::CompanyEntityCreate(conn, c).CompanyID;
    }
    // Makes a host out of an existing employee. The host row is given no name of its own, so the
    // name, department and extension in the host tip come from the employee.
    qint32 addHost(qint32 employeeId)
    {
        mdlGantroEntities::HostEntity h = mdlGantroEntities::HostEntityInit();
        h.Valid = true;
        h.Employee.ID = vb::Value(employeeId);
        h.Created = deskStamp();
        return mdlGantroEntities::HostEntityCreate(conn, h).HostID;
    }
};

namespace {

// One cell to ask a tip for. Row -1 is the column header, 0 and up are data rows, and -2 stands
// for another part of the grid, where no tip is built.
struct TipCase {
    const char* what;
    int page;
    const char* field;
    long row;
    QMap<QString, vb::Value> values;
    QString expected; // lines joined by "|"; "=" the grid's own tip unchanged
};

} // namespace

TEST_P(ListTipsTest, TipsByPageFieldRowAndData)
{
    const qint32 employee = addEmployee(QStringLiteral("Hannah Hughes"));
    // Gives the employee the two values that the host and employee tips print as their last lines.
    sql(QStringLiteral("UPDATE Employees SET Dept = 'Goods In', TeleExt = '2041' WHERE EmployeeID = %1").arg(employee));
    const qint32 host = addHost(employee);
    // The host cases look this key up, and the vanished host is made from it by adding 500, so
    // going on without a real key would prove nothing.
    ASSERT_GT(host, 0);
    const qint32 twoLines =
        addCompany(QStringLiteral("Acme Fasteners Ltd"), {QStringLiteral("1 Mill Lane"), QStringLiteral("Leeds")},
                   QStringLiteral("01632 960123"));
    const qint32 bare = addCompany(QStringLiteral("Bare Co"), {}, QString());
    const qint32 badge = 42;
    // Read from the database instead of written out, so that the expected tips follow whatever
    // name the set-up gave site 1.
    const QString site = textOf(scalar(QStringLiteral("SELECT SiteName FROM Sites WHERE SiteID = 1")));
    using V = vb::Value;
    // A field has a rule only on certain pages: Messages has one on page 0 but not on 2, HostName
    // on 0 and 1 but not on 3. No reference is told in words, for Null (host) as for 0 (company),
    // while a key whose record is gone gives the heading and a problem line. The company tip has
    // an empty line between address and telephone, and drops both when there is no telephone.
    const TipCase cases[] = {
        {"messages header", 0, "Messages", -1, {}, "Messages"},
        {"empty messages", 0, "Messages", 0, {{"Messages", V("")}, {"VisitorName", V("Ann")}}, "="},
        {"messages", 0, "Messages", 0, {{"Messages", V("Call reception")}, {"VisitorName", V("Ann")}},
         "Messages for 'Ann'::|Call reception"},
        {"special needs header", 0, "SpecialNeeds", -1, {}, "Special Needs"},
        {"special needs", 3, "SpecialNeeds", 2, {{"SpecialNeeds", V("Wheelchair")}, {"VisitorName", V("Bo")}},
         "Special Needs for 'Bo'::|Wheelchair"},
        {"no host", 0, "HostName", 0, {{"HostID", V::null()}}, "No Host Set"},
        {"host header keeps the grid's tip", 0, "HostName", -1, {}, "="},
        {"host", 1, "HostName", 0, {{"HostID", V(host)}},
         "Host::|Name: Hannah Hughes|Site: " + site + "|Dept: Goods In|TeleExt: 2041"},
        {"vanished host", 0, "HostName", 0, {{"HostID", V(host + 500)}}, "Host::|<Problem reading data!>"},
        {"company, two lines and a telephone", 0, "CompanyName", 0, {{"CompanyID", V(twoLines)}},
         "Company::|Name: Acme Fasteners Ltd|Addr: |        1 Mill Lane|        Leeds||Tel: 01632 960123"},
        {"company without address", 2, "CompanyName", 0, {{"CompanyID", V(bare)}},
         "Company::|Name: Bare Co|Addr: |        <Not Set>"},
        {"no company", 3, "CompanyName", 0, {{"CompanyID", V(0)}}, "No Company Set"},
        {"employee", 2, "VisitorName", 0, {{"EmployeeID", V(employee)}, {"VisitorName", V("Hannah Hughes")}},
         "Employee::|Name: Hannah Hughes|Site: " + site + "|Dept: Goods In|TeleExt: 2041"},
        {"visitor", 0, "IsEmployee", 0, {{"EmployeeID", V::null()}, {"VisitorName", V("Ann Ames")}},
         "Visitor::|Ann Ames|Not an employee!"},
        {"bookout header", 2, "BookoutMode", -1, {}, "Bookout Mode"},
        {"scanned", 2, "BookoutMode", 0, {{"BookoutMode", V("S")}}, "Scanned"},
        {"unknown letter", 2, "BookoutMode", 0, {{"BookoutMode", V("Q")}}, "Unknown"},
        {"empty letter", 2, "BookoutMode", 0, {{"BookoutMode", V::null()}}, "Unknown"},
        {"booking without badge", 1, "BadgePrinted", 0, {{"BadgeID", V::null()}}, "Badge Reference::|Not yet printed"},
        {"booking with badge", 1, "BadgePrinted", 0, {{"BadgeID", V(badge)}},
         "Badge Reference::|" + mdlGantroCommon::RPTBadgeBarcodeText(V(badge))},
        {"to be expired header", 3, "ToBeExpired", -1, {}, "To Be Expired"},
        {"to be expired row", 3, "ToBeExpired", 0, {{"ToBeExpired", V(true)}}, "="},
        {"history has no messages rule", 2, "Messages", 0, {{"Messages", V("x")}}, "="},
        {"badges list has no host rule", 3, "HostName", 0, {{"HostID", V::null()}}, "="},
        {"other column", 0, "DateIn", 0, {}, "="},
        {"other part of the grid", 0, "Messages", -2, {{"Messages", V("x")}}, "="},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with a known text, so that a refused cell can be shown to leave the caller's tip
        // untouched as well as returning false.
        QString tip = QStringLiteral("own tip");
        bool multi = false;
        const bool built = ListCellTipBuild(c.page, QLatin1String(c.field), c.row, rowOf(c.values), tip, &multi);
        if (c.expected == QLatin1String("=")) {
            EXPECT_FALSE(built);
            EXPECT_EQ(tip, QStringLiteral("own tip"));
            continue;
        }
        EXPECT_TRUE(built);
        // Turns the table's short form into the real text: "Badge Reference::|Not yet printed"
        // becomes two lines parted by CR LF.
        EXPECT_EQ(tip.toStdString(), QString(c.expected).replace(QLatin1Char('|'), QStringLiteral("\r\n")).toStdString());
        // The flag must tell a tip of several lines from a single one: "No Host Set" gives false,
        // the "Host::" tips give true.
        EXPECT_EQ(multi, c.expected.contains(QLatin1Char('|')));
        // Lines are parted, not ended, by the break; a trailing one would show as an empty last
        // line.
        EXPECT_FALSE(tip.endsWith(QLatin1Char('\n')));
    }
    // Covers the vanished host too: its problem is told inside the tip and never in a box, which
    // would pop up while the mouse moves over the list.
    EXPECT_TRUE(prompts.records().empty());
    // The badge case takes its expected text from this same function, so the form is pinned here
    // on its own: badge 42 is padded to six digits, giving GTOB000042-.
    EXPECT_TRUE(mdlGantroCommon::RPTBadgeBarcodeText(V(badge)).startsWith(QStringLiteral("GTOB000042-")));
}

TEST_P(ListTipsTest, AFailingReadIsLoggedWithoutABoxAndTheTipLeftAsItCame)
{
    // Fails for every field, so the HostName rule can't even get its HostID.
    const RowValue failing = [](const QString&) -> vb::Value {
        throw vb::RuntimeError(9, QStringLiteral("Subscript out of range"));
    };
    const QString logFolder = shell.scratch() + QStringLiteral("/log");
    QDir().mkpath(logFolder);
    // Sends the error log to a folder of this test's own, made just before, so that whatever is
    // found in it comes from the call below.
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true), vb::Value(logFolder));
    QString tip = QStringLiteral("own tip");
    EXPECT_FALSE(ListCellTipBuild(0, QStringLiteral("HostName"), 0, failing, tip));
    QString logText;
    // Reads every file in the folder, so the test doesn't depend on how the log file is named.
    for (const QString& f : QDir(logFolder).entryList(QDir::Files)) {
        QFile file(logFolder + QLatin1Char('/') + f);
        if (file.open(QIODevice::ReadOnly))
            logText += QString::fromUtf8(file.readAll());
    }
    EXPECT_EQ(tip, QStringLiteral("own tip"));
    EXPECT_TRUE(prompts.records().empty());
    // The log entry names the routine, which is what a maintainer would search for.
    EXPECT_TRUE(logText.contains(QStringLiteral("tdbVIS_FetchCellTips"))) << logText.toStdString();
}

TEST_P(ListTipsTest, TheGridsMarkRowsAndShowTipsAsLines)
{
    // The alert and logout times are written before the window is loaded, since the lists show
    // what they read at that time.
    const DeskDay day = addDeskDay();
    // Dan's visit from yesterday is past its logout, Alice's past her alert.
    sql(QStringLiteral("UPDATE Visits SET AlertAt = '2026-12-17 10:00:00' WHERE VisitID = %1").arg(day.inBuilding));
    sql(QStringLiteral("UPDATE Visits SET AlertAt = '2026-12-16 18:00:00', LogoutAt = '2026-12-17 08:00:00' WHERE VisitID = %1")
            .arg(day.fromYesterday));
    loadWindow();
    for (int page = 0; page < 4; ++page)
        window->VISDataLoad(page, true);
    ui::DataGrid& current = *window->tdbVIS[0];
    int blue = 0, red = 0;
    // Counts the marks over both rows instead of looking at a fixed one, so the list's sort order
    // doesn't matter. Each comparison adds 1 or 0, and a coloured row that isn't bold counts as 0.
    for (long row = 0; row < 2; ++row) {
        const ui::RowStyle s = current.rowStyle(row);
        blue += s.foreColour == MarkBlue() && s.bold;
        red += s.foreColour == MarkRed() && s.bold;
    }
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(red, 1);
    // Eve's badge is past its expiry.
    bool overdueRed = false;
    for (long row = 0; row < 5; ++row)
        overdueRed = overdueRed || window->tdbVIS[3]->rowStyle(row).foreColour == MarkRed();
    EXPECT_TRUE(overdueRed);

    // The visitor column's tip comes in lines.
    int visitorColumn = -1;
    for (int c = 0; c < current.columnCount(); ++c)
        if (current.column(c).dataField() == QLatin1String("VisitorName"))
            visitorColumn = c;
    // The column is found by its field because its position may change. It must be found before
    // use, as -1 is no valid column.
    ASSERT_GE(visitorColumn, 0);
    // The grid gives its tip with plain line feeds, where the builder joins the lines with CR LF.
    EXPECT_TRUE(current.cellTip(visitorColumn, 0).startsWith(QStringLiteral("Visitor::\n")));

    window->show();
    clickTab(0);
    // Lets the show, the tab change and the layout they cause be worked off before the picture is
    // taken.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QString file = testOutputDir(QStringLiteral("shell")) + QStringLiteral("/list-marked-rows.png");
    // Only the saving is checked; the marks in the picture are for a person to look at.
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
}

// Parameterised tests run only once their suite is instantiated, so a new TEST_P on this fixture
// needs no line of its own here.
GANTRO_DB_TEST_ENGINES(ListTipsTest);
