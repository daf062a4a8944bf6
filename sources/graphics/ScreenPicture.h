#pragma once
// The screen picture: a 38,518-byte Windows BMP of the 320 x 240 frame buffer, 4 bits per pixel.
//
//   offset  size  value
//        0     2  "BM"
//        2     4  38518, the file size
//        6     4  0
//       10     4  118, offset of the pixels
//       14     4  40, size of the information header
//       18     4  320 width, 240 height (positive: bottom row first)
//       26     4  1 plane, 4 bits per pixel
//       30     4  0, no compression
//       34     4  38400, size of the pixels
//       38     8  horizontal and vertical resolution in pixels per metre
//       46     8  16 colours used, 0 important colours
//       54    64  the palette, blue, green, red, 0 per entry
//      118 38400  240 rows of 160 bytes, bottom row first, left pixel in the high nibble

#include <array>
#include <cstdint>
#include <span>

#include "Graphics.h"

namespace lumetra {

inline constexpr std::size_t kScreenBmpHeaderBytes = 118;
inline constexpr std::size_t kScreenBmpBytes = kScreenBmpHeaderBytes + kFrameBufferBytes;

std::array<std::uint8_t, kScreenBmpHeaderBytes> GR_ScreenBmpHeader(const GrPalette& palette,
                                                                   std::uint32_t pixelsPerMetre);

// Writes the header and the frame buffer's rows, bottom row first, into out (at least kScreenBmpBytes). A frame
// buffer that is the pixel area of out itself (out + 118) has its rows turned in place.
void GR_WriteScreenBmp(const GrContext& gc, std::uint32_t pixelsPerMetre, std::span<std::uint8_t> out);

}  // namespace lumetra
