#include "ProcessMemory.h"

#include "RecordPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumetra {
namespace {

std::atomic<int> devoluciones{0};

}  // namespace

void ConservaMemoriaLiberada() {
#if defined(__GLIBC__)
    constexpr int kMayorDelMonton = 32 << 20;   // larger blocks are mapped apart
    mallopt(M_MMAP_THRESHOLD, kMayorDelMonton);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kMemoriaLiberadaConservada));
#endif
}

bool PreparaMemoriaLiberada(std::size_t bytes, const Avance& avance) {
    // Blocks well below the size that is mapped apart, so that they come from the heap.
    constexpr std::size_t kBloque = std::size_t{4} << 20;
    constexpr std::size_t kPagina = 4096;
    const std::size_t bloques = std::min(bytes, kMemoriaLiberadaConservada / 2) / kBloque;
    std::vector<std::unique_ptr<char, decltype(&std::free)>> tomados;
    tomados.reserve(bloques);
    for (std::size_t b = 0; b < bloques; ++b) {
        auto* bloque = static_cast<volatile char*>(std::malloc(kBloque));
        if (bloque == nullptr) break;
        tomados.emplace_back(const_cast<char*>(bloque), &std::free);
        for (std::size_t i = 0; i < kBloque; i += kPagina) bloque[i] = 0;
        if (avance && !avance(b + 1, bloques)) return false;
    }
    return true;
}

void DevuelveMemoriaLiberada() {
    SueltaReservaSinUso();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++devoluciones;
}

int VecesMemoriaDevuelta() { return devoluciones.load(); }

}  // namespace lumetra
