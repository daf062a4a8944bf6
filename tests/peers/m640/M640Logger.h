#pragma once
// A simulated M640 logger that serves a memory image laid out as the download lays it out
// (M640ImageBuilder): header, thumbnails, screens, set-up block, log records, curve points.
// It reads command lines ending in "\r" and answers each in one write:
//   "\r"                 "{ok}\r\n"
//   "{100,dir,}\r"       a frame with the 46-byte header (its offset fields zero: the program
//                        computes them), or "{busy}\r\n" when `busy`
//   "{102,rec,hdr1}\r"   a frame with the set-up block
//   "{102,rec,rec<n>}\r", "scr<n>", "thu<n>", "crv<n>": a frame with that item
//   anything else, or an item beyond the count: "{fail}\r\n"
// Every frame's payload is the item's number (2 bytes) followed by its data. Faults come from
// PeerLink (split, delay, drop, corrupt, silence); replaceReply swaps a whole reply.

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "BraceFrame.h"
#include "LinePeer.h"

namespace lumetra::peers {

class M640Logger : public LinePeer {
public:
    explicit M640Logger(std::vector<std::uint8_t> image);

    bool busy = false;

    // The frame the logger sends for `command` ("{102,rec,rec3}\r" ...); empty when it has none.
    std::vector<std::uint8_t> frameFor(const std::string& command) const;

    const std::vector<std::uint8_t>& image() const { return image_; }
    // The image a complete download assembles: this image, with room for 16 bytes per curve point.
    std::vector<std::uint8_t> expectedDownload() const;

protected:
    void onCommand(const std::string& command) override;

private:
    std::vector<std::uint8_t> dataFor(const std::string& command, bool& known) const;
    std::vector<std::uint8_t> item(std::uint32_t index, std::int64_t offset, std::uint64_t count, std::size_t size) const;

    std::vector<std::uint8_t> image_;
};

}  // namespace lumetra::peers
