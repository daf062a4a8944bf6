/*
 * Converts between TDateTime serials and calendar dates with times of day. Encoding checks each
 * field's range, counts days from 1970 with DaysFromCivil and subtracts kEpochOffset so that
 * 1899-12-30 becomes zero. Decoding adds the offset back and goes through CivilFromDays. The time
 * of day is milliseconds over kMillisecondsPerDay, subtracted for negative days so the fraction's
 * magnitude stays the time.
 */
#include "TDateTime.h"

#include <cmath>

namespace lumetra {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (after H. Hinnant's civil-calendar algorithms).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March so the leap day falls last; e.g. January 2000 is month 10 of
    // 1999 in the day-of-year formula below.
    y -= m <= 2 ? 1 : 0;
    // Floors the division for negative years: y = -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(std::int64_t z) {
    // Shifts the count to start on 0000-03-01, undoing the last step of DaysFromCivil.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month positions 10 and 11 map back to January and February, which is why the year is raised
    // by one on the next line.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), m, d};
}

// Computed at compile time, so dates are right even while other files' static objects are made.
constexpr std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

std::optional<TDateTime> EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

std::optional<TDateTime> EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    // E.g. 12:00:00.000 gives 43,200,000 ms, half of kMillisecondsPerDay, so 0.5.
    const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
    return ms / kMillisecondsPerDay;
}

std::optional<TDateTime> EncodeDateTime(const DateAndTime& v) {
    const auto date = EncodeDate(v.date.year, v.date.month, v.date.day);
    const auto time = EncodeTime(v.time.hour, v.time.minute, v.time.second, v.time.millisecond);
    if (!date || !time) return std::nullopt;
    // Before the epoch the time of day counts away from zero.
    return *date < 0 ? *date - *time : *date + *time;
}

std::optional<DateAndTime> DecodeDateTime(TDateTime t) {
    if (!std::isfinite(t)) return std::nullopt;
    const double whole = std::trunc(t);
    if (whole < -693593.0 || whole > 2958465.0) return std::nullopt;  // 0001-01-01 .. 9999-12-31
    std::int64_t day = static_cast<std::int64_t>(whole);
    // For -1.25 this gives day -1 (1899-12-29) and 21,600,000 ms, that is 06:00.
    std::int64_t ms = std::llround(std::fabs(t - whole) * kMillisecondsPerDay);
    if (ms >= static_cast<std::int64_t>(kMillisecondsPerDay)) {  // rounded up to the next midnight
        ms = 0;
        ++day;
    }
    DateAndTime out;
    out.date = CivilFromDays(day + kEpochOffset);
    // The rounding above can carry 9999-12-31 just before midnight into year 10000, which is
    // refused here.
    if (out.date.year < 1 || out.date.year > 9999) return std::nullopt;
    out.time.millisecond = static_cast<int>(ms % 1000);
    out.time.second = static_cast<int>(ms / 1000 % 60);
    out.time.minute = static_cast<int>(ms / 60000 % 60);
    out.time.hour = static_cast<int>(ms / 3600000);
    return out;
}

// Truncates toward zero, so -1.25 gives -1, the same day DecodeDateTime reports.
TDateTime DayOf(TDateTime t) { return std::trunc(t); }

}  // namespace lumetra
