/*
 * Draws a channel's active, reactive and apparent energy counters against time, either as the
 * recorded values or re-aggregated over an interval the user types in minutes and seconds. Without
 * that interval the ticked counters come from one joint aggregation; with it, each counter is
 * aggregated separately, optionally through a per-page cache. LineasEnergiaPagina keeps lines read
 * for later channels, so charts of the same page drawn one after another take their lines from it
 * instead of walking the records again. The chart also gets a titled left axis, dip and swell
 * series that only widen the axis, and interruption bands.
 */
#include "DibujaEnergia.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "AgregacionConjunta.h"
#include "AjusteEjes.h"
#include "GraficosPanel.h"
#include "PaginasGraficos.h"
#include "TDateTime.h"

namespace lumetra::charts {

namespace {

constexpr double kSegundosDia = 86400.0;

// A number of minutes or seconds typed into an edit; `porDefecto` when the text is not a number.
int LeeEdicion(const QString& texto, int porDefecto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) return porDefecto;
    // Values outside 0-59 are pulled into that range, so "75" reads as 59.
    return std::clamp(n, 0, 59);
}

struct Energia {
    // Each entry ties a checkbox, a record class, a colour row and the counter telling whether any
    // such record exists.
    QCheckBox* ControlesEnergia::*caja;
    char clase;
    FilaColor colores;
    std::int32_t ContadoresRegistros::*contador;
};

const std::array<Energia, 3> kEnergias{{
    {&ControlesEnergia::CheckEActiva, 'w', ColorEAct, &ContadoresRegistros::NumEActiva},
    {&ControlesEnergia::CheckEReactiva, 'v', ColorEReact, &ContadoresRegistros::NumEReactiva},
    {&ControlesEnergia::CheckEAparente, '8', ColorEApar, &ContadoresRegistros::NumEAparente},
}};

}  // namespace

TDateTime IntervaloEnergia(const QString& minutos, const QString& segundos, TDateTime periodo) {
    const int m = LeeEdicion(minutos, 15);
    const int s = LeeEdicion(segundos, 0);
    TDateTime intervalo = (m * 60.0 + s) / kSegundosDia;
    // The interval is never shorter than the recording's integration period; a non-finite period
    // is ignored.
    if (std::isfinite(periodo) && intervalo < periodo) intervalo = periodo;
    // Only when both edits give zero and the period does not raise it does the 15-minute default
    // apply.
    if (!(intervalo > 0)) intervalo = 15 * 60.0 / kSegundosDia;
    return intervalo;
}

QString TituloEnergia(const QString& fase, const QString& prefijo, bool activa, bool reactiva, bool aparente) {
    QString t = fase;
    // With activa and aparente ticked and prefix "k", the three steps give fase + " (kWh,kVAh)";
    // the comma is added only when a later unit follows.
    if (activa) t += " (" + prefijo + "Wh" + (reactiva || aparente ? "," : ")");
    if (reactiva) t += (activa ? "" : " (") + prefijo + "VARh" + (aparente ? "," : ")");
    if (aparente) t += (activa || reactiva ? "" : " (") + prefijo + "VAh)";
    return t;
}

SerieValores LineasEnergiaPagina::Toma(const ListaTemporal& l, TDateTime desde, TDateTime hasta, char clase,
                                       int canal, TDateTime intervalo, const Exponentes& exp, char instrumento,
                                       bool siguientes) {
    const Clave clave{&l.registros, desde, hasta, intervalo, exp, instrumento};
    // Any change of list, span, interval, exponents or instrument discards every kept line and the
    // shared time axis.
    if (clave != clave_) {
        clave_ = clave;
        lineas_.clear();
        comunes_ = nullptr;
    }
    auto& lineas = lineas_[clase];
    const auto c = static_cast<std::size_t>(canal);
    // A kept line is handed out once and then dropped, so asking again for the same channel reads
    // the records anew.
    if (c < lineas.size() && lineas[c].has_value()) {
        SerieValores linea = std::move(*lineas[c]);
        lineas[c].reset();
        return linea;
    }
    constexpr std::array<int, 4> kCanales{0, 1, 2, 3};
    // With `siguientes`, one walk reads channels c through 3; otherwise only the requested channel
    // is read.
    const std::span<const int> canales = siguientes && c < lineas.size() ? std::span<const int>(kCanales).subspan(c)
                                                                          : std::span<const int>(&canal, 1);
    std::vector<SerieValores> leidas =
        AgregaValoresEnergia(l, desde, hasta, clase, canales, intervalo, exp, instrumento, comunes_);
    // The first read's time stamps become the shared axis that later reads under the same key
    // reuse.
    if (comunes_ == nullptr) comunes_ = leidas.front().tiempos;
    // Lines for the channels after c are kept for the charts that follow.
    for (std::size_t k = 1; k < leidas.size(); ++k) lineas[c + k] = std::move(leidas[k]);
    return std::move(leidas.front());
}

