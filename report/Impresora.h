#pragma once
// The program's one printer (the class library's Printer object) and what goes with it: the print
// and printer set-up dialogs, which tests answer through a seam, the "printing" flag, and a job
// that ends its painter and removes a partial PDF file when an error leaves it.

#include <QPainter>
#include <QString>

#include <functional>
#include <memory>

#include "LienzoImpresion.h"

class QPrinter;
class QWidget;

namespace lumetra::informe {

// The printer every command prints to; its settings (printer, page, orientation, output file,
// document title) stay from one job to the next.
QPrinter& Impresora();

// Runs the print dialog on the printer: true when the user confirmed it. A test installs an
// answerer in its place (an empty function restores the real dialog).
using RespuestaImpresion = std::function<bool(QPrinter&)>;
void FijaRespuestaImpresion(RespuestaImpresion respuesta);
bool DialogoImprimir(QWidget* padre);
// The printer set-up dialog (page size and orientation); answered by the same seam.
bool DialogoConfigurarImpresora(QWidget* padre);

// True while a job is open.
bool Imprimiendo();

// One open print job on the printer. Termina() ends it; leaving without it (an error) ends the
// painter and removes the partial PDF file.
class TrabajoImpresion {
public:
    explicit TrabajoImpresion(QPrinter& impresora);
    ~TrabajoImpresion();
    TrabajoImpresion(const TrabajoImpresion&) = delete;
    TrabajoImpresion& operator=(const TrabajoImpresion&) = delete;

    // False when the printer could not begin the job.
    bool Abierto() const { return abierto_; }
    Lienzo& Canvas() { return *lienzo_; }
    void Termina();

private:
    QPrinter& impresora_;
    QPainter painter_;
    std::unique_ptr<LienzoPainter> lienzo_;
    bool abierto_ = false;
};

}  // namespace lumetra::informe
