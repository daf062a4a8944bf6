/*
 * Checks two CRC-16 routines, one per polynomial (0x1021 and 0x8005), that each take a running
 * value, a pointer and a length. They are tested first against fixed check values, then against a
 * shift-per-bit reference on random blocks of up to 70000 bytes. Further tests cover chaining
 * across a split and an empty input.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Crc16.h"

namespace {

// Reference CRC: each byte is XORed into the high byte, then eight steps shift left and XOR the
// polynomial whenever bit 15 was set, with no final XOR. Starting from 0, a zero byte leaves the
// value 0, which is why the empty and all-zero cases expect 0x0000.
std::uint16_t BitByBit(std::uint16_t poly, std::uint16_t crc, const std::vector<std::uint8_t>& data) {
    for (const auto b : data) {
        // The cast keeps 16 bits, since b << 8 is computed as int.
        crc = static_cast<std::uint16_t>(crc ^ (b << 8));
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ poly) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct CheckValue {
    const char* name;
    std::vector<std::uint8_t> input;
    std::uint16_t crc1021;
    std::uint16_t crc8005;
};

TEST(Crc16, CheckValuesOfBothPolynomials) {
    const std::vector<CheckValue> cases{
        {"123456789", Bytes("123456789"), 0x31C3, 0xFEE8},
        {"abc", Bytes("abc"), 0x9DD6, 0xCADB},
        {"A", Bytes("A"), 0x58E5, 0x0186},
        {"empty", {}, 0x0000, 0x0000},
        {"1024 zeros", std::vector<std::uint8_t>(1024, 0x00), 0x0000, 0x0000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc16_1021(0, c.input.data(), c.input.size()), c.crc1021) << c.name;
        EXPECT_EQ(Crc16_8005(0, c.input.data(), c.input.size()), c.crc8005) << c.name;
    }
    const std::vector<std::uint8_t> padded(1024, 0x1A);
    EXPECT_EQ(Crc16_1021(0, padded.data(), padded.size()), 0xFC96);
}

TEST(Crc16, MatchesBitByBitReferenceOnLongBlocksAndChains) {
    std::mt19937 random(7);
    // 70000 bytes is beyond a 16-bit length: frames carry 24-bit lengths.
    for (const std::size_t size : {1u, 1024u, 65535u, 70000u}) {
        std::vector<std::uint8_t> data(size);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        EXPECT_EQ(Crc16_1021(0, data.data(), size), BitByBit(0x1021, 0, data)) << size;
        EXPECT_EQ(Crc16_8005(0, data.data(), size), BitByBit(0x8005, 0, data)) << size;

        // cut is a third of the block, so size 1 gives cut 0: the first part is empty and the
        // chain also starts from 0.
        const std::size_t cut = size / 3;
        const auto first1021 = Crc16_1021(0, data.data(), cut);
        const auto first8005 = Crc16_8005(0, data.data(), cut);
        EXPECT_EQ(Crc16_1021(first1021, data.data() + cut, size - cut), Crc16_1021(0, data.data(), size)) << size;
        EXPECT_EQ(Crc16_8005(first8005, data.data() + cut, size - cut), Crc16_8005(0, data.data(), size)) << size;
    }
}

TEST(Crc16, EmptyInputReturnsTheInitialValue) {
    // A zero length with a null pointer must return the starting value untouched.
    EXPECT_EQ(Crc16_1021(0xBEEF, nullptr, 0), 0xBEEF);
    EXPECT_EQ(Crc16_8005(0x1234, nullptr, 0), 0x1234);
}

}  // namespace
