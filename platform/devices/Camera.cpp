/*
 * Chooses the closest video format, guards a camera's connect and disconnect, paints its frames
 * and holds the process-wide choice of camera. A connect calls the derived class's stopDevice and
 * then startDevice, while two flags hold back requests that arrive through a nested event loop.
 * Frames reach the preview through the frameChanged signal. The flags and the installed pointer
 * are plain variables without a lock, so calls must come from one thread.
 */
#include "platform/devices/Camera.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>
#include <limits>

namespace devices {

CameraFormat nearestFormat(const QList<CameraFormat>& formats, QSize size, double framesPerSecond)
{
    // The size first: a frame of the wanted size at a poor rate suits a badge
    // picture better than a smooth frame of the wrong shape.
    const qint64 wanted = qint64(size.width()) * size.height();
    qint64 bestArea = std::numeric_limits<qint64>::max();
    qint64 bestWidth = std::numeric_limits<qint64>::max();
    QSize best;
    for (const CameraFormat& f : formats) {
        const qint64 area = std::llabs(qint64(f.size.width()) * f.size.height() - wanted);
        const qint64 width = std::llabs(qint64(f.size.width()) - size.width());
        // For 160 x 120 (19200 pixels), 176 x 144 is 6144 pixels off and 320 x 240 is 57600 off,
        // so the first wins. 120 x 160 matches the area exactly, but is 40 off in width and loses
        // to a true 160 x 120.
        if (area < bestArea || (area == bestArea && width < bestWidth)) {
            bestArea = area;
            bestWidth = width;
            best = f.size;
        }
    }
    CameraFormat chosen;
    double bestRate = std::numeric_limits<double>::max();
    for (const CameraFormat& f : formats) {
        if (f.size != best)
            continue;
        const double rate = std::fabs(f.framesPerSecond - framesPerSecond);
        if (rate < bestRate) {
            bestRate = rate;
            chosen = f;
        }
    }
    return chosen;
}

QString formatText(const CameraFormat& format)
{
    QString text = QStringLiteral("%1 x %2").arg(format.size.width()).arg(format.size.height());
    if (format.framesPerSecond > 0)
        text += QStringLiteral(", %1 frames a second").arg(format.framesPerSecond, 0, 'g', 4);
    if (!format.pixelFormat.isEmpty())
        text += QStringLiteral(" (%1)").arg(format.pixelFormat);
    return text;
}

Camera::~Camera() = default;

bool Camera::connectDevice(int n)
{
    if (connecting_)
        return false;
    connecting_ = true;
    disconnectWaiting_ = false;
    stopDevice();
    bool connected = startDevice(n);
    connecting_ = false;
    // A disconnect asked for while startDevice waited has only set this flag. It is carried out
    // here, so even a device that started is reported as not connected.
    if (disconnectWaiting_) {
        disconnectWaiting_ = false;
        stopDevice();
        connected = false;
    }
    return connected;
}

void Camera::disconnectDevice()
{
    if (connecting_) {
        disconnectWaiting_ = true;
        return;
    }
    stopDevice();
}

QWidget* Camera::createPreview(QWidget* parent)
{
    return new CameraPreview(*this, parent);
}

CameraPreview::CameraPreview(Camera& camera, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CameraPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&camera, &Camera::frameChanged, this, [this](const QImage& image) {
        frame_ = image;
        update();
    });
}

void CameraPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // WA_OpaquePaintEvent promises Qt that every pixel is painted here, so the fill is needed
    // while there is no frame.
    p.fillRect(rect(), Qt::black);
    if (!frame_.isNull())
        p.drawImage(rect(), frame_);
}

namespace {
Camera* installed = nullptr;
} // namespace

Camera& camera()
{
    // An installed camera keeps this call from creating the QtMultimedia one.
    return installed ? *installed : *qtMultimediaCamera();
}

Camera* installCamera(Camera* camera)
{
    Camera* previous = installed;
    installed = camera;
    return previous;
}

} // namespace devices
