/*
 * Simulates a camera by painting colour-bar frames and by failing on request, so that users of
 * Camera can run without hardware. The constructor makes the object the current camera and the
 * destructor puts the earlier one back, so nested instances must end in reverse order of creation.
 * A start sets connected_ and current_, and the format and frame calls answer from these until a
 * stop sets connected_ to -1. The frame counter runs on across stops and changes of device.
 */
#include "platform/devices/CameraTestPattern.h"

#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QTimer>

namespace devices {

TestPatternCamera::TestPatternCamera(int count)
{
    for (int i = 0; i < count; ++i)
        names_ << QStringLiteral("Test Pattern Camera %1").arg(i);
    for (QSize s : {QSize(160, 120), QSize(320, 240), QSize(640, 480)})
        for (double fps : {15.0, 30.0})
            formats_ << CameraFormat{s, fps, QStringLiteral("RGB")};
    startFormat_ = CameraFormat{QSize(640, 480), 30.0, QStringLiteral("RGB")};
    previous_ = installCamera(this);
}

TestPatternCamera::~TestPatternCamera()
{
    installCamera(previous_);
}

void TestPatternCamera::setConnectFails(int device, bool fails)
{
    if (fails)
        failingDevices_.insert(device);
    else
        failingDevices_.remove(device);
}

QImage TestPatternCamera::pattern(QSize size, int device, int frameNumber)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    const int n = int(std::size(bars));
    for (int i = 0; i < n; ++i) {
        // Both edges come from the same formula, so neighbouring bars meet without gaps and the
        // last ends at the full width: at 160 wide the first runs from 0 to 22 and the last from
        // 137 to 160.
        const int x0 = size.width() * i / n;
        const int x1 = size.width() * (i + 1) / n;
        p.fillRect(x0, 0, x1 - x0, size.height() * 2 / 3, bars[i]);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(8, size.height() / 10));
    p.setFont(font);
    p.setPen(Qt::white);
    // The text gets the rows the bars leave, so rounding loses none: of 100 rows the bars take 66
    // and the text 34.
    const QRect lower(0, size.height() * 2 / 3, size.width(), size.height() - size.height() * 2 / 3);
    p.drawText(lower, Qt::AlignCenter,
               QStringLiteral("Device %1  Frame %2").arg(device).arg(frameNumber));
    p.end();
    return image;
}

QStringList TestPatternCamera::deviceNames()
{
    // At most ten names are offered. startDevice checks its index against this shortened list, so
    // index 10 is refused however many names are set.
    return names_.mid(0, 10);
}

bool TestPatternCamera::startDevice(int n)
{
    ++connectCalls_;
    if (startDelayMs_ > 0) {
        QEventLoop loop;
        QTimer::singleShot(startDelayMs_, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Tested after the wait, so names or failures changed while the nested loop ran still count.
    if (n < 0 || n >= deviceNames().size() || failingDevices_.contains(n)) {
        emit statusText(QStringLiteral("Could not start device %1").arg(n));
        return false;
    }
    connected_ = n;
    current_ = startFormat_;
    connectedHistory_ << n;
    emit statusText(QStringLiteral("Previewing: ") + names_.value(n));
    // This picture shows the counter as it stands; only frame() advances it.
    if (current_.hasSize())
        emit frameChanged(pattern(current_.size, n, frameCounter_));
    return true;
}

void TestPatternCamera::stopDevice()
{
    if (connected_ >= 0)
        emit statusText(QStringLiteral("Stopped: ") + names_.value(connected_));
    connected_ = -1;
}

std::optional<CameraCapabilities> TestPatternCamera::capabilities()
{
    if (connected_ < 0 || capsFail_)
        return std::nullopt;
    return caps_;
}

QList<CameraFormat> TestPatternCamera::formats()
{
    return connected_ >= 0 ? formats_ : QList<CameraFormat>();
}

std::optional<CameraFormat> TestPatternCamera::currentFormat()
{
    if (connected_ < 0 || formatReadFails_)
        return std::nullopt;
    return current_;
}

bool TestPatternCamera::setFormat(const CameraFormat& format)
{
    if (connected_ < 0 || formatSetFails_ || !formats_.contains(format))
        return false;
    current_ = format;
    emit frameChanged(pattern(current_.size, connected_, frameCounter_));
    return true;
}

QImage TestPatternCamera::frame()
{
    if (connected_ < 0 || frameFails_ || !current_.hasSize())
        return QImage();
    ++frameCounter_;
    QImage image = pattern(current_.size, connected_, frameCounter_);
    emit frameChanged(image);
    return image;
}

QWidget* TestPatternCamera::createPreview(QWidget* parent)
{
    return previewFails_ ? nullptr : Camera::createPreview(parent);
}

} // namespace devices
