// The scanning station's window: its controls and life (load, activation,
// closing), the history and the flash, the settings' menu items, the serial
// reader's start, stop, receiving and replies, and the processing of each
// scanned line.

#include "GantroBC/frmGantroBC.h"

#include "GantroBC/mdlGantroBCScan.h"
#include "GantroBC/mdlGantroBCSettings.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroGoodScanNotice.h"
#include "Gantro/common/GantroLoggedBoxes.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "entities/mdlGantroEntities.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/PromptHold.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <exception>

namespace mdlGantroBCMain {

using namespace mdlGantroEntities;
using namespace mdlWyADOUtils;

namespace {

const QString kCRLF = QStringLiteral("\r\n");
constexpr quint32 kLockedColour = 0x00C0FFFFu;   // RGB 255, 255, 192
constexpr quint32 kWindowBackground = 0x80000005u;

StationSignals& signalsInForce()
{
    static StationSignals s;
    return s;
}

void defaultBeep()
{
    QApplication::beep();
}

void defaultFlash(QWidget* window, bool onlyWhenMinimised)
{
    if (!window)
        return;
    if (onlyWhenMinimised && !window->isMinimized())
        return;
    QApplication::alert(window, 0); // until the window comes to the foreground
}

void beepNow()
{
    if (signalsInForce().beep)
        signalsInForce().beep();
    else
        defaultBeep();
}

// Whole seconds from one moment to a later one; negative when the clock went back.
qint64 secondsBetween(vb::Date from, vb::Date to)
{
    return qint64(std::llround((to.serial - from.serial) * 86400.0));
}

bool within(vb::Date from, vb::Date to, qint64 seconds)
{
    const qint64 s = secondsBetween(from, to);
    return s >= 0 && s <= seconds;
}

// Sets a flag for a scope and clears it however the scope is left.
class BusyGuard {
public:
    explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyGuard() { flag_ = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& flag_;
};

// A box written to the error log instead of shown.
void logUnattendedBox(const ui::MessageBoxRequest& box)
{
    mdlGantroCommon::BoxToErrorLog(box, QStringLiteral("GantroBC"));
}

// Every message box shown while it lives also goes to the error log first
// (as an unattended box would): a box at the station may wait for hours
// before anyone sees it. The box itself is shown as before.
class LoggedPrompts : public ui::PromptHandler {
public:
    LoggedPrompts() : previous_(ui::installPromptHandler(this)) {}
    ~LoggedPrompts() override { ui::installPromptHandler(previous_); }
    LoggedPrompts(const LoggedPrompts&) = delete;
    LoggedPrompts& operator=(const LoggedPrompts&) = delete;

    int messageBox(const ui::MessageBoxRequest& request) override
    {
        logUnattendedBox(request);
        return next().messageBox(request);
    }
    std::optional<QString> inputBox(const ui::InputBoxRequest& request) override { return next().inputBox(request); }
    std::optional<QString> folderPrompt(const ui::FolderPromptRequest& request) override
    {
        return next().folderPrompt(request);
    }
    std::optional<QString> openFilePrompt(const ui::FilePromptRequest& request) override
    {
        return next().openFilePrompt(request);
    }
    std::optional<QString> saveFilePrompt(const ui::FilePromptRequest& request) override
    {
        return next().saveFilePrompt(request);
    }
    QAction* popupMenu(const ui::PopupMenuRequest& request) override { return next().popupMenu(request); }
    int modalDialog(const ui::ModalDialogRequest& request) override { return next().modalDialog(request); }

private:
    ui::PromptHandler& next()
    {
        if (previous_)
            return *previous_;
        static ui::QtPromptHandler shown;
        return shown;
    }
    ui::PromptHandler* previous_;
};

vb::RuntimeError commsError(const QString& description)
{
    return vb::RuntimeError(8002, description, QStringLiteral("GantroBC"));
}

} // namespace

ScanState ScanStateBlank()
{
    return ScanState{};
}

StationSignals setStationSignals(StationSignals s)
{
    StationSignals previous = signalsInForce();
    signalsInForce() = std::move(s);
    return previous;
}

// ---- creation and load -------------------------------------------------------

frmGantroBC::frmGantroBC(QWidget* parent) : QMainWindow(parent)
{
    // Initialize: the start values are the members' own.
    ScanState_ = ScanStateBlank();
    connection_ = WyADOConnectionEmpty();

    setWindowTitle(QStringLiteral("Barcode Control - ") + mdlGantroCommon::AppTitle());
    ui::setWindowStart(*this, ui::WindowStart::CentreScreen);
    setObjectName(QStringLiteral("frmGantroBC"));

    auto* inner = new QWidget(this);
    setCentralWidget(inner);

    comms_ = new devices::SerialPort(this);
    connect(comms_, &devices::SerialPort::received, this, [this] { comms_OnComm(); });

    cmdConnect = new QPushButton(inner);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    cmdConnect->setGeometry(ui::twipsToPixelsX(45), ui::twipsToPixelsY(45), ui::twipsToPixelsX(1320),
                            ui::twipsToPixelsY(465));
    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });

