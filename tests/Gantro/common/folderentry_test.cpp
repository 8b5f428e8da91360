// The folder question: absolute paths are accepted, everything else is told
// "Illegal entry!" and asked again showing the rejected text.

#include "tests/support/ShellTestSupport.h"

#include "Gantro/common/GantroFolderEntry.h"
#include "platform/ui/Prompt.h"

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

namespace {

// An accepted path takes one prompt. A rejected one takes three: the question, the complaint and
// the question again.
TEST(FolderEntryPrompt, AcceptsAbsolutePathsAndAsksAgainWithTheRejectedText)
{
    // The accepted entries are those whose first non-blank character is a slash. Drive letters,
    // server shares and ~ are turned down like any relative path. Outer blanks are dropped, but a
    // trailing slash is neither added nor removed.
    struct Case {
        const char* typed;
        bool accepted;
        const char* returned; // when accepted
    } cases[] = {
        {"/srv/gantro", true, "/srv/gantro"},
        {"  /mnt/share/data/  ", true, "/mnt/share/data/"},
        {"/", true, "/"},
        {"relative/data", false, ""},
        {"data", false, ""},
        {"c:\\data", false, ""},
        {"C:", false, ""},
        {"\\\\server\\share", false, ""},
        {"\\\\ab", false, ""},
        {"1:", false, ""},
        {"~/data", false, ""},
    };
    for (const Case& c : cases) {
        ScopedShellState shell;
        // The complaint box is expected to carry the program title, so it is set before the
        // question is asked.
        ui::setProgramTitle(QStringLiteral("Gantro"));
        ui::PromptRecorder prompts;
        // Answers are queued beforehand, because the call runs through all its prompts before it
        // returns.
        prompts.thenEnter(QString::fromUtf8(c.typed));
        // A rejection needs two more answers: OK for the complaint, then a valid path that ends
        // the asking.
        if (!c.accepted)
            prompts.thenPress(ui::vbOK).thenEnter(QStringLiteral("/srv/after"));
        const QString answer = FolderEntryPrompt(QStringLiteral("Where is it?"), QStringLiteral("/srv/old/"));
        SCOPED_TRACE(c.typed);
        // Must stop the test here if nothing was recorded, since front() on an empty list is
        // undefined.
        ASSERT_GE(prompts.count(), 1u);
        const ui::PromptRecord& first = prompts.records().front();
        EXPECT_EQ(first.kind, ui::PromptKind::InputBox);
        EXPECT_EQ(first.title, QStringLiteral("Folder Entry"));
        EXPECT_EQ(first.text, QStringLiteral("Where is it?"));
        EXPECT_EQ(first.defaultText, QStringLiteral("/srv/old/"));
        if (c.accepted) {
            EXPECT_EQ(answer, QString::fromUtf8(c.returned));
            EXPECT_EQ(prompts.count(), 1u);
            continue;
        }
        // Guards the reads of records 1 and 2 below.
        ASSERT_EQ(prompts.count(), 3u);
        const ui::PromptRecord& box = prompts.records()[1];
        EXPECT_EQ(box.kind, ui::PromptKind::MessageBox);
        EXPECT_EQ(box.text, QStringLiteral("Illegal entry!\r\nPlease try again!"));
        EXPECT_EQ(box.icon, ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(box.title, QStringLiteral("Gantro"));
        // The second question offers the rejected text, no longer the /srv/old/ passed by the
        // caller.
        EXPECT_EQ(prompts.records()[2].defaultText, QString::fromUtf8(c.typed).trimmed())
            << "asked again with the rejected text";
        EXPECT_EQ(answer, QStringLiteral("/srv/after"));
    }
}

TEST(FolderEntryPrompt, CancelOrAnEmptyAnswerGivesNoFolder)
{
    ScopedShellState shell;
    // Each pass has its own recorder, so the count starts from zero. Three blanks count as giving
    // up, not as an illegal path.
    for (const bool cancel : {true, false}) {
        ui::PromptRecorder prompts;
        if (cancel)
            prompts.thenCancel();
        else
            prompts.thenEnter(QStringLiteral("   "));
        // QString compares null and empty as equal, so this does not tell the two apart.
        EXPECT_EQ(FolderEntryPrompt(QStringLiteral("Where?"), QString()), QString());
        EXPECT_EQ(prompts.count(), 1u) << "no complaint about giving up";
    }
    // Giving up after a rejection.
    ui::PromptRecorder prompts;
    prompts.thenEnter(QStringLiteral("d:\\gantro")).thenPress(ui::vbOK).thenCancel();
    EXPECT_EQ(FolderEntryPrompt(QStringLiteral("Where?"), QString()), QString());
    EXPECT_EQ(prompts.count(), 3u);
}

} // namespace
