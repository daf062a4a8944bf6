#pragma once
// Scaling of a trend chart's axes: the time axis by the length of the span, the vertical axes by
// the manual scales of the chart's panel or by the data rounded out to a 1-2-5 step.

#include "Chart.h"
#include "TDateTime.h"

class GraficosPanel;

namespace lumetra::charts {

// The bottom axis spans the window [desde, hasta] exactly, with the label step and format for a
// window of that length.
void AjustaEjeTiempo(plot::Chart& chart, TDateTime desde, TDateTime hasta);

// Sets the requested vertical axes of the chart, which belongs to `slot` of `panel`: a manual
// axis of that slot takes `maximo` and `minimo`, an automatic one the range of the series that
// hang on it, rounded outwards. Without a panel both axes count as automatic. A chart without
// series is left as it is.
void AjustaEjes(plot::Chart& chart, bool derecho, bool izquierdo, double maximo, double minimo,
                const GraficosPanel* panel, int slot);

// The values callers pass when they set automatic axes only.
inline constexpr double kMaximoAutomatico = -666.0;
inline constexpr double kMinimoAutomatico = 666.0;

}  // namespace lumetra::charts
