// Random 1,680-byte screen records into the clamp-meter screen renderer, with the picture between guard
// regions that must stay untouched. A record whose meter state or screen type is out of range is steered to
// a valid screen (unless the top bit of byte 1 is set), so that most inputs reach a renderer's drawing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Q58Screen.h"

namespace {

constexpr std::size_t kGuard = 256;
constexpr std::uint8_t kGuardByte = 0xC3;

// A valid (state, type, sub-mode) per screen.
constexpr std::array<std::array<std::uint8_t, 3>, 11> kScreens{{{0, 0, 0}, {0, 1, 1}, {2, 0, 2}, {0, 2, 0}, {0, 2, 2},
                                                                {0, 3, 2}, {2, 3, 3}, {2, 3, 5}, {0, 4, 0}, {2, 5, 6},
                                                                {1, 6, 0}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, lumetra::q58::kRecordBytes> record{};
    for (std::size_t i = 0; i < record.size() && i < size; ++i) record[i] = data[i];
    if (!(record[1] & 0x80) && (record[0] > 2 || record[2] > 6)) {
        const auto& screen = kScreens[record[3] % kScreens.size()];
        record[0] = screen[0];
        record[2] = screen[1];
        record[8] = screen[2];
        record[22] %= 3;
    }
    static std::vector<std::uint8_t> buffer(kGuard + lumetra::kScreenBmpBytes + kGuard);
    std::fill(buffer.begin(), buffer.end(), kGuardByte);
    lumetra::q58::DrawQ58Screen(record, std::span<std::uint8_t, lumetra::kScreenBmpBytes>(buffer.data() + kGuard,
                                                                                          lumetra::kScreenBmpBytes));
    for (std::size_t i = 0; i < kGuard; ++i)
        if (buffer[i] != kGuardByte || buffer[buffer.size() - 1 - i] != kGuardByte) std::abort();
    return 0;
}
