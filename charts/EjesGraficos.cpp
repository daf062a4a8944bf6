#include "EjesGraficos.h"

#include <cmath>
#include <optional>

namespace lumetra::charts {
namespace {

constexpr double Segundos(double s) { return s / kSecondsPerDay; }

// The time-axis row of a span shorter than one hour, by its whole minutes (rounded up within a
// tenth of a minute).
PasoTiempo PasoDeMinutos(double minutos) {
    if (minutos == 0) return {Segundos(5), "hh:mm:ss"};
    if (minutos == 1) return {Segundos(10), "hh:mm:ss"};
    if (minutos >= 2 && minutos <= 5) return {Segundos(30), "hh:mm:ss"};
    if (minutos >= 6 && minutos <= 30) return {Segundos(60), "hh:mm"};
    if (minutos > 30) return {Segundos(300), "hh:mm"};
    // A negative span of up to an hour: taken with the other negative spans below one day.
    return {Segundos(7200), "h'h'"};
}

PasoTiempo PasoDeHoras(double horas) {
    if (horas == 1) return {Segundos(600), "hh:mm"};
    if (horas >= 2 && horas <= 3) return {Segundos(900), "hh:mm"};
    if (horas >= 4 && horas <= 6) return {Segundos(1800), "hh:mm"};
    if (horas >= 7 && horas <= 11) return {Segundos(3600), "h'h'"};
    return {Segundos(7200), "h'h'"};  // 12 to 23 hours, or a negative span
}

// Rounds an automatic axis outward to a multiple of a 1-2-5 step.
RangoEje RedondeaAutomatico(double minimo, double maximo) {
    const double s = (maximo - minimo) * 0.2;
    const double p = s > 0.01 ? std::pow(10.0, std::ceil(std::log10(s))) : 0.01;
    double paso = p;
    if (0.2 * p > s)
        paso = 0.2 * p;
    else if (0.5 * p > s)
        paso = 0.5 * p;
    // Adding 0.0 turns a -0 limit (a range that ends just below zero) into 0.
    const double arriba = std::ceil(maximo / paso) * paso + 0.0;
    const double abajo = std::floor(minimo / paso) * paso + 0.0;
    return {abajo, arriba, (arriba - abajo) * 0.2};
}

}  // namespace

PasoTiempo PasoEjeTiempo(TDateTime span) {
    const double dias = std::trunc(span);
    if (dias == 0) {
        const double horas = std::trunc(span * 24.0);
        if (horas == 0) return PasoDeMinutos(std::trunc(span * 1440.0 + 0.1));
        return PasoDeHoras(horas);
    }
    if (dias == 1) return {Segundos(6 * 3600), "d/m h'h'"};
    if (dias == 2) return {Segundos(12 * 3600), "d/m h'h'"};
    return {1.0, "d/m"};  // 3 days or more, a negative day, or a span that is not a number
}

RangoEje RedondeaEje(double minimo, double maximo, bool manual) {
    if (!std::isfinite(minimo) || !std::isfinite(maximo) || !(maximo >= minimo)) {
        minimo = 0;
        maximo = 1;
    }
    if (manual) {
        const double incremento = (maximo - minimo) * 0.2;
        // The width of a range near the limits of double overflows; its fifth does not.
        return {minimo, maximo, std::isfinite(incremento) ? incremento : maximo * 0.2 - minimo * 0.2};
    }
    const RangoEje r = RedondeaAutomatico(minimo, maximo);
    // A range near the limits of double overflows while it is rounded.
    if (!std::isfinite(r.minimo) || !std::isfinite(r.maximo) || !std::isfinite(r.incremento))
        return RedondeaAutomatico(0, 1);
    return r;
}

bool EscalaManualDibujable(double minimo, double maximo) {
    // Far above the rounding of decimals typed near the largest limits, far below the least width.
    constexpr double kRedondeo = 1e-6;
    return std::fabs(minimo) <= kLimiteEscalaManual && std::fabs(maximo) <= kLimiteEscalaManual &&
           maximo - minimo >= kAnchoMinimoEscalaManual - kRedondeo;
}

EtiquetaBanda EtiquetaDuracion(TDateTime duracion, double arriba, double abajo, const PatronesBanda& patrones,
                               const DateTimeFormatSettings& ajustes) {
    if (!std::isfinite(duracion)) return {"", arriba};
    const bool corta = duracion < 1.0 / 24.0;
    const double y = corta ? arriba - std::trunc((arriba - abajo) * 0.05) : arriba;
    // Whole days as a number, then the time of day that remains.
    const double dias = duracion < 1.0 ? 0.0 : std::trunc(duracion);
    const std::optional<DateAndTime> resto = DecodeDateTime(duracion - dias);
    if (!resto) return {"", y};
    const double h = resto->time.hour, m = resto->time.minute, seg = resto->time.second;
    if (corta) return {FormatDuration(patrones.minutos, {m, seg}, ajustes), y};
    if (dias == 0) return {FormatDuration(patrones.horas, {h, m, seg}, ajustes), y};
    return {FormatDuration(patrones.dias, {dias, h, m, seg}, ajustes), y};
}

}  // namespace lumetra::charts
