// The employee editor on a real data file: who sees what (details and the
// Security page), new employees, change detection, the validation with the
// clock set, the rights checks (the login belongs to one employee, own login
// and own level), writes and their failures (a refused rights row, two desks
// giving one login), the logout check after a save, the bootstrapped
// operator, the Class list's keys, and the launcher.
#include "tests/Gantro/editors/EditorTestSupport.h"
#include "tests/Gantro/editors/PeopleEditorFixture.h"

#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/editors/GantroLaunchers.h"
#include "Gantro/editors/frmGantroEmployeeAE.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "entities/mdlGantroEntities.h"
#include "platform/ui/DateInput.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/NumberInput.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Format.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace mdlGantroEditors;
using WySolvaneUIGizmos10::ActionStrip;

namespace {

// Prompt texts are compared letter for letter, so this must match the message the editor shows
// exactly, spelling included. It is the text expected when a write to the data file fails, as
// opposed to the list of problems the validation shows.
const QString kSaveFailed =
    QStringLiteral("Save failed - please try again or contact system adminstrator of the problem persists");

// Looks a control up by its object name. gtest's ASSERT macros need a void function, so a missing
// control is only reported here by name and null is returned. The callers use the pointer at once,
// so the reported name is the clue to what went wrong.
template <typename T>
T* child(QWidget& w, const QString& name)
{
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}
// The number is part of the object name, parentheses included, not a position. In these tests 0 is
// the ID box and 1 the employee's name.
ui::TextBox* box(QWidget& w, int i) { return child<ui::TextBox>(w, QStringLiteral("txtDetails(%1)").arg(i)); }
ui::TextBox* loginBox(QWidget& w) { return child<ui::TextBox>(w, QStringLiteral("txtSecurity(0)")); }
ui::ComboBox* levelList(QWidget& w) { return child<ui::ComboBox>(w, QStringLiteral("cboSecurity(1)")); }
ui::CheckBox* siteTick(QWidget& w) { return child<ui::CheckBox>(w, QStringLiteral("chkSecurity(2)")); }
ui::ComboBox* classList(QWidget& w) { return child<ui::ComboBox>(w, QStringLiteral("cboDetails(7)")); }
ui::DateInput* finishDate(QWidget& w) { return child<ui::DateInput>(w, QStringLiteral("tdbDate(8)")); }
ui::DropDownList* siteList(QWidget& w) { return child<ui::DropDownList>(w, QStringLiteral("tdbSite(9)")); }
// Input 10 holds the daily hours and 11 the automatic logout hours; the validation cases rely on
// that pairing.
ui::NumberInput* numberInput(QWidget& w, int i) { return child<ui::NumberInput>(w, QStringLiteral("tdbGTNum(%1)").arg(i)); }

// The editor as the launcher prepares it.
std::unique_ptr<frmGantroEmployeeAE> openEditor(const vb::Value& id, bool readOnly = false)
{
    // The flags and the ID are set before the form is shown. show() returns at once, so a test can
    // go on driving the open form line by line, whereas the launcher test has to queue its steps
    // beforehand.
    auto form = std::make_unique<frmGantroEmployeeAE>();
    form->setDataChanged(false);
    form->setReadOnly(readOnly);
    form->setEmployeeID(id);
    form->show();
    return form;
}

// "Security tab": removed, locked or open.
QString securityState(frmGantroEmployeeAE& form)
{
    // The page is found by the key kept as tab data, not by position or caption, so the answer
    // holds when a page has been taken out. While the tab is there, the lock on the login box
    // stands for the state of the whole page.
    QTabBar* bar = form.tabs()->tabBar();
    bool present = false;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabData(i).toString() == QStringLiteral("Security-1"))
            present = true;
    if (!present)
        return QStringLiteral("removed");
    return loginBox(form)->locked() ? QStringLiteral("locked") : QStringLiteral("open");
}

// Fills the details a new employee needs.
void fillNew(QWidget& form, const QString& name)
{
    // Name and home site are the two details the validation insists on; the rest may stay empty.
    // The site is chosen by its bound key "1", not by the text the list shows.
    box(form, 1)->setText(name);
    siteList(form)->setBoundText(QStringLiteral("1"));
}

} // namespace

// The helpers read the tables directly, so an expectation built on them sees what was really
// written and not what the form still holds. Each TEST_P on this fixture runs once per database
// engine.
class EmployeeEditorTest : public PeopleEditorFixture {
protected:
    QString storedName(qint32 id)
    {
        return vb::CStr(scalar(QStringLiteral("SELECT EmpName FROM Employees WHERE EmployeeID = %1").arg(id)));
    }
    // The value is handed back unconverted, so that a test can use isEmpty() to see that no login
    // was stored, for example for an employee who has no rights row yet.
    vb::Value storedLogin(qint32 id)
    {
        return scalar(QStringLiteral("SELECT NTLogin FROM EmployeeSecurity WHERE EmployeeID = %1").arg(id));
    }
};

