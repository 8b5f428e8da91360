/*
 * Shows the desk's settings on four tabbed pages and stores them when the operator presses OK. The
 * constructor builds the widgets; Form_Load then trims the pages to the operator's level, fills
 * the lists and copies CurrentSettings into the controls, in that order, because values are
 * selected by searching the filled lists. OK compares the controls with CurrentSettings, saves
 * them and reads the settings back. Pictures chosen with Browse wait in pending_ until then,
 * whereas a picture reset, the edit dialogs and a move to another data folder act at once and are
 * not undone by Cancel. busy_ holds back the tab bar's signal while tabs are being set up, added
 * or removed.
 */
#include "Gantro/properties/frmGantroProperties.h"

#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroFolderEntry.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/editors/EditorHelpers.h"
#include "Gantro/editors/GantroLaunchers.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseLocaleUtils.h"
#include "platform/print/Printer.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QToolTip>

namespace mdlGantroProperties {

using mdlGantroCommon::CurrentSettings;
using mdlGantroEditors::placeTwips;
using mdlGantroEditors::reportingStep;
using WySolvaneUIGizmos10::ActionStrip;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// An ordinary entry in the printer lists, stored by its text like a printer's name. With another
// wording, LoadPrinters would no longer find the names already stored and would report the printer
// as missing.
const QString kDefaultPrinter = QStringLiteral("<Default>");

// Page numbers.
constexpr int kPagePictures = 0;
// The numbers index pages_ and also stand in each tab's data as "Page-n". A tab's position cannot
// serve for this, because it shifts when another tab is removed: without the Pictures tab, page 1
// sits at position 0.
constexpr int kPagePrinter = 1;
constexpr int kPageNetwork = 2;
constexpr int kPageMisc = 3;

// Form size and tab height, in twips.
constexpr double kFormWidth = 9255;
constexpr double kFormHeight = 6180;

// A step whose failure is passed over without a report.
template <typename F>
void quietStep(F&& step)
{
    // A throw ends the step where it happens: what was done before stays, the rest is skipped, and
    // the caller goes on with its next step. That is why the loading code wraps each group of
    // controls separately.
    try {
        step();
    } catch (const vb::RuntimeError&) {
    } catch (const std::exception&) {
    }
}

// Puts a line feed between the characters, so that a narrow label reads from top to bottom: "Up"
// becomes "U", line feed, "p". There is none after the last letter.
QString lettersDownwards(const QString& text)
{
    QStringList letters;
    for (const QChar c : text)
        letters << QString(c);
    return letters.join(QLatin1Char('\n'));
}

// Position and size are in twips. The parent owns the label, so callers may drop the returned
// pointer.
QLabel* label(QWidget* parent, const QString& text, double left, double top, double width, double height)
{
    auto* l = new QLabel(text, parent);
    placeTwips(l, left, top, width, height);
    return l;
}

// Takes a page number, not a tab position. A number outside the list gives an empty caption rather
// than a failure, through QStringList::value.
QString tabCaption(int page)
{
    static const QStringList captions{QStringLiteral("Pictures"), QStringLiteral("Printer Adjust"),
                                      QStringLiteral("&Network"), QStringLiteral("Miscellaneous")};
    return captions.value(page);
}

// Brings "/data" and "/data/" to the same form, so that NWPathChange can compare a chosen folder
// with the stored one.
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString NotFoundPictureText(const QString& file)
{
    return QStringLiteral("The file '") + file + QStringLiteral("' cannot be used as a picture.");
}

QString FolderRefusedText()
{
    return QStringLiteral("WARNING:-") + kCrLf + QStringLiteral("Required files not found, unable to use selected folder!")
        + kCrLf;
}

QString PendingPicturesDroppedText()
{
    return QStringLiteral("The default pictures chosen with Browse are not stored: choose them again to keep them.");
}

// One text covers both a missing stock picture and a failed copy, because the reset functions
// answer only true or false.
QString NothingToResetText(int index)
{
    const QString stock = index == 0 ? QStringLiteral("DEF102.jpg") : QStringLiteral("DEF101.jpg");
    return QStringLiteral("Nothing was restored: the system default ") + (index == 0 ? QStringLiteral("company") : QStringLiteral("visitor"))
        + QStringLiteral(" image '") + stock + QStringLiteral("' was not found in the picture folder '")
        + mdlGantroCommon::PicCacheDir() + QStringLiteral("', or could not be copied.");
}

// Only a value above zero needs its sign added, as the number itself brings the minus: 3 gives "+3
// mm", 0 gives "0 mm" and -2 gives "-2 mm".
QString AdjustValueText(int millimetres)
{
    return (millimetres > 0 ? QStringLiteral("+") : QString()) + QString::number(millimetres) + QStringLiteral(" mm");
}

QString RegionNotSetText()
{
    return QStringLiteral("Not Explicitly Set (Assume UK)");
}

// Proposes a region from the system's country code and lets the operator confirm it. An unknown
// code and a No both return kRegionNotSet, after which PropertiesLoad offers the "not set" entry.
// Nothing is stored here; the answer only becomes the selection that OK may save.
qint32 RegionDetect()
{
    using namespace mdlWyBaseLocaleUtils;
    bool ok = false;
    // Text that is no number leaves ok false, so an empty or odd answer ends in the last branch,
    // where the operator is told to set the region manually.
    const qint32 code = GetUserLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY).trimmed().toInt(&ok);
    const QString title = QStringLiteral("Internationalisation");
    QString text;
    qint32 proposed = kRegionNotSet;
    if (ok && code == 1) {
        proposed = kRegionUS;
        text = QStringLiteral("The system is reporting that you are located in the 'United States Of America'.");
    } else if (ok && code == 44) {
        proposed = kRegionUK;
        text = QStringLiteral("The system is reporting that you are located in the 'United Kingdom'.");
    } else {
        ui::MsgBox(QStringLiteral("The system is reporting a country that does not directly relate to a known 'Gantro' region.")
                       + kCrLf + kCrLf + QStringLiteral("You will need to set it manually."),
                   ui::vbInformation, title);
        return kRegionNotSet;
    }
    const int answer = ui::MsgBox(text + kCrLf + kCrLf
                                      + QStringLiteral("If this is correct, select <Yes>, else select <No> and set the region manually.")
                                      + kCrLf,
                                  ui::vbQuestion | ui::vbYesNo, title);
    return answer == ui::vbYes ? proposed : kRegionNotSet;
}

