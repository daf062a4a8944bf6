/*
 * Adds the series of the time charts to a plot::Chart. These are min, max and average stair lines
 * from Medida records, measurement windows or ready value series, point markers for dips, swells,
 * VRT and transients, and shaded interruption bands with duration labels. Lines built from windows
 * or value series reuse the time vector of an existing line with equal times, so a chart keeps one
 * copy. Functions taking a ListaRegistros by value free each record as they pass it.
 * AnyadeSerieTransitorios needs the value lines already added, and AnyadeBandasEventos needs the
 * axes already ranged. BorraSeries returns the bottom axis to automatic.
 */
#include "SeriesGraficos.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "Agregacion.h"
#include "Duraciones.h"
#include "EjesGraficos.h"
#include "QtColor.h"

namespace lumetra::charts {

using plot::ChartSeries;
using plot::MarksLook;
using plot::PointerStyle;
using plot::SeriesKind;

namespace {

// The record as a T, or null: the kind code decides, as it does everywhere in the model, which
// spares a dynamic_cast per plotted point.
template <class T>
const T* ComoClase(const std::unique_ptr<BaseEvent>& r) {
    // A null pointer, or a record of another kind, gives null.
    return r != nullptr && EsDeClase<T>(r->Clase) ? static_cast<const T*>(r.get()) : nullptr;
}

// Stairs hold each value until the next point's time, which suits values measured over a window.
ChartSeries* NuevaEscalera(Chart& chart, TColor color, VerticalAxis eje, const QString& titulo, bool activa) {
    ChartSeries* s = chart.addSeries(SeriesKind::Line);
    s->setXIsDateTime(true);
    s->setColor(QColorDe(color));
    s->setVerticalAxis(eje);
    s->setTitle(titulo);
    s->setActive(activa);
    s->setStairs(true);
    return s;
}

enum class Valor { Minimo, Maximo, Medio };

float ValorDe(const Medida& m, int c, Valor v) {
    return v == Valor::Minimo ? m.Minimo[c] : v == Valor::Maximo ? m.Maximo[c] : m.Medio[c];
}
float ValorDe(const VentanaMedida& w, Valor v) {
    return v == Valor::Minimo ? w.minimo : v == Valor::Maximo ? w.maximo : w.medio;
}

// Times must match exactly and in order; a NaN time never matches, since NaN is never equal to
// itself.
bool MismosTiempos(const std::vector<double>& tiempos, const SerieMedida& serie) {
    if (tiempos.size() != serie.size()) return false;
    for (std::size_t i = 0; i < serie.size(); ++i) {
        if (!(tiempos[i] == serie[i].tiempo)) return false;
    }
    return true;
}

// The vector of times a line of the chart already shares where `iguales` finds it the same (the
// kinds of a recording are mostly written together); null where none is.
template <class Iguales>
std::shared_ptr<const std::vector<double>> TiemposDeOtraLinea(const Chart& chart, Iguales iguales) {
    // The first line whose shared vector passes the test wins; lines without a shared vector are
    // skipped.
    for (int i = 0; i < chart.seriesCount(); ++i) {
        const auto& compartidos = chart.series(i)->sharedXValues();
        if (compartidos != nullptr && iguales(*compartidos)) return compartidos;
    }
    return nullptr;
}

// The opening times of the windows, which the lines of their values share: the vector of another
// line of the same times, or a new one. One of their values, a vector of each line's own.
std::shared_ptr<const std::vector<double>> Tiempos(const Chart& chart, const SerieMedida& serie) {
    auto otra = TiemposDeOtraLinea(chart, [&serie](const std::vector<double>& t) { return MismosTiempos(t, serie); });
    if (otra != nullptr) return otra;
    auto t = std::make_shared<std::vector<double>>(serie.size());
    for (std::size_t i = 0; i < serie.size(); ++i) (*t)[i] = serie[i].tiempo;
    return t;
}
// Kept as the floats they are: a line holds them in half the memory of doubles.
std::vector<float> Valores(const SerieMedida& serie, Valor v) {
    std::vector<float> valores(serie.size());
    for (std::size_t i = 0; i < serie.size(); ++i) valores[i] = ValorDe(serie[i], v);
    return valores;
}

// One line's look: colour, title suffix, whether it starts shown, and which of the three values it
// plots.
struct LineaMedida {
    TColor color;
    QString sufijo;
    bool activa;
    Valor valor;
};

// Colour 0 is the minimum, 1 the maximum and 2 the average. The single-line variants below both
// take colour 1.
std::vector<LineaMedida> LineasMinMaxMed(const OpcionesSeries& o, const FilaColores& colores) {
    return {{colores[0], o.CadenaMin, o.VerMinimo, Valor::Minimo},
            {colores[1], o.CadenaMax, o.VerMaximo, Valor::Maximo},
            {colores[2], o.CadenaAvg, o.VerMedia, Valor::Medio}};
}
std::vector<LineaMedida> LineaMax(const OpcionesSeries& o, const FilaColores& colores) {
    return {{colores[1], o.CadenaMax, o.VerMaximo, Valor::Maximo}};
}
std::vector<LineaMedida> LineaMed(const OpcionesSeries& o, const FilaColores& colores) {
    return {{colores[1], o.CadenaAvg, o.VerMedia, Valor::Medio}};
}

std::vector<ChartSeries*> NuevasLineas(Chart& chart, const std::vector<LineaMedida>& lineas, VerticalAxis eje,
                                       const QString& titulo, bool enLeyenda) {
    std::vector<ChartSeries*> series;
    for (const LineaMedida& l : lineas) {
        // A title "V1" and a suffix "Max" give the line title "V1 Max".
        ChartSeries* s = NuevaEscalera(chart, l.color, eje, titulo + ' ' + l.sufijo, l.activa);
        s->setShowInLegend(enLeyenda);
        series.push_back(s);
    }
    return series;
}

// Stair lines of Medida records, one per entry of `lineas`; the records are freed as they go.
void AnyadeLineasMedida(Chart& chart, const std::vector<LineaMedida>& lineas, ListaRegistros lista, int canal,
                        VerticalAxis eje, const QString& titulo, bool enLeyenda) {
    // An invalid channel adds no lines at all.
    if (canal < 0 || canal >= kNumCanales) return;
    const std::vector<ChartSeries*> series = NuevasLineas(chart, lineas, eje, titulo, enLeyenda);
    std::vector<double> tiempos;
    std::vector<std::vector<float>> valores(lineas.size());
    tiempos.reserve(lista.size());
    for (std::vector<float>& v : valores) v.reserve(lista.size());
    // Records of other kinds are skipped, so the times and every value vector grow together and
    // keep equal lengths.
    for (std::unique_ptr<BaseEvent>& r : lista) {
        const auto* m = ComoClase<Medida>(r);
        if (m != nullptr) {
            tiempos.push_back(m->Tiempo);
            for (std::size_t i = 0; i < lineas.size(); ++i) valores[i].push_back(ValorDe(*m, canal, lineas[i].valor));
        }
        // Freeing each record once read keeps the list and the lines' copies of its values from
        // both being held in full.
        r.reset();
    }
    // One time vector for all lines of this call; unlike the window lines, it is not matched
    // against other lines of the chart.
    const auto compartidos = std::make_shared<const std::vector<double>>(std::move(tiempos));
    for (std::size_t i = 0; i < lineas.size(); ++i) series[i]->addPoints(compartidos, std::move(valores[i]));
}

void AnyadeLineasVentanas(Chart& chart, const std::vector<LineaMedida>& lineas, const SerieMedida& serie,
                          VerticalAxis eje, const QString& titulo, bool enLeyenda) {
    const std::vector<ChartSeries*> series = NuevasLineas(chart, lineas, eje, titulo, enLeyenda);
    const auto tiempos = Tiempos(chart, serie);
    for (std::size_t k = 0; k < lineas.size(); ++k) series[k]->addPoints(tiempos, Valores(serie, lineas[k].valor));
}

// One stair line that takes over the times and values of `serie` (the times of another line of the
// chart where they are the same).
void AnyadeLineaValores(Chart& chart, const LineaMedida& linea, SerieValores serie, VerticalAxis eje,
                        const QString& titulo) {
    // The line is created even without times, so it still appears in the legend with no points.
    ChartSeries* s = NuevasLineas(chart, {linea}, eje, titulo, true).front();
    if (serie.tiempos == nullptr) return;
    auto tiempos = TiemposDeOtraLinea(chart, [&serie](const std::vector<double>& t) {
        // Comparing addresses first spares an element-by-element comparison when the two vectors
        // are the same object.
        return &t == serie.tiempos.get() || t == *serie.tiempos;
    });
    s->addPoints(tiempos != nullptr ? std::move(tiempos) : std::move(serie.tiempos), std::move(serie.valores));
}

ChartSeries* NuevosMarcadores(Chart& chart, TColor color, PointerStyle puntero, const QString& titulo, bool activa,
                              bool marcas) {
    // Point markers never appear in the legend; with `marcas` off, both the value labels and the
    // pointers are hidden.
    ChartSeries* s = chart.addSeries(SeriesKind::Point);
    s->setActive(activa);
    s->setXIsDateTime(true);
    s->setColor(QColorDe(color));
    MarksLook look = s->marks();
    look.visible = marcas;
    look.style = plot::MarkStyle::Value;
    look.background = Qt::white;
    look.arrowLength = 4;
    s->setMarks(look);
    s->setPointerStyle(puntero);
    s->setPointerVisible(marcas);
    s->setTitle(titulo);
    s->setShowInLegend(false);
    return s;
}

// The lowest value of the series that hold points; NaN when none does.
double MinimoDeSeries(const Chart& chart) {
    double minimo = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < chart.seriesCount(); ++i) {
        const ChartSeries* s = chart.series(i);
        // Series without points, or whose minimum is NaN, take no part.
        if (s->count() == 0 || std::isnan(s->minY())) continue;
        if (std::isnan(minimo) || s->minY() < minimo) minimo = s->minY();
    }
    return minimo;
}

}  // namespace

void AnyadeSeriesMinMaxMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, ListaRegistros lista,
                           int canal, VerticalAxis eje, const QString& titulo) {
    // Lines are left out of the legend when the title is kTituloIgnorar.
    AnyadeLineasMedida(chart, LineasMinMaxMed(o, colores), std::move(lista), canal, eje, titulo,
                       titulo != kTituloIgnorar);
}

void AnyadeSerieMax(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, ListaRegistros lista, int canal,
                    VerticalAxis eje, const QString& titulo) {
    AnyadeLineasMedida(chart, LineaMax(o, colores), std::move(lista), canal, eje, titulo, true);
}

void AnyadeSerieMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, ListaRegistros lista, int canal,
                    VerticalAxis eje, const QString& titulo) {
    AnyadeLineasMedida(chart, LineaMed(o, colores), std::move(lista), canal, eje, titulo, true);
}

void AnyadeSeriesMinMaxMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, const SerieMedida& serie,
                           VerticalAxis eje, const QString& titulo) {
    AnyadeLineasVentanas(chart, LineasMinMaxMed(o, colores), serie, eje, titulo, titulo != kTituloIgnorar);
}

void AnyadeSerieMax(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, const SerieMedida& serie,
                    VerticalAxis eje, const QString& titulo) {
    AnyadeLineasVentanas(chart, LineaMax(o, colores), serie, eje, titulo, true);
}

void AnyadeSerieMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, const SerieMedida& serie,
                    VerticalAxis eje, const QString& titulo) {
    AnyadeLineasVentanas(chart, LineaMed(o, colores), serie, eje, titulo, true);
}

void AnyadeSerieMax(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, SerieValores serie,
                    VerticalAxis eje, const QString& titulo) {
    AnyadeLineaValores(chart, LineaMax(o, colores).front(), std::move(serie), eje, titulo);
}

void AnyadeSerieMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, SerieValores serie,
                    VerticalAxis eje, const QString& titulo) {
    AnyadeLineaValores(chart, LineaMed(o, colores).front(), std::move(serie), eje, titulo);
}

void AnyadeSeriesDesequilibrio(const OpcionesSeries& o, Chart& chart, const FilaColores& colores,
                               const SerieMedida& serie, VerticalAxis eje, const QString& titulo) {
    // The same three lines as AnyadeSeriesMinMaxMed from windows, but always shown in the legend.
    ChartSeries* minimo = NuevaEscalera(chart, colores[0], eje, titulo + ' ' + o.CadenaMin, o.VerMinimo);
    ChartSeries* maximo = NuevaEscalera(chart, colores[1], eje, titulo + ' ' + o.CadenaMax, o.VerMaximo);
    ChartSeries* medio = NuevaEscalera(chart, colores[2], eje, titulo + ' ' + o.CadenaAvg, o.VerMedia);
    const std::pair<ChartSeries*, Valor> lineas[] = {
        {minimo, Valor::Minimo}, {maximo, Valor::Maximo}, {medio, Valor::Medio}};
    const auto tiempos = Tiempos(chart, serie);
    for (const auto& [linea, valor] : lineas) linea->addPoints(tiempos, Valores(serie, valor));
}