// Walks a table of operator level, record and read-only request. At 50 all records are view only;
// at 80 the details open for editing, but the Security page appears only on the operator's own
// record, and locked; at 95 it is open for every record.
TEST_P(EmployeeEditorTest, LevelAndRecordDecideCaptionStripAndSecurityPage)
{
    const qint32 own = becomeOperator(50);
    const qint32 bob = addEmployee(QStringLiteral("Bob"));
    struct Case {
        int level;
        const char* record; // "own", "other", "new"
        bool askReadOnly;
        QString caption;
        int style;
        QString security;
        bool detailsLocked;
    };
    // A read-only request turns an edit into a view: caption "View", strip style 1, details
    // locked. The Security page follows the operator's level instead, so the last row expects it
    // open beside locked details. A new employee in view mode has no name, which leaves the
    // caption ending in the dash.
    const Case cases[] = {
        {50, "other", false, "View Employee - Bob", 1, "removed", true},
        {50, "own", false, "View Employee - Desk Operator", 1, "locked", true},
        {50, "new", false, "View Employee - ", 1, "removed", true},
        {80, "other", false, "Edit Employee - Bob", 0, "removed", false},
        {80, "own", false, "Edit Employee - Desk Operator", 0, "locked", false},
        {80, "new", false, "Add Employee", 0, "removed", false},
        {80, "other", true, "View Employee - Bob", 1, "removed", true},
        {95, "other", false, "Edit Employee - Bob", 0, "open", false},
        {95, "own", false, "Edit Employee - Desk Operator", 0, "open", false},
        {95, "new", false, "Add Employee", 0, "open", false},
        {95, "other", true, "View Employee - Bob", 1, "open", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("level %1 %2%3").arg(c.level).arg(QString::fromLatin1(c.record),
                                                                      c.askReadOnly ? " read-only" : "")
                         .toStdString());
        // The level is changed in the table only, with no new sign-in. The check on
        // CurrentUserSecurity after the editor opens therefore proves that opening it reads the
        // operator's rights again, which the later rows of the table depend on.
        sql(QStringLiteral("UPDATE EmployeeSecurity SET SecLevel = %1 WHERE EmployeeID = %2").arg(c.level).arg(own));
        const QString record = QString::fromLatin1(c.record);
        // A null ID is how the editor is told to start a new employee.
        const vb::Value id = record == "own" ? vb::Value(own) : record == "other" ? vb::Value(bob) : vb::Value::null();
        auto form = openEditor(id, c.askReadOnly);
        EXPECT_EQ(mdlGantroCommon::CurrentUserSecurity.SecLevel, c.level);
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(form->findChild<ActionStrip*>()->Style(), c.style);
        EXPECT_EQ(securityState(*form), c.security);
        EXPECT_EQ(form->ReadOnly(), c.detailsLocked);
        for (int i = 1; i <= 6; ++i) {
            EXPECT_EQ(box(*form, i)->locked(), c.detailsLocked) << i;
            // The colour depends on the box as well as on the lock: when editable, the required
            // name in box 1 has the plain window background and boxes 2 to 6 are green. Locked,
            // all six turn yellow.
            const quint32 editable = i == 1 ? ui::kOleWindowBackground : ui::kOleEditableGreen;
            EXPECT_EQ(box(*form, i)->backColor(), c.detailsLocked ? ui::kOleReadOnlyYellow : editable) << i;
        }
        // The ID is never typed, so its box is locked at every level, even where the other details
        // are open.
        EXPECT_EQ(box(*form, 0)->locked(), true);
        EXPECT_EQ(classList(*form)->locked(), c.detailsLocked);
        EXPECT_EQ(finishDate(*form)->readOnly(), c.detailsLocked);
        EXPECT_EQ(numberInput(*form, 11)->readOnly(), c.detailsLocked);
        EXPECT_EQ(siteList(*form)->locked(), c.detailsLocked);
        if (c.security != "removed") {
            const bool locked = c.security == "locked";
            EXPECT_EQ(loginBox(*form)->backColor(), locked ? ui::kOleReadOnlyYellow : ui::kOleWindowBackground);
            EXPECT_EQ(levelList(*form)->locked(), locked);
            EXPECT_EQ(siteTick(*form)->isEnabled(), !locked);
        }
        // The ID box shows only for an employee with an ID.
        EXPECT_EQ(box(*form, 0)->isVisible(), record != "new");
        // A read-only dialog closes without a question and writes nothing.
        if (c.detailsLocked) {
            // setText() changes the box from code although it is locked, which leaves the form
            // with content that differs from what was loaded. Cancel must still close it without
            // asking to save.
            box(*form, 2)->setText(QStringLiteral("typed anyway"));
            form->CancelClicked();
            EXPECT_FALSE(form->isVisible());
        }
    }
    // Counted once after the loop, so a single prompt in any of the cases fails here.
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(storedName(bob), "Bob");
}

