/*
 * Checks message, input, folder and file prompts at two levels: the calls that application code
 * makes, answered by a PromptRecorder, and the Qt handler with real windows. A recorder installs
 * itself when built and puts the previous handler back when destroyed, so the calls in between
 * reach it without being passed a handler. It takes answers from a responder or a script and keeps
 * a record of what was asked and answered. The Qt tests call their handler directly and queue the
 * user's action beforehand, since a modal call blocks until its window closes.
 */
#include "platform/ui/Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ui;

namespace {

// Puts the program title back after each test.
class PromptTest : public ::testing::Test {
protected:
    // The program title outlives a single test, so one left set would show up as the title of
    // boxes in later tests.
    void TearDown() override { setProgramTitle(QString()); }
};

} // namespace

TEST_F(PromptTest, RecorderKeepsEveryBoxAndAnswersFromTheScriptInOrder)
{
    PromptRecorder recorder;
    // Two answers for the three boxes below, so the third shows what happens when the script runs
    // out.
    recorder.thenPress(vbNo).thenPress(vbRetry);

    EXPECT_EQ(MsgBox("Data changed, do you wish to save?", vbYesNo | vbQuestion, "Visit"), vbNo);
    EXPECT_EQ(MsgBox("Printer offline", vbRetryCancel | vbCritical | vbDefaultButton2, "Print"), vbRetry);
    // The script is used up: the next box gets its default button, as Enter gives.
    EXPECT_EQ(MsgBox("Saved", vbOKOnly | vbInformation, "Visit"), vbOK);

    ASSERT_EQ(recorder.count(), 3u);
    const PromptRecord& first = recorder.records()[0];
    EXPECT_EQ(first.kind, PromptKind::MessageBox);
    EXPECT_EQ(first.title, "Visit");
    EXPECT_EQ(first.text, "Data changed, do you wish to save?");
    EXPECT_EQ(first.icon, MsgBoxIcon::Question);
    EXPECT_EQ(first.buttons, (std::vector<int>{vbYes, vbNo}));
    // The default button is recorded apart from the answer: Yes was the default here, while the
    // script pressed No.
    EXPECT_EQ(first.defaultButton, vbYes);
    EXPECT_EQ(first.answeredButton, vbNo);
    EXPECT_TRUE(first.scripted);

    const PromptRecord& second = recorder.records()[1];
    EXPECT_EQ(second.icon, MsgBoxIcon::Critical);
    EXPECT_EQ(second.buttons, (std::vector<int>{vbRetry, vbCancel}));
    // vbDefaultButton2 picks by position: the second of Retry and Cancel is Cancel. The scripted
    // Retry does not change what is recorded as the default.
    EXPECT_EQ(second.defaultButton, vbCancel);

    EXPECT_FALSE(recorder.last().scripted);
    EXPECT_EQ(recorder.unscriptedCount(), 1u);
    EXPECT_EQ(recorder.pendingAnswers(), 0u);
}

TEST_F(PromptTest, AnUnscriptedBoxGivesItsDefaultButton)
{
    PromptRecorder recorder;
    // The default is a place in the row, not a fixed button: with Yes, No, Cancel the second is No
    // and the third is Cancel.
    EXPECT_EQ(MsgBox("Delete?", vbYesNoCancel | vbDefaultButton2), vbNo);
    EXPECT_EQ(MsgBox("Delete?", vbYesNoCancel | vbDefaultButton3), vbCancel);
    // A default beyond the last button falls back to the first.
    EXPECT_EQ(MsgBox("Delete?", vbYesNo | vbDefaultButton3), vbYes);
    EXPECT_EQ(recorder.unscriptedCount(), 3u);
}

