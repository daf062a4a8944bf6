#pragma once
// The long recording of the window benchmarks: a year of 10-minute records (or of records of
// another interval) as a three-phase analyser logs it: 33 trend kinds (voltages and currents on
// eight channels, half-cycle, peak, crest factor and fundamental values, powers, energies, power
// factors, distortion, mains signalling, unbalance and sequences, frequency, flicker), two dips and
// two rapid voltage changes a day and a transient a week.

#include <cmath>

#include "Records.h"

namespace lumetra::bench {

constexpr int kIntervalosAnyo = 365 * 144;
constexpr TDateTime kInicioAnyo = 46000.0;
constexpr TDateTime kDiezMinutos = 10.0 / 1440;

namespace detalle {

// A trend kind: its code, its value at half load, how much of it follows the load, and whether it
// is a counter that grows by the value every 10 minutes.
struct Tendencia {
    char clase;
    double valor;
    double porCarga;
    bool contador;
};

constexpr Tendencia kMedidas[] = {
    {'M', 228, -0.02, false}, {'G', 228, -0.02, false}, {'Q', 325, -0.02, false}, {'J', 1.41, 0, false},
    {'d', 227, -0.02, false}, {'C', 32000, 1, false},   {'e', 3000, 1, false},    {'W', 30000, 1, false},
    {'V', 9000, 1, false},    {'w', 5000, 0, true},     {'8', 5300, 0, true},     {'v', 1500, 0, true},
    {'1', 0.93, 0.05, false}, {'2', 0.95, 0.05, false}, {'3', 0.95, 0.04, false}, {'H', 2.5, 0.3, false},
    {'h', 12, 0.5, false},    {'N', 0.5, 0, false},     {'n', 0.4, 0, false},     {'O', 1.2, 0, false},
    {'o', 0.9, 0, false},
};
constexpr Tendencia kEscalares[] = {
    {'U', 0.8, 0.5, false}, {'F', 50, 0.0004, false}, {'u', 0.3, 0.5, false}, {'x', 4, 0.5, false},
    {'t', 2, 0.5, false},   {'Y', 230, -0.02, false}, {'Z', 1.5, 0.3, false}, {'X', 0.8, 0.3, false},
    {'y', 100, 1, false},   {'z', 3, 0.5, false},     {'9', 1.5, 0.5, false},
};

// The value of a kind at a load between 0.1 and 0.9, `intervalo` 10-minute steps into the year.
inline double Valor(const Tendencia& k, double carga, double intervalo) {
    if (k.contador) return k.valor * intervalo;
    return k.valor * (1 + k.porCarga * (carga - 0.5) * 2);
}

inline void Medidas(ListaRegistros& l, const Tendencia& k, TDateTime t, double carga, double intervalo) {
    auto registro = CreaRegistro(k.clase);
    auto& m = static_cast<Medida&>(*registro);
    m.Tiempo = t;
    for (int c = 0; c < kNumCanales; ++c) {
        // Channels 4-7 are the currents' and the neutral's: a smaller value of the same shape.
        const double valor = Valor(k, carga, intervalo) * (c < 4 ? 1.0 : 0.4);
        m.Presente[c] = true;
        m.Minimo[c] = static_cast<float>(k.contador ? valor : valor * 0.9);
        m.Maximo[c] = static_cast<float>(k.contador ? valor : valor * 1.1);
        m.Medio[c] = static_cast<float>(valor);
    }
    l.push_back(std::move(registro));
}

inline void Escalar(ListaRegistros& l, const Tendencia& k, TDateTime t, double carga) {
    auto registro = CreaRegistro(k.clase);
    auto& d = static_cast<Desequilibrio&>(*registro);
    d.Tiempo = t;
    const double valor = Valor(k, carga, 0);
    d.Presente[0] = true;
    d.Minimo = static_cast<float>(valor * 0.99);
    d.Maximo = static_cast<float>(valor * 1.01);
    d.Medio = static_cast<float>(valor);
    l.push_back(std::move(registro));
}

inline void Transitorio64(ListaRegistros& l, TDateTime t) {
    auto& tr = AgregaRegistro<Transitorio>(l, t);
    tr.Intervalo = 1.0 / 32000 / 86400;
    for (int c = 0; c < 4; ++c) {
        tr.Presente[c] = true;
        for (int i = 0; i < 64; ++i) {
            tr.Muestras[c].push_back(static_cast<float>(325 * std::sin(i * 0.2 + c) / Transitorio::kEscalaMuestra));
        }
    }
}

}  // namespace detalle

// `porIntervalo` records of each kind per 10 minutes: 10 gives a year of 1-minute records. The
// events stay at 4 a day and a transient a week.
inline ListaRegistros AnyoDeRegistros(int porIntervalo = 1) {
    using namespace detalle;
    ListaRegistros registros;
    const TDateTime paso = kDiezMinutos / porIntervalo;
    for (int i = 0; i < kIntervalosAnyo * porIntervalo; ++i) {
        const TDateTime t = kInicioAnyo + i * paso;
        const double intervalo = static_cast<double>(i) / porIntervalo;
        const double carga = 0.5 + 0.4 * std::sin(i * 0.0436 / porIntervalo);
        for (const Tendencia& k : kMedidas) Medidas(registros, k, t, carga, intervalo);
        for (const Tendencia& k : kEscalares) Escalar(registros, k, t, carga);
        auto& p = AgregaRegistro<Pst>(registros, t);
        for (int c = 0; c < 3; ++c) {
            p.Presente[c] = true;
            p.Valor[c] = static_cast<float>(0.3 + carga);
        }
        if (i % (72 * porIntervalo) == 0) {
            auto& d = AgregaRegistro<Dip>(registros, t + 0.0001);
            d.Valor = static_cast<float>(150 + i / porIntervalo % 60);
            d.Duracion = (i / porIntervalo % 7) / 86400.0;
            auto& v = AgregaRegistro<VRT>(registros, t + 0.0002);
            v.Valor = static_cast<float>(6 + i / porIntervalo % 8);
        }
        if (i % (7 * 144 * porIntervalo) == 0) Transitorio64(registros, t + 0.0003);
    }
    return registros;
}

}  // namespace lumetra::bench
