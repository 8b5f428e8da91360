// The editors' shared close-and-save sequence, the close-box rule, the typing
// limit, the heights and the audit label.
#include "Gantro/editors/EditorCloseSequence.h"
#include "Gantro/editors/GantroAuditLabel.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "tests/support/TestSupport.h"
#include "tests/Gantro/editors/EditorTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace mdlGantroEditors;

namespace {

// Steps that record what the sequence asked for.
struct FakeSteps : EditorCloseSteps {
    // With nothing overridden, the steps describe an unchanged, valid editor whose save succeeds,
    // so each test sets just the flag it is about.
    bool dirty = false;
    bool valid = true;
    bool saves = true;
    // The counters tell a step that was skipped from one that ran and succeeded, which the return
    // value alone cannot show.
    int dirtyCalls = 0, validateCalls = 0, saveCalls = 0, hideCalls = 0;
    bool editorDataIsDirty() override { ++dirtyCalls; return dirty; }
    bool editorDataValidate() override { ++validateCalls; return valid; }
    bool editorDataSave() override { ++saveCalls; return saves; }
    QString editorCaption() const override { return QStringLiteral("Edit Thing - Acme"); }
    void editorHide() override { ++hideCalls; }
};

} // namespace

TEST(EditorTextsDiffer, ComparesWithoutCaseAndNullEqualsNull)
{
    // Null equals a default-constructed Value but differs from an empty string, so a field going
    // from Null to "" counts as a change.
    struct Case { vb::Value a, b; bool differ; };
    const Case cases[] = {
        {vb::Value("Acme"), vb::Value("ACME"), false},
        {vb::Value("Acme"), vb::Value("Acme Ltd"), true},
        {vb::Value::null(), vb::Value::null(), false},
        {vb::Value::null(), vb::Value(), false},
        {vb::Value::null(), vb::Value(""), true},
        {vb::Value(""), vb::Value(""), false},
        {vb::Value("a "), vb::Value("a"), true}, // nothing is trimmed
    };
    // Each pair is compared both ways round, so handling Null on one side only would fail the
    // mixed rows.
    for (const Case& c : cases) {
        EXPECT_EQ(EditorTextsDiffer(c.a, c.b), c.differ) << vb::CStr(c.a).toStdString() << "|" << vb::CStr(c.b).toStdString();
        EXPECT_EQ(EditorTextsDiffer(c.b, c.a), c.differ);
    }
}

