#pragma once
// The records of a few kinds of a sorted list, in list order, through the list's index of kinds:
// the records of the other kinds are never looked at.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Agregacion.h"

namespace lumetra::charts {

// Calls `visita(i)` with the positions i in [primero, ultimo) of the records of a sorted list whose
// kind is one of `clases` (at most 8 codes; a repeated code counts once), in list order.
template <class Visita>
void RecorrePosicionesDeClases(const ListaTemporal& l, std::size_t primero, std::size_t ultimo,
                               std::string_view clases, Visita visita) {
    struct Cursor {
        const std::uint32_t* actual;
        const std::uint32_t* fin;
    };
    std::array<Cursor, 8> cursores{};
    std::size_t n = 0;
    for (std::size_t k = 0; k < clases.size() && n < cursores.size(); ++k) {
        if (clases.find(clases[k]) < k) continue;
        const auto& p = l.Indice().Posiciones(clases[k]);
        const auto desde = std::lower_bound(p.begin(), p.end(), primero);
        const auto hasta = std::lower_bound(desde, p.end(), ultimo);
        if (desde != hasta) cursores[n++] = {&*desde, &*desde + (hasta - desde)};
    }
    while (n > 0) {
        std::size_t menor = 0;
        for (std::size_t c = 1; c < n; ++c) {
            if (*cursores[c].actual < *cursores[menor].actual) menor = c;
        }
        visita(static_cast<std::size_t>(*cursores[menor].actual));
        if (++cursores[menor].actual == cursores[menor].fin) cursores[menor] = cursores[--n];
    }
}

}  // namespace lumetra::charts
