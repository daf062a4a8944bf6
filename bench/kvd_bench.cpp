// Reading and writing a KVD file of 1,000,000 measured-value records with eight channels,
// and the memory one such record costs while it is held. Goals: every read at 500 MB/s or more
// (a read after a recording was released as fast as the first), at most 150 bytes per record.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "KvdFile.h"
#include "MemoriaResidente.h"

namespace {

constexpr int kRecords = 1'000'000;

ListaRegistros MakeRecords() {
    ListaRegistros records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto m = std::make_unique<Medida>();
        m->Tiempo = 46000.0 + i / 86400.0;
        for (int c = 0; c < 8; ++c) {
            m->Presente[c] = true;
            m->Minimo[c] = 220.0f + c;
            m->Maximo[c] = 240.0f + c;
            m->Medio[c] = 230.0f + i % 7;
        }
        records.push_back(std::move(m));
    }
    return records;
}

const ListaRegistros& Records() {
    static const ListaRegistros records = MakeRecords();
    return records;
}

std::string FilePath() { return "/tmp/lumetra-bench-" + std::to_string(::getpid()) + ".kvd"; }

void BM_WriteKvdFile(benchmark::State& state) {
    const Configuration cfg;
    const std::string path = FilePath();
    for (auto _ : state) {
        if (!GrabaFicheroKVD(path.c_str(), Records(), {}, &cfg)) state.SkipWithError("save failed");
    }
    const auto size = lumetra::DatosKVD({}, {}, cfg).size() + kRecords * std::size_t{117};
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteKvdFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadKvdFile(benchmark::State& state) {
    const Configuration cfg;
    const std::string path = FilePath();
    GrabaFicheroKVD(path.c_str(), Records(), {}, &cfg);
    std::size_t bytesPerRecord = 0;
    std::size_t fileSize = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        ListaRegistros records;
        ListaPantallas pictures;
        Configuration read;
        state.PauseTiming();
        const auto before = lumetra::bench::BytesResidentes();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const auto result = LeeFicheroKVD(path.c_str(), records, pictures, &read);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        if (!result.ok() || records.size() != kRecords) state.SkipWithError("read failed");
        // The first read takes new memory; later ones reuse what the one before released.
        const std::size_t after = lumetra::bench::BytesResidentes();
        if (after > before) bytesPerRecord = std::max(bytesPerRecord, (after - before) / kRecords);
        records.clear();
        state.ResumeTiming();
    }
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        fileSize = static_cast<std::size_t>(std::ftell(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize));
    state.counters["held_bytes_per_record"] = static_cast<double>(bytesPerRecord);
    // A read into fresh memory and the slowest read after a recording was released.
    if (!milliseconds.empty()) state.counters["first_read_ms"] = milliseconds.front();
    if (milliseconds.size() > 1) {
        state.counters["slowest_later_read_ms"] = *std::max_element(milliseconds.begin() + 1, milliseconds.end());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadKvdFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
