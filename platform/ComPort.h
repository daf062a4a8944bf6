#pragma once
// The serial port of the download and settings dialogs: a thin layer over QSerialPort. Received
// bytes and errors arrive as signals on the GUI thread. A device that can no longer be read or
// written (a USB adapter pulled, the far end of a pseudo-terminal closed) is closed by the layer
// itself and reported once through Broken: left open, it would wake the event loop without end.

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace lumetra {

class ComPort : public QObject {
    Q_OBJECT
public:
    struct LineSettings {
        qint32 baudRate = 115200;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
        QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    };

    explicit ComPort(QObject* parent = nullptr);

    void SetDeviceName(const QString& path) { port_.setPortName(path); }
    QString DeviceName() const { return port_.portName(); }

    // Opens the device with these line settings; false (and ErrorText) when it cannot.
    bool Open(const LineSettings& settings);
    void Close();
    bool IsOpen() const { return port_.isOpen(); }
    QString ErrorText() const { return port_.errorString(); }

    // Drops what waits in the input and output buffers.
    void Purge();
    bool Write(const QByteArray& bytes);
    qint64 InputCount() const { return port_.bytesAvailable(); }
    QByteArray Read(qint64 maxBytes);
    void SetDtr(bool on) { port_.setDataTerminalReady(on); }
    void SetRts(bool on) { port_.setRequestToSend(on); }

signals:
    void RxChar(qint64 count);
    // Every error the device reports, also those that leave it usable (a pseudo-terminal has no
    // modem lines to set).
    void Error(const QString& text);
    // The device went away; the port is closed already.
    void Broken(const QString& text);

private:
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);
    void CloseBroken(unsigned session, const QString& text);

    QSerialPort port_;
    // Counts opens and closes, so that a close queued for a broken device never closes the
    // device opened after it.
    unsigned session_ = 0;
    bool brokenReported_ = false;
};

}  // namespace lumetra
