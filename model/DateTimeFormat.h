#pragma once
// Time stamps as text with the date-time patterns of the original class library.
//
// Specifiers (letters in either case): c, d, dd, ddd, dddd, ddddd (short date), dddddd (long date),
// m, mm, mmm, mmmm (month; "m"/"mm" right after an hour specifier mean minutes), y/yy (two-digit
// year), yyy/yyyy (four-digit year), h, hh, n, nn, s, ss, z, zzz, t (short time), tt (long time),
// am/pm, a/p, ampm (and a 12-hour clock for "h"), '/' and ':' (the separators of the settings),
// and literals in single or double quotes. Every other character is copied.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "TDateTime.h"

namespace lumetra {

struct DateTimeFormatSettings {
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longDateFormat = "dddd, d mmmm yyyy";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
    std::string timeAmString = "AM";
    std::string timePmString = "PM";
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // The milliseconds after a time stamp, "%1" their number, with the unit as the program's language
    // writes it ("%1ms", "%1毫秒"): a pattern of FormatDuration.
    std::string millisecondsPattern = "%1ms";
};

// The time stamp t written with the pattern; an empty text when t is not a date of years 1 to 9999.
std::string FormatDateTime(std::string_view pattern, TDateTime t,
                           const DateTimeFormatSettings& settings = DateTimeFormatSettings{});

// A duration written with a pattern of numbered placeholders, as the user's language words it
// ("%1m:%2s", "%1 min %2 s"): %1 to %9 take the whole numbers of `values` in order, a ':' is the
// time separator of the settings, and every other character is copied. A placeholder without a
// value is copied as it stands.
std::string FormatDuration(std::string_view pattern, std::initializer_list<double> values,
                           const DateTimeFormatSettings& settings = DateTimeFormatSettings{});

}  // namespace lumetra
