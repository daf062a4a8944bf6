/*
 * Fills the Statistics page for one channel. The span's dates and the axis titles are written
 * first, and the sample kind is taken from the radio buttons. The channel's samples in the span
 * are gathered and their statistics computed. When there are samples, one yellow bar is added per
 * histogram bin. The results are then formatted into label texts, shown or hidden together, and
 * returned to the caller as well.
 */
#include "DibujaEstadisticas.h"

#include <QLabel>
#include <QRadioButton>

#include "Estadisticas.h"
#include "Translation.h"

namespace lumetra::charts {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct Eleccion {
    ValorMuestra valor = ValorMuestra::Medio;
    QString titulo;
};

// The value kind and the bottom title, from the checked radio button (the last checked of the
// three in their order wins, as each one checked sets both).
Eleccion EleccionDe(const ControlesEstadisticas& c, int canal) {
    Eleccion e;
    // Channels 4 and up take the Amps caption and the rest the Volts one; the checked button's
    // text is appended after the space.
    e.titulo = (canal >= 4 ? c.CadenaAmps : c.CadenaVolts) + QLatin1Char(' ');
    const std::pair<QRadioButton*, ValorMuestra> botones[] = {
        {c.SelMaximo, ValorMuestra::Maximo}, {c.SelMedia, ValorMuestra::Medio}, {c.SelMinimo, ValorMuestra::Minimo}};
    for (const auto& [boton, valor] : botones) {
        if (boton == nullptr || !boton->isChecked()) continue;
        e.titulo += boton->text();
        e.valor = valor;
    }
    return e;
}

TextosEstadisticas Textos(const ResultadoEstadisticas& r, const ControlesEstadisticas& c, int canal) {
    TextosEstadisticas t;
    // With no samples every text stays empty and the caller gets only the false flag.
    t.hayMuestras = r.n > 0;
    if (!t.hayMuestras) return t;
    const std::string& sep = c.formatos.decimalSeparator;
    // The unit after a number, which a language may write apart from the axis title ("В" for "Вольты").
    const QString unidad = canal >= 4 ? TraduceEnContexto("unit after a number", "Amps")
                                      : TraduceEnContexto("unit after a number", "Volts");
    // Max and Min go through the number format settings, while the other four use TextoGeneral
    // with just the decimal separator.
    t.maximo = c.CadenaMax + QStringLiteral(" = ") + Q(FormatoNumero("#.## ", r.max, c.formatos));
    t.minimo = c.CadenaMin + QStringLiteral(" = ") + Q(FormatoNumero("#.## ", r.min, c.formatos));
    t.media = QStringLiteral("\u03bc = ") + Q(TextoGeneral(r.media, 6, 2, sep));
    t.desviacion = QStringLiteral("\u03c3 = ") + Q(TextoGeneral(r.desviacion, 6, 2, sep));
    t.percentil5 = Traduce(" 5% percentile = ") + Q(TextoGeneral(r.p5, 4, 1, sep)) + QLatin1Char(' ') + unidad;
    t.percentil95 = Traduce("95% percentile = ") + Q(TextoGeneral(r.p95, 4, 1, sep)) + QLatin1Char(' ') + unidad;
    // Without a nominal value (a transformer ratio of 0) the bands stay blank.
    if (r.banda85) t.banda85 = QStringLiteral("% [85% - 110%] = ") + Q(TextoGeneral(*r.banda85, 4, 2, sep));
    if (r.banda90) t.banda90 = QStringLiteral("% [90% - 110%] = ") + Q(TextoGeneral(*r.banda90, 4, 2, sep));
    return t;
}

void Escribe(QLabel* label, const QString& texto) {
    if (label != nullptr) label->setText(texto);
}

// The six statistics labels always take the visibility of hayMuestras but get a new text only when
// there are samples. Max and Min are never hidden and are written only with samples, so an empty
// span leaves their previous texts.
void Muestra(const ControlesEstadisticas& c, const TextosEstadisticas& t) {
    const std::pair<QLabel*, const QString*> seis[] = {
        {c.MediaMuestral, &t.media},     {c.DesviacionTipica, &t.desviacion}, {c.Percentil5, &t.percentil5},
        {c.Percentil95, &t.percentil95}, {c.de85a110, &t.banda85},            {c.de90a110, &t.banda90}};
    for (const auto& [label, texto] : seis) {
        if (label == nullptr) continue;
        if (t.hayMuestras) label->setText(*texto);
        label->setVisible(t.hayMuestras);
    }
    if (!t.hayMuestras) return;
    Escribe(c.Maximo, t.maximo);
    Escribe(c.Minimo, t.minimo);
}

// The bar series is added even for an empty histogram, so the chart then holds one series with no
// points.
void AnadeBarras(plot::Chart& chart, const Histograma& h, double min) {
    plot::ChartSeries* barras = chart.addSeries(plot::SeriesKind::Bar);
    barras->setColor(Qt::yellow);
    barras->setShowInLegend(false);
    // A negative first bin marks a histogram with no filled bin; otherwise bins run from primero
    // to ultimo inclusive, placed by h.X from the sample minimum.
    if (h.primero < 0) return;
    for (int b = h.primero; b <= h.ultimo; ++b) {
        barras->add(h.X(b, min), h.contadores[static_cast<std::size_t>(b)], QString(), Qt::yellow);
    }
}

}  // namespace

TextosEstadisticas DibujaEstadisticas(const VentanaGraficos& v, const ControlesEstadisticas& c, plot::Chart& chart,
                                      int canal, TDateTime desde, TDateTime hasta) {
    Escribe(c.LabelFechaInicial, Q(FormatoFecha("c", desde, c.formatos)));
    Escribe(c.LabelFechaFinal, Q(FormatoFecha("c", hasta, c.formatos)));
    chart.editLegend().visible = false;
    chart.bottomAxis().editStyle().increment = 0.001;
    QString izquierda = NombreFase(v.textos, v.cfg, canal, EsConexionDelta(v.cfg));
    // On a configuration of type '1', channel 1 is titled "N" instead of its phase name.
    if (v.cfg.Tipo == '1' && canal == 1) izquierda = QStringLiteral("N");
    chart.leftAxis().editStyle().title = izquierda;
    const Eleccion eleccion = EleccionDe(c, canal);
    chart.bottomAxis().editStyle().title = eleccion.titulo;
    // Clearing before adding keeps a redraw from stacking a second bar series on the first.
    chart.clearSeries();

    std::vector<double> muestras = RecogeMuestras(v.registros, canal, eleccion.valor, v.cfg.Tipo, desde, hasta);
    const ResultadoEstadisticas r = CalculaEstadisticas(muestras, Nominal(v.cfg));
    // The minimum is passed as the origin the bin positions are computed from.
    if (r.n > 0) AnadeBarras(chart, r.histograma, r.min);
    const TextosEstadisticas t = Textos(r, c, canal);
    Muestra(c, t);
    return t;
}

}  // namespace lumetra::charts
