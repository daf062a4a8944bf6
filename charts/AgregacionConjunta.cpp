#include "AgregacionConjunta.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lumetra::charts {

namespace {

constexpr TDateTime kDiezMs = 10.0 / kMillisecondsPerDay;
constexpr double kInfinito = std::numeric_limits<double>::infinity();

bool EsMedida(char clase) { return EsDeClase<Medida>(clase); }

bool ClaseEscalada(char clase) {
    static constexpr std::string_view kEscaladas = "8CMVWvwGQdeOo";
    return kEscaladas.find(clase) != std::string_view::npos;
}

// The walk of one kind: it starts at its first record at or after the span's start, and ends at
// the first later record after the span's end.
struct Ventanas {
    char clase = 0;
    double divisor = 1;
    bool empezada = false, terminada = false;
    TDateTime apertura = 0, fin = 0;
    int n = 0;
    double suma = 0, minimo = kInfinito, maximo = -kInfinito;
    SerieMedida* salida = nullptr;

    // A window ends 10 ms short of one interval after it opened (the same sum as AgregaMedidas).
    void Abre(TDateTime t, TDateTime intervalo) {
        apertura = t;
        fin = t + intervalo - kDiezMs;
        n = 0;
        suma = 0;
        minimo = kInfinito;
        maximo = -kInfinito;
    }
    void Anyade(const Medida& m, int canal) {
        if (!m.Presente[canal]) return;
        const double mn = m.Minimo[canal], mx = m.Maximo[canal], md = m.Medio[canal];
        if (!std::isfinite(mn) || !std::isfinite(mx) || !std::isfinite(md)) return;
        suma += md;
        minimo = std::min(minimo, mn);
        maximo = std::max(maximo, mx);
        ++n;
    }
    void Emite() {
        if (n == 0) return;
        salida->push_back({apertura, static_cast<float>(static_cast<float>(minimo) / divisor),
                           static_cast<float>(static_cast<float>(maximo) / divisor),
                           static_cast<float>(static_cast<float>(suma / n) / divisor)});
    }
};

}  // namespace

std::vector<SerieMedida> AgregaSeriesConjuntas(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                               std::string_view clases, int canal, TDateTime periodo,
                                               const Exponentes& exp) {
    std::vector<SerieMedida> salida(clases.size());
    if (canal < 0 || canal >= kNumCanales || std::isnan(desde) || std::isnan(hasta)) return salida;
    std::vector<Ventanas> ventanas;
    for (std::size_t k = 0; k < clases.size(); ++k) {
        if (!EsMedida(clases[k])) continue;
        Ventanas v;
        v.clase = clases[k];
        v.divisor = ClaseEscalada(clases[k]) ? std::pow(10.0, exp[canal]) : 1.0;
        v.salida = &salida[k];
        ventanas.push_back(v);
    }
    if (ventanas.empty()) return salida;
    const TDateTime intervalo = IntervaloVisualizacion(hasta - desde, periodo);
    const ListaRegistros& r = l.registros;
    std::size_t i = 0;
    if (l.ordenada) {
        i = static_cast<std::size_t>(
            std::partition_point(r.begin(), r.end(), [desde](const auto& p) { return p->Tiempo < desde; }) -
            r.begin());
    }
    std::size_t abiertas = ventanas.size();
    for (; i < r.size() && abiertas > 0; ++i) {
        const BaseEvent& e = *r[i];
        const TDateTime t = e.Tiempo;
        if (l.ordenada && !(t <= hasta)) break;
        for (Ventanas& v : ventanas) {
            if (v.terminada) continue;
            if (!v.empezada) {
                if (!(t >= desde) || e.Clase != v.clase) continue;
                if (!(t <= hasta)) {
                    v.terminada = true;
                    --abiertas;
                    continue;
                }
                v.empezada = true;
                v.Abre(t, intervalo);
            } else if (!(t <= hasta)) {
                v.terminada = true;
                --abiertas;
                continue;
            } else if (t >= v.fin) {
                v.Emite();
                v.Abre(t, intervalo);
            }
            if (e.Clase == v.clase) v.Anyade(static_cast<const Medida&>(e), canal);
        }
    }
    for (Ventanas& v : ventanas) {
        if (v.empezada) v.Emite();
    }
    return salida;
}

std::vector<ListaRegistros> AgregaMedidasConjuntas(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                                   std::string_view clases, int canal, TDateTime periodo,
                                                   const Exponentes& exp) {
    std::vector<SerieMedida> series = AgregaSeriesConjuntas(l, desde, hasta, clases, canal, periodo, exp);
    std::vector<ListaRegistros> salida(series.size());
    for (std::size_t k = 0; k < series.size(); ++k) {
        for (const VentanaMedida& v : series[k]) {
            auto m = std::make_unique<Medida>();
            m->Tiempo = v.tiempo;
            m->Presente[canal] = true;
            m->Minimo[canal] = v.minimo;
            m->Maximo[canal] = v.maximo;
            m->Medio[canal] = v.medio;
            salida[k].push_back(std::move(m));
        }
    }
    return salida;
}

}  // namespace lumetra::charts
