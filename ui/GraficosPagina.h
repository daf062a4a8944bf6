#pragma once
// The picture of a data window's active page: the charts that Copy puts on the clipboard and
// "Save Chart As" writes to a file.

#include <QByteArray>
#include <QList>
#include <QString>

#include "Chart.h"

class QWidget;
class TVen1;

// The shown charts of the active page's chart panel, or the page's single chart; none on pages
// without charts.
QList<lumetra::plot::Chart*> GraficosDePagina(TVen1& ventana);

// The charts, in their stacked positions, as one SVG picture.
QByteArray SvgDeGraficos(const QList<lumetra::plot::Chart*>& graficos);

// Saves that picture as `fichero` through the program's save, telling the user in a message box
// owned by `padre` why it failed, or what another user did to the file once it stood there; false
// when it failed (an earlier file of that name is then left as it was).
bool GrabaGraficosSvg(QWidget* padre, const QList<lumetra::plot::Chart*>& graficos, const QString& fichero);