    cboCOMPort = new ui::ComboBox(inner);
    cboCOMPort->setObjectName(QStringLiteral("cboCOMPort"));
    cboCOMPort->setEditable(false);
    cboCOMPort->setGeometry(ui::twipsToPixelsX(1485), ui::twipsToPixelsY(90), ui::twipsToPixelsX(1335),
                            ui::twipsToPixelsY(315));
    connect(cboCOMPort, &QComboBox::activated, this, [this](int) { cboCOMPort_Click(); });

    cmdFake = new QPushButton(QStringLiteral("Fake Badge Scan"), inner);
    cmdFake->setObjectName(QStringLiteral("cmdFake"));
    cmdFake->setGeometry(ui::twipsToPixelsX(5760), ui::twipsToPixelsY(45), ui::twipsToPixelsX(1320),
                         ui::twipsToPixelsY(465));
    connect(cmdFake, &QPushButton::clicked, this, [this] { cmdFake_Click(); });

    tmrComms = new QTimer(this);
    connect(tmrComms, &QTimer::timeout, this, [this] { tmrComms_Timer(); });

    txtLastRecv = new QPlainTextEdit(inner);
    txtLastRecv->setObjectName(QStringLiteral("txtLastRecv"));
    tmrHistory = new QTimer(this);
    tmrHistory->setSingleShot(true);
    tmrHistory->setInterval(100);
    connect(tmrHistory, &QTimer::timeout, this, [this] { flushHistory(); });
    txtLastRecv->setReadOnly(true);
    // Nothing is ever undone in the history: kept for undo, every line added
    // and every old line cut off would stay in memory for the whole run.
    txtLastRecv->setUndoRedoEnabled(false);
    txtLastRecv->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLastRecv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSizeF(8);
    txtLastRecv->setFont(mono);
    txtLastRecv->setGeometry(ui::twipsToPixelsX(45), ui::twipsToPixelsY(540), ui::twipsToPixelsX(8835),
                             ui::twipsToPixelsY(2850));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile0 = file->addAction(QStringLiteral("&Exit"));
    connect(mnuFile0, &QAction::triggered, this, [this] { mnuFile_Click(0); });
    QMenu* data = menuBar()->addMenu(QStringLiteral("&Data"));
    mnuData0 = data->addAction(QStringLiteral("Report successful scans"));
    mnuData0->setCheckable(true);
    data->addSeparator();
    mnuData2 = data->addAction(QStringLiteral("Connect on program start"));
    mnuData2->setCheckable(true);
    // The menu has already switched the mark when triggered fires: put it
    // back, so the click goes through the same handler as a call from code.
    connect(mnuData0, &QAction::triggered, this, [this](bool checked) {
        mnuData0->setChecked(!checked);
        mnuData_Click(0);
    });
    connect(mnuData2, &QAction::triggered, this, [this](bool checked) {
        mnuData2->setChecked(!checked);
        mnuData_Click(2);
    });

    setMinimumSize(ui::twipsToPixelsX(9000), ui::twipsToPixelsY(3800));
    resize(ui::twipsToPixelsX(8880), ui::twipsToPixelsY(3420));

    Form_Load();
}

frmGantroBC::~frmGantroBC()
{
    Form_Unload();
    WyADOConnectionClose(connection_, false);
}

