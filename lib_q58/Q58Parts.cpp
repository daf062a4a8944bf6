/*
 * Draws the shared pieces of the meter's screens into the frame of a Q58Screen's graphics context:
 * the title bar with date and status icon, numbers from FormatA and FormatB with their overload
 * marks, recording header and time texts, boxes and marks, and logged curves with their cursors. A
 * renderer starts with BeginPage and then calls the other helpers. Those helpers read the screen's
 * header bytes and data words through s.i16, s.s8 and s.u8, and each one changes the shared pen,
 * fill, font and alignment state of s.gc. When a check finds bad data it calls s.fail with a code
 * and returns early, and DrawRecordedView tests s.failed() after each curve step. DrawRecordedView
 * ties the curve parts together: frame, both curves, labels from the prefixes the curves return,
 * cursors, and then the cursor values with the time between them, a prompt or the capture time.
 */
#include "Q58Parts.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lumetra::q58 {

void Style(Q58Screen& s, GrColour pen, const BitmapFont* font, int align, GrColour fill, int textMode) {
    GR_SetPenColor(s.gc, pen);
    GR_SetFillColor(s.gc, fill);
    GR_SetFont(s.gc, font);
    GR_SetTextAlign(s.gc, align);
    GR_SetTextMode(s.gc, textMode);
}

void Text(Q58Screen& s, const char* text, int x, int y) { GR_DrawText(s.gc, text, x, y); }

void ClearRows(Q58Screen& s, int firstRow, int lastRow, GrColour fill) {
    // Repeats the nearest palette index in both nibbles of each byte written (index 3 gives 0x33),
    // so the fill sets whole frame bytes rather than single pixels.
    const auto value = static_cast<std::uint8_t>(GR_NearestColor(s.gc, fill) * 0x11);
    // The rows are inclusive because the end pointer is the start of row lastRow + 1; ClearRows(s,
    // 0, 18, ...) writes 19 * kFrameRowBytes bytes.
    std::fill(s.gc.frame + static_cast<std::ptrdiff_t>(firstRow) * kFrameRowBytes,
              s.gc.frame + static_cast<std::ptrdiff_t>(lastRow + 1) * kFrameRowBytes, value);
}

// --- Title bar --------------------------------------------------------------------------------------------

namespace {

const char* titleText(const Q58Screen& s) {
    int index = s.screenType();
    // Types above 3 move up one entry, and type 3 moves up one when word 28 is nonzero. So type 3
    // uses kTitulo + 3 or kTitulo + 4, and type 4 uses kTitulo + 5.
    if (index > 3 || (index == 3 && s.i16(28) != 0)) ++index;  // "A Harmonics" follows "V Harmonics"
    return s.text(texto::kTitulo + index);
}

}  // namespace

void DrawTitleBar(Q58Screen& s) {
    // Rows 0 to 18 are the title bar; BeginPage clears from row 19 down, so the two never overlap.
    ClearRows(s, 0, 18, colour::kLavender);
    GR_SetDrawMode(s.gc, 0);
    GR_DrawIcon(s.gc, *kQ58Icons.title, 0, 0);
    // The icon is already drawn when this check fails, but no title or date text is.
    if (s.screenType() == 3 && s.subMode() > 6) {
        s.fail(codigo::kTituloArmonicos);
        return;
    }
    Style(s, colour::kBlack, &kQ58Font16, kAlignLeft, colour::kLavender, 0);
    Text(s, titleText(s), 35, 1);
    // Header byte 6 picks the status icon: 1 to 5 pick status[0] to status[4], 6 draws none, and
    // any other value draws the default icon.
    const int status = s.header[6];
    if (status >= 1 && status <= 5)
        GR_DrawIcon(s.gc, *kQ58Icons.status[status - 1], 160, 1);
    else if (status != 6)
        GR_DrawIcon(s.gc, *kQ58Icons.statusDefault, 160, 1);
    // Header bytes 12 to 16 are the year after 2000, month, day, hour and minute; the title shows
    // no seconds, so std::nullopt is passed for them.
    const auto date = DateText(s.dateFormat, 2000 + s.header[12], s.header[13], s.header[14], s.header[15],
                               s.header[16], std::nullopt);
    if (!date) {
        s.fail(codigo::kFormatoFecha);
        return;
    }
    // The date ends at x 315, while the title starts at x 35, right of the icon drawn at x 0.
    Style(s, colour::kBlack, &kQ58Font16, kAlignRight, colour::kLavender, 0);
    Text(s, date->c_str(), 315, 1);
}

