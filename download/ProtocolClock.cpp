/*
 * Derives the whole-second and bounded-wait arithmetic from the three virtual readings, so a fake
 * clock drives the same logic. Also supplies the system-clock implementation, a single object
 * built on first use.
 */
#include "ProtocolClock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace lumetra {

std::int64_t ProtocolClock::calendarSeconds() const {
    const std::int64_t ms = calendarMs();
    // Rounds toward minus infinity, not toward zero. ms −1 gives −1, ms −1000 gives −1, and ms
    // −1001 gives −2.
    return ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
}

int ProtocolClock::msToNextSecond() const {
    const std::int64_t ms = calendarMs();
    // At ms 12345 the whole seconds are 12, so 1000 − 345 = 655. Exactly on a second it gives
    // 1000, never 0.
    return static_cast<int>(1000 - (ms - calendarSeconds() * 1000));
}

int ProtocolClock::msUntilCalendarSecond(std::int64_t second, std::int64_t startMonotonicMs, int maximumMs) const {
    if (calendarSeconds() >= second) return 0;
    // The budget runs on the monotonic clock, so stepping the calendar backwards cannot stretch
    // the wait beyond maximumMs.
    const std::int64_t leftMonotonic = maximumMs - (monotonicMs() - startMonotonicMs);
    if (leftMonotonic <= 0) return 0;
    const std::int64_t leftCalendar = second * 1000 - calendarMs();
    // Takes the smaller of the two remainders, at least 1. Calendar at 100400 ms with target
    // second 101 gives 600. With 300 of a 1000 ms budget used, 700 remain, so 600 is returned.
    return static_cast<int>(std::max<std::int64_t>(1, std::min(leftCalendar, leftMonotonic)));
}

namespace {

class RelojSistema final : public ProtocolClock {
public:
    std::int64_t calendarMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }

    std::int64_t monotonicMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    TDateTime localNow() const override {
        const std::int64_t ms = calendarMs();
        const std::time_t segundos = static_cast<std::time_t>(ms / 1000);
        std::tm local{};
        localtime_r(&segundos, &local);
        const DateAndTime ahora{{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                                {local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                                 static_cast<int>(ms % 1000)}};
        // A date that cannot be encoded becomes 0.0.
        return EncodeDateTime(ahora).value_or(0.0);
    }
};

}  // namespace

ProtocolClock& SystemClock() {
    static RelojSistema reloj;
    return reloj;
}

}  // namespace lumetra