void AnyadeSerieFlicker(Chart& chart, TColor color, SeriePst serie, VerticalAxis eje, const QString& titulo) {
    ChartSeries* s = NuevaEscalera(chart, color, eje, titulo, true);
    // The Pst times move into a new shared vector, without matching other lines.
    s->addPoints(std::make_shared<const std::vector<double>>(std::move(serie.tiempos)), std::move(serie.valores));
}

void AnyadeSeriesDipSwell(const OpcionesSeries& o, Chart& chart, TColor colorDip, TColor colorSwell,
                          ListaRegistros lista, bool marcas) {
    ChartSeries* dips =
        NuevosMarcadores(chart, colorDip, PointerStyle::DownTriangle, QStringLiteral("Dip"), o.VerEventos, marcas);
    ChartSeries* swells =
        NuevosMarcadores(chart, colorSwell, PointerStyle::Triangle, QStringLiteral("Swell"), o.VerEventos, marcas);
    for (std::unique_ptr<BaseEvent>& r : lista) {
        // A Dip record of kind 'P' is drawn as a swell, any other as a dip; records of other kinds
        // are freed without being drawn.
        if (const auto* d = ComoClase<Dip>(r)) (d->Clase == 'P' ? swells : dips)->add(d->Tiempo, d->Valor);
        r.reset();
    }
}

void AnyadeSeriesVRT(const OpcionesSeries& o, Chart& chart, TColor color1, TColor color2, ListaRegistros lista) {
    ChartSeries* cruces =
        NuevosMarcadores(chart, color1, PointerStyle::Cross, QStringLiteral("VRT_Cross"), o.VerEventos, false);
    NuevosMarcadores(chart, color2, PointerStyle::DiagonalCross, QStringLiteral("VRT_DiagCross"), o.VerEventos, false);
    // Only the cross series has its pointer forced visible and receives points.
    cruces->setPointerVisible(true);
    for (std::unique_ptr<BaseEvent>& r : lista) {
        if (const auto* v = ComoClase<VRT>(r)) cruces->add(v->Tiempo, v->Valor);
        r.reset();
    }
}

void AnyadeSerieTransitorios(const OpcionesSeries& o, Chart& chart, ListaRegistros lista) {
    // Read before the marker series is added, so the height comes only from lines already in the
    // chart.
    const double y = MinimoDeSeries(chart);
    ChartSeries* s = NuevosMarcadores(chart, 0x000000, PointerStyle::Diamond, QStringLiteral("Trans"),
                                      o.EventosMarcado, false);
    s->setPointerVisible(true);
    s->setPointerBrush(Qt::blue);
    s->setColor(Qt::blue);
    // With nothing plotted there is no height to stand on: the markers would set the axis alone.
    if (std::isnan(y)) return;
    for (std::unique_ptr<BaseEvent>& r : lista) {
        // Every record of the list is marked, whatever its kind, at the lowest plotted value.
        s->add(r->Tiempo, y);
        r.reset();
    }
}

