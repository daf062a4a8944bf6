#include "Estadisticas.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "RecorridoClases.h"
#include "VistaTemporal.h"

namespace lumetra::charts {

namespace {

// Bin widths by table index -6 .. 13.
constexpr double kAnchos[] = {0.01, 0.02, 0.05, 0.1, 0.2,  0.5,  1,    2,    5,    10,
                              20,   50,   100,  200, 500, 1000, 2000, 5000, 10000, 20000};
constexpr int kPrimerIndice = -6;
constexpr int kNumAnchos = static_cast<int>(std::size(kAnchos));
constexpr double kAnchoMinimo = 0.005;

// The kinds of the samples: half-cycle records count for the RQM620 and the G6x analysers only.
std::string_view ClasesDeMuestra(char tipo) { return tipo == '1' || tipo == '4' ? "MG" : "M"; }

double ValorDe(const Medida& m, int canal, ValorMuestra valor) {
    const auto c = static_cast<std::size_t>(canal);
    switch (valor) {
        case ValorMuestra::Maximo: return m.Maximo[c];
        case ValorMuestra::Minimo: return m.Minimo[c];
        case ValorMuestra::Medio: break;
    }
    return m.Medio[c];
}

// Percent of the samples not below `abajo` x N nor above `arriba` x N.
double Banda(const std::vector<double>& muestras, double nominal, double abajo, double arriba) {
    std::size_t fuera = 0;
    const double bajo = abajo * nominal, alto = arriba * nominal;
    for (double v : muestras) fuera += (v < bajo || v > alto) ? 1 : 0;
    return (1.0 - static_cast<double>(fuera) / static_cast<double>(muestras.size())) * 100.0;
}

Histograma Cuenta(const std::vector<double>& muestras, double min, double ancho) {
    Histograma h;
    h.ancho = ancho;
    for (double v : muestras) {
        const double b = std::trunc((Redondea3(v) - min) / ancho + 1);
        if (!(b >= 0 && b <= kUltimoContador)) continue;
        ++h.contadores[static_cast<std::size_t>(b)];
    }
    for (int b = 0; b < kContadoresHistograma; ++b) {
        if (h.contadores[static_cast<std::size_t>(b)] == 0) continue;
        if (h.primero < 0) h.primero = b;
        h.ultimo = b;
    }
    return h;
}

}  // namespace

std::vector<double> RecogeMuestras(const ListaTemporal& l, int canal, ValorMuestra valor, char tipo, TDateTime desde,
                                   TDateTime hasta) {
    std::vector<double> muestras;
    if (canal < 0 || canal >= kNumCanales) return muestras;
    const std::string_view clases = ClasesDeMuestra(tipo);
    const auto toma = [&](const BaseEvent& r) {
        if (r.Tiempo < desde || clases.find(r.Clase) == std::string_view::npos) return;
        // Both sample kinds are measured-value records: the kind code ties the class.
        const auto& m = static_cast<const Medida&>(r);
        if (!m.Presente[static_cast<std::size_t>(canal)]) return;
        if (const double v = ValorDe(m, canal, valor); std::isfinite(v)) muestras.push_back(v);
    };
    if (!l.ordenada) {
        for (const auto& r : l.registros) {
            if (r->Tiempo > hasta) break;
            toma(*r);
        }
        return muestras;
    }
    // A sorted list reads only the records of the sample kinds, through the index of kinds.
    const int primero = PrimerIndiceDesde(l, desde);
    if (primero < 0) return muestras;
    const auto inicio = static_cast<std::size_t>(primero);
    const auto fin = static_cast<std::size_t>(
        std::partition_point(l.registros.begin() + primero, l.registros.end(),
                             [hasta](const auto& r) { return r->Tiempo <= hasta; }) -
        l.registros.begin());
    // Room for a sample of every record of those kinds in the span at once: a long span has millions.
    std::size_t registros = 0;
    for (char clase : clases) {
        const IndiceClases::PosicionesClase p = l.Indice().Posiciones(clase);
        registros += static_cast<std::size_t>(std::lower_bound(p.begin(), p.end(), fin) -
                                              std::lower_bound(p.begin(), p.end(), inicio));
    }
    muestras.reserve(registros);
    RecorrePosicionesDeClases(l, inicio, fin, clases, [&](std::size_t i) { toma(*l.registros[i]); });
    return muestras;
}

double Redondea3(double v) {
    if (!std::isfinite(v)) return v;
    return std::round(v * 1000.0) / 1000.0;
}

std::optional<double> Nominal(const Configuration& cfg) {
    if (cfg.ST <= 0) return std::nullopt;
    return static_cast<double>(cfg.PT) * 1000.0 * static_cast<double>(cfg.VNom) / static_cast<double>(cfg.ST);
}

double AnchoBarra(double min, double max) {
    const double w0 = (max - min) / 30;
    if (!(w0 >= kAnchoMinimo)) return kAnchoMinimo;
    int k = static_cast<int>(std::clamp(std::trunc(std::log(w0) * 1.45), -100.0, 100.0)) - kPrimerIndice;
    k = std::clamp(k, 0, kNumAnchos - 1);
    // The largest sample, as it is counted, must land in a counted bin.
    const double alcance = Redondea3(max) - min;
    while (k + 1 < kNumAnchos && alcance / kAnchos[k] >= kUltimoContador) ++k;
    return kAnchos[k];
}

ResultadoEstadisticas CalculaEstadisticas(std::vector<double>& muestras, std::optional<double> nominal) {
    ResultadoEstadisticas r;
    r.n = muestras.size();
    if (r.n == 0) return r;
    const auto [minimo, maximo] = std::minmax_element(muestras.begin(), muestras.end());
    r.min = *minimo;
    r.max = *maximo;
    r.histograma = Cuenta(muestras, r.min, AnchoBarra(r.min, r.max));

    double suma = 0;
    for (double v : muestras) suma += v;
    const double n = static_cast<double>(r.n);
    r.media = suma / n;
    double s2 = 0;
    for (double v : muestras) s2 += (v - r.media) * (v - r.media);
    if (r.n > 1) s2 /= n - 1;
    r.desviacion = std::sqrt(s2);

    if (nominal) {
        r.banda85 = Banda(muestras, *nominal, 0.85, 1.1);
        r.banda90 = Banda(muestras, *nominal, 0.9, 1.1);
    }
    // The samples at the two percentile indices of the sorted list, without sorting all of them.
    const std::size_t i5 = r.n * 5 / 100, i95 = r.n * 95 / 100;
    std::nth_element(muestras.begin(), muestras.begin() + static_cast<std::ptrdiff_t>(i95), muestras.end());
    r.p95 = muestras[i95];
    std::nth_element(muestras.begin(), muestras.begin() + static_cast<std::ptrdiff_t>(i5),
                     muestras.begin() + static_cast<std::ptrdiff_t>(i95));
    r.p5 = i5 == i95 ? r.p95 : muestras[i5];
    return r;
}

}  // namespace lumetra::charts
