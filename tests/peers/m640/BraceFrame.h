#pragma once
// Data frames of the brace-command instruments as the simulated M640 and Q58 send them:
//   marker (9) L (3, LE) one byte payload (L) CRC-16 (2, LE) close (2)
// The CRC is computed bit by bit here (polynomial 0x8005, initial 0, no reflection), apart from
// the program's table-driven routine.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lumetra::peers {

inline std::uint16_t BitwiseCrc8005(std::span<const std::uint8_t> data) {
    std::uint16_t crc = 0;
    for (const std::uint8_t b : data) {
        crc = static_cast<std::uint16_t>(crc ^ (b << 8));
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

inline std::vector<std::uint8_t> BraceFrame(std::string_view marker, std::span<const std::uint8_t> payload,
                                            std::string_view close, std::uint8_t byte12 = 0) {
    std::vector<std::uint8_t> f(marker.begin(), marker.end());
    const auto l = static_cast<std::uint32_t>(payload.size());
    f.push_back(static_cast<std::uint8_t>(l));
    f.push_back(static_cast<std::uint8_t>(l >> 8));
    f.push_back(static_cast<std::uint8_t>(l >> 16));
    f.push_back(byte12);
    f.insert(f.end(), payload.begin(), payload.end());
    const std::uint16_t crc = BitwiseCrc8005(payload);
    f.push_back(static_cast<std::uint8_t>(crc));
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    f.insert(f.end(), close.begin(), close.end());
    return f;
}

inline std::vector<std::uint8_t> M640Frame(std::span<const std::uint8_t> payload) {
    return BraceFrame("{102,dat,", payload, "}\r");
}

inline std::vector<std::uint8_t> Q58Frame(std::span<const std::uint8_t> payload, std::uint8_t byte12 = 0) {
    return BraceFrame("{250,dat,", payload, "}\n", byte12);
}

}  // namespace lumetra::peers
