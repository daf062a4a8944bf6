#pragma once
// A saved screen of an instrument (the bytes of a BMP file) drawn into the 320 x 240 picture the
// Screens page shows.

#include <QImage>

#include <cstdint>
#include <vector>

namespace lumetra::charts {

inline constexpr int kAnchoPantalla = 320;
inline constexpr int kAltoPantalla = 240;

// Draws the picture at the top-left corner of `lienzo`, which becomes 320 x 240 (white when it was
// not). Bytes after the BMP image are not read. Bytes that are not a BMP image clear the picture
// to white and give false.
bool DibujaPantalla(QImage& lienzo, const std::vector<std::uint8_t>& datos);

}  // namespace lumetra::charts
