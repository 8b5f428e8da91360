#pragma once
// frmGantroMain: the main program's one modeless window. A side bar with the
// logo and three command buttons, a tab strip over four list pages (current
// visits, future bookings, finished visits, active badges), a status bar, the
// menus and the lists' row menus, the one-second refresh timer, the filter
// menu object of the lists, and the receiver of the scanning station's
// good-scan notice.
//
// The window's procedures keep their names and are spread over files by
// concern:
//   frmGantroMain.cpp          controls, load, set-up, activate, resize, unload
//   frmGantroMainPages.cpp     tab keys, pages and the layout procedures
//   frmGantroMainRights.cpp    rights gating, Sites menu, side-bar buttons, logo
//   frmGantroMainMenus.cpp     the menu bar and the row menus
//   frmGantroMainRefresh.cpp   refresh cycle, status messages, good-scan notice
//   frmGantroMainLists.cpp     the four list loaders, filter combos, captions, number of sites
//   frmGantroMainColumns.cpp   the four lists' columns
//
// Run-time state is kept in public members under the names the procedures
// use, so every file of the window (and the tests) reads the same fields.
//
// Lifetime: the window is never deleted on close. Closing it runs Unload
// (filter menu shut down, notice channel closed, timers stopped) and hides
// it; its owner destroys it once the event loop has returned, so code of the
// window that yields to the event loop (housekeeping, a message box) never
// finds itself deleted underneath.

#include "Gantro/shell/GantroMainGuards.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolButton;
class WyFilters;

namespace os {
class NoticeReceiver;
}
namespace ui {
class DataControl;
class DataGrid;
class PromptFilter;
}

class frmGantroMain : public QMainWindow {
    Q_OBJECT
public:
    // ---- pages ---------------------------------------------------------------------
    enum : int { PageCurrent = 0, PageFuture = 1, PageHistory = 2, PageBadges = 3, PageCount = 4 };

    // ---- constants -----------------------------------------------------------------
    static constexpr double kFormWidthTwips = 11610;
    static constexpr double kFormHeightTwips = 7545;
    static constexpr int kAutoRefreshIntervalMs = 1000;
    static constexpr int kStatusClearSeconds = 10;
    static constexpr int kAutoRefreshSeconds = 300;
    static constexpr int kScanRefreshDelaySeconds = 3;
    // The operator level from which records may be changed.
    static constexpr int kLevelEditor = 75;

    // Initialize: the state fields take their start values; the controls are
    // made as the window's design has them. Nothing is read yet.
    explicit frmGantroMain(QWidget* parent = nullptr);
    ~frmGantroMain() override;

    // ---- window events (also called by tests) ------------------------------
    // Load: set-up, caption, notice channel, refresh timer. Runs once; showing
    // the window runs it when nobody did.
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_Unload();
    bool isFormLoaded() const { return mLoaded; }
    bool isFormUnloaded() const { return mUnloaded; }

    // ---- set-up and layout ---------------------------------------------------------
    void FormSetup();
    void FiltersCreate();
    void UISetupRights();
    void UISetupSitesMenu(bool reset);
    void UISetupCameraButton();
    void UISetupSideBarImage();
    // The side bar's picture as the window is designed: a tall band in the
    // desk's colours carrying the application's title.
    static QPixmap DesignLogo();
    void UISetupFrameActions();
    void UISetupAllPages(bool selectFirst);
    void PageTABSetup();
    void PageVISSetup(const QString& tabKey);
    void PageVISSetupGrid(int page);
    void PageVISShow(const QString& tabKey, bool load, bool force);
    void PageRemove(int page);
    // Puts a removed page's tab back in its place among the tabs left (an
    // operator whose rights rose on another data file); a page that is
    // there, or a number of none, changes nothing.
    void PageRestore(int page);
    void UISetupBookInButton(int page);

    // The page number in a tab key ("VisitFuture-1" gives 1); -1 when the key
    // holds no "-". Raises type mismatch (13) when no number follows.
    static int PageIndexFromKey(const QString& tabKey);
    // "VisitCurrent-0" ... "VisitBadges-3"; empty for any other number.
    static QString PageTabKey(int page);
    // "Current", "Future", "History", "Active Badges"; empty for any other number.
    static QString PageCaption(int page);
    // "VisitID", "BookingID", "HistoricID", "BadgeID" (any other: "VisitID").
    static QString PageKeyFieldName(int page);

    // The selected tab's key; empty when no tab is left.
    QString SelectedTabKey() const;
    // The window state as the forms give it: 0 normal, 1 minimised, 2 maximised.
    int WindowStateCode() const;

