#pragma once
// The prompt seam: every modal box the system shows goes through here — the
// platform's message box and input box, the folder prompt and the common
// dialog's open/save prompts. In the programs a handler shows the Qt dialogs
// (QMessageBox, QInputDialog, QFileDialog); in tests a PromptRecorder keeps
// every box that was shown and answers from a script, so no test ever waits
// on a modal window.
//
// The program title also lives here: a message or input box given no title of
// its own shows it, as the platform showed the application's title. It is one
// per process (set once at start-up by the program with setProgramTitle);
// until it is set, the application name (the executable's name) stands in.
//
// Adding a kind of prompt (a pop-up menu choice, a dialog filled by a test):
// add a PromptKind, a request struct, a virtual in PromptHandler whose default
// answers as "cancelled", the Qt implementation in QtPromptHandler, and the
// recorder's override; the record and the script's Answer carry what the new
// kind needs. Handlers written before keep compiling.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QMessageBox;
class QWidget;

namespace ui {

// ---- the platform's message-box constants ---------------------------------
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbDefaultButton4 = 768,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

enum class MsgBoxIcon { None, Critical, Question, Exclamation, Information };

// The parts of a style value.
int msgBoxButtonSet(int style);           // vbOKOnly ... vbRetryCancel
MsgBoxIcon msgBoxIcon(int style);
int msgBoxDefaultButton(int style);       // 1-based position in the button set
// The results of a button set's buttons, left to right (vbYesNo: vbYes, vbNo).
std::vector<int> msgBoxButtons(int style);
// The result of the default button (vbYesNo | vbDefaultButton2: vbNo).
int msgBoxDefaultResult(int style);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No".
QString msgBoxResultName(int result);

// ---- program title -----------------------------------------------------------
void setProgramTitle(const QString& title);
// The title set at start-up, else the application name.
QString programTitle();

// ---- requests ----------------------------------------------------------------
enum class PromptKind { MessageBox, InputBox, FolderPrompt, OpenFilePrompt, SaveFilePrompt, PopupMenu,
                        ModalDialog };

struct MessageBoxRequest {
    QString text;
    int style = vbOKOnly;     // buttons + icon + default button, as the platform adds them
    QString title;            // empty: the program title
    QWidget* parent = nullptr; // empty: the active window
};

struct InputBoxRequest {
    QString prompt;
    QString title;            // empty: the program title
    QString defaultText;
    QWidget* parent = nullptr;
};

struct FolderPromptRequest {
    QString title;            // the caption, or the instruction above the tree
    QString startFolder;
    QWidget* parent = nullptr;
};

struct FilePromptRequest {
    QString title;
    QString startFolder;
    QString fileName;         // proposed name (save) or initial selection (open)
    QString filter;           // Qt form: "Pictures (*.jpg *.bmp);;All files (*)"
    QWidget* parent = nullptr;
};

// A pop-up menu: the caller builds it and runs the chosen action itself, so
// the command runs the same way whoever chose it.
struct PopupMenuRequest {
    QMenu* menu = nullptr;
    std::optional<QPoint> position; // global; empty: at the mouse pointer
};

// A modal form of the caller's own (a QDialog that it built and configured).
// The form ends the modal show by hiding itself (done(), accept(), reject()).
struct ModalDialogRequest {
    QDialog* dialog = nullptr;
};

// ---- the handler -------------------------------------------------------------
class PromptHandler {
public:
    virtual ~PromptHandler();
    // The result of the button pressed (vbOK, vbYes, ...).
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // The text entered, or nullopt when cancelled.
    virtual std::optional<QString> inputBox(const InputBoxRequest& request) = 0;
    // The chosen path, or nullopt when cancelled.
    virtual std::optional<QString> folderPrompt(const FolderPromptRequest& request);
    virtual std::optional<QString> openFilePrompt(const FilePromptRequest& request);
    virtual std::optional<QString> saveFilePrompt(const FilePromptRequest& request);
    // The action chosen, or nullptr when the menu was dismissed.
    virtual QAction* popupMenu(const PopupMenuRequest& request);
    // The dialog's result code once it has closed (QDialog::Accepted or
    // Rejected). The default handler never shows it and answers Rejected.
    virtual int modalDialog(const ModalDialogRequest& request);
};

// The handler that shows Qt's dialogs, modal to the parent or active window.
class QtPromptHandler : public PromptHandler {
public:
    int messageBox(const MessageBoxRequest& request) override;
    std::optional<QString> inputBox(const InputBoxRequest& request) override;
    std::optional<QString> folderPrompt(const FolderPromptRequest& request) override;
    std::optional<QString> openFilePrompt(const FilePromptRequest& request) override;
    std::optional<QString> saveFilePrompt(const FilePromptRequest& request) override;
    QAction* popupMenu(const PopupMenuRequest& request) override;
    int modalDialog(const ModalDialogRequest& request) override;