// The rights row is separate from the employee row and is written only when something on the
// Security page was changed. The test goes from no entry at all, through details only, to details
// with rights, and counts or reads the rows after each save.
TEST_P(EmployeeEditorTest, NewEmployeeIsCreatedWithItsRightsAndUntouchedRightsWriteNothing)
{
    becomeOperator(95);
    // The operator already has a rights row, so the count is compared with this starting value and
    // not with zero.
    const qint32 rowsBefore = rightsRows();
    auto form = openEditor(vb::Value::null());
    EXPECT_EQ(form->windowTitle(), "Add Employee");
    EXPECT_EQ(classList(*form)->currentIndex(), -1);
    // "Restricted" is what the list shows before anyone chooses. It must not count as a change, or
    // the details-only save below would write a rights row.
    EXPECT_EQ(levelList(*form)->currentText(), "Restricted");
    EXPECT_EQ(loginBox(*form)->text(), "");
    EXPECT_EQ(child<QLabel>(*form, "lblUpdated(0)")->property("Caption").toString(), "Updated:-<Not Set>");
    // OK with nothing typed: no question, nothing written.
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->DataChanged());
    EXPECT_EQ(prompts.count(), 0u);

    // An employee that cannot be read shows as a new one, captioned for an edit.
    form = openEditor(vb::Value(9999));
    EXPECT_EQ(form->windowTitle(), "Edit Employee - ");
    EXPECT_FALSE(box(*form, 0)->isVisible());
    EXPECT_EQ(box(*form, 1)->text(), "");
    form->CancelClicked();
    EXPECT_FALSE(form->isVisible());

    // A new employee with untouched rights: the employee row only.
    form = openEditor(vb::Value::null());
    fillNew(*form, QStringLiteral("Carol Smith"));
    box(*form, 2)->setText(QStringLiteral("Sales"));
    classList(*form)->setCurrentIndex(1);
    finishDate(*form)->setValue(vb::Value(at(2027, 3, 31)));
    numberInput(*form, 10)->setValue(vb::Value(7.5));
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->DataChanged());
    // After a successful create the form holds the new key. The ASSERT stops the test if it does
    // not, since the queries that follow are built from this number.
    const qint32 carol = mdlWyBaseNumberUtils::NumToLong(form->EmployeeID());
    ASSERT_GT(carol, 0);
    EXPECT_EQ(storedName(carol), "Carol Smith");
    // The list position is stored as a code: position 1 becomes "P", the code that loads as "Part
    // Time" in the Class list test.
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT EmpClass FROM Employees WHERE EmployeeID = %1").arg(carol))), "P");
    EXPECT_EQ(rightsRows(), rowsBefore);

    // With a login, level and tick: both rows.
    form = openEditor(vb::Value::null());
    fillNew(*form, QStringLiteral("Dan Jones"));
    loginBox(*form)->setText(QStringLiteral("dan.jones"));
    levelList(*form)->setCurrentIndex(1); // Standard
    siteTick(*form)->setChecked(true);
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    const qint32 dan = mdlWyBaseNumberUtils::NumToLong(form->EmployeeID());
    // Read back through the entity layer, not from the form, so level 75 for list position 1 and
    // the stamp with the operator's name are checked as stored. A null stamp is turned into an
    // empty string first, so it fails as a plain mismatch.
    const auto rights = mdlGantroEntities::EmpSecurityEntityGet(conn, dan, false);
    EXPECT_TRUE(rights.Loaded);
    EXPECT_EQ(rights.NTLogin, "dan.jones");
    EXPECT_EQ(rights.SecLevel, 75);
    EXPECT_TRUE(rights.CanChangeSite);
    EXPECT_EQ(rights.Created.By.isNull() ? QString() : vb::CStr(rights.Created.By), me());
    EXPECT_EQ(prompts.count(), 0u);
}

// What counts as a change is decided by comparing the entries with the loaded values, and only a
// real change leads to the question on closing. Opened at level 80, so only details are in play.
TEST_P(EmployeeEditorTest, ChangeDetectionAndTheCloseQuestion)
{
    becomeOperator(80);
    const qint32 bob = addEmployee(QStringLiteral("Bob Brown"), 1, QStringLiteral("F"), vb::Value(7.25), vb::Value::null());
    // A change of letter case alone, and a number stored with more decimals
    // than its pattern shows, are no change.
    auto form = openEditor(vb::Value(bob));
    EXPECT_EQ(classList(*form)->currentText(), "Full Time");
    box(*form, 1)->setText(QStringLiteral("BOB BROWN"));
    form->CancelClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(storedName(bob), "Bob Brown");

    // Cancel with a change: No closes without a write; Cancel stays; Yes saves.
    struct Case {
        int answer;
        bool staysOpen;
        QString stored;
    };
    // The order matters: Yes comes last because it renames the stored employee. The other two
    // cases, and the title checked in all three, need "Bob Brown" still to be in the table when
    // the editor opens.
    const Case cases[] = {{ui::vbNo, false, "Bob Brown"}, {ui::vbCancel, true, "Bob Brown"}, {ui::vbYes, false, "Robert Brown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        prompts.clear();
        form = openEditor(vb::Value(bob));
        box(*form, 1)->setText(QStringLiteral("Robert Brown"));
        // The answer has to be queued before the close box is pressed, because the question
        // appears and is answered inside that call.
        prompts.thenPress(c.answer);
        pressCloseBox(*form);
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().text, "Data changed, do you wish to save?");
        // The caption keeps the name as loaded, although the name box already holds "Robert
        // Brown".
        EXPECT_EQ(prompts.last().title, "Edit Employee - Bob Brown");
        EXPECT_EQ(form->isVisible(), c.staysOpen);
        EXPECT_EQ(storedName(bob), c.stored);
        // DataChanged() reports that something was saved, not that something was typed: after No
        // and Cancel the entry differed, yet it stays false.
        EXPECT_EQ(form->DataChanged(), c.answer == ui::vbYes);
    }
}

