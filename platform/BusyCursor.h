#pragma once
// The hourglass for a long operation: set on construction, restored on every way out. Nested ones
// share the outermost's. While a dialog the user may click stands in front of the operation (a
// progress with Cancel), the pointer is the arrow: the hourglass would say nothing can be clicked.
// The register of works (TrabajosEnCurso.h) has the hourglass shown while the pointer is over a
// window that a work refusing its input works on, whatever else shows.

#include <QApplication>
#include <QCursor>

#include <optional>

namespace lumetra {

class BusyCursor {
public:
    BusyCursor() { Cambia(Cuentas().ocupados, +1); }
    ~BusyCursor() { Cambia(Cuentas().ocupados, -1); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Lives while a dialog the user may click stands in front of the long operation.
    class DialogoClicable {
    public:
        DialogoClicable() { Cambia(Cuentas().clicables, +1); }
        ~DialogoClicable() { Cambia(Cuentas().clicables, -1); }
        DialogoClicable(const DialogoClicable&) = delete;
        DialogoClicable& operator=(const DialogoClicable&) = delete;
    };

    // Whether the pointer is over a window that takes no input while a work runs.
    static void SobreVentanaOcupada(bool sobre) {
        Cuentas().sobreOcupada = sobre;
        Aplica();
    }

private:
    struct Contadores {
        int ocupados = 0;
        int clicables = 0;
        bool sobreOcupada = false;
        bool puesto = false;  // the program's pointer is set over the windows' own
    };
    static Contadores& Cuentas() {
        static Contadores cuentas;
        return cuentas;
    }
    static void Cambia(int& cuenta, int paso) {
        cuenta += paso;
        Aplica();
    }
    static std::optional<Qt::CursorShape> Puntero() {
        const Contadores& c = Cuentas();
        if (c.sobreOcupada) return Qt::WaitCursor;
        if (c.ocupados == 0) return std::nullopt;
        return c.clicables > 0 ? Qt::ArrowCursor : Qt::WaitCursor;
    }
    // One pointer of the program's over the windows' own, set, changed or taken away.
    static void Aplica() {
        const std::optional<Qt::CursorShape> puntero = Puntero();
        bool& puesto = Cuentas().puesto;
        if (!puntero) {
            if (puesto) QApplication::restoreOverrideCursor();
            puesto = false;
        } else if (puesto) {
            QApplication::changeOverrideCursor(QCursor(*puntero));
        } else {
            QApplication::setOverrideCursor(QCursor(*puntero));
            puesto = true;
        }
    }
};

}  // namespace lumetra
