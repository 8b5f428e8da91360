// The visitor editor on a real data file: the set-up by mode, rights and
// company; the employee list of the organisation's own visitors; barring and
// the badges it expires in the same transaction; the special needs box's
// line breaks and limit; the contact boxes' limits; the employee button; two
// desks choosing one employee; and the windows for review.
#include "tests/Gantro/editors/EditorDbFixture.h"
#include "tests/Gantro/editors/EditorTestSupport.h"

#include "Gantro/editors/EditorCloseSequence.h"
#include "Gantro/editors/EditorMultiLineText.h"
#include "Gantro/editors/frmGantroVisitorAE.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "entities/BadgeEntity.h"
#include "entities/EmployeeEntity.h"
#include "entities/VisitorEntity.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Format.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace mdlGantroEditors;
using WySolvaneUIGizmos10::ActionStrip;

namespace {

// Handed to boxesWithText, which two tests use to count one box after a refused save; the badge
// expiry test also uses it to check that none appears after the retry.
const QString kSaveFailed =
    QStringLiteral("Save failed - please try again or contact system adminstrator of the problem persists");

// Finds a control by its object name, such as "txtHeader(0)". T must match the control's class,
// because findChild looks at both. A miss is recorded as a failure with the name but does not stop
// the test, since a fatal assertion needs a void function. Null is then returned, and callers use
// the pointer at once, so the name and type must be right.
template <typename T = ui::TextBox>
T* child(QWidget& w, const QString& name)
{
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}
ui::TextBox* box(QWidget& w, const QString& name)
{
    return child<ui::TextBox>(w, name);
}
// Box 10 of the details is a MultiLineTextBox, so it is fetched by that type and not through
// box().
ui::MultiLineTextBox* needs(QWidget& w)
{
    return child<ui::MultiLineTextBox>(w, QStringLiteral("txtDetails(10)"));
}
ui::DropDownList* employees(QWidget& w)
{
    return child<ui::DropDownList>(w, QStringLiteral("tcbEmployees(1)"));
}
QPushButton* employeeButton(QWidget& w)
{
    return child<QPushButton>(w, QStringLiteral("cmdAddEmployee(2)"));
}
QCheckBox* barred(QWidget& w)
{
    return child<QCheckBox>(w, QStringLiteral("chkBarred(13)"));
}

// The editor as the visit and booking dialogs prepare it.
std::unique_ptr<frmGantroVisitorAE> openEditor(const vb::Value& companyId, const vb::Value& visitorId,
                                               bool readOnly = false)
{
    // The mode, company and visitor are set before show(), so the window comes up already
    // prepared. It is shown without a modal loop, which lets the test go on and call OKClicked or
    // CancelClicked itself. The caller owns the form, so VisitorID and DataChanged can still be
    // read after the window has closed.
    auto form = std::make_unique<frmGantroVisitorAE>();
    form->setDataChanged(false);
    form->setReadOnly(readOnly);
    form->setCompanyID(companyId);
    form->setVisitorID(visitorId);
    form->show();
    return form;
}

// Installs an employee launcher for a test.
struct ScopedLauncher {
    // setEmployeeEditorLauncher hands back the launcher it replaces. That one is kept here and put
    // back by the destructor, even when an assertion ends the test early, so a later test does not
    // run with a lambda whose captured locals are gone.
    explicit ScopedLauncher(EmployeeEditorLauncher l) : previous(setEmployeeEditorLauncher(std::move(l))) {}
    ~ScopedLauncher() { setEmployeeEditorLauncher(std::move(previous)); }
    EmployeeEditorLauncher previous;
};

} // namespace