// Each case opens a new employee, fills it from the table and presses OK. An empty problem text
// means that exactly one employee must be added; otherwise the dialog has to stay open with one
// message and no new row.
TEST_P(EmployeeEditorTest, DetailsValidationWithTheClockSet)
{
    becomeOperator(80);
    // The clock stands at 10:30 on 17 December 2026; the input holds midnight.
    const vb::Date today = at(2026, 12, 17);
    const vb::Value none = vb::Value::null();
    struct Case {
        const char* what;
        QString name;
        vb::Value finish;
        bool site;
        vb::Value hours;
        vb::Value logout;
        QString problems; // empty: saved
    };
    // The first case has a missing site and 30 hours as well, but expects only the name message,
    // without a line break: a missing name ends the checks there. With a name present the problems
    // are gathered, in the order date, site, daily hours, logout hours, each ended by a line
    // break. The date limit falls between 36500 and 36501 days: seen from 10:30, midnight on those
    // days is 36499.56 and 36500.56 days away.
    const Case cases[] = {
        {"no name", "", none, false, vb::Value(30.0), none, "Employee Name is required"},
        {"36500 days on", "Al", vb::Value(vb::Date{today.serial + 36500}), true, none, none, ""},
        {"36501 days on", "Al", vb::Value(vb::Date{today.serial + 36501}), true, none, none,
         "Invalid Expected Finish Date\r\n"},
        {"a past date", "Al", vb::Value(at(1999, 1, 1)), true, none, none, ""},
        {"no home site", "Al", none, false, none, none, "Home Site is required\r\n"},
        {"24 hours and 9.99", "Al", none, true, vb::Value(24.0), vb::Value(9.99), ""},
        {"24.1 hours and 10", "Al", none, true, vb::Value(24.1), vb::Value(10.0), "Daily Hrs must be between 0 & 24\r\n"
                                                                               "Auto Logout Hrs must be between 0 & 9.99\r\n"},
        {"negative hours", "Al", none, true, vb::Value(-1.0), none, "Daily Hrs must be between 0 & 24\r\n"},
        {"everything wrong", "Al", vb::Value(vb::Date{today.serial + 40000}), false, vb::Value(25.0), vb::Value(12.0),
         "Invalid Expected Finish Date\r\nHome Site is required\r\nDaily Hrs must be between 0 & 24\r\n"
         "Auto Logout Hrs must be between 0 & 9.99\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        // Taken anew for each case, because the cases that save add an employee and raise the
        // count for the next one.
        const qint32 before = employees();
        auto form = openEditor(vb::Value::null());
        box(*form, 1)->setText(c.name);
        if (c.site)
            siteList(*form)->setBoundText(QStringLiteral("1"));
        finishDate(*form)->setValue(c.finish);
        numberInput(*form, 10)->setValue(c.hours);
        numberInput(*form, 11)->setValue(c.logout);
        // Untouched fields of a new employee are a change only with a name.
        if (c.name.isEmpty())
            box(*form, 2)->setText(QStringLiteral("Dept"));
        form->OKClicked();
        if (c.problems.isEmpty()) {
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(prompts.count(), 0u);
            EXPECT_EQ(employees(), before + 1);
        } else {
            EXPECT_TRUE(form->isVisible());
            ASSERT_EQ(prompts.count(), 1u);
            EXPECT_EQ(prompts.last().title, "Add/Edit Employee");
            EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\n" + c.problems);
            EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
            EXPECT_EQ(employees(), before);
            EXPECT_EQ(box(*form, 1)->text(), c.name); // the entries stay
        }
    }
}

// Ranges are enforced by the validation on OK and not by the inputs on loading. An out-of-range
// value already stored therefore stays visible and harmless until the employee is edited.
TEST_P(EmployeeEditorTest, StoredValuesLoadWholeAndOnlyTheValidationRefusesThem)
{
    becomeOperator(80);
    // An automatic logout of 12 stored by an older desk: loaded as 12, not cut
    // to the range, and not written back unasked.
    const qint32 eve = addEmployee(QStringLiteral("Eve"), 1, QString(), vb::Value(7.25), vb::Value(12.0));
    // The input must give back 12 although the validation allows at most 9.99. Had it cut the
    // value on loading, the form would differ from the table and a plain OK would write the cut
    // value.
    auto form = openEditor(vb::Value(eve));
    EXPECT_DOUBLE_EQ(vb::CDbl(numberInput(*form, 11)->value()), 12.0);
    EXPECT_DOUBLE_EQ(vb::CDbl(numberInput(*form, 10)->value()), 7.25);
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->DataChanged());
    EXPECT_EQ(prompts.count(), 0u);

    // Changing anything else runs the validation, which refuses the 12.
    form = openEditor(vb::Value(eve));
    box(*form, 2)->setText(QStringLiteral("Stores"));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nAuto Logout Hrs must be between 0 & 9.99\r\n");
    EXPECT_DOUBLE_EQ(vb::CDbl(scalar(QStringLiteral("SELECT EmpAutoLogout FROM Employees WHERE EmployeeID = %1").arg(eve))),
                     12.0);

    // A name of blanks passes the editor's own test and fails at the write.
    prompts.clear();
    // The same form goes on. Bringing the logout hours back into range removes the earlier
    // problem, so that the failure below can only come from the name.
    numberInput(*form, 11)->setValue(vb::Value(2.0));
    box(*form, 1)->setText(QStringLiteral("   "));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, kSaveFailed);
    // The title still says Eve: a failed write does not change the loaded name the caption was
    // built from.
    EXPECT_EQ(prompts.last().title, "Edit Employee - Eve");
    EXPECT_EQ(storedName(eve), "Eve");
}