// Needs both parts, an entry for the data file and a picture folder found from the same base;
// either one alone is not enough. This is only the first test, as NWPathChange still lets
// folderChanger_ try the folder.
bool DataFolderUsable(const QString& folder)
{
    // A link at the data file's name (dangling or not) counts as the file
    // here: trying the folder refuses it with its own box, naming it.
    const QString base = withSlash(folder);
    const mdlGantroCommon::DataFileEntry file = mdlGantroCommon::DataFileEntryIn(base);
    return (file == mdlGantroCommon::DataFileEntry::File || file == mdlGantroCommon::DataFileEntry::Link)
        && !mdlGTAppsPictureUtils::PicCacheFolderFind(base).isEmpty();
}

// ---- the window ------------------------------------------------------------------

frmGantroProperties::frmGantroProperties(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGantroProperties"));
    ui::setWindowStart(*this, ui::WindowStart::CentreOwner);
    // CustomizeWindowHint switches off the default title bar hints, so the title and the close
    // button have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // The twips layout is drawn for the platform's 8-point dialog font.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    // The size is fixed before the strip is placed, since repositionStrip places the strip against
    // the window.
    setFixedSize(ui::twipsToPixelsX(kFormWidth), ui::twipsToPixelsY(kFormHeight));

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip1"));
    strip_->ReadProperties(WySolvaneUIGizmos10::PropertyBag());
    connect(strip_, &ActionStrip::OKClicked, this, &frmGantroProperties::OKClicked);
    connect(strip_, &ActionStrip::CancelClicked, this, &frmGantroProperties::CancelClicked);
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { repositionStrip(); });
    // The strip needs its place before Form_Load runs, because PageSECTIONSetup takes the
    // section's width and height from it.
    repositionStrip();

    fraSection_ = new QFrame(this);
    fraSection_->setObjectName(QStringLiteral("fraSection"));
    tabProps_ = new QTabBar(fraSection_);
    tabProps_->setObjectName(QStringLiteral("tabProps"));
    tabProps_->setExpanding(false);
    tabProps_->setDrawBase(true);
    // The network page's tab has a key of its own (Alt+N): changing the data
    // folder is every operator's business.
    for (int i = 0; i < int(pages_.size()); ++i) {
        const int t = tabProps_->addTab(tabCaption(i));
        tabProps_->setTabData(t, QStringLiteral("Page-%1").arg(i));
    }
    // Connected after the tabs are added: the first tab added to an empty bar becomes the current
    // one, and its signal would run PagePROPShow before buildPages has made the pages.
    connect(tabProps_, &QTabBar::currentChanged, this, [this](int tab) {
        if (!busy_)
            tabProps_Click(tab);
    });
    // The pages have their widgets after this, but no size, list entries or values. Those come
    // with Form_Load, which the constructor does not call.
    buildPages();
    // Initialize: nothing pending.
    pending_ = {};
}

frmGantroProperties::~frmGantroProperties() = default;

