#pragma once
// The progress of a long print job: once the job has run a while, a dialog tells how many pages
// are written and offers Cancel; between pages the program's windows keep painting. A short job
// shows nothing. The job is in the register of works (TrabajosEnCurso.h): a close that comes
// meanwhile waits for its end, and the dialog then shows at once; a preview, which keeps nothing,
// is cancelled by the close instead.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <optional>

#include "BusyCursor.h"
#include "TrabajosEnCurso.h"

class QProgressDialog;
class QWidget;

namespace lumetra::informe {

class ProgresoImpresion {
public:
    // `vistaPrevia`: the pages are drawn for Print Preview, not printed.
    explicit ProgresoImpresion(QWidget* padre, bool vistaPrevia = false);
    ~ProgresoImpresion();
    ProgresoImpresion(const ProgresoImpresion&) = delete;
    ProgresoImpresion& operator=(const ProgresoImpresion&) = delete;

    // Called between pages with the pages written so far: false once the user cancelled.
    bool Pagina(int escritas);
    // Called at a step inside a page (PasoDeDibujo), or before the first: as Pagina with the pages
    // told last, once a round of events is due (a short job handles none inside its pages).
    bool Paso();
    // Called once the last page is drawn: a click on Cancel that still waits is honoured (false)
    // and the dialog goes before anything more is done, so that no Cancel the user could click
    // is dropped.
    bool Termina();
    // While it lives, the progress tells that the job looks for a paper that fits its pages, in
    // place of the pages written.
    class BuscandoPapel {
    public:
        explicit BuscandoPapel(ProgresoImpresion& progreso);
        ~BuscandoPapel();
        BuscandoPapel(const BuscandoPapel&) = delete;
        BuscandoPapel& operator=(const BuscandoPapel&) = delete;

    private:
        ProgresoImpresion& progreso_;
    };

    // How long a job runs before its dialog shows, and the longest time between two rounds of
    // events at the steps inside its pages (ms). Tests set both to 0: then the dialog shows at once
    // and every step handles events.
    struct Tiempos {
        int antesDelDialogo = 500;
        int entreRondas = 40;
    };
    static void FijaTiempos(Tiempos tiempos);

private:
    void Muestra();
    QString Rotulo(int escritas) const;  // the label's text
    QString TextoPaginas(int escritas) const;
    static QString TextoBusqueda();
    bool Cancelado() const;

    QWidget* padre_;
    bool vistaPrevia_;
    int escritas_ = 0;
    bool buscandoPapel_ = false;
    qint64 ultimaRonda_ = 0;
    QElapsedTimer reloj_;
    TrabajoEnCurso trabajo_;
    QPointer<QProgressDialog> dialogo_;  // made when the job turns out long
    std::optional<BusyCursor::DialogoClicable> clicable_;  // while the dialog shows
};

}  // namespace lumetra::informe
