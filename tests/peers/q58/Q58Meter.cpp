/*
 * Simulates the Q58 meter, building each frame from the public fields every time it is asked for,
 * so a test can change them between commands. answer remembers in current_ the area whose header
 * was asked for last, and later record commands read from that area. expectedImage rebuilds a
 * download from these same frames by slicing fixed payload ranges out of them.
 */
#include "Q58Meter.h"

#include <algorithm>
#include <optional>

namespace lumetra::peers {

namespace {

// Writes the low `width` bytes of v little-endian. The caller must make sure the vector has room.
void Put(std::vector<std::uint8_t>& at, std::size_t offset, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) at[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// What the download keeps of a frame: its length field up to and including its CRC.
std::vector<std::uint8_t> Block(const std::vector<std::uint8_t>& frame) { return {frame.begin() + 9, frame.end() - 2}; }

std::optional<std::size_t> Number(const std::string& text) {
    // Accepts 1 to 9 decimal digits only, so stoul cannot overflow. Anything else gives nullopt.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
    return std::stoul(text);
}

}  // namespace

std::vector<std::uint8_t> Q58Meter::directoryFrame() const {
    // Payload layout: the screen count at 28, the record counts of areas 1 to 3 at 30, 32 and 34,
    // and the concatenated area's count at 36. Each count is cut to 16 bits.
    std::vector<std::uint8_t> p(38, 0);
    Put(p, 4, firmwareMajor, 2);
    Put(p, 6, firmwareMinor, 2);
    // Only the first 20 characters of the identification are copied; a shorter one leaves zeros
    // behind it.
    std::copy_n(identification.begin(), std::min<std::size_t>(identification.size(), 20), p.begin() + 8);
    Put(p, 28, static_cast<std::uint32_t>(screens.size()), 2);
    for (int a = 1; a <= 3; ++a) Put(p, 28 + 2 * static_cast<std::size_t>(a), static_cast<std::uint32_t>(areas[static_cast<std::size_t>(a)].records.size()), 2);
    Put(p, 36, static_cast<std::uint32_t>(areas[kConcatenated].records.size()), 2);
    return Q58Frame(p);
}

std::vector<std::uint8_t> Q58Meter::headerFrame(int area) const {
    const Q58Area& a = areas.at(static_cast<std::size_t>(area));
    std::vector<std::uint8_t> p(28, 0);
    Put(p, 2, static_cast<std::uint32_t>(a.records.size()), 4);
    Put(p, 8, a.function, 2);
    std::copy(a.setting.begin(), a.setting.end(), p.begin() + 10);
    Put(p, 22, a.averagingSeconds, 2);
    std::copy(a.last.begin(), a.last.end(), p.begin() + 26);
    return Q58Frame(p);
}

std::vector<std::uint8_t> Q58Meter::recordFrame(int area, std::size_t n) const {
    // Byte 12 of a record frame carries the low byte of the record's number.
    return Q58Frame(areas.at(static_cast<std::size_t>(area)).records.at(n), static_cast<std::uint8_t>(n));
}

std::vector<std::uint8_t> Q58Meter::screenFrame(std::size_t n) const { return Q58Frame(screens.at(n), 10); }

std::vector<std::uint8_t> Q58Meter::expectedImage(int area) const {
    const auto directory = directoryFrame();
    // The payload starts 13 bytes into the frame (9 of marker, 4 of length). So this takes payload
    // bytes 28 to 37, the five 16-bit counts, which makes 10 bytes.
    std::vector<std::uint8_t> image(directory.begin() + 13 + 28, directory.begin() + 13 + 38);
    const Q58Area& a = areas.at(static_cast<std::size_t>(area));
    const bool anyRecords = std::any_of(areas.begin(), areas.end(), [](const Q58Area& x) { return !x.records.empty(); });
    if (!anyRecords) {
        // With no records in any area, the counts are padded with zeros to 20 bytes, and no header
        // or records follow.
        image.resize(20, 0);
    } else {
        const auto h = headerFrame(area);
        // Offsets are shifted by 13 as above. These take payload bytes 2 to 5 (the record count)
        // and 8 to 9 (the function). Below, 23 to 27 is the setting, 35 to 39 is the averaging
        // seconds plus two zero bytes, and 39 to 41 is `last`.
        image.insert(image.end(), h.begin() + 15, h.begin() + 19);
        image.insert(image.end(), h.begin() + 21, h.begin() + 23);
        if (a.function == 6) {
            // Function 6 replaces the setting, averaging and last fields with 10 zeros. Either
            // branch brings the header part to 26 bytes.
            image.resize(image.size() + 10, 0);
        } else {
            image.insert(image.end(), h.begin() + 23, h.begin() + 27);
            image.insert(image.end(), h.begin() + 35, h.begin() + 39);
            if (a.function <= 1) image.resize(image.size() + 2, 0);
            else image.insert(image.end(), h.begin() + 39, h.begin() + 41);
        }
        // Block keeps each frame from its length field through its CRC, dropping the 9-byte marker
        // and the 2-byte close.
        for (std::size_t n = 0; n < a.records.size(); ++n) Append(image, Block(recordFrame(area, n)));
    }
    // Screens are appended whether or not any area holds records.
    for (std::size_t n = 0; n < screens.size(); ++n) Append(image, Block(screenFrame(n)));
    return image;
}

void Q58Meter::onCommand(const std::string& command) {
    reply(command, answer(command), latencyMs);
}

std::vector<std::uint8_t> Q58Meter::answer(const std::string& command) {
    if (command == "{100,dir,}\r") return directoryFrame();
    if (command == "{250,end,}\r") return Bytes("{ok}\n");
    if (command == "{250,hdr,recC,hdr1}\r") {
        current_ = kConcatenated;
        return headerFrame(current_);
    }
    // "{250,hdr,rec" (12) plus one digit plus ",hdr1}\r" (7) makes 20, so character 12 is the area
    // digit.
    if (command.size() == 20 && command.starts_with("{250,hdr,rec") && command.ends_with(",hdr1}\r")) {
        const char n = command[12];
        if (n >= '1' && n <= '3') {
            current_ = n - '0';
            return headerFrame(current_);
        }
    }
    if (command.starts_with("{250,rec,rec") && command.ends_with("}\r")) {
        // Strips "{250,rec,rec" and "}\r". For example, "{250,rec,rec2,rec5}\r" leaves "2,rec5".
        auto frames = records(command.substr(12, command.size() - 14));
        if (!frames.empty()) return frames;
    }
    if (command.starts_with("{250,rec,scr") && command.ends_with("}\r")) {
        const auto n = Number(command.substr(12, command.size() - 14));
        // Screens are numbered from 1 on the line but stored from 0.
        if (n && *n >= 1 && *n <= screens.size()) return screenFrame(*n - 1);
    }
    return Bytes("{fail}\n");
}

std::vector<std::uint8_t> Q58Meter::records(const std::string& list) const {
    // Without ",rec" the whole text is one number and the range is that single record. For
    // "2,rec5", first is 2 and last is 5, so frames 2 to 5 go out back to back. Record numbers
    // start at 0.
    const auto comma = list.find(",rec");
    const auto first = Number(list.substr(0, comma));
    const auto last = comma == std::string::npos ? first : Number(list.substr(comma + 4));
    const auto& records = areas[static_cast<std::size_t>(current_)].records;
    // A bad number, a reversed range or a range past the last record gives nothing, which answer
    // turns into "{fail}".
    if (!first || !last || *first > *last || *last >= records.size()) return {};
    std::vector<std::uint8_t> out;
    for (std::size_t n = *first; n <= *last; ++n) Append(out, recordFrame(current_, n));
    return out;
}

}  // namespace lumetra::peers
