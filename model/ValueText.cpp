#include "ValueText.h"

#include <cmath>

#include "NumberText.h"

namespace lumetra {

std::string TextoConPrefijo(float valor) { return TextoConPrefijo(valor, LocaleDecimalSeparator()); }

std::string TextoConPrefijo(float valor, std::string_view separador) {
    const double v = valor;
    const double a = std::fabs(v);
    double w = v;
    char prefijo = ' ';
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
    if (w == 0) w = 0;  // no "-0.00"
    std::string texto = FormatFixed(w, 2);
    if (const auto punto = texto.find('.'); punto != std::string::npos) texto.replace(punto, 1, separador);
    texto += ' ';
    texto += prefijo;
    return texto;
}

}  // namespace lumetra
