/*
 * Runs a modal dialog that turns one live camera frame into a picture for the caller.
 * LaunchImageCapture builds the dialog, calls Form_Load by hand before the modal loop, and reads
 * the outcome from the form once the loop ends. In between, the handlers pass results on through
 * cancelled_, hasCaptureImage_ and the picture box, which is where the taken frame is kept.
 * Form_Resize is the common layout step, run from the constructor, from resize events, from the
 * strip's signal and after the video size is known.
 */
#include "Gantro/badges/frmCameraCapture.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"

#include <QCloseEvent>
#include <QPushButton>

#include <memory>

namespace mdlWyGTAppsCamUtils {

using WySolvaneUIGizmos10::ActionStrip;

frmCameraCapture::frmCameraCapture(QWidget* parent)
    : CameraWindow(parent)
{
    setObjectName(QStringLiteral("frmCameraCapture"));
    setWindowTitle(QStringLiteral("Gantrel - Image Capture"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // Twips are 1/1440 inch, so at 96 dpi 15 of them make a pixel and 6555 by 2535 becomes 437 by
    // 169 pixels.
    setFixedSize(ui::twipsToPixelsX(6555), ui::twipsToPixelsY(2535));

    cmdCapture_ = new QPushButton(QStringLiteral(">> Capture >>"), this);
    cmdCapture_->setObjectName(QStringLiteral("cmdCapture"));
    cmdCapture_->setGeometry(ui::twipsToPixels(2565, 945, 1275, 465));
    // Stays disabled until Form_Load has found a camera.
    cmdCapture_->setEnabled(false);
    connect(cmdCapture_, &QPushButton::clicked, this, [this] { cmdCapture_Click(); });

    imgCapture_ = new ui::PictureBox(this);
    imgCapture_->setObjectName(QStringLiteral("imgCapture"));
    imgCapture_->setGeometry(ui::twipsToPixels(4005, 0, 2490, 1905));
    imgCapture_->setStretch(true);
    imgCapture_->setFrameShape(QFrame::Box);
    imgCapture_->setEnabled(false);

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip1"));
    strip_->ReadProperties(WySolvaneUIGizmos10::PropertyBag());
    connect(strip_, &ActionStrip::OKClicked, this, &frmCameraCapture::OKClicked);
    connect(strip_, &ActionStrip::CancelClicked, this, &frmCameraCapture::CancelClicked);
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { Form_Resize(); });
    Form_Resize();
}

frmCameraCapture::~frmCameraCapture()
{
    // The form's owner destroys it on each way out, an exception included, so the exit handlers
    // need not unload the capture themselves.
    CapUnload();
}

QImage frmCameraCapture::CaptureImage() const
{
    return hasCaptureImage_ ? imgCapture_->picture() : QImage();
}

void frmCameraCapture::Form_Load()
{
    StatusWindowSet(this);
    if (!CamIsPresent()) {
        ui::MsgBox(QStringLiteral("No camera hardware detected"), ui::vbCritical);
        // Returning early does not stop the dialog: LaunchImageCapture shows it all the same, just
        // without video.
        return;
    }
    cmdCapture_->setEnabled(true);
    if (!CapCreate(QStringLiteral("Gantlite - Image Capture"))) {
        ui::MsgBox(QStringLiteral("ERROR: Could not create preview window"), ui::vbCritical);
        return;
    }
    // The order matters: a format can be set only on a connected device, and FitControlsToVideo
    // reads back the format that is then in force.
    if (CamConnect(*this, CamPreferredDeviceGet(), false)) {
        CamSetDefaultFormat(*this);
        CamStatusCallbackSet(true);
        FitControlsToVideo();
    } else {
        ui::MsgBox(QStringLiteral("ERROR: Could not connect to camera driver"), ui::vbInformation);
    }
}

void frmCameraCapture::FitControlsToVideo()
{
    const devices::CameraFormat format = CamGetVideoFormat(*this);
    if (!format.hasSize())
        return;
    // Pixels throughout: the video is shown at its pixel size.
    const int w = format.size.width();
    const int h = format.size.height();
    const int left = cmdCapture_->x();
    // The video starts at x 0, so one wider than the button's left edge would run under it. At 96
    // dpi the button is at 171: a 640 by 480 video gives d = 469, moves the button to 640 and the
    // image from 267 to 736, and makes the window 906 by 480. A second call finds w equal to left
    // and shifts nothing.
    if (w > left) {
        const int d = w - left;
        cmdCapture_->move(cmdCapture_->x() + d, cmdCapture_->y());
        imgCapture_->move(imgCapture_->x() + d, imgCapture_->y());
        int height = this->height();
        if (h > height)
            height = h;
        setFixedSize(width() + d, height);
    }
    // Called directly because a video that needs no wider window causes no resize event, yet still
    // has to be put in place.
    Form_Resize();
}

void frmCameraCapture::cmdCapture_Click()
{
    // The frame is taken in memory at the format's size.
    const QImage frame = devices::camera().frame();
    if (frame.isNull())
        ui::MsgBox(QStringLiteral("Problem capturing image"), ui::vbInformation);
    else
        imgCapture_->setPicture(frame);
    hasCaptureImage_ = true;
    imgCapture_->setEnabled(true);
    strip_->setOKEnabled(true);
}

void frmCameraCapture::OKClicked()
{
    cancelled_ = false;
    hide();
    done(QDialog::Accepted);
}

void frmCameraCapture::CancelClicked()
{
    cancelled_ = true;
    done(QDialog::Rejected);
}

void frmCameraCapture::reject()
{
    // done() does not call reject(), so going through CancelClicked cannot recurse.
    CancelClicked();
}

void frmCameraCapture::closeEvent(QCloseEvent* event)
{
    // A spontaneous event comes from the window system, such as the title bar's close button. It
    // is ignored because CancelClicked ends the dialog through done(); a close requested by code
    // goes to the base class.
    if (event->spontaneous()) {
        event->ignore();
        CancelClicked();
        return;
    }
    CameraWindow::closeEvent(event);
}

void frmCameraCapture::Form_Resize()
{
    // Both guards are needed: this also runs before a capture window exists and may run before the
    // strip is made.
    if (QWidget* w = CapWnd())
        w->move(0, clientTop());
    if (strip_)
        mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_);
}

void frmCameraCapture::resizeEvent(QResizeEvent* event)
{
    CameraWindow::resizeEvent(event);
    Form_Resize();
}

void LaunchImageCapture(QWidget* owner, QObject* target)
{
    try {
        // A click while the camera is still starting for an earlier one
        // does nothing.
        if (devices::camera().connecting())
            return;
        if (!CamIsPresent()) {
            ui::MsgBox(NoCameraText(), ui::vbInformation);
            return;
        }
        // The form must outlive the modal loop, since its flags and picture are read afterwards.
        std::unique_ptr<frmCameraCapture> form(new frmCameraCapture(owner));
        form->Form_Load();
        ui::modalDialog(ui::ModalDialogRequest{form.get()});
        if (!form->Cancelled() && form->HasCaptureImage())
            ui::setPictureOf(target, form->CaptureImage());
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("LaunchImageCapture"));
    } catch (const std::exception& e) {
        // Other standard exceptions are wrapped as runtime error 5, so both handlers report in the
        // same way.
        mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(5, QString::fromUtf8(e.what())),
                                        QStringLiteral("LaunchImageCapture"));
    }
}

} // namespace mdlWyGTAppsCamUtils
