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
        case QEvent::ShortcutOverride:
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

    bool eventFilter(QObject* objeto, QEvent* evento) override {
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
        return EsEntradaDelUsuario(evento->type()) && EntradaRetenida(objeto);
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

    // Input waits while a work's dialog shows, except for that dialog and for what stands in front
    // of it (a message box, a menu); a modal window that the dialog stands over (a preview being
    // drawn anew) waits too.
    bool EntradaRetenida(QObject* objeto) const {
        const auto visible = [](const QPointer<QWidget>& d) { return d != nullptr && d->isVisible(); };
        if (std::ranges::none_of(dialogos, visible)) return false;
        auto* widget = qobject_cast<QWidget*>(objeto);
        if (widget == nullptr) return false;
        QWidget* ventana = widget->window();
        if (std::ranges::any_of(dialogos, [ventana](const QPointer<QWidget>& d) { return d == ventana; })) return false;
        if (ventana == QApplication::activePopupWidget()) return false;
        return ventana != QApplication::activeModalWidget() || TieneDialogoEncima(ventana);
    }

    bool TieneDialogoEncima(const QWidget* ventana) const {
        return std::ranges::any_of(dialogos, [ventana](const QPointer<QWidget>& d) {
            for (const QWidget* w = d; w != nullptr; w = w->parentWidget()) {
                if (w == ventana) return true;
            }
            return false;
        });
    }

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

TrabajoEnCurso::TrabajoEnCurso(AnteCierre ante) : ante_(ante) { ElRegistro().Empieza(ante_); }

TrabajoEnCurso::~TrabajoEnCurso() { ElRegistro().Termina(this, ante_); }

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
