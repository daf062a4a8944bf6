#pragma once
// The trend view layout shared by the Volts/Amps/Hertz, Power and Harmonics pages.

#include "M640Screen.h"

namespace lumetra::m640 {

struct TrendLayout {
    struct SideBlock {
        int top;     // value drawn at the top of the side cells
        int bottom;  // value drawn at the bottom
        int dec;
        int text;
    };
    int upperValue, upperDec, upperUnit, lowerValue, lowerDec, lowerUnit;
    int upperMax, upperMin, upperMinMaxDec, lowerMax, lowerMin, lowerMinMaxDec;
    int timeSpan, cursorText, cursorTextLength, count, upperSamples, lowerSamples, marks;
    int cursorsShown, cursorWithIcon, secondCursor, firstCursor, timeLabels;
    SideBlock upperBlock, lowerBlock;
    int upperValueX, lowerValueX, upperUnitX, lowerUnitX;
    std::array<int, 8> headingCells;
    int bottomStripRight;
};

struct TrendColours {
    GrColour upper;
    GrColour lower;
    GrColour lowerArea;  // the lower maximum, minimum and units inside the trace area
};

void drawTrendFrame(ScreenPainter& p, int upperTabBottom, int lowerTabBottom);
void drawTrendValues(ScreenPainter& p, const TrendLayout& layout, const TrendColours& colours);

}  // namespace lumetra::m640
