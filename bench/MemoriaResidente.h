#pragma once
// The resident memory of the benchmark's own process.

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace lumetra::bench {

// Bytes resident, read from /proc/self/statm; 0 when it cannot be read.
inline std::size_t BytesResidentes() {
    std::size_t paginas = 0, residentes = 0;
    if (!(std::ifstream("/proc/self/statm") >> paginas >> residentes)) return 0;
    return residentes * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The minor page faults of the process so far: each is a first touch of fresh memory.
inline long FaltasDePagina() {
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    return uso.ru_minflt;
}

}  // namespace lumetra::bench
