/*
 * Draws one Flicker chart. The kSeveridades table ties each severity box to its record class,
 * colour row, caption and counter, so the box adjustment and the drawing loop walk the same four
 * rows in the same order. DibujaFlicker first syncs the boxes with the counters, then clears and
 * styles the chart. It adds a stair line for each checked box from that channel's records, fits
 * the time and value axes, and marks the channel's interruptions as bands.
 */
#include "DibujaFlicker.h"

#include <QCheckBox>

#include <array>

#include "AjusteEjes.h"
#include "GraficosPanel.h"
#include "PaginasGraficos.h"

namespace lumetra::charts {

namespace {

// The member pointers let one row reach its box, its caption and its count in whichever controls,
// texts and counters are passed.
struct Severidad {
    QCheckBox* ControlesFlicker::*caja;
    char clase;
    FilaColor color;
    QString TextosGraficos::*titulo;  // none: "PF5"
    std::int32_t ContadoresRegistros::*contador;
};

const std::array<Severidad, 4> kSeveridades{{
    {&ControlesFlicker::CheckPst, 'K', ColorPst, &TextosGraficos::CadenaPst, &ContadoresRegistros::NumPst},
    {&ControlesFlicker::CheckPlt, 'L', ColorPlt, &TextosGraficos::CadenaPlt, &ContadoresRegistros::NumPlt},
    {&ControlesFlicker::CheckPst1min, 'k', ColorPst1min, &TextosGraficos::CadenaPst1min,
     &ContadoresRegistros::NumPst1min},
    {&ControlesFlicker::CheckPF5, '5', ColorPF5, nullptr, &ContadoresRegistros::NumPF5},
}};

// Enables the boxes by the kinds present; when none is checked, checks those present and
// unchecks the others (setting them runs no redraw).
void AjustaCajas(const ContadoresRegistros& c, ControlesFlicker& controles) {
    bool alguna = false;
    for (const Severidad& s : kSeveridades) {
        (controles.*s.caja)->setEnabled(c.*s.contador != 0);
        alguna = alguna || (controles.*s.caja)->isChecked();
    }
    if (alguna) return;
    // This checks exactly the present kinds; with none present all stay unchecked and the chart
    // gets no lines.
    for (const Severidad& s : kSeveridades) (controles.*s.caja)->setChecked(c.*s.contador != 0);
}

}  // namespace

void DibujaFlicker(const VentanaGraficos& v, ControlesFlicker& controles, const GraficosPanel& panel,
                   plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda) {
    // An index outside 0-3 returns before the boxes or the chart are touched, so the chart keeps
    // its previous series.
    if (indice < 0 || indice > 3) return;
    AjustaCajas(v.contadores, controles);
    BorraSeries(chart);
    PreparaLeyendaPagina(chart, leyenda, v.verLeyenda);
    EjeVerticalPagina(chart.leftAxis(), true);
    EjeVerticalPagina(chart.rightAxis(), false, false);
    chart.leftAxis().editStyle().title = NombreFaseGrafico(v, indice, false);

    for (const Severidad& s : kSeveridades) {
        if (!(controles.*s.caja)->isChecked()) continue;
        const QString titulo = s.titulo != nullptr ? v.textos.*s.titulo : QStringLiteral("PF5");
        AnyadeSerieFlicker(chart, v.colores.filas[s.color][ColorMin],
                           ExtraeValoresPst(v.registros, desde, hasta, s.clase, indice), VerticalAxis::Left, titulo);
    }
    AjustaEjeTiempo(chart, desde, hasta);
    // The right-manual flag comes first, then the left; each is negated, so an axis the user set
    // by hand is not fitted automatically.
    AjustaEjes(chart, !panel.ManualDer[indice], !panel.ManualIzq[indice], kMaximoAutomatico, kMinimoAutomatico,
               &panel, indice);
    // Only the interruptions of this channel are drawn, as bands of mode 2.
    AnyadeBandasEventos(chart, ExtraeInterrupciones(v.registros, desde, hasta, indice), 2, v.fechas);
}

}  // namespace lumetra::charts
