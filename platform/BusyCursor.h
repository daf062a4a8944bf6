#pragma once
// The hourglass for a long operation: set on construction, restored on every way out. Nested ones
// share the outermost's. While a dialog the user may click stands in front of the operation (a
// progress with Cancel), the pointer is the arrow: the hourglass would say nothing can be clicked.

#include <QApplication>
#include <QCursor>

namespace lumetra {

class BusyCursor {
public:
    BusyCursor() {
        if (Cuentas().ocupados++ == 0) QApplication::setOverrideCursor(Puntero());
    }
    ~BusyCursor() {
        if (--Cuentas().ocupados == 0) QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Lives while a dialog the user may click stands in front of the long operation.
    class DialogoClicable {
    public:
        DialogoClicable() { Cambia(+1); }
        ~DialogoClicable() { Cambia(-1); }
        DialogoClicable(const DialogoClicable&) = delete;
        DialogoClicable& operator=(const DialogoClicable&) = delete;

    private:
        static void Cambia(int paso) {
            Cuentas().clicables += paso;
            if (Cuentas().ocupados > 0) QApplication::changeOverrideCursor(Puntero());
        }
    };

private:
    struct Contadores {
        int ocupados = 0;
        int clicables = 0;
    };
    static Contadores& Cuentas() {
        static Contadores cuentas;
        return cuentas;
    }
    static QCursor Puntero() { return QCursor(Cuentas().clicables > 0 ? Qt::ArrowCursor : Qt::WaitCursor); }
};

}  // namespace lumetra