void frmGantroBC::Form_Load()
{
    HistoryAdd(QStringLiteral("Starting Up..."), false);
    LoadSettings();
    InitControls();
}

void frmGantroBC::LoadSettings()
{
    ComPortNumber = COMPortSettingGet();
    OpenOnStartFlag = OpenOnStartSettingGet();
    InitCommsTimer();
}

void frmGantroBC::InitControls()
{
    cmdConnect->setText(ConnectCaption());
    // A test aid: only where the machine allows it, and only when Shift is
    // held while the station starts.
    cmdFake->setVisible(AllowFakeScanSettingGet() && mdlGantroCommon::IsShiftPressed());
    InitMenus();
    FillPortList();
    SelectPortInList();
}

void frmGantroBC::InitMenus()
{
    mnuData0->setChecked(true);
    mnuData2->setChecked(OpenOnStartFlag);
}

void frmGantroBC::FillPortList()
{
    cboCOMPort->clear();
    for (int port = 1; port <= 4; ++port)
        cboCOMPort->addEntry(QStringLiteral("COM%1:").arg(port), port);
}

void frmGantroBC::SelectPortInList()
{
    int chosen = -1;
    for (int i = 0; i < cboCOMPort->count(); ++i)
        if (cboCOMPort->itemDataAt(i) == ComPortNumber)
            chosen = i;
    cboCOMPort->setCurrentIndex(chosen);
}

void frmGantroBC::InitCommsTimer()
{
    tmrComms->stop();
    tmrComms->setInterval(500);
}

QAction* frmGantroBC::dataItem(int index) const
{
    return index == 0 ? mnuData0 : index == 2 ? mnuData2 : nullptr;
}

// ---- activation, closing, size -------------------------------------------------

bool frmGantroBC::event(QEvent* e)
{
    // The window is about to be painted: every line added so far is shown.
    if (e->type() == QEvent::UpdateRequest)
        flushHistory();
    if (e->type() == QEvent::WindowActivate) {
        const bool result = QMainWindow::event(e);
        Form_Activate();
        return result;
    }
    return QMainWindow::event(e);
}

void frmGantroBC::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window shown on a desktop without a window manager (offscreen, a
    // kiosk session) may never be activated: the first activation's work
    // must not wait for it.
    QTimer::singleShot(0, this, [this] {
        if (!firstActivated_ && isVisible())
            Form_Activate();
    });
}

void frmGantroBC::Form_Activate()
{
    // The open may wait on a box (the login rule's). The window is activated
    // again meanwhile, and a second open would raise its box inside the
    // first; a refused account ends the run, and nothing opens again.
    if (activating_ || refused_)
        return;
    BusyGuard activating(activating_);
    bool open = false;
    {
        LoggedPrompts logged;
        open = OpenData();
    }
    // The open settled the operator with the desk's login rule and its boxes,
    // once. An account the rule refuses ends the station as it ends the desk:
    // a station left running would meet the rule again at every scan.
    if (open && !mdlGantroCommon::CurrentUserSecurity.Valid) {
        refused_ = true;
        cmdConnect->setEnabled(false);
        mdlGantroCommon::EndRun();
        return;
    }
    if (open && !mdlGantroCommon::CurrentSettings.Loaded) {
        mdlGantroCommon::CurrentSettings = mdlGantroCommon::SettingsLoad(connection_);
        mdlGantroCommon::PicCacheDirSet(mdlGantroCommon::CurrentSettings.DataPath);
    }
    UpdateConnectButton();
    if (!firstActivated_) {
        firstActivated_ = true;
        if (WyADOConnectionIsOpen(connection_) && OpenOnStartFlag) {
            StartScanning();
            cmdConnect->setText(ConnectCaption());
        }
    }
}

bool frmGantroBC::OpenData()
{
    // No box for a data file that cannot be opened: nobody may be at the
    // station, and a box answered activates the window again, which would
    // try again and raise the next. It is told once, at the first try that
    // fails (a line in the history and the cause in the error log); the
    // tries after it, at each activation and scan, say nothing until one
    // succeeds, which the history tells too. Going away again is told again.
    bool open = false;
    try {
        open = mdlGantroCommon::MainDBOpen(connection_, false, vb::Value::missing(),
                                           dataUnreachable_ ? mdlGantroCommon::OpenFailureReport::Quiet
                                                            : mdlGantroCommon::OpenFailureReport::LogOnly);
    } catch (const std::exception&) {
        open = false;
    }
    if (!open && !dataUnreachable_)
        HistoryAdd(QStringLiteral("Failed to connected to data!"), true);
    else if (open && dataUnreachable_)
        HistoryAdd(QStringLiteral("Connected to data again"), false);
    dataUnreachable_ = !open;
    UpdateConnectButton();
    return open;
}

