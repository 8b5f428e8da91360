/*
 * Keeps five button records and mirrors them onto five push buttons inside a frame, sizing the
 * widget to whatever is shown. A setter goes through one of the let methods, which stores the
 * value, emits the change signals and then refreshes the widgets; changes of visibility or layout
 * go on to arrange. That method takes positions in twips from ActionStripComputeLayout, converts
 * them to pixels and, while the strip is visible, records the size in sizeTwips_ and emits
 * RequireReposition if it changed. A size forced by the host arrives in resizeEvent and is undone
 * the same way.
 */
#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"

#include "BaseUI/WySolvaneUIGizmos/ScopedFlag.h"
#include "platform/ui/Twips.h"

#include <QFrame>
#include <QPushButton>
#include <QResizeEvent>

#include <cmath>

namespace WySolvaneUIGizmos10 {

namespace {
// Resizing and the size check in resizeEvent both use this conversion, so the strip recognises its
// own resizes; two different roundings would make them look like the host's.
QSize twipsToPixelSize(const QSize& twips)
{
    return QSize(ui::twipsToPixelsX(twips.width()), ui::twipsToPixelsY(twips.height()));
}
} // namespace

ActionStrip::ActionStrip(QWidget* parent)
    : GizmoControl(parent)
{
    buttons_ = ActionStripSetDefaults();
    // Not changed after this: ReadProperties falls back on these records and WriteProperties
    // compares with them.
    buttonDefaults_ = buttons_;

    fmeActionStrip_ = new QFrame(this);
    fmeActionStrip_->setObjectName(QStringLiteral("fmeActionStrip"));
    fmeActionStrip_->setFrameShape(QFrame::NoFrame);

    // In button index order, since the loop uses the same i for the name, the record and the click
    // handler.
    static const char* const names[kActionStripButtonCount] = {
        "cmdActionStripOK", "cmdActionStripCancel", "cmdActionStripApply", "cmdActionStripNew", "cmdActionStripClose"};
    for (int i = 0; i < kActionStripButtonCount; ++i) {
        auto* b = new QPushButton(buttons_[size_t(i)].Caption, fmeActionStrip_);
        b->setObjectName(QString::fromLatin1(names[i]));
        // Enter in the host dialog must not press a strip button: none is
        // the default button, and none becomes it by taking the focus.
        b->setAutoDefault(false);
        b->setDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { onButtonClicked(i); });
        cmdActionStrip_[size_t(i)] = b;
    }
    // Tab order follows the placement: New, OK, Cancel, Apply, Close.
    setTabOrder(cmdActionStrip_[asNew], cmdActionStrip_[asOK]);
    // setTabOrder puts its second widget after its first, so each pair starts with the button that
    // ended the pair before.
    setTabOrder(cmdActionStrip_[asOK], cmdActionStrip_[asCancel]);
    setTabOrder(cmdActionStrip_[asCancel], cmdActionStrip_[asApply]);
    setTabOrder(cmdActionStrip_[asApply], cmdActionStrip_[asClose]);

    // The strip decides its own size; a layout that holds it keeps to it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Not announced: no host can be connected to RequireReposition yet, and leaving sizeTwips_
    // invalid makes the first show count as a size change.
    arrange(false);
}

ActionStrip::~ActionStrip() = default;

// Gives nullptr for an index outside 0 to 4. The widget stays owned by the strip's frame.
QPushButton* ActionStrip::button(int index) const
{
    return index >= 0 && index < kActionStripButtonCount ? cmdActionStrip_[size_t(index)] : nullptr;
}

// Only passes the click on; saving, undoing or closing is left to whoever handles the signal.
void ActionStrip::onButtonClicked(int index)
{
    switch (index) {
    case asOK: emit OKClicked(); break;
    case asCancel: emit CancelClicked(); break;
    case asApply: emit ApplyClicked(); break;
    case asNew: emit NewClicked(); break;
    case asClose: emit CloseClicked(); break;
    default: break;
    }
}

// ---- lets -------------------------------------------------------------------

