#include "ProcessMemory.h"

#include "RecordPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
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

namespace {

// The end of the heap, where the C library grows it; null where it cannot tell.
const void* FinDelMonton() {
#if defined(__GLIBC__)
    void* fin = ::sbrk(0);
    return fin != reinterpret_cast<void*>(-1) ? fin : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace

bool PreparaMemoriaLiberada(std::size_t bytes, const Avance& avance) {
    // Blocks small enough to fill the holes that a return of the freed heap left inside it, which
    // the C library hands out (smallest first) before it grows the heap; well below the size that
    // is mapped apart.
    constexpr std::size_t kBloque = std::size_t{64} << 10;
    constexpr std::size_t kPagina = 4096;
    const std::size_t pedido = std::min(bytes, kMemoriaLiberadaConservada / 2);
    // Any hole may be handed out first, so every one is taken while the heap has not grown, up
    // to twice what was asked for.
    const std::size_t limite = 2 * pedido;
    const void* finInicial = FinDelMonton();
    const auto quedanHuecos = [finInicial] { return finInicial != nullptr && FinDelMonton() == finInicial; };
    std::vector<std::unique_ptr<char, decltype(&std::free)>> tomados;
    tomados.reserve(pedido / kBloque);
    for (std::size_t tomado = kBloque; tomado <= limite && (tomado <= pedido || quedanHuecos()); tomado += kBloque) {
        auto* bloque = static_cast<volatile char*>(std::malloc(kBloque));
        if (bloque == nullptr) break;
        tomados.emplace_back(const_cast<char*>(bloque), &std::free);
        for (std::size_t i = 0; i < kBloque; i += kPagina) bloque[i] = 0;
        if (avance && !avance(std::min(tomado, pedido), pedido)) return false;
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
