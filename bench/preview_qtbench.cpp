// File > Print Preview of the Spreadsheet page of a year of 10-minute records (about 27,000 pages
// on A4) in the real main window, offscreen. Counters: the seconds until the progress showed and
// until the preview stood on the screen, the pages it shows, `longest_unanswered_ms` (the longest
// the window went without handling its events, asked every 10 ms; the goal: at most 500 ms),
// `longest_while_drawing_ms` (the same from the first event handled while the pages are drawn
// until the preview shows: the paper check before the drawing is not in it) and the resident
// memory before, with the preview shown, and once it closed. With the argument 1 the drawing is
// cancelled as soon as its progress shows: `cancel_s` is the time from the click until the command
// returned.
//
// BM_PreviewShapesBeforeDrawing: File > Print Preview of the Spreadsheet of ten days of 1-minute
// records whose values cross their digits from one minute to the next (a recording's currents and
// powers as a real load gives them), so that the rows print in tens of thousands of shapes. Counter:
// `longest_unanswered_ms` from the click until the preview's drawing began (the row search and the
// paper check, which weighs a row of each shape); the drawing is then cancelled.
// Figures (RelWithDebInfo, the machine shared by other builds, load 25-30; the command 8.8 s to the
// drawing either way):
//   no step while the check gathered the shapes and sized their font:  longest unanswered 2762 ms
//   a step at every stretch of shapes:                                  longest unanswered 74 ms

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "AnyoEnFichero.h"
#include "FicheroBench.h"
#include "Vigia.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "MemoriaResidente.h"
#include "ProgresoImpresion.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

using namespace lumetra;

namespace {

const std::string& Anyo() { return lumetra::bench::AnyoEnFichero("preview"); }

using lumetra::bench::Vigia;

QProgressDialog* ProgresoVisible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<QProgressDialog*>(w); p != nullptr && p->isVisible()) return p;
    }
    return nullptr;
}

double Megas(std::size_t bytes) { return static_cast<double>(bytes) / 1e6; }

// The main window with `fichero` open on its Spreadsheet page, the printer a PDF file on A4 named
// after `nombre`; null when the recording did not open.
std::unique_ptr<TVP> AbreEnRejilla(const std::string& fichero, const char* nombre) {
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(QStringLiteral("/tmp/lumetra-preview-%1-%2.pdf").arg(QLatin1String(nombre)).arg(::getpid()));
    impresora.setPageSize(QPageSize(QPageSize::A4));
    auto vp = std::make_unique<TVP>(QStringList{QString::fromStdString(fichero)});
    vp->resize(1280, 900);
    vp->show();
    vp->AbreFicheroInicial();
    TVen1* v = vp->VentanaDatosActiva();
    if (v == nullptr) return nullptr;
    v->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return vp;
}

void BM_PreviewYearSpreadsheet(benchmark::State& state) {
    if (Anyo().empty()) return state.SkipWithError("the year could not be written");
    const bool cancela = state.range(0) != 0;
    const std::unique_ptr<TVP> vp = AbreEnRejilla(Anyo(), "year");
    if (vp == nullptr) return state.SkipWithError("the year did not open");
    TVen1* v = vp->VentanaDatosActiva();
    TDlgInforme informe(nullptr, vp.get());
    for (auto _ : state) {
        const std::size_t antes = bench::BytesResidentes();
        double progreso = -1, mostrada = -1, cancelada = -1;
        int paginas = 0;
        std::size_t conVista = 0;
        QElapsedTimer reloj, desdeCancel;
        std::optional<Vigia> dibujando;  // from the first event handled while the pages are drawn
        double pausaDibujando = -1;
        QTimer mira;
        mira.setInterval(10);
        QObject::connect(&mira, &QTimer::timeout, [&] {
            if (informe::Imprimiendo() && !dibujando) dibujando.emplace();
            if (QProgressDialog* p = ProgresoVisible(); p != nullptr && progreso < 0) {
                progreso = static_cast<double>(reloj.elapsed()) / 1000;
                if (cancela) {
                    desdeCancel.start();
                    p->cancel();
                }
            }
            auto* vista = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (vista == nullptr || !vista->isVisible() || mostrada >= 0) return;
            mostrada = static_cast<double>(reloj.elapsed()) / 1000;
            if (dibujando) pausaDibujando = dibujando->MasLargoMs();
            paginas = vista->findChild<QPrintPreviewWidget*>()->pageCount();
            conVista = bench::BytesResidentes();
            vista->reject();
        });
        reloj.start();
        mira.start();
        Vigia vigia;
        vp->FilePrintPreviewClick();
        if (dibujando && pausaDibujando < 0) pausaDibujando = dibujando->MasLargoMs();
        if (cancela && desdeCancel.isValid()) cancelada = static_cast<double>(desdeCancel.elapsed()) / 1000;
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(reloj.nsecsElapsed()) * 1e-9);
        state.counters["longest_unanswered_ms"] = vigia.MasLargoMs();
        state.counters["longest_while_drawing_ms"] = pausaDibujando;
        state.counters["first_progress_s"] = progreso;
        state.counters["shown_s"] = mostrada;
        state.counters["cancel_s"] = cancelada;
        state.counters["pages"] = paginas;
        state.counters["rss_before_MB"] = Megas(antes);
        state.counters["rss_shown_MB"] = Megas(conVista);
        state.counters["rss_after_MB"] = Megas(bench::BytesResidentes());
    }
    v->Modificado = false;
}

