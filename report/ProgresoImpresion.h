#pragma once
// The progress of a long print job: once the job has run a while, a dialog tells how many pages
// are written and offers Cancel; between pages the program's windows keep painting. A short job
// shows nothing.

#include <QElapsedTimer>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace lumetra::informe {

class ProgresoImpresion {
public:
    explicit ProgresoImpresion(QWidget* padre);
    ~ProgresoImpresion();
    ProgresoImpresion(const ProgresoImpresion&) = delete;
    ProgresoImpresion& operator=(const ProgresoImpresion&) = delete;

    // Called between pages with the pages written so far: false once the user cancelled.
    bool Pagina(int escritas);

private:
    void Muestra();

    QWidget* padre_;
    QElapsedTimer reloj_;
    QPointer<QProgressDialog> dialogo_;  // made when the job turns out long
};

}  // namespace lumetra::informe