    // ---- refresh cycle and status messages ---------------------------------------
    void VISDataLoad(int page, bool force);
    void VISDataMarkStale(bool reload);
    void RefreshDataControl(const QString& tabKey, bool housekeeping, bool resetFilters);
    void AutoRefreshStart();
    // The timer's tick: skipped while minimised or busy, else AutoRefreshTick.
    void tmrAutoRefresh_Timer();
    void AutoRefreshTick();
    void StatusMessageShow(const QString& text);
    // The good-scan notice: every list stale, the refresh due in 3 seconds.
    vb::Value BCScanGood();

    // Pauses the refresh timer for a launcher's modal dialog (AutoRefreshPause).
    void AutoRefreshSuspend();
    void AutoRefreshResume();

    // ---- lists -------------------------------------------------------------------------
    void VISDataCurrentLoad();
    void VISDataFutureLoad();
    void VISDataHistoryLoad();
    void VISDataBadgesLoad();
    // The statement the page's loader runs now: the operator, the Sites
    // menu's "View All Sites", the current site, the filter combo's code and
    // the clock, in the main connection's engine.
    QString VISDataStatement(int page) const;
    // Fills the four filter combos with their entries and selects each
    // list's default entry (its code also in the combo's "Tag").
    void UISetupFilterCombos();
    // The page's grid caption: the filter entry, "All Sites" before it when
    // every site is shown, "Filtered" and "Sorted" after it when the
    // right-click menu narrowed or sorted the list.
    void GridCaptionUpdate(int page);
    qint32 SitesCountCached();

    // ---- list columns (once per run, after a list's first load) -----------------------
    void VISGridCurrentInit();
    void VISGridFutureInit();
    void VISGridHistoryInit();
    void VISGridBadgesInit();
    // The width a column's heading needs in the grid's header font, in twips
    // (the set-up widens a column to it).
    static double HeadingWidthTwips(const ui::DataGrid& grid, const QString& caption);

    // ---- printing ------------------------------------------------------------------------
    // Previews one list for printing, read again first, on the list printer
    // of the machine settings; the panic list without the messages and
    // special-needs columns. An empty list gives "Nothing to print!".
    void ControlPrintGrid(int page, bool panic);
    // The panic list: every current visitor of the sites the operator may
    // see, by site and name; the current list is put back afterwards.
    void PanicListPrint();
    // The report title of a page (the panic list's with the time and date now).
    static QString PrintTitle(int page, bool panic);

    // ---- menu commands and list events --------------------------------------------------
    // Menu items by their index in the item lists (separators counted).
    void mnuFile_Click(int index);
    void mnuTools_Click(int index);
    void mnuSites_Click(int index);
    void mnuReports_Click(int index);
    void mnuHelp_Click(int index);
    // The operator chose a filter entry (ignored while busy).
    void cboFilters_Click(int index);
    // A double-click on a list: the row-height area doubles the rows'
    // height; a row opens its visit, booking or finished visit.
    void tdbVIS_DblClick(int index);
    // The filter menu's events, on the list it was opened over.
    void mWyFilters_FilterBySelection(const vb::Value& clause); // also Excluding and For
    void mWyFilters_Find(const vb::Value& clause);
    void mWyFilters_RemoveFilterSort();
    void mWyFilters_Sort(const vb::Value& clause); // ascending and descending
    void mWyFilters_PrintClicked();

    // ---- help ------------------------------------------------------------------------------
    // Opens the operator's guide; a missing guide or a refusing desktop gives
    // the box that says where a PDF reader can be had.
    void HelpDocumentShow();
    // The guide beside the program.
    static QString HelpDocumentPath();
    // The About box, modal, with the refresh timer paused while it is up.
    void AboutShow();

    // ---- list events ---------------------------------------------------------------------
    void tabVIS_Click();

    // ---- side bar and launchers --------------------------------------------------------
    // A side-bar button's click: 0 the camera window, 1 Book In, 2 the panic
    // list. A second click while the first one's dialog is open does nothing.
    void cmdAction_Click(int index);
    // A new visit on "Current", a new booking on "Future"; the grid then moves
    // to the row the dialog ended on.
    void BookIn();
    // The visit dialog: mode 1 a new (id 0) or current visit, 2 a booking
    // turned into a visit, 6 a finished visit viewed. The ID of the visit or
    // finished visit the dialog ended on, or Null. Below level 75: Null and
    // nothing else happens.
    vb::Value LaunchVisitForm(qint32 id, qint16 mode);
    // The booking dialog for a booking (Null: a new one); the booking's ID
    // afterwards, or Null.
    vb::Value LaunchBookingForm(const vb::Value& id);
    // The properties window; what it saved is read again (settings, operator,
    // rights, Sites menu, caption). A new data folder that cannot be
    // connected ends the run. Always Null.
    vb::Value LaunchProperties(mdlWyADOUtils::ADOConnectionInfo& connection);
    // The site chooser: a chosen site becomes the current one, the lists are
    // read again.
    void SiteChange();

