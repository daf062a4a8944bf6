#pragma once
// Pieces the chart pages share: the legend of a page chart, the look of a vertical axis, the
// phase name of a chart and the title pieces of a unit.

#include <QString>

#include "Chart.h"
#include "ContextoGraficos.h"

namespace lumetra::charts {

// Legend at the right, font 7, no shadow; drawn in black on the chart that carries it and white
// on white (keeping its room) on the others; shown by the main window's View > Legend item.
void PreparaLeyendaPagina(plot::Chart& chart, bool negra, bool visible);

// A vertical axis shown with its grid, a blank title, labels by value or none, and a fixed range.
void EjeVerticalPagina(plot::ChartAxis& eje, bool etiquetas, bool rejilla = true);

// Shows or hides an axis's labels (by value, or none).
void EtiquetasEje(plot::ChartAxis& eje, bool visibles);

// The phase name of chart `indice`: "Total" (the fifth line of the European delta memo) for the
// total chart 3 when `conTotal`, else line `indice` mod 4 of the memo for the wiring and naming.
QString NombreFaseGrafico(const VentanaGraficos& v, int indice, bool conTotal);

// " (kV)", " (MV)" or " (V)" for the unit exponent of a voltage.
QString UnidadTension(int exponente);

}  // namespace lumetra::charts
