#pragma once
// The year of 10-minute records of the window benchmarks (AnyoDeRegistros) as a recording file,
// written on first use and removed when the benchmark program ends.

#include <unistd.h>

#include <string>

#include "AnyoDeRegistros.h"
#include "FicheroBench.h"
#include "KvdFile.h"

namespace lumetra::bench {

// `programa` names the benchmark program in the file's name.
inline const std::string& AnyoEnFichero(const char* programa) {
    static const FicheroBench fichero{[programa] {
        const ListaRegistros registros = AnyoDeRegistros();
        Configuration cfg;
        cfg.PeriodoIntegracion = kDiezMinutos;
        cfg.Tipo = 'F';
        const std::string ruta =
            std::string("/tmp/lumetra-") + programa + "-year-" + std::to_string(::getpid()) + ".kvd";
        return GrabaFicheroKVD(ruta.c_str(), registros, {}, &cfg) ? ruta : std::string();
    }()};
    return fichero.ruta;
}

}  // namespace lumetra::bench
