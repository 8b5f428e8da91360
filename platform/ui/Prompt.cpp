/*
 * Turns calls for message boxes, inputs, paths, menus and dialogs into request structs and passes
 * them to one replaceable handler, which shows Qt's dialogs or, as the recorder, answers from a
 * script. Message boxes take a longer way: while a transaction is open on the calling thread they
 * are queued for that thread, and the next message box or showHeldPrompts shows them, oldest
 * first, once it is closed. A process-wide sink, when set, receives message boxes in place of the
 * handler. The style functions decode one integer into buttons, icon and default, and both
 * handlers rely on them.
 */
#include "platform/ui/Prompt.h"
#include "platform/ui/PromptHold.h"

#include "platform/ado/TransactionThreads.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <stdexcept>

namespace ui {

namespace {
// Each box the Qt handler shows, one line "title | text", for whoever runs
// the program unattended and must tell its boxes apart (a box's text cannot
// be read from outside the program): off unless
// QT_LOGGING_RULES="gantro.boxes.info=true".
Q_LOGGING_CATEGORY(lcBoxes, "gantro.boxes", QtWarningMsg)

void logBox(const QString& title, const QString& text)
{
    QString oneLine = text;
    // The pair "\r\n" goes first; replacing '\n' alone first would leave a stray '\r' in the line.
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(QLatin1Char('\n'), QStringLiteral(" / "));
    qCInfo(lcBoxes).noquote() << title + QStringLiteral(" | ") + oneLine;
}
} // namespace

// ---- style parts --------------------------------------------------------------

int msgBoxButtonSet(int style)
{
    // The low four bits pick the button set, and the unused values 6 to 15 fall back to a single
    // OK. For vbYesNo + vbQuestion + vbDefaultButton2 (4 + 32 + 256 = 292) the mask leaves 4,
    // vbYesNo.
    const int set = style & 0x0F;
    return set <= vbRetryCancel ? set : vbOKOnly;
}

MsgBoxIcon msgBoxIcon(int style)
{
    // The icon is compared as a whole value, not bit by bit, because vbExclamation (48) is the sum
    // of vbCritical (16) and vbQuestion (32). A sum that matches no constant, such as 80, shows no
    // icon.
    switch (style & 0x70) {
    case vbCritical: return MsgBoxIcon::Critical;
    case vbQuestion: return MsgBoxIcon::Question;
    case vbExclamation: return MsgBoxIcon::Exclamation;
    case vbInformation: return MsgBoxIcon::Information;
    default: return MsgBoxIcon::None;
    }
}

// The order of each list matters: default positions count along it, and the Qt box adds its
// buttons in it. A list is never empty, so callers may index its first entry.
std::vector<int> msgBoxButtons(int style)
{
    switch (msgBoxButtonSet(style)) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int msgBoxDefaultButton(int style)
{
    // Style 292 masks to 256, shifts to 1 and gives position 2. With vbOKOnly and vbDefaultButton2
    // the position is also 2, but there is one button, so the result is 1.
    const int position = ((style & 0x0F00) >> 8) + 1;
    // A default beyond the last button falls back to the first, as the
    // platform does.
    return position <= int(msgBoxButtons(style).size()) ? position : 1;
}

int msgBoxDefaultResult(int style)
{
    // The position counts from 1 and has been limited to the set's size, so the index stays within
    // the list. Style 292 gives position 2, index 1, vbNo.
    return msgBoxButtons(style)[std::size_t(msgBoxDefaultButton(style) - 1)];
}

QString msgBoxResultName(int result)
{
    switch (result) {
    case vbOK: return QStringLiteral("OK");
    case vbCancel: return QStringLiteral("Cancel");
    case vbAbort: return QStringLiteral("Abort");
    case vbRetry: return QStringLiteral("Retry");
    case vbIgnore: return QStringLiteral("Ignore");
    case vbYes: return QStringLiteral("Yes");
    case vbNo: return QStringLiteral("No");
    default: return QString();
    }
}

// ---- program title --------------------------------------------------------------

namespace {
QString& programTitleStore()
{
    static QString title;
    return title;
}

QString titleOrProgram(const QString& title)
{
    return title.isEmpty() ? programTitle() : title;
}

// The result a box gives when it is closed without a button: Cancel when it
// has one, else its only button (the platform offers no close otherwise).
int closeResult(int style)
{
    // Cancel is looked for first, wherever it stands in the set, so vbYesNoCancel closes as
    // vbCancel even when Yes is the default.
    const std::vector<int> buttons = msgBoxButtons(style);
    for (int b : buttons) {
        if (b == vbCancel)
            return vbCancel;
    }
    // vbYesNo and vbAbortRetryIgnore have neither a Cancel nor a single button, so the default's
    // result stands in: vbYesNo with vbDefaultButton2 closes as vbNo.
    return buttons.size() == 1 ? buttons.front() : msgBoxDefaultResult(style);
}

QWidget* parentFor(QWidget* given)
{
    if (given)
        return given;
    // The window queries below belong to QApplication, so a process with only a QCoreApplication,
    // or none, gets no parent.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // An open modal dialog comes before the active window, so that a box raised from within it is
    // stacked on that dialog.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}
} // namespace

void setProgramTitle(const QString& title)
{
    programTitleStore() = title;
}

QString programTitle()
{
    if (!programTitleStore().isEmpty())
        return programTitleStore();
    return QCoreApplication::applicationName();
}

// ---- handlers -------------------------------------------------------------------

PromptHandler::~PromptHandler() = default;

std::optional<QString> PromptHandler::folderPrompt(const FolderPromptRequest&)
{
    return std::nullopt;
}

std::optional<QString> PromptHandler::openFilePrompt(const FilePromptRequest&)
{
    return std::nullopt;
}

std::optional<QString> PromptHandler::saveFilePrompt(const FilePromptRequest&)
{
    return std::nullopt;
}

QAction* PromptHandler::popupMenu(const PopupMenuRequest&)
{
    return nullptr;
}

// Answering Rejected lets a handler that does not override this behave as if the user had
// cancelled.
int PromptHandler::modalDialog(const ModalDialogRequest&)
{
    return QDialog::Rejected;
}

QMessageBox* QtPromptHandler::buildMessageBox(const MessageBoxRequest& request, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(titleOrProgram(request.title));
    box->setText(request.text);
    // Plain text keeps Qt from guessing a format: a message that contains "<b>" shows those
    // characters and is not rendered as rich text.
    box->setTextFormat(Qt::PlainText);
    switch (msgBoxIcon(request.style)) {
    case MsgBoxIcon::Critical: box->setIcon(QMessageBox::Critical); break;
    case MsgBoxIcon::Question: box->setIcon(QMessageBox::Question); break;
    case MsgBoxIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case MsgBoxIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MsgBoxIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    }
    const std::vector<int> results = msgBoxButtons(request.style);
    const int defaultPosition = msgBoxDefaultButton(request.style);
    for (std::size_t i = 0; i < results.size(); ++i) {
        QMessageBox::StandardButton standard = QMessageBox::Ok;
        switch (results[i]) {
        case vbOK: standard = QMessageBox::Ok; break;
        case vbCancel: standard = QMessageBox::Cancel; break;
        case vbAbort: standard = QMessageBox::Abort; break;
        case vbRetry: standard = QMessageBox::Retry; break;
        case vbIgnore: standard = QMessageBox::Ignore; break;
        case vbYes: standard = QMessageBox::Yes; break;
        case vbNo: standard = QMessageBox::No; break;
        }
        QPushButton* button = box->addButton(standard);
        // The result travels with the button, so messageBox reads it back without mapping Qt's
        // button codes to the vb constants again.
        button->setProperty("vbResult", results[i]);
        // The loop counts from 0 and the default position from 1, hence the added one.
        if (int(i) + 1 == defaultPosition)
            box->setDefaultButton(button);
        // Sets with several buttons and no Cancel, such as vbYesNo, get no escape button here and
        // are left to Qt's own rule.
        if (results[i] == vbCancel || results.size() == 1)
            box->setEscapeButton(button);
    }
    return box;
}

int QtPromptHandler::messageBox(const MessageBoxRequest& request)
{
    QMessageBox* box = buildMessageBox(request, parentFor(request.parent));
    logBox(box->windowTitle(), request.text);
    // The box has to outlive exec(), since the clicked button is read from it afterwards; it is
    // deleted by hand once the result is known.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->exec();
    // This stands when no button was clicked; otherwise the clicked button's "vbResult" replaces
    // it.
    int result = closeResult(request.style);
    if (QAbstractButton* clicked = box->clickedButton()) {
        const QVariant v = clicked->property("vbResult");
        if (v.isValid())
            result = v.toInt();
    }
    delete box;
    return result;
}

std::optional<QString> QtPromptHandler::inputBox(const InputBoxRequest& request)
{
    bool ok = false;
    logBox(titleOrProgram(request.title), request.prompt);
    const QString text = QInputDialog::getText(parentFor(request.parent), titleOrProgram(request.title),
                                               request.prompt, QLineEdit::Normal, request.defaultText, &ok);
    // The flag, not the text, decides: an empty text confirmed with OK is returned as an empty
    // string.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPromptHandler::folderPrompt(const FolderPromptRequest& request)
{
    const QString folder = QFileDialog::getExistingDirectory(parentFor(request.parent), request.title,
                                                             request.startFolder);
    // Qt's file dialogs report a cancel as an empty path, which becomes nullopt here and in the
    // two file prompts below.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

namespace {
// Joins folder and proposed name into the single path Qt's dialogs take: "/data" and "a.jpg" give
// "/data/a.jpg". If either is empty the other is used alone, and an absolute file name is kept as
// it is, without the folder.
QString startPath(const FilePromptRequest& request)
{
    if (request.fileName.isEmpty())
        return request.startFolder;
    if (request.startFolder.isEmpty())
        return request.fileName;
    return QDir(request.startFolder).filePath(request.fileName);
}
} // namespace

std::optional<QString> QtPromptHandler::openFilePrompt(const FilePromptRequest& request)
{
    const QString file = QFileDialog::getOpenFileName(parentFor(request.parent), request.title,
                                                      startPath(request), request.filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

std::optional<QString> QtPromptHandler::saveFilePrompt(const FilePromptRequest& request)
{
    const QString file = QFileDialog::getSaveFileName(parentFor(request.parent), request.title,
                                                      startPath(request), request.filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

QAction* QtPromptHandler::popupMenu(const PopupMenuRequest& request)
{
    if (!request.menu)
        return nullptr;
    return request.menu->exec(request.position.value_or(QCursor::pos()));
}

int QtPromptHandler::modalDialog(const ModalDialogRequest& request)
{
    if (!request.dialog)
        return QDialog::Rejected;
    return request.dialog->exec();
}

namespace {
// Returns a reference to the slot itself, so installPromptHandler can assign through it. Null
// means that the Qt handler is in force.
PromptHandler*& installed()
{
    static PromptHandler* handler = nullptr;
    return handler;
}
} // namespace

PromptHandler& promptHandler()
{
    if (installed())
        return *installed();
    static QtPromptHandler qtHandler;
    return qtHandler;
}

// The handler is not owned: whoever installs it must keep it alive until another one, or nullptr,
// takes its place. The returned pointer is what the caller passes back to undo the change.
PromptHandler* installPromptHandler(PromptHandler* handler)
{
    PromptHandler* previous = installed();
    installed() = handler;
    return previous;
}

// ---- the calls ------------------------------------------------------------------

namespace {

// A message box waiting for its thread's transaction to end. The parent is tracked by a QPointer,
// which turns null if the window is destroyed meanwhile; an empty "then" means that nobody waits
// for the answer.
struct HeldBox {
    MessageBoxRequest request;
    QPointer<QWidget> parent;
    std::function<void(int)> then;
};

// One queue per thread, to match holding(), which also asks about the current thread. Boxes kept
// on one thread are therefore shown only by a later call on that same thread.
std::deque<HeldBox>& heldBoxes()
{
    thread_local std::deque<HeldBox> boxes;
    return boxes;
}

// Unlike the queue, this is shared by the whole process, so a sink set on one thread also takes
// the message boxes of the others.
std::function<void(const MessageBoxRequest&)>& unattendedSink()
{
    static std::function<void(const MessageBoxRequest&)> sink;
    return sink;
}

// Tells whether a box must wait. A modal box shown at this point would keep the transaction open
// until the user answered.
bool holding()
{
    return ado::transactionOpenOnThisThread();
}

void hold(const MessageBoxRequest& request, std::function<void(int)> then)
{
    // The QPointer has to be made while the caller's parent pointer is still valid, that is now
    // and not when the box is shown.
    HeldBox box{request, request.parent, std::move(then)};
    box.request.parent = nullptr; // the window may be gone by the time it shows
    heldBoxes().push_back(std::move(box));
}

// Delivers a box at once, without asking about transactions; the callers do that first. With a
// sink set, the handler is not called and the default button's result is the answer, so nothing
// waits for a user.
int present(const MessageBoxRequest& request)
{
    if (unattendedSink()) {
        unattendedSink()(request);
        return msgBoxDefaultResult(request.style);
    }
    return promptHandler().messageBox(request);
}

} // namespace

// While a transaction is open this returns the default button's result before the box has been
// seen, and the answer given later is dropped. A vbYesNo box with vbDefaultButton2 then yields
// vbNo whatever the user presses. Code that must act on the real answer uses messageBoxThen.
int MsgBox(const QString& prompt, int style, const QString& title)
{
    MessageBoxRequest request;
    request.text = prompt;
    request.style = style;
    request.title = title;
    if (holding()) {
        hold(request, {});
        return msgBoxDefaultResult(request.style);
    }
    // Boxes kept earlier come first, so that messages appear in the order they were raised.
    showHeldPrompts();
    return present(request);
}

// Runs "then" with the real answer, either before this returns or, if a transaction is open, later
// from showHeldPrompts on the same thread. Whatever the callback captures must still be alive at
// that later time.
void messageBoxThen(const MessageBoxRequest& request, std::function<void(int)> then)
{
    if (holding()) {
        hold(request, std::move(then));
        return;
    }
    showHeldPrompts();
    const int answer = present(request);
    if (then)
        then(answer);
}

// Shows the calling thread's kept boxes, oldest first, and returns at once if a transaction is
// still open. It can be called when nothing is kept.
void showHeldPrompts()
{
    // A box that a kept box's answer leads to (its details) follows that
    // box, before the next kept one.
    thread_local bool showing = false;
    // A callback below may call MsgBox, which comes back here. Returning lets that new box show
    // immediately instead of starting a second pass over the queue.
    if (showing)
        return;
    showing = true;
    // Clears the flag on every way out, also when a handler or callback throws; left set, it would
    // stop this thread from ever showing its kept boxes again.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{showing};
    std::deque<HeldBox>& boxes = heldBoxes();
    // The transaction test is repeated for each box because a callback may open one; the rest then
    // stay queued for a later call.
    while (!boxes.empty() && !holding()) {
        // The box leaves the queue before it is shown, so an exception from the handler or the
        // callback does not bring it up a second time.
        HeldBox box = std::move(boxes.front());
        boxes.pop_front();
        // Null if the window has gone; the Qt handler then picks the active window.
        box.request.parent = box.parent.data();
        const int answer = present(box.request);
        if (box.then)
            box.then(answer);
    }
}

std::size_t heldPromptCount()
{
    return heldBoxes().size();
}

// Sets the sink aside and puts the new one in force until destruction. Nested objects must end in
// reverse order, or an older sink comes back too early. An empty sink sends message boxes to the
// handler again for its lifetime.
UnattendedPrompts::UnattendedPrompts(std::function<void(const MessageBoxRequest&)> sink)
    : previous_(std::move(unattendedSink()))
{
    unattendedSink() = std::move(sink);
}

UnattendedPrompts::~UnattendedPrompts()
{
    unattendedSink() = std::move(previous_);
}

// Like the calls below, this goes straight to the handler: inputs, paths, menus and dialogs are
// neither kept back during a transaction nor passed to the unattended sink, as their callers need
// the answer at once.
QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    InputBoxRequest request;
    request.prompt = prompt;
    request.title = title;
    request.defaultText = defaultText;
    return promptHandler().inputBox(request).value_or(QString());
}

std::optional<QString> inputBox(const InputBoxRequest& request)
{
    return promptHandler().inputBox(request);
}

std::optional<QString> folderPrompt(const FolderPromptRequest& request)
{
    return promptHandler().folderPrompt(request);
}

std::optional<QString> openFilePrompt(const FilePromptRequest& request)
{
    return promptHandler().openFilePrompt(request);
}

std::optional<QString> saveFilePrompt(const FilePromptRequest& request)
{
    return promptHandler().saveFilePrompt(request);
}

QAction* popupMenu(const PopupMenuRequest& request)
{
    return promptHandler().popupMenu(request);
}

int modalDialog(const ModalDialogRequest& request)
{
    return promptHandler().modalDialog(request);
}

// ---- recorder -------------------------------------------------------------------

PromptRecorder::PromptRecorder()
{
    previous_ = installPromptHandler(this);
}

PromptRecorder::~PromptRecorder()
{
    // Puts back what was in force at construction, so nested recorders must be destroyed in
    // reverse order of creation.
    installPromptHandler(previous_);
}

PromptRecorder& PromptRecorder::then(const Answer& answer)
{
    script_.push_back(answer);
    return *this;
}

void PromptRecorder::setResponder(std::function<std::optional<Answer>(const PromptRecord&)> responder)
{
    responder_ = std::move(responder);
}

const PromptRecord& PromptRecorder::last() const
{
    if (records_.empty())
        throw std::out_of_range("no prompt was shown");
    return records_.back();
}

std::size_t PromptRecorder::unscriptedCount() const
{
    std::size_t n = 0;
    for (const PromptRecord& r : records_) {
        if (!r.scripted)
            ++n;
    }
    return n;
}

// Forgets records and unused answers, but keeps the responder and leaves the recorder installed.
void PromptRecorder::clear()
{
    records_.clear();
    script_.clear();
}

// The record arrives with the request's data filled in but no answer yet, and it is not yet in
// records(). When the responder answers, the script is left untouched, so its next entry waits for
// a later prompt.
std::optional<Answer> PromptRecorder::nextAnswer(const PromptRecord& record)
{
    if (responder_) {
        if (std::optional<Answer> a = responder_(record))
            return a;
    }
    if (script_.empty())
        return std::nullopt;
    Answer a = script_.front();
    script_.pop_front();
    return a;
}

int PromptRecorder::messageBox(const MessageBoxRequest& request)
{
    PromptRecord record;
    record.kind = PromptKind::MessageBox;
    record.givenTitle = request.title;
    record.title = titleOrProgram(request.title);
    record.text = request.text;
    record.style = request.style;
    record.icon = msgBoxIcon(request.style);
    record.buttons = msgBoxButtons(request.style);
    record.defaultButton = msgBoxDefaultResult(request.style);
    const std::optional<Answer> answer = nextAnswer(record);
    record.scripted = answer.has_value();
    // A scripted result is given as it stands, without a check against the box's buttons. With no
    // answer, style 292 records and returns vbNo.
    record.answeredButton = answer ? answer->button : record.defaultButton;
    records_.push_back(record);
    return record.answeredButton;
}

std::optional<QString> PromptRecorder::inputBox(const InputBoxRequest& request)
{
    PromptRecord record;
    record.kind = PromptKind::InputBox;
    record.givenTitle = request.title;
    record.title = titleOrProgram(request.title);
    record.text = request.prompt;
    record.defaultText = request.defaultText;
    const std::optional<Answer> answer = nextAnswer(record);
    record.scripted = answer.has_value();
    // Four cases: no answer gives the default text, a scripted text gives that text, press(vbOK)
    // gives the default text as well, and anything else, such as cancel(), leaves nullopt.
    if (!answer)
        record.answeredText = request.defaultText;
    else if (answer->text)
        record.answeredText = answer->text;
    else if (answer->button == vbOK)
        record.answeredText = request.defaultText;
    record.answeredButton = record.answeredText ? vbOK : vbCancel;
    records_.push_back(record);
    return record.answeredText;
}

// Shared end of the folder and file prompts; it takes its own copy of the record and completes it.
// Unlike an input box it has no default to fall back on: without a scripted text even press(vbOK)
// counts as cancelled.
std::optional<QString> PromptRecorder::pathPrompt(PromptRecord record)
{
    const std::optional<Answer> answer = nextAnswer(record);
    record.scripted = answer.has_value();
    if (answer && answer->text)
        record.answeredText = answer->text;
    record.answeredButton = record.answeredText ? vbOK : vbCancel;
    records_.push_back(record);
    return record.answeredText;
}

std::optional<QString> PromptRecorder::folderPrompt(const FolderPromptRequest& request)
{
    PromptRecord record;
    record.kind = PromptKind::FolderPrompt;
    record.givenTitle = request.title;
    // The title is recorded as passed, since the Qt handler too shows path prompts without falling
    // back to the program title.
    record.title = request.title;
    record.defaultText = request.startFolder;
    return pathPrompt(record);
}

namespace {
PromptRecord filePromptRecord(PromptKind kind, const FilePromptRequest& request)
{
    PromptRecord record;
    record.kind = kind;
    record.givenTitle = request.title;
    record.title = request.title;
    record.defaultText = request.startFolder;
    record.fileName = request.fileName;
    record.filter = request.filter;
    return record;
}
} // namespace

std::optional<QString> PromptRecorder::openFilePrompt(const FilePromptRequest& request)
{
    return pathPrompt(filePromptRecord(PromptKind::OpenFilePrompt, request));
}

std::optional<QString> PromptRecorder::saveFilePrompt(const FilePromptRequest& request)
{
    return pathPrompt(filePromptRecord(PromptKind::SaveFilePrompt, request));
}

namespace {
// Removes the "&" marks but keeps a literal ampersand, written "&&", by parking it as \x01
// meanwhile: "&Save && E&xit" becomes "Save & Exit".
QString withoutMnemonics(QString caption)
{
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1String("\x01"), QLatin1String("&"));
    return caption;
}
} // namespace

QAction* PromptRecorder::popupMenu(const PopupMenuRequest& request)
{
    PromptRecord record;
    record.kind = PromptKind::PopupMenu;
    record.widget = request.menu;
    if (request.menu) {
        record.title = request.menu->title();
        for (QAction* action : request.menu->actions()) {
            if (!action->isVisible())
                continue;
            record.menuItems << (action->isSeparator() ? QStringLiteral("-") : action->text());
            // Kept in step with menuItems, one entry for each, so the same index serves both
            // lists; a separator counts as not choosable.
            record.menuItemsEnabled.push_back(!action->isSeparator() && action->isEnabled());
        }
    }
    const std::optional<Answer> answer = nextAnswer(record);
    record.scripted = answer.has_value();
    QAction* chosen = nullptr;
    if (answer && answer->text && request.menu) {
        // Both captions lose their marks, so a script may write "Save" for an item "&Save". If
        // several items match, the first one is chosen.
        const QString wanted = withoutMnemonics(*answer->text);
        for (QAction* action : request.menu->actions()) {
            // Only what a user could click: hidden or greyed items and
            // separators cannot be chosen.
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()
                && withoutMnemonics(action->text()) == wanted) {
                chosen = action;
                break;
            }
        }
    }
    if (chosen) {
        record.answeredText = chosen->text();
        record.answeredButton = vbOK;
    } else {
        record.answeredButton = vbCancel;
    }
    records_.push_back(record);
    // The action is only returned, not triggered; running it is the caller's part.
    return chosen;
}

int PromptRecorder::modalDialog(const ModalDialogRequest& request)
{
    PromptRecord record;
    record.kind = PromptKind::ModalDialog;
    record.widget = request.dialog;
    // Without a dialog the call is still recorded, but no scripted answer is used up.
    if (!request.dialog) {
        records_.push_back(record);
        return QDialog::Rejected;
    }
    record.title = request.dialog->windowTitle();
    record.text = request.dialog->objectName();
    const std::optional<Answer> answer = nextAnswer(record);
    record.scripted = answer.has_value();
    // Kept in order of opening: boxes the dialog shows while it is filled
    // come after it.
    const std::size_t index = records_.size();
    records_.push_back(record);

    // The fill callback may delete the dialog, so it is watched from here on and tested before
    // each later use.
    QPointer<QDialog> dialog = request.dialog;
    // Clears a result left from an earlier showing, so that a dialog which merely hides itself
    // counts as rejected.
    dialog->setResult(QDialog::Rejected);
    // show() returns at once where exec() would wait for a user, so the callback can work on the
    // visible dialog right here.
    dialog->show();
    if (answer && answer->fill)
        answer->fill(*dialog);
    if (dialog && dialog->isVisible())
        dialog->reject();
    // Read after the closing step, and Rejected if the dialog no longer exists.
    const int result = dialog ? dialog->result() : int(QDialog::Rejected);
    // Found again by index, because boxes recorded meanwhile may have moved the vector's elements.
    // For a dialog this field holds the QDialog code: 0 when rejected, not vbCancel (2).
    records_[index].answeredButton = result;
    return result;
}

} // namespace ui