// Creates the controls of all four pages whatever the operator's level. Pages and frames an
// operator may not use are hidden later rather than left out, so loading, comparing and saving can
// reach their controls without testing for null.
void frmGantroProperties::buildPages()
{
    for (int i = 0; i < 4; ++i) {
        pages_[i] = new QFrame(fraSection_);
        pages_[i]->setObjectName(QStringLiteral("fraProp(%1)").arg(i));
        pages_[i]->hide();
    }

    // Pictures.
    QFrame* p = pages_[kPagePictures];
    auto* company = new QGroupBox(QStringLiteral("Default Company Image"), p);
    company->setObjectName(QStringLiteral("fraCompanyImage"));
    placeTwips(company, 120, 60, 8800, 1500);
    label(company, QStringLiteral("200 Pixels wide by 60 pixels high"), 180, 300, 3000, 255);
    auto* visitor = new QGroupBox(QStringLiteral("Default Visitor Image"), p);
    visitor->setObjectName(QStringLiteral("fraVisitorImage"));
    placeTwips(visitor, 120, 1680, 8800, 2100);
    label(visitor, QStringLiteral("160 Pixels wide by 120 pixels high"), 180, 300, 3000, 255);
    const std::array<QGroupBox*, 2> frames{company, visitor};
    // In twips and in the order of the frames above: 2460 by 660 for the company, 1524 by 1272 for
    // the visitor. The boxes stretch, so a picture of another size is fitted to them.
    const std::array<std::array<double, 2>, 2> imageSizes{{{2460, 660}, {1524, 1272}}};
    // Index 0 is the company and 1 the visitor, here and in imgBadge_, pending_ and the Browse and
    // Reset handlers. The order must stay the same in all of them.
    for (int i = 0; i < 2; ++i) {
        imgBadge_[i] = new ui::PictureBox(frames[i]);
        imgBadge_[i]->setObjectName(QStringLiteral("imgBadge(%1)").arg(i));
        imgBadge_[i]->setStretch(true);
        imgBadge_[i]->setFrameShape(QFrame::Box);
        placeTwips(imgBadge_[i], 180, 600, imageSizes[i][0], imageSizes[i][1]);
        cmdBrowse_[i] = new QPushButton(QStringLiteral("Browse"), frames[i]);
        cmdBrowse_[i]->setObjectName(QStringLiteral("cmdBrowse(%1)").arg(i));
        placeTwips(cmdBrowse_[i], 3000, 600, 1335, 375);
        cmdReset_[i] = new QPushButton(QStringLiteral("Reset Default"), frames[i]);
        cmdReset_[i]->setObjectName(QStringLiteral("cmdReset(%1)").arg(i));
        placeTwips(cmdReset_[i], 4455, 600, 1335, 375);
        // The index is captured by value, because the loop variable is long gone when the button
        // is clicked.
        connect(cmdBrowse_[i], &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
        connect(cmdReset_[i], &QPushButton::clicked, this, [this, i] { cmdReset_Click(i); });
    }

    // Printer Adjust.
    p = pages_[kPagePrinter];
    // Index 0 is the horizontal offset, kept as AdjustX, and 1 the vertical one, kept as AdjustY.
    // The slider holds whole millimetres, and its range also limits what can be stored.
    sldPrintAdjust_[0] = new QSlider(Qt::Horizontal, p);
    sldPrintAdjust_[0]->setRange(-5, 5);
    placeTwips(sldPrintAdjust_[0], 600, 240, 4200, 450);
    sldPrintAdjust_[1] = new QSlider(Qt::Vertical, p);
    sldPrintAdjust_[1]->setRange(-10, 10);
    placeTwips(sldPrintAdjust_[1], 240, 900, 450, 3600);
    // Down is positive, as the page's notes say: the vertical slider grows
    // downwards, and its keys and wheel follow the handle.
    sldPrintAdjust_[1]->setInvertedAppearance(true);
    sldPrintAdjust_[1]->setInvertedControls(true);
    lblAdjustValue_[0] = label(p, QString(), 600, 690, 4200, 255);
    lblAdjustValue_[0]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblAdjustValue_[1] = label(p, QString(), 60, 4500, 810, 255);
    lblAdjustValue_[1]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (int i = 0; i < 2; ++i) {
        sldPrintAdjust_[i]->setObjectName(QStringLiteral("sldPrintAdjust(%1)").arg(i));
        sldPrintAdjust_[i]->setSingleStep(1);
        sldPrintAdjust_[i]->setPageStep(1);
        sldPrintAdjust_[i]->setTickInterval(1);
        sldPrintAdjust_[i]->setTickPosition(QSlider::TicksBothSides);
        lblAdjustValue_[i]->setObjectName(QStringLiteral("lblAdjustValue(%1)").arg(i));
        // The value in millimetres beside the slider, and at the handle while
        // it is dragged.
        connect(sldPrintAdjust_[i], &QSlider::valueChanged, this, [this, i](int value) {
            lblAdjustValue_[i]->setText(AdjustValueText(value));
            sldPrintAdjust_[i]->setToolTip(AdjustValueText(value));
        });
        connect(sldPrintAdjust_[i], &QSlider::sliderMoved, this, [this, i](int value) {
            QSlider* slider = sldPrintAdjust_[i];
            // The option is filled by hand because QSlider's own initStyleOption is protected. The
            // style needs the range, position and direction to tell where the handle lies, which
            // is where the tip is shown.
            QStyleOptionSlider option;
            option.initFrom(slider);
            option.orientation = slider->orientation();
            option.minimum = slider->minimum();
            option.maximum = slider->maximum();
            // The signal's own number is used because sliderMoved comes before the slider takes
            // the new value on; slider->value() would put the tip one step behind the mouse.
            option.sliderPosition = value;
            option.sliderValue = value;
            // For a horizontal slider, inversion and right-to-left layout cancel each other out. A
            // plain vertical slider grows upwards, which the style counts as upside down, so the
            // inverted one here gives false and has its minimum, -10, at the top.
            option.upsideDown = slider->orientation() == Qt::Horizontal
                ? slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft)
                : !slider->invertedAppearance();
            const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
            QToolTip::showText(slider->mapToGlobal(handle.topRight()), AdjustValueText(value), slider);
        });
        // Gives the label its first text. Setting a slider to the value it already has sends no
        // signal, so a stored offset of 0 would otherwise leave the label empty.
        lblAdjustValue_[i]->setText(AdjustValueText(sldPrintAdjust_[i]->value()));
    }
    lblAdjust_[0] = label(p, QString(), 4920, 120, 240, 2000);
    lblAdjust_[0]->setObjectName(QStringLiteral("lblAdjust(0)"));
    lblAdjust_[1] = label(p, QString(), 780, 1500, 240, 1700);
    lblAdjust_[1]->setObjectName(QStringLiteral("lblAdjust(1)"));
    auto* lines = label(p, QString(), 1320, 1200, 3500, 1200);
    lines->setObjectName(QStringLiteral("lblAdjustNotes"));
    lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lines->setText(QStringLiteral("Adjustment to the ID badge print position.\nAdjustment units are in millimetres.\n"
                                  "<left negative>, <right positive>.\n<up negative>, <down positive>."));
    // Keeps Qt from guessing the format: the angle brackets in the notes are meant to be seen and
    // could be taken for tags.
    lines->setTextFormat(Qt::PlainText);
    label(p, QStringLiteral("Printer when printing reports:"), 5400, 240, 3600, 255);
    label(p, QStringLiteral("Printer when printing badges:"), 5400, 1140, 3600, 255);
    // Index 0 is the printer for reports and 1 the one for badges, matching the two labels above
    // and the order in LoadPrinters.
    for (int i = 0; i < 2; ++i) {
        cboPrnDevs_[i] = new QComboBox(p);
        cboPrnDevs_[i]->setObjectName(QStringLiteral("cboPrnDevs(%1)").arg(i));
        // The step of 900 twips matches the labels: the boxes lie at 510 and 1410, each 270 below
        // its label at 240 or 1140.
        placeTwips(cboPrnDevs_[i], 5400, 510 + i * 900, 3600, 315);
    }

    // Network.
    p = pages_[kPageNetwork];
    auto* net = new QGroupBox(QStringLiteral("Network Settings"), p);
    net->setObjectName(QStringLiteral("fraNetwork"));
    placeTwips(net, 120, 60, 8800, 1200);
    auto* netLabel = label(net, QStringLiteral("Network Data &Location:"), 180, 300, 3000, 255);
    txtDataPath_ = new QLineEdit(net);
    txtDataPath_->setObjectName(QStringLiteral("txtDataPath"));
    // Read-only, so that a new path can come only from NWPathChange, which tests the folder before
    // the desk moves to it.
    txtDataPath_->setReadOnly(true);
    placeTwips(txtDataPath_, 180, 600, 7900, 315);
    netLabel->setBuddy(txtDataPath_);
    cmdNWEnable_ = new QToolButton(net);
    cmdNWEnable_->setObjectName(QStringLiteral("cmdNWEnable(1)"));
    cmdNWEnable_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdNWEnable_->setToolTip(QStringLiteral("Change the data folder"));
    placeTwips(cmdNWEnable_, 8160, 570, 450, 375);
    connect(cmdNWEnable_, &QToolButton::clicked, this, [this] { NWPathChange(); });

    // Miscellaneous.
    p = pages_[kPageMisc];
    auto* intl = new QGroupBox(QStringLiteral("Internationalisation"), p);
    intl->setObjectName(QStringLiteral("fraInternational"));
    placeTwips(intl, 120, 60, 4300, 900);
    label(intl, QStringLiteral("Region:"), 180, 420, 900, 255);
    cboInternational_ = new QComboBox(intl);
    cboInternational_->setObjectName(QStringLiteral("cboInternational(0)"));
    placeTwips(cboInternational_, 1000, 360, 3120, 315);
    fraBadgeFormat_ = new QGroupBox(QStringLiteral("Badge Format"), p);
    fraBadgeFormat_->setObjectName(QStringLiteral("fraBadgeFormat"));
    placeTwips(fraBadgeFormat_, 4560, 60, 4360, 900);
    label(fraBadgeFormat_, QStringLiteral("Type:"), 180, 420, 700, 255);
    cboBadgeFormat_ = new QComboBox(fraBadgeFormat_);
    cboBadgeFormat_->setObjectName(QStringLiteral("cboBadgeFormat(0)"));
    placeTwips(cboBadgeFormat_, 900, 360, 3280, 315);
    fraEditDialogs_ = new QGroupBox(QStringLiteral("Edit Dialogs"), p);
    fraEditDialogs_->setObjectName(QStringLiteral("fraEditDialogs"));
    placeTwips(fraEditDialogs_, 120, 1080, 8800, 900);
    const QStringList edits{QStringLiteral("Edit Company"), QStringLiteral("Edit Sites"), QStringLiteral("Add/Edit Hosts")};
    for (int i = 0; i < 3; ++i) {
        cmdEdit_[i] = new QPushButton(edits.at(i), fraEditDialogs_);
        cmdEdit_[i]->setObjectName(QStringLiteral("cmdEdit(%1)").arg(i));
        placeTwips(cmdEdit_[i], 180 + i * 2100, 360, 1900, 375);
        connect(cmdEdit_[i], &QPushButton::clicked, this, [this, i] { cmdEdit_Click(i); });
    }
}

