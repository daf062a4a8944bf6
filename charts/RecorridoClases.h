#pragma once
// The records of a few kinds of a sorted list, in list order, through the list's index of kinds:
// the records of the other kinds are never looked at.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Agregacion.h"
#include "VistaTemporal.h"

namespace lumetra::charts {

// The records of one kind lie far apart in memory, one among the records of every other kind, and
// so do their pointers in the list: a walk over them would wait on each load. It asks ahead for the
// pointer of the record 2 * kAdelantoRecorrido positions on and for the record kAdelantoRecorrido
// positions on, whose pointer it asked for before.
constexpr std::ptrdiff_t kAdelantoRecorrido = 8;

// Asks ahead for the records of `posiciones` that lie before `fin`, as above: a record of up to two
// cache lines. Inlined always: a call that only asks ahead changes nothing the compiler can see,
// so a call left standing would be dropped.
[[gnu::always_inline]] inline void AnticipaRegistro(const ListaRegistros& registros, const std::uint32_t* posiciones,
                                                    const std::uint32_t* fin) {
    const std::ptrdiff_t quedan = fin - posiciones;
    if (quedan > 2 * kAdelantoRecorrido) __builtin_prefetch(&registros[posiciones[2 * kAdelantoRecorrido]]);
    if (quedan <= kAdelantoRecorrido) return;
    const char* r = reinterpret_cast<const char*>(registros[posiciones[kAdelantoRecorrido]].get());
    __builtin_prefetch(r);
    __builtin_prefetch(r + 64);
}

// Calls `visita(i)` with the positions i in [primero, ultimo) of the records of a sorted list whose
// kind is one of `clases` (a repeated code counts once), in list order, each
// kind's records asked for ahead.
template <class Visita>
void RecorrePosicionesDeClases(const ListaTemporal& l, std::size_t primero, std::size_t ultimo,
                               std::string_view clases, Visita visita) {
    struct Cursor {
        const std::uint32_t* actual;
        const std::uint32_t* fin;
    };
    std::vector<Cursor> cursores;
    for (std::size_t k = 0; k < clases.size(); ++k) {
        if (clases.find(clases[k]) < k) continue;
        const auto& p = l.Indice().Posiciones(clases[k]);
        const auto desde = std::lower_bound(p.begin(), p.end(), primero);
        const auto hasta = std::lower_bound(desde, p.end(), ultimo);
        if (desde != hasta) cursores.push_back({&*desde, &*desde + (hasta - desde)});
    }
    std::size_t n = cursores.size();
    while (n > 0) {
        std::size_t menor = 0;
        for (std::size_t c = 1; c < n; ++c) {
            if (*cursores[c].actual < *cursores[menor].actual) menor = c;
        }
        AnticipaRegistro(l.registros, cursores[menor].actual, cursores[menor].fin);
        visita(static_cast<std::size_t>(*cursores[menor].actual));
        if (++cursores[menor].actual == cursores[menor].fin) cursores[menor] = cursores[--n];
    }
}

// Calls `visita(r)` with the records from `desde` to `hasta` (the first record after `hasta` ends
// the walk): on a sorted list only those whose kind is one of `clases`, through the index of kinds;
// on any other list every record of the span, so that `visita` tells the kinds apart.
template <class Visita>
void RecorreClasesDelTramo(const ListaTemporal& l, TDateTime desde, TDateTime hasta, std::string_view clases,
                           Visita visita) {
    const ListaRegistros& registros = l.registros;
    const int primero = PrimerIndiceDesde(l, desde);
    if (primero < 0) return;
    const auto inicio = registros.begin() + primero;
    const auto enTramo = [hasta](const auto& p) { return !(p->Tiempo > hasta); };
    if (!l.ordenada) {
        for (auto it = inicio; it != registros.end() && enTramo(*it); ++it) visita(**it);
        return;
    }
    const auto fin = std::partition_point(inicio, registros.end(), enTramo);
    RecorrePosicionesDeClases(l, static_cast<std::size_t>(primero), static_cast<std::size_t>(fin - registros.begin()),
                              clases, [&](std::size_t i) { visita(*registros[i]); });
}

}  // namespace lumetra::charts