void ActionStrip::reportChange(const QString& name, bool layout)
{
    // The record already holds the new value, but the widgets are refreshed only after this method
    // returns, so a handler that wants the new state has to read the getters, not the buttons.
    emit propertyChanged(name);
    if (layout)
        emit layoutChanged();
    else
        emit buttonsChanged();
}

// Reports and refreshes even when value equals the present one. The array access is unchecked, so
// index must be a valid button index.
void ActionStrip::letEnabled(int index, bool value, const QString& name)
{
    buttons_[size_t(index)].Enabled = value;
    reportChange(name, false);
    ActionStripRefreshEnabled();
}

// Showing or hiding a button moves the others, so the refresh ends in a new arrangement; the
// signal is still buttonsChanged, not layoutChanged.
void ActionStrip::letVisible(int index, bool value, const QString& name)
{
    buttons_[size_t(index)].Visible = value;
    reportChange(name, false);
    ActionStripRefreshVisible();
}

void ActionStrip::letCaption(int index, const QString& value, const QString& name)
{
    // An empty caption keeps the one the button has.
    if (!value.isEmpty()) {
        buttons_[size_t(index)].Caption = value;
        reportChange(name, false);
    }
    // Runs for an ignored empty value too, and then merely sets the present captions again.
    ActionStripRefreshCaptions();
}

void ActionStrip::letToolTip(int index, const QString& value, const QString& name)
{
    buttons_[size_t(index)].ToolTip = value;
    reportChange(name, false);
    ActionStripRefreshToolTips();
}

// field refers to buttonSize_, orientation_ or style_, so one method serves three setters. Values
// are not range checked: the layout treats an unknown size as medium, an unknown orientation as a
// row and an unknown style as standard.
void ActionStrip::letLayout(qint32& field, qint32 value, const QString& name)
{
    field = value;
    reportChange(name, true);
    ActionStripArrange();
}

// ---- refreshes -------------------------------------------------------------

void ActionStrip::ActionStripRefreshCaptions()
{
    for (int i = 0; i < kActionStripButtonCount; ++i)
        cmdActionStrip_[size_t(i)]->setText(buttons_[size_t(i)].Caption);
}

void ActionStrip::ActionStripRefreshToolTips()
{
    for (int i = 0; i < kActionStripButtonCount; ++i)
        cmdActionStrip_[size_t(i)]->setToolTip(buttons_[size_t(i)].ToolTip);
}

void ActionStrip::ActionStripRefreshEnabled()
{
    for (int i = 0; i < kActionStripButtonCount; ++i)
        cmdActionStrip_[size_t(i)]->setEnabled(buttons_[size_t(i)].Enabled);
}

void ActionStrip::ActionStripRefreshVisible()
{
    // Asks the shared rule rather than the Visible flag, which the dialog-close style overrides.
    // This takes effect at once even during an arrangement, when the placing below is queued.
    for (int i = 0; i < kActionStripButtonCount; ++i)
        cmdActionStrip_[size_t(i)]->setVisible(ActionStripButtonShown(buttons_, style_, i));
    ActionStripArrange();
}

// ---- arrangement -------------------------------------------------------------

void ActionStrip::ActionStripArrange()
{
    // Before the strip is first shown only the buttons are placed: the host
    // hears of the strip's size when it shows, as it would from the first paint.
    arrange(isVisible());
}

