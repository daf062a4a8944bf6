#include "TrabajosEnCurso.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace lumetra {

namespace {

bool EsEntradaDelUsuario(QEvent::Type tipo) {
    switch (tipo) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        default: return false;
    }
}

// A drag's events cannot wait: its data goes with it.
bool EsArrastre(QEvent::Type tipo) {
    return tipo == QEvent::DragEnter || tipo == QEvent::DragMove || tipo == QEvent::Drop;
}

// The window of the widget an event goes to; none for an action's shortcut.
QWidget* VentanaDe(QObject* objeto) {
    auto* widget = qobject_cast<QWidget*>(objeto);
    return widget != nullptr ? widget->window() : nullptr;
}

// The windows whose close waits: the main window and the data windows.
bool CierreEspera(QObject* objeto) {
    return qobject_cast<QMainWindow*>(objeto) != nullptr || qobject_cast<QMdiSubWindow*>(objeto) != nullptr;
}

class Registro : public QObject {
public:
    int trabajos = 0;
    std::vector<QPointer<QWidget>> dialogos;
    std::vector<QPointer<QWidget>> cerrados;  // in the order the closes came
    std::vector<std::function<void()>> pendientes;

    // A work that holds the input, with the modal window that stood in front when it began: that
    // window waits too (a preview drawn anew), what shows after it does not.
    struct Retencion {
        int id = 0;
        QPointer<QWidget> modal;
    };
    std::vector<Retencion> retenciones;
    // The input held, in the order it came, with the modal window in front when it came.
    struct Retenida {
        QPointer<QObject> destino;
        std::unique_ptr<QEvent> evento;
        QPointer<QWidget> modal;
    };
    std::deque<Retenida> retenidas;

    void Empieza() {
        ++trabajos;
        Filtra();
    }

    void Termina() {
        if (--trabajos > 0) return;
        Filtra();
        std::erase_if(dialogos, [](const QPointer<QWidget>& d) { return d.isNull(); });
        // After the work's own caller has finished with what it did (a saved window is no longer
        // changed when its close asks).
        if (!pendientes.empty()) QTimer::singleShot(0, this, [this] { Repite(); });
    }

    void Aplaza(std::function<void()> accion) { pendientes.push_back(std::move(accion)); }

    void AplazaCierre(QWidget* ventana) {
        if (std::ranges::any_of(cerrados, [ventana](const QPointer<QWidget>& c) { return c == ventana; })) return;
        cerrados.emplace_back(ventana);
        Aplaza([ventana = QPointer<QWidget>(ventana)] {
            if (ventana != nullptr) ventana->close();
        });
    }

    int RetieneEntrada() {
        retenciones.push_back({++ultimaRetencion_, QApplication::activeModalWidget()});
        return ultimaRetencion_;
    }