void frmGantroProperties::repositionStrip()
{
    mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_);
}

// Turns a tab position into a page number by way of the tab's key: "Page-2" gives 2. The result is
// -1 for a position without a tab, a key without a hyphen, or a number that is unreadable or
// outside pages_, so callers must test it before indexing.
int frmGantroProperties::pageOfTab(int tab) const
{
    const QString key = tabProps_->tabData(tab).toString();
    const int hyphen = key.indexOf(QLatin1Char('-'));
    if (hyphen < 0)
        return -1;
    bool ok = false;
    const int n = key.mid(hyphen + 1).toInt(&ok);
    return ok && n >= 0 && n < int(pages_.size()) ? n : -1;
}

// The level comes first because it decides which tabs exist, and UISetupAllPages sets up only
// pages that have a tab. PropertiesLoad comes last because it selects entries that the setup has
// just added. busy_ goes back to its former value instead of false, so a call made while it is
// already set does not release it too early.
void frmGantroProperties::Form_Load()
{
    const bool wasBusy = busy_;
    busy_ = true;
    setWindowTitle(QStringLiteral("Gantrel Properties"));
    UISetupBySecLevel();
    UISetupAllPages();
    PropertiesLoad();
    busy_ = wasBusy;
}

// Takes away the tab and hides the page, but keeps the page and its controls, so that restorePage
// can bring it back. The loop must stop after the removal, as the positions behind the tab have
// shifted. A page without a tab is merely hidden.
void frmGantroProperties::removePage(int number)
{
    quietStep([&] {
        pages_.at(number)->hide();
        for (int t = 0; t < tabProps_->count(); ++t) {
            if (pageOfTab(t) == number) {
                tabProps_->removeTab(t);
                break;
            }
        }
    });
}

// Puts the tab behind the last one with a lower page number, which keeps the pages in order: with
// tabs for pages 0, 2 and 3, page 1 goes to position 1. Returns false when the page already has
// its tab, so repeated calls add no second one.
bool frmGantroProperties::restorePage(int number)
{
    int at = 0;
    for (int t = 0; t < tabProps_->count(); ++t) {
        const int shown = pageOfTab(t);
        if (shown == number)
            return false;
        if (shown < number)
            at = t + 1;
    }
    const int t = tabProps_->insertTab(at, tabCaption(number));
    tabProps_->setTabData(t, QStringLiteral("Page-%1").arg(number));
    return true;
}

void frmGantroProperties::UISetupBySecLevel()
{
    // Also run again when the desk moves to another data file, where the
    // operator's level may be another: pages come back as well as go.
    const qint32 level = mdlGantroCommon::CurrentUserSecurity.SecLevel;
    if (level < 90)
        removePage(kPagePictures);
    else
        restorePage(kPagePictures);
    // Kept in a flag because loading, comparing and saving must all pass over the printer page
    // when the operator does not have it.
    printerPageShown_ = level >= 75;
    if (!printerPageShown_)
        removePage(kPagePrinter);
    else
        restorePage(kPagePrinter);
    // A flag is kept here too, since asking the frame with isVisible would also give false
    // whenever its page is not the current one. An operator of level 80 gets this frame and the
    // printer page, but not the Pictures page.
    badgeFormatShown_ = level >= 75;
    fraBadgeFormat_->setVisible(badgeFormatShown_);
    fraEditDialogs_->setVisible(level >= 75);
    // Only the caption follows the level; cmdEdit_Click opens the same editor under either name.
    cmdEdit_[0]->setText(level >= 90 ? QStringLiteral("Edit Company") : QStringLiteral("View Company"));
    cmdEdit_[1]->setText(level >= 90 ? QStringLiteral("Edit Sites") : QStringLiteral("View Sites"));
}

