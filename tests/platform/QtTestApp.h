#pragma once
// The one QApplication of a GUI test program, made on first use.

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace lumetra::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "lumetra_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may be gone by the time static objects are.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Processes events until the condition holds or the bound (ms) has passed.
inline bool ProcessEventsUntil(const std::function<bool()>& condition, int boundMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > boundMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace lumetra::test
