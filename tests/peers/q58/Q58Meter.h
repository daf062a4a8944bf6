#pragma once
// A simulated Q58 clamp meter with three recording areas, the concatenated area and saved
// screens. It reads command lines ending in "\r" and answers each in one write:
//   "{100,dir,}\r"              a frame: firmware, identification, screen and area counts
//   "{250,hdr,recC,hdr1}\r"     a frame with the header of the concatenated area, and
//   "{250,hdr,rec<n>,hdr1}\r"   of area n; the records served afterwards are that area's
//   "{250,rec,rec<n>}\r"        a frame with record n
//   "{250,rec,rec<a>,rec<b>}\r" the frames of records a to b back to back
//   "{250,rec,scr<n>}\r"        a frame with screen n (from 1)
//   "{250,end,}\r"              "{ok}\n"
//   anything else               "{fail}\n"
// Faults come from PeerLink (split, delay, drop, corrupt, silence); replaceReply swaps a reply.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "BraceFrame.h"
#include "LinePeer.h"

namespace lumetra::peers {

struct Q58Area {
    std::uint16_t function = 0;             // the meter's function (record type)
    std::array<std::uint8_t, 4> setting{};  // header payload bytes 10-13
    std::uint16_t averagingSeconds = 1;
    std::array<std::uint8_t, 2> last{};     // header payload bytes 26-27
    std::vector<std::vector<std::uint8_t>> records;  // payloads
};

class Q58Meter : public LinePeer {
public:
    static constexpr int kConcatenated = 0;

    std::uint16_t firmwareMajor = 1;
    std::uint16_t firmwareMinor = 4;
    std::string identification = "Zavik Q58";
    std::array<Q58Area, 4> areas;                      // 0 the concatenated area, 1-3 the recording areas
    std::vector<std::vector<std::uint8_t>> screens;    // payloads

    std::vector<std::uint8_t> directoryFrame() const;
    std::vector<std::uint8_t> headerFrame(int area) const;
    std::vector<std::uint8_t> recordFrame(int area, std::size_t n) const;
    std::vector<std::uint8_t> screenFrame(std::size_t n) const;  // from 0

    // The image a complete download of `area` assembles: the counts; the area's header (20 bytes
    // in all when no area holds records, else 26); its records; the screens.
    std::vector<std::uint8_t> expectedImage(int area) const;

protected:
    void onCommand(const std::string& command) override;

private:
    std::vector<std::uint8_t> answer(const std::string& command);
    std::vector<std::uint8_t> records(const std::string& list) const;

    int current_ = kConcatenated;
};

}  // namespace lumetra::peers