void frmGantroBC::UpdateConnectButton()
{
    // Scanning cannot start without the data; once started it can always be
    // stopped, the data there or not.
    cmdConnect->setEnabled(ScanState_.Scanning || WyADOConnectionIsOpen(connection_));
}

void frmGantroBC::closeEvent(QCloseEvent* e)
{
    if (forcedClose_) {
        HistoryAdd(QStringLiteral("Forced close initiated"), false);
    } else if (!closingFromCode_) {
        bool answer = true;
        CanClose(true, answer);
        if (!answer) {
            e->ignore();
            return;
        }
    }
    e->accept();
    Form_Unload();
}

void frmGantroBC::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    StopScanning();
}

void frmGantroBC::ForcedClose()
{
    forcedClose_ = true;
    close();
}

void frmGantroBC::CanClose(bool beep, bool& answer)
{
    answer = true;
    if (ScanState_.Scanning) {
        if (beep)
            beepNow();
        HistoryAdd(QStringLiteral("Cannot close, still scanning"), false);
        answer = false;
    }
}

void frmGantroBC::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (!isMinimized())
        layoutHistory();
}

void frmGantroBC::layoutHistory()
{
    const int left = ui::twipsToPixelsX(45);
    const int top = ui::twipsToPixelsY(540);
    const QSize inner = centralWidget()->size();
    txtLastRecv->setGeometry(left, top, qMax(0, inner.width() - 2 * left), qMax(0, inner.height() - top - left));
}

// ---- controls and menus -----------------------------------------------------------

QString frmGantroBC::ConnectCaption() const
{
    return ScanState_.Scanning ? QStringLiteral("&Stop Scanning") : QStringLiteral("&Start Scanning");
}

void frmGantroBC::cboCOMPort_Click()
{
    const int index = cboCOMPort->currentIndex();
    if (index >= 0)
        ComPortNumber = qint16(cboCOMPort->itemDataAt(index));
}

void frmGantroBC::cmdConnect_Click()
{
    if (ScanState_.Scanning)
        StopScanning();
    else
        StartScanning();
    cmdConnect->setText(ConnectCaption());
    UpdateConnectButton();
}

void frmGantroBC::cmdFake_Click()
{
    if (LastFakeBarcode.isEmpty())
        LastFakeBarcode = vb::Value(
            QStringLiteral("GTOB000000-")
            + vb::Format(vb::Value(mdlGantroCommon::CurrentSettings.InstallationSiteID), QStringLiteral("000000")));
    ui::InputBoxRequest request;
    request.prompt = QStringLiteral("Enter a Badge Barcode>");
    request.title = QStringLiteral("Enter Fake Barcode");
    request.defaultText = vb::CStr(LastFakeBarcode);
    request.parent = this;
    const std::optional<QString> answer = ui::inputBox(request);
    if (!answer || answer->isEmpty())
        return;
    LastFakeBarcode = vb::Value(*answer);
    ScanState_.RecvBuffer.append(*answer + kCRLF);
    ScanState_.RecvAt = ui::Now();
    ProcessComms();
}

void frmGantroBC::mnuFile_Click(int index)
{
    if (index != 0)
        return;
    StopScanning();
    closingFromCode_ = true;
    close();
    closingFromCode_ = false;
}

void frmGantroBC::mnuData_Click(int index)
{
    if (index == 2) {
        OpenOnStartFlag = !OpenOnStartFlag;
        mnuData2->setChecked(OpenOnStartFlag);
        OpenOnStartSettingSet(OpenOnStartFlag);
    } else if (index == 0) {
        // Not stored: every start of the program reports each scan again.
        mnuData0->setChecked(!mnuData0->isChecked());
    }
}

