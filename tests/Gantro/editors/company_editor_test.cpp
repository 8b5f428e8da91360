// The company editor on a real data file: rights, captions and colours, the
// close paths, validation, writes and their failures, and its launcher.
#include "tests/Gantro/editors/EditorDbFixture.h"
#include "tests/Gantro/editors/EditorTestSupport.h"

#include "Gantro/editors/EditorCloseSequence.h"
#include "Gantro/editors/GantroLaunchers.h"
#include "Gantro/editors/frmGantroCompAE.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace mdlGantroEditors;
using WySolvaneUIGizmos10::ActionStrip;

namespace {

const QString kSaveFailed =
    QStringLiteral("Save failed - please try again or contact system adminstrator of the problem persists");

// Controls are found by object name, with the index as part of the name, as in "txtDetails(8)".
// Renaming one in the form breaks these tests at run time, not when compiling.
ui::TextBox* box(QWidget& w, const QString& name)
{
    auto* b = w.findChild<ui::TextBox*>(name);
    EXPECT_NE(b, nullptr) << name.toStdString();
    return b;
}
// Found by type alone, so it relies on the form holding a single strip.
ActionStrip* strip(QWidget& w)
{
    return w.findChild<ActionStrip*>();
}
QString labelText(QWidget& w, const QString& name)
{
    auto* l = w.findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<none>");
}

// The editor as the launcher prepares it.
std::unique_ptr<frmGantroCompAE> openEditor(const vb::Value& id)
{
    // The flags and the ID are set before show(), so the form is complete when it appears. A Null
    // ID stands for a new company. Read-only starts as false here; the form itself turns it on
    // when the operator's level is too low.
    auto form = std::make_unique<frmGantroCompAE>();
    form->setDataChanged(false);
    form->setReadOnly(false);
    form->setCompanyID(id);
    form->show();
    return form;
}

} // namespace

class CompanyEditorTest : public EditorDbFixture {
protected:
    // Name and WWW of a company row.
    QString storedName(qint32 id)
    {
        // Reads CompanyName alone, straight from the table, so the tests compare what was written
        // and not what the form displays.
        return vb::CStr(scalar(QStringLiteral("SELECT CompanyName FROM Companies WHERE CompanyID = %1").arg(id)));
    }
    // The data file already holds company 1, "Our Organisation", so a test that adds nothing
    // expects 1 here.
    qint32 companies() { return count(QStringLiteral("SELECT COUNT(*) FROM Companies")); }
};

