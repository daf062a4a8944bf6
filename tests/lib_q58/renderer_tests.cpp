// The clamp-meter screens drawn through the library's renderer: what lands in the frame buffer, and records
// whose selectors point outside their values.

#include <gtest/gtest.h>

#include <vector>

#include "Q58ScreenBuilder.h"
#include "Q58Screen.h"

namespace {

using namespace lumetra;
using q58fixture::ScreenRecord;

constexpr int kWhite = 0, kMagenta = 11, kBlack = 14, kBlue = 5;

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
    EXPECT_EQ(d.pixel(50, 150), kWhite);        // the third bar is short (10 of 40)
    EXPECT_EQ(d.pixel(50, 210), kBlue);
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

}  // namespace
