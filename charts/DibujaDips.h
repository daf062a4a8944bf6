#pragma once
// The chart of the "Dips and Swells" page: how many dips, swells and interruptions of the span
// fall into each class of residual voltage (ten, along the bottom axis) and duration (seven, one
// bar series each, one behind the other in depth).

#include <QString>
#include <QStringList>

#include <array>

#include "Chart.h"
#include "ContextoGraficos.h"

namespace lumetra::charts {

inline constexpr int kClasesTension = 10;
inline constexpr int kClasesDuracion = 7;

using LimitesTension = std::array<float, kClasesTension + 1>;
using CuentasDips = std::array<std::array<int, kClasesDuracion>, kClasesTension>;

// The recording's voltage ratio PT x 1000 / ST; 1 when ST is not above zero.
double RelacionTension(const Configuration& cfg);
// The eleven class limits, 1000 V down to 0 V, times the ratio, as single-precision floats.
LimitesTension LimitesDeTension(double relacion);
// Row 0-9 of a dip or swell of residual value `valor`: the first row whose lower limit it
// exceeds; row 9 when none is.
int FilaTension(float valor, const LimitesTension& limites);
// Column 0-6 of a duration (days): the first class whose upper limit is above it.
int ColumnaDuracion(TDateTime duracion);
// The labels "[a,b]" of the ten rows, in kilovolts when the ratio is 100 or more; numbers in
// the general format with `separador` as the decimal separator.
QStringList EtiquetasTension(const LimitesTension& limites, double relacion, const QString& separador);
// The titles of the seven duration classes, in English and in the user's language (the legend's;
// an empty text for a class outside 0-6).
const QStringList& TitulosDuracion();
QString TituloDuracionTraducido(int j);
// The colour (0x00BBGGRR) of duration class j: yellow for the shortest to red for the longest.
TColor ColorDuracion(int j);

// Counts the span's interruptions (row 9, any channel) and the dips and swells of the channels
// whose flag in `canales` is set (a channel outside 0-7 is skipped).
CuentasDips CuentaDips(const ListaTemporal& l, TDateTime desde, TDateTime hasta, const LimitesTension& limites,
                       const FlagsCanal& canales);

// The look the page gives its chart: three-dimensional bars, titles, label fonts and legend.
void PreparaGraficoDips(plot::Chart& chart);

// Draws the chart for the span; `canales` are the window's event channels (EventosCanales).
void DibujaDips(const VentanaGraficos& v, const FlagsCanal& canales, plot::Chart& chart, TDateTime desde,
                TDateTime hasta);

}  // namespace lumetra::charts
