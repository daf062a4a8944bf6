/*
 * Scales a float into its SI prefix range and formats it with two decimals, a blank and the prefix
 * letter; the one-argument form uses the locale's separator.
 */
#include "ValueText.h"

#include <cmath>

#include "NumberFormat.h"
#include "NumberText.h"

namespace lumetra {

std::string TextoConPrefijo(float valor) { return TextoConPrefijo(valor, LocaleDecimalSeparator()); }

std::string TextoConPrefijo(float valor, std::string_view separador) {
    const double v = valor;
    const double a = std::fabs(v);
    double w = v;
    char prefijo = ' ';
    // The bounds are strict: 0 and exactly 1000 keep the blank prefix, while 0.25 becomes 250 with
    // 'm'.
    if (a > 0 && a < 1) {
        w = v * 1000;
        prefijo = 'm';
    } else if (a > 1e9) {
        w = v * 1e-9;
        prefijo = 'G';
    } else if (a > 1e6) {
        w = v * 1e-6;
        prefijo = 'M';
    } else if (a > 1000) {
        w = v * 0.001;
        prefijo = 'k';
    }
    // Ties round half away from zero ("230.13" for 230.125), as the class library's formatter does.
    std::string texto = FormatNumber("0.00", w, separador, "");
    texto += ' ';
    texto += prefijo;
    return texto;
}

}  // namespace lumetra
