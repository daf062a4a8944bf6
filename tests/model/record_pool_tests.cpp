/*
 * Tests the record pool: blocks of any size come back aligned to max_align_t and never overlap,
 * records are allocated and freed on several threads at once, and SueltaReservaSinUso unmaps the
 * pool's memory only once no record is left. Records such as Medida are shown to come from the
 * pool, since a live Medida keeps the pool from being released.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "RecordPool.h"
#include "Records.h"

namespace {

using lumetra::LiberaRegistro;
using lumetra::ReservaRegistro;

// A block handed out by the pool, its size, and the byte value written over all of it.
struct Trozo {
    unsigned char* p;
    std::size_t bytes;
    unsigned char marca;
};

// Every byte of every slot still holds the mark it was given.
void EsperaMarcas(const std::vector<Trozo>& trozos) {
    for (const Trozo& t : trozos) {
        for (std::size_t i = 0; i < t.bytes; ++i) {
            // A byte that differs shows that two blocks overlap, or that freeing one wrote into
            // another.
            ASSERT_EQ(t.p[i], t.marca) << "slot of " << t.bytes << " bytes, byte " << i;
        }
    }
}

TEST(RecordPool, SlotsOfAnySizeAreAlignedAndApart) {
    // Sizes around the slot steps and beyond the largest pooled size, several of each, twice:
    // the second round takes the slots the first one gave back.
    for (int ronda = 0; ronda < 2; ++ronda) {
        std::vector<Trozo> trozos;
        unsigned char marca = 1;
        // Sizes on either side of 16, 128 and 1024, plus 5000, which lies beyond the largest
        // pooled size.
        for (std::size_t bytes : {1u, 8u, 15u, 16u, 17u, 120u, 128u, 129u, 600u, 1023u, 1024u, 1025u, 5000u}) {
            for (int n = 0; n < 50; ++n, ++marca) {
                auto* p = static_cast<unsigned char*>(ReservaRegistro(bytes));
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << bytes << " bytes";
                std::memset(p, marca, bytes);
                trozos.push_back({p, bytes, marca});
            }
        }
        EsperaMarcas(trozos);
        // LiberaRegistro is given the same size the block was reserved with.
        for (const Trozo& t : trozos) LiberaRegistro(t.p, t.bytes);
    }
}

TEST(RecordPool, RecordsComeAndGoOnSeveralThreads) {
    // A download thread converts while the window frees another recording.
    auto trabajo = [](unsigned char marca) {
        std::vector<std::unique_ptr<BaseEvent>> registros;
        for (int vuelta = 0; vuelta < 20; ++vuelta) {
            for (int i = 0; i < 2000; ++i) {
                auto m = std::make_unique<Medida>();
                m->Medio.fill(marca);
                registros.push_back(std::move(m));
            }
            for (const auto& r : registros) {
                if (static_cast<const Medida&>(*r).Medio[7] != marca) return false;
            }
            // Each round drops half the records, so allocations and frees keep alternating on
            // every thread.
            registros.resize(registros.size() / 2);
        }
        return true;
    };
    std::vector<std::thread> hilos;
    // A vector of char rather than of bool, so each thread writes its own byte; the bits of a
    // vector<bool> share words, and writes to them from several threads would race.
    std::vector<char> bien(4, 0);
    for (std::size_t h = 0; h < bien.size(); ++h) {
        hilos.emplace_back([&, h] { bien[h] = trabajo(static_cast<unsigned char>(h + 1)); });
    }
    for (auto& h : hilos) h.join();
    for (std::size_t h = 0; h < bien.size(); ++h) EXPECT_TRUE(bien[h]) << "thread " << h;
}

TEST(RecordPool, BlocksGoBackToTheSystemOnceNoRecordIsLeft) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "records come from the heap under AddressSanitizer";
#endif
    auto registro = std::make_unique<Medida>();
    const auto tamanoPagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The page holding the record, found by rounding its address down to a page boundary.
    void* pagina = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(registro.get()) / tamanoPagina * tamanoPagina);
    // Release is refused while any record is alive.
    EXPECT_FALSE(lumetra::SueltaReservaSinUso()) << "a record is in use";
    registro->Medio.fill(1.0f);
    EXPECT_EQ(registro->Medio[3], 1.0f);

    registro.reset();
    EXPECT_TRUE(lumetra::SueltaReservaSinUso());
    errno = 0;
    // msync fails with ENOMEM on an unmapped range, which shows that the block under the freed
    // record was given back.
    EXPECT_NE(::msync(pagina, tamanoPagina, MS_ASYNC), 0) << "the record's page is still mapped";
    EXPECT_EQ(errno, ENOMEM);

    // The next record maps a new block.
    auto siguiente = std::make_unique<Medida>();
    siguiente->Medio.fill(2.0f);
    EXPECT_EQ(siguiente->Medio[3], 2.0f);
}

}  // namespace
