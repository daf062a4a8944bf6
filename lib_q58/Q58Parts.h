#pragma once
// The parts that the clamp-meter screen renderers share: title bar, drawn numbers, recording header, time
// texts, boxes, badges, marks and logged curves.

#include <cstdint>
#include <optional>
#include <string>

#include "Q58Screen.h"

namespace lumetra::q58 {

// Sets pen, fill, font, text mode and alignment in one call.
void Style(Q58Screen& s, GrColour pen, const BitmapFont* font, int align, GrColour fill = colour::kWhite,
           int textMode = kDrawTransparent);
void Text(Q58Screen& s, const char* text, int x, int y);

// The title bar and the cleared page: the common start of every renderer.
void BeginPage(Q58Screen& s);
void DrawTitleBar(Q58Screen& s);
void ClearRows(Q58Screen& s, int firstRow, int lastRow, GrColour fill);

// Draws formatter A's text (or the overload mark) at (x, y) with the current font and alignment, in black;
// returns the unit prefix.
const char* DrawNumberA(Q58Screen& s, std::int16_t value, int exponent, unsigned options, int x, int y);
const char* DrawNumberB(Q58Screen& s, std::int32_t value, int exponent, unsigned options, int x, int y);
// Formatter A for values that may lie outside the meter's range: below -32766 a cyan and 0x7FFF a magenta
// " OL " 9 pixels right of (x, y); returns the unit prefix ("" for an overload).
const char* DrawNumberAGuarded(Q58Screen& s, std::int16_t value, int exponent, unsigned options, int x, int y);
// Formatter B right-aligned at x, moved right as far as needed to keep its first pixel at `leftLimit` or beyond
// (clear of a frame line or arrow heads at its left); returns the unit prefix.
const char* DrawNumberBRightOf(Q58Screen& s, std::int32_t value, int exponent, unsigned options, int x, int y,
                               int leftLimit);
// Draws a value and, after it, the prefix and unit in `unitColour` (left-aligned from the value's end).
void DrawValueWithUnit(Q58Screen& s, std::int16_t value, int exponent, const char* unit, GrColour unitColour, int x,
                       int y, unsigned options = 0);

// The recording text and run time of the live screens.
void DrawRecordingHeader(Q58Screen& s, bool runTime);
std::string RunTimeText(const Q58Screen& s, std::uint32_t seconds);
std::string CaptureTimeText(const Q58Screen& s, std::uint32_t steps);
// The time between two cursors: delta, "T = ", hours, minutes and seconds.
std::string DurationText(const Q58Screen& s, std::uint32_t seconds);
// The first and last second of a recording, with seconds, by the date format: the saved date and time is its
// end and the run time reaches back to its start. Nothing when the saved date is not a calendar date or the
// date format is unknown.
struct RecordingSpan {
    std::string start;
    std::string end;
};
std::optional<RecordingSpan> RecordingSpanTexts(const Q58Screen& s);
// "Start: " and "End: " with the recording's first and last second, right-aligned at x 315 on y 21 and 37.
void DrawStartEndLines(Q58Screen& s);
// "Press <key> to move marker" in green, centred at (159, 221).
void DrawMarkerPrompt(Q58Screen& s, const char* key);

// Box shapes: 0 open at the bottom, 1 at the right, 2 at the top, 3 at the left, 4 both ends of the bottom.
void DrawBox(Q58Screen& s, int x1, int y1, int x2, int y2, int shape, GrColour fill);
void DrawBadge(Q58Screen& s, int x, int y, int kind);
// Cursor mark kinds: 1 left triangle, 2 right triangle, 3 both.
void DrawCursorMark(Q58Screen& s, int x, int y, int kind);
// Axis arrow directions: 0 right, 1 left, 2 up, 3 down.
void DrawAxisArrow(Q58Screen& s, int x, int y, int direction);
void DrawDashedHLine(Q58Screen& s, int y, int x1, int x2, GrColour pen);

// The recorded frame of the Volts/Amps, Harmonics and Power screens in display mode 5.
void DrawRecordedFrame(Q58Screen& s);

// One logged curve block: 240 exponent bytes, 240 values, the two cursor bytes at 726 and 727.
struct CurveBlock {
    std::size_t offset;
    int points;
};
inline constexpr std::size_t kCurveBlockBytes = 728;
// Draws the upper (half 0) or lower (half 1) curve of the recorded frame with its scale labels and overload
// mark.
const char* DrawLoggedCurve(Q58Screen& s, const CurveBlock& block, int half, GrColour colour);
// The two cursors of a curve block over the recorded area and their markers; true when one is set.
// With `valueBoxes`, the lines leave out the rows of the cursor value boxes they pass under.
bool DrawCurveCursors(Q58Screen& s, const CurveBlock& block, bool valueBoxes = false);
// The yellow boxes at the top of a curve's area (half 0 upper, 1 lower) with the curve's values at the cursor
// positions `first` and `second` (255: none), each followed by its prefix and `unit`.
void DrawCursorValues(Q58Screen& s, const CurveBlock& block, int half, int first, int second, const char* unit);

// The whole recorded view: frame, both curves with their labels, run time, badge, capture time or prompt.
struct RecordedView {
    std::size_t upperBlock;
    std::size_t lowerBlock;
    std::size_t pointsByte;
    std::size_t captureWord;
    const char* upperUnit;
    const char* upperKind;
    GrColour upperColour;
    const char* lowerUnit;
    const char* lowerKind;
    GrColour lowerColour;
};
void DrawRecordedView(Q58Screen& s, const RecordedView& view);

// The panel frame of two stacked readings with label boxes at the right (Volts/Amps, Harmonics readings).
void DrawTwoPanelFrame(Q58Screen& s);
// The frame of two rows of three cells with title boxes; `bottom` is the lower row's last line.
void DrawSixCellFrame(Q58Screen& s, int bottom);

}  // namespace lumetra::q58
