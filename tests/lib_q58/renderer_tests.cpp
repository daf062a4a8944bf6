// The clamp-meter screens drawn through the library's renderer: what lands in the frame buffer, and records
// whose selectors point outside their values.

#include <gtest/gtest.h>

#include <vector>

#include "Q58ScreenBuilder.h"
#include "Q58Screen.h"

namespace {

using namespace lumetra;
using q58fixture::ScreenRecord;

constexpr int kWhite = 0, kLightGrey = 2, kYellow = 9, kMagenta = 11, kDarkBlue = 13, kBlack = 14, kBlue = 5;

struct Drawn {
    int code;
    std::vector<std::uint8_t> picture;
    // The palette index at (x, y) of the upright screen (the picture stores the bottom row first).
    int pixel(int x, int y) const {
        const std::uint8_t byte = picture[118 + static_cast<std::size_t>(239 - y) * 160 + static_cast<std::size_t>(x / 2)];
        return (x & 1) ? (byte & 15) : (byte >> 4);
    }
};

Drawn draw(const ScreenRecord& r) {
    Drawn d{0, std::vector<std::uint8_t>(kScreenBmpBytes, 0)};
    d.code = q58::DrawQ58Screen(std::span<const std::uint8_t, q58::kRecordBytes>(r.bytes()),
                                std::span<std::uint8_t, kScreenBmpBytes>(d.picture));
    return d;
}

// How many pixels of `colour` lie in the rectangle (x1, y1)-(x2, y2).
int count(const Drawn& d, int colour, int x1, int y1, int x2, int y2);

ScreenRecord spectrum() {
    ScreenRecord r(0, 3, 2);
    r.u8(34, 3).u8(35, 1).i16(208, 500);
    for (int k = 1; k <= 40; ++k) r.i16(k <= 9 ? 62 + 6 * static_cast<std::size_t>(k) : 98 + 2 * static_cast<std::size_t>(k), 10);
    return r;
}

TEST(Q58Renderers, PanelFrameLinesAtTheirPixels) {
    const Drawn d = draw(ScreenRecord(0, 0, 0));
    ASSERT_EQ(d.code, 0);
    for (int y : {61, 139, 140, 218}) EXPECT_EQ(d.pixel(100, y), kBlack) << y;
    for (int x : {3, 205}) EXPECT_EQ(d.pixel(x, 100), kBlack) << x;
    EXPECT_EQ(d.pixel(100, 100), kWhite);
    EXPECT_EQ(d.pixel(100, 5), 8);  // the lavender title bar
}

TEST(Q58Renderers, OverloadedHarmonicIsAFullHeightMagentaBar) {
    ScreenRecord r = spectrum();
    r.i16(62 + 6 * 4, 0x7FFF);  // order 4, the fourth bar
    const Drawn d = draw(r);
    ASSERT_EQ(d.code, 0);
    for (int x = 60; x <= 64; ++x) {
        EXPECT_EQ(d.pixel(x, 216 - 125), kMagenta) << x;
        EXPECT_EQ(d.pixel(x, 215), kMagenta) << x;
    }
    EXPECT_EQ(d.pixel(60, 216 - 126), kBlack);  // the frame line above the bars
    // The overload sets the automatic scale to 1000, so the third bar (10) is one pixel high.
    EXPECT_EQ(d.pixel(50, 214), kWhite);
    EXPECT_EQ(d.pixel(50, 215), kBlue);
}

TEST(Q58Renderers, OrdersPastTheLastHarmonicDrawNoBars) {
    // First order 30: bars 12-25 would be orders 41-54, which the record does not hold.
    ScreenRecord r = spectrum();
    r.u8(35, 30).u8(34, 255);
    const Drawn d = draw(r);
    ASSERT_EQ(d.code, 0);
    EXPECT_EQ(d.pixel(10 * 11 + 22, 214), kBlue);   // order 40
    EXPECT_EQ(d.pixel(10 * 12 + 22, 214), kWhite);  // order 41: no value
}

TEST(Q58Renderers, OrderFrequencyCarriesItsPrefix) {
    // 50 Hz: order 3 is 150.0 Hz, order 25 is 1.250 kHz; the unit after the value at x 236 says which.
    ScreenRecord hertz = spectrum();
    ScreenRecord kilo = spectrum();
    kilo.u8(34, 25);
    const Drawn h = draw(hertz);
    const Drawn k = draw(kilo);
    ASSERT_EQ(k.code, 0);
    EXPECT_GT(count(k, kBlack, 236, 21, 262, 36), count(h, kBlack, 236, 21, 262, 36));
}

TEST(Q58Renderers, LanguageBeyondTheTableDrawsTheEnglishTexts) {
    ScreenRecord english(0, 4, 0);
    ScreenRecord unknown = english;
    unknown.language(200);
    ScreenRecord chinese = english;
    chinese.language(6);
    EXPECT_EQ(draw(unknown).picture, draw(english).picture);
    EXPECT_EQ(draw(chinese).picture, draw(english).picture);
}

TEST(Q58Renderers, RecordingKindPicksTheReadingDrawn) {
    // Kind 2 (maximum) shows the readings at index 1: offsets 34 and 42.
    ScreenRecord max(0, 0, 0);
    max.recording(2, 0).i16(34, 1111).i16(42, 2222).i16(98, 500);
    ScreenRecord same = max;
    same.i16(32, 1111).i16(36, 9999).i16(38, 9999).i16(40, 2222).i16(44, 9999).i16(46, 9999);  // other indices
    const Drawn a = draw(max);
    ASSERT_EQ(a.code, 0);
    EXPECT_EQ(draw(same).picture, a.picture);
    ScreenRecord other = max;
    other.i16(34, 3333);
    EXPECT_NE(draw(other).picture, a.picture);
}

TEST(Q58Renderers, EveryGalleryScreenDrawsWithinItsPicture) {
    for (const auto& screen : q58fixture::Gallery()) {
        const Drawn d = draw(screen.record);
        EXPECT_EQ(d.code, 0) << screen.name;
        EXPECT_EQ(d.picture[0], 'B') << screen.name;
    }
}

int count(const Drawn& d, int colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += d.pixel(x, y) == colour;
    return n;
}

// A recorded Volts screen: two hours of 240 points saved at 2024-03-15 10:20:30, cursors at c1 and c2.
ScreenRecord recordedVolts(int c1, int c2) {
    ScreenRecord r(2, 0, 2);
    r.recording(3, 7200).u8(31, 240).curve(32, 240, 2, [](int i) { return 2300 + i % 40; }, c1, c2)
        .curve(760, 240, 0, [](int i) { return 100 + i % 50; }).i16(1488, 45);
    return r;
}

TEST(Q58RecordedView, CursorsBringStartAndEndLinesInPlaceOfTheRunTime) {
    const Drawn none = draw(recordedVolts(255, 255));
    const Drawn one = draw(recordedVolts(30, 255));
    ASSERT_EQ(none.code, 0);
    ASSERT_EQ(one.code, 0);
    // The "Start: " line right of the recording text, rows 21-36; without a cursor only the run time (y 42 on).
    EXPECT_EQ(count(none, kBlack, 180, 21, 315, 36), 0);
    EXPECT_GT(count(one, kBlack, 180, 21, 315, 36), 40);
    EXPECT_GT(count(one, kBlack, 180, 37, 315, 52), 40);  // "End: "
    // A start and end whose run time reaches back over midnight draw a different start line only.
    ScreenRecord longer = recordedVolts(30, 255);
    longer.recording(3, 11 * 3600);
    const Drawn l = draw(longer);
    EXPECT_NE(count(l, kBlack, 180, 21, 315, 36), count(one, kBlack, 180, 21, 315, 36));
}

TEST(Q58RecordedView, BothCursorsShowValueBoxesAndTheDuration) {
    const Drawn one = draw(recordedVolts(50, 255));
    const Drawn both = draw(recordedVolts(50, 200));
    ASSERT_EQ(both.code, 0);
    for (int y : {62, 141}) {
        EXPECT_EQ(one.pixel(137, y + 14), kWhite) << y;  // no boxes with one cursor
        EXPECT_EQ(both.pixel(40, y), kYellow) << y;
        EXPECT_EQ(both.pixel(279, y + 15), kYellow) << y;
        EXPECT_GT(count(both, kBlack, 40, y, 135, y + 15), 30) << y;   // "max" and the first value
        EXPECT_GT(count(both, kBlack, 184, y, 279, y + 15), 30) << y;  // the second value
    }
    // The first cursor (x 50 + 39) leaves out the box rows and restarts below them.
    EXPECT_EQ(one.pixel(89, 66), kDarkBlue);
    EXPECT_NE(both.pixel(89, 66), kDarkBlue);
    EXPECT_NE(both.pixel(89, 145), kDarkBlue);
    EXPECT_EQ(both.pixel(89, 80), kDarkBlue);
    EXPECT_EQ(both.pixel(89, 160), kDarkBlue);
    // The value at the second cursor is the curve's point under it.
    ScreenRecord changed = recordedVolts(50, 200);
    changed.i16(32 + 240 + 2 * 200, 2399);
    EXPECT_NE(count(draw(changed), kBlack, 184, 62, 279, 77), count(both, kBlack, 184, 62, 279, 77));
}

// A recorded Power screen of the given sub-mode, both curves with the exponent e.
ScreenRecord recordedPower(int subMode, int e) {
    ScreenRecord r(2, 4, subMode);
    r.u8(35, 240).curve(36, 240, e, [](int i) { return 500 + i % 40; }).curve(764, 240, e, [](int i) {
        return 900 + i % 30;
    });
    return r;
}

TEST(Q58RecordedView, UnitLabelsCarryThePrefixOfTheirCurvesScale) {
    // Exponent 2 needs no prefix, exponent 5 puts "k" before the unit: "kV" over "rms", or "kW" alone.
    auto volts = [](int e) {
        ScreenRecord r(2, 0, 2);
        r.u8(31, 240).curve(32, 240, e, [](int i) { return 2300 + i % 40; }).curve(760, 240, 2, [](int i) {
            return 100 + i % 50;
        });
        return r;
    };
    struct Case {
        const char* name;
        ScreenRecord plain;
        ScreenRecord kilo;
        int colour;
        int top;  // the unit's text row in the upper label box
    };
    const Case cases[] = {{"volts", volts(2), volts(5), kBlue, 65}, {"power", recordedPower(2, 2), recordedPower(2, 5), kBlack, 71}};
    for (const Case& c : cases) {
        const Drawn plain = draw(c.plain);
        const Drawn kilo = draw(c.kilo);
        ASSERT_EQ(kilo.code, 0) << c.name;
        EXPECT_GT(count(kilo, c.colour, 2, c.top, 38, c.top + 11), count(plain, c.colour, 2, c.top, 38, c.top + 11))
            << c.name;
    }
}

TEST(Q58RecordedView, PowerFactorCurvesArePlainAboveAndAngleBelow) {
    ScreenRecord r = recordedPower(4, 0);
    const Drawn plain = draw(r);
    ASSERT_EQ(plain.code, 0);
    r.u8(32, 1);  // the live screen's angle switch does not change the recorded labels
    EXPECT_EQ(draw(r).picture, plain.picture);
    // "PF" at y 71 above, "PF" with the degree sign at y 150 below.
    EXPECT_GT(count(plain, kBlack, 2, 150, 38, 165), count(plain, kBlack, 2, 71, 38, 86));
}

TEST(Q58ScaleLabels, StayClearOfTheFrameAndArrowHeads) {
    // Column 284 lies between the axis arrow heads (x 279-283) and the labels; the scale boxes are light grey.
    ScreenRecord split(0, 2, 0);
    split.i16(10, 1).i16(26, 235).u8(28, 2).u8(29, 1).u8(25, 255).u8(24, 255);
    for (int i = 0; i < 235; ++i) {
        split.i16(32 + 2 * static_cast<std::size_t>(i), i % 2 ? 480 : -480);
        split.i16(504 + 2 * static_cast<std::size_t>(i), i % 2 ? 150 : -150);
    }
    const Drawn w = draw(split);
    ASSERT_EQ(w.code, 0);
    for (int y : {70, 110, 150, 190})
        for (int row = y; row < y + 16; ++row) {
            EXPECT_EQ(w.pixel(284, row), kLightGrey) << "waveform label at y " << y << " row " << row;
        }

    ScreenRecord inrush(1, 6, 0);
    inrush.u8(32, 2).u8(33, 1).u8(34, 2).u8(35, 1).i16(998, 0).u8(30, 255).u8(31, 255);
    const Drawn i = draw(inrush);
    ASSERT_EQ(i.code, 0);
    for (int y : {91, 193})
        for (int row = y; row < y + 16; ++row)
            for (int x = 282; x <= 283; ++x)  // x 280 and 281: the area's frame and the box's edge
                if (row != 99) {  // the scale tick
                    EXPECT_EQ(i.pixel(x, row), kLightGrey)
                        << "inrush label at y " << y << " (" << x << ", " << row << ")";
                }
}

TEST(Q58Renderers, InrushTimeBaseStaysClearOfItsUnit) {
    // With a cursor set, the time base stands at the axis end and "sec" right-aligned at x 316, on rows 221-236.
    auto inrush = [](int code) {
        ScreenRecord r(1, 6, 0);
        r.u8(32, static_cast<std::uint8_t>(code)).u8(33, 1).u8(34, 2).i16(998, 0).u8(30, 120).u8(31, 255);
        return draw(r);
    };
    const Drawn one = inrush(0);
    ASSERT_EQ(one.code, 0);
    int secLeft = 316;  // the first column of "sec" alone, beside the time base 1
    while (count(one, kBlack, secLeft - 1, 221, secLeft - 1, 236) > 0 || count(one, kBlack, secLeft - 2, 221, secLeft - 2, 236) > 0)
        --secLeft;
    ASSERT_GT(secLeft, 290);
    for (int code : {1, 2, 3, 4, 5}) {
        const Drawn d = inrush(code);
        ASSERT_EQ(d.code, 0) << code;
        EXPECT_EQ(count(d, kBlack, secLeft - 1, 221, secLeft - 1, 236), 0) << "time base code " << code;
        EXPECT_EQ(count(d, kBlack, secLeft, 221, 316, 236), count(one, kBlack, secLeft, 221, 316, 236)) << code;
        EXPECT_GT(count(d, kBlack, 250, 221, secLeft - 2, 236), 0) << "the time base is drawn, code " << code;
    }
}

}  // namespace