bool frmGantroBC::ReportScansChecked() const
{
    return mnuData0->isChecked();
}

void frmGantroBC::UpdateExitCaption()
{
    mnuFile0->setText(comms_->isOpen() ? QStringLiteral("Stop scanning and &Exit") : QStringLiteral("&Exit"));
}

// ---- history and flash ----------------------------------------------------------------

void frmGantroBC::HistoryAdd(const QString& text, bool beep)
{
    if (HistoryTimeFormat.isEmpty())
        HistoryTimeFormat = QStringLiteral("hh:nn:ss ") + mdlGantroCommon::SystemDateFormat(true);
    // One entry, one line: a server's message may carry its context on lines
    // of its own, which a reader of the history line by line would split.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    const QString line = vb::Format(vb::Value(ui::Now()), HistoryTimeFormat) + QStringLiteral(" - ")
        + QString(text).replace(lineBreaks, QStringLiteral(" "));
    if (historyEcho_) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    }
    // The box is filled a moment later, with every line added meanwhile:
    // laying out each line between one reply and the next would slow the
    // answers to a queue of scans. Nothing is shown late enough to notice.
    historyPending_.append(line);
    if (historyPending_.size() > kHistoryMaxLines)
        historyPending_.remove(0, historyPending_.size() - kHistoryMaxLines);
    if (!tmrHistory->isActive())
        tmrHistory->start();
    if (beep)
        beepNow();
}

