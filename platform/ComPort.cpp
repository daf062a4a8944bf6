/*
 * Wraps a QSerialPort so that received bytes and errors arrive as signals, and closes a device
 * that fails for good. Open and Close bump a session counter. OnError queues CloseBroken tagged
 * with the current session. CloseBroken acts only if no open or close happened since, and Broken
 * is emitted once per session.
 */
#include "ComPort.h"

namespace lumetra {

ComPort::ComPort(QObject* parent) : QObject(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &ComPort::OnReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &ComPort::OnError);
}

bool ComPort::Open(const LineSettings& settings) {
    Close();
    ++session_;
    brokenReported_ = false;
    // brokenReported_ is reset so that the new session can report its own break.
    if (!port_.open(QIODevice::ReadWrite)) return false;
    const bool configured = port_.setBaudRate(settings.baudRate) &&
                            port_.setDataBits(settings.dataBits) &&
                            port_.setParity(settings.parity) &&
                            port_.setStopBits(settings.stopBits) &&
                            port_.setFlowControl(settings.flowControl);
    // If the device refuses any setting, it is closed again, so Open never leaves a
    // half-configured port open.
    if (!configured) {
        port_.close();
        return false;
    }
    return true;
}

void ComPort::Close() {
    ++session_;
    if (port_.isOpen()) port_.close();
}

void ComPort::Purge() {
    if (port_.isOpen()) port_.clear(QSerialPort::AllDirections);
}

bool ComPort::Write(const QByteArray& bytes) {
    if (!port_.isOpen()) return false;
    return port_.write(bytes) == bytes.size();
}

QByteArray ComPort::Read(qint64 maxBytes) { return port_.read(maxBytes); }

void ComPort::OnReadyRead() {
    const qint64 count = port_.bytesAvailable();
    if (count > 0) emit RxChar(count);
}

void ComPort::OnError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError) return;
    const QString text = port_.errorString();
    emit Error(text);
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    // Errors that leave the device usable, a port already closed, or a break already reported go
    // no further than Error.
    if (!gone || !port_.isOpen() || brokenReported_) return;
    brokenReported_ = true;
    // Closed from the event loop: the error is raised from inside QSerialPort's own handlers.
    QMetaObject::invokeMethod(
        this, [this, session = session_, text] { CloseBroken(session, text); }, Qt::QueuedConnection);
}

void ComPort::CloseBroken(unsigned session, const QString& text) {
    if (session != session_) return;  // closed (and maybe opened again) meanwhile
    Close();
    emit Broken(text);
}

}  // namespace lumetra
