// The main window's controls and its life: Initialize, Load and the set-up
// sequence, Activate, Resize and Unload, and the Qt events behind them.

#include "Gantro/shell/frmGantroMain.h"
#include "Gantro/shell/GantroListMarks.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroGoodScanNotice.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "UI/WyDialogs/WyFilters.h"
#include "platform/os/NoticeChannel.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

using namespace mdlGantroCommon;

namespace {

// The tab strip: its row of tabs over a framed client area that the page
// frames are laid on.
class TabStripFrame : public QWidget {
public:
    explicit TabStripFrame(QWidget* parent) : QWidget(parent)
    {
        tabs_ = new QTabBar(this);
        tabs_->setObjectName(QStringLiteral("tabVIS"));
        tabs_->setExpanding(false);
        tabs_->setDrawBase(false);
        tabs_->setUsesScrollButtons(true);
    }
    QTabBar* tabs() const { return tabs_; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        const int top = tabs_->sizeHint().height();
        frame.rect = QRect(0, top - 1, width(), height() - top + 1);
        frame.shape = QTabBar::RoundedNorth;
        frame.tabBarSize = tabs_->sizeHint();
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
    }

private:
    QTabBar* tabs_;
};

// Pictures of the side-bar buttons.
QIcon buttonPicture(int index)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    switch (index) {
    case 0: // a camera
        p.setBrush(QColor(0x55, 0x60, 0x6e));
        p.drawRoundedRect(QRectF(3, 10, 26, 17), 3, 3);
        p.drawRect(QRectF(11, 6, 10, 5));
        p.setBrush(QColor(0xa8, 0xd0, 0xf0));
        p.drawEllipse(QPointF(16, 18.5), 5.5, 5.5);
        break;
    case 1: { // a visitor arriving
        p.setBrush(QColor(0x3b, 0x7d, 0xd8));
        p.drawEllipse(QPointF(13, 9), 5, 5);
        QPainterPath body;
        body.moveTo(3, 29);
        body.cubicTo(3, 17, 23, 17, 23, 29);
        body.closeSubpath();
        p.drawPath(body);
        p.setPen(QPen(QColor(0x1e, 0x90, 0x3c), 3));
        p.drawLine(QPointF(26, 8), QPointF(26, 18));
        p.drawLine(QPointF(21, 13), QPointF(31, 13));
        break;
    }
    default: { // a list with a warning mark
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 3, 18, 25));
        for (int y = 9; y <= 21; y += 4)
            p.drawLine(QPointF(8, y), QPointF(20, y));
        p.setBrush(QColor(0xd8, 0x2c, 0x20));
        QPolygonF triangle;
        triangle << QPointF(22, 14) << QPointF(31, 30) << QPointF(13, 30);
        p.drawPolygon(triangle);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(22, 19), QPointF(22, 25));
        p.drawPoint(QPointF(22, 28));
        break;
    }
    }
    return QIcon(pixmap);
}

QToolButton* makeSideBarButton(QWidget* parent, int index, const QString& caption, const QString& tip, double top)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("cmdAction_%1").arg(index));
    b->setText(caption);
    b->setToolTip(tip);
    b->setIcon(buttonPicture(index));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::TabFocus);
    b->setGeometry(ui::twipsToPixels(468, top, 840, 804));
    return b;
}

} // namespace

// The side bar's picture as the window is designed: a tall band in the
// desk's colours carrying the application's title.
QPixmap frmGantroMain::DesignLogo()
{
    const QSize size(ui::twipsToPixelsX(444), ui::twipsToPixelsY(6240));
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient band(0, 0, 0, size.height());
    band.setColorAt(0.0, QColor(0x1f, 0x3a, 0x5f));
    band.setColorAt(1.0, QColor(0x2e, 0x86, 0x8c));
    p.fillRect(pixmap.rect(), band);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size.width() / 2.0, size.height() - 12);
    p.rotate(-90);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(qMax(10, size.width() * 2 / 3));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, -size.width() / 2.0, size.height() - 24, size.width()), Qt::AlignLeft | Qt::AlignVCenter,
               AppTitle());
    return pixmap;
}

// ---- Initialize -----------------------------------------------------------------------

