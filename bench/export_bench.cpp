// The text export of a span of 1,000,000 records of every exported kind with every quantity box
// checked, written to a file the way the program writes it. The figure to meet: 50 MB/s of text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ExportaTexto.h"

namespace {

using namespace lumetra;
using namespace lumetra::exportar;

constexpr int kRecords = 1'000'000;

// One record of `clase` with every channel holding values that change with `i`.
std::unique_ptr<BaseEvent> Registro(char clase, int i, TDateTime t) {
    std::unique_ptr<BaseEvent> r = CreaRegistro(clase);
    r->Tiempo = t;
    const float v = 100.0f + static_cast<float>(i % 997) * 0.137f;
    if (auto* m = dynamic_cast<Medida*>(r.get())) {
        for (int c = 0; c < kNumCanales; ++c) {
            m->Presente[c] = true;
            m->Minimo[c] = v - 1.25f * c;
            m->Medio[c] = v;
            m->Maximo[c] = v + 0.5f * c;
        }
    } else if (auto* d = dynamic_cast<Desequilibrio*>(r.get())) {
        d->Presente[0] = true;
        d->Minimo = v - 1;
        d->Medio = v;
        d->Maximo = v + 1;
    } else if (auto* p = dynamic_cast<Pst*>(r.get())) {
        p->Presente.fill(true);
        p->Valor.fill(v / 100);
    } else if (auto* s = dynamic_cast<Espectro*>(r.get())) {
        for (int c = 0; c < kNumCanales; ++c) {
            s->Presente[c] = true;
            s->Valores[c].assign(51, v / 10);
        }
    }
    return r;
}

// Every kind a box exports, one record of each per time stamp, one time stamp a minute.
ListaRegistros MakeRecords() {
    const std::string clases = "MGQmdJFUxYZXyz9WVCe123KLkw8vHhAa46bcOoNn5";
    ListaRegistros records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        const TDateTime t = 46000.0 + (i / static_cast<int>(clases.size())) / 1440.0;
        records.push_back(Registro(clases[static_cast<std::size_t>(i) % clases.size()], i, t));
    }
    return records;
}

void BM_ExportaTextoFichero(benchmark::State& state) {
    static const ListaRegistros records = MakeRecords();
    Exportacion e;
    for (int caja = 0; caja < kCajaEventos; ++caja) e.marcadas.set(static_cast<std::size_t>(caja));
    for (FlagsCanal& panel : e.paneles) panel.fill(true);
    const std::string fichero = "/tmp/lumetra-export-bench-" + std::to_string(::getpid()) + ".txt";
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        const bool ok = EscribeFichero(fichero, [&](Salida& salida) {
            EscribeExportacion(salida, records, records.front()->Tiempo, records.back()->Tiempo, e);
            return true;
        }, nullptr);
        if (!ok) state.SkipWithError("the export file could not be written");
        std::FILE* f = std::fopen(fichero.c_str(), "rb");
        if (f != nullptr) {
            std::fseek(f, 0, SEEK_END);
            bytes = static_cast<std::size_t>(std::ftell(f));
            std::fclose(f);
        }
    }
    std::remove(fichero.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportaTextoFichero)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
