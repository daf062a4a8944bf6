// The main window's printing commands: Print Setup, Print Report, Print (the active page of the
// active data window, by the report dialog's page printers) and its preview.

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScopeGuard>

#include <functional>
#include <optional>
#include <utility>

#include "AvanceTrabajo.h"
#include "ImpresionRejilla.h"
#include "Impresora.h"
#include "InformeVentana.h"
#include "ProcessMemory.h"
#include "TrabajosEnCurso.h"
#include "Translation.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using namespace lumetra::informe;

namespace {

// Gives the printer's page back its shape, across or upright, on every way out of the command,
// and its whole page (paper, orientation) to Print Setup when asked.
class RestauraOrientacion {
public:
    explicit RestauraOrientacion(QPrinter& impresora)
        : impresora_(impresora), pagina_(impresora.pageLayout()), apaisada_(PaginaApaisada(impresora)) {}
    ~RestauraOrientacion() { OrientaPapel(impresora_, apaisada_); }
    // Puts the page back as it was before the command (or as last taken).
    void Devuelve() { impresora_.setPageLayout(pagina_); }
    // Takes the page as it is now as the one to give back.
    void Recuerda() {
        pagina_ = impresora_.pageLayout();
        apaisada_ = PaginaApaisada(impresora_);
    }
    RestauraOrientacion(const RestauraOrientacion&) = delete;
    RestauraOrientacion& operator=(const RestauraOrientacion&) = delete;

private:
    QPrinter& impresora_;
    QPageLayout pagina_;
    bool apaisada_;
};

// Gives the preview's button of Qt's `texto` to `orden` in place of Qt's own dialog.
void CambiaBoton(QPrintPreviewDialog& dialogo, const char* texto, const std::function<void()>& orden) {
    const QString traducido = QCoreApplication::translate("QPrintPreviewDialog", texto);
    for (QAction* accion : dialogo.findChildren<QAction*>()) {
        if (accion->text() != traducido) continue;
        QObject::disconnect(accion, &QAction::triggered, &dialogo, nullptr);
        QObject::connect(accion, &QAction::triggered, &dialogo, orden);
    }
}

// The screen picture shown on the Screens page, stretched from a quarter to three quarters of the
// page.
void ImprimePantalla(Lienzo& c, const TVen1& ventana) {
    const int indice = ventana.BitmapActual;
    if (indice < 0 || indice >= static_cast<int>(ventana.Bitmaps.size())) return;
    const std::vector<std::uint8_t>& bytes = ventana.Bitmaps[static_cast<std::size_t>(indice)]->Datos;
    const QImage imagen = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    if (imagen.isNull()) return;
    const int W = c.Ancho();
    const int H = c.Alto();
    c.Imagen(QRect(QPoint(W / 4, H / 4), QPoint(3 * W / 4 - 1, 3 * H / 4 - 1)), imagen);
}

// The pages the Print command prints.
bool PaginaImprimible(int pagina) { return pagina >= 0 && pagina < kNumHojas; }

// The active page of the active data window on the open job.
void ImprimePaginaActiva(Lienzo& c, TVen1& ventana, TDlgInforme& informe) {
    c.FijaFuente("Arial");
    const int pagina = ventana.PaginaActiva();
    if (pagina == kHojaBitmaps) {
        ImprimePantalla(c, ventana);
    } else {
        InformeVentana fuente(ventana);
        informe.ImprimePagina(c, fuente, pagina);
    }
}

// Whether the active page prints legibly on a paper: it is drawn there as it prints, the
// Spreadsheet's many pages as its first and a row of each shape its rows print. Its orientation is
// the program's, not the user's.
PruebaPapel PruebaPaginaActiva(TVen1& ventana, TDlgInforme& informe) {
    const auto legible = [&ventana, &informe](QSizeF papel) {
        // Given back on every way out, a Cancel at a step of the drawing too.
        const auto comoEstaba = qScopeGuard([&informe, logotipo = informe.LogotipoImpreso] {
            informe.MuestraRejilla = false;
            informe.LogotipoImpreso = logotipo;
        });
        informe.MuestraRejilla = true;
        return ImprimeLegible(papel, [&](Lienzo& c) { ImprimePaginaActiva(c, ventana, informe); });
    };
    return {legible, false};
}

// The Spreadsheet's rows of each shape, searched once for a print command with the progress and
// Cancel of a long work, so that the command's paper checks and its job do not each read the whole
// span; forgotten when the command ends. The command's first paper check follows in the same work
// (Admite), so that its progress answers from the click to the job. Other pages search nothing,
// and their check draws the page shown once. The progress names the command (`orden`): a preview
// prints nothing, and a close cancels its search (`ante`).
class FormasDeLaOrden {
public:
    FormasDeLaOrden(QWidget* padre, TVen1& ventana, TDlgInforme& informe, const QString& orden, AnteCierre ante)
        : informe_(informe) {
        informe_.FormasHalladas.reset();
        if (ventana.PaginaActiva() != kHojaRejilla) return;
        avance_.emplace(padre, orden, ante);
        const InformeVentana fuente(ventana);
        auto formas = std::make_shared<FormasRejilla>(BuscaFormasRejilla(fuente.DatosRejilla(), avance_->Funcion()));
        cancelada_ = avance_->Cancelado() || !formas->halladas;
        if (cancelada_) return;
        informe_.FormasHalladas = std::move(formas);
        informe_.FormasDeLaOrden = true;
    }
    ~FormasDeLaOrden() {
        informe_.FormasHalladas.reset();
        informe_.FormasDeLaOrden = false;
    }
    FormasDeLaOrden(const FormasDeLaOrden&) = delete;
    FormasDeLaOrden& operator=(const FormasDeLaOrden&) = delete;
    bool Cancelada() const { return cancelada_; }

