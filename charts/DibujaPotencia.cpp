#include "DibujaPotencia.h"

#include <QAction>
#include <QCheckBox>

#include <array>
#include <string>
#include <vector>

#include "AgregacionConjunta.h"
#include "AjusteEjes.h"
#include "GraficosPanel.h"
#include "PaginasGraficos.h"

namespace lumetra::charts {

namespace {

// One quantity of the page: its box, kind, axis, colours, series title (empty: the box's
// caption), the piece it adds to its axis title, whether that piece takes the unit prefix, and
// its counter.
struct Potencia {
    QCheckBox* ControlesPotencia::*caja;
    char clase;
    VerticalAxis eje;
    FilaColor colores;
    const char* titulo;
    const char* pieza;
    bool conPrefijo;
    std::int32_t ContadoresRegistros::*contador;
};

// Left quantities first, each side in the order of its title pieces.
const std::array<Potencia, 7> kPotencias{{
    {&ControlesPotencia::CheckPActiva, 'W', VerticalAxis::Left, ColorPAct, "", "W", true,
     &ContadoresRegistros::NumPActiva},
    {&ControlesPotencia::CheckPReactiva, 'V', VerticalAxis::Left, ColorPReact, "", "VAR", true,
     &ContadoresRegistros::NumPReactiva},
    {&ControlesPotencia::CheckPAparente, 'C', VerticalAxis::Left, ColorPAppar, "", "VA", true,
     &ContadoresRegistros::NumSPower},
    {&ControlesPotencia::CheckDPower, 'e', VerticalAxis::Right, ColorDPot, "DP", "VA", true,
     &ContadoresRegistros::NumDPotencia},
    {&ControlesPotencia::CheckFactorPotencia, '1', VerticalAxis::Right, ColorPF, "PF", "PF", false,
     &ContadoresRegistros::NumFactorPotencia},
    {&ControlesPotencia::CheckDFactorPotencia, '2', VerticalAxis::Right, ColorDPF, "DPF", "DPF", false,
     &ContadoresRegistros::NumDFactorPotencia},
    {&ControlesPotencia::CheckCosenoPhi, '3', VerticalAxis::Right, ColorCosPhi, "Cos Phi", "Cos Phi", false,
     &ContadoresRegistros::NumCosenoPhi},
}};
constexpr std::size_t kPrimeraDerecha = 3;
constexpr std::size_t kFactor = 4, kDFactor = 5, kCosenoPhi = 6;

bool Marcada(const ControlesPotencia& controles, std::size_t i) { return (controles.*kPotencias[i].caja)->isChecked(); }

bool AlgunaMarcada(const ControlesPotencia& controles, std::size_t desde, std::size_t hasta) {
    for (std::size_t i = desde; i < hasta; ++i) {
        if (Marcada(controles, i)) return true;
    }
    return false;
}

// The cos phi of the M640 total chart: an invisible 0-1 placeholder at the window times of the
// cos phi of channel 2, out of the legend, that keeps the right axis from 0 to 1.
void AnyadeMarcadorCosenoPhi(const VentanaGraficos& v, plot::Chart& chart, TDateTime desde, TDateTime hasta,
                             const Exponentes& exponentes) {
    SerieMedida serie =
        AgregaSeriesConjuntas(v.registros, desde, hasta, "3", 2, v.cfg.PeriodoIntegracion, exponentes).front();
    for (VentanaMedida& w : serie) {
        w.minimo = 0.0f;
        w.maximo = 1.0f;
        w.medio = 0.5f;
    }
    const int primera = chart.seriesCount();
    AnyadeSeriesMinMaxMed(v.series, chart, {0x000000, 0x000000, 0x000000}, serie, VerticalAxis::Right, kTituloIgnorar);
    // The minimum and the average have no colour: they are not drawn, but their points count.
    chart.series(primera)->setColor(QColor());
    chart.series(primera + 2)->setColor(QColor());
}

}  // namespace

int ModoBandasPotencia(bool izquierda, bool derecha) {
    if (izquierda) return derecha ? 0 : 2;
    return derecha ? 1 : -1;
}

void DibujaPotencia(const VentanaGraficos& v, ControlesPotencia& controles, const GraficosPanel& panel,
                    plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda) {
    if (indice < 0 || indice > 3) return;
    const ContadoresRegistros& c = v.contadores;
    for (const Potencia& p : kPotencias) {
        if (c.*p.contador == 0) (controles.*p.caja)->setEnabled(false);
    }
    BorraSeries(chart);
    PreparaLeyendaPagina(chart, leyenda, v.verLeyenda);
    EjeVerticalPagina(chart.leftAxis(), true);
    EjeVerticalPagina(chart.rightAxis(), true);

    const Exponentes& exponentes = panel.Exponente[0];
    const QString prefijo = QString::fromStdString(PrefijoUnidad(exponentes[indice]));
    const QString fase = NombreFaseGrafico(v, indice, true);
    const bool marcadorCoseno = v.cfg.Tipo == 'F' && indice == 3;
    const TDateTime periodo = v.cfg.PeriodoIntegracion;
    QString titulos[2] = {fase + " (", fase + " ("};
    bool marcadorPuesto = false;
    // The plotted kinds are aggregated in one walk over the span.
    std::string clases;
    std::array<std::size_t, kPotencias.size()> lista{};
    for (std::size_t i = 0; i < kPotencias.size(); ++i) {
        if (!Marcada(controles, i) || c.*kPotencias[i].contador == 0) continue;
        if (i == kCosenoPhi && marcadorCoseno) continue;  // the placeholder aggregates its own channel
        lista[i] = clases.size();
        clases += kPotencias[i].clase;
    }
    const std::vector<SerieMedida> series =
        AgregaSeriesConjuntas(v.registros, desde, hasta, clases, indice, periodo, exponentes);
    for (std::size_t i = 0; i < kPotencias.size(); ++i) {
        const Potencia& p = kPotencias[i];
        if (!Marcada(controles, i) || c.*p.contador == 0) continue;
        const int lado = p.eje == VerticalAxis::Left ? 0 : 1;
        if (i == kCosenoPhi && marcadorCoseno) {
            AnyadeMarcadorCosenoPhi(v, chart, desde, hasta, exponentes);
            marcadorPuesto = true;
            continue;
        }
        const QString titulo = *p.titulo != '\0' ? QString::fromLatin1(p.titulo) : (controles.*p.caja)->text();
        AnyadeSeriesMinMaxMed(v.series, chart, v.colores.filas[p.colores], series[lista[i]], p.eje, titulo);
        // The comma follows the boxes ticked before, not whether their kinds had records.
        const std::size_t inicio = lado == 0 ? 0 : kPrimeraDerecha;
        if (AlgunaMarcada(controles, inicio, i)) titulos[lado] += ',';
        titulos[lado] += (p.conPrefijo ? prefijo : QString()) + p.pieza;
    }
    chart.leftAxis().editStyle().title = titulos[0] + ')';
    chart.rightAxis().editStyle().title = titulos[1] + ')';
    // The placeholder's 0 to 1 labels stay invisible unless a factor shares the axis.
    const bool sinEtiquetas = marcadorPuesto && !Marcada(controles, kFactor) && !Marcada(controles, kDFactor);
    chart.rightAxis().editStyle().labelColor = sinEtiquetas ? QColor(Qt::white) : QColor(Qt::black);

    AnyadeSeriesDipSwell(v.series, chart, 0x008000, 0x0000ff, ExtraeDips(v.registros, desde, hasta, 0, exponentes),
                         false);
    AjustaEjeTiempo(chart, desde, hasta);
    AjustaEjes(chart, !panel.ManualDer[indice], !panel.ManualIzq[indice], kMaximoAutomatico, kMinimoAutomatico,
               &panel, indice);

    const bool izquierda = AlgunaMarcada(controles, 0, kPrimeraDerecha);
    const bool derecha = AlgunaMarcada(controles, kPrimeraDerecha, kPotencias.size());
    const int modo = ModoBandasPotencia(izquierda, derecha);
    if (modo >= 0) AnyadeBandasEventos(chart, ExtraeInterrupciones(v.registros, desde, hasta, indice), modo, v.fechas);
    if (modo == 1) {
        chart.leftAxis().editStyle().title = QStringLiteral(" ");
        EtiquetasEje(chart.leftAxis(), false);
    } else if (modo == 2) {
        chart.rightAxis().editStyle().title = QStringLiteral(" ");
        EtiquetasEje(chart.rightAxis(), false);
    }
    if (controles.LeftAxisVerticalScale != nullptr) controles.LeftAxisVerticalScale->setEnabled(izquierda);
    if (controles.RightAxisVerticalScale != nullptr) controles.RightAxisVerticalScale->setEnabled(derecha);
}

}  // namespace lumetra::charts
