/*
 * Runs a long work in steps on the GUI thread. The constructor registers it, may repaint the
 * parent window, handles pending events and starts the clock. Each step goes from Funcion's
 * callback into Paso, which checks for cancellation, runs events at most once per `entreRondas`,
 * and makes the dialog in Muestra once `antesDelDialogo` has passed or
 * TrabajoEnCurso::HayAplazados() reports a waiting close. Termina takes a last Cancel click and
 * removes the dialog. The timings are one static value shared by every instance.
 */
#include "AvanceTrabajo.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "CaptionRoom.h"
#include "TextoLlano.h"
#include "Translation.h"

namespace lumetra {

namespace {

// A share of 0.25 becomes the dialog value 250.
constexpr int kEscala = 1000;  // the dialog's steps

AvanceTrabajo::Tiempos& Vigentes() {
    static AvanceTrabajo::Tiempos tiempos;
    return tiempos;
}

}  // namespace

void AvanceTrabajo::FijaTiempos(Tiempos tiempos) { Vigentes() = tiempos; }

AvanceTrabajo::Tiempos AvanceTrabajo::TiemposActuales() { return Vigentes(); }

AvanceTrabajo::AvanceTrabajo(QWidget* padre, QString texto, AnteCierre ante, TrabajoEnCurso::Entrada entrada,
                             Inicio inicio)
    : padre_(padre), texto_(std::move(texto)), trabajo_(ante, entrada) {
    if (entrada == TrabajoEnCurso::Entrada::Libre) ocupado_.emplace();
    if (inicio == Inicio::RepintaVentana && padre_ != nullptr && padre_->window()->isVisible()) {
        padre_->window()->repaint();
    }
    // All events: the register refuses the input of the windows worked on, and what stands in
    // front answers at once.
    QCoreApplication::processEvents();
    reloj_.start();
}

AvanceTrabajo::~AvanceTrabajo() { delete dialogo_; }

Avance AvanceTrabajo::Funcion(double desde, double hasta) {
    return [this, desde, hasta](std::size_t hecho, std::size_t total) {
        // Example: hecho 3, total 4, desde 0.5, hasta 1.0 gives parte 0.75 and Paso(0.875). A
        // total of 0 gives `desde`, and hecho above total is capped at `hasta`.
        const double parte = total > 0 ? std::min(static_cast<double>(hecho) / static_cast<double>(total), 1.0) : 0.0;
        return Paso(desde + parte * (hasta - desde));
    };
}

bool AvanceTrabajo::Paso(double parte) {
    const qint64 ahora = reloj_.elapsed();
    // Checked before the time limit, so a close that was given way to stops the work at its very
    // next step.
    cancelado_ = cancelado_ || trabajo_.Cede();
    if (cancelado_) return false;
    if (ahora - ultimaRonda_ < Vigentes().entreRondas) return true;
    ultimaRonda_ = ahora;
    if (dialogo_ == nullptr && (ahora >= Vigentes().antesDelDialogo || TrabajoEnCurso::HayAplazados())) Muestra();
    if (dialogo_ != nullptr) dialogo_->setValue(static_cast<int>(parte * kEscala));
    QCoreApplication::processEvents();
    // Checked again after the events, because a Cancel click or a close can arrive while they run.
    cancelado_ = (dialogo_ != nullptr && dialogo_->wasCanceled()) || trabajo_.Cede();
    return !cancelado_;
}

bool AvanceTrabajo::Termina() {
    if (dialogo_ != nullptr && !cancelado_) {
        QCoreApplication::processEvents();
        cancelado_ = dialogo_->wasCanceled();
    }
    cancelado_ = cancelado_ || trabajo_.Cede();
    delete dialogo_;
    clicable_.reset();
    return !cancelado_;
}

void AvanceTrabajo::Muestra() {
    dialogo_ = new QProgressDialog(padre_);
    dialogo_->setObjectName(QStringLiteral("AvanceTrabajo"));
    dialogo_->setWindowTitle(QStringLiteral("Lumetra"));
    RotuloLlano(*dialogo_);  // a file's name as it is
    dialogo_->setLabelText(texto_);
    dialogo_->setCancelButtonText(Traduce("Cancel"));
    // Reaching the maximum must neither hide the dialog nor reset it before Termina reads
    // wasCanceled.
    dialogo_->setAutoReset(false);
    dialogo_->setAutoClose(false);
    dialogo_->setRange(0, kEscala);
    // The delay is already kept by `antesDelDialogo`, so the dialog shows at once.
    dialogo_->setMinimumDuration(0);
    MakeRoomInProgress(*dialogo_, {texto_});
    trabajo_.FijaDialogo(dialogo_);
    clicable_.emplace();
    dialogo_->show();
}

}  // namespace lumetra
