/*
 * Plays the sending side of XMODEM-1K. onByte is a state machine fed each byte from the receiver,
 * and it returns what goes on the line. send builds each packet with packet and applies the
 * one-shot test faults held in the three sets. A 'C' starts block 1, ACK moves on, NAK repeats,
 * and after the last block an EOT waits for its own ACK.
 */
#include "Xmodem1kSender.h"

#include <algorithm>

namespace lumetra::peers {

// CRC-16 with polynomial 0x1021, initial value 0 and most significant bit first. Each byte is
// XORed into the high byte, then the register is shifted eight times, XORing in the polynomial
// whenever the top bit falls out.
std::uint16_t CrcXmodemBitwise(const std::uint8_t* data, std::size_t size) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

Xmodem1kSender::Xmodem1kSender(std::vector<std::uint8_t> data) : data_(std::move(data)) {
    // Rounds up to whole 1024-byte blocks: 2500 bytes give 3 blocks. Empty data gives 0 blocks, so
    // the first 'C' is answered with EOT at once.
    blocks_ = (data_.size() + 1023) / 1024;
}

std::vector<std::uint8_t> Xmodem1kSender::packet(std::size_t block) const {
    std::vector<std::uint8_t> p(1029, 0x1A);
    p[0] = kSTX;
    p[1] = static_cast<std::uint8_t>(block & 0xFF);
    // The block number wraps at 256, and the next byte is its complement, so the two always add up
    // to 255.
    p[2] = static_cast<std::uint8_t>(255 - p[1]);
    const std::size_t from = (block - 1) * 1024;
    const std::size_t n = std::min<std::size_t>(1024, data_.size() - from);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(from), n, p.begin() + 3);
    // The CRC covers all 1024 data bytes, including the 0x1A padding of a short last block.
    const std::uint16_t crc = CrcXmodemBitwise(p.data() + 3, 1024);
    p[1027] = static_cast<std::uint8_t>(crc >> 8);
    p[1028] = static_cast<std::uint8_t>(crc & 0xFF);
    return p;
}

std::vector<std::uint8_t> Xmodem1kSender::send(std::size_t block) {
    current_ = block;
    if (block > blocks_) {
        state_ = State::WaitEotAck;
        return {kEOT};
    }
    state_ = State::WaitAck;
    ++transmissions_;
    auto p = packet(block);
    // erase returns 1 only while the block is still in the set, so each fault hits just the first
    // transmission. A lost packet still counts as a transmission and leaves the state at WaitAck,
    // so the receiver's NAK brings it again.
    if (corruptOnce.erase(block)) p[1028] ^= 0x55;
    if (loseOnce.erase(block)) return {};
    return p;
}

std::vector<std::uint8_t> Xmodem1kSender::onByte(std::uint8_t byte) {
    switch (state_) {
    case State::WaitStart:
        if (byte == 'C') return send(1);
        return {};
    case State::WaitAck:
        if (byte == kACK) {
            // The block was acknowledged, but it is sent again as if the ACK had never arrived.
            if (ackLostOnce.erase(current_)) return send(current_);
            return send(current_ + 1);
        }
        // A repeated 'C' while block 1 is outstanding means the receiver never got it, so it is
        // treated like a NAK.
        if (byte == kNAK || (byte == 'C' && current_ == 1)) return send(current_);
        return {};
    case State::WaitEotAck:
        if (byte == kACK) state_ = State::Done;
        if (byte == kNAK) return {kEOT};
        return {};
    case State::Done:
        return {};
    }
    return {};
}

}  // namespace lumetra::peers
