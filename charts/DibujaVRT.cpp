/*
 * Counts the rapid voltage changes of a span and draws them. CuentaVRT walks the 'S' records
 * through RecorreClasesDelTramo and sorts each change by its value into counted or large. Each
 * change becomes a bar, and two Ventana24h windows turn the running count of changes into stair
 * points. DibujaVRT clears the chart, builds the four series and adds them as two stair lines and
 * two bar series. It then shows the left grid and fits the time axis to the span.
 */
#include "DibujaVRT.h"

#include <algorithm>
#include <cstddef>

#include "AjusteEjes.h"
#include "RecorridoClases.h"
#include "VistaTemporal.h"

namespace lumetra::charts {

namespace {

// A 24-hour window: the expiry times of the changes it counts, read forward.
struct Ventana24h {
    // Expiry times in the order the changes were counted; with changes met in time order they stay
    // sorted, so a forward read cursor is enough.
    std::vector<TDateTime> caducidades;
    std::size_t lectura = 0;
    int cuenta = 0;

    // Plots the expiries up to `t`, each lowering the count.
    void Caduca(TDateTime t, std::vector<PuntoVRT>& puntos) {
        // Expiries at or before t go first, so a change exactly one day after another sees the
        // earlier one gone: changes at 0.0 and 1.0 plot 1, then 0 and 1 at 1.0.
        while (lectura < caducidades.size() && caducidades[lectura] <= t) {
            --cuenta;
            puntos.push_back({caducidades[lectura], static_cast<double>(cuenta)});
            ++lectura;
        }
    }
    void Cuenta(TDateTime t, std::vector<PuntoVRT>& puntos) {
        ++cuenta;
        puntos.push_back({t, static_cast<double>(cuenta)});
        // TDateTime counts days, so 1.0 is the 24-hour lifetime.
        caducidades.push_back(t + 1.0);
    }
};

void AnyadeLinea(plot::Chart& chart, const QColor& color, const std::vector<PuntoVRT>& puntos) {
    plot::ChartSeries* s = chart.addSeries(plot::SeriesKind::Line);
    s->setColor(color);
    s->setStairs(true);
    s->setXIsDateTime(true);
    for (const PuntoVRT& p : puntos) s->add(p.x, p.y);
}

void AnyadeBarras(plot::Chart& chart, const QColor& color, const std::vector<PuntoVRT>& puntos) {
    plot::ChartSeries* s = chart.addSeries(plot::SeriesKind::Bar);
    s->setColor(color);
    s->setBarWidthPercent(20);
    s->setXIsDateTime(true);
    plot::MarksLook marcas = s->marks();
    marcas.visible = false;
    s->setMarks(marcas);
    for (const PuntoVRT& p : puntos) s->add(p.x, p.y);
}

}  // namespace

SeriesVRT CuentaVRT(const ListaTemporal& l, TDateTime desde, TDateTime hasta) {
    SeriesVRT out;
    Ventana24h todos, grandes;
    const auto cuenta = [&](const BaseEvent& r) {
        const auto* cambio = dynamic_cast<const VRT*>(&r);
        // Records that are not VRT objects, or not of kind 'S', add nothing.
        if (cambio == nullptr || r.Clase != 'S') return;
        const float valor = cambio->Valor;
        const TDateTime t = r.Tiempo;
        if (valor > kVRTGrande) {
            out.barrasGrandes.push_back({t, 1.0});
            grandes.Caduca(t, out.grandes);
            grandes.Cuenta(t, out.grandes);
        } else if (valor >= kVRTContado) {
            out.barrasContados.push_back({t, 1.0});
            grandes.Caduca(t, out.grandes);
            out.grandes.push_back({t, static_cast<double>(grandes.cuenta)});
        } else {
            return;  // too small to count, or not a number
        }
        // Large and counted changes alike enter the window of all changes.
        todos.Caduca(t, out.todos);
        todos.Cuenta(t, out.todos);
    };
    // Of a sorted list's records only the changes are read, through the index of kinds.
    RecorreClasesDelTramo(l, desde, hasta, "S", cuenta);
    return out;
}

void DibujaVRT(const VentanaGraficos& v, plot::Chart& chart, TDateTime desde, TDateTime hasta) {
    // Clears the old series first; the four are then added in the order of SeriesVRT.
    BorraSeries(chart);
    const SeriesVRT s = CuentaVRT(v.registros, desde, hasta);
    const QColor verde(0, 128, 0), rojo(255, 0, 0);
    AnyadeLinea(chart, verde, s.todos);
    AnyadeLinea(chart, rojo, s.grandes);
    AnyadeBarras(chart, verde, s.barrasContados);
    AnyadeBarras(chart, rojo, s.barrasGrandes);
    chart.leftAxis().editStyle().gridVisible = true;
    AjustaEjeTiempo(chart, desde, hasta);
}

}  // namespace lumetra::charts
