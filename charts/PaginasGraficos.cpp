/*
 * Helpers that give the page charts a common look: a right-hand legend in 7-point type, vertical
 * axes with a fixed range and optional labels, phase names for chart titles and the voltage unit
 * suffix. Each writes straight into the chart's or axis's style.
 */
#include "PaginasGraficos.h"

namespace lumetra::charts {

void PreparaLeyendaPagina(plot::Chart& chart, bool negra, bool visible) {
    plot::LegendStyle& l = chart.editLegend();
    l.alignment = Qt::AlignRight;
    l.font.setPointSize(7);
    l.topPercent = 2;
    l.verticalSpacing = -1;
    const QColor color = negra ? QColor(Qt::black) : QColor(Qt::white);
    l.fontColor = color;
    l.frameColor = color;
    l.symbolPen = negra;
    l.visible = visible;
}

void EjeVerticalPagina(plot::ChartAxis& eje, bool etiquetas, bool rejilla) {
    plot::AxisStyle& s = eje.editStyle();
    s.visible = true;
    s.gridVisible = rejilla;
    // A single space is the title GraficoClickAxis checks to ignore clicks on the axis.
    s.title = QStringLiteral(" ");
    s.labelStyle = etiquetas ? plot::LabelStyle::Value : plot::LabelStyle::None;
    // Automatic scaling is switched off, so the range stays as set.
    eje.setAutomatic(false);
}

void EtiquetasEje(plot::ChartAxis& eje, bool visibles) {
    eje.editStyle().labelStyle = visibles ? plot::LabelStyle::Value : plot::LabelStyle::None;
}

QString NombreFaseGrafico(const VentanaGraficos& v, int indice, bool conTotal) {
    if (conTotal && indice == 3) {
        const QStringList& memo = v.textos.FasesEuroDelta;
        // With five or fewer memo lines, the literal "Total" is used instead.
        return memo.size() > 4 ? memo[4] : QStringLiteral("Total");
    }
    return NombreFase(v.textos, v.cfg, indice, EsConexionDelta(v.cfg));
}

QString UnidadTension(int exponente) {
    // Any exponent other than 3 or 6, zero included, gives volts.
    if (exponente == 3) return QStringLiteral(" (kV)");
    if (exponente == 6) return QStringLiteral(" (MV)");
    return QStringLiteral(" (V)");
}

}  // namespace lumetra::charts
