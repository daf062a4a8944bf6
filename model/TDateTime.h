#pragma once
// Time stamps of a recording: days since 30 December 1899 as a double, local wall-clock time
// without a time zone. The whole part is the day, the fraction the time of day (its absolute
// value for days before 1899-12-30).

#include <cstdint>
#include <optional>

using TDateTime = double;

namespace lumetra {

inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kMillisecondsPerDay = 86400000.0;

struct CivilDate {
    int year = 0;   // 1..9999
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    bool operator==(const CivilDate&) const = default;
};

struct TimeOfDay {
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int millisecond = 0;  // 0..999
    bool operator==(const TimeOfDay&) const = default;
};

struct DateAndTime {
    CivilDate date;
    TimeOfDay time;
    bool operator==(const DateAndTime&) const = default;
};

// A date of years 1 to 9999 as a TDateTime at midnight; nothing for an invalid date.
std::optional<TDateTime> EncodeDate(int year, int month, int day);
// A time of day as a fraction of a day; nothing for a field out of range.
std::optional<TDateTime> EncodeTime(int hour, int minute, int second, int millisecond = 0);
// Date and time together; nothing when either part is invalid.
std::optional<TDateTime> EncodeDateTime(const DateAndTime& value);

// The calendar date and time of day of a time stamp, rounded to the millisecond;
// nothing for a value outside years 1 to 9999 (or not a number).
std::optional<DateAndTime> DecodeDateTime(TDateTime t);

// The day of a time stamp: its whole part.
TDateTime DayOf(TDateTime t);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace lumetra
