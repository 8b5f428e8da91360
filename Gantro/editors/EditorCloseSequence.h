#pragma once
// The close-and-save sequence the company, employee and visitor editors
// share, with the pieces around it that every such editor has:
//
//   EditorFormClose      dirty test -> "Data changed, do you wish to save?"
//                        -> validation -> create or update -> the save-failure
//                        box -> hide. OK runs it with ask False (saves without
//                        asking), Cancel, Close, the close box and Escape with
//                        ask True.
//   EditorTextsDiffer    the dirty test's comparison: texts without regard to
//                        case, Null equal to Null.
//   EditorDialog         a QDialog whose close box and Escape take the editor's
//                        own close path instead of Qt's bare reject (which
//                        would hide the editor past its question); a close the
//                        program asks for passes.
//   EditorSetTypingLimit the longest entry a box accepts from the keyboard or
//                        a paste; a text loaded with EditorLoadText stays whole (a
//                        stored value longer than the limit is not cut, so
//                        loading never changes the data).
//   Expand and collapse  the ">>"/"<<" button, the outer heights (the frame
//                        height: title bar and borders included) and
//                        FormKeepOnScreen.
//
// The editor's own steps (reading its controls, its validation and its
// writes) come through EditorCloseSteps; the sequence shows the boxes through
// the prompt seam, so tests answer them with a PromptRecorder.

#include "platform/vb/Value.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCloseEvent;
class QResizeEvent;
class QShowEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlGantroEditors {

// ---- texts -------------------------------------------------------------------
// "Data changed, do you wish to save?"
QString DataChangedQuestionText();
// "Save failed - please try again or contact system adminstrator of the
// problem persists" (the system's own wording, kept as the operators know it).
QString SaveFailedText();
// "Please correct the following: " + CR LF + CR LF + problem: the text of a
// validation box.
QString ValidationBoxText(const QString& problems);

// ---- the dirty test ------------------------------------------------------------
// True when the two values differ as texts compared without regard to letter
// case. Null (and Empty) equals Null; Null against "" differs.
bool EditorTextsDiffer(const vb::Value& a, const vb::Value& b);
bool EditorTextsDiffer(const QString& a, const QString& b);

// ---- the sequence --------------------------------------------------------------
// What an editor supplies to the sequence.
class EditorCloseSteps {
public:
    virtual ~EditorCloseSteps();
    // Reads the controls into the working record and tells whether it differs
    // from the copy taken at loading and after every successful write.
    virtual bool editorDataIsDirty() = 0;
    // Checks the entries; shows its own box and gives False for a problem.
    virtual bool editorDataValidate() = 0;
    // Creates the record when it is new, else updates it, with whatever must
    // follow a successful write; True when every write succeeded. Sets the
    // editor's DataChanged on success.
    virtual bool editorDataSave() = 0;
    // The window's caption: the title of the question and save-failure boxes.
    virtual QString editorCaption() const = 0;
    // Hides the dialog (the launcher then reads it and deletes it).
    virtual void editorHide() = 0;
};

// The editors' close: True when the dialog may close (and, with hide, has
// hidden itself); False when it stays open (Cancel in the question box,
// validation refused, or the write failed: the entries stay).
//  1. changed := editorDataIsDirty.
//  2. changed and ask False: save. changed and ask True: the question box
//     (Yes, No, Cancel; question icon; titled with the caption): Yes saves,
//     No closes without saving, Cancel stays. Nothing changed: no save.
//  3. saving: editorDataValidate, then editorDataSave; a failed save shows
//     the exclamation box titled with the caption and stays.
//  4. hide: editorHide.
bool EditorFormClose(EditorCloseSteps& steps, bool hide, bool ask);

// ---- the dialog ------------------------------------------------------------------
// An editor window (8-point font, as its twips layout expects), opening centred
// on its owner. The close box (a spontaneous close event) and Escape
// (reject) run closeBoxRequested(); a close event the program sends passes
// and hides the dialog. hideDialog() ends a modal show.
class EditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditorDialog(QWidget* parent = nullptr);

    // Escape and Qt's own reject come here: the close-box path.
    void reject() override;
    // Ends the show by hiding (the result stays Rejected: the launchers read
    // the dialog's properties, not its result).
    void hideDialog();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Applies an outer height set before the window had its frame.
    void showEvent(QShowEvent* event) override;
    // Keeps the window's ActionStrip in its bottom-right corner.
    void resizeEvent(QResizeEvent* event) override;
    // The close box's path: the editor's close with ask True.
    virtual void closeBoxRequested() = 0;
};

// ---- typing limit ------------------------------------------------------------------
// The box accepts at most maxLength characters from the operator (typing,
// pasting, dropping): an entry that would make the text longer than the limit,
// and longer than it was, is cut to fit, as a box with a maximum length does.
// A text loaded with EditorLoadText is not cut, and the operator may shorten
// a longer one. 0 removes the limit. (QLineEdit's own maximum length would
// also cut what the program sets: a stored value would change on loading.)
void EditorSetTypingLimit(QLineEdit& box, int maxLength);
// Sets the box's text as loaded from the data: whole, whatever its limit.
void EditorLoadText(QLineEdit& box, const QString& text);
int EditorTypingLimit(const QLineEdit& box);

// ---- window heights ---------------------------------------------------------------
// The window's outer (frame) height and the part of it the title bar and
// borders take, in twips; offscreen there is no frame, so the outer height is
// the window's own.
double FormOuterHeightTwips(const QWidget& form);
// Sets the outer height (title bar and borders included) in twips, keeping
// the width and the top. An EditorDialog applies it again when shown, once
// its frame is known.
void FormOuterHeightSet(QWidget& form, double outerTwips);

// Where a window's top goes so that it stays on the screen: when top + height
// passes the screen's height, screen height - height - 700 (twips); else top.
double FormKeepOnScreenTop(double topTwips, double heightTwips, double screenHeightTwips);
// Moves the window up when its bottom passes the bottom of its screen (the
// height of the window's QScreen), so that its bottom ends 700 twips above
// it; its left stays.
void FormKeepOnScreen(QWidget& form);

// ---- expand and collapse -------------------------------------------------------------
// The heights of an expandable editor: 7020 twips expanded, 2000 collapsed.
constexpr double kEditorExpandedHeightTwips = 7020.0;
constexpr double kEditorCollapsedHeightTwips = 2000.0;

// Expanded (caption "<<", the frames shown, outer height 7020 twips) or
// collapsed (">>", the frames hidden, 2000 twips); then the strip moves to the
// window's bottom-right corner. No FormKeepOnScreen: the editors' set-up
// uses this directly.
void EditorSetExpanded(QPushButton& button, const QList<QWidget*>& frames, QWidget& form,
                       WySolvaneUIGizmos10::ActionStrip* strip, bool expanded);
// The button's click: a caption reading ">>" (any case) expands, anything
// else collapses; then FormKeepOnScreen and the strip to the corner.
void EditorExpandToggle(QPushButton& button, const QList<QWidget*>& frames, QWidget& form,
                        WySolvaneUIGizmos10::ActionStrip* strip);

} // namespace mdlGantroEditors