// The helpers write and read rows by SQL and go round the editor, so each check compares what the
// form did with what the data file really holds.
class VisitorEditorTest : public EditorDbFixture {
protected:
    // Returns the new EmployeeID. The home site is fixed at 1, so a site with that key has to
    // exist wherever the data file enforces the link.
    qint32 addEmployee(const QString& name, const QString& dept = QStringLiteral("Sales"))
    {
        sql(QStringLiteral("INSERT INTO Employees (EmpName, Dept, HomeSiteID) VALUES (%1, %2, 1)").arg(quote(name), quote(dept)));
        return lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees"));
    }
    // An employee of 0 or less is stored as NULL, a visitor with no employee link. For needsText a
    // null QString gives NULL while an empty but non-null one is stored as empty text, so leave
    // the argument out when no needs are wanted.
    qint32 addVisitor(const QString& name, qint32 company, qint32 employee = 0, const QString& needsText = QString())
    {
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID, EmployeeID, SpecialNeeds, CreatedAt, "
                           "CreatedBy, UpdatedAt, UpdatedBy) VALUES (%1, %2, %3, %4, '2026-12-01 09:00:00', 'desk1', "
                           "'2026-12-01 09:00:00', 'desk1')")
                .arg(quote(name))
                .arg(company)
                .arg(employee > 0 ? QString::number(employee) : QStringLiteral("NULL"))
                .arg(needsText.isNull() ? QStringLiteral("NULL") : quote(needsText)));
        return lastKey(QStringLiteral("VisitorID"), QStringLiteral("Visitors"));
    }
    // The column name goes into the SQL as it stands. The result stays a vb::Value so that a test
    // can tell Null from empty text or zero.
    vb::Value visitorColumn(const QString& column, qint32 id)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Visitors WHERE VisitorID = %2").arg(column).arg(id));
    }
    // Returns the flag's own number, not a count of rows: -1 for an expired badge and 0 for a
    // current one.
    int expired(qint32 badge)
    {
        return count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(badge));
    }
    // The cast makes the flag a plain number for count(): -1 is barred, 0 is not.
    int barredFlag(qint32 visitor)
    {
        return count(QStringLiteral("SELECT CAST(IsBarred AS INTEGER) FROM Visitors WHERE VisitorID = %1").arg(visitor));
    }
    // Counts the whole table. Tests that expect an exact total therefore rely on starting with no
    // visitors.
    int visitors() { return count(QStringLiteral("SELECT COUNT(*) FROM Visitors")); }
};