TEST(EditorFormClose, FollowsTheQuestionValidationAndSave)
{
    // A row reads as the script (dirty, ask, answer, valid, saves) followed by what must come of
    // it. In "yes then failed write stays", Yes leads to one validation and one save; the save
    // returns false, so nothing is hidden, the result is false and the failure box appears.
    struct Case {
        const char* name;
        bool dirty, ask;
        std::optional<int> answer; // the question box's answer, when one is expected
        bool valid, saves;
        bool result;
        int validateCalls, saveCalls, hideCalls;
        bool failureBox;
    };
    const Case cases[] = {
        {"ok unchanged", false, false, {}, true, true, true, 0, 0, 1, false},
        {"cancel unchanged", false, true, {}, true, true, true, 0, 0, 1, false},
        {"ok changed saves without asking", true, false, {}, true, true, true, 1, 1, 1, false},
        {"cancel changed, yes", true, true, ui::vbYes, true, true, true, 1, 1, 1, false},
        {"cancel changed, no", true, true, ui::vbNo, true, true, true, 0, 0, 1, false},
        {"cancel changed, cancel stays", true, true, ui::vbCancel, true, true, false, 0, 0, 0, false},
        {"invalid stays", true, false, {}, false, true, false, 1, 0, 0, false},
        {"failed write stays", true, false, {}, true, false, false, 1, 1, 0, true},
        {"yes then failed write stays", true, true, ui::vbYes, true, false, false, 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::PromptRecorder prompts;
        // The answer is queued before the close runs. Rows without one queue nothing, and the box
        // count at the end shows that no question came up.
        if (c.answer)
            prompts.thenPress(*c.answer);
        FakeSteps steps;
        steps.dirty = c.dirty;
        steps.valid = c.valid;
        steps.saves = c.saves;
        // The true asks for the editor to be hidden on success. In this table a false result
        // always goes with no hide call, so a refused close leaves the editor open.
        EXPECT_EQ(EditorFormClose(steps, true, c.ask), c.result);
        EXPECT_EQ(steps.validateCalls, c.validateCalls);
        EXPECT_EQ(steps.saveCalls, c.saveCalls);
        EXPECT_EQ(steps.hideCalls, c.hideCalls);
        // Walks the recorded boxes in the order shown: the question first, then the failure box.
        // It ends at 2 for "yes then failed write stays" and at 0 for "ok unchanged".
        std::size_t box = 0;
        if (c.answer) {
            ASSERT_GT(prompts.count(), box);
            const auto& q = prompts.records()[box++];
            EXPECT_EQ(q.text, "Data changed, do you wish to save?");
            EXPECT_EQ(q.title, "Edit Thing - Acme");
            EXPECT_EQ(q.buttons, (std::vector<int>{ui::vbYes, ui::vbNo, ui::vbCancel}));
        }
        if (c.failureBox) {
            ASSERT_GT(prompts.count(), box);
            const auto& f = prompts.records()[box++];
            EXPECT_EQ(f.text, "Save failed - please try again or contact system adminstrator of the problem persists");
            EXPECT_EQ(f.title, "Edit Thing - Acme");
            EXPECT_EQ(f.icon, ui::MsgBoxIcon::Exclamation);
        }
        // No box beyond the expected ones is allowed. For "invalid stays" this means zero: the
        // sequence adds no message of its own, so telling the operator is left to
        // editorDataValidate.
        EXPECT_EQ(prompts.count(), box);
    }
}

TEST(EditorFormClose, WithoutHideClosesNothing)
{
    // Nothing is dirty, so even with asking switched on the result is true. It means the editor
    // may close, not that it has been hidden.
    ui::PromptRecorder prompts;
    FakeSteps steps;
    EXPECT_TRUE(EditorFormClose(steps, false, true));
    EXPECT_EQ(steps.hideCalls, 0);
}

namespace {

// A dialog whose close path is scripted: it may stay.
class TestEditor : public EditorDialog {
public:
    bool stay = false;
    int closeBoxCalls = 0;

protected:
    void closeBoxRequested() override
    {
        // Counted before the decision, so a request that the editor turns down is still seen.
        // Leaving out hideDialog() is all it takes to stay open.
        ++closeBoxCalls;
        if (!stay)
            hideDialog();
    }
};

} // namespace

TEST(EditorDialog, CloseBoxAndEscapeTakeTheEditorsPathProgramClosePasses)
{
    struct Case { const char* name; int how; bool stay; bool visibleAfter; };
    // how: 0 close box, 1 Escape, 2 reject(), 3 program's close()
    const Case cases[] = {
        {"close box, editor stays", 0, true, true},
        {"close box, editor closes", 0, false, false},
        {"escape, editor stays", 1, true, true},
        {"reject, editor stays", 2, true, true},
        {"program close passes although the editor would stay", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor dialog;
        dialog.stay = c.stay;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        switch (c.how) {
        case 0: { // the platform's close box: a spontaneous close event
            pressCloseBox(dialog);
            break;
        }
        case 1: QTest::keyClick(&dialog, Qt::Key_Escape); break;
        case 2: dialog.reject(); break;
        // QWidget::close() sends a close event without the spontaneous mark that pressCloseBox
        // sets. That mark is what separates the program's close from the operator's, so
        // closeBoxRequested must not run here.
        case 3: dialog.close(); break;
        }
        EXPECT_EQ(dialog.isVisible(), c.visibleAfter);
        EXPECT_EQ(dialog.closeBoxCalls, c.how == 3 ? 0 : 1);
    }
}

TEST(EditorTypingLimit, LimitsTheOperatorNotTheProgram)
{
    QLineEdit box;
    // With a limit of 5, typing eight letters keeps the first five and drops the rest.
    EditorSetTypingLimit(box, 5);
    box.show();
    box.setFocus();
    QTest::keyClicks(&box, "abcdefgh");
    EXPECT_EQ(box.text(), "abcde");

    // A stored text longer than the limit loads whole and reads back whole.
    const QString stored(300, QChar('w'));
    // Loading goes round the limit, so 300 characters stay whole in a box limited to 5. Cutting
    // them here would make an untouched record look changed.
    EditorLoadText(box, stored);
    EXPECT_EQ(box.text(), stored);
    // The operator may shorten it, not lengthen it.
    box.end(false);
    // Backspace takes 300 down to 299, still far over 5, so the "xy" typed next is refused
    // entirely.
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text().size(), 299);
    QTest::keyClicks(&box, "xy");
    EXPECT_EQ(box.text().size(), 299);

    // A paste is cut to fit, as with a maximum length.
    box.clear();
    QTest::keyClicks(&box, "ab");
    // The cursor stands between "a" and "b". Two of the five places are taken, so only "123" of
    // the pasted text goes in, at the cursor.
    box.setCursorPosition(1);
    QApplication::clipboard()->setText(QStringLiteral("123456"));
    box.paste();
    EXPECT_EQ(box.text(), "a123b");
    EXPECT_EQ(EditorTypingLimit(box), 5);
}

TEST(FormKeepOnScreen, MovesUpToSevenHundredTwipsAboveTheBottom)
{
    // All values are twips. The last row would end at 13000 on a 12000 screen, so its top becomes
    // 12000 - 2000 - 700 = 9300.
    struct Case { double top, height, screen, expected; };
    const Case cases[] = {
        {1000, 7020, 12000, 1000},   // fits
        {4980, 7020, 12000, 4980},   // ends exactly at the bottom: stays
        {5000, 7020, 12000, 4280},   // passes it: 12000 - 7020 - 700
        {11000, 2000, 12000, 9300},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FormKeepOnScreenTop(c.top, c.height, c.screen), c.expected) << c.top;
}

TEST(FormKeepOnScreen, ExpandingNearTheBottomOfTheScreenMovesTheWindowUp)
{
    QWidget form;
    QPushButton button(&form);
    QWidget frame(&form);
    form.setFixedWidth(400);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Puts the form into its collapsed state first, so that the toggle below expands it.
    EditorSetExpanded(button, {&frame}, form, nullptr, false);
    const int screenHeight = form.screen()->geometry().height();
    // Places the short form about 5 pixels above the bottom of the screen, so growing from 2000 to
    // 7020 twips must run past the edge and force the move.
    form.move(30, screenHeight - ui::twipsToPixelsY(2000) - 5);
    QApplication::processEvents();
    EditorExpandToggle(button, {&frame}, form, nullptr);
    EXPECT_EQ(button.text(), "<<");
    EXPECT_NEAR(FormOuterHeightTwips(form), 7020, 15);
    const double bottom = ui::pixelsToTwipsY(form.frameGeometry().bottom() + 1);
    // The tolerance is in twips; at 96 dpi one pixel is 15 twips, so 30 allows for two pixels of
    // rounding.
    EXPECT_NEAR(bottom, ui::pixelsToTwipsY(screenHeight) - 700, 30);
    EXPECT_EQ(form.frameGeometry().left(), 30);
    EditorExpandToggle(button, {&frame}, form, nullptr);
    EXPECT_EQ(button.text(), ">>");
    EXPECT_TRUE(frame.isHidden());
    EXPECT_NEAR(FormOuterHeightTwips(form), 2000, 15);
}

TEST(AuditLabelSet, CaptionAndTipOfAStamp)
{
    // The caption follows the regional date format, so the locale is pinned; otherwise the
    // expected text would depend on the machine.
    vb::ScopedRegionalLocale gb(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QLabel label;
    // The operator name carries a trailing blank that the caption must not show.
    const auto stamp = mdlWyBaseRecords::AuditStampMake(vb::Value(vb::makeDate(2003, 4, 5, 14, 30, 9)),
                                                        vb::Value(QStringLiteral("jsmith ")));
    AuditLabelSet(label, stamp);
    EXPECT_EQ(label.property("Caption").toString(), "Updated:-\r\n05/04/03 by 'jsmith'");
    // The Caption property keeps the CR LF pair, while the text given to the label breaks the line
    // with LF alone.
    EXPECT_EQ(label.text(), "Updated:-\n05/04/03 by 'jsmith'");
    EXPECT_EQ(label.toolTip(), "Updated exactly at 14:30:09 5/Apr/2003");

    // No operator named: no " by".
    AuditLabelSet(label, mdlWyBaseRecords::AuditStampMake(vb::Value(vb::makeDate(2003, 4, 5, 14, 30, 9))));
    EXPECT_EQ(label.property("Caption").toString(), "Updated:-\r\n05/04/03");

    // No time: one line, no tip.
    AuditLabelSet(label, mdlWyBaseRecords::AuditStampInit());
    EXPECT_EQ(label.property("Caption").toString(), "Updated:-<Not Set>");
    // The same label still had a tip from the earlier stamps, so this also proves that an unset
    // stamp clears it.
    EXPECT_EQ(label.toolTip(), "");
}

TEST(AuditLabelSet, DateSeparatorIsTheRegionalOne)
{
    vb::ScopedRegionalLocale de(QLocale(QLocale::German, QLocale::Germany));
    const auto stamp = mdlWyBaseRecords::AuditStampMake(vb::Value(vb::makeDate(2003, 4, 5, 14, 30, 9)),
                                                        vb::Value(QStringLiteral("op")));
    // The order stays day, month, two-digit year; only the separator changes, from "/" to ".".
    EXPECT_EQ(AuditLabelCaption(stamp), "Updated:-\r\n05.04.03 by 'op'");
}
