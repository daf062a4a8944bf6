#pragma once
// The arithmetic of the Transients and Waveform charts, free of widgets: sample scaling and
// spacing, the scale of the current axis, the title time, the reference of a scope store, and the
// drag-rectangle zoom of the two charts as a state machine over an axis mapper.

#include <optional>
#include <string>

#include "DateTimeFormat.h"
#include "Records.h"

namespace lumetra::charts {

// A raw transient sample times this gives volts or amperes (1 / 45.254833).
inline constexpr double kEscalaMuestra = Transitorio::kEscalaMuestra;

// Milliseconds between two samples at `muestrasPorSegundo`; 0 for a rate that is not positive.
double PasoMuestraMs(int muestrasPorSegundo);

// The divisor k of the current axis: the right axis shows the left axis's limits divided by k, so
// that currents of peak `pico` fill about the height of voltages bounded by `maximo`, `minimo`.
double FactorEjeDerecho(double maximo, double minimo, double pico);

struct Limites {
    double minimo = 0, maximo = 0;
};
// The right axis of a transient: the left limits divided by k. Without voltage traces the left
// axis has no range to share, and the currents take their own (`corrientes`).
Limites LimitesEjeDerecho(std::optional<Limites> tensiones, Limites corrientes, double pico);

// The time of a transient or waveform as its chart titles it: the pattern " c " (short date and
// long time), the milliseconds and "ms".
std::string TiempoConMilisegundos(TDateTime t, const DateTimeFormatSettings& ajustes);

// The index of the first waveform record ('7'); -1 when there is none.
int PrimeraForma(const ListaRegistros& registros);
// The reference record decides the value plotted: the means when its channel 0 minimum and
// maximum are both 0, else the maxima.
bool FormaUsaMedias(const Waveform& referencia);

// ---- drag-rectangle zoom -----------------------------------------------------------------------

// Values and pixels of a chart's bottom and left axes, and its plot's horizontal extent.
class MapaEjes {
public:
    virtual ~MapaEjes() = default;
    virtual double ValorX(double px) const = 0;
    virtual double ValorY(double py) const = 0;
    virtual double PixelX(double x) const = 0;
    virtual double PixelY(double y) const = 0;
    virtual double MinX() const = 0;
    virtual double MaxX() const = 0;
    virtual double MinY() const = 0;
    virtual double MaxY() const = 0;
    virtual int PlotIzquierda() const = 0;
    virtual int PlotDerecha() const = 0;
};

enum class BotonRaton { Izquierdo, Derecho, Otro };

struct PuntoValor {
    double x = 0, y = 0;
};
struct RectPixeles {
    int izquierda = 0, arriba = 0, derecha = 0, abajo = 0;
};

// The flags of a data window the drag zoom of one chart works on: its first-click flag and the
// three flags both charts share.
struct FlagsArrastre {
    bool& primerClic;
    bool& iniciado;
    bool& movido;
    bool& zoom;
};

// Press, move and release of the mouse on one chart. Press answers the first corner of a new
// rectangle, move its clamped second corner, release the pixel rectangle to zoom to.
class ZoomFormaOnda {
public:
    explicit ZoomFormaOnda(FlagsArrastre flags) : f_(flags) {}

    std::optional<PuntoValor> Pulsa(BotonRaton boton, int x, int y, const MapaEjes& mapa);
    std::optional<PuntoValor> Mueve(bool izquierdoPulsado, int x, int y, const MapaEjes& mapa);
    std::optional<RectPixeles> Suelta(BotonRaton boton, int x, int y, const MapaEjes& mapa);
    const PuntoValor& Primera() const { return primera_; }

private:
    FlagsArrastre f_;
    PuntoValor primera_, segunda_;
};

}  // namespace lumetra::charts