TEST_P(CompanyEditorTest, RightsDecideCaptionLocksColoursAndStrip)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    struct Case {
        int level;
        vb::Value id;
        QString caption;
        bool locked;
        int style;
        bool expanded;
    };
    // Levels 50 and 75 get a locked view and levels from 89 up can edit. The form opens expanded
    // when it has an ID and collapsed without one. A Null ID at level 50 is still titled "View
    // Company - ", not "Add Company".
    const Case cases[] = {
        {50, vb::Value(acme), "View Company - Acme", true, 1, true},
        {50, vb::Value::null(), "View Company - ", true, 1, false},
        {75, vb::Value(1), "View Company - Our Organisation", true, 1, true},
        {89, vb::Value(acme), "Edit Company - Acme", false, 0, true},
        {89, vb::Value::null(), "Add Company", false, 0, false},
        {90, vb::Value(1), "Edit Company - Our Organisation", false, 0, true},
        {99, vb::Value(acme), "Edit Company - Acme", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("level %1 id %2").arg(c.level).arg(c.id.isNull() ? QStringLiteral("Null") : vb::CStr(c.id)).toStdString());
        // The level must be in place before the form opens, because the caption, locks and colours
        // are checked straight after opening with nothing to refresh them.
        setOperatorLevel(c.level);
        auto form = openEditor(c.id);
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(form->ReadOnly(), c.locked);
        EXPECT_EQ(strip(*form)->Style(), c.style);
        ui::TextBox* name = box(*form, "txtHeader(0)");
        EXPECT_EQ(name->locked(), c.locked);
        // The name box turns to the plain window colour when editable, unlike the detail boxes
        // below, which turn green. Both share the yellow when locked.
        EXPECT_EQ(name->backColor(), c.locked ? ui::kOleReadOnlyYellow : ui::kOleWindowBackground);
        for (int i = 0; i < 14; ++i) {
            ui::TextBox* d = box(*form, QStringLiteral("txtDetails(%1)").arg(i));
            EXPECT_EQ(d->locked(), c.locked) << i;
            EXPECT_EQ(d->backColor(), c.locked ? ui::kOleReadOnlyYellow : ui::kOleEditableGreen) << i;
            // Locked boxes must not take focus by both Tab and click, so the operator is not led
            // into fields that cannot be changed.
            EXPECT_EQ(d->focusPolicy() == Qt::StrongFocus, !c.locked) << i;
        }
        auto* expand = form->findChild<QPushButton*>("cmdExpandForm");
        EXPECT_EQ(expand->text(), c.expanded ? "<<" : ">>");
        EXPECT_NEAR(FormOuterHeightTwips(*form), c.expanded ? 7020 : 2000, 15);
        // Read-only: Close closes without a question.
        if (c.locked) {
            // setText from the program gets past the lock and makes the text differ from the
            // stored name. Cancel must still close without asking, which the zero box count after
            // the loop confirms for every row.
            box(*form, "txtHeader(0)")->setText(QStringLiteral("typed anyway"));
            form->CancelClicked();
            EXPECT_FALSE(form->isVisible());
        }
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(CompanyEditorTest, NewCompanyOpensCollapsedExpandsAndIsCreated)
{
    auto form = openEditor(vb::Value::null());
    auto* expand = form->findChild<QPushButton*>("cmdExpandForm");
    EXPECT_EQ(form->windowTitle(), "Add Company");
    EXPECT_NEAR(FormOuterHeightTwips(*form), 2000, 15);
    for (auto* f : form->findChildren<QGroupBox*>())
        EXPECT_TRUE(f->isHidden());
    // The strip sits under the name, in the corner of the short window.
    EXPECT_EQ(strip(*form)->geometry().bottom() + 1, form->height());
    // Each test runs once per database engine, so the picture is saved just from the runs where
    // isPg() is false, rather than once for each engine.
    if (!isPg())
        savePicture(*form, QStringLiteral("company-collapsed"));

    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_EQ(expand->text(), "<<");
    EXPECT_NEAR(FormOuterHeightTwips(*form), 7020, 15);
    EXPECT_EQ(form->findChild<QLabel*>("lblUpdated")->property("Caption").toString(), "Updated:-<Not Set>");
    // QRect::bottom() is the last row inside the strip, one less than its top plus its height,
    // hence the + 1 before comparing with the form's height. The strip has to follow the form when
    // it grows.
    EXPECT_EQ(strip(*form)->geometry().bottom() + 1, form->height());

    box(*form, "txtHeader(0)")->setText(QStringLiteral("Zenith Ltd"));
    // Box indexes start at 0 while the address columns start at 1, so txtDetails(2) is stored in
    // CompAddr3, as checked below.
    box(*form, "txtDetails(2)")->setText(QStringLiteral("Leeds"));
    box(*form, "txtDetails(8)")->setText(QStringLiteral("www.zenith.example"));
    if (!isPg())
        savePicture(*form, QStringLiteral("company-expanded"));
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->DataChanged());
    // The form opened with a Null ID; a successful save replaces it with the new row's key.
    // Company 1 exists already, so the key must be greater than 1.
    const qint32 id = vb::CLng(form->CompanyID());
    EXPECT_GT(id, 1);
    EXPECT_EQ(storedName(id), "Zenith Ltd");
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT CompAddr3 FROM Companies WHERE CompanyID = %1").arg(id))), "Leeds");
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT CreatedBy FROM Companies WHERE CompanyID = %1").arg(id))),
              vb::CStr(operatorName()));
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(CompanyEditorTest, ClosePathsAskOnlyWhenSomethingChanged)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    // Any write would be refused: the cases that must not write show no box.
    struct Case {
        const char* name;
        QString newName;           // typed into the name box
        int how;                   // 0 OK, 1 Cancel, 2 close box, 3 Escape
        std::optional<int> answer; // the question's answer
        bool visibleAfter;
        QString stored;
    };
    // Case is ignored when looking for changes, so typing "ACME" over "Acme" and pressing OK
    // closes the form and leaves the stored "Acme" as it was. OK never asks in these rows; the
    // question belongs to Cancel, the close box and Escape.
    const Case cases[] = {
        {"OK unchanged: no write", "Acme", 0, {}, false, "Acme"},
        {"OK case only: no change", "ACME", 0, {}, false, "Acme"},
        {"Cancel unchanged: no question", "Acme", 1, {}, false, "Acme"},
        {"Cancel changed, No", "Acme North", 1, ui::vbNo, false, "Acme"},
        {"Cancel changed, Cancel stays", "Acme North", 1, ui::vbCancel, true, "Acme"},
        {"close box changed, Cancel stays", "Acme North", 2, ui::vbCancel, true, "Acme"},
        {"Escape changed, Cancel stays", "Acme North", 3, ui::vbCancel, true, "Acme"},
        {"close box changed, Yes saves", "Acme North", 2, ui::vbYes, false, "Acme North"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Yes row really writes "Acme North", so the stored name is put back before each case
        // to keep the rows independent of their order.
        sql(QStringLiteral("UPDATE Companies SET CompanyName = 'Acme' WHERE CompanyID = %1").arg(acme));
        // Without clearing, records()[0] below could be the question of an earlier row.
        prompts.clear();
        if (c.answer)
            prompts.thenPress(*c.answer);
        auto form = openEditor(vb::Value(acme));
        box(*form, "txtHeader(0)")->setText(c.newName);
        switch (c.how) {
        case 0: form->OKClicked(); break;
        case 1: form->CancelClicked(); break;
        case 2: pressCloseBox(*form); break;
        case 3: QTest::keyClick(form.get(), Qt::Key_Escape); break;
        }
        EXPECT_EQ(form->isVisible(), c.visibleAfter);
        EXPECT_EQ(storedName(acme), c.stored);
        // DataChanged reports a completed write, not typing: a row that stays open with "Acme
        // North" in the box still expects false.
        EXPECT_EQ(form->DataChanged(), c.stored != "Acme");
        if (c.answer) {
            ASSERT_GE(prompts.count(), 1u);
            EXPECT_EQ(prompts.records()[0].text, "Data changed, do you wish to save?");
            // The title keeps the stored name even though the box already holds the new one.
            EXPECT_EQ(prompts.records()[0].title, "Edit Company - Acme");
        } else {
            EXPECT_EQ(prompts.count(), 0u);
        }
        // An editor that stays open must not reload the record, or the operator's typing would be
        // lost.
        if (c.visibleAfter) {
            EXPECT_EQ(box(*form, "txtHeader(0)")->text(), c.newName);
        }
    }
}