void ActionStrip::arrange(bool announce)
{
    if (arranging_) {
        // A change made while arranging (by the host's RequireReposition
        // handler, say) is laid out once this arrangement has finished,
        // never inside it.
        if (!arrangePending_) {
            arrangePending_ = true;
            // The strip is the context object, so Qt drops the call if the strip is destroyed
            // first. The pending flag lets several changes share one run; it is cleared before
            // that run so that a change made during it can queue another.
            QMetaObject::invokeMethod(this, [this] {
                arrangePending_ = false;
                ActionStripArrange();
            }, Qt::QueuedConnection);
        }
        return;
    }
    ScopedFlag guard(arranging_);

    const ActionStripLayoutResult layout = ActionStripComputeLayout(buttons_, buttonSize_, orientation_, style_);
    for (int i = 0; i < kActionStripButtonCount; ++i) {
        QPushButton* b = cmdActionStrip_[size_t(i)];
        const ActionStripPlacement& place = layout.buttons[size_t(i)];
        b->setVisible(place.shown);
        // A hidden button keeps its old geometry and is placed afresh when it shows again.
        if (!place.shown)
            continue;
        b->setEnabled(buttons_[size_t(i)].Enabled);
        b->setGeometry(ui::twipsToPixels(place.left, place.top, place.width, place.height));
    }
    const QSize twips(layout.width, layout.height);
    const QSize pixels = twipsToPixelSize(twips);
    fmeActionStrip_->setGeometry(0, 0, pixels.width(), pixels.height());

    if (!announce) {
        // sizeTwips_ stays as it was, so the next visible arrangement still finds any difference
        // and tells the host.
        if (size() != pixels) {
            resize(pixels);
            updateGeometry();
        }
        return;
    }
    const bool changed = sizeTwips_ != twips;
    if (changed) {
        // Recorded before resize, because resizeEvent can run inside that call and compares the
        // new size with this one.
        sizeTwips_ = twips;
        resize(pixels);
        updateGeometry();
        // Comes last so that a handler already reads the new size. A new strip with default
        // settings reports 2 buttons, OK and Cancel.
        emit RequireReposition(layout.shownCount);
    }
}

int ActionStrip::widthTwips() const
{
    if (sizeTwips_.isValid())
        return sizeTwips_.width();
    // Nothing has been announced yet, so the width is computed; the defaults give 60 + 900 + 900 +
    // 60 = 1920.
    return ActionStripComputeLayout(buttons_, buttonSize_, orientation_, style_).width;
}

int ActionStrip::heightTwips() const
{
    if (sizeTwips_.isValid())
        return sizeTwips_.height();
    // The defaults give 160 + 337.5 = 497.5, rounded to 498, plus 60 = 558.
    return ActionStripComputeLayout(buttons_, buttonSize_, orientation_, style_).height;
}

// Computed from the settings rather than from sizeTwips_, which may briefly hold a size the host
// has forced.
QSize ActionStrip::sizeHint() const
{
    const ActionStripLayoutResult layout = ActionStripComputeLayout(buttons_, buttonSize_, orientation_, style_);
    return twipsToPixelSize(QSize(layout.width, layout.height));
}

void ActionStrip::showEvent(QShowEvent* event)
{
    GizmoControl::showEvent(event);
    // The widget already counts as visible here, so this arrangement is announced; at the first
    // show sizeTwips_ is invalid, which ensures that RequireReposition is raised.
    ActionStripArrange();
}

void ActionStrip::resizeEvent(QResizeEvent* event)
{
    GizmoControl::resizeEvent(event);
    // Before the first show the strip's size is settled when it shows.
    if (!isVisible() || !sizeTwips_.isValid())
        return;
    // The strip's own resizes match its size state; any other size came from
    // the host: take it as the strip's present size so that the arrangement
    // puts the strip's own size back and tells the host.
    if (event->size() == twipsToPixelSize(sizeTwips_))
        return;
    // At 96 DPI a default strip of 128 by 37 pixels that the host sets to 100 by 37 is recorded as
    // 1500 by 555 twips. That differs from the layout's 1920 by 558, so the arrangement resizes it
    // back.
    sizeTwips_ = QSize(int(std::lround(ui::pixelsToTwipsX(event->size().width()))),
                       int(std::lround(ui::pixelsToTwipsY(event->size().height()))));
    ActionStripArrange();
}

// ---- stored settings -------------------------------------------------------

