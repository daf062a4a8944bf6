#pragma once
// The legend of the time charts: on the right, small type; black on the chart that carries the
// page's legend, white (present but blank) on the others, so that every chart keeps the same
// plot width.

#include "Chart.h"

namespace lumetra::charts {

inline void PreparaLeyendaGrafico(plot::Chart& chart, bool leyenda, bool visible) {
    plot::LegendStyle& l = chart.editLegend();
    l.alignment = Qt::AlignRight;
    l.font.setPointSize(7);
    const QColor color = leyenda ? QColor(Qt::black) : QColor(Qt::white);
    l.fontColor = color;
    l.frameColor = color;
    l.symbolPen = leyenda;
    l.visible = visible;
}

}  // namespace lumetra::charts
