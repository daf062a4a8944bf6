/*
 * Builds one 256-entry lookup table per polynomial at compile time and runs a byte-at-a-time,
 * most-significant-bit-first update over it. The two public functions differ only in the table
 * they pass to the shared loop.
 */
#include "Crc16.h"

#include <array>

namespace {

using Tabla = std::array<std::uint16_t, 256>;

// Entry i: the register after shifting byte i, placed in the high half, eight times through the polynomial.
constexpr Tabla ConstruyeTabla(std::uint16_t polinomio) {
    Tabla tabla{};
    for (unsigned i = 0; i < 256; ++i) {
        // The byte starts in the high half because the register shifts left, so the top bit is the
        // one tested against the polynomial.
        auto crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000u) ? static_cast<std::uint16_t>((crc << 1) ^ polinomio)
                                  : static_cast<std::uint16_t>(crc << 1);
        }
        tabla[i] = crc;
    }
    return tabla;
}

constexpr Tabla kTabla1021 = ConstruyeTabla(0x1021);
constexpr Tabla kTabla8005 = ConstruyeTabla(0x8005);
static_assert(kTabla1021[1] == 0x1021 && kTabla1021[3] == 0x3063);
static_assert(kTabla8005[2] == 0x800F && kTabla8005[3] == 0x000A);

// With longitud 0 the loop does not run and the initial value comes back unchanged, which is what
// lets one call continue another.
std::uint16_t Calcula(const Tabla& tabla, std::uint16_t crc, const std::uint8_t* datos, std::size_t longitud) {
    for (std::size_t i = 0; i < longitud; ++i) {
        // The index is the register's high byte combined with the next data byte. From crc 0 with
        // byte 0x01 the index is 1, so the register becomes kTabla1021[1], 0x1021.
        const auto indice = static_cast<std::uint8_t>((crc >> 8) ^ datos[i]);
        // The cast to 16 bits drops the byte shifted out of the top of the register.
        crc = static_cast<std::uint16_t>(tabla[indice] ^ (crc << 8));
    }
    return crc;
}

}  // namespace

std::uint16_t Crc16_1021(std::uint16_t inicial, const std::uint8_t* datos, std::size_t longitud) {
    return Calcula(kTabla1021, inicial, datos, longitud);
}

std::uint16_t Crc16_8005(std::uint16_t inicial, const std::uint8_t* datos, std::size_t longitud) {
    return Calcula(kTabla8005, inicial, datos, longitud);
}
