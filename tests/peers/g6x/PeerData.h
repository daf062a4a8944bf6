#pragma once
// Data a simulated G62/G66 serves, built the way the analyser lays them out (numbers high byte first).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace g6x_peer {

struct TrendDefinition {
    std::uint8_t id = 0, subIndex = 0, channel = 0;
    float gain = 1.0f, offset = 0.0f;
};
struct TrendEntry {
    std::int16_t raw1 = 0, raw2 = 0, raw3 = 0;
    std::uint16_t status = 0;
};
struct TrendData {
    std::string start = "20050304090507.042";
    std::uint32_t records = 0;
    std::uint32_t intervalMs = 600000;
    std::vector<TrendDefinition> definitions;
    std::vector<TrendEntry> entries;  // records x definitions, record by record
};
std::vector<std::uint8_t> TrendBytes(const TrendData& data);

// One channel of a scope store: 58 header bytes, then 300 samples (two values each with `pairs`).
std::vector<std::uint8_t> ScopeChannelBytes(float gain, float intervalSeconds, const std::string& start, bool pairs,
                                            const std::function<std::uint16_t(int sample, int value)>& sample);

// Screen data: magic, 7 unused bytes, 64 palette entries (colour i = i, 2i, 3i), then `codes`.
std::vector<std::uint8_t> ScreenBytes(const std::vector<std::uint8_t>& codes);

}  // namespace g6x_peer
