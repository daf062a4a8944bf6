#pragma once
// Screen pictures of the G62/G66 handheld analysers: 8-bit BMP files (the library writes them
// top row first). The picture list keeps each one as an ordinary bottom-up 8-bit BMP that shows
// the screen upright.

#include "ReadReason.h"
#include "Records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Appends the picture of the file to the list; false (nothing appended, why in `motivo`) when the
// file cannot be read or is not an uncompressed 8-bit BMP.
bool CargaPantallaG6x(const std::string& ruta, ListaPantallas& pantallas, lumetra::MotivoLectura* motivo = nullptr);

// An uncompressed 8-bit BMP (top-down or bottom-up) as a bottom-up 8-bit BMP with 256 palette
// entries; nothing when the bytes are not such a picture.
std::optional<std::vector<std::uint8_t>> PantallaG6xNormalizada(std::span<const std::uint8_t> bmp);
