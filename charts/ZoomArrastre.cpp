/*
 * Pure functions for the time charts' mouse handling: the span of a drag zoom, the x position of
 * the read-out box and the series index under the cursor. No state is shared between them.
 */
#include "ZoomArrastre.h"

#include <algorithm>
#include <cmath>

namespace lumetra::charts {

ResultadoZoomArrastre CalculaZoomArrastre(double x0, double x1, TDateTime ultimo) {
    ResultadoZoomArrastre r;
    r.inicio = std::min(x0, x1);
    r.fin = std::max(x0, x1);
    r.intervalo = r.fin - r.inicio;
    // For example, x0 = 0.5 and x1 = 0.5002 give a span below 1/1440 day, so fin becomes 0.500694.
    // If ultimo is 0.5005, fin is cut to 0.5005 and inicio becomes 0.499806.
    if (r.intervalo < kUnMinuto) {
        r.intervalo = kUnMinuto;
        r.fin = r.inicio + r.intervalo;
        if (r.fin > ultimo) {
            r.fin = ultimo;
            r.inicio = r.fin - r.intervalo;
        }
        r.minimo = true;
    }
    return r;
}

double PosicionLectura(double minimo, double maximo, double cursor) {
    const double cuarto = (maximo - minimo) * 0.25;
    // With minimo 0, maximo 100 and cursor 30, the cursor is left of the middle, so the box goes
    // to 75.
    return cursor < (maximo + minimo) * 0.5 ? maximo - cuarto : minimo + cuarto;
}

int IndiceEnX(const std::vector<double>& xs, double x, bool escalera) {
    if (xs.empty() || !std::isfinite(x)) return -1;
    // For an unsorted series, a linear scan is used. A stair series picks the greatest x not above
    // the target, preferring the later index on ties. Any other series picks the last exact match.
    if (!std::is_sorted(xs.begin(), xs.end())) {
        int mejor = -1;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (escalera ? xs[i] <= x && (mejor < 0 || xs[i] >= xs[static_cast<std::size_t>(mejor)]) : xs[i] == x) {
                mejor = static_cast<int>(i);
            }
        }
        return mejor;
    }
    // upper_bound minus one is the last point at or before x, which is also the last of any equal
    // x values.
    const auto pasado = std::upper_bound(xs.begin(), xs.end(), x);
    if (pasado == xs.begin()) return -1;
    const int indice = static_cast<int>(pasado - xs.begin()) - 1;
    if (!escalera && xs[static_cast<std::size_t>(indice)] != x) return -1;
    return indice;
}

}  // namespace lumetra::charts
