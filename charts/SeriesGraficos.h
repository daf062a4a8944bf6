#pragma once
// The series of the trend charts: stair lines of minimum, maximum and average, marker points for
// dips, swells, rapid voltage changes and transients, and shaded bands for interruptions. Each
// routine takes a list of short-lived records (from the aggregation), plots it and frees it.

#include <QString>

#include <array>

#include "AgregacionConjunta.h"
#include "Chart.h"
#include "DateTimeFormat.h"
#include "Records.h"
#include "TraceColours.h"

namespace lumetra::charts {

// What the series take of their data window and main window: the show flags of the window, the
// main window's Events box (transient markers follow it) and the captions of the string table.
struct OpcionesSeries {
    bool VerMinimo = true;
    bool VerMaximo = true;
    bool VerMedia = true;
    bool VerEventos = true;
    bool EventosMarcado = true;
    QString CadenaMin = QStringLiteral("Min");
    QString CadenaMax = QStringLiteral("Max");
    QString CadenaAvg = QStringLiteral("Avg");
};

using FilaColores = std::array<TColor, 3>;  // minimum, maximum, average
using plot::Chart;
using plot::VerticalAxis;

// Three stair lines: minimum, maximum and average of `canal` of a list of Medida records. The
// title "ignorar" keeps all three out of the legend.
void AnyadeSeriesMinMaxMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, ListaRegistros lista,
                           int canal, VerticalAxis eje, const QString& titulo);
void AnyadeSerieMax(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, ListaRegistros lista, int canal,
                    VerticalAxis eje, const QString& titulo);
// The average line, drawn in the row's maximum colour.
void AnyadeSerieMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, ListaRegistros lista, int canal,
                    VerticalAxis eje, const QString& titulo);
// The same lines from windows aggregated as plain values (AgregaSeriesConjuntas).
void AnyadeSeriesMinMaxMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, const SerieMedida& serie,
                           VerticalAxis eje, const QString& titulo);
void AnyadeSerieMax(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, const SerieMedida& serie,
                    VerticalAxis eje, const QString& titulo);
void AnyadeSerieMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, const SerieMedida& serie,
                    VerticalAxis eje, const QString& titulo);
// The same line from values aggregated with their times (AgregaValoresEnergia): the line takes
// over their memory.
void AnyadeSerieMax(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, SerieValores serie,
                    VerticalAxis eje, const QString& titulo);
void AnyadeSerieMed(const OpcionesSeries& o, Chart& chart, const FilaColores& colores, SerieValores serie,
                    VerticalAxis eje, const QString& titulo);
void AnyadeSeriesDesequilibrio(const OpcionesSeries& o, Chart& chart, const FilaColores& colores,
                               const SerieMedida& serie, VerticalAxis eje, const QString& titulo);
// A stair line that takes over the times and values of `serie`.
void AnyadeSerieFlicker(Chart& chart, TColor color, SeriePst serie, VerticalAxis eje, const QString& titulo);
// "Dip" and "Swell" markers; `marcas` shows the pointers and their value marks.
void AnyadeSeriesDipSwell(const OpcionesSeries& o, Chart& chart, TColor colorDip, TColor colorSwell,
                          ListaRegistros lista, bool marcas);
void AnyadeSeriesVRT(const OpcionesSeries& o, Chart& chart, TColor color1, TColor color2, ListaRegistros lista);
// "Trans" markers on the lowest value already plotted; none when no series holds a point yet.
void AnyadeSerieTransitorios(const OpcionesSeries& o, Chart& chart, ListaRegistros lista);
// Band mode: 0 bands from the left axis; 1 from the right axis, which the left axis then takes;
// 2 from the left axis, which the right axis then takes.
// The duration labels are written with the date-time settings `ajustes`.
void AnyadeBandasEventos(Chart& chart, ListaRegistros lista, int modo, const DateTimeFormatSettings& ajustes = {});
// Frees every series of the chart, the last first; the bottom axis follows the points again.
void BorraSeries(Chart& chart);

inline const QString kTituloIgnorar = QStringLiteral("ignorar");

}  // namespace lumetra::charts