// Ten days of 1-minute voltages, currents and active powers, each value of a channel between a tenth
// and some hundreds, drawn from a fixed seed.
const std::string& DiasDeFormas() {
    static const bench::FicheroBench fichero{[] {
        ListaRegistros registros;
        std::mt19937 azar(75);
        std::uniform_real_distribution<double> exponente(-1.0, 2.7);
        const auto valor = [&] { return static_cast<float>(std::pow(10.0, exponente(azar))); };
        for (int i = 0; i < 10 * 1440; ++i) {
            const TDateTime t = bench::kInicioAnyo + i / 1440.0;
            for (char clase : {'M', 'C', 'W'}) {
                auto registro = CreaRegistro(clase);
                auto& m = static_cast<Medida&>(*registro);
                m.Tiempo = t;
                for (std::size_t c = 0; c < kNumCanales; ++c) {
                    m.Presente[c] = true;
                    m.Minimo[c] = valor();
                    m.Medio[c] = valor();
                    m.Maximo[c] = valor();
                }
                registros.push_back(std::move(registro));
            }
        }
        Configuration cfg;
        cfg.PeriodoIntegracion = 1.0 / 1440;
        cfg.Tipo = 'F';
        const std::string ruta = "/tmp/lumetra-preview-shapes-" + std::to_string(::getpid()) + ".kvd";
        return GrabaFicheroKVD(ruta.c_str(), registros, {}, &cfg) ? ruta : std::string();
    }()};
    return fichero.ruta;
}

void BM_PreviewShapesBeforeDrawing(benchmark::State& state) {
    if (DiasDeFormas().empty()) return state.SkipWithError("the recording could not be written");
    const std::unique_ptr<TVP> vp = AbreEnRejilla(DiasDeFormas(), "shapes");
    if (vp == nullptr) return state.SkipWithError("the recording did not open");
    TVen1* v = vp->VentanaDatosActiva();
    TDlgInforme informe(nullptr, vp.get());
    // The drawing's progress shows at its first step, where it is cancelled.
    informe::ProgresoImpresion::FijaTiempos({0, 40});
    for (auto _ : state) {
        std::optional<double> hastaDibujo;
        QElapsedTimer reloj;
        std::optional<Vigia> vigia;
        QTimer mira;
        mira.setInterval(10);
        QObject::connect(&mira, &QTimer::timeout, [&] {
            if (!informe::Imprimiendo()) return;
            if (!hastaDibujo) hastaDibujo = vigia->MasLargoMs();
            if (QProgressDialog* p = ProgresoVisible()) p->cancel();
        });
        reloj.start();
        mira.start();
        vigia.emplace();
        vp->FilePrintPreviewClick();
        state.SetIterationTime(static_cast<double>(reloj.nsecsElapsed()) * 1e-9);
        state.counters["longest_unanswered_ms"] = hastaDibujo.value_or(-1);
    }
    informe::ProgresoImpresion::FijaTiempos({});
    v->Modificado = false;
}

}  // namespace

BENCHMARK(BM_PreviewYearSpreadsheet)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PreviewShapesBeforeDrawing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