void frmGantroBC::flushHistory() const
{
    tmrHistory->stop();
    if (historyPending_.isEmpty())
        return;
    // The newest line on top.
    QString block;
    for (qsizetype i = historyPending_.size() - 1; i >= 0; --i)
        block += historyPending_.at(i) + QLatin1Char('\n');
    historyPending_.clear();
    QTextDocument* doc = txtLastRecv->document();
    QTextCursor top(doc);
    top.movePosition(QTextCursor::Start);
    top.insertText(block);
    // The document ends with an empty block after the last line's line end.
    const int surplus = doc->blockCount() - 1 - kHistoryMaxLines;
    if (surplus > 0) {
        QTextCursor oldest(doc->findBlockByNumber(kHistoryMaxLines));
        oldest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
    txtLastRecv->moveCursor(QTextCursor::Start);
}

QPlainTextEdit* frmGantroBC::historyBox() const
{
    flushHistory();
    return txtLastRecv;
}

QString frmGantroBC::historyText() const
{
    return historyBox()->toPlainText();
}

QStringList frmGantroBC::historyLines() const
{
    return historyText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void frmGantroBC::FlashIfMinimised(bool onlyWhenMinimised)
{
    if (signalsInForce().flash)
        signalsInForce().flash(this, onlyWhenMinimised);
    else
        defaultFlash(this, onlyWhenMinimised);
}

// ---- serial reader ----------------------------------------------------------------------

bool frmGantroBC::StartScanning()
{
    bool result = false;
    if (ScanState_.Scanning || comms_->isOpen())
        return result;
    if (ScanStartCount > 0) {
        const int answer = ui::MsgBox(QStringLiteral("Would you like to clear the scan history?"),
                                      ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
        if (answer == ui::vbYes) {
            historyPending_.clear();
            txtLastRecv->clear();
            HistoryAdd(QStringLiteral("History cleared"), false);
        }
    }
    const QString device = COMPortDeviceGet(ComPortNumber);
    if (!comms_->open(device)) {
        mdlWyBaseErrorReport::ErrReport(commsError(comms_->errorText()), QStringLiteral("Opening Comms"));
        HistoryAdd(QStringLiteral("Scanning failed to start on COM%1:").arg(ComPortNumber), false);
    } else {
        ScanState_ = ScanStateBlank();
        result = true;
        ScanStartCount += 1;
        GoodScanCount = 0;
        ScanState_.Scanning = true;
        cboCOMPort->setLocked(true);
        cboCOMPort->setBackColor(kLockedColour);
        HistoryAdd(QStringLiteral("Scanning started on COM%1:").arg(ComPortNumber), false);
        COMPortSettingSet(ComPortNumber);
        tmrComms->start();
    }
    UpdateExitCaption();
    return result;
}

void frmGantroBC::StopScanning()
{
    tmrComms->stop();
    if (comms_->isOpen()) {
        comms_->close();
        HistoryAdd(QStringLiteral("Scanning stopped on COM%1. (%2 good scans)").arg(ComPortNumber).arg(GoodScanCount),
                   false);
    }
    ScanState_.Scanning = false;
    cboCOMPort->setLocked(false);
    cboCOMPort->setBackColor(kWindowBackground);
    UpdateExitCaption();
}

void frmGantroBC::comms_OnComm()
{
    if (CommsBusy)
        return;
    BusyGuard busy(CommsBusy);
    ProcessComms();
}

void frmGantroBC::tmrComms_Timer()
{
    if (CommsBusy)
        return;
    BusyGuard busy(CommsBusy);
    ProcessComms();
}

void frmGantroBC::ProcessComms()
{
    // No one is at the station: nothing it does for the reader may wait on a
    // box (a scan's would stop it, and inside a write transaction every desk
    // with it), the replies to a flood and a reply the reader does not take
    // included. What would have been shown goes to the error log.
    ui::UnattendedPrompts unattended(logUnattendedBox);
    ErrTrap trap;
    trap.step([&] {
        if (!comms_->isOpen())
            return;
        if (comms_->hasReceived()) {
            ScanState_.RecvBuffer.append(comms_->takeReceived());
            ScanState_.RecvAt = ui::Now();
        }
        // Lines beyond what may wait are answered at once, unread, in one
        // write: a reader that takes no replies costs one wait, not one per line.
        if (const int refused = ScanState_.RecvBuffer.takeRefused(); refused > 0) {
            QString replies;
            replies.reserve(refused * (ReplyNak.size() + kCRLF.size()));
            for (int i = 0; i < refused; ++i)
                replies += ReplyNak + kCRLF;
            TransmitToScanner(replies, false);
            HistoryAdd(QStringLiteral("Scanned but ignored (%1 lines unread: too many waiting)").arg(refused), false);
        }
        if (std::optional<ScanLine> line = ScanState_.RecvBuffer.takeLine())
            ProcessBarcode(line->text, line->overlong);
    });
    if (trap.failed())
        trap.report(QStringLiteral("Processing Comms"));
}

bool frmGantroBC::TransmitToScanner(const QString& text, bool addCrLf)
{
    if (!ScanState_.Scanning)
        return true;
    QString out = text;
    if (addCrLf && !out.endsWith(kCRLF))
        out += kCRLF;
    if (out.isEmpty())
        return true;
    // A reply that cannot leave is told in the history as well as the log:
    // no other line says why the reader heard nothing.
    const auto failed = [&](const QString& description) {
        mdlWyBaseErrorReport::ErrReport(commsError(description), QStringLiteral("Transmitting to Scanner"));
        HistoryAdd(description, false);
        return false;
    };
    if (!comms_->write(out))
        return failed(QStringLiteral("The reply could not be written to %1: %2").arg(comms_->devicePath(), comms_->errorText()));
    // Let the event loop hand the reply to the device; events that arrive
    // meanwhile find the busy guard set.
    QElapsedTimer waited;
    waited.start();
    while (comms_->bytesToWrite() > 0 && waited.elapsed() < kTransmitTimeoutMs) {
        ui::DoEvents();
        if (comms_->bytesToWrite() > 0)
            QThread::usleep(200);
    }
    if (comms_->bytesToWrite() > 0)
        return failed(QStringLiteral("The reply did not leave %1 within 2 seconds").arg(comms_->devicePath()));
    return true;
}

// ---- scan processing ----------------------------------------------------------------------

void frmGantroBC::ProcessBarcode(const QString& text, bool overlong)
{
    // Runs under ProcessComms's unattended guard: no box, what would have
    // been shown goes to the error log; the history line and the NAK tell the rest.
    QString reply = ReplyNak;
    QString history;
    QString reason;
    QString outcome;
    bool beep = false, flash = false, notify = false, examined = false, remember = false, counted = false;
    QString code;
    BadgeEntity badge = BadgeEntityInit();
    VisitEntity openVisit = VisitEntityInit();
    const qsizetype end = text.indexOf(kCRLF);

    if (ScanState_.Scanning && !text.isEmpty() && end >= 0) {
        code = text.left(end);
        examined = true;
        if (overlong) {
            // Its characters were dropped as they came: nothing to parse.
            history = QStringLiteral("Scanned illegal barcode");
            beep = true;
        } else if (code.compare(ScanState_.LastBarcode, Qt::CaseInsensitive) == 0
                   && within(ScanState_.LastBarcodeAt, ScanState_.RecvAt, 3)) {
            // The reader's own repeat: dropped without a word.
        } else {
            ErrTrap trap;
            if (connection_.Connection)
                connection_.Connection->clearErrors();
            // A connection the server dropped is opened again here, once.
            bool open = false;
            trap.step([&] { open = OpenData(); });
            // A failed step is told apart from a missing row: a connection
            // lost on the way, or the engine's reason (a full disk, a lock
            // held past the busy timeout) named in the history line.
            const auto lost = [&] { return !WyADOConnectionIsOpen(connection_); };
            // Only a cause the keeper can act on is named: the file cannot be
            // written now (full, locked past the busy timeout, read-only, an
            // I/O error); a refusal of the data's own rules is not.
            const auto writeCause = [&] {
                if (!connection_.Connection || connection_.Connection->errors().isEmpty())
                    return QString();
                const ado::ProviderError& e = connection_.Connection->errors().first();
                const long primary = e.number & 0xFF;
                const bool sqlite = e.source == QLatin1String("SQLite")
                    && (primary == 5 || primary == 6 || primary == 8 || primary == 10 || primary == 13);
                const bool pg = e.source == QLatin1String("PostgreSQL")
                    && (e.sqlState.startsWith(QLatin1String("53")) || e.sqlState == QLatin1String("55P03")
                        || e.sqlState == QLatin1String("57014") || e.sqlState == QLatin1String("25006"));
                return sqlite || pg ? e.description : QString();
            };
            const QString noData = QStringLiteral("No data connection;");
            // The data layer's cause in the error log (nobody reads a box
            // here): the lost connection, or the engine's refusal named in
            // the history, its words after the scanned code.
            const auto logDataError = [&] {
                const bool known = connection_.Connection && !connection_.Connection->errors().isEmpty();
                const ado::ProviderError e = known ? connection_.Connection->errors().first() : ado::ProviderError{};
                const QString cause = known ? e.description : QStringLiteral("The data file is not open");
                mdlWyBaseErrorReport::ErrLogWrite(
                    vb::RuntimeError(known ? e.number : 0, cause, known ? e.source : QStringLiteral("GantroBC")),
                    QStringLiteral("ProcessBarcode"), vb::Value(QStringLiteral("Scanned ") + code + QStringLiteral(": ") + cause),
                    vb::Value::null());
            };
            const auto noDataHistory = [&] {
                history = QStringLiteral("Scanned but ignored (") + noData + QStringLiteral(")");
                beep = flash = true;
                logDataError();
            };
            const BadgeBarcode barcode = ParseBadgeBarcode(code);
            bool passed = false;
            if (!barcode.Valid) {
                history = QStringLiteral("Scanned illegal barcode");
                beep = true;
            } else if (barcode.BadgeID <= 0) {
                history = QStringLiteral("Scanned illegal barcode (badge ID)");
                beep = flash = true;
            } else if (barcode.SiteID <= 0) {
                history = QStringLiteral("Scanned illegal barcode (Reg.site ID)");
                beep = flash = true;
            } else if (barcode.SiteID != mdlGantroCommon::CurrentSettings.InstallationSiteID) {
                history = QStringLiteral("Scanned barcode from another installation");
                beep = flash = true;
            } else if (!open) {
                noDataHistory();
            } else {
                const bool read = trap.step([&] { badge = BadgeEntityGetOrFailed(connection_, barcode.BadgeID); });
                if (!badge.Valid && lost()) {
                    noDataHistory();
                } else if (badge.Failed || !read) {
                    // A badge that could not be read may well exist.
                    history = QStringLiteral("Scanned but ignored (Failed to read badge;)");
                    beep = flash = true;
                } else if (!badge.Valid) {
                    history = QStringLiteral("Scanned unknown badge");
                    beep = flash = true;
                } else {
                    // The badge's open visit, read once for the check and the
                    // scan. Without one the check has nothing to look at.
                    openVisit = VisitEntityGetByBadgeID(connection_, barcode.BadgeID, false);
                    bool checkedVisits = true;
                    qint32 bookedOut = 0;
                    if (openVisit.Failed || (openVisit.Valid && openVisit.Loaded)) {
                        checkedVisits = false;
                        trap.step([&] {
                            checkedVisits = mdlGantroCommon::GantroVisitLogoutsCheck(
                                connection_, barcode.BadgeID, mdlGantroCommon::LogoutScopeBadge, true, &bookedOut);
                        });
                    }
                    if (!checkedVisits && lost()) {
                        noDataHistory();
                    } else if (!checkedVisits) {
                        history = QStringLiteral("Problem checking visits");
                        const QString why = writeCause();
                        if (!why.isEmpty()) {
                            history += QStringLiteral(" (") + why + QStringLiteral(")");
                            logDataError();
                        }
                        beep = flash = true;
                    } else {
                        passed = true;
                        // The book-out may have expired the badge: the sign-in
                        // tests the badge as it is now. A badge that cannot be
                        // read again is refused ("Badge not found;").
                        if (bookedOut > 0) {
                            const BadgeEntity before = badge;
                            trap.step([&] { badge = BadgeEntityGet(connection_, barcode.BadgeID, false); });
                            if (!badge.Valid) {
                                badge = before;
                                badge.Loaded = false;
                            }
                        }
                        // The check may have booked the visit out, or read
                        // what the first read could not.
                        if (bookedOut > 0 || openVisit.Failed)
                            openVisit = VisitEntityGetByBadgeID(connection_, barcode.BadgeID, false);
                    }
                }
            }
            if (passed) {
                if (code.compare(ScanState_.LastBarcode, Qt::CaseInsensitive) == 0
                    && within(ScanState_.LastBarcodeAt, ScanState_.RecvAt, 20)) {
                    reason = QStringLiteral("rescanned within 20 seconds");
                    flash = true;
                    remember = true;
                } else {
                    const QString error = BadgeScanLogInOut(connection_, badge, openVisit, outcome);
                    if (error.isEmpty()) {
                        reply = ReplyAck;
                        notify = true;
                        remember = true;
                        // Only a scan that signed someone in or out is a good one.
                        GoodScanCount += 1;
                        counted = true;
                    } else {
                        reason = error;
                        if (lost()) {
                            if (!reason.contains(noData))
                                reason += noData;
                            logDataError();
                        } else {
                            const QString why = writeCause();
                            if (!why.isEmpty()) {
                                if (!reason.contains(why))
                                    reason += why + QLatin1Char(';');
                                logDataError();
                            }
                        }
                        flash = true;
                    }
                }
                if (ReportScansChecked()) {
                    if (reply == ReplyAck)
                        history = QStringLiteral("Badge '") + BadgeEntityDescribe(badge) + QStringLiteral("' (")
                            + outcome + QStringLiteral(")");
                    else
                        history = QStringLiteral("Scanned but ignored (") + reason + QStringLiteral(")");
                }
            }
        }
    }

    if (examined && (overlong || code.compare(ScanState_.LastBarcode, Qt::CaseInsensitive) != 0 || remember)) {
        // An over-long line was read like any other, only its characters
        // were not kept: it is a code of its own, so a badge scanned before
        // and after it is read again, not taken for the reader's repeat.
        // No line the station parses is that long, so none equals it.
        ScanState_.LastBarcode = overlong ? QString(ScanLineBuffer::kMaxScanLineLength + 1, QLatin1Char('#')) : code;
        ScanState_.LastBarcodeAt = ScanState_.RecvAt;
    }
    TransmitToScanner(reply, true);
    if (flash)
        FlashIfMinimised(true);
    if (!history.isEmpty())
        HistoryAdd(history, beep);
    if (counted && GoodScanCount % 25 == 0 && !ReportScansChecked())
        HistoryAdd(QStringLiteral("Successfully scanned %1 badges").arg(GoodScanCount), false);
    if (notify) {
        WyADOEngineIdle(connection_);
        mdlGantroCommon::NotifyMainWindow(mdlGantroCommon::BarcodeScanMessageId());
    }
}

} // namespace mdlGantroBCMain
