#pragma once
// A measured value as text with an SI prefix: "0.00" with two decimals, a blank, then the
// prefix character ('m', 'k', 'M', 'G', or a blank).

#include <string>
#include <string_view>

namespace lumetra {

// With the decimal separator of the user's locale.
std::string TextoConPrefijo(float valor);
// With the given decimal separator.
std::string TextoConPrefijo(float valor, std::string_view separador);

}  // namespace lumetra
