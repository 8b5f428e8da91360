// The QtMultimedia camera: the programs' Camera.

#include "platform/devices/Camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <memory>

namespace devices {

namespace {

// How long a device may take to start before it counts as not connected.
constexpr int kConnectWaitMs = 5000;
// Bounds both the list and the numbers startDevice accepts, so 0 to 9 mean the same devices in
// each.
constexpr int kMaxDevices = 10;

// The name is shown by formatText and also compared in setFormat. An unlisted pixel format gives
// an empty name, which formatText leaves out.
QString pixelFormatName(QVideoFrameFormat::PixelFormat f)
{
    switch (f) {
    case QVideoFrameFormat::Format_YUYV: return QStringLiteral("YUYV");
    case QVideoFrameFormat::Format_UYVY: return QStringLiteral("UYVY");
    case QVideoFrameFormat::Format_Jpeg: return QStringLiteral("MJPEG");
    case QVideoFrameFormat::Format_NV12: return QStringLiteral("NV12");
    case QVideoFrameFormat::Format_YUV420P: return QStringLiteral("YUV420");
    case QVideoFrameFormat::Format_RGBX8888:
    case QVideoFrameFormat::Format_XRGB8888:
    case QVideoFrameFormat::Format_BGRX8888:
    case QVideoFrameFormat::Format_XBGR8888: return QStringLiteral("RGB");
    default: return QString();
    }
}

CameraFormat toFormat(const QCameraFormat& f)
{
    return CameraFormat{f.resolution(), double(f.maxFrameRate()), pixelFormatName(f.pixelFormat())};
}

class QtMultimediaCamera : public Camera {
public:
    ~QtMultimediaCamera() override { stopDevice(); }

    QStringList deviceNames() override
    {
        QStringList names;
        const auto inputs = QMediaDevices::videoInputs();
        for (int i = 0; i < inputs.size() && i < kMaxDevices; ++i)
            names << inputs.at(i).description();
        return names;
    }

protected:
    bool startDevice(int n) override
    {
        const auto inputs = QMediaDevices::videoInputs();
        if (n < 0 || n >= inputs.size() || n >= kMaxDevices)
            return false;
        device_ = inputs.at(n);
        camera_ = std::make_unique<QCamera>(device_);
        session_ = std::make_unique<QMediaCaptureSession>();
        sink_ = std::make_unique<QVideoSink>();
        session_->setCamera(camera_.get());
        session_->setVideoSink(sink_.get());
        // Keeps the frame for frame() and currentFormat(), and passes it on as an image to whoever
        // listens, such as the preview.
        QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            last_ = frame;
            emit frameChanged(frame.toImage());
        });
        QObject::connect(camera_.get(), &QCamera::errorOccurred, this,
                         [this](QCamera::Error, const QString& text) { emit statusText(text); });
        QObject::connect(camera_.get(), &QCamera::activeChanged, this, [this](bool active) {
            emit statusText(active ? QStringLiteral("Previewing: ") + device_.description()
                                   : QStringLiteral("Stopped: ") + device_.description());
        });

        // Started, and running without error for the bounded wait's span
        // (or until it reports active).
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(camera_.get(), &QCamera::activeChanged, &loop, &QEventLoop::quit);
        QObject::connect(camera_.get(), &QCamera::errorOccurred, &loop, &QEventLoop::quit);
        camera_->start();
        // A quit() that comes before exec() has no effect on the loop. If start() has already made
        // the camera active or failed, entering the loop would wait out the whole 5000 ms, so the
        // state is tested first.
        if (!camera_->isActive() && camera_->error() == QCamera::NoError) {
            // No other connect or disconnect runs meanwhile (Camera sees to
            // that), so the camera is still ours when the loop ends.
            timer.start(kConnectWaitMs);
            loop.exec();
        }
        // A timeout ends the loop just as a signal does, so the camera's state decides the result,
        // not the reason the loop ended.
        if (!camera_ || !camera_->isActive() || camera_->error() != QCamera::NoError) {
            stopDevice();
            return false;
        }
        // Set only on success: during the wait connectedDevice() still answers -1.
        number_ = n;
        return true;
    }

    // Also runs when nothing is connected, and can run twice in a row when a start fails with a
    // disconnect waiting, hence the null tests. The session only points to the camera and the
    // sink, so it is detached and destroyed before them.
    void stopDevice() override
    {
        if (camera_)
            camera_->stop();
        if (session_)
            session_->setVideoSink(nullptr);
        session_.reset();
        camera_.reset();
        sink_.reset();
        // Otherwise currentFormat() could report the previous device's frame size after the next
        // connect.
        last_ = QVideoFrame();
        number_ = -1;
    }

public:
    bool isConnected() const override { return camera_ && camera_->isActive(); }
    int connectedDevice() const override { return number_; }

    std::optional<CameraCapabilities> capabilities() override
    {
        // device_ keeps its value after a stop, so camera_ is what tells whether a device is
        // connected.
        if (!camera_)
            return std::nullopt;
        // The format list is ours; Linux has no device source dialog.
        return CameraCapabilities{!device_.videoFormats().isEmpty(), false};
    }

    QList<CameraFormat> formats() override
    {
        QList<CameraFormat> list;
        if (!camera_)
            return list;
        for (const QCameraFormat& f : device_.videoFormats())
            list << toFormat(f);
        return list;
    }

    std::optional<CameraFormat> currentFormat() override
    {
        if (!camera_)
            return std::nullopt;
        const QCameraFormat f = camera_->cameraFormat();
        if (!f.isNull())
            return toFormat(f);
        // With no format set on the camera, the size of the last frame stands in, with rate 0 and
        // no pixel format; formatText then shows the size alone, such as "640 x 480".
        if (last_.isValid())
            return CameraFormat{last_.size(), 0, QString()};
        return std::nullopt;
    }

    bool setFormat(const CameraFormat& format) override
    {
        if (!camera_)
            return false;
        // A CameraFormat does not hold the QCameraFormat it came from, so the device's list is
        // converted again and searched for an equal entry. The first match is used; true means
        // that it was handed to the camera.
        for (const QCameraFormat& f : device_.videoFormats()) {
            if (toFormat(f) == format) {
                camera_->setCameraFormat(f);
                return true;
            }
        }
        return false;
    }

    QImage frame() override
    {
        if (!camera_ || !last_.isValid())
            return QImage();
        QImage image = last_.toImage();
        const auto f = currentFormat();
        // A device may deliver frames of another size than its format states. With a 160 x 120
        // format, a 640 x 480 frame is scaled down to 160 x 120; the proportions are not kept when
        // the two shapes differ.
        if (!image.isNull() && f && f->hasSize() && image.size() != f->size)
            image = image.scaled(f->size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }

private:
    QCameraDevice device_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    // The latest frame of the current connection, invalid until the first one arrives.
    QVideoFrame last_;
    int number_ = -1;
};

} // namespace

Camera* qtMultimediaCamera()
{
    // The QPointer turns null when the application deletes the camera, so a later call makes a new
    // one instead of returning a dangling pointer.
    static QPointer<QtMultimediaCamera> instance;
    if (!instance) {
        instance = new QtMultimediaCamera;
        // Owned by the application when there is one, so that it goes
        // before the multimedia back end shuts down.
        if (QCoreApplication::instance())
            instance->setParent(QCoreApplication::instance());
    }
    return instance.data();
}

} // namespace devices
