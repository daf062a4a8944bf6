#pragma once
// The chart panel of a chart page: a stack of up to eight charts, one slot per channel or
// quantity, with the flags of which slots have a chart and which are shown, the unit exponents
// of the slots, the manual axis scales of the Vertical Scale dialog and the state of a zoom drag.
// A data window holds eleven panels; the slots' flags and exponents live in the window's view
// state, which the presentation of the recording derives, so the panel refers to them.

#include <QList>

#include <array>

#include "Chart.h"
#include "RecordingView.h"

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
};
