/*
 * Ties camera windows to the one shared camera device, fits them to its video and stores the
 * preferred device number. A window makes its preview with CapCreate, then CamConnect opens a
 * device, updates the menu and fits the window; CapUnload, which the destructor also runs, undoes
 * this. Status texts travel over a single connection to the title of the one window held in
 * statusWindow.
 */
#include "Gantro/badges/mdlWyGTAppsCamUtils.h"
#include "Gantro/badges/frmCameraConfig.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/RuntimeError.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QMetaObject>

#include <cmath>
#include <memory>

namespace mdlWyGTAppsCamUtils {

namespace {

const QString kAppName = QStringLiteral("Gantlite");
const QString kSection = QStringLiteral("Camera");
const QString kKey = QStringLiteral("PreferredDevice");
constexpr qint32 kMachineHive = 1;

// A QPointer turns null when its window is destroyed, so a late status text finds no window and is
// dropped.
QPointer<CameraWindow> statusWindow;
QMetaObject::Connection statusConnection;

} // namespace

// ---- the camera window -------------------------------------------------------

CameraWindow::CameraWindow(QWidget* parent)
    : QDialog(parent)
{
    // The twips layouts are drawn for the platform's 8-point dialog font.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    // The camera windows open in the middle of the screen, whoever opens them.
    ui::setWindowStart(*this, ui::WindowStart::CentreScreen);
}

CameraWindow::~CameraWindow()
{
    CapUnload();
}

bool CameraWindow::CapCreate(const QString& windowName)
{
    QWidget* preview = devices::camera().createPreview(this);
    if (!preview)
        return false;
    preview->setObjectName(windowName);
    // The preview sits below clientTop() at a fixed starting size; CamFitWindow gives it the
    // video's size once a format is known.
    preview->setGeometry(0, clientTop(), kCapWndWidth, kCapWndHeight);
    preview->show();
    capWnd_ = preview;
    return true;
}

void CameraWindow::CapUnload()
{
    // The device is shared, so only a window with a preview or the status texts disconnects it. A
    // second call finds neither and leaves another window's session alone.
    if (capWnd_ || statusWindow == this) {
        CamStatusCallbackSet(false);
        devices::camera().disconnectDevice();
    }
    delete capWnd_.data();
    capWnd_ = nullptr;
    if (statusWindow == this)
        StatusWindowSet(nullptr);
}

// ---- services ------------------------------------------------------------------

QStringList CamDriverList()
{
    QStringList list;
    // Ten names at most, in line with the device numbers 0 to 9 that can be stored.
    for (const QString& name : devices::camera().deviceNames().mid(0, 10))
        if (!name.isEmpty())
            list << name;
    return list;
}

bool CamIsPresent()
{
    return !CamDriverList().isEmpty();
}

bool CamConnect(CameraWindow& window, int n, bool updateMenu)
{
    devices::Camera& cam = devices::camera();
    // Both checks come before the menu is touched, so a failed connection leaves its ticks as they
    // were.
    if (!cam.connectDevice(n))
        return false;
    const auto caps = cam.capabilities();
    if (!caps)
        return false;
    if (updateMenu) {
        const auto items = window.driverItems();
        for (int i = 0; i < items.size(); ++i)
            items.at(i)->setChecked(i == n);
        if (QAction* a = window.sourceItem())
            a->setEnabled(caps->hasSourceDialog);
        if (QAction* a = window.formatItem())
            a->setEnabled(caps->hasFormatDialog);
    }
    if (QWidget* w = window.CapWnd())
        w->show();
    // Fitting has to follow the connection, because the size comes from the camera's current
    // format.
    CamFitWindow(window);
    return true;
}

void CamFitWindow(CameraWindow& window)
{
    const devices::CameraFormat format = CamGetVideoFormat(window);
    if (format.hasSize()) {
        const QSize video = format.size;
        // A 640 x 480 video under a clientTop() of 20 makes the window 640 x 500. When
        // DoFormResize() says no, only the preview takes the video's size.
        if (window.DoFormResize())
            window.setFixedSize(video.width(), video.height() + window.clientTop());
        if (QWidget* w = window.CapWnd())
            w->resize(video);
    }
    window.Form_Resize();
}

qint32 CamStatusCallback(const QString& text)
{
    if (!text.isEmpty() && statusWindow)
        statusWindow->setWindowTitle(text);
    return 1;
}

bool CamStatusCallbackSet(bool on)
{
    // The old connection goes first, so switching on twice does not deliver each text twice.
    QObject::disconnect(statusConnection);
    statusConnection = {};
    if (on)
        statusConnection = QObject::connect(&devices::camera(), &devices::Camera::statusText,
                                            [](const QString& text) { CamStatusCallback(text); });
    return true;
}

CameraWindow* StatusWindow()
{
    return statusWindow.data();
}

void StatusWindowSet(CameraWindow* window)
{
    statusWindow = window;
}

devices::CameraFormat CamGetVideoFormat(CameraWindow&)
{
    // The camera's format is the same for whichever window asks. Without one, an empty format
    // comes back, which callers detect with hasSize().
    return devices::camera().currentFormat().value_or(devices::CameraFormat{});
}

bool CamSetDefaultFormat(CameraWindow& window)
{
    const devices::CameraFormat current = CamGetVideoFormat(window);
    if (!current.hasSize())
        return false;
    devices::Camera& cam = devices::camera();
    const devices::CameraFormat wanted = devices::nearestFormat(
        cam.formats(), QSize(kDefaultWidth, kDefaultHeight), kDefaultFramesPerSecond);
    // The camera is only asked to change when the nearest format differs from the current one. The
    // fit below runs even after a refusal.
    const bool ok = wanted.hasSize() && (wanted == current || cam.setFormat(wanted));
    CamFitWindow(window);
    return ok;
}

qint16 CamPreferredDeviceFromText(const QString& stored)
{
    bool ok = false;
    const double n = stored.trimmed().toDouble(&ok);
    // "3" gives 3, while "2.5", "12", "-1" and "abc" give 0. The range is checked before the cast,
    // so the value always fits a qint16.
    if (!ok || n != std::floor(n) || n < 0 || n > 9)
        return 0;
    return qint16(n);
}

qint16 CamPreferredDeviceGet()
{
    const RegistryUtils reg;
    return CamPreferredDeviceFromText(
        reg.GetREGSetting(vb::Value(kAppName), vb::Value(kSection), kKey, QStringLiteral("0"), kMachineHive));
}

void CamPreferredDeviceSet(qint32 n)
{
    // A number outside the range the reader accepts is ignored, and the stored one stays.
    if (n < 0 || n > 9)
        return;
    const RegistryUtils reg;
    reg.SetREGSetting(vb::Value(kAppName), vb::Value(kSection), kKey, QString::number(n), kMachineHive);
}

QString NoCameraText()
{
    return QStringLiteral("There are no camera devices connected to configure.");
}

void LaunchCameraConfig(QWidget* owner)
{
    try {
        // The camera is still starting for another window: nothing happens.
        if (devices::camera().connecting())
            return;
        if (!CamIsPresent()) {
            ui::MsgBox(NoCameraText(), ui::vbInformation);
            return;
        }
        // The pointer owns the form, so it is freed when the dialog closes and also when Form_Load
        // throws.
        std::unique_ptr<frmCameraConfig> form(new frmCameraConfig(owner));
        form->Form_Load();
        ui::modalDialog(ui::ModalDialogRequest{form.get()});
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("LaunchCameraConfig"));
    } catch (const std::exception& e) {
        // Other standard exceptions are reported as runtime error 5 with their own text, so they
        // do not reach the caller.
        mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(5, QString::fromUtf8(e.what())),
                                        QStringLiteral("LaunchCameraConfig"));
    }
}

} // namespace mdlWyGTAppsCamUtils
