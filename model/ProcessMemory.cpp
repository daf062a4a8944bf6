#include "ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumetra {

void ConservaMemoriaLiberada() {
#if defined(__GLIBC__)
    constexpr int kMayorDelMonton = 32 << 20;   // larger blocks are mapped apart
    constexpr int kLibreConservado = 128 << 20;  // freed heap kept before trimming
    mallopt(M_MMAP_THRESHOLD, kMayorDelMonton);
    mallopt(M_TRIM_THRESHOLD, kLibreConservado);
#endif
}

}  // namespace lumetra