// The section is measured before the pages, as each page takes its size from the section and the
// tab bar. A page without a tab is left without size and list entries here; DataFolderTaken sets
// it up if a new level brings it.
void frmGantroProperties::UISetupAllPages()
{
    reportingStep(QStringLiteral("UISetupAllPages"), [&] {
        PageSECTIONSetup();
        PageSECTIONShow();
        for (int t = 0; t < tabProps_->count(); ++t)
            PagePROPSetup(t);
        // Position 0, which is not always page 0: at level 80 it is the printer page. Form_Load
        // holds busy_ during this, so the signal shows nothing and PagePROPShow has to be called
        // directly.
        tabProps_->setCurrentIndex(0);
        PagePROPShow();
    });
}

// Sizes the section that holds the tab bar and the pages. QRect::right() is left plus width minus
// one, hence the added 1: a strip at 10 with a width of 100 has its right at 109 and gives a
// section 110 wide.
void frmGantroProperties::PageSECTIONSetup()
{
    reportingStep(QStringLiteral("PageSECTIONSetup"), [&] {
        fraSection_->setFrameShape(QFrame::NoFrame);
        fraSection_->setAutoFillBackground(true);
        fraSection_->setBackgroundRole(QPalette::Button);
        // From the top-left corner to the strip's right edge and top.
        fraSection_->setGeometry(0, 0, strip_->geometry().right() + 1, strip_->y());
        // PagePROPSetup places every page below this height, so the bar must be sized before the
        // pages are.
        tabProps_->setGeometry(0, 0, fraSection_->width(), tabProps_->sizeHint().height());
    });
}

void frmGantroProperties::PageSECTIONShow()
{
    reportingStep(QStringLiteral("PageSECTIONShow"), [&] { fraSection_->show(); });
}

// Takes a tab position and does nothing for a tab without a valid page. Filling a list again loses
// its selection, so for the printer and miscellaneous pages the values must be loaded afterwards.
// The other two pages need only their look and place.
void frmGantroProperties::PagePROPSetup(int tab)
{
    reportingStep(QStringLiteral("PagePROPSetup"), [&] {
        const int number = pageOfTab(tab);
        if (number < 0)
            return;
        QFrame* page = pages_.at(number);
        page->setFrameShape(QFrame::NoFrame);
        page->setAutoFillBackground(true);
        page->setBackgroundRole(QPalette::Button);
        const int top = tabProps_->height();
        page->setGeometry(0, top, fraSection_->width(), fraSection_->height() - top);
        if (number == kPagePrinter) {
            lblAdjust_[0]->setText(lettersDownwards(QStringLiteral("Horizontal")));
            lblAdjust_[1]->setText(lettersDownwards(QStringLiteral("Vertical")));
            for (QComboBox* box : cboPrnDevs_) {
                box->clear();
                box->addItem(kDefaultPrinter);
                box->addItems(print::printHandler().printerNames());
            }
        } else if (number == kPageMisc) {
            cboInternational_->clear();
            // The item's data is the region code that is compared and saved; the text is only for
            // the operator.
            cboInternational_->addItem(QStringLiteral("United Kingdom"), kRegionUK);
            cboInternational_->addItem(QStringLiteral("United States of America"), kRegionUS);
            UISetupBadgeFormatFrame();
        }
    });
}

// The item data is the badge format. Every layout file shares the 2, so among those only the
// item's text tells them apart. The text is the file name without its four-character ending:
// "Blue.rpx" is listed as "Blue", and the ending is put back when the choice is compared or saved.
void frmGantroProperties::UISetupBadgeFormatFrame()
{
    reportingStep(QStringLiteral("UISetupBadgeFormatFrame"), [&] {
        cboBadgeFormat_->clear();
        cboBadgeFormat_->addItem(QStringLiteral("Traditional 'A'"), 0);
        cboBadgeFormat_->addItem(QStringLiteral("Employee"), 1);
        // The layout files, "*.rpx" in any letter case, as badge printing
        // finds them: never through a link.
        for (const QString& name : mdlGantroBadges::BadgeLayoutFileNames())
            cboBadgeFormat_->addItem(name.left(name.size() - 4), 2);
    });
}

// Shows the page whose tab has the current tab's key and hides the others that have a tab. Pages
// without a tab are not touched, as removePage has already hidden them. With no current tab the
// position is -1 and nothing is shown.
void frmGantroProperties::PagePROPShow()
{
    reportingStep(QStringLiteral("PagePROPShow"), [&] {
        const int current = tabProps_->currentIndex();
        const QString key = tabProps_->tabData(current).toString();
        for (int t = 0; t < tabProps_->count(); ++t) {
            const int number = pageOfTab(t);
            if (number >= 0)
                pages_.at(number)->setVisible(
                    tabProps_->tabData(t).toString().compare(key, Qt::CaseInsensitive) == 0 && current >= 0);
        }
    });
}

// The tab number is not needed, because PagePROPShow asks the tab bar for the current tab itself.
void frmGantroProperties::tabProps_Click(int)
{
    if (busy_)
        return;
    PagePROPShow();
}

// When the window state changes and the window is visible and not minimised, as after a restore,
// the section and the current page are shown again. QDialog handles the event first.
void frmGantroProperties::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && isVisible()) {
        PageSECTIONShow();
        PagePROPShow();
    }
}

// An empty selection gives 0. PropertiesSave stores a region only when it is above 0, so a region
// list with nothing selected writes nothing.
qint32 frmGantroProperties::selectedData(const QComboBox* box) const
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

