#pragma once
// A simulated instrument that reads command lines ending in "\r" and answers each in one write,
// each reply due `latencyMs` after its command. A test can swap the whole reply to a command.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "PeerLink.h"

namespace lumetra::peers {

class LinePeer : public PeerLink {
public:
    // Every reply is due this long after its command.
    std::int64_t latencyMs = 3;

    // The next `times` replies to `command` are `bytes` instead of its own.
    void replaceReply(const std::string& command, std::vector<std::uint8_t> bytes, int times = 1);
    // How many times a command line was received.
    int count(const std::string& command) const;

protected:
    void onByte(std::uint8_t byte) final;
    // Answers a whole command line (its "\r" included) that no swapped reply answered.
    virtual void onCommand(const std::string& command) = 0;

private:
    std::string line_;
    std::map<std::string, std::deque<std::vector<std::uint8_t>>> replacements_;
};

}  // namespace lumetra::peers
