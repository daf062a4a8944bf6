// The M640 pages of page kinds 2 (Volts/Amps/Hertz) and 3 (Power): meter views and trend views, and the trend
// view shared with the Harmonics page.

#include "M640Trend.h"

namespace lumetra::m640 {

namespace {

// Value rows start two pixels below the grid lines at 71, 124 and 177. Each row is cleared 49
// pixels tall.
constexpr int kRowTops[] = {73, 126, 179};

// Whether the wiring leaves row r (0-2) of the three phases out.
bool rowLeftOut(const ScreenPainter& p, int row) {
    // Wiring 2 keeps only row 0, and wiring 3 keeps rows 0 and 1. Any other wiring keeps all three
    // rows.
    return (p.wiring() == 2 && row >= 1) || (p.wiring() == 3 && row == 2);
}

// --- Volts/Amps/Hertz, meter view ------------------------------------------------------------------

void vahMeterFrame(ScreenPainter& p) {
    const int sel = p.selection();
    p.pageClear(true);
    // Phase tabs appear only when no phase is selected. The vertical line at x 180 splits the
    // value columns.
    p.phaseTabsAndGrid(sel == 0, true);
    GR_DrawVLine(p.gc, 180, 71, 230);
    p.phaseLabelBlock(18, 19, 28, 21);
    // A selected phase gets V, A and a record-text label on its three rows, with min/max headings
    // over the right column.
    if (sel != 0) {
        p.font(Font::F25);
        p.align(kAlignCentre);
        p.pen(kBlack);
        p.text("min", 218, 49);
        p.text("max", 280, 49);
        p.pen(kBlue);
        p.text("V", 17, 71);
        p.pen(kRed);
        p.text("A", 17, 124);
        p.pen(kBlack);
        p.recordText(76, 6, 17, 177);
        p.font(Font::F16);
        p.align(kAlignLeft);
        p.pen(kBlue);
        p.text("rms", 136, 99);
        p.pen(kRed);
        p.text("rms", 136, 152);
        if (!p.deltaWiring()) p.icon(p.res.icons.arrowsUpDown, 8, 206);
    } else {
        p.font(Font::F16);
        p.pen(kBlack);
        p.align(kAlignLeft);
        p.text("Hz", 294, 21);
        // With no phase selected, rows are named per phase and the frequency unit sits in the
        // heading.
        p.rowLabels();
        if (!p.deltaWiring()) {
            p.font(Font::F16);
            p.pen(kBlack);
            p.align(kAlignRight);
            p.text("AN", 129, 21);
            p.align(kAlignLeft);
        }
    }
}

void vahMeterValues(ScreenPainter& p) {
    const int sel = p.selection();
    // Text is drawn transparently, so every cell is cleared to white first or old digits would
    // show through.
    GR_SetDrawMode(p.gc, 0);
    p.font(Font::F46);
    p.pen(kBlack);
    p.textMode(kDrawTransparent);
    p.align(kAlignRight);
    if (sel != 0) {
        // The two small boxes beside the V and A values hold the "rms" labels drawn by the frame.
        p.clear(135, 133, 156, 150);
        p.clear(135, 80, 156, 97);
        for (int y : kRowTops) p.clear(34, y, 134, y + 49);
    } else {
        for (int y : kRowTops) p.clear(34, y, 178, y + 49);
        p.clear(245, 19, 293, 44);
    }
    for (int y : kRowTops) p.clear(182, y, 316, y + 49);

    if (sel != 0) {
        struct Row {
            int value, minimum, maximum, dec, unit, unitLength;
            GrColour colour;
        };
        // Each row holds record offsets for its value, minimum, maximum, decimal byte and unit
        // text, plus the unit length and a colour. All three values of a row share one decimal
        // byte.
        const Row rows[] = {{48, 50, 52, 54, 55, 7, kBlue}, {62, 64, 66, 68, 69, 7, kRed}, {82, 84, 86, 88, 89, 7, kBlack}};
        for (int r = 0; r < 3; ++r) {
            p.font(Font::F46);
            p.align(kAlignRight);
            p.pen(rows[r].colour);
            p.valueCell(rows[r].value, false, rows[r].dec, 124, 75 + 53 * r);
        }
        p.font(Font::F25);
        for (int r = 0; r < 3; ++r) {
            const int y = 75 + 53 * r;
            p.pen(rows[r].colour);
            // Maximum and minimum are staggered: the maximum right-aligned at x 309 and 4 pixels
            // down, the minimum at x 241 and 17 pixels down.
            p.valueCell(rows[r].maximum, false, rows[r].dec, 309, y + 4);
            p.valueCell(rows[r].minimum, false, rows[r].dec, 241, y + 17);
        }
        p.align(kAlignLeft);
        for (int r = 0; r < 3; ++r) {
            p.pen(rows[r].colour);
            p.recordText(rows[r].unit, rows[r].unitLength, 136, 79 + 53 * r);
        }
        return;
    }

    struct Cell {
        int offset, dec;
    };
    // Per-phase voltage and current value offsets, each paired with its own decimal byte.
    const Cell volts[] = {{48, 50}, {68, 70}, {76, 78}};
    const Cell amps[] = {{58, 60}, {72, 74}, {80, 82}};
    for (int r = 0; r < 3; ++r) {
        const int y = 75 + 53 * r;
        p.pen(kBlue);
        // Rows the wiring leaves out show dashes instead of a value.
        if (rowLeftOut(p, r))
            p.dashes(149, y);
        else
            p.valueCell(volts[r].offset, false, volts[r].dec, 149, y);
        p.pen(kRed);
        if (rowLeftOut(p, r))
            p.dashes(297, y);
        else
            p.valueCell(amps[r].offset, false, amps[r].dec, 297, y);
    }
    p.font(Font::F25);
    p.pen(kBlack);
    GR_MoveTextTo(p.gc, 245, 19);
    // Frequency is unsigned at 94 with decimals at byte 96, and 0xFFFF shows "OL". It is drawn
    // from the current text position rather than through an alignment.
    const std::string frequency = ScreenPainter::cellText(p.rec.u16(94), p.rec.u16(94) == 0xFFFF, p.rec.u8(96));
    GR_PutString(p.gc, frequency.c_str());
    p.align(kAlignCentre);
    p.pen(kBlue);
    p.recordText(51, 7, 126, 49);
    p.pen(kRed);
    p.recordText(61, 7, 274, 49);
    // This cell and its unit text appear only without delta wiring, the same condition under which
    // vahMeterFrame writes "AN".
    if (!p.deltaWiring()) {
        p.clear(131, 19, 203, 44);
        p.align(kAlignRight);
        p.pen(kRed);
        p.valueCell(84, false, 86, 178, 19);
        p.font(Font::F16);
        p.align(kAlignLeft);
        p.recordText(87, 7, 181, 21);
    }
}

// --- Power, meter view -------------------------------------------------------------------------------

enum class PowerLayout { PerPhase, Single };

// The same word 164 that markedCell reads to decide on its mark.
int powerSwitch(const ScreenPainter& p) { return p.rec.s16(164); }

bool totalsLayout(const ScreenPainter& p) { return powerSwitch(p) == 2 && p.deltaWiring(); }

PowerLayout powerLayout(const ScreenPainter& p) {
    // The single layout is used when a phase is selected, when the switch is 1, or for the delta
    // totals. Only selection 0 otherwise gets the per-phase grid.
    if (p.selection() != 0 || powerSwitch(p) == 1 || totalsLayout(p)) return PowerLayout::Single;
    return PowerLayout::PerPhase;
}

void loadIcon(ScreenPainter& p, int codeOffset, int x, int y) {
    // Code 1 and code 2 each pick a load icon. Any other code draws nothing.
    const int code = p.rec.s16(codeOffset);
    if (code == 1) p.icon(p.res.icons.loadCapacitive, x, y);
    if (code == 2) p.icon(p.res.icons.loadInductive, x, y);
}

void powerMeterFrame(ScreenPainter& p) {
    const PowerLayout layout = powerLayout(p);
    p.pageClear(true);
    p.phaseTabsAndGrid(layout == PowerLayout::PerPhase, true);
    p.phaseLabelBlock(18, 19, 28, 21);
    p.pen(kDimGrey);
    if (layout == PowerLayout::PerPhase) {
        GR_DrawVLine(p.gc, 127, 71, 230);
        GR_DrawVLine(p.gc, 222, 71, 230);
        // The left/right arrows show only when the switch is not 2 and the wiring is not delta.
        if (powerSwitch(p) != 2 && !p.deltaWiring()) p.icon(p.res.icons.arrowsLeftRight, 304, 54);
        p.rowLabels();
        return;
    }
    GR_DrawVLine(p.gc, 187, 71, 230);
    p.font(Font::F25);
    p.pen(kBlack);
    if (!totalsLayout(p)) {
        p.align(kAlignCentre);
        p.text("min", 218, 49);
        p.text("max", 280, 49);
    }
    p.align(kAlignCentre);
    // Delta wiring uses the smaller font because the P and S labels then carry the extra 0x88
    // character.
    if (p.deltaWiring()) p.font(Font::F16);
    p.text(p.deltaWiring() ? "P\x88" : "P", 17, 71);
    p.text(p.deltaWiring() ? "S\x88" : "S", 17, 124);
    // Totals take their third label from offset 66, and the other layouts take it from 76.
    p.recordText(totalsLayout(p) ? 66 : 76, 6, 17, 177);
    p.align(kAlignLeft);
    p.icon(p.res.icons.arrowsUpDown, 8, 206);
}

void powerPerPhaseValues(ScreenPainter& p) {
    for (int y : kRowTops) {
        p.clear(34, y, 125, y + 49);
        p.clear(129, y, 220, y + 49);
        p.clear(224, y, 315, y + 49);
    }
    p.clear(51, 19, 315, 44);
    p.font(Font::F25);
    p.pen(kBlack);
    p.align(kAlignRight);
    // Heading totals are skipped entirely for wiring 2. The middle one is dashed under delta
    // wiring.
    if (p.wiring() != 2) {
        const int values[] = {48, 54, 60};
        for (int c = 0; c < 3; ++c) {
            const int x = 127 + 95 * c;
            if (c == 1 && p.deltaWiring()) {
                p.dashes(x, 19);
                continue;
            }
            // Byte 71 + c chooses signedness per heading value, and the decimals sit two bytes
            // after each value.
            const bool isSigned = p.rec.u8(71 + c) != 0;
            const std::int32_t v = isSigned ? std::int32_t{p.rec.s16(values[c])} : std::int32_t{p.rec.u16(values[c])};
            const bool overload = isSigned ? v == 0x7FFF : v == 0xFFFF;
            std::string s = ScreenPainter::cellText(v, overload, p.rec.u8(values[c] + 2));
            // Character 0x88 is appended only to real numbers, never to "OL".
            if (!overload) s += '\x88';
            p.text(s, x, 19);
        }
    }
    struct Column {
        int x;
        int value[3];
        bool isSigned;
        bool allDashes;
    };
    // Every value has its decimal byte two bytes later. The middle column is all dashes under
    // delta wiring, and the third column's signedness comes from byte 160.
    const Column columns[] = {{119, {78, 112, 146}, true, false},
                              {214, {88, 122, 150}, false, p.deltaWiring()},
                              {309, {98, 132, 154}, p.rec.u8(160) != 0, false}};
    const int loadCodes[] = {102, 136, 158};
    for (const Column& col : columns) {
        for (int r = 0; r < 3; ++r) {
            // The font is reset every row because markedCell may have switched to F46 after
            // drawing its mark.
            p.font(Font::F37);
            p.align(kAlignRight);
            if (col.allDashes || rowLeftOut(p, r)) {
                p.dashes(col.x, 80 + 53 * r);
                continue;
            }
            p.markedCell(col.value[r], col.isSigned, col.value[r] + 2, col.x, 80, r);
            // Load icons belong only to the third column, with codes at 102, 136 and 158 for the
            // three rows.
            if (col.x == 309) loadIcon(p, loadCodes[r], 223, 72 + 53 * r);
        }
    }
    p.font(Font::F25);
    p.align(kAlignCentre);
    p.clear(46, 49, 112, 70);
    p.clear(141, 49, 207, 70);
    p.clear(236, 49, 302, 70);
    p.pen(kBlack);
    p.recordText(81, 7, 79, 49);
    p.recordText(91, 7, 174, 49);
    p.recordText(104, 8, 269, 49);
    // Switch 2 also writes an elapsed time from offset 74 into the title.
    if (powerSwitch(p) == 2) p.elapsedTimeInTitle(74);
}

void powerSingleValues(ScreenPainter& p) {
    for (int y : kRowTops) {
        p.clear(34, y, 184, y + 49);
        p.clear(188, y, 316, y + 49);
    }
    const bool totals = totalsLayout(p);
    // Byte 104 sets the third row's signedness. That row's unit offset and load-code offsets also
    // follow it.
    const bool row3Signed = p.rec.u8(104) != 0;
    p.font(Font::F46);
    p.align(kAlignRight);
    p.pen(kBlack);
    if (totals) {
        p.markedCell(112, true, 114, 132, 75, 0);
        p.markedCell(122, false, 124, 132, 75, 1);
        p.markedCell(132, true, 134, 132, 75, 2);
        // markedCell can leave F46 set, so F37 is chosen again before the right-hand values.
        p.font(Font::F37);
        p.align(kAlignRight);
        p.valueCell(48, true, 50, 272, 80);
        p.valueCell(54, false, 56, 272, 133);
        // Byte 162 equal to 2 dashes the third right value and shows the load icon from code 136
        // instead.
        if (p.rec.u8(162) == 2) {
            p.dashes(272, 186);
            loadIcon(p, 136, 136, 190);
        } else {
            p.valueCell(98, true, 100, 272, 186);
        }
    } else {
        p.markedCell(48, true, 54, 132, 75, 0);
        p.markedCell(62, false, 68, 132, 75, 1);
        p.markedCell(82, row3Signed, 88, 132, 75, 2);
    }
    p.font(Font::F25);
    p.align(kAlignLeft);
    // Draws the 0x88 mark at a fixed position beside the third row.
    if ((powerSwitch(p) == 1 && p.selection() == 0) || totals) {
        GR_MoveTextTo(p.gc, 136, 196);
        GR_PutChar(p.gc, 0x88);
    }
    if (!totals) {
        const int s = (p.selection() != 0 || powerSwitch(p) == 1) ? 4 : 0;
        p.pen(kBlack);
        p.valueCell(52, true, 54, 260, 79);
        p.valueCell(50, true, 54, 190 + s, 92);
        p.valueCell(66, false, 68, 260, 132);
        p.valueCell(64, false, 68, 190 + s, 145);
        p.valueCell(86, row3Signed, 88, 260, 185);
        p.valueCell(84, row3Signed, 88, 190 + s, 198);
        // The three load icons read codes at first, first+4 and first+2, that is 96, 100, 98 when
        // signed or 98, 102, 100 otherwise.
        const int first = row3Signed ? 96 : 98;
        loadIcon(p, first, 136, 190);
        loadIcon(p, first + 4, 192, 190);
        loadIcon(p, first + 2, 262, 208);
    }
    p.font(Font::F25);
    p.align(kAlignLeft);
    p.pen(kBlack);
    if (totals) {
        const bool thirdRow = p.rec.u8(162) != 2;
        p.recordText(115, 7, 136, 79);
        p.recordText(125, 7, 136, 132);
        if (thirdRow) p.recordText(138, 8, 136, 185);
        p.font(Font::F16);
        p.recordText(81, 7, 276, 79);
        p.recordText(91, 7, 276, 132);
        if (thirdRow) p.recordText(104, 8, 276, 185);
        p.elapsedTimeInTitle(74);
        return;
    }
    p.recordText(55, 7, 136, 79);
    p.recordText(69, 7, 136, 132);
    p.recordText(row3Signed ? 89 : 90, 6, 136, 185);
    // "rms" is added under the third row only when byte 89 is nonzero.
    if (p.rec.u8(89) != 0) {
        p.font(Font::F16);
        p.text("rms", 136, 205);
    }
}

void powerMeterValues(ScreenPainter& p) {
    GR_SetDrawMode(p.gc, 0);
    p.font(Font::F46);
    p.pen(kBlack);
    p.fill(kWhite);
    p.textMode(kDrawTransparent);
    p.align(kAlignRight);
    if (powerLayout(p) == PowerLayout::PerPhase)
        powerPerPhaseValues(p);
    else
        powerSingleValues(p);
}

// --- Trend view of page kinds 2 and 3 ---------------------------------------------------------------------

const TrendLayout& kindTrendLayout(int kind) {
    // Record offsets of the Volts/Amps/Hertz trend. For example, the upper and lower trace arrays
    // start at 118 and 358, 240 bytes each.
    static const TrendLayout volts{
        .upperValue = 48, .upperDec = 55, .upperUnit = 56, .lowerValue = 70, .lowerDec = 77, .lowerUnit = 78,
        .upperMax = 52, .upperMin = 50, .upperMinMaxDec = 54, .lowerMax = 74, .lowerMin = 72,
        .lowerMinMaxDec = 76, .timeSpan = 86, .cursorText = 90, .cursorTextLength = 26, .count = 116,
        .upperSamples = 118, .lowerSamples = 358, .marks = 598, .cursorsShown = 606, .cursorWithIcon = 607,
        .secondCursor = 608, .firstCursor = 610, .timeLabels = 612,
        .upperBlock = {662, 660, 664, 665}, .lowerBlock = {680, 678, 682, 683},
        .upperValueX = 178, .lowerValueX = 295, .upperUnitX = 181, .lowerUnitX = 298,
        .headingCells = {131, 19, 203, 44, 248, 19, 319, 44}, .bottomStripRight = 319};
    // The power layout reads the same record offsets and only moves the heading cells, value and
    // unit positions, and the bottom strip's right edge.
    static const TrendLayout power = [] {
        TrendLayout l = volts;
        l.upperValueX = 144;
        l.lowerValueX = 262;
        l.upperUnitX = 145;
        l.lowerUnitX = 263;
        l.headingCells = {90, 19, 173, 44, 208, 19, 292, 44};
        l.bottomStripRight = 315;
        return l;
    }();
    // Every kind other than 3, including the Harmonics callers of drawTrendValues, gets the volts
    // layout.
    return kind == 3 ? power : volts;
}

TrendColours kindTrendColours(const ScreenPainter& p) {
    if (p.pageKind() == 3) return {kBlack, kBlack, kBlack};
    // The lower trace is red when byte 690 is 1 and black otherwise. Power pages are black
    // throughout.
    const GrColour current = p.rec.u8(690) == 1 ? kRed : kBlack;
    return {kBlue, current, current};
}

void trendFrame(ScreenPainter& p) {
    const bool power = p.pageKind() == 3;
    const TrendColours colours = kindTrendColours(p);
    p.pageClear(true);
    drawTrendFrame(p, 93, 169);
    // Byte 606 is the layout's cursorsShown flag. With cursors shown, the cursor difference line
    // replaces the arrows icon.
    if (p.rec.u8(606) != 0)
        p.cursorDifferenceLine(90, 26);
    else
        p.icon(p.res.icons.arrowsLeftRight, 12, 173);
    p.font(Font::F16);
    p.align(kAlignRight);
    const char* heading = (power && p.selection() == 0) ? "P\x88" : "P";
    if (!power) {
        p.pen(kBlue);
        p.text("Vrms", 129, 21);
        p.pen(colours.lower);
        p.recordText(64, 6, 246, 21);
    } else {
        p.pen(kBlack);
        p.text(heading, 90, 21);
        p.recordText(64, 6, 208, 21);
    }
    // Zero index coordinates are passed outside the power no-selection case. phaseLabelBlock uses
    // them only in its no-selection "L" path.
    if (power && p.selection() == 0)
        p.phaseLabelBlock(18, 19, 28, 21);
    else
        p.phaseLabelBlock(18, 19, 0, 0);
    p.align(kAlignCentre);
    p.pen(colours.upper);
    p.text(power ? heading : "V", 18, 68);
    p.pen(colours.lower);
    // The lower trace label comes from record text at offset 672.
    p.recordText(672, 6, 18, 144);
    p.align(kAlignLeft);
    p.pen(kDimGrey);
    GR_DrawHLine(p.gc, 144, 34, 275);
}

void trendValues(ScreenPainter& p) { drawTrendValues(p, kindTrendLayout(p.pageKind()), kindTrendColours(p)); }

}  // namespace

// --- Trend view, shared with the Harmonics page ---------------------------------------------------------

void drawTrendFrame(ScreenPainter& p, int upperTabBottom, int lowerTabBottom) {
    p.pen(kWhite);
    // Left tabs open to the right into the trace frame. The side tabs at x 275 open to the left
    // toward it.
    p.tab(1, 68, 34, upperTabBottom, 3);
    p.tab(1, 144, 34, lowerTabBottom, 3);
    p.tab(275, 79, 317, 144, 4);
    p.tab(275, 155, 317, 220, 4);
    p.greyFrame(34, 68, 275, 220);
    p.pen(kBlack);
}

void drawTrendValues(ScreenPainter& p, const TrendLayout& l, const TrendColours& colours) {
    GR_SetDrawMode(p.gc, 0);
    p.textMode(kDrawTransparent);
    // Three side cells per block, 21 pixels apart, match the top, text and bottom lines that
    // sideBlock draws at y0, y0+21 and y0+42.
    const int sideCells[][2] = {{81, 95}, {102, 118}, {123, 139}, {157, 171}, {178, 194}, {199, 215}};
    for (const auto& c : sideCells) p.clear(276, c[0], 317, c[1]);
    p.clear(l.headingCells[0], l.headingCells[1], l.headingCells[2], l.headingCells[3]);
    p.clear(l.headingCells[4], l.headingCells[5], l.headingCells[6], l.headingCells[7]);
    p.clear(28, 48, 120, 62);
    p.clear(0, 221, l.bottomStripRight, 234);
    // Everything below is drawn transparently, so the trace areas and all value cells must be
    // blanked first.
    p.clear(35, 69, 274, 143);
    p.clear(35, 145, 274, 219);
    p.icon(p.res.icons.markMax[0], 39, 75);
    p.icon(p.res.icons.markMin[0], 164, 75);
    p.icon(p.res.icons.markMax[0], 39, 151);
    p.icon(p.res.icons.markMin[0], 164, 151);

    p.pen(kDimGrey);
    // Dashed style for the grid lines drawn through dashedHLine. greyFrame sets solid lines again
    // whenever it runs.
    GR_SetLineStyle(p.gc, 2);
    GR_SetLineWidth(p.gc, 1);
    // Four grid lines per area, 14 pixels apart: y 130, 116, 102, 88 above and 206, 192, 178, 164
    // below.
    for (int i = 1; i <= 4; ++i) {
        p.dashedHLine(144 - 14 * i, 35, 273);
        p.dashedHLine(220 - 14 * i, 35, 273);
    }
    // Ticks every 60 pixels from x 34 mark samples 60, 120 and 180 of the 240.
    for (int x : {94, 154, 214}) {
        GR_DrawVLine(p.gc, x, 140, 144);
        GR_DrawVLine(p.gc, x, 216, 220);
    }
    p.pen(kBlack);

    p.font(Font::F16);
    // A width of 241 puts the middle label at x 154 and the right label at x 275, the frame's
    // right edge.
    p.timeAxisLabels(l.timeLabels, 34, 241, 220);
    p.font(Font::F25);
    p.align(kAlignRight);
    p.pen(colours.upper);
    p.valueCell(l.upperValue, true, l.upperDec, l.upperValueX, 19);
    p.pen(colours.lower);
    p.valueCell(l.lowerValue, true, l.lowerDec, l.lowerValueX, 19);
    p.font(Font::F16);
    p.align(kAlignLeft);
    const bool cursors = p.rec.u8(l.cursorsShown) != 0;
    if (cursors) p.timeSpan(l.timeSpan);
    p.pen(colours.lower);
    p.recordText(l.lowerUnit, 8, l.lowerUnitX, 21);
    p.pen(colours.upper);
    p.recordText(l.upperUnit, 8, l.upperUnitX, 21);

    p.align(kAlignCentre);
    // One decimal byte serves both values of a side block. The text line sits between them.
    auto sideBlock = [&p](const TrendLayout::SideBlock& b, GrColour colour, int y0) {
        p.pen(colour);
        const int dec = p.rec.u8(b.dec);
        p.valueCellAt(b.top, true, dec, 296, y0);
        p.recordText(b.text, 7, 296, y0 + 21);
        p.valueCellAt(b.bottom, true, dec, 296, y0 + 42);
    };
    sideBlock(l.upperBlock, colours.upper, 81);
    sideBlock(l.lowerBlock, colours.lower, 157);
    p.align(kAlignRight);
    p.pen(colours.upper);
    p.valueCell(l.upperMax, true, l.upperMinMaxDec, 117, 68);
    p.valueCell(l.upperMin, true, l.upperMinMaxDec, 238, 68);
    p.pen(colours.lowerArea);
    p.valueCell(l.lowerMax, true, l.lowerMinMaxDec, 117, 144);
    p.valueCell(l.lowerMin, true, l.lowerMinMaxDec, 238, 144);
    // Marks are placed from the same sample arrays the traces use, so each mark lands on its
    // trace.
    p.extremeMarks(l.marks, l.upperSamples, l.lowerSamples);
    p.align(kAlignLeft);
    p.pen(kBlack);
    p.text("max", 47, 68);
    p.text("max", 47, 144);
    p.text("min", 172, 68);
    p.text("min", 172, 144);
    p.pen(colours.upper);
    p.recordText(l.upperUnit, 8, 119, 68);
    p.recordText(l.upperUnit, 8, 240, 68);
    p.pen(colours.lowerArea);
    p.recordText(l.lowerUnit, 8, 119, 144);
    p.recordText(l.lowerUnit, 8, 240, 144);

    // One count from the record drives both traces; trace caps it at the array size.
    const int count = p.rec.s16(l.count);
    p.pen(colours.upper);
    // Each sample byte is a pixel offset below the area's top, 68 or 144. Sample 0 sits in column
    // 35.
    p.trace(l.upperSamples, kSampleArray, count, 34, 68);
    p.pen(colours.lower);
    p.trace(l.lowerSamples, kSampleArray, count, 34, 144);
    // Cursor lines are drawn last so they lie over the traces. The flag byte chooses which cursor
    // carries the icon.
    if (cursors) p.cursorLines(p.rec.u8(l.cursorWithIcon) != 0, p.rec.s16(l.firstCursor), p.rec.s16(l.secondCursor));
}

// Each page view pairs a frame function, drawn first, with a values function drawn over it.
PageView voltsAmpsHertzMeterView() { return {vahMeterFrame, vahMeterValues}; }
PageView powerMeterView() { return {powerMeterFrame, powerMeterValues}; }
PageView trendView() { return {trendFrame, trendValues}; }

}  // namespace lumetra::m640
