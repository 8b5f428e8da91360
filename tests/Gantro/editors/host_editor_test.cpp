// The host list editor on a real data file: rights, the two lists, "Add Host"
// (also when another desk made the employee a host first, and when the data
// file refuses the row), "Add Employee" and the row selector's double-click
// through the real employee editor, the header tips, and the launcher.
#include "tests/Gantro/editors/EditorTestSupport.h"
#include "tests/Gantro/editors/PeopleEditorFixture.h"

#include "Gantro/editors/GantroLaunchers.h"
#include "Gantro/editors/frmGantroEmployeeAE.h"
#include "Gantro/editors/frmGantroHostAE.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Twips.h"

#include <QTest>
#include <QPushButton>

using namespace mdlGantroEditors;
using WySolvaneUIGizmos10::ActionStrip;

namespace {

// The setters run before show(), so the form knows its host and flags when it opens. A null hostId
// opens it for no particular host. It is shown without blocking, and the caller owns it: in "form
// = openHosts(...)" the new form is built and shown before the old one is destroyed.
std::unique_ptr<frmGantroHostAE> openHosts(const vb::Value& hostId = vb::Value::null())
{
    auto form = std::make_unique<frmGantroHostAE>();
    form->setDataChanged(false);
    form->setReadOnly(false);
    form->setHostID(hostId);
    form->show();
    return form;
}

// Looks a button up by its object name, not its caption. A name that no child bears gives null,
// and the callers use the result at once, so pass only names the form has.
QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}

// A pixel of the grid in the area, on the row given (-1: any row).
std::optional<QPoint> pointIn(const ui::DataGrid& grid, int area, long row = -1)
{
    // Scans from the top left and returns the first match, staying one pixel inside each edge. x
    // moves in steps of two, so an area must be at least two pixels wide to be sure of being hit.
    for (int y = 1; y < grid.height() - 1; ++y)
        for (int x = 1; x < grid.width() - 1; x += 2) {
            // The grid's hit tests take twips, while Qt's mouse events need pixels; both are kept
            // so that the pixel can be returned.
            const double tx = ui::pixelsToTwipsX(x), ty = ui::pixelsToTwipsY(y);
            // The row depends on the height alone. With -1 the row test is skipped, which the
            // column header and "any data cell" searches rely on.
            if (grid.pointAt(tx, ty) == area && (row < 0 || grid.rowContaining(ty) == row))
                return QPoint(x, y);
        }
    // No such pixel, for instance because the row is not on show. Callers assert on the result
    // before they use it.
    return std::nullopt;
}

// The operator's double-click at a pixel of the grid, on the widget there.
void doubleClickAt(ui::DataGrid& grid, const QPoint& at)
{
    // The mouse events must go to the child widget that really lies under the pixel; where there
    // is none, the grid itself takes them.
    QWidget* target = grid.childAt(at);
    if (!target)
        target = &grid;
    // The point was found in the grid's coordinates, and QTest expects those of the widget it
    // sends to.
    const QPoint local = target->mapFrom(&grid, at);
    // The plain click goes first, as in a real double-click, so the grid has already had a mouse
    // event at this spot when the double-click arrives.
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    QTest::mouseDClick(target, Qt::LeftButton, {}, local);
}

// Gives an empty string when the grid has no current row, so a comparison with a name fails
// cleanly instead of reading a column without a row.
QString currentHostName(frmGantroHostAE& form)
{
    return form.grid()->hasCurrentRow() ? vb::CStr(form.grid()->column(QStringLiteral("HostName")).value()) : QString();
}

// Searches by the text shown; findText gives a negative index when the name is not in the list.
bool offered(frmGantroHostAE& form, const QString& name)
{
    return form.newHostsList()->findText(name) >= 0;
}

} // namespace

// Adds nothing to the fixture. The separate name is what the TEST_P cases and the macro at the end
// of the file are tied to.
class HostEditorTest : public PeopleEditorFixture {};

