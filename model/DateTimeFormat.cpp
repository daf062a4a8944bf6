/*
 * Turns a date-time value into text by a pattern of letter runs, and durations into text by
 * numbered placeholders. FormatDateTime decodes the value once, then a Formatter walks the pattern
 * left to right. It copies quoted literals, expands runs such as dd, mmm or hh into fields, and
 * recurses into the settings' own patterns for c, t, ddddd and dddddd, at most two levels deep.
 * Whether hours use a 12-hour clock is settled for each pattern by first scanning it for an am/pm
 * marker.
 */
#include "DateTimeFormat.h"

#include <cctype>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace lumetra {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Only `text` is lowered, so `prefix` must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

// Length of the run of the same letter (either case) at the start of text.
std::size_t RunLength(std::string_view text) {
    // Counting starts at 1 because the first character is part of the run, so callers must pass
    // non-empty text; "MMMdd" gives 3.
    std::size_t n = 1;
    while (n < text.size() && Lower(text[n]) == Lower(text[0])) ++n;
    return n;
}

// Pads to two digits only; 7 gives "07" and 123 stays "123".
std::string TwoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

std::string Padded(int v, std::size_t width) {
    std::string s = std::to_string(v);
    while (s.size() < width) s.insert(s.begin(), '0');
    return s;
}

// The am/pm specifier at the start of text and its length; 0 when there is none.
std::size_t AmPmLength(std::string_view text) {
    if (StartsWithNoCase(text, "am/pm")) return 5;
    if (StartsWithNoCase(text, "ampm")) return 4;
    if (StartsWithNoCase(text, "a/p")) return 3;
    return 0;
}

