#include "AgregacionConjunta.h"

#include "RecorridoClases.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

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

// Minimum, maximum and sum of the values of the channels [desde, hasta) that fall into one window.
struct AcumuladorCanales {
    int desde = 0, hasta = kNumCanales;
    std::array<int, kNumCanales> n{};
    std::array<double, kNumCanales> suma{}, minimo{}, maximo{};

    void Limpia() {
        n.fill(0);
        suma.fill(0);
        minimo.fill(kInfinito);
        maximo.fill(-kInfinito);
    }
    void Anyade(const Medida& m) {
        for (int c = desde; c < hasta; ++c) {
            if (!m.Presente[c]) continue;
            const double mn = m.Minimo[c], mx = m.Maximo[c], md = m.Medio[c];
            if (!std::isfinite(mn) || !std::isfinite(mx) || !std::isfinite(md)) continue;
            suma[c] += md;
            minimo[c] = std::min(minimo[c], mn);
            maximo[c] = std::max(maximo[c], mx);
            ++n[c];
        }
    }
    // The window's values of channel `c`; NaN where it took none.
    VentanasCanales::Valores Valores(int c) const {
        return n[c] == 0 ? VentanasCanales::Valores{NAN, NAN, NAN}
                         : VentanasCanales::Valores{static_cast<float>(minimo[c]), static_cast<float>(maximo[c]),
                                                    static_cast<float>(suma[c] / n[c])};
    }
    void Emite(TDateTime apertura, VentanasCanales& salida) const {
        salida.aperturas.push_back(apertura);
        for (int c = desde; c < hasta; ++c) salida.canales[c].push_back(Valores(c));
    }
};

// The windows of several kinds of a sorted list over [inicio, fin), the records of the span, for
// the channels of `a`, each handed to `emite` with the kind's place in `clases`, its opening time
// and its values: only the records of these kinds are read, in one walk in list order through the
// index of kinds (the records of one time stand together, so each kind's record is found beside
// the one before it), and each window end is found in the table of times. A window ends at the
// first record of any kind that reaches its end, so these are the windows of a walk over every
// record, and each kind costs its own records and windows.
template <class Emite>
void VentanasOrdenadas(const ListaTemporal& l, std::size_t inicio, std::size_t fin, std::string_view clases,
                       TDateTime intervalo, AcumuladorCanales a, Emite emite) {
    const ListaRegistros& r = l.registros;
    struct DeClase {
        BuscaTiempos tiempos;
        AcumuladorCanales a;
        bool abierta = false;
        TDateTime apertura = 0;
        std::size_t cierre = 0;
    };
    std::vector<DeClase> estados(clases.size(), DeClase{BuscaTiempos(l), a});
    std::array<int, 256> dePorClase;
    dePorClase.fill(-1);
    for (std::size_t k = clases.size(); k-- > 0;) {
        dePorClase[static_cast<unsigned char>(clases[k])] = static_cast<int>(k);
    }
    const auto abre = [&](DeClase& e, std::size_t i) {
        e.apertura = e.tiempos.TiempoEn(i);
        e.cierre = e.tiempos.PrimeroDesde(i + 1, fin, e.apertura + intervalo - kDiezMs);
        e.a.Limpia();
        e.abierta = true;
    };
    RecorrePosicionesDeClases(l, inicio, fin, clases, [&](std::size_t i) {
        const int k = dePorClase[static_cast<unsigned char>(r[i]->Clase)];
        DeClase& e = estados[static_cast<std::size_t>(k)];
        if (!e.abierta) abre(e, i);
        while (e.cierre <= i) {
            emite(static_cast<std::size_t>(k), e.apertura, e.a);
            abre(e, e.cierre);
        }
        e.a.Anyade(static_cast<const Medida&>(*r[i]));
    });
    for (std::size_t k = 0; k < estados.size(); ++k) {
        if (estados[k].abierta) emite(k, estados[k].apertura, estados[k].a);
    }
}

// The window opened at `apertura` with the values `w` of `v`'s channel, scaled; none where the
// window took no value of the channel.
void TomaVentana(TDateTime apertura, const VentanasCanales::Valores& w, Ventanas& v) {
    if (std::isnan(w.minimo)) return;
    v.salida->push_back({apertura, static_cast<float>(w.minimo / v.divisor), static_cast<float>(w.maximo / v.divisor),
                         static_cast<float>(w.medio / v.divisor)});
}

// The windows of `v`'s channel from the windows of every channel.
void TomaVentanas(const VentanasCanales& ventanas, int canal, Ventanas& v) {
    const auto& valores = ventanas.canales[canal];
    for (std::size_t k = 0; k < valores.size(); ++k) TomaVentana(ventanas.aperturas[k], valores[k], v);
}

