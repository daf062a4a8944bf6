// The Waveforms and Inrush Current screens of the clamp meter.
//
// Waveforms payload: the time-base code is the 16-bit value at 10, the cursors are the bytes 25 and 24, the
// number of samples the 16-bit value at 26 (at most 235); the voltage exponent byte is 28 and the current one 29;
// the voltage overload word is at 30 and its samples from 32, the current overload word at 502 and its samples
// from 504.
// Inrush payload: cursors at 30 and 31, time-base code 32, capture present 33, range code 34, overload flag 35,
// the largest current at 36, the column pairs from 38 (four bytes a column), the number of columns at 998 and
// the trace number at 1000.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Q58Parts.h"
#include "Q58Renderers.h"

namespace lumetra::q58 {

namespace {

// One sample per column; drawWave places sample i at x 43 + i.
constexpr int kWaveColumns = 235;
constexpr int kScaleBoxTextLeft = 285;  // first column right of the axis arrow heads (x 279-283)

// The payload offsets of one channel: its overload word, its first sample and its exponent byte.
struct Wave {
    std::size_t overloadWord;
    std::size_t samples;
    std::size_t exponentByte;
};
constexpr Wave kVoltageWave{30, 32, 28};
constexpr Wave kCurrentWave{502, 504, 29};

// The least 1-2-5 range that holds every sample; nothing when none does.
std::optional<int> waveRange(const Q58Screen& s, const Wave& w, int count) {
    // Overloaded and missing samples are skipped, so the range fits only the real samples.
    // Example: a largest magnitude of 730 picks 1000.
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        const std::int16_t v = s.i16(w.samples + 2 * static_cast<std::size_t>(i));
        if (OverloadOf(v) == Overload::None) largest = std::max(largest, std::abs(static_cast<int>(v)));
    }
    for (int range : {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 32767})
        if (largest <= range) return range;
    return std::nullopt;
}

void drawWave(Q58Screen& s, const Wave& w, int count, int range, int top, int bottom, GrColour c) {
    const int middle = (top + bottom) / 2;
    // The range maps to half the plot height. Example: top 59 and bottom 137 give middle 98 and
    // half 39, so a sample of 500 in range 1000 lands on row 98 - 19 = 79.
    const int half = (bottom - top) / 2;
    int previous = -1;  // the row of the previous sample; -1 after a break
    for (int i = 0; i < count; ++i) {
        const std::int16_t v = s.i16(w.samples + 2 * static_cast<std::size_t>(i));
        const Overload kind = OverloadOf(v);
        // A missing sample breaks the trace: the next sample starts with a point instead of a
        // line.
        if (kind == Overload::NoValue) {
            previous = -1;
            continue;
        }
        // Positive overloads are pinned to the top and negative ones to the bottom, then drawn in
        // magenta and cyan rather than in the channel's colour.
        int row = kind == Overload::Positive   ? top
                  : kind == Overload::Negative ? bottom
                                               : middle - static_cast<int>(static_cast<long>(v) * half / range);
        row = std::clamp(row, top, bottom);
        GR_SetPenColor(s.gc, kind == Overload::None ? c : kind == Overload::Positive ? colour::kMagenta : colour::kCyan);
        const int x = 43 + i;
        // Each sample is joined by a line to the previous column's row, so steep changes stay
        // continuous.
        if (previous >= 0)
            GR_DrawLine(s.gc, x - 1, previous, x, row);
        else
            GR_DrawPoint(s.gc, x, row);
        previous = row;
    }
}

// The scale labels of one wave, right-aligned at x but never left of `leftLimit` (the scale box's frame and
// axis arrow heads).
void waveScaleLabels(Q58Screen& s, const Wave& w, int range, int yUpper, int yLower, int x, int leftLimit, GrColour c,
                     const char* unit) {
    Style(s, c, &kQ58Font16, kAlignRight);
    // Subtracting one turns FormatA's exponent (first of four digits) into FormatB's (first of
    // three), so the range is read at the same scale as the samples.
    const int e = s.s8(w.exponentByte) - 1;  // the samples' exponent counts from the first of four digits
    // The upper label's prefix is kept and reused for the unit label; the lower label has the same
    // magnitude, so it has the same prefix.
    const char* prefix = DrawNumberBRightOf(s, range, e, 13, x, yUpper, leftLimit);
    DrawNumberBRightOf(s, -range, e, 13, x, yLower, leftLimit);
    GR_SetPenColor(s.gc, c);
    const std::string label = std::string(prefix) + unit;
    // The unit label is right-aligned at x, but x is raised when its left edge would fall left of
    // leftLimit.
    Text(s, label.c_str(), std::max(x, leftLimit + GR_StringWidth(s.gc, label.c_str())), (yUpper + yLower) / 2);
}

void waveformFrame(Q58Screen& s, bool split) {
    // The split layout stacks voltage over current, with both name boxes on the left; the combined
    // layout puts the V box on the right and the A box on the left.
    if (split) {
        DrawBox(s, 6, 58, 41, 82, 3, colour::kLightGrey);
        DrawBox(s, 6, 138, 41, 162, 3, colour::kLightGrey);
        Style(s, colour::kBlue, &kQ58Font24, kAlignCentre);
        Text(s, "V", 24, 58);
        GR_SetPenColor(s.gc, colour::kRed);
        Text(s, "A", 24, 138);
    } else {
        DrawBox(s, 278, 58, 313, 82, 1, colour::kLightGrey);
        DrawBox(s, 6, 58, 41, 82, 3, colour::kLightGrey);
        Style(s, colour::kBlue, &kQ58Font24, kAlignCentre);
        Text(s, "V", 296, 58);
        GR_SetPenColor(s.gc, colour::kRed);
        Text(s, "A", 24, 58);
    }
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_DrawHLine(s.gc, 58, 42, 277);
    GR_DrawHLine(s.gc, 218, 42, 277);
    GR_DrawVLine(s.gc, 42, 59, 217);
    GR_DrawVLine(s.gc, 277, 59, 217);
    if (split) GR_DrawHLine(s.gc, 138, 42, 277);
    if (split) {
        DrawBox(s, 278, 58, 313, 134, 1, colour::kLightGrey);
        DrawBox(s, 278, 138, 313, 214, 1, colour::kLightGrey);
    } else {
        DrawBox(s, 278, 83, 313, 214, 1, colour::kLightGrey);
    }
    GR_SetPenColor(s.gc, colour::kBlack);
    for (int y : {78, 118, 158, 198}) DrawAxisArrow(s, 278, y, 0);
    for (int y : {78, 98, 118, 158, 178, 198}) DrawDashedHLine(s, y, 43, 276, colour::kGreen);
    // The dotted line style is set for each vertical grid line and reset afterwards, so later
    // drawing is solid.
    for (int x : {89, 136, 183, 230}) {
        GR_SetLineStyle(s.gc, 2);
        GR_DrawLine(s.gc, x, 59, x, 217);
        GR_SetLineStyle(s.gc, 0);
    }
}

// The time per division in tenths of a millisecond by the time-base code.
constexpr int kTimeBaseTenths[] = {25, 50, 100, 250, 500};
// Each text matches its entry above: code 0 is 25 tenths, shown as "2.5".
constexpr const char* kTimeBaseTexts[] = {"2.5", "5", "10", "25", "50"};

}  // namespace

