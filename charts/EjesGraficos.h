#pragma once
// Axis arithmetic of the time charts: the step and label pattern of the time axis, the 1-2-5
// rounding of the vertical axes, and the duration labels of the interruption bands.
// All in double precision.

#include <string>

#include "DateTimeFormat.h"
#include "TDateTime.h"

namespace lumetra::charts {

struct PasoTiempo {
    double incremento;   // days
    std::string formato; // date-time pattern of the labels
};
// The label step and pattern of the time axis for a visible span of length `span`.
PasoTiempo PasoEjeTiempo(TDateTime span);

struct RangoEje {
    double minimo, maximo, incremento;
};
// One vertical axis once the range of its series is known. Unless maximo >= minimo (for instance
// +1e100 / -1e100 as passed when no series counted) the axis runs 0..1. A manual axis keeps its
// range; an automatic one is widened to multiples of the smallest of 0.2p, 0.5p and p (p a power
// of ten) that is larger than a fifth of the range. Either way the increment is a fifth of the
// range, so the axis shows five intervals. A bound that is not finite also gives 0..1.
RangoEje RedondeaEje(double minimo, double maximo, bool manual);

// The limits that can be typed for a manual vertical axis: within plus or minus
// kLimiteEscalaManual, so that the axis's labels ("0.###") leave the chart its room, and at least
// kAnchoMinimoEscalaManual apart, so that the limits stay apart in that format and the labels
// between them tell their values apart. The ranges of ordinary recordings lie inside.
inline constexpr double kLimiteEscalaManual = 999999999;
inline constexpr double kAnchoMinimoEscalaManual = 0.001;
// Whether minimo..maximo are such limits; a width short of the least by the rounding of typed
// decimals still counts as the least.
bool EscalaManualDibujable(double minimo, double maximo);

struct EtiquetaBanda {
    std::string texto;
    double y;
};
// The patterns of the band labels in the user's language, with numbered placeholders (see
// FormatDuration): minutes and seconds ("%1m:%2s"); hours, minutes and seconds ("%1h.%2m.%3s");
// whole days, hours, minutes and seconds ("%1d.%2h.%3m.%4s").
struct PatronesBanda {
    std::string minutos, horas, dias;
};
// The label of an interruption band of this duration, hung between the axis limits `arriba` and
// `abajo`: below one hour ("30m:0s") a twentieth of the range below the top, else ("2h.0m.0s",
// "1d.2h.0m.0s") at the top. A colon of a pattern is the time separator of `ajustes`.
EtiquetaBanda EtiquetaDuracion(TDateTime duracion, double arriba, double abajo, const PatronesBanda& patrones,
                               const DateTimeFormatSettings& ajustes = DateTimeFormatSettings{});

}  // namespace lumetra::charts
