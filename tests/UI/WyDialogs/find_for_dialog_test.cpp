// The Filter For / Find dialog: its comparisons in each clause style, the
// clause it builds, and the ways it closes. Shown through the prompt seam so
// that nothing waits on a modal window.

#include "UI/WyDialogs/frmFLTFindFor.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "tests/UI/WyDialogs/WyDialogsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Build = frmFLTFindFor;

// Renders the comparison box as "caption=item data" in list order, so one list compare checks the
// wording, the order and the number behind each entry.
QStringList captions(const frmFLTFindFor& form)
{
    auto* type = form.findChild<QComboBox*>(QStringLiteral("cboType"));
    QStringList out;
    for (int i = 0; i < type->count(); ++i)
        out << QStringLiteral("%1=%2").arg(type->itemText(i)).arg(type->itemData(i).toInt());
    return out;
}

// The number after "=" is the item data, and it is the same k that FindForClauseBuild takes. The
// list jumps from 11 to 13 because 12 is not offered; both clause tests expect 12 to build an
// empty clause.
const QStringList kAllComparisons = {
    "Equals=1", "Not Equal=2", "Less Than=3", "Less than or equal to=4", "Greater Than=5",
    "Greater Than or Equal to=6", "Contains=7", "Begins With=8", "Does Not Begin With=9", "Ends With=10",
    "Does Not End With=11", "Is Blank=13", "Is Not Blank=14",
};

class FindForDialog : public ::testing::Test {
protected:
    // Pins day-before-month reading, whatever the machine's own settings: "5/3/2003" must come out
    // as #5/Mar/2003#, not as a day in May. googletest makes a new fixture for each test, so the
    // locale is set again each time.
    vb::ScopedRegionalLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
};

// Calls the static builder directly, with no form involved. The value decides its own quoting: a
// number stays bare, a date or time goes between "#" signs, and other text goes in apostrophes
// with inner ones doubled. So k 7 with O'Hara gives LIKE '%O''Hara%'. Comparisons 9 to 12 and 0
// give an empty clause in this style, and 13 and 14 ignore the value.
TEST_F(FindForDialog, ClausesInTheAdoStyle)
{
    struct Case {
        int k;
        const char* value;
        const char* clause;
    };
    const Case cases[] = {
        {1, "Smi", "HostName='Smi'"},
        {2, "Smi", "HostName<>'Smi'"},
        {3, "Smi", "HostName<'Smi'"},
        {4, "Smi", "HostName<='Smi'"},
        {5, "Smi", "HostName>'Smi'"},
        {6, "Smi", "HostName>='Smi'"},
        {7, "Smi", "HostName LIKE '%Smi%'"},
        {8, "Smi", "HostName LIKE 'Smi%'"},
        {9, "Smi", ""},
        {10, "Smi", ""},
        {11, "Smi", ""},
        {12, "Smi", ""},
        {13, "ignored", "HostName = Null"},
        {14, "", "HostName <> Null"},
        {0, "Smi", ""},
        {1, "42", "HostName=42"},
        {1, "O'Hara", "HostName='O''Hara'"},
        {7, "O'Hara", "HostName LIKE '%O''Hara%'"},
        {8, "50%", "HostName LIKE '50%%'"}, // typed wildcards act as wildcards
        {1, "5/3/2003", "HostName=#5/Mar/2003#"},
        {3, "14:30", "HostName<#14:30:00#"},
        {1, " Smi ", "HostName=' Smi '"}, // the value as typed, untrimmed
    };
    for (const Case& c : cases) {
        // The whole table runs inside one test, so the trace names the k and value of a row that
        // fails.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.k).arg(QString::fromUtf8(c.value)).toStdString());
        EXPECT_EQ(Build::FindForClauseBuild(QStringLiteral("HostName"), c.k, QString::fromUtf8(c.value),
                                            enmWyFiltClause4ADO),
                  QString::fromUtf8(c.clause));
    }
}

