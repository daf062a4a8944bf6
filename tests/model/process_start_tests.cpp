// The process-wide start-up settings, in a test program of their own, so that the heap has served
// nothing before: a write beyond the file-size limit fails instead of ending the process, freed
// memory is kept for reuse, and it goes back to the system when asked.

#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <csignal>
#include <cstring>
#include <vector>

#include <sys/resource.h>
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

// The minor page faults of the process so far.
long FaltasDePagina() {
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    return uso.ru_minflt;
}

// Takes and fills `bytes` in blocks of half a MiB, as a chart page's lines are taken, frees them,
// and gives the page faults it cost.
long FaltasAlTomar(std::size_t bytes) {
    std::vector<void*> bloques;
    const long antes = FaltasDePagina();
    for (std::size_t tomado = 0; tomado < bytes; tomado += kMiB / 2) {
        bloques.push_back(std::malloc(kMiB / 2));
        std::memset(bloques.back(), 1, kMiB / 2);
    }
    const long faltas = FaltasDePagina() - antes;
    for (void* b : bloques) std::free(b);
    return faltas;
}

// Memory prepared ahead (inside an open's progress) is taken again without page faults, and the
// preparation takes no more than the heap keeps once freed, and stops when told to.
TEST(ProcessStartTest, PreparedFreedMemoryIsTakenAgainWithoutPageFaults) {
    lumetra::PreparaProceso();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
    constexpr std::size_t kTomado = 32 * kMiB;
    lumetra::DevuelveMemoriaLiberada();
    const long sinPreparar = FaltasAlTomar(kTomado);
    EXPECT_GE(sinPreparar, static_cast<long>(kTomado / 4096 / 2)) << "fresh heap faults page by page";

    lumetra::DevuelveMemoriaLiberada();
    const std::size_t antes = mallinfo2().arena;
    ASSERT_TRUE(lumetra::PreparaMemoriaLiberada(kTomado + 8 * kMiB));
    EXPECT_LT(FaltasAlTomar(kTomado), sinPreparar / 10) << "prepared heap is in memory";

    lumetra::DevuelveMemoriaLiberada();
    ASSERT_TRUE(lumetra::PreparaMemoriaLiberada(std::size_t{1} << 30));
    EXPECT_LE(mallinfo2().arena, antes + lumetra::kMemoriaLiberadaConservada) << "no more than the heap keeps";
    EXPECT_GE(mallinfo2().fordblks, lumetra::kMemoriaLiberadaConservada / 2 - 4 * kMiB) << "and it is kept";

    int pasos = 0;
    EXPECT_FALSE(lumetra::PreparaMemoriaLiberada(kTomado, [&pasos](std::size_t, std::size_t) { return ++pasos < 2; }));
    EXPECT_EQ(pasos, 2);
    lumetra::DevuelveMemoriaLiberada();
}

}  // namespace