// At level 50 the editor is a viewer. Bob is a host and Cy is not, so there is one row to open and
// one employee who could be added if the lock failed.
TEST_P(HostEditorTest, BelowStandardTheEditorOnlyShowsAndOpensEmployeesReadOnly)
{
    becomeOperator(50);
    const qint32 bob = addEmployee(QStringLiteral("Bob"));
    addHost(bob);
    const qint32 cy = addEmployee(QStringLiteral("Cy"));
    auto form = openHosts();
    EXPECT_EQ(form->windowTitle(), "View Hosts");
    // openHosts passed setReadOnly(false), so the true seen here comes from the operator's level
    // and not from the caller.
    EXPECT_TRUE(form->ReadOnly());
    EXPECT_FALSE(button(*form, "cmdAddHost")->isEnabled());
    EXPECT_FALSE(button(*form, "cmdAddEmployee")->isEnabled());
    // The list stays usable although both buttons are locked, which is why the step below can
    // still choose Cy.
    EXPECT_TRUE(form->newHostsList()->isEnabled());
    EXPECT_EQ(form->findChild<ActionStrip*>()->Style(), 1);

    // "Add Host" does nothing, even with an employee chosen.
    form->newHostsList()->setBoundText(QString::number(cy));
    // Called directly, because a click on the disabled button would never reach it. This checks
    // that the method itself refuses, not just the button.
    form->AddHost();
    EXPECT_EQ(hosts(), 1);

    // The row selector still opens the host's employee, read-only.
    const auto at = pointIn(*form->grid(), ui::DataGrid::AtRowSelector, 0);
    ASSERT_TRUE(at);
    // The answer is queued before the double-click, since the dialog opens and is dealt with while
    // doubleClickAt is still running.
    prompts.then(ui::Answer::fillDialog([](QDialog& d) { EXPECT_EQ(d.windowTitle(), "View Employee - Bob"); }));
    doubleClickAt(*form->grid(), *at);
    EXPECT_EQ(dialogsShown(), 1);
    EXPECT_FALSE(form->DataChanged());
    form->CloseClicked();
    EXPECT_FALSE(form->isVisible());
}

// Ann is a host from the start, while Bob and Cy are only employees. The test follows Bob from the
// list of candidates into the grid, then reopens the editor on given hosts.
TEST_P(HostEditorTest, AddHostMovesTheEmployeeFromTheListIntoTheGrid)
{
    becomeOperator(80);
    const qint32 ann = addEmployee(QStringLiteral("Ann"), 1, QStringLiteral("F"));
    const qint32 annHost = addHost(ann);
    const qint32 bob = addEmployee(QStringLiteral("Bob"), 1, QStringLiteral("P"));
    addEmployee(QStringLiteral("Cy"));
    auto form = openHosts();
    EXPECT_EQ(form->windowTitle(), "Add/Edit Hosts");
    EXPECT_TRUE(button(*form, "cmdAddHost")->isEnabled());
    // An employee who is already a host is left out of the list, so Ann is missing while the other
    // two are offered.
    EXPECT_FALSE(offered(*form, "Ann"));
    EXPECT_TRUE(offered(*form, "Bob"));
    EXPECT_TRUE(offered(*form, "Cy"));

    // Nothing chosen: nothing happens.
    form->AddHost();
    EXPECT_EQ(hosts(), 1);
    EXPECT_FALSE(form->DataChanged());
    EXPECT_EQ(prompts.count(), 0u);

    // The list is bound to the employee's key, so the choice is made with the ID as text and not
    // with the name.
    form->newHostsList()->setBoundText(QString::number(bob));
    button(*form, "cmdAddHost")->click();
    EXPECT_EQ(hosts(), 2);
    EXPECT_TRUE(form->DataChanged());
    // Reads the newest key from the table itself, so CreatedHostID is compared with what was
    // stored and not with the form's own idea of it.
    const qint32 bobHost = lastKey(QStringLiteral("HostID"), QStringLiteral("Hosts"));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(form->CreatedHostID()), bobHost);
    EXPECT_FALSE(offered(*form, "Bob"));
    // The choice is cleared after an add, so pressing "Add Host" again would be the "nothing
    // chosen" case above and not a second try for Bob.
    EXPECT_EQ(form->newHostsList()->currentIndex(), -1);
    EXPECT_EQ(currentHostName(*form), "Bob");
    // The employee was stored with class "P"; the grid shows the words for it.
    EXPECT_EQ(form->grid()->column(QStringLiteral("EmpClass")).text(), "Part Time");
    // HostID, which the launcher reads, is the host the editor was opened for.
    EXPECT_TRUE(form->HostID().isNull());
    EXPECT_EQ(prompts.count(), 0u);

    // Opening on a host selects it; a host the grid lacks leaves the first row.
    form = openHosts(vb::Value(bobHost));
    EXPECT_EQ(currentHostName(*form), "Bob");
    // Only Ann and Bob are hosts, and this key belongs to neither. The editor falls back to the
    // first row, which is Ann's.
    form = openHosts(vb::Value(annHost + 100));
    EXPECT_EQ(currentHostName(*form), "Ann");
}

