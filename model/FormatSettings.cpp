/*
 * Writes numbers and time stamps for the user with the settings, and makes short date patterns
 * show the month as a number. A general float text is built in two steps: Redondea rounds the
 * absolute value through std::to_chars into digits and an exponent, then TextoGeneral picks Fija
 * or Cientifica by that rounded exponent.
 */
#include "FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "NumberFormat.h"

namespace lumetra {
namespace {

bool EsLetraMes(char c) { return c == 'm' || c == 'M'; }

// The significant digits of |valor| rounded to `precision` digits, without trailing zeros, and the
// decimal exponent of the first digit (digits d0 d1 d2 ... stand for d0.d1d2... x 10^exponente).
struct Mantisa {
    std::string cifras;
    int exponente = 0;
};

Mantisa Redondea(double valor, int precision) {
    char buffer[64];
    const auto [fin, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(valor),
                                         std::chars_format::scientific, precision - 1);
    Mantisa m;
    if (ec != std::errc()) return Mantisa{"0", 0};
    const char* p = buffer;
    for (; p != fin && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') m.cifras += *p;
    if (p != fin && ++p != fin && *p == '+') ++p;  // from_chars takes a '-' but no '+'
    std::from_chars(p, fin, m.exponente);
    while (m.cifras.size() > 1 && m.cifras.back() == '0') m.cifras.pop_back();
    return m;
}

// With cifras "15": exponent 2 gives "150", exponent 0 gives "1.5", exponent -3 gives "0.0015".
std::string Fija(const Mantisa& m, std::string_view separador) {
    std::string entera, fraccion;
    if (m.exponente >= 0) {
        const auto n = static_cast<std::size_t>(m.exponente) + 1;
        entera = m.cifras.substr(0, std::min(n, m.cifras.size()));
        entera.append(n - entera.size(), '0');
        if (m.cifras.size() > n) fraccion = m.cifras.substr(n);
    } else {
        entera = "0";
        fraccion = std::string(static_cast<std::size_t>(-m.exponente - 1), '0') + m.cifras;
    }
    return fraccion.empty() ? entera : entera + std::string(separador) + fraccion;
}

// No '+' is written for a positive exponent: "15" with exponent -7 and no padding gives "1.5E-7".
std::string Cientifica(const Mantisa& m, int digitosExponente, std::string_view separador) {
    std::string texto(1, m.cifras[0]);
    if (m.cifras.size() > 1) texto += std::string(separador) + m.cifras.substr(1);
    texto += 'E';
    if (m.exponente < 0) texto += '-';
    std::string exponente = std::to_string(std::abs(m.exponente));
    if (static_cast<int>(exponente.size()) < digitosExponente)
        exponente.insert(0, static_cast<std::size_t>(digitosExponente) - exponente.size(), '0');
    return texto + exponente;
}

}  // namespace

std::string FechaCortaNumerica(std::string_view patron) {
    std::string resultado(patron);
    // An unclosed quote ends the scan. Runs of one or two month letters are passed over whole; the
    // first longer run becomes two copies of its first letter and ends the scan, so "dd-Mmm-yyyy"
    // gives "dd-MM-yyyy".
    for (std::size_t i = 0; i < resultado.size(); ++i) {
        const char c = resultado[i];
        if (c == '\'' || c == '"') {  // a quoted literal
            const auto fin = resultado.find(c, i + 1);
            if (fin == std::string::npos) break;
            i = fin;
            continue;
        }
        if (!EsLetraMes(c)) continue;
        std::size_t n = 1;
        while (i + n < resultado.size() && EsLetraMes(resultado[i + n])) ++n;
        if (n >= 3) {
            resultado.replace(i, n, 2, c);
            break;
        }
        i += n - 1;
    }
    return resultado;
}

std::string FormatoNumero(std::string_view patron, double valor, const FormatSettings& formatos) {
    return FormatNumber(patron, valor, formatos.decimalSeparator, formatos.thousandsSeparator);
}

std::string FormatoFecha(std::string_view patron, TDateTime t, const FormatSettings& formatos) {
    return FormatDateTime(patron, t, formatos.dateTime);
}

std::string TextoGeneral(double valor, int precision, int digitosExponente, std::string_view separadorDecimal) {
    if (std::isnan(valor)) return "NAN";
    if (std::isinf(valor)) return valor < 0 ? "-INF" : "INF";
    if (valor == 0) return "0";  // also for -0
    precision = std::clamp(precision, 1, 17);
    digitosExponente = std::clamp(digitosExponente, 0, 4);
    const Mantisa m = Redondea(valor, precision);
    // Fixed notation from 0.00001 (exponent -5) up to `precision` integer digits.
    const bool fija = m.exponente >= -5 && m.exponente < precision;
    // The sign is added here because Redondea works on fabs(valor).
    const std::string signo = valor < 0 ? "-" : "";
    return signo + (fija ? Fija(m, separadorDecimal) : Cientifica(m, digitosExponente, separadorDecimal));
}

std::string TextoFlotante(double valor, const FormatSettings& formatos) {
    return TextoGeneral(valor, formatos.generalFloatDigits, 0, formatos.decimalSeparator);
}

}  // namespace lumetra