// How many records of kind `clase` a sorted list holds in [inicio, fin).
std::size_t RegistrosEn(const ListaTemporal& l, std::size_t inicio, std::size_t fin, char clase) {
    const IndiceClases::PosicionesClase p = l.Indice().Posiciones(clase);
    const auto primero = std::lower_bound(p.begin(), p.end(), inicio);
    return static_cast<std::size_t>(std::lower_bound(primero, p.end(), fin) - primero);
}

// The windows of every channel of kind `clase` over a span of length `span`, as the cache keeps
// them. The table takes its memory once, for as many windows as it may have; only where far fewer
// came is it moved into a smaller block.
std::shared_ptr<const VentanasCanales> TablaDeClase(const ListaTemporal& l, std::size_t inicio, std::size_t fin,
                                                    char clase, TDateTime span, TDateTime intervalo) {
    auto t = std::make_shared<VentanasCanales>();
    const std::size_t n = VentanasPosibles(BordesVentana{0, RegistrosEn(l, inicio, fin, clase)}, span, intervalo);
    t->aperturas.reserve(n);
    for (auto& c : t->canales) c.reserve(n);
    VentanasOrdenadas(l, inicio, fin, std::string_view(&clase, 1), intervalo, {0, kNumCanales},
                      [&t](std::size_t, TDateTime apertura, const AcumuladorCanales& a) { a.Emite(apertura, *t); });
    if (t->aperturas.capacity() - t->aperturas.size() > t->aperturas.size() / 8) {
        t->aperturas.shrink_to_fit();
        for (auto& c : t->canales) c.shrink_to_fit();
    }
    return t;
}

// Whether the kinds of one call are read for every channel at once and kept: where their windows
// hold several records each, so that the other channels' charts spare a walk over the records,
// and where the windows of them all fit into the memory kept for them. Otherwise each chart reads
// its own channel, as a window per record costs no more that way.
bool DeTodosLosCanales(const ListaTemporal& l, std::size_t inicio, std::size_t fin,
                       const std::vector<Ventanas>& ventanas, TDateTime span, TDateTime intervalo) {
    std::size_t bytes = 0;
    for (const Ventanas& v : ventanas) {
        const std::size_t registros = RegistrosEn(l, inicio, fin, v.clase);
        const std::size_t n = VentanasPosibles(BordesVentana{0, registros}, span, intervalo);
        if (registros < 2 * n) return false;
        bytes += n * (sizeof(TDateTime) + kNumCanales * sizeof(VentanasCanales::Valores));
    }
    return bytes <= PresupuestoVentanas(l);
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

// A span that ends before it starts holds no record.
std::size_t VentanasPosibles(const BordesVentana& b, TDateTime span, TDateTime intervalo) {
    const double porLongitud = std::floor(span / (intervalo - kDiezMs)) + 1;
    std::size_t n = b.fin - b.inicio;
    if (porLongitud >= 0 && porLongitud < static_cast<double>(n)) n = static_cast<std::size_t>(porLongitud);
    return n + 2;
}

std::size_t PresupuestoVentanas(const ListaTemporal& l) { return l.registros.size() * 4; }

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
        const std::size_t inicio = bordes.front().inicio, fin = bordes.front().fin;
        const bool deTodos = DeTodosLosCanales(l, inicio, fin, ventanas, hasta - desde, intervalo);
        if (!deTodos) {
            // Straight into the lines' windows, without a table of them in between, every kind
            // in one walk.
            std::string leidas;
            for (const Ventanas& v : ventanas) leidas += v.clase;
            VentanasOrdenadas(l, inicio, fin, leidas, intervalo, {canal, canal + 1},
                              [&](std::size_t k, TDateTime apertura, const AcumuladorCanales& a) {
                                  TomaVentana(apertura, a.Valores(canal), ventanas[k]);
                              });
        } else {
            // A kind at a time: the tables of several kinds written in one walk (a vector for each
            // channel of each kind) made the walk no faster than a walk a kind, at times slower.
            for (std::size_t k = 0; k < ventanas.size(); ++k) {
                const auto tabla =
                    l.cache.Ventanas({ventanas[k].clase, inicio, fin, intervalo}, PresupuestoVentanas(l), [&] {
                        return TablaDeClase(l, inicio, fin, ventanas[k].clase, hasta - desde, intervalo);
                    });
                TomaVentanas(*tabla, canal, ventanas[k]);
            }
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