// Runs one table of cases against one set of checks. Company 1 is the organisation itself, so its
// visitors are employees; Acme stands for an outside company. Both visitors are added before the
// loop, and the editors only open and never save, so no case changes the data the next one sees.
TEST_P(VisitorEditorTest, SetUpByModeRightsAndCompany)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    const qint32 emp = addEmployee(QStringLiteral("Ann Smith"));
    const qint32 staff = addVisitor(QStringLiteral("Ann Smith"), 1, emp);
    const qint32 guest = addVisitor(QStringLiteral("Bob Jones"), acme);
    struct Case {
        const char* name;
        int level;
        bool readOnly;
        qint32 company;
        vb::Value id;
        QString caption;
        bool employeeMode;
        // When this is empty the button must be hidden, and buttonEnabled is then not looked at.
        QString button;     // "" hidden
        bool buttonEnabled;
        bool nameLocked;
        bool barredEnabled;
        // The ActionStrip style: 1 in the read-only cases, 0 in the others.
        int style;
        bool expanded;
    };
    // The rules behind the rows: the employee list appears only for a new visitor of company 1.
    // The name is locked for company 1 and in read-only mode. The barred box needs level 75 and a
    // writable form, so 75 passes and 74 does not. Adding an employee is disabled at 74, yet
    // viewing one works at level 50. New visitors open collapsed, existing ones expanded, and an
    // ID of 0 counts as new just as Null does.
    const Case cases[] = {
        {"new employee visitor", 95, false, 1, vb::Value::null(), "Add Visitor", true, "Add Employee", true, true, true, 0, false},
        {"new employee visitor, level 74", 74, false, 1, vb::Value::null(), "Add Visitor", true, "Add Employee", false, true, false, 0, false},
        {"existing employee visitor", 95, false, 1, vb::Value(staff), "Edit Visitor - Ann Smith", false, "Edit Employee", true, true, true, 0, true},
        {"new visitor of a company", 75, false, acme, vb::Value::null(), "Add Visitor", false, "", false, false, true, 0, false},
        {"visitor of a company, level 74", 74, false, acme, vb::Value(guest), "Edit Visitor - Bob Jones", false, "", false, false, false, 0, true},
        {"read-only visitor of a company", 95, true, acme, vb::Value(guest), "View Visitor - Bob Jones", false, "", false, true, false, 1, true},
        {"read-only employee visitor", 50, true, 1, vb::Value(staff), "View Visitor - Ann Smith", false, "View Employee", true, true, false, 1, true},
        {"ID 0 is a new visitor", 95, false, acme, vb::Value(0), "Add Visitor", false, "", false, false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level has to be set before the editor opens, so that its set-up works with this
        // case's rights.
        setOperatorLevel(c.level);
        auto form = openEditor(vb::Value(c.company), c.id, c.readOnly);
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(form->employeeMode(), c.employeeMode);
        // The name box and the employee list take turns: exactly one of them shows. The name box
        // is still checked for its lock and colour below, even while hidden.
        EXPECT_EQ(box(*form, "txtHeader(0)")->isVisible(), !c.employeeMode);
        EXPECT_EQ(employees(*form)->isVisible(), c.employeeMode);
        EXPECT_EQ(employeeButton(*form)->isVisible(), !c.button.isEmpty());
        if (!c.button.isEmpty()) {
            EXPECT_EQ(employeeButton(*form)->text(), c.button);
            EXPECT_EQ(employeeButton(*form)->isEnabled(), c.buttonEnabled);
        }
        ui::TextBox* name = box(*form, "txtHeader(0)");
        EXPECT_EQ(name->locked(), c.nameLocked);
        EXPECT_EQ(name->backColor(), c.nameLocked ? ui::kOleReadOnlyYellow : ui::kOleWindowBackground);
        EXPECT_EQ(barred(*form)->isEnabled(), c.barredEnabled);
        EXPECT_EQ(form->findChild<ActionStrip*>()->Style(), c.style);
        // Covers boxes 0 to 12. They are looked up as plain QWidget because box 10 has a different
        // class from the rest, so lock and colour are read as properties by name. A missing box
        // ends the test here, before the pointer is used.
        for (int i = 0; i < 13; ++i) {
            QWidget* d = form->findChild<QWidget*>(QStringLiteral("txtDetails(%1)").arg(i));
            ASSERT_NE(d, nullptr) << i;
            EXPECT_EQ(d->property("locked").toBool(), c.readOnly) << i;
            EXPECT_EQ(d->property("backColor").toUInt(), c.readOnly ? ui::kOleReadOnlyYellow : ui::kOleEditableGreen) << i;
        }
        EXPECT_EQ(child<QPushButton>(*form, "cmdExpandForm")->text(), c.expanded ? "<<" : ">>");
        EXPECT_NEAR(FormOuterHeightTwips(*form), c.expanded ? 7020 : 2000, 15);
    }
    // Checked once after the loop: none of the eight set-ups may have raised a prompt.
    EXPECT_EQ(prompts.count(), 0u);
}

// The form is constructed but never shown, so the captions must already be right when the
// constructor returns. For that reason the region is set first.
TEST_P(VisitorEditorTest, RegionTwoLabels)
{
    mdlGantroCommon::CurrentSettings.Region = 2;
    frmGantroVisitorAE form;
    EXPECT_EQ(child<QLabel>(form, "lblDetails(4)")->text(), "State:");
    EXPECT_EQ(child<QLabel>(form, "lblDetails(3)")->text(), "Zip:");
    EXPECT_EQ(child<QLabel>(form, "lblDetails(8)")->text(), "Cell Phone:");
}

