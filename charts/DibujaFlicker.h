#pragma once
// The charts of the "Flicker" page: one per channel 0-3, the flicker severities of the span as
// stair lines, one value per record.

#include "Chart.h"
#include "ContextoGraficos.h"

class GraficosPanel;
class QCheckBox;

namespace lumetra::charts {

struct ControlesFlicker {
    QCheckBox* CheckPst = nullptr;
    QCheckBox* CheckPlt = nullptr;
    QCheckBox* CheckPst1min = nullptr;
    QCheckBox* CheckPF5 = nullptr;
};

// Draws chart `indice` (slot and channel, 0-3) of the Flicker panel for the span.
void DibujaFlicker(const VentanaGraficos& v, ControlesFlicker& controles, const GraficosPanel& panel,
                   plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda);

}  // namespace lumetra::charts
