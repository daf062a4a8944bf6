// The Frequency/Unbalance, Energy, Power, Flicker, Mains Signaling, Rapid Voltage Changes and
// Dips and Swells charts on a year of 10-minute records of the sample recording's kinds, offscreen,
// one core. Goal: redrawing any of these pages (aggregation, series and a repaint of its charts
// into an offscreen image) costs at most 200 ms, the Power page at most 100 ms.

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "AnyoDeRegistros.h"
#include "DibujaDips.h"
#include "DibujaEnergia.h"
#include "DibujaFlicker.h"
#include "DibujaFrecuencia.h"
#include "DibujaMainsSignaling.h"
#include "DibujaPotencia.h"
#include "DibujaVRT.h"
#include "GraficosPanel.h"

using namespace lumetra;
using namespace lumetra::charts;

namespace {

// A year of 10-minute records of the sample recording's kinds, and a few events a day.
struct Anyo {
    Anyo() : registros(bench::AnyoDeRegistros()) {
        cfg.PeriodoIntegracion = bench::kDiezMinutos;
        cfg.Tipo = 'F';
        RecorreRegistros(registros, cfg, vista);
        eventos.fill(true);
    }
    VentanaGraficos Ventana() const { return {{registros, true}, cfg, vista, OpcionesSeries{}, colores, textos, true}; }

    ListaRegistros registros;
    Configuration cfg;
    VistaRegistro vista;
    TablaColores colores;
    TextosGraficos textos;
    FlagsCanal eventos{};
};

const Anyo& Datos() {
    static const Anyo anyo;
    return anyo;
}

QCheckBox* Caja(QWidget* padre, bool marcada) {
    auto* c = new QCheckBox(padre);
    c->setChecked(marcada);
    return c;
}

// A page of `graficos` charts 900 x 200 pixels on panel `numero`; each pass draws them all and
// paints them into an image.
void DibujaPagina(benchmark::State& state, int numero, int graficos,
                  const std::function<void(const VentanaGraficos&, GraficosPanel&, plot::Chart&, int)>& dibuja) {
    const Anyo& d = Datos();
    EstadoPanel estado = d.vista.Paneles[static_cast<std::size_t>(numero)];
    QWidget hoja;  // outlives the panel, which deletes its charts
    GraficosPanel panel(estado);
    for (int k = 0; k < graficos; ++k) {
        panel.ConDatos[k] = panel.Visible[k] = true;
        panel.CreaGrafico(k, &hoja);
        panel.Graficos[k]->resize(900, 200);
    }
    const VentanaGraficos v = d.Ventana();
    const auto dibujaTodos = [&] {
        for (int k = 0; k < graficos; ++k) {
            dibuja(v, panel, *panel.Graficos[k], k);
            benchmark::DoNotOptimize(panel.Graficos[k]->toImage());
        }
    };
    // The first pass takes new memory from the system for the page's series, which the redraws
    // after it reuse: it is reported apart, and the figure is a redraw.
    const auto inicio = std::chrono::steady_clock::now();
    dibujaTodos();
    state.counters["first_pass_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    for (auto _ : state) dibujaTodos();
}

TDateTime Desde() { return Datos().registros.front()->Tiempo; }
TDateTime Hasta() { return Datos().registros.back()->Tiempo; }

void BM_Frecuencia(benchmark::State& state) {
    QWidget p;
    ControlesFrecuencia c{Caja(&p, true), Caja(&p, true),  Caja(&p, false), Caja(&p, true), Caja(&p, false),
                          Caja(&p, false), Caja(&p, true), Caja(&p, false), Caja(&p, false)};
    DibujaPagina(state, kPanelFrecuencia, 2, [&](const VentanaGraficos& v, GraficosPanel& panel, plot::Chart& g, int k) {
        DibujaFrecuencia(v, c, panel, g, k, Desde(), Hasta());
    });
}
BENCHMARK(BM_Frecuencia)->Unit(benchmark::kMillisecond);

void BM_Potencia(benchmark::State& state) {
    QWidget p;
    ControlesPotencia c{Caja(&p, true), Caja(&p, true), Caja(&p, true), Caja(&p, false),
                        Caja(&p, true), Caja(&p, false), Caja(&p, true)};
    DibujaPagina(state, kPanelPotencia, 4, [&](const VentanaGraficos& v, GraficosPanel& panel, plot::Chart& g, int k) {
        DibujaPotencia(v, c, panel, g, k, Desde(), Hasta(), k == 0);
    });
}
BENCHMARK(BM_Potencia)->Unit(benchmark::kMillisecond);

void BM_Energia(benchmark::State& state) {
    QWidget p;
    ControlesEnergia c{Caja(&p, true), Caja(&p, true), Caja(&p, true), Caja(&p, state.range(0) != 0),
                       new QLineEdit("15", &p), new QLineEdit("0", &p)};
    DibujaPagina(state, kPanelEnergia, 4, [&](const VentanaGraficos& v, GraficosPanel& panel, plot::Chart& g, int k) {
        DibujaEnergia(v, c, panel, g, k, Desde(), Hasta(), k == 0);
    });
}
BENCHMARK(BM_Energia)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Flicker(benchmark::State& state) {
    QWidget p;
    ControlesFlicker c{Caja(&p, true), Caja(&p, true), Caja(&p, false), Caja(&p, false)};
    DibujaPagina(state, kPanelFlicker, 3, [&](const VentanaGraficos& v, GraficosPanel& panel, plot::Chart& g, int k) {
        DibujaFlicker(v, c, panel, g, k, Desde(), Hasta(), k == 0);
    });
}
BENCHMARK(BM_Flicker)->Unit(benchmark::kMillisecond);

void BM_MainsSignaling(benchmark::State& state) {
    QWidget p;
    ControlesMains c{Caja(&p, true), Caja(&p, false), Caja(&p, true), Caja(&p, false)};
    DibujaPagina(state, kPanelMains, 4, [&](const VentanaGraficos& v, GraficosPanel& panel, plot::Chart& g, int k) {
        DibujaMainsSignaling(v, c, panel, g, k, Desde(), Hasta(), k == 0);
    });
}
BENCHMARK(BM_MainsSignaling)->Unit(benchmark::kMillisecond);

void BM_VRT(benchmark::State& state) {
    plot::Chart chart;
    chart.resize(900, 600);
    const VentanaGraficos v = Datos().Ventana();
    for (auto _ : state) {
        DibujaVRT(v, chart, Desde(), Hasta());
        benchmark::DoNotOptimize(chart.toImage());
    }
}
BENCHMARK(BM_VRT)->Unit(benchmark::kMillisecond);

void BM_Dips(benchmark::State& state) {
    plot::Chart chart;
    PreparaGraficoDips(chart);
    chart.resize(900, 600);
    const VentanaGraficos v = Datos().Ventana();
    for (auto _ : state) {
        DibujaDips(v, Datos().eventos, chart, Desde(), Hasta());
        benchmark::DoNotOptimize(chart.toImage());
    }
}
BENCHMARK(BM_Dips)->Unit(benchmark::kMillisecond);

}  // namespace
