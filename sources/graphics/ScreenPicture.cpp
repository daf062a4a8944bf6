/*
 * Builds the 118-byte BMP header from a palette and a resolution, and writes that header plus the
 * frame buffer's rows into a caller's buffer as the screen picture. GR_WriteScreenBmp calls
 * GR_ScreenBmpHeader and copies the header to the start of out. It then fills the pixel area
 * bottom row first. Rows are copied out of the frame buffer, unless the frame buffer already sits
 * at out + 118, in which case they are swapped in place.
 */
#include "ScreenPicture.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace lumetra {

namespace {

// Stores the value low byte first, as every BMP field is stored; put32 does the same over four
// bytes.
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::array<std::uint8_t, kScreenBmpHeaderBytes> GR_ScreenBmpHeader(const GrPalette& palette,
                                                                   std::uint32_t pixelsPerMetre) {
    std::array<std::uint8_t, kScreenBmpHeaderBytes> h{};
    std::uint8_t* p = h.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, kScreenBmpBytes);
    put32(p + 10, kScreenBmpHeaderBytes);
    put32(p + 14, 40);
    put32(p + 18, kScreenWidth);
    put32(p + 22, kScreenHeight);
    put16(p + 26, 1);
    put16(p + 28, 4);
    put32(p + 30, 0);
    put32(p + 34, kFrameBufferBytes);
    put32(p + 38, pixelsPerMetre);
    put32(p + 42, pixelsPerMetre);
    put32(p + 46, 16);
    put32(p + 50, 0);
    for (std::size_t i = 0; i < 16; ++i) {
        const GrColour c = palette.colours[i];
        std::uint8_t* entry = p + 54 + 4 * i;
        // GrColour holds red in its low byte and blue in bits 16 to 23, while a BMP palette entry
        // is stored blue first, so the bytes are picked out in reverse.
        entry[0] = static_cast<std::uint8_t>(c >> 16);  // blue
        entry[1] = static_cast<std::uint8_t>(c >> 8);   // green
        entry[2] = static_cast<std::uint8_t>(c);        // red
        entry[3] = 0;
    }
    return h;
}

void GR_WriteScreenBmp(const GrContext& gc, std::uint32_t pixelsPerMetre, std::span<std::uint8_t> out) {
    assert(out.size() >= kScreenBmpBytes);
    const auto header = GR_ScreenBmpHeader(*gc.palette, pixelsPerMetre);
    std::copy(header.begin(), header.end(), out.begin());
    std::uint8_t* pixels = out.data() + kScreenBmpHeaderBytes;
    // The header copy ends at out + 118, so it never touches the pixels here. Swapping row k with
    // row 239 - k for each k below 120 reverses the row order. A plain copy would overwrite rows
    // before they were read.
    if (gc.frame == pixels) {  // the frame buffer is the picture's pixel area: turn its rows in place
        for (int k = 0; k < kScreenHeight / 2; ++k)
            std::swap_ranges(pixels + static_cast<std::size_t>(k) * kFrameRowBytes,
                             pixels + static_cast<std::size_t>(k + 1) * kFrameRowBytes,
                             pixels + static_cast<std::size_t>(kScreenHeight - 1 - k) * kFrameRowBytes);
        return;
    }
    for (int k = 0; k < kScreenHeight; ++k) {
        const std::uint8_t* row = gc.frame + static_cast<std::size_t>(kScreenHeight - 1 - k) * kFrameRowBytes;
        std::copy_n(row, kFrameRowBytes, out.begin() + static_cast<std::ptrdiff_t>(kScreenBmpHeaderBytes) +
                                             static_cast<std::ptrdiff_t>(k) * kFrameRowBytes);
    }
}

}  // namespace lumetra
