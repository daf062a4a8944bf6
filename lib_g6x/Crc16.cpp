/*
 * Bit-by-bit checksum: each byte is xored into the register's high byte, then eight shifts xor in
 * 0x1021 whenever bit 15 was set.
 */
#include "Crc16.h"

namespace g6x {

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t count) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (bytes[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

}  // namespace g6x
