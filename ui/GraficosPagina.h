#pragma once
// The picture of a data window's active page: the charts that Copy puts on the clipboard and
// "Save Chart As" writes to a file.

#include <QList>
#include <QString>

#include "Chart.h"

class TVen1;

// The shown charts of the active page's chart panel, or the page's single chart; none on pages
// without charts.
QList<lumetra::plot::Chart*> GraficosDePagina(TVen1& ventana);

// Writes the charts, in their stacked positions, as one SVG picture; false when the file could
// not be written (nothing is left behind then).
bool GrabaGraficosSvg(const QList<lumetra::plot::Chart*>& graficos, const QString& fichero);
