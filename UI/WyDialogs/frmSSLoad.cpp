// The search window's controls other than the criterion rows, its Actions
// menu, its load and unload, and hiding instead of closing.

#include "UI/WyDialogs/frmSS.h"

#include "UI/WyDialogs/SuperSearch.h"
#include "UI/WyDialogs/WyFilters.h"
#include "UI/WyDialogs/mdlWyDialogsGlobals.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataControlBar.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The download button's picture: an arrow down onto a tray.
QIcon downloadIcon()
{
    QPixmap pm(20, 20);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 90, 170), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(10, 2), QPointF(10, 13));
    p.drawLine(QPointF(5.5, 8.5), QPointF(10, 13));
    p.drawLine(QPointF(14.5, 8.5), QPointF(10, 13));
    p.setPen(QPen(QColor(60, 60, 60), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(3, 17), QPointF(17, 17), QPointF(17, 13)}));
    // The painter has to let go of the pixmap before the icon takes a copy of it.
    p.end();
    return QIcon(pm);
}

// Builds a push button owned by parent. Auto-default is turned off because Qt would otherwise let
// Enter, pressed in one of the dialog's text boxes, click a button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

} // namespace

SuperSearch* frmSS::Parent() const
{
    return parent_.data();
}

// The owner may be null: Unload clears it, so the commands that use parent_ test it first.
void frmSS::SetParent(SuperSearch* owner)
{
    parent_ = owner;
}

// Takes a place in twips, 1440 to the inch, and sets it in pixels relative to the widget's parent.
// At 96 dots per inch a width of 1380 twips is 92 pixels.
void frmSS::placeTwips(QWidget* widget, double left, double top, double width, double height) const
{
    widget->setGeometry(ui::twipsToPixels(left, top, width, height));
}

// Builds the menu, lays out client_ and places the controls on it, then sets the tab order and
// connects the signals. client_ and the criterion rows must exist beforehand, because the layout
// takes client_ and the tab order starts from the last wizard button. The connections come last as
// they need the finished controls.
void frmSS::createControls()
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("mnuBar"));
    // Keeps the menu bar inside the window on platforms that would move it to the top of the
    // screen.
    menuBar_->setNativeMenuBar(false);
    mnuMenus0_ = menuBar_->addMenu(QStringLiteral("Actions"));
    mnuMenus0_->setObjectName(QStringLiteral("mnuMenus_0"));
    // The position in this list is the action's index throughout the class: 0 Search, 1 Clear, 2
    // Select, 4 Page Setup, 5 Print, 7 Close. Inserting an entry shifts the indexes used in the
    // connections and in AllowPrint. A "-" becomes a separator, and separators use up an index
    // too.
    static const char* const captions[kActions] = {"Search", "Clear",  "Select", "-",
                                                   "Page Setup...", "Print", "-", "Close"};
    // Runs parallel to captions; an empty sequence means no shortcut.
    const QKeySequence keys[kActions] = {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_C),
                                         QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(),
                                         QKeySequence(),                     QKeySequence(Qt::CTRL | Qt::Key_P),
                                         QKeySequence(),                     QKeySequence(Qt::CTRL | Qt::Key_F4)};
    for (int i = 0; i < kActions; ++i) {
        QAction* a = nullptr;
        if (qstrcmp(captions[i], "-") == 0) {
            a = mnuMenus0_->addSeparator();
        } else {
            a = mnuMenus0_->addAction(QString::fromLatin1(captions[i]));
            a->setShortcut(keys[i]);
        }
        a->setObjectName(QStringLiteral("mnuActions_%1").arg(i));
        mnuActions_[size_t(i)] = a;
    }
    // The menu bar above, the designed client area below it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(client_, 1);

    cmdSearch_ = button(client_, "cmdSearch", QStringLiteral("&Search"), QStringLiteral("Use current criteria to load results"));
    placeTwips(cmdSearch_, 9975, 105, 1380, 435);

    cboTop_ = new QComboBox(client_);
    cboTop_->setObjectName(QStringLiteral("cboTop"));
    cboTop_->setEditable(false);
    cboTop_->setToolTip(QStringLiteral("Use to restrict returned data"));
    cboTop_->setEnabled(false);
    placeTwips(cboTop_, 9975, 705, 1380, 315);

    tgdSS_ = new ui::DataGrid(client_);
    tgdSS_->setObjectName(QStringLiteral("tgdSS"));
    placeTwips(tgdSS_, 105, 2310, 11250, 3735);

    cmdSelect_ = button(client_, "cmdSelect", QStringLiteral("Se&lect"),
                        QStringLiteral("Use to confirm the current selection in the results"));
    placeTwips(cmdSelect_, 105, 6180, 1380, 435);

    // The grid and the bar are attached to the same data control, so both follow one recordset and
    // one current record. Control and bar also share an object name, so a lookup by name has to
    // give the type as well.
    datSS_ = new ui::DataControl(this);
    datSS_->setObjectName(QStringLiteral("datSS"));
    datSSBar_ = new ui::DataControlBar(client_);
    datSSBar_->setObjectName(QStringLiteral("datSS"));
    datSSBar_->setDataControl(datSS_);
    placeTwips(datSSBar_, 4357, 6225, 2745, 345);
    tgdSS_->setDataControl(datSS_);

    cmdDloadAll_ = button(client_, "cmdDloadAll", QString(), QStringLiteral("Use to load all the data NOW!"));
    cmdDloadAll_->setIcon(downloadIcon());
    cmdDloadAll_->setIconSize(QSize(20, 20));
    placeTwips(cmdDloadAll_, 7125, 6180, 540, 435);

    cmdClear_ = button(client_, "cmdClear", QStringLiteral("&Clear"), QStringLiteral("Use to clear criteria"));
    placeTwips(cmdClear_, 9975, 6180, 1380, 435);

    // Tab order after the criterion rows.
    QWidget* previous = cmdWiz_[kCriterionRows - 1];
    // The casts give the list a single element type, which the braces need. Each widget is placed
    // after the one before it, so the order of the list is the tab order.
    for (QWidget* w : {static_cast<QWidget*>(cmdSearch_), static_cast<QWidget*>(cboTop_),
                       static_cast<QWidget*>(tgdSS_), static_cast<QWidget*>(cmdSelect_),
                       static_cast<QWidget*>(cmdDloadAll_), static_cast<QWidget*>(cmdClear_)}) {
        setTabOrder(previous, w);
        previous = w;
    }

    // The commands the owner answers; the dialog itself searches and clears
    // nothing.
    connect(cmdSearch_, &QPushButton::clicked, this, &frmSS::searchRequested);
    connect(mnuActions_[0], &QAction::triggered, this, &frmSS::searchRequested);
    connect(cmdClear_, &QPushButton::clicked, this, &frmSS::clearRequested);
    connect(mnuActions_[1], &QAction::triggered, this, &frmSS::clearRequested);
    connectCommands();
    connect(mnuActions_[7], &QAction::triggered, this, [this] {
        hide();
        ui::DoEvents();
    });
}

