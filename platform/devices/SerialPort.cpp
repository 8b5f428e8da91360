/*
 * Wraps a QSerialPort with fixed line settings and turns its bytes into text. open() starts from a
 * closed port and ends either with a port that is set up or with a closed one and the reason in
 * error_. From then on readyRead is passed on as received(), and the owner collects the text with
 * takeReceived(). On a closed port the reading and writing calls answer empty, zero or false
 * without touching the device.
 */
#include "platform/devices/SerialPort.h"

#include <QSerialPort>

namespace devices {

QString serialBytesToText(const QByteArray& bytes)
{
    QByteArray kept = bytes;
    // Works on a copy, so the caller's bytes stay as they were: the three bytes 'A', NUL, 'B' give
    // "AB".
    kept.removeIf([](char c) { return c == '\0'; });
    return QString::fromLatin1(kept);
}

SerialPort::SerialPort(QObject* parent) : QObject(parent), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::readyRead, this, &SerialPort::received);
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // An error raised while the port is closed is left to open(), which words its own message
        // with the device path. A timeout does not count as an error of the line.
        if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError && port_->isOpen())
            error_ = port_->errorString();
    });
}

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open(const QString& devicePath)
{
    close();
    path_ = devicePath;
    error_.clear();
    dtr_ = false;
    if (devicePath.trimmed().isEmpty()) {
        error_ = QStringLiteral("No serial device is set for this port.");
        return false;
    }
    port_->setPortName(devicePath);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = QStringLiteral("%1: %2").arg(devicePath, port_->errorString());
        port_->clearError();
        return false;
    }
    const bool set = port_->setBaudRate(QSerialPort::Baud9600) && port_->setDataBits(QSerialPort::Data8)
        && port_->setParity(QSerialPort::NoParity) && port_->setStopBits(QSerialPort::OneStop)
        && port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        // The message is built before the port is closed and its error cleared, since the system's
        // reason would be gone afterwards.
        error_ = QStringLiteral("%1: the line settings 9600,N,8,1 were refused (%2)").arg(devicePath,
                                                                                         port_->errorString());
        port_->close();
        port_->clearError();
        return false;
    }
    dtr_ = port_->setDataTerminalReady(true);
    if (!dtr_)
        port_->clearError(); // used without DTR, as a pseudo-terminal must be
    return true;
}

void SerialPort::close()
{
    if (port_->isOpen())
        port_->close();
    port_->clearError();
    dtr_ = false;
}

bool SerialPort::isOpen() const
{
    return port_->isOpen();
}

bool SerialPort::hasReceived() const
{
    return port_->isOpen() && port_->bytesAvailable() > 0;
}

QString SerialPort::takeReceived()
{
    if (!port_->isOpen())
        return QString();
    return serialBytesToText(port_->readAll());
}

bool SerialPort::write(const QString& text)
{
    if (!port_->isOpen())
        return false;
    const QByteArray bytes = text.toLatin1();
    if (port_->write(bytes) != bytes.size())
        return false;
    // Handed to the device now when it takes them without waiting: a reply
    // need not wait for the event loop to come round.
    port_->flush();
    return true;
}

qint64 SerialPort::bytesToWrite() const
{
    return port_->isOpen() ? port_->bytesToWrite() : 0;
}

} // namespace devices
