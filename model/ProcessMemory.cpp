#include "ProcessMemory.h"

#include "RecordPool.h"

#include <atomic>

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
    constexpr int kLibreConservado = 128 << 20;  // freed heap kept before trimming
    mallopt(M_MMAP_THRESHOLD, kMayorDelMonton);
    mallopt(M_TRIM_THRESHOLD, kLibreConservado);
#endif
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
