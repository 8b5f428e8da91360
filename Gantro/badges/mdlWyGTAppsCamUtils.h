#pragma once
// The camera services shared by the two camera windows (the configuration
// window and the snapshot dialog): the device list and presence, connecting
// a device, fitting a window round the video, the status texts, the default
// video format, the preferred device setting and the configuration
// window's launcher. The camera itself is reached through the camera seam
// (platform/devices/Camera.h).

#include "platform/devices/Camera.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;

namespace mdlWyGTAppsCamUtils {

// The size of the live video before a format is chosen, in pixels.
constexpr int kCapWndWidth = 160;
constexpr int kCapWndHeight = 120;
// The default format: the one nearest 160 x 120 at the rate nearest 15
// frames a second (a frame every 66 ms).
constexpr int kDefaultWidth = 160;
constexpr int kDefaultHeight = 120;
constexpr double kDefaultFramesPerSecond = 1000.0 / 66.0;

// A window that hosts a live video (the capture window): the members the
// services use. The video sits at the top-left corner of the client area
// (under the menu bar when the window has one).
class CameraWindow : public QDialog {
    Q_OBJECT
public:
    explicit CameraWindow(QWidget* parent = nullptr);
    ~CameraWindow() override;

    // The capture window (the live video), nullptr when there is none.
    QWidget* CapWnd() const { return capWnd_.data(); }
    // True: the window is sized round the video.
    virtual bool DoFormResize() const = 0;
    // Places the controls after the video changed size.
    virtual void Form_Resize() = 0;
    // The top of the client area (below the menu bar), in pixels.
    virtual int clientTop() const { return 0; }
    // The driver menu's items and the format and source items, for the
    // window that has them.
    virtual QList<QAction*> driverItems() const { return {}; }
    virtual QAction* formatItem() const { return nullptr; }
    virtual QAction* sourceItem() const { return nullptr; }

protected:
    // Creates the capture window, a visible child at the top-left corner
    // of the client area, 160 x 120 pixels; false when it cannot be made.
    bool CapCreate(const QString& windowName);
    // The unload: status texts off, the device disconnected, the capture
    // window destroyed, the status window registration cleared.
    void CapUnload();

private:
    QPointer<QWidget> capWnd_;
};

// The descriptions of the devices found, in the system's order (at most
// ten); empty when none.
QStringList CamDriverList();
// True when there is at least one device.
bool CamIsPresent();
// Connects device n for the window: false when it does not connect or its
// capabilities cannot be read. With updateMenu the window's driver menu
// checks item n alone and the format and source items follow what the
// device offers. Then the preview runs and the window is fitted.
bool CamConnect(CameraWindow& window, int n, bool updateMenu);
// Sizes the window round the video (when it asks for that) and the capture
// window to the video, then calls its Form_Resize. A format that cannot
// be read, or has no size, fits nothing; Form_Resize is called in any case.
void CamFitWindow(CameraWindow& window);
// Status texts: the registered status window's caption becomes the text
// (an empty text changes nothing). Always 1.
qint32 CamStatusCallback(const QString& text);
// Turns the delivery of the camera's status texts to CamStatusCallback on
// or off; true when done.
bool CamStatusCallbackSet(bool on);
// The window registered for status texts (nullptr when none).
CameraWindow* StatusWindow();
void StatusWindowSet(CameraWindow* window);
// The format in use; a format without size when it cannot be read.
devices::CameraFormat CamGetVideoFormat(CameraWindow& window);
// Sets the default format when the current one has a size; false (and
// nothing changed) otherwise or when the device refuses it. Fits the
// window after a change.
bool CamSetDefaultFormat(CameraWindow& window);
// The preferred device: the stored number from 0 to 9, else 0.
qint16 CamPreferredDeviceGet();
// Stores n when it is from 0 to 9; any other value is not stored.
void CamPreferredDeviceSet(qint32 n);
// Turns the stored text into the device number (0 for anything that is
// not a whole number from 0 to 9).
qint16 CamPreferredDeviceFromText(const QString& stored);

// The configuration window, modal over owner (may be nullptr); with no
// device the box "There are no camera devices connected to configure."
// and no window. While the camera is still starting for another window it
// does nothing.
void LaunchCameraConfig(QWidget* owner);

// The box shown when there is no device to configure or to take a
// picture with.
QString NoCameraText();

} // namespace mdlWyGTAppsCamUtils
