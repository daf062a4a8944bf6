// The data window's event pages: the Screens picture, the Event Profiles charts, the Transients
// and Waveform charts with their drag zoom, and the waveform channels of the main window's boxes.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "DibujaFormasOnda.h"
#include "DibujaPerfilRMS.h"
#include "PantallaInstrumento.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

// The bottom and left axes of a chart as the drag zoom reads them.
class MapaGrafico final : public MapaEjes {
public:
    // Wraps a chart's bottom and left axes for ZoomFormaOnda. The layout is recalculated before
    // any conversion so that the pixel/value mapping and plotRect match the chart's current size.
    // One wrapper is built for each mouse event and it holds only a reference, so it must not
    // outlive the call it is made for.
    explicit MapaGrafico(plot::Chart& chart) : c_(chart) { c_.recalcLayout(); }
    double ValorX(double px) const override { return c_.pixelToValue(plot::AxisSide::Bottom, px); }
    double ValorY(double py) const override { return c_.pixelToValue(plot::AxisSide::Left, py); }
    double PixelX(double x) const override { return c_.valueToPixel(plot::AxisSide::Bottom, x); }
    double PixelY(double y) const override { return c_.valueToPixel(plot::AxisSide::Left, y); }
    double MinX() const override { return c_.bottomAxis().minimum(); }
    double MaxX() const override { return c_.bottomAxis().maximum(); }
    double MinY() const override { return c_.leftAxis().minimum(); }
    double MaxY() const override { return c_.leftAxis().maximum(); }
    // Only the horizontal bounds of the plot area are exposed; no vertical bounds are given.
    int PlotIzquierda() const override { return c_.plotRect().left(); }
    int PlotDerecha() const override { return c_.plotRect().right(); }

private:
    plot::Chart& c_;
};

// Left and right map to their own values; the middle button and every other button become Otro.
BotonRaton Boton(Qt::MouseButton boton) {
    if (boton == Qt::LeftButton) return BotonRaton::Izquierdo;
    return boton == Qt::RightButton ? BotonRaton::Derecho : BotonRaton::Otro;
}

// Gives the page a zero-margin vertical layout whose only widget is contenido. A widget takes a
// single layout, so each page is filled once.
void LlenaHoja(QWidget* hoja, QWidget* contenido) {
    auto* disposicion = new QVBoxLayout(hoja);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->addWidget(contenido);
}

}  // namespace

void TVen1::CreaPaginasEventos() {
    BitmapPantalla = new QLabel(HojaBitmaps);
    BitmapPantalla->setObjectName("BitmapPantalla");
    BitmapPantalla->setAlignment(Qt::AlignCenter);
    LlenaHoja(HojaBitmaps, BitmapPantalla);

    // GrTrans goes on the Transients page and GrWaveform on HojaWaveform; forma selects the page,
    // the chart setup and the set of mouse handlers for each one.
    const std::pair<plot::Chart* TVen1::*, const char*> graficos[] = {{&TVen1::GrTrans, "GrTrans"},
                                                                       {&TVen1::GrWaveform, "GrWaveform"}};
    for (const auto& [campo, nombre] : graficos) {
        const bool forma = campo == &TVen1::GrWaveform;
        auto* grafico = new plot::Chart(forma ? HojaWaveform : Transients);
        grafico->setObjectName(nombre);
        PreparaGraficoFormaOnda(*grafico, forma);
        LlenaHoja(forma ? HojaWaveform : Transients, grafico);
        grafico->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grafico, &QWidget::customContextMenuRequested, this, [this, grafico](const QPoint& p) {
            // Both charts open the main window's Transients menu at the click point; without vp_ a
            // right click does nothing.
            if (vp_ != nullptr) vp_->PopupMenuTransients->popup(grafico->mapToGlobal(p));
        });
        connect(grafico, &plot::Chart::mousePressed, this, [this, forma](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
            forma ? GrWaveformMouseDown(b, x, y) : GrTransMouseDown(b, x, y);
        });
        connect(grafico, &plot::Chart::mouseMoved, this, [this, forma](Qt::KeyboardModifiers, int x, int y) {
            // mouseMoved reports no buttons, so the held buttons are read from QApplication at the
            // moment of the move.
            const Qt::MouseButtons botones = QApplication::mouseButtons();
            forma ? GrWaveformMouseMove(botones, x, y) : GrTransMouseMove(botones, x, y);
        });
        connect(grafico, &plot::Chart::mouseReleased, this, [this, forma](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
            forma ? GrWaveformMouseUp(b, x, y) : GrTransMouseUp(b, x, y);
        });
        this->*campo = grafico;
    }
    // Each chart gets its own ZoomFormaOnda built from its own first-click flag, but both are
    // built from the same ArrastreIniciado, ArrastreMovido and ZoomTransitorio members.
    zoomTrans_ = std::make_unique<ZoomFormaOnda>(
        FlagsArrastre{PrimerClicTransitorio, ArrastreIniciado, ArrastreMovido, ZoomTransitorio});
    zoomForma_ = std::make_unique<ZoomFormaOnda>(
        FlagsArrastre{PrimerClicForma, ArrastreIniciado, ArrastreMovido, ZoomTransitorio});
}

