// The main window's menu bar and the four lists' row menus: captions, order
// and separators. The commands behind the items are connected by the
// commands' own code.

#include "Gantro/shell/frmGantroMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Adds the items of a caption list to a menu ("-" for a separator) and
// returns them in order, separators included, so an item's index is its
// place in the list.
QList<QAction*> addItems(QMenu* menu, const QStringList& captions)
{
    QList<QAction*> items;
    for (const QString& caption : captions) {
        if (caption == QLatin1String("-"))
            items << menu->addSeparator();
        else
            items << menu->addAction(caption);
    }
    return items;
}

} // namespace

void frmGantroMain::MenusCreate()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuBar"));
    const QString headers[4] = {QStringLiteral("&File"), QStringLiteral("&Tools"), QStringLiteral("&Reports"),
                                QStringLiteral("&Help")};
    for (int i = 0; i < 4; ++i) {
        mnuHeader[i] = bar->addMenu(headers[i]);
        mnuHeader[i]->setObjectName(QStringLiteral("mnuHeader_%1").arg(i));
    }

    mnuFile = addItems(mnuHeader[0], {QStringLiteral("&Exit")});

    mnuTools = addItems(mnuHeader[1], {QStringLiteral("&Properties..."), QStringLiteral("-")});
    mnuSitesMenu = mnuHeader[1]->addMenu(QStringLiteral("Sites..."));
    mnuSitesMenu->setObjectName(QStringLiteral("mnuSitesMenu"));
    mnuTools << mnuSitesMenu->menuAction();
    mnuTools << addItems(mnuHeader[1], {QStringLiteral("-"), QStringLiteral("&Refresh Data"),
                                        QStringLiteral("Reset filters\\sort")});
    mnuSites = addItems(mnuSitesMenu, {QStringLiteral("Change Site..."), QStringLiteral("View All Sites")});
    mnuSites[1]->setCheckable(true);

    mnuReports = addItems(mnuHeader[2], {QStringLiteral("Print &Panic List..."), QStringLiteral("-"),
                                         QStringLiteral("Current &Visits"), QStringLiteral("Future &Bookings"),
                                         QStringLiteral("&History")});

    mnuHelp = addItems(mnuHeader[3], {QStringLiteral("&Contents"), QStringLiteral("-"), QStringLiteral("&About")});

    // The row menus: hidden headers whose items pop up over a list's row.
    const QString popupHeaders[4] = {QStringLiteral("PopupHeaderCurrent"), QStringLiteral("PopupHeaderFuture"),
                                     QStringLiteral("PopupHeaderHistory"), QStringLiteral("PopupHeaderBadges")};
    for (int i = 0; i < 4; ++i) {
        mnuPopupHeader[i] = new QMenu(popupHeaders[i], this);
        mnuPopupHeader[i]->setObjectName(QStringLiteral("mnuPopupHeader_%1").arg(i));
    }
    mnuPopupCurrent = addItems(mnuPopupHeader[0],
                               {QStringLiteral("Edit &Visit..."), QStringLiteral("Edit &Employee..."),
                                QStringLiteral("-"), QStringLiteral("Bookout &Normal"), QStringLiteral("Bookout &Admin"),
                                QStringLiteral("-"), QStringLiteral("Re-&print Badge (+<SHIFT> for preview)")});
    mnuPopupFuture = addItems(mnuPopupHeader[1],
                              {QStringLiteral("Edit &Booking..."), QStringLiteral("Edit &Employee..."),
                               QStringLiteral("-"), QStringLiteral("Convert to &Visit..."), QStringLiteral("-"),
                               QStringLiteral("Cancel Future Booking"), QStringLiteral("-"),
                               QStringLiteral("Pre-&Print Badge (+<SHIFT> for preview)")});
    mnuPopupHistory = addItems(mnuPopupHeader[2], {QStringLiteral("View &Visit..."), QStringLiteral("Edit &Employee...")});
    mnuPopupBadge = addItems(mnuPopupHeader[3],
                             {QStringLiteral("Edit &Employee..."), QStringLiteral("-"),
                              QStringLiteral("Permanently Expire"), QStringLiteral("Expire on next book out"),
                              QStringLiteral("Re-&print badge (+<SHIFT> for preview)")});
}
