#pragma once
// The chart of the "Rapid Voltage Changes" page: a bar at each rapid voltage change, green for a
// counted change and red for a large one, and two stair lines that count the changes of the last
// 24 hours (all counted changes, and the large ones only).

#include <vector>

#include "Chart.h"
#include "ContextoGraficos.h"

namespace lumetra::charts {

// Changes from this value on are counted; above the second they are large.
inline constexpr float kVRTContado = 6.875f;
inline constexpr float kVRTGrande = 11.5f;

struct PuntoVRT {
    TDateTime x;
    double y;
    bool operator==(const PuntoVRT&) const = default;
};

// The four series of the chart, in their order: the 24-hour count of all counted changes, that
// of the large ones, the bars of the counted changes that are not large, and those of the large.
struct SeriesVRT {
    std::vector<PuntoVRT> todos, grandes, barrasContados, barrasGrandes;
};

// Walks the rapid voltage changes ('S') from `desde` to `hasta`. A change expires one day after
// it; an expiry is plotted only when a later change arrives.
SeriesVRT CuentaVRT(const ListaTemporal& l, TDateTime desde, TDateTime hasta);

// Fills `chart` (the page's own chart) with the four series.
void DibujaVRT(const VentanaGraficos& v, plot::Chart& chart, TDateTime desde, TDateTime hasta);

}  // namespace lumetra::charts
