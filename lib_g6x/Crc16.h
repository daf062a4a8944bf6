#pragma once
// CRC-16 with polynomial 0x1021, initial value 0, most significant bit first, no reflection and
// no final exclusive-or. "123456789" gives 0x31C3.

#include <cstddef>
#include <cstdint>

namespace g6x {

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t count);

}  // namespace g6x
