#include "InstrumentConversion.h"

#include <algorithm>
#include <memory>

namespace {

// Copies the first characters of `texto` that fit; the rest of the field keeps its blanks.
template <std::size_t N>
void CopiaTexto(const std::string& texto, std::size_t maximo, std::array<char, N>& campo) {
    std::copy_n(texto.begin(), std::min({texto.size(), maximo, N}), campo.begin());
}

}  // namespace

void AnadeInfoInstrumento(ListaRegistros& registros, const IdentidadInstrumento& identidad, bool conSerie) {
    auto info = std::make_unique<Info>();
    if (!registros.empty()) info->Tiempo = registros.back()->Tiempo;
    CopiaTexto(identidad.Modelo, 18, info->Modelo);
    CopiaTexto(identidad.Firmware, 10, info->Firmware);
    if (conSerie) CopiaTexto(identidad.NumeroSerie, 12, info->NumeroSerie);
    registros.push_back(std::move(info));
}

