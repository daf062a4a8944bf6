// Random bytes into the M640 image converter: the header's counts and offsets, the set-up block,
// the log records and the curve positions come from the input. The command and format words
// are forced to 102 and 5 so that the fuzzer spends its time past the header check.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ConvierteM640.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> imagen(data, data + size);
    if (imagen.size() >= 4) {
        imagen[0] = 102;
        imagen[1] = 0;
        imagen[2] = 5;
        imagen[3] = 0;
    }
    Configuration config;
    ListaRegistros registros;
    ListaPantallas pantallas;
    ConvierteDatosM640(config, registros, imagen, pantallas, {"M640", "2.10", "SN0001"});
    return 0;
}
