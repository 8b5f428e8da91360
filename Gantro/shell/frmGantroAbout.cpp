/*
 * Builds a fixed-size About box at positions given in twips, fills its labels from text resources
 * and serves its three buttons. The constructor makes the controls, connects the buttons and ends
 * in Form_Load, which reads the region setting and writes the texts. The licence button checks
 * that a document exists before it hands it to the desktop. The system information button goes to
 * the free function StartSysInfo, which searches a folder list shared by the whole process and
 * replaceable through SysInfoFoldersSet.
 */
#include "Gantro/shell/frmGantroAbout.h"

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "platform/os/DocumentOpener.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>

#ifndef GANTRO_VERSION_MAJOR
// Only the major number is tested, so a build that defines it must define the other two as well,
// or ProgramVersionText does not compile. With these fallbacks the box shows "Version 0.00.0000".
#define GANTRO_VERSION_MAJOR 0
#define GANTRO_VERSION_MINOR 0
#define GANTRO_VERSION_PATCH 0
#endif

namespace {

// Dark blue (navy) for every label.
const QColor kNavy(0, 0, 0x80);

QString resourceText(const QString& name)
{
    QFile f(QStringLiteral(":/about/") + name);
    // A resource that cannot be opened gives an empty text, so its label stays blank and no error
    // is raised.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Trimming comes first, so a final line break in the resource does not end up as an empty line
    // in the label. The replacement touches each LF, so the resources are expected to hold bare LF
    // line ends.
    return QString::fromUtf8(f.readAll()).trimmed().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QLabel* label(QWidget* parent, const char* name, double left, double top, double width, double height)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(ui::twipsToPixels(left, top, width, height));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kNavy);
    l->setPalette(p);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, double left, double top)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(ui::twipsToPixels(left, top, 1245, 345));
    // In a dialog a push button is auto-default unless told otherwise and would take the Enter key
    // while it has the focus. With this off, Enter goes to cmdOK, the one button made the default.
    b->setAutoDefault(false);
    return b;
}

// Shown with CR LF line ends as the texts are kept; the labels want "\n".
QString shown(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Returns a reference to the one list, so that SysInfoFoldersSet can assign through it. The list
// is built at the first call and lives until the program ends.
QStringList& sysInfoFolders()
{
    static QStringList folders{QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};
    return folders;
}

} // namespace

frmGantroAbout::frmGantroAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGantroAbout"));
    ui::setWindowStart(*this, ui::WindowStart::CentreScreen);
    // CustomizeWindowHint drops the platform's usual title bar buttons; only the title and the
    // close button are then asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The controls have fixed places and no layout, so the box must not change size.
    setFixedSize(ui::twipsToPixelsX(5730), ui::twipsToPixelsY(4500));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    const QPixmap icon = QApplication::windowIcon().isNull()
                             ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                             : QApplication::windowIcon().pixmap(32, 32);
    picIcon->setPixmap(icon);
    picIcon->move(ui::twipsToPixelsX(240), ui::twipsToPixelsY(240));
    // An icon may supply a smaller picture than the 32 by 32 asked for, so the label takes the
    // size of the picture it got.
    picIcon->resize(icon.size());

    lblTitle = label(this, "lblTitle", 1050, 240, 3885, 285);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    // Scales the style's own size instead of fixing one: a 10 point font gives a 13 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    lblTitle->setFont(titleFont);
    lblVersion = label(this, "lblVersion", 1056, 504, 3885, 240);
    Label1 = label(this, "Label1", 1056, 792, 3885, 240);
    QFont underlined = Label1->font();
    underlined.setUnderline(true);
    Label1->setFont(underlined);
    Label1->setText(SupportHeadingText());
    lblDescription = label(this, "lblDescription", 1050, 1095, 3885, 1470);
    lblDescription->setWordWrap(true);

    // The sunken separator: a grey line over a white one.
    auto* line0 = new QFrame(this);
    line0->setObjectName(QStringLiteral("Line1_0"));
    line0->setGeometry(ui::twipsToPixels(0, 2595, 5730, 15));
    line0->setStyleSheet(QStringLiteral("background: #808080;"));
    auto* line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("Line1_1"));
    // Starts where the grey line ends (2595 + 15 = 2610), so the two touch and read as one groove.
    line1->setGeometry(ui::twipsToPixels(0, 2610, 5730, 15));
    line1->setStyleSheet(QStringLiteral("background: #ffffff;"));

    lblDisclaimer = label(this, "lblDisclaimer", 255, 2670, 3870, 1290);
    lblDisclaimer->setWordWrap(true);
    lblWarning = label(this, "lblWarning", 270, 4005, 5200, 285);

    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"), 4425, 2685);
    cmdOK->setDefault(true);
    cmdLicence = button(this, "cmdLicence", QStringLiteral("&Licence"), 4425, 3120);
    cmdSysInfo = button(this, "cmdSysInfo", QStringLiteral("&System Info..."), 4425, 3525);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdLicence, &QPushButton::clicked, this, [this] { cmdLicence_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    // Must stay last: Form_Load writes to labels that are null until the lines above have made
    // them.
    Form_Load();
}

