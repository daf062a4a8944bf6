/*
 * Tests ComPort against a Linux pseudo-terminal. The test holds the master end as the instrument,
 * the port opens the slave's path, and received bytes arrive through RxChar. Each test creates the
 * QApplication first and then pumps events with ProcessEventsUntil while it waits for the other
 * side.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "ComPort.h"
#include "QtTestApp.h"

using namespace lumetra;
using lumetra::test::App;
using lumetra::test::ProcessEventsUntil;

namespace {

// The far end of a pseudo-terminal stands in for the instrument.
class PtyPair {
public:
    PtyPair() {
        char name[256] = {};
        // If openpty fails, the path stays empty, so Valid is false and Open fails.
        if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
            path_ = QString::fromLocal8Bit(name);
            termios raw{};
            tcgetattr(master_, &raw);
            // Raw mode passes bytes through unchanged, with no echo and no line editing holding
            // them back.
            cfmakeraw(&raw);
            tcsetattr(master_, TCSANOW, &raw);
        }
    }
    ~PtyPair() {
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    bool Valid() const { return !path_.isEmpty(); }
    QString Path() const { return path_; }
    int Master() const { return master_; }
    // The instrument's end goes away, as a USB adapter pulled out.
    void CloseMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

// The program's port on a pseudo-terminal, gathering the bytes it receives.
class PortOnPty {
public:
    PortOnPty() {
        // Reads exactly the count each RxChar announces and appends it.
        QObject::connect(&port, &ComPort::RxChar, [this](qint64 count) { received += port.Read(count); });
    }
    bool Open() {
        port.SetDeviceName(pty.Path());
        // Both checks must pass: an invalid pair makes Open fail even before the port is tried.
        return pty.Valid() && port.Open({});
    }

    PtyPair pty;
    ComPort port;
    QByteArray received;
};

TEST(ComPort, BytesTravelBothWaysOverARealDevice) {
    App();
    PortOnPty line;
    ASSERT_TRUE(line.Open());
    auto& [pty, port, received] = line;
    EXPECT_TRUE(port.IsOpen());

    const char reply[] = "{100,dir,}";
    ASSERT_EQ(write(pty.Master(), reply, sizeof reply - 1), static_cast<ssize_t>(sizeof reply - 1));
    // The wait ends once all 10 bytes of the reply have come in, even if they arrived in pieces.
    EXPECT_TRUE(ProcessEventsUntil([&] { return received.size() >= 10; }));
    EXPECT_EQ(received, QByteArray("{100,dir,}"));

    ASSERT_TRUE(port.Write("?I"));
    char buffer[8] = {};
    // select with a zero timeout only polls the master, so the read below runs once bytes are
    // waiting and cannot block the test.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(pty.Master(), &set);
        timeval none{0, 0};
        return select(pty.Master() + 1, &set, nullptr, nullptr, &none) > 0;
    }));
    EXPECT_EQ(read(pty.Master(), buffer, sizeof buffer), 2);
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("?I"));

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    // Once the port is closed, Write returns false.
    EXPECT_FALSE(port.Write("x"));
}

// Modem lines a pseudo-terminal does not have are an error that leaves the port usable; a far
// end that goes away closes the port and is reported.
TEST(ComPort, ADeviceThatGoesAwayIsClosedAndReported) {
    App();
    PortOnPty line;
    ASSERT_TRUE(line.Open());
    auto& [pty, port, received] = line;
    QStringList broken;
    int errors = 0;
    QObject::connect(&port, &ComPort::Broken, [&](const QString& text) { broken << text; });
    QObject::connect(&port, &ComPort::Error, [&](const QString&) { ++errors; });
    port.SetDtr(true);
    port.SetRts(true);
    // The failing modem-line calls are counted as errors, but data still flows afterwards and no
    // Broken is reported.
    EXPECT_GT(errors, 0) << "a pseudo-terminal has no modem lines";
    ASSERT_EQ(write(pty.Master(), "ok", 2), 2);
    ASSERT_TRUE(ProcessEventsUntil([&] { return received == "ok"; }, 2000));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(broken.isEmpty());

    // Closing the master end makes the port close itself and emit Broken with a non-empty text.
    pty.CloseMaster();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !broken.isEmpty(); }, 2000));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(broken[0].isEmpty());
}

TEST(ComPort, MissingDeviceFailsToOpen) {
    App();
    ComPort port;
    port.SetDeviceName("/dev/ttyNoSuchDevice");
    // Opening a device that does not exist fails and leaves an error text.
    EXPECT_FALSE(port.Open({}));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.ErrorText().isEmpty());
}

}  // namespace