// Checks the grid's set-up twice, without and then with a row, because captions, order and locks
// must not depend on there being data.
TEST_P(HostEditorTest, TheGridsColumnsAndHeaderTips)
{
    becomeOperator(80);
    // With no hosts the grid is empty, its columns set up all the same.
    for (bool withHost : {false, true}) {
        SCOPED_TRACE(withHost);
        if (withHost) {
            const qint32 ann = addEmployee(QStringLiteral("Ann"), 1, QStringLiteral("F"), vb::Value(8.0), vb::Value::null(),
                                           QStringLiteral("Sales"));
            // Fills in the two fields that are not passed to addEmployee here, so that the cells
            // checked further down have something to show.
            sql(QStringLiteral("UPDATE Employees SET ExpectedFinishDate = '2027-06-30 00:00:00', PATeleExt = '2201' "
                               "WHERE EmployeeID = %1")
                    .arg(ann));
            addHost(ann);
        }
        auto form = openHosts();
        ui::DataGrid& g = *form->grid();
        // Hidden but still part of the grid; other tests read the current host's key from this
        // column.
        EXPECT_FALSE(g.column(QStringLiteral("HostID")).visible());
        const char* fields[8] = {"HostName", "EmpClass", "Dept", "SiteName", "TeleExt", "PAName", "PATeleExt",
                                 "ExpectedFinishDate"};
        const char* captions[8] = {"Name", "Type", "Dept", "Home Site", "TeleExt", "PA", "PA.T.E.", "Exp.Fin.Date"};
        for (int i = 0; i < 8; ++i) {
            // The two arrays run in step, and the index is also the expected position: "Name" is 0
            // and "Exp.Fin.Date" is 7. A column added or moved in the form needs the same change
            // in both.
            const ui::DataGridColumn& c = g.column(QString::fromLatin1(fields[i]));
            EXPECT_EQ(c.caption(), captions[i]) << fields[i];
            EXPECT_EQ(c.order(), i) << fields[i];
            EXPECT_TRUE(c.locked()) << fields[i];
        }
        EXPECT_EQ(g.currentColumn(), g.column(QStringLiteral("HostName")).index());
        const int pa = g.column(QStringLiteral("PATeleExt")).index();
        const int fin = g.column(QStringLiteral("ExpectedFinishDate")).index();
        // Row -1 asks for the header's tip. The short captions "PA.T.E." and "Exp.Fin.Date" get a
        // longer tip, while "Dept" just repeats its caption.
        EXPECT_EQ(g.cellTip(pa, -1), "PA TeleExt");
        EXPECT_EQ(g.cellTip(fin, -1), "Expected Finish Date");
        EXPECT_EQ(g.cellTip(g.column(QStringLiteral("Dept")).index(), -1), "Dept");
        if (withHost) {
            EXPECT_EQ(g.cellTip(pa, 0), "2201");
            EXPECT_EQ(g.column(QStringLiteral("EmpClass")).text(), "Full Time");
            EXPECT_FALSE(g.column(QStringLiteral("ExpectedFinishDate")).text().isEmpty());
            // The column must be at least 14 mm wide, about 794 twips at 1440 to the inch; one
            // twip is allowed for rounding.
            EXPECT_GE(g.column(QStringLiteral("ExpectedFinishDate")).width(), mdlWyBaseNumberUtils::NumMMToTwips(14) - 1);
        } else {
            EXPECT_FALSE(g.hasCurrentRow());
        }
    }
}

