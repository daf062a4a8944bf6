// Random log-store files into the handheld analysers' log-store reader.

#include "G6xLogStore.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ListaRegistros registros;
    Configuration config;
    // The progress it is told rises and stays within the file.
    std::size_t dicho = 0;
    const lumetra::Avance avance = [&](std::size_t hecho, std::size_t total) {
        if (hecho < dicho || hecho > total || total != size) std::abort();
        dicho = hecho;
        return true;
    };
    if (LeeDatosG6x({data, size}, registros, config, {"G66", "1.0"}, avance).Cancelado) std::abort();
    return 0;
}
