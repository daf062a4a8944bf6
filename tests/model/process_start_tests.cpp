// The process-wide start-up settings, in a test program of their own, so that the heap has served
// nothing before: a write beyond the file-size limit fails instead of ending the process, freed
// memory is kept for reuse, and it goes back to the system when asked.

#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <csignal>
#include <cstdlib>

#include "ProcessMemory.h"
#include "ProcessStart.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

TEST(ProcessStartTest, StartUpSettingsKeepFreedMemoryUntilItIsGivenBack) {
    lumetra::PreparaProceso();
    struct sigaction accion {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &accion), 0);
    EXPECT_EQ(accion.sa_handler, SIG_IGN) << "SIGXFSZ";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif

    // 100 MiB in blocks of half a MiB, which by default would be mapped one by one and unmapped
    // when freed: they come from the heap, and the heap keeps them once freed.
    std::array<void*, 200> bloques{};
    const std::size_t antes = mallinfo2().arena;
    for (void*& b : bloques) {
        b = std::malloc(kMiB / 2);
        static_cast<volatile char*>(b)[0] = 1;
    }
    EXPECT_GE(mallinfo2().arena, antes + 100 * kMiB) << "the blocks come from the heap";
    for (void* b : bloques) std::free(b);
    const std::size_t conservado = mallinfo2().arena;
    EXPECT_GE(conservado, antes + 100 * kMiB) << "the freed heap is kept";

    const int devueltas = lumetra::VecesMemoriaDevuelta();
    lumetra::DevuelveMemoriaLiberada();
    EXPECT_LE(mallinfo2().arena + 90 * kMiB, conservado) << "the kept heap goes back";
    EXPECT_EQ(lumetra::VecesMemoriaDevuelta(), devueltas + 1);
}

}  // namespace