void RenderWaveforms(Q58Screen& s) {
    const int sub = s.subMode();
    // Waveforms exist only in live mode, with sub-modes 0-3; sub-mode 0 is the split layout.
    if (s.mode != kModoVivo) return s.fail(301);
    if (sub > 3) return s.fail(300);
    BeginPage(s);
    if (s.failed()) return;
    waveformFrame(s, sub == 0);
    const int timeBase = s.i16(10);
    // The time base is checked only after the frame is drawn, so on this error the pixel area
    // keeps the empty frame.
    if (timeBase < 0 || timeBase > 4) return s.fail(302);
    Style(s, colour::kBlack, &kQ58Font24, kAlignRight);
    Text(s, kTimeBaseTexts[timeBase], 262, 19);
    Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
    Text(s, "ms/", 264, 17);
    Text(s, "div", 264, 28);
    DrawBadge(s, 293, 21, timeBase == 0 ? 2 : 1);

    const int count = s.i16(26);
    // No samples ends the page without an error: the picture is written with the frame and time
    // base only.
    if (count == 0) return;
    if (count < 0 || count > kWaveColumns) return s.fail(303);
    const auto voltageRange = waveRange(s, kVoltageWave, count);
    const auto currentRange = waveRange(s, kCurrentWave, count);
    if (!voltageRange || !currentRange) return s.fail(304);
    const int first = s.u8(25);
    const int second = s.u8(24);
    // A cursor byte of 255 means no cursor; any other value must be a column within 0-234.
    if (first != 255 && first >= kWaveColumns) return s.fail(305);
    if (second != 255 && second >= kWaveColumns) return s.fail(306);

    if (sub == 0) {
        waveScaleLabels(s, kVoltageWave, *voltageRange, 70, 110, 296, kScaleBoxTextLeft, colour::kBlue, "V");
        waveScaleLabels(s, kCurrentWave, *currentRange, 150, 190, 296, kScaleBoxTextLeft, colour::kRed, "A");
        drawWave(s, kVoltageWave, count, *voltageRange, 59, 137, colour::kBlue);
        drawWave(s, kCurrentWave, count, *currentRange, 139, 217, colour::kRed);
    } else {
        waveScaleLabels(s, kVoltageWave, *voltageRange, 100, 190, 310, kScaleBoxTextLeft, colour::kBlue, "V");
        waveScaleLabels(s, kCurrentWave, *currentRange, 100, 190, 40, 0, colour::kRed, "A");
        drawWave(s, kVoltageWave, count, *voltageRange, 59, 217, colour::kBlue);
        drawWave(s, kCurrentWave, count, *currentRange, 59, 217, colour::kRed);
    }
    if (s.i16(kVoltageWave.overloadWord) == kOverloadPositive) {
        Style(s, colour::kBlue, &kQ58Font24, kAlignLeft);
        Text(s, " OL ", 7, 88);
    }
    if (s.i16(kCurrentWave.overloadWord) == kOverloadPositive) {
        Style(s, colour::kRed, &kQ58Font24, kAlignLeft);
        Text(s, " OL ", 7, 168);
    }
    // Cursors are drawn after the waves so they stay on top, and each is placed at column + 42.
    if (first != 255) {
        GR_SetPenColor(s.gc, colour::kDarkBlue);
        GR_FillCircle(s.gc, first + 42, 53, 3);
        GR_DrawVLine(s.gc, first + 42, 57, 217);
    }
    if (second != 255) {
        GR_SetPenColor(s.gc, colour::kDarkRed);
        DrawCursorMark(s, second + 42, 41, 3);
        GR_DrawVLine(s.gc, second + 42, 56, 217);
    }
    // The split layout has no time readout line.
    if (sub == 0) return;
    if (first != 255 && second != 255) {
        // Ten divisions over the 235 columns.
        const long tenths = (std::labs(second - first) * kTimeBaseTenths[timeBase] * 10L + kWaveColumns / 2) / kWaveColumns;
        Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
        const std::string lead = s.text(texto::kTEquals);
        // "T = " is right-aligned to end at x 111, where the number starts.
        Text(s, lead.c_str(), 111 - GR_StringWidth(s.gc, lead.c_str()), 221);
        const char* prefix = DrawNumberA(s, static_cast<std::int16_t>(std::min(tenths, 9999L)), -1, kATrim, 111, 221);
        const std::string unit = std::string(prefix) + "s";
        // The unit is drawn two pixels after the x position GR_GetTextX reports.
        Text(s, unit.c_str(), GR_GetTextX(s.gc) + 2, 221);
    } else {
        Style(s, colour::kGreen, &kQ58Font16, kAlignCentre);
        Text(s, s.text(texto::kPressMeas), 159, 221);
    }
}

