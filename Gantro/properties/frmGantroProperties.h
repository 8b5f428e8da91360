#pragma once
// The properties window of one desk: the default pictures, the badge print
// offsets and the printers, the shared data folder, the region and the
// badge layout, and the company, site and host editors. The pages an
// operator sees follow their rights; OK stores what changed without
// asking, Cancel stores nothing (a reset picture, a new data folder and
// an editor's changes have taken effect already).

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabBar;
class QToolButton;

namespace ui {
class PictureBox;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlGantroProperties {

// Regions: 0 not set (the United Kingdom is assumed), 1 the United
// Kingdom, 2 the United States of America.
constexpr qint32 kRegionNotSet = 0;
constexpr qint32 kRegionUK = 1;
constexpr qint32 kRegionUS = 2;

// The region the system proposes from its country (asked of the operator,
// who may refuse it): 0 when none.
qint32 RegionDetect();

// True when folder (with or without a trailing separator) holds the data
// file (or a link at its name, which the try then refuses) and the picture
// folder (in any letter case, found as the picture store finds it: a folder,
// never a link).
bool DataFolderUsable(const QString& folder);

class frmGantroProperties : public QDialog {
    Q_OBJECT
public:
    explicit frmGantroProperties(QWidget* parent = nullptr);
    ~frmGantroProperties() override;

    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool changed) { dataChanged_ = changed; }

    // How the window tries a data folder and moves the desk onto it (the
    // shell's procedure, given by the launcher): True when the desk now works
    // on folder; refused, it has said so in one box ending with boxTail and
    // changed nothing. A window given none takes no folder.
    using DataFolderChanger = std::function<bool(const QString& folder, const QString& boxTail)>;
    void setDataFolderChanger(DataFolderChanger changer) { folderChanger_ = std::move(changer); }
    // The desk moved to another data file while the window was open (it may
    // have come back to the folder it started on).
    bool DataFolderMoved() const { return folderMoved_; }

    // The load: rights, pages, the settings into the controls.
    void Form_Load();

    // ---- the commands (as their controls run them) ----
    void cmdBrowse_Click(int index);
    void cmdReset_Click(int index);
    void cmdEdit_Click(int index);
    void NWPathChange();
    void tabProps_Click(int tab);
    void OKClicked();
    void CancelClicked();

    bool PropertiesIsDirty() const;
    bool PropertiesSave();

    // ---- the controls (tests read and set them as the operator would) ----
    QTabBar* tabProps() const { return tabProps_; }
    QFrame* page(int number) const { return pages_.at(number); }
    // The page number of a tab (from its key), -1 when none.
    int pageOfTab(int tab) const;
    ui::PictureBox* imgBadge(int i) const { return imgBadge_.at(i); }
    QSlider* sldPrintAdjust(int i) const { return sldPrintAdjust_.at(i); }
    // The value of each slider in millimetres, beside it.
    QLabel* lblAdjustValue(int i) const { return lblAdjustValue_.at(i); }
    QComboBox* cboPrnDevs(int i) const { return cboPrnDevs_.at(i); }
    QComboBox* cboInternational() const { return cboInternational_; }
    QComboBox* cboBadgeFormat() const { return cboBadgeFormat_; }
    QLineEdit* txtDataPath() const { return txtDataPath_; }
    QPushButton* cmdEdit(int i) const { return cmdEdit_.at(i); }
    QGroupBox* fraBadgeFormat() const { return fraBadgeFormat_; }
    QGroupBox* fraEditDialogs() const { return fraEditDialogs_; }
    WySolvaneUIGizmos10::ActionStrip* strip() const { return strip_; }
    std::optional<QString> pendingPicture(int i) const { return pending_.at(i); }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildPages();
    void UISetupBySecLevel();
    void UISetupAllPages();
    void PageSECTIONSetup();
    void PageSECTIONShow();
    void PagePROPSetup(int tab);
    void PagePROPShow();
    void UISetupBadgeFormatFrame();
    void PropertiesLoad();
    void LoadPictures();
    void LoadPrinters();
    void LoadBadgeFormat();
    void DataFolderTaken();
    void removePage(int number);
    // Puts a removed page's tab back in its place; True when it was missing.
    bool restorePage(int number);
    void repositionStrip();
    qint32 selectedData(const QComboBox* box) const;

    bool dataChanged_ = false;
    bool folderMoved_ = false;
    DataFolderChanger folderChanger_;
    bool busy_ = false;
    // The "Printer Adjust" page is there for the operator (level 75 and above).
    bool printerPageShown_ = false;
    // The "Badge Format" frame is there for the operator (level 75 and above).
    bool badgeFormatShown_ = false;
    std::array<std::optional<QString>, 2> pending_;

    QFrame* fraSection_ = nullptr;
    QTabBar* tabProps_ = nullptr;
    std::array<QFrame*, 4> pages_{};
    std::array<ui::PictureBox*, 2> imgBadge_{};
    std::array<QPushButton*, 2> cmdBrowse_{};
    std::array<QPushButton*, 2> cmdReset_{};
    std::array<QSlider*, 2> sldPrintAdjust_{};
    std::array<QLabel*, 2> lblAdjust_{};
    std::array<QLabel*, 2> lblAdjustValue_{};
    std::array<QComboBox*, 2> cboPrnDevs_{};
    QLineEdit* txtDataPath_ = nullptr;
    QToolButton* cmdNWEnable_ = nullptr;
    QComboBox* cboInternational_ = nullptr;
    QComboBox* cboBadgeFormat_ = nullptr;
    QGroupBox* fraBadgeFormat_ = nullptr;
    QGroupBox* fraEditDialogs_ = nullptr;
    std::array<QPushButton*, 3> cmdEdit_{};
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
};

// The texts the window shows.
QString NotFoundPictureText(const QString& file);
QString FolderRefusedText();
// Ends the box of a data folder not taken while pictures chosen with Browse
// were pending: they are let go with it.
QString PendingPicturesDroppedText();
QString RegionNotSetText();
// "Reset Default" that found no stock copy to restore (0 company, 1 visitor).
QString NothingToResetText(int index);
// A print offset as the window shows it: "+3 mm", "0 mm", "-2 mm".
QString AdjustValueText(int millimetres);

} // namespace mdlGantroProperties
