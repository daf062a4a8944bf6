#pragma once
// The charts of the "Mains Signaling" page: one per channel 0-3, the two signalling voltages
// (3-second values) on the left axis and the two signalling levels in percent on the right, with
// transient markers and interruption bands.

#include "Chart.h"
#include "ContextoGraficos.h"

class GraficosPanel;
class QCheckBox;

namespace lumetra::charts {

struct ControlesMains {
    QCheckBox* CheckMains1V = nullptr;
    QCheckBox* CheckMains2V = nullptr;
    QCheckBox* CheckMains1 = nullptr;
    QCheckBox* CheckMains2 = nullptr;
};

// Band mode by the ticked voltage and percent boxes; -1 for no bands.
int ModoBandasMains(bool tensiones, bool porcentajes);

// Draws chart `indice` (slot and channel, 0-3) of the Mains Signaling panel for the span.
void DibujaMainsSignaling(const VentanaGraficos& v, ControlesMains& controles, const GraficosPanel& panel,
                          plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda);

}  // namespace lumetra::charts