TEST_P(CompanyEditorTest, ValidationRefusesAndKeepsTheEntries)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    const qint32 bolt = addCompany(QStringLiteral("Bolt & Co"));
    struct Case {
        const char* name;
        vb::Value id;
        QString typed;
        QString problem; // empty: saved
    };
    // Blanks alone and a 65-character name get the same message as a duplicate, so the text by
    // itself does not prove that another row has that name. The last row shows that a company's
    // own name is no clash when it is saved again.
    const Case cases[] = {
        {"empty name", vb::Value::null(), "", "Company Name is required"},
        {"blanks alone", vb::Value::null(), "   ", "Company name already used."},
        {"another company's name in other case", vb::Value(acme), "BOLT & CO", "Company name already used."},
        {"new company with an existing name", vb::Value::null(), "acme", "Company name already used."},
        {"65 characters", vb::Value::null(), QString(65, QChar('x')), "Company name already used."},
        {"own name kept, other field changed", vb::Value(bolt), "Bolt & Co", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        auto form = openEditor(c.id);
        EditorLoadText(*box(*form, "txtHeader(0)"), c.typed); // past the typing limit as well
        // Changing a second field makes every row dirty. Without it, the empty name on a new
        // company would equal what was loaded, and OK would close the form without validating.
        box(*form, "txtDetails(0)")->setText(QStringLiteral("1 High Street"));
        form->OKClicked();
        if (c.problem.isEmpty()) {
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(prompts.count(), 0u);
            continue;
        }
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().title, "Add/Edit Company");
        EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\n" + c.problem);
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(box(*form, "txtHeader(0)")->text(), c.typed);
        EXPECT_EQ(box(*form, "txtDetails(0)")->text(), "1 High Street");
        EXPECT_FALSE(form->DataChanged());
    }
    // The existing company 1 plus the two added above. The refused rows inserted nothing, and the
    // accepted one updated "Bolt & Co" in place.
    EXPECT_EQ(companies(), 3);
}

