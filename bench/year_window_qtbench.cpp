// The long work of the real main window on a year-long recording, offscreen at 1280 x 900: File >
// Open until the first page is drawn, Export data of the recording's boxes, Save As and Close All,
// each on a year of 10-minute records and a year of 1-minute records. The time reported is the
// whole command; `longest_unanswered_ms` is the longest the window went without handling its events
// meanwhile (measured by a timer that asks every 10 ms). The goal: at most 500 ms.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "AnyoDeRegistros.h"
#include "Dialogs.h"
#include "ExportBoxes.h"
#include "ExportDialog.h"
#include "FicheroBench.h"
#include "KvdFile.h"
#include "ProcessMemory.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

// Written by a child process, so that building the records leaves nothing in this one.
std::string EscribeAnyo(int porIntervalo) {
    const std::string ruta =
        "/tmp/lumetra-year-window-" + std::to_string(::getpid()) + "-" + std::to_string(porIntervalo) + ".kvd";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Configuration cfg;
        cfg.PeriodoIntegracion = bench::kDiezMinutos / porIntervalo;
        cfg.Tipo = 'F';
        ::_exit(GrabaFicheroKVD(ruta.c_str(), bench::AnyoDeRegistros(porIntervalo), {}, &cfg) ? 0 : 1);
    }
    int estado = 0;
    if (pid < 0 || ::waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return {};
    return ruta;
}

// The year of `porIntervalo` records of each kind per 10 minutes, written on first use.
const std::string& Anyo(int porIntervalo) {
    static std::map<int, bench::FicheroBench> ficheros;
    auto& f = ficheros[porIntervalo];
    if (f.ruta.empty()) f.ruta = EscribeAnyo(porIntervalo);
    return f.ruta;
}

// The longest time between two rounds of the event loop while it watches.
class Vigia {
public:
    Vigia() {
        tic_.setInterval(10);
        QObject::connect(&tic_, &QTimer::timeout, [this] { Ronda(); });
        reloj_.start();
        tic_.start();
    }
    double MasLargoMs() {
        Ronda();
        return static_cast<double>(maximo_) * 1e-6;
    }

private:
    void Ronda() {
        const qint64 ahora = reloj_.nsecsElapsed();
        maximo_ = std::max(maximo_, ahora - ultima_);
        ultima_ = ahora;
    }
    QTimer tic_;
    QElapsedTimer reloj_;
    qint64 ultima_ = 0;
    qint64 maximo_ = 0;
};

// Runs `accion`, then lets the window finish what it queued; the seconds and the longest pause.
template <class Accion>
void Mide(benchmark::State& state, Accion&& accion) {
    QElapsedTimer reloj;
    reloj.start();
    Vigia vigia;
    accion();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    state.SetIterationTime(static_cast<double>(reloj.nsecsElapsed()) * 1e-9);
    state.counters["longest_unanswered_ms"] = vigia.MasLargoMs();
}

// A shown main window with scripted choosers.
struct Ventana {
    Ventana() {
        vp.resize(1280, 900);
        vp.show();
        QApplication::processEvents();
    }
    ~Ventana() {
        for (QMdiSubWindow* sub : vp.AreaMDI->subWindowList()) {
            if (auto* w = dynamic_cast<TVen1*>(sub)) w->Modificado = false;
        }
    }
    TVen1* Abre(const std::string& fichero) {
        dialogos.QueueFile(QString::fromStdString(fichero));
        vp.FileOpenClick();
        QApplication::processEvents();
        return vp.VentanaDatosActiva();
    }
    ScriptedDialogs dialogos;
    TVP vp;
};

// The benchmark's arguments: records per 10 minutes (1 or 10).
bool Prepara(benchmark::State& state, std::string& fichero) {
    fichero = Anyo(static_cast<int>(state.range(0)));
    if (fichero.empty()) state.SkipWithError("the recording could not be written");
    return !fichero.empty();
}

void BM_OpenYear(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    for (auto _ : state) {
        Ventana v;
        Mide(state, [&] { v.Abre(fichero); });
        if (v.vp.VentanaDatosActiva() == nullptr) state.SkipWithError("the recording did not open");
    }
}

void BM_ExportYear(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    QTemporaryDir carpeta;
    const QString salida = carpeta.filePath("year.txt");
    Ventana v;
    if (v.Abre(fichero) == nullptr) return state.SkipWithError("the recording did not open");
    // Every quantity the recording offers, as the engineer exporting the year checks them.
    TExportDialog::SetAnswerer([&](TExportDialog& d) {
        for (int i = 0; i < kCajaEventos; ++i) {
            if (QCheckBox* caja = d.CheckBox(i); caja != nullptr && caja->isEnabled()) caja->setChecked(true);
        }
        d.selectFile(salida);
        return true;
    });
    for (auto _ : state) {
        Mide(state, [&] { v.vp.BotonExportarClick(); });
        state.counters["MB"] = static_cast<double>(QFileInfo(salida).size()) / 1e6;
    }
    TExportDialog::SetAnswerer({});
}

void BM_SaveAsYear(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    QTemporaryDir carpeta;
    Ventana v;
    if (v.Abre(fichero) == nullptr) return state.SkipWithError("the recording did not open");
    for (auto _ : state) {
        v.dialogos.QueueFile(carpeta.filePath("year.kvd"));
        Mide(state, [&] { v.vp.FileSaveAsClick(); });
    }
}

void BM_CloseAllYear(benchmark::State& state) {
    std::string fichero;
    if (!Prepara(state, fichero)) return;
    for (auto _ : state) {
        state.PauseTiming();
        Ventana v;
        if (v.Abre(fichero) == nullptr) return state.SkipWithError("the recording did not open");
        state.ResumeTiming();
        const int devueltas = VecesMemoriaDevuelta();
        Mide(state, [&] {
            v.vp.FileCloseAllClick();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QElapsedTimer reloj;
            reloj.start();
            while (VecesMemoriaDevuelta() == devueltas && reloj.elapsed() < 20000) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        });
    }
}

}  // namespace

BENCHMARK(BM_OpenYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAsYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseAllYear)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