// --- Inrush -----------------------------------------------------------------------------------------------

namespace {

// One column per x from 40 (40 + c) to 279.
constexpr int kInrushColumns = 240;
constexpr int kTimePerDivision[] = {1, 3, 10, 30, 100, 300};
constexpr int kCursorExponent[] = {0, 0, 1, 1, 2, 2};
// Indexed by the same time-base code 0-5 as kTimePerDivision; the cursor time is the column gap
// times the factor over 240 columns, read at the listed exponent.
constexpr int kCursorFactor[] = {1000, 3000, 1000, 3000, 1000, 3000};

int fullScale(Q58Screen& s) {
    // With no capture (byte 33 zero) the scale is 1000, and with the overload flag set it is 6000,
    // before the range code is checked.
    if (s.u8(33) == 0) return 1000;
    if (s.u8(35) != 0) return 6000;
    const int range = s.u8(34);
    if (range < 1 || range > 3) {
        s.fail(606);
        return 6000;
    }
    const int largest = s.i16(36);
    // The scale is the smallest of 1000, 2000, 4000 and 6000 strictly above the largest current.
    // Example: 1500 gives 2000, and exactly 1000 also gives 2000.
    return largest < 1000 ? 1000 : largest < 2000 ? 2000 : largest < 4000 ? 4000 : 6000;
}

// The plot spans x 39-280 and y 82-218, with dashed lines at rows 99 and 184 and ticks on the
// axes.
void inrushFrame(Q58Screen& s) {
    DrawBox(s, 281, 82, 316, 218, 1, colour::kLightGrey);
    DrawBox(s, 3, 82, 38, 129, 3, colour::kLightGrey);
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_DrawHLine(s.gc, 82, 39, 280);
    GR_DrawHLine(s.gc, 218, 39, 280);
    GR_DrawVLine(s.gc, 39, 83, 217);
    GR_DrawVLine(s.gc, 280, 83, 217);
    for (int y : {99, 184}) DrawDashedHLine(s, y, 40, 279, colour::kGreen);
    GR_SetPenColor(s.gc, colour::kBlack);
    for (int x : {99, 159, 219}) GR_DrawVLine(s.gc, x, 216, 217);
    for (int y : {99, 142, 184}) GR_DrawHLine(s.gc, y, 281, 282);
}

void inrushColumns(Q58Screen& s, int columns, int full) {
    const int top = 83;
    const int bottom = 217;
    const int middle = (top + bottom) / 2;
    auto rowOf = [&](std::int16_t v) {
        if (v == kOverloadPositive) return top;
        // Plus and minus full scale map to the top and bottom rows. Example: a full scale of 1000
        // and a value of 500 give 150 - 500 x 134 / 2000 = 117.
        const long r = middle - static_cast<long>(v) * (bottom - top) / (2L * full);
        return static_cast<int>(std::clamp<long>(r, top, bottom));
    };
    int previousHigh = -1;  // the rows of the previous column; -1 after a break
    int previousLow = -1;
    for (int c = 0; c < columns; ++c) {
        const std::int16_t a = s.i16(38 + 4 * static_cast<std::size_t>(c));
        const std::int16_t b = s.i16(40 + 4 * static_cast<std::size_t>(c));
        // A missing value in either half of a pair breaks the joining; previousLow is reset only
        // through previousHigh, the only one tested.
        if (a == kNoValue || b == kNoValue) {
            previousHigh = -1;
            continue;
        }
        int high = std::min(rowOf(a), rowOf(b));
        int low = std::max(rowOf(a), rowOf(b));
        const int x = 40 + c;
        // A pair holding a positive overload is drawn in magenta from the top down to its lower
        // row, without joining.
        if (a == kOverloadPositive || b == kOverloadPositive) {
            GR_SetPenColor(s.gc, colour::kMagenta);
            GR_DrawVLine(s.gc, x, top, low);
        } else {
            GR_SetPenColor(s.gc, colour::kRed);
            if (previousHigh >= 0) {  // joined to the neighbour at half distance
                // The bar is stretched halfway toward the previous column's rows, so steep rises
                // and falls stay connected without overlapping the neighbour.
                high = std::min(high, (high + previousHigh) / 2);
                low = std::max(low, (low + previousLow) / 2);
            }
            GR_DrawVLine(s.gc, x, high, low);
        }
        // The unstretched rows are stored, so the stretching never builds up from column to
        // column.
        previousHigh = std::min(rowOf(a), rowOf(b));
        previousLow = std::max(rowOf(a), rowOf(b));
    }
}

}  // namespace

