// What the operator's rights and the installation change in the main window:
// the pages and menus by level, the Sites items, the side-bar buttons (their
// stacking, the Camera button, the Book In caption per page) and the
// side-bar logo from the picture folder.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/badges/mdlWyGTAppsCamUtils.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>

using namespace mdlGantroCommon;

void frmGantroMain::UISetupRights()
{
    const int level = CurrentUserSecurity.SecLevel;
    const bool editor = level >= kLevelEditor;
    // Below the editors' level only the bookings remain; rights that rose
    // (on another data file) bring the other pages back.
    for (const int page : {PageCurrent, PageHistory, PageBadges}) {
        if (editor)
            PageRestore(page);
        else
            PageRemove(page);
    }
    mnuHeader[2]->menuAction()->setVisible(editor);
    mnuPopupFuture[0]->setText(editor ? QStringLiteral("Edit...") : QStringLiteral("View..."));
    for (int item = 2; item <= 7 && item < mnuPopupFuture.size(); ++item)
        mnuPopupFuture[item]->setVisible(editor);
    cmdAction[0]->setVisible(editor);

    // Stack the buttons from the Camera button's place; without the Camera
    // button "Book In" takes it.
    const QRect camera = cmdAction[0]->geometry();
    double left = ui::pixelsToTwipsX(camera.x());
    double top = ui::pixelsToTwipsY(camera.y());
    if (editor)
        top += ui::pixelsToTwipsY(camera.height());
    cmdAction[1]->move(ui::twipsToPixelsX(left), ui::twipsToPixelsY(top));
    top += ui::pixelsToTwipsY(cmdAction[1]->height());
    cmdAction[2]->move(ui::twipsToPixelsX(left), ui::twipsToPixelsY(top));
}

void frmGantroMain::UISetupSitesMenu(bool reset)
{
    if (CurrentSiteID <= 0)
        CurrentSiteID = 1;
    const bool enable = SitesCountCached() >= 2 && CurrentUserSecurity.CanChangeSite;
    mnuSites[0]->setEnabled(enable);
    mnuSites[1]->setEnabled(enable);
    if (reset)
        mnuSites[1]->setChecked(false);
}

void frmGantroMain::UISetupCameraButton()
{
    cmdAction[0]->setEnabled(mdlWyGTAppsCamUtils::CamIsPresent());
}

void frmGantroMain::UISetupSideBarImage()
{
    const QString folder = PicCacheDir();
    if (folder.isEmpty())
        return;
    // A folder without a logo of its own shows none: not the one of a data
    // folder the desk has left.
    imgGTLogo->setPixmap(DesignLogo());
    // The logo is read as a plain file of the picture folder only: any
    // operator may plant a link there, which is no logo.
    const char* const extensions[] = {".gif", ".jpg", ".png", ".bmp", ".wmf"};
    for (const char* extension : extensions) {
        QImage picture;
        if (!mdlGTAppsPictureUtils::PicCacheFileGet(QStringLiteral("GTSideBarLogo") + QLatin1String(extension), &picture))
            continue;
        if (picture.isNull()) {
            // A picture this platform cannot read (a metafile, a damaged
            // file) ends the search without a word: the design picture stays.
            mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(481, QStringLiteral("Invalid picture"),
                                                             mdlWyBaseErrorReport::ErrProgramName()),
                                            QStringLiteral("UISetupSideBarImage"), vb::Value::missing(),
                                            vb::Value(true), true);
            return;
        }
        imgGTLogo->setPixmap(QPixmap::fromImage(picture));
        return;
    }
}

void frmGantroMain::UISetupBookInButton(int page)
{
    QToolButton* bookIn = cmdAction[1];
    switch (page) {
    case PageCurrent:
        bookIn->setText(QStringLiteral("Visit"));
        bookIn->setEnabled(true);
        break;
    case PageFuture:
        bookIn->setText(QStringLiteral("Booking"));
        bookIn->setEnabled(true);
        break;
    case PageHistory:
        bookIn->setText(QStringLiteral("Visit"));
        bookIn->setEnabled(false);
        break;
    case PageBadges:
        bookIn->setText(QStringLiteral("Badge"));
        bookIn->setEnabled(false);
        break;
    default:
        break;
    }
}
