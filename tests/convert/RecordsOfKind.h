#pragma once
// The records of one kind code in a converted record list, as their class.

#include <vector>

#include "Records.h"

namespace lumetra::test {

template <class T>
std::vector<const T*> DeClase(const ListaRegistros& lista, char clase) {
    std::vector<const T*> out;
    for (const auto& r : lista)
        if (r->Clase == clase) out.push_back(static_cast<const T*>(r.get()));
    return out;
}

}  // namespace lumetra::test
