/*
 * Serves an M640 memory image over the line protocol. onCommand handles the fixed answers; for the
 * rest, frameFor asks dataFor to map the command to a slice of the image. The header is read anew
 * from the image on each request, item cuts the slice out by offset and size, and M640Frame wraps
 * it. Anything dataFor does not know, or an item past its count, is answered "{fail}".
 */
#include "M640Logger.h"

#include <algorithm>
#include <stdexcept>

#include "M640Image.h"

namespace lumetra::peers {

namespace {

// The header fields that hold offsets (thumbnails, screens, set-up, records, curves).
constexpr std::size_t kOffsetFields[] = {6, 12, 18, 26, 34};

// A negative result from LeeCabeceraM640 means the bytes are no image. Since the constructor calls
// this, a bad image throws at construction.
M640ImageHeader HeaderOf(std::span<const std::uint8_t> image) {
    M640ImageHeader h;
    if (LeeCabeceraM640(image, h) < 0) throw std::invalid_argument("not an M640 image");
    return h;
}

std::vector<std::uint8_t> Payload(std::uint32_t index, std::span<const std::uint8_t> data) {
    // Only the low 16 bits of the index go in, little-endian.
    std::vector<std::uint8_t> p{static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)};
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

}  // namespace

M640Logger::M640Logger(std::vector<std::uint8_t> image) : image_(std::move(image)) { HeaderOf(image_); }

void M640Logger::onCommand(const std::string& command) {
    // A bare "\r" gets "{ok}" even while busy.
    if (command == "\r") return reply(command, Bytes("{ok}\r\n"), latencyMs);
    if (command == "{100,dir,}\r" && busy) return reply(command, Bytes("{busy}\r\n"), latencyMs);
    const auto frame = frameFor(command);
    reply(command, frame.empty() ? Bytes("{fail}\r\n") : frame, latencyMs);
}

std::vector<std::uint8_t> M640Logger::frameFor(const std::string& command) const {
    bool known = false;
    const auto data = dataFor(command, known);
    if (!known) return {};
    return M640Frame(data);
}

std::vector<std::uint8_t> M640Logger::dataFor(const std::string& command, bool& known) const {
    const M640ImageHeader h = HeaderOf(image_);
    known = true;
    if (command == "{100,dir,}\r") {
        std::vector<std::uint8_t> header(image_.begin(), image_.begin() + kM640HeaderSize);
        // Only the copy sent on the line has its offset fields zeroed; image_ is left as it is.
        for (const std::size_t at : kOffsetFields) std::fill_n(header.begin() + static_cast<std::ptrdiff_t>(at), 4, 0);
        return Payload(0, header);
    }
    if (command == "{102,rec,hdr1}\r") return item(0, h.setupOffset, 1, kM640SetupSize);

    static const std::string kPrefix = "{102,rec,";
    // The prefix (9) plus kind (3) plus "}\r" (2) is 14, so requiring 14 + 1 guarantees at least
    // one digit. For example, "{102,rec,rec3}\r" has 15 characters, kind "rec" and number "3".
    if (command.size() < kPrefix.size() + 5 || !command.starts_with(kPrefix) || !command.ends_with("}\r")) {
        known = false;
        return {};
    }
    const std::string kind = command.substr(kPrefix.size(), 3);
    const std::string number = command.substr(kPrefix.size() + 3, command.size() - kPrefix.size() - 5);
    // At most 9 digits keeps the value below 10^9, within 32 bits, so stoul and the cast cannot
    // overflow.
    if (number.empty() || number.size() > 9 || !std::all_of(number.begin(), number.end(), ::isdigit)) {
        known = false;
        return {};
    }
    const auto n = static_cast<std::uint32_t>(std::stoul(number));
    std::vector<std::uint8_t> out;
    // An unknown kind leaves out empty, which makes known false. A record size of 0 from value_or
    // makes item skip its length check.
    if (kind == "rec") out = item(n, h.recordOffset, h.recordCount, TamanoRegistroM640(h.logMode).value_or(0));
    else if (kind == "scr") out = item(n, h.screenOffset, h.screenCount, kM640ScreenRecordSize);
    else if (kind == "thu") out = item(n, h.thumbnailOffset, h.thumbnailCount, kM640ScreenRecordSize);
    else if (kind == "crv") out = item(n, h.curveOffset, static_cast<std::uint64_t>(std::max(h.curveCount, 0)), TamanoPuntoCurvaM640(h.logMode));
    known = !out.empty();
    return out;
}

std::vector<std::uint8_t> M640Logger::item(std::uint32_t index, std::int64_t offset, std::uint64_t count, std::size_t size) const {
    if (index >= count) return {};
    const auto bytes = ItemM640(image_, offset, index, size);
    // A slice shorter than the item size, from an image that ends early, counts as having no item.
    if (size > 0 && bytes.size() != size) return {};
    return Payload(index, bytes);
}

std::vector<std::uint8_t> M640Logger::expectedDownload() const {
    const M640ImageHeader h = HeaderOf(image_);
    std::vector<std::uint8_t> out = image_;
    if (h.curveCount > 0) {
        const std::size_t point = TamanoPuntoCurvaM640(h.logMode);
        // Each curve point grows to 16 bytes with zeros at the end. For example, 3 points of 12
        // bytes add 3 × 4 = 12 bytes. A zero or negative curve count adds nothing.
        out.resize(out.size() + static_cast<std::size_t>(h.curveCount) * (16 - point), 0);
    }
    return out;
}

}  // namespace lumetra::peers
