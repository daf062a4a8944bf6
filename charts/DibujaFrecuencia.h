#pragma once
// The charts of the "Frequency/Unbalance" page. Chart 0: the frequency on the left axis and the
// negative-sequence unbalance of voltage and current in percent on the right. Chart 1: the
// sequence components, voltages on the right axis and currents on the left.

#include <string_view>

#include "Chart.h"
#include "ContextoGraficos.h"

class GraficosPanel;
class QCheckBox;

namespace lumetra::charts {

// The page's nine boxes; the routine enables, unchecks and checks them by the kinds the recording holds.
struct ControlesFrecuencia {
    QCheckBox* CheckFrecuencia = nullptr;
    QCheckBox* CheckDesequilibrio = nullptr;
    QCheckBox* CheckDesequilibrioAneg = nullptr;
    QCheckBox* CheckUnbVpos = nullptr;
    QCheckBox* CheckUnbVneg = nullptr;
    QCheckBox* CheckUnbVzero = nullptr;
    QCheckBox* CheckUnbApos = nullptr;
    QCheckBox* CheckUnbAneg = nullptr;
    QCheckBox* CheckUnbAzero = nullptr;
};

// Whether chart 0 (frequency and negative sequence) or chart 1 (sequence components) has a
// ticked box whose kind the recording holds: the chart is then shown.
bool FrecuenciaConDatos(const ContadoresRegistros& c, const ControlesFrecuencia& controles);
bool SecuenciasConDatos(const ContadoresRegistros& c, const ControlesFrecuencia& controles);

// The kinds the page can draw, one code per box in drawing order: the open keeps their values
// side by side (PreparaDesequilibrios).
std::string_view ClasesFrecuencia();

// Band mode of each chart by its ticked boxes; -1 for no bands.
int ModoBandasFrecuencia(bool frecuencia, bool negativa);
int ModoBandasSecuencias(bool tensiones, bool corrientes);

// Draws chart `cual` (0 or 1; any other only clears the chart) of the page for the span. Boxes
// the routine checks by default are not drawn again here: the caller shows the charts they
// concern (FrecuenciaConDatos, SecuenciasConDatos).
void DibujaFrecuencia(const VentanaGraficos& v, ControlesFrecuencia& controles, const GraficosPanel& panel,
                      plot::Chart& chart, int cual, TDateTime desde, TDateTime hasta);

}  // namespace lumetra::charts
