// The criterion wizards: the criteria each set-up builds, the Accept checks
// with their boxes and the focus, the second value box, Cancel and the
// operator's close, the caption, the launch from a criterion row, and the
// pictures for review.

#include "UI/WyDialogs/SuperSearch.h"
#include "UI/WyDialogs/frmSS.h"
#include "UI/WyDialogs/frmSSWiz.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "tests/UI/WyDialogs/WyDialogsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>

using vb::Value;

namespace {

// The day comes first under these settings, so a typed 1/3/2003 is 1 March and 31/3/2003 is a
// valid date.
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

// Builds the form for a kind behind the common base type, so that one table can mix the three. The
// default branch covers General.
std::unique_ptr<frmSSWiz> make(frmSSWiz::Kind kind)
{
    switch (kind) {
    case frmSSWiz::Numeric: return std::make_unique<frmSSWizNum>();
    case frmSSWiz::Date: return std::make_unique<frmSSWizDate>();
    default: return std::make_unique<frmSSWizGen>();
    }
}

// Joins the stored code and the shown text of each entry, as in "12:Between", so that one
// comparison of lists checks order, codes and wording.
QStringList comparisons(frmSSWiz& w)
{
    QStringList out;
    for (int i = 0; i < w.cboType()->count(); ++i)
        out << QStringLiteral("%1:%2").arg(w.cboType()->itemData(i).toInt()).arg(w.cboType()->itemText(i));
    return out;
}

} // namespace

TEST(CriterionWizard, ListsInTheirOrderWithTheirCodes)
{
    frmSSWizGen gen;
    frmSSWizNum num;
    frmSSWizDate date;
    // The codes are shared between the wizards but the lists differ. The general one lacks 2 and
    // 12, and the other two lack the text comparisons 7 to 11. A row number is therefore not a
    // code: 13 stands eleventh in the general list.
    EXPECT_EQ(comparisons(gen),
              QStringList({"1:Equals", "3:Less Than", "4:Less than or equal to", "5:Greater Than",
                           "6:Greater Than or Equal to", "7:Contains", "8:Begins With", "9:Does Not Begin With",
                           "10:Ends With", "11:Does Not End With", "13:Is Blank", "14:Is Not Blank"}));
    const QStringList valued({"1:Equals", "2:Not Equal", "3:Less Than", "4:Less than or equal to", "5:Greater Than",
                              "6:Greater Than or Equal to", "12:Between", "13:Is Blank", "14:Is Not Blank"});
    EXPECT_EQ(comparisons(num), valued);
    EXPECT_EQ(comparisons(date), valued);
    // The casts give the list a single element type; without them the compiler could not deduce
    // one from three different form pointers.
    for (frmSSWiz* w : {static_cast<frmSSWiz*>(&gen), static_cast<frmSSWiz*>(&num), static_cast<frmSSWiz*>(&date)}) {
        EXPECT_EQ(w->cboType()->currentText(), QStringLiteral("Equals"));
        // A wizard counts as cancelled from the start, so a form that goes away without an
        // accepted value reports no criterion.
        EXPECT_TRUE(w->WasCancelled());
        EXPECT_EQ(w->NewCriterion(), QString());
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblInfo"))->text(),
                  QStringLiteral("Select the type of comparison you want to achieve,\r\nthen enter the actual comparison value.\r\n"));
    }
}