    // Builds (does not show) the box for a request: title, icon, buttons in
    // the platform's order, the default button, and Escape on Cancel (or on the
    // only button). Each button carries its result in the property "vbResult".
    static QMessageBox* buildMessageBox(const MessageBoxRequest& request, QWidget* parent);
};

// The handler in force: the one installed last, else a QtPromptHandler.
PromptHandler& promptHandler();
// Installs a handler (nullptr puts the Qt one back); returns the previous one.
PromptHandler* installPromptHandler(PromptHandler* handler);

// ---- the calls the system makes ---------------------------------------------
// MsgBox(prompt, buttons, title): the result of the button pressed.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());
// InputBox(prompt, title, default): the text entered; "" when cancelled, as
// the platform gives it.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());
// The same, telling a cancel apart from an empty answer.
std::optional<QString> inputBox(const InputBoxRequest& request);
std::optional<QString> folderPrompt(const FolderPromptRequest& request);
std::optional<QString> openFilePrompt(const FilePromptRequest& request);
std::optional<QString> saveFilePrompt(const FilePromptRequest& request);
QAction* popupMenu(const PopupMenuRequest& request);
int modalDialog(const ModalDialogRequest& request);

// ---- the recorder (tests) --------------------------------------------------
// One box as it was shown. The title is the one shown (the program title when
// the caller gave none); givenTitle is what the caller passed.
struct PromptRecord {
    PromptKind kind = PromptKind::MessageBox;
    QString title;
    QString givenTitle;
    QString text;                 // message, input prompt
    int style = 0;                // message box style as passed
    MsgBoxIcon icon = MsgBoxIcon::None;
    std::vector<int> buttons;     // message box buttons, as results
    int defaultButton = 0;        // message box: the default button's result
    QString defaultText;          // input box default; folder/file start folder
    QString fileName;             // file prompts
    QString filter;               // file prompts
    // Pop-up menu: the captions of its visible items ("-" for a separator)
    // and whether each can be chosen. Menu and modal dialog: the widget
    // itself, for a responder that inspects or photographs it; it goes null
    // once the caller deletes the widget.
    QStringList menuItems;
    std::vector<bool> menuItemsEnabled;
    QPointer<QWidget> widget;
    // What the recorder answered: a button result, or the text/path (nullopt
    // when cancelled); scripted false when the script had no answer for it.
    int answeredButton = 0;
    std::optional<QString> answeredText;
    bool scripted = false;
};

// A scripted answer; each box takes the next one from the script.
struct Answer {
    int button = 0;               // message box: the result to give
    std::optional<QString> text;  // input/folder/file: the text or path; nullopt cancels
                                  // pop-up menu: the caption of the item to choose
    // Modal dialog: acts on the shown dialog as the user would (fills its
    // controls, presses its buttons). A dialog still open afterwards is
    // closed as by Escape.
    std::function<void(QDialog&)> fill;

    static Answer press(int result) { return Answer{result, std::nullopt, {}}; }
    static Answer enter(const QString& text) { return Answer{vbOK, text, {}}; }
    static Answer cancel() { return Answer{vbCancel, std::nullopt, {}}; }
    // Pop-up menu: the visible, enabled item of this caption ("&" marks
    // ignored); an item the user could not click leaves the menu dismissed.
    static Answer choose(const QString& caption) { return Answer{vbOK, caption, {}}; }
    static Answer fillDialog(std::function<void(QDialog&)> fill) { return Answer{vbOK, std::nullopt, std::move(fill)}; }
};

// Installs itself for its lifetime and puts back the previous handler. With
// no scripted answer left a box is answered as if the user pressed Enter: a
// message box gives its default button, an input box its default text, a
// folder or file prompt is cancelled, a pop-up menu dismissed, a modal dialog
// shown and closed as by Escape; such records have scripted == false.
class PromptRecorder : public PromptHandler {
public:
    PromptRecorder();
    ~PromptRecorder() override;
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    // Queues answers, taken in order by the boxes that follow.
    PromptRecorder& then(const Answer& answer);
    PromptRecorder& thenPress(int result) { return then(Answer::press(result)); }
    PromptRecorder& thenEnter(const QString& text) { return then(Answer::enter(text)); }
    PromptRecorder& thenCancel() { return then(Answer::cancel()); }
    // A responder asked first for every box; nullopt falls back to the script.
    void setResponder(std::function<std::optional<Answer>(const PromptRecord&)> responder);

    const std::vector<PromptRecord>& records() const { return records_; }
    std::size_t count() const { return records_.size(); }
    const PromptRecord& last() const;          // throws std::out_of_range when none
    std::size_t pendingAnswers() const { return script_.size(); }
    std::size_t unscriptedCount() const;
    void clear();

    int messageBox(const MessageBoxRequest& request) override;
    std::optional<QString> inputBox(const InputBoxRequest& request) override;
    std::optional<QString> folderPrompt(const FolderPromptRequest& request) override;
    std::optional<QString> openFilePrompt(const FilePromptRequest& request) override;
    std::optional<QString> saveFilePrompt(const FilePromptRequest& request) override;
    QAction* popupMenu(const PopupMenuRequest& request) override;
    int modalDialog(const ModalDialogRequest& request) override;

private:
    std::optional<Answer> nextAnswer(const PromptRecord& record);
    std::optional<QString> pathPrompt(PromptRecord record);

    PromptHandler* previous_ = nullptr;
    std::deque<Answer> script_;
    std::function<std::optional<Answer>(const PromptRecord&)> responder_;
    std::vector<PromptRecord> records_;
};

} // namespace ui
