#include "FormatoExportar.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "NumberFormat.h"

namespace lumetra::exportar {
namespace {

constexpr std::array<double, 5> kEscala = {1.0, 10.0, 100.0, 1000.0, 10000.0};

// Below this magnitude the shared formatter's first rounding (to 15 significant digits) and the
// product below both move the scaled value by less than 1e-5 of a unit of the last decimal, so
// direct rounding gives its result whenever the fraction is not within kMargen of one half.
constexpr double kLimiteRapido = 1e6;
constexpr double kMargen = 1e-4;

// The scaled value rounded half away from zero, when that is certain to match the shared formatter.
std::optional<std::uint64_t> RedondeoRapido(double absoluto, int decimales) {
    if (!(absoluto < kLimiteRapido)) return std::nullopt;  // also NaN
    const double escalado = absoluto * kEscala[static_cast<std::size_t>(decimales)];
    const double entero = std::floor(escalado);
    const double fraccion = escalado - entero;
    if (std::fabs(fraccion - 0.5) <= kMargen) return std::nullopt;
    return static_cast<std::uint64_t>(entero) + (fraccion > 0.5 ? 1 : 0);
}

void AnadeEntero(std::string& salida, std::uint64_t n, int minimoCifras) {
    char cifras[24];
    int i = sizeof cifras;
    while (n > 0 || minimoCifras > 0) {
        cifras[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
        --minimoCifras;
    }
    salida.append(cifras + i, sizeof cifras - static_cast<std::size_t>(i));
}

void AnadeDosCifras(std::string& salida, int n) {
    salida += static_cast<char>('0' + n / 10 % 10);
    salida += static_cast<char>('0' + n % 10);
}

struct Partes {
    std::int64_t dias = 0, horas = 0, minutos = 0, segundos = 0, milisegundos = 0;
};

Partes PartesDuracion(TDateTime duracion) {
    if (!(duracion > 0)) return {};
    const double ms = std::round(duracion * kMillisecondsPerDay);
    if (!(ms < 9.0e15)) return {};  // far beyond any recording; avoids an overflowing conversion
    std::int64_t total = static_cast<std::int64_t>(ms);
    Partes p;
    p.milisegundos = total % 1000;
    total /= 1000;
    p.segundos = total % 60;
    total /= 60;
    p.minutos = total % 60;
    total /= 60;
    p.horas = total % 24;
    p.dias = total / 24;
    return p;
}

}  // namespace

void AnadeDecimales(std::string& salida, double valor, int decimales, std::string_view separador) {
    if (decimales < 0 || decimales > 4) decimales = 3;
    const std::optional<std::uint64_t> escalado = RedondeoRapido(std::fabs(valor), decimales);
    if (!escalado) {
        const std::string patron = "#." + std::string(static_cast<std::size_t>(decimales - 1), '#') + "0";
        salida += FormatNumber(patron, valor, separador, "");
        return;
    }
    const auto escala = static_cast<std::uint64_t>(kEscala[static_cast<std::size_t>(decimales)]);
    if (valor < 0 && *escalado != 0) salida += '-';
    AnadeEntero(salida, *escalado / escala, 0);
    salida += separador;
    AnadeEntero(salida, *escalado % escala, decimales);
}

void AnadeTiempo(std::string& salida, TDateTime t, const FormatSettings& formatos) {
    const std::optional<DateAndTime> d = DecodeDateTime(t);
    if (!d) return;
    const char fecha = formatos.dateTime.dateSeparator;
    const char hora = formatos.dateTime.timeSeparator;
    AnadeDosCifras(salida, d->date.day);
    salida += fecha;
    AnadeDosCifras(salida, d->date.month);
    salida += fecha;
    AnadeEntero(salida, static_cast<std::uint64_t>(d->date.year), 4);
    salida += '\t';
    AnadeDosCifras(salida, d->time.hour);
    salida += hora;
    AnadeDosCifras(salida, d->time.minute);
    salida += hora;
    AnadeDosCifras(salida, d->time.second);
    salida += ' ';
    AnadeEntero(salida, static_cast<std::uint64_t>(d->time.millisecond), 1);
    salida += "ms";
}

std::string TextoDuracion(TDateTime duracion) {
    const Partes p = PartesDuracion(duracion);
    const auto n = [](std::int64_t v) { return std::to_string(v); };
    if (p.dias > 0) return n(p.dias) + "d." + n(p.horas) + "h." + n(p.minutos) + "m." + n(p.segundos) + "s.\t";
    if (p.horas != 0) return n(p.horas) + "h." + n(p.minutos) + "m." + n(p.segundos) + "s.\t";
    return n(p.minutos) + "m." + n(p.segundos) + "s." + n(p.milisegundos) + "ms.\t";
}

}  // namespace lumetra::exportar