// Text goes in double quotes here, so an inner double quote is doubled and an apostrophe is left
// alone. Contains passes the text through between "*" signs, while the begins and ends forms put
// each character in its own bracket. The negated forms exclude position by position: [!S][!m][!i]*
// turns away "Sam" as well as "Smith", because the first letter alone rules it out.
TEST_F(FindForDialog, ClausesInTheDaoStyle)
{
    struct Case {
        int k;
        const char* value;
        const char* clause;
    };
    const Case cases[] = {
        {1, "Smi", "HostName=\"Smi\""},
        {2, "42", "HostName<>42"},
        {7, "Smi", "HostName LIKE \"*Smi*\""},
        {7, "O'Hara", "HostName LIKE \"*O'Hara*\""},
        {7, "a\"b", "HostName LIKE \"*a\"\"b*\""},
        {8, "Smi", "HostName LIKE \"[S][m][i]*\""},
        {9, "Smi", "HostName LIKE \"[!S][!m][!i]*\""},
        {10, "Smi", "HostName LIKE \"*[S][m][i]\""},
        {11, "Smi", "HostName LIKE \"*[!S][!m][!i]\""},
        {8, "a\"b", "HostName LIKE \"[a][\"\"][b]*\""},
        {13, "x", "HostName Is Null"},
        {14, "", "HostName Is Not Null"},
        {12, "Smi", ""},
        {1, "5/3/2003", "HostName=#5/Mar/2003#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.k).arg(QString::fromUtf8(c.value)).toStdString());
        EXPECT_EQ(Build::FindForClauseBuild(QStringLiteral("HostName"), c.k, QString::fromUtf8(c.value),
                                            enmWyFiltClause4DAO),
                  QString::fromUtf8(c.clause));
    }
}

// Checks a form nobody has touched. It must already report itself cancelled and hold no criterion,
// so a caller that never gets an Accept reads the same answer as after Cancel.
TEST_F(FindForDialog, LoadsAsDesigned)
{
    frmFLTFindFor form;
    EXPECT_EQ(captions(form), kAllComparisons);
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("cboType"))->currentIndex(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Filter For"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lblInfo"))->text(),
              QStringLiteral("Select the type of comparison you want to achieve,\r\nthen enter the actual comparison "
                             "value.\r\n"));
    EXPECT_EQ(form.ClauseStyle(), enmWyFiltClause4DAO);
    EXPECT_EQ(form.DisplayType(), 0);
    EXPECT_TRUE(form.FieldName().isEmpty());
    EXPECT_TRUE(form.WasCancelled());
    EXPECT_EQ(form.NewCriterion(), QString());
    // The expected size goes through the twips conversion instead of being written as fixed
    // pixels.
    EXPECT_EQ(form.size(), QSize(ui::twipsToPixelsX(6576), ui::twipsToPixelsY(1440)));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("cmdAccept"))->text(), QStringLiteral("&Accept"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("&Cancel"));
    // The title bar offers no close button, but the dialog can still be closed by Escape or
    // close(), which CancelEscapeAndCloseAllCancel covers.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