// The title bar comes first and then the body rows 19 to the last are cleared white, even when
// DrawTitleBar failed. This leaves black 16-pixel left-aligned text with a white fill for the
// renderer.
void BeginPage(Q58Screen& s) {
    DrawTitleBar(s);
    ClearRows(s, 19, kScreenHeight - 1, colour::kWhite);
    GR_SetDrawMode(s.gc, 0);
    Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
}

// --- Numbers ----------------------------------------------------------------------------------------------

namespace {

// Only a value without overload returns its unit prefix. Each overload returns "", so a unit label
// after it gets no prefix. The pen colour is set here: black for a value, magenta for a positive
// overload, cyan for a negative one and for no value.
const char* drawFormatted(Q58Screen& s, const FormattedNumber& n, int x, int y) {
    switch (n.overload) {
    case Overload::None:
        GR_SetPenColor(s.gc, colour::kBlack);
        Text(s, n.text.c_str(), x, y);
        return n.prefix;
    case Overload::Positive: GR_SetPenColor(s.gc, colour::kMagenta); Text(s, " OL ", x, y); break;
    case Overload::Negative: GR_SetPenColor(s.gc, colour::kCyan); Text(s, " OL ", x, y); break;
    case Overload::NoValue: GR_SetPenColor(s.gc, colour::kCyan); Text(s, "\x7F\x7F\x7F", x, y); break;
    }
    return "";
}

}  // namespace

const char* DrawNumberA(Q58Screen& s, std::int16_t value, int exponent, unsigned options, int x, int y) {
    return drawFormatted(s, FormatA(value, exponent, options), x, y);
}

const char* DrawNumberB(Q58Screen& s, std::int32_t value, int exponent, unsigned options, int x, int y) {
    return drawFormatted(s, FormatB(value, exponent, options), x, y);
}

// These values are caught before FormatA sees them: -32767, -32768 and kOverloadPositive.
// DrawCursorValues repeats the same test to leave out the unit after the mark.
const char* DrawNumberAGuarded(Q58Screen& s, std::int16_t value, int exponent, unsigned options, int x, int y) {
    if (value < -32766 || value == kOverloadPositive) {
        GR_SetPenColor(s.gc, value == kOverloadPositive ? colour::kMagenta : colour::kCyan);
        Text(s, " OL ", x + 9, y);
        return "";
    }
    return DrawNumberA(s, value, exponent, options, x, y);
}

const char* DrawNumberBRightOf(Q58Screen& s, std::int32_t value, int exponent, unsigned options, int x, int y,
                               int leftLimit) {
    // With right alignment the text's left edge is x minus its width, so x is raised to keep that
    // edge at leftLimit. For x 100, leftLimit 60 and width 50, x becomes 110 and the edge lands at
    // 60.
    const FormattedNumber n = FormatB(value, exponent, options);
    // The measured string must be the one drawFormatted will draw, or the computed width would not
    // match the drawn text.
    const char* shown = n.overload == Overload::None      ? n.text.c_str()
                        : n.overload == Overload::NoValue ? "\x7F\x7F\x7F"
                                                          : " OL ";
    return drawFormatted(s, n, std::max(x, leftLimit + GR_StringWidth(s.gc, shown)), y);
}

void DrawValueWithUnit(Q58Screen& s, std::int16_t value, int exponent, const char* unit, GrColour unitColour, int x,
                       int y, unsigned options) {
    const FormattedNumber n = FormatA(value, exponent, kATrim | options);
    const std::string withUnit = std::string(n.prefix) + unit;
    // The caller's alignment (its low two bits) is kept here. Both pieces are drawn left-aligned
    // so the unit can follow the value, and the alignment is restored at the end.
    const int align = s.gc.state.textAlign & 3;
    GR_SetTextAlign(s.gc, kAlignLeft);
    const int valueWidth = n.overload == Overload::None ? GR_StringWidth(s.gc, n.text.c_str()) : 0;
    // The 2 is the gap left between the value and the unit text.
    const int total = valueWidth + GR_StringWidth(s.gc, withUnit.c_str()) + 2;
    // Converts the aligned point into a left start. A total of 60 right-aligned at x 200 starts at
    // 140; centred, it starts at 170.
    const int left = align == kAlignRight ? x - total : align == kAlignCentre ? x - total / 2 : x;
    drawFormatted(s, n, left, y);
    GR_SetPenColor(s.gc, unitColour);
    Text(s, withUnit.c_str(), GR_GetTextX(s.gc) + 2, y);
    GR_SetTextAlign(s.gc, align);
}

