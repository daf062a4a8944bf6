#pragma once
// The line side of a simulated instrument: it consumes what the program writes and queues the
// bytes it answers, each chunk due at a time on the test's clock. Faults can be set for the
// replies to chosen commands: split a reply into several reads, delay it, drop or corrupt a
// byte, or stay silent. A chunk never overtakes an earlier one (it is one serial line).

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::peers {

struct Faults {
    std::vector<std::size_t> splitAt;          // the reply arrives in reads cut at these offsets
    bool byteByByte = false;                   // every byte is a read of its own
    std::int64_t delayMs = 0;                  // the reply is due this long after the write
    std::optional<std::size_t> dropByte;       // this byte of the reply is lost
    std::optional<std::size_t> corruptByte;    // this byte of the reply has its bits inverted
    bool silent = false;                       // no reply at all
};

struct Chunk {
    std::vector<std::uint8_t> bytes;
    std::int64_t dueMs = 0;
};

class PeerLink {
public:
    virtual ~PeerLink() = default;

    // The program wrote these bytes at nowMs.
    void write(std::string_view bytes, std::int64_t nowMs);
    // When the next chunk is due, if any.
    std::optional<std::int64_t> nextDue() const;
    // The earliest chunk due at nowMs, taken off the line.
    std::optional<std::vector<std::uint8_t>> takeDue(std::int64_t nowMs);

    // Faults for the reply to `command` (as the peer names it: "?I", "{100,dir,}" ...), for the
    // next `times` replies to it; times < 0 means always.
    void faultCommand(const std::string& command, const Faults& faults, int times = 1);
    // Faults for every reply without faults of its own.
    void setDefaultFaults(const Faults& faults) { defaults_ = faults; }

    // Every command the peer has recognised, in order.
    const std::vector<std::string>& commands() const { return commands_; }

protected:
    virtual void onByte(std::uint8_t byte) = 0;
    // Queues the reply to `command`, with its faults, `extraDelayMs` after now.
    void reply(const std::string& command, std::vector<std::uint8_t> bytes, std::int64_t extraDelayMs = 0);
    void noteCommand(const std::string& command) { commands_.push_back(command); }
    std::int64_t now() const { return now_; }

private:
    struct Pending {
        Faults faults;
        int times = 1;
    };
    Faults faultsFor(const std::string& command);

    std::int64_t now_ = 0;
    std::deque<Chunk> line_;
    std::map<std::string, Pending> faults_;
    Faults defaults_;
    std::vector<std::string> commands_;
};

// The bytes of a text.
std::vector<std::uint8_t> Bytes(std::string_view text);

}  // namespace lumetra::peers
