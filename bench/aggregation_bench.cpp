// Aggregating a long recording into the points of a trend chart: 15 days of one-second
// measured-value records with eight channels (1,296,000 records), the whole span and one day
// inside it. Goal: at most 30 ms for the whole span on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>

#include "Agregacion.h"
#include "AgregacionConjunta.h"
#include "AnyoDeRegistros.h"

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

// ---- a year ------------------------------------------------------------------------------------
// The aggregations of a first visit of the pages of the trend kinds over a whole year, as the
// pages ask for them: one chart per channel, each asking for its kinds. The index of kinds and the
// energy counters' readings are made before the timing, as the open makes them; the windows kept
// for a page's next charts are not.
// Argument: records per 10 minutes (1: 1,740,994 records; 10: a year of 1-minute records).
// ms on one core at load 5, two runs each, before (each chart walking its own channel) -> after
// (each kind read once for every channel where its windows hold several records, its records
// asked for ahead):
//   10-minute year (a window per record): Voltage and Amps 19-22 -> 17-21, Power 14-16 -> 16-18,
//   Energy 15 -> 11-12; 1-minute year: Voltage and Amps 459 -> 52-67, Power 335 -> 71-107,
//   Energy 342 -> 224-313.
// Then the Energy lines as their page reads them (page 3): each counter read for several charts in
// one walk, 6 walks of a counter's readings in all instead of the 12 of page 2. ms on one core at
// load 5-6, two runs: page 2 -> page 3: 10-minute year 13-15 -> 10.5-11.3; 1-minute year 211-231 ->
// 151-168.
// Then the counters' readings kept side by side, made before the timing as the open makes them, and
// the lines' values kept as floats. ms on one core at load 8-9, two runs each, before -> after:
// page 2: 10-minute year 12.8-16.1 -> 4.5; 1-minute year 252-280 -> 78-91; page 3: 10-minute year
// 11.6-14.1 -> 4.3-4.7; 1-minute year 223-248 -> 49-59.

const ListaRegistros& Anyo(int porIntervalo) {
    static std::unique_ptr<ListaRegistros> anyo;
    static int actual = 0;
    if (actual != porIntervalo) {
        anyo.reset();
        anyo = std::make_unique<ListaRegistros>(lumetra::bench::AnyoDeRegistros(porIntervalo));
        actual = porIntervalo;
    }
    return *anyo;
}

// Voltage and Amps (4 voltage and 4 current charts of the RMS kind with the crest factor), Power
// (three powers on 4 charts) and Energy (the rise of three counters on 4 charts, per recording
// interval, as the page shows it first): each chart reading its own channel, or as the page reads
// the lines of its charts (chart k reads the k-th counter for itself and the charts after it in one
// walk, a later counter for itself alone).
struct PaginaAnyo {
    std::string_view clases;
    int canales;
    bool energia, lineasDePagina;
};
constexpr PaginaAnyo kPaginasAnyo[] = {
    {"JM", 8, false, false}, {"WVC", 4, false, false}, {"wv8", 4, true, false}, {"wv8", 4, true, true}};

std::size_t LineasEnergiaDeCanal(const ListaTemporal& lista, const PaginaAnyo& pagina, TDateTime desde,
                                 TDateTime hasta, int canal, TDateTime periodo) {
    constexpr int kCanales[] = {0, 1, 2, 3};
    std::size_t puntos = 0;
    for (std::size_t k = 0; k < pagina.clases.size(); ++k) {
        if (static_cast<int>(k) < canal) continue;  // read by an earlier chart
        const std::span<const int> todos(kCanales);
        const std::span<const int> canales = static_cast<int>(k) == canal
                                                 ? todos.subspan(static_cast<std::size_t>(canal))
                                                 : todos.subspan(static_cast<std::size_t>(canal), 1);
        const auto lineas = AgregaValoresEnergia(lista, desde, hasta, pagina.clases[k], canales, periodo, {}, 'F');
        benchmark::DoNotOptimize(lineas.data());
        puntos = lineas.front().valores.size();
    }
    return puntos;
}

std::size_t AgregaCanal(const ListaTemporal& lista, const PaginaAnyo& pagina, TDateTime desde, TDateTime hasta,
                        int canal, TDateTime periodo) {
    const Exponentes exp{};
    if (pagina.lineasDePagina) return LineasEnergiaDeCanal(lista, pagina, desde, hasta, canal, periodo);
    if (!pagina.energia) {
        const auto series = AgregaSeriesConjuntas(lista, desde, hasta, pagina.clases, canal, periodo, exp);
        benchmark::DoNotOptimize(series.data());
        return series.front().size();
    }
    std::size_t puntos = 0;
    for (const char clase : pagina.clases) {
        const SerieMedida serie = AgregaSerieEnergia(lista, desde, hasta, clase, canal, periodo, exp, 'F');
        benchmark::DoNotOptimize(serie.data());
        puntos = serie.size();
    }
    return puntos;
}

void BM_AgregaPaginaAnyo(benchmark::State& state) {
    const ListaRegistros& registros = Anyo(static_cast<int>(state.range(1)));
    const PaginaAnyo& pagina = kPaginasAnyo[state.range(0)];
    const TDateTime desde = registros.front()->Tiempo, hasta = registros.back()->Tiempo;
    const TDateTime periodo = lumetra::bench::kDiezMinutos / static_cast<double>(state.range(1));
    std::size_t puntos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ListaTemporal lista{registros, true};
        lista.cache.Prepara(registros, {});
        PreparaContadoresEnergia(lista.cache, registros, 'F', {});
        state.ResumeTiming();
        for (int canal = 0; canal < pagina.canales; ++canal) {
            puntos = std::max(puntos, AgregaCanal(lista, pagina, desde, hasta, canal, periodo));
        }
    }
    state.counters["points"] = static_cast<double>(puntos);
}
// Page (0 Voltage and Amps, 1 Power, 2 Energy, 3 Energy's lines as its page reads them), records
// per 10 minutes: the pages of one year run together, so that each year is made once.
void ArgumentosAnyo(benchmark::internal::Benchmark* b) {
    for (int porIntervalo : {1, 10}) {
        for (int pagina = 0; pagina < 4; ++pagina) b->Args({pagina, porIntervalo});
    }
}
BENCHMARK(BM_AgregaPaginaAnyo)->Apply(ArgumentosAnyo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
