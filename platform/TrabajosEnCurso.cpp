#include "TrabajosEnCurso.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "BusyCursor.h"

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
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        default: return false;
    }
}

// The window an input event goes to. A shortcut of a widget's own goes to that widget's window; an
// action's shortcut fires only in the active window (a window's shortcuts fire there alone).
QWidget* VentanaDeLaEntrada(QObject* objeto, QEvent::Type tipo) {
    if (auto* widget = qobject_cast<QWidget*>(objeto)) return widget->window();
    if (tipo != QEvent::Shortcut) return nullptr;
    if (qobject_cast<QShortcut*>(objeto) != nullptr) {
        if (auto* duenyo = qobject_cast<QWidget*>(objeto->parent())) return duenyo->window();
    }
    return QApplication::activeWindow();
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
    std::vector<std::pair<const TrabajoEnCurso*, std::function<void()>>> alCeder;

    // A work that refuses the input of the windows it works on, with the modal window that stood in
    // front when it began: the work reads that window too (a preview drawn anew); what shows after
    // it does not.
    struct Retencion {
        int id = 0;
        QPointer<QWidget> modal;
    };
    std::vector<Retencion> retenciones;

    void Empieza(AnteCierre ante) {
        Entra(trabajos);
        if (ante == AnteCierre::Espera) ++esperan;
    }

    void Termina(const TrabajoEnCurso* trabajo, AnteCierre ante) {
        std::erase_if(alCeder, [trabajo](const auto& a) { return a.first == trabajo; });
        if (ante == AnteCierre::Espera) --esperan;
        if (trabajos == 1) cediendo = false;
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
        Vigila();
        retenciones.push_back({++ultimaRetencion_, QApplication::activeModalWidget()});
        PonReloj(QApplication::widgetAt(QCursor::pos()));
        return ultimaRetencion_;
    }

    void SueltaEntrada(int id) {
        std::erase_if(retenciones, [id](const Retencion& r) { return r.id == id; });
        if (retenciones.empty()) PonReloj(nullptr);
    }

    // The windows a work reads while it runs: the main window with its data windows, and the modal
    // window that stood in front when the work began.
    bool Trabajada(const QWidget* ventana) const {
        if (ventana == nullptr || retenciones.empty()) return false;
        if (qobject_cast<const QMainWindow*>(ventana) != nullptr) return true;
        return std::ranges::any_of(retenciones, [ventana](const Retencion& r) { return r.modal == ventana; });
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (EsEntradaDelUsuario(evento->type())) return Rechaza(objeto, evento);
        if (evento->type() == QEvent::Enter && !retenciones.empty()) PonReloj(qobject_cast<QWidget*>(objeto));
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

    // Input to a window a work reads is refused while the work runs, as the system refuses input to
    // a window behind a modal one: none is kept to be sent again. Every other window (the work's
    // progress, a chooser and its lists, a message box, a menu) takes its input as at rest.
    bool Rechaza(QObject* objeto, QEvent* evento) {
        if (retenciones.empty() || !Trabajada(VentanaDeLaEntrada(objeto, evento->type()))) return false;
        evento->ignore();  // a drop refused: the pointer shows it is not taken
        return true;
    }

    // The hourglass while the pointer is over a window a work reads (`bajoPuntero`); the pointer of
    // the other windows is theirs.
    void PonReloj(const QWidget* bajoPuntero) {
        BusyCursor::SobreVentanaOcupada(bajoPuntero != nullptr && Trabajada(bajoPuntero->window()));
    }

    int ultimaRetencion_ = 0;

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

TrabajoEnCurso::TrabajoEnCurso(AnteCierre ante, Entrada entrada) : ante_(ante) {
    ElRegistro().Empieza(ante_);
    if (entrada == Entrada::Retenida) retencion_ = ElRegistro().RetieneEntrada();
}

TrabajoEnCurso::~TrabajoEnCurso() {
    if (retencion_ != 0) ElRegistro().SueltaEntrada(retencion_);
    ElRegistro().Termina(this, ante_);
}

void TrabajoEnCurso::FijaDialogo(QProgressDialog* dialogo) {
    // The dialog takes the focus when it shows: a key typed for the window behind must not press
    // Cancel. Escape goes to the dialog's own shortcut, a click to the button.
    for (auto* boton : dialogo->findChildren<QPushButton*>()) {
        boton->setFocusPolicy(Qt::NoFocus);
        boton->setAutoDefault(false);
        boton->setDefault(false);
    }
    QObject::connect(dialogo, &QDialog::rejected, dialogo, &QProgressDialog::cancel);
}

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
