#pragma once
// The clock the protocols read: the calendar time (for speeds and for the waits that are
// bounded by calendar seconds) and the computer's local date and time (for the instrument's
// clock offset). The owner injects it; tests use a fake one so no test waits for real time.

#include <cstdint>

#include "TDateTime.h"

namespace lumetra {

class ProtocolClock {
public:
    virtual ~ProtocolClock() = default;
    // Calendar time in milliseconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t calendarMs() const = 0;
    // The computer's local date and time.
    virtual TDateTime localNow() const = 0;
    // A clock that never steps (milliseconds from an arbitrary start): every deadline runs on it.
    virtual std::int64_t monotonicMs() const = 0;

    // Calendar time in whole seconds, as time() gives it.
    std::int64_t calendarSeconds() const;
    // Milliseconds until the calendar second changes (1 to 1000).
    int msToNextSecond() const;
    // What is left of a wait for the calendar to reach the whole second `second`, begun at
    // `startMonotonicMs` and never longer than `maximumMs` (so a clock stepped backwards cannot
    // stall it): 0 when the wait is over.
    int msUntilCalendarSecond(std::int64_t second, std::int64_t startMonotonicMs, int maximumMs) const;
};

// The system's clock; the default of every protocol object.
ProtocolClock& SystemClock();

}  // namespace lumetra
