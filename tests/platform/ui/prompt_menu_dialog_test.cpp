// The prompt seam's pop-up menus and modal dialogs: what the recorder keeps
// and answers, and that the Qt handler runs the real menu and dialog.

#include "platform/ui/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ui;

namespace {

// One menu with an entry that can be clicked, a separator, a greyed entry and a hidden one. The
// QMenu must stay the first member: members are initialised in the order they are declared, and
// the action pointers are filled by calls on it.
struct Menu {
    QMenu menu{QStringLiteral("Rows")};
    QAction* edit = menu.addAction(QStringLiteral("&Edit..."));
    QAction* line = menu.addSeparator();
    QAction* remove = menu.addAction(QStringLiteral("Remove"));
    QAction* hidden = menu.addAction(QStringLiteral("Print"));

    Menu()
    {
        remove->setEnabled(false);
        hidden->setVisible(false);
    }
    // Goes through the free popupMenu(), so whichever handler is installed at that moment answers.
    // Gives the chosen action, or null when nothing was chosen.
    QAction* pop()
    {
        PopupMenuRequest request;
        request.menu = &menu;
        return popupMenu(request);
    }
};

TEST(PromptMenuDialog, RecorderChoosesOnlyWhatAUserCouldClick)
{
    PromptRecorder recorder;
    Menu m;
    // Answers are used up one per call, in this order. An answer that names a greyed, hidden or
    // unknown entry still counts as used and gives null.
    recorder.then(Answer::choose(QStringLiteral("Edit...")))  // "&" marks ignored
        .then(Answer::choose(QStringLiteral("Remove")))       // greyed
        .then(Answer::choose(QStringLiteral("Print")))        // hidden
        .then(Answer::choose(QStringLiteral("Nothing")))
        .then(Answer::cancel());
    EXPECT_EQ(m.pop(), m.edit);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.pop(), nullptr);
    EXPECT_EQ(m.pop(), nullptr) << "unscripted: dismissed";

    ASSERT_EQ(recorder.count(), 6u);
    const PromptRecord& first = recorder.records()[0];
    EXPECT_EQ(first.kind, PromptKind::PopupMenu);
    EXPECT_EQ(first.title, QStringLiteral("Rows"));
    // The hidden entry is left out and the separator is kept as "-". The enabled flags below run
    // parallel to this list, so the separator has a flag too, and it is false.
    EXPECT_EQ(first.menuItems, (QStringList{"&Edit...", "-", "Remove"}));
    EXPECT_EQ(first.menuItemsEnabled, (std::vector<bool>{true, false, false}));
    // The record holds the entry's own text with its "&", not the "Edit..." that the script gave.
    EXPECT_EQ(first.answeredText, std::optional<QString>("&Edit..."));
    EXPECT_EQ(first.widget.data(), &m.menu);
    EXPECT_FALSE(recorder.records()[1].answeredText.has_value());
    EXPECT_FALSE(recorder.records()[5].scripted);
}

TEST(PromptMenuDialog, RecorderShowsTheDialogToItsFillerAndClosesWhatIsLeftOpen)
{
    PromptRecorder recorder;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmTest"));
    dialog.setWindowTitle(QStringLiteral("Test"));
    ModalDialogRequest request;
    request.dialog = &dialog;

    // The filler runs while the dialog is open, and what it does to the dialog decides the result:
    // accept() here gives Accepted.
    recorder.then(Answer::fillDialog([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        // A box shown while the dialog is open is recorded after it.
        MsgBox(QStringLiteral("Inside"));
        d.accept();
    }));
    EXPECT_EQ(modalDialog(request), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());

    // This filler neither accepts nor rejects, so the recorder has to end the dialog itself for
    // the call to return.
    recorder.then(Answer::fillDialog([](QDialog&) {}));
    EXPECT_EQ(modalDialog(request), QDialog::Rejected) << "left open: closed as by Escape";
    EXPECT_EQ(modalDialog(request), QDialog::Rejected) << "unscripted";

    // Three dialogs and the box opened inside the first make four records, with that box at index
    // 1.
    ASSERT_EQ(recorder.count(), 4u);
    EXPECT_EQ(recorder.records()[0].kind, PromptKind::ModalDialog);
    EXPECT_EQ(recorder.records()[0].title, QStringLiteral("Test"));
    EXPECT_EQ(recorder.records()[0].text, QStringLiteral("frmTest"));
    EXPECT_EQ(recorder.records()[0].answeredButton, int(QDialog::Accepted));
    EXPECT_EQ(recorder.records()[1].text, QStringLiteral("Inside"));
    EXPECT_FALSE(recorder.records()[3].scripted);
}

TEST(PromptMenuDialog, WithoutAHandlerOfItsOwnADefaultHandlerShowsNothing)
{
    // Overrides message and input boxes alone, so menus and dialogs reach the base class's own
    // answers: null and Rejected.
    struct Boxes : PromptHandler {
        int messageBox(const MessageBoxRequest&) override { return vbOK; }
        std::optional<QString> inputBox(const InputBoxRequest&) override { return std::nullopt; }
    } boxes;
    // The handler is a local object, so the previous one must be put back before this test
    // returns.
    PromptHandler* previous = installPromptHandler(&boxes);
    Menu m;
    QDialog dialog;
    ModalDialogRequest request;
    request.dialog = &dialog;
    EXPECT_EQ(m.pop(), nullptr);
    EXPECT_EQ(modalDialog(request), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    installPromptHandler(previous);
}

TEST(PromptMenuDialog, TheQtHandlerRunsTheRealMenuAndDialog)
{
    QtPromptHandler qt;
    Menu m;
    // Queued before the menu opens, because popupMenu() blocks until the menu closes. The timer
    // then fires inside the menu's own event loop.
    QTimer::singleShot(0, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // Down moves to the first entry, "&Edit...", and Return triggers it.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    PopupMenuRequest menuRequest;
    menuRequest.menu = &m.menu;
    menuRequest.position = QPoint(10, 10);
    EXPECT_EQ(qt.popupMenu(menuRequest), m.edit);

    QDialog dialog;
    auto* text = new QLineEdit(&dialog);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        text->setText(QStringLiteral("typed"));
        dialog.accept();
    });
    ModalDialogRequest dialogRequest;
    dialogRequest.dialog = &dialog;
    EXPECT_EQ(qt.modalDialog(dialogRequest), QDialog::Accepted);
    EXPECT_EQ(text->text(), QStringLiteral("typed"));
    // A request without a dialog or a menu counts as dismissed.
    EXPECT_EQ(qt.modalDialog(ModalDialogRequest{}), QDialog::Rejected);
    EXPECT_EQ(qt.popupMenu(PopupMenuRequest{}), nullptr);
}

} // namespace