// ---- drawing -------------------------------------------------------------------------------------

void TVen1::DibujaPerfiles() {
    GraficosPanel& panel = Panel(kPanelPerfiles);
    // Nothing is drawn while the main window's controls are being set, when there are no RMS
    // profiles, or when no chart of the panel is shown.
    if ((vp_ != nullptr && !vp_->ControlesListos) || NumPerfilRMS == 0 || panel.GraficosVisibles().isEmpty()) return;
    const VentanaGraficos v = ContextoGraficos();
    bool leyenda = true;
    for (int j = 0; j < kNumCanales; ++j) {
        if (!panel.ConDatos[j] || panel.Graficos[j] == nullptr) continue;
        // Hidden charts that have data are still drawn, but the legend goes only to the first
        // visible one.
        DibujaPerfilRMS(v, *panel.Graficos[j], j, PerfilActual, leyenda && panel.Visible[j], &panel);
        if (panel.Visible[j]) leyenda = false;
    }
    if (vp_ != nullptr) vp_->ActualizaBotonesEventos();
}

void TVen1::DibujaTransitorioActual() {
    if (NumTransitorio == 0 || GrTrans == nullptr) return;
    const VentanaGraficos v = ContextoGraficos();
    TextosFormasOnda textos;
    if (vp_ != nullptr) textos.CadenaCanal = vp_->CadenaCanal->text();
    // The sample count passed on comes from the line frequency looked up for the current
    // transient's record.
    const int muestras = FrecuenciaMuestreo(FrecuenciaRed(Registros, TransitorioActual));
    DibujaTransitorio(v, textos, *GrTrans, TransitorioActual, muestras, TransitorioCanales);
    if (vp_ != nullptr) vp_->ActualizaBotonesEventos();
}

void TVen1::DibujaFormaOnda() {
    if (NumWaveform == 0 || GrWaveform == nullptr) return;
    const VentanaGraficos v = ContextoGraficos();
    TextosFormasOnda textos;
    if (vp_ != nullptr) textos.CadenaCanal = vp_->CadenaCanal->text();
    DibujaWaveform(v, textos, *GrWaveform, FormaCanales);
    if (vp_ != nullptr) vp_->ActualizaBotonesEventos();
}

void TVen1::MuestraPantallaActual() {
    // A negative index (no screen) or one past the list leaves the picture as it is.
    if (BitmapActual < 0 || static_cast<std::size_t>(BitmapActual) >= Bitmaps.size()) return;
    MuestraPantalla(this, *Bitmaps[static_cast<std::size_t>(BitmapActual)]);
}

void MuestraPantalla(TVen1* window, const MapaDeBits& picture) {
    if (window == nullptr || window->BitmapPantalla == nullptr) return;
    // The screen is drawn onto an image copy of the label's current pixmap, and the result is set
    // back on the label.
    QImage lienzo = window->BitmapPantalla->pixmap().toImage();
    DibujaPantalla(lienzo, picture.Datos);
    window->BitmapPantalla->setPixmap(QPixmap::fromImage(lienzo));
}

// ---- waveform channels ---------------------------------------------------------------------------

void CanalesForma(TVen1* window, int index) {
    if (window == nullptr) return;
    const ListaRegistros& registros = window->Registros;
    const bool valido = index >= 0 && static_cast<std::size_t>(index) < registros.size() &&
                        registros[static_cast<std::size_t>(index)]->Clase == '7';
    // The given index is used only if it is in range and its record's Clase is '7'; otherwise the
    // first one found by PrimeraForma is used. If that is negative or its record is not a
    // Waveform, nothing changes.
    const int indice = valido ? index : PrimeraForma(registros);
    const auto* forma = indice >= 0 ? dynamic_cast<const Waveform*>(registros[static_cast<std::size_t>(indice)].get())
                                    : nullptr;
    if (forma == nullptr) return;
    // FormaCanales is updated even without the main window; only the enabling of the boxes needs
    // VP.
    TVP* vp = VP;
    for (int c = 0; c < kNumCanales; ++c) {
        const bool f = forma->PresenteOnda[c];
        if (vp != nullptr) {
            vp->CheckCanal[c]->setEnabled(f);
            vp->ViewChannel[c]->setEnabled(f);
        }
        window->FormaCanales[c] = f;
    }
    MuestraCanalesForma(window);
}

void MuestraCanalesForma(TVen1* window) {
    TVP* vp = VP;
    if (window == nullptr || vp == nullptr) return;
    // While the boxes are set one by one, handlers that test ControlesListos return at once, as
    // ClickArmonicos and DibujaPerfiles do, so no redraw runs for each box.
    vp->ControlesListos = false;
    for (int c = 0; c < kNumCanales; ++c) {
        vp->CheckCanal[c]->setChecked(window->FormaCanales[c]);
        vp->ViewChannel[c]->setChecked(window->FormaCanales[c]);
    }
    vp->ControlesListos = true;
}

