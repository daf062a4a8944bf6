#pragma once
// Small record lists for the export tests.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ColumnasExportar.h"
#include "Records.h"

namespace lumetra::exportar::test {

// Day 2026-11-07 plus `segundos`.
inline TDateTime T(double segundos) { return 46333.0 + segundos / 86400.0; }

template <class R>
R& Anade(ListaRegistros& lista, double segundos) {
    auto r = std::make_unique<R>();
    r->Tiempo = T(segundos);
    R& ref = *r;
    lista.push_back(std::move(r));
    return ref;
}

// A measurement with channel c holding min c + base, avg c + base + 0.5, max c + base + 1.
template <class R = Medida>
R& Medidas(ListaRegistros& lista, double segundos, std::initializer_list<int> canales, double base = 0) {
    R& m = Anade<R>(lista, segundos);
    for (int c : canales) {
        m.Presente[c] = true;
        m.Minimo[c] = static_cast<float>(base + c);
        m.Medio[c] = static_cast<float>(base + c + 0.5);
        m.Maximo[c] = static_cast<float>(base + c + 1);
    }
    return m;
}

inline Exportacion Con(const std::vector<int>& cajas) {
    Exportacion e;
    for (int c : cajas) e.marcadas.set(static_cast<std::size_t>(c));
    return e;
}

inline void Marca(FlagsCanal& flags, std::initializer_list<int> canales) {
    for (int c : canales) flags[static_cast<std::size_t>(c)] = true;
}

}  // namespace lumetra::exportar::test
