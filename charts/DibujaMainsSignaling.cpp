/*
 * Draws one Mains Signaling chart from a table of the four signals, where each entry ties a box to
 * its record kind, axis, colour row, series title and record counter. The routine first unchecks
 * and disables the boxes whose kind has no records. It then titles each axis that has a ticked box
 * and aggregates every ticked kind in a single call. One min/max/average series is added per
 * ticked signal. Transient markers, time and value axis fitting, and interruption bands chosen by
 * ModoBandasMains come last.
 */
#include "DibujaMainsSignaling.h"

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

// The members are pointers to members, so a single loop can reach each signal's box, title and
// counter.
struct Senyal {
    QCheckBox* ControlesMains::*caja;
    char clase;
    VerticalAxis eje;
    FilaColor colores;
    QString TextosGraficos::*titulo;
    std::int32_t ContadoresRegistros::*contador;
};

const std::array<Senyal, 4> kSenyales{{
    {&ControlesMains::CheckMains1V, 'O', VerticalAxis::Left, ColorMS1V3s, &TextosGraficos::CadenaMainsS1V3s,
     &ContadoresRegistros::NumMains1V},
    {&ControlesMains::CheckMains2V, 'o', VerticalAxis::Left, ColorMS2V3s, &TextosGraficos::CadenaMainsS2V3s,
     &ContadoresRegistros::NumMains2V},
    {&ControlesMains::CheckMains1, 'N', VerticalAxis::Right, ColorMS1, &TextosGraficos::CadenaMainsS1,
     &ContadoresRegistros::NumMains1},
    {&ControlesMains::CheckMains2, 'n', VerticalAxis::Right, ColorMS2, &TextosGraficos::CadenaMainsS2,
     &ContadoresRegistros::NumMains2},
}};

bool Marcada(const ControlesMains& c, std::size_t i) { return (c.*kSenyales[i].caja)->isChecked(); }

}  // namespace

// Both sides ticked gives 0, only voltages 2, only percentages 1, and nothing ticked gives -1.
int ModoBandasMains(bool tensiones, bool porcentajes) {
    if (tensiones) return porcentajes ? 0 : 2;
    return porcentajes ? 1 : -1;
}

void DibujaMainsSignaling(const VentanaGraficos& v, ControlesMains& controles, const GraficosPanel& panel,
                          plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda) {
    // An index out of range returns before the chart is cleared, so the chart keeps whatever it
    // showed.
    if (indice < 0 || indice > 3) return;
    BorraSeries(chart);
    // Boxes are only ever disabled here; a change from code starts no redraw.
    for (const Senyal& s : kSenyales) {
        // Boxes of kinds that have records are left as they are, and none is re-enabled.
        if (v.contadores.*s.contador != 0) continue;
        (controles.*s.caja)->setChecked(false);
        (controles.*s.caja)->setEnabled(false);
    }
    PreparaLeyendaPagina(chart, leyenda, v.verLeyenda);
    EjeVerticalPagina(chart.leftAxis(), false);
    EjeVerticalPagina(chart.rightAxis(), false);

    const Exponentes& exponentes = panel.Exponente[0];
    const QString fase = NombreFaseGrafico(v, indice, false);
    const bool tensiones = Marcada(controles, 0) || Marcada(controles, 1);
    const bool porcentajes = Marcada(controles, 2) || Marcada(controles, 3);
    if (tensiones) chart.leftAxis().editStyle().title = fase + UnidadTension(exponentes[indice]);
    if (porcentajes) chart.rightAxis().editStyle().title = fase + QStringLiteral(" (%)");

    const TDateTime periodo = v.cfg.PeriodoIntegracion;
    std::string clases;  // the ticked kinds, aggregated in one walk
    // The string always has four characters, with a space for each unticked box, so `series[i]`
    // lines up with `kSenyales[i]`. For example, ticking only the first and last boxes gives "O
    // n".
    for (std::size_t i = 0; i < kSenyales.size(); ++i) clases += Marcada(controles, i) ? kSenyales[i].clase : ' ';
    const std::vector<SerieMedida> series =
        AgregaSeriesConjuntas(v.registros, desde, hasta, clases, indice, periodo, exponentes);
    for (std::size_t i = 0; i < kSenyales.size(); ++i) {
        const Senyal& s = kSenyales[i];
        if (!Marcada(controles, i)) continue;
        AnyadeSeriesMinMaxMed(v.series, chart, v.colores.filas[s.colores], series[i], s.eje, v.textos.*s.titulo);
        EtiquetasEje(s.eje == VerticalAxis::Left ? chart.leftAxis() : chart.rightAxis(), true);
    }
    // With nothing plotted the markers have no height to stand on and are left out.
    AnyadeSerieTransitorios(v.series, chart, AgregaTransitorios(v.registros, desde, hasta, indice, periodo));
    AjustaEjeTiempo(chart, desde, hasta);
    AjustaEjes(chart, !panel.ManualDer[indice], !panel.ManualIzq[indice], kMaximoAutomatico, kMinimoAutomatico,
               &panel, indice);
    const int modo = ModoBandasMains(tensiones, porcentajes);
    if (modo >= 0) AnyadeBandasEventos(chart, ExtraeInterrupciones(v.registros, desde, hasta, indice), modo, v.fechas);
}

}  // namespace lumetra::charts
