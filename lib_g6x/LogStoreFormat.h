#pragma once
// The log-store file: little-endian blocks of tagged records. A tag is code * 32 + channel.
// Every block ends with record 265: record count, CRC-16 of the block from its first tag up to
// and including the record count (stored low byte first), and the block number (1 for the first).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace g6x {

enum RecordCode : int {
    kWiring = 256,
    kDate = 257,
    kTimeOfDay = 258,
    kTrendTime = 259,
    kEventTime = 260,
    kDip = 261,
    kSwell = 262,
    kInterruption = 263,
    kRapidVoltageChange = 264,
    kEndOfBlock = 265,
    kFirstQuantity = 266,
    kPlt = 290,
    kLastTrendQuantity = 728,
    kScopeTime = 768,
    kVoltageWave = 769,
    kCurrentWave = 770,
};

inline constexpr std::uint16_t Tag(int code, int channel) {
    return static_cast<std::uint16_t>(code * 32 + channel);
}
inline constexpr int CodeOf(std::uint16_t tag) { return tag >> 5; }
inline constexpr int ChannelOf(std::uint16_t tag) { return tag & 31; }

// The name of a quantity code of 266 to 770 ("" for codes without a name or out of range).
std::string QuantityName(int code);
// True for codes 266-770, the codes with an entry in the name table.
bool HasNameEntry(int code);
// The base code of an instrument quantity id for a data revision; -1 for an id above 105.
int BaseCodeOfId(int id, std::uint32_t dataRevision);
// The position of a wiring name in the wiring list (first 5 characters compared); -1 when none.
int WiringIndex(const std::string& name);

// One block under assembly; written to the file with one write when its end record is added.
class BlockBuilder {
public:
    void start() {
        bytes_.clear();
        count_ = 0;
    }
    void tag(int code, int channel) { u16(Tag(code, channel)); }
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u48(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u16(static_cast<std::uint16_t>(v >> 32));
    }
    void f32(float v);
    void addRecords(int n) { count_ += n; }
    int recordCount() const { return count_; }
    // Adds the end record (its tag carries `channel`) and writes the block; false when the write fails.
    bool finish(std::FILE* file, std::uint16_t blockNumber, int channel = 0);
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

}  // namespace g6x
