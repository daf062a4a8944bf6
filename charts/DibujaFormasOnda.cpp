/*
 * Draws the Transients and Waveform charts. Each clears the chart and returns false, before
 * touching the axes, unless the record it needs has the right class. PreparaEjes then restores the
 * fixed right range and sets automatic left and bottom axes. LineaCanal adds one titled line per
 * present and shown channel, with channels 4 and up on the right axis. A transient plots samples
 * against milliseconds and fits the right axis to the currents; a waveform plots one mean or
 * maximum per record against its index.
 */
#include "DibujaFormasOnda.h"

#include <algorithm>
#include <cmath>

#include "FormasOnda.h"
#include "QtColor.h"
#include "ReglasArmonicos.h"
#include "SeriesGraficos.h"
#include "Translation.h"

namespace lumetra::charts {

using plot::Chart;
using plot::ChartSeries;

namespace {

// Colours are picked by channel modulo 4, so channels 0 and 4 share one and are told apart by axis
// and pen width.
constexpr std::array<TColor, 4> kColoresTransitorio{kAzul, kRojo, kVerde, kNegro};
constexpr std::array<TColor, 4> kColoresForma{kGranate, kNegro, kPlata, kAzul};

ChartSeries* LineaCanal(Chart& chart, const TextosFormasOnda& textos, int canal, TColor color) {
    ChartSeries* s = chart.addSeries(plot::SeriesKind::Line);
    s->setColor(QColorDe(color));
    // The number is 1-based, e.g. canal 4 gives the caption followed by " 5".
    s->setTitle(textos.CadenaCanal + QStringLiteral(" ") + QString::number(canal + 1));
    if (canal >= 4) {
        s->setVerticalAxis(VerticalAxis::Right);
        s->setPenWidth(2);
    }
    return s;
}

void PreparaEjes(Chart& chart) {
    // The fixed range is restored on each draw and is replaced later only when the data give a
    // better one.
    chart.rightAxis().setMinMax(-500, 500);
    plot::AxisStyle& abajo = chart.bottomAxis().editStyle();
    abajo.increment = 1;
    chart.bottomAxis().setAutomatic(true);
    chart.leftAxis().setAutomatic(true);
}

// The range of the lines on one axis; none when they hold no finite value.
std::optional<Limites> RangoDeEje(const Chart& chart, VerticalAxis eje) {
    // The first series with finite extremes seeds the range and later ones widen it, e.g. [-2, 3]
    // and [-5, 1] give [-5, 3]; series with a NaN or infinite extreme are skipped.
    std::optional<Limites> r;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        const ChartSeries* s = chart.series(i);
        if (s->verticalAxis() != eje || !std::isfinite(s->minY()) || !std::isfinite(s->maxY())) continue;
        if (!r) r = Limites{s->minY(), s->maxY()};
        r->minimo = std::min(r->minimo, s->minY());
        r->maximo = std::max(r->maximo, s->maxY());
    }
    return r;
}

}  // namespace

void PreparaGraficoFormaOnda(Chart& chart, bool gradiente) {
    plot::ChartLook& look = chart.editLook();
    look.background = Qt::white;
    look.gradient = gradiente;
    look.gradientTop = QColorDe(kPlata);
    chart.editLegend().visible = false;
    chart.leftAxis().editStyle().title = Traduce("Volts");
    chart.rightAxis().editStyle().title = Traduce("Amps");
    chart.rightAxis().editStyle().visible = true;
    chart.rightAxis().editStyle().gridVisible = false;
    chart.rightAxis().setMinMax(-500, 500);
    chart.bottomAxis().editStyle().labelStyle = plot::LabelStyle::Value;
}

