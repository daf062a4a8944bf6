#pragma once
// The Transients chart (the sampled waveform of one transient record) and the Waveform chart (the
// samples of a scope store): one line per shown channel, voltages on the left axis, currents on
// the right axis with a thicker pen.

#include "Chart.h"
#include "ContextoGraficos.h"

namespace lumetra::charts {

// The captions the two charts compose their texts from.
struct TextosFormasOnda {
    QString CadenaCanal = QStringLiteral("Channel");
};

// The transient at `indice` of the list, sampled at `muestrasPorSegundo`, channels shown by
// `canales`. An index that is not a transient leaves the chart empty. Returns whether one was drawn.
bool DibujaTransitorio(const VentanaGraficos& v, const TextosFormasOnda& textos, plot::Chart& chart, int indice,
                       int muestrasPorSegundo, const FlagsCanal& canales);

// The waveform records of the list against their index in it, channels shown by `canales`. The
// first record is the reference: without it (an empty list, or a list that does not start with a
// waveform record) the chart stays empty. Returns whether one was drawn.
bool DibujaWaveform(const VentanaGraficos& v, const TextosFormasOnda& textos, plot::Chart& chart,
                    const FlagsCanal& canales);

// The look the two charts have from their forms: white with a grey gradient on the Waveform chart,
// the right axis with fixed limits, the bottom axis by value.
void PreparaGraficoFormaOnda(plot::Chart& chart, bool gradiente);

}  // namespace lumetra::charts