TEST_P(CompanyEditorTest, RefusedWriteKeepsTheEntriesAndSucceedsOnceLifted)
{
    // Only INSERT is blocked, so opening the form and checking the name still work and the failure
    // comes at the write itself.
    refuseWrites(QStringLiteral("Companies"), {QStringLiteral("INSERT")});
    auto form = openEditor(vb::Value::null());
    box(*form, "txtHeader(0)")->setText(QStringLiteral("Delta Freight"));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->DataChanged());
    // The ID must stay Null after a failed insert; otherwise the next OK would try to update a row
    // that does not exist.
    EXPECT_TRUE(form->CompanyID().isNull());
    // Boxes are counted by their text because the data layer may show one of its own for the same
    // failure, so the total is not checked here.
    EXPECT_EQ(boxesWithText(kSaveFailed), 1);
    EXPECT_EQ(prompts.last().title, "Add Company");
    EXPECT_EQ(box(*form, "txtHeader(0)")->text(), "Delta Freight");
    EXPECT_EQ(companies(), 1);

    allowWrites(QStringLiteral("Companies"));
    prompts.clear();
    // The same form is used again without retyping, which proves that a failed save leaves it
    // ready for another attempt.
    form->OKClicked();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->DataChanged());
    EXPECT_EQ(storedName(vb::CLng(form->CompanyID())), "Delta Freight");
    // The data layer's own box of the first failure aside, nothing more.
    EXPECT_EQ(boxesWithText(kSaveFailed), 0);
}

TEST_P(CompanyEditorTest, AStoredValueLongerThanItsBoxLoadsWholeAndIsNotWritten)
{
    // A 20-character prefix plus 280 letters makes exactly 300 characters.
    const QString longWeb = QStringLiteral("https://example.com/") + QString(280, QChar('a'));
    ASSERT_EQ(longWeb.size(), 300);
    const qint32 id = addCompany(QStringLiteral("Longweb"), longWeb);
    // Acts as a tripwire: an unexpected update would fail and put up a box, breaking the zero
    // count below. If loading cut the text, the form would look changed, Cancel would ask, and OK
    // would try to write the shortened value.
    refuseWrites(QStringLiteral("Companies"), {QStringLiteral("UPDATE")});
    auto form = openEditor(vb::Value(id));
    EXPECT_EQ(box(*form, "txtDetails(8)")->text(), longWeb);
    form->CancelClicked(); // no question: nothing changed
    EXPECT_FALSE(form->isVisible());
    auto again = openEditor(vb::Value(id));
    again->OKClicked(); // no write: it would be refused
    EXPECT_FALSE(again->isVisible());
    EXPECT_FALSE(again->DataChanged());
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT CompWWW FROM Companies WHERE CompanyID = %1").arg(id))), longWeb);
}

namespace {
// Desk B's close, with desk A's create landing between B's name check and
// B's own create: both desks passed the check.
struct Interleaved : EditorCloseSteps {
    // Held by reference, so the form must outlive this object. Every step is passed on to the real
    // editor; only the save has something added before it.
    frmGantroCompAE& desk;
    std::function<void()> between;
    Interleaved(frmGantroCompAE& d, std::function<void()> b) : desk(d), between(std::move(b)) {}
    bool editorDataIsDirty() override { return desk.editorDataIsDirty(); }
    bool editorDataValidate() override { return desk.editorDataValidate(); }
    bool editorDataSave() override
    {
        // The sequence calls save only after validation has passed, so the hook lands exactly
        // between the name check and the write.
        if (between)
            between();
        // Emptied after use, so a second save would not run the other desk's create again.
        between = nullptr;
        return desk.editorDataSave();
    }
    QString editorCaption() const override { return desk.editorCaption(); }
    void editorHide() override { desk.editorHide(); }
};
} // namespace