    void SueltaEntrada(int id) {
        std::erase_if(retenciones, [id](const Retencion& r) { return r.id == id; });
        if (retenciones.empty()) PideReparto(0);
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (EsEntradaDelUsuario(evento->type())) return Guarda(objeto, evento);
        if (trabajos == 0) return false;  // only held input waits
        if (evento->type() == QEvent::Close && CierreEspera(objeto)) {
            AplazaCierre(static_cast<QWidget*>(objeto));
            evento->ignore();
            return true;
        }
        if (evento->type() == QEvent::Quit && objeto == qApp) {
            Aplaza([] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
            evento->ignore();
            return true;
        }
        return false;
    }

private:
    // Held when a work holds the input, or older input waits, and the window it goes to does not
    // stand in front of them. A shortcut of an action stands nowhere: held too.
    bool Guarda(QObject* objeto, QEvent* evento) {
        if (evento == entregando_) return false;
        if (!qobject_cast<QWidget*>(objeto) && evento->type() != QEvent::Shortcut) return false;
        QWidget* ventana = VentanaDe(objeto);
        const bool porTrabajo = !retenciones.empty() && !Delante(ventana, retenciones.back().modal);
        const bool porCola = !retenidas.empty() && !Delante(ventana, retenidas.front().modal);
        if (!porTrabajo && !porCola) return false;
        if (EsArrastre(evento->type())) {
            evento->ignore();  // refused: the pointer shows the drop is not taken
            return true;
        }
        retenidas.push_back({objeto, std::unique_ptr<QEvent>(evento->clone()), QApplication::activeModalWidget()});
        Filtra();
        if (retenciones.empty()) PideReparto(0);
        return true;
    }

    // The window stands in front of what holds the input: a work's dialog, an open menu, or a
    // modal window other than the one that stood there (`modal`) when the holding began.
    bool Delante(const QWidget* ventana, const QWidget* modal) const {
        if (ventana == nullptr) return false;
        if (std::ranges::any_of(dialogos, [ventana](const QPointer<QWidget>& d) { return d == ventana; })) return true;
        if (ventana == QApplication::activePopupWidget()) return true;
        return ventana == QApplication::activeModalWidget() && ventana != modal;
    }

    // Hands the oldest input held to its widget, once no work holds the input and no window that
    // came since stands in front of the one it goes to (a message box, a chooser); one at a time,
    // each from a round of events of its own, so that what the previous one started runs first.
    void Reparte() {
        repartoPedido_ = false;
        if (!retenciones.empty() || retenidas.empty()) return;
        Retenida& primera = retenidas.front();
        QWidget* modal = QApplication::activeModalWidget();
        if (primera.destino != nullptr && modal != nullptr && modal != VentanaDe(primera.destino) && modal != primera.modal) {
            PideReparto(kEsperaVentanaDelante);
            return;
        }
        const Retenida siguiente = std::move(primera);
        retenidas.pop_front();
        if (!retenidas.empty()) PideReparto(0);
        Filtra();
        if (siguiente.destino == nullptr) return;
        QEvent* const anterior = std::exchange(entregando_, siguiente.evento.get());
        QCoreApplication::sendEvent(siguiente.destino, siguiente.evento.get());
        entregando_ = anterior;
    }

    void PideReparto(int ms) {
        if (retenidas.empty() || std::exchange(repartoPedido_, true)) return;
        QTimer::singleShot(ms, this, [this] { Reparte(); });
    }

    // The filter watches while a work runs or held input waits.
    void Filtra() {
        const bool filtrar = trabajos > 0 || !retenidas.empty();
        if (filtrar == filtrando_ || qApp == nullptr) return;
        filtrando_ = filtrar;
        if (filtrar) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }


    static constexpr int kEsperaVentanaDelante = 50;  // ms between two looks at a window in front
    int ultimaRetencion_ = 0;
    bool filtrando_ = false;
    bool repartoPedido_ = false;
    QEvent* entregando_ = nullptr;  // the held event being handed on

    void Repite() {
        if (trabajos > 0) return;  // a work began meanwhile: its end carries them out
        std::vector<std::function<void()>> acciones = std::exchange(pendientes, {});
        cerrados.clear();
        for (const auto& accion : acciones) accion();
    }
};

Registro& ElRegistro() {
    static Registro* registro = new Registro;  // outlives every window
    return *registro;
}

}  // namespace

TrabajoEnCurso::TrabajoEnCurso(Entrada entrada) {
    ElRegistro().Empieza();
    if (entrada == Entrada::Retenida) retencion_ = ElRegistro().RetieneEntrada();
}

TrabajoEnCurso::~TrabajoEnCurso() {
    if (retencion_ != 0) ElRegistro().SueltaEntrada(retencion_);
    ElRegistro().Termina();
}

void TrabajoEnCurso::FijaDialogo(QWidget* dialogo) { ElRegistro().dialogos.emplace_back(dialogo); }

bool TrabajoEnCurso::HayTrabajos() { return ElRegistro().trabajos > 0; }

bool TrabajoEnCurso::HayAplazados() { return !ElRegistro().pendientes.empty(); }

void TrabajoEnCurso::CuandoTerminen(std::function<void()> accion) {
    if (!HayTrabajos()) {
        accion();
        return;
    }
    ElRegistro().Aplaza(std::move(accion));
}

}  // namespace lumetra
