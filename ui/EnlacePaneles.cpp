// The link between the chart panels of a data window and the windows: what the charts' mouse,
// key and cursor handlers ask of the data window that holds them and of the main window.

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include "FormatSettings.h"
#include "VAMO_dlggraficos.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"
#include "ZoomArrastre.h"

using namespace lumetra;

namespace {

// Answers the chart panels' requests. Zoom and redraw requests go to the window this link was made
// for (v_). Cursor, scale and histogram questions go to whatever data window the global main
// window VP reports as active, which may be a different one. Queries that read VP answer false,
// empty or null while VP is null, and the actions guarded by a VP check then do nothing.
class EnlaceVentana final : public charts::EnlacePanel {
public:
    explicit EnlaceVentana(TVen1& ventana) : v_(ventana) {}

    bool ZoomMasHabilitado() const override { return VP != nullptr && VP->BotonZoomMas->isEnabled(); }
    bool CursoresMarcados() const override {
        return VP != nullptr && (VP->VerCursores1->isChecked() || VP->VerCursores2->isChecked());
    }
    bool VerCursoresMarcado() const override { return VP != nullptr && VP->VerCursores2->isChecked(); }
    bool VistaHistograma() const override {
        const TVen1* activa = Activa();
        return activa != nullptr && ::VistaHistograma(*activa);
    }
    void MarcaVerCursores(bool on) override {
        if (TVen1* activa = Activa()) activa->MarcaVerCursores(on);
    }
    void RefrescaVentanaActiva() override {
        if (VP != nullptr) VP->RefrescaVentanaActiva();
    }
    void VerCursores() override {
        if (VP != nullptr) VP->VerCursores2Click();
    }
    void AplicaZoomArrastre(double x0, double x1) override { v_.AplicaZoomArrastre(x0, x1); }
    void ApagaCursoresOtrasVentanas() override {
        if (VP == nullptr) return;
        const TVen1* activa = Activa();
        // Cursors stay live only in the active window. Every other data window gets the cursor
        // tool of each of its visible charts switched off. Subwindows that are not data windows,
        // or whose active page has no panel with cursors, are skipped.
        for (QMdiSubWindow* sub : VP->AreaMDI->subWindowList()) {
            auto* otra = dynamic_cast<TVen1*>(sub);
            if (otra == nullptr || otra == activa) continue;
            if (GraficosPanel* panel = PanelConCursores(*otra)) {
                for (plot::Chart* grafico : panel->GraficosVisibles()) grafico->cursorTool().setActive(false);
            }
        }
    }
    // The active page is written to `pagina` only when there is an active window; with none,
    // `pagina` is left untouched and null comes back.
    GraficosPanel* PanelCursores(int& pagina) override {
        TVen1* activa = Activa();
        if (activa == nullptr) return nullptr;
        pagina = activa->PaginaActiva();
        return PanelConCursores(*activa);
    }
    QString LineaTiempo(double x, bool minutosSegundos) const override {
        if (VP == nullptr) return {};
        // Minutes-and-seconds mode uses the fixed "nn:ss" pattern; otherwise the long time format
        // of the main window's settings is used. The line reads as the caption of CadenaTime, a
        // colon, then the formatted time.
        const std::string patron = minutosSegundos ? std::string("nn:ss") : VP->Formatos.dateTime.longTimeFormat;
        return VP->CadenaTime->text() + QStringLiteral(": ") +
               QString::fromStdString(FormatoFecha(patron, x, VP->Formatos));
    }
    QString TextoValor(double valor) const override {
        // With no main window, the value is still formatted, with default FormatSettings.
        return QString::fromStdString(FormatoNumero("0.###", valor, VP != nullptr ? VP->Formatos : FormatSettings{}));
    }
    void HabilitaEscalas(bool izquierda, bool derecha) override {
        if (VP == nullptr) return;
        VP->LeftAxisVerticalScale->setEnabled(izquierda);
        VP->RightAxisVerticalScale->setEnabled(derecha);
    }
    void RedibujaGraficos() override { v_.RedibujaGraficos(); }

private:
    static TVen1* Activa() { return VP != nullptr ? VP->VentanaDatosActiva() : nullptr; }

    TVen1& v_;
};

}  // namespace

std::unique_ptr<charts::EnlacePanel> CreaEnlacePaneles(TVen1& ventana) {
    return std::make_unique<EnlaceVentana>(ventana);
}

// True only on the two harmonics pages, and only when that page's histogram action exists and is
// checked.
bool VistaHistograma(const TVen1& ventana) {
    const int pagina = ventana.PaginaActiva();
    return (pagina == kHojaArmonicos && ventana.ArmHistograma != nullptr && ventana.ArmHistograma->isChecked()) ||
           (pagina == kHojaArmonicosW && ventana.ArmHistogramaW != nullptr && ventana.ArmHistogramaW->isChecked());
}

// Only the listed pages return their chart panel as the one that carries cursors; any other page
// gives null.
GraficosPanel* PanelConCursores(TVen1& ventana) {
    switch (ventana.PaginaActiva()) {
        case kHojaTension:
        case kHojaArmonicos:
        case kHojaFrecuencia:
        case kHojaPotencia:
        case kHojaFlicker:
        case kHojaPerfiles:
        case kHojaEnergia:
        case kHojaMainsSignaling:
        case kHojaArmonicosW: return ventana.PanelDePagina(ventana.PaginaActiva());
        default: return nullptr;
    }
}

// With no records there is no last time to bound the zoom, so nothing changes.
void TVen1::AplicaZoomArrastre(double x0, double x1) {
    if (Registros.empty()) return;
    const charts::ResultadoZoomArrastre r = charts::CalculaZoomArrastre(x0, x1, Registros.back()->Tiempo);
    // Reaching the minimum interval turns zoom-in off, and nothing here turns it back on. Zoom-out
    // and restore are always enabled after a drag zoom.
    if (r.minimo) ZoomMasPosible = false;
    Intervalo = r.intervalo;
    Inicio = r.inicio;
    Fin = r.fin;
    ZoomMenosPosible = true;
    if (VP != nullptr) {
        VP->BotonZoomMas->setEnabled(ZoomMasPosible);
        for (QAction* a : {VP->ToolsZoomIn, VP->ZoomIn2}) a->setEnabled(ZoomMasPosible);
        VP->BotonZoomMenos->setEnabled(true);
        for (QAction* a : {VP->ToolsZoomOut, VP->ZoomOut2, VP->ToolsRestoreZoom, VP->RestoreZoom2}) a->setEnabled(true);
    }
    // These run after Inicio and Fin are set, so the scroll bar, the day selectors and the page
    // are brought in line with the new range.
    PosicionaBarraDespl();
    SincronizaSelectoresDia();
    AseguraPaginaActiva();
}

void TVen1::GraficoFrecuenciasClickAxis(plot::Chart* grafico, plot::AxisSide eje, Qt::MouseButton boton, int x, int y) {
    if (grafico == nullptr || eje != plot::AxisSide::Left || boton != Qt::LeftButton) return;
    TDialogoGraficos* dialogo = TDialogoGraficos::Actual();
    if (dialogo == nullptr) return;
    // The chart belongs to no panel: the dialog sets the axis itself.
    dialogo->Prepara(nullptr, grafico, eje, false);
    // The dialog opens at the clicked point, mapped from chart to screen coordinates, and runs
    // modally.
    dialogo->move(grafico->mapToGlobal(QPoint(x, y)));
    dialogo->exec();
}