frmGantroMain::frmGantroMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmGantroMain"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    mListStale.fill(false);
    CreateControls();
    CreateStatusBar();
    MenusCreate();
    MenuCommandsConnect();
    CommandsConnect();
    mScanReceiver = new os::NoticeReceiver(this);
    connect(mScanReceiver, &os::NoticeReceiver::received, this, [this] { BCScanGood(); });

    // Initialize.
    mPopupMenuIndex = -1;
    mPopupItemIndex = -1;
    mPopupRow = PopupRow{};
    mFilterListIndex = -1;
    mScanRefreshPending = false;
}

frmGantroMain::~frmGantroMain()
{
    if (mLoaded && !mUnloaded)
        Form_Unload();
}

void frmGantroMain::CreateControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    fmeActions = new QFrame(client);
    fmeActions->setObjectName(QStringLiteral("fmeActions"));
    fmeActions->setGeometry(ui::twipsToPixels(30, 15, 1308, 6456));
    fmeActions->setFrameShape(QFrame::Box);

    imgGTLogo = new QLabel(fmeActions);
    imgGTLogo->setObjectName(QStringLiteral("imgGTLogo"));
    imgGTLogo->setGeometry(ui::twipsToPixels(36, 108, 444, 6240));
    imgGTLogo->setScaledContents(true);
    imgGTLogo->setPixmap(DesignLogo());

    cmdAction[0] = makeSideBarButton(fmeActions, 0, QStringLiteral("Camera"), QStringLiteral("Click to view camera"), 108);
    cmdAction[1] = makeSideBarButton(fmeActions, 1, QStringLiteral("Book In"), QStringLiteral("Click to add visit"), 912);
    cmdAction[2] = makeSideBarButton(fmeActions, 2, QStringLiteral("&Panic List"),
                                     QStringLiteral("Click to print current list"), 1716);

    auto* strip = new TabStripFrame(client);
    strip->setObjectName(QStringLiteral("tabVISStrip"));
    strip->setGeometry(ui::twipsToPixels(1485, 180, 10050, 4950));
    tabVISStrip = strip;
    tabVIS = strip->tabs();
    for (int page = 0; page < PageCount; ++page) {
        const int index = tabVIS->addTab(PageCaption(page));
        tabVIS->setTabData(index, PageTabKey(page));
    }

    for (int page = 0; page < PageCount; ++page) {
        auto* frame = new QFrame(client);
        frame->setObjectName(QStringLiteral("fmeVISPages_%1").arg(page));
        frame->setVisible(false);
        fmeVISPages[page] = frame;
        datVIS[page] = new ui::DataControl(frame);
        datVIS[page]->setObjectName(QStringLiteral("datVIS_%1").arg(page));
        tdbVIS[page] = new ui::DataGrid(frame);
        tdbVIS[page]->setObjectName(QStringLiteral("tdbVIS_%1").arg(page));
        tdbVIS[page]->setDataControl(datVIS[page]);
        GantroListMarks::ListMarksInstall(page, *tdbVIS[page]);
        auto* combo = new QComboBox(client);
        combo->setObjectName(QStringLiteral("cboFilters_%1").arg(page));
        combo->setEditable(false);
        combo->resize(ui::twipsToPixelsX(1815), ui::twipsToPixelsY(315));
        combo->setVisible(false);
        cboFilters[page] = combo;
    }

    connect(tabVIS, &QTabBar::currentChanged, this, [this](int) { tabVIS_Click(); });
    connect(tabVIS, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on the tab already selected changes nothing, yet the
        // operator asked for the list: it is shown again, freshly read.
        if (index >= 0 && index == tabVIS->currentIndex())
            tabVIS_Click();
    });

    tmrAutoRefresh = new QTimer(this);
    tmrAutoRefresh->setObjectName(QStringLiteral("tmrAutoRefresh"));
    connect(tmrAutoRefresh, &QTimer::timeout, this, &frmGantroMain::tmrAutoRefresh_Timer);
    tmrPopupMenu = new QTimer(this);
    tmrPopupMenu->setObjectName(QStringLiteral("tmrPopupMenu"));
    tmrPopupMenu->setInterval(50);
}

