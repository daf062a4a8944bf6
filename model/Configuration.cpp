/*
 * Copies one configuration into another while keeping Me, NomFa and Notas.
 */
#include "Configuration.h"

#include <utility>

void Configuration::Asigna(Configuration otra) {
    otra.Me = Me;
    otra.NomFa = NomFa;
    otra.Notas = std::move(Notas);
    *this = std::move(otra);
}
