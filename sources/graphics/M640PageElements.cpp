// The screen record view and the page elements shared by all pages of the M640 screen renderer.

#include <algorithm>
#include <cstdio>

#include "M640Screen.h"

namespace lumetra::m640 {

namespace {

// Divisors indexed by the clamped decimal count: a raw 12345 shown with 2 decimals is divided by
// 100 and shown as 123.45.
constexpr float kDecimalFactors[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
constexpr int kMaxDecimals = 4;

// Decimal counts read from the record are forced into 0 to 4, so 7 becomes 4 and -1 becomes 0; the
// result is always a valid index into kDecimalFactors.
int clampedDecimals(int dec) { return clampTo(dec, 0, kMaxDecimals); }

}  // namespace

// --- ScreenRecord -------------------------------------------------------------------------------------

ScreenRecord::ScreenRecord(std::span<const std::uint8_t> bytes) {
    // Only the overlap is copied. Shorter input leaves the zero-filled tail, and longer input is
    // cut at the array's size.
    std::copy_n(bytes.begin(), std::min(bytes.size(), bytes_.size()), bytes_.begin());
}

std::uint8_t ScreenRecord::u8(int offset) const {
    // An offset outside the record reads as 0 instead of failing, and u16, u32, s16 and sample
    // inherit this bound because they are built on u8.
    if (offset < 0 || offset >= static_cast<int>(bytes_.size())) return 0;
    return bytes_[static_cast<std::size_t>(offset)];
}

std::uint16_t ScreenRecord::u16(int offset) const {
    // Little-endian: bytes 0x34, 0x12 give 0x1234. A read at the last byte gets 0 as its high
    // byte.
    return static_cast<std::uint16_t>(u8(offset) | (u8(offset + 1) << 8));
}

std::uint32_t ScreenRecord::u32(int offset) const {
    // The lower word comes first, so the four bytes are little-endian as a whole.
    return static_cast<std::uint32_t>(u16(offset)) | (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
}

GrText ScreenRecord::text(int offset, int length, bool e1Escape) const {
    const int size = static_cast<int>(bytes_.size());
    // A bad offset or a length of zero or less yields an empty text rather than an error.
    if (offset < 0 || offset >= size || length <= 0) return {};
    // The field is cut at the record's end: offset size-3 with length 10 decodes 3 bytes.
    const int n = std::min(length, size - offset);
    return GR_DecodeText(std::span(bytes_).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n)),
                         e1Escape);
}

int ScreenRecord::sample(int offset, int size, int k) const {
    // k is checked against the array's declared size, not the record. An offset+k past the record
    // still reads 0 through u8.
    if (k < 0 || k >= size) return -1;
    return u8(offset + k);
}

// --- State and texts ----------------------------------------------------------------------------------

void ScreenPainter::font(Font f) {
    // The order matches the Font enumerators, so the enumerator's value picks the font pointer.
    const BitmapFont* fonts[] = {res.fonts.f16, res.fonts.f25, res.fonts.f37, res.fonts.f46};
    GR_SetFont(gc, fonts[static_cast<int>(f)]);
}

void ScreenPainter::clear(int x1, int y1, int x2, int y2) {
    // Sets the fill to white before filling, so the fill colour stays white after the call.
    fill(kWhite);
    GR_FillRect(gc, x1, y1, x2, y2);
}

void ScreenPainter::icon(const IconBitmap* bitmap, int x, int y) {
    // A null icon pointer draws nothing, so a resource set without some icon still renders.
    if (bitmap) GR_DrawIcon(gc, *bitmap, x, y);
}

GrColour ScreenPainter::titleColour() const {
    // A nonzero title flag byte or view 3 gives light blue; any other case gives yellow.
    return (rec.u8(kTitleFlag) != 0 || view() == 3) ? kLightBlue : kYellow;
}

std::string ScreenPainter::formatValue(double value, int dec, const char* suffix) {
    char s[64];
    // The clamped count is the printf precision, and the suffix follows the number:
    // formatValue(1.5, 2, "V") gives "1.50V".
    std::snprintf(s, sizeof s, "%.*f%s", clampedDecimals(dec), value, suffix);
    return s;
}

std::string ScreenPainter::cellText(std::int32_t value, bool overload, int dec) {
    // The overload code wins before any scaling, so the decimal count does not matter for "OL".
    if (overload) return "OL";
    dec = clampedDecimals(dec);
    // Scaling is done in float: raw 2305 with 1 decimal gives 230.5 and then "230.5".
    const float scaled = static_cast<float>(value) / kDecimalFactors[dec];
    return formatValue(scaled, dec);
}

void ScreenPainter::valueCellAt(int offset, bool isSigned, int dec, int x, int y) {
    // The signed path sign-extends through s16, so raw 0xFFFF is -1 when signed, not the unsigned
    // overload code.
    const std::int32_t value = isSigned ? std::int32_t{rec.s16(offset)} : std::int32_t{rec.u16(offset)};
    // Overload is the largest positive value of each kind: 0x7FFF when signed, 0xFFFF when
    // unsigned.
    const bool overload = isSigned ? value == 0x7FFF : value == 0xFFFF;
    text(cellText(value, overload, dec), x, y);
}

void ScreenPainter::valueCell(int offset, bool isSigned, int decOffset, int x, int y) {
    valueCellAt(offset, isSigned, rec.u8(decOffset), x, y);
}

void ScreenPainter::markedCell(int offset, bool isSigned, int decOffset, int x0, int y0, int row) {
    // Rows are 53 pixels apart: row 2 lands at y0 + 106, matching the phase tab spacing.
    const int y = y0 + 53 * row;
    valueCell(offset, isSigned, decOffset, x0, y);
    // Word 164 decides the mark. Switch 1 draws it only when no phase is selected, and switch 2
    // draws it only with delta wiring.
    const int layout = rec.s16(164);
    if ((layout == 1 && selection() == 0) || (layout == 2 && deltaWiring())) {
        font(Font::F25);
        align(kAlignLeft);
        GR_MoveTextTo(gc, x0 + 4, y + 15);
        GR_PutChar(gc, 0x88);
        // Restores F46 and right alignment whatever the caller had before, so a caller that uses
        // another font must set it again before its next cell.
        font(Font::F46);
        align(kAlignRight);
    }
}

// --- Phase names --------------------------------------------------------------------------------------

const char* ScreenPainter::singleName(int phase) const {
    static const char* const lNames[] = {"L1", "L2", "L3"};
    static const char* const letters[] = {"A", "B", "C"};
    // Out-of-range phases are clamped to 0 to 2, and the phase-naming byte picks letters or "L"
    // names.
    return (letterNames() ? letters : lNames)[clampTo(phase, 0, 2)];
}

const char* ScreenPainter::pairName(int phase) const {
    static const char* const lNames[] = {"L\xB2", "L\xB3", "L\xB4"};
    static const char* const letters[] = {"AB", "BC", "AC"};
    // Same clamping and naming choice as singleName, but over pair names.
    return (letterNames() ? letters : lNames)[clampTo(phase, 0, 2)];
}

GrColour ScreenPainter::phaseColour(int phase) {
    // Same order as the tabs in phaseTabsAndGrid, so a label and its row tab share a colour.
    static const GrColour colours[] = {kBrown, kBlack, kDimGrey};
    return colours[clampTo(phase, 0, 2)];
}

// --- Page elements ------------------------------------------------------------------------------------

void ScreenPainter::pageClear(bool arrows) {
    // Clears the whole page below the top band, which is rows 0 to 17.
    clear(0, 18, 319, 241);
    textMode(kDrawTransparent);
    align(kAlignLeft);
    GR_SetDrawMode(gc, 0);
    // The up/down arrows are hidden for wiring 2, and for page kind 3 in view 4 with delta wiring.
    const bool hidden = wiring() == 2 || (pageKind() == 3 && view() == 4 && deltaWiring());
    if (arrows && !hidden) icon(res.icons.arrowsUpDown, 2, 24);
}

// A filled box in the pen with one open side; the two corners of the closed side are left out.
// Side 1 is open at the bottom, 2 at the top, 3 at the right, 4 at the left.
void ScreenPainter::tab(int x1, int y1, int x2, int y2, int side) {
    for (int y = y1; y <= y2; ++y) {
        int left = x1;
        int right = x2;
        // With side 3, tab(1, 71, 32, 96, 3) draws rows 71 and 96 from x 2 to 32 and every other
        // row from x 1 to 32.
        if ((side == 1 && y == y1) || (side == 2 && y == y2)) {
            ++left;
            --right;
        }
        if ((side == 3 && (y == y1 || y == y2))) ++left;
        if ((side == 4 && (y == y1 || y == y2))) --right;
        GR_DrawHLine(gc, y, left, right);
    }
}

void ScreenPainter::greyFrame(int x1, int y1, int x2, int y2) {
    // Forces solid lines and leaves the pen dim grey for whatever the caller draws next.
    GR_SetLineStyle(gc, 0);
    pen(kDimGrey);
    GR_DrawHLine(gc, y1, x1, x2);
    GR_DrawHLine(gc, y2, x1, x2);
    GR_DrawVLine(gc, x1, y1, y2);
    GR_DrawVLine(gc, x2, y1, y2);
}

// The dashing comes from the line style set by the caller; drawTrendValues sets style 2 first.
void ScreenPainter::dashedHLine(int y, int x1, int x2) { GR_DrawLine(gc, x1, y, x2, y); }
void ScreenPainter::dashedVLine(int x, int y1, int y2) { GR_DrawLine(gc, x, y1, x, y2); }

void ScreenPainter::phaseLabelBlock(int x, int y, int x2, int y2) {
    font(Font::F25);
    align(kAlignLeft);
    const int sel = selection();
    // With no phase selected, the block names the set of phases the wiring covers. With letter
    // names this is A, AB or A-C for wiring 2, 3 or any other.
    if (sel == 0) {
        if (letterNames()) {
            text(wiring() == 2 ? "A" : wiring() == 3 ? "AB" : "A-C", x, y);
        } else {
            text("L", x, y);
            // Index digits are drawn in the small font at (x2, y) for wiring 2 and at (x2, y2)
            // otherwise.
            font(Font::F16);
            if (wiring() == 2)
                text("1", x2, y);
            else
                text(wiring() == 3 ? "12" : "123", x2, y2);
        }
    } else if (sel >= 1 && sel <= 3) {
        // Delta wiring shows pair names. On page kind 5, view 5 with byte 186 at most 2, or view 4
        // with byte 702 equal to 1, falls back to single names.
        bool pairs = deltaWiring();
        if (pairs && pageKind() == 5) {
            if ((view() == 5 && rec.u8(186) <= 2) || (view() == 4 && rec.u8(702) == 1)) pairs = false;
        }
        // The pen stays in the phase colour after this call.
        pen(phaseColour(sel - 1));
        text(pairs ? pairName(sel - 1) : singleName(sel - 1), x, y);
    } else if (sel == 4) {
        text("N", x, y);
    }
    // The block always ends with the 16-pixel font set, whichever branch ran.
    font(Font::F16);
}

void ScreenPainter::rowLabels() {
    // White text sits on the coloured tabs. Wiring 2 labels one row, wiring 3 labels two, and any
    // other wiring labels three.
    pen(kWhite);
    font(Font::F25);
    align(kAlignCentre);
    const int rows[] = {71, 124, 177};
    const int count = wiring() == 2 ? 1 : wiring() == 3 ? 2 : 3;
    for (int i = 0; i < count; ++i) text(deltaWiring() ? pairName(i) : singleName(i), 17, rows[i]);
    align(kAlignLeft);
}

void ScreenPainter::phaseTabsAndGrid(bool withTabs, bool threeRows) {
    if (withTabs) {
        pen(kBrown);
        // Tabs at y 71, 124 and 177 use the same colours as phaseColour for phases 0 to 2.
        tab(1, 71, 32, 96, 3);
        pen(kBlack);
        tab(1, 124, 32, 149, 3);
        if (threeRows) {
            pen(kDimGrey);
            tab(1, 177, 32, 202, 3);
        }
    }
    if (threeRows) {
        // greyFrame leaves the pen dim grey, so the row dividers below are grey too. The frame
        // ends at 230 for three rows or at 177 for two.
        greyFrame(32, 71, 317, 230);
        GR_DrawHLine(gc, 177, 32, 317);
    } else {
        greyFrame(32, 71, 317, 177);
    }
    GR_DrawHLine(gc, 124, 32, 317);
}

// Sample k (1-based) belongs to column x0 + k; each step joins two samples by vertical runs that meet halfway.
void ScreenPainter::trace(int samplesOffset, int arraySize, int count, int x0, int y0) {
    // The count never exceeds the array. A count of zero or less draws nothing.
    count = std::min(count, arraySize);
    if (count <= 0) return;
    // Each run starts one pixel past its first end, so the pixel that two joined runs share is
    // drawn once.
    auto run = [this](int column, int from, int to) {
        if (from == to)
            GR_DrawPoint(gc, column, from);
        else
            GR_DrawVLine(gc, column, std::min(from, to) + 1, std::max(from, to));
    };
    if (count == 1) {
        // A single sample is a lone point in column x0 + 1.
        GR_DrawPoint(gc, x0 + 1, y0 + rec.sample(samplesOffset, arraySize, 0));
        return;
    }
    for (int k = 1; k <= count - 1; ++k) {
        const int a = y0 + rec.sample(samplesOffset, arraySize, k - 1);
        const int b = y0 + rec.sample(samplesOffset, arraySize, k);
        // With samples 10 and 20 and y0 0, m is 15: column x0+k gets y 11 to 15 and column x0+k+1
        // gets y 16 to 20.
        const int m = (a + b) / 2;
        run(x0 + k, a, m);
        run(x0 + k + 1, m, b);
    }
}

// Marks of the upper maximum, upper minimum, lower maximum and lower minimum; a position outside the sample
// arrays is skipped.
void ScreenPainter::extremeMarks(int positionsOffset, int upperOffset, int lowerOffset) {
    struct Mark {
        int arrayOffset;
        bool maximum;
        int rowOffset;
    };
    // Offsets 69 and 145 are the tops of the upper and lower trace areas. A minimum mark sits 7
    // pixels higher than a maximum mark on the same sample.
    const Mark marks[] = {{upperOffset, true, 69}, {upperOffset, false, 62}, {lowerOffset, true, 145},
                          {lowerOffset, false, 138}};
    for (int i = 0; i < 4; ++i) {
        // Four consecutive 16-bit positions, in the order of marks.
        const int p = rec.s16(positionsOffset + 2 * i);
        if (p < 0 || p >= kSampleArray) continue;
        const int top = rec.sample(marks[i].arrayOffset, kSampleArray, p) + marks[i].rowOffset;
        // Marks whose top would leave the trace rows 69 to 219 are dropped.
        if (top >= 220 || top < 69) continue;
        const auto& set = marks[i].maximum ? res.icons.markMax : res.icons.markMin;
        const int x = p + 35;
        // Uses the 1-based column. The narrow variants at the edge columns get smaller left
        // shifts, while a middle position such as p = 100 puts the mark at x 133.
        switch (p + 1) {
        case 1: icon(set[1], x, top); break;
        case 2: icon(set[2], x - 1, top); break;
        case 239: icon(set[3], x - 2, top); break;
        case 240: icon(set[4], x - 2, top); break;
        default: icon(set[0], x - 2, top); break;
        }
    }
}

void ScreenPainter::cursorLines(bool iconAtSecond, int c1, int c2) {
    pen(kDarkMagenta);
    for (int c : {c1, c2}) {
        // Cursor c lines up with sample c at column 35 + c. The lines skip y 144, the divider
        // between the two trace areas.
        GR_DrawVLine(gc, c + 35, 69, 143);
        GR_DrawVLine(gc, c + 35, 145, 219);
    }
    const int withIcon = iconAtSecond ? c2 : c1;
    // The 15-pixel icon starts 7 pixels left of the line, which centres it under the line.
    icon(res.icons.arrowsLeftRight, withIcon + 35 - 7, 221);
}

void ScreenPainter::timeAxisLabels(int offset, int x, int width, int y) {
    align(kAlignCentre);
    // Three 16-byte labels sit at the left edge, the middle and the right end of the axis.
    recordText(offset, 16, x, y);
    recordText(offset + 16, 16, x + (width - 1) / 2, y);
    // Page kind 4 right-aligns the last label 5 pixels inside the edge. Other kinds centre it on
    // the edge.
    if (pageKind() == 4) {
        align(kAlignRight);
        recordText(offset + 32, 16, x + width - 5, y);
    } else {
        recordText(offset + 32, 16, x + width, y);
    }
    align(kAlignLeft);
}

void ScreenPainter::timeSpan(int offset) {
    // Bytes are days, hours, minutes and seconds. Days appear only when nonzero, and hours only
    // when days are zero but hours are not. For example 0, 1, 2, 3 gives "01:02:03", and 0, 0, 2,
    // 3 gives "02:03".
    const unsigned d = rec.u8(offset);
    const unsigned h = rec.u8(offset + 1);
    const unsigned m = rec.u8(offset + 2);
    const unsigned s = rec.u8(offset + 3);
    char out[40];
    if (d != 0)
        std::snprintf(out, sizeof out, "%ud %02u:%02u:%02u", d, h, m, s);
    else if (h != 0)
        std::snprintf(out, sizeof out, "%02u:%02u:%02u", h, m, s);
    else
        std::snprintf(out, sizeof out, "%02u:%02u", m, s);
    pen(kBlack);
    text(out, 28, 48);
}

void ScreenPainter::cursorDifferenceLine(int textOffset, int textLength) {
    font(Font::F16);
    pen(kBlack);
    icon(res.icons.delta, 4, 51);
    align(kAlignLeft);
    text("t=", 17, 48);
    align(kAlignRight);
    recordText(textOffset, textLength, 315, 48);
    align(kAlignLeft);
    // Blanks the box at (12, 173) where trendFrame would otherwise put the left/right arrows icon.
    clear(12, 173, 27, 188);
}

}  // namespace lumetra::m640