    // The paper check of the printer's page, in the steps of the search's work, which then ends:
    // false when the user cancelled, or when the paper is refused (the user told over `padre` once
    // the progress has gone).
    bool Admite(const QPrinter& impresora, QWidget* padre, const PruebaPapel& prueba) {
        if (!avance_) return PapelAdmitido(impresora, padre, prueba);
        std::optional<PapelCorto> rechazo;
        try {
            const Avance paso = avance_->Funcion(1.0, 1.0);
            const PasosDeDibujo pasos([&paso] { return paso(1, 1); });
            rechazo = RechazoDelPapel(impresora, prueba);
        } catch (const ImpresionCancelada&) {
            cancelada_ = true;
        }
        cancelada_ = !avance_->Termina() || cancelada_;
        avance_.reset();
        if (cancelada_) return false;
        if (rechazo) AvisaRechazo(padre, *rechazo);
        return !rechazo;
    }

private:
    TDlgInforme& informe_;
    std::optional<AvanceTrabajo> avance_;
    bool cancelada_ = false;
};

// Prints the active page on the printer as set, a long job with its progress and Cancel, on a
// paper checked by `prueba` (none: checked before).
void ImprimeConProgreso(QWidget* padre, TVen1& ventana, TDlgInforme& informe, const PruebaPapel& prueba) {
    TrabajoImpresion trabajo(Impresora(), padre, prueba);
    trabajo.Imprime([&ventana, &informe](Lienzo& c) { ImprimePaginaActiva(c, ventana, informe); });
}

// Hides the pages the preview's page view shows, before the preview is drawn anew: the drawing
// frees their recorded pictures at once, and the window goes on painting while it draws. False
// when the page view cannot be reached.
bool OcultaPaginas(QPrintPreviewDialog& dialogo) {
    auto* vista = dialogo.findChild<QGraphicsView*>();
    if (vista == nullptr || vista->scene() == nullptr) return false;
    for (QGraphicsItem* pagina : vista->scene()->items()) pagina->hide();
    return true;
}

// Draws the active page into the preview's printer `p`, a long printout with its progress and
// Cancel, on a paper already found to print it (`comprobado`) or found so first: false when the
// paper was refused or the user cancelled.
bool DibujaVista(QPrintPreviewDialog& dialogo, QWidget* ventanaPrincipal, QPrinter& p, TVen1& ventana,
                 TDlgInforme& informe, bool comprobado) {
    const auto paginas = [&ventana, &informe](Lienzo& c) { ImprimePaginaActiva(c, ventana, informe); };
    TrabajoImpresion trabajo(p, dialogo.isVisible() ? &dialogo : ventanaPrincipal,
                             comprobado ? PruebaPapel{} : PruebaPaginaActiva(ventana, informe));
    if (trabajo.Abierto()) {
        if (OcultaPaginas(dialogo)) return trabajo.Imprime(paginas);
        // No page may be painted while the drawing frees it: the drawing handles no event.
        paginas(trabajo.Canvas());
        return trabajo.Termina();
    }
    return false;
}

}  // namespace

