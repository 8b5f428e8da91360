// The main window's pages: tab keys, the page shown, the removal of a page,
// and the layout procedures that place the side bar, the tab strip and the
// pages in the window's inner area.

#include "Gantro/shell/frmGantroMain.h"

#include "base/ErrTrap.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

#include <QComboBox>
#include <QFrame>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QTabBar>

namespace {

struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

TwipsRect twipsOf(const QRect& r)
{
    return {ui::pixelsToTwipsX(r.x()), ui::pixelsToTwipsY(r.y()), ui::pixelsToTwipsX(r.width()),
            ui::pixelsToTwipsY(r.height())};
}

void place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(ui::twipsToPixels(left, top, qMax(0.0, width), qMax(0.0, height)));
}

// A frame as the layout procedures dress the side bar and the pages: no
// caption, the button-face colour, no border.
void dressFrame(QFrame* frame)
{
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, ui::oleColor(0x8000000Fu));
    frame->setPalette(palette);
}

// Runs one trapped step of a layout procedure: an error is reported under
// the procedure's name and the procedure goes on.
template <class F>
void layoutStep(ErrTrap& trap, const QString& location, F&& f)
{
    if (!trap.step(std::forward<F>(f))) {
        trap.report(location);
        trap.clear();
    }
}

} // namespace

// ---- tab keys -------------------------------------------------------------------------------

int frmGantroMain::PageIndexFromKey(const QString& tabKey)
{
    const int dash = tabKey.indexOf(QLatin1Char('-'), 0, Qt::CaseInsensitive);
    if (dash < 0)
        return -1;
    return vb::CInt(vb::Value(tabKey.mid(dash + 1)));
}

QString frmGantroMain::PageTabKey(int page)
{
    switch (page) {
    case PageCurrent:
        return QStringLiteral("VisitCurrent-0");
    case PageFuture:
        return QStringLiteral("VisitFuture-1");
    case PageHistory:
        return QStringLiteral("VisitHistory-2");
    case PageBadges:
        return QStringLiteral("VisitBadges-3");
    default:
        return QString();
    }
}

QString frmGantroMain::PageCaption(int page)
{
    switch (page) {
    case PageCurrent:
        return QStringLiteral("Current");
    case PageFuture:
        return QStringLiteral("Future");
    case PageHistory:
        return QStringLiteral("History");
    case PageBadges:
        return QStringLiteral("Active Badges");
    default:
        return QString();
    }
}

QString frmGantroMain::PageKeyFieldName(int page)
{
    switch (page) {
    case PageFuture:
        return QStringLiteral("BookingID");
    case PageHistory:
        return QStringLiteral("HistoricID");
    case PageBadges:
        return QStringLiteral("BadgeID");
    default:
        return QStringLiteral("VisitID");
    }
}

QString frmGantroMain::SelectedTabKey() const
{
    const int index = tabVIS->currentIndex();
    return index < 0 ? QString() : tabVIS->tabData(index).toString();
}

// ---- showing and removing pages -------------------------------------------------------------

void frmGantroMain::PageVISShow(const QString& tabKey, bool load, bool force)
{
    const QString location = QStringLiteral("PageVISShow");
    ErrTrap trap;
    for (int index = 0; index < tabVIS->count(); ++index) {
        const QString key = tabVIS->tabData(index).toString();
        int page = -1;
        layoutStep(trap, location, [&] { page = PageIndexFromKey(key); });
        if (page < 0 || page >= PageCount)
            continue;
        const bool shown = key.compare(tabKey, Qt::CaseInsensitive) == 0;
        fmeVISPages[page]->setVisible(shown);
        cboFilters[page]->setVisible(shown);
        if (shown) {
            fmeVISPages[page]->raise();
            cboFilters[page]->raise();
            layoutStep(trap, location, [&] { UISetupBookInButton(page); });
        }
    }
    if (load)
        layoutStep(trap, location, [&] { VISDataLoad(PageIndexFromKey(tabKey), force); });
    // The list now shown brings its not-current mark, or takes the last one away.
    layoutStep(trap, location, [&] { StatusListMarkShow(); });
}

void frmGantroMain::PageRemove(int page)
{
    // A page already gone (or a number of none) is no error.
    if (page < 0 || page >= PageCount)
        return;
    fmeVISPages[page]->setVisible(false);
    cboFilters[page]->setVisible(false);
    const QString key = PageTabKey(page);
    for (int index = 0; index < tabVIS->count(); ++index) {
        if (tabVIS->tabData(index).toString() == key) {
            tabVIS->removeTab(index);
            return;
        }
    }
}