// Follows a new employee visitor from the list to the saved row. Ken already has a visitor row and
// must be left out, so two of the three employees remain. Zoe is added before Amy but listed after
// her, which shows the order is by name and not by key.
TEST_P(VisitorEditorTest, NewEmployeeVisitorIsChosenFromEmployeesNotYetVisitors)
{
    const qint32 zoe = addEmployee(QStringLiteral("Zoe Hart"), QStringLiteral("Finance"));
    addEmployee(QStringLiteral("Amy Cole"), QStringLiteral("IT"));
    const qint32 ken = addEmployee(QStringLiteral("Ken Day"));
    addVisitor(QStringLiteral("Ken Day"), 1, ken);
    auto form = openEditor(vb::Value(1), vb::Value::null());
    ui::DropDownList* list = employees(*form);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "Amy Cole");
    EXPECT_EQ(list->itemText(1), "Zoe Hart");
    // The key column is in the list but hidden. It is the value that setBoundText and boundText
    // work with, as text.
    EXPECT_FALSE(list->column(QStringLiteral("EmployeeID"))->visible());
    EXPECT_EQ(list->column(QStringLiteral("EmpName"))->caption(), "Name");
    EXPECT_EQ(list->column(QStringLiteral("HomeSiteName"))->caption(), "Site");
    if (!isPg())
        savePicture(*form, QStringLiteral("visitor-employee-mode"));

    // An address typed but no employee chosen: refused.
    box(*form, "txtDetails(0)")->setText(QStringLiteral("Head Office"));
    form->OKClicked();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nEmployee is required");
    EXPECT_EQ(prompts.last().title, "Add/Edit Visitor");

    // Choosing by key is enough to fill the visitor's name, since the name box is hidden in this
    // mode. The prompts are cleared next so that the final count covers the second OK alone.
    list->setBoundText(QString::number(zoe));
    EXPECT_EQ(form->workingVisitor().VisitorName, "Zoe Hart");
    prompts.clear();
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->DataChanged());
    // The new key is known only after the save, and is read from the closed form.
    const qint32 id = vb::CLng(form->VisitorID());
    EXPECT_EQ(vb::CStr(visitorColumn("VisitorName", id)), "Zoe Hart");
    EXPECT_EQ(vb::CLng(visitorColumn("EmployeeID", id)), zoe);
    EXPECT_EQ(vb::CLng(visitorColumn("CompanyID", id)), 1);
    EXPECT_EQ(prompts.count(), 0u);
}

// The loser of the race must be left as if it had never saved: window open, no VisitorID, no
// change reported, and a single row in the table.
TEST_P(VisitorEditorTest, TwoDesksChoosingOneEmployeeTheSecondIsRefused)
{
    const qint32 zoe = addEmployee(QStringLiteral("Zoe Hart"));
    // Both editors open before either saves, so both lists still offer Zoe. Were desk B opened
    // after desk A's save, she would already be missing from its list and the clash would not be
    // reached.
    auto deskA = openEditor(vb::Value(1), vb::Value::null());
    auto deskB = openEditor(vb::Value(1), vb::Value::null());
    employees(*deskA)->setBoundText(QString::number(zoe));
    employees(*deskB)->setBoundText(QString::number(zoe));
    deskA->OKClicked();
    EXPECT_FALSE(deskA->isVisible());
    deskB->OKClicked();
    EXPECT_TRUE(deskB->isVisible());
    EXPECT_EQ(boxesWithText(kSaveFailed), 1);
    EXPECT_TRUE(deskB->VisitorID().isNull());
    EXPECT_FALSE(deskB->DataChanged());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visitors WHERE EmployeeID = %1").arg(zoe)), 1);
    EXPECT_EQ(visitors(), 1);
}

// Each box cuts what is typed past its limit without a prompt, and the save then succeeds with the
// shortened text.
TEST_P(VisitorEditorTest, NewVisitorWithLongContactDetails)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    auto form = openEditor(vb::Value(acme), vb::Value::null());
    // A new visitor opens collapsed, so the window is expanded first, as the operator would do to
    // reach the detail boxes.
    QTest::mouseClick(child<QPushButton>(*form, "cmdExpandForm"), Qt::LeftButton);
    EXPECT_NEAR(FormOuterHeightTwips(*form), 7020, 15);
    // Typed, as the operator would: the boxes' limits apply.
    const QString mail = QString(188, QChar('a')) + QStringLiteral("@example.com");
    ASSERT_EQ(mail.size(), 200);
    const QString mobile = QString(300, QChar('7'));
    QTest::keyClicks(box(*form, "txtHeader(0)"), QStringLiteral("Carl Brown"));
    QTest::keyClicks(box(*form, "txtDetails(9)"), mail);
    QTest::keyClicks(box(*form, "txtDetails(8)"), mobile);
    QTest::keyClicks(box(*form, "txtDetails(3)"), QStringLiteral("LS1 1AA extra long post code"));
    QTest::keyClicks(box(*form, "txtDetails(6)"), QString(40, QChar('1')));
    // The barred lines are shown only: what is typed there is not saved.
    QTest::keyClicks(box(*form, "txtDetails(11)"), QStringLiteral("yesterday"));
    QTest::keyClicks(box(*form, "txtDetails(12)"), QStringLiteral("someone"));
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    const qint32 id = vb::CLng(form->VisitorID());
    EXPECT_EQ(vb::CStr(visitorColumn("VisEmail", id)), mail);
    EXPECT_EQ(vb::CStr(visitorColumn("VisMob", id)).size(), 255);
    // The first 16 characters of what was typed: "LS1 1AA " is 8, "extra " makes 14, and "lo"
    // makes 16. The telephone number is likewise cut from 40 digits to 32.
    EXPECT_EQ(vb::CStr(visitorColumn("VisPostCode", id)), "LS1 1AA extra lo");
    EXPECT_EQ(vb::CStr(visitorColumn("VisTel", id)).size(), 32);
    EXPECT_TRUE(visitorColumn("BarredAt", id).isNull());
    EXPECT_TRUE(visitorColumn("BarredBy", id).isNull());
    EXPECT_EQ(barredFlag(id), 0);
    EXPECT_EQ(vb::CLng(visitorColumn("CompanyID", id)), acme);
    EXPECT_EQ(prompts.count(), 0u);
}

