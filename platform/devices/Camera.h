#pragma once
// The camera seam: the one way the system reaches a webcam. A Camera lists
// the video devices of the machine (at most ten, numbered from 0 by their
// place in the system's list), connects one, reports what it can do, reads
// and sets its format, makes a live preview widget and hands out the latest
// frame as a QImage. Status texts (errors, starting, stopping) come as a
// signal. One camera is installed per process, as the printer seam's
// handler is: the programs use the QtMultimedia one, tests install a
// TestPatternCamera (CameraTestPattern.h); nothing fakes QtMultimedia.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPaintEvent;

namespace devices {

// A video format: the frame size in pixels and the frame rate.
struct CameraFormat {
    QSize size;
    double framesPerSecond = 0;
    QString pixelFormat; // a short name for the format list ("YUYV", "MJPEG", ...)

    bool hasSize() const { return size.width() > 0 && size.height() > 0; }
    bool operator==(const CameraFormat& o) const
    {
        return size == o.size && qFuzzyCompare(framesPerSecond + 1, o.framesPerSecond + 1) && pixelFormat == o.pixelFormat;
    }
};

// What the connected device can offer the operator: a list of formats to
// choose from, and a source dialog of its own (none on Linux).
struct CameraCapabilities {
    bool hasFormatDialog = false;
    bool hasSourceDialog = false;
};

// The format of the list nearest to the size (by the difference in pixel
// count, then in width), among those the rate nearest to framesPerSecond;
// the first of equals. An empty list gives a format without size.
CameraFormat nearestFormat(const QList<CameraFormat>& formats, QSize size, double framesPerSecond);

// "160 x 120, 15 frames a second (YUYV)".
QString formatText(const CameraFormat& format);

// The camera: the devices, and at most one connection at a time (the camera
// windows are modal, so one window at a time uses it).
//
// A connect waits for the device to start in a nested event loop, during
// which the operator's clicks are still handled. So a connect refuses to
// start while another is in progress (callers ask connecting() first and then
// do nothing, as if the click had not come), and a disconnect asked meanwhile
// waits for that connect: it is carried out as soon as the connect ends,
// which then answers false. Implementations start and stop the device in
// startDevice and stopDevice, which this class never runs re-entrantly.
class Camera : public QObject {
    Q_OBJECT
public:
    ~Camera() override;

    // The descriptions of the devices found, in the system's order, at most ten.
    virtual QStringList deviceNames() = 0;
    // Connects device n (dropping an earlier connection); true when it runs
    // without error within a bounded wait. False at once, changing nothing,
    // while another connect is in progress.
    bool connectDevice(int n);
    // Drops the connection; during a connect, once that connect has ended.
    void disconnectDevice();
    // True while a connect waits for its device.
    bool connecting() const { return connecting_; }
    virtual bool isConnected() const = 0;
    // The connected device's number, -1 when none.
    virtual int connectedDevice() const = 0;
    // What the connected device offers; nullopt when it cannot be read
    // (nothing connected).
    virtual std::optional<CameraCapabilities> capabilities() = 0;
    // The connected device's formats (empty when none or not connected).
    virtual QList<CameraFormat> formats() = 0;
    // The format in use; nullopt when it cannot be read.
    virtual std::optional<CameraFormat> currentFormat() = 0;
    // Switches the connected device to one of its formats; false when refused.
    virtual bool setFormat(const CameraFormat& format) = 0;
    // The latest frame at the format's size; a null image when none can be had.
    virtual QImage frame() = 0;
    // A live view of the connection, a child of parent; nullptr when it
    // cannot be made. The widget lives until its parent deletes it.
    virtual QWidget* createPreview(QWidget* parent);

private:
    bool connecting_ = false;
    bool disconnectWaiting_ = false;

protected:
    // Starts device n (no device is connected when it is called); true when
    // it runs. It may wait in a nested event loop.
    virtual bool startDevice(int n) = 0;
    // Stops the connected device, if any.
    virtual void stopDevice() = 0;

signals:
    // A text to show the operator: an error, the device starting or stopping.
    void statusText(const QString& text);
    // A new frame arrived (the preview paints it).
    void frameChanged(const QImage& frame);
};

// A widget that paints the latest frame of a camera, scaled to its size.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    CameraPreview(Camera& camera, QWidget* parent);
    QImage shownFrame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
};

// The camera in use: the one installed last, else the QtMultimedia one.
Camera& camera();
// Installs a camera (nullptr: the QtMultimedia one again); returns the
// previous one (nullptr when that was the QtMultimedia one). The caller
// keeps ownership.
Camera* installCamera(Camera* camera);

// The QtMultimedia camera: QMediaDevices' video inputs, QCamera with a
// capture session and a video sink that keeps the last frame.
Camera* qtMultimediaCamera();

} // namespace devices
