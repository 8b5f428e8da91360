#include "Gantro/editors/EditorCloseSequence.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

namespace mdlGantroEditors {

QString DataChangedQuestionText()
{
    return QStringLiteral("Data changed, do you wish to save?");
}

QString SaveFailedText()
{
    return QStringLiteral("Save failed - please try again or contact system adminstrator of the problem persists");
}

QString ValidationBoxText(const QString& problems)
{
    return QStringLiteral("Please correct the following: \r\n\r\n") + problems;
}

bool EditorTextsDiffer(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) != 0;
}

bool EditorTextsDiffer(const vb::Value& a, const vb::Value& b)
{
    const bool aNone = a.isNull() || a.isEmpty() || a.isMissing();
    const bool bNone = b.isNull() || b.isEmpty() || b.isMissing();
    if (aNone || bNone)
        return aNone != bNone;
    return EditorTextsDiffer(vb::CStr(a), vb::CStr(b));
}

EditorCloseSteps::~EditorCloseSteps() = default;

bool EditorFormClose(EditorCloseSteps& steps, bool hide, bool ask)
{
    const bool changed = steps.editorDataIsDirty();
    bool save = false;
    if (changed) {
        if (!ask) {
            save = true;
        } else {
            const int answer = ui::MsgBox(DataChangedQuestionText(), ui::vbYesNoCancel | ui::vbQuestion,
                                          steps.editorCaption());
            if (answer == ui::vbCancel)
                return false;
            save = answer == ui::vbYes;
        }
    }
    if (save) {
        // No statement of the save waits without end on a server process
        // that stopped, its checks' reads included.
        const ado::BoundedStatements bound;
        if (!steps.editorDataValidate())
            return false;
        if (!steps.editorDataSave()) {
            ui::MsgBox(SaveFailedText(), ui::vbExclamation, steps.editorCaption());
            return false;
        }
    }
    if (hide)
        steps.editorHide();
    return true;
}

// ---- the dialog ---------------------------------------------------------------------

EditorDialog::EditorDialog(QWidget* parent)
    : QDialog(parent)
{
    // A fixed single border without minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The editors are laid out in twips for an 8-point dialog font; a larger
    // font would overrun their labels.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    ui::setWindowStart(*this, ui::WindowStart::CentreOwner);
}

void EditorDialog::reject()
{
    closeBoxRequested();
}

void EditorDialog::hideDialog()
{
    setResult(QDialog::Rejected);
    hide();
}

void EditorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QVariant outer = property("outerHeightTwips");
    if (outer.isValid())
        FormOuterHeightSet(*this, outer.toDouble());
    // Centred on the owner again once the height is final.
    if (!event->spontaneous())
        ui::placeWindow(*this, ui::WindowStart::CentreOwner);
}

void EditorDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The strip keeps to the bottom-right corner whatever changed the size.
    for (auto* strip : findChildren<WySolvaneUIGizmos10::ActionStrip*>(QString(), Qt::FindDirectChildrenOnly))
        mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip);
}

void EditorDialog::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        // The operator's close box: the editor decides (it may ask and stay).
        event->ignore();
        closeBoxRequested();
        return;
    }
    // A close the program asks for passes unchanged.
    setResult(QDialog::Rejected);
    event->accept();
}

// ---- typing limit --------------------------------------------------------------------

namespace {

// Cuts what the operator adds past the limit, as a maximum length does. A
// text loaded through EditorLoadText passes whole. The length before an edit
// is kept from textChanged, which follows every accepted change, so a longer
// stored text may be shortened but not lengthened.
class TypingLimitValidator : public QValidator {
public:
    TypingLimitValidator(QLineEdit& box, int limit)
        : QValidator(&box)
        , limit_(limit)
        , before_(int(box.text().size()))
    {
        QObject::connect(&box, &QLineEdit::textChanged, this, [this](const QString& t) { before_ = int(t.size()); });
    }

    int limit() const { return limit_; }
    void setLoading(bool on) { loading_ = on; }