bool HasAmPm(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A marker inside quotes does not switch to the 12-hour clock; after an unclosed quote,
        // everything left is literal, so the scan ends with false.
        if (pattern[i] == '\'' || pattern[i] == '"') {  // skip a quoted literal
            const auto end = pattern.find(pattern[i], i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (AmPmLength(pattern.substr(i)) > 0) {
            return true;
        }
    }
    return false;
}

class Formatter {
public:
    Formatter(const DateAndTime& v, const DateTimeFormatSettings& s) : v_(v), s_(s) {}

    void Append(std::string_view pattern, int depth) {
        // Level 0 is the caller's pattern; the cap stops a settings pattern that contains c or t
        // from recursing without end.
        if (depth > 2) return;  // settings patterns that refer to themselves
        // Computed for each call, so a nested settings pattern decides its own clock.
        const bool twelveHour = HasAmPm(pattern);
        bool afterHour = false;
        std::size_t i = 0;
        while (i < pattern.size()) {
            const std::string_view rest = pattern.substr(i);
            const char c = Lower(rest[0]);
            if (rest[0] == '\'' || rest[0] == '"') {
                const auto end = rest.find(rest[0], 1);
                // An unclosed quote copies the rest of the pattern as literal text.
                out_ += rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
                i += end == std::string_view::npos ? rest.size() : end + 1;
                continue;
            }
            if (const std::size_t n = AmPmLength(rest); n > 0) {
                AppendAmPm(rest.substr(0, n));
                i += n;
                continue;
            }
            std::size_t used = 1;
            bool hourToken = false;
            switch (c) {
                case 'c':
                    Append(s_.shortDateFormat, depth + 1);
                    if (v_.time != TimeOfDay{}) {  // the time is left out at midnight
                        out_ += ' ';
                        Append(s_.longTimeFormat, depth + 1);
                    }
                    break;
                // A run longer than six is cut at six, so "ddddddd" gives the long date and then
                // the day number.
                case 'd': used = AppendDay(std::min<std::size_t>(RunLength(rest), 6), depth); break;
                case 'm': used = AppendMonthOrMinute(std::min<std::size_t>(RunLength(rest), 4), afterHour); break;
                case 'y':
                    used = std::min<std::size_t>(RunLength(rest), 4);
                    // A run of one or two y's gives two digits (2024 gives "24"); three or four
                    // give the year padded to four.
                    out_ += used <= 2 ? TwoDigits(v_.date.year % 100) : Padded(v_.date.year, 4);
                    break;
                case 'h': {
                    used = std::min<std::size_t>(RunLength(rest), 2);
                    int hour = v_.time.hour;
                    // On a 12-hour clock, hours 0 and 12 print as 12 and hour 13 prints as 1.
                    if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                    out_ += used == 2 ? TwoDigits(hour) : std::to_string(hour);
                    hourToken = true;
                    break;
                }
                case 'n':
                    used = std::min<std::size_t>(RunLength(rest), 2);
                    out_ += used == 2 ? TwoDigits(v_.time.minute) : std::to_string(v_.time.minute);
                    break;
                case 's':
                    used = std::min<std::size_t>(RunLength(rest), 2);
                    out_ += used == 2 ? TwoDigits(v_.time.second) : std::to_string(v_.time.second);
                    break;
                case 'z':
                    // Fewer than three z's are taken one at a time, so each z prints the
                    // milliseconds again.
                    used = RunLength(rest) >= 3 ? 3 : 1;
                    out_ += used == 3 ? Padded(v_.time.millisecond, 3) : std::to_string(v_.time.millisecond);
                    break;
                case 't':
                    used = std::min<std::size_t>(RunLength(rest), 2);
                    Append(used == 2 ? s_.longTimeFormat : s_.shortTimeFormat, depth + 1);
                    break;
                default:  // separators and plain characters keep the hour context
                    out_ += c == '/' ? s_.dateSeparator : c == ':' ? s_.timeSeparator : rest[0];
                    i += 1;
                    continue;
            }
            // Any token other than an hour clears the context, so in "hh:mm" the m means minutes
            // but in "hh dd mm" it means the month.
            afterHour = hourToken;
            i += used;
        }
    }

    std::string Take() { return std::move(out_); }

private:
    // Returns the run length it was given, which the caller consumes.
    std::size_t AppendDay(std::size_t n, int depth) {
        switch (n) {
            case 1: out_ += std::to_string(v_.date.day); break;
            case 2: out_ += TwoDigits(v_.date.day); break;
            case 3: out_ += s_.shortDayNames[DayIndex()]; break;
            case 4: out_ += s_.longDayNames[DayIndex()]; break;
            case 5: Append(s_.shortDateFormat, depth + 1); break;
            default: Append(s_.longDateFormat, depth + 1); break;
        }
        return n;
    }

    std::size_t AppendMonthOrMinute(std::size_t n, bool afterHour) {
        // Only m and mm can mean minutes; mmm after an hour is still a month name.
        if (afterHour && n <= 2) {
            out_ += n == 2 ? TwoDigits(v_.time.minute) : std::to_string(v_.time.minute);
            return n;
        }
        const int m = v_.date.month;
        switch (n) {
            case 1: out_ += std::to_string(m); break;
            case 2: out_ += TwoDigits(m); break;
            // The month from the decoded value is 1 to 12, so m - 1 indexes the twelve names.
            case 3: out_ += s_.shortMonthNames[m - 1]; break;
            default: out_ += s_.longMonthNames[m - 1]; break;
        }
        return n;
    }

    // 0 for Sunday .. 6 for Saturday (1899-12-30 was a Saturday).
    int DayIndex() const {
        // A date that cannot be encoded counts as day 0, a Saturday.
        const auto day = static_cast<long long>(EncodeDate(v_.date.year, v_.date.month, v_.date.day).value_or(0));
        // Day 0 gives 6 (Saturday) and day 1 gives 0 (Sunday). The double modulo keeps negative
        // days before 1899 in range: day -7 gives -1 + 7 = 6.
        return static_cast<int>(((day + 6) % 7 + 7) % 7);
    }

    void AppendAmPm(std::string_view marker) {
        const bool pm = v_.time.hour >= 12;
        // The case of the marker's first letter sets the case of the output; "ampm" prints the
        // settings' strings as they are.
        const auto lower = Lower(marker[0]) == marker[0];
        if (marker.size() == 4) {  // "ampm": the strings of the settings
            out_ += pm ? s_.timePmString : s_.timeAmString;
        } else if (marker.size() == 3) {  // "a/p"
            out_ += lower ? (pm ? 'p' : 'a') : (pm ? 'P' : 'A');
        } else {  // "am/pm"
            out_ += lower ? (pm ? "pm" : "am") : (pm ? "PM" : "AM");
        }
    }

    const DateAndTime& v_;
    const DateTimeFormatSettings& s_;
    std::string out_;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime t, const DateTimeFormatSettings& settings) {
    const std::optional<DateAndTime> v = DecodeDateTime(t);
    // A value that cannot be decoded gives an empty string.
    if (!v) return {};
    Formatter f(*v, settings);
    f.Append(pattern, 0);
    return f.Take();
}

// Replaces %1 to %9 with the matching value, rounded to a whole number, and colons with the time
// separator. For example, "%1:%2" with {3, 7.6} gives "3:8".
std::string FormatDuration(std::string_view pattern, std::initializer_list<double> values,
                           const DateTimeFormatSettings& settings) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const bool numbered = c == '%' && next >= '1' && next <= '9';
        // A digit beyond the values given, or %0, is copied as is, so "%3" with two values prints
        // "%3".
        if (numbered && static_cast<std::size_t>(next - '1') < values.size()) {
            char number[32];
            std::snprintf(number, sizeof number, "%.0f", values.begin()[next - '1']);
            out += number;
            ++i;
        } else {
            // Other characters, including a lone %, pass through unchanged.
            out += c == ':' ? settings.timeSeparator : c;
        }
    }
    return out;
}

}  // namespace lumetra