void TVP::FilePrintSetupClick() { DialogoConfigurarImpresora(this); }

// Each print command is a work (TrabajosEnCurso.h) from its dialogs to its last page: a close asked
// meanwhile waits for its end, and the recording printed is held until then.
void TVP::imprime_informe() {
    const TrabajoEnCurso trabajo;
    auto* informe = findChild<TDlgInforme*>();
    TVen1* ventana = VentanaDatosActiva();
    if (informe == nullptr || ventana == nullptr) return;
    informe->Formatos = Formatos;
    InformeVentana fuente(*ventana);
    informe->Muestra(fuente);
}

// The page the Print command would print now, with the report dialog that prints it; null when
// there is none.
TVen1* TVP::VentanaImprimible() {
    TVen1* ventana = VentanaDatosActiva();
    if (ventana == nullptr || findChild<TDlgInforme*>() == nullptr || Imprimiendo()) return nullptr;
    const int pagina = ventana->PaginaActiva();
    if (!PaginaImprimible(pagina)) return nullptr;
    if (pagina == kHojaSumario && ventana->SinRegistros()) return nullptr;
    return ventana;
}

void TVP::PreparaImpresora(QPrinter& impresora, const TVen1& ventana) {
    // The title stays on the printer for later jobs, the report's too.
    impresora.setDocName("Power Quality Monitor report");
    OrientaPapel(impresora, ventana.PaginaActiva() != kHojaSumario);
    findChild<TDlgInforme*>()->Formatos = Formatos;
}

void TVP::FilePrintClick() {
    const TrabajoEnCurso trabajo;
    TVen1* ventana = VentanaImprimible();
    if (ventana == nullptr || !DialogoImprimir(this)) return;
    const std::shared_ptr<const DatosGrabacion> datos = ventana->Datos;
    QPrinter& impresora = Impresora();
    RestauraOrientacion orientacion(impresora);
    PreparaImpresora(impresora, *ventana);
    TDlgInforme& informe = *findChild<TDlgInforme*>();
    FormasDeLaOrden formas(this, *ventana, informe, Traduce("Print"), AnteCierre::Espera);
    if (formas.Cancelada() || !formas.Admite(impresora, this, PruebaPaginaActiva(*ventana, informe))) return;
    ImprimeConProgreso(this, *ventana, informe, {});
}

