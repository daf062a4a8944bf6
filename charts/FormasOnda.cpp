/*
 * Widget-free helpers for the Transients and Waveform charts: sample spacing, the divisor of the
 * current axis, the title time, finding the first waveform record, and the drag-rectangle zoom. A
 * zoom is driven by Pulsa, then Mueve, then Suelta. Their state lives in flags held by reference,
 * so it outlasts each ZoomFormaOnda object. Pulsa stores the first corner, Mueve the clamped
 * second corner, and Suelta turns both into a pixel rectangle and sets the zoom flag.
 */
#include "FormasOnda.h"

#include <algorithm>
#include <cmath>

namespace lumetra::charts {

double PasoMuestraMs(int muestrasPorSegundo) {
    return muestrasPorSegundo > 0 ? 1000.0 / muestrasPorSegundo : 0.0;
}

// v is the smaller of |minimo| and maximo. Pico at or below 0.05, or v not positive or not finite,
// gives 1. Example: v=230, pico=10 gives floor(log10 23)=1, so k=10. 500<230 fails; 200<230 holds,
// so k=20.
double FactorEjeDerecho(double maximo, double minimo, double pico) {
    const double m = std::fabs(minimo);
    const double v = m < maximo ? m : maximo;
    if (!(pico > 0.05) || !(v > 0) || !std::isfinite(v) || !std::isfinite(pico)) return 1.0;
    // 0.4343 stands for log10(e), as the scale has always been computed.
    double k = std::pow(10.0, std::floor(std::log(v / pico) * 0.4343));
    // Since k is the power of ten at or below v/pico, at most one of these two steps can apply, so
    // k ends as 1, 2 or 5 times that power.
    if (5 * k * pico < v) k *= 5;
    if (2 * k * pico < v) k *= 2;
    return k;
}

Limites LimitesEjeDerecho(std::optional<Limites> tensiones, Limites corrientes, double pico) {
    if (!tensiones) return corrientes;
    const double k = FactorEjeDerecho(tensiones->maximo, tensiones->minimo, pico);
    return {tensiones->minimo / k, tensiones->maximo / k};
}

std::string TiempoConMilisegundos(TDateTime t, const DateTimeFormatSettings& ajustes) {
    const auto partes = DecodeDateTime(t);
    // If the time cannot be decoded, its milliseconds are written as 0.
    const int ms = partes ? partes->time.millisecond : 0;
    return FormatDateTime(" c ", t, ajustes) + FormatDuration(ajustes.millisecondsPattern, {double(ms)}, ajustes);
}

int PrimeraForma(const ListaRegistros& registros) {
    for (std::size_t i = 0; i < registros.size(); ++i) {
        // A record counts only when its class letter is '7' and it is really a Waveform.
        if (registros[i]->Clase == '7' && dynamic_cast<const Waveform*>(registros[i].get()) != nullptr) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool FormaUsaMedias(const Waveform& referencia) { return referencia.Minimo[0] == 0 && referencia.Maximo[0] == 0; }

std::optional<PuntoValor> ZoomFormaOnda::Pulsa(BotonRaton boton, int x, int y, const MapaEjes& mapa) {
    // The first press seen while primerClic is false only sets that flag and starts nothing.
    if (!f_.primerClic) {
        f_.primerClic = true;
        return std::nullopt;
    }
    if (boton != BotonRaton::Izquierdo || x < mapa.PlotIzquierda() || x > mapa.PlotDerecha()) return std::nullopt;
    // While the zoom flag is set, presses start no new rectangle.
    if (f_.zoom) return std::nullopt;
    primera_ = {mapa.ValorX(x), mapa.ValorY(y)};
    segunda_ = primera_;
    f_.movido = false;
    f_.iniciado = true;
    return primera_;
}

std::optional<PuntoValor> ZoomFormaOnda::Mueve(bool izquierdoPulsado, int x, int y, const MapaEjes& mapa) {
    if (!izquierdoPulsado || !f_.iniciado) return std::nullopt;
    f_.movido = true;
    // The second corner is clamped to the axis range; min/max keep this correct on an inverted
    // axis.
    segunda_ = {std::clamp(mapa.ValorX(x), std::min(mapa.MinX(), mapa.MaxX()), std::max(mapa.MinX(), mapa.MaxX())),
                std::clamp(mapa.ValorY(y), std::min(mapa.MinY(), mapa.MaxY()), std::max(mapa.MinY(), mapa.MaxY()))};
    return segunda_;
}

std::optional<RectPixeles> ZoomFormaOnda::Suelta(BotonRaton boton, int x, int y, const MapaEjes& mapa) {
    if (boton != BotonRaton::Izquierdo || !f_.movido || !f_.iniciado) return std::nullopt;
    f_.movido = false;
    f_.iniciado = false;
    // The first corner goes back to pixels, while the release point is used as given.
    const int px = static_cast<int>(std::lround(mapa.PixelX(primera_.x)));
    const int py = static_cast<int>(std::lround(mapa.PixelY(primera_.y)));
    RectPixeles r;
    // Edges are ordered by comparing values, not pixels.
    if (segunda_.x > primera_.x) {
        r.izquierda = px;
        r.derecha = x;
    } else {
        r.izquierda = x;
        r.derecha = px;
    }
    if (segunda_.y > primera_.y) {
        r.arriba = y;
        r.abajo = py;
    } else {
        r.arriba = py;
        r.abajo = y;
    }
    const int minimo = static_cast<int>(std::lround(mapa.PixelX(mapa.MinX())));
    const int maximo = static_cast<int>(std::lround(mapa.PixelX(mapa.MaxX())));
    // Only the horizontal edges are cut to the pixels of the bottom axis's limits.
    r.izquierda = std::max(r.izquierda, minimo);
    r.derecha = std::min(r.derecha, maximo);
    // Pulsa refuses new rectangles while this stays set.
    f_.zoom = true;
    return r;
}

}  // namespace lumetra::charts