// Runs the real employee editor from the button twice, first cancelled and then saved. Zed is
// there so that the list has an entry, and an empty choice after the cancel means something.
TEST_P(HostEditorTest, AddEmployeeOpensTheEmployeeEditorAndChoosesTheNewEmployee)
{
    becomeOperator(80);
    addEmployee(QStringLiteral("Zed"));
    auto form = openHosts();
    // Cancelled: nothing changes.
    prompts.then(ui::Answer::fillDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Add Employee");
        // The cast holds only because this button opens the employee editor; the title check just
        // before it would show another dialog in the log.
        static_cast<frmGantroEmployeeAE&>(d).CancelClicked();
    }));
    button(*form, "cmdAddEmployee")->click();
    EXPECT_FALSE(form->DataChanged());
    EXPECT_EQ(form->newHostsList()->currentIndex(), -1);

    // Saved: the new employee is chosen in the list, ready for "Add Host".
    prompts.then(ui::Answer::fillDialog([](QDialog& d) {
        // The name and the home site are filled in through the controls, as an operator would, and
        // OKClicked then saves the employee.
        d.findChild<ui::TextBox*>(QStringLiteral("txtDetails(1)"))->setText(QStringLiteral("Newcomer"));
        d.findChild<ui::DropDownList*>(QStringLiteral("tdbSite(9)"))->setBoundText(QStringLiteral("1"));
        static_cast<frmGantroEmployeeAE&>(d).OKClicked();
    }));
    button(*form, "cmdAddEmployee")->click();
    EXPECT_TRUE(form->DataChanged());
    const qint32 newcomer = lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees"));
    // Both the key and the text are compared: the list must have been read again to know the
    // newcomer, and then set to that entry.
    EXPECT_EQ(form->newHostsList()->boundText(), QString::number(newcomer));
    EXPECT_EQ(form->newHostsList()->currentText(), "Newcomer");
    button(*form, "cmdAddHost")->click();
    // No host existed before, so the count goes from 0 to 1 through the choice the editor made by
    // itself.
    EXPECT_EQ(hosts(), 1);
    EXPECT_EQ(currentHostName(*form), "Newcomer");
    // Both queued answers were used up, which proves that the employee editor opened both times.
    EXPECT_EQ(prompts.pendingAnswers(), 0u);
}

// Double-clicks on the data area and on the header must do nothing. The row selector must open the
// employee of the row under the mouse, even though the grid stands on another row beforehand.
TEST_P(HostEditorTest, OnlyTheRowSelectorsDoubleClickOpensTheHostsEmployee)
{
    becomeOperator(80);
    const qint32 ann = addEmployee(QStringLiteral("Ann"));
    addHost(ann);
    const qint32 bob = addEmployee(QStringLiteral("Bob"));
    const qint32 bobHost = addHost(bob);
    auto form = openHosts();
    ui::DataGrid& g = *form->grid();
    // The areas are converted to int so that they fit pointIn's parameter and SCOPED_TRACE can
    // print them.
    for (int area : {int(ui::DataGrid::AtDataArea), int(ui::DataGrid::AtColumnHeader)}) {
        SCOPED_TRACE(area);
        const auto at = pointIn(g, area);
        ASSERT_TRUE(at);
        doubleClickAt(g, *at);
    }
    // A double-click before any mouse event over the grid does nothing either.
    auto fresh = openHosts();
    // The signal is raised by hand on a form that has had no mouse event, so the handler has no
    // area to go by and must not take one for granted.
    emit fresh->grid()->dblClick();
    EXPECT_EQ(currentHostName(*form), "Ann");
    EXPECT_EQ(dialogsShown(), 0);

    // Bob's row selector: Bob's employee editor; a save there refreshes the
    // lists and keeps the grid on Bob.
    const auto at = pointIn(g, ui::DataGrid::AtRowSelector, 1);
    ASSERT_TRUE(at);
    prompts.then(ui::Answer::fillDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Edit Employee - Bob");
        d.findChild<ui::TextBox*>(QStringLiteral("txtDetails(1)"))->setText(QStringLiteral("Bob Baker"));
        static_cast<frmGantroEmployeeAE&>(d).OKClicked();
    }));
    int clicks = 0;
    // Counts the grid's own signal beside the form's handler. The plain click that doubleClickAt
    // sends first must not add a second one.
    QObject::connect(&g, &ui::DataGrid::dblClick, [&] { ++clicks; });
    doubleClickAt(g, *at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dialogsShown(), 1);
    EXPECT_TRUE(form->DataChanged());
    EXPECT_EQ(currentHostName(*form), "Bob Baker");
    // The name has changed, so the key is what proves that the grid is still on the same host
    // after the lists were read again.
    EXPECT_EQ(vb::CLng(g.column(QStringLiteral("HostID")).value()), bobHost);
}