// Every criterion each set-up builds, as an operator gets it.
TEST(CriterionWizard, CriteriaBuilt)
{
    vb::ScopedRegionalLocale locale(kEnglish);
    // Takes the place of the operator: it runs the dialogs with queued answers and records what
    // was shown.
    ui::PromptRecorder prompts;
    // Comparison operators go straight before the typed text, so " 5" gives "< 5". Begins With
    // puts each character in brackets, which makes a typed * literal: "a*b" becomes [a][*][b]*.
    // Contains leaves the text as typed, so its * stays a wildcard. Dates are read by the regional
    // settings and rewritten as d/Mmm/yyyy.
    struct Case {
        frmSSWiz::Kind kind;
        const char* comparison;
        const char* v;
        const char* w;
        const char* expected;
    } cases[] = {
        {frmSSWiz::General, "Equals", "a*b", "", "a*b"},
        {frmSSWiz::General, "Less Than", " 5", "", "< 5"},
        {frmSSWiz::General, "Less than or equal to", "m", "", "<=m"},
        {frmSSWiz::General, "Greater Than", "m", "", ">m"},
        {frmSSWiz::General, "Greater Than or Equal to", "m", "", ">=m"},
        {frmSSWiz::General, "Contains", "a*b", "", "*a*b*"},
        {frmSSWiz::General, "Begins With", "a*b", "", "[a][*][b]*"},
        {frmSSWiz::General, "Does Not Begin With", "ab", "", "[!a][!b]*"},
        {frmSSWiz::General, "Ends With", "a?", "", "*[a][?]"},
        {frmSSWiz::General, "Does Not End With", "xy", "", "*[!x][!y]"},
        {frmSSWiz::General, "Is Blank", "", "", "@BLANK"},
        {frmSSWiz::General, "Is Not Blank", "   ", "", "@NOT BLANK"},
        {frmSSWiz::Numeric, "Equals", "42", "", "42"},
        {frmSSWiz::Numeric, "Not Equal", "42", "", "<>42"},
        {frmSSWiz::Numeric, "Less Than", "1.5", "", "<1.5"},
        {frmSSWiz::Numeric, "Greater Than or Equal to", " 7", "", ">= 7"},
        {frmSSWiz::Numeric, "Between", "1", "5", "Between 1 And 5"},
        {frmSSWiz::Numeric, "Equals", "3", "9", "3"}, // the second value is ignored
        {frmSSWiz::Numeric, "Is Blank", "", "", "@BLANK"},
        {frmSSWiz::Numeric, "Is Not Blank", "", "", "@NOT BLANK"},
        {frmSSWiz::Date, "Equals", "02/02/2003", "", "2/Feb/2003"},
        {frmSSWiz::Date, "Greater Than", "02/02/2003", "", ">2/Feb/2003"},
        {frmSSWiz::Date, "Not Equal", "2003-12-25", "", "<>25/Dec/2003"},
        {frmSSWiz::Date, "Less than or equal to", "5 Mar 2003", "", "<=5/Mar/2003"},
        {frmSSWiz::Date, "Between", "1/3/2003", "31/3/2003", "Between 1/Mar/2003 And 31/Mar/2003"},
        {frmSSWiz::Date, "Is Not Blank", "", "", "@NOT BLANK"},
    };
    for (const Case& c : cases) {
        // Each row gets a new form, so that neither the list choice nor the second value carries
        // over from the row before.
        auto w = make(c.kind);
        const WizardRun run = runWizard(prompts, *w, QString::fromLatin1(c.comparison), QString::fromLatin1(c.v),
                                        QString::fromLatin1(c.w));
        EXPECT_FALSE(run.cancelled) << c.comparison << " " << c.v;
        EXPECT_EQ(run.criterion, QString::fromLatin1(c.expected)) << c.comparison << " " << c.v;
    }
    // A message box among the records would mean that some Accept was refused. The wizards
    // themselves are recorded as well, under another kind.
    for (const ui::PromptRecord& r : prompts.records())
        EXPECT_NE(r.kind, ui::PromptKind::MessageBox) << r.text.toStdString();
}

