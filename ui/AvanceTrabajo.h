#pragma once
// A long piece of work of a window (opening, exporting, saving a recording, drawing a chart page)
// done on the GUI thread in steps. Between steps all the events are processed, so the windows
// repaint and answer; once the work has run a moment, a dialog shows how far it has gone and offers
// Cancel. A short piece of work shows nothing. The work is in the register of works
// (TrabajosEnCurso.h): a close that comes meanwhile waits for its end, and the dialog shows at once,
// so that the user sees what it waits for; a work that keeps nothing is cancelled by the close
// instead. While a work that writes or reads what the windows show runs, the windows it works on
// refuse the user's input, before the dialog shows as while it shows, and show the hourglass; the
// dialog (and every window in front) takes its input at once. Its Cancel button and Escape cancel
// the work; no other key does. A work that changes nothing the windows show (a page's drawing)
// lets the input through instead, with the hourglass over every window but its dialog.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <optional>

#include "Avance.h"
#include "BusyCursor.h"
#include "TrabajosEnCurso.h"

class QProgressDialog;
class QWidget;

namespace lumetra {

class AvanceTrabajo {
public:
    // Whether `padre`'s window is drawn again at once, so that the picture of a dialog just closed
    // over it goes before the work starts. A work begun in the middle of a drawing leaves that to
    // the events: drawing the whole window then would only keep it from answering longer.
    enum class Inicio { RepintaVentana, SinRepintar };
    // `texto` says what is done ("Opening ..."). A work that keeps nothing gives way to a close
    // (`ante`): it is then cancelled at its next step.
    AvanceTrabajo(QWidget* padre, QString texto, AnteCierre ante = AnteCierre::Espera,
                  TrabajoEnCurso::Entrada entrada = TrabajoEnCurso::Entrada::Retenida,
                  Inicio inicio = Inicio::RepintaVentana);
    ~AvanceTrabajo();
    AvanceTrabajo(const AvanceTrabajo&) = delete;
    AvanceTrabajo& operator=(const AvanceTrabajo&) = delete;

    // The callback for the Qt-free work; false once the user cancelled. A work of several parts
    // gives each its share of the bar, from `desde` to `hasta`.
    Avance Funcion(double desde = 0.0, double hasta = 1.0);
    // Called when the work is done: a click on Cancel (or a close given way to) that still waits
    // is honoured (false), and the dialog goes.
    bool Termina();
    bool Cancelado() const { return cancelado_; }

    // How long the work runs before the dialog shows, and the longest time between two rounds of
    // events (ms). Tests set both to 0: then every step shows.
    struct Tiempos {
        int antesDelDialogo = 400;
        int entreRondas = 40;
    };
    static void FijaTiempos(Tiempos tiempos);
    static Tiempos TiemposActuales();

private:
    bool Paso(double parte);
    void Muestra();

    QWidget* padre_;
    QString texto_;
    QElapsedTimer reloj_;
    qint64 ultimaRonda_ = 0;
    bool cancelado_ = false;
    std::optional<BusyCursor> ocupado_;  // a page's drawing: the register shows no hourglass for it
    TrabajoEnCurso trabajo_;
    QPointer<QProgressDialog> dialogo_;                     // made when the work turns out long
    std::optional<BusyCursor::DialogoClicable> clicable_;  // while the dialog shows
};

}  // namespace lumetra