// --- Recording header and time texts ----------------------------------------------------------------------

std::string RunTimeText(const Q58Screen& s, std::uint32_t seconds) {
    char buffer[64];
    // Days wrap at 100 and hours at 24. For 90061 seconds the counts are 1 day, 1 hour and 01
    // minute; leftover seconds are not shown.
    std::snprintf(buffer, sizeof buffer, "%s: %2u%s %2u%s %02u%s", s.text(texto::kRunTime), seconds / 86400 % 100,
                  "d", seconds / 3600 % 24, "h", seconds / 60 % 60, "m");
    return buffer;
}

std::string CaptureTimeText(const Q58Screen& s, std::uint32_t steps) {
    // Each step is four minutes; 100 steps are 400 minutes, shown as 6 hours and 40 minutes.
    const std::uint32_t minutes = 4 * steps;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%2u %s %02u %s", s.text(texto::kTEquals), minutes / 60, "hrs",
                  minutes % 60, "mins");
    return buffer;
}

std::string DurationText(const Q58Screen& s, std::uint32_t seconds) {
    const std::string lead = std::string("\x1F") + s.text(texto::kTEquals);
    char buffer[80];
    // Hours do not wrap into days here. For 3725 seconds the counts are 1 hour, 02 minutes and 05
    // seconds.
    std::snprintf(buffer, sizeof buffer, "%s%u%s %02u%s %02u%s", lead.c_str(), seconds / 3600, "hrs",
                  seconds / 60 % 60, "mins", seconds % 60, "secs");
    return buffer;
}

