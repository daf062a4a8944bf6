// A full report of the sample week to a PDF file, offscreen, one core.
// Goals: at most 5 s with the default group interval and at most 20 s with 12-hour groups.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QPrinter>

#include <memory>
#include <string>

#include "Impresora.h"
#include "InformeVentana.h"
#include "VAMO_dlgreport.h"
#include "VAMO_vh.h"
#include "VAMO_vp.h"

namespace {

const QString kSample = QStringLiteral(LUMETRA_SAMPLE);

// Prints the report of the sample with the group interval item `intervalo` (-1: the default).
void ImprimeInforme(benchmark::State& state, int intervalo) {
    const QString pdf = QStringLiteral("/tmp/lumetra-report-bench-%1.pdf").arg(::getpid());
    lumetra::informe::FijaRespuestaImpresion([&pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    auto vp = std::make_unique<TVP>(QStringList{kSample});
    vp->resize(1400, 900);
    vp->show();
    vp->AbreFicheroInicial();
    TVen1* v = vp->VentanaDatosActiva();
    if (v == nullptr) {
        state.SkipWithError("the sample did not open");
        return;
    }
    TDlgInforme informe(nullptr, vp.get());
    InformeVentana fuente(*v);
    for (auto _ : state) {
        informe.FormShow(fuente);
        if (intervalo >= 0) informe.SelIntervalo->setCurrentIndex(intervalo);
        informe.BotonInformeOKClick();
    }
    state.counters["bytes"] = static_cast<double>(QFile(pdf).size());
    QFile::remove(pdf);
    lumetra::informe::FijaRespuestaImpresion({});
    v->Modificado = false;
}

void BM_ReportDefaultGroups(benchmark::State& state) { ImprimeInforme(state, -1); }
BENCHMARK(BM_ReportDefaultGroups)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Report12HourGroups(benchmark::State& state) { ImprimeInforme(state, 2); }
BENCHMARK(BM_Report12HourGroups)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
