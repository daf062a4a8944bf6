// The process-wide start-up settings, in a test program of their own, so that the heap has served
// nothing before: a write beyond the file-size limit fails instead of ending the process, freed
// memory is kept for reuse, and it goes back to the system when asked.

#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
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

// Takes and fills `bytes` in blocks (of half a MiB unless told), as a chart page's lines are
// taken, frees them, and gives the page faults it cost.
long FaltasAlTomar(std::size_t bytes, std::size_t bloque = kMiB / 2) {
    std::vector<void*> bloques;
    const long antes = FaltasDePagina();
    for (std::size_t tomado = 0; tomado < bytes; tomado += bloque) {
        bloques.push_back(std::malloc(bloque));
        std::memset(bloques.back(), 1, bloque);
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

// Makes holes of the sizes given in the heap, each held apart from the next by a small block still
// in use, and gives the freed heap back: the holes then have no memory behind them. Returns the
// blocks in use.
std::vector<void*> HuecosDevueltos(const std::vector<std::size_t>& tamanos) {
    std::vector<void*> huecos, enUso;
    for (const std::size_t tamano : tamanos) {
        huecos.push_back(std::malloc(tamano));
        std::memset(huecos.back(), 1, tamano);
        enUso.push_back(std::malloc(64));
    }
    for (void* h : huecos) std::free(h);
    lumetra::DevuelveMemoriaLiberada();
    return enUso;
}

// The heap given back while blocks of it were still in use (the windows of another recording, the
// program's own) is full of holes; the pages' lines take those before the heap's end. Memory
// prepared after that is taken again without page faults too, whatever the holes' sizes and the
// sizes the lines take, as long as the holes are no more than twice what is prepared.
TEST(ProcessStartTest, PreparedFreedMemoryCoversTheHolesLeftWhenTheHeapWasGivenBack) {
    lumetra::PreparaProceso();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
    constexpr std::size_t kTomado = 32 * kMiB;
    std::mt19937 azar(3301);
    const char* variable = std::getenv("LUMETRA_RANDOM_CASES");
    const int generados = variable != nullptr ? std::atoi(variable) : 4;
    for (int caso = -1; caso < generados; ++caso) {
        // First the named case: 64 holes of one MiB, taken in blocks of half a MiB.
        std::vector<std::size_t> tamanos(64, kMiB);
        std::size_t bloque = kMiB / 2;
        if (caso >= 0) {
            tamanos.clear();
            for (std::size_t total = 0; total < 2 * kTomado - 4 * kMiB;) {
                tamanos.push_back(std::size_t{64} << 10 << (azar() % 7));  // 64 KiB to 4 MiB
                total += tamanos.back();
            }
            bloque = (std::size_t{64} << 10) * (1 + azar() % 16);
        }
        SCOPED_TRACE("case " + std::to_string(caso) + ": " + std::to_string(tamanos.size()) + " holes, blocks of " +
                     std::to_string(bloque) + " bytes");
        lumetra::DevuelveMemoriaLiberada();
        const std::vector<void*> enUso = HuecosDevueltos(tamanos);
        ASSERT_TRUE(lumetra::PreparaMemoriaLiberada(kTomado + 8 * kMiB));
        EXPECT_LT(FaltasAlTomar(kTomado, bloque), static_cast<long>(kTomado / 4096 / 20))
            << "prepared heap is in memory";
        for (void* b : enUso) std::free(b);
        lumetra::DevuelveMemoriaLiberada();
    }
}

}  // namespace