// Two refusals with different endings: a missing name keeps the window open with its entries,
// while a missing company closes it and drops them.
TEST_P(VisitorEditorTest, ValidationAndUnknownCompany)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    auto form = openEditor(vb::Value(acme), vb::Value::null());
    box(*form, "txtDetails(0)")->setText(QStringLiteral("1 High Street"));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nVisitor Name is required");
    EXPECT_EQ(box(*form, "txtDetails(0)")->text(), "1 High Street");

    // No company: the box, the dialog closes, nothing is written.
    prompts.clear();
    auto orphan = openEditor(vb::Value::null(), vb::Value::null());
    // The name is filled in so that the required-name check passes and the missing company is what
    // stops the save.
    box(*orphan, "txtHeader(0)")->setText(QStringLiteral("Dan Lee"));
    orphan->OKClicked();
    EXPECT_FALSE(orphan->isVisible());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, "Save Error");
    EXPECT_EQ(prompts.last().text, "Company ID not known.\r\n\r\nEntered Data will not be saved.");
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Critical);
    EXPECT_FALSE(orphan->DataChanged());
    // Covers both editors, as neither may have written a row.
    EXPECT_EQ(visitors(), 0);
}

// Badges follow the step from not barred to barred, not the flag itself. The test takes one
// visitor through barring, a plain save while barred, and lifting the bar, opening a fresh editor
// on the stored row each time.
TEST_P(VisitorEditorTest, BarringExpiresTheBadgesOnceAndUnbarringClearsTheStamp)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    const qint32 id = addVisitor(QStringLiteral("Eve Black"), acme);
    const qint32 other = addVisitor(QStringLiteral("Fay White"), acme);
    // The third badge belongs to another visitor of the same company. It shows that expiry goes by
    // visitor and not by company.
    const qint32 b1 = addBadge(id), b2 = addBadge(id), theirs = addBadge(other);

    auto form = openEditor(vb::Value(acme), vb::Value(id));
    // A real click runs the same path as the operator's. The barred date and operator appear at
    // once, before OK. The expected date is written out day first, so the check depends on the
    // test clock standing at that day.
    QTest::mouseClick(barred(*form), Qt::LeftButton);
    ASSERT_TRUE(barred(*form)->isChecked());
    EXPECT_EQ(box(*form, "txtDetails(11)")->text(), "17/12/26");
    EXPECT_EQ(box(*form, "txtDetails(12)")->text(), vb::CStr(operatorName()));
    if (!isPg())
        savePicture(*form, QStringLiteral("visitor-barred"));
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(barredFlag(id), -1);
    EXPECT_EQ(vb::CStr(visitorColumn("BarredBy", id)), vb::CStr(operatorName()));
    EXPECT_EQ(expired(b1), -1);
    EXPECT_EQ(expired(b2), -1);
    EXPECT_EQ(expired(theirs), 0);

    // Saving an already barred visitor again expires nothing more.
    const qint32 b3 = addBadge(id);
    auto again = openEditor(vb::Value(acme), vb::Value(id));
    EXPECT_TRUE(barred(*again)->isChecked());
    EXPECT_FALSE(box(*again, "txtDetails(11)")->text().isEmpty()) << "the barred time shows";
    box(*again, "txtDetails(0)")->setText(QStringLiteral("2 Low Road"));
    again->OKClicked();
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(expired(b3), 0);

    // Unticking and saving lifts the bar: time and operator are Null.
    auto lift = openEditor(vb::Value(acme), vb::Value(id));
    // Unticking empties the shown date at once, but the stored flag and stamp change only with OK.
    QTest::mouseClick(barred(*lift), Qt::LeftButton);
    EXPECT_TRUE(box(*lift, "txtDetails(11)")->text().isEmpty());
    lift->OKClicked();
    EXPECT_EQ(barredFlag(id), 0);
    EXPECT_TRUE(visitorColumn("BarredAt", id).isNull());
    EXPECT_TRUE(visitorColumn("BarredBy", id).isNull());
    EXPECT_EQ(prompts.count(), 0u);
}

