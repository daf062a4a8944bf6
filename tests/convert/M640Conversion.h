#pragma once
// An M640 memory image converted, with all that the conversion fills in.

#include "ConvierteM640.h"
#include "fixtures/m640_image/M640ImageBuilder.h"

namespace lumetra::test {

struct Convertido {
    Configuration config;
    ListaRegistros registros;
    ListaPantallas pantallas;
    ResultadoM640 resultado;
};

inline Convertido Convierte(const M640ImageBuilder::Bytes& imagen,
                            const IdentidadInstrumento& id = {"M640", "2.10", "SN0001"}) {
    Convertido c;
    c.resultado = ConvierteDatosM640(c.config, c.registros, imagen, c.pantallas, id);
    return c;
}

}  // namespace lumetra::test
