#pragma once
// The sending side of XMODEM-1K with CRC, as the recorder runs it after "?V":
//   receiver "C"  ->  STX n 255-n <1024 data bytes, tail padded with 0x1A> CRC-16 (high byte first)
//   ACK -> next packet (EOT after the last), NAK -> the same packet again, ACK of EOT -> done.
// The CRC is computed bit by bit here, independently of the program's table-driven routine.

#include <cstdint>
#include <set>
#include <vector>

namespace lumetra::peers {

std::uint16_t CrcXmodemBitwise(const std::uint8_t* data, std::size_t size);

class Xmodem1kSender {
public:
    static constexpr std::uint8_t kSTX = 2, kEOT = 4, kACK = 6, kNAK = 21, kCAN = 0x18;

    explicit Xmodem1kSender(std::vector<std::uint8_t> data);

    // What goes on the line after the receiver's byte (empty: nothing).
    std::vector<std::uint8_t> onByte(std::uint8_t byte);

    // The packet as it goes on the line (1-based block number).
    std::vector<std::uint8_t> packet(std::size_t block) const;

    std::size_t blocks() const { return blocks_; }
    bool finished() const { return state_ == State::Done; }
    std::size_t transmissions() const { return transmissions_; }

    // Test faults: the first transmission of these blocks carries a wrong CRC / is lost on the line.
    std::set<std::size_t> corruptOnce;
    std::set<std::size_t> loseOnce;
    // The ACK of these blocks gets lost once: the sender acts as if it had timed out and repeats the block.
    std::set<std::size_t> ackLostOnce;

private:
    enum class State { WaitStart, WaitAck, WaitEotAck, Done };
    std::vector<std::uint8_t> send(std::size_t block);

    std::vector<std::uint8_t> data_;
    std::size_t blocks_ = 0;
    std::size_t current_ = 0;
    std::size_t transmissions_ = 0;
    State state_ = State::WaitStart;
};

}  // namespace lumetra::peers