void ActionStrip::ReadProperties(const PropertyBag& bag)
{
    // The strip's own settings below go through their setters, so each one emits its signals and
    // refreshes the widgets. A name the bag lacks sets the default again, so reading over a
    // changed strip also resets what was not stored.
    readCommonProperties(bag);
    const auto readInt = [&bag](const char* key, qint32 def) {
        // Text that is not a number converts to 0, which is small, horizontal or standard.
        return qint32(bag.ReadProperty(QString::fromLatin1(key), def).toInt());
    };
    setButtonSize(readInt("ButtonSize", wysASSizeSmall));
    setOrientation(readInt("Orientation", wysASOrientationHorizonal));
    setStyle(readInt("Style", wysASStyleStandard));

    const auto& d = buttonDefaults_;
    const auto str = [&bag](const char* key, const QString& def) {
        return bag.ReadProperty(QString::fromLatin1(key), def).toString();
    };
    const auto flag = [&bag](const char* key, bool def) {
        return bag.ReadProperty(QString::fromLatin1(key), def).toBool();
    };
    // A stored empty caption is ignored by letCaption, so the button keeps the caption it has.
    setApplyCaption(str("ApplyCaption", d[asApply].Caption));
    setApplyEnabled(flag("ApplyEnabled", d[asApply].Enabled));
    setApplyVisible(flag("ApplyVisible", d[asApply].Visible));
    setApplyToolTip(str("ApplyToolTip", d[asApply].ToolTip));
    setCancelCaption(str("CancelCaption", d[asCancel].Caption));
    setCancelEnabled(flag("CancelEnabled", d[asCancel].Enabled));
    setCancelToolTip(str("CancelToolTip", d[asCancel].ToolTip));
    setNewCaption(str("NewCaption", d[asNew].Caption));
    setNewEnabled(flag("NewEnabled", d[asNew].Enabled));
    setNewVisible(flag("NewVisible", d[asNew].Visible));
    setNewToolTip(str("NewToolTip", d[asNew].ToolTip));
    setOKCaption(str("OKCaption", d[asOK].Caption));
    setOKEnabled(flag("OKEnabled", d[asOK].Enabled));
    setOKToolTip(str("OKToolTip", d[asOK].ToolTip));
    setCloseCaption(str("CloseCaption", d[asClose].Caption));
    setCloseEnabled(flag("CloseEnabled", d[asClose].Enabled));
    setCloseToolTip(str("CloseToolTip", d[asClose].ToolTip));
}

void ActionStrip::WriteProperties(PropertyBag& bag) const
{
    // Names and defaults must match those in ReadProperties: a value equal to its default is not
    // stored, and only the same default on reading brings it back.
    writeCommonProperties(bag);
    bag.WriteProperty(QStringLiteral("ButtonSize"), buttonSize_, qint32(wysASSizeSmall));
    bag.WriteProperty(QStringLiteral("Orientation"), orientation_, qint32(wysASOrientationHorizonal));
    bag.WriteProperty(QStringLiteral("Style"), style_, qint32(wysASStyleStandard));

    const auto& b = buttons_;
    const auto& d = buttonDefaults_;
    const auto write = [&bag](const char* key, const QVariant& value, const QVariant& def) {
        bag.WriteProperty(QString::fromLatin1(key), value, def);
    };
    write("ApplyCaption", b[asApply].Caption, d[asApply].Caption);
    write("ApplyEnabled", b[asApply].Enabled, d[asApply].Enabled);
    write("ApplyVisible", b[asApply].Visible, d[asApply].Visible);
    write("ApplyToolTip", b[asApply].ToolTip, d[asApply].ToolTip);
    write("CancelCaption", b[asCancel].Caption, d[asCancel].Caption);
    write("CancelEnabled", b[asCancel].Enabled, d[asCancel].Enabled);
    write("CancelToolTip", b[asCancel].ToolTip, d[asCancel].ToolTip);
    write("NewCaption", b[asNew].Caption, d[asNew].Caption);
    write("NewEnabled", b[asNew].Enabled, d[asNew].Enabled);
    write("NewVisible", b[asNew].Visible, d[asNew].Visible);
    write("NewToolTip", b[asNew].ToolTip, d[asNew].ToolTip);
    write("OKCaption", b[asOK].Caption, d[asOK].Caption);
    write("OKEnabled", b[asOK].Enabled, d[asOK].Enabled);
    write("OKToolTip", b[asOK].ToolTip, d[asOK].ToolTip);
    write("CloseCaption", b[asClose].Caption, d[asClose].Caption);
    write("CloseEnabled", b[asClose].Enabled, d[asClose].Enabled);
    write("CloseToolTip", b[asClose].ToolTip, d[asClose].ToolTip);
}

} // namespace WySolvaneUIGizmos10
