// The event list ("QE B") and the scope store ("GW", then "QW 0, <channel>" per channel), and the
// library's calendar: time values as whole seconds since 1 January 2003 plus milliseconds.
//
// Event list, text: two time stamps "YYYYMMDDhhmmss.mmm" each ended by ',' or CR, then entries
//   time,phase,type,h:m:s:ms,value+unit CR      e.g. "20050301000000.250,L2,SWELL,0:0:1:500,231.5V\r"
// Scope data per channel (numbers high byte first): gain f32 at 22, sample interval in seconds
// f32 at 26, start time text at 30, flags at 51 (0x40: two values per sample), 300 samples at 58.

#include "ByteCursor.h"
#include "Downloads.h"
#include "Files.h"
#include "G6xApi.h"
#include "LinkClock.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace g6x {

namespace {

// Parses the instrument's event list and scope channel data into log-store blocks, and converts
// time text into whole seconds since 1 January 2003 plus milliseconds. DownloadEvents saves the
// "QE B" transfer to a temporary file; WriteEventBlocks then takes the list's first time stamp as
// link.reference and calls ParseEvent entry by entry, writing one block per recorded event, timed
// relative to that reference. DownloadScopeStore writes the configuration record, reads the "GW"
// channel list, fetches each channel into one temporary file, and hands the per-channel slices to
// WriteScopeBlocks. WriteScopeBlocks fills the configuration block, sets link.reference and
// link.quantityTags, and writes the sample blocks. Every reader here uses NextChar, which returns
// -1 at the end of the data and never reads past it.
int NextChar(ByteCursor& in) { return in.has(1) ? in.u8() : -1; }

// Reads at most len decimal digits starting at pos, stopping at the first non-digit or at the end
// of the text, so a missing field gives 0 and "20a5" read at 0 with length 4 gives 20.
int Digits(const std::string& text, std::size_t pos, std::size_t len) {
    int v = 0;
    for (std::size_t i = pos; i < pos + len && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10 + (text[i] - '0');
    return v;
}

// strncmp stops at the text's terminating null, so a text shorter than n characters only matches a
// name that ends at the same place.
bool StartsWith(const std::string& text, const char* name, std::size_t n) {
    return std::strncmp(text.c_str(), name, n) == 0;
}

// Characters up to the next comma (not kept), at most `maximum` before it; false without a comma.
bool ReadUpToComma(ByteCursor& in, std::string& out, std::size_t maximum) {
    // The checks run in this order: the end of the data fails, a comma succeeds even after exactly
    // maximum characters, and a further non-comma character fails.
    out.clear();
    for (;;) {
        const int c = NextChar(in);
        if (c < 0) return false;
        if (c == ',') return true;
        if (out.size() == maximum) return false;
        out.push_back(static_cast<char>(c));
    }
}

// Skips characters up to and including `stop`, at most `maximum` of them; false at the end of the data.
bool SkipPast(ByteCursor& in, char stop, std::size_t maximum) {
    // Also returns true when maximum characters pass without stop; the cursor then stays inside
    // the line.
    for (std::size_t i = 0; i < maximum; ++i) {
        const int c = NextChar(in);
        if (c < 0) return false;
        if (c == stop) return true;
    }
    return true;
}

// Takes exactly 18 characters, needs the '.' at offset 14, and consumes the ',' or CR that must
// follow.
bool ReadTimeValue(ByteCursor& in, TimeValue& out) {
    ParsedTime t;
    const std::string text = in.text(18);
    if (!in.ok() || !ParseTimeText(text, t)) return false;
    const int end = NextChar(in);
    if (end != ',' && end != kCr) return false;
    out = ToSeconds2003(t);
    return true;
}

// compared is the prefix length that is matched, and the first match in the table wins; "MEMORY
// FULL" is compared on 8 characters only.
struct EventType {
    const char* name;
    std::size_t compared;
    int code;  // 0: read and not recorded
};
constexpr EventType kEventTypes[] = {
    {"INTERRUPT", 9, kInterruption}, {"DIP", 3, kDip},       {"SWELL", 3, kSwell},
    {"RAPIDVOLTCHANGE", 15, kRapidVoltageChange},            {"RMS", 3, 0},
    {"HARMONIC", 8, 0},              {"THD", 3, 0},          {"UNBALANCE", 9, 0},
    {"SIG1", 4, 0},                  {"SIG2", 4, 0},         {"MEMORY FULL", 8, 0},
    {"HZ", 2, 0},                    {"PLT", 2, 0}};

// The duration "h:m:s:ms" whose first digit has been read; false when a number is too long.
bool ReadDuration(ByteCursor& in, int first, std::uint64_t& ms, bool& ok) {
    // Each of the four parts ends with ':' or ','. From the second part on, reading starts with a
    // new character, because the previous terminator has already been consumed. The parts are
    // scaled by 3600000, 60000, 1000 and 1, so "0:0:1:500," gives 1000 + 500 = 1500 ms. ok is set
    // false only when the data end inside a part.
    static constexpr std::uint64_t kScale[4] = {3600000, 60000, 1000, 1};
    ms = 0;
    int c = first;
    for (int part = 0; part < 4; ++part) {
        std::string number;
        if (part > 0) c = NextChar(in);
        while (c != ':' && c != ',') {
            if (c < 0) {
                ok = false;
                return false;
            }
            if (number.size() == 9) return false;
            number.push_back(static_cast<char>(c));
            c = NextChar(in);
        }
        ms += kScale[part] * static_cast<std::uint64_t>(LeadingNumber(number));
    }
    return true;
}

// The value up to its unit or line end. The end of the data ends the value too, and the entry
// still counts: a list may end right after its last value.
bool ReadValue(ByteCursor& in, float& value) {
    std::string number;
    int stop = 0;  // 0: eleven characters without a stop
    for (int i = 0; i < 11; ++i) {
        const int c = NextChar(in);
        if (c < 0 || c == 'V' || c == '%' || c == 'H' || c == ' ' || c == kCr) {
            stop = c;
            break;
        }
        number.push_back(static_cast<char>(c));
    }
    if (stop == 'H') stop = NextChar(in);
    value = 0;
    const char* first = number.data();
    while (first != number.data() + number.size() && *first == ' ') ++first;
    std::from_chars(first, number.data() + number.size(), value);
    if (stop >= 0 && stop != kCr) NextChar(in);  // the line end
    return true;
}

// Writes the time as the 48-bit millisecond distance from the reference, then the event tag with
// its value and its duration. Three records are counted, and the block is finished under the
// event's channel.
void WriteEventBlock(std::FILE* target, const ParsedEvent& e, const TimeValue& reference,
                     std::uint16_t blockNumber) {
    BlockBuilder block;
    block.start();
    block.tag(kEventTime, e.channel);
    block.u48(TimeDifference(e.time, reference) & 0xFFFFFFFFFFFFull);
    block.tag(e.code, e.channel);
    block.f32(e.value);
    block.u32(e.durationMs);
    block.addRecords(3);
    block.finish(target, blockNumber, e.channel);
}

// Depending on the flag at offset 51, only the pair arrays or only single are filled; the other
// arrays stay zero and are written as they are.
struct ScopeChannel {
    bool present = false;
    float gain = 0;
    float interval = 0;
    ParsedTime start;
    std::array<std::uint16_t, 300> pairFirst{}, pairSecond{}, single{};
};

constexpr std::size_t kScopeSamples = 300;
constexpr std::size_t kScopeHeader = 58;

// After the gain, the interval and the 18-character time, the cursor is at 48, so 3 bytes are
// skipped to reach the flag at 51, then 6 more to reach 58. The samples need 1200 bytes when pairs
// are set and 600 otherwise. The result of ParseTimeText is not checked.
bool ReadScopeChannel(std::span<const std::uint8_t> data, ScopeChannel& ch) {
    ByteCursor in(data);
    in.skip(22);
    ch.gain = in.beF32();
    ch.interval = in.beF32();
    ParseTimeText(in.text(18), ch.start);
    in.skip(51 - in.offset());
    const bool pairs = (in.u8() & 0x40) != 0;
    in.skip(kScopeHeader - in.offset());
    if (!in.ok() || !in.has(kScopeSamples * (pairs ? 4 : 2))) return false;
    for (std::size_t s = 0; s < kScopeSamples; ++s) {
        if (pairs) {
            ch.pairFirst[s] = in.be16();
            ch.pairSecond[s] = in.be16();
        } else {
            ch.single[s] = in.be16();
        }
    }
    ch.present = true;
    return true;
}

// For example, 0.5 s gives 500000 µs. A non-finite or non-positive interval gives 0, which puts
// all samples at time 0. The step saturates at the largest 48-bit value.
std::uint64_t SampleStepMicroseconds(float seconds) {
    const double us = static_cast<double>(seconds) * 1000000.0;
    if (!std::isfinite(us) || us <= 0) return 0;
    return us >= 281474976710655.0 ? 0xFFFFFFFFFFFFull : static_cast<std::uint64_t>(us);
}

}  // namespace

// "20050301000000.250" gives 2005-03-01 00:00:00.250. The fields are filled even when the check
// for '.' fails.
bool ParseTimeText(const std::string& text, ParsedTime& out) {
    out.year = Digits(text, 0, 4);
    out.month = Digits(text, 4, 2);
    out.day = Digits(text, 6, 2);
    out.hour = Digits(text, 8, 2);
    out.minute = Digits(text, 10, 2);
    out.second = Digits(text, 12, 2);
    out.millisecond = Digits(text, 15, 3);
    return text.size() > 14 && text[14] == '.';
}

// Month 13 becomes January of the next year (13 / 12 = 1, 13 % 12 = 1). Month -1 becomes 11 with
// the year lowered by one, since C++ keeps the sign of the remainder.
void CarryMonth(ParsedTime& t) {
    if (t.month >= 1 && t.month <= 12) return;
    t.year += t.month / 12;
    t.month %= 12;
    if (t.month < 0) {
        t.month += 12;
        t.year -= 1;
    }
}

// Before 2003 only the milliseconds are set. Every year divisible by 4 counts as a leap year. For
// 2005-03-01 00:00:00: 365 + 366 + 31 + 28 = 790 days, which is 68,256,000 seconds.
TimeValue ToSeconds2003(ParsedTime t) {
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    CarryMonth(t);
    TimeValue v;
    v.milliseconds = static_cast<std::uint32_t>(t.millisecond);
    if (t.year < 2003) return v;
    std::int64_t days = 0;
    for (int y = 2003; y < t.year; ++y) days += (y % 4 == 0) ? 366 : 365;
    days += t.day - 1;
    for (int m = 1; m < t.month; ++m) days += (m == 2 && t.year % 4 == 0) ? 29 : kMonthDays[m - 1];
    const std::int64_t seconds = ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
    v.seconds = static_cast<std::uint32_t>(seconds);
    return v;
}

// The difference is absolute, so 1.250 s against 0.750 s gives 500 in either order.
std::uint64_t TimeDifference(const TimeValue& a, const TimeValue& reference) {
    const std::int64_t ta = static_cast<std::int64_t>(a.seconds) * 1000 + a.milliseconds;
    const std::int64_t tr = static_cast<std::int64_t>(reference.seconds) * 1000 + reference.milliseconds;
    return static_cast<std::uint64_t>(ta >= tr ? ta - tr : tr - ta);
}

// e is reset first, so an entry that fails or is skipped always leaves recorded false. The phase
// may be up to 7 characters before its comma, but more than 3 rejects the entry; "L1"/"A",
// "L2"/"B" and "L3"/"C" select channels 0 to 2.
bool ParseEvent(ByteCursor& in, ParsedEvent& e) {
    e = ParsedEvent{};
    if (!ReadTimeValue(in, e.time)) return false;

    std::string phase;
    if (!ReadUpToComma(in, phase, 7) || phase.size() > 3) return false;
    if (StartsWith(phase, "L1", 2) || phase[0] == 'A') e.channel = 0;
    else if (StartsWith(phase, "L2", 2) || phase[0] == 'B') e.channel = 1;
    else if (StartsWith(phase, "L3", 2) || phase[0] == 'C') e.channel = 2;
    else return false;

    std::string type;
    if (!ReadUpToComma(in, type, 18)) return false;
    const EventType* kind = nullptr;
    for (const EventType& t : kEventTypes) {
        if (StartsWith(type, t.name, t.compared)) {
            kind = &t;
            break;
        }
    }
    if (!kind) return false;
    // HARMONIC entries carry one more field of up to 4 characters, which is read and dropped.
    if (StartsWith(type, "HARMONIC", 8)) {
        std::string order;
        if (!ReadUpToComma(in, order, 4)) return false;
    }
    e.code = kind->code;

    const int first = NextChar(in);
    if (first < 0) return false;
    // A CR right after the type ends an entry with no duration; the parse succeeds and nothing is
    // recorded.
    if (first == kCr) return true;
    if (first < '0' || first > '9') {
        // Not recorded; the entry is passed over up to its line end, and the parse succeeds even
        // when the data end on the way.
        if (SkipPast(in, ',', 10)) SkipPast(in, static_cast<char>(kCr), 11);
        return true;
    }
    std::uint64_t duration = 0;
    bool ok = true;
    // When a duration part is longer than 9 digits, ok stays true, so the parse succeeds
    // unrecorded with the cursor inside the entry.
    if (!ReadDuration(in, first, duration, ok)) return ok;
    e.durationMs = static_cast<std::uint32_t>(duration);
    if (!ReadValue(in, e.value)) return false;
    e.recorded = e.code != 0;
    return true;
}

void WriteEventBlocks(InstrumentLink& link, std::span<const std::uint8_t> list, std::uint32_t count,
                      std::FILE* target, std::uint16_t& blockNumber) {
    ByteCursor in(list);
    TimeValue second;
    // The second time stamp is read only to move past it. Block numbers are pre-incremented, so
    // the first event block gets blockNumber + 1.
    if (!ReadTimeValue(in, link.reference) || !ReadTimeValue(in, second)) return;
    ParsedEvent e;
    // Stops after count entries or at the first entry that cannot be parsed, whichever comes
    // first.
    for (std::uint32_t i = 0; i < count && ParseEvent(in, e); ++i) {
        if (e.recorded) WriteEventBlock(target, e, link.reference, ++blockNumber);
    }
}

// Each failure here, including a temporary file that cannot be made, still returns the no-error
// code; the log store then simply has no event blocks.
int DownloadEvents(InstrumentLink& link, std::FILE* target, const char* folder, std::uint16_t& blockNumber) {
    TemporaryFile events;
    if (!events.create(folder, "events.dat")) return ZAVIK_G6X_NO_ERROR;
    std::uint32_t count = 0;
    if (!link.Command("QE B") || !link.ReadNumber(count) ||
        !link.ReceiveTransfer([&](std::span<const std::uint8_t> b) { return events.append(b); }))
        return ZAVIK_G6X_NO_ERROR;
    events.close();
    WriteEventBlocks(link, events.content(), count, target, blockNumber);
    return ZAVIK_G6X_NO_ERROR;
}

// A digit at 4 and another at 6, with ',' at 5 and CR at 7, give two channels. Digits must be 0 to
// 7, and a ninth digit fails. A reply that ends before the CR, or that has any other separator,
// gives nothing.
std::optional<std::vector<int>> ParseScopeChannelList(const std::string& reply) {
    std::vector<int> channels;
    for (std::size_t pos = 4;; pos += 2) {
        if (pos + 1 >= reply.size()) return std::nullopt;
        const char digit = reply[pos];
        if (digit < '0' || digit > '7' || channels.size() == 8) return std::nullopt;
        channels.push_back(digit - '0');
        if (reply[pos + 1] == static_cast<char>(kCr)) return channels;
        if (reply[pos + 1] != ',') return std::nullopt;
    }
}

// Records are indexed by channel number, so a channel listed twice keeps its last slice. Any slice
// that cannot be read fails the whole store.
int WriteScopeBlocks(InstrumentLink& link, const std::vector<int>& channels,
                     const std::vector<std::span<const std::uint8_t>>& slices, BlockBuilder& block,
                     std::FILE* target, std::uint16_t& blockNumber) {
    constexpr int kError = ZAVIK_G6X_COMMUNICATION_ERROR;
    if (channels.empty() || channels.size() != slices.size()) return kError;
    std::array<ScopeChannel, 8> records{};
    for (std::size_t k = 0; k < channels.size(); ++k)
        if (!ReadScopeChannel(slices[k], records[static_cast<std::size_t>(channels[k])])) return kError;

    // The date and time come from channel 0, or from the first listed channel when 0 is missing.
    ParsedTime start = records[0].present ? records[0].start : records[static_cast<std::size_t>(channels[0])].start;
    CarryMonth(start);
    block.tag(kDate, 0);
    block.u16(static_cast<std::uint16_t>(start.year));
    block.u8(static_cast<std::uint8_t>(start.month));
    block.u8(static_cast<std::uint8_t>(start.day));
    block.tag(kTimeOfDay, 0);
    block.u8(static_cast<std::uint8_t>(start.hour));
    block.u8(static_cast<std::uint8_t>(start.minute));
    block.u8(static_cast<std::uint8_t>(start.second));
    block.u16(static_cast<std::uint16_t>(start.millisecond));
    block.addRecords(2);
    link.reference = ToSeconds2003(start);

    // The sample step comes from the last listed channel's interval only.
    const std::uint64_t step = SampleStepMicroseconds(records[static_cast<std::size_t>(channels.back())].interval);
    link.quantityTags.assign(8, 0);
    std::vector<int> present;
    for (int ch = 0; ch < 8; ++ch) {
        const ScopeChannel& r = records[static_cast<std::size_t>(ch)];
        if (!r.present) continue;
        // Channels 0 to 3 become voltage waves 0 to 3, and channels 4 to 7 become current waves 0
        // to 3.
        const std::uint16_t tag = ch < 4 ? Tag(kVoltageWave, ch) : Tag(kCurrentWave, ch - 4);
        link.quantityTags[static_cast<std::size_t>(ch)] = static_cast<std::int16_t>(tag);
        present.push_back(ch);
        block.u16(tag);
        block.f32(r.gain);
        block.f32(0.0f);
        block.addRecords(1);
    }
    // The configuration block is finished first, then the 300 sample blocks follow, each numbered
    // one higher.
    if (!block.finish(target, ++blockNumber)) return kError;

    for (std::size_t s = 0; s < kScopeSamples; ++s) {
        block.start();
        block.tag(kScopeTime, 0);
        block.u48((s * step) & 0xFFFFFFFFFFFFull);
        block.addRecords(1);
        // All five slots are written for every channel, with the unused ones left at zero.
        for (int ch : present) {
            const ScopeChannel& r = records[static_cast<std::size_t>(ch)];
            block.u16(static_cast<std::uint16_t>(link.quantityTags[static_cast<std::size_t>(ch)]));
            block.u16(1);
            block.u16(r.pairFirst[s]);
            block.u16(r.pairSecond[s]);
            block.u16(r.single[s]);
            block.addRecords(1);
        }
        if (!block.finish(target, ++blockNumber)) return kError;
    }
    return ZAVIK_G6X_NO_ERROR;
}

int DownloadScopeStore(InstrumentLink& link, std::FILE* target, const char* folder, std::uint16_t& blockNumber) {
    constexpr int kError = ZAVIK_G6X_COMMUNICATION_ERROR;
    BlockBuilder block;
    block.start();
    if (const int code = WriteConfigRecord(link, block); code != 0) return code;
    block.addRecords(1);

    TemporaryFile scope;
    // The scope data reuse the "trends.dat" temporary name; every channel is appended to this one
    // file.
    if (!scope.create(folder, "trends.dat")) return kError;

    // The channel list: read byte by byte until the second CR, within a bound and a deadline.
    constexpr std::size_t kMaxListReply = 50;
    constexpr std::uint32_t kListDeadlineMs = 2000;
    // The rest of the mode reply is read first, so that its tail is not taken for the list.
    if (!link.WriteRequest("GW\r")) return kError;
    std::string reply;
    int crs = 0;
    LinkClock& clock = CurrentClock();
    const std::uint64_t start = clock.nowMs();
    // The 2000 ms deadline covers the whole reply, not each byte. Each read waits only for the
    // time that is left, and more than 50 bytes fail.
    while (crs < 2) {
        const std::uint64_t elapsed = clock.nowMs() - start;
        std::uint8_t c = 0;
        if (elapsed > kListDeadlineMs ||
            link.ReadBytes(&c, 1, static_cast<std::uint32_t>(kListDeadlineMs - elapsed)) != 1 ||
            reply.size() == kMaxListReply)
            return kError;
        reply.push_back(static_cast<char>(c));
        if (c == kCr) ++crs;
    }
    const auto channels = ParseScopeChannelList(reply);
    if (!channels) return kError;

    std::vector<std::size_t> ends;
    for (int ch : *channels) {
        const std::string command = std::string("QW 0, ") + static_cast<char>('0' + ch);
        if (!link.Command(command) ||
            !link.ReceiveTransfer([&](std::span<const std::uint8_t> b) { return scope.append(b); }))
            return kError;
        // The file size after each transfer is that channel's cumulative end, for example 658 and
        // 1316 for two channels.
        ends.push_back(scope.content().size());
    }
    scope.close();
    std::vector<std::span<const std::uint8_t>> slices;
    std::size_t begin = 0;
    // Consecutive ends cut the content into per-channel slices; for ends 658 and 1316 these are
    // [0, 658) and [658, 1316).
    for (std::size_t end : ends) {
        slices.push_back(std::span<const std::uint8_t>(scope.content()).subspan(begin, end - begin));
        begin = end;
    }
    return WriteScopeBlocks(link, *channels, slices, block, target, blockNumber);
}

}  // namespace g6x