    State validate(QString& input, int& pos) const override
    {
        if (loading_)
            return Acceptable;
        const int allowed = std::max(limit_, before_);
        const int excess = int(input.size()) - allowed;
        if (excess <= 0)
            return Acceptable;
        // The added characters end at the cursor: drop the last of them.
        const int cut = std::clamp(pos - excess, 0, int(input.size()));
        const int count = std::min(excess, int(input.size()) - cut);
        input.remove(cut, count);
        pos = cut;
        return int(input.size()) <= allowed ? Acceptable : Invalid;
    }

private:
    int limit_;
    int before_;
    bool loading_ = false;
};

} // namespace

void EditorSetTypingLimit(QLineEdit& box, int maxLength)
{
    if (auto* old = dynamic_cast<const TypingLimitValidator*>(box.validator())) {
        box.setValidator(nullptr);
        delete old;
    }
    box.setMaxLength(32767);
    if (maxLength > 0)
        box.setValidator(new TypingLimitValidator(box, maxLength));
}

void EditorLoadText(QLineEdit& box, const QString& text)
{
    auto* v = dynamic_cast<TypingLimitValidator*>(const_cast<QValidator*>(box.validator()));
    if (v)
        v->setLoading(true);
    box.setText(text);
    if (v)
        v->setLoading(false);
}

int EditorTypingLimit(const QLineEdit& box)
{
    if (auto* v = dynamic_cast<const TypingLimitValidator*>(box.validator()))
        return v->limit();
    return 0;
}

// ---- window heights ---------------------------------------------------------------------

namespace {
int frameExtraPixels(const QWidget& form)
{
    const int extra = form.frameGeometry().height() - form.geometry().height();
    return extra > 0 ? extra : 0;
}
} // namespace

double FormOuterHeightTwips(const QWidget& form)
{
    return ui::pixelsToTwipsY(form.height() + frameExtraPixels(form));
}

void FormOuterHeightSet(QWidget& form, double outerTwips)
{
    // Kept, so that the height is made right again once the window has its
    // frame (the frame is known only after the window is shown).
    form.setProperty("outerHeightTwips", outerTwips);
    const int inner = std::max(0, ui::twipsToPixelsY(outerTwips) - frameExtraPixels(form));
    form.setFixedHeight(inner);
}

double FormKeepOnScreenTop(double topTwips, double heightTwips, double screenHeightTwips)
{
    if (topTwips + heightTwips > screenHeightTwips)
        return screenHeightTwips - heightTwips - 700.0;
    return topTwips;
}

void FormKeepOnScreen(QWidget& form)
{
    QScreen* screen = form.screen();
    if (!screen)
        return;
    const QRect frame = form.frameGeometry();
    const double top = ui::pixelsToTwipsY(frame.top());
    const double height = ui::pixelsToTwipsY(frame.height());
    const double screenHeight = ui::pixelsToTwipsY(screen->geometry().height());
    const double newTop = FormKeepOnScreenTop(top, height, screenHeight);
    if (newTop != top)
        form.move(frame.left(), ui::twipsToPixelsY(newTop));
}

// ---- expand and collapse ---------------------------------------------------------------------

void EditorSetExpanded(QPushButton& button, const QList<QWidget*>& frames, QWidget& form,
                       WySolvaneUIGizmos10::ActionStrip* strip, bool expanded)
{
    button.setText(expanded ? QStringLiteral("<<") : QStringLiteral(">>"));
    for (QWidget* frame : frames)
        if (frame)
            frame->setVisible(expanded);
    FormOuterHeightSet(form, expanded ? kEditorExpandedHeightTwips : kEditorCollapsedHeightTwips);
    if (strip)
        mdlWyBaseControlsUtils::FormRepositionBottomRight(&form, strip);
}

void EditorExpandToggle(QPushButton& button, const QList<QWidget*>& frames, QWidget& form,
                        WySolvaneUIGizmos10::ActionStrip* strip)
{
    const bool expand = button.text().compare(QStringLiteral(">>"), Qt::CaseInsensitive) == 0;
    EditorSetExpanded(button, frames, form, nullptr, expand);
    FormKeepOnScreen(form);
    if (strip)
        mdlWyBaseControlsUtils::FormRepositionBottomRight(&form, strip);
}

} // namespace mdlGantroEditors