// A refused Accept: its box (text, title), the box given the focus, and the
// wizard still open; Cancel then leaves nothing.
TEST(CriterionWizard, AcceptRefusals)
{
    vb::ScopedRegionalLocale locale(kEnglish);
    ui::PromptRecorder prompts;
    // An empty or blank first value is refused first, then a value of the wrong type, then the
    // second value, which matters only for Between. The type check does not depend on the
    // comparison: "x" is refused for Is Blank, although that criterion would not use it, while an
    // empty box is accepted there.
    struct Case {
        frmSSWiz::Kind kind;
        const char* comparison;
        const char* v;
        const char* w;
        const char* text;
        const char* focus;
    } cases[] = {
        {frmSSWiz::General, "Equals", "", "", "Cannot 'Accept' with no comparison value!", "txtCriteria"},
        {frmSSWiz::General, "Contains", "  ", "", "Cannot 'Accept' with no comparison value!", "txtCriteria"},
        {frmSSWiz::Numeric, "Equals", " ", "", "Cannot 'Accept' with no comparison value!", "txtCriteria_0"},
        {frmSSWiz::Numeric, "Less Than", "x", "", "Comparison value is not numeric!", "txtCriteria_0"},
        {frmSSWiz::Numeric, "Is Blank", "x", "", "Comparison value is not numeric!", "txtCriteria_0"},
        {frmSSWiz::Numeric, "Between", "1", "", "Second comparison value is not numeric!", "txtCriteria_1"},
        {frmSSWiz::Numeric, "Between", "1", "five", "Second comparison value is not numeric!", "txtCriteria_1"},
        {frmSSWiz::Date, "Equals", "", "", "Cannot 'Accept' with no comparison value!", "txtCriteria_0"},
        {frmSSWiz::Date, "Greater Than", "31/2/2003", "", "Comparison value is not a date!", "txtCriteria_0"},
        {frmSSWiz::Date, "Between", "1/3/2003", "soon", "Second comparison value is not a date!", "txtCriteria_1"},
    };
    for (const Case& c : cases) {
        auto w = make(c.kind);
        // The recorder keeps its records across the rows, so the check below counts from here.
        const size_t before = prompts.records().size();
        const WizardRun run = runWizard(prompts, *w, QString::fromLatin1(c.comparison), QString::fromLatin1(c.v),
                                        QString::fromLatin1(c.w));
        // An ASSERT, because the lines below take the last record to be the box; without one, that
        // record would be the wizard itself.
        ASSERT_EQ(prompts.records().size(), before + 2) << c.text; // the dialog, then the box
        const ui::PromptRecord& box = prompts.records().back();
        EXPECT_EQ(box.text, QString::fromLatin1(c.text));
        // The title is the plain wizard name, which is also the caption of a form that has been
        // given no description.
        EXPECT_EQ(box.givenTitle, frmSSWiz::wizardName(c.kind)) << c.text;
        EXPECT_EQ(box.icon, ui::MsgBoxIcon::Information);
        EXPECT_EQ(run.focus, QString::fromLatin1(c.focus)) << c.text;
        // The refusal leaves the result untouched, so the Cancel that follows finds no half-built
        // criterion.
        EXPECT_TRUE(run.cancelled);
        EXPECT_EQ(run.criterion, QString());
        EXPECT_EQ(w->txtCriteria(0)->text(), QString::fromLatin1(c.v)) << "entries stay as they were";
    }
}

TEST(CriterionWizard, SecondBoxOnlyForBetweenKeepingItsText)
{
    frmSSWizNum w;
    QLineEdit* second = w.txtCriteria(1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isEnabled());
    // The disabled look comes from painting the box's Base in the form's Button colour. Enabled
    // state and colour have to change together, and both are checked again once Between is chosen.
    EXPECT_EQ(second->palette().color(QPalette::Base), w.palette().color(QPalette::Active, QPalette::Button));
    // Goes by code and not by row, since the rows do not match the codes.
    w.cboType()->setCurrentIndex(w.cboType()->findData(frmSSWiz::Between));
    EXPECT_TRUE(second->isEnabled());
    EXPECT_EQ(second->palette().color(QPalette::Base), w.palette().color(QPalette::Active, QPalette::Base));
    // The text outlives a switch to another comparison, so going back to Between needs no
    // retyping. While the box is off its text is ignored when the criterion is built.
    second->setText(QStringLiteral("9"));
    w.cboType()->setCurrentIndex(w.cboType()->findData(frmSSWiz::LessThan));
    EXPECT_FALSE(second->isEnabled());
    EXPECT_EQ(second->text(), QStringLiteral("9"));
    frmSSWizGen gen;
    // The general wizard has no Between and so no second box. Code that handles the three kinds
    // alike has to test this pointer for null, as the pictures below do.
    EXPECT_EQ(gen.txtCriteria(1), nullptr);
}