bool DibujaTransitorio(const VentanaGraficos& v, const TextosFormasOnda& textos, Chart& chart, int indice,
                       int muestrasPorSegundo, const FlagsCanal& canales) {
    BorraSeries(chart);
    const ListaRegistros& registros = v.registros.registros;
    // An out-of-range index returns false with the chart already cleared.
    if (indice < 0 || static_cast<std::size_t>(indice) >= registros.size()) return false;
    const auto* t = dynamic_cast<const Transitorio*>(registros[static_cast<std::size_t>(indice)].get());
    if (t == nullptr || t->Clase != 'T') return false;
    PreparaEjes(chart);

    // Sample m is placed at m times the step, so the x axis reads in milliseconds from the first
    // sample.
    const double paso = PasoMuestraMs(muestrasPorSegundo);
    double pico = 0;
    for (int c = 0; c < kNumCanales; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        if (!t->Presente[i] || !canales[i]) continue;
        ChartSeries* s = LineaCanal(chart, textos, c, kColoresTransitorio[i % 4]);
        const std::vector<float>& muestras = t->Muestras[i];
        for (std::size_t m = 0; m < muestras.size(); ++m) {
            s->add(paso * static_cast<double>(m), muestras[m] * kEscalaMuestra);
        }
        // pico ends as the largest absolute current over all current lines, e.g. extremes 40 and
        // -55 give 55.
        if (c >= 4 && s->count() > 0) {
            if (s->maxY() > pico) pico = s->maxY();
            if (std::fabs(s->minY()) > pico) pico = std::fabs(s->minY());
        }
    }
    const std::optional<Limites> tensiones = RangoDeEje(chart, VerticalAxis::Left);
    // With currents, the right range comes from LimitesEjeDerecho. A degenerate result, such as a
    // flat current, falls back to automatic. Without currents the right axis copies the voltage
    // range, and with neither it keeps -500 to 500.
    if (const std::optional<Limites> corrientes = RangoDeEje(chart, VerticalAxis::Right)) {
        const Limites derecho = LimitesEjeDerecho(tensiones, *corrientes, pico);
        if (derecho.maximo > derecho.minimo) {
            chart.rightAxis().setMinMax(derecho.minimo, derecho.maximo);
        } else {
            chart.rightAxis().setAutomatic(true);
        }
    } else if (tensiones) {
        chart.rightAxis().setMinMax(tensiones->minimo, tensiones->maximo);
    }
    chart.editLook().titleLines = {QStringLiteral(" ") + QString::fromStdString(TiempoConMilisegundos(t->Tiempo, v.fechas))};
    return true;
}

bool DibujaWaveform(const VentanaGraficos& v, const TextosFormasOnda& textos, Chart& chart, const FlagsCanal& canales) {
    BorraSeries(chart);
    const ListaRegistros& registros = v.registros.registros;
    // Only the first record is checked as the reference, and its class decides whether anything is
    // drawn.
    const auto* referencia = registros.empty() ? nullptr : dynamic_cast<const Waveform*>(registros.front().get());
    if (referencia == nullptr || referencia->Clase != '7') return false;
    // One choice for the whole chart: every record contributes its mean, or else its maximum.
    const bool medias = FormaUsaMedias(*referencia);
    for (plot::AxisSide lado : {plot::AxisSide::Left, plot::AxisSide::Right, plot::AxisSide::Bottom}) {
        chart.axis(lado).editStyle().visible = true;
    }
    PreparaEjes(chart);
    for (int c = 0; c < kNumCanales; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        if (!referencia->PresenteOnda[i] || !canales[i]) continue;
        ChartSeries* s = LineaCanal(chart, textos, c, kColoresForma[i % 4]);
        for (std::size_t r = 0; r < registros.size(); ++r) {
            // Records of another class are skipped but keep their place, so their index leaves a
            // gap on the x axis.
            const auto* w = registros[r]->Clase == '7' ? dynamic_cast<const Waveform*>(registros[r].get()) : nullptr;
            if (w == nullptr) continue;
            const double y = medias ? w->Medio[i] : w->Maximo[i];
            // Non-finite values are dropped, leaving a gap at that record's index.
            if (std::isfinite(y)) s->add(static_cast<double>(r), y);
        }
    }
    // The currents set their own range.
    chart.rightAxis().setAutomatic(true);
    chart.editLook().titleLines = {QString::fromStdString(TiempoConMilisegundos(referencia->Tiempo, v.fechas))};
    // The legend follows the window's setting here, even though PreparaGraficoFormaOnda hides it.
    chart.editLegend().visible = v.verLeyenda;
    return true;
}

}  // namespace lumetra::charts
