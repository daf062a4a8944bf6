#include "AgregacionConjunta.h"

#include <algorithm>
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
    // A point of its own at `tiempo` with the values of one record, which opens no window.
    void EmiteSolo(const Medida& m, int canal, TDateTime tiempo) {
        Abre(tiempo, 0);
        Anyade(m, canal);
        Emite();
    }
    void Emite() {
        if (n == 0) return;
        salida->push_back({apertura, static_cast<float>(static_cast<float>(minimo) / divisor),
                           static_cast<float>(static_cast<float>(maximo) / divisor),
                           static_cast<float>(static_cast<float>(suma / n) / divisor)});
    }
};

// At most one window per record of the span and one per window length, the point in force at the
// span's start and the closing point besides. A span that ends before it starts holds no record.
std::size_t VentanasPosibles(const BordesVentana& b, TDateTime span, TDateTime intervalo) {
    const double porLongitud = std::floor(span / (intervalo - kDiezMs)) + 1;
    std::size_t n = b.fin - b.inicio;
    if (porLongitud >= 0 && porLongitud < static_cast<double>(n)) n = static_cast<std::size_t>(porLongitud);
    return n + 2;
}

// The windows of one kind of a sorted list over [inicio, fin), the records of the span: only the
// records of the kind are read, through the index of kinds, and each window end is found in the
// table of times. A window ends at the first record of any kind that reaches its end, so these are
// the windows of a walk over every record, and each kind costs its own records and windows.
void VentanasOrdenadas(const ListaTemporal& l, std::size_t inicio, std::size_t fin, Ventanas& v,
                       TDateTime intervalo, int canal) {
    const ListaRegistros& r = l.registros;
    const IndiceClases::PosicionesClase p = l.Indice().Posiciones(v.clase);
    auto it = std::lower_bound(p.begin(), p.end(), inicio);
    const auto ultimo = std::lower_bound(it, p.end(), fin);
    if (it == ultimo) return;
    BuscaTiempos tiempos(l);
    std::size_t cierre = 0;
    const auto abre = [&](std::size_t i) {
        v.Abre(tiempos.TiempoEn(i), intervalo);
        cierre = tiempos.PrimeroDesde(i + 1, fin, v.fin);
    };
    v.empezada = true;
    abre(*it);
    for (; it != ultimo; ++it) {
        while (cierre <= *it) {
            v.Emite();
            abre(cierre);
        }
        v.Anyade(static_cast<const Medida&>(*r[*it]), canal);
    }
}

// The windows of every kind of any list in one walk, as AgregaMedidas opens and closes them.
void VentanasRecorridas(const ListaTemporal& l, std::size_t inicio, TDateTime desde, TDateTime hasta,
                        std::vector<Ventanas>& ventanas, TDateTime intervalo, int canal) {
    const ListaRegistros& r = l.registros;
    std::size_t abiertas = ventanas.size();
    for (std::size_t i = inicio; i < r.size() && abiertas > 0; ++i) {
        const BaseEvent& e = *r[i];
        const TDateTime t = e.Tiempo;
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
}

}  // namespace

std::vector<SerieMedida> AgregaSeriesConjuntas(const ListaTemporal& l, TDateTime desde, TDateTime hasta,
                                               std::string_view clases, int canal, TDateTime periodo,
                                               const Exponentes& exp) {
    std::vector<SerieMedida> salida(clases.size());
    if (canal < 0 || canal >= kNumCanales || std::isnan(desde) || std::isnan(hasta)) return salida;
    const TDateTime intervalo = IntervaloVisualizacion(hasta - desde, periodo);
    std::vector<Ventanas> ventanas;
    std::vector<BordesVentana> bordes;
    for (std::size_t k = 0; k < clases.size(); ++k) {
        if (!EsMedida(clases[k]) || clases.find(clases[k]) < k) continue;
        Ventanas v;
        v.clase = clases[k];
        v.divisor = ClaseEscalada(clases[k]) ? std::pow(10.0, exp[canal]) : 1.0;
        v.salida = &salida[k];
        // The line starts with a point of the record in force at the span's start, as in AgregaMedidas.
        const BordesVentana b = BuscaBordes(l, desde, hasta, v.clase);
        v.salida->reserve(VentanasPosibles(b, hasta - desde, intervalo));
        if (b.enVigor != nullptr) v.EmiteSolo(static_cast<const Medida&>(*b.enVigor), canal, desde);
        ventanas.push_back(v);
        bordes.push_back(b);
    }
    if (ventanas.empty()) return salida;
    if (l.ordenada) {
        for (Ventanas& v : ventanas) {
            VentanasOrdenadas(l, bordes.front().inicio, bordes.front().fin, v, intervalo, canal);
        }
    } else {
        VentanasRecorridas(l, bordes.front().inicio, desde, hasta, ventanas, intervalo, canal);
    }
    for (std::size_t k = 0; k < ventanas.size(); ++k) {
        Ventanas& v = ventanas[k];
        if (v.empezada) v.Emite();
        // The last window holds on to the record after the span, as in AgregaMedidas.
        if (v.salida->empty()) continue;
        const VentanaMedida ultima = v.salida->back();
        const TDateTime s = bordes[k].siguiente != nullptr ? bordes[k].siguiente->Tiempo : NAN;
        if (ultima.tiempo < hasta && s > hasta) v.salida->push_back({s, ultima.minimo, ultima.maximo, ultima.medio});
    }
    for (std::size_t k = 0; k < clases.size(); ++k) {
        if (const std::size_t primera = clases.find(clases[k]); primera < k) salida[k] = salida[primera];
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
