/*
 * Shows an image in a label and keeps the image as given, so that a resize scales afresh from it
 * and not from the last shown pixmap; free functions reach such an image through an object's
 * "picture" property.
 */
#include "platform/ui/PictureBox.h"

#include <QPixmap>
#include <QResizeEvent>
#include <QVariant>

namespace ui {

PictureBox::PictureBox(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PictureBox::setPicture(const QImage& image)
{
    picture_ = image;
    refresh();
}

void PictureBox::setStretch(bool on)
{
    stretch_ = on;
    setAlignment(on ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    refresh();
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (stretch_)
        refresh();
}

void PictureBox::refresh()
{
    if (picture_.isNull()) {
        clear();
        return;
    }
    QImage shown = picture_;
    // A control without area is skipped, as scaling to it gives no image; a 200x100 picture in a
    // 100x100 control becomes 100x50.
    if (stretch_ && width() > 0 && height() > 0)
        shown = picture_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(shown));
}

bool holdsPicture(const QObject* control)
{
    return control && control->metaObject()->indexOfProperty("picture") >= 0;
}

QImage pictureOf(const QObject* control)
{
    if (!holdsPicture(control))
        return QImage();
    return control->property("picture").value<QImage>();
}

bool setPictureOf(QObject* control, const QImage& image)
{
    // On an undeclared name setProperty would add a dynamic property, hence the test first.
    if (!holdsPicture(control))
        return false;
    return control->setProperty("picture", QVariant::fromValue(image));
}

} // namespace ui