// Copies CurrentSettings into the controls in separate quiet steps, so a failure in one group does
// not keep the others from loading. pending_ is emptied first, because LoadPictures passes over a
// pending picture. The operator may be asked about the region, or told of a missing layout or
// printer, while this runs.
void frmGantroProperties::PropertiesLoad()
{
    const mdlGantroCommon::AppSettings& s = CurrentSettings;
    pending_ = {};
    LoadPictures();
    quietStep([&] {
        // The slider limits the value to its range: a stored AdjustX of 8 shows as 5. With the
        // printer page shown, PropertiesIsDirty then finds 5 against 8, and OK stores the 5.
        sldPrintAdjust_[0]->setValue(s.AdjustX);
        sldPrintAdjust_[1]->setValue(s.AdjustY);
    });
    quietStep([&] {
        txtDataPath_->setText(s.DataPath);
        cmdNWEnable_->setEnabled(true);
    });
    quietStep([&] {
        // A region that was only detected stays out of CurrentSettings. The selection then differs
        // from the stored region, so the window counts as changed and OK saves it.
        qint32 region = s.Region;
        if (region == kRegionNotSet)
            region = RegionDetect();
        // The "not set" entry exists only when no region came out of the settings or the
        // detection; otherwise the list offers just the two real regions.
        if (region == kRegionNotSet)
            cboInternational_->insertItem(0, RegionNotSetText(), kRegionNotSet);
        // findData gives -1 for a code that is not in the list, which leaves the list without a
        // selection.
        cboInternational_->setCurrentIndex(cboInternational_->findData(region));
    });
    LoadBadgeFormat();
    LoadPrinters();
}

// The default pictures of the picture folder the desk is on; a picture
// chosen with Browse stays shown while it is pending.
void frmGantroProperties::LoadPictures()
{
    // Two separate steps, so that a failure with the company picture does not keep the visitor
    // picture from loading.
    quietStep([&] {
        if (!pending_[0])
            imgBadge_[0]->setPicture(mdlGTAppsPictureUtils::PicCompanyDefaultGet());
    });
    quietStep([&] {
        if (!pending_[1])
            mdlGTAppsPictureUtils::GantliteVisitorPictureLoad(-1, imgBadge_[1], false);
    });
}

// Selects the entry for the stored badge format. Formats other than 2 are found by their item
// data; format 2 also needs the layout's name. The list must have been filled by
// UISetupBadgeFormatFrame before.
void frmGantroProperties::LoadBadgeFormat()
{
    const mdlGantroCommon::AppSettings& s = CurrentSettings;
    quietStep([&] {
        // An operator without the "Badge Format" frame neither sees nor
        // changes the layout: it is neither checked here nor stored at OK.
        if (!badgeFormatShown_)
            return;
        if (s.BadgeFormat == 2) {
            // Backslashes are turned so that QFileInfo can split a Windows path on any platform:
            // "C:\Forms\Blue.rpx" gives "Blue". Only the last ending goes, so "Blue.v2.rpx" gives
            // "Blue.v2", just as it is listed.
            const QString name = QFileInfo(QString(s.BadgeRPXFile).replace(QLatin1Char('\\'), QLatin1Char('/')))
                                     .completeBaseName();
            int found = -1;
            for (int i = 0; i < cboBadgeFormat_->count() && found < 0; ++i)
                if (cboBadgeFormat_->itemData(i).toInt() == 2
                    && cboBadgeFormat_->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0) {
                // The fallback is a selection only. It differs from the stored format 2, so OK
                // will find a change and store format 0 unless the operator picks another.
                cboBadgeFormat_->setCurrentIndex(0);
                ui::MsgBox(QStringLiteral("Custom badge format '") + name + QStringLiteral("' not found, set to default!")
                               + kCrLf,
                           ui::vbInformation);
            } else {
                cboBadgeFormat_->setCurrentIndex(found);
            }
        } else {
            cboBadgeFormat_->setCurrentIndex(cboBadgeFormat_->findData(s.BadgeFormat));
        }
    });
}

// Selects the stored report and badge printers. Missing ones are collected into one message, so
// that two absent printers bring up one box instead of two.
void frmGantroProperties::LoadPrinters()
{
    const mdlGantroCommon::AppSettings& s = CurrentSettings;
    quietStep([&] {
        QString message;
        const std::array<QString, 2> stored{s.ReportsDeviceName, s.BadgesDeviceName};
        const std::array<QString, 2> kinds{QStringLiteral("Report"), QStringLiteral("Badge")};
        // An operator without the printer page neither sees nor changes the
        // printers: the lists keep the stored names, so nothing is told and
        // OK stores nothing for them.
        if (!printerPageShown_) {
            for (int i = 0; i < 2; ++i) {
                cboPrnDevs_[i]->clear();
                // The first item added to an empty list becomes the current one, so currentText is
                // the stored name and the comparison at OK finds no difference.
                cboPrnDevs_[i]->addItem(stored[i]);
            }
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // MatchFixedString compares the whole name without regard to letter case, the same
            // rule PropertiesIsDirty and PropertiesSave use.
            const int at = cboPrnDevs_[i]->findText(stored[i], Qt::MatchFixedString);
            if (at >= 0) {
                cboPrnDevs_[i]->setCurrentIndex(at);
            } else {
                // The stored name is not changed here, but it now differs from the selection, so
                // pressing OK replaces it with the default entry.
                cboPrnDevs_[i]->setCurrentIndex(cboPrnDevs_[i]->findText(kDefaultPrinter));
                message += kinds[i] + QStringLiteral(" printer not found, set to default!") + kCrLf;
            }
        }
        if (!message.isEmpty())
            ui::MsgBox(message, ui::vbInformation);
    });
}