// Plays out two desks in one process. The apostrophe in the name also checks that it gets through
// the lookup and into the message unharmed.
TEST_P(HostEditorTest, AnotherDeskMadeTheEmployeeAHostFirst)
{
    becomeOperator(80);
    const qint32 ann = addEmployee(QStringLiteral("Ann"));
    addHost(ann);
    const qint32 bob = addEmployee(QStringLiteral("Bob O'Neil"));
    // Desk B has its lists loaded and Bob chosen; desk A adds Bob first.
    auto deskB = openHosts();
    // The order matters: desk B's list has to be loaded and Bob chosen before his host row
    // appears, otherwise he would not be offered at all.
    deskB->newHostsList()->setBoundText(QString::number(bob));
    const qint32 bobHost = addHost(bob);

    button(*deskB, "cmdAddHost")->click();
    // Counts Bob's rows alone, so it shows that no second host row was made for the same employee.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Hosts WHERE EmployeeID = %1").arg(bob)), 1);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, "Failed to create host!\r\n\r\n'Bob O'Neil' is already a host.");
    EXPECT_EQ(prompts.last().title, ui::programTitle());
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    // Both lists read again, the grid on that host; nothing was added here.
    EXPECT_FALSE(offered(*deskB, "Bob O'Neil"));
    EXPECT_EQ(deskB->newHostsList()->currentIndex(), -1);
    EXPECT_EQ(currentHostName(*deskB), "Bob O'Neil");
    EXPECT_EQ(vb::CLng(deskB->grid()->column(QStringLiteral("HostID")).value()), bobHost);
    EXPECT_FALSE(deskB->DataChanged());
    // The host row exists, but the other desk made it. This form reports neither a change nor a
    // created key, so its caller is not told of an add.
    EXPECT_TRUE(deskB->CreatedHostID().isNull());
}

// Here the data file itself turns the new row down. The form must report it once and keep its
// state, so that the operator can try again.
TEST_P(HostEditorTest, ARefusedHostRowChangesNothingElse)
{
    becomeOperator(80);
    const qint32 ann = addEmployee(QStringLiteral("Ann"));
    addHost(ann);
    const qint32 bob = addEmployee(QStringLiteral("Bob"));
    // Set up after Ann's host row, which needs an INSERT of its own. From here on new host rows
    // are refused, while reading the lists still works.
    refuseWrites(QStringLiteral("Hosts"), {QStringLiteral("INSERT")});
    auto form = openHosts();
    form->newHostsList()->setBoundText(QString::number(bob));
    button(*form, "cmdAddHost")->click();
    EXPECT_EQ(hosts(), 1);
    // At least one box, because the data layer may show its own before the editor's. The editor's
    // must be the last, and the count of its text below must be exactly one.
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, "Failed to create host!");
    EXPECT_EQ(boxesWithText(QStringLiteral("Failed to create host!")), 1);
    // Bob stays chosen, unlike after a successful add, where the list is cleared.
    EXPECT_EQ(form->newHostsList()->boundText(), QString::number(bob));
    EXPECT_EQ(currentHostName(*form), "Ann");
    EXPECT_FALSE(form->DataChanged());
}

