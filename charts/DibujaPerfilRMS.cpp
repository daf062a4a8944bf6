/*
 * Draws one channel of an RMS profile record as up to three stair lines (minimum, maximum,
 * average), each present only when the profile flags it. The chart is cleared and its axes and
 * title reset before any check, and then the channel, index and record kind are validated. Each
 * sample's x value is its offset from the profile's start, shown as minutes and seconds. Axes are
 * fitted automatically unless the given panel marks that slot's side as manual.
 */
#include "DibujaPerfilRMS.h"

#include "AjusteEjes.h"
#include "GraficosPanel.h"
#include "LeyendaGraficos.h"
#include "QtColor.h"
#include "Translation.h"

namespace lumetra::charts {

using plot::Chart;

namespace {

// The left axis carries the values and the grid, while the right axis stays visible without labels
// or grid. Both get a blank title, so a title set later replaces it.
void PreparaEjes(Chart& chart) {
    plot::AxisStyle& izquierdo = chart.leftAxis().editStyle();
    izquierdo.visible = true;
    izquierdo.gridVisible = true;
    izquierdo.title = QStringLiteral(" ");
    izquierdo.labelStyle = plot::LabelStyle::Value;
    chart.leftAxis().setAutomatic(false);
    plot::AxisStyle& derecho = chart.rightAxis().editStyle();
    derecho.visible = true;
    derecho.gridVisible = false;
    derecho.title = QStringLiteral(" ");
    derecho.labelStyle = plot::LabelStyle::None;
    plot::AxisStyle& abajo = chart.bottomAxis().editStyle();
    abajo.title = Traduce("minutes.seconds");
    abajo.dateTimeFormat = QStringLiteral("n:ss");
}

// One stair line of samples `i * intervalo` apart from the profile's start.
void AnyadeSerie(Chart& chart, bool activa, TColor color, const QString& titulo, const std::vector<float>& muestras,
                 TDateTime intervalo) {
    plot::ChartSeries* s = chart.addSeries(plot::SeriesKind::Line);
    s->setActive(activa);
    s->setColor(QColorDe(color));
    s->setTitle(titulo);
    s->setStairs(true);
    s->setXIsDateTime(true);
    // For example, with `intervalo` equal to one second in days (1/86400), sample 90 lands at 1:30
    // under the "n:ss" format.
    for (std::size_t i = 0; i < muestras.size(); ++i) s->add(static_cast<double>(i) * intervalo, muestras[i]);
}

}  // namespace

bool DibujaPerfilRMS(const VentanaGraficos& v, Chart& chart, int canal, int indice, bool leyenda,
                     const GraficosPanel* panel) {
    // Because clearing happens first, a rejected channel or index still returns false with an
    // empty, untitled chart.
    BorraSeries(chart);
    PreparaLeyendaGrafico(chart, leyenda, v.verLeyenda);
    PreparaEjes(chart);
    chart.editLook().titleLines.clear();
    const ListaRegistros& registros = v.registros.registros;
    // The channel bound also protects the later `ManualDer[canal]` and `ManualIzq[canal]` lookups.
    if (canal < 0 || canal >= kNumCanales || indice < 0 || static_cast<std::size_t>(indice) >= registros.size()) {
        return false;
    }
    const auto* perfil = dynamic_cast<const PerfilRMS*>(registros[static_cast<std::size_t>(indice)].get());
    if (perfil == nullptr || perfil->Clase != 'R') return false;

    chart.editLook().titleLines = {QStringLiteral(" ") + QString::fromStdString(FormatDateTime(" c ", perfil->Tiempo, v.fechas))};
    // Every channel reads " (V)", the currents too: the profiles were always titled so.
    chart.leftAxis().editStyle().title =
        NombreFase(v.textos, v.cfg, canal, canal < 4 && EsConexionDelta(v.cfg)) + QStringLiteral(" (V)");
    const std::size_t c = static_cast<std::size_t>(canal);
    // A channel the profile did not record leaves a titled chart with no series, and the function
    // still returns true.
    if (perfil->Canal[c]) {
        const FilaColores& colores = v.colores.filas[ColorEventProf];
        if (perfil->HayMin) {
            AnyadeSerie(chart, v.series.VerMinimo, colores[ColorMin], v.series.CadenaMin, perfil->SerieMin[c],
                        perfil->Intervalo);
        }
        if (perfil->HayMax) {
            AnyadeSerie(chart, v.series.VerMaximo, colores[ColorMax], v.series.CadenaMax, perfil->SerieMax[c],
                        perfil->Intervalo);
        }
        if (perfil->HayMedia) {
            AnyadeSerie(chart, v.series.VerMedia, colores[ColorAvg], v.series.CadenaAvg, perfil->SerieMedia[c],
                        perfil->Intervalo);
        }
    }
    // With no panel, both axes are scaled automatically.
    const bool manualDer = panel != nullptr && panel->ManualDer[canal];
    const bool manualIzq = panel != nullptr && panel->ManualIzq[canal];
    AjustaEjes(chart, !manualDer, !manualIzq, kMaximoAutomatico, kMinimoAutomatico, panel, canal);
    return true;
}

}  // namespace lumetra::charts
