/*
 * Splits incoming bytes into command lines at each '\r' and notes every line. Each line is then
 * answered with the next queued replacement if one exists, or else passed to the subclass's
 * onCommand.
 */
#include "LinePeer.h"

#include <algorithm>

namespace lumetra::peers {

void LinePeer::replaceReply(const std::string& command, std::vector<std::uint8_t> bytes, int times) {
    // Each call queues `times` copies behind any already waiting. A `times` of zero or less queues
    // nothing.
    for (int i = 0; i < times; ++i) replacements_[command].push_back(bytes);
}

int LinePeer::count(const std::string& command) const {
    return static_cast<int>(std::count(commands().begin(), commands().end(), command));
}

void LinePeer::onByte(std::uint8_t byte) {
    line_.push_back(static_cast<char>(byte));
    if (byte != '\r') return;
    const std::string command = line_;
    line_.clear();
    // The command is noted before any reply, so swapped commands are counted too.
    noteCommand(command);
    auto swapped = replacements_.find(command);
    // A queue that has run dry stays in the map, hence the empty check. After that the command
    // gets its own answer again.
    if (swapped != replacements_.end() && !swapped->second.empty()) {
        auto bytes = std::move(swapped->second.front());
        swapped->second.pop_front();
        reply(command, std::move(bytes), latencyMs);
        return;
    }
    onCommand(command);
}

}  // namespace lumetra::peers