TEST_P(CompanyEditorTest, TwoDesksAddingOneNameTheSecondIsRefusedAndKeepsItsEntries)
{
    // Both forms are open before either saves, so neither has loaded the other's company.
    auto deskA = openEditor(vb::Value::null());
    auto deskB = openEditor(vb::Value::null());
    box(*deskA, "txtHeader(0)")->setText(QStringLiteral("Echo Systems"));
    box(*deskB, "txtHeader(0)")->setText(QStringLiteral("ECHO SYSTEMS"));
    box(*deskB, "txtDetails(6)")->setText(QStringLiteral("0113 000000"));
    Interleaved b(*deskB, [&] { deskA->OKClicked(); });
    // Runs the sequence as OK does: hide on success, no question. Desk A's row goes in after B's
    // check, so B is stopped by the write and gets the save-failed box instead of the duplicate
    // message.
    EXPECT_FALSE(EditorFormClose(b, true, false));
    EXPECT_FALSE(deskA->isVisible());
    EXPECT_TRUE(deskB->isVisible());
    EXPECT_EQ(boxesWithText(kSaveFailed), 1);
    EXPECT_EQ(box(*deskB, "txtDetails(6)")->text(), "0113 000000");
    EXPECT_FALSE(deskB->DataChanged());
    // The names differ only in case, yet just one row may exist: the refused write must leave
    // nothing behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Companies WHERE CompanyName = 'Echo Systems'")), 1);

    prompts.clear();
    // Now desk A's row is there when B's name check runs, so the second attempt ends at validation
    // with a single box and never reaches the write.
    deskB->OKClicked();
    EXPECT_TRUE(deskB->isVisible());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().text, "Please correct the following: \r\n\r\nCompany name already used.");
}

TEST_P(CompanyEditorTest, UserCaptionsAndRegionLabels)
{
    // Sets up one caption of each kind: 1 gets its own text, 2 keeps its stored value, 3 is blank
    // and 4 has no row. Blank and missing both fall back to "User n:" with a colon, while a stored
    // text is shown exactly as it is.
    sql(QStringLiteral("UPDATE SystemSettings SET VarValue = 'Account No' WHERE VarName = 'CaptionCompUser1'"));
    sql(QStringLiteral("UPDATE SystemSettings SET VarValue = '' WHERE VarName = 'CaptionCompUser3'"));
    sql(QStringLiteral("DELETE FROM SystemSettings WHERE VarName = 'CaptionCompUser4'"));
    sql(QStringLiteral("INSERT INTO SystemSettings (VarName, VarValue) VALUES ('CaptionCompUser6', 'Never')"));
    struct Case { int region; QString county, postCode; };
    for (const Case& c : {Case{0, "County:", "Post Code:"}, Case{1, "County:", "Post Code:"}, Case{2, "State:", "Zip:"}}) {
        // This is state shared by the whole program and is set before the form opens. It is put
        // back to 0 after the loop so that later tests do not inherit the region 2 labels.
        mdlGantroCommon::CurrentSettings.Region = c.region;
        auto form = openEditor(vb::Value(1));
        // The label indexes do not follow the address order: 4 is the county and 3 the post code.
        // Regions 0 and 1 give the same wording; only 2 changes both.
        EXPECT_EQ(labelText(*form, "lblDetails(4)"), c.county);
        EXPECT_EQ(labelText(*form, "lblDetails(3)"), c.postCode);
        EXPECT_EQ(labelText(*form, "lblUserData(1)"), "Account No");
        EXPECT_EQ(labelText(*form, "lblUserData(2)"), "User 2"); // as stored, no colon added
        EXPECT_EQ(labelText(*form, "lblUserData(3)"), "User 3:");
        EXPECT_EQ(labelText(*form, "lblUserData(4)"), "User 4:");
        if (c.region == 2 && !isPg())
            savePicture(*form, QStringLiteral("company-region2"));
    }
    mdlGantroCommon::CurrentSettings.Region = 0;
}

