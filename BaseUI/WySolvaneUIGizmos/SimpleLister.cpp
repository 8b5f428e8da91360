/*
 * Shows a parsed list of headers and bodies in a read-only text view and keeps that view in step
 * with the settings. setListData parses the host's value and SimpleListerRender turns the accepted
 * list and the gap size into text, then formats the headers. Changing the gap or calling Redraw
 * renders again from the stored list, while colour and enabled state go through
 * SimpleListerPaintBox and leave the text alone.
 */
#include "BaseUI/WySolvaneUIGizmos/SimpleLister.h"

#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"

#include <QResizeEvent>
#include <QTextCursor>
#include <QTextEdit>

namespace WySolvaneUIGizmos10 {

SimpleLister::SimpleLister(QWidget* parent)
    : GizmoControl(parent)
{
    rtbNotesText_ = new QTextEdit(this);
    rtbNotesText_->setObjectName(QStringLiteral("rtbNotesText"));
    // Typed text would vanish at the next render: the view is for reading.
    rtbNotesText_->setReadOnly(true);
    // This text stands until the first render, which ReadProperties already causes through
    // setGapSize.
    rtbNotesText_->setPlainText(QStringLiteral("SimpleLister"));
    setMinimumSize(ui::twipsToPixelsX(kMinimumTwips), ui::twipsToPixelsY(kMinimumTwips));
    resize(minimumSize());
    // Qt holds back the resize event of a hidden widget until it is shown, so the view is sized by
    // hand here.
    rtbNotesText_->setGeometry(rect());
    SimpleListerPaintBox();
}

SimpleLister::~SimpleLister() = default;

void SimpleLister::setEnabledProperty(bool enabled)
{
    setEnabled(enabled);
    emit propertyChanged(QStringLiteral("Enabled"));
    emit enabledChanged(enabled);
    SimpleListerPaintBox();
}

void SimpleLister::setBackColour(quint32 colour)
{
    backColour_ = colour;
    SimpleListerPaintBox();
}

void SimpleLister::setGapSize(qint32 gapSize)
{
    gapSize_ = gapSize;
    emit propertyChanged(QStringLiteral("GapSize"));
    emit gapSizeChanged(gapSize);
    SimpleListerRender();
}

vb::Value SimpleLister::ListData() const
{
    return list_.HasData ? list_.Data : vb::Value::null();
}

void SimpleLister::setListData(const vb::Value& value)
{
    // Parsing fills a local record, so a refusal or a conversion error leaves both list_ and the
    // view untouched.
    SimpleListerData parsed;
    if (!SimpleListerParseData(value, parsed))
        throw vb::RuntimeError(kErrIllegalListData, QStringLiteral("Illegal 'ListData' value"),
                               QStringLiteral("SimpleLister"));
    list_ = std::move(parsed);
    SimpleListerRender();
}

vb::Value SimpleLister::Redraw()
{
    SimpleListerRender();
    return vb::Value();
}

void SimpleLister::SimpleListerRender()
{
    rtbNotesText_->setVisible(false);
    rendered_ = SimpleListerBuildText(list_, gapSize_);

    // The view gets the text with plain formatting, then each header's span
    // made bold and underlined, then the view starts at the first item.
    const SimpleListerDocumentText doc = toDocumentText(rendered_.text);
    rtbNotesText_->clear();
    rtbNotesText_->setCurrentCharFormat(QTextCharFormat());
    QTextCursor cursor(rtbNotesText_->document());
    cursor.insertText(doc.text, QTextCharFormat());
    QTextCharFormat header;
    header.setFontWeight(QFont::Bold);
    header.setFontUnderline(true);
    for (const SimpleListerSpan& span : rendered_.bold) {
        // Spans count a CR LF as two characters, the document as one. With items "A"/"x" and
        // "B"/"y" and a small gap, the second header starts at 8 in the built text but at position
        // 5 in the document.
        cursor.setPosition(doc.positions[size_t(span.start)]);
        // The end is exclusive, and keeping the anchor makes the move a selection. Merging then
        // changes weight and underline alone.
        cursor.setPosition(doc.positions[size_t(span.start + span.length)], QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(header);
    }
    cursor.setPosition(0);
    rtbNotesText_->setTextCursor(cursor);

    rtbNotesText_->setVisible(true);
}

void SimpleLister::SimpleListerPaintBox()
{
    const bool enabled = isEnabled();
    rtbNotesText_->setEnabled(enabled);
    QPalette palette = rtbNotesText_->palette();
    palette.setColor(QPalette::Base, ui::oleColor(enabled ? backColour_ : kDisabledBackColour));
    rtbNotesText_->setPalette(palette);
    update();
}

void SimpleLister::changeEvent(QEvent* event)
{
    GizmoControl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        SimpleListerPaintBox();
}

void SimpleLister::showEvent(QShowEvent* event)
{
    GizmoControl::showEvent(event);
    SimpleListerPaintBox();
}

void SimpleLister::resizeEvent(QResizeEvent* event)
{
    GizmoControl::resizeEvent(event);
    // The minimum size keeps the control at 1000 by 1000 twips at least.
    rtbNotesText_->setGeometry(0, 0, event->size().width(), event->size().height());
}

void SimpleLister::ReadProperties(const PropertyBag& bag)
{
    readCommonProperties(bag);
    setBackColour(bag.ReadProperty(QStringLiteral("BackColour"), kDefaultBackColour).toUInt());
    // Setting the gap renders the current list again, even when the value is the same.
    setGapSize(bag.ReadProperty(QStringLiteral("GapSize"), qint32(wysSLGapSizeSmall)).toInt());
}

void SimpleLister::WriteProperties(PropertyBag& bag) const
{
    writeCommonProperties(bag);
    bag.WriteProperty(QStringLiteral("BackColour"), backColour_, kDefaultBackColour);
    bag.WriteProperty(QStringLiteral("GapSize"), gapSize_, qint32(wysSLGapSizeSmall));
}

} // namespace WySolvaneUIGizmos10
