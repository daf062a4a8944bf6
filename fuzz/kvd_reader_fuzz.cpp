// Random bytes into the KVD/ZLB reader: it must report damage, never read out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "KvdFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ListaRegistros registros;
    ListaPantallas pantallas;
    Configuration cfg;
    const auto result = lumetra::LeeDatosKVD(std::span(data, size), registros, pantallas, &cfg);
    // Whatever was read must write out again.
    if (result.ok()) (void)lumetra::DatosKVD(registros, pantallas, cfg);
    return 0;
}
