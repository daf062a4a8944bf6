#pragma once
// The chart of one channel of an RMS profile (the Event Profiles page): the minimum, maximum and
// average RMS steps the instrument recorded around an event, against minutes and seconds from
// the profile's start.

#include "Chart.h"
#include "ContextoGraficos.h"

class GraficosPanel;

namespace lumetra::charts {

// Draws channel `canal` (also the chart's slot of `panel`, the Profiles panel, whose manual scales
// apply; none for a chart of its own) of the profile record at `indice`. An index that is not a
// profile leaves the chart cleared, without title. Returns whether a profile was drawn.
bool DibujaPerfilRMS(const VentanaGraficos& v, plot::Chart& chart, int canal, int indice, bool leyenda,
                     const GraficosPanel* panel);

}  // namespace lumetra::charts
