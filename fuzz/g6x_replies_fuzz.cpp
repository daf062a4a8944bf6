// Random text replies into the command layer of the handheld-analyser link library: the
// identity, status, mode and hold checks, each reply read field by field and to its end.
// Input: replies, each a length byte followed by that many bytes; one reply arrives per write.

#include "InstrumentLink.h"
#include "LinkClock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::vector<std::uint8_t>> replies;
    for (std::size_t pos = 0; pos < size;) {
        const std::size_t n = std::min<std::size_t>(data[pos], size - pos - 1);
        replies.emplace_back(data + pos + 1, data + pos + 1 + n);
        pos += 1 + n;
    }
    g6x::SteppingClock clock;
    g6x::SetLinkClock(&clock);
    g6x::MemoryPort port(replies);
    g6x::InstrumentLink link(port);
    char identity[128] = {};
    link.ReadIdentity(identity);
    link.CheckIdentity();
    link.CheckStatus();
    link.CheckRecordingMode();
    link.CheckHold();
    std::uint32_t number = 0;
    if (link.Command("QS 0")) link.ReadNumber(number);
    g6x::SetLinkClock(nullptr);
    return 0;
}
