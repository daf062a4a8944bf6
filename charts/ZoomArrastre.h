#pragma once
// The arithmetic of the time charts' drag zoom and cursor read-out: the visible span a dragged
// rectangle gives, where the read-out box stands, and which point of a series holds the value at
// the cursor's time.

#include <vector>

#include "TDateTime.h"

namespace lumetra::charts {

// One minute in days: the narrowest span a drag zoom gives.
inline constexpr double kUnMinuto = 1.0 / 1440.0;

struct ResultadoZoomArrastre {
    TDateTime inicio = 0, fin = 0, intervalo = 0;
    bool minimo = false;  // the span was widened to one minute: zoom in is no longer possible
};

// The span of a rectangle dragged between x0 and x1 (either order). Shorter than a minute, it
// becomes one minute from its left edge, moved back to end at `ultimo` (the time of the last
// record) when it would pass it.
ResultadoZoomArrastre CalculaZoomArrastre(double x0, double x1, TDateTime ultimo);

// The x of the read-out box: a quarter of the span in from the side away from the cursor.
double PosicionLectura(double minimo, double maximo, double cursor);

// The index of the point whose value holds at x: for a stair series the last point at or before
// x, for any other series the point at exactly x; -1 when there is none.
int IndiceEnX(const std::vector<double>& xs, double x, bool escalera);

}  // namespace lumetra::charts
