#pragma once
// A simulated instrument of the KORVAT echo-command family: by default an RQM620 voltage event
// recorder. It ignores everything until a '?', echoes every character of a command but the
// last, and answers the last one with the command's answer bytes (nothing for the commands
// that only act). After "?V" with data it becomes an XMODEM-1K sender.
// The identification probe ("?" then "I") is the "?I" command: the three bytes carry the
// instrument kind in their top bits (RQM620: 0x80 on the first; the third marks the
// two-channel kind 'H' with top bits 00, else 0x40); the other KORVAT kinds set identBytes.

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PeerLink.h"
#include "Xmodem1kSender.h"

namespace lumetra::peers {

struct RecorderState {
    int minutes = 10;
    int seconds = 0;
    bool twoChannels = false;                      // the 'H' kind
    int interruptions = 0x01;
    std::array<int, 2> dip{207, 195};
    std::array<int, 2> swell{253, 250};
    std::array<int, 2> threshold{132, 100};
    int channels = 0x03;
    // Instrument clock: hours, minutes, seconds, day, month, year - 2000.
    std::array<int, 6> clock{12, 34, 56, 14, 12, 26};
    std::string clockText;                         // when set, sent instead of the clock fields (23 bytes)
    std::string versionAnswer = "ZAVIK RQM620 V2.14 ";  // 19 bytes behind the echo "?X"
    std::vector<std::uint8_t> data;                // the recorded data
    std::optional<std::uint32_t> announcedSize;   // "?V" answer when not data.size()
    bool sendsDespiteAnnouncedSize = false;        // transfer `data` even when announcedSize differs
    int memoryUsed = 1234567;
    bool circularOff = true;
    std::optional<std::array<std::uint8_t, 3>> identBytes;  // "?I" answer of another KORVAT kind
    bool answersVersion = true;                    // older firmware never answers "?X0"
};

class KorvatRecorder : public PeerLink {
public:
    explicit KorvatRecorder(RecorderState state = {});

    RecorderState& state() { return state_; }
    // The sender of the transfer in progress (null before "?V" with data).
    Xmodem1kSender* sender() { return sender_.get(); }
    int erases() const { return erases_; }
    int restarts() const { return restarts_; }

    // Faults for the echo that completes `echoed` (the command text echoed so far: "?" is the
    // first echo of every command, "?i" the second one of "?i1").
    void faultEcho(const std::string& echoed, const Faults& faults, int times = 1) {
        faultCommand("echo " + echoed, faults, times);
    }
    // Faults on the packets of the transfer, by block number.
    std::set<std::size_t> corruptBlocksOnce, loseBlocksOnce, ackLostOnce;

    // The answer bytes (after the echoes) of a complete command; nothing for unknown commands.
    std::optional<std::vector<std::uint8_t>> answerTo(const std::string& command);

protected:
    void onByte(std::uint8_t byte) override;

private:
    void startTransfer();

    RecorderState state_;
    std::string command_;
    std::unique_ptr<Xmodem1kSender> sender_;
    int erases_ = 0;
    int restarts_ = 0;
};

}  // namespace lumetra::peers
