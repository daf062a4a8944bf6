/*
 * Builds peers::Faults values for the simulated instrument lines: each helper starts from a
 * default Faults and sets exactly one field (byte-by-byte delivery, split points, one corrupted or
 * dropped byte index, a delay in milliseconds, or silence), so a test names one line fault per
 * call.
 */
#pragma once
// Short names for the line faults of the simulated instruments.

#include <cstdint>
#include <vector>

#include "PeerLink.h"

namespace lumetra::testing {

inline peers::Faults ByteByByte() {
    peers::Faults f;
    f.byteByByte = true;
    return f;
}
inline peers::Faults SplitAt(std::vector<std::size_t> cuts) {
    peers::Faults f;
    f.splitAt = std::move(cuts);
    return f;
}
inline peers::Faults Corrupt(std::size_t byte) {
    peers::Faults f;
    f.corruptByte = byte;
    return f;
}
inline peers::Faults Drop(std::size_t byte) {
    peers::Faults f;
    f.dropByte = byte;
    return f;
}
inline peers::Faults Delay(std::int64_t ms) {
    peers::Faults f;
    f.delayMs = ms;
    return f;
}
inline peers::Faults Silent() {
    peers::Faults f;
    f.silent = true;
    return f;
}

}  // namespace lumetra::testing