void frmGantroMain::CreateStatusBar()
{
    sbrStatusBar = new QStatusBar(this);
    sbrStatusBar->setObjectName(QStringLiteral("sbrStatusBar"));
    sbrStatusBar->setSizeGripEnabled(false);
    setStatusBar(sbrStatusBar);

    struct Panel {
        const char* key;
        const char* text;
        double width; // twips; 0: what the others leave
    };
    const Panel panels[] = {
        {"Messages", "", 0}, {"Login", "<Login>", 2540}, {"Caps", "CAPS", 926},
        {"Num", "NUM", 926}, {"INS", "INS", 882},        {"Date", "", 1764},
    };
    // The panels stand in one row of their own, 2 pixels apart as the
    // platform's status bar has them (Qt's bar keeps 6 between its items,
    // which costs the message panel the room its start-up text needs).
    auto* row = new QWidget(sbrStatusBar);
    row->setObjectName(QStringLiteral("panels"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);
    for (const Panel& panel : panels) {
        auto* label = new QLabel(QString::fromLatin1(panel.text), row);
        label->setObjectName(QString::fromLatin1(panel.key));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMargin(1);
        if (panel.width > 0) {
            label->setFixedWidth(ui::twipsToPixelsX(panel.width));
            label->setAlignment(Qt::AlignCenter);
            rowLayout->addWidget(label);
        } else {
            // Long texts are cut, never widen the window.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMinimumWidth(1);
            rowLayout->addWidget(label, 1);
        }
    }
    // Added once it holds its panels: the bar takes its height from them.
    sbrStatusBar->addWidget(row, 1);
    StatusPanel(QStringLiteral("Login"))->setToolTip(QStringLiteral("Login ID of the current user"));
    // The lock keys cannot be read portably: their panels stay grey. Our
    // inputs always insert, so "INS" is always on.
    StatusPanel(QStringLiteral("Caps"))->setEnabled(false);
    StatusPanel(QStringLiteral("Num"))->setEnabled(false);
    StatusDateShow();
}

QLabel* frmGantroMain::StatusPanel(const QString& key) const
{
    if (key.isEmpty() || !sbrStatusBar)
        return nullptr;
    QWidget* row = sbrStatusBar->findChild<QWidget*>(QStringLiteral("panels"), Qt::FindDirectChildrenOnly);
    return row ? row->findChild<QLabel*>(key, Qt::FindDirectChildrenOnly) : nullptr;
}

void frmGantroMain::StatusDateShow()
{
    if (QLabel* date = StatusPanel(QStringLiteral("Date")))
        date->setText(vb::Format(vb::Value(ui::Today()), SystemDateFormat(true)));
}

QSize frmGantroMain::fixedPixelSize() const
{
    return QSize(ui::twipsToPixelsX(kFormWidthTwips), ui::twipsToPixelsY(kFormHeightTwips));
}

int frmGantroMain::WindowStateCode() const
{
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

// ---- Load and set-up ------------------------------------------------------------------

void frmGantroMain::Form_Load()
{
    if (mLoaded)
        return;
    mLoaded = true;
    BusyScope busy(mBusy);

    StatusMessageShow(QStringLiteral("Detecting 'good scans' from 'Gantro - BarCode Control'..."));
    setWindowTitle(AppTitle());
    resize(fixedPixelSize());
    if (QScreen* s = screen()) {
        QRect frame(QPoint(0, 0), fixedPixelSize());
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    // The channel is named from the caption, so it opens once the caption is set.
    ScanChannelOpen();
    FormSetup();
}

void frmGantroMain::ScanChannelOpen()
{
    if (mUnloaded)
        return;
    mScanReceiver->open(windowTitle(), BarcodeScanMessageName());
}

void frmGantroMain::FormSetup()
{
    if (QLabel* login = StatusPanel(QStringLiteral("Login"))) {
        const vb::Value id = CurrentOperatorId(false);
        login->setText(id.isNull() ? QString() : vb::CStr(id));
    }
    FiltersCreate();
    UISetupRights();
    UISetupSitesMenu(true);
    UISetupFrameActions();
    UISetupAllPages(true);
    UISetupFilterCombos();
    UISetupCameraButton();
    UISetupSideBarImage();
    AutoRefreshStart();
}

void frmGantroMain::FiltersCreate()
{
    // A filter menu that cannot be made leaves the lists without it; nothing
    // is reported.
    try {
        auto filters = std::make_unique<WyFilters>();
        filters->setClauseStyle(enmWyFiltClause4ADO);
        mWyFilters = std::move(filters);
        FilterEventsConnect();
    } catch (const std::exception&) {
    }
}

// ---- Activate, Resize, Unload ----------------------------------------------------------

void frmGantroMain::Form_Activate()
{
    if (mUnloaded)
        return;
    {
        // Nobody asked for these reads now: a failure is marked in the status
        // bar, not put in a box at every activation.
        QuietListLoads quiet(*this);
        if (!FirstActivateDone) {
            FirstActivateDone = true;
            if (MainDBReady(MainConnection, OpenFailureReport::LogOnly))
                GantroVisitLogoutsCheck(MainConnection, 0, LogoutScopeAll, false);
            if (mUnloaded) // closed while the check served the message loop
                return;
        }
        PageVISShow(SelectedTabKey(), AutoLoadAllowed(), true);
    }
    if (!RegionChecked) {
        RegionChecked = true;
        if (CurrentSettings.Region == 0)
            ui::MsgBox(QStringLiteral("There is currently no internationalisation region set.\r\n"
                                      "The program will continue, but will assume 'UK'.\r\n\r\n"
                                      "Select 'Properties' on the 'Tools' menu to permanently set the region."),
                       ui::vbInformation, QStringLiteral("Internationalisation"));
    }
}

void frmGantroMain::Form_Resize()
{
    if (mUnloaded)
        return;
    const int state = WindowStateCode();
    if (state == 1) {
        LastWindowState = state;
        return;
    }
    if (state != LastWindowState) {
        UISetupFrameActions();
        UISetupAllPages(false);
    }
    {
        QuietListLoads quiet(*this);
        PageVISShow(SelectedTabKey(), AutoLoadAllowed(), true);
    }
    LastWindowState = state;
}

void frmGantroMain::Form_Unload()
{
    if (mUnloaded)
        return;
    mUnloaded = true;
    tmrAutoRefresh->stop();
    tmrPopupMenu->stop();
    if (mWyFilters) {
        mWyFilters->Shutdown();
        // Released once the event loop is back: the menu may be what is
        // running now (a close chosen while it was open).
        mWyFilters.release()->deleteLater();
    }
    mScanReceiver->close();
}

// ---- Qt events ----------------------------------------------------------------------------

bool frmGantroMain::event(QEvent* e)
{
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate && mLoaded && !mUnloaded)
        Form_Activate();
    return handled;
}

void frmGantroMain::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (!mLoaded || mUnloaded)
        return;
    if (e->type() == QEvent::WindowStateChange && mShownOnce)
        Form_Resize();
    else if (e->type() == QEvent::WindowTitleChange && mScanReceiver->state() != os::NoticeReceiver::State::Closed)
        ScanChannelOpen(); // the station finds the window by its caption as it is now
}

void frmGantroMain::showEvent(QShowEvent* e)
{
    if (!mLoaded)
        Form_Load();
    QMainWindow::showEvent(e);
    if (!mShownOnce && !mUnloaded) {
        mShownOnce = true;
        Form_Resize();
    }
}

void frmGantroMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (!mLoaded || mUnloaded)
        return;
    // The border is fixed: a normal window keeps its designed size (the
    // window manager's maximise and restore still work). A size/minimum/
    // maximum pin would cost the maximise button on X11.
    if (WindowStateCode() == 0 && size() != fixedPixelSize() && isVisible()) {
        QTimer::singleShot(0, this, [this] {
            if (!mUnloaded && WindowStateCode() == 0 && size() != fixedPixelSize())
                resize(fixedPixelSize());
        });
    }
    // Keep the controls placed for the size the window has now; loading stays
    // with the Resize handler (state changes and the first show).
    if (size() != mLaidOutSize)
        relayout();
}

void frmGantroMain::relayout()
{
    mLaidOutSize = size();
    UISetupFrameActions();
    UISetupAllPages(false);
}

void frmGantroMain::closeEvent(QCloseEvent* e)
{
    if (mLoaded)
        Form_Unload();
    QMainWindow::closeEvent(e);
}