TEST_P(EmployeeEditorTest, ClassListKeysAreHandledThereAndNeverCloseTheDialog)
{
    becomeOperator(80);
    const qint32 bob = addEmployee(QStringLiteral("Bob"), 1, QStringLiteral("P"));
    auto form = openEditor(vb::Value(bob));
    ui::ComboBox* list = classList(*form);
    list->setFocus();
    // F12 clears the choice and Escape brings back the loaded "Part Time". That Escape is used up
    // by the list; if it reached the dialog, the form would close.
    QTest::keyClick(list, Qt::Key_F12);
    EXPECT_EQ(list->currentIndex(), -1);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(list->currentText(), "Part Time");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(prompts.count(), 0u);
    // Escape elsewhere is the close path: a change asks first.
    list->setCurrentIndex(0);
    prompts.thenPress(ui::vbNo);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_FALSE(form->isVisible());
}

// Neither function needs an open form or a data file, so this is a plain TEST. A key is matched
// whole but in any letter case: "SECURITY-1" gives 1, while "Details" without its number gives -1.
TEST(EmployeeEditorPages, KeysAndIndexes)
{
    EXPECT_EQ(frmGantroEmployeeAE::PageKeyFromIndex(0), "Details-0");
    EXPECT_EQ(frmGantroEmployeeAE::PageKeyFromIndex(1), "Security-1");
    EXPECT_EQ(frmGantroEmployeeAE::PageIndexFromKey("Details-0"), 0);
    EXPECT_EQ(frmGantroEmployeeAE::PageIndexFromKey("SECURITY-1"), 1);
    EXPECT_EQ(frmGantroEmployeeAE::PageIndexFromKey("Details"), -1);
}

TEST(NTLoginCheckNoData, AClosedConnectionFailsClosed)
{
    mdlWyADOUtils::ADOConnectionInfo closed;
    // Starts with a value on purpose. The check has to clear it even when it cannot ask the data
    // file, or a caller could name employee 7 as the owner of the login.
    vb::Value other = vb::Value(7);
    EXPECT_FALSE(NTLoginCheck(closed, vb::Value(1), vb::Value(QStringLiteral("anyone")), other));
    EXPECT_TRUE(other.isNull());
}

// The check answers whether a login is free for the given employee and, if not, who has it. Ann
// and Pat hold logins; Kim has no rights row and stands for the employee being given one.
TEST_P(EmployeeEditorTest, LoginCheckFindsAnotherEmployeesLoginInAnyCase)
{
    const qint32 ann = addEmployee(QStringLiteral("Ann"));
    addRights(ann, vb::Value(QStringLiteral("Ann.Lee")), 75);
    const qint32 pat = addEmployee(QStringLiteral("Pat"));
    addRights(pat, vb::Value(QStringLiteral("o'brien")), 50);
    const qint32 kim = addEmployee(QStringLiteral("Kim"));
    struct Case {
        const char* what;
        vb::Value id;
        QString login;
        bool free;
        qint32 other;
    };
    // A refusal comes in two kinds: with the owner's ID when another employee has the login, and
    // with 0 when the login or the ID itself is unusable, as for blanks, 33 characters or a
    // negative ID. ID 0 is accepted, since a new employee has no other. An employee's own row does
    // not count against them. The quotes must be compared as plain text: "x' OR '1'='1" would
    // otherwise match existing rows.
    const Case cases[] = {
        {"another's login, other case", vb::Value(kim), "ann.lee", false, ann},
        {"own row, same login", vb::Value(ann), "ANN.LEE", true, 0},
        {"blanks around", vb::Value(kim), "  Ann.Lee ", false, ann},
        {"unused", vb::Value(kim), "kim", true, 0},
        {"a row not yet written", vb::Value(0), "Ann.Lee", false, ann},
        {"a quote, used", vb::Value(kim), "O'Brien", false, pat},
        {"a quote, unused", vb::Value(kim), "x' OR '1'='1", true, 0},
        {"a quote, own", vb::Value(pat), "o'brien", true, 0},
        {"blank", vb::Value(kim), "   ", false, 0},
        {"33 characters", vb::Value(kim), QString(33, QLatin1Char('k')), false, 0},
        {"32 characters", vb::Value(kim), QString(32, QLatin1Char('k')), true, 0},
        {"negative ID", vb::Value(-1), "kim", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vb::Value other;
        EXPECT_EQ(NTLoginCheck(conn, c.id, vb::Value(c.login), other), c.free);
        EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(other), c.other);
    }
    EXPECT_EQ(prompts.count(), 0u);
}

