/*
 * Turns what the user does in a small search box into signals for the host, and keeps the texts
 * committed so far in the box's list. Enter, caught by the event filter, and a choice from the
 * list both lead to QuickSearchCommit, which adds the text to the list and then emits
 * CriteriaChanged. setCriteria and list additions raise settingCriteria_ while they work, which
 * makes a commit return at once. The setters store a value and push it onto the child widgets, and
 * the enabled state is worked out again when the control is shown or its effective state changes.
 */
#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"

#include "BaseUI/WySolvaneUIGizmos/ScopedFlag.h"
#include "platform/ui/Twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace WySolvaneUIGizmos10 {

namespace {

// A 16 by 16 pair of binoculars.
QIcon binocularsIcon()
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(64, 64, 64));
    // The half coordinates keep the outline sharp under antialiasing: a pen 1 wide centred on x =
    // 3.5 covers exactly 3 to 4.
    p.drawRect(QRectF(3.5, 2.5, 3, 5));   // left eyepiece
    p.drawRect(QRectF(9.5, 2.5, 3, 5));   // right eyepiece
    p.drawRect(QRectF(6.5, 5.5, 3, 3));   // bridge
    p.setBrush(QColor(0, 0, 128));
    p.drawEllipse(QRectF(0.5, 7.5, 7, 7)); // left lens
    p.drawEllipse(QRectF(8.5, 7.5, 7, 7)); // right lens
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(160, 200, 255));
    p.drawEllipse(QRectF(2.5, 9.5, 2.5, 2.5));
    p.drawEllipse(QRectF(10.5, 9.5, 2.5, 2.5));
    return QIcon(pixmap);
}