    // ---- mouse and row menus -------------------------------------------------------------
    // The row a right-click on a row selector remembered: its key in the list
    // (VisitID, BookingID, HistoricID or BadgeID) and the employee behind it
    // (Null when the row is not an employee's). key Null: none.
    struct PopupRow {
        vb::Value key = vb::Value::null();
        vb::Value employeeId = vb::Value::null();
    };
    void tdbVIS_MouseUp(int index, int button, int shift, double x, double y);
    void GridRightClick(int page, double x, double y);
    // Moves the page's grid to the row of that key; an ID not above 0, not
    // numeric or not in the list (as filtered) leaves the grid where it is.
    void GridSelectByID(int page, const vb::Value& id);
    void PopupCommandQueue(int menu, int item);
    void tmrPopupMenu_Timer();
    void PopupCommandRun(const PopupRow& row, int menu, int item);
    // Books a current visit out, "Normal" or "Admin"; the lists reload, or an
    // exclamation box says why it could not.
    void VisitBookout(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitId, bool admin);
    // The items of a page's row menu, separators included.
    const QList<QAction*>& PopupItems(int page) const;

    // The status bar's panel by key ("Messages", "Login", "Caps", "Num",
    // "INS", "Date"); nullptr for another key.
    QLabel* StatusPanel(const QString& key) const;
    // The notice channel's receiver (tests).
    os::NoticeReceiver* scanReceiver() const { return mScanReceiver; }

    // ---- controls ------------------------------------------------------------------------
    QFrame* fmeActions = nullptr;
    QLabel* imgGTLogo = nullptr;
    std::array<QToolButton*, 3> cmdAction{};
    QWidget* tabVISStrip = nullptr; // the tab strip: its tabs and the frame of its client area
    QTabBar* tabVIS = nullptr;
    std::array<QFrame*, PageCount> fmeVISPages{};
    std::array<ui::DataControl*, PageCount> datVIS{};
    std::array<ui::DataGrid*, PageCount> tdbVIS{};
    std::array<QComboBox*, PageCount> cboFilters{};
    QStatusBar* sbrStatusBar = nullptr;
    QTimer* tmrAutoRefresh = nullptr;
    QTimer* tmrPopupMenu = nullptr;

    // Menu bar: "&File", "&Tools", "&Reports", "&Help".
    std::array<QMenu*, 4> mnuHeader{};
    QList<QAction*> mnuFile;    // "&Exit"
    QList<QAction*> mnuTools;   // "&Properties...", "-", "Sites...", "-", "&Refresh Data", "Reset filters\sort"
    QMenu* mnuSitesMenu = nullptr;
    QList<QAction*> mnuSites;   // "Change Site...", "View All Sites"
    QList<QAction*> mnuReports; // "Print &Panic List...", "-", "Current &Visits", "Future &Bookings", "&History"
    QList<QAction*> mnuHelp;    // "&Contents", "-", "&About"
    // Row menus of the four lists (never in the menu bar).
    std::array<QMenu*, 4> mnuPopupHeader{};
    QList<QAction*> mnuPopupCurrent;
    QList<QAction*> mnuPopupFuture;
    QList<QAction*> mnuPopupHistory;
    QList<QAction*> mnuPopupBadge;

    // ---- state -------------------------------------------------------------------------
    std::unique_ptr<WyFilters> mWyFilters;
    bool mBusy = false;
    std::array<bool, PageCount> mListStale{};
    qint32 mFilterListIndex = -1;
    std::array<mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfo, PageCount> mGridMouse{};
    qint16 mPopupMenuIndex = -1;
    qint16 mPopupItemIndex = -1;
    PopupRow mPopupRow;
    vb::Date mLastRefreshAt{};
    vb::Date mScanRefreshDueAt{};
    vb::Date mStatusShownAt{};
    bool mScanRefreshPending = false;
    bool mStatusShowing = false;
    qint32 mSitesCount = 0;

    // Guards, each owned by one handler.
    bool SideBarBusy = false;
    bool FirstActivateDone = false;
    bool RegionChecked = false;
    int LastWindowState = 0;
    bool DblClickBusy = false;
    bool RefreshTickBusy = false;
    bool PanicListBusy = false;
    bool PopupTickBusy = false;

