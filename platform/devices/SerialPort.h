#pragma once
// The serial line of a barcode reader: our stand-in for the communications
// control the station places on its window.
//
// The line settings are fixed: 9600 baud, 8 data bits, no parity, 1 stop
// bit, no flow control, DTR raised. A device that refuses DTR (a
// pseudo-terminal, some USB adapters) is used without it: readers that need
// DTR are rare, and refusing the port for it would stop the desk for nothing.
// Received bytes are read as Latin-1 (a reader sends plain ASCII; any other
// byte still becomes exactly one character) and NUL characters are dropped.
// Everything runs on the thread that owns the object, driven by its event
// loop: received() is the receive event, and writes leave the output queue
// while the loop runs.

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

namespace devices {

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device (a path such as /dev/ttyS1 or /dev/ttyUSB0) with the
    // line settings above. False when it cannot be opened or set up; then the
    // port is closed and errorText() names the device and the system's reason.
    bool open(const QString& devicePath);
    // Closes the port; what was received and not taken is dropped.
    void close();
    bool isOpen() const;
    QString devicePath() const { return path_; }
    // Why the last open failed, or the last error of the open port; empty when none.
    QString errorText() const { return error_; }
    // Whether DTR is raised (False on a device that refused it).
    bool dtrRaised() const { return dtr_; }

    // Whether received characters are waiting.
    bool hasReceived() const;
    // All characters received and not yet taken, NUL dropped.
    QString takeReceived();

    // Queues text (Latin-1; characters beyond it become '?') for sending and
    // hands to the device what it takes without waiting; the rest leaves as
    // the event loop runs. False when the port is not open or refused the data.
    bool write(const QString& text);
    // Bytes queued and not yet handed to the device.
    qint64 bytesToWrite() const;

signals:
    // Characters arrived (may fire once for several chunks).
    void received();

private:
    QSerialPort* port_ = nullptr;
    QString path_;
    QString error_;
    bool dtr_ = false;
};

// Latin-1 text of received bytes with every NUL removed.
QString serialBytesToText(const QByteArray& bytes);

} // namespace devices
