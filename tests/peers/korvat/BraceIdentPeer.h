#pragma once
// The identification replies of the instruments that speak brace commands: the M640 logger,
// the Q58 clamp meter, a Tervion analyser, a busy instrument and one that answers the directory
// with something unknown. Commands end with "\r"; the peer answers each line in one write.
//   "\r"            -> "{ok}\r\n"
//   "{100,dir,}\r"  -> "{102,dir,...}\r\n" (M640), "{250,dir,...}\r\n" (Q58), "{busy}\r\n" ...
//   "VC?\r"         -> "{102,ver,xxxxxxZavik M640,V01.06}\r\n" (model at 16-25, firmware after 'V')
//   "ID?\r"/"id?\r" -> "{102,S123456789012}\r\n" (one character after the first ',', then 12)

#include <string>

#include "PeerLink.h"

namespace lumetra::peers {

enum class BraceKind { M640, Q58, Tervion, Busy, Unknown };

class BraceIdentPeer : public PeerLink {
public:
    explicit BraceIdentPeer(BraceKind kind) : kind_(kind) {}

    std::string firmware = "V01.06";          // M640 version text
    std::string tervionVersion = ", V1.15";   // Tervion version marker
    std::string serial = "123456789012";

    // Counts of the lines received, by command ("\r" counts the wake-up returns).
    int count(const std::string& command) const;

protected:
    void onByte(std::uint8_t byte) override;

private:
    void answer(const std::string& line);

    BraceKind kind_;
    std::string line_;
};

}  // namespace lumetra::peers
