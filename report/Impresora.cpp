#include "Impresora.h"

#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace lumetra::informe {

namespace {

RespuestaImpresion& Respuesta() {
    static RespuestaImpresion respuesta;
    return respuesta;
}

bool& BanderaImprimiendo() {
    static bool imprimiendo = false;
    return imprimiendo;
}

}  // namespace

QPrinter& Impresora() {
    static QPrinter* impresora = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        p->setResolution(300);
        p->setFullPage(true);
        return p;
    }();
    return *impresora;
}

void FijaRespuestaImpresion(RespuestaImpresion respuesta) { Respuesta() = std::move(respuesta); }

bool DialogoImprimir(QWidget* padre) {
    if (Respuesta()) return Respuesta()(Impresora());
    QPrintDialog dialogo(&Impresora(), padre);
    return dialogo.exec() == QDialog::Accepted;
}

bool DialogoConfigurarImpresora(QWidget* padre) {
    if (Respuesta()) return Respuesta()(Impresora());
    QPageSetupDialog dialogo(&Impresora(), padre);
    return dialogo.exec() == QDialog::Accepted;
}

bool Imprimiendo() { return BanderaImprimiendo(); }

TrabajoImpresion::TrabajoImpresion(QPrinter& impresora) : impresora_(impresora) {
    if (BanderaImprimiendo() || !painter_.begin(&impresora_)) return;
    abierto_ = true;
    BanderaImprimiendo() = true;
    lienzo_ = std::make_unique<LienzoPainter>(painter_, impresora_);
}

void TrabajoImpresion::Termina() {
    if (!abierto_) return;
    painter_.end();
    abierto_ = false;
    BanderaImprimiendo() = false;
}

TrabajoImpresion::~TrabajoImpresion() {
    if (!abierto_) return;
    Termina();
    const QString fichero = impresora_.outputFileName();
    if (!fichero.isEmpty()) QFile::remove(fichero);
}

}  // namespace lumetra::informe
