#pragma once
// The cursor read-out of a time chart: a point series titled "Marca" whose one mark lists the
// time of the cursor and the value of each series at that time.

#include <QString>

#include <functional>

#include "Chart.h"

namespace lumetra::charts {

// The title of the read-out series.
inline const QString kTituloLectura = QStringLiteral("Marca");

// Series the read-out leaves out: untitled ones, the read-out itself, event marks and bands, and
// on the Power page the invisible placeholders ("ignorar...").
bool SerieOmitidaEnLectura(const QString& titulo, bool paginaPotencia);

// The read-out text at time x: the time line, then one line per series that has a value at x
// (each series looked up by its own points), lines separated by carriage returns.
QString TextoLectura(const plot::Chart& grafico, double x, const QString& lineaTiempo, bool paginaPotencia,
                     const std::function<QString(double)>& valor);

// Removes every read-out series of the chart.
void QuitaLectura(plot::Chart& grafico);

// Replaces the chart's read-out with one that shows `texto`, a quarter of the span in from the
// side away from the cursor at x.
void PonLectura(plot::Chart& grafico, double x, const QString& texto);

}  // namespace lumetra::charts
