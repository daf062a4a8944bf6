#include "AjusteEjes.h"

#include "EjesGraficos.h"
#include "GraficosPanel.h"

namespace lumetra::charts {

using plot::AxisSide;
using plot::ChartAxis;

namespace {

constexpr double kSinLimite = 1e100;

struct Extremos {
    double minimo = kSinLimite;
    double maximo = -kSinLimite;
};

// The range of the series on one axis that hold points, active or not.
Extremos ExtremosDeEje(const plot::Chart& chart, plot::VerticalAxis eje) {
    Extremos e;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        const plot::ChartSeries* s = chart.series(i);
        if (s->count() == 0 || s->verticalAxis() != eje) continue;
        if (s->maxY() > e.maximo) e.maximo = s->maxY();
        if (s->minY() < e.minimo) e.minimo = s->minY();
    }
    return e;
}

void Aplica(ChartAxis& eje, const RangoEje& rango) {
    plot::AxisStyle& estilo = eje.editStyle();
    estilo.roundFirstLabel = false;
    estilo.increment = rango.incremento;
    eje.setMinMax(rango.minimo, rango.maximo);
}

}  // namespace

void AjustaEjeTiempo(plot::Chart& chart, TDateTime desde, TDateTime hasta) {
    const PasoTiempo paso = PasoEjeTiempo(hasta - desde);
    plot::AxisStyle& estilo = chart.bottomAxis().editStyle();
    estilo.increment = paso.incremento;
    estilo.dateTimeFormat = QString::fromStdString(paso.formato);
    estilo.exactDateTime = true;
    // The window, not the extent of the points: the series may reach beyond it with the values
    // in force at its edges, and a window without points still reads its own times.
    chart.bottomAxis().setMinMax(desde, hasta);
}

void AjustaEjes(plot::Chart& chart, bool derecho, bool izquierdo, double maximo, double minimo,
                const GraficosPanel* panel, int slot) {
    if (chart.seriesCount() == 0) return;
    const bool valido = panel != nullptr && slot >= 0 && slot < kNumCanales;
    const bool manualIzq = valido && panel->ManualIzq[slot];
    const bool manualDer = valido && panel->ManualDer[slot];

    auto rango = [&](bool manual, plot::VerticalAxis eje) {
        if (manual) return RedondeaEje(minimo, maximo, true);
        const Extremos e = ExtremosDeEje(chart, eje);
        return RedondeaEje(e.minimo, e.maximo, false);
    };
    const RangoEje izq = rango(manualIzq, plot::VerticalAxis::Left);
    const RangoEje der = rango(manualDer, plot::VerticalAxis::Right);

    // Manual axes first, then the automatic ones, the right before the left each time.
    if (derecho && manualDer) Aplica(chart.rightAxis(), der);
    if (izquierdo && manualIzq) Aplica(chart.leftAxis(), izq);
    if (derecho && !manualDer) Aplica(chart.rightAxis(), der);
    if (izquierdo && !manualIzq) Aplica(chart.leftAxis(), izq);
}

}  // namespace lumetra::charts
