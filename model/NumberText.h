#pragma once
// Numbers as text, independent of the process locale: the data files always use a point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// Reads an integer as C's atol does (leading white space, optional sign, digits, stop at the
// first other character; no digits give 0). Nothing when the value does not fit 32 bits.
std::optional<std::int32_t> ParseInteger(std::string_view text);
// Reads a decimal number as C's strtod does in the "C" locale; no digits give 0.
double ParseDecimal(std::string_view text);

// printf("%*d", width, v) and printf("%*.*f", width, decimals, v), always with a point.
std::string FormatInteger(std::int64_t v, int width = 0);
std::string FormatFixed(double v, int decimals, int width = 0);

// The decimal separator of the user's locale (as the C library's LC_NUMERIC has it).
std::string LocaleDecimalSeparator();

}  // namespace lumetra