// The title is the word for the display type, then " - " and the caption if there is one. A
// caption of blanks counts as none, yet a caption with text keeps its outer blanks, which is why "
// Host " leaves two spaces after the dash.
TEST_F(FindForDialog, TitleCaptionAndInformation)
{
    frmFLTFindFor form;
    form.setDisplayType(1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find"));
    form.setCriterionCaption(QStringLiteral("[Visitor Name]"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find - [Visitor Name]"));
    form.setCriterionCaption(QStringLiteral("   "));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find"));
    form.setCriterionCaption(QStringLiteral(" Host "));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find -  Host ")); // shown untrimmed
    // Another display type keeps the title and empties the information.
    form.setDisplayType(4);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find -  Host "));
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("lblInfo"))->text().isEmpty());
    // Going back to a known type rebuilds the title with the caption set earlier, so the caption
    // must be held apart from the title text.
    form.setDisplayType(0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Filter For -  Host "));
}

// The three comparisons taken out are 9, 10 and 11, for which the builder returns an empty clause
// in the ADO style. Left in the list, they could be accepted and yield no criterion.
TEST_F(FindForDialog, AdoStyleOffersOnlyPatternsARecordsetTakes)
{
    frmFLTFindFor form;
    form.setClauseStyle(enmWyFiltClause4ADO);
    QStringList ado = kAllComparisons;
    ado.removeAll(QStringLiteral("Does Not Begin With=9"));
    ado.removeAll(QStringLiteral("Ends With=10"));
    ado.removeAll(QStringLiteral("Does Not End With=11"));
    EXPECT_EQ(captions(form), ado);
    // Checks the expected list too: a removeAll whose text matched nothing would leave more than
    // ten of the thirteen entries.
    EXPECT_EQ(captions(form).size(), 10);
    // Out of range: ignored, and the removal runs again harmlessly.
    form.setClauseStyle(2);
    EXPECT_EQ(form.ClauseStyle(), enmWyFiltClause4ADO);
    EXPECT_EQ(captions(form), ado);
    // Back to DAO does not bring them back (the form is built once per command).
    form.setClauseStyle(enmWyFiltClause4DAO);
    EXPECT_EQ(captions(form), ado);

    // A fresh form is needed because the first one has lost its three entries for good. Here a
    // style below the range must leave both the DAO default and the full list as they were.
    frmFLTFindFor dao;
    dao.setClauseStyle(-1);
    EXPECT_EQ(dao.ClauseStyle(), enmWyFiltClause4DAO);
    EXPECT_EQ(captions(dao), kAllComparisons);
}

// Runs the dialog through the prompt seam with the given actions.
int runDialog(frmFLTFindFor& form, ui::PromptRecorder& prompts, std::function<void(QDialog&)> act)
{
    // The action has to be queued before modalDialog is called, since that call runs the dialog
    // and returns its result.
    prompts.then(ui::Answer::fillDialog(std::move(act)));
    ui::ModalDialogRequest request;
    // The request points at the caller's form, so the caller can still ask it for the criterion
    // once the dialog has closed.
    request.dialog = &form;
    return ui::modalDialog(request);
}

// Picks the comparison by its caption and replaces the value outright, so it can be called again
// and again on one open dialog. A caption that is not in the list gives index -1, which leaves the
// box with nothing selected.
void choose(QDialog& d, const QString& comparison, const QString& value)
{
    auto* type = d.findChild<QComboBox*>(QStringLiteral("cboType"));
    type->setCurrentIndex(type->findText(comparison));
    d.findChild<QLineEdit*>(QStringLiteral("txtCriteria"))->setText(value);
}

// Takes the button's object name, such as "cmdAccept", not its caption, and sends it a mouse click
// as the operator would.
void press(QDialog& d, const char* button)
{
    QTest::mouseClick(d.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// One run of the dialog tries eleven comparisons with two blank values each, 22 refusals in all,
// and then leaves through Is Blank. The dialog has to survive every refusal for the last accept to
// be reached.
TEST_F(FindForDialog, AcceptWithoutAValueIsRefusedUnlessNoneIsNeeded)
{
    ui::PromptRecorder prompts;
    frmFLTFindFor form;
    form.setDisplayType(1);
    form.setFieldName(QStringLiteral("HostName"));
    const QStringList needValue = {"Equals", "Not Equal", "Less Than", "Less than or equal to", "Greater Than",
                                   "Greater Than or Equal to", "Contains", "Begins With", "Does Not Begin With",
                                   "Ends With", "Does Not End With"};
    const int result = runDialog(form, prompts, [&](QDialog& d) {
        for (const QString& comparison : needValue) {
            // Three blanks count as no value, although blanks around real text are kept in the
            // clause.
            for (const char* blank : {"", "   "}) {
                choose(d, comparison, QString::fromLatin1(blank));
                press(d, "cmdAccept");
                EXPECT_TRUE(d.isVisible()) << comparison.toStdString() << " accepted without a value";
            }
        }
        // Blank needs no value.
        choose(d, QStringLiteral("Is Blank"), QString());
        press(d, "cmdAccept");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(form.WasCancelled());
    EXPECT_EQ(form.NewCriterion(), QStringLiteral("HostName Is Null"));

    // The dialog record, then one box per refused accept.
    ASSERT_EQ(prompts.count(), 1u + 2u * std::size_t(needValue.size()));
    // The dialog's own record comes first even though the boxes appear while it is open, so index
    // 1 is the first refusal, Equals with an empty value. The count asserted above makes both
    // indexes valid.
    EXPECT_EQ(prompts.records()[0].kind, ui::PromptKind::ModalDialog);
    const ui::PromptRecord& box = prompts.records()[1];
    EXPECT_EQ(box.kind, ui::PromptKind::MessageBox);
    EXPECT_EQ(box.text, QStringLiteral("Cannot 'Accept' with no comparison value!"));
    // The box takes its title from display type 1, set at the start.
    EXPECT_EQ(box.title, QStringLiteral("Find"));
    EXPECT_EQ(box.icon, ui::MsgBoxIcon::Information);
    EXPECT_EQ(box.buttons, std::vector<int>{ui::vbOK});
}

TEST_F(FindForDialog, RefusalPutsTheFocusBackOnTheValue)
{
    ui::PromptRecorder prompts;
    frmFLTFindFor form;
    runDialog(form, prompts, [&](QDialog& d) {
        d.activateWindow();
        auto* accept = d.findChild<QPushButton*>(QStringLiteral("cmdAccept"));
        // Focus starts on the button so that its move to the value box can be seen. focusWidget()
        // reports the child that holds the window's focus even if the window system has not
        // activated the window.
        accept->setFocus();
        press(d, "cmdAccept");
        EXPECT_EQ(d.focusWidget(), d.findChild<QLineEdit*>(QStringLiteral("txtCriteria")));
        // Typed as the operator types: the text exactly, blanks kept.
        QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("txtCriteria")), QStringLiteral("Smi "));
        press(d, "cmdAccept");
    });
    // The field name arrives after the dialog has closed, so the criterion cannot have been fixed
    // at Accept; it must be built from the name in force when it is asked for.
    form.setFieldName(QStringLiteral("HostName"));
    EXPECT_EQ(form.NewCriterion(), QStringLiteral("HostName=\"Smi \""));
}

// Each way first picks a comparison and a value, so an empty criterion afterwards shows that the
// cancel threw them away.
TEST_F(FindForDialog, CancelEscapeAndCloseAllCancel)
{
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"Cancel", [](QDialog& d) { choose(d, "Equals", "x"); press(d, "cmdCancel"); }},
        {"Escape", [](QDialog& d) { choose(d, "Equals", "x"); QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close", [](QDialog& d) { choose(d, "Equals", "x"); d.close(); }},
        {"Enter in the value box", [](QDialog& d) {
             choose(d, "Equals", "x");
             // Push buttons in a QDialog are auto-default unless told otherwise, and Return would
             // then click one. This action leaves the dialog open, yet the run must still end as
             // Rejected with the form hidden.
             QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("txtCriteria")), Qt::Key_Return);
             EXPECT_TRUE(d.isVisible()) << "Enter is not Accept";
         }},
    };
    for (const auto& [name, act] : ways) {
        SCOPED_TRACE(name);
        ui::PromptRecorder prompts;
        frmFLTFindFor form;
        form.setFieldName(QStringLiteral("HostName"));
        EXPECT_EQ(runDialog(form, prompts, act), QDialog::Rejected);
        EXPECT_TRUE(form.WasCancelled());
        EXPECT_EQ(form.NewCriterion(), QString());
        EXPECT_FALSE(form.isVisible());
        // Just the dialog's own record: no way of cancelling may raise a box.
        EXPECT_EQ(prompts.count(), 1u);
    }
}

TEST_F(FindForDialog, Screenshot)
{
    ui::PromptRecorder prompts;
    frmFLTFindFor form;
    form.setDisplayType(0);
    form.setClauseStyle(enmWyFiltClause4ADO);
    form.setFieldName(QStringLiteral("[Visitor Name]"));
    form.setCriterionCaption(QStringLiteral("[Visitor Name]"));
    runDialog(form, prompts, [&](QDialog& d) {
        choose(d, QStringLiteral("Begins With"), QStringLiteral("O'Ha"));
        // The picture must be taken inside the action, while the dialog is shown and filled and
        // before Accept closes it.
        const QString file = QDir(testOutputDir(QStringLiteral("wydialogs"))).filePath(QStringLiteral("frmFLTFindFor.png"));
        EXPECT_TRUE(d.grab().save(file));
        press(d, "cmdAccept");
    });
    EXPECT_EQ(form.NewCriterion(), QStringLiteral("[Visitor Name] LIKE 'O''Ha%'"));
}

} // namespace
