#pragma once
// The link to one G62/G66 analyser: port opening and the rate search, polled reads against
// millisecond deadlines, commands acknowledged with "0\r" and resent when unanswered, text
// fields of replies, and the block transfer.
//
// Block frame, instrument to library (numbers high byte first):
//   "0\r#0"  flags(1: bit 0 = last block)  length(2)  data(length)  crc(2)  CR
// The CRC-16 (Crc16.h) covers flags, length and data. Example: flags 01, length 0003, "ABC":
//   30 0d 23 30 01 00 03 41 42 43 e7 e8 0d
// The library asks for the first block and acknowledges each good one with "0\r", asks for a
// bad one again with "1\r", and gives up with "2\r" at the tenth bad block in a row.

#include "SerialPort.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace g6x {

inline constexpr int kRateTable[] = {19200, 115200, 57600, 38400, 9600, 4800, 2400, 1200};
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kCr = 13;
// The largest block the reply buffer holds: 2,012 bytes less the three header bytes.
inline constexpr std::size_t kMaxBlockData = 2009;
inline constexpr std::size_t kMaxReplyText = 2000;
inline constexpr int kResends = 10;
inline constexpr int kBadBlocksAllowed = 10;

// Whole seconds since 1 January 2003 and milliseconds.
struct TimeValue {
    std::uint32_t seconds = 0;
    std::uint32_t milliseconds = 0;
    bool negative = false;
};

// Receives the data of each good block; false when it cannot store them.
using TransferSink = std::function<bool(std::span<const std::uint8_t>)>;

class InstrumentLink {
public:
    // A link that opens serial devices itself.
    InstrumentLink();
    // A link over a port that is already open (tests and fuzzing).
    explicit InstrumentLink(Port& port);
    ~InstrumentLink();
    InstrumentLink(const InstrumentLink&) = delete;
    InstrumentLink& operator=(const InstrumentLink&) = delete;

    int OpenPort(const char* path, int rate);
    int ClosePort();
    bool IsOpen() const { return open_; }
    bool SetRate(int rate);

    bool WriteBytes(const void* bytes, std::size_t count);
    bool WriteText(std::string_view text) { return WriteBytes(text.data(), text.size()); }
    // A request outside the command layer: the open reply is read to its end first.
    bool WriteRequest(std::string_view text) {
        FinishReply();
        return WriteText(text);
    }
    std::size_t ReadBytes(std::uint8_t* buffer, std::size_t count, std::uint32_t timeoutMs);
    void FlushInput();
    void WaitMs(std::uint32_t ms);

    // One field of a reply, ended by CR or a comma; at most `maximum` characters.
    bool ReadField(std::string& out, std::size_t maximum, std::uint32_t timeoutMs);
    // A field of at most 2000 characters into the reply text, 1000 ms per character.
    bool ReadText();
    const std::string& Reply() const { return reply_; }
    bool ReadNumber(std::uint32_t& out);
    bool ExpectAck(std::uint32_t timeoutMs);

    bool SendCommand(std::string_view text);
    bool Command(std::string_view text);
    bool CommandOrError(std::string_view text);
    int SetInstrumentRate(int rate);
    int FindRate();

    bool ReceiveTransfer(const TransferSink& sink);

    // Checks shared by the exports.
    int CheckHold();
    bool ReadDataRevision(std::uint32_t& revision);
    int CheckRecordingMode();
    int CheckStatus();
    int CheckIdentity();
    int ReadIdentity(char* buffer);

    // Read by another thread while a transfer runs.
    std::atomic<std::uint32_t> storeSize{0};
    std::atomic<std::uint32_t> bytesReceived{0};

    // State of the download in progress.
    std::uint32_t dataRevision = 0;
    bool monitor = false;
    std::vector<std::int16_t> quantityTags;
    TimeValue reference;

private:
    bool AckReceived() const;
    bool Refused() const;
    bool CommandWithResends(std::string_view text, bool stopOnRefusal);
    bool ReceiveBlock(std::vector<std::uint8_t>& data, bool& last);
    // Reads the fields of the current reply that nobody asked for, up to its closing CR, so that
    // its tail, still arriving on a real line, is not taken for the next acknowledgement.
    void FinishReply();

    std::unique_ptr<PosixSerialPort> serial_;
    Port* port_ = nullptr;
    bool open_ = false;
    int rate_ = 0;
    std::uint8_t ack_[2] = {0, 0};
    std::string lastCommand_;
    std::string reply_;
    // The last field read ended with a comma (or filled its maximum): the reply goes on.
    bool replyOpen_ = false;
};

// The leading decimal number of a text: blanks and a sign allowed; no digits give 0.
std::uint32_t LeadingNumber(std::string_view text);

}  // namespace g6x
