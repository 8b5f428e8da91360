#pragma once
// The snapshot dialog: the live video of the preferred device, a Capture
// button that takes the current frame into the image beside it, OK and
// Cancel. LaunchImageCapture hands the taken frame to the caller's picture
// control.

#include "Gantro/badges/mdlWyGTAppsCamUtils.h"

#include <QImage>

class QPushButton;

namespace ui {
class PictureBox;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlWyGTAppsCamUtils {

class frmCameraCapture : public CameraWindow {
    Q_OBJECT
public:
    explicit frmCameraCapture(QWidget* parent = nullptr);
    ~frmCameraCapture() override;

    // The load: status window, capture window, preferred device, default
    // format, the controls fitted to the video.
    void Form_Load();

    bool Cancelled() const { return cancelled_; }
    bool HasCaptureImage() const { return hasCaptureImage_; }
    // The taken frame when HasCaptureImage (a null image after a failed
    // first capture), else a null image.
    QImage CaptureImage() const;

    bool DoFormResize() const override { return false; }
    void Form_Resize() override;

    QPushButton* cmdCapture() const { return cmdCapture_; }
    ui::PictureBox* imgCapture() const { return imgCapture_; }
    WySolvaneUIGizmos10::ActionStrip* strip() const { return strip_; }

    void cmdCapture_Click();
    void OKClicked();
    void CancelClicked();

public slots:
    // Escape and any other reject: as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitControlsToVideo();

    QPushButton* cmdCapture_ = nullptr;
    ui::PictureBox* imgCapture_ = nullptr;
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
    bool cancelled_ = false;
    bool hasCaptureImage_ = false;
};

// Takes a snapshot for target (a control with the "picture" property): no
// device gives the box and no dialog; the picture is set only when the
// operator took one and left by OK. While the camera is still starting for
// an earlier request (devices::Camera::connecting) it does nothing.
void LaunchImageCapture(QWidget* owner, QObject* target);

} // namespace mdlWyGTAppsCamUtils