TEST(CriterionWizard, CancelEscapeAndCloseLeaveNothing)
{
    ui::PromptRecorder prompts;
    {
        frmSSWizGen w;
        // The last argument makes the run end with Cancel instead of Accept, so the typed "abc"
        // has to be thrown away.
        const WizardRun run = runWizard(prompts, w, QStringLiteral("Equals"), QStringLiteral("abc"), {}, true);
        EXPECT_TRUE(run.cancelled);
        EXPECT_EQ(run.criterion, QString());
    }
    // Way 0 presses Escape and way 1 sends the window's close event; both have to end like Cancel,
    // although a value has been typed.
    for (int way = 0; way < 2; ++way) {
        frmSSWizNum w;
        // The answer is queued before modalDialog is called, since that call returns only when the
        // dialog is done.
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            w.txtCriteria(0)->setText(QStringLiteral("5"));
            if (way == 0) {
                QTest::keyClick(&d, Qt::Key_Escape);
            } else {
                // A new QCloseEvent starts out accepted, so finding it not accepted proves that
                // the form refused it. Sending the event directly, and not calling close(), keeps
                // the flag where the test can read it.
                QCloseEvent e;
                QCoreApplication::sendEvent(&d, &e); // Alt+F4
                EXPECT_FALSE(e.isAccepted()) << "the close is refused, the form stays for its launcher";
            }
        }));
        ui::ModalDialogRequest request;
        request.dialog = &w;
        ui::modalDialog(request);
        // The refused close still has to hide the form, otherwise the modal call would not come
        // back.
        EXPECT_FALSE(w.isVisible()) << way;
        EXPECT_TRUE(w.WasCancelled()) << way;
        EXPECT_EQ(w.NewCriterion(), QString()) << way;
    }
}

TEST(CriterionWizard, CaptionRule)
{
    // A description of blanks counts as none and leaves the wizard's name alone. Otherwise it
    // follows " - " untrimmed, which gives " Host " a double blank before it and a blank after it.
    struct Case {
        frmSSWiz::Kind kind;
        const char* desc;
        const char* caption;
    } cases[] = {
        {frmSSWiz::General, "", "SuperSearch General Criteria Wizard"},
        {frmSSWiz::Numeric, "   ", "SuperSearch Numeric Criteria Wizard"},
        {frmSSWiz::Date, "Date of visit", "SuperSearch Date Criteria Wizard - Date of visit"},
        {frmSSWiz::General, " Host ", "SuperSearch General Criteria Wizard -  Host "},
    };
    for (const Case& c : cases) {
        auto w = make(c.kind);
        EXPECT_EQ(w->windowTitle(), frmSSWiz::wizardName(c.kind));
        w->setCriterionCaption(QString::fromLatin1(c.desc));
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption));
        // The property returns the text as it was set, even when blanks kept it out of the title.
        EXPECT_EQ(w->CriterionCaption(), QString::fromLatin1(c.desc));
    }
}