void frmGantroAbout::Form_Load()
{
    const int region = mdlGantroCommon::CurrentSettings.Region;
    setWindowTitle(QStringLiteral("About ") + ui::programTitle());
    lblVersion->setText(ProgramVersionText());
    lblTitle->setText(ui::programTitle());
    lblDisclaimer->setText(shown(DeveloperContactText(region)));
    lblWarning->setText(QString());
    lblDescription->setText(shown(SupportContactText(region)));
}

void frmGantroAbout::cmdOK_Click()
{
    // Escape and the OK button both close the box (the default and cancel button).
    accept();
}

void frmGantroAbout::cmdLicence_Click()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString path = QDir(folder).filePath(mdlGantroCommon::LicenceDocumentName.isEmpty()
                                                   ? QStringLiteral("licence.txt")
                                                   : mdlGantroCommon::LicenceDocumentName);
    // The desktop opens a missing file "successfully" with an error of its
    // own, so a missing document is found here first.
    if (!QFileInfo(path).isFile()) {
        ui::MsgBox(QStringLiteral("Unable to load licence document") + QStringLiteral("\r\n"), ui::vbExclamation);
        return;
    }
    // The opener's answer may come after this returns, even after the box
    // was closed: the message names the file and needs nothing of the box.
    os::openDocument(path, [path] {
        ui::MsgBox(mdlGantroMain::DocumentNoProgramText(QStringLiteral("licence"), path,
                                                        path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
                                                            ? QStringLiteral("PDF documents")
                                                            : QStringLiteral("text documents")),
                   ui::vbExclamation);
    });
}

void frmGantroAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

// Minor and revision are padded with zeros to two and four digits: 1, 2, 34 gives "Version
// 1.02.0034". The widths are minimums, so a longer number is shown whole.
QString frmGantroAbout::VersionText(int major, int minor, int revision)
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'));
}

QString frmGantroAbout::ProgramVersionText()
{
    return VersionText(GANTRO_VERSION_MAJOR, GANTRO_VERSION_MINOR, GANTRO_VERSION_PATCH);
}

// Region 2 takes the US text and any other value the UK one, including 0, which the main window
// reports as not set.
QString frmGantroAbout::SupportContactText(int region)
{
    return resourceText(region == 2 ? QStringLiteral("about-support-us.txt") : QStringLiteral("about-support-uk.txt"));
}

QString frmGantroAbout::DeveloperContactText(int region)
{
    return resourceText(region == 2 ? QStringLiteral("about-developer-us.txt")
                                    : QStringLiteral("about-developer-uk.txt"));
}

QString frmGantroAbout::SupportHeadingText()
{
    return resourceText(QStringLiteral("about-heading.txt"));
}

QStringList SysInfoPrograms()
{
    return {QStringLiteral("kinfocenter"), QStringLiteral("hardinfo")};
}

QStringList SysInfoFolders()
{
    return sysInfoFolders();
}

void SysInfoFoldersSet(const QStringList& folders)
{
    // An empty list restores the two standard folders, which must match the initial ones in
    // sysInfoFolders().
    sysInfoFolders() = folders.isEmpty() ? QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")}
                                         : folders;
}

void StartSysInfo()
{
    // Only fixed names in fixed folders an administrator controls: no
    // setting names the program, since every operator can write the machine
    // settings and the program runs in the account of whoever clicks.
    for (const QString& program : SysInfoPrograms()) {
        // Folders are the inner loop, so the program order wins: kinfocenter in the second folder
        // is tried before hardinfo in the first.
        for (const QString& folder : SysInfoFolders()) {
            const QFileInfo file(QDir(folder).filePath(program));
            // A program that is found but fails to start does not end the search; the next
            // candidate is tried, and the box below appears only when none has started.
            if (file.isFile() && file.isExecutable() && QProcess::startDetached(file.absoluteFilePath(), {}))
                return;
        }
    }
    ui::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), ui::vbOKOnly, ui::programTitle());
}