// Covers the checks made on OK for the Security page, one employee for each starting point: Ann
// with a login, Kim without a rights row, one at level 60, which is not a standing entry of the
// list, and one at level 0 without a login.
TEST_P(EmployeeEditorTest, RightsChecksInTheEditor)
{
    const qint32 own = becomeOperator(95);
    const qint32 ann = addEmployee(QStringLiteral("Ann"));
    addRights(ann, vb::Value(QStringLiteral("Ann.Lee")), 75);
    const qint32 kim = addEmployee(QStringLiteral("Kim"));
    const qint32 sixty = addEmployee(QStringLiteral("Sixty"));
    addRights(sixty, vb::Value(QStringLiteral("sixty")), 60);
    const qint32 zero = addEmployee(QStringLiteral("Zero"));
    addRights(zero, vb::Value::null(), 0);

    // A login another employee has, in other letters: refused, naming them.
    auto form = openEditor(vb::Value(kim));
    loginBox(*form)->setText(QStringLiteral("ANN.LEE"));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, "Add/Edit Employee (Security)");
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nNT Login 'ANN.LEE' already used by 'Ann'.\r\n");
    EXPECT_TRUE(storedLogin(kim).isEmpty());

    // Ticking "Can Change Site" alone writes a row without login at level 50.
    prompts.clear();
    // Opening a fresh form drops the refused login, so the tick is the only change left to save.
    form = openEditor(vb::Value(kim));
    siteTick(*form)->setChecked(true);
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    auto kimRights = mdlGantroEntities::EmpSecurityEntityGet(conn, kim, false);
    EXPECT_TRUE(kimRights.Loaded);
    EXPECT_EQ(kimRights.NTLogin, "");
    EXPECT_EQ(kimRights.SecLevel, 50);
    EXPECT_TRUE(kimRights.CanChangeSite);

    // A level of 60 shows its custom entry; a level of 0 shows none and,
    // with a login, is refused.
    form = openEditor(vb::Value(sixty));
    EXPECT_EQ(levelList(*form)->currentText(), "Custom Value (60)");
    // Three standing entries plus the custom one, which is there only to show the stored 60. OK
    // without touching it must count as no change, so that an unusual level is not replaced
    // unasked.
    EXPECT_EQ(levelList(*form)->count(), 4);
    form->OKClicked();
    EXPECT_FALSE(form->DataChanged());
    form = openEditor(vb::Value(zero));
    EXPECT_EQ(levelList(*form)->currentIndex(), -1);
    loginBox(*form)->setText(QStringLiteral("zero"));
    prompts.clear();
    form->OKClicked();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nInvalid authorisation level\r\n");

    // Lowering one's own level asks; No puts "Administrator" back.
    sql(QStringLiteral("UPDATE EmployeeSecurity SET SecLevel = 90 WHERE EmployeeID = %1").arg(own));
    form = openEditor(vb::Value(own));
    levelList(*form)->setCurrentIndex(1);
    prompts.clear();
    prompts.thenPress(ui::vbNo);
    form->OKClicked();
    // No gives two prompts: the question itself, then the usual list of problems with the refusal
    // in it. The save stops there and the table keeps 90.
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_EQ(prompts.records()[0].text, "Are you sure you wish to lower your own authorisation level");
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Question);
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nCannot lower your own authorisation level\r\n");
    EXPECT_EQ(levelList(*form)->currentText(), "Administrator");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT SecLevel FROM EmployeeSecurity WHERE EmployeeID = %1").arg(own)), 90);
    // Yes lowers it.
    levelList(*form)->setCurrentIndex(1);
    prompts.clear();
    prompts.thenPress(ui::vbYes);
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT SecLevel FROM EmployeeSecurity WHERE EmployeeID = %1").arg(own)), 75);
}

// The employee row and the rights row are written one after the other, and the first stays when
// the second is refused. The editor must then remember the new ID, or a second OK would create Fay
// twice.
TEST_P(EmployeeEditorTest, RefusedRightsRowAfterTheEmployeeWasCreatedThenOKWritesOnlyTheRights)
{
    becomeOperator(95);
    refuseWrites(QStringLiteral("EmployeeSecurity"), {QStringLiteral("INSERT")});
    auto form = openEditor(vb::Value::null());
    fillNew(*form, QStringLiteral("Fay"));
    loginBox(*form)->setText(QStringLiteral("fay"));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, kSaveFailed);
    EXPECT_EQ(prompts.last().title, "Add Employee");
    // The employee row stays; the dialog holds it as loaded.
    const qint32 fay = mdlWyBaseNumberUtils::NumToLong(form->EmployeeID());
    ASSERT_GT(fay, 0);
    EXPECT_EQ(storedName(fay), "Fay");
    // True although the dialog is still open and the save failed: the employee row is in the
    // table, so a caller has to hear of the change even if the operator now cancels.
    EXPECT_TRUE(form->DataChanged());
    const qint32 before = employees();

    allowWrites(QStringLiteral("EmployeeSecurity"));
    prompts.clear();
    // The time stamp is the evidence for the second OK. The clock is moved on by 60 seconds below,
    // so a second write of the employee row would leave a different value here.
    const QString updatedAt = vb::CStr(scalar(QStringLiteral("SELECT UpdatedAt FROM Employees WHERE EmployeeID = %1").arg(fay)));
    clock.set(fixedNow().addSecs(60));
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(employees(), before);
    EXPECT_EQ(vb::CStr(storedLogin(fay)), "fay");
    // The employee row was not written again.
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT UpdatedAt FROM Employees WHERE EmployeeID = %1").arg(fay))),
              updatedAt);
}

