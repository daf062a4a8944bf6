// Aggregating a long recording into the points of a trend chart: 15 days of one-second
// measured-value records with eight channels (1,296,000 records), the whole span and one day
// inside it. Goal: at most 30 ms for the whole span on one core.
#include <benchmark/benchmark.h>

#include "Agregacion.h"

namespace {

using namespace lumetra::charts;

constexpr int kDias = 15;
constexpr int kRegistros = kDias * 86400;
constexpr TDateTime kInicio = 45415.0;
constexpr TDateTime kSegundo = 1.0 / 86400.0;

ListaRegistros HazRegistros() {
    ListaRegistros registros;
    registros.reserve(kRegistros);
    for (int i = 0; i < kRegistros; ++i) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = kInicio + i * kSegundo;
        for (int c = 0; c < kNumCanales; ++c) {
            m->Presente[c] = true;
            m->Minimo[c] = 220.0f + static_cast<float>(i % 13);
            m->Maximo[c] = 235.0f + static_cast<float>(i % 11);
            m->Medio[c] = 228.0f + static_cast<float>(i % 7);
        }
        registros.push_back(std::move(m));
    }
    return registros;
}

const ListaRegistros& Registros() {
    static const ListaRegistros registros = HazRegistros();
    return registros;
}

// state.range(0): 1 when the list is known to be sorted (bisection), 0 for the scan from index 0.
void Agrega(benchmark::State& state, TDateTime desde, TDateTime hasta) {
    const ListaTemporal lista{Registros(), state.range(0) != 0};
    const Exponentes exp{};
    std::size_t puntos = 0;
    for (auto _ : state) {
        const ListaRegistros salida = AgregaMedidas(lista, desde, hasta, 'M', 0, kSegundo, exp);
        puntos = salida.size();
        benchmark::DoNotOptimize(salida.data());
    }
    state.counters["points"] = static_cast<double>(puntos);
}

// A span of exactly 15 days: 10-minute display windows.
void BM_AgregaMedidasQuinceDias(benchmark::State& state) { Agrega(state, kInicio, kInicio + kDias); }
BENCHMARK(BM_AgregaMedidasQuinceDias)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AgregaMedidasUnDia(benchmark::State& state) {
    const TDateTime desde = kInicio + 7.0;
    Agrega(state, desde, desde + 1.0);
}
BENCHMARK(BM_AgregaMedidasUnDia)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A Voltage and Amps page aggregates each of its eight channels over the span.
void BM_AgregaMedidasQuinceDiasOchoCanales(benchmark::State& state) {
    const ListaTemporal lista{Registros(), true};
    const Exponentes exp{};
    for (auto _ : state) {
        for (int canal = 0; canal < kNumCanales; ++canal) {
            const ListaRegistros salida = AgregaMedidas(lista, kInicio, kInicio + kDias, 'M', canal, kSegundo, exp);
            benchmark::DoNotOptimize(salida.data());
        }
    }
}
BENCHMARK(BM_AgregaMedidasQuinceDiasOchoCanales)->Unit(benchmark::kMillisecond);

}  // namespace
