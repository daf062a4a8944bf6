// Random block streams into the transfer receiver of the handheld-analyser link library, and
// what it received into the parsers of trend data, event lists, scope channel lists and screens.
// Input: replies, each a length byte followed by that many bytes; one reply arrives per write.

#include "Downloads.h"
#include "InstrumentLink.h"
#include "LinkClock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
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
    std::vector<std::uint8_t> received;
    link.ReceiveTransfer([&](std::span<const std::uint8_t> b) {
        received.insert(received.end(), b.begin(), b.end());
        return true;
    });
    g6x::SetLinkClock(nullptr);

    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) return 0;
    std::uint16_t number = 0;
    g6x::BlockBuilder block;
    block.start();
    link.dataRevision = received.empty() ? 1 : 1 + (received[0] & 1);
    link.monitor = received.size() > 1 && (received[1] & 1);
    g6x::WriteTrendBlocks(link, received, block, sink, number);
    g6x::WriteEventBlocks(link, received, 1000, sink, number);
    if (auto channels = g6x::ParseScopeChannelList(std::string(received.begin(), received.end()))) {
        std::vector<std::span<const std::uint8_t>> slices(channels->size(), std::span<const std::uint8_t>(received));
        block.start();
        g6x::WriteScopeBlocks(link, *channels, slices, block, sink, number);
    }
    g6x::DecodeScreen(received);
    std::fclose(sink);
    return 0;
}
