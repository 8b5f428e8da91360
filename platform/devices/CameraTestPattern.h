#pragma once
// A camera of our own for tests and demonstrations: generated frames (colour
// bars, the device number and a frame counter) at the chosen format's size.
// The number of devices, their names, their formats and capabilities, and
// each failure (connecting a device, reading the capabilities or the
// format, the preview, a frame) can be set. It installs itself for its
// lifetime and puts the previous camera back.

#include "platform/devices/Camera.h"

#include <QSet>

namespace devices {

class TestPatternCamera : public Camera {
    Q_OBJECT
public:
    // count devices named "Test Pattern Camera 0", "... 1", ...; each offers
    // 160 x 120, 320 x 240 and 640 x 480 at 15 and 30 frames a second and
    // starts at 640 x 480, 30 a second.
    explicit TestPatternCamera(int count = 1);
    ~TestPatternCamera() override;
    TestPatternCamera(const TestPatternCamera&) = delete;
    TestPatternCamera& operator=(const TestPatternCamera&) = delete;

    // ---- what the test sets ----
    void setDeviceNames(const QStringList& names) { names_ = names; }
    void setFormats(const QList<CameraFormat>& formats) { formats_ = formats; }
    // The format a device starts with on connecting (a size of 0 x 0 makes a
    // device whose format has no size).
    void setStartFormat(const CameraFormat& format) { startFormat_ = format; }
    void setCapabilities(const CameraCapabilities& caps) { caps_ = caps; }
    void setConnectFails(int device, bool fails = true);
    void setCapabilitiesFail(bool fail) { capsFail_ = fail; }
    void setFormatReadFails(bool fail) { formatReadFails_ = fail; }
    void setFormatSetFails(bool fail) { formatSetFails_ = fail; }
    void setPreviewFails(bool fail) { previewFails_ = fail; }
    void setFrameFails(bool fail) { frameFails_ = fail; }
    // A device that takes this long to start: the connect waits for it in a
    // nested event loop, as a real camera's does (0: it starts at once).
    void setStartDelay(int milliseconds) { startDelayMs_ = milliseconds; }

    // ---- what the test reads ----
    // Devices asked to start (a connect refused while another is in
    // progress starts none).
    int connectCalls() const { return connectCalls_; }
    QList<int> connectedDevices() const { return connectedHistory_; }
    int framesTaken() const { return frameCounter_; }
    // Sends a status text as the device would.
    void reportStatus(const QString& text) { emit statusText(text); }

    // The pattern itself: bars, "Device n", "Frame k" at size.
    static QImage pattern(QSize size, int device, int frameNumber);

    // ---- Camera ----
    QStringList deviceNames() override;
    bool isConnected() const override { return connected_ >= 0; }
    int connectedDevice() const override { return connected_; }
    std::optional<CameraCapabilities> capabilities() override;
    QList<CameraFormat> formats() override;
    std::optional<CameraFormat> currentFormat() override;
    bool setFormat(const CameraFormat& format) override;
    QImage frame() override;
    QWidget* createPreview(QWidget* parent) override;

protected:
    bool startDevice(int n) override;
    void stopDevice() override;

private:
    Camera* previous_ = nullptr;
    QStringList names_;
    QList<CameraFormat> formats_;
    CameraFormat startFormat_;
    CameraFormat current_;
    CameraCapabilities caps_{true, false};
    QSet<int> failingDevices_;
    bool capsFail_ = false;
    bool formatReadFails_ = false;
    bool formatSetFails_ = false;
    bool previewFails_ = false;
    bool frameFails_ = false;
    int connected_ = -1;
    int connectCalls_ = 0;
    QList<int> connectedHistory_;
    int frameCounter_ = 0;
    int startDelayMs_ = 0;
};

} // namespace devices
