#pragma once
// The charts of the "Voltage and Amps" page: one per channel, the RMS trend of the kind chosen
// with the page's radio buttons, the crest factor on the right axis, markers of dips, swells,
// rapid voltage changes and transients, and bands of interruptions.

#include "Chart.h"
#include "ContextoGraficos.h"

class GraficosPanel;
class QCheckBox;
class QRadioButton;

namespace lumetra::charts {

// The page's controls that choose what is drawn; the routine also enables and checks them.
struct ControlesTension {
    QRadioButton* RadioButtonPeriodoNormal = nullptr;
    QRadioButton* RadioButtonMedioCiclo = nullptr;
    QRadioButton* RadioButtonPico = nullptr;
    QRadioButton* RadioButtonDC = nullptr;
    QRadioButton* RadioButtonFund = nullptr;
    QCheckBox* CheckFactorCresta = nullptr;
};

// Draws chart `indice` (slot and channel, 0-7) of the Voltage and Amps panel `panel` for the span
// from `desde` to `hasta`; `leyenda` marks the chart that shows the legend.
void DibujaTension(const VentanaGraficos& v, ControlesTension& controles, const GraficosPanel& panel,
                   plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda);

}  // namespace lumetra::charts
