/*
 * Lets the operator watch a camera, switch between the devices found and pick a video format. The
 * constructor builds the menus with a disabled placeholder, then Form_Load fills in the drivers
 * and connects the preferred device; it has to be called separately, after construction. From then
 * on the menu handlers act on the shared devices::camera(), and the check marks are set from the
 * device it reports as connected. The format dialog touches no camera itself: mnuFormat_Click
 * feeds it the list, reads the choice back and applies it.
 */
#include "Gantro/badges/frmCameraConfig.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace mdlWyGTAppsCamUtils {

frmCameraConfig::frmCameraConfig(QWidget* parent)
    : CameraWindow(parent)
{
    setObjectName(QStringLiteral("frmCameraConfig"));
    setWindowTitle(QStringLiteral("Gantrel - Camera Configuration"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ui::twipsToPixelsX(4965), ui::twipsToPixelsY(2685));

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    // Keeps the bar inside the window on every platform, since clientTop() takes its height as the
    // top edge of the video.
    menuBar_->setNativeMenuBar(false);
    QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFileTop"));
    mnuClose_ = file->addAction(QStringLiteral("&Close"));
    mnuClose_->setObjectName(QStringLiteral("mnuFile(0)"));
    mnuClose_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(mnuClose_, &QAction::triggered, this, [this] { mnuFile_Click(); });

    mnuOptions_ = menuBar_->addMenu(QStringLiteral("&Options"));
    mnuOptions_->setObjectName(QStringLiteral("mnuOptions"));
    mnuFormat_ = mnuOptions_->addAction(QStringLiteral("&Format..."));
    mnuFormat_->setObjectName(QStringLiteral("mnuFormat"));
    mnuFormat_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Starts disabled, and nothing in this class enables it; code outside reaches the item through
    // formatItem().
    mnuFormat_->setEnabled(false);
    connect(mnuFormat_, &QAction::triggered, this, [this] { mnuFormat_Click(); });
    mnuSource_ = mnuOptions_->addAction(QStringLiteral("S&ource..."));
    mnuSource_->setObjectName(QStringLiteral("mnuSource"));
    mnuSource_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSource_->setEnabled(false);
    connect(mnuSource_, &QAction::triggered, this, [this] { mnuSource_Click(); });
    mnuOptions_->addSeparator();
    QAction* none = mnuOptions_->addAction(QStringLiteral("<None>"));
    none->setObjectName(QStringLiteral("mnuDrivers(0)"));
    none->setEnabled(false);
    none->setCheckable(true);
    // The placeholder is wired as driver 0 from the start, because DriversMenuBuild turns this
    // same item into the first driver. While disabled it cannot be chosen.
    connect(none, &QAction::triggered, this, [this] { mnuDrivers_Click(0); });
    // An item's position in mnuDrivers_ must equal the index its handler passes, as the check mark
    // loops compare the two.
    mnuDrivers_ << none;
    // Shortcuts of a dialog's own menu bar work while the dialog has focus.
    addActions({mnuClose_, mnuFormat_, mnuSource_});
    menuBar_->adjustSize();
    menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
}

frmCameraConfig::~frmCameraConfig()
{
    CapUnload();
}

int frmCameraConfig::clientTop() const
{
    // Gives 0 until the bar exists. The size hint is used rather than the current height, so the
    // result does not depend on a layout having been done.
    return menuBar_ ? menuBar_->sizeHint().height() : 0;
}

void frmCameraConfig::Form_Load()
{
    StatusWindowSet(this);
    if (!CamIsPresent()) {
        ui::MsgBox(QStringLiteral("No camera hardware detected"), ui::vbCritical);
        return;
    }
    // Has to come before CamConnect: until it has run, driverItems() holds nothing but the
    // placeholder.
    DriversMenuBuild();
    if (!CapCreate(QStringLiteral("Gantlite - Camera Configuration"))) {
        ui::MsgBox(QStringLiteral("ERROR: Could not create preview window"), ui::vbCritical);
        return;
    }
    if (CamConnect(*this, CamPreferredDeviceGet(), true)) {
        CamSetDefaultFormat(*this);
        CamStatusCallbackSet(true);
    } else {
        ui::MsgBox(QStringLiteral("ERROR: Could not connect to camera driver"), ui::vbInformation);
    }
}

void frmCameraConfig::DriversMenuBuild()
{
    const QStringList list = CamDriverList();
    // With no drivers the disabled "<None>" item simply stays.
    if (list.isEmpty())
        return;
    int index = 0;
    for (const QString& description : list) {
        if (description.isEmpty())
            continue;
        // Items are added only when the existing ones run out. With two drivers, the placeholder
        // is renamed for the first and one new item is made for the second.
        if (index >= mnuDrivers_.size()) {
            QAction* item = mnuOptions_->addAction(QString());
            item->setObjectName(QStringLiteral("mnuDrivers(%1)").arg(index));
            item->setCheckable(true);
            // index is captured by value, so the increment below does not change what this item
            // sends.
            connect(item, &QAction::triggered, this, [this, index] { mnuDrivers_Click(index); });
            mnuDrivers_ << item;
        }
        QAction* item = mnuDrivers_.at(index);
        item->setText(description);
        item->setEnabled(true);
        // Filling the menu marks nothing; a mark stands for a connected device, not a listed one.
        item->setChecked(false);
        ++index;
    }
}

void frmCameraConfig::mnuDrivers_Click(int index)
{
    // A checkable item toggles itself when chosen; the mark follows the
    // connection, not the click.
    const int previous = devices::camera().connectedDevice();
    // With device 0 connected and item 1 clicked, Qt has already checked item 1. This loop puts
    // the mark back on 0 before anything is tried, so returning early while the camera is starting
    // leaves the menu right.
    for (int i = 0; i < mnuDrivers_.size(); ++i)
        mnuDrivers_.at(i)->setChecked(i == previous);
    // A device still starting from an earlier choice: this one does nothing.
    if (devices::camera().connecting())
        return;

    // The preference is stored only after the device has connected, so a failed choice is not
    // remembered for the next start.
    if (CamConnect(*this, index, true)) {
        CamPreferredDeviceSet(index);
        CamSetDefaultFormat(*this);
        CamStatusCallbackSet(true);
        return;
    }
    ui::MsgBox(QStringLiteral("ERROR: Could not connect to camera driver"), ui::vbInformation);
    // The earlier device goes on showing its video under its check mark.
    if (previous >= 0 && devices::camera().connectDevice(previous))
        CamSetDefaultFormat(*this);
    // Marks are set again because connection attempts ran since the first loop. A negative
    // previous matches no item and clears them all.
    for (int i = 0; i < mnuDrivers_.size(); ++i)
        mnuDrivers_.at(i)->setChecked(i == previous);
}

void frmCameraConfig::mnuFormat_Click()
{
    devices::Camera& cam = devices::camera();
    frmCameraFormat dialog(this);
    // If the camera reports no current format, a format without size is passed; when the list does
    // not contain it, setFormats selects the first row.
    dialog.setFormats(cam.formats(), cam.currentFormat().value_or(devices::CameraFormat{}));
    if (ui::modalDialog(ui::ModalDialogRequest{&dialog}) != QDialog::Accepted)
        return;
    const devices::CameraFormat chosen = dialog.chosen();
    // An empty list yields a choice without size, which is skipped silently; only a format the
    // camera refuses brings up the message.
    if (chosen.hasSize() && !cam.setFormat(chosen))
        ui::MsgBox(QStringLiteral("The camera did not accept the format ") + devices::formatText(chosen) + QStringLiteral("."),
                   ui::vbInformation);
}

void frmCameraConfig::mnuSource_Click()
{
    // No device offers a source dialog here: the item stays disabled.
}

void frmCameraConfig::mnuFile_Click()
{
    done(QDialog::Accepted);
}

void frmCameraConfig::Form_Resize()
{
    // The bar is laid out by hand, so it must be stretched to the new width here. The video goes
    // directly below: a 22-pixel bar puts it at (0, 22).
    if (menuBar_)
        menuBar_->setGeometry(0, 0, width(), clientTop());
    if (QWidget* w = CapWnd())
        w->move(0, clientTop());
}

void frmCameraConfig::resizeEvent(QResizeEvent* event)
{
    CameraWindow::resizeEvent(event);
    Form_Resize();
}

// ---- the format list ---------------------------------------------------------

frmCameraFormat::frmCameraFormat(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCameraFormat"));
    ui::setWindowStart(*this, ui::WindowStart::CentreOwner);
    setWindowTitle(QStringLiteral("Video Format"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstFormats"));
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first press of a double click already makes the row current, so accepting at once lets
    // chosen() return the clicked format.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(320, 280);
}

void frmCameraFormat::setFormats(const QList<devices::CameraFormat>& formats, const devices::CameraFormat& current)
{
    // The copy keeps the same order as the rows, which is how chosen() gets from a row number to
    // its format.
    formats_ = formats;
    list_->clear();
    for (const auto& f : formats)
        list_->addItem(devices::formatText(f));
    const int at = formats.indexOf(current);
    // indexOf gives -1 for a format not in the list, which becomes row 0; a match at the third
    // place selects row 2. In an empty list no row becomes current.
    list_->setCurrentRow(at >= 0 ? at : 0);
}

devices::CameraFormat frmCameraFormat::chosen() const
{
    // currentRow() is -1 when nothing is selected, so the lower bound check is needed before
    // indexing.
    const int row = list_->currentRow();
    return row >= 0 && row < formats_.size() ? formats_.at(row) : devices::CameraFormat{};
}

} // namespace mdlWyGTAppsCamUtils
