#pragma once
// The rows of the printed spreadsheet: what each record kind prints after its time stamp, and
// where. Unlike the on-screen grid, the printout places its column groups one after the other
// from a moving x, so a ticked group that a row leaves out moves that row's later groups to the
// left of their headings; values use three decimals; events stand in the group of their place
// among the channels that hold events. Free of Qt; texts are UTF-8.

#include <array>
#include <string>
#include <vector>

#include "FilasRejilla.h"
#include "FormatSettings.h"
#include "RecordingView.h"
#include "Records.h"

namespace lumetra::informe {

inline constexpr int kGruposImpresos = charts::kGruposRejilla;

// The layout of a printout: the column width, the Duration box and the five group boxes.
struct ColumnasImpresas {
    int c = 0;
    bool duracion = false;
    std::array<bool, kGruposImpresos> grupos{};
};

// What the rows read of the data window besides the record.
struct ContextoImpreso {
    char tipo = '?';        // the instrument letter
    VistaRegistro vista{};  // panels (shown and has-data flags, exponents), counts, event channels
    FormatSettings formatos{};
    charts::TextosFilas textos{};
};

struct TextoImpreso {
    int x = 0;
    std::string texto;
    bool operator==(const TextoImpreso&) const = default;
};
// One printed row after its time stamp: the label first, then the duration and values.
using FilaImpresa = std::vector<TextoImpreso>;

// The rows of one record: none (kinds without a row, events of a channel without events, a
// channel outside 0-7), one, or two (voltage and current).
std::vector<FilaImpresa> FilasImpresasDe(const BaseEvent& registro, const ContextoImpreso& ctx,
                                         const ColumnasImpresas& col);

// The printed duration of an event: hours, minutes and seconds from one hour up (the time-of-day
// part of the span), else minutes, seconds and milliseconds.
std::string DuracionImpresa(TDateTime duracion);

// The time stamp of a printed row: "dd/mm/yyyy h:nn:ss" with the locale's separators, a blank,
// the milliseconds and "ms", all from one rounding to the millisecond.
std::string TiempoImpreso(TDateTime t, const FormatSettings& formatos);

}  // namespace lumetra::informe
