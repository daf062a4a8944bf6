#include "TrabajosEnCurso.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// The window whose close `objeto` receives, when its close waits: the window itself, or the
// main window whose system window it is (the window manager's close comes there, and reaches the
// main window only when no close of it is on the stack).
QWidget* VentanaQueEspera(QObject* objeto) {
    if (CierreEspera(objeto)) return static_cast<QWidget*>(objeto);
    if (!objeto->isWindowType()) return nullptr;
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        if (ventana->windowHandle() == objeto && CierreEspera(ventana)) return ventana;
    }
    return nullptr;
}

// A modal dialog or a menu has its own loop: what waits is not carried out inside it, but looked
// at again after this long (ms).
constexpr int kEsperaBucle = 100;

class Registro : public QObject {
public:
    int trabajos = 0;
    int esperan = 0;    // the works that write: a close waits for them
    int preguntas = 0;  // message boxes and choosers on the stack
    bool cediendo = false;  // a close waits for works that keep nothing: they end
    std::vector<QPointer<QWidget>> dialogos;
    std::vector<std::pair<const TrabajoEnCurso*, std::function<void()>>> alCeder;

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

    void Empieza(AnteCierre ante) {
        Entra(trabajos);
        if (ante == AnteCierre::Espera) ++esperan;
    }

    void Termina(const TrabajoEnCurso* trabajo, AnteCierre ante) {
        std::erase_if(alCeder, [trabajo](const auto& a) { return a.first == trabajo; });
        if (ante == AnteCierre::Espera) --esperan;
        if (trabajos == 1) cediendo = false;
        std::erase_if(dialogos, [](const QPointer<QWidget>& d) { return d.isNull(); });
        Sale(trabajos);
    }

    void Entra(int& cuenta) {
        Vigila();
        ++cuenta;
    }

    void Sale(int& cuenta) {
        --cuenta;
        // After the caller has finished with what it did (a saved window is no longer changed
        // when its close asks).
        if (!Ocupado() && HayPendientes()) PideRepeticion(0);
    }

    bool Ocupado() const { return trabajos > 0 || preguntas > 0; }
    bool HayPendientes() const { return !pendientes_.empty() || !continuaciones_.empty(); }
    // A close waits while something runs, and behind what already waits (but what waited is
    // carried out itself, with the closes it makes).
    bool Retiene() const { return Ocupado() || (HayPendientes() && !ejecutando_); }

    void Aplaza(std::function<void()> accion) {
        Vigila();
        pendientes_.push_back({nullptr, std::move(accion)});
        if (!Ocupado()) PideRepeticion(0);
    }

    // What continues the close or action running now (the save after a close's Yes): before what
    // came while it ran.
    void Continua(std::function<void()> accion) {
        Vigila();
        continuaciones_.push_back(std::move(accion));
        if (!Ocupado()) PideRepeticion(0);
    }

    // One close carried out per window (or quit) that waits, however often it was asked meanwhile.
    void AplazaCierre(QObject* cerrado, std::function<void()> accion) {
        if (std::ranges::any_of(pendientes_, [cerrado](const Aplazado& p) { return p.cerrado == cerrado; })) return;
        pendientes_.push_back({cerrado, std::move(accion)});
        if (esperan == 0 && trabajos > 0 && !std::exchange(cediendo, true)) {
            for (const auto& [trabajo, termina] : alCeder) termina();
        }
        if (!Ocupado()) PideRepeticion(0);
    }

