// Random bytes into the KVD/ZLB reader: it must report damage, never read out of bounds, and the
// chunked reading of files must give exactly what reading the same bytes in memory gives, and tell
// its progress in rising steps within the file.
//
// The chunk size (1 to 64 bytes) follows from the input's length, so records cross chunk
// boundaries and the window grows, and the seed files stay plain data files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "KvdFile.h"

namespace {

struct CierraFichero {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The lists a read filled, written out again as a file: equal files mean equal reads.
std::string Escrito(const ListaRegistros& registros, const ListaPantallas& pantallas, const Configuration& cfg) {
    return lumetra::DatosKVD(registros, pantallas, cfg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // a stream over no bytes cannot be opened
    const std::size_t trozo = 1 + size % 64;
    const std::span<const std::uint8_t> fichero(data, size);

    ListaRegistros registros;
    ListaPantallas pantallas;
    Configuration cfg;
    const auto enMemoria = lumetra::LeeDatosKVD(fichero, registros, pantallas, &cfg);

    std::unique_ptr<std::FILE, CierraFichero> flujo(
        fmemopen(const_cast<std::uint8_t*>(fichero.data()), fichero.size(), "rb"));
    if (!flujo) std::abort();
    ListaRegistros registrosTrozos;
    ListaPantallas pantallasTrozos;
    Configuration cfgTrozos;
    // The progress it is told rises and stays within the file; telling it changes nothing.
    std::size_t dicho = 0;
    const lumetra::Avance avance = [&](std::size_t hecho, std::size_t total) {
        if (hecho < dicho || hecho > total || total != fichero.size()) std::abort();
        dicho = hecho;
        return true;
    };
    const auto enTrozos = lumetra::LeeFlujoKVD(flujo.get(), fichero.size(), trozo, registrosTrozos,
                                               pantallasTrozos, &cfgTrozos, avance);

    if (enMemoria.status != enTrozos.status || enMemoria.motivo != enTrozos.motivo ||
        enMemoria.records != enTrozos.records ||
        Escrito(registros, pantallas, cfg) != Escrito(registrosTrozos, pantallasTrozos, cfgTrozos)) {
        std::abort();
    }
    return 0;
}
