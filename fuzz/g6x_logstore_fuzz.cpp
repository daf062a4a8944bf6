// Random log-store files into the handheld analysers' log-store reader.

#include "G6xLogStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ListaRegistros registros;
    Configuration config;
    LeeDatosG6x({data, size}, registros, config, {"G66", "1.0"});
    return 0;
}