TEST_P(CompanyEditorTest, ReadOnlyPictureAndAuditLabel)
{
    // Pins the day-first format with "/" that the caption below expects, whatever the machine's
    // own settings.
    vb::ScopedRegionalLocale gb(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    setOperatorLevel(60);
    auto form = openEditor(vb::Value(acme));
    EXPECT_EQ(form->findChild<QLabel*>("lblUpdated")->property("Caption").toString(),
              "Updated:-\r\n01/12/26 by 'desk1'");
    if (!isPg())
        savePicture(*form, QStringLiteral("company-readonly"));
}

TEST_P(CompanyEditorTest, AnIdWithoutARowShowsAnEmptyCompanyThatCannotBeSaved)
{
    // The ID is not Null, so the form works as an edit even though no row answers to it, and the
    // title ends with an empty name.
    auto form = openEditor(vb::Value(4242));
    EXPECT_EQ(form->windowTitle(), "Edit Company - ");
    box(*form, "txtHeader(0)")->setText(QStringLiteral("Ghost"));
    form->OKClicked();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxesWithText(kSaveFailed), 1);
    // The failed save must not fall back to inserting "Ghost" as a new company.
    EXPECT_EQ(companies(), 1);
}

TEST_P(CompanyEditorTest, LauncherReportsSavesAndTheNewId)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    // Closed without saving: False, out argument Null.
    {
        // Starts at 7 so that the Null check proves the launcher resets the argument, rather than
        // leaving it untouched when nothing is saved.
        vb::Value out(7);
        // Queued before the launch, because the launcher shows its dialog modally and this
        // function plays the operator while it is open. The cast inside relies on the launcher
        // opening a frmGantroCompAE.
        prompts.then(ui::Answer::fillDialog([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Edit Company - Acme");
            static_cast<frmGantroCompAE&>(d).CancelClicked();
        }));
        EXPECT_FALSE(LaunchCompanyEdit(vb::Value(acme), nullptr, &out));
        EXPECT_TRUE(out.isNull());
    }
    // A new company saved: True and its ID.
    {
        vb::Value out;
        prompts.then(ui::Answer::fillDialog([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Add Company");
            d.findChild<ui::TextBox*>("txtHeader(0)")->setText(QStringLiteral("Foxtrot"));
            static_cast<frmGantroCompAE&>(d).OKClicked();
        }));
        EXPECT_TRUE(LaunchCompanyEdit(vb::Value::null(), nullptr, &out));
        EXPECT_EQ(storedName(vb::CLng(out)), "Foxtrot");
    }
    // 0 asks for a new company too.
    {
        // This dialog is neither saved nor cancelled; the launcher must still return false. The
        // out argument is left out as well, so it is optional.
        prompts.then(ui::Answer::fillDialog([](QDialog& d) { EXPECT_EQ(d.windowTitle(), "Add Company"); }));
        EXPECT_FALSE(LaunchCompanyEdit(vb::Value(0), nullptr));
    }
    // An existing company edited: True and its own ID.
    {
        vb::Value out;
        prompts.then(ui::Answer::fillDialog([](QDialog& d) {
            d.findChild<ui::TextBox*>("txtDetails(2)")->setText(QStringLiteral("York"));
            static_cast<frmGantroCompAE&>(d).OKClicked();
        }));
        // For an existing company the ID handed back is the one passed in, so a caller can treat
        // it the same way as a new one.
        EXPECT_TRUE(LaunchCompanyEdit(vb::Value(acme), nullptr, &out));
        EXPECT_EQ(vb::CLng(out), acme);
    }
    // Every queued answer must have been used; one left over would mean that a launch returned
    // without opening its dialog.
    EXPECT_EQ(prompts.pendingAnswers(), 0u);
}

// The TEST_P cases above run only for the engines this line supplies, so it has to stay with the
// fixture.
GANTRO_DB_TEST_ENGINES(CompanyEditorTest);
