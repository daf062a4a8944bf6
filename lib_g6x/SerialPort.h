#pragma once
// The port under the link: a POSIX serial device in raw mode, or bytes in memory for tests and
// fuzzing. Reads never block: they return what has arrived.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace g6x {

class Port {
public:
    virtual ~Port() = default;
    // Bytes that have arrived, at most `max`: the count (0 when none), or -1 when the port fails.
    virtual long readSome(std::uint8_t* buffer, std::size_t max) = 0;
    // Writes every byte within `timeoutMs`; false when that is not possible.
    virtual bool writeAll(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeoutMs) = 0;
    // Throws away pending output and input.
    virtual void purge() = 0;
    virtual bool setRate(int rate) = 0;
    // The descriptor to wait on, or -1.
    virtual int fd() const { return -1; }
    // True once the device has gone away (hung up, unplugged): nothing will come any more.
    virtual bool lost() const { return false; }
};

// Maps a rate of the link's table to a termios speed; false for any other rate.
bool RateToSpeed(int rate, unsigned& speed);

// A serial device: 8 data bits, no parity, one stop bit, raw, no flow control, DTR and RTS on.
class PosixSerialPort final : public Port {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    // Opens the device exclusively and configures it; false when it cannot be opened or set up.
    bool open(const std::string& path, int rate);
    void close();

    long readSome(std::uint8_t* buffer, std::size_t max) override;
    bool writeAll(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeoutMs) override;
    void purge() override;
    bool setRate(int rate) override;
    int fd() const override { return fd_; }
    bool lost() const override { return lost_; }

private:
    // Marks the port lost when a failure means the device went away.
    void noteFailure(int error);
    // A read of nothing is also what a hung-up terminal gives: ask the descriptor which it is.
    bool hungUp() const;

    int fd_ = -1;
    bool lost_ = false;
};

// Bytes from memory: every write is recorded and makes the next reply arrive; reads take the
// bytes that have arrived, in order.
class MemoryPort final : public Port {
public:
    // Replies that arrive one per write; `waiting` has arrived before the first write.
    explicit MemoryPort(std::vector<std::vector<std::uint8_t>> replies, std::span<const std::uint8_t> waiting = {})
        : replies_(replies.begin(), replies.end()), input_(waiting.begin(), waiting.end()) {}
    long readSome(std::uint8_t* buffer, std::size_t max) override;
    bool writeAll(const std::uint8_t* bytes, std::size_t count, std::uint32_t) override;
    void purge() override {}
    bool setRate(int) override { return true; }
    const std::string& written() const { return written_; }

private:
    std::deque<std::vector<std::uint8_t>> replies_;
    std::deque<std::uint8_t> input_;
    std::string written_;
};

}  // namespace g6x