// Only updates of Badges are refused, so the failure comes from the second table of the save. The
// flag and the address are both checked afterwards, to show that the whole visitor row went back
// and not just the bar.
TEST_P(VisitorEditorTest, RefusedBadgeExpiryBarsNothingAndTheNextOkWritesBoth)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    const qint32 id = addVisitor(QStringLiteral("Gus Green"), acme);
    const qint32 badge = addBadge(id);
    refuseWrites(QStringLiteral("Badges"), {QStringLiteral("UPDATE")});
    auto form = openEditor(vb::Value(acme), vb::Value(id));
    QTest::mouseClick(barred(*form), Qt::LeftButton);
    box(*form, "txtDetails(2)")->setText(QStringLiteral("York"));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxesWithText(kSaveFailed), 1);
    // The failure box carries the editor's caption as its title.
    EXPECT_EQ(prompts.last().title, "Edit Visitor - Gus Green");
    EXPECT_EQ(barredFlag(id), 0) << "the visitor's row was rolled back";
    EXPECT_TRUE(visitorColumn("VisAddr3", id).isNull());
    EXPECT_EQ(expired(badge), 0);
    EXPECT_FALSE(form->DataChanged());
    EXPECT_TRUE(barred(*form)->isChecked()) << "the entries stay";

    allowWrites(QStringLiteral("Badges"));
    prompts.clear();
    // OK is pressed again with nothing re-entered. This works only if the failed save left the
    // form still seeing the visitor as newly barred. Had it taken the entries as stored, the
    // second OK would have skipped the badges or written nothing.
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->DataChanged());
    EXPECT_EQ(barredFlag(id), -1);
    EXPECT_EQ(vb::CStr(visitorColumn("VisAddr3", id)), "York");
    EXPECT_EQ(expired(badge), -1);
    EXPECT_EQ(boxesWithText(kSaveFailed), 0);
}

// Text is stored with CR LF but the box gives back LF alone. Comparison, saving and the limit of
// 64 must all allow for that, or an untouched two-line text would look changed and a full box
// would overrun once stored.
TEST_P(VisitorEditorTest, SpecialNeedsLineBreaksAndLimit)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    const QString stored = QStringLiteral("Wheelchair\r\nHearing loop");
    const qint32 id = addVisitor(QStringLiteral("Hal Grey"), acme, 0, stored);
    // Acts as a tripwire: any update of Visitors now fails and raises a box, so the prompt count
    // of 0 below proves that no write was tried.
    refuseWrites(QStringLiteral("Visitors"), {QStringLiteral("UPDATE")});
    // Untouched (and only a letter case changed elsewhere): no change, no write.
    auto form = openEditor(vb::Value(acme), vb::Value(id));
    EXPECT_EQ(needs(*form)->toPlainText(), "Wheelchair\nHearing loop");
    // Set to the same name in capitals. Cancel must close without asking, so a difference of
    // letter case alone does not count as a change.
    box(*form, "txtHeader(0)")->setText(QStringLiteral("HAL GREY"));
    form->CancelClicked();
    EXPECT_FALSE(form->isVisible());
    auto ok = openEditor(vb::Value(acme), vb::Value(id));
    ok->OKClicked();
    EXPECT_FALSE(ok->isVisible());
    EXPECT_FALSE(ok->DataChanged());
    EXPECT_EQ(prompts.count(), 0u);
    allowWrites(QStringLiteral("Visitors"));

    // Typed: 64 as stored, a line break counting as CR LF.
    auto typed = openEditor(vb::Value(acme), vb::Value(id));
    // Each full line takes 10 letters plus 2 for the break, 12 in all. Five lines make 60 and the
    // sixth has room for 4 letters, giving 64. The loop offers 96, so the rest must be turned
    // away.
    ui::MultiLineTextBox* box10 = needs(*typed);
    box10->clear();
    box10->setFocus();
    for (int line = 0; line < 8; ++line) {
        QTest::keyClicks(box10, QStringLiteral("abcdefghij"));
        QTest::keyClick(box10, Qt::Key_Return);
    }
    EXPECT_EQ(EditorStoredLength(box10->toPlainText()), 64);
    typed->OKClicked();
    EXPECT_FALSE(typed->isVisible());
    const QString saved = vb::CStr(visitorColumn("SpecialNeeds", id));
    EXPECT_EQ(saved.size(), 64);
    EXPECT_TRUE(saved.startsWith(QStringLiteral("abcdefghij\r\nabcdefghij\r\n")));
    // Equal counts mean that every LF is preceded by a CR, so no bare line feed was stored.
    EXPECT_EQ(saved.count(QLatin1Char('\n')), saved.count(QStringLiteral("\r\n")));

    // A paste past the limit is cut to fit.
    auto pasted = openEditor(vb::Value(acme), vb::Value(id));
    needs(*pasted)->clear();
    // Inserted in one go and not key by key, so the limit must also hold outside key handling. 30
    // letters and a break take 32, which leaves 32 of the 40 that follow. The box then holds 63
    // characters of its own but 64 as stored.
    needs(*pasted)->insertPlainText(QString(30, QChar('x')) + QStringLiteral("\n") + QString(40, QChar('y')));
    EXPECT_EQ(EditorStoredLength(needs(*pasted)->toPlainText()), 64);
    EXPECT_EQ(needs(*pasted)->toPlainText(), QString(30, QChar('x')) + QStringLiteral("\n") + QString(32, QChar('y')));
}

