// What the process holds (its resident memory) around a year-long recording in the real main
// window, offscreen: before the file is opened, with it open on its Voltage and Amps page, and
// after its window has closed and the memory kept for reuse has gone back to the system. The
// time reported is the opening, until the page is drawn.
// Measured on a year of the sample's kinds (842,000 records): about 40 MiB before, 162 MiB open,
// 42 MiB after closing; while the memory stayed kept, 162 MiB after closing.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "AnyoDeRegistros.h"
#include "FicheroBench.h"
#include "KvdFile.h"
#include "MemoriaResidente.h"
#include "ProcessMemory.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

constexpr double kMiB = 1 << 20;

// Written by a child process, so that building the records leaves nothing in this one.
std::string EscribeAnyo() {
    const std::string ruta = "/tmp/lumetra-year-bench-" + std::to_string(::getpid()) + ".kvd";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Configuration cfg;
        cfg.PeriodoIntegracion = bench::kDiezMinutos;
        cfg.Tipo = 'F';
        ::_exit(GrabaFicheroKVD(ruta.c_str(), bench::AnyoDeRegistros(), {}, &cfg) ? 0 : 1);
    }
    int estado = 0;
    if (pid < 0 || ::waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return {};
    return ruta;
}

// The recording, written on first use and removed when the program ends.
const std::string& Anyo() {
    static const lumetra::bench::FicheroBench fichero{EscribeAnyo()};
    return fichero.ruta;
}

// The process's resident memory.
double MiBResidentes() { return static_cast<double>(lumetra::bench::BytesResidentes()) / kMiB; }

void BM_HeldMemoryAroundAYearLongRecording(benchmark::State& state) {
    if (Anyo().empty()) {
        state.SkipWithError("the recording could not be written");
        return;
    }
    TVP vp(QStringList{QString::fromStdString(Anyo())});
    vp.resize(1280, 900);
    vp.show();
    QApplication::processEvents();
    for (auto _ : state) {
        const double antes = MiBResidentes();
        const auto inicio = std::chrono::steady_clock::now();
        vp.AbreFicheroInicial();
        TVen1* v = vp.VentanaDatosActiva();
        if (v == nullptr) {
            state.SkipWithError("the recording did not open");
            return;
        }
        v->HojaPestanyas->setCurrentIndex(kHojaTension);
        v->AseguraPaginaDibujada(kHojaTension);
        benchmark::DoNotOptimize(v->HojaTension->grab());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        const double abierto = MiBResidentes();

        // Closed, deleted as the event loop would delete it, and then what its end queued.
        const int devueltas = VecesMemoriaDevuelta();
        v->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer reloj;
        reloj.start();
        while (VecesMemoriaDevuelta() == devueltas && reloj.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        if (VecesMemoriaDevuelta() == devueltas) {
            state.SkipWithError("the memory was not given back after the window closed");
            return;
        }
        state.counters["held_before_MiB"] = antes;
        state.counters["held_open_MiB"] = abierto;
        state.counters["held_after_close_MiB"] = MiBResidentes();
    }
}
BENCHMARK(BM_HeldMemoryAroundAYearLongRecording)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
