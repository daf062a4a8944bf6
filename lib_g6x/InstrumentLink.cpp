/*
 * Drives one analyser over a Port. OpenPort or the Port& constructor makes the link usable, and
 * FindRate brings both ends to one rate. Commands then go through SendCommand and
 * CommandWithResends, and their replies are read field by field; replyOpen_ tells FinishReply
 * whether a reply's tail must be drained before the next command. Read deadlines and waits here
 * run on CurrentClock(). ReceiveTransfer passes each checked block to a sink and counts
 * bytesReceived for another thread.
 */
#include "InstrumentLink.h"

#include "Crc16.h"
#include "G6xApi.h"
#include "LinkClock.h"

#include <cstring>

namespace g6x {

namespace {
constexpr std::uint32_t kCharTimeoutMs = 1000;
constexpr std::uint32_t kStageTimeoutMs = 1000;
constexpr std::size_t kMaxPathLength = 199;
// Input thrown away by one flush at most, so that a chattering line cannot hold the link.
constexpr std::size_t kMaxFlush = 65536;
}  // namespace

// port_ points at the owned serial port, which stays closed until OpenPort.
InstrumentLink::InstrumentLink() : serial_(std::make_unique<PosixSerialPort>()), port_(serial_.get()) {}

// The link is marked open with no owned port, so OpenPort answers COMPORT_ALREADY_OPEN and
// ClosePort only clears the flag.
InstrumentLink::InstrumentLink(Port& port) : port_(&port), open_(true) {}

InstrumentLink::~InstrumentLink() {
    if (serial_) serial_->close();
}

int InstrumentLink::OpenPort(const char* path, int rate) {
    bool known = false;
    // Checks run in this order: rate, then path, then whether a port is open. A failed open is
    // also reported as COMPORT_ALREADY_OPEN.
    for (int r : kRateTable) known = known || r == rate;
    if (!known) return ZAVIK_G6X_NO_VALID_BAUDRATE;
    if (path == nullptr || path[0] == '\0' || std::strlen(path) > kMaxPathLength) return ZAVIK_G6X_ILLEGAL_COMPORT;
    if (open_ || !serial_) return ZAVIK_G6X_COMPORT_ALREADY_OPEN;
    if (!serial_->open(path, rate)) return ZAVIK_G6X_COMPORT_ALREADY_OPEN;
    rate_ = rate;
    open_ = true;
    replyOpen_ = false;
    return ZAVIK_G6X_NO_ERROR;
}

int InstrumentLink::ClosePort() {
    if (!open_) return ZAVIK_G6X_COMPORT_NOT_OPEN;
    if (serial_) serial_->close();
    open_ = false;
    return ZAVIK_G6X_NO_ERROR;
}

bool InstrumentLink::SetRate(int rate) {
    // Bytes received at the old rate are discarded before switching.
    port_->purge();
    return port_->setRate(rate);
}

bool InstrumentLink::WriteBytes(const void* bytes, std::size_t count) {
    FlushInput();
    // Stale input is dropped first so that it is not read as the answer to this write. The
    // time-out grows with size: 2 bytes allow 3020 ms.
    const auto timeout = static_cast<std::uint32_t>(3000 + 10 * count);
    return port_->writeAll(static_cast<const std::uint8_t*>(bytes), count, timeout);
}

std::size_t InstrumentLink::ReadBytes(std::uint8_t* buffer, std::size_t count, std::uint32_t timeoutMs) {
    LinkClock& clock = CurrentClock();
    const std::uint64_t start = clock.nowMs();
    std::size_t got = 0;
    while (got < count) {
        const long n = port_->readSome(buffer + got, count - got);
        // A read error ends the loop, and the count read so far is returned.
        if (n < 0) break;
        got += static_cast<std::size_t>(n);
        if (got == count) break;
        const std::uint64_t elapsed = clock.nowMs() - start;
        if (elapsed > timeoutMs) break;
        // It waits only when nothing came. The deadline runs from the call, not per byte: with 400
        // of 1000 ms gone, it waits up to 601 ms.
        if (n == 0) clock.waitReadable(port_->fd(), static_cast<std::uint32_t>(timeoutMs - elapsed + 1));
    }
    return got;
}

void InstrumentLink::FlushInput() {
    std::uint8_t scrap[256];
    std::size_t dropped = 0;
    // Stops at the first empty read or once 65536 bytes are dropped.
    while (dropped < kMaxFlush) {
        const long n = port_->readSome(scrap, sizeof scrap);
        if (n <= 0) break;
        dropped += static_cast<std::size_t>(n);
    }
}

void InstrumentLink::WaitMs(std::uint32_t ms) { CurrentClock().sleepMs(ms); }

bool InstrumentLink::ReadField(std::string& out, std::size_t maximum, std::uint32_t timeoutMs) {
    out.clear();
    // A field that times out leaves the reply closed, so FinishReply does not wait on it.
    replyOpen_ = false;
    while (out.size() < maximum) {
        std::uint8_t c = 0;
        if (ReadBytes(&c, 1, timeoutMs) != 1) return false;
        if (c == kCr || c == ',') {
            replyOpen_ = c == ',';
            return true;
        }
        out.push_back(static_cast<char>(c));
    }
    // A full field without a terminator leaves the rest of the reply to FinishReply.
    replyOpen_ = true;
    return false;
}

void InstrumentLink::FinishReply() {
    std::string rest;
    // Bounded: a line that sends commas for ever costs at most this many fields.
    for (std::size_t fields = 0; replyOpen_ && fields < kMaxReplyText; ++fields)
        ReadField(rest, kMaxReplyText, kCharTimeoutMs);
    replyOpen_ = false;
}

bool InstrumentLink::ReadText() { return ReadField(reply_, kMaxReplyText, kCharTimeoutMs); }

std::uint32_t LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    // Arithmetic is modulo 2^32: "-5" gives 4294967291, "42abc" gives 42, and "abc" gives 0.
    return negative ? 0u - value : value;
}

