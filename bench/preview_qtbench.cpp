// File > Print Preview of the Spreadsheet page of a year of 10-minute records (about 27,000 pages
// on A4) in the real main window, offscreen. Counters: the seconds until the progress showed and
// until the preview stood on the screen, the pages it shows, `longest_unanswered_ms` (the longest
// the window went without handling its events, asked every 10 ms; the goal: at most 500 ms),
// `longest_while_drawing_ms` (the same from the first event handled while the pages are drawn
// until the preview shows: the paper check before the drawing is not in it) and the resident
// memory before, with the preview shown, and once it closed. With the argument 1 the drawing is
// cancelled as soon as its progress shows: `cancel_s` is the time from the click until the command
// returned.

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
#include <memory>
#include <optional>
#include <string>

#include "AnyoEnFichero.h"
#include "FicheroBench.h"
#include "Vigia.h"
#include "Impresora.h"
#include "KvdFile.h"
#include "MemoriaResidente.h"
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

void BM_PreviewYearSpreadsheet(benchmark::State& state) {
    if (Anyo().empty()) return state.SkipWithError("the year could not be written");
    const bool cancela = state.range(0) != 0;
    QPrinter& impresora = informe::Impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(QStringLiteral("/tmp/lumetra-preview-year-%1.pdf").arg(::getpid()));
    impresora.setPageSize(QPageSize(QPageSize::A4));
    auto vp = std::make_unique<TVP>(QStringList{QString::fromStdString(Anyo())});
    vp->resize(1280, 900);
    vp->show();
    vp->AbreFicheroInicial();
    TVen1* v = vp->VentanaDatosActiva();
    if (v == nullptr) return state.SkipWithError("the year did not open");
    TDlgInforme informe(nullptr, vp.get());
    v->HojaPestanyas->setCurrentIndex(kHojaRejilla);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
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

}  // namespace

BENCHMARK(BM_PreviewYearSpreadsheet)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