// Sets the state before the first search: no results, bar and download button disabled, sort state
// cleared. It uses the controls made by createControls, so it must run after that.
void frmSS::Form_Load()
{
    mWyFilters_ = new WyFilters(this);
    mWyFilters_->setClauseStyle(enmWyFiltClause4ADO);
    // The filter menu's signals are connected here and not in createControls, because the object
    // that sends them has just been made.
    connectFilterMenu();
    mdlWyDialogsGlobals::DialogFormSizeSet(this, 0);
    // Fixes the window at the size the call above has left it with, so this order matters.
    setFixedSize(size());
    datSSBar_->setCaption(QString::fromLatin1(kNotLoaded));
    datSSBar_->setEnabled(false);
    cmdDloadAll_->setEnabled(false);
    GRIDSortReset();
    cboTop_->clear();
    const char* const tops[] = {"All", "Top 10", "Top 10%", "Top 25", "Top 25%", "Top 500"};
    // Each entry carries its index as item data, so "Top 10%" has 2. The limit of 6 must match the
    // length of tops.
    for (int i = 0; i < 6; ++i)
        cboTop_->addItem(QString::fromLatin1(tops[i]), i);
    cboTop_->setCurrentIndex(0);
    GRIDSetupResults();
}

// Lets go of the filter object and the owner. A second call returns at once, so the filter object
// is shut down a single time.
void frmSS::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    if (mWyFilters_) {
        mWyFilters_->Shutdown();
        WyFilters* filters = mWyFilters_;
        // The member is cleared before the deletion is queued, so code that tests mWyFilters_
        // stops using the object at once. deleteLater leaves it alive until control is back in the
        // event loop, which lets a signal it is still sending finish.
        mWyFilters_ = nullptr;
        filters->deleteLater();
    }
    parent_ = nullptr;
}

// Gives null for an index outside 0 to kActions - 1; callers must allow for that.
QAction* frmSS::mnuActions(int i) const
{
    return i >= 0 && i < kActions ? mnuActions_[size_t(i)] : nullptr;
}

// Switches Page Setup and Print in the Actions menu together with the filter menu's print item.
// Before Form_Load and after Unload there is no filter object, and just the two actions change.
void frmSS::AllowPrint(bool inAllow)
{
    mnuActions_[4]->setEnabled(inAllow);
    mnuActions_[5]->setEnabled(inAllow);
    if (mWyFilters_) {
        mWyFilters_->setPrintVisible(inAllow);
        mWyFilters_->setPrintEnabled(inAllow);
    }
}

void frmSS::closeEvent(QCloseEvent* event)
{
    // The close box hides: the owner and its results outlive it.
    event->ignore();
    hide();
}

// Qt calls this when Escape is pressed in a dialog. Hiding without calling the base keeps Escape
// in step with the close box.
void frmSS::reject()
{
    hide();
}
