// The mouse, key and cursor handlers of the charts of a chart panel: rectangle zoom of the data
// window's visible span, the cursors and their read-out, and the Vertical Scale dialog.

#include <QApplication>

#include <algorithm>

#include "GraficosPanel.h"
#include "LecturaCursor.h"
#include "VAMO_dlggraficos.h"

using lumetra::plot::AxisSide;
using lumetra::plot::Chart;
using lumetra::plot::ChartSeries;

namespace {

// Counts an axis as labelled only when it is visible and its label style is not None; the right
// press passes this result for each side to HabilitaEscalas.
bool EjeConEtiquetas(const Chart& grafico, AxisSide lado) {
    const lumetra::plot::AxisStyle& estilo = grafico.axis(lado).style();
    return estilo.visible && estilo.labelStyle != lumetra::plot::LabelStyle::None;
}

// The rectangle of the drag in progress on this chart; none when a redraw has freed it.
ChartSeries* FormaEn(Chart* grafico) {
    // FormaZoom is static and shared by every panel of every window. The shape is returned only
    // while this chart still lists it (indexOf >= 0), so a shape on another chart or one already
    // removed gives null, and the drag handlers then stop.
    ChartSeries* forma = GraficosPanel::FormaZoom;
    return forma != nullptr && grafico->indexOf(forma) >= 0 ? forma : nullptr;
}

}  // namespace

// Each lambda captures the panel and the chart, and uses the chart as the context object, so its
// connection ends when the chart is destroyed. The moved signal carries no button, so the left
// button is read from QApplication::mouseButtons.
void GraficosPanel::ConectaManejadores(Chart* grafico) {
    QObject::connect(grafico, &Chart::mousePressed, grafico,
                     [this, grafico](Qt::MouseButton boton, Qt::KeyboardModifiers, int x, int y) {
                         GraficoMouseDown(grafico, boton, x, y);
                     });
    QObject::connect(grafico, &Chart::mouseMoved, grafico, [this, grafico](Qt::KeyboardModifiers, int x, int y) {
        GraficoMouseMove(grafico, (QApplication::mouseButtons() & Qt::LeftButton) != 0, x, y);
    });
    QObject::connect(grafico, &Chart::mouseReleased, grafico,
                     [this, grafico](Qt::MouseButton boton, Qt::KeyboardModifiers, int, int) {
                         GraficoMouseUp(grafico, boton);
                     });
    QObject::connect(grafico, &Chart::doubleClicked, grafico, [this, grafico] { GraficoDblClick(grafico); });
    QObject::connect(grafico, &Chart::keyPressed, grafico,
                     [this, grafico](int tecla, Qt::KeyboardModifiers) { GraficoKeyDown(grafico, tecla); });
    QObject::connect(grafico, &Chart::cursorSnapChanged, grafico,
                     [this, grafico](int, int, double xValue, double, ChartSeries*, int) {
                         CursorSnapChange(grafico, xValue);
                     });
    QObject::connect(grafico, &Chart::axisClicked, grafico,
                     [this, grafico](AxisSide lado, Qt::MouseButton boton, Qt::KeyboardModifiers, int x, int y) {
                         GraficoClickAxis(grafico, lado, boton, x, y);
                     });
}

