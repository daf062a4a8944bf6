#pragma once
// The clamp-meter screen library's drawing of one saved screen.
//
// A screen record holds 1,680 bytes, little-endian: a 28-byte header (meter state at 0, screen type at 2,
// status icon at 6, sub-mode at 8, recording kind at 10, date and time at 12-17, language at 20, date format
// at 22, recording time in seconds at 24) and the screen's payload, read by the renderers in place. Every
// read goes through Q58Screen, which answers "no value" for anything outside the record.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Graphics.h"
#include "Q58Resources.h"
#include "ScreenPicture.h"

namespace lumetra::q58 {

inline constexpr std::size_t kRecordBytes = 1680;
inline constexpr std::size_t kHeaderBytes = 28;
inline constexpr std::int16_t kOverloadPositive = 0x7FFF;
inline constexpr std::int16_t kOverloadNegative = -32767;
inline constexpr std::int16_t kNoValue = -32768;

// Result codes of a screen, grouped by hundreds (0: picture written).
namespace codigo {
inline constexpr int kEstado = 100;
inline constexpr int kTipo = 101;
inline constexpr int kModo = 102;
inline constexpr int kForma = 702;
inline constexpr int kEscala = 703;
inline constexpr int kPuntosExtension = 704;
inline constexpr int kPuntosCurva = 705;
inline constexpr int kCursor1 = 708;
inline constexpr int kCursor2 = 709;
inline constexpr int kGrabacion = 710;
inline constexpr int kTituloArmonicos = 801;
inline constexpr int kFormatoFecha = 811;
}  // namespace codigo

// Display modes of the working header.
inline constexpr int kModoVivo = 3;      // meter state 0: live measurement screens
inline constexpr int kModoArranque = 4;  // meter state 1: inrush capture
inline constexpr int kModoGrabado = 5;   // meter state 2: recorded screens

struct Q58Screen {
    Q58Screen(std::span<const std::uint8_t, kRecordBytes> record, std::span<std::uint8_t, kFrameBufferBytes> frame);

    GrContext gc;
    std::span<const std::uint8_t, kRecordBytes> record;
    std::array<std::uint8_t, kHeaderBytes> header{};
    int mode = 0;
    std::uint8_t language = 0;
    std::uint8_t dateFormat = 0;
    int error = 0;

    // The first error is kept.
    void fail(int code) {
        if (error == 0) error = code;
    }
    bool failed() const { return error != 0; }

    int screenType() const { return header[2]; }
    int subMode() const { return header[8]; }
    int recordingKind() const { return header[10]; }
    std::uint32_t recordingSeconds() const;

    // Reads of the record; a byte or value outside the record is 0 or "no value".
    int u8(std::size_t offset) const;
    std::int8_t s8(std::size_t offset) const { return static_cast<std::int8_t>(u8(offset)); }
    std::int16_t i16(std::size_t offset) const;
    // The reading of a four-reading value at `offset` for the recording kind (minimum, maximum, average or the
    // present reading).
    std::int16_t live(std::size_t offset) const;

    const char* text(int number) const;
};

// Draws the record into the picture `out` (38,518 bytes) and, when it returns 0, finishes the picture. On an
// error the picture's header is not written; the pixel area may hold a partial picture.
int DrawQ58Screen(std::span<const std::uint8_t, kRecordBytes> record, std::span<std::uint8_t, kScreenBmpBytes> out);

// --- Number formatters ------------------------------------------------------------------------------------

enum class Overload { None, Positive, Negative, NoValue };

struct FormattedNumber {
    std::string text;            // empty for an overload or a missing value
    const char* prefix = "";     // the unit prefix of the exponent ("", "m", "k", "M", "G", "T")
    Overload overload = Overload::None;
};

Overload OverloadOf(std::int16_t value);
const char* UnitPrefix(int exponent, bool plainThousands);

// Formatter A: the four digits of a value with the decimal exponent of their first digit.
inline constexpr unsigned kAPlainThousands = 1;  // exponent 3 shows whole units without a point or prefix
inline constexpr unsigned kASigns = 2;           // '+' before a positive value
inline constexpr unsigned kATrim = 4;            // leading blanks are left out
FormattedNumber FormatA(std::int16_t value, int exponent, unsigned options);

// Formatter B: three digits, with the option bits 0 '+', 1 no trailing zeros, 2 no decimals (a value below one
// unit of its prefix takes the next smaller prefix, so that its digits still show), 3 one decimal for a value
// that would show none, 4 values of 1000 or more take the next exponent.
FormattedNumber FormatB(std::int32_t value, int exponent, unsigned options);

// --- Scaling ------------------------------------------------------------------------------------------------

struct CurveScale {
    int lower = 0;  // the area spans lower .. lower + 3 * step
    int step = 0;
    int upper() const { return lower + 3 * step; }
};
// The scale of a logged curve with values from `low` to `high` over the 1-2-5 table (or the time table);
// nothing when no step fits and the range does not cross zero.
std::optional<CurveScale> ScaleForCurve(int low, int high, bool timeTable);

// The full scale of an automatic harmonics spectrum for its largest value (tenths of a percent); nothing for a
// value above 7000. The labels are three quarters and one quarter of it.
struct SpectrumScale {
    int full;
    const char* upperLabel;
    const char* lowerLabel;
};
std::optional<SpectrumScale> AutomaticSpectrumScale(int largest);

// The date and time text of the title bar and of the capture lines by the date format; nothing for a format
// above 2.
std::optional<std::string> DateText(int format, int year, int month, int day, int hour, int minute,
                                    std::optional<int> second);

}  // namespace lumetra::q58