    void AplazaCierreDe(QWidget* ventana) {
        AplazaCierre(ventana, [ventana = QPointer<QWidget>(ventana)] {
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
        if (evento->type() == QEvent::Close && Retiene()) {
            QWidget* ventana = VentanaQueEspera(objeto);
            if (ventana == nullptr) return false;
            AplazaCierreDe(ventana);
            evento->ignore();
            return true;
        }
        if (evento->type() == QEvent::Quit && objeto == qApp && Retiene()) {
            AplazaCierre(qApp, [] {
                QEvent salir(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &salir);
            });
            evento->ignore();
            return true;
        }
        return false;
    }

private:
    struct Aplazado {
        QPointer<QObject> cerrado;  // the window closed, or the application quit; null for another action
        std::function<void()> accion;
    };
    std::deque<Aplazado> pendientes_;
    std::deque<std::function<void()>> continuaciones_;
    bool repeticionPedida_ = false;
    bool ejecutando_ = false;  // what waited is being carried out
    bool vigilando_ = false;

    // The register watches the application's events from its first work, box or held action on.
    void Vigila() {
        if (vigilando_ || qApp == nullptr) return;
        vigilando_ = true;
        qApp->installEventFilter(this);
    }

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
        if (siguiente.destino == nullptr) return;
        QEvent* const anterior = std::exchange(entregando_, siguiente.evento.get());
        QCoreApplication::sendEvent(siguiente.destino, siguiente.evento.get());
        entregando_ = anterior;
    }

    void PideReparto(int ms) {
        if (retenidas.empty() || std::exchange(repartoPedido_, true)) return;
        QTimer::singleShot(ms, this, [this] { Reparte(); });
    }

    static constexpr int kEsperaVentanaDelante = 50;  // ms between two looks at a window in front
    int ultimaRetencion_ = 0;
    bool repartoPedido_ = false;
    QEvent* entregando_ = nullptr;  // the held event being handed on

    void PideRepeticion(int ms) {
        if (std::exchange(repeticionPedida_, true)) return;
        QTimer::singleShot(ms, this, [this] {
            repeticionPedida_ = false;
            Repite();
        });
    }

    // Carries out the first of what waits, when the program is at rest; the next after a round of
    // events. A 0 ms timer fires inside any loop (a message box's too): the end of a work or of a
    // box asks again, a modal dialog or menu is looked at again shortly.
    void Repite() {
        if (!HayPendientes() || Ocupado()) return;
        if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
            PideRepeticion(kEsperaBucle);
            return;
        }
        if (!retenidas.empty()) {  // the input that came before goes first
            PideRepeticion(0);
            return;
        }
        std::function<void()> accion;
        if (!continuaciones_.empty()) {
            accion = std::move(continuaciones_.front());
            continuaciones_.pop_front();
        } else {
            accion = std::move(pendientes_.front().accion);
            pendientes_.pop_front();
        }
        {
            const QScopedValueRollback<bool> ejecutando(ejecutando_, true);
            accion();
        }
        if (HayPendientes() && !Ocupado()) PideRepeticion(0);
    }
};

Registro& ElRegistro() {
    static Registro* registro = new Registro;  // outlives every window
    return *registro;
}

}  // namespace

TrabajoEnCurso::TrabajoEnCurso(AnteCierre ante, Entrada entrada) : ante_(ante) {
    ElRegistro().Empieza(ante_);
    if (entrada == Entrada::Retenida) retencion_ = ElRegistro().RetieneEntrada();
}

TrabajoEnCurso::~TrabajoEnCurso() {
    if (retencion_ != 0) ElRegistro().SueltaEntrada(retencion_);
    ElRegistro().Termina(this, ante_);
}

void TrabajoEnCurso::FijaDialogo(QWidget* dialogo) { ElRegistro().dialogos.emplace_back(dialogo); }

bool TrabajoEnCurso::Cede() const { return ante_ == AnteCierre::Cede && ElRegistro().cediendo; }

void TrabajoEnCurso::AlCeder(std::function<void()> accion) {
    if (Cede()) {
        accion();
        return;
    }
    if (ante_ == AnteCierre::Cede) ElRegistro().alCeder.emplace_back(this, std::move(accion));
}

bool TrabajoEnCurso::HayTrabajos() { return ElRegistro().trabajos > 0; }

bool TrabajoEnCurso::HayAplazados() { return ElRegistro().HayPendientes(); }

void TrabajoEnCurso::CuandoTerminen(std::function<void()> accion) {
    Registro& registro = ElRegistro();
    if (!registro.Retiene()) {
        accion();
        return;
    }
    registro.Aplaza(std::move(accion));
}

void TrabajoEnCurso::Cierra(QWidget* ventana) {
    Registro& registro = ElRegistro();
    if (registro.Retiene()) {
        registro.AplazaCierreDe(ventana);
        return;
    }
    ventana->close();
}

void TrabajoEnCurso::EnReposo(std::function<void()> accion) { ElRegistro().Continua(std::move(accion)); }

PreguntaEnCurso::PreguntaEnCurso() { ElRegistro().Entra(ElRegistro().preguntas); }

PreguntaEnCurso::~PreguntaEnCurso() { ElRegistro().Sale(ElRegistro().preguntas); }

}  // namespace lumetra