void DibujaEnergia(const VentanaGraficos& v, ControlesEnergia& controles, const GraficosPanel& panel,
                   plot::Chart& chart, int indice, TDateTime desde, TDateTime hasta, bool leyenda,
                   LineasEnergiaPagina* pagina) {
    // Only channels 0-3 have energy charts.
    if (indice < 0 || indice > 3) return;
    const ContadoresRegistros& c = v.contadores;
    BorraSeries(chart);
    for (const Energia& e : kEnergias) {
        QCheckBox* caja = controles.*e.caja;
        const bool hay = c.*e.contador != 0;
        caja->setEnabled(hay);
        // A counter with no records is greyed out and unticked, so the loops below skip it.
        if (!hay) caja->setChecked(false);
    }
    PreparaLeyendaPagina(chart, leyenda, v.verLeyenda);
    EjeVerticalPagina(chart.leftAxis(), true);
    EjeVerticalPagina(chart.rightAxis(), false);

    const Exponentes& exponentes = panel.Exponente[0];
    const bool acumulada = controles.CheckAcum->isChecked();
    const bool media = v.cfg.Tipo == 'F' || v.cfg.Tipo == '4';
    const TDateTime periodo = v.cfg.PeriodoIntegracion;
    // Without the user's interval the ticked counters are aggregated in one walk.
    std::string clases;
    // One character per counter, in kEnergias order, with a space for a counter not wanted; this
    // keeps medidas[k] aligned with kEnergias[k]. In accumulated mode the string is all spaces and
    // the joint walk requests nothing.
    for (const Energia& e : kEnergias) clases += (controles.*e.caja)->isChecked() && !acumulada ? e.clase : ' ';
    const std::vector<SerieMedida> medidas =
        AgregaSeriesConjuntas(v.registros, desde, hasta, clases, indice, periodo, exponentes);
    for (std::size_t k = 0; k < kEnergias.size(); ++k) {
        const Energia& e = kEnergias[k];
        QCheckBox* caja = controles.*e.caja;
        if (!caja->isChecked()) continue;
        const FilaColores& colores = v.colores.filas[e.colores];
        if (acumulada) {
            const TDateTime intervalo =
                IntervaloEnergia(controles.MinAgregarE->text(), controles.SecAgregarE->text(), periodo);
            // A sorted list's charts read the counters' kept readings each for its own lines, so
            // that the page's work spreads evenly over its charts. Any other list's walks over the
            // records spread over them: chart k reads the k-th counter for itself and the charts
            // after it, a later counter for itself alone.
            const bool siguientes = !v.registros.ordenada && static_cast<int>(k) <= indice;
            SerieValores serie =
                pagina != nullptr
                    ? pagina->Toma(v.registros, desde, hasta, e.clase, indice, intervalo, exponentes, v.cfg.Tipo,
                                   siguientes)
                    : AgregaValoresEnergia(v.registros, desde, hasta, e.clase, indice, intervalo, exponentes,
                                           v.cfg.Tipo);
            // Recordings of type 'F' or '4' draw the mean series; all others draw the maximum
            // series.
            if (media) AnyadeSerieMed(v.series, chart, colores, std::move(serie), VerticalAxis::Left, caja->text());
            else AnyadeSerieMax(v.series, chart, colores, std::move(serie), VerticalAxis::Left, caja->text());
        } else if (media) {
            AnyadeSerieMed(v.series, chart, colores, medidas[k], VerticalAxis::Left, caja->text());
        } else {
            AnyadeSerieMax(v.series, chart, colores, medidas[k], VerticalAxis::Left, caja->text());
        }
    }
    const bool activa = controles.CheckEActiva->isChecked();
    const bool reactiva = controles.CheckEReactiva->isChecked();
    chart.leftAxis().editStyle().title =
        TituloEnergia(NombreFaseGrafico(v, indice, true), QString::fromStdString(PrefijoUnidad(exponentes[indice])),
                      activa, reactiva, controles.CheckEAparente->isChecked());

    // Dips and swells without pointers or marks: they only widen the axis.
    AnyadeSeriesDipSwell(v.series, chart, 0x008000, 0x0000ff, ExtraeDips(v.registros, desde, hasta, 0, exponentes),
                         false);
    // The left scale button is enabled only when active or reactive energy is ticked; the right
    // axis is never used here.
    if (controles.LeftAxisVerticalScale != nullptr) controles.LeftAxisVerticalScale->setEnabled(activa || reactiva);
    if (controles.RightAxisVerticalScale != nullptr) controles.RightAxisVerticalScale->setEnabled(false);
    AjustaEjeTiempo(chart, desde, hasta);
    // An axis is automatic unless the panel marks it manual for this chart.
    AjustaEjes(chart, !panel.ManualDer[indice], !panel.ManualIzq[indice], kMaximoAutomatico, kMinimoAutomatico,
               &panel, indice);
    // Interruptions of this chart's channel are shown as bands across the time axis.
    AnyadeBandasEventos(chart, ExtraeInterrupciones(v.registros, desde, hasta, indice), 2, v.fechas);
}

}  // namespace lumetra::charts