// The preview keeps nothing: a close that comes while it is drawn or shown, or while the rows are
// searched before it, ends it and is then carried out.
void TVP::FilePrintPreviewClick() {
    TrabajoEnCurso trabajo(AnteCierre::Cede);
    TVen1* ventana = VentanaImprimible();
    if (ventana == nullptr) return;
    const std::shared_ptr<const DatosGrabacion> datos = ventana->Datos;
    TDlgInforme& informe = *findChild<TDlgInforme*>();
    QPrinter& impresora = Impresora();
    RestauraOrientacion orientacion(impresora);
    PreparaImpresora(impresora, *ventana);
    FormasDeLaOrden formas(this, *ventana, informe, Traduce("Print Preview"), AnteCierre::Cede);
    // A paper the page does not print on shows no preview: the user is told, as Print tells.
    if (formas.Cancelada() || !formas.Admite(impresora, this, PruebaPaginaActiva(*ventana, informe))) return;
    // The preview paints on the printer's preview engine, so the job writes no file.
    QPrintPreviewDialog dialogo(&impresora, this);
    trabajo.AlCeder([vista = QPointer<QDialog>(&dialogo)] {
        if (vista != nullptr) QMetaObject::invokeMethod(vista, &QDialog::reject, Qt::QueuedConnection);
    });
    dialogo.setWindowTitle(Traduce("Print Preview"));
    dialogo.resize(width() * 3 / 4, height() * 3 / 4);
    // A long preview draws with its progress and Cancel; a paper refused there (the preview's own
    // orientation buttons turn it) or a Cancel leaves an empty page and closes the preview, so that
    // no page of an earlier preview and no half preview stays on show. Cancelled or refused before
    // it was first shown, the preview closes unseen.
    // The paper was checked above and is checked again by Page setup: the drawing that follows
    // does not check it twice (on a year's Spreadsheet the check reads the whole span).
    bool comprobado = true;
    bool vacia = false;
    connect(&dialogo, &QPrintPreviewDialog::paintRequested, this,
            [this, ventana, &informe, &dialogo, &vacia, &comprobado](QPrinter* p) {
        const bool papelComprobado = std::exchange(comprobado, false);
        if (!vacia && DibujaVista(dialogo, this, *p, *ventana, informe, papelComprobado)) return;
        QPainter(p).end();
        if (vacia) return;
        if (!dialogo.isVisible()) dialogo.setAttribute(Qt::WA_DontShowOnScreen);
        QMetaObject::invokeMethod(&dialogo, &QDialog::reject, Qt::QueuedConnection);
    });
    // Printed from the preview, the page keeps the shape the preview shows; the job runs once the
    // preview is gone, with its progress and Cancel, as File > Print's.
    bool imprime = false;
    CambiaBoton(dialogo, "Print", [&dialogo, &impresora, &imprime] {
        const bool apaisada = PaginaApaisada(impresora);
        if (!DialogoImprimir(&dialogo)) return;
        OrientaPapel(impresora, apaisada);
        imprime = true;
        dialogo.accept();
    });
    // The preview's page set-up is Print Setup: it opens on Print Setup's own page and keeps what
    // the user changed there, while the preview goes on showing the page as it prints. Cancelled,
    // it leaves the page the preview shows (its own orientation buttons may have turned it).
    CambiaBoton(dialogo, "Page setup", [this, &dialogo, &impresora, &orientacion, &informe, ventana, &comprobado] {
        const QPageLayout mostrada = impresora.pageLayout();
        orientacion.Devuelve();
        if (!DialogoConfigurarImpresora(&dialogo)) {
            impresora.setPageLayout(mostrada);
            return;
        }
        orientacion.Recuerda();
        PreparaImpresora(impresora, *ventana);
        if (!PapelAdmitido(impresora, &dialogo, PruebaPaginaActiva(*ventana, informe))) {
            dialogo.reject();
            return;
        }
        comprobado = true;
        if (auto* vista = dialogo.findChild<QPrintPreviewWidget*>()) vista->updatePreview();
    });
    dialogo.exec();
    // The preview's printer keeps the pages it drew until the next preview: they go with the
    // preview, and their memory back to the system (a year's Spreadsheet holds gigabytes).
    vacia = true;
    if (auto* vista = dialogo.findChild<QPrintPreviewWidget*>()) vista->updatePreview();
    DevuelveMemoriaLiberada();
    if (imprime) ImprimeConProgreso(this, *ventana, informe, PruebaPaginaActiva(*ventana, informe));
}