// The launcher stands in for the employee editor. It records each call and leaves the outcome to
// answer, which each section sets before clicking: true means saved, false means closed without a
// change.
TEST_P(VisitorEditorTest, EmployeeButtonOpensTheEmployeeEditor)
{
    const qint32 emp = addEmployee(QStringLiteral("Ivy Long"));
    const qint32 staff = addVisitor(QStringLiteral("Ivy Long"), 1, emp);
    struct Call {
        vb::Value id;
        bool readOnly;
    };
    std::vector<Call> calls;
    std::function<bool(vb::Value*)> answer;
    // Takes its locals by reference, so it can serve only while this test runs. When an employee
    // has been added, the key goes back through newId.
    ScopedLauncher launcher([&](const vb::Value& id, bool ro, QWidget* owner, vb::Value* newId) {
        calls.push_back({id, ro});
        EXPECT_NE(owner, nullptr);
        return answer ? answer(newId) : false;
    });

    // Edit: the employee is renamed and saved; the visitor shows the new name.
    answer = [&](vb::Value*) {
        sql(QStringLiteral("UPDATE Employees SET EmpName = 'Ivy Long-Hart' WHERE EmployeeID = %1").arg(emp));
        return true;
    };
    auto form = openEditor(vb::Value(1), vb::Value(staff));
    QTest::mouseClick(employeeButton(*form), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(vb::CLng(calls[0].id), emp);
    EXPECT_FALSE(calls[0].readOnly);
    EXPECT_EQ(box(*form, "txtHeader(0)")->text(), "Ivy Long-Hart");
    // The caller has to refresh because the employee was saved, although OK was never pressed on
    // the visitor itself.
    EXPECT_TRUE(form->DataChanged());

    // View: closed without a change still counts as a change for the caller.
    answer = nullptr;
    auto view = openEditor(vb::Value(1), vb::Value(staff), true);
    QTest::mouseClick(employeeButton(*view), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].readOnly);
    EXPECT_TRUE(view->DataChanged());

    // Add: a new employee is made and chosen in the list.
    qint32 made = 0;
    // The employee does not exist when the window opens, so the list must be filled again before
    // the returned key can be chosen. The choice then sets name and EmployeeID just as picking
    // from the list does.
    answer = [&](vb::Value* newId) {
        made = addEmployee(QStringLiteral("Jon Moss"));
        *newId = vb::Value(made);
        return true;
    };
    auto add = openEditor(vb::Value(1), vb::Value::null());
    QTest::mouseClick(employeeButton(*add), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[2].id.isNull());
    EXPECT_EQ(employees(*add)->boundText(), QString::number(made));
    EXPECT_EQ(add->workingVisitor().VisitorName, "Jon Moss");
    EXPECT_EQ(add->workingVisitor().EmployeeID, made);
    add->OKClicked();
    EXPECT_FALSE(add->isVisible());
    EXPECT_EQ(vb::CLng(visitorColumn("EmployeeID", vb::CLng(add->VisitorID()))), made);

    // Below level 75 a new employee cannot be added from here.
    setOperatorLevel(74);
    auto low = openEditor(vb::Value(1), vb::Value::null());
    EXPECT_FALSE(employeeButton(*low)->isEnabled());
}