    // A list load failed (its statement could not run): automatic loads
    // (activation, restore, the periodic refresh) wait for the normal cycle
    // from then on, so a database that is down shows one box per cycle, not
    // one per second or per activation. A successful load lifts it; a
    // notice, a tab click or an operator's command still load at once.
    bool mAutoLoadsHeld = false;
    vb::Date mLoadFailedAt{};
    // Each list's last load: whether its statement failed (the rows shown,
    // if any, are older), and when the rows shown were read (0: never).
    std::array<bool, PageCount> mListReadFailed{};
    std::array<vb::Date, PageCount> mListReadAt{};
    // Why each list's last load failed (the engine's cause), and when.
    std::array<vb::RuntimeError, PageCount> mListReadCause{};
    std::array<vb::Date, PageCount> mListFailedAt{};
    // How a list load that failed is told: in a box naming the list and the
    // cause when the operator asked for the list (a tab, a filter, F5, a
    // command), else (the refresh cycle, an activation, a restore, a print
    // that tells it itself) only by the status bar's mark. Every failure
    // writes its line in the error log.
    bool mLoadFailureBox = true;
    // The data file could not be opened again in this refresh: its list load
    // does not try a second time.
    bool mReopenFailed = false;
    // The "Messages" panel shows a list's not-current mark.
    bool mStatusMarked = false;

    // The mark of a list whose last load failed: "Not current: list as read
    // at <time>" while rows read before are shown, else "Not current: the
    // list could not be read"; empty for a list read at its last load. Its
    // tip: "The <caption> list could not be read at <time>." and the cause.
    QString ListNotCurrentText(int page) const;
    QString ListNotCurrentTip(int page) const;
    // The "Messages" panel follows the visible list: its mark while it is
    // not current (kept past the ten seconds of other texts, with its tip),
    // cleared once the list has been read again.
    void StatusListMarkShow();
    // The box of a list that could not be read: the list, the cause, and
    // the time of the rows shown.
    QString ListReadFailedText(int page) const;

signals:
    // A list was read from the database and is shown.
    void listLoaded(int page);

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateControls();
    void CreateStatusBar();
    void MenusCreate();
    void MenuCommandsConnect();
    void FilterEventsConnect();
    // The grids' mouse, the side bar and the pop-up timer to their handlers.
    void CommandsConnect();
    void PopupEmployeeCommand(const PopupRow& row, int page);
    void StatusDateShow();
    void ScanChannelOpen();
    // One list's load (the frame every loader runs): page and the loader's
    // name for error reports.
    void VISDataListLoad(int page, const QString& location);
    // One shown column of a list: field, caption, width in mm (0 on a check
    // box: the grid's default width) and presentation.
    struct ShownColumn {
        enum Kind { Plain, Date, Time, Check, Site };
        const char* field;
        QString caption;
        float mm;
        Kind kind;
    };
    // A grid set-up: list switches, hidden fields, shown columns in order.
    void VISGridSetup(int page, const QString& location, std::initializer_list<const char*> hidden,
                      const std::vector<ShownColumn>& shown);
    // Automatic loads may run now (see mAutoLoadsHeld).
    bool AutoLoadAllowed() const;
    // Tells a list load that failed (mLoadFailureBox) and writes its line.
    void ListReadFailureTell(int page, const QString& location);

    // The window's inner size as the layout procedures compute with it: the
    // area under the menu bar, status bar included, in twips.
    double innerWidthTwips() const;
    double innerHeightTwips() const;
    double statusBarHeightTwips() const;
    // The tab strip's client area (below the tabs, inside its frame), in the
    // window's inner coordinates, in twips.
    void tabClientTwips(double& left, double& top, double& width, double& height) const;

    QSize fixedPixelSize() const;
    void relayout();

    os::NoticeReceiver* mScanReceiver = nullptr;
    bool mLoaded = false;
    bool mUnloaded = false;
    bool mShownOnce = false;
    int mAutoRefreshSuspends = 0;
    QSize mLaidOutSize;
};

// Loads nobody asked for at that moment (the refresh cycle, an activation, a
// restore) for a scope: a list that cannot be read is told by the status
// bar's mark, not a box, and the failure boxes of the data layer and the
// error reporter (each has written its line) are kept back, so a server that
// is away does not bring a box at every cycle. Other boxes are shown.
class QuietListLoads {
public:
    explicit QuietListLoads(frmGantroMain& window);
    ~QuietListLoads();
    QuietListLoads(const QuietListLoads&) = delete;
    QuietListLoads& operator=(const QuietListLoads&) = delete;

private:
    QPointer<frmGantroMain> window_;
    bool boxWas_;
    std::unique_ptr<ui::PromptFilter> filter_;
};

// Switches the main window's refresh timer off for a scope and back on at
// every exit, errors included: what the launchers of modal dialogs hold while
// their dialog is open. Scopes may nest; the timer runs again when the last
// one ends (and never after the window has unloaded).
class AutoRefreshPause {
public:
    explicit AutoRefreshPause(frmGantroMain& window) : window_(&window) { window.AutoRefreshSuspend(); }
    ~AutoRefreshPause()
    {
        if (window_)
            window_->AutoRefreshResume();
    }
    AutoRefreshPause(const AutoRefreshPause&) = delete;
    AutoRefreshPause& operator=(const AutoRefreshPause&) = delete;

private:
    QPointer<frmGantroMain> window_;
};
