#include "NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumetra {
namespace {

struct Picture {
    std::string prefix;  // literal text before the first digit placeholder
    std::string suffix;  // literal text after the last digit placeholder
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool hasPoint = false;
    bool thousands = false;
};

bool IsPlaceholder(char c) { return c == '0' || c == '#' || c == '.' || c == ','; }

Picture ParsePicture(std::string_view pattern) {
    Picture p;
    bool seenDigit = false;
    bool inDecimals = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        std::string& literal = seenDigit ? p.suffix : p.prefix;
        if (c == '\'' || c == '"') {
            const auto end = pattern.find(c, i + 1);
            literal += pattern.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (IsPlaceholder(c) && p.suffix.empty()) {
            seenDigit = true;
            if (c == '.') {
                inDecimals = true;
                p.hasPoint = true;
            } else if (c == ',') {
                p.thousands = p.thousands || !inDecimals;
            } else if (inDecimals) {
                ++p.maxDecimals;
                if (c == '0') p.minDecimals = p.maxDecimals;
            } else if (c == '0') {
                ++p.minIntegerDigits;
            }
        } else {
            literal += c;
        }
    }
    return p;
}

// The decimal digits of |v| rounded half away from zero to `decimals` places, as an integer part
// and a fraction of exactly `decimals` digits. The value is first cut to 15 significant digits.
void RoundedDigits(double v, int decimals, std::string& integer, std::string& fraction) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string digits;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    // digits d0 d1 ... d14 stand for d0.d1d2... x 10^exponent; the integer part has exponent+1 digits.
    int integerDigits = exponent + 1;
    const int keep = integerDigits + decimals;  // digits kept from the start of `digits`
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        const bool roundUp = digits[keep] >= '5';
        digits.resize(keep);
        if (roundUp) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++integerDigits;
            }
        }
    }
    // Place the point: pad with zeros on either side as needed.
    if (integerDigits <= 0) {
        digits.insert(0, static_cast<std::size_t>(-integerDigits), '0');
        integerDigits = 0;
    }
    const std::size_t wanted = static_cast<std::size_t>(integerDigits + decimals);
    if (digits.size() < wanted) digits.append(wanted - digits.size(), '0');
    digits.resize(wanted);
    integer = digits.substr(0, integerDigits);
    fraction = digits.substr(integerDigits);
    const auto firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "" : integer.substr(firstNonZero);
}

std::string WithThousands(const std::string& integer, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) out += separator;
        out += integer[i];
    }
    return out;
}

}  // namespace

std::string FormatNumber(std::string_view pattern, double value, std::string_view decimalSeparator,
                         std::string_view thousandsSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    const Picture p = ParsePicture(pattern);
    std::string integer, fraction;
    RoundedDigits(value, p.maxDecimals, integer, fraction);
    while (static_cast<int>(fraction.size()) > p.minDecimals && fraction.back() == '0') fraction.pop_back();
    const bool negative = value < 0 && (integer.find_first_not_of('0') != std::string::npos ||
                                        fraction.find_first_not_of('0') != std::string::npos);
    if (static_cast<int>(integer.size()) < p.minIntegerDigits)
        integer.insert(0, p.minIntegerDigits - integer.size(), '0');
    std::string out = p.prefix;
    if (negative) out += '-';
    out += p.thousands ? WithThousands(integer, thousandsSeparator) : integer;
    if (!fraction.empty()) {
        out += decimalSeparator;
        out += fraction;
    }
    out += p.suffix;
    return out;
}

}  // namespace lumetra