TEST_P(EmployeeEditorTest, TwoDesksGivingOneLoginTheSecondWriteIsRefused)
{
    becomeOperator(95);
    // Gus has to be added before the trigger exists, since his own insert into Employees would
    // fire it too.
    const qint32 gus = addEmployee(QStringLiteral("Gus"));
    // Desk B writes Gus's rights with the login between desk A's check and
    // desk A's write (here: when A writes its employee row).
    if (isPg()) {
        // PostgreSQL needs the trigger's body as a function of its own, while SQLite takes it
        // inline; both insert the same row. It fires on each insert into Employees, so the second
        // OK must not create Hal again, or Gus would be given a second rights row.
        sql(QStringLiteral("CREATE FUNCTION other_desk() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel) "
                           "VALUES (%1, 'shared', 0, 50); RETURN NEW; END $$")
                .arg(gus));
        sql(QStringLiteral("CREATE TRIGGER other_desk AFTER INSERT ON Employees FOR EACH ROW EXECUTE FUNCTION other_desk()"));
    } else {
        sql(QStringLiteral("CREATE TRIGGER other_desk AFTER INSERT ON Employees BEGIN "
                           "INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel) "
                           "VALUES (%1, 'shared', 0, 50); END")
                .arg(gus));
    }
    auto form = openEditor(vb::Value::null());
    fillNew(*form, QStringLiteral("Hal"));
    // Typed with a capital against the stored 'shared': the check made before the write finds
    // nothing, and the write is refused although the two differ in letter case.
    loginBox(*form)->setText(QStringLiteral("Shared"));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, kSaveFailed);
    const qint32 hal = mdlWyBaseNumberUtils::NumToLong(form->EmployeeID());
    EXPECT_EQ(storedName(hal), "Hal");
    EXPECT_TRUE(storedLogin(hal).isEmpty());

    // The next OK names the other employee.
    prompts.clear();
    form->OKClicked();
    ASSERT_EQ(prompts.count(), 1u);
    // The rights row written for Gus is now in place when the check runs, so the same entry ends
    // in a message naming him and not in a failed write.
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nNT Login 'Shared' already used by 'Gus'.\r\n");
    EXPECT_TRUE(form->isVisible());
}

// A visit's alert and logout times depend on the employee, so saving an employee has to work them
// out again for the open visit, even when only the rights row was written.
TEST_P(EmployeeEditorTest, RightsOnlySaveRecomputesTheEmployeesOpenVisit)
{
    becomeOperator(95);
    // Any rows already there are removed first, so that each setting has exactly one value and the
    // times expected below do not depend on what the data file came with.
    for (const char* setting : {"SystemAutoLogout", "SuspectStillIn"})
        sql(QStringLiteral("DELETE FROM SystemSettings WHERE VarName = '%1'").arg(QLatin1String(setting)));
    sql(QStringLiteral("INSERT INTO SystemSettings (VarName, VarValue, VarDesc) VALUES ('SystemAutoLogout', '2', 't')"));
    sql(QStringLiteral("INSERT INTO SystemSettings (VarName, VarValue, VarDesc) VALUES ('SuspectStillIn', '15', 't')"));
    const qint32 ivy = addEmployee(QStringLiteral("Ivy"), 1, QString(), vb::Value(8.0), vb::Value(0.5));
    sql(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID, CompanyID) VALUES ('Ivy', %1, 1)").arg(ivy));
    const qint32 visitor = lastKey(QStringLiteral("VisitorID"), QStringLiteral("Visitors"));
    const qint32 badge = addBadge(visitor);
    mdlGantroEntities::VisitEntity v = mdlGantroEntities::VisitEntityInit();
    v.Valid = true;
    v.BadgeID = badge;
    v.VisitSite.ID = vb::Value(1);
    v.DateIn = vb::Value(at(2026, 12, 17));
    // Date and time of arrival are kept apart; a time alone is carried on 30 December 1899, the
    // zero day of such dates.
    v.TimeIn = vb::Value(vb::makeDate(1899, 12, 30, 9, 0, 0));
    v.Created = deskStamp();
    const auto visit = mdlGantroEntities::VisitEntityCreate(conn, v);
    ASSERT_FALSE(visit.Failed);

    auto form = openEditor(vb::Value(ivy));
    siteTick(*form)->setChecked(true);
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompts.count(), 0u);
    const auto after = mdlGantroEntities::VisitEntityGet(conn, visit.VisitID, false);
    // In at 9:00 plus 8 daily hours is 17:00; the 15 minutes of SuspectStillIn give the alert at
    // 17:15, and Ivy's own half hour after that gives the logout at 17:45. The system's 2 hours
    // would have given 19:15, so the employee's value goes first. In this format "nn" stands for
    // minutes.
    EXPECT_EQ(vb::Format(after.AlertAt, QStringLiteral("yyyy-mm-dd hh:nn")), "2026-12-17 17:15");
    EXPECT_EQ(vb::Format(after.LogoutAt, QStringLiteral("yyyy-mm-dd hh:nn")), "2026-12-17 17:45");
}

