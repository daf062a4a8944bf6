// Converting a 4 MB M640 memory image: the target is at least 100 MB of image a second on one core.
#include <benchmark/benchmark.h>

#include "../tests/fixtures/m640_image/M640ImageBuilder.h"
#include "ConvierteM640.h"

namespace {

// 4u << 20 is 4,194,304 bytes.
constexpr std::size_t kImagen = 4u << 20;

std::vector<std::uint8_t> Imagen(std::int16_t modo, std::size_t tamano) {
    M640ImageBuilder b;
    b.LogMode(modo).Setup16(8, 41).Setup16(12, 53).Setup16(14, 104);
    // The record count is the image size divided by the record size, rounded down: 484-byte
    // records give 8,665 records (4,193,860 bytes), so the image can fall a little short of 4 MB.
    for (std::size_t n = 0; n < kImagen / tamano; ++n) {
        const auto segundo = static_cast<std::uint8_t>(n % 60);
        // The last three fields count n as seconds: n = 3725 gives 1, 2, 5.
        auto r = M640ImageBuilder::LogRecord(tamano, {24, 3, 15, static_cast<std::uint8_t>(n / 3600 % 24),
                                                      static_cast<std::uint8_t>(n / 60 % 60), segundo});
        // Bytes from offset 10 on get a pattern that shifts with each record; the first ten stay
        // as LogRecord built them.
        for (std::size_t i = 10; i < tamano; ++i) r[i] = static_cast<std::uint8_t>(i * 7 + n);
        b.Record(r);
    }
    return b.Build();
}

void ConvierteImagen(benchmark::State& state, std::int16_t modo, std::size_t tamano) {
    const auto imagen = Imagen(modo, tamano);
    for (auto _ : state) {
        // New targets on each pass, so every conversion starts from empty lists.
        Configuration config;
        ListaRegistros registros;
        ListaPantallas pantallas;
        benchmark::DoNotOptimize(ConvierteDatosM640(config, registros, imagen, pantallas, {}));
    }
    // Throughput is counted in image bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * imagen.size()));
}

void BM_M640Tendencia(benchmark::State& state) { ConvierteImagen(state, 0, 64); }
void BM_M640Armonicos(benchmark::State& state) { ConvierteImagen(state, 7, 484); }
void BM_M640Potencia(benchmark::State& state) { ConvierteImagen(state, 11, 296); }

}  // namespace

BENCHMARK(BM_M640Tendencia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M640Armonicos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M640Potencia)->Unit(benchmark::kMillisecond);
