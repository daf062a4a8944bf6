/*
 * Draws one RMS chart of the voltage and current page for channel `indice`, where indices below 4
 * are voltages and the rest are currents. EligeClase enables the kind buttons and settles the
 * checked kind. The crest factor and the channel's own kind are aggregated together, while DC and
 * Fundamental are aggregated on their own. Dip, rapid-change and transient markers are found once
 * and drawn from a copy before the axis fit. Interruption bands are then added, the first markers
 * are emptied, and the kept originals are drawn again after the bands. NombreFase, the phase-name
 * helper, also lives here.
 */
#include "DibujaTension.h"

#include <QCheckBox>
#include <QRadioButton>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "AgregacionConjunta.h"
#include "AjusteEjes.h"
#include "GraficosPanel.h"
#include "PaginasGraficos.h"

namespace lumetra::charts {

using plot::Chart;
using plot::VerticalAxis;

QString NombreFase(const TextosGraficos& textos, const Configuration& cfg, int indice, bool delta) {
    const bool euro = cfg.NomFa == 'E';
    const QStringList& memo =
        delta ? (euro ? textos.FasesEuroDelta : textos.FasesUSDelta) : (euro ? textos.FasesEuro : textos.FasesUS);
    const int linea = indice % 4;
    return linea < memo.size() ? memo[linea] : QString();
}

namespace {

// One kind of RMS record the page can show: its radio button, kind code, exponent row, and
// whether the recording holds it for voltage or for current channels.
struct ClaseTension {
    // The counter members let each kind test voltage and current records separately.
    QRadioButton* ControlesTension::*boton;
    char clase;
    int fila;
    std::int32_t ContadoresRegistros::*voltios;
    std::int32_t ContadoresRegistros::*amperios;
};

// In the order in which a default is chosen (Fundamental last).
constexpr std::array<ClaseTension, 5> kClases{{
    {&ControlesTension::RadioButtonPeriodoNormal, 'M', 0, &ContadoresRegistros::NumMedidaV,
     &ContadoresRegistros::NumMedidaA},
    {&ControlesTension::RadioButtonMedioCiclo, 'G', 2, &ContadoresRegistros::NumMedidaHalfCycleV,
     &ContadoresRegistros::NumMedidaHalfCycleA},
    {&ControlesTension::RadioButtonPico, 'Q', 1, &ContadoresRegistros::NumMedidaPeakV,
     &ContadoresRegistros::NumMedidaPeakA},
    {&ControlesTension::RadioButtonDC, 'm', 3, &ContadoresRegistros::NumMedidaDCV,
     &ContadoresRegistros::NumMedidaDCA},
    {&ControlesTension::RadioButtonFund, 'd', 4, &ContadoresRegistros::NumMedidaFundV,
     &ContadoresRegistros::NumMedidaFundA},
}};

bool HayVoltios(const ContadoresRegistros& c, const ClaseTension& k) { return c.*k.voltios != 0; }
bool HayAmperios(const ContadoresRegistros& c, const ClaseTension& k) { return c.*k.amperios != 0; }

// Unchecks a button of an exclusive group, which Qt refuses by a plain setChecked(false).
void Desmarca(QRadioButton* boton) {
    if (!boton->isChecked()) return;
    boton->setAutoExclusive(false);
    boton->setChecked(false);
    boton->setAutoExclusive(true);
}

// Enables the buttons by the kinds the recording holds and checks a default when none is checked
// (setting it from code runs no redraw). Returns the kind that is checked.
const ClaseTension& EligeClase(const ContadoresRegistros& c, ControlesTension& controles) {
    for (const ClaseTension& k : kClases) {
        (controles.*k.boton)->setEnabled(HayVoltios(c, k) || HayAmperios(c, k));
    }
    for (const ClaseTension& k : kClases) {
        if ((controles.*k.boton)->isChecked()) return k;
    }
    // The loop stops before the last entry, so Fundamental is checked as a fallback whenever none
    // of the first four kinds has records, even if Fundamental has none either.
    for (std::size_t i = 0; i + 1 < kClases.size(); ++i) {
        if (HayVoltios(c, kClases[i]) || HayAmperios(c, kClases[i])) {
            (controles.*kClases[i].boton)->setChecked(true);
            return kClases[i];
        }
    }
    (controles.*kClases.back().boton)->setChecked(true);
    return kClases.back();
}

void PreparaEjes(Chart& chart) {
    for (plot::ChartAxis* eje : {&chart.leftAxis(), &chart.rightAxis()}) {
        plot::AxisStyle& s = eje->editStyle();
        s.visible = true;
        s.gridVisible = true;
        s.title = QStringLiteral(" ");
        s.labelStyle = eje == &chart.leftAxis() ? plot::LabelStyle::Value : plot::LabelStyle::None;
        eje->setAutomatic(false);
    }
}

// Exponent 3 gives kV or kA and 6 gives MV or MA; any other exponent, 0 included, gives V or A.
QString Unidad(int exponente, bool tension) {
    if (exponente == 3) return tension ? QStringLiteral(" (kV)") : QStringLiteral(" (kA)");
    if (exponente == 6) return tension ? QStringLiteral(" (MV)") : QStringLiteral(" (MA)");
    return tension ? QStringLiteral(" (V)") : QStringLiteral(" (A)");
}

// The dip, swell, rapid-change and transient markers of the channel, found once and drawn twice
// (below and above the bands).
struct Marcadores {
    ListaRegistros dips, vrt, transitorios;
};

Marcadores BuscaMarcadores(const VentanaGraficos& v, int canal, TDateTime desde, TDateTime hasta,
                           const Exponentes& exponentes) {
    const TDateTime periodo = v.cfg.PeriodoIntegracion;
    return {ExtraeDips(v.registros, desde, hasta, canal, exponentes),
            AgregaVRT(v.registros, desde, hasta, canal, periodo, exponentes),
            AgregaTransitorios(v.registros, desde, hasta, canal, periodo)};
}

// The static cast assumes the record's dynamic type matches its `Clase` code as the switch below
// maps it.
template <class T>
std::unique_ptr<BaseEvent> CopiaComo(const BaseEvent& r) {
    return std::make_unique<T>(static_cast<const T&>(r));
}

// A copy of a list of the markers' records (dips, swells, rapid changes, transients).
ListaRegistros Copia(const ListaRegistros& lista) {
    ListaRegistros copia;
    copia.reserve(lista.size());
    for (const std::unique_ptr<BaseEvent>& r : lista) {
        // 'P' is copied as Pico, 'D' as Dip and 'S' as VRT, and every other code is copied as
        // Transitorio.
        switch (r->Clase) {
            case 'P': copia.push_back(CopiaComo<Pico>(*r)); break;
            case 'D': copia.push_back(CopiaComo<Dip>(*r)); break;
            case 'S': copia.push_back(CopiaComo<VRT>(*r)); break;
            default: copia.push_back(CopiaComo<Transitorio>(*r)); break;
        }
    }
    return copia;
}

// The lists are moved into the chart, so a `Marcadores` value is used up by one call.
void AnyadeMarcadores(const VentanaGraficos& v, Chart& chart, Marcadores m) {
    AnyadeSeriesDipSwell(v.series, chart, 0x008000, 0x0000ff, std::move(m.dips), true);
    AnyadeSeriesVRT(v.series, chart, 0x0000ff, 0x000000, std::move(m.vrt));
    AnyadeSerieTransitorios(v.series, chart, std::move(m.transitorios));
}

// The copy exists because the first drawing consumes its lists, while the originals are still
// needed for the second pass after the bands.
Marcadores Copia(const Marcadores& m) { return {Copia(m.dips), Copia(m.vrt), Copia(m.transitorios)}; }

// Empties the marker series (not the band labels, the last series), so that a second pass can
// draw them again above the bands.
void VaciaMarcadores(Chart& chart) {
    static const QStringList kMarcadores{"Dip", "Swell", "VRT_Cross", "VRT_DiagCross", "Trans"};
    // The `i + 1` bound leaves the last series, the band labels, untouched, and titles must match
    // exactly.
    for (int i = 0; i + 1 < chart.seriesCount(); ++i) {
        if (kMarcadores.contains(chart.series(i)->title())) chart.series(i)->clear();
    }
}

}  // namespace

void DibujaTension(const VentanaGraficos& v, ControlesTension& controles, const GraficosPanel& panel, Chart& chart,
                   int indice, TDateTime desde, TDateTime hasta, bool leyenda) {
    // An out-of-range channel returns before anything is cleared or enabled.
    if (indice < 0 || indice >= kNumCanales) return;
    const ContadoresRegistros& c = v.contadores;
    const ClaseTension& clase = EligeClase(c, controles);
    BorraSeries(chart);
    PreparaLeyendaPagina(chart, leyenda, v.verLeyenda);
    PreparaEjes(chart);

    const bool tension = indice < 4;
    const Exponentes& exponentes = panel.Exponente[clase.fila];
    const QString unidad = Unidad(exponentes[indice], tension);
    const bool delta = EsConexionDelta(v.cfg);
    // In a configuration of type '1', channel 1 is titled "N" instead of a phase name.
    chart.leftAxis().editStyle().title = v.cfg.Tipo == '1' && indice == 1
                                             ? QStringLiteral("N") + unidad
                                             : NombreFase(v.textos, v.cfg, indice, tension && delta) + unidad;

    const TDateTime periodo = v.cfg.PeriodoIntegracion;
    const FilaColores& colores = v.colores.filas[tension ? ColorTension : ColorCorriente];
    QCheckBox* cresta = controles.CheckFactorCresta;
    // This box is re-enabled when records exist, unlike the DC and Fundamental buttons, which are
    // only ever disabled below.
    if (c.NumMedidaCrestFactorV == 0 && c.NumMedidaCrestFactorA == 0) {
        cresta->setChecked(false);
        cresta->setEnabled(false);
    } else {
        cresta->setEnabled(true);
    }
    // The crest factor and the kind of the channel are aggregated in one walk over the span.
    const bool claseDelCanal = clase.clase != 'm' && clase.clase != 'd';
    // The crest factor goes first and the channel's kind last, so `series.front()` is the crest
    // factor and `series.back()` the kind. For example, crest ticked with kind 'M' gives "JM".
    std::string clases = cresta->isChecked() ? "J" : "";
    if (claseDelCanal) clases += clase.clase;
    const std::vector<SerieMedida> series =
        AgregaSeriesConjuntas(v.registros, desde, hasta, clases, indice, periodo, exponentes);
    if (cresta->isChecked()) {
        plot::AxisStyle& derecho = chart.rightAxis().editStyle();
        derecho.title = NombreFase(v.textos, v.cfg, indice, delta) + " (" + v.textos.CadenaFactorCresta + ")";
        AnyadeSeriesMinMaxMed(v.series, chart, v.colores.filas[ColorFCresta], series.front(), VerticalAxis::Right,
                              v.textos.CadenaCrestFactor);
        derecho.labelStyle = plot::LabelStyle::Value;
    }

    const ClaseTension& dc = kClases[3];
    const ClaseTension& fundamental = kClases[4];
    // The kind was chosen before this step, so a DC button unchecked here makes the 'm' branch
    // below draw no RMS series.
    if (!HayVoltios(c, dc) && !HayAmperios(c, dc)) {
        Desmarca(controles.RadioButtonDC);
        controles.RadioButtonDC->setEnabled(false);
    }
    if (!HayVoltios(c, fundamental) && !HayAmperios(c, fundamental)) {
        Desmarca(controles.RadioButtonFund);
        controles.RadioButtonFund->setEnabled(false);
    }
    const bool hayClase = tension ? HayVoltios(c, clase) : HayAmperios(c, clase);
    if (clase.clase == 'm') {
        if (controles.RadioButtonDC->isChecked() && hayClase) {
            // DC always comes from channel 0 for voltages and channel 4 for currents, whatever
            // `indice` is.
            const int canalDC = tension ? 0 : 4;
            AnyadeSeriesMinMaxMed(
                v.series, chart, colores,
                AgregaSeriesConjuntas(v.registros, desde, hasta, "m", canalDC, periodo, exponentes).front(),
                VerticalAxis::Left, v.textos.CadenaDC);
        }
    } else if (clase.clase == 'd') {
        if (controles.RadioButtonFund->isChecked() && hayClase) {
            AnyadeSeriesMinMaxMed(
                v.series, chart, colores,
                AgregaSeriesConjuntas(v.registros, desde, hasta, "d", indice, periodo, exponentes).front(),
                VerticalAxis::Left, v.textos.CadenaFundamental);
        }
    } else {
        AnyadeSeriesMinMaxMed(v.series, chart, colores, series.back(), VerticalAxis::Left,
                              (controles.*clase.boton)->text());
    }

    Marcadores marcadores = BuscaMarcadores(v, indice, desde, hasta, exponentes);
    AnyadeMarcadores(v, chart, Copia(marcadores));
    AjustaEjeTiempo(chart, desde, hasta);
    AjustaEjes(chart, !panel.ManualDer[indice], !panel.ManualIzq[indice], kMaximoAutomatico, kMinimoAutomatico,
               &panel, indice);
    // Type '1' configurations always take their bands from channel 0.
    const int canalBandas = v.cfg.Tipo == '1' ? 0 : indice;
    // Band mode 0 applies when the crest factor uses the right axis, and mode 2 otherwise.
    AnyadeBandasEventos(chart, ExtraeInterrupciones(v.registros, desde, hasta, canalBandas), cresta->isChecked() ? 0 : 2,
                        v.fechas);
    // The first-pass marker series are left empty, and the originals are drawn again after the
    // bands.
    VaciaMarcadores(chart);
    AnyadeMarcadores(v, chart, std::move(marcadores));
}

}  // namespace lumetra::charts
