/*
 * Implements the record reader, the two number formatters, the scale choosers and the entry point
 * DrawQ58Screen. DrawQ58Screen maps the meter state byte to a display mode and builds a Q58Screen
 * over the record and the picture's pixel area. It resets the graphics context, clears the frame,
 * then dispatches on the screen type to a renderer. Renderers read the record only through
 * Q58Screen's bounds-checked readers and report problems through fail, which keeps the first code.
 * The picture header is written only when no code was set. FormatA and FormatB share placeDigits
 * for placing the point, blanking leading zeros and setting the sign.
 */
#include "Q58Screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Q58Renderers.h"

namespace lumetra::q58 {

// The header is copied so that DrawQ58Screen can patch the working copy (bytes 0, 1, 4 and 5)
// while the record span itself stays read-only; screenType, subMode and recordingKind read the
// copy.
Q58Screen::Q58Screen(std::span<const std::uint8_t, kRecordBytes> rec, std::span<std::uint8_t, kFrameBufferBytes> frame)
    : gc(frame, kQ58Palette, &kQ58Font16), record(rec) {
    std::copy_n(record.begin(), kHeaderBytes, header.begin());
}

// Little-endian bytes 24-27; the top byte is widened to uint32 before its shift so that a value of
// 0x80 or more is not shifted into the sign bit of an int.
std::uint32_t Q58Screen::recordingSeconds() const {
    return static_cast<std::uint32_t>(header[24] | header[25] << 8 | header[26] << 16) |
           static_cast<std::uint32_t>(header[27]) << 24;
}

// Offsets past the 1,680-byte record read as 0, so a renderer can index freely without checking
// bounds.
int Q58Screen::u8(std::size_t offset) const { return offset < kRecordBytes ? record[offset] : 0; }

std::int16_t Q58Screen::i16(std::size_t offset) const {
    // Both bytes must lie inside the record: 1678 is the last offset that reads a value, while
    // 1679 and beyond give kNoValue.
    if (offset + 1 >= kRecordBytes) return kNoValue;
    return static_cast<std::int16_t>(record[offset] | record[offset + 1] << 8);
}

std::int16_t Q58Screen::live(std::size_t offset) const {
    const int kind = recordingKind();
    // Recording kinds 1-3 pick the first, second or third 16-bit reading of the group; any other
    // kind picks the fourth. Example: offset 32 with kind 2 reads offset 34, and with kind 0 it
    // reads offset 38.
    const std::size_t index = (kind >= 1 && kind <= 3) ? static_cast<std::size_t>(kind - 1) : 3;
    return i16(offset + 2 * index);
}

const char* Q58Screen::text(int number) const {
    const char* t = TextoQ58(number, language);
    return t ? t : "";
}

// --- Formatters -----------------------------------------------------------------------------------------

Overload OverloadOf(std::int16_t value) {
    // Only the three sentinel values are special; every other value, including -32766, is an
    // ordinary reading.
    switch (value) {
    case kOverloadPositive: return Overload::Positive;
    case kOverloadNegative: return Overload::Negative;
    case kNoValue: return Overload::NoValue;
    default: return Overload::None;
    }
}

// The exponent is that of the first digit, so 0-2 need no prefix, 3-5 take "k" and so on; any
// negative exponent takes "m". With plainThousands, exponent 3 stays unprefixed because FormatA
// then shows the whole number without a point.
const char* UnitPrefix(int exponent, bool plainThousands) {
    if (exponent < 0) return "m";
    if (exponent <= 2 || (exponent == 3 && plainThousands)) return "";
    if (exponent <= 5) return "k";
    if (exponent <= 8) return "M";
    if (exponent <= 11) return "G";
    return "T";
}

namespace {

// A remainder that is always 0-2, even for negative exponents: -1 gives 2, which puts the point
// after three digits, as for "m".
int positiveMod3(int e) { return ((e % 3) + 3) % 3; }

// Places the point among the digits of `digits` (which follow one blank) and applies the blanking and sign
// rules shared by both formatters. `point` is false when no point is inserted.
std::string placeDigits(const std::string& digits, int exponent, bool point, bool negative, bool plus) {
    // The leading blank is reserved for a sign when no zero is blanked in front of the digits.
    std::string text = " " + digits;
    std::size_t pointAt = text.size();  // the index the point goes in at
    if (point) {
        // The point follows one, two or three digits after the blank. Example: digits "1234" at
        // exponent 4 give pointAt 3 and " 12.34", read with the "k" prefix.
        pointAt = static_cast<std::size_t>(positiveMod3(exponent) + 2);
        text.insert(std::min(pointAt, text.size()), ".");
    }
    // Leading zeros before the last digit in front of the point become blanks.
    const std::size_t lastBeforePoint = std::min(pointAt, text.size()) - 1;
    std::size_t first = 1;
    while (first < lastBeforePoint && text[first] == '0') text[first++] = ' ';
    // The sign takes the blank just before the first kept digit, which is the reserved blank at
    // index 0 when nothing was blanked.
    if (negative)
        text[first - 1] = '-';
    else if (plus)
        text[first - 1] = '+';
    return text;
}

std::string trimLeft(const std::string& s) {
    const auto start = s.find_first_not_of(' ');
    // A string of blanks alone trims to an empty string.
    return start == std::string::npos ? std::string() : s.substr(start);
}

// The decimal digits of a magnitude, with leading zeros up to `count` digits.
std::string digitsOf(long magnitude, int count) {
    std::string digits = std::to_string(magnitude);
    // Pads with leading zeros so that placeDigits always sees the full digit count; longer numbers
    // are left as they are.
    if (static_cast<int>(digits.size()) < count) digits.insert(0, static_cast<std::size_t>(count) - digits.size(), '0');
    return digits;
}

}  // namespace

FormattedNumber FormatA(std::int16_t value, int exponent, unsigned options) {
    FormattedNumber out;
    out.overload = OverloadOf(value);
    // Overloads and missing values return with empty text and an empty prefix, leaving it to the
    // caller to show them.
    if (out.overload != Overload::None) return out;
    // The plain form applies only at exponent 3. Example: 1234 then shows as " 1234" with no point
    // and no prefix, instead of " 1.234" with "k".
    const bool plain = (options & kAPlainThousands) && exponent == 3;
    // -32768 has already returned as kNoValue, so the absolute value always fits.
    out.text = placeDigits(digitsOf(std::labs(value), 4), exponent, !plain, value < 0, options & kASigns);
    if (options & kATrim) out.text = trimLeft(out.text);
    out.prefix = UnitPrefix(exponent, plain);
    return out;
}

FormattedNumber FormatB(std::int32_t value, int exponent, unsigned options) {
    FormattedNumber out;
    // Sentinels are recognised only for values in 16-bit range; larger 32-bit values are always
    // formatted as numbers.
    if (value >= -32768 && value <= 32767) out.overload = OverloadOf(static_cast<std::int16_t>(value));
    if (out.overload != Overload::None) return out;
    long magnitude = std::labs(value);
    auto roundTenth = [](long m) { return (m + 5) / 10; };
    // FormatB reads the value as value x 10^(exponent - 2), and each tenth-rounding step raises
    // the exponent to keep that product. With option 16, a value already under 1000 keeps its
    // digits; otherwise one digit is always dropped first. Example: 12345 at exponent 2 gives 1235
    // at 3, then 124 at 4, shown as "12.4" with "k".
    if (options & 16) {
        while (magnitude >= 1000) {
            magnitude = roundTenth(magnitude);
            ++exponent;
        }
    } else {
        magnitude = roundTenth(magnitude);
        ++exponent;
        while (magnitude >= 1000) {
            magnitude = roundTenth(magnitude);
            ++exponent;
        }
    }
    // One decimal for a value that would show none.
    if ((options & 8) && positiveMod3(exponent) == 2 && magnitude < 100) {
        magnitude *= 10;
        --exponent;
    }
    // Cut at the point, a value below one unit of its prefix would read 0: it is shown in the next
    // smaller prefix instead, its first digit in front of the point.
    if ((options & 4) && magnitude != 0) {
        auto wholePart = [&] { return magnitude / (positiveMod3(exponent) == 0 ? 100 : positiveMod3(exponent) == 1 ? 10 : 1); };
        while (wholePart() == 0) {
            magnitude *= 10;
            --exponent;
        }
    }
    // The sign is dropped when rounding left zero, so a tiny negative value never shows as "-0".
    std::string text = placeDigits(digitsOf(magnitude, 3), exponent, true, value < 0 && magnitude != 0, options & 1);
    const auto point = text.find('.');
    if (point != std::string::npos) {
        if (options & 4) {
            text.erase(point);
        } else if (options & 2) {
            std::size_t end = text.size();
            while (end > point + 1 && text[end - 1] == '0') --end;
            // When every decimal was a zero, the point goes too. Example: " 750." loses its point,
            // and " 1.50" becomes " 1.5".
            text.erase(end == point + 1 ? point : end);
        } else if (point + 1 == text.size()) {
            text.erase(point);  // a point with no decimal after it is not shown
        }
    }
    // Trimming removes the blanks left by the zero blanking, so callers get just the sign and the
    // digits.
    out.text = trimLeft(text);
    out.prefix = UnitPrefix(exponent, false);
    return out;
}

// --- Scales -----------------------------------------------------------------------------------------------

namespace {

constexpr int kSteps125[] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
constexpr int kStepsTime[] = {10, 30, 60, 100, 300, 600, 1000, 1200, 1200, 1200};

int floorToMultiple(int v, int step) {
    const int q = v / step;
    // Rounds toward minus infinity for negative values. Example: -13 with step 10 gives -20 rather
    // than the -10 that plain division would give.
    return (v % step != 0 && v < 0) ? (q - 1) * step : q * step;
}

}  // namespace

std::optional<CurveScale> ScaleForCurve(int low, int high, bool timeTable) {
    const auto& steps = timeTable ? kStepsTime : kSteps125;
    // The first step whose three divisions, starting from the floored low value, reach the high
    // value wins. Example: low 13 and high 70 fail at steps 10 and 20 but fit at 50, giving 0-150.
    for (int step : steps) {
        const int lower = floorToMultiple(low, step);
        if (lower + 3 * step >= high) return CurveScale{lower, step};
    }
    // The fallback uses the last entry of the chosen table, giving -1.5 to +1.5 steps: -15000 to
    // 15000, or -1800 to 1800 for the time table.
    if (low < 0 && high > 0) {  // halved and centred on zero
        const int step = steps[std::size(kSteps125) - 1];
        return CurveScale{-3 * step / 2, step};
    }
    return std::nullopt;
}

std::optional<SpectrumScale> AutomaticSpectrumScale(int largest) {
    // Values beyond ±32766, that is the overload and no-value sentinels, get the 1000 scale rather
    // than a search.
    if (largest < -32766 || largest > 32766) return SpectrumScale{1000, "75", "25"};
    static constexpr SpectrumScale kTable[] = {{40, "3", "1"},       {100, "7.5", "2.5"}, {400, "30", "10"},
                                               {1000, "75", "25"},   {2000, "150", "50"}, {3000, "225", "75"},
                                               {4000, "300", "100"}, {5000, "375", "125"}, {6000, "450", "150"},
                                               {7000, "525", "175"}};
    // The smallest full scale that is not below the largest value wins. Example: 350 picks 400,
    // labelled "30" and "10".
    for (const SpectrumScale& s : kTable)
        if (largest <= s.full) return s;
    return std::nullopt;
}

std::optional<std::string> DateText(int format, int year, int month, int day, int hour, int minute,
                                    std::optional<int> second) {
    int a = 0, b = 0, c = 0;
    const char* pattern = nullptr;
    switch (format) {
    // Format 0 puts the year first, 1 the day first and 2 the month first; the time always
    // follows, and the seconds are added only when given.
    case 0: a = year, b = month, c = day, pattern = "%04u-%02u-%02u, %02u:%02u"; break;
    case 1: a = day, b = month, c = year, pattern = "%02u-%02u-%04u, %02u:%02u"; break;
    case 2: a = month, b = day, c = year, pattern = "%02u-%02u-%04u, %02u:%02u"; break;
    default: return std::nullopt;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<unsigned>(a), static_cast<unsigned>(b),
                  static_cast<unsigned>(c), static_cast<unsigned>(hour), static_cast<unsigned>(minute));
    std::string text = buffer;
    if (second) {
        std::snprintf(buffer, sizeof buffer, ":%02u", static_cast<unsigned>(*second));
        text += buffer;
    }
    return text;
}

// --- The screen -------------------------------------------------------------------------------------------

int DrawQ58Screen(std::span<const std::uint8_t, kRecordBytes> record, std::span<std::uint8_t, kScreenBmpBytes> out) {
    static constexpr int kModes[] = {kModoVivo, kModoArranque, kModoGrabado};
    // Meter states above 2 have no display mode; the function returns before the pixel area is
    // touched.
    if (record[0] > 2) return codigo::kEstado;  // nothing is drawn or written
    Q58Screen s(record, out.subspan<kScreenBmpHeaderBytes, kFrameBufferBytes>());
    s.mode = kModes[record[0]];
    s.header[0] = static_cast<std::uint8_t>(s.mode);
    s.header[1] = 0;
    s.header[4] = 5;
    s.header[5] = 0;
    // Language and date format are read from the working header only after it has been patched
    // above.
    s.language = s.header[20];
    s.dateFormat = s.header[22];

    GR_Init(s.gc);
    GR_SetFillColor(s.gc, colour::kWhite);
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_SetTextMode(s.gc, kDrawTransparent);
    GR_SetTextAlign(s.gc, kAlignLeft);
    GR_SetFont(s.gc, &kQ58Font16);
    GR_SetLineWidth(s.gc, 1);
    GR_SetLineEnds(s.gc, 0);
    GR_SetLineStyle(s.gc, 0);
    GR_SetDrawMode(s.gc, 0);
    // The whole frame is cleared before any renderer runs, so a renderer draws only its
    // foreground.
    std::fill_n(s.gc.frame, kFrameBufferBytes, static_cast<std::uint8_t>(GR_GetFillColor(s.gc) * 0x11));

    switch (s.screenType()) {
    case 0:
    case 1: RenderVoltsAmps(s); break;
    case 2: RenderWaveforms(s); break;
    case 3: RenderHarmonics(s); break;
    case 4:
    case 5: RenderPower(s); break;
    case 6: RenderInrush(s); break;
    // An unknown screen type returns directly. This skips the picture header even though the frame
    // has already been cleared.
    default: return codigo::kTipo;
    }
    // The picture header is written only when no renderer recorded an error, which marks the
    // picture as finished.
    if (s.error == 0) GR_WriteScreenBmp(s.gc, 0, out);
    return s.error;
}

}  // namespace lumetra::q58
