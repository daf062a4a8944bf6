#pragma once
// The charts of the "Power" page: one per phase (0-2) and the total (3), with active, reactive
// and apparent power on the left axis and distortion power and the three factors on the right.

#include <QString>

#include "Chart.h"
#include "ContextoGraficos.h"

class GraficosPanel;
class QAction;
class QCheckBox;

namespace lumetra::charts {

struct ControlesPotencia {
    QCheckBox* CheckPActiva = nullptr;
    QCheckBox* CheckPReactiva = nullptr;
    QCheckBox* CheckPAparente = nullptr;
    QCheckBox* CheckDPower = nullptr;
    QCheckBox* CheckFactorPotencia = nullptr;
    QCheckBox* CheckDFactorPotencia = nullptr;
    QCheckBox* CheckCosenoPhi = nullptr;
    // The main window's Vertical Scale items; none when the chart is drawn for a report.
    QAction* LeftAxisVerticalScale = nullptr;
    QAction* RightAxisVerticalScale = nullptr;
};

// Band mode by the sides that have a ticked quantity; -1 for no bands.
int ModoBandasPotencia(bool izquierda, bool derecha);

// Draws chart `indice` (0-3: slot and value index) of the Power panel for the span.
void DibujaPotencia(const VentanaGraficos& v, ControlesPotencia& controles, const GraficosPanel& panel,
                    plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda);

}  // namespace lumetra::charts
