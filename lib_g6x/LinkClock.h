#pragma once
// The time base of the link: a millisecond tick on the monotonic clock, waits, and the wait for
// input on a port. Tests install a clock of their own so that time-outs and resends run fast.

#include <cstdint>

namespace g6x {

class LinkClock {
public:
    virtual ~LinkClock() = default;
    // Milliseconds on a clock that never goes back.
    virtual std::uint64_t nowMs() = 0;
    // Lets at least `ms` milliseconds pass.
    virtual void sleepMs(std::uint32_t ms) = 0;
    // Returns when input may be waiting on `fd` or after at most `ms` milliseconds (fd -1: no port).
    virtual void waitReadable(int fd, std::uint32_t ms) = 0;
};

// CLOCK_MONOTONIC, nanosleep and poll.
class MonotonicClock final : public LinkClock {
public:
    std::uint64_t nowMs() override;
    void sleepMs(std::uint32_t ms) override;
    void waitReadable(int fd, std::uint32_t ms) override;
};

// A clock that only moves when it is told to wait: every wait passes at once.
class SteppingClock final : public LinkClock {
public:
    std::uint64_t nowMs() override { return now_; }
    void sleepMs(std::uint32_t ms) override { now_ += ms; }
    void waitReadable(int, std::uint32_t ms) override { now_ += ms; }

private:
    std::uint64_t now_ = 0;
};

// The clock every link uses; null restores the monotonic clock. Not exported from the library.
LinkClock& CurrentClock();
void SetLinkClock(LinkClock* clock);

}  // namespace g6x