void GraficosPanel::GraficoMouseDown(Chart* grafico, Qt::MouseButton boton, int x, int) {
    // Returns before PrimerClic and GraficoActual are touched, so a right press neither starts a
    // zoom nor uses up a skipped press.
    if (boton == Qt::RightButton) {
        // The popup's scale items act on the chart pressed.
        if (TDialogoGraficos* dialogo = TDialogoGraficos::Actual()) {
            dialogo->PanelGraficos = this;
            dialogo->GraficoSeleccionado = grafico;
        }
        if (Enlace != nullptr) {
            Enlace->HabilitaEscalas(EjeConEtiquetas(*grafico, AxisSide::Left), EjeConEtiquetas(*grafico, AxisSide::Right));
        }
        return;
    }
    // A false PrimerClic swallows exactly one press and is reset to true, so the next left press
    // can start a drag.
    if (!PrimerClic) {
        PrimerClic = true;
        return;
    }
    GraficoActual = grafico;
    const QRect plot = grafico->plotRect();
    // A drag starts only for a left press whose x lies within the plot's horizontal bounds, and
    // only while the window allows zooming in; the vertical position is not checked.
    if (boton != Qt::LeftButton || x < plot.left() || x > plot.right() || Enlace == nullptr ||
        !Enlace->ZoomMasHabilitado()) {
        return;
    }
    // The bottom axis gives the time: a chart may have no series at all.
    const double t = grafico->pixelToValue(AxisSide::Bottom, x);
    // ArrastreMovido stays false until the first move, so a press and release without movement
    // never zooms. NumSeries records the series count before the shape is added.
    ArrastreMovido = false;
    ArrastreIniciado = true;
    NumSeries = grafico->seriesCount();
    ChartSeries* forma = grafico->addSeries(lumetra::plot::SeriesKind::Shape);
    forma->setColor(Qt::black);
    forma->setShapeBrush(lumetra::plot::ShapeBrush::DiagonalCross);
    forma->setTransparency(50);
    forma->setActive(false);
    forma->setShowInLegend(false);
    // Starts with zero width at time t and spans the left axis's full range; GraficoMouseMove
    // moves a corner to the mouse's time, and GraficoMouseUp reads the two times back as points 0
    // and 1.
    forma->setRectangle(t, grafico->leftAxis().maximum(), t, grafico->leftAxis().minimum());
    // Set last, so FormaEn finds the shape only after it has been added and styled.
    FormaZoom = forma;
}

void GraficosPanel::GraficoMouseMove(Chart* grafico, bool izquierdo, int x, int) {
    if (Enlace == nullptr) return;
    // While the left button is held after a drag start, a move first switches the cursors off and
    // ends there. CursoresApagados remembers this so RepintaGraficos turns them back on, and the
    // rectangle only grows on later moves.
    if (izquierdo && ArrastreIniciado) {
        if (Enlace->CursoresMarcados()) {
            CursoresApagados = true;
            Enlace->MarcaVerCursores(false);
            return;
        }
        if (Enlace->VistaHistograma()) return;
        ChartSeries* forma = FormaEn(grafico);
        if (forma == nullptr) return;
        // The magnifier is pushed once per drag, on its first widening move, matching the single
        // restoreOverrideCursor in GraficoMouseUp.
        if (!ArrastreMovido) QApplication::setOverrideCursor(Chart::magnifierCursor());
        ArrastreMovido = true;
        const lumetra::plot::ChartAxis& abajo = grafico->bottomAxis();
        // Clamped to the bottom axis, so dragging past the plot edge stops the rectangle at that
        // edge; with an axis from 10 to 20, a mouse at a pixel meaning 23 gives 20.
        const double t = std::clamp(grafico->pixelToValue(AxisSide::Bottom, x), abajo.minimum(), abajo.maximum());
        forma->setCorner1(t, grafico->leftAxis().minimum());
        forma->setActive(true);
        return;
    }
    // Without a drag, a move picks the first series with a non-empty title for the cursor. For
    // example, titles "", "L1", "L2" give SerieCursor 1.
    GraficoActual = grafico;
    NumSeries = grafico->seriesCount();
    SerieCursor = -1;
    for (int i = 0; i < grafico->seriesCount(); ++i) {
        if (!grafico->series(i)->title().isEmpty()) {
            SerieCursor = i;
            break;
        }
    }
    // With no titled series, or View Cursors unchecked, the cursor tool is left as it is.
    if (SerieCursor < 0 || !Enlace->VerCursoresMarcado()) return;
    lumetra::plot::CursorTool& cursor = grafico->cursorTool();
    // Reattached only when it follows another series, so an unchanged attachment is not set again
    // on every move.
    if (cursor.series() != grafico->series(SerieCursor)) cursor.setSeries(grafico->series(SerieCursor));
    Enlace->ApagaCursoresOtrasVentanas();
}

