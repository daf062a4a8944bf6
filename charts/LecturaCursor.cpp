/*
 * Builds the cursor read-out of a time chart and puts it on the chart. TextoLectura walks the
 * chart's series and skips those SerieOmitidaEnLectura names. For each remaining series with a
 * point at the cursor time, it appends one line. PonLectura then replaces any read-out series with
 * a new point series carrying that text as its label mark, so after it a chart holds one read-out.
 */
#include "LecturaCursor.h"

#include "ZoomArrastre.h"

namespace lumetra::charts {

bool SerieOmitidaEnLectura(const QString& titulo, bool paginaPotencia) {
    static const QString omitidas[] = {kTituloLectura, QStringLiteral("Dip"), QStringLiteral("Swell"),
                                       QStringLiteral("Trans"), QStringLiteral("VRT_Cross"),
                                       QStringLiteral("VRT_DiagCross")};
    // Untitled series are always left out.
    if (titulo.isEmpty()) return true;
    for (const QString& t : omitidas) {
        if (titulo == t) return true;
    }
    // The "ignorar" prefix is skipped only on the Power page; on other pages such series are
    // listed.
    return paginaPotencia && titulo.startsWith(QStringLiteral("ignorar"));
}

QString TextoLectura(const plot::Chart& grafico, double x, const QString& lineaTiempo, bool paginaPotencia,
                     const std::function<QString(double)>& valor) {
    QString texto = lineaTiempo;
    for (int i = 0; i < grafico.seriesCount(); ++i) {
        const plot::ChartSeries* s = grafico.series(i);
        if (SerieOmitidaEnLectura(s->title(), paginaPotencia)) continue;
        const bool escalera = s->kind() == plot::SeriesKind::Line && s->stairs();
        // Stair lines are looked up as steps; a negative index means no value at x, and the series
        // adds no line.
        const int indice = IndiceEnX(s->xValues(), x, escalera);
        if (indice < 0) continue;
        texto += QLatin1Char('\r') + s->title() + QLatin1Char(' ') + valor(s->y(indice));
    }
    return texto;
}

void QuitaLectura(plot::Chart& grafico) {
    // Walks backwards so that removing a series does not shift the indices still to be visited.
    for (int i = grafico.seriesCount() - 1; i >= 0; --i) {
        if (grafico.series(i)->title() == kTituloLectura) grafico.removeSeries(grafico.series(i));
    }
}

void PonLectura(plot::Chart& grafico, double x, const QString& texto) {
    QuitaLectura(grafico);
    plot::ChartSeries* lectura = grafico.addSeries(plot::SeriesKind::Point);
    lectura->setShowInLegend(false);
    lectura->setXIsDateTime(true);
    plot::MarksLook marcas = lectura->marks();
    marcas.visible = true;
    marcas.style = plot::MarkStyle::Label;
    marcas.background = Qt::white;
    marcas.font.setPointSize(7);
    marcas.clipped = false;
    lectura->setMarks(marcas);
    lectura->setPointerVisible(false);
    lectura->setTitle(kTituloLectura);
    const plot::ChartAxis& abajo = grafico.axis(plot::AxisSide::Bottom);
    // The label point sits at the bottom of the left axis, at the x PosicionLectura derives from
    // the bottom axis range and the cursor. Unclipped marks may extend past the plot.
    lectura->add(PosicionLectura(abajo.minimum(), abajo.maximum(), x), grafico.axis(plot::AxisSide::Left).minimum(),
                 texto);
}

}  // namespace lumetra::charts