// The wizard button of a row opens the wizard of its criterion's kind,
// captioned with its description; what it accepts goes into the row's box,
// Cancel leaves the box alone; a position with no criterion opens nothing.
TEST(CriterionWizard, LaunchedFromTheRows)
{
    ui::PromptRecorder prompts;
    SuperSearch ss;
    // Positions 0, 3 and 4 leave gaps, so a row picked by the order of adding, and not by
    // position, would open the wrong wizard.
    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Town"), 0, wySSTextGeneral));
    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Qty"), 3, wySSTextNumeric));
    ASSERT_TRUE(ss.Criteria()->Add(QStringLiteral("Seen"), 4, wySSTextDate));
    ss.Criteria()->Item(Value(QStringLiteral("Qty")))->setCaption(QStringLiteral("Quantity"));
    frmSS& form = *ss.form();
    // Something for Cancel to leave alone; an empty box could not show the difference between
    // untouched and cleared.
    form.txtCriterion(3)->setText(QStringLiteral("7"));

    // Filled inside the callback, because the test can reach the wizard only while it is open, and
    // compared after the click has returned.
    QString title;
    QString type;
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        title = d.windowTitle();
        type = d.objectName();
        d.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    }));
    QTest::mouseClick(form.cmdWiz(3), Qt::LeftButton);
    EXPECT_EQ(type, QStringLiteral("frmSSWizNum"));
    // The expected text is taken from Desc(), so the check is that the title carries the
    // criterion's own description, however that is put together.
    EXPECT_EQ(title, QStringLiteral("SuperSearch Numeric Criteria Wizard - ") + ss.Criteria()->Item(Value(QStringLiteral("Qty")))->Desc());
    EXPECT_EQ(form.txtCriterion(3)->text(), QStringLiteral("7"));

    struct Case {
        int position;
        const char* wizard;
        const char* comparison;
        const char* value;
        const char* expected;
    } cases[] = {
        {0, "frmSSWizGen", "Begins With", "Le", "[L][e]*"},
        {3, "frmSSWizNum", "Greater Than", "10", ">10"},
        {4, "frmSSWizDate", "Less Than", "2003-02-02", "<2/Feb/2003"},
    };
    for (const Case& c : cases) {
        // Queued before the button is clicked: click() runs the wizard and does not return until
        // Accept has closed it.
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            type = d.objectName();
            auto* cbo = d.findChild<QComboBox*>(QStringLiteral("cboType"));
            cbo->setCurrentIndex(cbo->findText(QString::fromLatin1(c.comparison)));
            // The general wizard names its single box txtCriteria, while the others number theirs
            // from txtCriteria_0. The first lookup therefore finds nothing for them, and the
            // second name is tried.
            auto* box = d.findChild<QLineEdit*>(QStringLiteral("txtCriteria"));
            if (!box)
                box = d.findChild<QLineEdit*>(QStringLiteral("txtCriteria_0"));
            box->setText(QString::fromLatin1(c.value));
            d.findChild<QPushButton*>(QStringLiteral("cmdAccept"))->click();
        }));
        form.cmdWiz(c.position)->click();
        EXPECT_EQ(type, QString::fromLatin1(c.wizard));
        // The accepted criterion replaces the row's text: at position 3 the 7 that survived the
        // Cancel gives way to >10.
        EXPECT_EQ(form.txtCriterion(c.position)->text(), QString::fromLatin1(c.expected));
    }
    // Position 6 holds no criterion, so an unchanged number of records shows that neither a wizard
    // nor a message box was opened.
    const size_t shown = prompts.records().size();
    form.cmdWiz(6)->click(); // no criterion there
    EXPECT_EQ(prompts.records().size(), shown);
}

TEST(CriterionWizard, Pictures)
{
    vb::ScopedRegionalLocale locale(kEnglish);
    ui::PromptRecorder prompts;
    const QDir out(testOutputDir(QStringLiteral("wydialogs")));
    struct Case {
        frmSSWiz::Kind kind;
        const char* file;
        const char* desc;
        const char* comparison;
        const char* v;
        const char* w;
    } cases[] = {
        {frmSSWiz::General, "frmSSWizGen.png", "Company", "Begins With", "Acme", ""},
        {frmSSWiz::Numeric, "frmSSWizNum.png", "Badge number", "Between", "100", "250"},
        {frmSSWiz::Date, "frmSSWizDate.png", "Date of visit", "Greater Than", "02/02/2003", ""},
    };
    // The callback is used up before the pass ends, so it can refer to the row and to the form by
    // reference.
    for (const Case& c : cases) {
        auto w = make(c.kind);
        w->setCriterionCaption(QString::fromLatin1(c.desc));
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            auto* cbo = d.findChild<QComboBox*>(QStringLiteral("cboType"));
            cbo->setCurrentIndex(cbo->findText(QString::fromLatin1(c.comparison)));
            w->txtCriteria(0)->setText(QString::fromLatin1(c.v));
            // False for the general wizard, which has no second box.
            if (w->txtCriteria(1))
                w->txtCriteria(1)->setText(QString::fromLatin1(c.w));
            // The picture is taken inside the callback, after the fields are filled and while the
            // form is still shown. save() returns false if the file could not be written, and that
            // fails the test.
            EXPECT_TRUE(d.grab().save(out.filePath(QString::fromLatin1(c.file))));
            // Ends the modal loop without the Accept checks, so no message box can follow.
            d.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        }));
        ui::ModalDialogRequest request;
        // The request holds a bare pointer; the unique_ptr keeps the form alive until the modal
        // call has returned.
        request.dialog = w.get();
        ui::modalDialog(request);
    }
}