bool isEnterKey(const QEvent* event)
{
    // The type must be checked before the cast, since only key events are QKeyEvent objects.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QuickSearchUI::QuickSearchUI(QWidget* parent)
    : GizmoControl(parent)
    , caption_(QStringLiteral("Quick Search"))
{
    fmeQuickSearch_ = new QGroupBox(caption_, this);
    fmeQuickSearch_->setObjectName(QStringLiteral("fmeQuickSearch"));
    fmeQuickSearch_->setGeometry(ui::twipsToPixels(0, 0, 3985, 595));

    cboQuickSearch_ = new QComboBox(fmeQuickSearch_);
    cboQuickSearch_->setObjectName(QStringLiteral("cboQuickSearch"));
    cboQuickSearch_->setEditable(true);
    // The control decides what joins the list, and the text committed is the
    // text typed: the combo box neither inserts nor completes on its own.
    cboQuickSearch_->setInsertPolicy(QComboBox::NoInsert);
    cboQuickSearch_->setCompleter(nullptr);
    // Box and button share the frame's width of 3985 twips: the box ends at 72 + 3384 = 3456, the
    // button starts at 3468 and ends at 3468 + 456 = 3924. A change to one means checking the
    // other.
    cboQuickSearch_->setGeometry(ui::twipsToPixels(72, 200, 3384, 315));
    cboQuickSearch_->installEventFilter(this);
    cboQuickSearch_->lineEdit()->installEventFilter(this);
    // The activated signal comes from a user's choice, even of the entry already current, and not
    // from an index changed by code.
    connect(cboQuickSearch_, &QComboBox::activated, this, [this] { QuickSearchCommit(); });

    cmdQuickSearch_ = new QPushButton(fmeQuickSearch_);
    cmdQuickSearch_->setObjectName(QStringLiteral("cmdQuickSearch"));
    cmdQuickSearch_->setIcon(binocularsIcon());
    cmdQuickSearch_->setIconSize(QSize(16, 16));
    cmdQuickSearch_->setToolTip(QStringLiteral("Quick Search"));
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    cmdQuickSearch_->setAutoDefault(false);
    cmdQuickSearch_->setDefault(false);
    cmdQuickSearch_->setGeometry(ui::twipsToPixels(3468, 200, 456, 300));
    connect(cmdQuickSearch_, &QPushButton::clicked, this, &QuickSearchUI::SuperSearchClicked);

    setTabOrder(cboQuickSearch_, cmdQuickSearch_);
    setFocusProxy(cboQuickSearch_);

    // Whatever size the host asks for, the control stays 4000 by 600 twips.
    setFixedSize(ui::twipsToPixelsX(kWidthTwips), ui::twipsToPixelsY(kHeightTwips));
    QuickSearchRefreshParts();
}

QuickSearchUI::~QuickSearchUI() = default;

// ---- members ---------------------------------------------------------------

void QuickSearchUI::setCaption(const QString& caption)
{
    if (caption.isEmpty())
        return;
    caption_ = caption;
    fmeQuickSearch_->setTitle(caption_);
    emit propertyChanged(QStringLiteral("Caption"));
    emit captionChanged(caption_);
}

QString QuickSearchUI::Criteria() const
{
    return cboQuickSearch_->currentText();
}

void QuickSearchUI::setCriteria(const QString& criteria)
{
    // The flag is up before the text changes, so nothing that the change sets off can pass as a
    // user's commit.
    ScopedFlag guard(settingCriteria_);
    cboQuickSearch_->setEditText(criteria);
}

void QuickSearchUI::setEnabledProperty(bool enabled)
{
    // Under a disabled parent isEnabled() stays false even when true is passed here. The signals
    // carry the value asked for, while the parts follow the effective state.
    setEnabled(enabled);
    emit propertyChanged(QStringLiteral("Enabled"));
    emit enabledChanged(enabled);
    QuickSearchRefreshParts();
}

void QuickSearchUI::setSuperSearchEnabled(bool enabled)
{
    superSearchEnabled_ = enabled;
    // The wish is stored apart from the button's state, so a disabled control still remembers it
    // and gives the button back once enabled.
    cmdQuickSearch_->setEnabled(superSearchEnabled_ && isEnabled());
    emit propertyChanged(QStringLiteral("SuperSearchEnabled"));
    emit superSearchEnabledChanged(enabled);
}

vb::Value QuickSearchUI::ListValues() const
{
    const int n = cboQuickSearch_->count();
    if (n == 0)
        return vb::Value::null();
    vb::Value values = vb::Value::array(0, n);
    for (int i = 0; i < n; ++i)
        values.at(i) = vb::Value(cboQuickSearch_->itemText(i));
    return values;
}

void QuickSearchUI::ListClear()
{
    cboQuickSearch_->clear();
    // The typed text goes together with the list. No CriteriaChanged follows, as QuickSearchCommit
    // alone emits it.
    cboQuickSearch_->clearEditText();
}

void QuickSearchUI::ListAdd(const QString& inNewItem)
{
    if (inNewItem.isEmpty())
        return;
    QuickSearchListAddUnique(inNewItem);
}

qint16 QuickSearchUI::ListCount() const
{
    return qint16(cboQuickSearch_->count());
}

void QuickSearchUI::setCaptionForeColour(quint32 colour)
{
    captionForeColour_ = colour;
    QuickSearchRefreshParts();
}

void QuickSearchUI::setCriteriaBackColour(quint32 colour)
{
    criteriaBackColour_ = colour;
    QuickSearchRefreshParts();
}

// ---- commit ----------------------------------------------------------------

void QuickSearchUI::QuickSearchCommit()
{
    if (settingCriteria_)
        return;
    const QString text = cboQuickSearch_->currentText();
    if (text.isEmpty())
        return;
    // The list is updated before the signal, so a slot that reads ListValues already finds the
    // text there. The local copy keeps the emitted text the same even if the list update disturbs
    // the box.
    QuickSearchListAddUnique(text);
    emit CriteriaChanged(text);
}

void QuickSearchUI::QuickSearchListAddUnique(const QString& text)
{
    // The first spelling wins: with "Acme" in the list, committing "ACME" adds nothing and leaves
    // the entry as "Acme", though CriteriaChanged still carries "ACME".
    for (int i = 0; i < cboQuickSearch_->count(); ++i)
        if (cboQuickSearch_->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return;
    // The first entry of an empty list would become the box's text; adding
    // to the list must leave the text as it is.
    const QString shown = cboQuickSearch_->currentText();
    ScopedFlag guard(settingCriteria_);
    cboQuickSearch_->addItem(text);
    if (cboQuickSearch_->currentText() != shown)
        cboQuickSearch_->setEditText(shown);
}

bool QuickSearchUI::eventFilter(QObject* watched, QEvent* event)
{
    // Enter commits the text and goes no further: not into the box, and not
    // on to the dialog's default button.
    if ((watched == cboQuickSearch_ || watched == cboQuickSearch_->lineEdit()) && isEnterKey(event)) {
        event->accept();
        QuickSearchCommit();
        // Enter is swallowed on an empty box too, where the commit returns without a signal.
        return true;
    }
    // A wheel turn over the closed box would step to another entry and
    // commit it (the visit dialog would reload its company list as the
    // pointer passes): the wheel does nothing there.
    if (watched == cboQuickSearch_ && event->type() == QEvent::Wheel && !cboQuickSearch_->view()->isVisible()) {
        // Returning true keeps the wheel from the box, and ignoring the event lets Qt offer it to
        // the parent, so a scrolling area around the control still moves.
        event->ignore();
        return true;
    }
    return GizmoControl::eventFilter(watched, event);
}

// ---- parts -----------------------------------------------------------------

void QuickSearchUI::QuickSearchRefreshParts()
{
    fmeQuickSearch_->setTitle(caption_);
    QPalette framePalette = fmeQuickSearch_->palette();
    framePalette.setColor(QPalette::WindowText, ui::oleColor(captionForeColour_));
    fmeQuickSearch_->setPalette(framePalette);
    QuickSearchApplyEnabledState();
    update();
}

void QuickSearchUI::QuickSearchApplyEnabledState()
{
    // isEnabled() also counts the ancestors, so a disabled dialog gives the disabled look even
    // when the control's own setting is on.
    const bool enabled = isEnabled();
    fmeQuickSearch_->setEnabled(enabled);
    cmdQuickSearch_->setEnabled(superSearchEnabled_ && enabled);
    QPalette boxPalette = cboQuickSearch_->palette();
    boxPalette.setColor(QPalette::Base, ui::oleColor(enabled ? criteriaBackColour_ : kDisabledBackColour));
    cboQuickSearch_->setPalette(boxPalette);
    cboQuickSearch_->lineEdit()->setPalette(boxPalette);
    cboQuickSearch_->setEnabled(enabled);
}

void QuickSearchUI::changeEvent(QEvent* event)
{
    GizmoControl::changeEvent(event);
    // This event also arrives when an ancestor is switched on or off. Applying the state changes
    // the children alone, so it does not lead back here.
    if (event->type() == QEvent::EnabledChange)
        QuickSearchApplyEnabledState();
}

void QuickSearchUI::showEvent(QShowEvent* event)
{
    GizmoControl::showEvent(event);
    QuickSearchRefreshParts();
}

// ---- stored settings -------------------------------------------------------

void QuickSearchUI::ReadProperties(const PropertyBag& bag)
{
    readCommonProperties(bag);
    // Going through the setters updates the parts and notifies listeners. A stored empty caption
    // is ignored by setCaption, so the caption before the call remains.
    setCaption(bag.ReadProperty(QStringLiteral("Caption"), QStringLiteral("Quick Search")).toString());
    setSuperSearchEnabled(bag.ReadProperty(QStringLiteral("SuperSearchEnabled"), true).toBool());
    setCriteriaBackColour(bag.ReadProperty(QStringLiteral("CriteriaBackColour"), kDefaultCriteriaBackColour).toUInt());
    setCaptionForeColour(bag.ReadProperty(QStringLiteral("CaptionForeColour"), kDefaultCaptionForeColour).toUInt());
}

void QuickSearchUI::WriteProperties(PropertyBag& bag) const
{
    writeCommonProperties(bag);
    // Each default here must match the one in ReadProperties: a value equal to it is not stored
    // and is read back from there. The search text and the list are not written.
    bag.WriteProperty(QStringLiteral("Caption"), caption_, QStringLiteral("Quick Search"));
    bag.WriteProperty(QStringLiteral("SuperSearchEnabled"), superSearchEnabled_, true);
    bag.WriteProperty(QStringLiteral("CaptionForeColour"), captionForeColour_, kDefaultCaptionForeColour);
    bag.WriteProperty(QStringLiteral("CriteriaBackColour"), criteriaBackColour_, kDefaultCriteriaBackColour);
}

} // namespace WySolvaneUIGizmos10
