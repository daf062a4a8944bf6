#pragma once
// Internals of the M640 screen renderer: the bounded view of the screen record and the page elements that all
// pages share.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "draw.h"

namespace lumetra::m640 {

// Colours (0x00BBGGRR).
inline constexpr GrColour kWhite = 0xFFFFFF;
inline constexpr GrColour kBlack = 0x000000;
inline constexpr GrColour kBrown = 0x2A2AA5;     // phase 1
inline constexpr GrColour kDimGrey = 0x696969;   // phase 3, frames and grids
inline constexpr GrColour kBlue = 0xFF0000;      // voltages
inline constexpr GrColour kRed = 0x0000FF;       // currents
inline constexpr GrColour kDarkMagenta = 0x8B008B;  // cursor lines
inline constexpr GrColour kYellow = 0x00FFFF;
inline constexpr GrColour kLightBlue = 0xFF8080;
inline constexpr GrColour kLightGrey = 0xD3D3D3;

inline constexpr int kSampleArray = 240;  // samples per trace array of the trend, event and single scope traces

// The record, copied and padded with zeros; every read stays inside its 712 bytes.
class ScreenRecord {
public:
    explicit ScreenRecord(std::span<const std::uint8_t> bytes);

    std::uint8_t u8(int offset) const;
    std::uint16_t u16(int offset) const;
    std::int16_t s16(int offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::uint32_t u32(int offset) const;
    // A text field of at most length bytes (less at the record's end), decoded once into 16-bit codes.
    GrText text(int offset, int length, bool e1Escape = false) const;
    // A text field that runs at most to the end of the record.
    GrText text(int offset) const { return text(offset, static_cast<int>(kM640ScreenRecordBytes) - offset); }
    // Sample byte k (0-based) of an array of size bytes at offset, or -1 outside the array.
    int sample(int offset, int size, int k) const;

private:
    std::array<std::uint8_t, kM640ScreenRecordBytes> bytes_{};
};

// Header fields.
inline constexpr int kView = 6;
inline constexpr int kWiring = 8;
inline constexpr int kTitleFlag = 10;
inline constexpr int kTitleIconA = 11;
inline constexpr int kTitleIconB = 12;
inline constexpr int kPhaseNaming = 13;
inline constexpr int kTitleText = 14;
inline constexpr int kTitleTextBytes = 20;
inline constexpr int kStatusIcon = 34;
inline constexpr int kDate = 36;
inline constexpr int kPageKind = 44;
inline constexpr int kSelection = 46;

enum class Font { F16, F25, F37, F46 };

// v limited to [lo, hi], by value.
constexpr int clampTo(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The drawing of one screen: the graphics context, the record and the shared page elements.
class ScreenPainter {
public:
    ScreenPainter(GrContext& gc, const M640Resources& resources, const ScreenRecord& record)
        : gc(gc), res(resources), rec(record) {}

    GrContext& gc;
    const M640Resources& res;
    const ScreenRecord& rec;
    int originX = 0;  // page origin of the Scope page
    int originY = 0;

    // Header fields used everywhere.
    int view() const { return rec.s16(kView); }
    int wiring() const { return rec.s16(kWiring); }
    bool deltaWiring() const { return wiring() == 1 || wiring() == 4; }
    int pageKind() const { return rec.s16(kPageKind); }
    int selection() const { return rec.s16(kSelection); }
    bool letterNames() const { return rec.u8(kPhaseNaming) != 0; }

    // State shortcuts.
    void font(Font f);
    void pen(GrColour c) { GR_SetPenColor(gc, c); }
    void fill(GrColour c) { GR_SetFillColor(gc, c); }
    void align(int a) { GR_SetTextAlign(gc, a); }
    void textMode(int m) { GR_SetTextMode(gc, m); }
    void clear(int x1, int y1, int x2, int y2);  // white box
    void icon(const IconBitmap* icon, int x, int y);

    // Texts.
    void text(const char* s, int x, int y) { GR_DrawText(gc, s, x, y); }
    void text(const std::string& s, int x, int y) { GR_DrawText(gc, s.c_str(), x, y); }
    void codes(const GrText& t, int x, int y) { GR_DrawCodes(gc, t, x, y); }
    void recordText(int offset, int length, int x, int y) { codes(rec.text(offset, length), x, y); }

    // Value cells: "OL" for the overload code, else the value with dec decimals.
    static std::string formatValue(double value, int dec, const char* suffix = "");
    static std::string cellText(std::int32_t value, bool overload, int dec);
    void valueCell(int offset, bool isSigned, int decOffset, int x, int y);
    void valueCellAt(int offset, bool isSigned, int dec, int x, int y);
    void markedCell(int offset, bool isSigned, int decOffset, int x0, int y0, int row);
    void dashes(int x, int y) { text("----", x, y); }

    // Page elements.
    void pageClear(bool arrows);
    void tab(int x1, int y1, int x2, int y2, int side);
    void greyFrame(int x1, int y1, int x2, int y2);
    void phaseLabelBlock(int x, int y, int x2, int y2);
    void rowLabels();
    void phaseTabsAndGrid(bool withTabs, bool threeRows);
    void trace(int samplesOffset, int arraySize, int count, int x0, int y0);
    void extremeMarks(int positionsOffset, int upperOffset, int lowerOffset);
    void cursorLines(bool iconAtSecond, int c1, int c2);
    void timeAxisLabels(int offset, int x, int width, int y);
    void timeSpan(int offset);
    void cursorDifferenceLine(int textOffset, int textLength);
    void elapsedTimeInTitle(int offset);
    void dashedHLine(int y, int x1, int x2);
    void dashedVLine(int x, int y1, int y2);

    // Phase names (single or pair, by phase 0-2) and the colour of a phase.
    const char* singleName(int phase) const;
    const char* pairName(int phase) const;
    static GrColour phaseColour(int phase);

    GrColour titleColour() const;
};

// The two step chains of a page view.
struct PageView {
    void (*frame)(ScreenPainter&);   // frame, labels and icons
    void (*values)(ScreenPainter&);  // values and traces
};

PageView voltsAmpsHertzMeterView();
PageView powerMeterView();
PageView trendView();
PageView eventGraphView();
PageView eventDetailView();
PageView harmonicsSpectrumView();
PageView harmonicsTrendView();
PageView scopeView();

}  // namespace lumetra::m640