TEST_P(VisitorEditorTest, ReadOnlyShowsAndWritesNothing)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    const qint32 id = addVisitor(QStringLiteral("Kim Park"), acme, 0, QStringLiteral("Guide dog"));
    sql(QStringLiteral("UPDATE Visitors SET VisAddr1 = '10 Mill Lane', VisEmail = 'kim.park@example.com' WHERE VisitorID = %1").arg(id));
    auto form = openEditor(vb::Value(acme), vb::Value(id), true);
    if (!isPg())
        savePicture(*form, QStringLiteral("visitor-read-only"));
    // setText goes past the lock, which holds back only typing. Cancel must still close without
    // asking and leave the stored address alone, although box and row now differ.
    box(*form, "txtDetails(0)")->setText(QStringLiteral("typed anyway"));
    form->CancelClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(vb::CStr(visitorColumn("VisAddr1", id)), "10 Mill Lane");
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(VisitorEditorTest, ExistingVisitorExpandedForReview)
{
    // The pictures do not depend on the engine, so the PostgreSQL run is skipped before it adds
    // any rows.
    if (isPg())
        GTEST_SKIP() << "the picture is taken once";
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    const qint32 id = addVisitor(QStringLiteral("Lea Stone"), acme, 0, QStringLiteral("Step-free access\r\nLarge print"));
    sql(QStringLiteral("UPDATE Visitors SET VisAddr1 = '4 Quay Street', VisAddr3 = 'Bristol', VisPostCode = 'BS1 4DJ', "
                       "VisCountry = 'United Kingdom', VisTel = '0117 496 0000', VisEmail = 'lea.stone@example.com' "
                       "WHERE VisitorID = %1").arg(id));
    auto form = openEditor(vb::Value(acme), vb::Value(id));
    savePicture(*form, QStringLiteral("visitor-expanded"));
    // An existing visitor opens expanded, so here the click collapses the window; for a new
    // visitor the same button expands it.
    QTest::mouseClick(child<QPushButton>(*form, "cmdExpandForm"), Qt::LeftButton);
    EXPECT_NEAR(FormOuterHeightTwips(*form), 2000, 15);
    savePicture(*form, QStringLiteral("visitor-collapsed"));
}

// The test below this line is run for the engines too, as googletest gathers a suite's
// parameterised tests when the run starts, wherever they are defined.
GANTRO_DB_TEST_ENGINES(VisitorEditorTest);

// No launcher is installed, so the click goes through the default one and must bring up an actual
// dialog.
TEST_P(VisitorEditorTest, EmployeeButtonOpensTheRealEmployeeEditorByDefault)
{
    const qint32 emp = addEmployee(QStringLiteral("Kay Ross"));
    const qint32 staff = addVisitor(QStringLiteral("Kay Ross"), 1, emp);
    auto view = openEditor(vb::Value(1), vb::Value(staff), true);

    // Hides the fixture's recorder of the same name within this test. The answer is queued before
    // the click because the dialog is modal: it has to be dealt with while mouseClick is still
    // running, and its title must be read before it goes away.
    ui::PromptRecorder prompts;
    QString shownTitle;
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) { shownTitle = d.windowTitle(); }));
    QTest::mouseClick(employeeButton(*view), Qt::LeftButton);

    // Only modal dialogs are kept, so a message box would not be counted as the employee editor.
    std::vector<const ui::PromptRecord*> dialogs;
    for (const auto& r : prompts.records())
        if (r.kind == ui::PromptKind::ModalDialog)
            dialogs.push_back(&r);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(shownTitle.contains(QStringLiteral("Employee"), Qt::CaseInsensitive)) << shownTitle.toStdString();
}