// The launcher gives back two separate things: whether anything changed, as its result, and the
// host it was opened for, through the out parameter.
TEST_P(HostEditorTest, LauncherHandsBackTheHostItWasOpenedFor)
{
    becomeOperator(80);
    const qint32 ann = addEmployee(QStringLiteral("Ann"));
    const qint32 annHost = addHost(ann);
    const qint32 bob = addEmployee(QStringLiteral("Bob"));
    {
        SCOPED_TRACE("an existing host, closed");
        // Starts with a leftover value, so the check at the end proves that the launcher
        // overwrites it.
        vb::Value out = vb::Value(QStringLiteral("stale"));
        prompts.then(ui::Answer::fillDialog([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Add/Edit Hosts");
            static_cast<frmGantroHostAE&>(d).CloseClicked();
        }));
        EXPECT_FALSE(LaunchHostEdit(vb::Value(annHost), nullptr, &out));
        EXPECT_EQ(vb::CLng(out), annHost);
    }
    {
        SCOPED_TRACE("no host, a host added, closed by the close box");
        vb::Value out;
        prompts.then(ui::Answer::fillDialog([bob](QDialog& d) {
            auto& hosts = static_cast<frmGantroHostAE&>(d);
            hosts.newHostsList()->setBoundText(QString::number(bob));
            hosts.AddHost();
            pressCloseBox(d);
        }));
        // The added host makes the result true even though the form was left by the close box and
        // not by its Close method.
        EXPECT_TRUE(LaunchHostEdit(vb::Value::null(), nullptr, &out));
        // Not the new host's key: out follows HostID, which was null at the start and which adding
        // a host leaves alone, so it converts to 0.
        EXPECT_EQ(vb::CLng(out), 0);
        EXPECT_EQ(hosts(), 2);
    }
    EXPECT_EQ(prompts.pendingAnswers(), 0u);
}

TEST_P(HostEditorTest, Pictures)
{
    if (isPg())
        GTEST_SKIP() << "the pictures come from the SQLite run";
    // The operator's own employee key is kept so that the level can be lowered later for the
    // second picture.
    const qint32 own = becomeOperator(80);
    const char* people[][4] = {{"Ann Archer", "F", "Sales", "2201"}, {"Bob Baker", "P", "Finance", "2315"},
                               {"Cy Cole", "F", "Engineering", ""}};
    for (const auto& p : people) {
        const qint32 id = addEmployee(QString::fromLatin1(p[0]), 1, QString::fromLatin1(p[1]), vb::Value(8.0),
                                      vb::Value::null(), QString::fromLatin1(p[2]));
        sql(QStringLiteral("UPDATE Employees SET TeleExt = '%1', PAName = 'Pam', PATeleExt = '2200', "
                           "ExpectedFinishDate = '2027-06-30 00:00:00' WHERE EmployeeID = %2")
                .arg(QString::fromLatin1(p[3]))
                .arg(id));
        addHost(id);
    }
    auto form = openHosts();
    savePicture(*form, QStringLiteral("hosts-editable"));
    // Drops the operator from 80 to 50 in the data file. acceptOperator then has the program take
    // up the operator again before the next form opens, so that the second picture shows the
    // locked editor.
    sql(QStringLiteral("UPDATE EmployeeSecurity SET SecLevel = 50 WHERE EmployeeID = %1").arg(own));
    acceptOperator();
    form = openHosts();
    savePicture(*form, QStringLiteral("hosts-readonly"));
}

// Turns the TEST_P cases into runnable tests. The PostgreSQL build defines GANTRO_TEST_POSTGRESQL
// before it includes this file, so the same cases serve both engines.
GANTRO_DB_TEST_ENGINES(HostEditorTest);
