// Random bytes into the RQM620 image converter: every record decodes or is skipped, nothing is
// read out of bounds, nothing overflows. The first byte picks odd transformer and clamp settings.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ConvierteM620.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Configuration config;
    config.PeriodoIntegracion = 10.0 / 86400;
    if (size > 0) {
        const int ajuste = data[0];
        config.ST = ajuste & 0x01 ? 0 : 1000;
        config.SC = ajuste & 0x02 ? 0 : 1000;
        config.Pinza = {(ajuste >> 2) - 10, ajuste, -ajuste, 28};
        config.PeriodoIntegracion = (ajuste & 0x80) ? 0 : config.PeriodoIntegracion;
    }
    ListaRegistros registros;
    ConvierteDatosM620(config, registros, std::span(data, size), {"RQM620", "1.00", ""});
    return 0;
}