// Shows the chosen picture and notes its file; storing it is left to PropertiesSave. A cancelled
// prompt, a name that is not a file and an unreadable picture all return early, so the picture
// shown and any earlier choice stay as they were.
void frmGantroProperties::cmdBrowse_Click(int index)
{
    ui::FilePromptRequest request;
    request.title = index == 0 ? QStringLiteral("Select An Image for the 'Company'")
                               : QStringLiteral("Select An Image for the 'Visitor with no Snapshot'");
    // The platform's "c:\" is the operator's home folder here.
    request.startFolder = QDir::homePath();
    // Extensions in any letter case.
    request.filter = QStringLiteral("Image Files (*.[jJ][pP][gG] *.[bB][mM][pP]);;All Files (*)");
    request.parent = this;
    const std::optional<QString> answer = ui::openFilePrompt(request);
    if (!answer || answer->isEmpty() || !QFileInfo(*answer).isFile())
        return;
    const QString file = *answer;
    // QImageReader keeps to its allocation limit, so a huge or broken file is
    // refused rather than read.
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) {
        ui::MsgBox(NotFoundPictureText(file), ui::vbOKOnly);
        return;
    }
    imgBadge_[index]->setPicture(image);
    // The path is kept, not the image, so the file has to stay in place until OK hands it to the
    // picture functions.
    pending_[index] = file;
}

void frmGantroProperties::cmdReset_Click(int index)
{
    const QString question = index == 0 ? QStringLiteral("Restore the system default company image?")
                                         : QStringLiteral("Restore the system default visitor image?");
    const QString title = index == 0 ? QStringLiteral("Reset Default Image") : QStringLiteral("Reset Default Visitor Image");
    // The second button, No, is the default, so pressing Enter by habit restores nothing.
    const int answer = ui::MsgBox(question + kCrLf + kCrLf
                                      + QStringLiteral("**WARNING** This change will take effect immediately - <Cancel> will not undo!"),
                                  ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, title);
    if (answer != ui::vbYes)
        return;
    const bool restored =
        index == 0 ? mdlGTAppsPictureUtils::PicCompanyDefaultReset() : mdlGTAppsPictureUtils::PicVisitorDefaultReset();
    if (!restored) {
        // A folder without the stock copy: the operator is told that nothing
        // changed rather than left to guess.
        ui::MsgBox(NothingToResetText(index), ui::vbExclamation, title);
        return;
    }
    if (index == 0)
        imgBadge_[0]->setPicture(mdlGTAppsPictureUtils::PicCompanyDefaultGet());
    else
        imgBadge_[1]->setPicture(mdlGTAppsPictureUtils::PicVisitorDefaultGet(false));
}

// Runs the editor that belongs to the button and notes whether it changed anything. dataChanged_
// is only set here, not cleared, so an editor closed without a change does not hide an earlier
// one. It also stands when this window is cancelled, as the editors have finished their work by
// then.
void frmGantroProperties::cmdEdit_Click(int index)
{
    bool changed = false;
    switch (index) {
    case 0:
        // The organisation itself; the editor decides what the operator may change.
        changed = mdlGantroEditors::LaunchCompanyEdit(vb::Value(qint32(1)), this);
        break;
    case 1:
        changed = mdlGantroEditors::LaunchSiteEdit(vb::Value(mdlGantroCommon::CurrentSiteID), this);
        break;
    case 2:
        changed = mdlGantroEditors::LaunchHostEdit(vb::Value::null(), this);
        break;
    default:
        return;
    }
    if (changed)
        dataChanged_ = true;
}

// Asks for a folder, tests it, lets folderChanger_ move the desk and then brings the window up to
// date. Without a folderChanger_ the button does nothing, not even ask. An empty answer counts as
// a cancelled prompt.
void frmGantroProperties::NWPathChange()
{
    if (!folderChanger_)
        return;
    reportingStep(QStringLiteral("NWPathChange"), [&] {
        const QString answer = mdlGantroCommon::FolderEntryPrompt(
            QStringLiteral("Select the folder which contains the 'Gantrel' data"), CurrentSettings.DataPath);
        if (answer.isEmpty())
            return;
        if (!DataFolderUsable(answer)) {
            ui::MsgBox(FolderRefusedText(), ui::vbExclamation);
            return;
        }
        // The slash is added before the comparison, so choosing "/data" while the desk is on
        // "/data/" counts as no move.
        const QString folder = withSlash(answer);
        // The folder the desk is on already: nothing to move.
        if (folder == CurrentSettings.DataPath)
            return;
        // The folder is tried before anything is kept; the desk moves to it
        // only when the operator is accepted there. Pictures chosen with
        // Browse go to the folder the desk ends on: a refusal lets them go,
        // so that a failed move writes into neither folder.
        const bool pending = pending_[0] || pending_[1];
        // The notice is made up before the move and handed over with the folder, because it
        // applies only if folderChanger_ refuses, which is known here only once it returns false.
        const QString tail = pending ? kCrLf + kCrLf + PendingPicturesDroppedText() : QString();
        if (!folderChanger_(folder, tail)) {
            if (pending) {
                // Emptied before LoadPictures, which would otherwise pass over the pending
                // pictures and leave them on show.
                pending_ = {};
                LoadPictures();
            }
            return;
        }
        DataFolderTaken();
    });
}

// The desk works on another data file now: what the window shows of the
// file (pictures, layouts, the editors' data) and of the operator's rights
// there follows it.
void frmGantroProperties::DataFolderTaken()
{
    // Both flags are set now and not at OK, because the move has already happened and holds even
    // if the window is then cancelled.
    dataChanged_ = true;
    folderMoved_ = true;
    // Adding or removing tabs can change the current one and send its signal. busy_ holds that
    // back until PagePROPShow runs once at the end, with everything set up.
    const bool wasBusy = busy_;
    busy_ = true;
    // Remembered before UISetupBySecLevel overwrites it; the difference tells whether the printer
    // page has just come or gone.
    const bool hadPrinterPage = printerPageShown_;
    UISetupBySecLevel();
    // Default pictures are an administrator's: below that level in the new
    // file nothing chosen before is stored there.
    if (mdlGantroCommon::CurrentUserSecurity.SecLevel < 90)
        pending_ = {};
    // A page the new level brings is set up as at the opening.
    for (int t = 0; t < tabProps_->count(); ++t)
        if (pageOfTab(t) == kPagePictures || (pageOfTab(t) == kPagePrinter && !hadPrinterPage))
            PagePROPSetup(t);
    // If the page was there before and still is, the operator's unsaved offsets and printers stay.
    // Going from level 60 to 80, the lists were filled just above and now get their selection;
    // going from 80 to 60, LoadPrinters puts the stored names in, so nothing is saved for them.
    if (printerPageShown_ != hadPrinterPage) {
        sldPrintAdjust_[0]->setValue(CurrentSettings.AdjustX);
        sldPrintAdjust_[1]->setValue(CurrentSettings.AdjustY);
        LoadPrinters();
    }
    // The layouts are listed anew and the stored format is selected again, so a badge format
    // chosen but not yet saved is replaced.
    UISetupBadgeFormatFrame();
    LoadBadgeFormat();
    LoadPictures();
    txtDataPath_->setText(CurrentSettings.DataPath);
    PagePROPShow();
    busy_ = wasBusy;
}

