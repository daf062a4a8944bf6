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
    const TDateTime intervalo = IntervaloVisualizacion(hasta - desde, periodo);
    std::vector<Ventanas> ventanas;
    std::vector<const BaseEvent*> siguientes;
    std::size_t i = l.registros.size();
    for (std::size_t k = 0; k < clases.size(); ++k) {
        if (!EsMedida(clases[k])) continue;
        Ventanas v;
        v.clase = clases[k];
        v.divisor = ClaseEscalada(clases[k]) ? std::pow(10.0, exp[canal]) : 1.0;
        v.salida = &salida[k];
        // The line starts with the record in force at the span's start, as in AgregaMedidas.
        const BordesVentana b = BuscaBordes(l, desde, hasta, v.clase);
        i = b.inicio;
        if (b.enVigor != nullptr) {
            v.empezada = true;
            v.Abre(b.enVigor->Tiempo, intervalo);
            v.Anyade(static_cast<const Medida&>(*b.enVigor), canal);
        }
        ventanas.push_back(v);
        siguientes.push_back(b.siguiente);
    }
    if (ventanas.empty()) return salida;
    const ListaRegistros& r = l.registros;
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
    for (std::size_t k = 0; k < ventanas.size(); ++k) {
        Ventanas& v = ventanas[k];
        if (v.empezada) v.Emite();
        // The last window holds on to the record after the span, as in AgregaMedidas.
        if (v.salida->empty()) continue;
        const VentanaMedida ultima = v.salida->back();
        const TDateTime s = siguientes[k] != nullptr ? siguientes[k]->Tiempo : NAN;
        if (ultima.tiempo < hasta && s > hasta) v.salida->push_back({s, ultima.minimo, ultima.maximo, ultima.medio});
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
