/*
 * Reads and writes numbers with from_chars, to_chars and to_string, none of which depend on the
 * process locale. LocaleDecimalSeparator is the one function that reads the C locale.
 */
#include "NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>

namespace lumetra {
namespace {

// Space, tab, line feed, vertical tab, form feed and carriage return, the same set that isspace
// accepts in the "C" locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipSpace(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    return s.substr(i);
}

// Pads with spaces on the left only; text already as wide as `width` or wider is left unchanged.
std::string Pad(std::string s, int width) {
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::string_view s = SkipSpace(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // The value is capped at 2147483648, the magnitude of INT32_MIN, so it cannot overflow and
        // "-2147483648" still fits. A positive 2147483648 is rejected below.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

double ParseDecimal(std::string_view text) {
    std::string_view s = SkipSpace(text);
    // from_chars accepts a '-' but not a '+', so a leading plus is dropped here. Text with no
    // digits fails to parse and gives 0.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) return value;
    return ec == std::errc() ? value : 0.0;
}

std::string FormatInteger(std::int64_t v, int width) { return Pad(std::to_string(v), width); }

std::string FormatFixed(double v, int decimals, int width) {
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    // When the digits do not fit the buffer, to_chars fails and the text becomes "0".
    std::string s = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    return Pad(std::move(s), width);
}

std::string LocaleDecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    // An empty or missing decimal point falls back to ".".
    if (conv && conv->decimal_point && *conv->decimal_point) return conv->decimal_point;
    return ".";
}

}  // namespace lumetra
