#pragma once
// The camera configuration window: the live video of the preferred device,
// a menu of the devices found (choosing one connects it and remembers it
// for this machine) and the device's format list.

#include "Gantro/badges/mdlWyGTAppsCamUtils.h"

#include <QList>

class QMenu;
class QMenuBar;
class QListWidget;

namespace mdlWyGTAppsCamUtils {

class frmCameraConfig : public CameraWindow {
    Q_OBJECT
public:
    explicit frmCameraConfig(QWidget* parent = nullptr);
    ~frmCameraConfig() override;

    // The load: status window, driver menu, capture window, the preferred
    // device with the default format.
    void Form_Load();

    bool DoFormResize() const override { return true; }
    void Form_Resize() override;
    int clientTop() const override;
    QList<QAction*> driverItems() const override { return mnuDrivers_; }
    QAction* formatItem() const override { return mnuFormat_; }
    QAction* sourceItem() const override { return mnuSource_; }

    QAction* closeItem() const { return mnuClose_; }
    QMenuBar* menuBar() const { return menuBar_; }

    // The commands (as the menu items run them). A driver item chosen while
    // the camera is still starting an earlier choice does nothing.
    void mnuDrivers_Click(int index);
    void mnuFormat_Click();
    void mnuSource_Click();
    void mnuFile_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DriversMenuBuild();

    QMenuBar* menuBar_ = nullptr;
    QMenu* mnuOptions_ = nullptr;
    QAction* mnuClose_ = nullptr;
    QAction* mnuFormat_ = nullptr;
    QAction* mnuSource_ = nullptr;
    QList<QAction*> mnuDrivers_;
};

// The format list of the connected device: the operator picks one. Shown by
// the configuration window's "&Format..." item.
class frmCameraFormat : public QDialog {
    Q_OBJECT
public:
    explicit frmCameraFormat(QWidget* parent = nullptr);
    // The list's formats, the current one selected.
    void setFormats(const QList<devices::CameraFormat>& formats, const devices::CameraFormat& current);
    // The chosen format (without size when none).
    devices::CameraFormat chosen() const;
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_ = nullptr;
    QList<devices::CameraFormat> formats_;
};

} // namespace mdlWyGTAppsCamUtils