void RenderInrush(Q58Screen& s) {
    // Inrush has a single page: display mode inrush capture with sub-mode 0.
    if (s.mode != kModoArranque) return s.fail(603);
    if (s.subMode() != 0) return s.fail(602);
    BeginPage(s);
    if (s.failed()) return;
    // The frame is drawn before the time base and column count are checked, so those errors leave
    // it in the pixel area.
    inrushFrame(s);
    const int timeBase = s.u8(32);
    if (timeBase > 5) return s.fail(604);
    const int columns = s.i16(998);
    if (columns < 0 || columns > kInrushColumns) return s.fail(605);
    const int full = fullScale(s);
    // fullScale may have failed with 606 on a bad range code; nothing more is drawn then.
    if (s.failed()) return;

    // With the overload flag the OL mark is shown; otherwise that strip is filled with white.
    if (s.u8(35) != 0) {
        Style(s, colour::kMagenta, &kQ58Font24, kAlignCentre);
        Text(s, " OL ", 19, 165);
    } else {
        GR_SetFillColor(s.gc, colour::kWhite);
        GR_FillRect(s.gc, 0, 165, 38, 189);
    }
    // Scale labels: three quarters of the full scale above and below zero.
    Style(s, colour::kBlack, &kQ58Font16, kAlignRight);
    // Kept right of the frame line (x 280) and the scale ticks (x 281-282).
    const char* prefix = DrawNumberBRightOf(s, 3 * full / 4, 2, 16 | 2 | 1, 299, 91, 284);
    // The lower label has no '+' because option bit 1 is left out. Example: full 2000 gives 1500
    // at exponent 2, which option 16 turns into 150 at exponent 3, so the labels read "+1.5" and
    // "-1.5" with "k".
    DrawNumberBRightOf(s, -3 * full / 4, 2, 16 | 2, 299, 193, 284);
    GR_SetPenColor(s.gc, colour::kBlack);
    // Both labels share one prefix, so the upper label's prefix names the unit, as "[k]" and "kA".
    const std::string bracket = std::string("[") + prefix + "]";
    Text(s, bracket.c_str(), 299, 142);
    Style(s, colour::kRed, &kQ58Font24, kAlignCentre);
    Text(s, (std::string(prefix) + "A").c_str(), 21, 82);
    Text(s, "pk", 21, 105);
    inrushColumns(s, columns, full);

    // Trace number in a black box at the top left.
    const std::string trace = std::string(s.text(texto::kTrace)) + " " + std::to_string(s.u8(1000));
    Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
    // The box is filled with the pen colour (black from Style) and reaches 8 pixels past the text
    // width; the text is then drawn over it in white.
    GR_FillRectPen(s.gc, 2, 21, 8 + GR_StringWidth(s.gc, trace.c_str()), 40);
    GR_SetPenColor(s.gc, colour::kWhite);
    Text(s, trace.c_str(), 5, 22);

    const int first = s.u8(31);
    const int second = s.u8(30);
    // The readout and the second marker need the second cursor (byte 30) to be a valid column; the
    // first (byte 31) only adds its own marker.
    const bool cursor = second != 255 && second < kInrushColumns;
    if (cursor) {
        const std::int16_t a = s.i16(38 + 4 * static_cast<std::size_t>(second));
        const std::int16_t b = s.i16(40 + 4 * static_cast<std::size_t>(second));
        // An overload or missing value in the pair is shown as it is; otherwise the half with the
        // larger magnitude wins, and a tie goes to the first.
        const std::int16_t peak = OverloadOf(a) != Overload::None ? a : OverloadOf(b) != Overload::None ? b
                                  : std::abs(static_cast<int>(a)) >= std::abs(static_cast<int>(b)) ? a : b;
        Style(s, colour::kRed, &kQ58Font24, kAlignLeft);
        // At exponent 3 with kAPlainThousands the four digits show as whole units, without a point
        // or prefix.
        DrawValueWithUnit(s, peak, 3, "A pk", colour::kRed, 174, 21, kAPlainThousands);
        Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
        Text(s, "0", 39, 221);
        // The time base stands at the axis end, moved left where it would run into "sec".
        const std::string base = std::to_string(kTimePerDivision[timeBase]);
        const int secLeft = 316 - GR_StringWidth(s.gc, "sec");
        const int baseRight = secLeft - GR_StringWidth(s.gc, " ");
        // The time-base number ends one space width left of "sec", but never starts right of x
        // 280.
        Text(s, base.c_str(), std::min(280, baseRight - GR_StringWidth(s.gc, base.c_str())), 221);
        GR_SetTextAlign(s.gc, kAlignRight);
        Text(s, "sec", 316, 221);
        GR_SetTextAlign(s.gc, kAlignLeft);
        Text(s, s.text(texto::kTEquals), 128, 221);
        // Without a valid first cursor, the second is measured against itself and the time is 0.
        const int other = first != 255 && first < kInrushColumns ? first : second;
        // Adding 120, half of 240, rounds to the nearest unit. Example: a 60-column gap at code 0
        // gives (60000 + 120) / 240 = 250, drawn at exponent 0 as "0.250".
        const long time = (static_cast<long>(std::abs(other - second)) * kCursorFactor[timeBase] + 120) / 240;
        DrawNumberA(s, static_cast<std::int16_t>(time), kCursorExponent[timeBase], kATrim, GR_GetTextX(s.gc), 221);
    } else {
        // The year is stored as an offset from 2000. The seconds byte is always passed, so the
        // seconds are always shown.
        const auto date = DateText(s.dateFormat, 2000 + s.header[12], s.header[13], s.header[14], s.header[15],
                                   s.header[16], s.header[17]);
        // A date format above 2 ends the page with 811 before any cursor is drawn.
        if (!date) return s.fail(codigo::kFormatoFecha);
        Style(s, colour::kBlack, &kQ58Font16, kAlignRight);
        Text(s, date->c_str(), 264, 36);
        if (s.u8(33) != 0) DrawMarkerPrompt(s, "<RUN>");
    }
    // The first cursor's marker is drawn whether or not the second is valid, at column + 39.
    if (first != 255 && first < kInrushColumns) {
        GR_SetPenColor(s.gc, colour::kDarkBlue);
        GR_FillCircle(s.gc, first + 39, 77, 3);
        GR_DrawVLine(s.gc, first + 39, 81, 217);
    }
    if (cursor) {
        GR_SetPenColor(s.gc, colour::kDarkRed);
        DrawCursorMark(s, second + 39, 65, 3);
        GR_DrawVLine(s.gc, second + 39, 80, 217);
    }
}

}  // namespace lumetra::q58