TEST_F(PromptTest, StyleValuesDecodeAsThePlatformAddsThem)
{
    // A style is one integer that combines a button set, an icon, a default position and a
    // modality flag. Each row lists what the three decoding functions must get out of it. The last
    // row adds vbSystemModal, which must not disturb the buttons, the default or the icon.
    struct Case {
        int style;
        std::vector<int> buttons;
        int defaultResult;
        MsgBoxIcon icon;
    } cases[] = {
        {vbOKOnly, {vbOK}, vbOK, MsgBoxIcon::None},
        {vbOKCancel | vbExclamation, {vbOK, vbCancel}, vbOK, MsgBoxIcon::Exclamation},
        {vbAbortRetryIgnore | vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, vbIgnore, MsgBoxIcon::None},
        {vbYesNoCancel | vbQuestion | vbDefaultButton2, {vbYes, vbNo, vbCancel}, vbNo, MsgBoxIcon::Question},
        {vbYesNo | vbInformation, {vbYes, vbNo}, vbYes, MsgBoxIcon::Information},
        {vbRetryCancel | vbCritical | vbSystemModal, {vbRetry, vbCancel}, vbRetry, MsgBoxIcon::Critical},
    };
    for (const Case& c : cases) {
        // Adds the style number to a failure message, as the three checks look the same for every
        // row.
        SCOPED_TRACE(c.style);
        EXPECT_EQ(msgBoxButtons(c.style), c.buttons);
        EXPECT_EQ(msgBoxDefaultResult(c.style), c.defaultResult);
        EXPECT_EQ(msgBoxIcon(c.style), c.icon);
    }
}

TEST_F(PromptTest, ABoxGivenNoTitleShowsTheProgramTitle)
{
    PromptRecorder recorder;
    MsgBox("Before the title is set");
    // With no program title set, the application name stands in for it.
    EXPECT_EQ(recorder.last().title, QCoreApplication::applicationName());

    setProgramTitle("Gantrel Brisko");
    MsgBox("No title of its own");
    EXPECT_EQ(recorder.last().title, "Gantrel Brisko");
    // The record keeps two titles: title is what the box shows, givenTitle is what the caller
    // passed. They differ when the program title fills in, as here.
    EXPECT_EQ(recorder.last().givenTitle, "");
    InputBox("Enter the site name");
    EXPECT_EQ(recorder.last().title, "Gantrel Brisko");
    MsgBox("Own title", vbOKOnly, "Invalid Visit Record");
    EXPECT_EQ(recorder.last().title, "Invalid Visit Record");
}

TEST_F(PromptTest, InputBoxGivesTheTextOrEmptyWhenCancelled)
{
    PromptRecorder recorder;
    // Four answers for the five calls below. The last one presses OK without giving a text, which
    // is a different case from entering one.
    recorder.thenEnter("Reception").thenCancel().thenCancel().then(Answer::press(vbOK));

    EXPECT_EQ(InputBox("Site name", "Sites", "Main"), "Reception");
    // InputBox() gives an empty string on Cancel, so its caller cannot tell Cancel from an empty
    // entry. The inputBox() call below gives nullopt instead, which keeps the two apart.
    EXPECT_EQ(InputBox("Site name", "Sites", "Main"), "");
    InputBoxRequest request;
    request.prompt = "Site name";
    request.defaultText = "Main";
    EXPECT_EQ(inputBox(request), std::nullopt);
    // OK without a text of its own takes the default, as pressing OK does.
    EXPECT_EQ(inputBox(request), std::optional<QString>("Main"));
    // Unscripted: the default text.
    EXPECT_EQ(InputBox("Site name", "Sites", "Main"), "Main");

    ASSERT_EQ(recorder.count(), 5u);
    EXPECT_EQ(recorder.records()[0].kind, PromptKind::InputBox);
    EXPECT_EQ(recorder.records()[0].text, "Site name");
    EXPECT_EQ(recorder.records()[0].defaultText, "Main");
    EXPECT_EQ(recorder.records()[1].answeredButton, vbCancel);
}

TEST_F(PromptTest, FolderAndFilePromptsAnswerFromTheScriptAndCancelOtherwise)
{
    PromptRecorder recorder;
    // Two paths for three prompts: the save prompt finds the script empty and counts as cancelled.
    // An unscripted input box differs, as it gives its default text.
    recorder.thenEnter("/srv/gantro/data").thenEnter("/srv/layouts/badge.rpx");

    FolderPromptRequest folder;
    folder.title = "Select the data folder";
    folder.startFolder = "/srv";
    EXPECT_EQ(folderPrompt(folder), std::optional<QString>("/srv/gantro/data"));

    FilePromptRequest file;
    file.title = "Custom layout";
    file.filter = "Layouts (*.rpx)";
    EXPECT_EQ(openFilePrompt(file), std::optional<QString>("/srv/layouts/badge.rpx"));
    EXPECT_EQ(saveFilePrompt(file), std::nullopt);

    ASSERT_EQ(recorder.count(), 3u);
    EXPECT_EQ(recorder.records()[0].kind, PromptKind::FolderPrompt);
    // The start folder is kept in defaultText, the same field that holds an input box's default.
    EXPECT_EQ(recorder.records()[0].defaultText, "/srv");
    EXPECT_EQ(recorder.records()[1].filter, "Layouts (*.rpx)");
    EXPECT_EQ(recorder.records()[2].kind, PromptKind::SaveFilePrompt);
    EXPECT_FALSE(recorder.records()[2].scripted);
}