bool InstrumentLink::ReadNumber(std::uint32_t& out) {
    if (!ReadText()) return false;
    out = LeadingNumber(reply_);
    return true;
}

bool InstrumentLink::ExpectAck(std::uint32_t timeoutMs) {
    std::uint8_t reply[2] = {0, 0};
    return ReadBytes(reply, 2, timeoutMs) == 2 && reply[0] == '0' && reply[1] == kCr;
}

bool InstrumentLink::SendCommand(std::string_view text) {
    // The previous reply is drained first so that its tail is not read as this command's
    // acknowledgement. The command and its CR are kept for resends.
    FinishReply();
    lastCommand_.assign(text);
    lastCommand_.push_back(static_cast<char>(kCr));
    ack_[0] = ack_[1] = 0;
    if (!WriteText(lastCommand_)) return false;
    if (ReadBytes(ack_, 2, kCharTimeoutMs) != 2) {
        // A short read clears the first byte, so neither AckReceived nor Refused holds.
        ack_[0] = 0;
        return false;
    }
    return true;
}

bool InstrumentLink::AckReceived() const { return ack_[0] == '0' && ack_[1] == kCr; }

// A digit 1 to 6 followed by CR is a refusal, which only CommandOrError treats as final.
bool InstrumentLink::Refused() const { return ack_[0] >= '1' && ack_[0] <= '6' && ack_[1] == kCr; }

bool InstrumentLink::CommandWithResends(std::string_view text, bool stopOnRefusal) {
    SendCommand(text);
    for (int resend = 0; !AckReceived(); ++resend) {
        // Gives up after 10 resends (11 sends in all), or at once when the port is gone.
        if (resend == kResends || port_->lost() || (stopOnRefusal && Refused())) return false;
        // Each resend cancels with ESC CR, waits a second, and drops what came back before
        // repeating the stored command.
        const std::uint8_t escape[2] = {kEsc, kCr};
        WriteBytes(escape, 2);
        WaitMs(1000);
        FlushInput();
        ack_[0] = ack_[1] = 0;
        if (WriteText(lastCommand_) && ReadBytes(ack_, 2, kCharTimeoutMs) != 2) ack_[0] = 0;
    }
    return true;
}