TEST_P(EmployeeEditorTest, TheBootstrappedOperatorIsAskedBeforeGivingALogin)
{
    // Nobody has a login yet: the account is accepted as administrator with
    // employee ID 0, which is also the ID of a new employee.
    acceptOperator();
    ASSERT_EQ(mdlGantroCommon::CurrentUserSecurity.EmployeeID, 0);
    ASSERT_EQ(mdlGantroCommon::CurrentUserSecurity.SecLevel, 90);
    const qint32 before = employees();
    auto form = openEditor(vb::Value::null());
    EXPECT_EQ(securityState(*form), "open");
    fillNew(*form, QStringLiteral("First Admin"));
    loginBox(*form)->setText(QStringLiteral("someone.else"));
    levelList(*form)->setCurrentIndex(0);
    // The question about one's own login appears because the operator's ID 0 equals the ID of the
    // employee being added. No empties the login box again and stops the save before either row is
    // written.
    prompts.thenPress(ui::vbNo);
    form->OKClicked();
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_EQ(prompts.records()[0].text, "Are you sure you wish to change your own NT login?");
    EXPECT_EQ(prompts.records()[0].title, ui::programTitle());
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nCannot change your own NT Login\r\n");
    EXPECT_EQ(loginBox(*form)->text(), "");
    EXPECT_EQ(employees(), before);
    EXPECT_EQ(rightsRows(), 0);
    EXPECT_TRUE(form->isVisible());

    // Yes writes both rows; the next re-check (the editor opening again)
    // finds login rows and none for this account: the run ends.
    loginBox(*form)->setText(QStringLiteral("someone.else"));
    prompts.clear();
    prompts.thenPress(ui::vbYes);
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(employees(), before + 1);
    EXPECT_EQ(rightsRows(), 1);
    // Saving does not end the run by itself. Only the next opening of the editor reads the rights
    // again and finds the account without a login.
    EXPECT_EQ(endRuns, 0);
    prompts.clear();
    form = openEditor(vb::Value::null());
    EXPECT_EQ(endRuns, 1);
}

// The launcher returns only when its dialog has closed, so each block queues the steps as an
// answer first and then launches. The return value says whether anything was saved, and the last
// argument receives the ID of a new employee only.
TEST_P(EmployeeEditorTest, LauncherReportsSavesAndTheNewId)
{
    becomeOperator(80);
    const qint32 bob = addEmployee(QStringLiteral("Bob"));
    {
        SCOPED_TRACE("existing, saved");
        // Filled beforehand to show that saving an existing employee leaves the caller's variable
        // alone.
        vb::Value out = vb::Value(QStringLiteral("untouched"));
        prompts.then(ui::Answer::fillDialog([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Edit Employee - Bob");
            box(d, 2)->setText(QStringLiteral("Finance"));
            static_cast<frmGantroEmployeeAE&>(d).OKClicked();
        }));
        EXPECT_TRUE(LaunchEmployeeAE(vb::Value(bob), false, nullptr, &out));
        EXPECT_EQ(vb::CStr(out), "untouched");
    }
    {
        SCOPED_TRACE("new, saved");
        vb::Value out;
        prompts.then(ui::Answer::fillDialog([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Add Employee");
            fillNew(d, QStringLiteral("Newcomer"));
            static_cast<frmGantroEmployeeAE&>(d).OKClicked();
        }));
        EXPECT_TRUE(LaunchEmployeeAE(vb::Value::null(), false, nullptr, &out));
        EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(out), lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees")));
        EXPECT_EQ(storedName(mdlWyBaseNumberUtils::NumToLong(out)), "Newcomer");
    }
    {
        SCOPED_TRACE("cancelled");
        vb::Value out;
        prompts.then(ui::Answer::fillDialog([](QDialog& d) { static_cast<frmGantroEmployeeAE&>(d).CancelClicked(); }));
        EXPECT_FALSE(LaunchEmployeeAE(vb::Value(bob), false, nullptr, &out));
        EXPECT_TRUE(out.isEmpty());
    }
    {
        SCOPED_TRACE("read-only asked, ID 0 is a new employee");
        prompts.then(ui::Answer::fillDialog([](QDialog& d) { EXPECT_EQ(d.windowTitle(), "View Employee - "); }));
        // The last argument is left out here, so a caller that does not need the new ID may omit
        // it.
        EXPECT_FALSE(LaunchEmployeeAE(vb::Value(0), true, nullptr));
    }
    // The expectations inside the queued steps run only if their dialog opens. An answer left over
    // would mean that some of them were never checked.
    EXPECT_EQ(prompts.pendingAnswers(), 0u);
}

// Saves pictures of both pages, for a new employee and for a read-only one, to be looked at; apart
// from finding the form's tabs nothing is compared. Level 95 is needed because the Security page
// is removed for other employees at 80.
TEST_P(EmployeeEditorTest, Pictures)
{
    if (isPg())
        GTEST_SKIP() << "the pictures come from the SQLite run";
    becomeOperator(95);
    const qint32 bob = addEmployee(QStringLiteral("Bob Brown"), 1, QStringLiteral("F"), vb::Value(7.5), vb::Value(2.0),
                                   QStringLiteral("Engineering"));
    addRights(bob, vb::Value(QStringLiteral("bob.brown")), 75, true);
    auto form = openEditor(vb::Value::null());
    savePicture(*form, QStringLiteral("employee-new-details"));
    form->tabs()->setCurrentIndex(1);
    savePicture(*form, QStringLiteral("employee-new-security"));
    form = openEditor(vb::Value(bob), true);
    savePicture(*form, QStringLiteral("employee-readonly-details"));
    form->tabs()->setCurrentIndex(1);
    savePicture(*form, QStringLiteral("employee-readonly-security"));
}

// The TEST_P bodies above run only through this line, once for each database engine, which is why
// some of them branch on isPg(). The two plain TESTs do not depend on it.
GANTRO_DB_TEST_ENGINES(EmployeeEditorTest);