void GraficosPanel::GraficoMouseUp(Chart* grafico, Qt::MouseButton boton) {
    // Only the left release of a drag that started and moved goes on to zoom.
    if (boton != Qt::LeftButton || !ArrastreMovido || !ArrastreIniciado) return;
    QApplication::restoreOverrideCursor();
    ArrastreMovido = ArrastreIniciado = false;
    ChartSeries* forma = FormaEn(grafico);
    // Cleared before any early return, so a later drag never finds this shape.
    FormaZoom = nullptr;
    // With fewer than two points there is no span to zoom to.
    if (forma == nullptr || forma->count() < 2 || Enlace == nullptr) return;
    const double x0 = forma->x(0), x1 = forma->x(1);
    // Both times are read before the shape is removed, and the shape is gone before the zoom and
    // repaint. They are passed in drag order, so x0 may be the right edge.
    grafico->removeSeries(forma);
    Enlace->AplicaZoomArrastre(x0, x1);
    RepintaGraficos(*this);
}

void GraficosPanel::GraficoDblClick(Chart*) {
    if (Enlace != nullptr && !Enlace->VistaHistograma()) Enlace->VerCursores();
}

void GraficosPanel::GraficoKeyDown(Chart*, int tecla) {
    if (Enlace == nullptr || !Enlace->CursoresMarcados()) return;
    // The two arrows move the cursors a step; other keys do nothing.
    double paso = 0;
    if (tecla == Qt::Key_Left) paso = -1.0;
    else if (tecla == Qt::Key_Right) paso = 1.0;
    else return;
    int pagina = -1;
    GraficosPanel* panel = Enlace->PanelCursores(pagina);
    if (panel == nullptr) return;
    for (Chart* g : panel->GraficosVisibles()) g->cursorTool().setXValue(g->cursorTool().xValue() + paso);
}

void GraficosPanel::CursorSnapChange(Chart* grafico, double XValue) {
    if (Enlace == nullptr) return;
    int pagina = -1;
    GraficosPanel* panel = Enlace->PanelCursores(pagina);
    // The snap is followed only when it comes from a chart of the panel holding the cursors.
    if (panel == nullptr || panel->SlotDe(grafico) < 0) return;
    const QString tiempo = Enlace->LineaTiempo(XValue, pagina == lumetra::kHojaPerfiles);
    const auto valor = [this](double v) { return Enlace->TextoValor(v); };
    // Every shown chart gets the same cursor time. Its old read-out is removed, then rebuilt from
    // its series' values at XValue.
    for (Chart* g : panel->GraficosVisibles()) {
        g->cursorTool().setXValue(XValue);
        lumetra::charts::QuitaLectura(*g);
        const QString texto =
            lumetra::charts::TextoLectura(*g, XValue, tiempo, pagina == lumetra::kHojaPotencia, valor);
        lumetra::charts::PonLectura(*g, XValue, texto);
    }
}

void GraficosPanel::RepintaGraficos(GraficosPanel& panel) {
    for (int i = 0; i < kNumCanales; ++i) {
        // Only slots with data and a created chart are repainted; hidden ones among them are
        // included.
        if (panel.ConDatos[i] && panel.Graficos[i] != nullptr) panel.Graficos[i]->update();
    }
    // The cursors return only when the zoom drag switched them off. The flag is cleared first, so
    // a later repaint does not repeat it.
    if (!panel.CursoresApagados || panel.Enlace == nullptr) return;
    panel.CursoresApagados = false;
    panel.Enlace->RefrescaVentanaActiva();
    panel.Enlace->MarcaVerCursores(true);
}

void GraficosPanel::GraficoClickAxis(Chart* grafico, AxisSide eje, Qt::MouseButton boton, int, int) {
    // The right button opens the chart's popup menu instead.
    if (boton != Qt::LeftButton || eje == AxisSide::Bottom) return;
    // An axis titled with a single space, as EjeVerticalPagina sets, opens no dialog.
    if (grafico->axis(eje).style().title == QStringLiteral(" ")) return;
    TDialogoGraficos* dialogo = TDialogoGraficos::Actual();
    if (dialogo == nullptr) return;
    // The last argument is true here and false in MuestraDialogoEscala, the only difference
    // between the two ways in.
    dialogo->Prepara(this, grafico, eje, true);
    dialogo->exec();
}

void GraficosPanel::MuestraDialogoEscala(GraficosPanel* panel, Chart* grafico, AxisSide eje) {
    TDialogoGraficos* dialogo = TDialogoGraficos::Actual();
    // Unlike the axis click, this path checks neither the axis side nor its title.
    if (dialogo == nullptr || grafico == nullptr) return;
    dialogo->Prepara(panel, grafico, eje, false);
    dialogo->exec();
}
