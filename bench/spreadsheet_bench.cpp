// The spreadsheet rows and the statistics on a 1,000,000-record recording, one core.
// Goals: one screenful of rows from any position costs a few hundred microseconds at most (the
// grid's scroll step has 5 ms in all); the statistics of a span of 1,000,000 samples cost at most
// 60 ms.

#include <benchmark/benchmark.h>

#include "Estadisticas.h"
#include "FilasRejilla.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

constexpr int kRecords = 1'000'000;

// One-second RMS records of three voltages and one current, with a dip every 1000 records.
const ListaRegistros& Recording() {
    static const ListaRegistros records = [] {
        ListaRegistros l;
        l.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            if (i % 1000 == 999) {
                auto d = std::make_unique<Dip>();
                d->Tiempo = 46000.0 + i / 86400.0;
                d->Duracion = 0.2 / 86400;
                d->Valor = 180;
                l.push_back(std::move(d));
                continue;
            }
            auto m = std::make_unique<Medida>();
            m->Tiempo = 46000.0 + i / 86400.0;
            for (int c : {0, 1, 2, 4}) {
                const float v = c < 4 ? 230.0f + static_cast<float>(i % 97) * 0.05f : 40.0f + static_cast<float>(i % 3600) / 90.0f;
                m->Presente[c] = true;
                m->Minimo[c] = v - 1;
                m->Maximo[c] = v + 1;
                m->Medio[c] = v;
            }
            l.push_back(std::move(m));
        }
        return l;
    }();
    return records;
}

void BM_FillOneScreenful(benchmark::State& state) {
    const ListaRegistros& l = Recording();
    const ContextoFilas ctx;
    int posicion = 0;
    for (auto _ : state) {
        posicion = (posicion + 7919) % (kRecords - 60);
        benchmark::DoNotOptimize(LlenaRejilla(l, posicion, 50, ctx));
    }
}
BENCHMARK(BM_FillOneScreenful)->Unit(benchmark::kMicrosecond);

void BM_StatisticsOfAMillionSamples(benchmark::State& state) {
    const ListaRegistros& l = Recording();
    const ListaTemporal t{l, true};
    const TDateTime desde = l.front()->Tiempo, hasta = l.back()->Tiempo;
    for (auto _ : state) {
        std::vector<double> muestras = RecogeMuestras(t, 0, ValorMuestra::Medio, 'F', desde, hasta);
        benchmark::DoNotOptimize(CalculaEstadisticas(muestras, 230.0));
    }
}
BENCHMARK(BM_StatisticsOfAMillionSamples)->Unit(benchmark::kMillisecond);

}  // namespace
