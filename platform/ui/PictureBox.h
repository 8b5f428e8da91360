#pragma once
// A picture-bearing control: our stand-in for the platform's image and
// picture boxes. Its Picture is a QImage; a null image is "no picture" (the
// platform's picture with handle 0). The procedures that move pictures in
// and out of controls reach it through the Qt property "picture", so any
// control that declares that property (a badge layout's picture field, say)
// is served alike.

#include <QImage>
#include <QLabel>

namespace ui {

class PictureBox : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QImage picture READ picture WRITE setPicture)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
public:
    explicit PictureBox(QWidget* parent = nullptr);

    QImage picture() const { return picture_; }
    void setPicture(const QImage& image);
    // The platform's picture handle test: a picture is there.
    bool hasPicture() const { return !picture_.isNull(); }

    // Stretch on: the picture is scaled to the control, keeping its shape.
    // Off: shown at its own size from the top-left corner.
    bool stretch() const { return stretch_; }
    void setStretch(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QImage picture_;
    bool stretch_ = false;
};

// The Picture of any control that declares the "picture" property; a null
// image when it has none or declares no such property.
QImage pictureOf(const QObject* control);
// Sets it; false when the control declares no "picture" property.
bool setPictureOf(QObject* control, const QImage& image);
// True when the control declares the "picture" property.
bool holdsPicture(const QObject* control);

} // namespace ui
