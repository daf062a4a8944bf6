#pragma once
// The application object of the GUI tests (the program's own, with its exception box), a
// temporary settings folder and a fixed list of serial ports for each test, in the C locale.

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "SerialPorts.h"
#include "Startup.h"
#include "fixtures/EventLoop.h"
#include "fixtures/LocaleC.h"

namespace lumetra::test {

inline LumetraApplication& App() {
    static int argc = 1;
    static char name[] = "lumetra_ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may be gone by the time static objects are.
    static auto* app = new LumetraApplication(argc, argv);
    return *app;
}

// A left click (press and release) at `at` in `widget`'s coordinates.
inline void LeftClick(QWidget* widget, QPoint at) {
    const QPointF punto(at);
    QMouseEvent press(QEvent::MouseButtonPress, punto, widget->mapToGlobal(punto), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, punto, widget->mapToGlobal(punto), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

inline std::vector<PortInfo> ThreePorts() {
    return {{"/dev/ttyUSB1", "FTDI", "USB Serial Port"},
            {"/dev/ttyACM0", "ZAVIK M620", "Recorder"},
            {"/dev/ttyUSB0", "", "Zavik M640"},
            {"/dev/rfcomm0", "", ""}};
}

// Each test starts without settings and with the ports above.
class UiTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        SetPortSource([this] { return ports; });
    }
    void TearDown() override { SetPortSource({}); }

    QTemporaryDir config;
    std::vector<PortInfo> ports = ThreePorts();
};

}  // namespace lumetra::test
