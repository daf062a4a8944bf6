// The harmonics time evolution and the transient chart, offscreen, one core.
// Goals: the time-evolution view of 51 orders over 100,000 spectra is built and painted in at
// most 150 ms, and repaints in at most 100 ms; a 6,400-sample transient on 8 channels is drawn
// (series built and painted) in at most 10 ms.

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>

#include <cmath>
#include <memory>

#include "DibujaArmonicos.h"
#include "DibujaFormasOnda.h"
#include "FormasOnda.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

constexpr int kEspectros = 100'000;
constexpr TDateTime kDia = 46000.0;

ListaRegistros Espectros() {
    ListaRegistros l;
    l.reserve(kEspectros);
    for (int i = 0; i < kEspectros; ++i) {
        auto e = std::make_unique<Espectro>();
        e->Tiempo = kDia + i / 8640.0;  // every 10 s
        e->Presente[0] = true;
        e->Valores[0].resize(51);
        for (int h = 0; h < 51; ++h) e->Valores[0][h] = static_cast<float>(100.0 / (h + 1) * (1 + 0.1 * std::sin(i * 0.01 + h)));
        l.push_back(std::move(e));
    }
    return l;
}

// A Harmonics page showing every order in its time evolution.
struct PaginaArmonicos {
    PaginaArmonicos() : registros(Espectros()) {
        auto* tiempo = new QRadioButton(&hoja);
        tiempo->setChecked(true);
        c.Histograma = new QRadioButton(&hoja);
        c.Tiempo = tiempo;
        c.Fase = new QRadioButton(&hoja);
        c.KFactor = new QCheckBox(&hoja);
        c.Distorsion = new QCheckBox(&hoja);
        for (auto& o : c.Ordenes) {
            o = new QCheckBox(&hoja);
            o->setChecked(true);
        }
        c.Resto = new QCheckBox(&hoja);
        c.Resto->setChecked(true);
        cfg.Tipo = 'F';
        RecorreRegistros(registros, cfg, vista);
        chart.resize(1400, 300);
    }

    void Dibuja() {
        EntornoArmonicos e;
        e.controles = c;
        e.conDatos[0] = true;
        const VentanaGraficos v{{registros, true}, cfg, vista, OpcionesSeries{}, colores, textos, true};
        DibujaArmonicos(v, e, chart, 0, registros.front()->Tiempo, registros.back()->Tiempo, true);
    }

    QWidget hoja;
    ControlesArmonicos c;
    Configuration cfg;
    ListaRegistros registros;
    VistaRegistro vista;
    TablaColores colores;
    TextosGraficos textos;
    plot::Chart chart;
};

void BM_TimeEvolutionRepaint(benchmark::State& state) {
    PaginaArmonicos p;
    p.Dibuja();
    for (auto _ : state) {
        p.chart.invalidate();
        benchmark::DoNotOptimize(p.chart.toImage(QSize(1400, 300)));
    }
}
BENCHMARK(BM_TimeEvolutionRepaint)->Unit(benchmark::kMillisecond);

void BM_TimeEvolutionBuildAndPaint(benchmark::State& state) {
    PaginaArmonicos p;
    for (auto _ : state) {
        p.Dibuja();
        benchmark::DoNotOptimize(p.chart.toImage(QSize(1400, 300)));
    }
}
BENCHMARK(BM_TimeEvolutionBuildAndPaint)->Unit(benchmark::kMillisecond);

// For reference: building the 51 series from the records.
void BM_TimeEvolutionBuild(benchmark::State& state) {
    PaginaArmonicos p;
    for (auto _ : state) p.Dibuja();
}
BENCHMARK(BM_TimeEvolutionBuild)->Unit(benchmark::kMillisecond);

ListaRegistros Transitorio8() {
    ListaRegistros l;
    auto t = std::make_unique<Transitorio>();
    t->Tiempo = kDia;
    for (int c = 0; c < kNumCanales; ++c) {
        t->Presente[c] = true;
        for (int i = 0; i < 6400; ++i) {
            t->Muestras[c].push_back(static_cast<float>((c < 4 ? 14700.0 : 900.0) * std::sin(i * 0.0196 + c)));
        }
    }
    l.push_back(std::move(t));
    return l;
}

// The transient drawn; `pintado` also paints it into an image.
void DibujaTransitorio8(benchmark::State& state, bool pintado) {
    const ListaRegistros l = Transitorio8();
    Configuration cfg;
    VistaRegistro vista;
    TablaColores colores;
    TextosGraficos textos;
    const VentanaGraficos v{{l, true}, cfg, vista, OpcionesSeries{}, colores, textos, true};
    FlagsCanal todos;
    todos.fill(true);
    plot::Chart chart;
    chart.resize(1400, 800);
    for (auto _ : state) {
        DibujaTransitorio(v, TextosFormasOnda{}, chart, 0, 32000, todos);
        if (pintado) benchmark::DoNotOptimize(chart.toImage(QSize(1400, 800)));
    }
}

void BM_TransientOf8Channels(benchmark::State& state) { DibujaTransitorio8(state, true); }
BENCHMARK(BM_TransientOf8Channels)->Unit(benchmark::kMillisecond);

// For reference: the series alone.
void BM_TransientOf8ChannelsBuild(benchmark::State& state) { DibujaTransitorio8(state, false); }
BENCHMARK(BM_TransientOf8ChannelsBuild)->Unit(benchmark::kMillisecond);

}  // namespace
