#pragma once
// CRC-16 of the instrument links, table-driven, most significant bit first, no reflection and
// no final XOR. Started with 0, Crc16_1021 is CRC-16/XMODEM (check value 0x31C3 for "123456789")
// and Crc16_8005 is CRC-16/UMTS (check value 0xFEE8). A call may continue a previous one:
// crc(crc(0, A), B) == crc(0, A followed by B).

#include <cstddef>
#include <cstdint>

// The XMODEM-1K packets of the RQM620 recorder; the packets carry it high byte first.
std::uint16_t Crc16_1021(std::uint16_t inicial, const std::uint8_t* datos, std::size_t longitud);
// The data frames of the M640 logger and the Q58 clamp meter; the frames carry it low byte first.
std::uint16_t Crc16_8005(std::uint16_t inicial, const std::uint8_t* datos, std::size_t longitud);
