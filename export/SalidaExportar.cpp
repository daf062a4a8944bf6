/*
 * Connects the export buffer to the program's file save: each full piece goes to the open file
 * through fwrite, and a short write fails the save.
 */
#include "SalidaExportar.h"

#include <cstdio>

#include "SaveFile.h"

namespace lumetra::exportar {

bool EscribeFichero(const std::string& ruta, const std::function<bool(Salida&)>& escribe, std::string* error) {
    return GrabaFichero(ruta, [&](std::FILE* f) {
        Salida salida([f](std::string_view pieza) { return std::fwrite(pieza.data(), 1, pieza.size(), f) == pieza.size(); });
        const bool escrito = escribe(salida);
        // Termina comes first so the last piece is handed on even when `escribe` gave up; either
        // failure fails the save.
        return salida.Termina() && escrito;
    }, error);
}

}  // namespace lumetra::exportar
