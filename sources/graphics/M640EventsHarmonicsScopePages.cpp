// The M640 pages of page kinds 4 (Events), 5 (Harmonics) and 6 (Scope).

#include <algorithm>
#include <cstdio>
#include <string>

#include "M640Trend.h"

namespace lumetra::m640 {

namespace {

constexpr int kBarArray = 50;      // bar heights of the harmonic spectrum
constexpr int kPhaseSamples = 70;  // samples per phase trace of the three-phase Scope page

// Compares code by code against s, with each char widened to one code.
bool textEquals(const GrText& t, const char* s) { return t == GrText(s, s + std::char_traits<char>::length(s)); }

// Blue for a voltage text, red for a current text, else black.
GrColour quantityColour(const GrText& t, const char* volts, const char* amps) {
    if (textEquals(t, volts)) return kBlue;
    if (textEquals(t, amps)) return kRed;
    return kBlack;
}

float scaledBy(std::int64_t value, int dec) {
    // The decimal count is clamped to 0..4: 12345 with dec 2 gives 123.45, and dec 7 divides by
    // 10000 only.
    constexpr float factors[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    return static_cast<float>(value) / factors[clampTo(dec, 0, 4)];
}

std::string thresholdLine(const ScreenPainter& p, bool named) {
    // Both limits share the decimal count at byte 68. For example, 125 and 80 with dec 1 give "
    // A=+12.5% / B=-8.0%  " in the named form.
    const int dec = clampTo(int{p.rec.u8(68)}, 0, 4);
    const double upper = scaledBy(p.rec.u16(64), dec);
    const double lower = scaledBy(p.rec.u16(66), dec);
    char s[96];
    if (named)
        std::snprintf(s, sizeof s, " A=+%.*f%% / B=-%.*f%%  ", dec, upper, dec, lower);
    else
        std::snprintf(s, sizeof s, " +%.*f%% / -%.*f%%  ", dec, upper, dec, lower);
    return s;
}

std::string number(const char* format, int value) {
    char s[32];
    std::snprintf(s, sizeof s, format, value);
    return s;
}

// --- Events, event graph ----------------------------------------------------------------------------

int lowerThresholdRow(const ScreenPainter& p) { return p.rec.u8(71) + 82; }
// Threshold rows are record bytes counted down from y 82, the top edge of the graph frame drawn
// below.
int upperThresholdRow(const ScreenPainter& p) { return p.rec.u8(72) + 82; }

void eventGraphFrame(ScreenPainter& p) {
    p.pageClear(false);
    p.font(Font::F16);
    p.pen(kBlack);
    p.align(kAlignRight);
    p.recordText(46, 18, 153, 19);
    p.recordText(73, 17, 250, 35);
    p.text(thresholdLine(p, true), 319, 19);
    p.pen(kWhite);
    p.tab(1, 82, 33, 218, 3);
    p.tab(274, 82, 318, 218, 4);
    p.greyFrame(33, 82, 274, 218);

    const int yL = lowerThresholdRow(p);
    const int yU = upperThresholdRow(p);
    p.pen(kYellow);
    // Short yellow ticks sit at the two threshold rows and at the fixed rows 210 and 90, and
    // vertical lines at x 29 join each pair. min and max keep each line's ends in order whichever
    // side of its tick the threshold lies.
    GR_DrawHLine(p.gc, yL, 29, 33);
    GR_DrawHLine(p.gc, yU, 29, 33);
    GR_DrawHLine(p.gc, 210, 23, 29);
    GR_DrawHLine(p.gc, 90, 23, 29);
    GR_DrawVLine(p.gc, 29, std::min(yL, 210), std::max(yL, 210));
    GR_DrawVLine(p.gc, 29, std::min(yU, 90), std::max(yU, 90));
    p.font(Font::F16);
    p.pen(kBlack);
    p.align(kAlignCentre);
    // B and A label the lower and upper ticks, with % between them.
    p.text("B", 16, 202);
    p.text("A", 16, 82);
    p.text("%", 16, 142);
    p.recordText(164, 8, 296, 144);
    p.timeAxisLabels(112, 33, 241, 220);
}

void eventGraphValues(ScreenPainter& p) {
    // Every call clears the old value areas before redrawing them, and text is drawn transparent
    // over the cleared ground.
    GR_SetDrawMode(p.gc, 0);
    p.textMode(kDrawTransparent);
    p.clear(275, 100, 317, 116);
    p.clear(275, 188, 317, 204);
    p.clear(252, 35, 319, 51);
    p.clear(13, 62, 291, 79);
    const int yL = lowerThresholdRow(p);
    const int yU = upperThresholdRow(p);
    p.fill(kYellow);
    // Yellow bands run from the frame top down to the upper threshold row and from the lower
    // threshold row down to the bottom. The rows between are cleared afterwards.
    GR_FillRect(p.gc, 34, 83, 273, yU);
    GR_FillRect(p.gc, 34, yL, 273, 217);
    p.clear(34, yU + 1, 273, yL - 1);

    // Counter line.
    p.font(Font::F16);
    p.pen(kBlack);
    // The counter line joins a leading space with the texts at 175 and 172, drawn left-aligned at
    // x 154.
    GrText joined = u" ";
    joined += p.rec.text(175, 27);
    joined += p.rec.text(172, 3);
    p.align(kAlignLeft);
    p.codes(joined, 154, 62);
    p.align(kAlignCentre);
    p.recordText(100, 4, 103, 62);
    p.tab(34, 62, 71, 78, 3);
    GR_FillRectPen(p.gc, 118, 62, 155, 78);
    p.pen(kLightGrey);
    p.tab(71, 62, 89, 78, 4);
    p.pen(kWhite);
    p.align(kAlignLeft);
    p.text(number("%3u", p.rec.u16(104)), 36, 62);
    p.text(number("%3u", p.rec.u16(106)), 120, 62);
    p.icon(p.res.icons.arrowsUpDown, 73, 64);

    // Grid.
    p.pen(kDimGrey);
    // Minor ticks fall every 10 pixels from x 43 to 263, with longer ones at 93, 153 and 213, 60
    // apart.
    for (int k = 1; k <= 23; ++k) GR_DrawVLine(p.gc, 33 + 10 * k, 215, 217);
    for (int x : {93, 153, 213}) GR_DrawVLine(p.gc, x, 214, 217);
    p.pen(kRed);
    GR_DrawHLine(p.gc, p.rec.u8(70) + 82, 34, 273);
    p.pen(kDimGrey);
    GR_SetLineStyle(p.gc, 2);
    GR_SetLineWidth(p.gc, 1);
    // Six dashed rows lie 22 pixels apart, from 196 up to 86.
    for (int i = 1; i <= 6; ++i) p.dashedHLine(218 - 22 * i, 34, 273);

    // Traces and the trigger mark.
    const int count = std::min(int{p.rec.s16(202)}, kSampleArray);
    GR_SetLineStyle(p.gc, 0);
    p.pen(kBlack);
    // Both traces share the count read at 202, capped at kSampleArray. The red one is drawn last,
    // on top.
    p.trace(444, kSampleArray, count, 33, 82);
    p.pen(kRed);
    p.trace(204, kSampleArray, count, 33, 82);
    const int t = p.rec.s16(684);
    // t is a 1-based sample number at x = t + 33, and its stem starts at s + 85. Near the left
    // edge (t <= 4) the stem leans right, near the right (t > 235) it leans left, and otherwise it
    // drops straight down. For t 3 that gives x 36, a stem to (41, s + 90), and the icon there.
    if (t >= 1 && t <= count) {
        const int s = p.rec.sample(204, kSampleArray, t - 1);
        const int x = t + 33;
        const IconBitmap* trigger = p.res.icons.trigger;
        if (t <= 4) {
            GR_DrawLine(p.gc, x, s + 85, x + 5, s + 90);
            p.icon(trigger, x + 5, s + 90);
        } else if (t <= 235) {
            GR_DrawLine(p.gc, x, s + 85, x, s + 92);
            p.icon(trigger, x - 3, s + 92);
        } else {
            GR_DrawLine(p.gc, x, s + 85, x - 5, s + 90);
            p.icon(trigger, x - 11, s + 90);
        }
    }

    p.pen(kBlack);
    p.align(kAlignCentre);
    p.text(number("%u", p.rec.u16(162)), 296, 100);
    p.text(number("%u", p.rec.u16(160)), 296, 188);
    char time[32];
    // The time comes from bytes 109..111, two digits each.
    std::snprintf(time, sizeof time, "%02u:%02u:%02u  ", unsigned{p.rec.u8(109)}, unsigned{p.rec.u8(110)},
                  unsigned{p.rec.u8(111)});
    p.align(kAlignRight);
    p.text(time, 319, 35);
}

// --- Events, event detail ---------------------------------------------------------------------------

void eventDetailFrame(ScreenPainter& p) {
    p.pageClear(false);
    p.font(Font::F16);
    p.pen(kBlack);
    p.align(kAlignRight);
    p.recordText(46, 18, 168, 19);
    p.text(thresholdLine(p, false), 319, 19);
    p.align(kAlignLeft);
    p.textMode(kDrawTransparent);
    p.recordText(92, 26, 32, 55);
    p.align(kAlignCentre);
    // The centred text runs from byte 118 to the end of the record.
    p.codes(p.rec.text(118, static_cast<int>(kM640ScreenRecordBytes) - 118, true), 160, 110);
}

void eventDetailValues(ScreenPainter& p) {
    p.clear(272, 35, 319, 51);
    p.clear(0, 55, 30, 71);
    p.fill(kBlack);
    p.pen(kWhite);
    p.textMode(0);
    p.align(kAlignRight);
    // The count is drawn white, right-aligned at x 25, inside the area just cleared.
    p.text(number("%u", p.rec.u16(90)), 25, 55);
}

// --- Harmonics, spectrum ----------------------------------------------------------------------------

GrColour spectrumColour(const ScreenPainter& p) { return quantityColour(p.rec.text(176, 6), "V", "A"); }

void spectrumFrame(ScreenPainter& p) {
    const GrColour colour = spectrumColour(p);
    p.pageClear(false);
    p.pen(kWhite);
    p.tab(1, 87, 30, 112, 3);
    p.tab(284, 92, 326, 172, 4);
    p.greyFrame(30, 87, 284, 227);

    p.font(Font::F25);
    p.align(kAlignCentre);
    p.pen(colour);
    p.recordText(176, 6, 16, 87);
    p.font(Font::F16);
    p.pen(kBlack);
    p.text("%", 305, 126);
    p.align(kAlignLeft);
    p.text("THD", 52, 21);
    p.pen(colour);
    p.recordText(52, 6, 52, 41);
    p.pen(kBlack);
    p.text("%", 141, 21);
    p.recordText(68, 6, 52, 61);
    // Byte 173 chooses between two header layouts, each with its own arrow icon positions.
    if (p.rec.u8(173) != 0) {
        p.text("Hz", 288, 26);
        p.text("%", 288, 66);
        p.icon(p.res.icons.arrowsLeftRight, 200, 22);
    } else {
        if (p.selection() != 4 && p.wiring() != 2) p.icon(p.res.icons.arrowsUpDown, 2, 24);
        p.icon(p.res.icons.arrowsLeftRight, 9, 114);
    }
    p.align(kAlignCentre);
    // Selection 4 is labelled rms; otherwise the label is the quantity text followed by 1.
    if (p.selection() == 4) {
        p.text("rms", 16, 129);
    } else {
        GrText label = p.rec.text(176, 6);
        label += u'1';
        p.codes(label, 16, 129);
    }

    p.pen(kDimGrey);
    GR_DrawHLine(p.gc, 209, 31, 283);
    // Fifty ticks lie 5 pixels apart at x 35..280, the odd ones a pixel longer. Labels for every
    // fourth order (1, 5, ..., 49) sit on their ticks.
    for (int i = 1; i <= 50; ++i) GR_DrawVLine(p.gc, 5 * i + 30, 209, (i % 2) ? 211 : 210);
    p.pen(kBlack);
    for (int i = 1; i <= 49; i += 4) p.text(number("%i", i), 5 * i + 30, 211);
    p.phaseLabelBlock(18, 19, 0, 0);
}

void spectrumValues(ScreenPainter& p) {
    const GrColour colour = spectrumColour(p);
    const int clears[][4] = {{285, 102, 325, 118}, {285, 149, 325, 165}, {90, 19, 137, 78},  {172, 21, 200, 37},
                             {31, 88, 283, 208},   {227, 19, 284, 83},  {30, 228, 284, 238}, {141, 41, 161, 57},
                             {288, 46, 300, 62}};
    for (const auto& c : clears) p.clear(c[0], c[1], c[2], c[3]);
    p.font(Font::F16);
    p.align(kAlignLeft);
    p.pen(colour);
    p.recordText(61, 7, 141, 41);
    p.font(Font::F25);
    p.align(kAlignRight);
    p.pen(kBlack);
    p.valueCell(48, true, 50, 137, 19);
    // The third value cell appears only when the text at 68 is non-empty.
    if (!p.rec.text(68, 6).empty()) p.valueCell(74, true, 76, 137, 59);
    p.pen(colour);
    p.valueCell(58, true, 60, 137, 39);

    // The bar count is capped at 50, the length of the bar array at offset 122.
    const int bars = std::min(int{p.rec.s16(120)}, kBarArray);
    const int order = p.rec.s16(84);
    // The order cursor appears only for orders 1..bars with byte 173 set. x = 5 * order + 30 is
    // that order's tick.
    if (order >= 1 && order <= bars && p.rec.u8(173) != 0) {
        p.pen(kBlack);
        GR_DrawVLine(p.gc, 5 * order + 30, 88, 208);
        p.icon(p.res.icons.arrowsLeftRight, 5 * order + 23, 226);
        p.font(Font::F25);
        p.align(kAlignRight);
        const std::uint32_t cursor = p.rec.u32(86);
        const int cursorDec = p.rec.u8(90);
        // An all-ones cursor value prints OL instead of a number.
        p.text(cursor == 0xFFFFFFFFu ? std::string("OL")
                                     : ScreenPainter::formatValue(scaledBy(cursor, cursorDec), cursorDec),
               284, 19);
        p.pen(colour);
        p.valueCell(92, true, 94, 284, 39);
        p.pen(kBlack);
        p.valueCell(102, true, 104, 284, 59);
        p.font(Font::F16);
        p.text(number("%i ", order), 200, 21);
        p.align(kAlignLeft);
        p.pen(colour);
        p.recordText(95, 7, 288, 46);
    }

    p.pen(kDimGrey);
    GR_SetLineStyle(p.gc, 2);
    GR_SetLineWidth(p.gc, 1);
    p.dashedHLine(109, 31, 283);
    p.dashedHLine(159, 31, 283);

    p.pen(colour);
    // Bar k is three columns wide, centred on tick 5k + 30, and rises h rows above baseline 209. k
    // 3 with h 40 fills x 44..46 over rows 169..208. Zero heights are skipped.
    for (int k = 1; k <= bars; ++k) {
        const int h = p.rec.sample(122, kBarArray, k - 1);
        if (h == 0) continue;
        for (int x = 5 * k + 29; x <= 5 * k + 31; ++x) GR_DrawVLine(p.gc, x, 209 - h, 208);
    }

    p.font(Font::F16);
    p.align(kAlignCentre);
    p.pen(kBlack);
    p.text(number("%i", p.rec.s16(184)), 305, 101);
    p.text(number("%i", p.rec.s16(182)), 305, 151);
    if (p.rec.u8(174) != 0) p.text("Overflow", 157, 133);
}

// --- Harmonics, trend -------------------------------------------------------------------------------

TrendColours harmonicsTrendColours(const ScreenPainter& p) {
    // The two quantity colours follow the texts at 684 and 70, blue for Vrms and red for Arms.
    return {kBlack, quantityColour(p.rec.text(684, 6), "Vrms", "Arms"),
            quantityColour(p.rec.text(70, 6), "Vrms", "Arms")};
}

void harmonicsTrendFrame(ScreenPainter& p) {
    const TrendColours colours = harmonicsTrendColours(p);
    // The page is cleared with a flag that is true for every selection except 4.
    p.pageClear(p.selection() != 4);
    drawTrendFrame(p, 96, 172);
    // Byte 612 is the same field the layout below passes as cursorsShown.
    if (p.rec.u8(612) != 0)
        p.cursorDifferenceLine(96, 26);
    else
        p.icon(p.res.icons.arrowsLeftRight, 12, 173);
    p.font(Font::F16);
    p.align(kAlignRight);
    p.pen(kBlack);
    p.recordText(48, 6, 129, 21);
    p.pen(colours.lower);
    p.recordText(70, 6, 246, 21);
    p.phaseLabelBlock(18, 19, 0, 0);
    p.align(kAlignCentre);
    p.pen(kBlack);
    p.text("THD", 18, 68);
    p.recordText(666, 6, 18, 81);
    p.pen(colours.lower);
    p.recordText(684, 6, 18, 144);
    p.pen(kBlack);
    p.text("rms", 18, 157);
    p.align(kAlignLeft);
    p.pen(kDimGrey);
    GR_DrawHLine(p.gc, 144, 34, 275);
}

void harmonicsTrendValues(ScreenPainter& p) {
    // Built once as a static. Its fields are record offsets and screen positions handed to
    // drawTrendValues.
    static const TrendLayout layout{
        .upperValue = 54, .upperDec = 61, .upperUnit = 62, .lowerValue = 76, .lowerDec = 83, .lowerUnit = 84,
        .upperMax = 58, .upperMin = 56, .upperMinMaxDec = 60, .lowerMax = 80, .lowerMin = 78,
        .lowerMinMaxDec = 82, .timeSpan = 92, .cursorText = 96, .cursorTextLength = 26, .count = 122,
        .upperSamples = 124, .lowerSamples = 364, .marks = 604, .cursorsShown = 612, .cursorWithIcon = 613,
        .secondCursor = 614, .firstCursor = 616, .timeLabels = 618,
        .upperBlock = {674, 672, 676, 677}, .lowerBlock = {692, 690, 694, 695},
        .upperValueX = 178, .lowerValueX = 295, .upperUnitX = 181, .lowerUnitX = 298,
        .headingCells = {131, 19, 203, 44, 248, 19, 319, 44}, .bottomStripRight = 319};
    drawTrendValues(p, layout, harmonicsTrendColours(p));
}

// --- Scope ------------------------------------------------------------------------------------------

bool phaseCurrentTrace(const ScreenPainter& p) { return p.rec.s16(70) == 1; }

GrColour scopeCurrentColour(const ScreenPainter& p) {
    // Red when selection is 0 or the word at 70 is 1, otherwise black. The same rule picks the A
    // or AN label in scopeFrame.
    return (p.selection() == 0 || phaseCurrentTrace(p)) ? kRed : kBlack;
}

// Wiring 2 shows one phase, wiring 3 two, and any other wiring three.
int phasesShown(const ScreenPainter& p) { return p.wiring() == 2 ? 1 : p.wiring() == 3 ? 2 : 3; }

void scopeFrame(ScreenPainter& p) {
    const int sel = p.selection();
    p.pageClear(true);
    // originX and originY are stored on the painter for scopeValues, so this frame must be drawn
    // before the values. Selection 0 moves the plot 10 rows down to make room for the phase tabs
    // at oy - 20..oy.
    p.originX = 37;
    p.originY = sel != 0 ? 58 : 68;
    const int ox = p.originX;
    const int oy = p.originY;
    if (sel == 0) {
        const GrColour colours[] = {kBrown, kBlack, kDimGrey};
        // All three tabs are drawn, but only the first phasesShown of them are labelled.
        for (int i = 0; i < 3; ++i) {
            p.pen(colours[i]);
            p.tab(ox + 41 + 80 * i, oy - 20, ox + 75 + 80 * i, oy, 1);
        }
        p.font(Font::F25);
        p.pen(kWhite);
        p.align(kAlignCentre);
        for (int i = 0; i < phasesShown(p); ++i)
            p.text(p.deltaWiring() ? p.pairName(i) : p.singleName(i), ox + 58 + 80 * i, oy - 22);
    }
    p.font(Font::F16);
    p.pen(kBlack);
    p.align(kAlignLeft);
    p.text("Hz", 298, 21);
    // The 241 by 160 frame is split at oy + 80, with the voltage trace above and the current trace
    // below.
    p.greyFrame(ox, oy, ox + 241, oy + 160);
    GR_DrawHLine(p.gc, oy + 80, ox, ox + 241);
    p.font(Font::F25);
    p.align(kAlignCentre);
    p.pen(kBlue);
    p.text("V", ox - 16, oy);
    if (sel == 0 || phaseCurrentTrace(p)) {
        p.pen(kRed);
        p.text("A", ox - 16, oy + 80);
    } else {
        p.pen(kBlack);
        p.text("AN", ox - 16, oy + 80);
    }
    p.phaseLabelBlock(18, 19, 28, 21);
    // The arrow appears only for selection non-zero, byte 554 zero and no delta wiring.
    if (sel != 0 && p.rec.u8(554) == 0 && !p.deltaWiring()) p.icon(p.res.icons.arrowsLeftRight, 14, 168);
}

std::string signedCellText(const ScreenPainter& p, int offset, int dec) {
    const std::int16_t v = p.rec.s16(offset);
    // 0x7FFF prints OL. Other values get an explicit sign, so -125 with dec 2 prints -1.25.
    if (v == 0x7FFF) return "OL";
    char s[64];
    std::snprintf(s, sizeof s, "%+.*f", clampTo(dec, 0, 4), double{scaledBy(v, dec)});
    return s;
}

void scopeValues(ScreenPainter& p) {
    const int sel = p.selection();
    const int ox = p.originX;
    const int oy = p.originY;
    GR_SetDrawMode(p.gc, 0);
    p.textMode(kDrawTransparent);
    // The side cells start at ox + 242, just right of the frame's edge at ox + 241.
    const int sideCells[][4] = {{242, 12, 277, 28}, {246, 32, 272, 48},  {242, 52, 277, 68},
                                {242, 92, 277, 108}, {246, 112, 272, 128}, {242, 132, 277, 148}};
    for (const auto& c : sideCells) p.clear(ox + c[0], oy + c[1], ox + c[2], oy + c[3]);
    // Only the insides of the two halves are cleared, so the frame and the centre line at oy + 80
    // stay.
    p.clear(ox + 1, oy + 1, ox + 240, oy + 79);
    p.clear(ox + 1, oy + 81, ox + 240, oy + 159);
    p.clear(247, 19, 295, 44);
    if (sel != 0) {
        p.clear(81, 19, 158, 44);
        p.clear(161, 19, 238, 44);
        p.clear(32, 219, 283, 233);
    }

    p.pen(kDimGrey);
    GR_SetLineStyle(p.gc, 2);
    GR_SetLineWidth(p.gc, 1);
    // Each half gets three dashed rows 20 pixels apart.
    for (int i = 1; i <= 3; ++i) {
        p.dashedHLine(oy + 20 * i, ox, ox + 240);
        p.dashedHLine(oy + 80 + 20 * i, ox, ox + 240);
    }
    // Selection 0 splits the width into three 80-pixel phase panels. Solid dividers sit at 80 and
    // 160, and dashed middles at 40, 120 and 200.
    if (sel == 0) {
        for (int dx : {40, 120, 200}) p.dashedVLine(ox + dx, oy + 1, oy + 159);
        for (int dx : {80, 160}) GR_DrawVLine(p.gc, ox + dx, oy + 1, oy + 159);
    } else {
        p.dashedVLine(ox + 120, oy + 1, oy + 159);
    }
    // The style is reset so the traces that follow are not dashed.
    GR_SetLineStyle(p.gc, 0);

    if (sel == 0) {
        const int count = p.rec.s16(50);
        const int voltage[] = {52, 122, 192};
        const int current[] = {262, 332, 402};
        // Here wiring 3 draws two phases and any other wiring three. Trace offsets step by 70, as
        // does kPhaseSamples, and panel i starts at ox + 5 + 80i.
        const int phases = p.wiring() == 3 ? 2 : 3;
        for (int i = 0; i < phases; ++i) {
            p.pen(kBlue);
            p.trace(voltage[i], kPhaseSamples, count, ox + 5 + 80 * i, oy);
            p.pen(kRed);
            p.trace(current[i], kPhaseSamples, count, ox + 5 + 80 * i, oy + 80);
        }
    } else {
        const int count = p.rec.s16(72);
        p.pen(kBlue);
        p.trace(74, kSampleArray, count, ox, oy);
        p.pen(scopeCurrentColour(p));
        p.trace(314, kSampleArray, count, ox, oy + 80);
    }

    p.font(Font::F16);
    p.align(kAlignCentre);
    // ox + 259 is the middle of the side cells ox + 242..ox + 277, so the centred texts sit inside
    // them.
    const int x = ox + 259;
    p.pen(kBlue);
    // The voltage pair uses the decimals at byte 570 and the current pair those at 582.
    p.text(signedCellText(p, 568, p.rec.u8(570)), x, oy + 12);
    p.recordText(571, 7, x, oy + 32);
    p.text(signedCellText(p, 566, p.rec.u8(570)), x, oy + 52);
    p.pen(scopeCurrentColour(p));
    p.text(signedCellText(p, 580, p.rec.u8(582)), x, oy + 92);
    p.recordText(583, 7, x, oy + 112);
    p.text(signedCellText(p, 578, p.rec.u8(582)), x, oy + 132);
    p.font(Font::F25);
    p.align(kAlignRight);
    p.pen(kBlack);
    p.valueCell(562, false, 564, 295, 19);

    // Selection 0 ends here; the rest is for the single-trace view.
    if (sel == 0) return;
    if (p.rec.u8(554) != 0) {
        p.font(Font::F25);
        p.align(kAlignRight);
        p.pen(kBlue);
        p.valueCell(50, true, 52, 135, 19);
        p.pen(scopeCurrentColour(p));
        p.valueCell(60, true, 62, 215, 19);
        p.font(Font::F16);
        p.align(kAlignLeft);
        p.pen(kBlue);
        p.recordText(53, 7, 138, 21);
        p.pen(scopeCurrentColour(p));
        p.recordText(63, 7, 218, 21);
        const int cx = p.rec.s16(556) + ox + 1;
        p.pen(kDarkMagenta);
        // For selection non-zero scopeFrame sets the origin at y 58. The gaps at rows 138 and 218
        // therefore leave the centre line and the frame's bottom edge untouched, and the line
        // starts just below the top edge.
        GR_DrawVLine(p.gc, cx, 59, 137);
        GR_DrawVLine(p.gc, cx, 139, 217);
        GR_DrawVLine(p.gc, cx, 219, 232);
        p.icon(p.res.icons.arrowsLeftRight, cx - 7, 221);
    } else {
        p.font(Font::F16);
        p.align(kAlignRight);
        p.pen(kBlack);
        p.text("\x86", 158, 21);
        p.font(Font::F25);
        p.align(kAlignLeft);
        p.valueCell(60, true, 62, 162, 19);
        // A ring of radius 1 is drawn 3 pixels right of and 4 pixels below the text cursor, as
        // valueCell leaves it.
        GR_DrawCircle(p.gc, GR_GetTextX(p.gc) + 3, GR_GetTextY(p.gc) + 4, 1);
    }
}

}  // namespace

// Each view pairs a frame function with a values function. scopeValues relies on scopeFrame having
// set originX and originY.
PageView eventGraphView() { return {eventGraphFrame, eventGraphValues}; }
PageView eventDetailView() { return {eventDetailFrame, eventDetailValues}; }
PageView harmonicsSpectrumView() { return {spectrumFrame, spectrumValues}; }
PageView harmonicsTrendView() { return {harmonicsTrendFrame, harmonicsTrendValues}; }
PageView scopeView() { return {scopeFrame, scopeValues}; }

}  // namespace lumetra::m640
