#pragma once
// The one QApplication of a GUI test program, made on first use, and the wait for events, in the
// C locale.

#include <QApplication>

#include "fixtures/EventLoop.h"
#include "fixtures/LocaleC.h"

namespace lumetra::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "lumetra_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may be gone by the time static objects are.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace lumetra::test
