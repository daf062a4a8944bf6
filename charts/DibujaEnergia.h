#pragma once
// The charts of the "Energy" page: one per phase (0-2) and the total (3), with the active,
// reactive and apparent energy either consumed in each interval of a length the user types or
// as the aggregated counters of each display interval.

#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "Chart.h"
#include "Agregacion.h"
#include "ContextoGraficos.h"

class GraficosPanel;
class QAction;
class QCheckBox;
class QLineEdit;

namespace lumetra::charts {

struct ControlesEnergia {
    QCheckBox* CheckEActiva = nullptr;
    QCheckBox* CheckEReactiva = nullptr;
    QCheckBox* CheckEAparente = nullptr;
    QCheckBox* CheckAcum = nullptr;
    QLineEdit* MinAgregarE = nullptr;
    QLineEdit* SecAgregarE = nullptr;
    // The main window's Vertical Scale items; none when the chart is drawn for a report.
    QAction* LeftAxisVerticalScale = nullptr;
    QAction* RightAxisVerticalScale = nullptr;
};

// The aggregation interval from the minutes and seconds texts: 15 minutes and 0 seconds when
// a text is not a number, each held within 0-59, and never shorter than the integration period
// (nor zero).
TDateTime IntervaloEnergia(const QString& minutos, const QString& segundos, TDateTime periodo);

// The left-axis title of an Energy chart: the phase name, then " (", the prefix and "Wh",
// "VARh", "VAh" of the ticked quantities separated by ",", and ")".
QString TituloEnergia(const QString& fase, const QString& prefijo, bool activa, bool reactiva, bool aparente);

// The lines of counters aggregated in intervals of the charts of one drawing of the page. A
// counter read with `siguientes` is read on the chart's channel and those of the charts after it
// (channels up to 3) in one walk over its readings, and the later charts take their lines from
// here. The lines of every chart share one vector of times where their windows open together.
class LineasEnergiaPagina {
public:
    SerieValores Toma(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase, int canal,
                      TDateTime intervalo, const Exponentes& exp, char instrumento, bool siguientes);

private:
    using Clave = std::tuple<const ListaRegistros*, TDateTime, TDateTime, TDateTime, Exponentes, char>;
    Clave clave_{};
    std::map<char, std::array<std::optional<SerieValores>, 4>> lineas_;
    std::shared_ptr<const std::vector<double>> comunes_;
};

// Draws chart `indice` (0-3: slot and value index) of the Energy panel for the span; the lines
// aggregated in intervals come from `pagina` where the page's charts are drawn together.
void DibujaEnergia(const VentanaGraficos& v, ControlesEnergia& controles, const GraficosPanel& panel,
                   plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda,
                   LineasEnergiaPagina* pagina = nullptr);

}  // namespace lumetra::charts