void frmGantroMain::PageRestore(int page)
{
    if (page < 0 || page >= PageCount)
        return;
    const QString key = PageTabKey(page);
    int at = 0;
    for (int index = 0; index < tabVIS->count(); ++index) {
        const QString other = tabVIS->tabData(index).toString();
        if (other == key)
            return;
        if (PageIndexFromKey(other) < page)
            at = index + 1;
    }
    const int index = tabVIS->insertTab(at, PageCaption(page));
    tabVIS->setTabData(index, key);
}

// ---- layout ------------------------------------------------------------------------------------

double frmGantroMain::innerWidthTwips() const
{
    return ui::pixelsToTwipsX(width());
}

double frmGantroMain::innerHeightTwips() const
{
    int menu = 0;
    if (QWidget* bar = menuWidget(); bar && !bar->isHidden()) {
        menu = bar->heightForWidth(width());
        if (menu <= 0)
            menu = bar->sizeHint().height();
    }
    return ui::pixelsToTwipsY(height() - menu);
}

double frmGantroMain::statusBarHeightTwips() const
{
    return ui::pixelsToTwipsY(sbrStatusBar->isHidden() ? 0 : sbrStatusBar->sizeHint().height());
}

void frmGantroMain::tabClientTwips(double& left, double& top, double& width, double& height) const
{
    const QRect strip = tabVISStrip->geometry();
    const int tabsHeight = tabVIS->sizeHint().height();
    // Inside the strip's frame, below its row of tabs.
    const QRect client = QRect(strip.x(), strip.y() + tabsHeight, strip.width(), strip.height() - tabsHeight)
                             .adjusted(2, 2, -2, -2);
    const TwipsRect t = twipsOf(client);
    left = t.left;
    top = t.top;
    width = t.width;
    height = t.height;
}

void frmGantroMain::UISetupFrameActions()
{
    ErrTrap trap;
    layoutStep(trap, QStringLiteral("UISetupFrameActions"), [&] {
        dressFrame(fmeActions);
        const TwipsRect bar = twipsOf(fmeActions->geometry());
        place(fmeActions, 0, 0, bar.width, innerHeightTwips() - statusBarHeightTwips());
    });
}

void frmGantroMain::PageTABSetup()
{
    ErrTrap trap;
    layoutStep(trap, QStringLiteral("PageTABSetup"), [&] {
        const TwipsRect bar = twipsOf(fmeActions->geometry());
        place(tabVISStrip, bar.left + bar.width, bar.top + 100, innerWidthTwips() - bar.width,
              innerHeightTwips() - statusBarHeightTwips() - 100);
    });
}

void frmGantroMain::UISetupAllPages(bool selectFirst)
{
    ErrTrap trap;
    const QString location = QStringLiteral("UISetupAllPages");
    layoutStep(trap, location, [&] { PageTABSetup(); });
    for (int index = 0; index < tabVIS->count(); ++index) {
        const QString key = tabVIS->tabData(index).toString();
        layoutStep(trap, location, [&] { PageVISSetup(key); });
    }
    if (selectFirst) {
        layoutStep(trap, location, [&] {
            VISDataMarkStale(false);
            if (tabVIS->count() > 0)
                tabVIS->setCurrentIndex(0);
        });
    }
}

void frmGantroMain::PageVISSetup(const QString& tabKey)
{
    const QString location = QStringLiteral("PageVISSetup");
    ErrTrap trap;
    int page = -1;
    layoutStep(trap, location, [&] { page = PageIndexFromKey(tabKey); });
    if (page < 0 || page >= PageCount)
        return;
    layoutStep(trap, location, [&] {
        QFrame* frame = fmeVISPages[page];
        dressFrame(frame);
        double left = 0, top = 0, width = 0, height = 0;
        tabClientTwips(left, top, width, height);
        place(frame, left, top, width, height);
    });
    layoutStep(trap, location, [&] {
        const TwipsRect frame = twipsOf(fmeVISPages[page]->geometry());
        const TwipsRect strip = twipsOf(tabVISStrip->geometry());
        QComboBox* combo = cboFilters[page];
        const TwipsRect c = twipsOf(combo->geometry());
        place(combo, frame.left + frame.width - c.width, strip.top, c.width, c.height);
    });
    PageVISSetupGrid(page);
}

void frmGantroMain::PageVISSetupGrid(int page)
{
    if (page < 0 || page >= PageCount)
        return;
    ui::DataGrid* grid = tdbVIS[page];
    grid->setCaption(QString());
    grid->setGeometry(QRect(QPoint(0, 0), fmeVISPages[page]->size()));
    // A list already read keeps its caption row: a resize or a maximise lays
    // the pages out again without reading the lists again (errors here are
    // ignored, as for the rest of this set-up).
    try {
        if (mdlWyADOUtils::WyADORecordsetIsOpen(datVIS[page]->recordset(), false))
            GridCaptionUpdate(page);
    } catch (...) {
    }
}