bool InstrumentLink::Command(std::string_view text) { return CommandWithResends(text, false); }

bool InstrumentLink::CommandOrError(std::string_view text) { return CommandWithResends(text, true); }

int InstrumentLink::SetInstrumentRate(int rate) {
    return Command("PC " + std::to_string(rate)) ? ZAVIK_G6X_NO_ERROR : ZAVIK_G6X_NO_ACKNOWLEDGE;
}

int InstrumentLink::FindRate() {
    const std::uint8_t esc = kEsc;
    const std::uint8_t cr = kCr;
    // Tries each table rate locally: ESC, then CR, with half-second gaps. Any byte back within a
    // second, followed by "0\r" to a second CR, shows the instrument answers at that rate.
    for (int rate : kRateTable) {
        if (port_->lost() || !SetRate(rate)) return ZAVIK_G6X_NO_ACKNOWLEDGE;
        WaitMs(500);
        if (!WriteBytes(&esc, 1)) return ZAVIK_G6X_NO_ACKNOWLEDGE;
        WaitMs(500);
        if (!WriteBytes(&cr, 1)) return ZAVIK_G6X_NO_ACKNOWLEDGE;
        std::uint8_t probe[2];
        if (ReadBytes(probe, 2, 1000) == 0) continue;
        WaitMs(150);
        FlushInput();
        if (!WriteBytes(&cr, 1) || !ExpectAck(1000)) continue;
        WaitMs(500);
        FlushInput();
        // The PC command is acknowledged at the found rate, so the local port switches to rate_
        // only afterwards.
        const int result = SetInstrumentRate(rate_);
        SetRate(rate_);
        return result;
    }
    return ZAVIK_G6X_NO_ACKNOWLEDGE;
}

bool InstrumentLink::ReceiveBlock(std::vector<std::uint8_t>& data, bool& last) {
    // Each stage has its own 1000 ms deadline, and any failure rejects the whole block, leaving
    // recovery to ReceiveTransfer.
    static constexpr std::uint8_t kStart[4] = {'0', kCr, '#', '0'};
    std::uint8_t head[4];
    if (ReadBytes(head, 4, kStageTimeoutMs) != 4 || std::memcmp(head, kStart, 4) != 0) return false;
    std::uint8_t header[3];
    if (ReadBytes(header, 3, kStageTimeoutMs) != 3) return false;
    // The length is high byte first: header 01 00 03 gives 3 data bytes and marks the last block.
    const std::size_t length = (static_cast<std::size_t>(header[1]) << 8) | header[2];
    if (length > kMaxBlockData) return false;
    std::vector<std::uint8_t> frame(header, header + 3);
    frame.resize(3 + length);
    if (length > 0 && ReadBytes(frame.data() + 3, length, kStageTimeoutMs) != length) return false;
    std::uint8_t crc[2];
    if (ReadBytes(crc, 2, kStageTimeoutMs) != 2) return false;
    std::uint8_t end = 0;
    if (ReadBytes(&end, 1, kStageTimeoutMs) != 1 || end != kCr) return false;
    // The CRC is checked over the 3 + length bytes kept in frame.
    const std::uint16_t received = static_cast<std::uint16_t>((crc[0] << 8) | crc[1]);
    if (Crc16(frame.data(), frame.size()) != received) return false;
    last = (header[0] & 1) != 0;
    data.assign(frame.begin() + 3, frame.end());
    return true;
}

