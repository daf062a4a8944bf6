// The chart pages of a data window on a long recording, offscreen, one core.
// Goals: opening a 1,000,000-record KVD file until its Voltage and Amps page with 4 charts is
// drawn costs at most 1 s; one step of the graph scroll bar over a one-day span of 1-second
// records, repaint of the page into an offscreen image included, costs at most 50 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QPixmap>
#include <QScrollBar>
#include <QTabWidget>

#include <cstdio>
#include <memory>
#include <string>

#include "FicheroBench.h"
#include "KvdFile.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

namespace {

constexpr int kRecords = 1'000'000;

// One-second RMS records of three voltages and one current.
std::string WriteRecording() {
    ListaRegistros records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = 46000.0 + i / 86400.0;
        for (int c : {0, 1, 2, 4}) {
            const float v = c < 4 ? 230.0f + static_cast<float>(i % 97) * 0.05f : 40.0f + static_cast<float>(i % 3600) / 90.0f;
            m->Presente[c] = true;
            m->Minimo[c] = v - 1;
            m->Maximo[c] = v + 1;
            m->Medio[c] = v;
        }
        records.push_back(std::move(m));
    }
    Configuration cfg;
    cfg.PeriodoIntegracion = 1.0 / 86400;
    cfg.Tipo = 'F';
    const std::string path = "/tmp/lumetra-pages-bench-" + std::to_string(::getpid()) + ".kvd";
    if (!GrabaFicheroKVD(path.c_str(), records, {}, &cfg)) return {};
    return path;
}

// The recording, written on first use and removed when the program ends.
const std::string& Recording() {
    static const lumetra::bench::FicheroBench file{WriteRecording()};
    return file.ruta;
}

// Opens the file in a main window and shows its Voltage and Amps page, drawn.
TVen1* OpenOnVoltagePage(std::unique_ptr<TVP>& vp) {
    vp = std::make_unique<TVP>(QStringList{QString::fromStdString(Recording())});
    vp->resize(1400, 900);
    vp->show();
    vp->AbreFicheroInicial();
    TVen1* v = vp->VentanaDatosActiva();
    if (v == nullptr) return nullptr;
    v->HojaPestanyas->setCurrentIndex(2);
    QApplication::processEvents();
    return v;
}

void BM_OpenUntilVoltagePageIsDrawn(benchmark::State& state) {
    if (Recording().empty()) state.SkipWithError("the recording could not be written");
    for (auto _ : state) {
        std::unique_ptr<TVP> vp;
        TVen1* v = OpenOnVoltagePage(vp);
        if (v == nullptr) {
            state.SkipWithError("the recording did not open");
            break;
        }
        benchmark::DoNotOptimize(v->HojaTension->grab());
        state.PauseTiming();
        v->Modificado = false;
        vp.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUntilVoltagePageIsDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollStepOfOneDay(benchmark::State& state) {
    std::unique_ptr<TVP> vp;
    TVen1* v = OpenOnVoltagePage(vp);
    if (v == nullptr) {
        state.SkipWithError("the recording did not open");
        return;
    }
    v->Intervalo = 1.0;
    v->Inicio = v->Registros.front()->Tiempo;
    v->Fin = v->Inicio + 1.0;
    v->RedibujaPaginaActiva();
    int position = 0;
    for (auto _ : state) {
        position = (position + 250) % 500000;
        v->BarraDesplGraficoScroll(position);
        v->AseguraPaginaDibujada(2);
        benchmark::DoNotOptimize(v->HojaTension->grab());
    }
    v->Modificado = false;
}
BENCHMARK(BM_ScrollStepOfOneDay)->Unit(benchmark::kMillisecond);

}  // namespace
