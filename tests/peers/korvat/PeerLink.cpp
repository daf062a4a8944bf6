/*
 * Queues a peer's replies as timed chunks on one line: write stores the program's time and passes
 * each byte to the subclass's onByte. onByte answers through reply, which applies the command's
 * faults, cuts the bytes into chunks and appends them. The test polls nextDue and takeDue to
 * collect the chunks in order once they fall due.
 */
#include "PeerLink.h"

#include <algorithm>

namespace lumetra::peers {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

void PeerLink::write(std::string_view bytes, std::int64_t nowMs) {
    // Set before any byte is handled, so every reply this write causes is timed from this moment.
    now_ = nowMs;
    for (const char c : bytes) onByte(static_cast<std::uint8_t>(c));
}

std::optional<std::int64_t> PeerLink::nextDue() const {
    if (line_.empty()) return std::nullopt;
    return line_.front().dueMs;
}

std::optional<std::vector<std::uint8_t>> PeerLink::takeDue(std::int64_t nowMs) {
    if (line_.empty() || line_.front().dueMs > nowMs) return std::nullopt;
    auto bytes = std::move(line_.front().bytes);
    line_.pop_front();
    return bytes;
}

void PeerLink::faultCommand(const std::string& command, const Faults& faults, int times) {
    faults_[command] = Pending{faults, times};
}

Faults PeerLink::faultsFor(const std::string& command) {
    const auto it = faults_.find(command);
    if (it == faults_.end()) return defaults_;
    Faults f = it->second.faults;
    // Only a positive count goes down, and the entry is erased when it reaches zero. A negative
    // count, or zero, keeps the entry in place for good.
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return f;
}

void PeerLink::reply(const std::string& command, std::vector<std::uint8_t> bytes, std::int64_t extraDelayMs) {
    const Faults f = faultsFor(command);
    if (f.silent) return;
    // Offsets past the end are ignored. Corruption comes first and does not change the length, so
    // both offsets refer to the original reply.
    if (f.corruptByte && *f.corruptByte < bytes.size()) bytes[*f.corruptByte] ^= 0xFF;
    if (f.dropByte && *f.dropByte < bytes.size()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(*f.dropByte));

    std::vector<std::size_t> cuts;
    if (f.byteByByte) {
        for (std::size_t i = 1; i < bytes.size(); ++i) cuts.push_back(i);
    } else {
        // For a 5-byte reply with splitAt {3, 0, 3, 9}, the cuts become {3, 5}, giving chunks
        // [0,3) and [3,5).
        for (const std::size_t c : f.splitAt)
            if (c > 0 && c < bytes.size()) cuts.push_back(c);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    }
    cuts.push_back(bytes.size());

    std::int64_t due = now_ + f.delayMs + extraDelayMs;
    // Never due before the last queued chunk, so a shorter delay cannot overtake an earlier reply.
    if (!line_.empty()) due = std::max(due, line_.back().dueMs);
    std::size_t from = 0;
    for (const std::size_t to : cuts) {
        // Skips empty ranges, so an empty reply (cuts {0}) queues nothing.
        if (to <= from) continue;
        line_.push_back(Chunk{{bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to)}, due});
        from = to;
    }
}

}  // namespace lumetra::peers
