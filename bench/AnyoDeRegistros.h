#pragma once
// The long recording of the window benchmarks: a year of 10-minute records (or of records of
// another interval) of the sample recording's kinds (voltages and currents, frequency, unbalance,
// sequences, power, energy, mains signalling, flicker) and a few dips and rapid voltage changes a day.

#include <cmath>

#include "Records.h"

namespace lumetra::bench {

constexpr int kIntervalosAnyo = 365 * 144;
constexpr TDateTime kInicioAnyo = 46000.0;
constexpr TDateTime kDiezMinutos = 10.0 / 1440;

namespace detalle {

template <class T>
void Medidas(ListaRegistros& l, TDateTime t, double valor) {
    auto& m = AgregaRegistro<T>(l, t);
    for (int c = 0; c < 4; ++c) {
        m.Presente[c] = true;
        m.Minimo[c] = static_cast<float>(valor * 0.9);
        m.Maximo[c] = static_cast<float>(valor * 1.1);
        m.Medio[c] = static_cast<float>(valor);
    }
}

template <class T>
void Escalar(ListaRegistros& l, TDateTime t, double valor) {
    auto& d = AgregaRegistro<T>(l, t);
    d.Presente[0] = true;
    d.Minimo = static_cast<float>(valor * 0.99);
    d.Maximo = static_cast<float>(valor * 1.01);
    d.Medio = static_cast<float>(valor);
}

}  // namespace detalle

// `porIntervalo` records of each kind per 10 minutes: 10 gives a year of 1-minute records. The
// events stay at 20 a day.
inline ListaRegistros AnyoDeRegistros(int porIntervalo = 1) {
    using detalle::Escalar;
    using detalle::Medidas;
    ListaRegistros registros;
    const TDateTime paso = kDiezMinutos / porIntervalo;
    for (int i = 0; i < kIntervalosAnyo * porIntervalo; ++i) {
        const TDateTime t = kInicioAnyo + i * paso;
        const double carga = 0.5 + 0.4 * std::sin(i * 0.0436 / porIntervalo);
        Medidas<Medida>(registros, t, 230 - 5 * carga);
        Escalar<Frecuencia>(registros, t, 50 + 0.02 * carga);
        Escalar<Desequilibrio>(registros, t, 0.5 + carga);
        Escalar<SequencePosVolt>(registros, t, 230);
        Escalar<SequencePosAmp>(registros, t, 100 * carga);
        Medidas<PActiva>(registros, t, 30000 * carga);
        Medidas<PReactiva>(registros, t, 9000 * carga);
        Medidas<SPower>(registros, t, 32000 * carga);
        Medidas<FactorPotencia>(registros, t, 0.93);
        Medidas<CosenoPhi>(registros, t, 0.95);
        Medidas<EActiva>(registros, t, 5000.0 * i / porIntervalo);
        Medidas<EReactiva>(registros, t, 1500.0 * i / porIntervalo);
        Medidas<EAparente>(registros, t, 5300.0 * i / porIntervalo);
        Medidas<Mains1V>(registros, t, 1.2);
        Medidas<Mains1>(registros, t, 0.5);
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
    }
    return registros;
}

}  // namespace lumetra::bench
