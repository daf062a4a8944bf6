#include "TrabajosEnCurso.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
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

class Registro : public QObject {
public:
    int trabajos = 0;
    std::vector<QPointer<QWidget>> dialogos;
    std::vector<QPointer<QWidget>> cerrados;  // in the order the closes came
    std::vector<std::function<void()>> pendientes;

    void Empieza() {
        if (trabajos++ == 0 && qApp != nullptr) qApp->installEventFilter(this);
    }

    void Termina() {
        if (--trabajos > 0) return;
        if (qApp != nullptr) qApp->removeEventFilter(this);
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

    bool eventFilter(QObject* objeto, QEvent* evento) override {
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
        return EsEntradaDelUsuario(evento->type()) && EntradaRetenida(objeto);
    }

private:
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

TrabajoEnCurso::TrabajoEnCurso() { ElRegistro().Empieza(); }

TrabajoEnCurso::~TrabajoEnCurso() { ElRegistro().Termina(); }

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
