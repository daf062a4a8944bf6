#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

constexpr std::size_t kSignificant = 15;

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
    // d0.d1...d14e±x, as printf's "%.14e" writes it.
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    const char* e = std::find(buf, written.ptr, 'e');
    char digits[kSignificant];
    std::size_t count = 0;
    for (const char* p = buf; p < e && count < kSignificant; ++p)
        if (*p >= '0' && *p <= '9') digits[count++] = *p;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), written.ptr, exponent);
    // digits d0 d1 ... d14 stand for d0.d1d2... x 10^exponent; the integer part has exponent+1 digits.
    int integerDigits = exponent + 1;
    const int keep = integerDigits + decimals;  // digits kept from the start of `digits`
    bool carry = false;  // the rounding carried past the first digit: a leading '1'
    if (keep < 0) {
        count = 0;
    } else if (keep < static_cast<int>(count)) {
        const bool roundUp = digits[keep] >= '5';
        count = static_cast<std::size_t>(keep);
        if (roundUp) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                carry = true;
                ++integerDigits;
            }
        }
    }
    // The digit at place k of the number with the point after `integerDigits` digits: the zeros
    // before a number below one, the carried '1', the kept digits, then zeros.
    const int zerosBefore = integerDigits < 0 ? -integerDigits : 0;
    const auto digitAt = [&](int k) -> char {
        k -= zerosBefore;
        if (carry && k == 0) return '1';
        if (carry) --k;
        return k >= 0 && k < static_cast<int>(count) ? digits[k] : '0';
    };
    integerDigits = std::max(integerDigits, 0);
    integer.clear();
    fraction.clear();
    int k = 0;
    while (k < integerDigits && digitAt(k) == '0') ++k;  // no leading zeros
    for (; k < integerDigits; ++k) integer += digitAt(k);
    for (int f = 0; f < decimals; ++f) fraction += digitAt(integerDigits + f);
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
