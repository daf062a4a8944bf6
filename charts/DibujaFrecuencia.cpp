#include "DibujaFrecuencia.h"

#include <QCheckBox>

#include <array>
#include <string>

#include "AjusteEjes.h"
#include "GraficosPanel.h"
#include "PaginasGraficos.h"
#include "Translation.h"

namespace lumetra::charts {

namespace {

// One box of the page: the kind it plots, on which chart and axis, its colours, the string-table
// caption after "Unbalance " in its series titles (none: the frequency), and its counter.
struct CajaFrecuencia {
    QCheckBox* ControlesFrecuencia::*caja;
    char clase;
    int grafico;
    VerticalAxis eje;
    FilaColor colores;
    QString TextosGraficos::*sufijo;
    std::int32_t ContadoresRegistros::*contador;
};

// In drawing order: chart 0, then chart 1 with the voltages before the currents.
const std::array<CajaFrecuencia, 9> kCajas{{
    {&ControlesFrecuencia::CheckFrecuencia, 'F', 0, VerticalAxis::Left, ColorFrecuencia, nullptr,
     &ContadoresRegistros::NumFrecuencia},
    {&ControlesFrecuencia::CheckDesequilibrio, 'U', 0, VerticalAxis::Right, ColorDesequilibrioVn,
     &TextosGraficos::CadenaVn, &ContadoresRegistros::NumDesequilibrio},
    {&ControlesFrecuencia::CheckDesequilibrioAneg, 'x', 0, VerticalAxis::Right, ColorDesequilibrioAn,
     &TextosGraficos::CadenaAn, &ContadoresRegistros::NumDesequilibrioAneg},
    {&ControlesFrecuencia::CheckUnbVpos, 'Y', 1, VerticalAxis::Right, ColorUnbVpos, &TextosGraficos::CadenaVpos,
     &ContadoresRegistros::NumSequencePosVolt},
    {&ControlesFrecuencia::CheckUnbVneg, 'Z', 1, VerticalAxis::Right, ColorUnbVneg, &TextosGraficos::CadenaVneg,
     &ContadoresRegistros::NumSequenceNegVolt},
    {&ControlesFrecuencia::CheckUnbVzero, 'X', 1, VerticalAxis::Right, ColorUnbVzero, &TextosGraficos::CadenaVzero,
     &ContadoresRegistros::NumSequenceZeroVolt},
    {&ControlesFrecuencia::CheckUnbApos, 'y', 1, VerticalAxis::Left, ColorUnbApos, &TextosGraficos::CadenaApos,
     &ContadoresRegistros::NumSequencePosAmp},
    {&ControlesFrecuencia::CheckUnbAneg, 'z', 1, VerticalAxis::Left, ColorUnbAneg, &TextosGraficos::CadenaAneg,
     &ContadoresRegistros::NumSequenceNegAmp},
    {&ControlesFrecuencia::CheckUnbAzero, '9', 1, VerticalAxis::Left, ColorUnbAzero, &TextosGraficos::CadenaAzero,
     &ContadoresRegistros::NumSequenceZeroAmp},
}};

// The boxes that are checked by default, and that are forced off when their kind is missing.
constexpr std::array<std::size_t, 4> kPorDefecto{0, 1, 3, 6};

bool Hay(const ContadoresRegistros& c, const CajaFrecuencia& k) { return c.*k.contador != 0; }
bool Marcada(const ControlesFrecuencia& controles, const CajaFrecuencia& k) {
    return (controles.*k.caja)->isChecked();
}

// Enables the boxes by the kinds present, forces the default ones off when their kind is missing,
// and checks the defaults present when no box is checked.
void AjustaCajas(const ContadoresRegistros& c, ControlesFrecuencia& controles) {
    for (const CajaFrecuencia& k : kCajas) (controles.*k.caja)->setEnabled(Hay(c, k));
    for (std::size_t i : kPorDefecto) {
        if (i != 0 && !Hay(c, kCajas[i])) (controles.*kCajas[i].caja)->setChecked(false);
    }
    for (const CajaFrecuencia& k : kCajas) {
        if (Marcada(controles, k)) return;
    }
    for (std::size_t i : kPorDefecto) {
        if (Hay(c, kCajas[i])) (controles.*kCajas[i].caja)->setChecked(true);
    }
}

bool AlgunaMarcada(const ControlesFrecuencia& controles, std::size_t desde, std::size_t hasta) {
    for (std::size_t i = desde; i < hasta; ++i) {
        if (Marcada(controles, kCajas[i])) return true;
    }
    return false;
}

bool AlgunaConDatos(const ContadoresRegistros& c, const ControlesFrecuencia& controles, int grafico) {
    for (const CajaFrecuencia& k : kCajas) {
        if (k.grafico == grafico && Marcada(controles, k) && Hay(c, k)) return true;
    }
    return false;
}

// The legend of an unbalance or sequence series reads as its check box: the composed English
// ("Unbalance Vpos") is one message of the catalogue.
QString TituloSerie(const TextosGraficos& t, const CajaFrecuencia& k) {
    if (k.sufijo == nullptr) return t.CadenaFrecuencia;
    static const TextosGraficos ingles;
    return TraduceCompuesto(ingles.CadenaDesequilibrio + ' ' + ingles.*k.sufijo,
                            t.CadenaDesequilibrio + ' ' + t.*k.sufijo);
}

// The axis title of a quantity: its caption and unit. The sequence chart's titles are one message
// each, so that a language names the symmetrical components there as its check boxes do.
QString TituloEje(const TextosGraficos& t, const CajaFrecuencia& k, int grafico) {
    if (k.clase == 'F') return t.CadenaFrecuencia + QStringLiteral(" (Hz)");
    if (grafico != 1) return t.CadenaDesequilibrio + QStringLiteral(" (%)");
    const bool voltios = k.eje == VerticalAxis::Right;
    const char* ingles = voltios ? PorTraducir("Unbalance (V)") : PorTraducir("Unbalance (A)");
    return TraduceCompuesto(QString::fromUtf8(ingles),
                            t.CadenaDesequilibrio + (voltios ? QStringLiteral(" (V)") : QStringLiteral(" (A)")));
}

bool Dibujada(const ContadoresRegistros& c, const ControlesFrecuencia& controles, const CajaFrecuencia& k) {
    return Hay(c, k) && Marcada(controles, k);
}

// Plots every present and ticked quantity of the chart; each sets the title of its axis. The
// quantities of both charts are read together, in one walk, the first chart keeping the second's.
void AnyadeCantidades(const VentanaGraficos& v, const ControlesFrecuencia& controles, plot::Chart& chart, int grafico,
                      TDateTime desde, TDateTime hasta) {
    std::string clases;  // a blank for each quantity that neither chart draws
    for (const CajaFrecuencia& k : kCajas) clases += Dibujada(v.contadores, controles, k) ? k.clase : ' ';
    const auto series = AgregaSeriesDesequilibrio(v.registros, desde, hasta, clases, v.cfg.PeriodoIntegracion);
    for (std::size_t i = 0; i < kCajas.size(); ++i) {
        const CajaFrecuencia& k = kCajas[i];
        if (k.grafico != grafico || !Dibujada(v.contadores, controles, k)) continue;
        plot::ChartAxis& eje = k.eje == VerticalAxis::Left ? chart.leftAxis() : chart.rightAxis();
        eje.editStyle().title = TituloEje(v.textos, k, grafico);
        AnyadeSeriesDesequilibrio(v.series, chart, v.colores.filas[k.colores], (*series)[i], k.eje,
                                  TituloSerie(v.textos, k));
        EtiquetasEje(eje, true);
    }
}

}  // namespace

std::string_view ClasesFrecuencia() {
    static const std::string clases = [] {
        std::string c;
        for (const CajaFrecuencia& k : kCajas) c += k.clase;
        return c;
    }();
    return clases;
}

bool FrecuenciaConDatos(const ContadoresRegistros& c, const ControlesFrecuencia& controles) {
    return AlgunaConDatos(c, controles, 0);
}

bool SecuenciasConDatos(const ContadoresRegistros& c, const ControlesFrecuencia& controles) {
    return AlgunaConDatos(c, controles, 1);
}

int ModoBandasFrecuencia(bool frecuencia, bool negativa) {
    if (frecuencia) return negativa ? 0 : 2;
    return negativa ? 1 : -1;
}

int ModoBandasSecuencias(bool tensiones, bool corrientes) {
    if (tensiones) return corrientes ? 0 : 1;
    return 2;
}

void DibujaFrecuencia(const VentanaGraficos& v, ControlesFrecuencia& controles, const GraficosPanel& panel,
                      plot::Chart& chart, int cual, TDateTime desde, TDateTime hasta) {
    BorraSeries(chart);
    AjustaCajas(v.contadores, controles);
    PreparaLeyendaPagina(chart, true, v.verLeyenda);
    plot::AxisStyle& abajo = chart.bottomAxis().editStyle();
    abajo.labelStyle = plot::LabelStyle::Value;
    abajo.dateTimeFormat = QStringLiteral("dd/mm/yyy hh:nn:ss");
    EjeVerticalPagina(chart.leftAxis(), false);
    EjeVerticalPagina(chart.rightAxis(), false);
    if (cual != 0 && cual != 1) return;

    ListaRegistros cortes = ExtraeInterrupciones(v.registros, desde, hasta, 0);
    AnyadeCantidades(v, controles, chart, cual, desde, hasta);
    AjustaEjeTiempo(chart, desde, hasta);
    AjustaEjes(chart, !panel.ManualDer[cual], !panel.ManualIzq[cual], kMaximoAutomatico, kMinimoAutomatico, &panel,
               cual);
    const int modo = cual == 0 ? ModoBandasFrecuencia(Marcada(controles, kCajas[0]), AlgunaMarcada(controles, 1, 3))
                               : ModoBandasSecuencias(AlgunaMarcada(controles, 3, 6), AlgunaMarcada(controles, 6, 9));
    if (modo >= 0) AnyadeBandasEventos(chart, std::move(cortes), modo, v.fechas);
}

}  // namespace lumetra::charts