// Compares the controls with CurrentSettings and stops at the first difference. Offsets and badge
// format count only when the operator can see them; otherwise a value that was never properly
// loaded could pass for a change. A pending picture is a change in itself.
bool frmGantroProperties::PropertiesIsDirty() const
{
    const mdlGantroCommon::AppSettings& s = CurrentSettings;
    if (pending_[0] || pending_[1])
        return true;
    if (printerPageShown_ && (sldPrintAdjust_[0]->value() != s.AdjustX || sldPrintAdjust_[1]->value() != s.AdjustY))
        return true;
    // If the region was not set and the "not set" entry is still selected, both sides are
    // kRegionNotSet and this is no change.
    if (selectedData(cboInternational_) != s.Region)
        return true;
    // No test for the printer page is needed: without it, LoadPrinters has put the stored names
    // themselves into the lists.
    if (cboPrnDevs_[1]->currentText().compare(s.BadgesDeviceName, Qt::CaseInsensitive) != 0
        || cboPrnDevs_[0]->currentText().compare(s.ReportsDeviceName, Qt::CaseInsensitive) != 0)
        return true;
    if (!badgeFormatShown_)
        return false;
    const qint32 format = selectedData(cboBadgeFormat_);
    if (format != s.BadgeFormat)
        return true;
    // The list leaves the ending out, so it is added for the comparison: "Blue" against a stored
    // "blue.rpx" is no change.
    if (format == 2
        && (cboBadgeFormat_->currentText() + QStringLiteral(".rpx")).compare(s.BadgeRPXFile, Qt::CaseInsensitive) != 0)
        return true;
    return false;
}

// Stores one part after another and stops at the first failure; nothing here takes back the parts
// already written. pending_ is emptied only after everything has succeeded, so after a failure the
// pictures are handed over again at the next OK.
bool frmGantroProperties::PropertiesSave()
{
    using vb::Value;
    const mdlGantroCommon::AppSettings& s = CurrentSettings;
    // Stands for an argument left out. The position selects the setting: the offsets are first and
    // second, the region fourth, badge format and layout file fifth and sixth, report printer
    // seventh, badge printer eighth. One m too many or too few would write into the wrong setting.
    const Value m = Value::missing();
    if (pending_[0] && !mdlGTAppsPictureUtils::PicCompanyDefaultSet(*pending_[0]))
        return false;
    if (pending_[1] && !mdlGTAppsPictureUtils::PicVisitorDefaultSet(*pending_[1]))
        return false;
    // The offsets belong to the printer page: stored only by an operator who has it.
    if (printerPageShown_
        && !mdlGantroCommon::SettingsSave(Value(qint16(sldPrintAdjust_[0]->value())), Value(qint16(sldPrintAdjust_[1]->value()))))
        return false;
    const qint32 region = selectedData(cboInternational_);
    if (region > 0 && !mdlGantroCommon::SettingsSave(m, m, m, Value(region)))
        return false;
    if (badgeFormatShown_) {
        const qint32 format = selectedData(cboBadgeFormat_);
        // Only format 2 has a layout file; for the others the file name is passed as left out.
        const Value rpx = format == 2 ? Value(cboBadgeFormat_->currentText() + QStringLiteral(".rpx")) : m;
        if (!mdlGantroCommon::SettingsSave(m, m, m, m, Value(format), rpx))
            return false;
    }
    // Written only if it differs from the stored name, so for an operator without the printer
    // page, whose list holds just that name, nothing is written.
    const QString badges = cboPrnDevs_[1]->currentText();
    if (badges.compare(s.BadgesDeviceName, Qt::CaseInsensitive) != 0
        && !mdlGantroCommon::SettingsSave(m, m, m, m, m, m, m, Value(badges)))
        return false;
    const QString reports = cboPrnDevs_[0]->currentText();
    if (reports.compare(s.ReportsDeviceName, Qt::CaseInsensitive) != 0
        && !mdlGantroCommon::SettingsSave(m, m, m, m, m, m, Value(reports)))
        return false;
    pending_ = {};
    dataChanged_ = true;
    return true;
}

// Writes only if something differs. When saving fails the window stays open with the controls as
// they are, so the operator can try again. The result is Accepted even when nothing had to be
// stored; whether data changed is told by dataChanged_.
void frmGantroProperties::OKClicked()
{
    if (PropertiesIsDirty()) {
        if (!PropertiesSave()) {
            ui::MsgBox(QStringLiteral("Save failed - please try again or contact system adminstrator of the problem persists"),
                       ui::vbExclamation, QStringLiteral("Data Save"));
            return;
        }
        // Read back from the database after the save, so that CurrentSettings holds what was
        // stored and not just what the controls showed.
        CurrentSettings = mdlGantroCommon::SettingsLoad(mdlGantroCommon::MainConnection);
    }
    done(QDialog::Accepted);
}

// Unsaved control values and pending pictures are simply not stored. dataChanged_ and folderMoved_
// keep their values, since they tell of things already done.
void frmGantroProperties::CancelClicked()
{
    done(QDialog::Rejected);
}

// Escape arrives here through QDialog, so it takes the same way out as the Cancel button.
void frmGantroProperties::reject()
{
    CancelClicked();
}

// A spontaneous event comes from the window system, as when the close box is clicked. It is
// ignored and treated as Cancel, so that done() closes the window and sets the result. A close the
// program itself asks for goes on to QDialog.
void frmGantroProperties::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        event->ignore();
        CancelClicked();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace mdlGantroProperties
