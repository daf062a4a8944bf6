/*
 * Supplies the link's time: a monotonic millisecond clock by default, replaceable through
 * SetLinkClock, on which the link's read deadlines and waits run.
 */
#include "LinkClock.h"

#include <cerrno>
#include <ctime>
#include <poll.h>

namespace g6x {

std::uint64_t MonotonicClock::nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void MonotonicClock::sleepMs(std::uint32_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time left into left, so an interrupted sleep resumes with only the
    // remainder.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void MonotonicClock::waitReadable(int fd, std::uint32_t ms) {
    if (fd < 0) {
        sleepMs(ms);
        return;
    }
    pollfd p{fd, POLLIN, 0};
    // The poll result is not needed, because callers read again and check their own deadline.
    poll(&p, 1, static_cast<int>(ms));
}

namespace {
MonotonicClock gMonotonic;
LinkClock* gClock = &gMonotonic;
}  // namespace

LinkClock& CurrentClock() { return *gClock; }
void SetLinkClock(LinkClock* clock) { gClock = clock ? clock : &gMonotonic; }

}  // namespace g6x
