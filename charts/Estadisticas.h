#pragma once
// The arithmetic of the Statistics page: the samples of one channel over a span, their extremes,
// mean, sample deviation, 5 % and 95 % percentiles, the shares inside the bands around the
// nominal voltage, and the histogram with its bin width. Free of widgets.

#include <array>
#include <optional>
#include <vector>

#include "Agregacion.h"
#include "Configuration.h"

namespace lumetra::charts {

// Which value of a record a sample is.
enum class ValorMuestra { Maximo, Medio, Minimo };

// The samples of `canal` (0-7) in [desde, hasta], in record order: the RMS records ('M'), and the
// half-cycle records ('G') of the instruments that have them (letters '1' and '4'). The walk
// stops at the first record after `hasta`. An unknown channel gives none; values that are not
// finite are left out.
std::vector<double> RecogeMuestras(const ListaTemporal& l, int canal, ValorMuestra valor, char tipo, TDateTime desde,
                                   TDateTime hasta);

// v rounded half away from zero to three decimals, as its "0.###" text reads back.
double Redondea3(double v);

// The nominal value the bands compare with: PT x 1000 x VNom / ST of the set-up; none when ST is
// not above 0.
std::optional<double> Nominal(const Configuration& cfg);

// The bin width for samples from `min` to `max`: 0.005 for a spread below 0.15, otherwise the
// table width for the spread / 30, widened step by step while the largest sample would fall past
// the last bin that is counted; the table index stays inside the table.
double AnchoBarra(double min, double max);

inline constexpr int kContadoresHistograma = 50;
inline constexpr int kUltimoContador = 48;  // counters above it are never filled

struct Histograma {
    double ancho = 0;
    std::array<int, kContadoresHistograma> contadores{};
    int primero = -1;  // the lowest and highest counter above 0; -1 when none
    int ultimo = -1;
    // The x of counter b: its bar stands at the upper edge of its bin.
    double X(int b, double min) const { return b * ancho + min; }
};

struct ResultadoEstadisticas {
    std::size_t n = 0;
    double max = 0, min = 0, media = 0, desviacion = 0, p5 = 0, p95 = 0;
    Histograma histograma;
    // Shares (percent) of the samples within 85-110 % and 90-110 % of the nominal value; none
    // without a nominal value.
    std::optional<double> banda85, banda90;
};

// Everything the page shows of the samples (which it reorders). With no samples only n is set.
ResultadoEstadisticas CalculaEstadisticas(std::vector<double>& muestras, std::optional<double> nominal);

}  // namespace lumetra::charts
