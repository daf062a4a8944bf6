#pragma once
// The waveform export: one transient, or the waveform records of a recording, as tab-delimited
// text with one line per sample, every line ended by CR LF.

#include <string_view>

#include "Records.h"
#include "SalidaExportar.h"

namespace lumetra::exportar {

// The samples of transient `t` for the channels it holds that `mostrados` shows: "Time" and
// "Channel n" titles, then per sample its time (k / 6400 s) and each channel's sample scaled to
// its value, with four decimals. The longest listed channel sets the number of lines; a shorter
// one gets empty cells.
void EscribeOndaTransitorio(Salida& salida, const Transitorio& t, const FlagsCanal& mostrados,
                            std::string_view separador);

// The waveform records of the list: the channels of the first waveform record that `mostrados`
// shows, then per waveform record its index in the list and each listed channel's sample (empty
// where the record does not hold the channel). Other records get no line.
void EscribeOndaWaveform(Salida& salida, const ListaRegistros& registros, const FlagsCanal& mostrados,
                         std::string_view separador);

}  // namespace lumetra::exportar
