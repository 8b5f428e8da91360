#pragma once
// frmGantroBC: the scanning station's one window. A start/stop button, the
// port list, the fake-scan button (a test aid), the scan history with the
// newest line on top, a File and a Data menu. The window owns the serial
// line of the reader and its own connection to the data file, opened at the
// first activation and kept until the program ends.
//
// Scanning: every chunk the reader sends is collected and cut into lines at
// CR LF; each line is checked, signs the badge's holder in or out, and is
// answered with ACK (6) or NAK (21) followed by CR LF. A good scan tells the
// main program of this user to refresh its lists.

#include "GantroBC/ScanLines.h"
#include "base/mdlWyADOUtils.h"
#include "platform/vb/Value.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace devices {
class SerialPort;
}
namespace ui {
class ComboBox;
}

namespace mdlGantroBCMain {

struct ScanState {
    bool Scanning = false;
    ScanLineBuffer RecvBuffer;      // received and not yet handed on as a line
    vb::Date RecvAt{36526.0};       // when characters were last received
    QString LastBarcode;            // the last remembered barcode
    vb::Date LastBarcodeAt{36526.0};
};

// Not scanning, nothing received, both times 2000-01-01 00:00:00.
ScanState ScanStateBlank();

// The beep and the flash of the station, through a seam the tests record.
// The default beeps with QApplication::beep and flashes the window's taskbar
// entry with QApplication::alert when it is minimised (or always when
// onlyWhenMinimised is false).
struct StationSignals {
    std::function<void()> beep;
    std::function<void(QWidget* window, bool onlyWhenMinimised)> flash;
};
// Installs the seam (an empty member keeps the default); returns the previous one.
StationSignals setStationSignals(StationSignals s);

// The most lines the history keeps; the oldest are dropped.
constexpr int kHistoryMaxLines = 2000;
// The longest the station waits for a reply to leave, in milliseconds.
constexpr int kTransmitTimeoutMs = 2000;

class frmGantroBC : public QMainWindow {
    Q_OBJECT
public:
    explicit frmGantroBC(QWidget* parent = nullptr);
    ~frmGantroBC() override;

    // ---- the window's events -------------------------------------------------
    void Form_Activate();
    void cboCOMPort_Click();
    void cmdConnect_Click();
    void cmdFake_Click();
    void mnuFile_Click(int index);
    void mnuData_Click(int index);
    // SIGTERM, SIGHUP, the end of the desktop session: the window closes
    // even while scanning, with "Forced close initiated" in the history.
    void ForcedClose();

    // ---- history, flash, menus -----------------------------------------------
    void HistoryAdd(const QString& text, bool beep);
    // Every history line also to standard output, as the window shows it.
    void setHistoryEcho(bool echo) { historyEcho_ = echo; }
    void FlashIfMinimised(bool onlyWhenMinimised);
    bool ReportScansChecked() const;
    QString ConnectCaption() const;
    void CanClose(bool beep, bool& answer);

    // ---- serial reader ---------------------------------------------------------
    bool StartScanning();
    void StopScanning();
    void InitCommsTimer();
    void ProcessComms();
    bool TransmitToScanner(const QString& text, bool addCrLf);

    // ---- scan processing ---------------------------------------------------------
    // One received line with its CR LF; an over-long line is refused unparsed.
    void ProcessBarcode(const QString& text, bool overlong = false);

    // ---- what the tests look at ---------------------------------------------------
    mdlWyADOUtils::ADOConnectionInfo& connection() { return connection_; }
    const ScanState& scanState() const { return ScanState_; }
    qint32 goodScanCount() const { return GoodScanCount; }
    qint32 scanStartCount() const { return ScanStartCount; }
    qint16 comPortNumber() const { return ComPortNumber; }
    bool openOnStartFlag() const { return OpenOnStartFlag; }
    QString historyText() const;
    QStringList historyLines() const;
    QPushButton* connectButton() const { return cmdConnect; }
    QPushButton* fakeButton() const { return cmdFake; }
    ui::ComboBox* portList() const { return cboCOMPort; }
    // The box with every line added so far in it.
    QPlainTextEdit* historyBox() const;
    QAction* exitItem() const { return mnuFile0; }
    QAction* dataItem(int index) const;
    devices::SerialPort* comms() const { return comms_; }
    QTimer* commsTimer() const { return tmrComms; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    void LoadSettings();
    void InitControls();
    void InitMenus();
    void FillPortList();
    void SelectPortInList();
    void UpdateExitCaption();
    bool OpenData();
    void UpdateConnectButton();
    void comms_OnComm();
    void tmrComms_Timer();
    void layoutHistory();
    void flushHistory() const;

    // Window variables.
    bool CommsBusy = false;
    qint32 GoodScanCount = 0;
    qint32 ScanStartCount = 0;
    bool OpenOnStartFlag = false;
    qint16 ComPortNumber = 2;
    const QString ReplyAck = QString(QChar(6));
    const QString ReplyNak = QString(QChar(21));
    ScanState ScanState_;
    mdlWyADOUtils::ADOConnectionInfo connection_;
    vb::Value LastFakeBarcode = vb::Value::empty();
    QString HistoryTimeFormat;
    bool firstActivated_ = false;
    // The last open of the data file failed, and that has been told: the
    // tries after it say nothing until one succeeds.
    bool dataUnreachable_ = false;
    bool activating_ = false;
    bool refused_ = false;
    bool closingFromCode_ = false;
    bool forcedClose_ = false;
    bool unloaded_ = false;
    bool historyEcho_ = false;
    // Lines added since the box was last filled, oldest first: a burst of
    // scans is laid out in the box once, not line by line between replies.
    mutable QStringList historyPending_;

    // Controls.
    devices::SerialPort* comms_ = nullptr;
    QPushButton* cmdConnect = nullptr;
    ui::ComboBox* cboCOMPort = nullptr;
    QPushButton* cmdFake = nullptr;
    QTimer* tmrComms = nullptr;
    QTimer* tmrHistory = nullptr;
    QPlainTextEdit* txtLastRecv = nullptr;
    QAction* mnuFile0 = nullptr;
    QAction* mnuData0 = nullptr;
    QAction* mnuData2 = nullptr;
};

} // namespace mdlGantroBCMain
