// The log-store download: the choice between trends and scope store, the configuration block
// and the trend blocks. Trend data from the instrument (numbers high byte first):
//   start time "YYYYMMDDhhmmss.mmm" (18), records N (4), interval ms (4), definitions Q (2),
//   Q x {id, sub-index, channel, gain (f32), offset (f32)}, then N x Q x {raw1, raw2, raw3, status}.

#include "ByteCursor.h"
#include "Downloads.h"
#include "Files.h"
#include "G6xApi.h"

#include <algorithm>
#include <array>

namespace g6x {

namespace {

constexpr std::size_t kMaxDefinitions = 800;
constexpr std::size_t kDefinitionSize = 11;
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kPltSlots = 84;

struct Entry {
    std::uint16_t status = 0;
    std::int16_t raw1 = 0, raw2 = 0, raw3 = 0;
};

Entry ReadEntry(ByteCursor& in) {
    Entry e;
    e.raw1 = static_cast<std::int16_t>(in.be16());
    e.raw2 = static_cast<std::int16_t>(in.be16());
    e.raw3 = static_cast<std::int16_t>(in.be16());
    e.status = in.be16();
    return e;
}

// Long-term flicker in monitor mode: the instrument repeats each value; one in twelve is kept.
class MonitorPlt {
public:
    explicit MonitorPlt(std::uint32_t records) : limit_(records / 12) {}
    Entry apply(const Entry& read, std::uint32_t record) {
        if (fill_ < kPltSlots && fill_ <= limit_) stored_[fill_++] = read;
        if (record >= 12 && record < 1008) {
            Entry e = stored_[record / 12 - 1];
            return e;
        }
        return Entry{};
    }

private:
    std::uint32_t limit_;
    std::size_t fill_ = 0;
    std::array<Entry, kPltSlots> stored_{};
};

// The trend blocks to write for the instrument's record count. Without definitions a record
// brings no entries and a block without entries gives the reader no record: only the first block
// is written (it carries the interval), so a bare count never makes the file grow.
std::uint32_t BlocksDue(std::uint32_t records, std::size_t definitions) {
    return definitions == 0 ? std::min<std::uint32_t>(records, 1) : records;
}

}  // namespace

int WriteConfigRecord(InstrumentLink& link, BlockBuilder& block) {
    if (!link.Command("GC")) return ZAVIK_G6X_COMMUNICATION_ERROR;
    link.ReadText();
    const char kind = link.Reply().empty() ? '\0' : link.Reply()[0];
    if (kind != '1' && kind != '2' && kind != '3') return ZAVIK_G6X_NO_ERROR;
    if (!link.ReadText()) return ZAVIK_G6X_COMMUNICATION_ERROR;
    int index = 0;
    if (!link.Reply().empty()) {
        index = WiringIndex(link.Reply());
        if (index < 0) return ZAVIK_G6X_COMMUNICATION_ERROR;
    }
    block.tag(kWiring, 0);
    block.u8(static_cast<std::uint8_t>(index));
    return ZAVIK_G6X_NO_ERROR;
}

int WriteTrendBlocks(InstrumentLink& link, std::span<const std::uint8_t> data, BlockBuilder& block,
                     std::FILE* target, std::uint16_t& blockNumber) {
    constexpr int kError = ZAVIK_G6X_COMMUNICATION_ERROR;
    ByteCursor in(data);
    ParsedTime start;
    ParseTimeText(in.text(18), start);
    if (start.month > 12) CarryMonth(start);
    const std::uint32_t records = in.be32();
    std::uint32_t interval = in.be32();
    if (link.dataRevision == 2 && interval == 20) interval = 25;
    const std::size_t definitions = in.be16();
    if (!in.ok() || definitions > kMaxDefinitions || !in.has(definitions * kDefinitionSize)) return kError;

    block.tag(kDate, 0);
    block.u16(static_cast<std::uint16_t>(start.year));
    block.u8(static_cast<std::uint8_t>(start.month));
    block.u8(static_cast<std::uint8_t>(start.day));
    block.tag(kTimeOfDay, 0);
    block.u8(static_cast<std::uint8_t>(start.hour));
    block.u8(static_cast<std::uint8_t>(start.minute));
    block.u8(static_cast<std::uint8_t>(start.second));
    block.u16(static_cast<std::uint16_t>(start.millisecond));
    block.addRecords(2);

    link.quantityTags.clear();
    for (std::size_t q = 0; q < definitions; ++q) {
        const int id = in.u8();
        const int subIndex = in.u8();
        const int channel = in.u8();
        const float gain = in.beF32();
        const float offset = in.beF32();
        const int base = BaseCodeOfId(id, link.dataRevision);
        if (base < 0 || channel > 31) return kError;
        const std::uint16_t tag = Tag(base + subIndex, channel);
        link.quantityTags.push_back(static_cast<std::int16_t>(tag));
        block.u16(tag);
        block.f32(gain);
        block.f32(offset);
        block.addRecords(1);
    }
    // The instrument's count is checked against what it actually sent: the complete records
    // that came are kept, and a shortfall is reported once they are written.
    const std::uint32_t due = BlocksDue(records, definitions);
    const std::uint64_t sent = definitions == 0 ? due : in.remaining() / (definitions * kEntrySize);
    const auto complete = static_cast<std::uint32_t>(std::min<std::uint64_t>(due, sent));
    if (!block.finish(target, ++blockNumber)) return kError;

    MonitorPlt plt(records);
    for (std::uint32_t i = 1; i <= complete; ++i) {
        block.start();
        block.tag(kTrendTime, 0);
        block.u48(static_cast<std::uint64_t>(i) * interval);
        block.addRecords(1);
        for (std::int16_t tag : link.quantityTags) {
            Entry e = ReadEntry(in);
            if (link.monitor && CodeOf(static_cast<std::uint16_t>(tag)) == kPlt) e = plt.apply(e, i);
            block.u16(static_cast<std::uint16_t>(tag));
            block.u16(static_cast<std::uint16_t>(e.status & 7));
            block.u16(static_cast<std::uint16_t>(e.raw1));
            block.u16(static_cast<std::uint16_t>(e.raw2));
            block.u16(static_cast<std::uint16_t>(e.raw3));
            block.addRecords(1);
        }
        if (!block.finish(target, ++blockNumber)) return kError;
    }
    return complete < due ? kError : ZAVIK_G6X_NO_ERROR;
}

int DownloadTrends(InstrumentLink& link, std::FILE* target, const char* folder, std::uint16_t& blockNumber) {
    BlockBuilder block;
    block.start();
    if (const int code = WriteConfigRecord(link, block); code != 0) return code;
    block.addRecords(1);

    TemporaryFile trends;
    if (!trends.create(folder, "trends.dat")) return ZAVIK_G6X_COMMUNICATION_ERROR;
    std::uint32_t size = 0;
    if (!link.Command("QS 0") || !link.ReadNumber(size)) return ZAVIK_G6X_COMMUNICATION_ERROR;
    link.storeSize = size;
    link.bytesReceived = 0;
    if (!link.ReceiveTransfer([&](std::span<const std::uint8_t> b) { return trends.append(b); }))
        return ZAVIK_G6X_COMMUNICATION_ERROR;
    trends.close();
    return WriteTrendBlocks(link, trends.content(), block, target, blockNumber);
}

int DownloadLogStore(InstrumentLink& link, std::FILE* target, const char* folder) {
    std::uint16_t blockNumber = 0;
    link.monitor = false;
    if (!link.Command("IM") || !link.ReadText()) return ZAVIK_G6X_COMMUNICATION_ERROR;
    const std::string mode = link.Reply();
    int result;
    if (mode.compare(0, 5, "SCOPE") == 0 || mode.compare(0, 10, "TRANSIENTS") == 0) {
        result = DownloadScopeStore(link, target, folder, blockNumber);
    } else {
        link.monitor = mode == "MONITOR";
        result = DownloadTrends(link, target, folder, blockNumber);
    }
    if (result != 0) return result;
    DownloadEvents(link, target, folder, blockNumber);
    return ZAVIK_G6X_NO_ERROR;
}

}  // namespace g6x
