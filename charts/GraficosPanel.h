#pragma once
// The chart panel of a chart page: a stack of up to eight charts, one slot per channel or
// quantity, with the flags of which slots have a chart and which are shown, the unit exponents
// of the slots, the manual axis scales of the Vertical Scale dialog and the state of a zoom drag.
// A data window holds eleven panels; the slots' flags and exponents live in the window's view
// state, which the presentation of the recording derives, so the panel refers to them.

#include <QList>

#include <array>

#include "Chart.h"
#include "EnlacePanel.h"
#include "RecordingView.h"
#include "VistaTemporal.h"

class QMenu;
class QWidget;

class GraficosPanel {
public:
    explicit GraficosPanel(lumetra::EstadoPanel& estado);
    ~GraficosPanel();
    GraficosPanel(const GraficosPanel&) = delete;
    GraficosPanel& operator=(const GraficosPanel&) = delete;

    FlagsCanal& Visible;   // the slot's chart is shown
    FlagsCanal& ConDatos;  // the slot has a chart: the recording holds data for it
    bool MismaEscala = false;
    std::array<std::array<int, kNumCanales>, lumetra::EstadoPanel::kFilasExponente>& Exponente;
    bool ArrastreMovido = false;
    bool ArrastreIniciado = false;
    int NumSeries = 0;
    FlagsCanal ManualIzq{};
    FlagsCanal ManualDer{};
    std::array<double, kNumCanales> MaxIzq, MinIzq, MaxDer, MinDer;
    std::array<lumetra::plot::Chart*, kNumCanales> Graficos{};
    bool PrimerClic = true;
    bool CursoresApagados = false;
    // Where the stack shows the time-axis labels and title.
    lumetra::charts::EtiquetasTiempo EtiquetasAbajo = lumetra::charts::EtiquetasTiempo::BajoLaPila;

    // The popup menu of the charts (the main window's chart menu); none until set.
    QMenu* MenuEmergente = nullptr;

    // Shared by all panels of all windows: there is one mouse.
    static lumetra::plot::Chart* GraficoActual;
    static lumetra::plot::ChartSeries* FormaZoom;
    static int SerieCursor;

    // Creates the chart of `slot` on `hoja` with the program's chart look.
    void CreaGrafico(int slot, QWidget* hoja);
    // Stacks the shown charts between `top` and `bottom` of their sheet, `width` wide.
    void AjustaTamano(int width, int bottom, int top);
    // The shown charts, in slot order.
    QList<lumetra::plot::Chart*> GraficosVisibles() const;
    // The shown charts of the panel as one picture on the clipboard.
    static void CopiaPortapapeles(GraficosPanel& panel);
    // The slot of a chart of this panel; -1 when it is not one of them.
    int SlotDe(const lumetra::plot::Chart* grafico) const;

    // The data window and main window behind the charts' handlers; none until the window sets it.
    lumetra::charts::EnlacePanel* Enlace = nullptr;

    // The handlers every chart of the panel gets: rectangle zoom of the visible span, cursors that
    // follow the mouse with their read-out, arrow keys, double click, and the Vertical Scale
    // dialog from a right press or an axis click. `izquierdo`: the left button is held.
    void GraficoMouseDown(lumetra::plot::Chart* grafico, Qt::MouseButton boton, int x, int y);
    void GraficoMouseMove(lumetra::plot::Chart* grafico, bool izquierdo, int x, int y);
    void GraficoMouseUp(lumetra::plot::Chart* grafico, Qt::MouseButton boton);
    void GraficoDblClick(lumetra::plot::Chart* grafico);
    void GraficoKeyDown(lumetra::plot::Chart* grafico, int tecla);
    void CursorSnapChange(lumetra::plot::Chart* grafico, double XValue);
    void GraficoClickAxis(lumetra::plot::Chart* grafico, lumetra::plot::AxisSide eje, Qt::MouseButton boton, int x,
                          int y);
    // Repaints the panel's charts after a zoom and switches the cursors on again when the zoom
    // drag switched them off.
    static void RepintaGraficos(GraficosPanel& panel);
    // Opens the Vertical Scale dialog for the left or right axis of a chart of the panel.
    static void MuestraDialogoEscala(GraficosPanel* panel, lumetra::plot::Chart* grafico, lumetra::plot::AxisSide eje);

private:
    void ConectaManejadores(lumetra::plot::Chart* grafico);
};
