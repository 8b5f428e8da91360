#pragma once
// frmGantroAbout: the About box. The program's title and version, the
// support and developer contact texts in the variant of the machine's
// region, the licence document and the system information program.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

class frmGantroAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmGantroAbout(QWidget* parent = nullptr);

    // Caption, version, title and contact texts.
    void Form_Load();
    void cmdOK_Click();
    void cmdLicence_Click();
    void cmdSysInfo_Click();

    // "Version " + major + "." + minor as "00" + "." + revision as "0000".
    static QString VersionText(int major, int minor, int revision);
    // The build's own version.
    static QString ProgramVersionText();
    // The contact texts in the variant of a region (2: the United States).
    static QString SupportContactText(int region);
    static QString DeveloperContactText(int region);
    static QString SupportHeadingText();

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* lblWarning = nullptr; // the label at the foot, emptied at load
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdLicence = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};

// Starts the system information program an administrator installed (the
// first of SysInfoPrograms found in SysInfoFolders), detached, without a
// shell or arguments; none: the box "System Information Is Unavailable At
// This Time".
void StartSysInfo();
// "kinfocenter", "hardinfo".
QStringList SysInfoPrograms();
// "/usr/bin", "/usr/local/bin" unless replaced (tests).
QStringList SysInfoFolders();
void SysInfoFoldersSet(const QStringList& folders);