bool InstrumentLink::ReceiveTransfer(const TransferSink& sink) {
    FinishReply();
    if (!WriteText("0\r")) return false;
    int badInARow = 0;
    for (;;) {
        std::vector<std::uint8_t> data;
        bool last = false;
        if (ReceiveBlock(data, last)) {
            // A sink that cannot store ends the transfer without answering the instrument.
            if (!sink(data)) return false;
            // Data is counted only after the sink has stored it.
            bytesReceived.fetch_add(static_cast<std::uint32_t>(data.size()), std::memory_order_relaxed);
            badInARow = 0;
            if (!WriteText("0\r")) return false;
            CurrentClock().sleepMs(1);
            if (last) return true;
            continue;
        }
        // A port that went away brings no block again: no request for it, no pause.
        if (port_->lost()) return false;
        // badInARow resets on each good block, so only ten failures in a row send the abort "2\r".
        if (++badInARow >= kBadBlocksAllowed) {
            WriteText("2\r");
            return false;
        }
        // The line is left quiet for a second before "1\r" asks for the bad block again.
        CurrentClock().sleepMs(1000);
        if (!WriteText("1\r")) return false;
        CurrentClock().sleepMs(1);
    }
}

int InstrumentLink::CheckHold() {
    std::uint32_t status = 0;
    if (!Command("IS") || !ReadNumber(status)) return ZAVIK_G6X_COMMUNICATION_ERROR;
    // Bit 8 (0x100) of the status number marks hold.
    return (status & 0x100) ? ZAVIK_G6X_NO_ERROR : ZAVIK_G6X_NOT_IN_HOLD;
}

bool InstrumentLink::ReadDataRevision(std::uint32_t& revision) { return Command("GS") && ReadNumber(revision); }

int InstrumentLink::CheckRecordingMode() {
    std::uint32_t revision = 0;
    const bool known = ReadDataRevision(revision);
    // ReadDataRevision reads only the first GS field, and Command drains the rest before sending
    // IM.
    if (!Command("IM") || !ReadText()) return ZAVIK_G6X_COMMUNICATION_ERROR;
    // Revision 2 accepts any mode except one starting with NONE. Otherwise, or when GS failed, the
    // mode must start with LOGGER.
    const bool acceptable = (known && revision == 2) ? reply_.compare(0, 4, "NONE") != 0
                                                     : reply_.compare(0, 6, "LOGGER") == 0;
    return acceptable ? ZAVIK_G6X_NO_ERROR : ZAVIK_G6X_NOT_IN_LOGGING;
}

int InstrumentLink::CheckStatus() {
    // The GS reply holds the data revision, a count of further fields, then those fields, which
    // are read and dropped.
    if (!Command("GS") || !ReadNumber(dataRevision)) return ZAVIK_G6X_COMMUNICATION_ERROR;
    if (dataRevision != 1 && dataRevision != 2) return ZAVIK_G6X_INCOMPATIBLE_DLL_FORMAT;
    std::uint32_t fields = 0;
    if (!ReadNumber(fields)) return ZAVIK_G6X_COMMUNICATION_ERROR;
    for (std::uint32_t i = 0; i < fields; ++i)
        if (!ReadText()) return ZAVIK_G6X_COMMUNICATION_ERROR;
    return ZAVIK_G6X_NO_ERROR;
}

int InstrumentLink::CheckIdentity() {
    if (!Command("ID")) return ZAVIK_G6X_NO_ACKNOWLEDGE;
    ReadText();
    // The reply needs "ZAVIK G6" with 2, 6 or 8 at index 8: "ZAVIK G66" passes and "ZAVIK G64"
    // fails. A timed-out read leaves its partial text to be checked.
    const bool family = reply_.size() >= 9 && reply_.compare(0, 8, "ZAVIK G6") == 0 &&
                        (reply_[8] == '2' || reply_[8] == '6' || reply_[8] == '8');
    return family ? ZAVIK_G6X_NO_ERROR : ZAVIK_G6X_INCOMPATIBLE_INSTRUMENT;
}

int InstrumentLink::ReadIdentity(char* buffer) {
    if (!Command("ID")) return ZAVIK_G6X_NO_ACKNOWLEDGE;
    std::string field;
    // At most 100 characters plus the terminator fit the 101-byte identity buffer named in
    // G6xApi.h.
    ReadField(field, 100, kCharTimeoutMs);
    if (buffer) std::memcpy(buffer, field.c_str(), field.size() + 1);
    return ZAVIK_G6X_NO_ERROR;
}

}  // namespace g6x