TEST_F(PromptTest, AResponderAnswersByWhatTheBoxSays)
{
    PromptRecorder recorder;
    // The responder is asked before the script. Returning nullopt passes the box on to the script,
    // so "Print Badge?" gets No without using up the scripted Cancel, which is still there for
    // "Close?".
    recorder.setResponder([](const PromptRecord& r) -> std::optional<Answer> {
        if (r.text.startsWith("Print Badge"))
            return Answer::press(vbNo);
        return std::nullopt;
    });
    recorder.thenPress(vbCancel);
    EXPECT_EQ(MsgBox("Print Badge?", vbYesNo), vbNo);
    EXPECT_EQ(MsgBox("Close?", vbOKCancel), vbCancel);
}

TEST_F(PromptTest, RecordersNestAndPutThePreviousHandlerBack)
{
    PromptRecorder outer;
    {
        // The inner block ends this recorder's life before the next box, which must then reach the
        // outer one. Recorders have to be destroyed in the reverse order of their making for this
        // to work.
        PromptRecorder inner;
        MsgBox("inner");
        EXPECT_EQ(inner.count(), 1u);
    }
    MsgBox("outer");
    ASSERT_EQ(outer.count(), 1u);
    EXPECT_EQ(outer.last().text, "outer");
    EXPECT_EQ(&promptHandler(), &outer);
}

namespace {
// Clicks a button of the next modal box as soon as it is shown; closes any
// modal window left after a few seconds so the test can never hang.
void whenModalShown(std::function<void(QWidget*)> act)
{
    // Must be called before the blocking call it serves. The window does not exist yet at that
    // point, so a timer looks for it every 10 ms, running in the modal window's own event loop.
    auto poll = std::make_shared<QTimer>();
    poll->setInterval(10);
    QObject::connect(poll.get(), &QTimer::timeout, [poll, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before acting, so the action runs once even if it lets further events
            // through.
            poll->stop();
            act(modal);
        }
    });
    poll->start();
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}
} // namespace

TEST_F(PromptTest, TheQtBoxHasTheButtonsIconTitleAndDefaultOfTheStyle)
{
    setProgramTitle("Gantrel Brisko");
    MessageBoxRequest request;
    request.text = "Data changed, do you wish to save?";
    request.style = vbYesNoCancel | vbQuestion | vbDefaultButton2;
    // Builds the box without showing it, so its parts can be read with no event loop. The caller
    // owns the result, as no parent is given.
    std::unique_ptr<QMessageBox> box(QtPromptHandler::buildMessageBox(request, nullptr));
    EXPECT_EQ(box->windowTitle(), "Gantrel Brisko");
    EXPECT_EQ(box->text(), request.text);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    ASSERT_EQ(box->buttons().size(), 3);
    ASSERT_NE(box->defaultButton(), nullptr);
    // Qt's button codes are not the vb result codes, so the buttons carry theirs in the "vbResult"
    // property.
    EXPECT_EQ(box->defaultButton()->property("vbResult").toInt(), vbNo);
    // Escape must act as Cancel, although the default button is No.
    ASSERT_NE(box->escapeButton(), nullptr);
    EXPECT_EQ(box->escapeButton()->property("vbResult").toInt(), vbCancel);
}

TEST_F(PromptTest, TheQtHandlerReturnsTheButtonPressed)
{
    QtPromptHandler qt;
    whenModalShown([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        // Found by Qt's standard code, so the handler must add No as a standard button for this
        // lookup to work.
        box->button(QMessageBox::No)->click();
    });
    MessageBoxRequest request;
    request.text = "Print Badge?";
    request.style = vbYesNo | vbQuestion;
    EXPECT_EQ(qt.messageBox(request), vbNo);

    whenModalShown([](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue("Reception");
        dialog->accept();
    });
    InputBoxRequest input;
    input.prompt = "Site name";
    EXPECT_EQ(qt.inputBox(input), std::optional<QString>("Reception"));
}