void AnyadeBandasEventos(Chart& chart, ListaRegistros lista, int modo, const DateTimeFormatSettings& ajustes) {
    double arriba = 0, abajo = 0;
    // Mode 0 uses the left axis, 2 copies it to the right axis, and 1 copies the right axis to the
    // left. Any other mode leaves both bounds at 0, giving bands of no height.
    if (modo == 0 || modo == 2) {
        arriba = chart.leftAxis().maximum();
        abajo = chart.leftAxis().minimum();
        if (modo == 2) chart.rightAxis().setMinMax(abajo, arriba);
    } else if (modo == 1) {
        arriba = chart.rightAxis().maximum();
        abajo = chart.rightAxis().minimum();
        chart.leftAxis().setMinMax(abajo, arriba);
    }
    // A time chart's window cuts the bands of the events that reach beyond it, and shows the label
    // of a band only when the band's middle lies inside it.
    const plot::ChartAxis& tiempo = chart.bottomAxis();
    const bool recorta = !tiempo.isAutomatic();
    const auto dentro = [&](double x) { return !recorta || (x >= tiempo.minimum() && x <= tiempo.maximum()); };
    for (const std::unique_ptr<BaseEvent>& r : lista) {
        const auto* corte = ComoClase<Interrupcion>(r);
        if (corte == nullptr) continue;
        // Ordering the two ends keeps a band with a negative duration the right way round.
        double x0 = std::min(corte->Tiempo, corte->Tiempo + corte->Duracion);
        double x1 = std::max(corte->Tiempo, corte->Tiempo + corte->Duracion);
        if (recorta) {
            // Bands wholly outside the window are dropped; the others are clipped to it.
            if (x1 < tiempo.minimum() || x0 > tiempo.maximum()) continue;
            x0 = std::max(x0, tiempo.minimum());
            x1 = std::min(x1, tiempo.maximum());
        }
        ChartSeries* banda = chart.addSeries(SeriesKind::Shape);
        banda->setShowInLegend(false);
        banda->setXIsDateTime(true);
        // Kind 'I' is shaded grey; other interruption kinds are white.
        banda->setColor(corte->Clase == 'I' ? QColor(0xc0, 0xc0, 0xc0) : QColor(Qt::white));
        banda->setRectangle(x0, abajo, x1, arriba);
    }
    ChartSeries* etiquetas = chart.addSeries(SeriesKind::Point);
    etiquetas->setXIsDateTime(true);
    etiquetas->setPointerVisible(false);
    MarksLook look = etiquetas->marks();
    look.visible = true;
    look.style = plot::MarkStyle::Label;
    look.background = Qt::white;
    etiquetas->setMarks(look);
    etiquetas->setShowInLegend(false);
    etiquetas->setVerticalAxis(modo == 2 ? VerticalAxis::Right : VerticalAxis::Left);
    // Read from the catalogue where a band is labelled: most windows have none.
    std::optional<PatronesBanda> patrones;
    for (std::unique_ptr<BaseEvent>& r : lista) {
        const auto* corte = ComoClase<Interrupcion>(r);
        // The label sits at the middle of the unclipped band, so a clipped band is labelled only
        // when its true middle lies inside the window.
        if (corte != nullptr && dentro(corte->Tiempo + corte->Duracion * 0.5)) {
            // The patterns are built once, at the first labelled band.
            if (!patrones) {
                patrones = PatronesBanda{PatronDuracion(Duracion::MinutosSegundos), PatronDuracion(Duracion::HorasMinutosSegundos),
                                         PatronDuracion(Duracion::DiasHorasMinutosSegundos)};
            }
            const EtiquetaBanda e = EtiquetaDuracion(corte->Duracion, arriba, abajo, *patrones, ajustes);
            etiquetas->add(corte->Tiempo + corte->Duracion * 0.5, e.y, QString::fromStdString(e.texto));
        }
        // Records are freed only in this second loop, since the first one still needed them.
        r.reset();
    }
}

void BorraSeries(Chart& chart) {
    // Series are cleared before the axis goes back to automatic.
    chart.clearSeries();
    // The time charts fix the bottom axis to their window; any other picture drawn into the same
    // chart (the histogram view of a harmonics chart, a report cell) follows its points again.
    chart.bottomAxis().setAutomatic(true);
}

}  // namespace lumetra::charts
