// Random Q58 memory images into the converter, with the screens drawn by the clamp-meter screen renderer.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ConvierteQ58.h"
#include "Q58Screen.h"

namespace {

// The screen callback given to the converter: `index` picks a fixed-size record in the block at
// `records`, which is drawn into a picture of kScreenBmpBytes at `out`; the renderer's result is
// narrowed to 16 bits.
std::int16_t drawScreen(std::uint16_t index, const std::uint8_t* records, std::uint8_t* out) {
    const std::span<const std::uint8_t, lumetra::q58::kRecordBytes> record(
        records + std::size_t{index} * lumetra::q58::kRecordBytes, lumetra::q58::kRecordBytes);
    return static_cast<std::int16_t>(
        lumetra::q58::DrawQ58Screen(record, std::span<std::uint8_t, lumetra::kScreenBmpBytes>(out, lumetra::kScreenBmpBytes)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Configuration config;
    ListaRegistros records;
    ListaPantallas pictures;
    // An empty identity, so only the image bytes come from the input.
    ConvierteImagenQ58(config, records, pictures, std::span<const std::uint8_t>(data, size), IdentidadInstrumento{},
                       &drawScreen);
    return 0;
}