// ---- drag zoom of the Transients and Waveform charts ------------------------------------------------

void TVen1::GrTransMouseDown(Qt::MouseButton boton, int x, int y) { PulsaFormaOnda(GrTrans, boton, x, y); }
// Each chart's events go to the shared handlers, which pick the zoom state by comparing the chart
// with GrTrans.
void TVen1::GrTransMouseMove(Qt::MouseButtons botones, int x, int y) { MueveFormaOnda(GrTrans, botones, x, y); }
void TVen1::GrTransMouseUp(Qt::MouseButton boton, int x, int y) { SueltaFormaOnda(GrTrans, boton, x, y); }
void TVen1::GrWaveformMouseDown(Qt::MouseButton boton, int x, int y) { PulsaFormaOnda(GrWaveform, boton, x, y); }
void TVen1::GrWaveformMouseMove(Qt::MouseButtons botones, int x, int y) {
    MueveFormaOnda(GrWaveform, botones, x, y);
}
void TVen1::GrWaveformMouseUp(Qt::MouseButton boton, int x, int y) { SueltaFormaOnda(GrWaveform, boton, x, y); }

void TVen1::PulsaFormaOnda(plot::Chart* grafico, Qt::MouseButton boton, int x, int y) {
    if (grafico == nullptr) return;
    ZoomFormaOnda& zoom = grafico == GrTrans ? *zoomTrans_ : *zoomForma_;
    // Pulsa returns a corner in axis values only when the press starts a drag; otherwise nothing
    // is added.
    const std::optional<PuntoValor> esquina = zoom.Pulsa(Boton(boton), x, y, MapaGrafico(*grafico));
    if (!esquina) return;
    // A rectangle of an earlier press that never moved stays in its chart until the chart is drawn again.
    FormaArrastre = grafico->addSeries(plot::SeriesKind::Shape);
    // The rectangle is black with a half-transparent diagonal cross and is left out of the legend.
    FormaArrastre->setColor(Qt::black);
    FormaArrastre->setShapeBrush(plot::ShapeBrush::DiagonalCross);
    FormaArrastre->setTransparency(50);
    FormaArrastre->setShowInLegend(false);
    // Both corners sit at the press point, so the rectangle starts with zero size and stays
    // inactive (not drawn) until the first move.
    FormaArrastre->setRectangle(esquina->x, esquina->y, esquina->x, esquina->y);
    FormaArrastre->setActive(false);
}

void TVen1::MueveFormaOnda(plot::Chart* grafico, Qt::MouseButtons botones, int x, int y) {
    if (grafico == nullptr) return;
    ZoomFormaOnda& zoom = grafico == GrTrans ? *zoomTrans_ : *zoomForma_;
    // Mueve is told only whether the left button is held; it returns the new corner while a drag
    // goes on.
    const bool izquierdo = (botones & Qt::LeftButton) != 0;
    const std::optional<PuntoValor> esquina = zoom.Mueve(izquierdo, x, y, MapaGrafico(*grafico));
    if (!esquina) return;
    // Override cursors stack in Qt, so the magnifier is pushed only when none is set, which keeps
    // a single restoreOverrideCursor in SueltaFormaOnda enough.
    if (QApplication::overrideCursor() == nullptr) QApplication::setOverrideCursor(plot::Chart::magnifierCursor());
    // With no rectangle, or one the chart no longer holds, only the cursor changes.
    if (FormaArrastre == nullptr || grafico->indexOf(FormaArrastre) < 0) return;
    FormaArrastre->setCorner1(esquina->x, esquina->y);
    FormaArrastre->setActive(true);
}

void TVen1::SueltaFormaOnda(plot::Chart* grafico, Qt::MouseButton boton, int x, int y) {
    if (grafico == nullptr) return;
    ZoomFormaOnda& zoom = grafico == GrTrans ? *zoomTrans_ : *zoomForma_;
    // Suelta returns the pixel rectangle only when the release ends a zoom drag.
    const std::optional<RectPixeles> r = zoom.Suelta(Boton(boton), x, y, MapaGrafico(*grafico));
    if (!r) return;
    if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    grafico->zoomRect(QRect(QPoint(r->izquierda, r->arriba), QPoint(r->derecha, r->abajo)));
    if (vp_ != nullptr) {
        // Once the chart is zoomed, the zoom-out and restore commands become available.
        vp_->BotonZoomMenos->setEnabled(true);
        vp_->ToolsRestoreZoom->setEnabled(true);
        vp_->RestoreZoom3->setEnabled(true);
    }
    // The rectangle is removed only if the chart still holds it, and the pointer is cleared either
    // way.
    if (FormaArrastre != nullptr && grafico->indexOf(FormaArrastre) >= 0) grafico->removeSeries(FormaArrastre);
    FormaArrastre = nullptr;
}