std::optional<RecordingSpan> RecordingSpanTexts(const Q58Screen& s) {
    using namespace std::chrono;
    const year_month_day saved{year{2000 + s.header[12]}, month{s.header[13]}, day{s.header[14]}};
    // Returns nothing for an impossible date such as month 13 or 30 February, and for an hour,
    // minute or second beyond its range.
    if (!saved.ok() || s.header[15] > 23 || s.header[16] > 59 || s.header[17] > 59) return std::nullopt;
    // Header bytes 15 to 17 add the saved hour, minute and second to the saved day, giving the
    // recording's last second.
    const sys_seconds end = sys_days{saved} + hours{s.header[15]} + minutes{s.header[16]} + seconds{s.header[17]};
    const auto stamp = [&s](sys_seconds t) {
        // floor<days> splits the time into day and time of day, so a start before midnight gets
        // the previous date.
        const sys_days d = floor<days>(t);
        const year_month_day ymd{d};
        const hh_mm_ss time{t - d};
        return DateText(s.dateFormat, static_cast<int>(ymd.year()),
                        static_cast<int>(static_cast<unsigned>(ymd.month())),
                        static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(time.hours().count()),
                        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    };
    // The start is the end less the run time. An end of 10:00:00 with 3600 seconds gives 09:00:00.
    const auto first = stamp(end - seconds{s.recordingSeconds()});
    const auto last = stamp(end);
    if (!first || !last) return std::nullopt;
    return RecordingSpan{*first, *last};
}

void DrawStartEndLines(Q58Screen& s) {
    const auto span = RecordingSpanTexts(s);
    // Without a valid span nothing is drawn and no failure is recorded.
    if (!span) return;
    Style(s, colour::kBlack, &kQ58Font16, kAlignRight);
    Text(s, (s.text(texto::kStart) + span->start).c_str(), 315, 21);
    Text(s, (s.text(texto::kEnd) + span->end).c_str(), 315, 37);
}

void DrawRecordingHeader(Q58Screen& s, bool runTime) {
    const int kind = s.recordingKind();
    // Kind 0 draws nothing; kinds 1 to 4 pick kRecording + kind - 1; larger kinds fail.
    if (kind == 0) return;
    if (kind > 4) {
        s.fail(codigo::kGrabacion);
        return;
    }
    if (runTime) {
        Style(s, colour::kGreen, &kQ58Font16, kAlignLeft);
        Text(s, RunTimeText(s, s.recordingSeconds()).c_str(), 36, 43);
    }
    Style(s, colour::kBlack, &kQ58Font24, kAlignLeft);
    // The recording text moves from x 50 to x 36 when the run time line is drawn below it.
    Text(s, s.text(texto::kRecording + kind - 1), runTime ? 36 : 50, 19);
}

void DrawMarkerPrompt(Q58Screen& s, const char* key) {
    Style(s, colour::kGreen, &kQ58Font16, kAlignLeft);
    const std::string prompt = std::string(s.text(texto::kPress)) + key + s.text(texto::kToMoveMarker);
    // Centres the prompt on x 159 by starting half its width to the left.
    Text(s, prompt.c_str(), 159 - GR_StringWidth(s.gc, prompt.c_str()) / 2, 221);
}

// --- Boxes, badges and marks ------------------------------------------------------------------------------

void DrawBox(Q58Screen& s, int x1, int y1, int x2, int y2, int shape, GrColour fill) {
    // Shapes outside 0 to 4 fail before anything is drawn.
    if (shape < 0 || shape > 4) {
        s.fail(codigo::kForma);
        return;
    }
    GR_SetFillColor(s.gc, fill);
    GR_FillRect(s.gc, x1, y1, x2, y2);
    GR_SetPenColor(s.gc, colour::kBlack);
    // Each edge is left out for one shape. Shape 2 has no top and shape 3 no left edge. Shape 1
    // has no right edge, and shapes 0 and 4 have no full bottom.
    if (shape != 2) GR_DrawHLine(s.gc, y1, x1, x2);
    if (shape != 0 && shape != 4) GR_DrawHLine(s.gc, y2, x1, x2);
    if (shape == 4) {
        // Shape 4 draws the bottom edge 3 pixels short at each end.
        GR_DrawHLine(s.gc, y2, x1 + 3, x2 - 3);
    }
    if (shape != 3) GR_DrawVLine(s.gc, x1, y1, y2);
    if (shape != 1) GR_DrawVLine(s.gc, x2, y1, y2);
    // The fill is reset to white afterwards, but the pen stays black.
    GR_SetFillColor(s.gc, colour::kWhite);
}

void DrawBadge(Q58Screen& s, int x, int y, int kind) {
    // Kind 0 draws nothing. Any other kind draws a yellow disc of radius 7 centred at (x + 8, y +
    // 8), with a horizontal bar and, for kind 1 only, a vertical bar across it.
    if (kind == 0) return;
    GR_SetPenColor(s.gc, colour::kYellow);
    GR_FillCircle(s.gc, x + 8, y + 8, 7);
    GR_SetPenColor(s.gc, colour::kBlack);
    GR_DrawCircle(s.gc, x + 8, y + 8, 7);
    GR_DrawHLine(s.gc, y + 8, x + 3, x + 13);
    if (kind == 1) GR_DrawVLine(s.gc, x + 8, y + 3, y + 13);
    GR_DrawIcon(s.gc, *kQ58Icons.badgeArrow, x, y);
}

void DrawCursorMark(Q58Screen& s, int x, int y, int kind) {
    // Uses the caller's pen. The triangle points are offsets from (x, y) and sit either side of
    // the line.
    GR_DrawVLine(s.gc, x, y + 1, y + 14);
    const GrPoint left[] = {{-6, 0}, {-1, 0}, {-1, 5}};
    const GrPoint right[] = {{1, 0}, {6, 0}, {1, 5}};
    if (kind & 1) GR_FillPolygon(s.gc, left, x, y);
    if (kind & 2) GR_FillPolygon(s.gc, right, x, y);
}

void DrawAxisArrow(Q58Screen& s, int x, int y, int direction) {
    static constexpr GrPoint kHeads[4][3] = {{{1, -4}, {1, 4}, {5, 0}},
                                             {{-1, -4}, {-1, 4}, {-5, 0}},
                                             {{-4, -1}, {4, -1}, {0, -5}},
                                             {{-4, 1}, {4, 1}, {0, 5}}};
    // Masking with 3 keeps any direction within the four heads. Each head starts one pixel from
    // (x, y), where a point is drawn, and its tip lies 5 pixels out.
    GR_FillPolygon(s.gc, kHeads[direction & 3], x, y);
    GR_DrawPoint(s.gc, x, y);
}

void DrawDashedHLine(Q58Screen& s, int y, int x1, int x2, GrColour pen) {
    GR_SetPenColor(s.gc, pen);
    // Style 2 is used only for this line; style 0 is restored so later lines are solid.
    GR_SetLineStyle(s.gc, 2);
    GR_DrawLine(s.gc, x1, y, x2, y);
    GR_SetLineStyle(s.gc, 0);
}

// --- Frames -----------------------------------------------------------------------------------------------

void DrawTwoPanelFrame(Q58Screen& s) {
    GR_SetPenColor(s.gc, colour::kBlack);
    // Two panels, rows 61 to 139 and 140 to 218, span x 3 to 205, with their label boxes open
    // toward them.
    for (int y : {61, 139, 140, 218}) GR_DrawHLine(s.gc, y, 4, 204);
    GR_DrawVLine(s.gc, 3, 61, 218);
    GR_DrawVLine(s.gc, 205, 61, 218);
    DrawBox(s, 206, 77, 316, 123, 1, colour::kLightGrey);
    DrawBox(s, 206, 156, 316, 202, 1, colour::kLightGrey);
    Style(s, colour::kBlack, &kQ58Font16, kAlignRight);
    Text(s, "Hz", 315, 21);
}

void DrawSixCellFrame(Q58Screen& s, int bottom) {
    GR_SetPenColor(s.gc, colour::kBlack);
    // The column lines at x 3, 107, 211 and 315 make three cells of 104 pixels in each row.
    for (int y : {85, 132, 172, bottom}) GR_DrawHLine(s.gc, y, 3, 315);
    for (int x : {3, 107, 211, 315}) {
        GR_DrawVLine(s.gc, x, 86, 131);
        GR_DrawVLine(s.gc, x, 173, bottom - 1);
    }
    for (int y : {61, 148})
        for (int x : {17, 121, 225}) DrawBox(s, x, y, x + 75, y + 23, 0, colour::kLightGrey);
    Style(s, colour::kBlack, &kQ58Font16, kAlignRight);
    Text(s, "Hz", 315, 21);
}

void DrawRecordedFrame(Q58Screen& s) {
    GR_SetFillColor(s.gc, colour::kWhite);
    GR_FillRect(s.gc, 25, 19, 317, 60);
    // The curve area spans x 40 to 279, one column per point of a 240-point block.
    GR_FillRect(s.gc, 40, 62, 279, 218);
    GR_SetPenColor(s.gc, colour::kBlack);
    for (int y : {61, 140, 219}) GR_DrawHLine(s.gc, y, 39, 280);
    GR_DrawVLine(s.gc, 39, 62, 218);
    GR_DrawVLine(s.gc, 280, 62, 218);
    DrawBox(s, 2, 61, 38, 97, 3, colour::kLightGrey);
    DrawBox(s, 2, 140, 38, 176, 3, colour::kLightGrey);
    DrawBox(s, 281, 78, 317, 139, 1, colour::kLightGrey);
    DrawBox(s, 281, 157, 317, 218, 1, colour::kLightGrey);
    DrawDashedHLine(s, 88, 40, 279, colour::kGreen);
    DrawDashedHLine(s, 167, 40, 279, colour::kGreen);
    GR_SetPenColor(s.gc, colour::kBlack);
    // Ticks every 60 columns mark the quarters of the 240 columns along each panel's bottom line.
    for (int x : {99, 159, 219}) {
        GR_DrawVLine(s.gc, x, 138, 139);
        GR_DrawVLine(s.gc, x, 217, 218);
    }
    for (int y : {88, 130, 167, 209}) GR_DrawHLine(s.gc, y, 281, 282);
}

// --- Logged curves ----------------------------------------------------------------------------------------

namespace {

// Equals the 240 exponent bytes and 240 values of a curve block and the 240 columns of the
// recorded area.
constexpr int kMaxPoints = 240;

struct CurvePoint {
    std::int16_t raw;  // the stored value; its overload codes decide how the point is drawn
    int value;         // brought to the curve's common exponent
};

struct CurveData {
    std::vector<CurvePoint> points;
    // Starts at -128, at or below any signed byte exponent, so the first value without overload
    // sets it.
    int exponent = -128;
    int low = 0;
    int high = 0;
    // low and high hold a value only once any is true.
    bool any = false;
};

// Covers only differences 1 to 3; curveExtent sets larger differences to 0 before calling it.
int powerOfTen(int n) { return n == 1 ? 10 : n == 2 ? 100 : 1000; }

// Brings every point to the largest exponent met; a value whose exponent lies more than three below it is 0.
std::optional<CurveData> curveExtent(Q58Screen& s, const CurveBlock& block) {
    // A block holds at most 240 points; a larger count fails before any data is read.
    if (block.points > kMaxPoints) {
        s.fail(codigo::kPuntosExtension);
        return std::nullopt;
    }
    CurveData data;
    // Exponent i is the byte at offset + i and value i the word at offset + 240 + 2i. Overloaded
    // values take no part in the common exponent.
    for (int i = 0; i < block.points; ++i)
        if (OverloadOf(s.i16(block.offset + 240 + 2 * static_cast<std::size_t>(i))) == Overload::None)
            data.exponent = std::max<int>(data.exponent, s.s8(block.offset + static_cast<std::size_t>(i)));
    for (int i = 0; i < block.points; ++i) {
        const std::int16_t raw = s.i16(block.offset + 240 + 2 * static_cast<std::size_t>(i));
        int value = raw;
        if (OverloadOf(raw) == Overload::None) {
            const int difference = data.exponent - s.s8(block.offset + static_cast<std::size_t>(i));
            if (difference > 3)
                value = 0;
            else if (difference > 0) {
                const int d = powerOfTen(difference);
                // Rounds half away from zero. With a difference of 2, raw 1234 gives (1234 + 50) /
                // 100 = 12 and raw -1250 gives -13.
                value = raw >= 0 ? (raw + d / 2) / d : -((-raw + d / 2) / d);
            }
            data.low = data.any ? std::min(data.low, value) : value;
            data.high = data.any ? std::max(data.high, value) : value;
            data.any = true;
        }
        // Every point is kept, overloads included, so index i stays column 40 + i.
        data.points.push_back({raw, value});
    }
    // Without any value, the exponent, low and high are all 0.
    if (!data.any) data.exponent = 0;
    return data;
}

}  // namespace

const char* DrawLoggedCurve(Q58Screen& s, const CurveBlock& block, int half, GrColour colour) {
    const auto data = curveExtent(s, block);
    // On a failed extent or scale the curve draws no labels and returns an empty prefix.
    if (!data) return "";
    const auto scale = ScaleForCurve(data->low, data->high, false);
    if (!scale) {
        s.fail(codigo::kEscala);
        return "";
    }
    const int top = half == 0 ? 62 : 141;
    const int bottom = half == 0 ? 139 : 218;
    // Labels: the upper and lower limits and the prefix between them.
    // The curve's values carry the exponent of the first of four digits; formatter B counts from three.
    Style(s, colour::kBlack, &kQ58Font16, kAlignRight);
    // The upper label's prefix is the one returned and bracketed. The labels sit right-aligned at
    // x 300, 18 rows inside the area's top and bottom.
    const char* prefix = DrawNumberB(s, scale->upper(), data->exponent - 1, 16 | 2, 300, top + 18);
    DrawNumberB(s, scale->lower, data->exponent - 1, 16 | 2, 300, bottom - 18);
    GR_SetPenColor(s.gc, colour::kBlack);
    const std::string bracket = std::string("[") + prefix + "]";
    // The bracket is centred between the labels: (62 + 139) / 2 - 8 = 92 for the upper half.
    Text(s, bracket.c_str(), 300, (top + bottom) / 2 - 8);

    const int span = bottom - top;
    auto rowOf = [&](int value) {
        // Maps lower to the bottom row and three steps above it to the top row. For the upper half
        // (span 77), lower 0, step 10 and value 15, the row is 139 - 1155 / 30 = 101. Values
        // outside are held at the edges.
        const long long r = bottom - (static_cast<long long>(value - scale->lower) * span) / (3LL * scale->step);
        return static_cast<int>(std::clamp<long long>(r, top, bottom));
    };
    bool overloaded = false;
    int previous = -1;  // the row of the previous column; -1 after a break
    for (std::size_t i = 0; i < data->points.size(); ++i) {
        const int x = 40 + static_cast<int>(i);
        const CurvePoint& p = data->points[i];
        const Overload kind = OverloadOf(p.raw);
        // A point without a value breaks the curve, so the next point starts as a single dot.
        if (kind == Overload::NoValue) {
            previous = -1;
            continue;
        }
        int row = 0;
        if (kind == Overload::Positive || kind == Overload::Negative) {
            overloaded = true;
            // Overloads are pinned to the area's top or bottom row in their overload colour.
            row = kind == Overload::Positive ? top : bottom;
            GR_SetPenColor(s.gc, kind == Overload::Positive ? colour::kMagenta : colour::kCyan);
        } else {
            row = rowOf(p.value);
            const bool clipped = p.value < scale->lower || p.value > scale->upper();
            GR_SetPenColor(s.gc, clipped ? colour::kCyan : colour);
        }
        if (previous >= 0) {  // vertical runs that meet at the middle row between two columns
            // Rows 100 then 110 give middle 105: column x - 1 gets rows 100 to 105 and column x
            // gets rows 105 to 110.
            const int middle = (previous + row) / 2;
            GR_DrawVLine(s.gc, x - 1, std::min(previous, middle), std::max(previous, middle));
            GR_DrawVLine(s.gc, x, std::min(middle, row), std::max(middle, row));
        } else {
            GR_DrawPoint(s.gc, x, row);
        }
        previous = row;
    }
    if (overloaded) {
        // One overload mark per curve is drawn in the left box, at row 106 or 185, however many
        // points overloaded.
        Style(s, colour::kMagenta, &kQ58Font24, kAlignCentre);
        Text(s, " OL ", 20, half == 0 ? 106 : 185);
    }
    return prefix;
}

namespace {

// The cursor byte value that means no cursor is set.
constexpr int kNoCursor = 255;

// A cursor line from `top` down to the area's last row; under a cursor value box it leaves out the box rows.
void cursorLine(Q58Screen& s, int position, int top, bool valueBoxes) {
    const int x = position + 39;
    // Positions 1 to 96 give x 40 to 135 and positions 145 to 240 give x 184 to 279, the spans of
    // the two value boxes.
    const bool underBox = valueBoxes && ((position >= 1 && position <= 96) || (position >= 145 && position <= 240));
    if (!underBox) {
        GR_DrawVLine(s.gc, x, top, 218);
        return;
    }
    // Leaves gaps at rows 62 to 75 and 141 to 154, inside the value boxes.
    GR_DrawVLine(s.gc, x, top, 61);
    GR_DrawVLine(s.gc, x, 76, 140);
    GR_DrawVLine(s.gc, x, 155, 218);
}

// The unit after a cursor value: the curve's unit, "V/Hz" style units joined with their kind, or the kind alone
// for quantities labelled by it (W, VAR, PF, ...).
std::string valueUnit(const char* unit, const char* kind) {
    if (!unit) return kind ? kind : "";
    const std::string u = unit;
    // A unit ending in '/' gets the kind appended. Any other unit is used alone and the kind is
    // dropped.
    return !u.empty() && u.back() == '/' && kind ? u + kind : u;
}

}  // namespace

bool DrawCurveCursors(Q58Screen& s, const CurveBlock& block, bool valueBoxes) {
    // The cursor bytes are at 726 and 727 of the block; only 255 or 0 to 239 are accepted, and 240
    // to 254 fail.
    const int first = s.u8(block.offset + 726);
    const int second = s.u8(block.offset + 727);
    if (first != kNoCursor && first > 239) {
        s.fail(codigo::kCursor1);
        return false;
    }
    if (second != kNoCursor && second > 239) {
        s.fail(codigo::kCursor2);
        return false;
    }
    if (first != kNoCursor) {
        GR_SetPenColor(s.gc, colour::kDarkBlue);
        // The first cursor gets a dark blue dot at row 56 and a line from row 60. Both cursors get
        // a marker icon two pixels left of their line at row 220.
        GR_FillCircle(s.gc, first + 39, 56, 3);
        cursorLine(s, first, 60, valueBoxes);
        GR_DrawIcon(s.gc, *kQ58Icons.marker, first + 37, 220);
    }
    if (second != kNoCursor) {
        GR_SetPenColor(s.gc, colour::kDarkRed);
        // The second cursor gets a dark red two-sided mark at row 44 and a line from row 59.
        DrawCursorMark(s, second + 39, 44, 3);
        cursorLine(s, second, 59, valueBoxes);
        GR_DrawIcon(s.gc, *kQ58Icons.marker, second + 37, 220);
    }
    return first != kNoCursor || second != kNoCursor;
}

void DrawCursorValues(Q58Screen& s, const CurveBlock& block, int half, int first, int second, const char* unit) {
    const int y = half == 0 ? 62 : 141;
    GR_SetFillColor(s.gc, colour::kYellow);
    GR_FillRect(s.gc, 40, y, 135, y + 15);
    GR_FillRect(s.gc, 184, y, 279, y + 15);
    GR_SetFillColor(s.gc, colour::kWhite);
    GR_SetPenColor(s.gc, colour::kRed);
    DrawAxisArrow(s, 44, y + 12, 2);
    Style(s, colour::kBlack, &kQ58Font16, kAlignLeft);
    Text(s, "max", 49, y);
    // The first value follows the "max" text by 4 pixels; the second starts at x 188, inside the
    // right box.
    const int valueX[] = {GR_GetTextX(s.gc) + 4, 188};
    const int positions[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const int c = positions[i];
        // Position 255 is also skipped here by the test against 239.
        if (c < 0 || c >= block.points || c > 239) continue;  // no cursor, or no point under it
        const auto at = static_cast<std::size_t>(c);
        const std::int16_t value = s.i16(block.offset + 240 + 2 * at);
        const char* prefix = DrawNumberAGuarded(s, value, s.s8(block.offset + at), kATrim, valueX[i], y);
        if (value < -32766 || value == kOverloadPositive) continue;  // the overload mark has no unit
        GR_SetPenColor(s.gc, colour::kBlack);
        Text(s, (prefix + std::string(unit)).c_str(), GR_GetTextX(s.gc) + 2, y);
    }
}

void DrawRecordedView(Q58Screen& s, const RecordedView& view) {
    DrawRecordedFrame(s);
    // One point count from pointsByte serves both curves.
    const int points = s.u8(view.pointsByte);
    const CurveBlock upper{view.upperBlock, points};
    const CurveBlock lower{view.lowerBlock, points};
    // Only the upper block's cursor bytes are read; they place the cursors for both curves.
    const int first = s.u8(upper.offset + 726);
    const int second = s.u8(upper.offset + 727);
    const bool anyCursor = first != kNoCursor || second != kNoCursor;
    const bool bothCursors = first != kNoCursor && second != kNoCursor;
    // Recording kind 2 gives badge 1, with both bars; kind 1 gives badge 2, with one bar; other
    // kinds give no badge.
    DrawBadge(s, 29, 21, s.recordingKind() == 2 ? 1 : s.recordingKind() == 1 ? 2 : 0);
    DrawRecordingHeader(s, false);
    if (anyCursor) {
        DrawStartEndLines(s);  // in the place of the run time
    } else {
        Style(s, colour::kBlack, &kQ58Font16, kAlignRight);
        Text(s, RunTimeText(s, s.recordingSeconds()).c_str(), 317, 42);
    }
    const char* upperPrefix = DrawLoggedCurve(s, upper, 0, view.upperColour);
    // Stops at the first failure so no labels or cursors are drawn over a broken curve.
    if (s.failed()) return;
    const char* lowerPrefix = DrawLoggedCurve(s, lower, 1, view.lowerColour);
    if (s.failed()) return;
    // The labels follow the curves, whose scales decide the unit's prefix.
    struct Label {
        const char* unit;
        const char* kind;
        const char* prefix;
        GrColour colour;
        int y;
    };
    for (const Label& l : {Label{view.upperUnit, view.upperKind, upperPrefix, view.upperColour, 65},
                           Label{view.lowerUnit, view.lowerKind, lowerPrefix, view.lowerColour, 144}}) {
        Style(s, l.colour, &kQ58Font16, kAlignCentre);
        const std::string unit = l.unit ? l.prefix + std::string(l.unit) : std::string();
        // Unit and kind take two lines, at y and y + 12; a single text is drawn once at y + 6.
        if (l.unit && l.kind) {
            Text(s, unit.c_str(), 20, l.y);
            Text(s, l.kind, 20, l.y + 12);
        } else {
            Text(s, l.unit ? unit.c_str() : l.kind, 20, l.y + 6);
        }
    }
    // The lines leave gaps for the value boxes only when both cursors are set, since only then are
    // the boxes drawn.
    DrawCurveCursors(s, upper, bothCursors);
    if (s.failed()) return;
    if (bothCursors) {
        DrawCursorValues(s, upper, 0, first, second, valueUnit(view.upperUnit, view.upperKind).c_str());
        DrawCursorValues(s, lower, 1, first, second, valueUnit(view.lowerUnit, view.lowerKind).c_str());
        // Each point of a curve spans an equal share of the run time.
        const auto apart = static_cast<std::uint64_t>(std::abs(second - first));
        // With 240 points, 3600 seconds and cursors at 30 and 90, the gap is 60 * 3600 / 240 = 900
        // seconds. 64 bits keep the product from overflowing, and zero points give 0.
        const std::uint64_t seconds =
            points > 0 ? apart * s.recordingSeconds() / static_cast<std::uint64_t>(points) : 0;
        Style(s, colour::kBlack, &kQ58Font16, kAlignCentre);
        Text(s, DurationText(s, static_cast<std::uint32_t>(std::min<std::uint64_t>(seconds, UINT32_MAX))).c_str(), 159,
             221);
    } else if (anyCursor) {
        DrawMarkerPrompt(s, "<ENTER>");
    } else {
        Style(s, colour::kBlack, &kQ58Font16, kAlignCentre);
        // The capture word is read as an unsigned 16-bit count of four-minute steps.
        Text(s, CaptureTimeText(s, static_cast<std::uint16_t>(s.i16(view.captureWord))).c_str(), 159, 220);
    }
}

}  // namespace lumetra::q58
