/*
 * Simulates the brace-command peer line by line: onByte gathers bytes up to and including '\r',
 * answer drops any leading noise, records the rest as the command and queues a reply through
 * PeerLink::reply that depends on the peer's kind. A line it does not know is still recorded but
 * gets no reply.
 */
#include "BraceIdentPeer.h"

#include <algorithm>

namespace lumetra::peers {

// Matches whole recorded commands, so the key must carry its trailing "\r", e.g. count("VC?\r").
int BraceIdentPeer::count(const std::string& command) const {
    return static_cast<int>(std::count(commands().begin(), commands().end(), command));
}

void BraceIdentPeer::onByte(std::uint8_t byte) {
    line_.push_back(static_cast<char>(byte));
    // The '\r' stays in the line, so every recorded command ends with it.
    if (byte != '\r') return;
    const std::string line = line_;
    line_.clear();
    answer(line);
}

void BraceIdentPeer::answer(const std::string& line) {
    // Anything before the command on the same line (such as " . . ") is noise.
    const auto brace = line.find_first_of("{VIi");
    // A line with none of those characters, such as "\r" or " . . \r", counts as the wake-up
    // return; " . . {100,dir,}\r" becomes "{100,dir,}\r".
    const std::string command = brace == std::string::npos ? "\r" : line.substr(brace);
    noteCommand(command);
    if (command == "\r") {
        reply(command, Bytes("{ok}\r\n"));
    } else if (command == "{100,dir,}\r") {
        switch (kind_) {
        case BraceKind::M640: reply(command, Bytes("{102,dir,1,2,4,3,2}\r\n")); break;
        case BraceKind::Q58: reply(command, Bytes("{250,dir,3,0,0}\r\n")); break;
        case BraceKind::Tervion: reply(command, Bytes("{102,dir,}\r\n")); break;
        case BraceKind::Busy: reply(command, Bytes("{busy}\r\n")); break;
        case BraceKind::Unknown: reply(command, Bytes("{999,dir,}\r\n")); break;
        }
    } else if (command == "VC?\r") {
        if (kind_ == BraceKind::Tervion) reply(command, Bytes("{Tervion B7" + tervionVersion + "}\r\n"));
        else reply(command, Bytes("{102,ver,xxxxxxZavik M640," + firmware + "}\r\n"));
    } else if (command == "ID?\r" || command == "id?\r") {
        reply(command, Bytes("{102,S" + serial + "}\r\n"));
    }
}

}  // namespace lumetra::peers
