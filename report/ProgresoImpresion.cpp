#include "ProgresoImpresion.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "CaptionRoom.h"
#include "TextoLlano.h"
#include "Translation.h"

namespace lumetra::informe {

namespace {

ProgresoImpresion::Tiempos& Vigentes() {
    static ProgresoImpresion::Tiempos tiempos;
    return tiempos;
}

// A count as long as this fits the dialog from the start, so that it does not widen as a long
// job's count grows.
constexpr int kPaginasAnchas = 99999;

}  // namespace

ProgresoImpresion::ProgresoImpresion(QWidget* padre, bool vistaPrevia)
    : padre_(padre), vistaPrevia_(vistaPrevia), trabajo_(vistaPrevia ? AnteCierre::Cede : AnteCierre::Espera) {
    reloj_.start();
}

ProgresoImpresion::~ProgresoImpresion() { delete dialogo_; }

void ProgresoImpresion::FijaTiempos(Tiempos tiempos) { Vigentes() = tiempos; }

bool ProgresoImpresion::Paso() {
    if (reloj_.elapsed() - ultimaRonda_ < Vigentes().entreRondas && !TrabajoEnCurso::HayAplazados()) return !Cancelado();
    return Pagina(escritas_);
}

bool ProgresoImpresion::Pagina(int escritas) {
    escritas_ = escritas;
    ultimaRonda_ = reloj_.elapsed();
    // A job that still runs after a while shows its progress.
    if (dialogo_ == nullptr && (ultimaRonda_ >= Vigentes().antesDelDialogo || TrabajoEnCurso::HayAplazados())) Muestra();
    if (dialogo_ != nullptr) {
        dialogo_->setLabelText(Rotulo(escritas));
    }
    // The user's input waits for the end of the job in the register of works, so that the window
    // being printed does not change under it; left in the system's queue, it would be handed on only
    // at the user's next input.
    QCoreApplication::processEvents();
    return !Cancelado();
}

bool ProgresoImpresion::Termina() {
    if (dialogo_ == nullptr) return !Cancelado();
    QCoreApplication::processEvents();
    const bool seguir = !Cancelado();
    delete dialogo_;
    clicable_.reset();
    return seguir;
}

ProgresoImpresion::BuscandoPapel::BuscandoPapel(ProgresoImpresion& progreso) : progreso_(progreso) {
    progreso_.buscandoPapel_ = true;
    if (progreso_.dialogo_ != nullptr) progreso_.dialogo_->setLabelText(progreso_.Rotulo(progreso_.escritas_));
}

ProgresoImpresion::BuscandoPapel::~BuscandoPapel() { progreso_.buscandoPapel_ = false; }

QString ProgresoImpresion::Rotulo(int escritas) const { return buscandoPapel_ ? TextoBusqueda() : TextoPaginas(escritas); }

QString ProgresoImpresion::TextoPaginas(int escritas) const {
    return (vistaPrevia_ ? Traduce("Pages prepared: %1") : Traduce("Pages printed: %1")).arg(escritas);
}

QString ProgresoImpresion::TextoBusqueda() { return Traduce("Looking for a paper that fits the pages…"); }

bool ProgresoImpresion::Cancelado() const {
    return (dialogo_ != nullptr && dialogo_->wasCanceled()) || trabajo_.Cede();
}

void ProgresoImpresion::Muestra() {
    dialogo_ = new QProgressDialog(padre_);
    dialogo_->setObjectName(QStringLiteral("ProgresoImpresion"));
    dialogo_->setWindowTitle(vistaPrevia_ ? Traduce("Print Preview") : Traduce("Printing"));
    RotuloLlano(*dialogo_);
    dialogo_->setCancelButtonText(Traduce("Cancel"));
    dialogo_->setAutoReset(false);
    dialogo_->setAutoClose(false);
    dialogo_->setRange(0, 0);  // the number of pages is known only at the end
    dialogo_->setMinimumDuration(0);
    MakeRoomInProgress(*dialogo_, {TextoPaginas(kPaginasAnchas), TextoBusqueda()});
    trabajo_.FijaDialogo(dialogo_);
    clicable_.emplace();
    dialogo_->show();
}

}  // namespace lumetra::informe
