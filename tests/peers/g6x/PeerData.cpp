/*
 * Builds the byte images that a simulated analyser sends back to the library: a trend store, one
 * scope channel and a screen. Every multi-byte number is written high byte first, through the
 * helpers below. Strings are copied without a length or a terminator.
 */
#include "PeerData.h"

#include <cstring>

namespace g6x_peer {

namespace {
void Be16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
// Writes the high 16 bits first, so 0x01020304 comes out as 01 02 03 04.
void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Be16(out, static_cast<std::uint16_t>(v >> 16));
    Be16(out, static_cast<std::uint16_t>(v));
}
// Copies the float's bit pattern into an integer and writes those bits high byte first, without
// converting the value.
void BeF32(std::vector<std::uint8_t>& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Be32(out, bits);
}
}  // namespace

// The layout is: the start text, 4 bytes of records, 4 bytes of intervalMs, a 2-byte definition
// count, 11 bytes for each definition, then 8 bytes for each entry. Entries are written as given;
// their count is not written.
std::vector<std::uint8_t> TrendBytes(const TrendData& data) {
    std::vector<std::uint8_t> out(data.start.begin(), data.start.end());
    Be32(out, data.records);
    Be32(out, data.intervalMs);
    Be16(out, static_cast<std::uint16_t>(data.definitions.size()));
    for (const TrendDefinition& d : data.definitions) {
        out.push_back(d.id);
        out.push_back(d.subIndex);
        out.push_back(d.channel);
        BeF32(out, d.gain);
        BeF32(out, d.offset);
    }
    for (const TrendEntry& e : data.entries) {
        // The signed raw values keep their two's-complement bits, so -1 is written as FF FF.
        Be16(out, static_cast<std::uint16_t>(e.raw1));
        Be16(out, static_cast<std::uint16_t>(e.raw2));
        Be16(out, static_cast<std::uint16_t>(e.raw3));
        Be16(out, e.status);
    }
    return out;
}

std::vector<std::uint8_t> ScopeChannelBytes(float gain, float intervalSeconds, const std::string& start, bool pairs,
                                            const std::function<std::uint16_t(int sample, int value)>& sample) {
    // The gain goes at offset 22 and the interval at 26. The start text begins at 30 and is
    // padded, or cut, to end at 51. A flag byte sits at 51, and samples begin at 58.
    std::vector<std::uint8_t> out(22, 0);
    BeF32(out, gain);
    BeF32(out, intervalSeconds);
    out.insert(out.end(), start.begin(), start.end());
    out.resize(51, 0);
    out.push_back(pairs ? 0x40 : 0);
    out.resize(58, 0);
    for (int s = 0; s < 300; ++s) {
        Be16(out, sample(s, 0));
        if (pairs) Be16(out, sample(s, 1));
    }
    return out;
}

std::vector<std::uint8_t> ScreenBytes(const std::vector<std::uint8_t>& codes) {
    std::vector<std::uint8_t> out = {'Z', 'B', 'R', 'L', 'E', '2', 'D', 0};
    // Seven zero bytes follow the 8-byte magic. The 192 palette bytes then start at 15, so the
    // codes start at 207.
    out.resize(15, 0);
    for (int i = 0; i < 64; ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
        out.push_back(static_cast<std::uint8_t>(2 * i));
        out.push_back(static_cast<std::uint8_t>(3 * i));
    }
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

}  // namespace g6x_peer
