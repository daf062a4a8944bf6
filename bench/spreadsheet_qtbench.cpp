// The Spreadsheet page of a data window on a 1,000,000-record recording, offscreen, one core.
// Goal: one step of the grid's scroll bar (the span moved to the record, the visible rows
// filled again) costs at most 5 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTabWidget>

#include <cstdio>
#include <memory>
#include <string>

#include "KvdFile.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

namespace {

constexpr int kRecords = 1'000'000;

std::string WriteRecording() {
    ListaRegistros records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = 46000.0 + i / 86400.0;
        for (int c : {0, 1, 2, 4}) {
            m->Presente[c] = true;
            m->Minimo[c] = 229;
            m->Maximo[c] = 231;
            m->Medio[c] = 230.0f + static_cast<float>(i % 97) * 0.05f;
        }
        records.push_back(std::move(m));
    }
    Configuration cfg;
    cfg.PeriodoIntegracion = 1.0 / 86400;
    cfg.Tipo = 'F';
    const std::string path = "/tmp/lumetra-grid-bench-" + std::to_string(::getpid()) + ".kvd";
    if (!GrabaFicheroKVD(path.c_str(), records, {}, &cfg)) return {};
    return path;
}

void BM_GridScrollStep(benchmark::State& state) {
    const std::string path = WriteRecording();
    auto vp = std::make_unique<TVP>(QStringList{QString::fromStdString(path)});
    vp->resize(1400, 900);
    vp->show();
    vp->AbreFicheroInicial();
    TVen1* v = vp->VentanaDatosActiva();
    if (v == nullptr) {
        state.SkipWithError("the recording did not open");
        std::remove(path.c_str());
        return;
    }
    v->HojaPestanyas->setCurrentIndex(lumetra::kHojaRejilla);
    QApplication::processEvents();
    v->Intervalo = 1.0 / 24;
    int posicion = 0;
    for (auto _ : state) {
        posicion = (posicion + 1) % v->BarraRejilla->maximum();
        v->BarraRejillaScroll(posicion);
    }
    v->Modificado = false;
    vp.reset();
    std::remove(path.c_str());
}
BENCHMARK(BM_GridScrollStep)->Unit(benchmark::kMillisecond);

}  // namespace
